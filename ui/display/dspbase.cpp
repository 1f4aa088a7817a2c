/*
 * Prepares the settings when a display opens. InitializeData loads them, reconciles those that
 * came from an application with the printer's defaults, runs the opening rules and checks, and
 * finally stores the user's decimal separator. The checks share their state through m_dataMgr:
 * each reads options and writes corrections straight back, so a later check sees what an earlier
 * one changed and their order matters. Most of them apply to the document UI only. Some messages
 * are shown at once, while the job type message is queued in m_pendingMessages.
 */
#include "ui/display/dspbase.h"

#include <string_view>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/description/preconfig.h"
#include "framework/feature/customizeinfo.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/paper/form.h"
#include "framework/paper/paperinfo.h"
#include "framework/rules/publicdevmode.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/spoolerinfo.h"
#include "framework/util/strutil.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/checks/margins.h"
#include "ui/checks/postercheck.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/display/dspmessages.h"
#include "ui/system/bidicommunication.h"
#include "ui/system/docpropfile.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr SettingsOccasion kOccasionApplication = 3;
constexpr WORD kAdcModePageInit = 3;
constexpr int32_t kMarginEntries = 6;

// The features whose printer default an application's settings give way to
// when the application's choice is constrained, in the order they are
// reconciled.
constexpr const char* kReconciledFeatures[] = {"PaperSize", "PaperType", "Resolution",  "Duplex",
                                               "Collate",   "Orientation", "ColorMode", "InputBin",
                                               "AppZoomValue", "TTOption", "ICMMethod", "ICMIntent"};

void WriteSolutionPairs(IDataMgr* dataMgr, const CFinalSolutionsInfo& solutions) {
  // Written in list order, so a later pair for the same feature overwrites an earlier one.
  for (const ConstraintSolution& pair : solutions.GetSolutions()) dataMgr->SetOptionString(pair.feature, pair.option);
}

bool OptionListHolds(const std::vector<std::string>& list, const std::string& value) {
  for (const std::string& entry : list) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace

// Only S_OK counts as read; other success codes do not. The option is cleared first because some
// callers, such as CheckSecurePasscode, ignore the result and take an empty text as "not set".
bool CDspBase::ReadOption(const std::string& feature, std::string& option) {
  option.clear();
  return m_dataMgr != nullptr && m_dataMgr->GetOptionString(feature, option) == S_OK;
}

// An option that cannot be read equals nothing, so a negated test is true for it:
// CheckMarginEntries goes on when "PDLKind" is unreadable, while CheckPaperTraySelection, which
// reads the option itself, stops.
bool CDspBase::OptionIs(const std::string& feature, const std::string& expected) {
  std::string option;
  return ReadOption(feature, option) && option == expected;
}

// Unlike ReadOption this leaves the option untouched on failure and does not test m_dataMgr, so
// the caller must have a data manager.
bool CDspBase::ReadDefaultOption(const std::string& feature, std::string& option) {
  std::vector<std::string> values;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values)) || values.empty()) return false;
  option = values.front();
  return true;
}

WString CDspBase::DefaultStringModule() {
  WString module;
  m_dataMgr->QueryResourceOption("String", module);
  return module;
}

SettingsOccasion CDspBase::LastLoadOccasion() {
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  return manager != nullptr ? manager->GetSettingsOccasion() : kOccasionNone;
}

bool CDspBase::UseToolTips() {
  std::string option;
  // Tool tips are on unless the option can be read and is exactly "Off".
  return !ReadOption("pfsst_UseToolTip", option) || option != "Off";
}

