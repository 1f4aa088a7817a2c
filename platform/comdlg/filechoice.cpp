// The user's answer to a file dialog, taken from the input driver as the
// modal loops take theirs, the record of each dialog shown, and the hooks.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "platform/comdlg/comdlg_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/winfile.h"
#include "platform/winstring.h"

namespace qvplat::comdlg {
namespace {

// The lock guards all three other fields; the two counters below are atomics and do without it.
struct DialogState {
  std::mutex lock;
  std::vector<test::FileDialogRecord> records;
  std::set<std::string> failing;
  std::function<bool()> inWindows;
};

DialogState& State() {
  // Made on first use and never deleted, so it can be reached from other static initializers and
  // while the process exits.
  static DialogState* state = new DialogState;
  return *state;
}

// Left out of the reset below: zeroing it while an object lives would make the later ObjectGone
// wrap the unsigned count.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_order{0};

// The initializer exists for its side effect, registering the reset; the bool itself is never
// read.
[[maybe_unused]] const bool kResetRegistered = [] {
  RegisterReset([] {
    DialogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.records.clear();
    s.failing.clear();
    s.inWindows = nullptr;
    g_order = 0;
  });
  return true;
}();

// A drive, a UNC start or the root of the current drive.
bool IsAbsolute(const std::u16string& path) {
  if (path.size() >= 2 && path[1] == u':') return true;
  return !path.empty() && (path[0] == u'\\' || path[0] == u'/');
}

}  // namespace

std::u16string AbsolutePath(const std::u16string& typed, const std::u16string& folder) {
  if (IsAbsolute(typed)) return typed;
  std::u16string base = folder.empty() ? CurrentFolder() : folder;
  // An empty base gets no separator, since that would turn a bare name into a path from the root.
  // Otherwise C:\docs and a.txt give C:\docs\a.txt.
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  return base + typed;
}

std::u16string FolderPart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// A path that cannot be queried is neither folder nor file, so this is not the opposite of
// IsFilePath.
bool IsFolderPath(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFilePath(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool InWindows() {
  std::function<bool()> when;
  {
    DialogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied out so that the callback runs without the lock; the mutex is not recursive, and a
    // callback that came back to this state would otherwise deadlock.
    when = s.inWindows;
  }
  return when && when();
}

std::u16string CurrentFolder() {
  WCHAR buffer[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
  // For a buffer that is too small the call returns the size needed, not a length, so anything
  // from MAX_PATH up counts as no answer.
  return length > 0 && length < MAX_PATH ? std::u16string(buffer, length) : std::u16string();
}

// Works on its own copy of the request and fills in the record's choice as it goes. Both ways of
// answering meet at the recording step, and record.chosen alone decides between a path and
// nothing.
std::optional<std::u16string> RunFileDialog(FileDialogRequest request) {
  // The callback is asked with the top-level window the user looks at.
  HWND asked = request.owner != nullptr && IsWindow(request.owner) ? GetAncestor(request.owner, GA_ROOT) : request.owner;
  test::FileDialogRecord& record = request.record;
  if (InWindows()) {
    // The person answers in the dialog's window, which checks what must
    // exist itself, as the platform's dialog does before it closes.
    if (const std::optional<std::u16string> path = FileInWindow(request)) {
      record.chosen = true;
      record.path = *path;
    }
  } else if (const user::MenuChoice choice = user::TakeFileChoice(asked); choice.action && !choice.action->text.empty()) {
    // Reached only for an action with text; no action or an empty text leaves chosen false, which
    // is a cancel.
    const std::u16string path = AbsolutePath(choice.action->text, record.folder);
    const bool missing =
        (request.fileMustExist && !IsFilePath(path)) || (request.pathMustExist && !IsFolderPath(FolderPart(path)));
    if (missing) {
      // A missing file is reported against the action, and the dialog then ends as if cancelled,
      // with chosen still false.
      user::RecordInputFailure(*choice.action, "missing: no file " + ToUtf8(path));
    } else {
      record.chosen = true;
      record.path = path;
    }
  }
  // Read after the answer, so endings recorded while the dialog's window was up are counted too.
  record.endingsBefore = test::ModalEndings().size();
  record.order = NextDialogOrder();
  {
    DialogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Cancelled dialogs are recorded and use up an order number as well. The list takes a copy
    // because the path is still returned from record.
    s.records.push_back(record);
  }
  if (!record.chosen) return std::nullopt;
  return record.path;
}

bool Failing(const char* operation) {
  DialogState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.failing.count(operation) != 0;
}

// The old value is returned, so the first dialog after a reset gets 0.
size_t NextDialogOrder() { return g_order++; }

void ObjectMade() { ++g_live; }
void ObjectGone() { --g_live; }

}  // namespace qvplat::comdlg

namespace qvplat::test {

std::vector<FileDialogRecord> FileDialogs() {
  auto& s = comdlg::State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The caller gets a copy made under the lock, which later dialogs do not change.
  return s.records;
}

void ClearFileDialogs() {
  auto& s = comdlg::State();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.records.clear();
  }
  // Called after the lock is released, so the two sets of records are never locked together from
  // here. The order counter runs on; only the reset sets it back to 0.
  comdlg::ClearChooserRecords();
}

size_t LiveFileDialogObjects() { return comdlg::g_live.load(); }

void ShowCommonDialogsInWindows(std::function<bool()> when) {
  auto& s = comdlg::State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Replaces any earlier callback; an empty function turns the windows off, as InWindows tests for
  // one.
  s.inWindows = std::move(when);
}

void FailFileDialogOperation(const std::string& operation) {
  auto& s = comdlg::State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The operation keeps failing until the reset empties the set; naming it twice changes nothing.
  s.failing.insert(operation);
}

}  // namespace qvplat::test
