// The display built from a dialog template of the model's resource DLL:
// every tab page, dialog and property page is one. It creates its controls
// by name from the layout (in layout order, through the control factory),
// owns them and one tool-tip window, and turns each window message of its
// dialog into a call on the control the message concerns. Controls are
// searched in creation order, so of two controls that claim one item the
// first created receives its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/dspbase.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

class CDspBasic : public CDspBase {
 public:
  // The template id ("Resource"), the help topic ("*HelpTopic:") and the
  // title (the string "Name" names; empty when it cannot be loaded) are
  // read here.
  CDspBasic(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  ~CDspBasic() override;

  virtual void SetFocusControl(const std::string& name) { m_focusControl = name; }
  virtual HWND GetWindow() { return m_window; }
  virtual UINT GetTemplateId() { return m_templateId; }
  virtual const WString& GetTitle() { return m_title; }
  virtual void* GetCreatorContext() { return m_creatorContext; }
  virtual void SetCreatorContext(void* context) { m_creatorContext = context; }
  // Binds the control (with the display's tool tip when the control uses
  // tips); keeps it when that succeeds, deletes it otherwise.
  virtual void AddControl(CCtrlBase* control);
  // Remembers the dialog window, puts the display into its DWLP_USER slot
  // and creates the tool-tip window.
  virtual void AttachWindow(HWND window);
  virtual LRESULT OnMessage(CMsgInfo& message);
  // Refreshes the constraint cache, then every control; the OR of the
  // controls' answers.
  virtual LRESULT OnRefreshAll(CMsgInfo& message);
  virtual bool UpdateHotKeyTable();
  virtual LRESULT OnInitDialog(CMsgInfo& message);
  virtual LRESULT OnNotify(CMsgInfo& message);
  virtual LRESULT OnDrawItem(CMsgInfo& message);
  virtual LRESULT OnCommand(CMsgInfo& message);
  virtual LRESULT OnHScroll(CMsgInfo& message);
  virtual LRESULT OnDateTimeChange(CMsgInfo& message);
  // Routes UDN_DELTAPOS only while "IsDeltaPosActive" reads "True";
  // otherwise swallows it and sets the key, so that the next one is routed.
  virtual LRESULT OnDeltaPos(CMsgInfo& message);
  virtual bool IsDeltaPosActive();
  virtual LRESULT OnClick(CMsgInfo& message);
  virtual LRESULT OnDblClk(CMsgInfo& message);
  virtual LRESULT OnItemChanged(CMsgInfo& message);
  virtual LRESULT OnListKeyDown(CMsgInfo& message);
  virtual LRESULT OnToolTipText(CMsgInfo& message);
  virtual LRESULT OnCtlColorStatic(CMsgInfo& message);
  // Every control's page activation, then the focus control's item gets
  // the focus (0); 1 when there is none, so that the dialog manager places
  // it.
  virtual LRESULT OnActivated(CMsgInfo& message);
  virtual LRESULT OnDestroy(CMsgInfo& message);
  virtual LRESULT OnContextMenu(CMsgInfo& message);
  virtual LRESULT OnHelp(CMsgInfo& message);
  // Every control's validation in order; false at the first that fails.
  virtual bool ValidateControls();
  virtual bool Validate() { return ValidateControls(); }
  virtual bool DeactivateControls();
  // The first control, in creation order, whose window is the message's
  // control window or whose item id is the message's item id.
  virtual CCtrlBase* FindControl(CMsgInfo& message);
  virtual CCtrlBase* FindControlByTitle(CMsgInfo& message);
  virtual void CreateControls();

  const std::vector<std::unique_ptr<CCtrlBase>>& Controls() const { return m_controls; }
  CToolTip& ToolTip() { return m_toolTip; }
  const std::string& GetHelpTopic() const { return m_helpTopic; }

  // The dialog procedure's common part: the display is taken from the
  // window's DWLP_USER slot (before WM_INITDIALOG there is none and the
  // answer is 0). Before a WM_NOTIFY is routed DWLP_MSGRESULT is set to 0,
  // so that an answer other than 0 carries this notification's result and
  // never one a previous notification left behind.
  static INT_PTR Route(CDspBasic* display, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The item id a message names (WM_DRAWITEM: wParam; WM_NOTIFY: idFrom;
  // WM_COMMAND: the low word of wParam; otherwise 0).
  static UINT MessageItemId(const CMsgInfo& message);

 protected:
  // The control that a message found, or by its title for the context menu
  // and help.
  CCtrlBase* FindControlOrTitle(CMsgInfo& message);
  // Makes again each control kept hidden for want of a feature; one that
  // now has one joins the display's controls.
  void WakeDormantControls();
  // Gives the keyboard to the first enabled tab stop when the control that
  // has it is disabled.
  void MoveFocusOffDisabledControl();
  // The display's tool tip for `control`, or none: the control's own rule,
  // unless the display keeps its tips when the device switch turns them
  // off (the main tabs and some dialogs).
  CToolTip* ToolTipFor(CCtrlBase& control);

  UINT m_templateId = 0;
  HWND m_window = nullptr;
  std::string m_helpTopic;
  WString m_title;
  CToolTip m_toolTip;
  std::vector<std::unique_ptr<CCtrlBase>> m_controls;
  // Controls that could not be filled for the state the display had when
  // they were made (a switch of the layout that names no feature for it):
  // kept hidden and made again at each refresh, until the state names one.
  std::vector<std::unique_ptr<CCtrlBase>> m_dormant;
  void* m_creatorContext = nullptr;
  std::string m_focusControl;
};

}  // namespace Qvpf
