// The read-only paper summary of a special page: the inserter tray, or the
// lines of the paper size, colour and type that are not left unchanged
// (string 54210 when all three are); the job-reference boxes show the
// job's own paper for comparison. A click opens the side's select-paper
// menu below the box, unless the side's select-paper button is disabled.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox_summary.h"

namespace Qvpf {

class CEditBox_SPPaperSummary : public CEditBox_Summary {
 public:
  using CEditBox_Summary::CEditBox_Summary;

  // Always 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  std::string GetMenuName() override;

  // The text the box shows now.
  WString ComposeText();

 private:
  WString JobReferenceText();
  WString SideText(const char* inserter, const char* size, const char* color, const char* type);
};

}  // namespace Qvpf
