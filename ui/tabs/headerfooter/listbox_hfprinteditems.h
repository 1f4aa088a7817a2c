// The header and footer items: one row per printable item X with the
// item's name, whether it is printed ("HF" X "ToPrint") and where ("HF" X
// "Position", empty while the item is not printed). A double click switches
// the row's "ToPrint" to its next selectable value under the constraints.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/lists/listbox.h"

namespace Qvpf {

class CListBox_HFPrintedItems : public CListBox {
 public:
  using CListBox::CListBox;
  ~CListBox_HFPrintedItems() override = default;

  // LBN_DBLCLK cycles the selected row; the rest goes to the list.
  LRESULT OnCommand(CMsgInfo& message) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;

  // 67: true when the row's "ToPrint" changed.
  virtual bool CycleSelectedItem(CMsgInfo& message);

  // The position text of a position option; empty for any other.
  WString PositionText(const std::string& position);
  // The three texts of row `row`.
  void RowTexts(unsigned row, WString& name, WString& printed, WString& position);
};

}  // namespace Qvpf
