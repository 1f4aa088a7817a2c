/*
 * Lets the user edit the favorites through one shared cache of entries and its selected index. The
 * list sets the selection, the name and comment boxes change the selected entry, and the buttons
 * move, delete, import or export entries. A posted refresh then makes the adapters compare what
 * they hold with the cache and report a difference. The rule handler works out from the same cache
 * which controls are disabled. An import borrows the printer's live settings to resolve conflicts
 * and puts them back before it changes the entry.
 */
#include "ui/favorites/edit/editsettingcontrols.h"

#include <algorithm>
#include <cwctype>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/feature/descriptionresources.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "platform/commdlg.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/controls/edits/hotkeyevent_deleteaction.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/commsavefiledlg.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/favorites/edit/favoritecommit.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoritefromfile.h"
#include "ui/favorites/favoriteinifileinfo.h"

namespace Qvpf {
namespace {

// The constraint kind returned for a control that may not be used now; the rules below return 0
// when it may.
constexpr int32_t kDisabledKind = 8;
constexpr UINT kFavoritesFolderNameString = 26106;
constexpr UINT kNotThisModelCaption = 4093;
constexpr UINT kNotThisModelText = 4094;

WString StringModule(IDataMgr* dataMgr) {
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  return module;
}

WString DisplayNameOf(IDataMgr* dataMgr, const char* feature) {
  WString name;
  if (!dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  return name;
}

// The one filter of the favorites file dialogs and their folder.
template <class Dialog>
void SetUpFileDialog(Dialog& dialog, IDataMgr* dataMgr, const char* titleFeature) {
  const WString pattern = DisplayNameOf(dataMgr, "FavoriteFileFilter");
  WString type = DisplayNameOf(dataMgr, "FavoriteFileType");
  // Only the first "%s" is replaced: "Favorites (%s)" with the pattern "*.x" becomes "Favorites
  // (*.x)". A text without the placeholder is used unchanged.
  if (const size_t at = type.find(WSTR("%s")); at != WString::npos) type.replace(at, 2, pattern);
  dialog.AddFilter(type, pattern);
  if (IDeviceModelMgr* model = dataMgr->GetDeviceModelMgr(); model != nullptr) {
    DescriptionResources resources(model->GetDeviceDescription(), kFavoritesFolderNameString);
    WString folder;
    GetDefaultDataFolder(resources, folder);
    if (!folder.empty()) dialog.SetInitialDir(folder);
  }
  dialog.SetTitle(DisplayNameOf(dataMgr, titleFeature));
}

// Solutions for these features are left out of the list shown after an import, and alone they do
// not count as a change. Once something else does, they are applied with the rest.
bool IsRoutineSolution(const std::string& feature) {
  return feature == "DocProp" || feature == "PrintPositionBitmap" || feature == "PJLOutputBin" ||
         feature == "OpenAdvancedPaperSelection";
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

int32_t CCstHandler_EditSetting::GetFeatureConstraintKind(const std::string& feature) {
  // With a cache, the rules below replace this result for the features they name; they are not
  // combined with it.
  const int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  if (m_cache == nullptr) return kind;
  const FavoriteEntry* selected = m_cache->GetSelected();
  const int32_t index = m_cache->GetSelectedIndex();
  const auto count = static_cast<int32_t>(m_cache->Entries().size());
  if (feature == "FavoriteNameEdit" || feature == "FavoriteCommentEdit" || feature == "FavoriteDelete" ||
      feature == "OpenFavoriteFileSave")
    return selected == nullptr || m_cache->Store().IsBuiltIn(selected->currentName) ? kDisabledKind : 0;
  if (feature == "OpenFavoriteFileRead") {
    // The number of options is the number of user favorites allowed: with 3 options, 2 user
    // favorites leave the import enabled and 3 disable it. Built-in ones do not count. If the
    // options cannot be read the limit is 0, which disables the import.
    size_t users = 0;
    for (const auto& entry : m_cache->Entries())
      if (!m_cache->Store().IsBuiltIn(entry->currentName)) ++users;
    std::vector<std::string> options;
    if (FAILED(m_dataMgr->GetOptionNames("SelectFavoriteName", options, 0))) options.clear();
    return users >= options.size() ? kDisabledKind : 0;
  }
  if (feature == "FavoriteUp") return index <= 0 ? kDisabledKind : 0;
  // The last entry cannot go down; in an empty list count - 1 is -1, so index 0 is disabled as
  // well.
  if (feature == "FavoriteDown") return index >= count - 1 ? kDisabledKind : 0;
  return kind;
}

// ---------------------------------------------------------------------------
// Buttons

bool CButton_EditSetting::Initialize(CToolTip* toolTip) {
  // An existing adapter means the control was already set up, so a second call changes nothing.
  if (m_adapter != nullptr) return true;
  if (!CCtrlBase::Initialize(toolTip)) return false;
  // The adapter is given a plain pointer to the handler, so the handler is created first and kept
  // in a member.
  m_handler = std::make_unique<CCstHandler_EditSetting>(m_dataMgr->GetCstHandler(), m_dataMgr, m_cache);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  SetDspInfo(CreateDspInfo(m_dataMgr, feature, m_handler.get()));
  return true;
}

void CButton_FavoriteUp::UpdateState() {
  // The focus moves to the next control before the base updates the button: a disabled window that
  // keeps the focus would leave the keyboard without a target.
  if (m_controlWindow != nullptr && GetState() == kDspDisabled && GetFocus() == m_controlWindow)
    SendMessageW(m_dialog, WM_NEXTDLGCTL, 0, 0);
  CButton::UpdateState();
}

// Shared by both buttons, with step -1 for up and 1 for down. Notifications other than a click
// return 0.
LRESULT CButton_FavoriteUp::Move(CMsgInfo& message, int step) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  if (m_cache == nullptr) return 1;
  const int32_t index = m_cache->GetSelectedIndex();
  const FavoriteEntry* selected = m_cache->GetSelected();
  // An entry that shares an earlier entry's name stays until it has a name
  // of its own.
  if (selected == nullptr || m_cache->IndexOf(selected->currentName) != index) {
    SetFocus(m_controlWindow);
    return 1;
  }
  const int32_t target = index + step;
  if (target >= 0 && target < static_cast<int32_t>(m_cache->Entries().size())) {
    // The selection follows the moved entry: from index 2 with step -1, entries 2 and 1 change
    // places and 1 becomes selected. A target outside the list leaves both as they were.
    m_cache->Swap(index, target);
    m_cache->SetSelectedIndex(target);
  }
  message.PostRefresh();
  return 1;
}

LRESULT CButton_FavoriteUp::OnCommand(CMsgInfo& message) { return Move(message, -1); }
LRESULT CButton_FavoriteDown::OnCommand(CMsgInfo& message) { return Move(message, 1); }

LRESULT CButton_FavoriteDelete::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  const FavoriteEntry* selected = m_cache != nullptr ? m_cache->GetSelected() : nullptr;
  // The entry goes only when the question is answered with OK; the refresh is posted whatever the
  // answer.
  if (selected != nullptr &&
      CCstMessage_36(m_dataMgr, StringModule(m_dataMgr), m_dialog, "FavoriteCurrentSelName")
              .ShowWithArgs(selected->currentName) == IDOK)
    m_cache->DeleteCurrent();
  message.PostRefresh();
  return 1;
}

WString CButton_FavoriteFileRead::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

LRESULT CButton_FavoriteFileRead::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  // False means that the import already posted its refresh and put the focus in the name box.
  if (ImportFile(message)) message.PostRefresh();
  return 1;
}

bool CButton_FavoriteFileRead::ImportFile(CMsgInfo& message) {
  if (m_cache == nullptr) return true;
  // The loop repeats only after a refused file; cancelling, a new name and a clashing name each
  // leave it.
  for (;;) {
    CCommOpenFileDlg dialog(m_controlWindow, m_dataMgr);
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    SetUpFileDialog(dialog, m_dataMgr, "FavoriteFileReadTitle");
    WString folder, fileName;
    if (!dialog.Show(folder, fileName)) return true;
    CFavoriteINIFileInfo file(folder + fileName, m_dataMgr);
    // A new entry for each attempt keeps values read from a refused file out of the next one.
    auto entry = std::make_unique<FavoriteEntry>();
    // A file of another model, or one that does not read whole, is
    // refused and the dialog offered again.
    if (!file.IsFileForThisModel() || !file.ReadFavoriteFile(*entry)) {
      const WString none;
      CCstMessage_10(m_dataMgr, StringModule(m_dataMgr), m_dialog, none, MB_OK | MB_ICONEXCLAMATION)
          .ShowWithArgs(kNotThisModelCaption, kNotThisModelText);
      continue;
    }
    entry->fromFile = true;
    // The name is copied because the entry is moved into the cache before the clash message needs
    // it.
    const WString name = entry->currentName;
    if (!m_cache->Contains(name)) {
      // The entry is corrected while this function still owns it; after the move the pointer is
      // empty.
      ReconcileImportedFavorite(*entry);
      m_cache->Append(std::move(entry));
      return true;
    }
    // A clash: the entry comes in selected and the user renames it.
    m_cache->Append(std::move(entry));
    message.PostRefresh();
    CCstMessage_57(m_dataMgr, StringModule(m_dataMgr), m_dialog, "Favorites", name).Show();
    WString module;
    UINT id = 0;
    if (m_dataMgr->GetResource("EDT_D048_FavoriteNameEdit", "Resource", module, id))
      if (HWND box = GetDlgItem(m_dialog, static_cast<int>(id))) SetFocus(box);
    return false;
  }
}

// Tries the imported favorite on the printer's live settings. Its values are set, the rules are
// asked for their solutions, and the old values are restored before any message appears. The
// solutions are then written into the entry alone. Between the first write and the restore there
// must be no early return, or the printer would keep the favorite's settings.
void CButton_FavoriteFileRead::ReconcileImportedFavorite(FavoriteEntry& entry) {
  CUICmd_Favorite& store = m_cache->Store();
  std::vector<std::string> features = store.GetStoredFeatureKeys();
  // Header and footer features are not tried on the live settings; CheckHeaderFooterValues handles
  // them further down.
  store.RemoveHeaderFooterFeatures(features);
  bool locked = false;
  std::vector<std::pair<std::string, std::string>> remembered;
  for (const std::string& feature : features) {
    const auto held = entry.values.find(feature);
    // A feature the entry does not hold stands for its default, so the trial also resets settings
    // that the favorite leaves alone.
    const WString target = held != entry.values.end() ? held->second : store.GetDefaultValue(feature);
    if (!IsChangeAllowedByCustomization(m_dataMgr, feature, WideToUtf8(target))) {
      // A forbidden feature is only noted here; the loop goes on so that the report comes after
      // the restore.
      locked = true;
      continue;
    }
    std::string current;
    // A setting that cannot be read could not be put back either, so it is not touched.
    if (m_dataMgr->GetOptionString(feature, current) < 0) continue;
    if (current == WideToUtf8(target)) continue;
    // The old value is recorded before the write, and only for features that really change; the
    // restore walks this list backwards.
    remembered.emplace_back(feature, current);
    m_dataMgr->SetOptionWide(feature, target);
  }
  CFinalSolutionsInfo resolved;
  m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "DocProp", "OPEN", resolved);
  std::vector<ConstraintSolution> solutions = resolved.GetSolutions();
  CFavoriteFromFile source(&entry);
  CFinalSolutionsInfo headerFooter;
  std::vector<std::string> removals;
  bool changed = false;
  store.CheckHeaderFooterValues(source, headerFooter, removals, changed);
  for (const ConstraintSolution& s : headerFooter.GetSolutions()) solutions.push_back(s);
  // The printer's settings are as they were.
  for (auto it = remembered.rbegin(); it != remembered.rend(); ++it) m_dataMgr->SetOptionString(it->first, it->second);

