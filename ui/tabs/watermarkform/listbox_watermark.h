// The watermark list of the Watermark/Form tab ("LST_T014_Watermark"): the
// no-watermark entry first, then the predefined and the user watermarks.
// A choice loads that watermark; a double click acts as a click on the
// tab's Edit button while that button is enabled. Emphasis printing
// ("ClarovePrint") cannot be combined with a watermark: a watermark chosen
// while it is on is asked about once, before the list shows it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/display/controls/lists/listbox.h"

namespace Qvpf {

class CListBox_WaterMark : public CListBox {
 public:
  using CListBox::CListBox;
  ~CListBox_WaterMark() override = default;

  // The watermark list's own adapter unless the control already has one;
  // false (the control's state shown) when the bound feature is not
  // offered.
  bool Initialize(CToolTip* toolTip) override;
  // LBN_DBLCLK: EditOnDoubleClick. Anything else: the list's own handling,
  // then the preview's settings from the document's.
  LRESULT OnCommand(CMsgInfo& message) override;
  // The emphasis question first; the list then shows what it left.
  void Update(uint32_t flags, bool valueChanged) override;

  // Posts the Edit button's click to the tab when that button is enabled;
  // 0 when the layout gives the button no item id, else 1.
  virtual LRESULT EditOnDoubleClick(CMsgInfo& message);
  // True when the user declined, so that the watermark was dropped and the
  // list has to read its value again.
  virtual bool CheckEmphasisConflict();
};

}  // namespace Qvpf
