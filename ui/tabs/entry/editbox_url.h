// The web address box of the web-page dialog ("EDT_D075_SpecifyURL"): OK
// only while an address is entered.
#pragma once

#include "ui/tabs/entry/editbox_entrywithok.h"

namespace Qvpf {

class CEditBox_URL : public CEditBox_EntryWithOk {
 public:
  CEditBox_URL(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name)
      : CEditBox_EntryWithOk(owner, dataMgr, dialog, name, "BTN_D075_OK") {}
};

}  // namespace Qvpf
