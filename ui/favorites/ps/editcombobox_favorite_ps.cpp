/*
 * Runs the editable name box, whose list holds the stored names in store order and a last entry
 * that stands for no name. Choosing an entry, leaving the field or validating the dialog writes
 * the name to "SettingName", from which Update selects the entry again. The list is rebuilt only
 * when the shared limits ask for it, and m_listedNames then separates the stored names from the
 * last entry. Text that fails the checks raises a message and gives way to the last accepted name.
 */
#include "ui/favorites/ps/editcombobox_favorite_ps.h"

#include <algorithm>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "platform/commctrl.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/controls/edits/hotkeyevent_deleteaction.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace Qvpf {
namespace {

// The longest text the check takes from the box.
constexpr size_t kNameTextCapacity = 255;

}  // namespace

CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name, CFavoriteRegInfo* names,
                                                     CFavoriteUIInfo* limits)
    : CEditComboBox_Favorite(owner, dataMgr, dialog, name), m_names(names), m_limits(limits) {
  if (!dataMgr->QueryResourceOption("String", m_resourceModule)) m_resourceModule.clear();
}

DWORD CEditComboBox_Favorite_PS::GetNameByteLimit() {
  // 0 means no limit: OnEditUpdate then cuts nothing.
  return m_limits != nullptr ? static_cast<DWORD>(m_limits->GetMaxLength()) : 0;
}

DWORD CEditComboBox_Favorite_PS::GetNameMinLength() {
  return m_limits != nullptr ? static_cast<DWORD>(m_limits->GetMinLength()) : 0;
}

WString CEditComboBox_Favorite_PS::SettingName() {
  WString name;
  if (m_dataMgr->GetOptionWide(kSettingNameKey, name) < 0) name.clear();
  return name;
}

WString CEditComboBox_Favorite_PS::NoNameText() {
  // Option 0 supplies the text of the last entry. The accelerator mark is removed because the
  // result is both shown in the list and compared with the text of the box.
  return m_adapter != nullptr ? StripAccelerator(m_adapter->GetOptionDisplayName(0)) : WString();
}

bool CEditComboBox_Favorite_PS::Validate() {
  // A box that is not in its normal state has no say: the name is cleared and validation passes,
  // which leaves the refusal of an empty name to the dialog's OnOK.
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) {
    SetSettingName(m_dataMgr, WString());
    return true;
  }
  WString text = GetEditText();
  if (text.size() > kNameTextCapacity) text.resize(kNameTextCapacity);
  // The text of the last entry is not a name. It becomes the empty one, which is accepted here and
  // refused later by OnOK.
  if (text == NoNameText()) text.clear();
  if (!text.empty() && !IsUnicodeBlankText(text) && IsValidName(text, false)) {
    SetSettingName(m_dataMgr, text);
    return true;
  }
  if (text.empty()) {
    SetSettingName(m_dataMgr, text);
    return true;
  }
  // The flag marks just the time the message is up, when the edit field loses the focus to it.
  m_flags |= kEditComboShowingMessage;
  ShowNameRefusal(text);
  m_flags &= static_cast<uint8_t>(~kEditComboShowingMessage);
  SetEditText(SettingName());
  if (m_controlWindow != nullptr) SetFocus(m_controlWindow);
  return false;
}

void CEditComboBox_Favorite_PS::ShowNameRefusal(const WString& text) {
  // A name of blanks is no name; any other refusal is the name's length.
  if (IsUnicodeBlankText(text))
    CCstMessage_96_forBlankName(m_dataMgr, m_resourceModule, m_dialog, "Favorites").Show();
  else
    CCstMessage_24(m_dataMgr, m_resourceModule, m_dialog, GetFeatureName()).Show();
}

// An empty box passes without Validate, which would clear "SettingName"; the stored value stays as
// it is.
bool CEditComboBox_Favorite_PS::ValidateOnApply() { return GetEditText().empty() || Validate(); }

