// The base of every control a display shows. One object stands for one
// node of the layout, named by its layout name: it binds the name to its
// dialog item ("Resource"), its title item ("Title") and, through a feature
// adapter, to the feature the layout gives it. Its visible state is always
// recomputed from the adapter, the sheet's permission and the feature's
// availability; a control never stores a setting itself.
//
// The display constructs a control through the control factory, binds it
// with Initialize (and deletes it when that fails), routes each message to
// it by window or item id, refreshes it on WM_DSP_REFRESH, asks it for its
// hot keys, and deletes it with the display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/adapters/dspinfo.h"

namespace Qvpf {

class CMsgInfo;
class CSystemUIInfo;
class CToolTip;
class IDataMgr;

// The change flags of a refresh (GetChangeFlags).
inline constexpr uint32_t kChangeBinding = 1;       // the layout bound another feature
inline constexpr uint32_t kChangeState = 2;         // the feature's state changed
inline constexpr uint32_t kChangeOptionStates = 4;  // the state of some option changed

// The string of the description's default string table that title texts
// append (the title suffix).
inline constexpr int32_t kTitleSuffixString = 3;
// The string that marks a title whose control opens a menu or a dialog.
inline constexpr int32_t kOpeningSuffixString = 4;

class CCtrlBase {
 public:
  // Reads the control's item id ("Resource") and title item id ("Title")
  // of the layout. A name the layout does not know throws the layout
  // handler's std::invalid_argument, which is not caught here.
  CCtrlBase(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int32_t titleStringId);
  CCtrlBase(const CCtrlBase&) = delete;
  CCtrlBase& operator=(const CCtrlBase&) = delete;

  // 1: deletes the adapter; the last live control deletes the shared title
  // font.
  virtual ~CCtrlBase();
  // 2: binds the feature; false (and the control hidden) when the device
  // model does not offer it. Registers the control window with the tool
  // tip when one is given.
  virtual bool Initialize(CToolTip* toolTip);
  // 3: shows and enables `window`, or the control and its title without
  // one, for a state (7 hides and disables, 6 disables).
  virtual void ApplyState(DisplayState state, HWND window);
  // 4-5
  virtual void UpdateState();
  virtual void UpdateWindowState(HWND window);
  // 6-8: never true for id 0 or a null window.
  virtual bool IsMyId(int32_t id);
  virtual bool IsMyWindow(HWND window);
  virtual bool IsMyTitleWindow(HWND window);
  // 9-10
  virtual bool Validate();
  virtual bool ValidateOnApply();
  // 11-26: the message entry points; 0 means not handled unless said
  // otherwise.
  virtual LRESULT OnPageDeactivate(CMsgInfo& message);
  virtual LRESULT OnPageActivate(CMsgInfo& message);
  virtual LRESULT OnRefresh(CMsgInfo& message);
  virtual LRESULT OnCommand(CMsgInfo& message);
  virtual LRESULT OnHScroll(CMsgInfo& message);
  // TTN_GETDISPINFOW: points the record's text at the display text.
  virtual LRESULT OnToolTipText(CMsgInfo& message);
  virtual LRESULT OnDateTimeChange(CMsgInfo& message);
  virtual LRESULT OnDeltaPos(CMsgInfo& message);
  virtual LRESULT OnDrawItem(CMsgInfo& message);
  virtual LRESULT OnCtlColorStatic(CMsgInfo& message);
  virtual LRESULT OnClick(CMsgInfo& message);
  virtual LRESULT OnDblClk(CMsgInfo& message);
  virtual LRESULT OnItemChanged(CMsgInfo& message);
  virtual LRESULT OnListKeyDown(CMsgInfo& message);
  // 1 when the help context menu handled a command.
  virtual LRESULT OnContextMenu(CMsgInfo& message);
  virtual LRESULT OnHelp(CMsgInfo& message);
  // 27: false only when "pfsst_UseToolTip" reads "Off".
  virtual bool UseToolTip();
  // 28: the accelerator characters of the title (or of the options), UTF-8.
  virtual std::string GetHotKeys();
  // 29: kChangeBinding | kChangeState | kChangeOptionStates since the last
  // refresh (rebind, state, option states, in this order).
  virtual uint32_t GetChangeFlags();
  // 30-32
  virtual void RefreshContent(uint32_t flags, bool valueChanged);
  virtual void RefreshValue();
  virtual void Update(uint32_t flags, bool valueChanged);
  // 33: true when the layout now binds another feature.
  virtual bool RebindFeature();
  // 34: the window's text fits its client area in the DC's default font.
  virtual bool IsTextFitting(HWND window);
  // 35-38
  virtual bool HasDspInfo();
  virtual void SetTitleText();
  // The feature's "*Action:": true and the first value, false for an
  // empty list, true and `action` untouched when the feature has none.
  virtual bool GetAction(std::string& action);
  virtual bool HasOpenAction();
  // 39-48
  virtual CSystemUIInfo* GetOwner();
  virtual IDataMgr* GetDataMgr();
  virtual const std::string& GetName();
  virtual CDspInfo* GetDspInfo();
  virtual void SetDspInfo(std::unique_ptr<CDspInfo> adapter);
  virtual HWND GetDialogWindow();
  virtual HWND GetControlWindow();
  virtual HWND GetTitleWindow();
  virtual int32_t GetItemId();
  virtual int32_t GetTitleItemId();
  // 49-51: the adapter's; empty (and state 0) without an adapter.
  virtual std::string GetFeatureName();
  virtual DisplayState GetDspState();
  virtual WString GetFeatureDisplayName();
  // 52-56
  virtual void SetTitleStringId(int32_t id);
  virtual int32_t GetTitleStringId();
  virtual void SetDisplayText(const WString& text);
  virtual const WString& GetDisplayText();
  virtual WString GetTitleText();
  // 57: asked afresh of the device model on every call.
  virtual bool IsAvailable();
  // 58: the variant of a CR-separated text meant for this control.
  virtual WString FormatText(const WString& text);
  // 59: a positive offset moves the window left and up.
  virtual void MoveByDialogUnits(int32_t x, int32_t y, HWND window);
  // 60-62. The topic of the help asked for by `message` (F1 or "What's
  // This?"): the control's own "*HelpTopic:" here.
  virtual std::string GetHelpTopic(const CMsgInfo& message);
  virtual INT_PTR DoAction(unsigned optionIndex);
  virtual INT_PTR OpenDialog(const std::string& dialogName);
  // 63-66
  virtual void SetTitleFont();
  virtual bool IsTitleBold();
  virtual DisplayState ApplyPermissionState(DisplayState state);
  virtual DisplayState GetState();

