// A favorite held in memory (one read from a favorites file) seen through
// the favorite interface.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/favorites/favoriteinterface.h"

namespace Qvpf {

struct FavoriteEntry;

class CFavoriteFromFile : public IFavoriteInterfaceForCstMsg {
 public:
  // The entry is not owned and must outlive this object.
  explicit CFavoriteFromFile(FavoriteEntry* entry) : m_entry(entry) {}

  // The entry's held value; an empty value and false when it holds none.
  bool GetValue(const std::string& feature, WString& value) override;
  void DeleteValue(const std::string& feature) override;

 private:
  FavoriteEntry* m_entry;
};

}  // namespace Qvpf
