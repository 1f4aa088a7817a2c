/*
 * Asks the user where to save a file and returns the chosen folder and name; it writes no file
 * itself. Show passes the stored title, proposed name, start folder and filters to the item-based
 * dialog from Vista on, or to the classic one before. Either way the start folder is prepared
 * first, and the chosen path is split before the caller's strings are touched.
 */
#include "ui/display/filedlg/commsavefiledlg.h"

#include <cstring>

#include "framework/paper/paperinfo.h"
#include "framework/util/osversion.h"

namespace Qvpf {

CCommSaveFileDlg::CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr) : m_owner(owner), m_dataMgr(dataMgr) {}

CCommSaveFileDlg::~CCommSaveFileDlg() = default;

void CCommSaveFileDlg::SetTitle(const WString& title) { m_title = title; }

void CCommSaveFileDlg::SetFileName(const WString& name) { m_fileName = name; }

void CCommSaveFileDlg::SetInitialDir(const WString& folder) { m_initialDir = folder; }

void CCommSaveFileDlg::SetFlags(DWORD flags) { m_flags = flags; }

void CCommSaveFileDlg::AddFilter(const WString& name, const WString& pattern) {
  m_filters.push_back({name, pattern});
}

bool CCommSaveFileDlg::Show(WString& folder, WString& fileName) {
  return IsVistaOrLater() ? ShowModern(folder, fileName) : ShowClassic(folder, fileName);
}

// A missing folder is created before the dialog appears, so it stays even if the user then
// cancels. When creation fails, the user's documents folder is asked for instead. The answer is
// true on every path, so callers go by the folder alone.
bool CCommSaveFileDlg::PrepareFolder(WString& folder) {
  if (PathIsDirectoryW(folder.c_str())) return true;
  if (!CreateFolderPath(folder)) GetPersonalFolder(folder);
  return true;
}

bool CCommSaveFileDlg::ShowClassic(WString& folder, WString& fileName) {
  // Starts as an empty string, which is what the dialog gets when the proposed name is left out.
  // The longest name taken has kFileDialogChars - 1 characters, as the terminator is copied too.
  WCHAR file[kFileDialogChars] = {};
  WCHAR fileTitle[kFileDialogChars] = {};
  WCHAR filter[kFileDialogChars] = {};
  // A proposed name that does not fit the buffer is not proposed: a cut
  // one would save under another name.
  if (m_fileName.size() < kFileDialogChars)
    std::memcpy(file, m_fileName.c_str(), (m_fileName.size() + 1) * sizeof(WCHAR));
  // A copy, because PrepareFolder may rewrite it and m_initialDir has to keep its value for
  // another Show.
  WString initialDir = m_initialDir;
  PrepareFolder(initialDir);
  WriteFilterBlock(m_filters, filter);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = m_owner;
  ofn.Flags = m_flags;
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(kFileDialogChars);
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = static_cast<DWORD>(kFileDialogChars);
  ofn.lpstrInitialDir = initialDir.c_str();
  ofn.lpstrTitle = m_title.c_str();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  if (!GetSaveFileNameW(&ofn)) {
    // Cancelled or failed alike for the callers; the code is not passed on.
    CommDlgExtendedError();
    return false;
  }
  WString chosenFolder, chosenName;
  if (!SplitChosenPath(file, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = fileTitle;
  return true;
}

bool CCommSaveFileDlg::ShowModern(WString& folder, WString& fileName) {
  ComRef<IFileSaveDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                              dialog.PutVoid())) ||
      !dialog)
    return false;
  const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.empty() ? nullptr : specs.data());

  WString initialDir = m_initialDir;
  PrepareFolder(initialDir);
  ComRef<IShellItem> item;
  {
    const ShellItemMaker maker;
    // No second folder is tried: without a shell item for the prepared one, the dialog is not
    // shown.
    if (!maker.Make(initialDir, item)) return false;
  }
  const HRESULT set = dialog->SetFolder(item.Get());
  item.Reset();
  if (FAILED(set)) return false;
  dialog->SetTitle(m_title.c_str());
  if (!m_fileName.empty()) dialog->SetFileName(m_fileName.c_str());

  WString path;
  if (!ShowAndGetPath(dialog.Get(), m_owner, path)) return false;
  WString chosenFolder, chosenName;
  if (!SplitChosenPath(path, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = chosenName;
  return true;
}

}  // namespace Qvpf
