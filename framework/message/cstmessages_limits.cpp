/*
 * Fills numbered messages with values found when the box is shown. A feature name, stored at
 * construction or passed to the call, leads to a display name and length limits through the base
 * class, while the custom-form limits come from global attributes of the data manager. The
 * resulting texts go as ordered inserts to ShowCaptionAndLine, except in CCstMessage_86, which
 * builds its own two-line box. The order of the inserts has to match the placeholders of the
 * string resource, so the two must change together.
 */
#include "framework/message/cstmessages_limits.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_common.h"
#include "framework/message/message.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// The length limits as the lines show them: minimum "0" and maximum empty
// when the feature has none.
struct Limits {
  WString minimum;
  WString maximum;
};

// Bundles the two output texts of GetLengthLimits so that a caller can place them among its
// inserts in whatever order its line needs. The limits stay text here; only MaxInCharacters
// converts one to a number.
Limits LengthLimits(CCstMessage& message, const std::string& feature) {
  Limits limits;
  message.GetLengthLimits(feature, limits.minimum, limits.maximum);
  return limits;
}

// A global attribute read as a decimal number (0 when missing), written
// back in decimal.
WString GlobalLimit(CCstMessage& message, const std::string& keyword) {
  std::string value;
  IDataMgr* dataMgr = message.GetDataMgr();
  // Only S_OK counts as read, so another success code such as S_FALSE is handled like a missing
  // attribute. The cleared text then reads as 0 and the line shows "0".
  if (dataMgr == nullptr || dataMgr->GetGlobalAttributeString(keyword, value) != S_OK) value.clear();
  // Reading and rewriting normalises the attribute: " 020 forms" comes out as "20".
  return DecimalText(ReadDecimal(value));
}

}  // namespace

// Works on a copy of the label, as the caller's text is const. With minimum "1" and maximum "9",
// the label "Width", line feed, "[1～9] mm" is cut at the bracket to "Width" and the line feed,
// which then turns into a blank.
int CCstMessage_01::ShowWithArgs(const WString& label, const WString& minimum,
                                 const WString& maximum) {
  WString cleaned = label;
  // The search text is built from the same minimum and maximum that are shown, so it matches only
  // when the label spells both numbers identically and joins them with the full-width tilde
  // U+FF5E. A label with an ASCII tilde keeps its range.
  const WString range = WSTR("[") + minimum + WSTR("\uFF5E") + maximum + WSTR("]");
  const size_t at = cleaned.find(range);
  if (at != WString::npos) cleaned.erase(at);
  // Searched after the cut, so a line feed behind the range is already gone and the one replaced
  // is always in the part that remains.
  const size_t lineFeed = cleaned.find(WCH('\n'));
  if (lineFeed != WString::npos) cleaned[lineFeed] = WCH(' ');
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4030, 4031, {cleaned, minimum, maximum});
}

// Keeps its own copy of the feature name, so the caller's string may go away before the message is
// shown.
CCstMessage_05::CCstMessage_05(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

int CCstMessage_05::ShowWithArgs(const WString& text) {
  // Looked up on each call rather than in the constructor, so a message that is shown twice gives
  // the limits valid at each showing.
  const Limits limits = LengthLimits(*this, m_feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4125, 4126, {text, limits.minimum, limits.maximum});
}

CCstMessage_24::CCstMessage_24(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// Passes the maximum twice, first as stored and then halved for two-byte characters: "255" gives
// the inserts "255" and "127". For a feature without a maximum the third insert is empty and the
// fourth is "0".
int CCstMessage_24::Show() {
  const WString display = FeatureDisplay(*this, m_feature);
  const Limits limits = LengthLimits(*this, m_feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4016, 4017,
                            {display, limits.minimum, limits.maximum, MaxInCharacters(limits.maximum)});
}

CCstMessage_29::CCstMessage_29(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, int32_t number)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_number(number) {}

// The number is the one given at construction; no limit of the feature is looked up, so the caller
// has to pass the figure that the line should state.
int CCstMessage_29::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4018, 4019, {FeatureDisplay(*this, m_feature), DecimalText(m_number)});
}

CCstMessage_30::CCstMessage_30(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

// This box asks a question, so the caller must look at the returned button id before it replaces
// anything. The message itself changes no entry.
int CCstMessage_30::Show() {
  return ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4020, 4021, {FeatureDisplay(*this, m_feature), m_text});
}

CCstMessage_36::CCstMessage_36(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// Hands over to the virtual ShowWithArgs, so a derived class that overrides it changes the box of
// both entry points.
int CCstMessage_36::Show() {
  // A value that cannot be read is asked about as an empty name.
  WString value;
  IDataMgr* dataMgr = GetDataMgr();
  if (dataMgr == nullptr || dataMgr->GetOptionWide(m_feature, value) != S_OK) value.clear();
  return ShowWithArgs(value);
}

// Uses only the text passed in. A caller that already has the name can come here directly and skip
// reading m_feature.
int CCstMessage_36::ShowWithArgs(const WString& text) {
  return ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4022, 4023, {text});
}

