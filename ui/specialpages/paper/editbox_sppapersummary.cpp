/*
 * Composes the text of a paper summary box from the current settings on each refresh, and names
 * the menu that belongs to the box. The box's layout name decides everything: whether the job's
 * paper or a special page's is shown, which side's features are read, and which menu and button go
 * with it. Nothing is cached between refreshes, so the text follows the stored settings.
 */
#include "ui/specialpages/paper/editbox_sppapersummary.h"

#include <exception>
#include <initializer_list>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace Qvpf {
namespace {

constexpr int32_t kConstraintHidden = 9;

struct MenuOfSummary {
  const char* summary;
  const char* menu;
  const char* button;
};

// One row per summary box that has a menu. A box without a row, such as a job-reference box, gets
// no menu from GetMenuName.
constexpr MenuOfSummary kMenus[] = {
    {"EDT_D036_InsertPaperSummary", "MN_InsertSelectPaper", "BTN_D036_InsertSelectPaper"},
    {"EDT_D035_CoverPaperSummary", "MN_CoverSelectPaper", "BTN_D035_CoverSelectPaper"},
    {"EDT_D035_BackCoverPaperSummary", "MN_BackCoverSelectPaper", "BTN_D035_BackCoverSelectPaper"},
    {"EDT_D037_ExceptionPaperSummary", "MN_ExceptionSelectPaper", "BTN_D037_ExceptionSelectPaper"},
};

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

LRESULT CEditBox_SPPaperSummary::OnRefresh(CMsgInfo&) {
  const uint32_t flags = GetChangeFlags();
  RefreshContent(flags, false);
  // The text is set after RefreshContent, so that the base's refresh does not replace the composed
  // text.
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, ComposeText().c_str());
  UpdateState();
  return 1;
}

WString CEditBox_SPPaperSummary::ComposeText() {
  if (IsOneOf(m_name, {"EDT_D035_JobSettingReferenceSummary", "EDT_D036_JobSettingReferenceSummary",
                       "EDT_D037_JobSettingReferenceSummary"}))
    return JobReferenceText();
  // Two boxes show the second side. A name in neither list, such as "EDT_D036_InsertPaperSummary",
  // falls through to the first side.
  if (IsOneOf(m_name, {"EDT_D035_BackCoverPaperSummary", "EDT_D039_SPPaperSummary2nd"}))
    return SideText("SPTray8Inserter2nd", "SPPaperSize2nd", "SPPaperColor2nd", "SPPaperType2nd");
  return SideText("SPTray8Inserter", "SPPaperSize", "SPPaperColor", "SPPaperType");
}

WString CEditBox_SPPaperSummary::JobReferenceText() {
  // A fit-to-paper job prints on its output paper.
  const bool fitted = !HasCurrentOption(m_dataMgr, "FitToNewPage", "Off");
  WString text = FormatSPSettingLine(*this, m_dataMgr, fitted ? "OutputPaperSize" : "PaperSize");
  text += FormatSPSettingLine(*this, m_dataMgr, "PaperColor");
  // The document's paper type is the one the Basic tab sets, "MediaType";
  // "PaperType" only names the types the trays report. A description
  // without it keeps "PaperType".
  std::string mediaType;
  // Only the success of the read matters here; the value is not used, since the line is formatted
  // from the feature name.
  const bool media = SUCCEEDED(m_dataMgr->GetOptionString("MediaType", mediaType));
  text += FormatSPSettingLine(*this, m_dataMgr, media ? "MediaType" : "PaperType");
  return text;
}

WString CEditBox_SPPaperSummary::SideText(const char* inserter, const char* size, const char* color,
                                                 const char* type) {
  // Exceptions are never fed from the inserter.
  const bool inserterConsidered = m_dataMgr->GetFeatureConstraintKind(inserter) != kConstraintHidden &&
                                  HasCurrentOption(m_dataMgr, "IsOpenAddExceptionsDialog", "False");
  // An inserter that is on replaces the paper lines altogether, so the no-change flags are not
  // looked at.
  if (inserterConsidered && HasCurrentOption(m_dataMgr, inserter, kOn)) {
    WString name;
    if (!m_dataMgr->GetFeatureDisplayNameString(inserter, name)) name.clear();
    return StripAccelerator(FormatText(name));
  }
  // Each flag drops its own line: with only the size flag "On", the text holds the colour and the
  // type.
  WString text;
  // The first side's flags stand for both sides.
  if (!HasCurrentOption(m_dataMgr, "SPPaperSizeNoChange", kOn)) text += FormatSPSettingLine(*this, m_dataMgr, size);
  if (!HasCurrentOption(m_dataMgr, "SPPaperColorNoChange", kOn)) text += FormatSPSettingLine(*this, m_dataMgr, color);
  if (!HasCurrentOption(m_dataMgr, "SPPaperTypeNoChange", kOn)) text += FormatSPSettingLine(*this, m_dataMgr, type);
  // The text is also empty when the lines that were asked for come out empty, and then shows the
  // same string. If the string cannot be loaded the box stays blank.
  if (text.empty() && !m_dataMgr->LoadDescriptionString(kNoChangeString, text)) text.clear();
  return text;
}

// Finds the box's row and then the window of its button through the layout's resource id. The
// button's enabled state decides, so box and button offer the menu under the same condition.
std::string CEditBox_SPPaperSummary::GetMenuName() {
  for (const MenuOfSummary& row : kMenus) {
    if (m_name != row.summary) continue;
    WString module;
    UINT id = 0;
    HWND button = nullptr;
    try {
      // The button stays null when the layout gives no id or the dialog has no such control; both
      // count as a button that cannot be found.
      if (m_dataMgr->GetResource(row.button, "Resource", module, id)) button = GetDlgItem(m_dialog, static_cast<int>(id));
    } catch (const std::exception&) {
      button = nullptr;  // a layout without the button
    }
    // A button that cannot be found does not stop the menu.
    if (button == nullptr || IsWindowEnabled(button)) return row.menu;
    // The button exists but is disabled: the empty name means no menu, just as for a box without a
    // row.
    return {};
  }
  return {};
}

}  // namespace Qvpf
