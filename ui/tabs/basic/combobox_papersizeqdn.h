// The Basic tab's paper-size combo boxes ("CMB_T013_PaperSize",
// "CMB_T013_OutputPaperSize"). Choosing the custom size opens its dialog at
// once when the constraints let it through without a question; the
// dialog, not the choice, sets "PaperSize" when it is confirmed. Every
// other choice goes through the poster rule: on QDN printers a paper that
// leaves a poster's zoomed page too large or too small for its sheets is
// reported after the change.
#pragma once

#include "ui/dialogs/poster/posterrulecontrol.h"
#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

// The custom-size part of a paper-size combo's choice: for "SpecifySize"
// evaluated as "PaperSize" to a kind of at most 3, the option becomes the
// adapter's current one, its "*Action:" runs and a refresh is posted; true
// then. False for any other choice, which the combo's own handling takes.
bool ChooseCustomPaperSize(CComboBox& combo, CMsgInfo& message);

class CComboBox_PaperSizeQDN : public CPosterRuleControl<CComboBox> {
 public:
  using CPosterRuleControl<CComboBox>::CPosterRuleControl;

  LRESULT OnSelEndOk(CMsgInfo& message) override;
};

}  // namespace Qvpf
