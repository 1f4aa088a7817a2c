// The process's command line and its splitting into arguments.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// One argument after the program name, written so that the splitting rules
// give it back: quoted when empty or holding a blank or a quote, with the
// backslashes before a quote (and before the closing quote) doubled.
void AppendQuotedArgument(std::u16string& line, const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
    line += arg;
    return;
  }
  line += u'"';
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      line.append(backslashes * 2 + 1, u'\\');
    } else {
      line.append(backslashes, u'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

// The program name in the platform's path form. It is split without
// escapes, so a quote cannot be written in it and is left out.
std::u16string ProgramName(const std::string& hostArg) {
  std::u16string name;
  if (hostArg.find('/') != std::string::npos) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(hostArg, error);
    name = qvplat::WindowsPath(error ? hostArg : absolute.lexically_normal().string());
  } else {
    name = qvplat::FromUtf8(hostArg);
  }
  std::u16string clean;
  for (char16_t c : name) {
    if (c != u'"') clean += c;
  }
  if (clean.empty() || clean.find_first_of(u" \t") != std::u16string::npos) return u"\"" + clean + u"\"";
  return clean;
}

// The host's arguments (NUL-separated in /proc/self/cmdline) joined into
// one command line.
std::u16string HostCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::u16string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i == 0) {
      line += ProgramName(args[0]);
    } else {
      line += u' ';
      AppendQuotedArgument(line, qvplat::FromUtf8(args[i]));
    }
  }
  return line;
}

// The command lines handed out. GetCommandLineW's pointer stays valid for
// the process, so a line set by a test is kept after the next one replaces
// it.
struct CommandLineState {
  std::mutex lock;
  std::list<std::u16string> lines;
  const std::u16string* current = nullptr;
  const std::u16string* host = nullptr;
};

CommandLineState& CmdLineState() {
  static CommandLineState state;
  return state;
}

const bool g_registered = [] {
  qvplat::RegisterReset([] {
    CommandLineState& state = CmdLineState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.current = nullptr;
  });
  return true;
}();

// Splits the program name off the front of the line; returns the position
// where the arguments start.
size_t SplitProgramName(const char16_t* line, std::u16string& name) {
  size_t i = 0;
  if (line[0] == u'"') {
    i = 1;
    while (line[i] != 0 && line[i] != u'"') name += line[i++];
    if (line[i] == u'"') ++i;
  } else {
    while (line[i] != 0 && !IsBlank(line[i])) name += line[i++];
  }
  return i;
}

std::vector<std::u16string> SplitArguments(const char16_t* line) {
  std::vector<std::u16string> args(1);
  size_t i = SplitProgramName(line, args[0]);
  while (true) {
    while (IsBlank(line[i])) ++i;
    if (line[i] == 0) break;
    std::u16string arg;
    bool quoted = false;
    while (line[i] != 0 && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        size_t backslashes = 0;
        while (line[i] == u'\\') {
          ++backslashes;
          ++i;
        }
        if (line[i] == u'"') {
          arg.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            arg += u'"';
            ++i;
          }
          // An even count leaves the quote for the quoting rule below.
        } else {
          arg.append(backslashes, u'\\');
        }
        continue;
      }
      if (line[i] == u'"') {
        if (quoted && line[i + 1] == u'"') {
          // A doubled quote inside quotes: one literal quote, quoting ends.
          arg += u'"';
          i += 2;
          quoted = false;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace

LPWSTR GetCommandLineW() {
  CommandLineState& state = CmdLineState();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.current == nullptr) {
    if (state.host == nullptr) {
      state.lines.push_back(HostCommandLine());
      state.host = &state.lines.back();
    }
    state.current = state.host;
  }
  return const_cast<LPWSTR>(state.current->c_str());
}

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
  if (lpCmdLine == nullptr || pNumArgs == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> args;
  if (lpCmdLine[0] == 0) {
    std::vector<WCHAR> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return nullptr;
    args.emplace_back(path.data(), length);
  } else {
    args = SplitArguments(lpCmdLine);
  }

  // One block: the pointers (and a closing null), then the texts.
  size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
  for (const std::u16string& arg : args) bytes += (arg.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
  if (block == nullptr) return nullptr;
  auto* pointers = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + (args.size() + 1) * sizeof(LPWSTR));
  for (size_t k = 0; k < args.size(); ++k) {
    pointers[k] = text;
    std::copy(args[k].begin(), args[k].end(), text);
    text += args[k].size();
    *text++ = 0;
  }
  pointers[args.size()] = nullptr;
  *pNumArgs = static_cast<int>(args.size());
  return pointers;
}

namespace qvplat::test {

void SetCommandLine(const std::u16string& commandLine) {
  CommandLineState& state = CmdLineState();
  std::lock_guard<std::mutex> guard(state.lock);
  state.lines.push_back(commandLine);
  state.current = &state.lines.back();
}

}  // namespace qvplat::test
