// A combo box with an editable text part: the list offers the feature's
// visible options, the edit part shows (and takes) the feature's text. The
// edit part is subclassed at the first refresh so that the hot keys of the
// display work in it (CHotKeyEvent), and given its old procedure back when
// the control ends. Subclasses commit the typed text: ShouldCommit tells
// when the loss of the focus must not commit it (the focus went to Cancel
// or a Defaults-type button, or a message of the box is showing).
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/ctrlsubclass.h"

namespace Qvpf {

// The flags of an edit-combo.
inline constexpr uint8_t kEditComboShowingMessage = 1;  // a subclass shows a message
inline constexpr uint8_t kEditComboPageLeft = 2;        // the page has been left

class CEditComboBox : public CComboBox {
 public:
  CEditComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  // The edit part gets its old procedure back.
  ~CEditComboBox() override;

  // Marks the page left; 0.
  LRESULT OnPageDeactivate(CMsgInfo& message) override;
  // Clears the flags, then the combo box's activation.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // The refresh, then the subclassing of the edit part (once).
  LRESULT OnRefresh(CMsgInfo& message) override;
  // CBN_KILLFOCUS and CBN_EDITUPDATE; the rest as the combo box.
  LRESULT OnCommand(CMsgInfo& message) override;
  // The feature's text in the edit part.
  void RefreshValue() override;
  // The list (texts with their accelerators), the selection, the title,
  // the value and the tip.
  void Update(uint32_t flags, bool valueChanged) override;

  virtual WString GetEditText();
  // 1 and nothing in this base.
  virtual LRESULT OnEditUpdate(CMsgInfo& message);
  virtual LRESULT OnEditKillFocus(CMsgInfo& message);
  virtual bool ShouldCommit(CMsgInfo* message);
  virtual void InstallEditSubclass();
  // Every message of the edit part: the hot keys first, then the old
  // procedure (E_FAIL without one).
  virtual LRESULT EditSubclassProc(CMsgInfo& message);

  // The text, with the caret after it.
  void SetEditText(const WString& text);
  // The window procedure installed in the edit part.
  static LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  uint8_t GetFlags() const { return m_flags; }
  HWND GetEditWindow() const { return m_editWindow; }

 protected:
  uint8_t m_flags = 0;
  CCtrlSubclass m_editSubclass;
  HWND m_editWindow = nullptr;
};

}  // namespace Qvpf