  // The live controls of the process, and the shared title font (null
  // until a title needs it and after the last control ended).
  static long LiveCount();
  static HFONT SharedTitleFont();

 protected:
  // The adapter Initialize binds for the layout's feature: the one its
  // attributes call for (options, a text, a number).
  virtual std::unique_ptr<CDspInfo> MakeDspInfo(const std::string& feature);
  // The window of the item GetTitleItemId names.
  HWND TitleItemWindow();

  CSystemUIInfo* m_owner;
  IDataMgr* m_dataMgr;
  HWND m_dialog;
  HWND m_titleWindow = nullptr;
  int32_t m_titleItemId = 0;
  HWND m_controlWindow = nullptr;
  int32_t m_itemId = 0;
  std::string m_name;
  std::unique_ptr<CDspInfo> m_adapter;
  // The last composed title or tool-tip text: pointers into it go to the
  // window system and stay valid until the next composition.
  WString m_displayText;
  int32_t m_titleStringId;
};

// A pass of a display over all its controls (making, activating or
// refreshing them): the device switches ("pfsst_" options) its controls ask
// are read once in it, where each control read them again (the tool-tip and
// list switches, several times a control). The switches are the model's and
// no control changes them; the next pass reads them afresh. Passes nest; a
// read outside any pass, or for another data manager, goes to the manager.
class CSwitchPass {
 public:
  explicit CSwitchPass(IDataMgr* dataMgr);
  ~CSwitchPass();
  CSwitchPass(const CSwitchPass&) = delete;
  CSwitchPass& operator=(const CSwitchPass&) = delete;

  // GetOptionString's answer for `name`, once a pass for a switch.
  static HRESULT ReadOption(IDataMgr* dataMgr, const std::string& name, std::string& option);

 private:
  struct Read {
    std::string name;
    HRESULT result;
    std::string option;
  };
  IDataMgr* m_dataMgr;
  CSwitchPass* m_outer;
  std::vector<Read> m_reads;
};

// True when the feature's current option reads exactly `option`.
bool HasCurrentOption(IDataMgr* dataMgr, const std::string& feature, const std::string& option);

// The window of another control of the dialog by its layout name and the
// attribute ("Resource" or "Title"); null when the layout has no such
// control or attribute, or the dialog no such item.
HWND FindLayoutItemWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name, const char* attribute);

// The last child window of a common control (a combo box's edit part, a
// time picker's up-down), or null.
HWND LastChildWindow(HWND control);

}  // namespace Qvpf
