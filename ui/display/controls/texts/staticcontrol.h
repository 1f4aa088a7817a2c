// A static item of the dialog template (frame, line, picture) that follows
// its feature's state; its text is never touched and it has no help menu.
#pragma once

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CStaticControl : public CCtrlBase {
 public:
  using CCtrlBase::CCtrlBase;
  ~CStaticControl() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnContextMenu(CMsgInfo& message) override;
  // 67: no window to subclass.
  virtual HWND GetWindowForSubclass();
};

}  // namespace Qvpf
