// The adapter of "PageLayout" for the Layout tab's radio group. "Booklet"
// is no button of the group: the separate feature "BookletLayout" decides
// it, and while it is "On" writing the group sets "Booklet" whatever
// button is selected. The group shows the other layouts in the reverse of
// the description's order.
#pragma once

#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CDspInfo_PageLayout : public CDspInfo_Select {
 public:
  explicit CDspInfo_PageLayout(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}
  ~CDspInfo_PageLayout() override = default;

  // The plain binding; the list is rebuilt when the binding changes.
  bool SetFeature(const std::string& feature) override;
  // The entry of the current option; entry 0 when no entry has it (while
  // the option is "Booklet").
  bool ReadValue() override;
  bool WriteValue() override;
  // While the option is one the group does not list (a booklet), entry 0
  // stands for it but is not what prints: choosing that entry is a change.
  bool ChangeSelection(CCstMessageCreator* creator, unsigned visibleIndex) override;
  // Whether the current option is the one of the current entry.
  bool ShowsCurrentOption();
};

}  // namespace Qvpf
