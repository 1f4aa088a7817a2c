// A list box of the visible options of a select feature: row n is the n-th
// visible option of the adapter (options in state 7 have no row). An
// owner-drawn list box marks an option that is not allowed with the
// warning icon; disabled options are drawn like the others. A choice goes
// to the constraint engine through the adapter; unlike the combo box it
// runs no "*Action:".
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CListBox : public CCtrlBase {
 public:
  CListBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CListBox() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // LBN_SELCHANGE of WM_COMMAND.
  LRESULT OnCommand(CMsgInfo& message) override;
  LRESULT OnDrawItem(CMsgInfo& message) override;
  void RefreshValue() override;
  // The rows again after a rebinding or a change of option states, then
  // the selection and the state.
  void Update(uint32_t flags, bool valueChanged) override;

  virtual LRESULT OnSelChange(CMsgInfo& message);
  virtual void GetItemTextColor(DRAWITEMSTRUCT& item, COLORREF& previous);
  virtual void FillItemBackground(DRAWITEMSTRUCT& item, COLORREF& previous);
  virtual void DrawItemIcon(DRAWITEMSTRUCT& item);
  virtual void DrawItemText(DRAWITEMSTRUCT& item);
  // The text of the row of option `option`: its display name for this
  // control. The rows hold it as well as draw it, so that what reads the
  // list (a screen reader, the keyboard's search) finds what is shown.
  virtual WString ItemText(unsigned option);
  // MulDiv(tmHeight - 3, LOGPIXELSY, 96) for the list and its rows.
  virtual void SetItemHeights(HDC dc);

 private:
  // The system's shared icon: never destroyed.
  HICON m_warningIcon = nullptr;
};

}  // namespace Qvpf
