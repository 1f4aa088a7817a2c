/*
 * Builds the message boxes shown when settings conflict and turns the pressed button into an
 * answer for the caller. A creator picks the message class from a kind number or a name; the
 * object then fills a local CMessage with a caption, a lead text and, where settings are involved,
 * one line per setting. These lines pass through the virtual FormatSettingList and
 * GetFeatureDisplayName, so a derived class that renames a feature changes its lines too. The data
 * manager is held as a plain pointer that is not deleted here, so it must outlive the messages and
 * their creator.
 */
#include "framework/message/cstmessage.h"

#include <algorithm>
#include <new>
#include <set>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/customizeinfo.h"
#include "framework/message/message.h"
#include "framework/util/osversion.h"
#include "framework/util/printerid.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// String ids of the module.
constexpr UINT kIdNotAllowCaption = 4011;
constexpr UINT kIdNotAllowText = 4012;
constexpr UINT kIdQuestionCaption = 4013;
constexpr UINT kIdQuestionText = 4014;
constexpr UINT kIdQuestionChanges = 4015;
// Takes two inserts, the feature text and then the option text, in the order FormatSettingList
// appends them.
constexpr UINT kIdSettingLine = 4106;
constexpr UINT kIdChangeCaption = 4127;
constexpr UINT kIdChangeText = 4128;
constexpr UINT kId113Caption = 4158;
constexpr UINT kId113Text = 4159;
constexpr UINT kId115Caption = 4160;
constexpr UINT kId115Text = 4161;

// The features whose position option falls back to the "Off" of
// "HFUserIDToPrint" when none is given.
bool IsHeaderFooterPosition(const std::string& feature) {
  static const char* const kNames[] = {"HFUserNamePosition",   "HFUserIDPosition", "HFDocNamePosition",
                                       "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition"};
  return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* name) { return feature == name; });
}

WString OptionDisplayName(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
  WString name;
  // Clearing on failure keeps anything the lookup left in the text from being shown as a name.
  if (dataMgr == nullptr || !dataMgr->GetOptionDisplayNameString(feature, option, name)) name.clear();
  return name;
}

// One line of 4106 for a setting that appears in messages.
void AddSettingLine(CCstMessage& owner, CMessage& message, const std::string& feature, const std::string& option) {
  std::vector<WString> inserts;
  // The virtual call goes through the owner, so its own feature naming applies; a setting it
  // rejects is left out of the box silently.
  if (owner.FormatSettingList(feature, option, inserts)) message.AddLineById(kIdSettingLine, inserts);
}

