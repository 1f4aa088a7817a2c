// The push button of every display (OK, Cancel, Help, defaults, and every
// button that opens a menu or a dialog). What a button does is read from
// the "*Action:" of its feature: "OpenMenu NAME", "OpenDialog NAME [SHEET
// PAGE]", "Default" (the features of the button's own display) or
// "DefaultAll" (those of every page); the feature "Help" shows the
// display's help topic. A button acts on BN_CLICKED only.
//
// Cancel-like buttons (features "Cancel", "Defaults", "DefaultAll") take
// part in the deferred check of edit boxes: while the left mouse button is
// held down on one, the data key kCancelButtonDownKey reads "True" (else
// "False"); an edit box that loses the focus to it then skips its check and
// posts WM_DSP_CANCELFOCUS to the button with its own item id in lParam.
// When the press is released outside the button (the click was abandoned),
// the button posts that edit box's EN_KILLFOCUS to the dialog, once, so the
// check runs after all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/ctrlsubclass.h"

namespace Qvpf {

class CDspBase;
class CDspDlg;

// The data key that says a Cancel-like button is held down ("True" or
// "False", read with IDataMgr::GetOptionString).
inline constexpr char kCancelButtonDownKey[] = "IsDefultCancelBtnDown";

class CButton : public CCtrlBase {
 public:
  // `displayName`: the layout name of the display that holds the button.
  CButton(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
          const std::string& displayName);
  // Gives the window its procedure back.
  ~CButton() override;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;
  void Update(uint32_t flags, bool valueChanged) override;
  // The button's own item: its caption is its title.
  int32_t GetTitleItemId() override;
  // The opening mark after buttons that open a menu or a dialog (not
  // "OpenVersions").
  WString GetTitleText() override;
  // Buttons keep their font.
  void SetTitleFont() override;
  // OK, Cancel, Help and opening buttons keep their state without
  // permission.
  DisplayState ApplyPermissionState(DisplayState state) override;

  // 67-76
  virtual const std::string& GetDisplayName();
  virtual void OpenMenu(const std::string& menuName);
  virtual void OpenActionDialog(const std::string& dialogName);
  // The dialog of that name made by the dialog factory with the sheet's
  // permission and owned by the button's dialog; `dialog` is null when the
  // factory made none (or no dialog).
  std::unique_ptr<CDspBase> MakeActionDialog(const std::string& dialogName, CDspDlg*& dialog);
  virtual void RunDefaults();
  virtual void RunFuncId1646Defaults();
  virtual void RunDefaultAll();
  virtual void ShowHelp();
  virtual HWND GetWindowForSubclass();
  virtual void InstallSubclass();
  // The button window's messages (the Cancel-like press protocol).
  virtual LRESULT SubclassProc(CMsgInfo& message);

  // The feature is "Defaults", "Cancel" or "DefaultAll".
  bool IsCancelLike();
  // Whether a layout button has subclassed the window (it then keeps the
  // press protocol of the Cancel-like buttons).
  static bool IsLayoutButtonWindow(HWND window);
  // The item id of the edit box whose check waits for this button; 0 for
  // none.
  int32_t GetPendingEditId() const { return m_pendingEditId; }

 protected:
  // The menu of that name from the control factory, tracked below
  // `anchor`.
  void TrackMenuBelow(const std::string& menuName, HWND anchor);

  std::string m_displayName;
  // Holds the window's previous procedure.
  CCtrlSubclass m_subclass;
  int32_t m_pendingEditId = 0;
};

}  // namespace Qvpf