CCstMessage_41::CCstMessage_41(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

int CCstMessage_41::Show() {
  const WString display = FeatureDisplay(*this, m_feature);
  const Limits limits = LengthLimits(*this, m_feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4067, 4068, {display, limits.minimum, limits.maximum});
}

// Combines the limits of two features in one line. The minimum of "FormName" is left out, and only
// the folder's maximum is also given in characters.
int CCstMessage_48::Show() {
  const Limits folder = LengthLimits(*this, "FormFolder");
  const Limits name = LengthLimits(*this, "FormName");
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4069, 4070,
                            {folder.minimum, folder.maximum, MaxInCharacters(folder.maximum), name.maximum});
}

CCstMessage_54::CCstMessage_54(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// Differs from CCstMessage_24 in leaving out the halved maximum, since for single-byte text the
// byte limit is already the character count.
int CCstMessage_54::Show() {
  const WString display = FeatureDisplay(*this, m_feature);
  const Limits limits = LengthLimits(*this, m_feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4024, 4025, {display, limits.minimum, limits.maximum});
}

// The number takes the place of the feature's own minimum, which is read but not shown. With
// number 4 and a maximum of "12" the inserts after the display name are "4" and "12".
int CCstMessage_55::ShowWithArgs(const std::string& feature, int32_t number) {
  const WString display = FeatureDisplay(*this, feature);
  const Limits limits = LengthLimits(*this, feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4026, 4027, {display, DecimalText(number), limits.maximum});
}

CCstMessage_57::CCstMessage_57(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

int CCstMessage_57::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4099, 4105, {FeatureDisplay(*this, m_feature), m_text});
}

// ShowCaptionAndLine adds a single line, so the box is put together here. Lines are added in
// reading order, and the second uses the shared setting format: "Width" and "210" read as "Width:
// 210".
int CCstMessage_86::ShowWithArgs(const std::string& feature, const WString& text1, const WString& text2) {
  CMessage box(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  box.LoadCaption(4097);
  box.AddLineById(4098, {FeatureDisplay(*this, feature)});
  box.AddLineById(kIdsSettingLine, {text1, text2});
  return box.Show();
}

// Only the maximum reaches the line, so its placeholders are the display name first and the
// maximum second.
int CCstMessage_96::ShowWithArgs(const std::string& feature) {
  const WString display = FeatureDisplay(*this, feature);
  const Limits limits = LengthLimits(*this, feature);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4095, 4096, {display, limits.maximum});
}

CCstMessage_96_forBlankName::CCstMessage_96_forBlankName(IDataMgr* dataMgr, const WString& resourceModule,
                                                         HWND owner, const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

int CCstMessage_96_forBlankName::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4168, 4169, {FeatureDisplay(*this, m_feature)});
}

CCstMessage_96_forLeadingCharacter::CCstMessage_96_forLeadingCharacter(IDataMgr* dataMgr,
                                                                       const WString& resourceModule,
                                                                       HWND owner, const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// The caption id 4016 is also that of CCstMessage_24, so a change to that string alters both
// boxes.
int CCstMessage_96_forLeadingCharacter::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4016, 4170, {FeatureDisplay(*this, m_feature)});
}

CCstMessage_96_forInvalidCharacter::CCstMessage_96_forInvalidCharacter(IDataMgr* dataMgr,
                                                                       const WString& resourceModule,
                                                                       HWND owner, const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// Shares its caption id 4024 with CCstMessage_54; only the line differs.
int CCstMessage_96_forInvalidCharacter::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4024, 4175, {FeatureDisplay(*this, m_feature)});
}

CCstMessage_24_forUnknownName::CCstMessage_24_forUnknownName(IDataMgr* dataMgr, const WString& resourceModule,
                                                             HWND owner, const std::string& feature,
                                                             const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

// Both the feature and the refused name are copies, and the name is inserted exactly as it was
// passed.
int CCstMessage_24_forUnknownName::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4171, 4172, {FeatureDisplay(*this, m_feature), m_text});
}

CCstMessage_24_forReservedName::CCstMessage_24_forReservedName(IDataMgr* dataMgr,
                                                               const WString& resourceModule, HWND owner,
                                                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

int CCstMessage_24_forReservedName::Show() {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4173, 4174, {FeatureDisplay(*this, m_feature), m_text});
}

int CCstMessage_98::ShowWithArgs(const WString& text) {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, 4077, 4078, {text});
}

// The result carries the user's choice: it is true only when IsAcceptedButton takes the button.
bool CCstMessage_99::ShowCauses(const std::string&, const std::string&, const std::vector<ConstraintSolution>&) {
  const int button = ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4079, 4080, {GlobalLimit(*this, "*MaxCommonForm:")});
  return IsAcceptedButton(button);
}

// The sharing option is read before any box is built, because it decides which limit applies;
// without it the method stops with nothing shown.
bool CCstMessage_100::ShowCauses(const std::string&, const std::string&, const std::vector<ConstraintSolution>&) {
  IDataMgr* dataMgr = GetDataMgr();
  std::string share;
  if (dataMgr == nullptr || dataMgr->GetOptionString("ShareCustomForm", share) != S_OK) return false;
  // The comparison is exact and case-sensitive, so a value such as "off" selects the common limit.
  const char* keyword = share == "Off" ? "*MaxLocalForm:" : "*MaxCommonForm:";
  // The button id is dropped because the box has only an OK button. Unlike in CCstMessage_99, true
  // says that the message was shown, not that the user agreed to something.
  ShowCaptionAndLine(*this, kStyleOkExclamation, 4081, 4082, {GlobalLimit(*this, keyword)});
  return true;
}

}  // namespace Qvpf
