/*
 * Lets the user pick a file to open and returns its folder and name separately. The setters only
 * store title, start folder, flags and filters, so they must be called before Show, which picks
 * the item-based or the classic dialog by Windows version. Both ways run the start folder through
 * PrepareFolder, show the dialog and split the chosen path; the caller's strings are written only
 * after that split succeeds.
 */
#include "ui/display/filedlg/commopenfiledlg.h"

#include <algorithm>
#include <cstring>

#include "framework/paper/paperinfo.h"
#include "framework/util/osversion.h"

namespace Qvpf {
namespace {

// Every run of two or more slashes or backslashes as one backslash; the
// two backslashes that begin a UNC path stay, so that it still names its
// server.
WString OneBackslashPerRun(const WString& path) {
  // For example, C:\/a//b/c becomes C:\a\b/c: the mixed pair and the double slash each turn into
  // one backslash, while the lone slash stays.
  WString out;
  size_t at = 0;
  // Only exactly two leading backslashes count as a UNC start; with a third separator the loop
  // begins at index 0 and the whole run shrinks to one.
  if (path.rfind(WSTR("\\\\"), 0) == 0 && path.size() > 2 && path[2] != WCH('\\') && path[2] != WCH('/')) {
    out = WSTR("\\\\");
    at = 2;
  }
  bool inRun = false;
  for (; at < path.size(); ++at) {
    const WCHAR c = path[at];
    const bool slash = c == WCH('\\') || c == WCH('/');
    if (slash && inRun) continue;
    if (slash) {
      // A run of one keeps its character; a longer one becomes a backslash.
      const bool longer = at + 1 < path.size() && (path[at + 1] == WCH('\\') || path[at + 1] == WCH('/'));
      out += longer ? WCH('\\') : c;
    } else {
      out += c;
    }
    inRun = slash;
  }
  return out;
}

}  // namespace

CCommOpenFileDlg::CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr) : m_owner(owner), m_dataMgr(dataMgr) {}

CCommOpenFileDlg::~CCommOpenFileDlg() = default;

void CCommOpenFileDlg::SetTitle(const WString& title) { m_title = title; }

void CCommOpenFileDlg::SetInitialDir(const WString& folder) { m_initialDir = folder; }

void CCommOpenFileDlg::SetFlags(DWORD flags) { m_flags = flags; }

void CCommOpenFileDlg::AddFilter(const WString& name, const WString& pattern) {
  m_filters.push_back({name, pattern});
}

bool CCommOpenFileDlg::Show(WString& folder, WString& fileName) {
  return IsVistaOrLater() ? ShowModern(folder, fileName) : ShowClassic(folder, fileName);
}

// The callers here ignore the answer and go on with the folder as it comes back. They pass a copy,
// so m_initialDir keeps what SetInitialDir stored.
bool CCommOpenFileDlg::PrepareFolder(WString& folder) {
  if (PathIsDirectoryW(folder.c_str())) return true;
  if (!m_createFolder) {
    folder = CurrentDirectory();
    return false;
  }
  if (!CreateFolderPath(folder)) GetPersonalFolder(folder);
  return false;
}

// The structure holds raw pointers into `buffers`, which must therefore stay alive and in place
// until GetOpenFileNameW has returned.
void CCommOpenFileDlg::FillOpenFileName(OpenFileNameBuffers& buffers) {
  OPENFILENAMEW& ofn = buffers.ofn;
  ofn = OPENFILENAMEW{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = m_owner;
  ofn.nFilterIndex = 1;
  ofn.Flags = m_flags;
  // The classic dialog reads this buffer as the name to propose, so it must hold an empty string
  // before the call.
  buffers.file[0] = 0;
  ofn.lpstrFile = buffers.file;
  ofn.nMaxFile = static_cast<DWORD>(kFileDialogChars);
  buffers.fileTitle[0] = 0;
  ofn.lpstrFileTitle = buffers.fileTitle;
  ofn.nMaxFileTitle = static_cast<DWORD>(kFileDialogChars);
  // A caption longer than its buffer is shortened; it names nothing.
  const size_t titleLength = std::min(m_title.size(), kFileDialogChars - 1);
  std::memcpy(buffers.title, m_title.c_str(), titleLength * sizeof(WCHAR));
  buffers.title[titleLength] = 0;
  ofn.lpstrTitle = buffers.title;
  buffers.initialDir = m_initialDir;
  PrepareFolder(buffers.initialDir);
  // Taken only after PrepareFolder, which may replace the text and with it the pointer.
  ofn.lpstrInitialDir = buffers.initialDir.c_str();
  WriteFilterBlock(m_filters, buffers.filter);
  ofn.lpstrFilter = buffers.filter;
}

bool CCommOpenFileDlg::ShowClassic(WString& folder, WString& fileName) {
  OpenFileNameBuffers buffers;
  FillOpenFileName(buffers);
  if (!GetOpenFileNameW(&buffers.ofn)) return false;
  WString chosenFolder, chosenName;
  if (!SplitChosenPath(buffers.file, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = buffers.fileTitle;
  return true;
}

bool CCommOpenFileDlg::ShowModern(WString& folder, WString& fileName) {
  ComRef<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.PutVoid())) ||
      !dialog)
    return false;
  if (!SetupFileDialog(dialog.Get())) return false;
  WString path;
  if (!ShowAndGetPath(dialog.Get(), m_owner, path)) return false;
  WString chosenFolder, chosenName;
  if (!SplitChosenPath(path, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = chosenName;
  // PrepareFolder and SetupFileDialog fall back on the current directory, so a later dialog
  // without a usable folder opens where this file was chosen.
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
  return true;
}

bool CCommOpenFileDlg::SetupFileDialog(IFileDialog* dialog) {
  const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.empty() ? nullptr : specs.data());

  WString folder = m_initialDir;
  PrepareFolder(folder);
  const WString cwd = CurrentDirectory();
  if (folder.find(WCH(':')) == WString::npos) {
    // A relative folder is taken in the current directory.
    if (folder == WSTR("/")) folder = WSTR("\\");
    WCHAR combined[MAX_PATH] = {};
    // With the current directory D:\Jobs, the folder forms becomes D:\Jobs\forms. A UNC path has
    // no colon and comes through here too, but being fully qualified it is not joined to the
    // current directory.
    if (PathCombineW(combined, cwd.c_str(), folder.c_str()) != nullptr) folder = combined;
    folder = OneBackslashPerRun(folder);
    if (!PathIsDirectoryW(folder.c_str())) folder = cwd;
  }

  ComRef<IShellItem> item;
  {
    const ShellItemMaker maker;
    if (!maker.Available()) return false;
    // A folder the shell cannot parse falls back to the current directory.
    if (!maker.Make(folder, item) && !maker.Make(cwd, item)) return false;
  }
  // The dialog opens in this folder, not merely by default.
  const HRESULT set = dialog->SetFolder(item.Get());
  item.Reset();
  if (FAILED(set)) return false;
  dialog->SetTitle(m_title.c_str());
  dialog->SetOptions(m_flags);
  return true;
}

}  // namespace Qvpf
