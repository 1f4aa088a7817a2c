// The PJL the monitor writes around a job, and the sniffing of the job's own
// first data: its language and a job identifier it brings.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "langmon/lmport.h"

namespace qvlm {
namespace {

// Builds the PJL text that goes before and after a job, reads a job's first bytes to settle its
// language and name, and counts and trims device replies. DetectEmulation walks the leading PJL
// lines and hands each known one to a handler, which leaves its findings in the PortRecord; an
// ENTER line ends the walk. The two builders take the name and switches from PjlHeaderOptions and
// change nothing in the port. PjlRepliesExpected gives the kind of count that TidyPjlReplies takes
// as `expected`.
constexpr char kUel[] = "\x1B%-12345X";
constexpr size_t kUelLength = 9;
// Both builders bound their writes by this constant and not by a size from the caller, so `out`
// must hold at least 1024 bytes.
constexpr size_t kPjlOutSize = 1024;

// The bytes from `offset` equal `text` and lie inside the buffer.
bool BytesAt(const BYTE* line, size_t lineLength, size_t offset, const char* text) {
  const size_t n = std::strlen(text);
  return offset + n <= lineLength && std::memcmp(line + offset, text, n) == 0;
}

void HandleJobMode(PortRecord* port, const BYTE* line, size_t length) {
  // Offset 14 is the first character after "@PJL JOB MODE=" (9 + 5).
  if (BytesAt(line, length, 14, "PRINTER")) SetJobStatusBits(port, 0x1000000, true);
  if (BytesAt(line, length, 14, "DIRECTFAX")) SetJobStatusBits(port, 0x10000000, true);
}

// `line` points into the spooler's buffer, which is never written: an empty
// identifier is blanked in the monitor's own copy (port->sniffCopy).
void HandleJobAttribute(PortRecord* port, const BYTE* data, DWORD dataLength, const BYTE* line, size_t length) {
  if (length <= 24) return;
  if (line[24] == '"') {
    HeapFreeIfAny(port->sniffCopy);
    port->sniffCopy = static_cast<BYTE*>(HeapAllocCleared(dataLength));
    // Zero until the copy is filled, so a failed allocation leaves no old length beside a null
    // pointer.
    port->sniffCopyLength = 0;
    if (!port->sniffCopy) return;
    std::memcpy(port->sniffCopy, data, dataLength);
    // "@JCID=" fills offsets 18 to 23 of the line; six blanks over it keep the length and all
    // later offsets as they were.
    std::memset(port->sniffCopy + (line - data) + 18, ' ', 6);
    port->sniffCopyLength = dataLength;
    return;
  }
  size_t end = 24;
  while (end < length && line[end] != '"') ++end;
  if (end >= length) return;  // no closing quote inside the buffer
  const size_t idLength = end - 24;
  // Only a name the monitor could put into its own PJL is taken.
  if (!IsSafePjlName(reinterpret_cast<const char*>(line + 24), idLength)) return;
  // Cleared whole first, so a shorter identifier keeps no tail of the previous name.
  std::memset(port->jobName, 0, sizeof(port->jobName));
  std::memcpy(port->jobName, line + 24, idLength);
  port->jobNameFromData = 1;
}

void HandleEnter(PortRecord* port, const BYTE* line, size_t length) {
  port->enterSeen = 1;
  // Offset 20 is the first character after "@PJL ENTER LANGUAGE=".
  if (BytesAt(line, length, 20, "POSTSCRIPT") && port->postScriptJob == 0) {
    port->emulation = 1;
    port->postScriptJob = 1;
  }
  if (BytesAt(line, length, 20, "PCLXL") || BytesAt(line, length, 20, "KTVN")) {
    port->emulation = 2;
    port->postScriptJob = 0;
  }
  // Takes the name as it stands now, including one from a JOBATTR line earlier in this walk;
  // jobName must be at least as large as trailerName.
  std::memcpy(port->trailerName, port->jobName, sizeof(port->trailerName));
}

}  // namespace

DWORD BuildPjlJobHeader(char* out, const PjlHeaderOptions& options, const PortRecord* port) {
  if (!out) return 0;
  out[0] = 0;
  if (!options.allStatus && !options.jobLine) return 0;
  const bool nameOk = IsSafePjlName(options.jobName, std::strlen(options.jobName));
  int n = std::snprintf(out, kPjlOutSize, "%s", kUel);
  if (options.allStatus)
    n += std::snprintf(out + n, kPjlOutSize - n, "%s",
                       "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n");
  if (options.jobLine) {
    // With an unsafe name a TCP port gets no job line at all, while other ports fall back to the
    // bare "@PJL JOB".
    if (port->kind & PortTcp) {
      if (nameOk) n += std::snprintf(out + n, kPjlOutSize - n, "@PJL SET JOBATTR=\"@JCID=%s\"\r\n", options.jobName);
    } else if (options.nameValue && nameOk) {
      n += std::snprintf(out + n, kPjlOutSize - n, "@PJL JOB NAME=\"%s\"\r\n", options.jobName);
    } else {
      n += std::snprintf(out + n, kPjlOutSize - n, "@PJL JOB\r\n");
    }
  }
  // With allStatus alone this is 94: 9 for the UEL and 85 for the four status lines.
  return static_cast<DWORD>(n);
}

DWORD BuildPjlJobTrailer(char* out, const PjlHeaderOptions& options, const PortRecord* port) {
  if (!out) return 0;
  out[0] = 0;
  if (!options.jobLine) return 0;
  const bool withName = (port->kind & PortBidi) && options.nameValue &&
                        IsSafePjlName(options.jobName, std::strlen(options.jobName));
  int n = 0;
  // The bare trailer is 19 bytes (10 for EOJ, 9 for the UEL); this prefix makes it 29.
  if (port->trailerWithEot) n += std::snprintf(out + n, kPjlOutSize - n, "\x04%s", kUel);
  if (withName) n += std::snprintf(out + n, kPjlOutSize - n, "@PJL EOJ NAME=\"%s\"\r\n", options.jobName);
  else n += std::snprintf(out + n, kPjlOutSize - n, "@PJL EOJ\r\n");
  n += std::snprintf(out + n, kPjlOutSize - n, "%s", kUel);
  return static_cast<DWORD>(n);
}

void DetectEmulation(PortRecord* port, const BYTE* data, DWORD length) {
  port->jobNameFromData = 0;
  // Only 1 and 2 are final: after -1 the next call looks at its data again.
  if (port->emulation == 1 || port->emulation == 2) return;
  if (length >= kUelLength && std::memcmp(data, kUel, kUelLength) == 0) {
    port->uelSeen = 1;
    port->enterSeen = 0;
    DWORD offset = kUelLength;
    while (!port->enterSeen && offset < length) {
      const BYTE* line = data + offset;
      const BYTE* feed = static_cast<const BYTE*>(std::memchr(line, '\n', length - offset));
      // The line feed counts as part of the line, so each step advances by at least one byte and
      // the loop ends.
      const size_t lineLength = feed ? static_cast<size_t>(feed - line + 1) : length - offset;
      if (BytesAt(line, lineLength, 0, "@PJL JOB")) HandleJobMode(port, line, lineLength);
      else if (BytesAt(line, lineLength, 0, "@PJL SET JOBATTR=\"@JCID="))
        HandleJobAttribute(port, data, length, line, lineLength);
      else if (BytesAt(line, lineLength, 0, "@PJL ENTER"))
        HandleEnter(port, line, lineLength);
      offset += static_cast<DWORD>(lineLength);
    }
    if (port->emulation == 0) port->emulation = -1;
    return;
  }
  std::memcpy(port->trailerName, port->jobName, sizeof(port->trailerName));
  if (length >= 10 && std::memcmp(data, "%!PS-Adobe", 10) == 0) {
    port->emulation = 1;
    port->postScriptJob = 1;
    return;
  }
  port->postScriptJob = 0;
  port->emulation = -1;
}

size_t PjlRepliesExpected(const char* text, size_t length) {
  if (!text) return 0;
  std::string body(text, length);
  // Removed first, so that a command right after a UEL stands at the start of its line.
  for (size_t at; (at = body.find(kUel)) != std::string::npos;) body.erase(at, kUelLength);
  size_t count = 0;
  for (size_t start = 0; start < body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Each command counts as one reply: the four status lines of the header give 4, a bare "@PJL"
    // gives none.
    if (line.size() > 5 && line.compare(0, 5, "@PJL ") == 0) ++count;
    start = end + 1;
  }
  return count;
}

size_t TidyPjlReplies(BYTE* data, size_t length, size_t expected, bool* whole) {
  *whole = false;
  if (!data) return 0;
  const size_t wanted = expected ? expected : 1;
  size_t at = 0, replies = 0;
  while (at < length && replies < wanted) {
    const std::string_view rest(reinterpret_cast<const char*>(data) + at, length - at);
    const size_t echo = rest.find("@PJL");
    // The tail stays untouched, as it may hold the first part of an "@PJL" still arriving.
    if (echo == std::string_view::npos) break;
    if (echo) {
      // Noise before the echo is closed up in place: "xx@PJL A\f" shrinks from 9 bytes to 7.
      std::memmove(data + at, data + at + echo, length - at - echo);
      length -= echo;
    }
    const void* feed = std::memchr(data + at, '\f', length - at);
    if (!feed) break;
    at = static_cast<size_t>(static_cast<const BYTE*>(feed) - data) + 1;
    ++replies;
  }
  if (replies >= wanted) {
    *whole = true;
    // Bytes after the last wanted form feed are cut off; a short result keeps its partial reply
    // and leaves `whole` false.
    length = at;
  }
  return length;
}

}  // namespace qvlm
