// A text box for a text feature. Each keystroke is mirrored into the
// adapter (EN_UPDATE); on leaving (EN_KILLFOCUS) a text whose length is
// outside the feature's limits is undone silently, any other is written.
// The box's own window is subclassed at its first refresh so that the hot
// keys, the help key and the Cancel-like buttons see its keystrokes.
//
// The kill-focus gate (ShouldCommit) is shared with the number and
// character-checked boxes: a check on leaving is skipped while the box's
// own message is on screen, while the page is being left, while a
// Cancel-like button is being pressed (the button replays the check when
// the press is abandoned) and while the related control is being entered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "jobheader/checkstringcode.h"
#include "platform/wstring.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/ctrlsubclass.h"

namespace Qvpf {

// The longest text the boxes read from their window, without the NUL.
inline constexpr size_t kEditTextCapacity = 1024;

// The dialog items of the Defaults-type buttons that count as Cancel-like
// beside Cancel (2) itself.
inline constexpr int32_t kDefaultsButtonId = 3110;
inline constexpr int32_t kDefaultAllButtonId = 3033;

class CEditBox : public CCtrlBase {
 public:
  CEditBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  // Puts the window's old procedure back.
  ~CEditBox() override;

  LRESULT OnPageDeactivate(CMsgInfo& message) override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // The base refresh, then the subclass (once).
  LRESULT OnRefresh(CMsgInfo& message) override;
  // EN_KILLFOCUS and EN_UPDATE; 0 for any other notification.
  LRESULT OnCommand(CMsgInfo& message) override;
  // Title, EM_LIMITTEXT with the maximum length, a fresh character check.
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override;

  virtual LRESULT OnUpdate(CMsgInfo& message);
  virtual LRESULT OnKillFocus(CMsgInfo& message);
  // The length in UTF-16 units within the adapter's limits (both
  // inclusive) and IsValidInput.
  virtual bool IsInRange(const WString& text);
  virtual bool IsValidInput(const WString& text);
  // At most kEditTextCapacity - 1 characters of the window text.
  virtual WString GetText();
  // The text, with the caret after it.
  virtual void SetText(const WString& text);
  // True when the text is invalid; a valid text may be normalised.
  virtual bool IsInvalidText(WString& text);
  virtual void ShowRangeError();
  // Whether a kill-focus may check and commit (true for any message other
  // than EN_KILLFOCUS; false for none).
  virtual bool ShouldCommit(CMsgInfo* message);
  // The box's window messages: the hot keys first, then the old procedure.
  virtual LRESULT SubclassProc(CMsgInfo& message);
  virtual void InstallSubclass();
  virtual bool IsCancelButtonFocused();

  bool IsErrorShown() const { return m_errorShown; }
  bool IsPageLeft() const { return m_pageLeft; }
  const CCheckStringCode* GetChecker() const { return m_checker.get(); }

 protected:
  // The message of the document-name and user-ID boxes: the name message
  // (05, with the feature's display name) unless "pfsst_DeviceType" is
  // "MF", whose devices show the length message (24).
  void ShowNameOrLengthMessage();
  // The box's message with the error flag set while it is on screen: the
  // focus the message takes and gives back must not check the box again.
  void ShowRangeErrorGuarded();
  // Sets the data key "IsDeltaPosActive" to "False": a box that refused
  // its text keeps the up-down's next step from acting on it.
  void StopDeltaPos();
  // The leaving and the validation of the boxes with a character check:
  // a text that passes IsInRange becomes the last accepted one and is
  // written; any other brings the message and, unless KeepsRefusedText,
  // the last accepted text back.
  LRESULT ActivateCheckedText(CMsgInfo& message, WString& lastAccepted);
  LRESULT CommitCheckedText(CMsgInfo& message, WString& lastAccepted);
  bool ValidateCheckedText(const WString& lastAccepted);
  // Whether a refused text stays in the box after its message: one that is
  // refused only for being shorter than `minimum` characters (an emptied
  // box among them) is kept for the person to complete, as typed; any other
  // (blanks only, a character the feature refuses, too long) gives way to
  // the last accepted text.
  bool KeepsRefusedText(const WString& text, int64_t minimum);
  void KeepRefusedText(const WString& text) { m_keptRefusedText = text; }
  // Cuts the box's text to the feature's maximum length in bytes of the
  // feature set's code page, never inside a character, and puts the cut
  // text back into the box and the adapter; a window text longer than the
  // box's read is cut to the read as well. The text as it now stands.
  WString FitToByteLimit();
  // The text's bytes in the feature set's code page.
  int ByteLength(const WString& text);
  // The "String" resource module of the messages.
  WString MessageModule();

  std::unique_ptr<CCheckStringCode> m_checker;
  bool m_errorShown = false;
  bool m_pageLeft = false;
  // The refused text that KeepsRefusedText left in the box, while it is
  // there.
  std::optional<WString> m_keptRefusedText;
  CCtrlSubclass m_subclass;
};

}  // namespace Qvpf