void CDspBase::InitializeData(bool onlyOnce, HWND page) {
  if (m_dataMgr == nullptr || m_owner == nullptr) return;
  if (onlyOnce && m_dataMgr->IsSettingsLoaded()) return;
  // Set before the checks, because RunOpenChecks posts its message to the owner's window.
  m_owner->SetWindow(page);
  const SettingsOccasion callerKind = m_owner->GetCallerKind(page);
  const HANDLE printer = m_dataMgr->GetPrinterHandle();
  CDocPropFile(printer).SweepStale();
  m_dataMgr->LoadSettings(printer, callerKind, true);
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  if (manager != nullptr) {
    if (CVsbInfo* vsb = manager->GetVsbInfo(); vsb != nullptr) vsb->Load(printer, callerKind);
  }
  if (IsBidiCommunicationOn(m_dataMgr)) {
    CADCInfomationControl adc(m_parentWindow, m_dataMgr);
    std::string address;
    adc.Run(kAdcModePageInit, address);
  }
  // Done before RunOpenChecks, so that the opening rules judge the reconciled settings and not the
  // ones the application passed in.
  if (callerKind == kOccasionApplication) {
    if (manager != nullptr) {
      CModifyDevmode context(manager, nullptr);
      NormalizeSettingsOnApply(context);
    }
    ReconcileApplicationSettings();
  }
  RunOpenChecks();
  CheckHeaderFooterLimit();

  // The user's decimal separator, for the number boxes and the form sizes.
  // A separator of more than one character, or one whose narrow form starts
  // with a lead byte, cannot be kept as one setting character.
  WCHAR separator[8] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  // The returned length includes the terminating null: 2 means exactly one character, "," for
  // instance, while a separator of three characters gives 4 and a failed call gives 0, and both
  // are passed over.
  if (length == 2) {
    const WString text(separator, 1);
    const std::string narrow = WideToUtf8(text);
    if (!narrow.empty() && !IsDBCSLeadByte(static_cast<BYTE>(narrow.front()))) {
      m_dataMgr->SetOptionWide("DecimalComma", text);
      if (manager != nullptr) {
        if (CForm* forms = GetFormRegistry(manager); forms != nullptr) forms->Reload();
      }
    }
  }
}

// A feature is touched only if it can be read, differs from the printer's default and is
// constrained. With "A3" current and "A4" as default, an unconstrained "A3" stays; a constrained
// one is replaced by "A4" and the change is then resolved. Results are stored at once, so the
// features later in the list are evaluated against them.
void CDspBase::ReconcileApplicationSettings() {
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  bool warningDue = false;
  for (const char* name : kReconciledFeatures) {
    const std::string feature = name;
    std::string current;
    if (!ReadOption(feature, current)) continue;
    std::string expected;
    if (!GetPrinterDefaultOption(feature, expected) || current == expected) continue;
    CWhyCstInfo why;
    m_dataMgr->EvaluateOption(nullptr, 0, feature, current, why);
    if (why.GetKind() == kCstNormal) continue;
    m_dataMgr->SetOptionString(feature, expected);
    // The change is resolved towards the application's own option, as the
    // stored settings of applications have always been reconciled; the
    // solutions may therefore bring that option back.
    CFinalSolutionsInfo solutions;
    if (m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, feature, current, solutions)) {
      WriteSolutionPairs(m_dataMgr, solutions);
    } else if (manager != nullptr && manager->IsCustomizedDriver() && solutions.IsMessageNeeded()) {
      // Only noted here, so that the user sees one message after the loop however many features
      // could not be resolved.
      warningDue = true;
    }
  }
  if (warningDue) CCstMessage_113(m_dataMgr, DefaultStringModule(), m_parentWindow).Show();
}

