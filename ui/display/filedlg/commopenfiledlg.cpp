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
std::u16string OneBackslashPerRun(const std::u16string& path) {
  std::u16string out;
  size_t at = 0;
  if (path.rfind(u"\\\\", 0) == 0 && path.size() > 2 && path[2] != u'\\' && path[2] != u'/') {
    out = u"\\\\";
    at = 2;
  }
  bool inRun = false;
  for (; at < path.size(); ++at) {
    const char16_t c = path[at];
    const bool slash = c == u'\\' || c == u'/';
    if (slash && inRun) continue;
    if (slash) {
      // A run of one keeps its character; a longer one becomes a backslash.
      const bool longer = at + 1 < path.size() && (path[at + 1] == u'\\' || path[at + 1] == u'/');
      out += longer ? u'\\' : c;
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

void CCommOpenFileDlg::SetTitle(const std::u16string& title) { m_title = title; }

void CCommOpenFileDlg::SetInitialDir(const std::u16string& folder) { m_initialDir = folder; }

void CCommOpenFileDlg::SetFlags(DWORD flags) { m_flags = flags; }

void CCommOpenFileDlg::AddFilter(const std::u16string& name, const std::u16string& pattern) {
  m_filters.push_back({name, pattern});
}

bool CCommOpenFileDlg::Show(std::u16string& folder, std::u16string& fileName) {
  return IsVistaOrLater() ? ShowModern(folder, fileName) : ShowClassic(folder, fileName);
}

bool CCommOpenFileDlg::PrepareFolder(std::u16string& folder) {
  if (PathIsDirectoryW(folder.c_str())) return true;
  if (!m_createFolder) {
    folder = CurrentDirectory();
    return false;
  }
  if (!CreateFolderPath(folder)) GetPersonalFolder(folder);
  return false;
}

void CCommOpenFileDlg::FillOpenFileName(OpenFileNameBuffers& buffers) {
  OPENFILENAMEW& ofn = buffers.ofn;
  ofn = OPENFILENAMEW{};
  ofn.lStructSize = sizeof(OPENFILENAMEW);
  ofn.hwndOwner = m_owner;
  ofn.nFilterIndex = 1;
  ofn.Flags = m_flags;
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
  ofn.lpstrInitialDir = buffers.initialDir.c_str();
  WriteFilterBlock(m_filters, buffers.filter);
  ofn.lpstrFilter = buffers.filter;
}

bool CCommOpenFileDlg::ShowClassic(std::u16string& folder, std::u16string& fileName) {
  OpenFileNameBuffers buffers;
  FillOpenFileName(buffers);
  if (!GetOpenFileNameW(&buffers.ofn)) return false;
  std::u16string chosenFolder, chosenName;
  if (!SplitChosenPath(buffers.file, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = buffers.fileTitle;
  return true;
}

bool CCommOpenFileDlg::ShowModern(std::u16string& folder, std::u16string& fileName) {
  ComRef<IFileDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.PutVoid())) ||
      !dialog)
    return false;
  if (!SetupFileDialog(dialog.Get())) return false;
  std::u16string path;
  if (!ShowAndGetPath(dialog.Get(), m_owner, path)) return false;
  std::u16string chosenFolder, chosenName;
  if (!SplitChosenPath(path, chosenFolder, chosenName)) return false;
  folder = chosenFolder;
  fileName = chosenName;
  if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
  return true;
}

bool CCommOpenFileDlg::SetupFileDialog(IFileDialog* dialog) {
  const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.empty() ? nullptr : specs.data());

  std::u16string folder = m_initialDir;
  PrepareFolder(folder);
  const std::u16string cwd = CurrentDirectory();
  if (folder.find(u':') == std::u16string::npos) {
    // A relative folder is taken in the current directory.
    if (folder == u"/") folder = u"\\";
    WCHAR combined[MAX_PATH] = {};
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
