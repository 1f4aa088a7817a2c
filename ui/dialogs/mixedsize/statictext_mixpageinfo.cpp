/*
 * Chooses between two information texts from the paper, orientation and rotation settings and
 * writes the choice to the control's window. OnRefresh first settles the cases that do not depend
 * on the paper class, then hands the rotation to the small-paper or the big-paper selector, which
 * differ in the pair of orientations they count as crossed. Each path ends in SetInfoText, so the
 * state is updated even when there is no window to write to. An option that cannot be read counts
 * as an empty string.
 */
#include "ui/dialogs/mixedsize/statictext_mixpageinfo.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {
namespace {

std::string OptionOrEmpty(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

}  // namespace

WString CStaticText_MixPageInfo::InfoText(const char* feature) {
  WString text;
  if (!m_dataMgr->GetFeatureDisplayNameString(feature, text)) text.clear();
  return text;
}

bool CStaticText_MixPageInfo::IsSmallPaper(const std::string& paper) {
  return IsPaperInMacro(m_dataMgr, kSmallPaperMacro, paper);
}

bool CStaticText_MixPageInfo::IsBigPaper(const std::string& paper) {
  return IsPaperInMacro(m_dataMgr, kBigPaperMacro, paper);
}

bool CStaticText_MixPageInfo::IsOrientationValue(const std::string& text) {
  return text == "Portrait" || text == "Landscape";
}

bool CStaticText_MixPageInfo::SetInfoText(const WString& text) {
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, text.c_str());
  UpdateState();
  return true;
}

bool CStaticText_MixPageInfo::SelectInfo(const std::string& rotation, bool crossed) {
  // The two conditions cancel out: rotation "Portrait" gives B when not crossed and A when
  // crossed, while rotation "Off" gives A when not crossed and B when crossed.
  const bool turned = IsOrientationValue(rotation);
  return SetInfoText(InfoText(turned != crossed ? "MixSizeInfo_B" : "MixSizeInfo_A"));
}

bool CStaticText_MixPageInfo::SelectSmallPaperInfo(const std::string& rotation) {
  const bool crossed = OptionOrEmpty(m_dataMgr, "Orientation") == "Portrait" &&
                       OptionOrEmpty(m_dataMgr, "MixPageOrientation") == "Landscape";
  return SelectInfo(rotation, crossed);
}

// The mirror of the small-paper case: "Landscape" with mixed pages in "Portrait" is crossed here,
// and the opposite pair is not.
bool CStaticText_MixPageInfo::SelectBigPaperInfo(const std::string& rotation) {
  const bool crossed = OptionOrEmpty(m_dataMgr, "Orientation") == "Landscape" &&
                       OptionOrEmpty(m_dataMgr, "MixPageOrientation") == "Portrait";
  return SelectInfo(rotation, crossed);
}

LRESULT CStaticText_MixPageInfo::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  SetTitleText();
  const std::string paper = OptionOrEmpty(m_dataMgr, "PaperSize");
  const std::string rotation = OptionOrEmpty(m_dataMgr, "ImageRotation");
  // Only "False" is off: an unreadable switch counts as on.
  if (OptionOrEmpty(m_dataMgr, "EnableMixSizePrint") == "False") return SetInfoText(InfoText("MixSizeInfo_A"));
  // Here neither the paper nor the page orientations matter. An unreadable rotation is empty, so
  // it differs from "Off" and gives B.
  if (OptionOrEmpty(m_dataMgr, "pfsst_MixSizeSettingPattern") == "Second" &&
      OptionOrEmpty(m_dataMgr, "FitToOrientation") == "On")
    return SetInfoText(InfoText(rotation != "Off" ? "MixSizeInfo_B" : "MixSizeInfo_A"));
  // The small class is tried first, so a paper listed in both macros is treated as small; one in
  // neither falls through to A.
  if (IsSmallPaper(paper)) return SelectSmallPaperInfo(rotation);
  if (IsBigPaper(paper)) return SelectBigPaperInfo(rotation);
  return SetInfoText(InfoText("MixSizeInfo_A"));
}

}  // namespace Qvpf
