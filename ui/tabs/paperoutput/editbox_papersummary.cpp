/*
 * Builds the paper text from the current options and writes it into the edit box at a refresh.
 * BuildSummary runs the line builders in a fixed order and joins the lines they make. The tray,
 * cover, separator and transparency builders can add the paper reported for their tray in
 * brackets. BuildTrayPaperText gathers that report, using the "InputBin" adapter m_trays to turn a
 * tray's position into the number in its report keys.
 */
#include "ui/tabs/paperoutput/editbox_papersummary.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/dialogs/mixedsizepartner.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/edits/summarytext.h"
#include "ui/display/controls/traytexts.h"
#include "ui/display/msginfo.h"
#include "ui/system/bidicommunication.h"

namespace Qvpf {
namespace {

constexpr char kAutoTray[] = "Auto";
constexpr char kAutoTypeColorTray[] = "Auto_Type_Color";
constexpr char kBypassTray[] = "Bypass";
constexpr char kSizePrefix[] = "*Size:";
constexpr UINT kMixedSizeLabel = 3038;
constexpr UINT kTrayLabel = 3039;
constexpr UINT kFrontCoverLabel = 3040;
constexpr UINT kBackCoverLabel = 3041;
constexpr UINT kSeparatorLabel = 3042;
constexpr UINT kTransparencyLabel = 3043;
constexpr UINT kTransparencyAuto = 3044;

// With either option no particular tray is chosen: the colour line is then shown and the tray line
// left out.
bool IsAutoTray(const std::string& tray) { return tray == kAutoTray || tray == kAutoTypeColorTray; }

// The break comes first, so `text` should already hold a line. In BuildSummary it does, because
// BuildFeatureLine always answers true for "PaperSize".
void AppendLine(WString& text, const WString& line) { text += WSTR("\r\n") + line; }

}  // namespace

// m_trays is tested for null in BuildTrayPaperText, which then reports no paper, so the other
// lines do not depend on it.
CEditBox_PaperSummary::CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
    : CEditBox_Summary(owner, dataMgr, dialog, name), m_trays(CreateDspInfo(dataMgr, "InputBin", nullptr)) {}

WString CEditBox_PaperSummary::Label(const WString& text) { return StripAccelerator(FormatText(text)); }
WString CEditBox_PaperSummary::Shown(const WString& text) { return FormatText(text); }

WString CEditBox_PaperSummary::ShownPaperType(const std::string& feature) {
  const std::string option = SummaryOption(m_dataMgr, feature);
  WString text = Shown(SummaryOptionName(m_dataMgr, feature, option));
  AppendTabNumber(m_dataMgr, option, text);
  return text;
}

LRESULT CEditBox_PaperSummary::OnRefresh(CMsgInfo&) {
  CCtrlBase::RefreshContent(GetChangeFlags(), false);
  SetWindowTextW(m_controlWindow, BuildSummary().c_str());
  UpdateState();
  return 1;
}

WString CEditBox_PaperSummary::BuildSummary() {
  WString text, line;
  if (BuildFeatureLine("PaperSize", line)) text = line;
  // A fax names only its paper size.
  if (SummaryOption(m_dataMgr, "JobType") == "Fax") return text;
  if (BuildMixedSizeLine(line)) AppendLine(text, line);
  if (BuildFeatureLine("PaperColor", line)) AppendLine(text, line);
  if (BuildFeatureLine("PaperType", line)) AppendLine(text, line);
  if (BuildTrayLine(line)) AppendLine(text, line);
  if (BuildSpecialPaperLine("AddFrontCover", "FrontCoverTray", kFrontCoverLabel, line)) AppendLine(text, line);
  if (BuildSpecialPaperLine("AddBackCover", "BackCoverTray", kBackCoverLabel, line)) AppendLine(text, line);
  if (BuildSpecialPaperLine("InsertSeparators", "SeparatorTray", kSeparatorLabel, line)) AppendLine(text, line);
  if (BuildTransparencyLine(line)) AppendLine(text, line);
  return text;
}

bool CEditBox_PaperSummary::BuildFeatureLine(const std::string& feature, WString& line) {
  line.clear();
  const std::string tray = SummaryOption(m_dataMgr, "InputBin");
  const bool printer = SummaryOption(m_dataMgr, "pfsst_DeviceType") == "Printer";
  // The colour and the type are the tray's own once a tray is chosen; a
  // printer's bypass tray names its type in the tray line.
  if (feature == "PaperColor" && !IsAutoTray(tray)) return false;
  // On a printer the type is shown for every tray but "Bypass"; on other devices it is shown only
  // for the two automatic trays.
  if (feature == "PaperType" && ((!IsAutoTray(tray) && !printer) || (tray == kBypassTray && printer))) return false;
  const std::string option = SummaryOption(m_dataMgr, feature);
  WString value = Shown(SummaryOptionName(m_dataMgr, feature, option));
  if (feature == "PaperType") AppendTabNumber(m_dataMgr, option, value);
  line = Label(SummaryFeatureName(m_dataMgr, feature)) + WSTR(": ") + value;
  return true;
}

bool CEditBox_PaperSummary::BuildMixedSizeLine(WString& line) {
  line.clear();
  if (SummaryOption(m_dataMgr, "EnableMixSizePrint") != "True") return false;
  WString label;
  // A label that cannot be loaded does not drop the line; the other builders with loaded labels do
  // the same.
  if (!m_dataMgr->LoadDescriptionString(kMixedSizeLabel, label)) label.clear();
  line = Label(label) + WSTR(": ");
  std::string partner;
  // Without a partner size the line ends after the colon and still counts as made.
  if (GetMixedSizePartnerPaper(SummaryOption(m_dataMgr, "PaperSize"), partner))
    line += Shown(SummaryOptionName(m_dataMgr, "PaperSize", partner));
  return true;
}

void CEditBox_PaperSummary::AppendBracketedTrayPaper(const std::string& tray, WString& line) {
  WString paper;
  // Leaving here keeps empty brackets out of the line when nothing is reported.
  if (!BuildTrayPaperText(tray, paper)) return;
  line += SummaryFeatureName(m_dataMgr, "Parentheses_Left") + paper + SummaryFeatureName(m_dataMgr, "Parentheses_Right");
}

bool CEditBox_PaperSummary::BuildTrayLine(WString& line) {
  line.clear();
  const std::string tray = SummaryOption(m_dataMgr, "InputBin");
  if (IsAutoTray(tray)) return false;
  if (tray == kBypassTray) {
    // The type of the bypass paper is kept in a different feature for "PS" than for the other
    // languages.
    const bool ps = SummaryOption(m_dataMgr, "PDLKind") == "PS";
    line = SummaryOptionName(m_dataMgr, "InputBin", kBypassTray) + WSTR(", ") +
           ShownPaperType(ps ? "PaperType" : "BypassPaperType");
    return true;
  }
  WString label;
  if (!m_dataMgr->LoadDescriptionString(kTrayLabel, label)) label.clear();
  line = Label(label) + WSTR(": ") + SummaryOptionName(m_dataMgr, "InputBin", tray);
  AppendBracketedTrayPaper(tray, line);
  return true;
}

bool CEditBox_PaperSummary::BuildSpecialPaperLine(const std::string& switchFeature, const std::string& trayFeature,
                                                  UINT labelString, WString& line) {
  line.clear();
  std::string on;
  // An unreadable switch drops the line here, unlike in BuildTransparencyLine.
  if (!ReadSummaryOption(m_dataMgr, switchFeature, on) || on == "Off") return false;
  WString label;
  if (!m_dataMgr->LoadDescriptionString(labelString, label)) label.clear();
  const std::string tray = SummaryOption(m_dataMgr, trayFeature);
  line = Label(label) + WSTR(": ") + Shown(SummaryOptionName(m_dataMgr, trayFeature, tray));
  if (tray == kBypassTray) {
    line += WSTR(", ") + ShownPaperType("BypassPaperType");
  } else if (tray == "Interposer") {
    // For the interposer only "TabStock" is named. With any other type the line ends at the tray's
    // name, and no reported paper is looked up.
    if (SummaryOption(m_dataMgr, "InterposerPaperType") == "TabStock")
      line += WSTR(", ") + Shown(SummaryOptionName(m_dataMgr, "InterposerPaperType", "TabStock"));
  } else {
    AppendBracketedTrayPaper(tray, line);
  }
  return true;
}

bool CEditBox_PaperSummary::BuildTransparencyLine(WString& line) {
  line.clear();
  // An unreadable switch is not "None": the line is shown.
  if (SummaryOption(m_dataMgr, "SeparatorOptions") == "None") return false;
  WString label;
  if (!m_dataMgr->LoadDescriptionString(kTransparencyLabel, label)) label.clear();
  line = Label(label) + WSTR(": ");
  const std::string tray = SummaryOption(m_dataMgr, "OHPPaperTray");
  // The automatic tray has a text of its own in place of the option's display name. The line
  // counts as made even if that text cannot be loaded.
  if (tray == kAutoTray) {
    WString automatic;
    if (m_dataMgr->LoadDescriptionString(kTransparencyAuto, automatic)) line += automatic;
    return true;
  }
  line += Shown(SummaryOptionName(m_dataMgr, "OHPPaperTray", tray));
  if (tray == kBypassTray) {
    // "PS" reads "OHPPaperType" here, not the "PaperType" that the tray line uses.
    const bool ps = SummaryOption(m_dataMgr, "PDLKind") == "PS";
    line += WSTR(", ") + ShownPaperType(ps ? "OHPPaperType" : "BypassPaperType");
  } else {
    AppendBracketedTrayPaper(tray, line);
  }
  return true;
}

bool CEditBox_PaperSummary::BuildTrayPaperText(const std::string& tray, WString& text) {
  text.clear();
  // Without bidirectional communication the printer's reports are not
  // shown.
  if (!IsBidiCommunicationOn(m_dataMgr)) return false;
  std::vector<std::string> options;
  if (FAILED(m_dataMgr->GetOptionNames("InputBin", options, 0))) return false;
  // GetTrayKeyNumber takes a position, not a name, so the tray is looked up in the option list.
  // Ending at options.size() means the list does not name it.
  unsigned position = 0;
  while (position < options.size() && options[position] != tray) ++position;
  if (position == options.size() || m_trays == nullptr) return false;
  // The adapter is refreshed before GetTrayKeyNumber works from it, so that the number follows the
  // current trays.
  m_trays->Refresh("InputBin");
  std::string number;
  if (!GetTrayKeyNumber(m_dataMgr, m_trays.get(), position, number)) return false;
  WString piece;
  // A piece that failed or came out empty brings no comma with it: a size and a type without a
  // colour read "size, type".
  auto join = [&](bool made) {
    if (!made || piece.empty()) return;
    if (!text.empty()) text += WSTR(", ");
    text += piece;
  };
  // The number completes the key: "2" gives "PaperSize_Tray2", "PaperColor_Tray2" and
  // "PaperType_Tray2".
  join(TrayPaperSizeText("PaperSize_Tray" + number, piece));
  join(TrayPaperColorText("PaperColor_Tray" + number, piece));
  join(TrayPaperTypeText("PaperType_Tray" + number, piece));
  return !text.empty();
}

bool CEditBox_PaperSummary::TrayPaperSizeText(const std::string& key, WString& text) {
  text.clear();
  const std::string value = SummaryOption(m_dataMgr, key);
  // With position 0, rfind matches only at the very start, which makes this a prefix test. Such a
  // value is formatted as a dimension; any other is looked up as an option of "PaperSize".
  if (value.rfind(kSizePrefix, 0) == 0) return FormatTrayPaperDimension(value, text, m_dataMgr);
  WString name;
  // A size displayed as "unknown" is treated like one without a name, so the summary leaves it
  // out.
  if (!m_dataMgr->GetOptionDisplayNameString("PaperSize", value, name) || name == WSTR("unknown")) return false;
  StripBracketedText(name, kPaperSizeBracketString, m_dataMgr);
  text = name;
  return true;
}

bool CEditBox_PaperSummary::TrayPaperTypeText(const std::string& key, WString& text) {
  // On failure the tab number must not be added, since there is no type name for it to follow.
  if (!GetTrayPaperTypeText(key, text, m_dataMgr)) return false;
  // A tab paper's name is the description's, never a custom one, so its
  // number follows it.
  AppendTabNumber(m_dataMgr, SummaryOption(m_dataMgr, key), text);
  return true;
}

bool CEditBox_PaperSummary::TrayPaperColorText(const std::string& key, WString& text) {
  return GetTrayPaperColorText(key, text, m_dataMgr);
}

std::string CEditBox_PaperSummary::GetMenuName() {
  // The copies in the paper and transparency dialogs open no menu.
  if (m_name != "EDT_T003_PaperSummary") return {};
  return SummaryMenuName(m_dataMgr, m_dialog, "BTN_T003_SelectPaper", "MN_SelectPaper");
}

}  // namespace Qvpf
