/*
 * Turns a click on a layout button into the action that its feature names, and runs the button's
 * side of the press protocol with edit boxes. A click reaches OnCommand, which hands over to the
 * virtual menu, dialog, defaults or help methods and, except for help, posts a refresh. Update
 * binds the content and installs the subclass, through which SubclassProc sees the mouse messages
 * before the window's previous procedure does. The protocol keeps its state in the data key
 * kCancelButtonDownKey and in m_pendingEditId, which is set by WM_DSP_CANCELFOCUS and cleared by
 * the next release.
 */
#include "ui/display/controls/buttons/button.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/htmlhelp.h"
#include "ui/display/commands/uicmd_default.h"
#include "ui/display/commands/uicmd_defaultall.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dspmessages.h"
#include "ui/display/dsppropsheet.h"
#include "ui/display/htmlhelp.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

LRESULT ButtonSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlSubclassProc<CButton, &CButton::SubclassProc>(window, message, wParam, lParam);
}

}  // namespace

CButton::CButton(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                 const std::string& displayName)
    : CCtrlBase(owner, dataMgr, dialog, name, 0), m_displayName(displayName) {}

// The subclass was installed with `this`, so the window must stop using it before the members go.
CButton::~CButton() { m_subclass.Restore(); }

LRESULT CButton::OnPageActivate(CMsgInfo& message) { return OnRefresh(message); }

LRESULT CButton::OnCommand(CMsgInfo& message) {
  // Only a click acts: a BS_NOTIFY button also reports focus changes, which
  // must not open dialogs or reset settings again.
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  const std::string feature = GetFeatureName();
  // Help is matched before the action list is read, so it needs no "*Action:" of its own.
  if (feature == "Help") {
    ShowHelp();
    return 0;
  }
  std::vector<std::string> action;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action))) return 1;
  const std::string verb = action.empty() ? std::string() : action[0];
  // A list that holds only the verb leaves the target empty: nothing opens, but the focus and the
  // refresh below still follow.
  const std::string target = action.size() >= 2 ? action[1] : std::string();
  if (verb == "OpenMenu" || verb == "OpenDialog") {
    if (!target.empty()) {
      if (verb == "OpenMenu") OpenMenu(target);
      else OpenActionDialog(target);
    }
    // The dialog runs modally inside OpenActionDialog, so the focus comes back to the button only
    // after it has closed.
    SetFocus(m_controlWindow);
  } else if (verb == "Default") {
    SetFocus(m_controlWindow);
    RunDefaults();
  } else if (verb == "DefaultAll") {
    RunDefaultAll();
    SetFocus(m_controlWindow);
  }
  // A verb that matches no branch gets here too, so it still asks for a refresh and answers 1.
  message.PostRefresh();
  return 1;
}

void CButton::Update(uint32_t flags, bool valueChanged) {
  if (flags & kChangeBinding) RefreshContent(flags, valueChanged);
  RefreshValue();
  InstallSubclass();
}

int32_t CButton::GetTitleItemId() { return m_itemId; }

WString CButton::GetTitleText() {
  // Start from 0, so that a suffix id set by an earlier call does not stay when the feature no
  // longer has an opening action.
  SetTitleStringId(0);
  if (HasOpenAction() && GetFeatureName() != "OpenVersions") SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

void CButton::SetTitleFont() {}

DisplayState CButton::ApplyPermissionState(DisplayState state) {
  const std::string feature = GetFeatureName();
  // Closing, help and opening a menu or dialog change nothing by
  // themselves, so they stay usable on a sheet the user may only look at.
  if (feature == "OK" || feature == "Cancel" || feature == "Help" || HasOpenAction()) return state;
  return CCtrlBase::ApplyPermissionState(state);
}

const std::string& CButton::GetDisplayName() { return m_displayName; }

void CButton::OpenMenu(const std::string& menuName) { TrackMenuBelow(menuName, m_controlWindow); }

void CButton::TrackMenuBelow(const std::string& menuName, HWND anchor) {
  CCtrCreator creator(m_owner, m_dataMgr);
  // The entry is owned here for the whole of TrackBelow; one that is not a CMenu is deleted
  // without being shown.
  const std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(m_dialog, kLayoutMenu, menuName, 1));
  if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->TrackBelow(anchor);
}

// `dialog` only borrows from the returned pointer and is valid while the caller keeps that result.
// An object that is not a CDspDlg is still returned, with `dialog` null.
std::unique_ptr<CDspBase> CButton::MakeActionDialog(const std::string& dialogName, CDspDlg*& dialog) {
  const bool permission = m_owner != nullptr && m_owner->MayChangeSettings();
  std::unique_ptr<CDspBase> display(CDspCreator::CreateDialog(m_owner, m_dataMgr, permission, dialogName));
  dialog = dynamic_cast<CDspDlg*>(display.get());
  if (dialog != nullptr) dialog->SetParentWindow(m_dialog);
  return display;
}

