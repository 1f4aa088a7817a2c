// The finishing summary: in words, the staple, hole punch, folding, Z-fold
// and collation of the job, one line each, rebuilt from the current options
// at every refresh. Positions and orientations are left out while mixed
// paper sizes are on, since they then differ from sheet to sheet. The box
// opens the finishing menu while the tab's finishing button is enabled.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_summary.h"

namespace Qvpf {

class CEditBox_FinishingSummary : public CEditBox_Summary {
 public:
  using CEditBox_Summary::CEditBox_Summary;
  ~CEditBox_FinishingSummary() override = default;

  // The text afresh; answers 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  std::string GetMenuName() override;

  // The whole text, lines joined with CR LF; empty for a fax.
  WString BuildSummary();

  // Each clears `line` and answers whether it made one.
  bool BuildStapleLine(WString& line);
  bool BuildPunchLine(WString& line);
  bool BuildFoldingLine(WString& line);
  bool BuildZFoldLine(WString& line);
  bool BuildCollateLine(WString& line);

 private:
  // The staple and punch lines: the option of `feature` (none for a failed
  // read or `offOption`), then, without mixed sizes, the position of
  // `positionFeature` on a line of its own.
  bool BuildPositionedLine(const std::string& feature, const std::string& offOption,
                           const std::string& positionFeature, WString& line);
  // "EnableMixSizePrint" read and "False".
  bool IsMixedSizeOff();
};

}  // namespace Qvpf