// Asks three sources in turn: the customized default, the printer's own DEVMODE, and the default
// of the description.
bool CDspBase::GetPrinterDefaultOption(const std::string& feature, std::string& option) {
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  if (manager != nullptr) {
    CCustomizeInfo customize(manager, nullptr);
    // A customized default is final: if it exists but cannot be read, the result is false and the
    // other sources are not asked.
    if (customize.HasCustomizedDefault(feature)) return customize.GetCustomizedDefault(feature, option);
  }
  PrinterInfoBuffer info;
  info.printer = m_dataMgr->GetPrinterHandle();
  info.level = 2;
  if (LoadPrinterInfo(info)) {
    // Points into the buffer that info owns, so printer and its devmode are valid only while info
    // lives.
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
    if (const DEVMODEW* devmode = printer->pDevMode; devmode != nullptr) {
      // The driver's private data follows the public part, so both sizes count: 220 and 1000 give
      // 1220 bytes.
      const DWORD size = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
      const char* found = nullptr;
      // A DEVMODE that exists but yields no option ends the search with false; only a missing
      // DEVMODE or unreadable printer data leads on to the description's default.
      if (FAILED(m_dataMgr->GetOptionFromDevmode(devmode, size, feature.c_str(), &found)) || found == nullptr)
        return false;
      option = found;
      return true;
    }
  }
  return ReadDefaultOption(feature, option);
}

void CDspBase::RunOpenChecks() {
  CFinalSolutionsInfo allProp;
  m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "AllProp", "OPEN", allProp);
  // Written whether or not the rules could be resolved, unlike the "DocProp" solutions below.
  WriteSolutionPairs(m_dataMgr, allProp);
  if (m_owner->GetUiKind() != kUiKindDocument) return;

  CheckJobTypeOnOpen();
  // PostMessageW only queues the message, so its handler does not run within this call.
  PostMessageW(m_owner->GetWindow(), WM_DSP_CHECKJOBTYPE, 0, 0);
  CheckOutputPaperSize();
  CheckPaperTraySelection();

  CFinalSolutionsInfo docProp;
  // Solutions are written if the rules resolve, or if they fail without needing a message. When a
  // message is needed nothing is written, and the locked features are searched for one whose
  // constraint comes from a printer property.
  if (!m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "DocProp", "OPEN", docProp) && docProp.IsMessageNeeded()) {
    CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr(), nullptr);
    bool printerCause = false;
    for (const ConstraintSolution& pair : docProp.GetSolutions()) {
      if (!customize.IsLocked(pair.feature)) continue;
      std::string option;
      ReadOption(pair.feature, option);
      CWhyCstInfo why;
      m_dataMgr->EvaluateOptionWithSwitches(nullptr, 0, pair.feature, option, why);
      if (IsPrinterPropertyCause(why)) {
        printerCause = true;
        break;
      }
    }
    if (printerCause) {
      CCstMessage_114(m_dataMgr, DefaultStringModule(), m_parentWindow).Show();
      // The user cannot resolve a locked feature against a printer property from here, so changes
      // are barred and the remaining checks are skipped. Without such a cause the checks below
      // still run.
      m_owner->SetMayChangeSettings(false);
      return;
    }
  } else {
    WriteSolutionPairs(m_dataMgr, docProp);
  }
  CheckSecurePasscode();
  CheckMarginEntries();
  CCstPosterChecker poster(m_dataMgr, nullptr);
  if (poster.Check("DocProp", "OPEN")) poster.ShowMessage("DocProp", "OPEN");
}

bool CDspBase::IsPrinterPropertyCause(const CWhyCstInfo& why) {
  auto isPrinterProperty = [this](const std::vector<ConstraintSolution>& settings) {
    for (const ConstraintSolution& setting : settings) {
      // rfind from position 0 is a prefix test: "pfsst_UseToolTip" matches, a name with "pfsst_"
      // further on does not. These features and "PDLKind" do not count as a cause, whatever their
      // type.
      if (setting.feature.rfind("pfsst_", 0) == 0 || setting.feature == "PDLKind") continue;
      std::vector<std::string> type;
      if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(setting.feature, "*Featuretype:", type)) && !type.empty() &&
          type.front() == "PRINTER_PROPERTY")
        return true;
    }
    return false;
  };
  return isPrinterProperty(why.GetCauses()) || isPrinterProperty(why.GetMacroSwitches());
}