void CButton::OpenActionDialog(const std::string& dialogName) {
  CDspDlg* dialog = nullptr;
  // `display` must stay in scope although only `dialog` is used below: it owns the dialog until
  // the command has returned.
  const std::unique_ptr<CDspBase> display = MakeActionDialog(dialogName, dialog);
  if (dialog == nullptr) return;
  std::vector<std::string> action;
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action))) action.clear();
  // The sheet command only for what the factory built as a sheet: a
  // description that gives three values for a plain dialog opens it as a
  // dialog.
  auto* sheet = dynamic_cast<CDspPropSheet*>(dialog);
  // With three values the sheet command takes the third as its start page; a list of two goes to
  // the plain command even when the factory built a sheet.
  if (action.size() == 3 && sheet != nullptr) {
    CUICmd_OpenPropSheet(sheet, m_dataMgr, GetFeatureName()).Execute();
  } else {
    CUICmd_OpenDlg(dialog, m_dataMgr).Execute();
  }
}

void CButton::RunDefaults() {
  // Without an owner the document kind is used, so the defaults still run.
  CUICmd_Default(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_displayName).Execute();
}

void CButton::RunFuncId1646Defaults() {
  CUICmd_Default_FuncID1646(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument, m_displayName)
      .Execute();
}

void CButton::RunDefaultAll() {
  CUICmd_DefaultAll(m_dataMgr, m_owner != nullptr ? m_owner->GetUiKind() : kUiKindDocument).Execute();
}

void CButton::ShowHelp() {
  std::string down;
  if (SUCCEEDED(m_dataMgr->GetOptionString("IsHelpHotKeyDown", down)) && down == "True") {
    // The help key already showed the help: this request only gives the
    // focus back.
    m_dataMgr->SetOptionString("IsHelpHotKeyDown", "False");
    SetFocus(m_controlWindow);
    return;
  }
  WString path;
  if (m_owner == nullptr || !m_owner->GetHelpFilePath(path)) path.clear();
  const std::string topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_displayName);
  if (topic.empty()) return;
  // File and topic are joined with "::", for example help.chm and /page.htm give
  // help.chm::/page.htm.
  const WString target = path + WSTR("::") + Utf8ToWide(topic);
  CallHtmlHelp(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
}

HWND CButton::GetWindowForSubclass() { return m_controlWindow; }

// SubclassProc asks the same virtual GetWindowForSubclass, so an override moves the subclass and
// the inside-or-outside test together.
void CButton::InstallSubclass() { m_subclass.Install(GetWindowForSubclass(), this, &ButtonSubclassProc); }

// Compares the window's current procedure, so the answer is true only while ButtonSubclassProc is
// the outermost one.
bool CButton::IsLayoutButtonWindow(HWND window) {
  return window != nullptr &&
         reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == static_cast<WNDPROC>(&ButtonSubclassProc);
}

bool CButton::IsCancelLike() {
  const std::string feature = GetFeatureName();
  return feature == "Defaults" || feature == "Cancel" || feature == "DefaultAll";
}

LRESULT CButton::SubclassProc(CMsgInfo& message) {
  HWND window = GetWindowForSubclass();
  switch (message.message) {
    case WM_LBUTTONDOWN:
      if (IsCancelLike()) m_dataMgr->SetOptionString(kCancelButtonDownKey, "True");
      break;
    case WM_LBUTTONUP:
      if (IsCancelLike()) {
        // The key goes back to "False" before the post below, so that the edit box does not take
        // the replayed EN_KILLFOCUS for a press still held and skip its check again.
        m_dataMgr->SetOptionString(kCancelButtonDownKey, "False");
        // Client coordinates are signed: a release five pixels left of the button arrives as
        // 0xFFFB, which the cast to short makes -5.
        const int x = static_cast<short>(LOWORD(message.lParam));
        const int y = static_cast<short>(HIWORD(message.lParam));
        RECT client{};
        GetClientRect(window, &client);
        // The right and bottom edges are exclusive: in a client area 80 wide, x = 79 is inside and
        // x = 80 is outside.
        const bool outside = x < 0 || y < 0 || x >= client.right || y >= client.bottom;
        // Released outside, the press was abandoned: the edit box's check
        // that waited for it runs after all. Released inside, the click
        // goes ahead and the waiting check is dropped, so that a later
        // abandoned press does not replay it.
        if (outside && m_pendingEditId != 0)
          PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_pendingEditId), EN_KILLFOCUS), 0);
        m_pendingEditId = 0;
      }
      break;
    case WM_DSP_CANCELFOCUS:
      // One id is kept, so a later message replaces an earlier one. The message ends here and is
      // not passed to the previous procedure.
      m_pendingEditId = static_cast<int32_t>(static_cast<uint32_t>(message.lParam & 0xFFFFFFFF));
      return 1;
    default:
      break;
  }
  // The mouse messages must still reach the previous procedure, which makes the click out of press
  // and release. Because it runs last, the key already reads "False" when BN_CLICKED is sent.
  return m_subclass.CallPrevious(window, message.message, message.wParam, message.lParam);
}

}  // namespace Qvpf