// "wmName" is shown under the name of "Watermark".
const std::string& WatermarkDisplayFeature(const std::string& feature) {
  static const std::string kWatermark = "Watermark";
  // The result refers either to the static string or to the argument itself, so it must not be
  // kept longer than the argument lives.
  return feature == "wmName" ? kWatermark : feature;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCstMessage

CCstMessage::CCstMessage(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : m_dataMgr(dataMgr), m_resourceModule(resourceModule), m_owner(owner) {}

CCstMessage::~CCstMessage() = default;

int CCstMessage::Show() { return 0; }

bool CCstMessage::ShowList(const std::vector<ConstraintSolution>&) { return true; }

bool CCstMessage::ShowCauses(const std::string&, const std::string&, const std::vector<ConstraintSolution>&) {
  return true;
}

bool CCstMessage::FormatSettingList(const std::string& feature, const std::string& option,
                                    std::vector<WString>& inserts) {
  WString featureText;
  GetFeatureDisplayName(feature, featureText);
  // A feature without a display text ends here. An empty option text does not: the setting still
  // gets its line, with an empty second insert.
  if (featureText.empty()) return false;

  IDataMgr* dataMgr = GetDataMgr();
  if (dataMgr != nullptr) {
    std::vector<std::string> excluded;
    // The list is compared with the internal feature name, not the displayed one, so "wmName" is
    // looked up as itself even where it is shown as "Watermark". When the macro cannot be
    // evaluated, nothing is excluded.
    if (dataMgr->EvaluateMacroTarget("@CM_NoConstraintMessageFeatures", std::string(), excluded) &&
        std::find(excluded.begin(), excluded.end(), feature) != excluded.end()) {
      return false;
    }
  }

  WString optionText;
  // For the watermark name the option passed in only tells empty from set: empty shows the "None"
  // of "Watermark", anything else shows the text the data manager holds for "wmName".
  if (feature == "wmName") {
    if (option.empty()) {
      optionText = OptionDisplayName(dataMgr, "Watermark", "None");
    } else if (dataMgr == nullptr || dataMgr->GetOptionWide("wmName", optionText) != S_OK) {
      optionText.clear();
    }
  } else if (IsHeaderFooterPosition(feature)) {
    // For example, "HFDatePosition" with an empty option shows the display name of "Off" from
    // "HFUserIDToPrint", while a given option is looked up under "HFDatePosition" itself.
    optionText = option.empty() ? OptionDisplayName(dataMgr, "HFUserIDToPrint", "Off")
                                : OptionDisplayName(dataMgr, feature, option);
  } else if (feature == "HFFont") {
    // The font option serves as its own display text, so it is only converted to wide characters
    // and not looked up.
    optionText = Utf8ToWide(option);
  } else {
    optionText = OptionDisplayName(dataMgr, feature, option);
  }
  // The feature text is already in its message form (GetFeatureDisplayName
  // strips the marks); stripping it again would turn a doubled "&&" into
  // nothing.
  optionText = StripAccelerator(SelectDisplayVariant(optionText, std::string()));

  // Both inserts are appended only after the last early return, which keeps the caller's list
  // complete in pairs.
  inserts.push_back(featureText);
  inserts.push_back(optionText);
  return true;
}

void CCstMessage::GetFeatureDisplayName(const std::string& feature, WString& text) {
  WString name;
  IDataMgr* dataMgr = GetDataMgr();
  if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  text = StripAccelerator(SelectDisplayVariant(name, std::string()));
}

bool CCstMessage::GetLengthLimits(const std::string& feature, WString& minimum, WString& maximum) {
  IDataMgr* dataMgr = GetDataMgr();
  std::vector<std::string> values;
  // Only the first value of the attribute counts. With "*MinLength:" 4 and no "*MaxLength:", the
  // minimum becomes "4", the maximum keeps the caller's text and the result is false.
  if (dataMgr != nullptr && dataMgr->GetFeatureAttributeList(feature, "*MinLength:", values) == S_OK &&
      !values.empty()) {
    minimum = Utf8ToWide(values.front());
  } else {
    minimum = WSTR("0");
  }
  // The vector is reused, so it is emptied first; otherwise a leftover minimum could be taken for
  // the maximum.
  values.clear();
  if (dataMgr != nullptr && dataMgr->GetFeatureAttributeList(feature, "*MaxLength:", values) == S_OK &&
      !values.empty()) {
    maximum = Utf8ToWide(values.front());
    return true;
  }
  return false;
}

IDataMgr* CCstMessage::GetDataMgr() { return m_dataMgr; }
const WString& CCstMessage::GetResourceModule() { return m_resourceModule; }
HWND CCstMessage::GetOwnerWindow() { return m_owner; }

// ---------------------------------------------------------------------------
// CCstMessage_07: NOTALLOW

bool CCstMessage_07::ShowCauses(const std::string& feature, const std::string& option,
                                const std::vector<ConstraintSolution>& causes) {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  message.LoadCaption(kIdNotAllowCaption);
  std::vector<WString> inserts;
  // When the requested setting cannot be named, no box appears and the caller gets the same false
  // as for a box that was not accepted.
  if (!FormatSettingList(feature, option, inserts)) return false;
  message.AddLineById(kIdNotAllowText, inserts);
  // Each feature once: the requested one is already named by the first line.
  std::set<std::string> listed{feature};
  for (const ConstraintSolution& cause : causes) {
    // The first entry of a feature wins. For a request on A with causes B=1, A=2, B=3, only B=1
    // gets a line.
    if (!listed.insert(cause.feature).second) continue;
    AddSettingLine(*this, message, cause.feature, cause.option);
  }
  return IsAcceptedButton(message.Show());
}

// ---------------------------------------------------------------------------
// CCstMessage_08: the question before dependent changes

CCstMessage_08::CCstMessage_08(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : CCstMessage(dataMgr, resourceModule, owner), m_style(kStyleYesNoInfo) {}

bool CCstMessage_08::ConfirmChanges(const std::string& feature, const std::string& option,
                                    const std::vector<ConstraintSolution>& causes,
                                    const std::vector<ConstraintSolution>& changes) {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), m_style);
  message.LoadCaption(kIdQuestionCaption);
  std::vector<WString> inserts;
  // Without a displayable request the question is never asked and the answer is false, as if the
  // user had said No.
  if (!FormatSettingList(feature, option, inserts)) return false;
  message.AddLineById(kIdQuestionText, inserts);
  for (const ConstraintSolution& cause : causes) {
    // Only the requested feature is skipped here and among the changes; a feature that occurs
    // twice in a list gets two lines, unlike in the NOTALLOW message.
    if (cause.feature != feature) AddSettingLine(*this, message, cause.feature, cause.option);
  }
  message.AddLineById(kIdQuestionChanges, {});
  for (const ConstraintSolution& change : changes) {
    if (change.feature != feature) AddSettingLine(*this, message, change.feature, change.option);
  }
  // The boxes of older systems put the buttons right under the text.
  if (!IsVistaOrLater()) message.AddLine(WSTR("\n\n"), {});
  // The virtual ShowBox lets a derived class replace just the display step while the text and the
  // reading of the button stay here.
  return IsAcceptedButton(ShowBox(message));
}

int CCstMessage_08::ShowBox(CMessage& message) { return message.Show(); }

CCstMessage_08_WithCheck::CCstMessage_08_WithCheck(IDataMgr* dataMgr, const WString& resourceModule,
                                                   HWND owner)
    : CCstMessage_08(dataMgr, resourceModule, owner) {
  m_style = kStyleYesNoInfo;
}

void CCstMessage_08_WithCheck::GetFeatureDisplayName(const std::string& feature, WString& text) {
  // Only the name lookup is redirected; FormatSettingList still sees "wmName" and so still picks
  // the option text by its watermark rule.
  CCstMessage::GetFeatureDisplayName(WatermarkDisplayFeature(feature), text);
}

int CCstMessage_08_WithCheck::ShowBox(CMessage& message) {
  IDataMgr* dataMgr = GetDataMgr();
  HANDLE printer = dataMgr != nullptr ? dataMgr->GetPrinterHandle() : nullptr;
  WString printerId;
  // Without a printer identifier there is nothing to bind the check box to, so the plain question
  // is shown. A non-null printer also proves that the data manager is non-null, which the code
  // below relies on.
  if (printer == nullptr || !GetPrinterId(printer, &printerId) || printerId.empty()) return message.Show();
  // An administrator who locks the warnings on removes the check box.
  CCustomizeInfo customize(dataMgr->GetDeviceModelMgr(), nullptr);
  if (customize.IsLockedToOption("WarningDisplaying", "Show")) return message.Show();
  // ConfirmChanges judges the returned id with IsAcceptedButton, so IDOK lets the changes proceed
  // just as IDYES does.
  return message.ShowWithCheck(IDOK, printerId);
}

// ---------------------------------------------------------------------------
// CCstMessage_16: the information about dependent changes

CCstMessage_16::CCstMessage_16(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : CCstMessage(dataMgr, resourceModule, owner) {}

// The list is copied, so the caller's vector need not outlive the message.
CCstMessage_16::CCstMessage_16(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::vector<FeatureOptionPair>& list)
    : CCstMessage(dataMgr, resourceModule, owner), m_list(list) {}

int CCstMessage_16::Show() { return ShowWithArgs(kIdChangeCaption, kIdChangeText, m_list); }

bool CCstMessage_16::ShowCauses(const std::string& feature, const std::string& option,
                                const std::vector<ConstraintSolution>& settings) {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  message.LoadCaption(kIdChangeCaption);
  message.AddLineById(kIdChangeText, {});
  for (const ConstraintSolution& setting : settings) {
    // Both parts must match to be skipped. If A=1 was requested and the settings hold A=2, that
    // line stays, because the user gets something other than what was asked for.
    if (setting.feature == feature && setting.option == option) continue;
    AddSettingLine(*this, message, setting.feature, setting.option);
  }
  message.Show();
  // The box only informs, so the button is ignored and the caller always goes on.
  return true;
}

void CCstMessage_16::GetFeatureDisplayName(const std::string& feature, WString& text) {
  CCstMessage::GetFeatureDisplayName(WatermarkDisplayFeature(feature), text);
}

int CCstMessage_16::ShowWithArgs(UINT captionId, UINT textId, const std::vector<FeatureOptionPair>& list) {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  message.LoadCaption(captionId);
  message.AddLineById(textId, {});
  for (const FeatureOptionPair& pair : list) AddSettingLine(*this, message, pair.feature, pair.option);
  return message.Show();
}

// ---------------------------------------------------------------------------
// CCstMessage_113, CCstMessage_115: an unresolvable change

int CCstMessage_113::Show() {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  message.LoadCaption(kId113Caption);
  message.AddLineById(kId113Text, {});
  return message.Show();
}

int CCstMessage_115::Show() {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  message.LoadCaption(kId115Caption);
  message.AddLineById(kId115Text, {});
  return message.Show();
}

// ---------------------------------------------------------------------------
// CCstMessageCreator

CCstMessageCreator::CCstMessageCreator(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : m_dataMgr(dataMgr), m_resourceModule(resourceModule), m_owner(owner) {}

CCstMessageCreator::~CCstMessageCreator() = default;

CCstMessage* CCstMessageCreator::CreateByName(const std::string& name) {
  if (name == "WARNING_113") return new (std::nothrow) CCstMessage_113(m_dataMgr, m_resourceModule, m_owner);
  if (name == "WARNING_115") return new (std::nothrow) CCstMessage_115(m_dataMgr, m_resourceModule, m_owner);
  // An unknown name still yields an object, whose Show displays nothing and returns 0, so null is
  // left to mean a failed allocation.
  return new (std::nothrow) CCstMessage(m_dataMgr, m_resourceModule, m_owner);
}

CCstMessage* CCstMessageCreator::CreateByKind(int32_t kind, const std::string&) {
  switch (kind) {
    case kCstNotAllow:
      return new (std::nothrow) CCstMessage_07(m_dataMgr, m_resourceModule, m_owner);
    case kCstSelection:
      return new (std::nothrow) CCstMessage_08(m_dataMgr, m_resourceModule, m_owner);
    case kCstSelectionChange:
      return new (std::nothrow) CCstMessage_08_WithCheck(m_dataMgr, m_resourceModule, m_owner);
    case kCstChange:
      // Made without a list, so the settings have to come through ShowCauses; Show would display
      // only the caption and the lead text.
      return new (std::nothrow) CCstMessage_16(m_dataMgr, m_resourceModule, m_owner);
    default:
      // For any other kind ShowCauses answers true without a box, so the message does not block
      // the caller.
      return new (std::nothrow) CCstMessage(m_dataMgr, m_resourceModule, m_owner);
  }
}

}  // namespace Qvpf
