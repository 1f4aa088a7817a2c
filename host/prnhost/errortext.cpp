// The host tool's words for system error codes.
#include "host/prnhost/errortext.h"

#include <cctype>
#include <cstdlib>

#include "platform/win32.h"
#include "platform/winsock.h"

namespace prnhost {
namespace {

// The text points to string literals, so a phrase needs no cleanup.
struct Phrase {
  DWORD code;
  const char* text;
};

// What the user is told in the tool's own words; the sockets' codes say
// what the printer did.
constexpr Phrase kPhrases[] = {
    {ERROR_FILE_NOT_FOUND, "not found"},
    {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
    {ERROR_WRITE_FAULT, "the device cannot be written to"},
    {ERROR_READ_FAULT, "the device cannot be read from"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_MOD_NOT_FOUND, "the module was not found"},
    {ERROR_BAD_EXE_FORMAT, "damaged or not a module"},
    {ERROR_TIMEOUT, "timed out"},
    {ERROR_SEM_TIMEOUT, "timed out"},
    {ERROR_CANCELLED, "cancelled"},
    {WSAECONNRESET, "the printer closed the connection"},
    {WSAECONNABORTED, "the connection was aborted"},
    {WSAETIMEDOUT, "timed out"},
    {WSAECONNREFUSED, "connection refused"},
    {WSAEHOSTUNREACH, "the printer cannot be reached"},
    {WSAENETUNREACH, "the network cannot be reached"},
};

// Gives the system's message in a form that fits inside a sentence, or an empty string when there
// is none. Inserts are ignored because no arguments are passed for them.
std::string PlatformMessage(DWORD error) {
  char buffer[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                 sizeof(buffer), nullptr);
  // FormatMessageA returns the length without the terminator and 0 on failure, which makes the
  // text empty.
  std::string text(buffer, n < sizeof(buffer) ? n : 0);
  // Drops the line end and full stop: "The handle is invalid.\r\n" becomes "the handle is invalid"
  // after the next step.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  // The cast matters: tolower is undefined for negative char values, which bytes above 127 can be.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

// The tool's own phrases win over the system's message; the functions below take an empty result
// to mean a code without words.
std::string SystemErrorWords(DWORD error) {
  for (const Phrase& phrase : kPhrases)
    if (phrase.code == error) return phrase.text;
  return PlatformMessage(error);
}

std::string SystemErrorText(DWORD error) {
  const std::string number = "error " + std::to_string(error);
  const std::string words = SystemErrorWords(error);
  return words.empty() ? number : words + " (" + number + ")";
}

// Puts the number before the words, the reverse of SystemErrorText, so that the text begins like a
// status ending in "error N".
std::string FailedCallText(const std::string& call, DWORD error) {
  const std::string words = SystemErrorWords(error);
  return call + " failed: error " + std::to_string(error) + (words.empty() ? "" : " (" + words + ")");
}

std::string WithSystemErrorText(const std::string& status, DWORD error) {
  // Zero means there is no error to describe.
  if (error == 0) return status;
  const std::string number = "error " + std::to_string(error);
  const std::string words = SystemErrorWords(error);
  // The size test keeps the subtraction from wrapping on a short status. "error " is part of the
  // match, so code 5 does not match an ending of "error 15".
  if (status.size() >= number.size() && status.compare(status.size() - number.size(), number.size(), number) == 0)
    return words.empty() ? status : status + " (" + words + ")";
  // Keeps words from being added twice: a FailedCallText result for 10054 already holds the
  // number, though not at its end, and is returned unchanged.
  if (status.find(std::to_string(error)) != std::string::npos) return status;
  // "paused" with code 5 gives "paused: access denied (error 5)"; an empty status gets no leading
  // colon.
  return status.empty() ? SystemErrorText(error) : status + ": " + SystemErrorText(error);
}

}  // namespace prnhost
