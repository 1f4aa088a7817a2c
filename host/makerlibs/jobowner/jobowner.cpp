// QVJOBOWN.DLL: the job-owner helper library of the sample printer model,
// in the place of the printer maker's own. It formats the job owner and the
// host address as the printer's job-control texts. Every answer fits the
// size it is given (with its terminator) or the call fails and writes
// nothing; texts are in the ANSI code page.
//
// The form and variant arguments (5 and 1 from the driver) are accepted
// and not interpreted.
#include <cstring>
#include <string>

#include "platform/win32.h"
#include "platform/winsock.h"

#define QV_JOBOWNER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string ToAnsiForHelper(const std::u16string& text) {
  if (text.empty()) return std::string();
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes - 1));
  return out;
}

// Copies the answer when it fits; *size becomes its length.
int AnswerWithinSize(const std::string& text, char* out, WORD* size, WORD* spare) {
  if (spare != nullptr) *spare = 0;
  if (out == nullptr || size == nullptr || text.empty() || text.size() + 1 > *size) return 0;
  text.copy(out, text.size());
  out[text.size()] = '\0';
  *size = static_cast<WORD>(text.size());
  return 1;
}

std::string LocalIPv4ForHelper() {
  WSADATA data = {};
  if (WSAStartup(0x0202, &data) != 0) return std::string();
  std::string address;
  char name[256] = {};
  const int nameSize = static_cast<int>(sizeof(name));
  if (gethostname(name, nameSize) == 0) {
    const hostent* host = gethostbyname(name);
    if (host != nullptr && host->h_addrtype == AF_INET && host->h_addr_list != nullptr &&
        host->h_addr_list[0] != nullptr) {
      in_addr first = {};
      std::memcpy(&first, host->h_addr_list[0], sizeof(first));
      if (const char* text = inet_ntoa(first)) address = text;
    }
  }
  WSACleanup();
  return address;
}

}  // namespace

QV_JOBOWNER_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// "<user>\<HOST>" of the log-on user and the computer.
QV_JOBOWNER_EXPORT int JoGetJclStringOfJobOwnerStringFromUserHostName(WORD, WORD, int, char* out, WORD* size,
                                                                      WORD* spare) {
  WCHAR user[257] = {};
  DWORD userSize = 257;
  WCHAR host[16] = {};
  DWORD hostSize = 16;
  if (!GetUserNameW(user, &userSize) || !GetComputerNameW(host, &hostSize)) return 0;
  CharUpperW(host);
  return AnswerWithinSize(ToAnsiForHelper(std::u16string(user) + u"\\" + host), out, size, spare);
}

// The typed owner name.
QV_JOBOWNER_EXPORT int JoGetJclStringOfJobOwnerFromInputW(WORD, const WCHAR* owner, WORD, int, char* out, WORD* size,
                                                          WORD* spare) {
  if (owner == nullptr) return 0;
  return AnswerWithinSize(ToAnsiForHelper(owner), out, size, spare);
}

// "@HADR=" and the first IPv4 address of the local host.
QV_JOBOWNER_EXPORT int JoGetJclStringOfHostAddress(char* out, WORD* size, WORD* spare) {
  const std::string address = LocalIPv4ForHelper();
  if (address.empty()) return 0;
  return AnswerWithinSize("@HADR=" + address, out, size, spare);
}

// Whether an owner name has an ANSI form of at most `maxBytes` bytes.
QV_JOBOWNER_EXPORT int JoIsValidJobOwnerStringCodeAndLengthW(const WCHAR* owner, WORD maxBytes) {
  if (owner == nullptr) return 0;
  const std::string text = ToAnsiForHelper(owner);
  return !text.empty() && text.size() <= maxBytes ? 1 : 0;
}

// "@NUP=<pages per sheet side>".
QV_JOBOWNER_EXPORT int JoGetJclStringOfNup(WORD pagesPerSheet, char* out, WORD* size, WORD* spare) {
  return AnswerWithinSize("@NUP=" + std::to_string(pagesPerSheet), out, size, spare);
}
