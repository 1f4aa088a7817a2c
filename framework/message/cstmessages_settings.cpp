/*
 * Builds and shows the numbered boxes that report settings, each call assembling one CMessage from
 * a caption, a text line and further lines, then blocking until the user closes it. Most classes
 * differ only in their string ids and share the two helpers that do the assembling,
 * ShowMissingSetting and ShowFavoriteSettings. Messages 26, 34 and 35 delegate to another message
 * object that lives for one call. Where a requested setting goes through FormatSettingList, that
 * happens before the box is built, so a rejected setting shows nothing. Results are either the raw
 * button id or that id reduced to accepted or not.
 */
#include "framework/message/cstmessages_settings.h"

#include <memory>
#include <new>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_common.h"
#include "framework/message/message.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

// A required setting that was left empty: caption, the line with the
// requested setting's texts, then a setting line naming `emptyFeature` with
// the "not entered" string. False with nothing shown when the requested
// setting does not appear in messages.
bool ShowMissingSetting(CCstMessage& message, UINT captionId, UINT textId, const std::string& feature,
                        const std::string& option, const std::string& emptyFeature, UINT notEnteredId) {
  std::vector<WString> inserts;
  // The check comes first because its inserts fill the text line; on rejection no CMessage has
  // been made yet.
  if (!message.FormatSettingList(feature, option, inserts)) return false;
  CMessage box(message.GetDataMgr(), message.GetResourceModule(), message.GetOwnerWindow(), kStyleOkExclamation);
  box.LoadCaption(captionId);
  box.AddLineById(textId, inserts);
  // The setting line takes two inserts, name then value; here the value slot carries the "not
  // entered" text in place of an option.
  box.AddLineById(kIdsSettingLine, {FeatureDisplay(message, emptyFeature), LoadMessageString(message, notEnteredId)});
  return IsAcceptedButton(box.Show());
}

// The feature's display name in its variant for the control `key`, without
// accelerator marks; empty when it has none.
WString ControlDisplayName(CCstMessage& message, const std::string& feature, const std::string& key) {
  WString name;
  IDataMgr* dataMgr = message.GetDataMgr();
  // Without a data manager, or when the look-up fails, the name is emptied so that nothing left
  // behind by the call reaches the box.
  if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  // The variant is picked before stripping: for "Name CR K CR Short" the key K gives "Short",
  // while an unknown key gives "Name".
  return StripAccelerator(SelectDisplayVariant(name, key));
}

// Caption, the line with the feature's display name and the text, then one
// setting line per setting; the button id.
int ShowFavoriteSettings(CCstMessage& message, UINT style, UINT captionId, UINT textId, const std::string& feature,
                         const WString& text, const std::vector<ConstraintSolution>& settings, UINT questionId) {
  CMessage box(message.GetDataMgr(), message.GetResourceModule(), message.GetOwnerWindow(), style);
  box.LoadCaption(captionId);
  // The text line receives the feature name as %1 and the text as %2, whereas the question line
  // below has the text as its %1.
  box.AddLineById(textId, {FeatureDisplay(message, feature), text});
  AddSettingLines(message, box, settings);
  // An id of 0 means no question. The box is shown in either case, even when the settings add no
  // line.
  if (questionId != 0) box.AddLineById(questionId, {text});
  return box.Show();
}

}  // namespace

bool CCstMessage_07_forNullUserID::ShowWithArgs(const std::string& feature, const std::string& option) {
  // Only the ids and the empty feature differ from the mailbox number message; 4040 is the "not
  // entered" string here, 4041 there.
  return ShowMissingSetting(*this, 4011, 4012, feature, option, "SecurePrintUserID", 4040);
}