  // This filtered copy serves the message and the decision whether anything changed; the full list
  // is what corrects the entry.
  std::vector<ConstraintSolution> listed;
  for (const ConstraintSolution& s : solutions)
    if (!IsRoutineSolution(s.feature)) listed.push_back(s);
  if (!listed.empty()) changed = true;
  const WString module = StringModule(m_dataMgr);
  // When customization forbids one of the values, the user is told and the entry keeps its values
  // as read, without any of the solutions.
  if (locked) {
    CCstMessage_112(m_dataMgr, module, m_dialog).Show();
    return;
  }
  if (!changed) return;
  CCstMessage_61(m_dataMgr, module, m_dialog, "Favorites", entry.currentName).ShowList(listed);
  // Removals come before the solutions, so a solution for a removed feature finds nothing held and
  // is added as a new value.
  for (const std::string& feature : removals) entry.values.erase(feature);
  for (const ConstraintSolution& s : solutions) {
    const WString option = Utf8ToWide(s.option);
    // Erasing first tells whether the entry held the feature. If it held "2" and the solution is
    // "1", the entry gets "1", or nothing when "1" is the default. A feature it did not hold is
    // added, except "DocProp", which is only replaced.
    const bool held = entry.values.erase(s.feature) != 0;
    if (held) {
      if (!store.IsDefaultValue(s.feature, option)) entry.values[s.feature] = option;
    } else if (s.feature != "DocProp") {
      entry.values[s.feature] = option;
    }
  }
}

