// The list of margins entries: each row names its entry by its paper (the
// paper's "DisplayNameBase"), a free entry by the display name of
// "NotDefined", and the general entry by string 35407. Every refresh
// renames and redraws the rows, since a row's text follows another feature
// than the list's own.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/lists/listbox.h"

namespace Qvpf {

class CListBox_MarginsEntry : public CListBox {
 public:
  using CListBox::CListBox;

  LRESULT OnRefresh(CMsgInfo& message) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;
  WString ItemText(unsigned option) override;

  // The text of the row for the option `entry` of "MarginsEntryList".
  WString RowText(const std::string& entry);
};

}  // namespace Qvpf
