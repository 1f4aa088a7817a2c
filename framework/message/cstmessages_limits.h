// The numbered messages with fixed caption and line ids whose line gets
// inserts: values out of range, length limits of text boxes, limits of
// lists, names to replace or delete, and the two custom-form limits that the
// custom-forms dialog's creator makes. Each shows one caption and one line
// (86 two lines) and returns the button id unless said otherwise.
//
// Length limits are those of CCstMessage::GetLengthLimits: the minimum "0"
// when the feature has none, the maximum empty when it has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/message/cstmessage.h"
#include "platform/win32.h"

namespace Qvpf {

// A value edit box or spin box (trim width, density) out of range: label,
// minimum, maximum. The label loses the range text "[min～max]" it may end
// with (and everything after it), and its first line feed becomes a blank.
class CCstMessage_01 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(const WString& label, const WString& minimum, const WString& maximum);
};

// Text boxes of document name, user ID, billing ID and form-overlay name:
// the text, then the feature's minimum and maximum length.
class CCstMessage_05 : public CCstMessage {
 public:
  CCstMessage_05(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  virtual int ShowWithArgs(const WString& text);

 private:
  std::string m_feature;
};

// Name boxes of settings and favorites, multi-byte edit boxes: the feature's
// display name, minimum, maximum and the maximum in characters.
class CCstMessage_24 : public CCstMessage {
 public:
  CCstMessage_24(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

// A list is full (new watermark, saving a setting or favorite): the
// feature's display name and the number.
class CCstMessage_29 : public CCstMessage {
 public:
  CCstMessage_29(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 int32_t number);
  int Show() override;

 private:
  std::string m_feature;
  int32_t m_number;
};

// Replace an entry of that name? (watermark editor, saving a setting): the
// feature's display name and the text. OK/Cancel.
class CCstMessage_30 : public CCstMessage {
 public:
  CCstMessage_30(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 const WString& text);
  int Show() override;

 private:
  std::string m_feature;
  WString m_text;
};

// Delete this entry? (watermark, setting, favorite). Show reads the current
// value of the feature as wide text and asks about it through ShowWithArgs.
// OK/Cancel.
class CCstMessage_36 : public CCstMessage {
 public:
  CCstMessage_36(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  int Show() override;
  virtual int ShowWithArgs(const WString& text);

 private:
  std::string m_feature;
};

// Form name (job-type check, form-name box): the feature's display name,
// minimum and maximum.
class CCstMessage_41 : public CCstMessage {
 public:
  CCstMessage_41(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

// Form-folder browse button: minimum, maximum and maximum in characters of
// "FormFolder", then the maximum of "FormName".
class CCstMessage_48 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Single-byte edit boxes: the feature's display name, minimum and maximum.
class CCstMessage_54 : public CCstMessage {
 public:
  CCstMessage_54(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

// Passcode too short: the feature's display name, the number (the fewest
// digits) and the feature's maximum.
class CCstMessage_55 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(const std::string& feature, int32_t number);
};

// A favorites file or setting name with characters that cannot be used:
// the feature's display name and the text.
class CCstMessage_57 : public CCstMessage {
 public:
  CCstMessage_57(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature,
                 const WString& text);
  int Show() override;

 private:
  std::string m_feature;
  WString m_text;
};

// Custom-form size spin box ("SaveCustomForm"): the feature's display name,
// then a setting line with the two texts.
class CCstMessage_86 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(const std::string& feature, const WString& text1, const WString& text2);
};

// Watermark-name and custom-form-name boxes: the feature's display name and
// maximum.
class CCstMessage_96 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(const std::string& feature);
};

// Refusals of a name for what it is rather than for its length, each with
// the field's display name (and the name where one is given), so that the
// message names the rule that refused it:
// - the name is empty or made of blanks only (caption "Name Required");
// - the name begins with a blank or a backslash ("Invalid Name");
// - the name holds a character that the field does not take ("Invalid
//   Characters");
// - no stored entry has the name ("Name Not Found");
// - a built-in entry keeps the name ("Name Reserved").
class CCstMessage_96_forBlankName : public CCstMessage {
 public:
  CCstMessage_96_forBlankName(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                              const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

class CCstMessage_96_forLeadingCharacter : public CCstMessage {
 public:
  CCstMessage_96_forLeadingCharacter(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                                     const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

class CCstMessage_96_forInvalidCharacter : public CCstMessage {
 public:
  CCstMessage_96_forInvalidCharacter(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                                     const std::string& feature);
  int Show() override;

 private:
  std::string m_feature;
};

class CCstMessage_24_forUnknownName : public CCstMessage {
 public:
  CCstMessage_24_forUnknownName(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                                const std::string& feature, const WString& text);
  int Show() override;

 private:
  std::string m_feature;
  WString m_text;
};

class CCstMessage_24_forReservedName : public CCstMessage {
 public:
  CCstMessage_24_forReservedName(IDataMgr* dataMgr, const WString& resourceModule, HWND owner,
                                 const std::string& feature, const WString& text);
  int Show() override;

 private:
  std::string m_feature;
  WString m_text;
};

// A custom form that cannot be deleted: the text (its name).
class CCstMessage_98 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(const WString& text);
};

// "WARNING_99": the number of shared custom forms is limited to the global
// attribute "*MaxCommonForm:". OK/Cancel; true for OK. The arguments are
// not used.
class CCstMessage_99 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  bool ShowCauses(const std::string& feature, const std::string& option,
                  const std::vector<ConstraintSolution>& settings) override;
};

// "WARNING_100": no more custom forms; the limit is "*MaxLocalForm:" while
// "ShareCustomForm" is "Off", "*MaxCommonForm:" otherwise. True once shown;
// false, with nothing shown, when "ShareCustomForm" cannot be read. The
// arguments are not used.
class CCstMessage_100 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  bool ShowCauses(const std::string& feature, const std::string& option,
                  const std::vector<ConstraintSolution>& settings) override;
};

}  // namespace Qvpf
