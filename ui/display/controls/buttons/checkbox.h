// A check box for a feature with an on and an off option: checked exactly
// while the current option is the "On" (or "True") one. The box is its own
// title: the feature's display name is its text, and it keeps the dialog's
// font. A click chooses the on or the off option under the constraints.
#pragma once

#include <string>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CCheckBox : public CCtrlBase {
 public:
  CCheckBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  ~CCheckBox() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;
  void RefreshValue() override;
  // The box's own item.
  int32_t GetTitleItemId() override;
  // Nothing: the box keeps the dialog's font.
  void SetTitleFont() override;

  // The window the edit-style key handling would subclass: the box itself.
  virtual HWND GetWindowForSubclass();

  // The first option whose keyword is "On" or "True" (on) or "Off" or
  // "False" (off); 0 when there is none, so that a feature with neither
  // uses its first option for both.
  unsigned FindOnOffOption(bool on);
};

}  // namespace Qvpf
