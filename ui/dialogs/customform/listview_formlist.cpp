/*
 * Shows the stored custom forms in a three-column report list and turns the selected row into the
 * data manager's custom form keys. Activation makes the columns and ends in a refresh; a refresh
 * collects the forms, drops those that cannot be shown and refills the rows only when the rest
 * differ from m_forms. The code relies on row n of the list standing for m_forms[n], in the refill
 * as in a selection change. "CustomFormListView" holds the choice that a refill selects again, and
 * m_filling keeps the refill's own notifications from being taken for the user's.
 */
#include "ui/dialogs/customform/listview_formlist.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/paper/form.h"
#include "platform/commctrl.h"
#include "platform/winmodule.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/display/msginfo.h"

namespace Qvpf {
namespace {

constexpr UINT kSecondColumnString = 20487;
constexpr UINT kThirdColumnString = 20488;
constexpr UINT kSharedIcon = 20503;
constexpr int kIconSize = 13;
constexpr LPARAM kSharedRow = 1;
constexpr LPARAM kLocalRow = 2;

// LVM_SETITEMTEXTW takes the row from wParam and reads only the column and the text from the item,
// so no mask is set. The control copies the text, which is why the const_cast does no harm.
void SetCell(HWND list, int row, int column, const WString& text) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// "A4 (210 x 297)" has its last "(" at 3 and 14 characters, so 14 - 3 - 2 = 9 characters from
// position 4 give "210 x 297". The final character is dropped whatever it is.
WString FormSizeText(const WString& displayName) {
  const size_t open = displayName.rfind(WCH('('));
  if (open == WString::npos) return displayName;
  // A name that ends in "(" has nothing behind it; without this return the unsigned length below
  // would wrap around.
  if (displayName.size() < open + 2) return {};
  return displayName.substr(open + 1, displayName.size() - open - 2);
}

// CCHFORMNAME counts the closing NUL, so the length must stay strictly below it.
bool IsShowableForm(const FormRecord& form) {
  return !form.formName.empty() && form.formName.size() < CCHFORMNAME && form.width > 0 && form.height > 0;
}

CListView_FormList::CListView_FormList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       int32_t titleStringId)
    : CListView(owner, dataMgr, dialog, name, titleStringId), CKeptFormRegistry(dataMgr) {}

CListView_FormList::~CListView_FormList() {
  if (m_images != nullptr) ImageList_Destroy(m_images);
}

bool CListView_FormList::Initialize(CToolTip*) { return CListView::Initialize(nullptr); }

LRESULT CListView_FormList::OnPageActivate(CMsgInfo& message) {
  CListView::OnPageActivate(message);
  if (m_controlWindow != nullptr) {
    SetWindowLongPtrW(m_controlWindow, GWL_STYLE, GetWindowLongPtrW(m_controlWindow, GWL_STYLE) | LVS_REPORT);
    // A mask of 0 makes the control replace its whole extended style with these two flags.
    SendMessageW(m_controlWindow, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // The headers point into these strings, so the array has to live through the loop. The first
    // column, which carries the icon, has no title.
    const WString titles[] = {WSTR(""), ResourceString(m_dataMgr, kSecondColumnString),
                                     ResourceString(m_dataMgr, kThirdColumnString)};
    for (int column = 0; column < 3; ++column) {
      LVCOLUMNW header{};
      header.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
      header.fmt = LVCFMT_LEFT;
      header.pszText = const_cast<LPWSTR>(titles[column].c_str());
      header.iSubItem = column;
      SendMessageW(m_controlWindow, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&header));
    }
    SizeColumns();
    // A refresh before the activation filled the rows while the list had no
    // columns, and the list view keeps no text for a column it does not
    // have: the names and sizes are written again now that they exist.
    const int rows = static_cast<int>(SendMessageW(m_controlWindow, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows && static_cast<size_t>(row) < m_forms.size(); ++row) WriteRowTexts(row, m_forms[static_cast<size_t>(row)]);
  }
  return OnRefresh(message);
}

LRESULT CListView_FormList::OnRefresh(CMsgInfo&) {
  // A registry that was missing at construction is asked for again here.
  if (m_formRegistry == nullptr) m_formRegistry = GetFormRegistry(m_dataMgr->GetDeviceModelMgr());
  if (m_formRegistry == nullptr) return 0;
  std::vector<FormRecord> collected;
  // A failed collection leaves the rows already shown in place instead of emptying the list.
  if (!m_formRegistry->CollectForms(collected, kFormSelectAll, false)) return 0;
  // Records the registry could not read whole are not shown at all.
  std::erase_if(collected, [](const FormRecord& form) { return !IsShowableForm(form); });
  // The comparison follows the filtering, so a record that is never shown cannot cause a refill.
  // m_forms is replaced first because Fill reads it.
  if (collected != m_forms) {
    m_forms = std::move(collected);
    Fill();
  }
  // Runs even without a refill, since the selection may have changed while the forms did not.
  FixTabStop();
  return 1;
}

void CListView_FormList::Fill() {
  ++m_fills;
  if (m_controlWindow == nullptr) return;
  // The rows' own changes while refilling are not the user's choice.
  m_filling = true;
  SendMessageW(m_controlWindow, LVM_DELETEALLITEMS, 0, 0);
  if (!m_forms.empty()) {
    if (m_images != nullptr) ImageList_Destroy(m_images);
    m_images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 1, 0);
    WString modules;
    if (m_images != nullptr && m_dataMgr->QueryResourceOption("Layout", modules)) {
      if (HMODULE module = m_dataMgr->FindResourceModule(modules, kSharedIcon, RT_GROUP_ICON)) {
        auto icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(kSharedIcon), IMAGE_ICON, kIconSize, kIconSize, 0));
        if (icon != nullptr) {
          // Index -1 appends the icon. The image list keeps its own copy, so the loaded icon is
          // destroyed at once.
          ImageList_ReplaceIcon(m_images, -1, icon);
          DestroyIcon(icon);
        }
      }
    }
    SendMessageW(m_controlWindow, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
  }
  for (size_t row = 0; row < m_forms.size(); ++row) {
    const FormRecord& form = m_forms[row];
    const bool shared = form.formType == kFormTypeCommon;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(row);
    item.pszText = const_cast<LPWSTR>(WSTR(""));
    // The image list holds at most the shared icon, at index 0. Index 1 has no image, so a local
    // form's icon place stays blank.
    item.iImage = shared ? 0 : 1;
    item.lParam = shared ? kSharedRow : kLocalRow;
    // The control answers with the index it gave the row, or -1 on failure; the texts go to that
    // index.
    const auto at = static_cast<int>(SendMessageW(m_controlWindow, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at >= 0) WriteRowTexts(at, form);
  }
  SizeColumns();
  // Must come before m_filling is cleared: otherwise OnItemChanged would take this selection for
  // the user's and first reset "CustomFormListView" to "None".
  SelectCurrent();
  m_filling = false;
}

void CListView_FormList::WriteRowTexts(int row, const FormRecord& form) {
  SetCell(m_controlWindow, row, 1, form.formName);
  SetCell(m_controlWindow, row, 2, FormSizeText(form.displayName));
}

// Looks for the stored option among the rows' option names and selects the first match. An
// unreadable option, "None" or a form no longer listed selects nothing.
void CListView_FormList::SelectCurrent() {
  std::string selected;
  if (FAILED(m_dataMgr->GetOptionString("CustomFormListView", selected)) || selected == "None") return;
  for (size_t row = 0; row < m_forms.size(); ++row) {
    if (m_forms[row].optionName != selected) continue;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_controlWindow, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SetFocus(m_controlWindow);
    return;
  }
}

// An empty list is left out of the Tab order. A list with rows but no selection gets the focus
// mark on row 0 without selecting it, so that no form is chosen for the user.
void CListView_FormList::FixTabStop() {
  if (m_controlWindow == nullptr) return;
  const LONG_PTR style = GetWindowLongPtrW(m_controlWindow, GWL_STYLE);
  if (m_forms.empty()) {
    SetWindowLongPtrW(m_controlWindow, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    return;
  }
  SetWindowLongPtrW(m_controlWindow, GWL_STYLE, style | WS_TABSTOP);
  if (SendMessageW(m_controlWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0) {
    LVITEMW item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendMessageW(m_controlWindow, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// The columns take 10, 50 and 40 percent of the client width. Each share is rounded down: 305
// pixels give 30, 152 and 122, together 304, so the sum never exceeds the width.
void CListView_FormList::SizeColumns() {
  if (m_controlWindow == nullptr) return;
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  const int width = client.right - client.left;
  SendMessageW(m_controlWindow, LVM_SETCOLUMNWIDTH, 0, width / 10);
  SendMessageW(m_controlWindow, LVM_SETCOLUMNWIDTH, 1, width * 5 / 10);
  SendMessageW(m_controlWindow, LVM_SETCOLUMNWIDTH, 2, width * 4 / 10);
}

// The stored choice is reset to "None" before the selection is read, so a list without a selected
// row ends with the keys cleared. The refresh is posted last, after the keys are written.
LRESULT CListView_FormList::OnItemChanged(CMsgInfo& message) {
  if (m_filling) return 1;
  m_dataMgr->SetOptionString("CustomFormListView", "None");
  const LRESULT row =
      m_controlWindow != nullptr ? SendMessageW(m_controlWindow, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)
                                 : -1;
  if (m_controlWindow != nullptr) SetFocus(m_controlWindow);
  if (row >= 0 && static_cast<size_t>(row) < m_forms.size()) SetCustomFormKeys(m_dataMgr, m_forms[static_cast<size_t>(row)]);
  else ClearCustomFormKeys(m_dataMgr);
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
