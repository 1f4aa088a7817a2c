// The add and share boxes of the custom forms dialog. Checking "add" runs
// through the limits of the stored forms (CCstHandler_AddCustomForm, with
// messages 99 and 100) and then proposes a new form; the share box is
// dimmed where the form cannot be shared.
#pragma once

#include "ui/dialogs/customform/csthandlers_customform.h"
#include "ui/dialogs/customform/withhandler.h"
#include "ui/display/controls/buttons/checkbox.h"

namespace Qvpf {

class CCheckBox_AddCustomForm : public CWithCustomFormHandler<CCheckBox, CCstHandler_AddCustomForm> {
 public:
  using CWithCustomFormHandler::CWithCustomFormHandler;
  LRESULT OnCommand(CMsgInfo& message) override;
};

class CCheckBox_ShareCustomForm : public CWithCustomFormHandler<CCheckBox, CCstHandler_ShareCustomForm> {
 public:
  using CWithCustomFormHandler::CWithCustomFormHandler;
};

}  // namespace Qvpf
