// The tests' platform fixture over the platform's own API, for the test
// programs that run under wine64 (the Linux build's fixture resets the
// stand-in instead). There is no system root to replace: a test works on the
// prefix's own C: drive, and what it added at the top of that drive is
// removed when it ends, so that the next test finds the drive as the first
// one did. The tests of one program run in one process, one after another.
#include "platform/win32.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/support/platform_fixture.h"

namespace prntest {

namespace {

// The names at the top of the C: drive.
std::set<WString> DriveTop() {
  std::set<WString> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(WSTR("C:\\*"), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const WString name = found.cFileName;
    if (name != WSTR(".") && name != WSTR("..")) names.insert(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

// The drive as it was before the current test, kept across SetUp and
// TearDown (one test at a time).
std::set<WString>& DriveBefore() {
  static std::set<WString> before;
  return before;
}

std::string Utf8(WStringView text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A new, empty folder of the user's temporary folder.
WString MakeTempFolder() {
  WCHAR temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return {};
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const WString folder = WString(temp) + WSTR("prntest-") + std::to_wstring(GetCurrentProcessId()) + WSTR("-") +
                                std::to_wstring(GetTickCount64()) + WSTR("-") + std::to_wstring(attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace

void PlatformTest::SetUp() {
  DriveBefore() = DriveTop();
  const WString folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty()) << "no temporary folder: " << GetLastError();
  root_ = Utf8(folder);
}

void PlatformTest::TearDown() {
  std::error_code ec;
  for (const WString& name : DriveTop()) {
    if (DriveBefore().count(name) == 0) std::filesystem::remove_all(std::filesystem::path(WSTR("C:\\") + name), ec);
  }
  if (!root_.empty()) std::filesystem::remove_all(std::filesystem::u8path(root_), ec);
}

HWND MakeOwnerWindow() {
  return CreateWindowExW(0, WSTR("Static"), WSTR("Owner"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

HWND OwnerWindow() {
  static HWND owner = nullptr;
  if (!IsWindow(owner)) owner = MakeOwnerWindow();
  return owner;
}

std::string SourceRoot() { return PRN_SOURCE_DIR; }

std::string RunShell(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = _popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  const int rc = _pclose(pipe);
  if (status != nullptr) *status = rc;
  return out;
}

std::string Narrow(WStringView text) { return Utf8(text); }

// The machine's names stay its own: there is nothing to set them with short
// of renaming the machine.
void SetPlatformUserName(WStringView) {}
void SetPlatformComputerName(WStringView) {}

namespace {

// The platform hands debugger output to a debugger as an exception: the wide
// form (the text, then its length with the terminator) and the ANSI form. A
// handler that sees it first keeps the text and ends the exception there, as
// an attached debugger would.
constexpr DWORD kDebugPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

struct DebugLines {
  std::mutex lock;
  std::vector<WString> lines;
  PVOID handler = nullptr;
  int captures = 0;
};

DebugLines& Debug() {
  static DebugLines debug;
  return debug;
}

LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->NumberParameters < 2 || record->ExceptionInformation[1] == 0) return EXCEPTION_CONTINUE_SEARCH;
  WString text;
  if (record->ExceptionCode == kDebugPrintWide) {
    text = reinterpret_cast<const WCHAR*>(record->ExceptionInformation[1]);
  } else if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
    const char* ansi = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    if (n > 0) {
      text.resize(static_cast<size_t>(n));
      MultiByteToWideChar(CP_ACP, 0, ansi, -1, text.data(), n);
      text.resize(static_cast<size_t>(n - 1));
    }
  } else {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  std::lock_guard<std::mutex> guard(Debug().lock);
  Debug().lines.push_back(std::move(text));
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

DebugCapture::DebugCapture() {
  std::lock_guard<std::mutex> guard(Debug().lock);
  if (Debug().captures++ == 0) Debug().handler = AddVectoredExceptionHandler(1, CatchDebugOutput);
  baseline_ = Debug().lines.size();
}

DebugCapture::~DebugCapture() {
  std::lock_guard<std::mutex> guard(Debug().lock);
  if (--Debug().captures == 0 && Debug().handler != nullptr) {
    RemoveVectoredExceptionHandler(Debug().handler);
    Debug().handler = nullptr;
  }
}

std::vector<std::string> DebugCapture::Lines() const {
  std::lock_guard<std::mutex> guard(Debug().lock);
  std::vector<std::string> lines;
  for (size_t i = baseline_; i < Debug().lines.size(); ++i) lines.push_back(Utf8(Debug().lines[i]));
  return lines;
}

}  // namespace prntest
