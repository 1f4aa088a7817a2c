// The numbered messages made of a caption and one line without inserts,
// whose ids are fixed (Show returns the button id), and those whose caption
// and line ids the caller gives (ShowWithArgs returns the button id).
#pragma once

#include <string>

#include "framework/message/cstmessage.h"
#include "platform/win32.h"

namespace Qvpf {

// ---------------------------------------------------------------------------
// Fixed caption and line, no inserts.

// A user watermark whose settings differ from the stored ones: keep the
// changed settings?
class CCstMessage_31 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time check of "PDLKind": print anyway?
class CCstMessage_44 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print margins ("SpecifyMargins") larger than the paper.
class CCstMessage_50 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Margins not available for the paper size and printer language.
class CCstMessage_51 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Separator locations ("EDT_D008_SeparatorLocations") badly written.
class CCstMessage_68 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Separator locations: more than the printer handles.
class CCstMessage_70 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Job-owner name missing (accounting dialog and print-time check).
class CCstMessage_75 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// User details refused inside a protected-mode browser process.
class CCstMessage_76 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time check of secure, sample and mailbox jobs: print?
class CCstMessage_78 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time check of secure, sample and mailbox jobs: incomplete.
class CCstMessage_79 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Watermark editor: a bitmap watermark without its bitmap file.
class CCstMessage_80 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Watermark editor: the name belongs to a predefined watermark.
class CCstMessage_81 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Custom paper size out of range.
class CCstMessage_87 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time check of "PDLKind": cannot print.
class CCstMessage_104 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Job-type combo box: sample print with one copy.
class CCstMessage_106 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time job-type check.
class CCstMessage_107 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time accounting check: account missing.
class CCstMessage_108 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time accounting check: account not valid.
class CCstMessage_109 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Print-time accounting check: settings not readable.
class CCstMessage_110 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// A print-time document-event check.
class CCstMessage_111 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// A favorite or the customized defaults applied only in part.
class CCstMessage_112 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Property sheet opened with an "OutputPaperSize" conflict.
class CCstMessage_114 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// Installable options read from the device ("InstallableOptionList").
class CCstMessage_116 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  int Show() override;
};

// ---------------------------------------------------------------------------
// Caption and line ids given by the caller.

// The current watermark added to the user watermarks, or not added; OK.
class CCstMessage_32 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(UINT captionId, UINT textId);
};

// Deleting one or all special pages; Yes/No.
class CCstMessage_94 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(UINT captionId, UINT textId);
};

// Custom-forms dialog; OK/Cancel.
class CCstMessage_102 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(UINT captionId, UINT textId);
};

// Reading a favorites file: the line gets the text as its insert, shown in
// the style given. The text is the caller's, referred to and not copied: it
// must outlive the message.
class CCstMessage_10 : public CCstMessage {
 public:
  CCstMessage_10(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const WString& text,
                 UINT style);
  virtual int ShowWithArgs(UINT captionId, UINT textId);

 private:
  const WString& m_text;
  UINT m_style;
};

// Add-inserts and add-exceptions dialogs: the line gets the display name of
// the message's feature; OK.
class CCstMessage_90 : public CCstMessage {
 public:
  CCstMessage_90(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, const std::string& feature);
  virtual int ShowWithArgs(UINT captionId, UINT textId);

 private:
  std::string m_feature;
};

// Deleting a custom form: the line gets the text passed (the form's name);
// Yes/No.
class CCstMessage_97 : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;
  virtual int ShowWithArgs(UINT captionId, UINT textId, const WString& text);
};

}  // namespace Qvpf
