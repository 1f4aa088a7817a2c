/*
 * Binds each numbered message to a box style and, for the fixed ones, to its caption and line ids,
 * leaving the display to ShowCaptionAndLine. The remaining messages take their ids from the
 * caller, and some add a single insert: a text or a feature's display name. Apart from
 * CCstMessage_10, which is told its style, the class decides which buttons appear and so which
 * button ids a caller can get back.
 */
#include "framework/message/cstmessages_plain.h"

#include "framework/message/cstmessages_common.h"
#include "framework/message/message.h"

namespace Qvpf {

// In this group the line id is the caption id plus one, but the ids do not follow the message
// numbers, so look up the pair instead of deriving it.
int CCstMessage_31::Show() { return ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4061, 4062); }
int CCstMessage_44::Show() { return ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4113, 4114); }
int CCstMessage_50::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4107, 4108); }
int CCstMessage_51::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4109, 4110); }
int CCstMessage_68::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4043, 4044); }
int CCstMessage_70::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4045, 4046); }
int CCstMessage_75::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4036, 4037); }
int CCstMessage_76::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4028, 4029); }
// Like 31 and 44 this one offers Cancel, so its result has to be checked; the other fixed messages
// only inform.
int CCstMessage_78::Show() { return ShowCaptionAndLine(*this, kStyleOkCancelInfo, 4032, 4033); }
int CCstMessage_79::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4034, 4035); }
int CCstMessage_80::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4073, 4074); }
int CCstMessage_81::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4071, 4072); }
int CCstMessage_87::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4047, 4048); }
int CCstMessage_104::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4119, 4120); }
int CCstMessage_106::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4144, 4145); }
int CCstMessage_107::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4150, 4151); }
int CCstMessage_108::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4152, 4153); }
int CCstMessage_109::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4154, 4155); }
int CCstMessage_110::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4156, 4157); }
int CCstMessage_111::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4148, 4149); }
int CCstMessage_112::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4166, 4167); }
int CCstMessage_114::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4164, 4165); }
int CCstMessage_116::Show() { return ShowCaptionAndLine(*this, kStyleOkExclamation, 4162, 4163); }

int CCstMessage_32::ShowWithArgs(UINT captionId, UINT textId) {
  return ShowCaptionAndLine(*this, kStyleOkExclamation, captionId, textId);
}

// The buttons are Yes and No, so callers must compare the result with those ids and not with OK.
int CCstMessage_94::ShowWithArgs(UINT captionId, UINT textId) {
  return ShowCaptionAndLine(*this, kStyleYesNoInfo, captionId, textId);
}

int CCstMessage_102::ShowWithArgs(UINT captionId, UINT textId) {
  return ShowCaptionAndLine(*this, kStyleOkCancelInfo, captionId, textId);
}

// The text is not read until ShowWithArgs, so a change made to the caller's string in between
// appears in the box. Pass a named string, because a temporary would be destroyed before the
// message is shown.
CCstMessage_10::CCstMessage_10(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const WString& text, UINT style)
    : CCstMessage(dataMgr, resourceModule, owner), m_text(text), m_style(style) {}

int CCstMessage_10::ShowWithArgs(UINT captionId, UINT textId) {
  // The insert list takes a copy of the text, so the reference is needed only until this call has
  // built the list.
  return ShowCaptionAndLine(*this, m_style, captionId, textId, {m_text});
}

// Copies the feature name, unlike the text of CCstMessage_10, so a temporary is fine here.
CCstMessage_90::CCstMessage_90(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                               const std::string& feature)
    : CCstMessage(dataMgr, resourceModule, owner), m_feature(feature) {}

// Looks up the display name on each call, so only the feature name has to be known at
// construction.
int CCstMessage_90::ShowWithArgs(UINT captionId, UINT textId) {
  WString display;
  GetFeatureDisplayName(m_feature, display);
  return ShowCaptionAndLine(*this, kStyleOkExclamation, captionId, textId, {display});
}

int CCstMessage_97::ShowWithArgs(UINT captionId, UINT textId, const WString& text) {
  return ShowCaptionAndLine(*this, kStyleYesNoInfo, captionId, textId, {text});
}

}  // namespace Qvpf
