// The save and delete buttons of the custom forms dialog: they store or
// delete a form at the click (Cancel does not undo it) and post a refresh.
#pragma once

#include "ui/dialogs/customform/csthandlers_customform.h"
#include "ui/dialogs/customform/withhandler.h"
#include "ui/dialogs/customform/keptformregistry.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_SaveCustomForm : public CButton, public CKeptFormRegistry {
 public:
  CButton_SaveCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& displayName)
      : CButton(owner, dataMgr, dialog, name, displayName), CKeptFormRegistry(dataMgr) {}
  LRESULT OnCommand(CMsgInfo& message) override;
};

class CButton_DeleteCustomForm : public CWithCustomFormHandler<CButton, CCstHandler_DeleteCustomForm> {
 public:
  using CWithCustomFormHandler::CWithCustomFormHandler;
  LRESULT OnCommand(CMsgInfo& message) override;
};

}  // namespace Qvpf
