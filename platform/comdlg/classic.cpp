// GetOpenFileNameW and GetSaveFileNameW: the classic dialogs over the
// input driver's answer, with the platform's checks of the structure and
// its buffers and CommDlgExtendedError (the choosers' too).
#include <cstring>

#include "platform/comdlg/comdlg_internal.h"
#include "platform/winfile.h"

namespace qvplat::comdlg {
namespace {

// Each thread has its own value, so a failed dialog on one thread never changes what
// CommDlgExtendedError answers on another.
thread_local DWORD t_extendedError = 0;

// Stores the code and returns FALSE in one step, so each early exit of RunClassic leaves an error
// value that matches its result.
BOOL Fail(DWORD error) {
  t_extendedError = error;
  return FALSE;
}

// The text of a buffer of `size` characters, up to its first NUL.
std::u16string BoundedText(LPCWSTR buffer, DWORD size) {
  if (buffer == nullptr) return {};
  DWORD length = 0;
  while (length < size && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

// The pairs of a filter list: name, pattern, ..., an empty name.
std::vector<std::pair<std::u16string, std::u16string>> FilterPairs(LPCWSTR list) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  if (list == nullptr) return pairs;
  // An empty name is the only stop, so the caller's list must end with a second NUL:
  // "Text\0*.txt\0\0" gives the single pair Text and *.txt.
  while (*list != 0) {
    std::u16string name(list);
    list += name.size() + 1;
    std::u16string pattern(list);
    list += pattern.size() + 1;
    pairs.emplace_back(std::move(name), std::move(pattern));
  }
  return pairs;
}

BOOL RunClassic(LPOPENFILENAMEW ofn, bool save) {
  // Cleared first, so a success does not leave the code of an earlier call behind.
  t_extendedError = 0;
  if (ofn == nullptr) return Fail(CDERR_INITIALIZATION);
  // Both structure sizes pass, so a field beyond the shorter one must not be touched here without
  // looking at lStructSize.
  if (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)
    return Fail(CDERR_STRUCTSIZE);
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  if (ofn->hwndOwner != nullptr && !IsWindow(ofn->hwndOwner)) return Fail(CDERR_DIALOGFAILURE);

  FileDialogRequest request;
  request.owner = ofn->hwndOwner;
  request.fileMustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
  request.pathMustExist = (ofn->Flags & OFN_PATHMUSTEXIST) != 0;
  request.overwritePrompt = save && (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;
  // A reference into request, so it must not be used once request is moved into RunFileDialog.
  test::FileDialogRecord& record = request.record;
  record.save = save;
  record.title = OptionalText(ofn->lpstrTitle);
  record.filters = FilterPairs(ofn->lpstrFilter);
  record.folder = OptionalText(ofn->lpstrInitialDir);
  if (record.folder.empty()) record.folder = CurrentFolder();
  record.name = BoundedText(ofn->lpstrFile, ofn->nMaxFile);
  record.flags = ofn->Flags;
  const std::optional<std::u16string> chosen = RunFileDialog(std::move(request));
  // A cancel also returns FALSE; the zero code is what tells it from a failure.
  if (!chosen) return Fail(0);

  const std::u16string& path = *chosen;
  const size_t slash = path.find_last_of(u"\\/");
  const size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
  const std::u16string name = path.substr(nameAt);
  const size_t dot = name.rfind(u'.');
  // The extra one is the NUL: a path of 16 characters needs nMaxFile of at least 17, and with 16
  // the first character becomes 17.
  if (path.size() + 1 > ofn->nMaxFile) {
    // The size needed, in characters, in the buffer's first character.
    ofn->lpstrFile[0] = static_cast<WCHAR>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  // Checked before either copy, so a title buffer that is too small leaves lpstrFile as the caller
  // set it.
  if (ofn->lpstrFileTitle != nullptr && name.size() + 1 > ofn->nMaxFileTitle) return Fail(FNERR_BUFFERTOOSMALL);
  std::memcpy(ofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  if (ofn->lpstrFileTitle != nullptr) std::memcpy(ofn->lpstrFileTitle, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? path.size() : nameAt + dot + 1);
  // Only a successful choice gets here, so a cancel or a short buffer leaves the current directory
  // alone.
  if ((ofn->Flags & OFN_NOCHANGEDIR) == 0 && nameAt > 0) SetCurrentDirectoryW(path.substr(0, nameAt).c_str());
  return TRUE;
}

}  // namespace

void SetExtendedError(DWORD error) { t_extendedError = error; }

}  // namespace qvplat::comdlg

BOOL GetOpenFileNameW(LPOPENFILENAMEW unnamedParam1) { return qvplat::comdlg::RunClassic(unnamedParam1, false); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW unnamedParam1) { return qvplat::comdlg::RunClassic(unnamedParam1, true); }

// Reading does not clear the value; it stays until the next dialog or SetExtendedError on this
// thread.
DWORD CommDlgExtendedError() { return qvplat::comdlg::t_extendedError; }
