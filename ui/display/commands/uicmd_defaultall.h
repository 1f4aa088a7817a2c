// The reset-all button: every feature of the sheet's kind that holds data
// goes back to its default, set directly in one pass, and a document sheet
// then applies the rules of its opening ("DocProp" = "OPEN") again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/display/commands/uicmd_defaultbase.h"

namespace Qvpf {

class CUICmd_DefaultAll : public CUICmd_DefaultBase {
 public:
  using CUICmd_DefaultBase::CUICmd_DefaultBase;

  // Returns 1.
  int32_t Execute() override;
  // Every feature, without the invocation features, those without data,
  // those of the other sheet kind, those kept outside the driver, the
  // decimal separator and the header and footer lock (settings of the
  // session, not of the user) and the header and footer while locked.
  virtual void CollectFeatures(std::vector<std::string>& features);
  // Only on a document sheet; the rules' settings are written whatever the
  // resolution answered.
  virtual void ApplyOpenRules();
};

}  // namespace Qvpf
