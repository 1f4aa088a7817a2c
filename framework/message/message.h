// The builder of every message box of the user interface: a caption and
// lines whose texts come from the string resource module by numeric id,
// filled with inserts, shown modally (MessageBoxW) or with a box that
// stops the question from being shown again (SHMessageBoxCheckW).
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// Message-box styles the messages use.
constexpr UINT kStyleOkExclamation = 48;      // MB_OK | MB_ICONEXCLAMATION
constexpr UINT kStyleOkCancelInfo = 65;       // MB_OKCANCEL | MB_ICONINFORMATION
constexpr UINT kStyleYesNoInfo = 68;          // MB_YESNO | MB_ICONINFORMATION

struct MessageLine {
  WString text;
  std::vector<WString> inserts;
};

class CMessage {
 public:
  // The data manager is not owned; the module name may list several DLLs
  // separated by commas, tried in order.
  CMessage(IDataMgr* dataMgr, const WString& resourceModule, HWND owner, UINT style);
  CMessage(const CMessage&) = delete;
  CMessage& operator=(const CMessage&) = delete;

  virtual ~CMessage();
  virtual void SetCaption(const WString& caption);
  // The caption becomes string `id` of the module; unchanged when missing.
  virtual void LoadCaption(UINT id);
  virtual void AddLine(const WString& text, const std::vector<WString>& inserts);
  // Loads string `id` (empty when missing) and appends it with the inserts.
  virtual void AddLineById(UINT id, const std::vector<WString>& inserts);
  // MessageBoxW(owner, text, caption, style): the button id.
  virtual int Show();
  // SHMessageBoxCheckW(owner, text + "\n", caption, style, defaultResult,
  // valueName).
  virtual int ShowWithCheck(int defaultResult, const WString& valueName);

  // The text both show operations display: each line with inserts run
  // through FormatMessageW (%1, %2, ... from the inserts), a line without
  // inserts taken as it stands, nothing between lines.
  WString BuildText() const;
  const WString& GetCaption() const { return m_caption; }
  UINT GetStyle() const { return m_style; }

 private:
  IDataMgr* m_dataMgr;
  WString m_resourceModule;
  HWND m_owner;
  UINT m_style;
  WString m_caption;
  std::vector<MessageLine> m_lines;
};

// The variant of a display name for `key`: "default CR key1 CR text1 CR
// key2 CR text2 ..."; the matching pair's text, else the last empty-key
// pair's non-empty text, else the default text.
WString SelectDisplayVariant(const WString& text, const std::string& key);

}  // namespace Qvpf