int CCstMessage_25::ShowWithArgs(UINT captionId, UINT textId, const std::string& feature, const std::string& option,
                                 const std::vector<FeatureOptionPair>& list) {
  std::vector<WString> inserts;
  // The 0 for a rejected setting lies outside the button ids, but MessageBoxW also returns 0 when
  // it fails, so a caller cannot tell the two apart.
  if (!FormatSettingList(feature, option, inserts)) return 0;
  CMessage box(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  box.LoadCaption(captionId);
  box.AddLineById(textId, inserts);
  AddSettingLines(*this, box, list);
  return box.Show();
}

int CCstMessage_25::ShowDefault(const std::string& feature, const std::string& option,
                                const std::vector<FeatureOptionPair>& list) {
  return ShowWithArgs(4129, 4132, feature, option, list);
}

// The arguments are kept a second time because the inner message is built only when shown. The
// data manager is held as a plain pointer and must still be valid then.
CCstMessage_26::CCstMessage_26(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : CCstMessage(dataMgr, resourceModule, owner),
      m_innerDataMgr(dataMgr),
      m_innerModule(resourceModule),
      m_innerOwner(owner) {}

int CCstMessage_26::ShowWithArgs(const std::string& feature, const std::string& option,
                                 const std::vector<FeatureOptionPair>& list) {
  std::unique_ptr<CCstMessage_25> inner(new (std::nothrow) CCstMessage_25(m_innerDataMgr, m_innerModule, m_innerOwner));
  // The nothrow form of new yields null when memory runs out, which becomes -1, distinct from both
  // the 0 of a rejected setting and the button ids.
  if (!inner) return -1;
  // The inner message is deleted on return, after its box has closed and the button id is known.
  return inner->ShowWithArgs(4133, 4134, feature, option, list);
}

CCstMessage_34::CCstMessage_34(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : CCstMessage(dataMgr, resourceModule, owner),
      m_innerDataMgr(dataMgr),
      m_innerModule(resourceModule),
      m_innerOwner(owner) {}

int CCstMessage_34::ShowWithArgs(const std::vector<FeatureOptionPair>& list) {
  std::unique_ptr<CCstMessage_16> inner(new (std::nothrow) CCstMessage_16(m_innerDataMgr, m_innerModule, m_innerOwner));
  if (!inner) return -1;
  // There is no requested setting to check here: the list alone goes to the inner message, whose
  // result is passed on unchanged.
  return inner->ShowWithArgs(4135, 4136, list);
}

CCstMessage_35::CCstMessage_35(IDataMgr* dataMgr, const WString& resourceModule, HWND owner)
    : CCstMessage(dataMgr, resourceModule, owner),
      m_innerDataMgr(dataMgr),
      m_innerModule(resourceModule),
      m_innerOwner(owner) {}

int CCstMessage_35::ShowWithArgs(const std::vector<FeatureOptionPair>& list) {
  std::unique_ptr<CCstMessage_16> inner(new (std::nothrow) CCstMessage_16(m_innerDataMgr, m_innerModule, m_innerOwner));
  if (!inner) return -1;
  return inner->ShowWithArgs(4137, 4138, list);
}

bool CCstMessage_42_forNullMailboxNumber::ShowWithArgs(const std::string& feature, const std::string& option) {
  return ShowMissingSetting(*this, 4038, 4039, feature, option, "MailboxNumber", 4041);
}

// Unlike the mailbox number message, this one does not call FormatSettingList, so the box is
// always attempted and false means only that its result was not an accepted button.
bool CCstMessage_42_forNullDocName::ShowWithArgs(UINT stringId, const std::string& feature) {
  CMessage box(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkExclamation);
  box.LoadCaption(4038);
  // Text 4039 is shared with the mailbox number message; its two inserts are supplied directly,
  // the loaded string as %1 and the feature's name as %2.
  box.AddLineById(4039,
                  {LoadMessageString(*this, stringId), ControlDisplayName(*this, feature, "CMB_D005_RetrieveDocType")});
  box.AddLineById(kIdsSettingLine, {ControlDisplayName(*this, "RetrieveDocName", "EDT_D005_RetrieveDocName"),
                                    LoadMessageString(*this, 4042)});
  return IsAcceptedButton(box.Show());
}

// ShowList receives only the settings, so the feature and the text are copied here and the
// caller's strings need not outlive the constructor.
CCstMessage_59::CCstMessage_59(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

bool CCstMessage_59::ShowList(const std::vector<ConstraintSolution>& settings) {
  // The one favorites message with a question, 4141, and with a Cancel button: OK returns 1 and
  // gives true, Cancel returns 2 and gives false.
  return IsAcceptedButton(
      ShowFavoriteSettings(*this, kStyleOkCancelInfo, 4139, 4140, m_feature, m_text, settings, 4141));
}

CCstMessage_60::CCstMessage_60(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

bool CCstMessage_60::ShowList(const std::vector<ConstraintSolution>& settings) {
  // The button id is dropped because the box offers only OK; the caller gets true whatever
  // happened to the box.
  ShowFavoriteSettings(*this, kStyleOkExclamation, 4142, 4143, m_feature, m_text, settings, 0);
  return true;
}

CCstMessage_61::CCstMessage_61(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature, const WString& text)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature), m_text(text) {}

bool CCstMessage_61::ShowList(const std::vector<ConstraintSolution>& settings) {
  ShowFavoriteSettings(*this, kStyleOkExclamation, 4146, 4147, m_feature, m_text, settings, 0);
  return true;
}

}  // namespace Qvpf
