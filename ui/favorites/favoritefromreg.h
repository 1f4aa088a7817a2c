// One stored favorite seen through the favorite interface: its values as
// the store reads them (a built-in favorite's from the description).
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/favorites/favoriteinterface.h"

namespace Qvpf {

class CUICmd_Favorite;
class IDataMgr;

class CFavoriteFromReg : public IFavoriteInterfaceForCstMsg {
 public:
  // Reads through `store` when given (it must outlive this object), else
  // through one store of its own, built at the first read: the header and
  // footer check asks for many features, and each store construction
  // checks the registry store's format.
  CFavoriteFromReg(const WString& name, IDataMgr* dataMgr, CUICmd_Favorite* store = nullptr);
  ~CFavoriteFromReg() override;

  // The store's ReadValue; the value is emptied when it finds none.
  bool GetValue(const std::string& feature, WString& value) override;
  // Deletes the feature's value from the favorite's sub-key, without checks.
  void DeleteValue(const std::string& feature) override;

 private:
  CUICmd_Favorite& Store();

  WString m_name;
  IDataMgr* m_dataMgr;
  CUICmd_Favorite* m_store;
  std::unique_ptr<CUICmd_Favorite> m_ownStore;
};

}  // namespace Qvpf