void CDspBase::CheckJobTypeOnOpen() {
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  if (manager != nullptr && manager->IsCustomizedDriver() && CCustomizeInfo(manager, nullptr).IsLocked("JobType"))
    return;
  if (!IsSingleCopySamplePrint() && !IsUserIdMissing()) return;
  // The message is only queued, with "NormalPrint" as the option it carries; the job type itself
  // is not changed here.
  m_pendingMessages.push_back(std::make_unique<CCstMessage_16>(
      m_dataMgr, DefaultStringModule(), m_parentWindow,
      std::vector<FeatureOptionPair>{{"JobType", "NormalPrint"}}));
}

bool CDspBase::IsSingleCopySamplePrint() {
  return OptionIs("PDLKind", "QDN") && OptionIs("JobType", "SamplePrint") && OptionIs("Copies", "1");
}

bool CDspBase::IsUserIdMissing() {
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  CCustomizeInfo customize(manager, nullptr);
  CPreConfigInfo preConfig(m_dataMgr->GetPrinterHandle(), nullptr);
  // True when customization or preconfiguration has set one of the two job types, as a lock, an
  // enforced option or a default that is still current. In that case a missing user ID is not
  // reported.
  const bool fixed = customize.IsLockedToOption("JobType", "SamplePrint") ||
                     customize.IsLockedToOption("JobType", "SecurePrint") ||
                     customize.IsCustomizedDefaultCurrent("JobType", "SamplePrint") ||
                     customize.IsCustomizedDefaultCurrent("JobType", "SecurePrint") ||
                     preConfig.IsDefaultCurrent("JobType", "SamplePrint", m_dataMgr) ||
                     preConfig.IsEnforcedCurrent("JobType", "SamplePrint", m_dataMgr) ||
                     preConfig.IsDefaultCurrent("JobType", "SecurePrint", m_dataMgr) ||
                     preConfig.IsEnforcedCurrent("JobType", "SecurePrint", m_dataMgr);
  if (fixed || !OptionIs("PDLKind", "QDN")) return false;
  if (!OptionIs("JobType", "SamplePrint") && !OptionIs("JobType", "SecurePrint")) return false;
  std::string userId;
  ReadOption("SecurePrintUserID", userId);
  return userId.empty();
}

void CDspBase::CheckSecurePasscode() {
  if (!OptionIs("JobType", "SecurePrint")) return;
  std::string passcode;
  ReadOption("SecurePrintPasscode", passcode);
  // With a minimum of 4, "1234" passes and "123" does not. An unreadable passcode has length 0.
  if (static_cast<int>(passcode.size()) >= GetMinPasscodeDigits(m_dataMgr)) return;
  std::string enforced;
  // Any enforced job type is left as it is, even with a passcode that is too short.
  if (CPreConfigInfo(m_dataMgr->GetPrinterHandle(), nullptr).GetEnforcedOption("JobType", enforced)) return;
  m_dataMgr->SetOptionString("JobType", "NormalPrint");
}

void CDspBase::CheckMarginEntries() {
  if (OptionIs("PDLKind", "PS")) return;
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  if (manager != nullptr) {
    // Reloaded before the loop, so that CreatePaperInfo works on the current forms.
    if (CForm* forms = GetFormRegistry(manager); forms != nullptr) forms->Reload();
  }
  CMargins margins(m_dataMgr);
  for (int32_t i = 1; i <= kMarginEntries; ++i) {
    std::string paper;
    if (!margins.GetPaperSize(i, paper) || paper == "NotDefined") continue;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    margins.GetMargins(i, left, top, right, bottom);
    const std::unique_ptr<CPaperInfo> info = CreatePaperInfo(manager, paper);
    // A paper whose size cannot be read (a user form deleted meanwhile) has
    // nothing to compare with: its margins are kept, not reset against 0.
    if (info == nullptr || !info->m_hasDimension) continue;
    // Rounds to the nearest hundred to bring the paper to the unit of the margins: 88949 gives 889
    // and 88950 gives 890.
    const int32_t width = (info->m_width + 50) / 100;
    const int32_t height = (info->m_length + 50) / 100;
    // Margins that leave no printable width or height count as too large: with a width of 2100,
    // 1050 + 1050 is reset and 1050 + 1049 is kept. One bad direction resets the entire entry.
    if (left + right >= width || top + bottom >= height) margins.ResetToDefault(i);
  }
}