WString CButton_OpenFavoriteFileSave::GetTitleText() {
  SetTitleStringId(kOpeningSuffixString);
  return CCtrlBase::GetTitleText();
}

LRESULT CButton_OpenFavoriteFileSave::OnCommand(CMsgInfo& message) {
  if (HIWORD(message.wParam) != BN_CLICKED) return 0;
  ExportFile(message);
  message.PostRefresh();
  return 1;
}

void CButton_OpenFavoriteFileSave::ExportFile(CMsgInfo&) {
  if (m_cache == nullptr || m_cache->GetSelected() == nullptr) return;
  WString name;
  if (m_dataMgr->GetOptionWide("FavoriteNameEdit", name) < 0) name.clear();
  for (;;) {
    CCommSaveFileDlg dialog(m_controlWindow, m_dataMgr);
    dialog.SetFlags(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    SetUpFileDialog(dialog, m_dataMgr, "FavoriteFileSaveTitle");
    dialog.SetFileName(MakeFavoriteFileName(name));
    WString folder, fileName;
    if (!dialog.Show(folder, fileName)) return;
    // The extension is added before the length is tested, so the test sees the final path.
    // MAX_PATH is 260 and includes the terminator: 259 characters pass, 260 do not.
    const WString path = folder + WithFavoriteFileExtension(fileName);
    // A path the platform cannot take is not cut to one it can: the user
    // chooses again.
    if (path.size() >= MAX_PATH) continue;
    FavoriteEntry entry;
    // When the values cannot be collected, the export ends before a file is written.
    if (!m_cache->CollectValues(entry.values)) return;
    entry.comment = m_cache->GetSelected()->comment;
    entry.loadedName = entry.currentName = name;
    CFavoriteINIFileInfo(path, m_dataMgr).WriteFavoriteFile(entry);
    return;
  }
}

// ---------------------------------------------------------------------------
// List

bool CDspInfo_SelectFavoriteList::SetFeature(const std::string& feature) {
  // The base leaves the options of a feature without option updates as
  // they are; the entries change with every import, delete, rename and
  // move, and a change must reach the list as a new binding, or its rows
  // stay as they were.
  const bool bound = CDspInfo_Select::SetFeature(feature);
  // The rebuild has its own statement because it must run even when the base reports a new
  // binding; within the || it would be skipped.
  const bool rebuilt = RebuildOptions();
  return bound || rebuilt;
}

bool CDspInfo_SelectFavoriteList::CollectOptions(std::vector<OptionEntry>& options) {
  if (m_cache == nullptr) return false;
  for (const auto& entry : m_cache->Entries()) options.push_back({std::string(), entry->currentName, kDspNormal});
  return true;
}

void CDspInfo_SelectFavoriteList::FillOptions() {
  ClearOptions();
  RebuildOptions();
}

bool CDspInfo_SelectFavoriteList::UpdateOptionStates() {
  if (m_cache == nullptr) return false;
  const auto& entries = m_cache->Entries();
  // Names are compared position by position, so a move counts as a change: A, B against B, A
  // rebuilds the list although its size is the same.
  bool same = entries.size() == m_options.size();
  for (size_t i = 0; same && i < entries.size(); ++i) same = entries[i]->currentName == m_options[i].displayName;
  if (same) return false;
  FillOptions();
  return true;
}

bool CDspInfo_SelectFavoriteList::ReadValue() {
  if (m_cache == nullptr) return false;
  int32_t index = m_cache->GetSelectedIndex();
  // The list may be shorter than the cache's selection expects; an index outside it falls back to
  // 0, as does an empty list.
  if (index < 0 || static_cast<size_t>(index) >= m_options.size()) index = 0;
  if (static_cast<unsigned>(index) == m_current) return false;
  m_current = static_cast<unsigned>(index);
  return true;
}

bool CListBox_FavoriteList::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  SetDspInfo(std::make_unique<CDspInfo_SelectFavoriteList>(m_dataMgr, m_cache));
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

LRESULT CListBox_FavoriteList::OnSelChange(CMsgInfo& message) {
  // LB_GETCURSEL returns a negative value when no line is selected, and the cache's selection then
  // stays.
  const LRESULT line = SendMessageW(m_controlWindow, LB_GETCURSEL, 0, 0);
  // The entries are no options of a feature: the line only selects one.
  if (line >= 0 && m_cache != nullptr && static_cast<size_t>(line) < m_cache->Entries().size()) {
    if (m_adapter != nullptr) m_adapter->SetCurrentIndex(static_cast<unsigned>(line));
    // The cache's index is the one that ReadValue, the boxes and the buttons go by.
    m_cache->SetSelectedIndex(static_cast<int32_t>(line));
  }
  message.PostRefresh();
  return 1;
}

void CListBox_FavoriteList::DrawItemIcon(DRAWITEMSTRUCT& item) {
  // An empty list box can ask for drawing with item -1, which is a huge number as an unsigned
  // value and is rejected here.
  if (m_cache == nullptr || item.itemID >= m_cache->Entries().size()) return;
  const WString& name = m_cache->Entries()[item.itemID]->currentName;
  DrawFavoriteIcon(m_dataMgr, FavoriteIconId(m_dataMgr, m_cache->Store(), name), item.hDC, item.rcItem.left - 2,
                   item.rcItem.top - 2);
}

void CListBox_FavoriteList::DrawItemText(DRAWITEMSTRUCT& item) {
  if (m_adapter == nullptr) return;
  SetBkMode(item.hDC, TRANSPARENT);
  const WString text = m_adapter->GetOptionDisplayName(item.itemID);
  RECT rect = item.rcItem;
  // The text starts one pixel past the small icon's width: 17 for a width of 16.
  rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
  // DT_NOPREFIX shows an ampersand in a favorite's name as it is, not as an underline.
  DrawTextW(item.hDC, text.c_str(), -1, &rect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

// ---------------------------------------------------------------------------
// Name and comment

bool CDspInfo_FavoriteNameEdit::ReadValue() {
  const FavoriteEntry* selected = m_cache != nullptr ? m_cache->GetSelected() : nullptr;
  const WString name = selected != nullptr ? selected->currentName : WString();
  // The option is written on each read, even when the box's text is unchanged, so it keeps up with
  // the selection; without a selection it becomes empty.
  m_dataMgr->SetOptionWide(GetFeatureName(), name);
  if (m_value == name) return false;
  m_value = name;
  return true;
}

bool CDspInfo_FavoriteCommentEdit::ReadValue() {
  const FavoriteEntry* selected = m_cache != nullptr ? m_cache->GetSelected() : nullptr;
  const WString comment = selected != nullptr ? selected->comment : WString();
  if (m_value == comment) return false;
  m_value = comment;
  return true;
}

bool CDspInfo_FavoriteCommentEdit::WriteValue() {
  const bool written = CDspInfo_Text::WriteValue();
  // The entry takes the comment whether or not the base write succeeded; the result returned is
  // the base's alone.
  if (FavoriteEntry* selected = m_cache != nullptr ? m_cache->GetSelected() : nullptr) selected->comment = m_value;
  return written;
}

bool CEditBox_FavoriteText::InstallAdapter(std::unique_ptr<CDspInfo> adapter, CToolTip* toolTip) {
  SetDspInfo(std::move(adapter));
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    UpdateState();
    return false;
  }
  return true;
}

LRESULT CEditBox_FavoriteText::OnUpdate(CMsgInfo&) {
  WString text = GetText();
  const size_t before = text.size();
  TruncateToLimit(text);
  // The text is set only after a real cut, because setting it on each keystroke would disturb the
  // caret. After a cut the caret goes to the end.
  if (text.size() != before) {
    SetText(text);
    SendMessageW(m_controlWindow, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
  }
  return 1;
}

LRESULT CEditBox_FavoriteText::SubclassProc(CMsgInfo& message) {
  CHotKeyEvent_DeleteAction event(message, m_dataMgr, this, m_controlWindow, m_dialog);
  // The hot key handler sees each message first, and one it handles does not reach the edit
  // control.
  if (event.Handle() != 0) return 0;
  const WNDPROC previous = m_subclass.GetPrevious();
  if (previous == nullptr) return static_cast<LRESULT>(E_FAIL);
  return CallWindowProcW(previous, m_controlWindow, message.message, message.wParam, message.lParam);
}

bool CEditBox_SettingName::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  // The handler has to exist before the adapter that receives its pointer.
  m_handler = std::make_unique<CCstHandler_EditSetting>(m_dataMgr->GetCstHandler(), m_dataMgr, m_cache);
  return InstallAdapter(std::make_unique<CDspInfo_FavoriteNameEdit>(m_dataMgr, m_handler.get(), m_cache), toolTip);
}

bool CEditBox_SettingName::IsInRange(const WString& text) {
  // all_of is true for an empty text, so that case is excluded here and left to the base's range
  // check.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](WCHAR c) { return std::iswspace(c) != 0; }))
    return false;
  return CEditBoxMBCS::IsInRange(text);
}

// Returns the number of the message to show, or 0 for a usable name. The cache must not be null;
// both callers check it.
int CEditBox_SettingName::Check(const WString& text) {
  if (!IsInRange(text)) return 24;
  // An unchanged name finds its own entry and passes. With A, B, B and the last selected, B is
  // found at 1 and not at 2, so 57 is returned until that entry is renamed.
  if (m_cache->Contains(text) && m_cache->IndexOf(text) != m_cache->GetSelectedIndex()) return 57;
  return 0;
}

void CEditBox_SettingName::Report(int check, const WString& text) {
  // The flag covers the message and the return of the focus, since both move the focus while the
  // error is being handled.
  m_errorShown = true;
  if (check == 24) {
    // A name out of range is replaced by the entry's last good one; a clashing name stays in the
    // box for the user to alter.
    if (const FavoriteEntry* selected = m_cache->GetSelected()) SetText(selected->currentName);
    ShowRangeError();
  } else {
    CCstMessage_57(m_dataMgr, MessageModule(), m_dialog, "Favorites", text).Show();
  }
  SetFocus(m_controlWindow);
  m_errorShown = false;
}

LRESULT CEditBox_SettingName::OnKillFocus(CMsgInfo& message) {
  if (m_cache == nullptr || !ShouldCommit(&message)) return 1;
  FavoriteEntry* selected = m_cache->GetSelected();
  if (selected == nullptr) return 1;
  const WString text = GetText();
  if (const int check = Check(text); check != 0) {
    Report(check, text);
    return 1;
  }
  if (text != selected->currentName) {
    // Only the cached entry is renamed; the refresh lets the list notice that its row differs.
    selected->currentName = text;
    message.PostRefresh();
  }
  return 1;
}

bool CEditBox_SettingName::Validate() {
  // A box that is not in its normal state has nothing to check and passes.
  if (m_adapter == nullptr || m_cache == nullptr || m_adapter->GetState() != kDspNormal) return true;
  FavoriteEntry* selected = m_cache->GetSelected();
  if (selected == nullptr) return true;
  const WString text = GetText();
  if (const int check = Check(text); check != 0) {
    Report(check, text);
    return false;
  }
  // OK can come while the box still has the focus, so the name is stored here too.
  selected->currentName = text;
  return true;
}

bool CEditBox_CommentEdit::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  m_handler = std::make_unique<CCstHandler_EditSetting>(m_dataMgr->GetCstHandler(), m_dataMgr, m_cache);
  return InstallAdapter(std::make_unique<CDspInfo_FavoriteCommentEdit>(m_dataMgr, m_handler.get(), m_cache),
                        toolTip);
}

// Used both on leaving the box and on OK, where false keeps the dialog open. Both callers make
// sure that the cache and the adapter exist.
bool CEditBox_CommentEdit::Commit() {
  FavoriteEntry* selected = m_cache->GetSelected();
  if (selected == nullptr) return true;
  const WString text = GetText();
  if (!IsInRange(text)) {
    m_errorShown = true;
    ShowRangeError();
    SetText(selected->comment);
    SetFocus(m_controlWindow);
    m_errorShown = false;
    return false;
  }
  // The adapter needs the text first, because WriteValue copies its value into the selected
  // entry's comment.
  m_adapter->SetText(text);
  m_adapter->WriteValue();
  return true;
}

LRESULT CEditBox_CommentEdit::OnKillFocus(CMsgInfo& message) {
  if (m_cache != nullptr && m_adapter != nullptr && ShouldCommit(&message)) Commit();
  return 1;
}

bool CEditBox_CommentEdit::Validate() {
  if (m_adapter == nullptr || m_cache == nullptr || m_adapter->GetState() != kDspNormal) return true;
  return Commit();
}

}  // namespace Qvpf
