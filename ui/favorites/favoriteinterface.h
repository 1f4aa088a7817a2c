// How the header and footer check of the favorites store reads and deletes
// the values of one favorite, whether it is stored or held in memory.
#pragma once

#include <string>

#include "platform/wstring.h"

namespace Qvpf {

class IFavoriteInterfaceForCstMsg {
 public:
  IFavoriteInterfaceForCstMsg() = default;
  IFavoriteInterfaceForCstMsg(const IFavoriteInterfaceForCstMsg&) = delete;
  IFavoriteInterfaceForCstMsg& operator=(const IFavoriteInterfaceForCstMsg&) = delete;

  // True when the favorite yields a value for the feature.
  virtual bool GetValue(const std::string& feature, WString& value) = 0;
  virtual void DeleteValue(const std::string& feature) = 0;
  virtual ~IFavoriteInterfaceForCstMsg() = default;
};

}  // namespace Qvpf
