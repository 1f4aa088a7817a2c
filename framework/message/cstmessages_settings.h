// The numbered messages that show settings: a required setting left empty
// (07 for the user ID, 42 for the mailbox number and the document name),
// the poster check's lists (25, 26, 34, 35) and the favorites applied in
// part (59, 60, 61).
//
// A setting line is string 4106 with the two texts of
// CCstMessage::FormatSettingList; a setting that it rejects adds no line.
// "accepted" results are true for OK (1) or Yes (6).
#pragma once

#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/message/cstmessage.h"
#include "platform/win32.h"

namespace Qvpf {

// An empty user ID (job-type check, secure and sample print dialogs): the
// setting (feature, option), then "SecurePrintUserID" as not entered.
// Accepted; false with nothing shown when the setting is rejected.
class CCstMessage_07_forNullUserID : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual bool ShowWithArgs(const std::string& feature, const std::string& option);
};

// The poster check: the setting (feature, option) and one setting line per
// entry of the list under the ids given. The button id; 0 with nothing
// shown when the setting is rejected.
class CCstMessage_25 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(UINT captionId, UINT textId, const std::string& feature, const std::string& option,
                           const std::vector<FeatureOptionPair>& list);
  // ShowWithArgs with the ids 4129 and 4132.
  virtual int ShowDefault(const std::string& feature, const std::string& option,
                          const std::vector<FeatureOptionPair>& list);
};

// The poster check's messages built on an inner message made on the heap
// with copies of the data manager, module and owner, shown once and
// deleted: its result, or -1 when it cannot be allocated.
//
// 26: a CCstMessage_25 with the ids 4133 and 4134.
class CCstMessage_26 : public CCstMessage {
 public:
  CCstMessage_26(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  virtual int ShowWithArgs(const std::string& feature, const std::string& option,
                           const std::vector<FeatureOptionPair>& list);

 private:
  IDataMgr* m_innerDataMgr;
  WString m_innerModule;
  HWND m_innerOwner;
};

// 34: a CCstMessage_16 with the ids 4135 and 4136.
class CCstMessage_34 : public CCstMessage {
 public:
  CCstMessage_34(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  virtual int ShowWithArgs(const std::vector<FeatureOptionPair>& list);

 private:
  IDataMgr* m_innerDataMgr;
  WString m_innerModule;
  HWND m_innerOwner;
};

// 35: a CCstMessage_16 with the ids 4137 and 4138.
class CCstMessage_35 : public CCstMessage {
 public:
  CCstMessage_35(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  virtual int ShowWithArgs(const std::vector<FeatureOptionPair>& list);

 private:
  IDataMgr* m_innerDataMgr;
  WString m_innerModule;
  HWND m_innerOwner;
};

// A mailbox number left empty (job-type check): the setting (feature,
// option), then "MailboxNumber" as not entered. Accepted; false with
// nothing shown when the setting is rejected.
class CCstMessage_42_forNullMailboxNumber : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual bool ShowWithArgs(const std::string& feature, const std::string& option);
};

// A document name to retrieve left empty (job-type check): the string
// `stringId` and the feature's display name in its variant for the
// document-type combo box of the mailbox dialog, then "RetrieveDocName" in
// its variant for that dialog's name box, as not entered. Accepted.
class CCstMessage_42_forNullDocName : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual bool ShowWithArgs(UINT stringId, const std::string& feature);
};

// A stored favorite is applied: the feature's display name and the text,
// the settings it changes, and the question whether to apply it.
// OK/Cancel; accepted.
class CCstMessage_59 : public CCstMessage {
 public:
  CCstMessage_59(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 const WString& text);
  bool ShowList(const std::vector<ConstraintSolution>& settings) override;

 private:
  std::string m_feature;
  WString m_text;
};

// Favorites from the registry that could not be applied in full: the
// feature's display name and the text, then the settings. True.
class CCstMessage_60 : public CCstMessage {
 public:
  CCstMessage_60(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 const WString& text);
  bool ShowList(const std::vector<ConstraintSolution>& settings) override;

 private:
  std::string m_feature;
  WString m_text;
};

// The same for favorites from a file. True.
class CCstMessage_61 : public CCstMessage {
 public:
  CCstMessage_61(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 const WString& text);
  bool ShowList(const std::vector<ConstraintSolution>& settings) override;

 private:
  std::string m_feature;
  WString m_text;
};

}  // namespace Qvpf