uint32_t CEditComboBox_Favorite_PS::GetChangeFlags() {
  uint32_t flags = CEditComboBox_Favorite::GetChangeFlags();
  if (m_limits == nullptr || m_names == nullptr || !m_limits->NeedsRefill()) return flags;
  SendMessageW(m_controlWindow, CB_RESETCONTENT, 0, 0);
  // With 12 names stored and a maximum of 10, ten are listed, m_listedNames is 10, and the entry
  // for no name gets index 10.
  m_listedNames = std::min(m_names->GetCount(), m_limits->GetMaxCount());
  for (size_t i = 0; i < m_listedNames; ++i) {
    const WString name = m_names->GetName(i);
    SendMessageW(m_controlWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  const WString none = NoNameText();
  SendMessageW(m_controlWindow, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
  // Taking the request back keeps later calls from rebuilding the list again. The added flag makes
  // Update select an entry, since CB_RESETCONTENT has dropped the selection.
  m_limits->SetNeedsRefill(false);
  return flags | kChangeOptionStates;
}

LRESULT CEditComboBox_Favorite_PS::EntryOf(const WString& name) {
  size_t index = 0;
  // Store and list have the same order, so a store index is also a list index. An empty or unknown
  // name, or one beyond the listed part, falls through to the last entry.
  if (!name.empty() && m_names != nullptr && m_names->FindIndex(name, index) && index < m_listedNames)
    return static_cast<LRESULT>(index);
  return static_cast<LRESULT>(m_listedNames);
}

// Keeps the selection and "SettingName" in step: the last entry, or an index outside the list,
// writes the empty name.
void CEditComboBox_Favorite_PS::SelectEntry(LRESULT entry) {
  SendMessageW(m_controlWindow, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  const WString name =
      entry >= 0 && static_cast<size_t>(entry) < m_listedNames && m_names != nullptr ? m_names->GetName(entry)
                                                                                   : WString();
  SetSettingName(m_dataMgr, name);
}

void CEditComboBox_Favorite_PS::Update(uint32_t flags, bool valueChanged) {
  if (flags != 0 || valueChanged) SelectEntry(EntryOf(SettingName()));
  RefreshContent(flags, valueChanged);
  UpdateState();
  UpdateToolTipText();
}

void CEditComboBox_Favorite_PS::RefreshContent(uint32_t, bool) { SetupInput(kSettingNameKey); }

void CEditComboBox_Favorite_PS::DrawItemText(DRAWITEMSTRUCT& item) {
  SetBkMode(item.hDC, TRANSPARENT);
  // For a box without a selection itemID is -1, which as an unsigned number is above any listed
  // index, so the text for no name is drawn.
  const WString text =
      item.itemID < m_listedNames && m_names != nullptr ? m_names->GetName(item.itemID) : NoNameText();
  DrawTextW(item.hDC, text.c_str(), -1, &item.rcItem, DT_SINGLELINE | DT_VCENTER);
}

LRESULT CEditComboBox_Favorite_PS::OnSelEndOk(CMsgInfo& message) {
  const LRESULT entry = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
  // A negative index means that nothing is selected; "SettingName" then keeps its value.
  if (entry >= 0) SelectEntry(entry);
  message.PostRefresh();
  return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditUpdate(CMsgInfo&) {
  WString text = GetEditText();
  // The limit counts bytes in the feature set's code page, not characters: with a limit of 32,
  // only 16 characters of two bytes each fit. The box is rewritten only after a cut, because
  // setting the text moves the caret.
  const DWORD limit = GetNameByteLimit();
  if (limit > 0 && CutToByteLimit(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), limit))
    SetEditText(text);
  // Blanks alone enable the OK button as well; Validate is what refuses them.
  if (HWND save = GetDlgItem(m_dialog, IDOK)) EnableWindow(save, text.empty() ? FALSE : TRUE);
  return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditKillFocus(CMsgInfo& message) {
  if (!ShouldCommit(&message)) return 1;
  WString text = GetEditText();
  // An empty field leaves "SettingName" untouched, while the text of the last entry clears it.
  if (text.empty()) return 1;
  if (text == NoNameText()) text.clear();
  if (text.empty() || (!IsUnicodeBlankText(text) && IsValidName(text, false))) {
    SetSettingName(m_dataMgr, text);
  } else {
    m_flags |= kEditComboShowingMessage;
    ShowNameRefusal(text);
    m_flags &= static_cast<uint8_t>(~kEditComboShowingMessage);
    SetEditText(SettingName());
    // Equal start and end positions set the caret without selecting text.
    const auto end = static_cast<WORD>(GetNameByteLimit());
    SendMessageW(m_controlWindow, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
  }
  // CB_SETCURSEL also replaces the text of the edit field. A new name is not in the list, so the
  // last entry's text would take its place; the next line puts the name back.
  SendMessageW(m_controlWindow, CB_SETCURSEL, static_cast<WPARAM>(EntryOf(SettingName())), 0);
  if (!text.empty()) SetEditText(SettingName());
  message.PostRefresh();
  return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnPageActivate(CMsgInfo& message) {
  m_flags = 0;
  SetItemHeights();
  // The name is cleared before the refresh, so that the box starts without the name of an earlier
  // use.
  SetSettingName(m_dataMgr, WString());
  return CCtrlBase::OnRefresh(message);
}

LRESULT CEditComboBox_Favorite_PS::EditSubclassProc(CMsgInfo& message) {
  {
    // The hot key event sees each message first, and a result other than 0 ends the handling. The
    // block ends the event's life before the message goes on to the previous window procedure.
    CHotKeyEvent_DeleteAction event(message, m_dataMgr, this, m_editWindow, m_dialog);
    if (const LRESULT result = event.Handle()) return result;
  }
  if (m_editSubclass.GetPrevious() == nullptr) return E_FAIL;
  return CallWindowProcW(m_editSubclass.GetPrevious(), m_editWindow, message.message, message.wParam,
                         message.lParam);
}

}  // namespace Qvpf
