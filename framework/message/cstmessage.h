// The base of the numbered constraint and warning messages, the creator
// that makes the message a constraint action asks for, and the messages the
// actions use: NOTALLOW causes (07), the question before dependent changes
// (08, and 08 with the box that stops asking), the information about
// dependent changes (16) and the two refusals of an unresolvable change
// (113, 115).
//
// Feature and option names are narrow UTF-8 texts; every text shown comes
// from the string resource module through the data manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;
class CMessage;

class CCstMessage {
 public:
  CCstMessage(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  CCstMessage(const CCstMessage&) = delete;
  CCstMessage& operator=(const CCstMessage&) = delete;

  // 0
  virtual ~CCstMessage();
  // 1-3: the base shows nothing (0, true, true).
  virtual int Show();
  virtual bool ShowList(const std::vector<ConstraintSolution>& settings);
  virtual bool ShowCauses(const std::string& feature, const std::string& option,
                          const std::vector<ConstraintSolution>& settings);
  // 4: appends the feature's and then the option's display texts; false,
  // with nothing appended, when the setting does not appear in messages.
  virtual bool FormatSettingList(const std::string& feature, const std::string& option,
                                 std::vector<WString>& inserts);
  // 5: the feature's display name in its variant for messages, without
  // accelerator marks.
  virtual void GetFeatureDisplayName(const std::string& feature, WString& text);
  // 6: "*MinLength:" ("0" when none) and "*MaxLength:" (left unchanged when
  // none); true only when a maximum exists.
  virtual bool GetLengthLimits(const std::string& feature, WString& minimum, WString& maximum);
  // 7-9
  virtual IDataMgr* GetDataMgr();
  virtual const WString& GetResourceModule();
  virtual HWND GetOwnerWindow();

 private:
  IDataMgr* m_dataMgr;
  WString m_resourceModule;
  HWND m_owner;
};

// A button id counted as accepted: OK (1) or Yes (6).
inline bool IsAcceptedButton(int button) { return button == IDOK || button == IDYES; }

// NOTALLOW: the requested setting and the settings that block it.
class CCstMessage_07 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  bool ShowCauses(const std::string& feature, const std::string& option,
                  const std::vector<ConstraintSolution>& causes) override;
};

// The Yes/No question before dependent changes are made.
class CCstMessage_08 : public CCstMessage {
 public:
  CCstMessage_08(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  // 10: true when the user answers Yes (or OK).
  virtual bool ConfirmChanges(const std::string& feature, const std::string& option,
                              const std::vector<ConstraintSolution>& causes,
                              const std::vector<ConstraintSolution>& changes);
  // 11: shows the built message; the result is the button id.
  virtual int ShowBox(CMessage& message);

 protected:
  UINT m_style;
};

// The same question with the box that stops it being asked again, bound to
// the printer's identifier and to "WarningDisplaying".
class CCstMessage_08_WithCheck : public CCstMessage_08 {
 public:
  CCstMessage_08_WithCheck(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  // "wmName" shows as "Watermark".
  void GetFeatureDisplayName(const std::string& feature, WString& text) override;
  int ShowBox(CMessage& message) override;
};

// The information about dependent changes.
class CCstMessage_16 : public CCstMessage {
 public:
  CCstMessage_16(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  CCstMessage_16(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                 const std::vector<FeatureOptionPair>& list);
  // ShowWithArgs(4127, 4128, the own list).
  int Show() override;
  // Every setting but the one equal to the request; true.
  bool ShowCauses(const std::string& feature, const std::string& option,
                  const std::vector<ConstraintSolution>& settings) override;
  void GetFeatureDisplayName(const std::string& feature, WString& text) override;
  // 10: caption, a line without inserts, one 4106 line per entry; the button.
  virtual int ShowWithArgs(UINT captionId, UINT textId, const std::vector<FeatureOptionPair>& list);

 private:
  std::vector<FeatureOptionPair> m_list;
};

// "WARNING_113" and "WARNING_115": a change that cannot be resolved.
class CCstMessage_113 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};
class CCstMessage_115 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

class CCstMessageCreator {
 public:
  CCstMessageCreator(IDataMgr* dataMgr, const WString& resourceModule, HWND owner);
  CCstMessageCreator(const CCstMessageCreator&) = delete;
  CCstMessageCreator& operator=(const CCstMessageCreator&) = delete;

  virtual ~CCstMessageCreator();
  // "WARNING_113" -> 113, "WARNING_115" -> 115, else a plain CCstMessage.
  // A new object the caller deletes; null when it cannot be allocated.
  virtual CCstMessage* CreateByName(const std::string& name);
  // 5 -> 07, 4 -> 08, 3 -> 08 with the check box, 2 -> 16 with an empty
  // list, else a plain CCstMessage. The name is for derived creators.
  virtual CCstMessage* CreateByKind(int32_t kind, const std::string& name);

 protected:
  IDataMgr* m_dataMgr;
  WString m_resourceModule;
  HWND m_owner;
};

}  // namespace Qvpf
