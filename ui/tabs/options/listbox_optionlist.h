// The installable-options list: one row per piece of optional equipment
// (an option of the list's feature whose keyword names the equipment's own
// feature), with the equipment's name on the left and its current setting
// on the right. A double click cycles the row's setting to its next
// selectable option under the constraints and forgets the printer's
// network address, so that it is looked up again; a sheet without the
// permission to change settings changes nothing.
#pragma once

#include <string>

#include "ui/display/controls/lists/listbox.h"

namespace Qvpf {

class CListBox_OptionList : public CListBox {
 public:
  using CListBox::CListBox;
  ~CListBox_OptionList() override = default;

  // Shown while available and not hidden, enabled unless disabled.
  void UpdateState() override;
  // The rows, then the vertical scroll bar exactly when they do not fit.
  void Update(uint32_t flags, bool valueChanged) override;
  // LBN_DBLCLK cycles the selected row; the rest goes to the list.
  LRESULT OnCommand(CMsgInfo& message) override;
  void DrawItemIcon(DRAWITEMSTRUCT& item) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;

  // 67: true when the row's setting changed.
  virtual bool CycleSelectedOption(CMsgInfo& message);

  // The feature that row `row` names.
  std::string RowFeature(unsigned row);

 private:
  int m_rowHeight = 0;
};

}  // namespace Qvpf
