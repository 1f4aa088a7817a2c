// ShellExecuteW over the host: programs named by a path are spawned with
// their parameters split as the platform's command line is split; a web
// address is answered as opened without starting anything; nothing else is
// opened. Every call is recorded for the tests.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/internal.h"
#include "platform/qvplat.h"
#include "platform/winerror.h"
#include "platform/winshell.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

// Turns a ShellExecuteW call into a decision, possibly a child process, and a record. A call
// starts with SE_ERR_NOASSOC as its answer, and only a web address or a program that really
// spawned raises it to 42. A detached thread waits for each spawned child and then lowers the
// running count that WaitForShellPrograms watches. Calls, observer and count share one state
// behind a single lock, which is released before the observer runs.
extern char** environ;

namespace qvplat {
namespace {

struct ShellState {
  std::mutex lock;
  std::condition_variable ended;
  std::vector<test::ShellExecuteCall> calls;
  std::function<void(const test::ShellExecuteCall&)> observer;
  // Children started but not yet reaped.
  int running = 0;
};
ShellState& Shell() {
  static ShellState state;
  return state;
}

std::u16string ShellText(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// The parameters as CommandLineToArgvW gives them after a program name.
bool SplitShellParameters(const std::u16string& parameters, std::vector<std::string>& arguments) {
  // A quoted name goes in front because CommandLineToArgvW treats the first word as the program
  // name, under rules of its own. With parameters a "b c" the line is "x" a "b c", and the loop
  // below skips index 0 and yields a and b c.
  std::u16string line = u"\"x\" " + parameters;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  if (argv == nullptr) return false;
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(argv[i]));
  LocalFree(argv);
  return true;
}

// "http://..." or "https://...", the addresses a browser would open.
bool IsWebAddress(const std::u16string& file) {
  for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")}) {
    if (file.size() > scheme.size() && WideEqualNoCase(std::u16string_view(file).substr(0, scheme.size()), scheme))
      return true;
  }
  return false;
}

bool IsRunnableHostFile(const std::string& hostPath) {
  struct stat info {};
  return !hostPath.empty() && stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

// Starts the program and reaps it on a thread of its own; 0 when it could
// not be started.
pid_t SpawnShellProgram(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& folder) {
  // These pointers lead into the caller's strings, which stay alive until posix_spawn has
  // returned. The program's path serves as the first argument.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return 0;
  ShellState& state = Shell();
  {
    // Counted before the reaping thread exists. Otherwise a child that ends at once could lower
    // the count first, and a waiter could miss it.
    std::lock_guard<std::mutex> guard(state.lock);
    ++state.running;
  }
  std::thread([pid] {
    int status = 0;
    // waitpid is repeated when a signal interrupts it, so the count drops only once the wait is
    // over.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ShellState& shell = Shell();
    std::lock_guard<std::mutex> guard(shell.lock);
    --shell.running;
    shell.ended.notify_all();
  }).detach();
  return pid;
}

[[maybe_unused]] const bool kShellRegistered = [] {
  // The running count is left alone here, since reaping threads from earlier calls will still
  // lower it.
  RegisterReset([] {
    ShellState& state = Shell();
    std::lock_guard<std::mutex> guard(state.lock);
    state.calls.clear();
    state.observer = nullptr;
  });
  return true;
}();

}  // namespace

namespace test {

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  ShellState& state = Shell();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.calls;
}

void SetShellExecuteObserver(std::function<void(const ShellExecuteCall&)> observer) {
  ShellState& state = Shell();
  std::lock_guard<std::mutex> guard(state.lock);
  state.observer = std::move(observer);
}

void ClearShellExecuteCalls() {
  ShellState& state = Shell();
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.clear();
}

bool WaitForShellPrograms(DWORD timeoutMs) {
  ShellState& state = Shell();
  std::unique_lock<std::mutex> guard(state.lock);
  // True once no child is left running, at once if there is none; false when the time runs out
  // first.
  return state.ended.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return state.running == 0; });
}

}  // namespace test
}  // namespace qvplat

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd) {
  qvplat::test::ShellExecuteCall call;
  call.verb = qvplat::ShellText(lpOperation);
  call.file = qvplat::ShellText(lpFile);
  call.parameters = qvplat::ShellText(lpParameters);
  call.directory = qvplat::ShellText(lpDirectory);
  call.show = nShowCmd;
  call.answer = SE_ERR_NOASSOC;
  const bool defaultVerb = call.verb.empty() || qvplat::WideEqualNoCase(call.verb, u"open");
  if (defaultVerb && qvplat::IsWebAddress(call.file)) {
    call.answer = 42;  // the browser is not started: the call is only recorded
  } else if (defaultVerb && !call.file.empty()) {
    const std::string program = qvplat::HostPath(call.file);
    if (qvplat::IsRunnableHostFile(program)) {
      std::vector<std::string> arguments;
      const std::string folder = call.directory.empty() ? std::string() : qvplat::HostPath(call.directory);
      if (qvplat::SplitShellParameters(call.parameters, arguments)) {
        if (const pid_t pid = qvplat::SpawnShellProgram(program, arguments, folder); pid != 0) {
          call.started = true;
          call.processId = static_cast<int>(pid);
          call.answer = 42;
        }
      }
    }
  }
  // The observer is copied under the lock and called outside it, so it may itself read the calls
  // or replace the observer without a deadlock.
  std::function<void(const qvplat::test::ShellExecuteCall&)> observer;
  {
    qvplat::ShellState& state = qvplat::Shell();
    std::lock_guard<std::mutex> guard(state.lock);
    state.calls.push_back(call);
    observer = state.observer;
  }
  if (observer) observer(call);
  // Answers up to 32 mean failure to callers of ShellExecuteW, so only these set the last error.
  if (call.answer <= 32) SetLastError(ERROR_NO_ASSOCIATION);
  return reinterpret_cast<HINSTANCE>(call.answer);
}