void CDspBase::CheckPaperTraySelection() {
  std::string pdl;
  if (!ReadOption("PDLKind", pdl) || pdl == "PS") return;
  if (LastLoadOccasion() != kOccasionApplication) return;
  if (OptionIs("PaperTraySelectionMethod", "Application") && OptionIs("DefaultSource", "FormSource"))
    m_dataMgr->SetOptionString("InputBin", "Auto");
}

void CDspBase::CheckOutputPaperSize() {
  std::string current;
  if (!OptionIs("PDLKind", "QDN") || !OptionIs("SorvantaPrint", "On") || !ReadOption("OutputPaperSize", current))
    return;
  std::vector<std::string> selectable;
  // If the macro cannot be evaluated there is no list to judge by, and everything stays as it is.
  if (!m_dataMgr->EvaluateMacroTarget("@CM_OutputPaperSize_CanSelectPaperSize", "OutputPaperSize", selectable)) return;
  if (!OptionListHolds(selectable, current)) {
    std::string fallback;
    if (ReadDefaultOption("OutputPaperSize", fallback)) m_dataMgr->SetOptionString("OutputPaperSize", fallback);
    // Switched off even when no default output size could be read, since the current one cannot be
    // selected.
    m_dataMgr->SetOptionString("SorvantaPrint", "Off");
    return;
  }
  if (current != "SameAsPaperSize") return;
  std::vector<std::string> forced;
  std::string paper;
  // The output follows the paper size here, so the paper size is what gets corrected, if the
  // macro's list holds it.
  if (m_dataMgr->EvaluateMacroTarget("@CM_PaperSize_ForcePaperType_CannotSelectBy_BypassPaperType", "PaperSize",
                                     forced) &&
      ReadOption("PaperSize", paper) && OptionListHolds(forced, paper)) {
    std::string fallback;
    if (ReadDefaultOption("PaperSize", fallback)) m_dataMgr->SetOptionString("PaperSize", fallback);
  }
}

void CDspBase::CheckHeaderFooterLimit() {
  if (OptionIs("PDLKind", "PS")) return;
  bool mayAdminister = false;
  PrinterInfoBuffer info;
  info.printer = m_dataMgr->GetPrinterHandle();
  info.level = 1;
  if (LoadPrinterInfo(info)) {
    const auto* printer = reinterpret_cast<const PRINTER_INFO_1W*>(info.buffer.get());
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    // Opening the printer with full access is the test for the right to administer it; the handle
    // serves nothing else and is closed at once. If the printer's name cannot be read, the user
    // counts as lacking the right.
    if (printer->pName != nullptr && OpenPrinterW(printer->pName, &admin, &all)) {
      mayAdminister = true;
      ClosePrinter(admin);
    }
  }
  if ((LastLoadOccasion() == kOccasionApplication || !mayAdminister) && OptionIs("HeaderFooterLimit", "On"))
    m_dataMgr->SetOptionString("IsEnableChangeHF", "True");
}

// Puts the current "Units" back to the default, the value that FormatTrayPaperDimension goes by,
// and writes nothing when they already agree.
void CDspBase::FixUnits() {
  if (m_dataMgr == nullptr) return;
  std::string fallback, current;
  if (!ReadDefaultOption("Units", fallback) || !ReadOption("Units", current) || current == fallback) return;
  m_dataMgr->SetOptionString("Units", fallback);
}

}  // namespace Qvpf
