/*
 * Builds the finishing text from the current options and writes it into the edit box at a refresh.
 * OnRefresh calls BuildSummary, which has one builder per line fill a shared `line` and adds it to
 * the text only when the builder answers true. The staple and punch lines share
 * BuildPositionedLine; the other lines put their text together themselves.
 */
#include "ui/tabs/paperoutput/editbox_finishingsummary.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/edits/summarytext.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

// The folding options that share one label: the label's pseudo-feature.
struct FoldingLabel {
  const char* option;
  const char* labelFeature;
};
constexpr FoldingLabel kFoldingLabels[] = {
    {"BiFoldSingleInside", "BiFoldSingleTitle"},      {"BiFoldSingleOutside", "BiFoldSingleTitle"},
    {"BiFoldMutiple", "BiFoldMultipleTitle"},         {"BiFoldAndStapleMultiple", "BiFoldMultipleTitle"},
    {"CTriFoldSingleInside", "CTriFoldSingleTitle"},  {"CTriFoldSingleOutside", "CTriFoldSingleTitle"},
    {"ZTriFoldSingleInside", "ZTriFoldSingleTitle"},  {"ZTriFoldSingleOutside", "ZTriFoldSingleTitle"},
};

// Any other option names a label feature of its own name.
std::string FoldingLabelFeature(const std::string& option) {
  // "BiFoldSingleInside" and "BiFoldSingleOutside" both give "BiFoldSingleTitle", for example.
  for (const FoldingLabel& row : kFoldingLabels)
    if (option == row.option) return row.labelFeature;
  return option;
}

}  // namespace

LRESULT CEditBox_FinishingSummary::OnRefresh(CMsgInfo&) {
  CCtrlBase::RefreshContent(GetChangeFlags(), false);
  SetWindowTextW(m_controlWindow, BuildSummary().c_str());
  UpdateState();
  return 1;
}

WString CEditBox_FinishingSummary::BuildSummary() {
  WString text, line;
  if (SummaryOption(m_dataMgr, "JobType") == "Fax") return text;
  // The builder runs as the argument, so `line` is already filled when the body reads it. The
  // break goes in front of a line and only after earlier text, so a skipped line leaves no blank
  // one.
  auto add = [&](bool made) {
    if (!made) return;
    if (!text.empty()) text += WSTR("\r\n");
    text += line;
  };
  add(BuildStapleLine(line));
  add(BuildPunchLine(line));
  add(BuildFoldingLine(line));
  add(BuildZFoldLine(line));
  add(BuildCollateLine(line));
  return text;
}

bool CEditBox_FinishingSummary::IsMixedSizeOff() {
  std::string mixed;
  // A failed read answers false too, so the position is then left out just as with mixed sizes on.
  return ReadSummaryOption(m_dataMgr, "EnableMixSizePrint", mixed) && mixed == "False";
}

bool CEditBox_FinishingSummary::BuildPositionedLine(const std::string& feature, const std::string& offOption,
                                                    const std::string& positionFeature, WString& line) {
  line.clear();
  std::string option;
  if (!ReadSummaryOption(m_dataMgr, feature, option) || option == offOption) return false;
  line = FormatText(SummaryOptionName(m_dataMgr, feature, option));
  if (IsMixedSizeOff()) {
    // An edit control breaks lines at CR LF, so the position's text is converted before it is
    // added.
    const WString position = ToEditLineBreaks(
        FormatText(SummaryOptionName(m_dataMgr, positionFeature, SummaryOption(m_dataMgr, positionFeature))));
    line += WSTR(":\r\n") + StripAccelerator(position);
  }
  return true;
}

bool CEditBox_FinishingSummary::BuildStapleLine(WString& line) {
  std::string staple;
  // The result can be ignored: BuildPositionedLine reads the option again and makes no line if
  // that fails. Here the value only picks the position feature, "1Staple" for "Staple1" and
  // "2Staple" for anything else.
  ReadSummaryOption(m_dataMgr, "StapleInMenu", staple);
  return BuildPositionedLine("StapleInMenu", "Off", staple == "Staple1" ? "1Staple" : "2Staple", line);
}

bool CEditBox_FinishingSummary::BuildPunchLine(WString& line) {
  return BuildPositionedLine("PunchHoleInMenu", "None", "2Staple", line);
}

bool CEditBox_FinishingSummary::BuildFoldingLine(WString& line) {
  line.clear();
  std::string option;
  if (!ReadSummaryOption(m_dataMgr, "FoldingType", option) || option == "Off") return false;
  const WString value = FormatText(SummaryOptionName(m_dataMgr, "FoldingType", option));
  // The label comes from a feature name and the value from the option, so options that share a
  // label still differ after the colon.
  line = FormatText(SummaryFeatureName(m_dataMgr, FoldingLabelFeature(option))) + WSTR(": ") + StripAccelerator(value);
  return true;
}

bool CEditBox_FinishingSummary::BuildZFoldLine(WString& line) {
  line.clear();
  std::string option;
  if (!ReadSummaryOption(m_dataMgr, "ZFoldHalfSheet", option) || option == "Off") return false;
  line = StripAccelerator(FormatText(SummaryFeatureName(m_dataMgr, "ZFoldHalfSheet")));
  if (IsMixedSizeOff()) {
    const std::string orientation = SummaryOption(m_dataMgr, "ZFoldHalfSheetOrientation");
    line += WSTR(": ") + StripAccelerator(FormatText(SummaryOptionName(m_dataMgr, "ZFoldHalfSheetOrientation", orientation)));
  }
  return true;
}

bool CEditBox_FinishingSummary::BuildCollateLine(WString& line) {
  // There is no off state here: collation gives a line for every job that is not a fax.
  line = FormatText(SummaryOptionName(m_dataMgr, "Collate", SummaryOption(m_dataMgr, "Collate")));
  return true;
}

std::string CEditBox_FinishingSummary::GetMenuName() {
  return SummaryMenuName(m_dataMgr, m_dialog, "BTN_T003_SelectFinishing", "MN_SelectFinishing");
}

}  // namespace Qvpf
