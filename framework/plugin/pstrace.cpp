/*
 * Filters trace messages by the module context's level, builds one line from a prefix and the
 * formatted message, and appends it with a time stamp to a log in the temporary folder. DebugTrace
 * hands its line to AppendTraceLine, which checks no level itself. The file is opened and closed
 * for each line, so no handle is kept between calls.
 */
#include "framework/plugin/pstrace.h"

#include <cstdarg>
#include <cstring>

#include "platform/win32.h"
#include "framework/plugin/psmodulecontext.h"

namespace Qvps {
namespace {

constexpr size_t kTracePrefixSize = 256;
constexpr size_t kTraceLineMax = 255;

// Appends `piece` to a prefix of at most kTracePrefixSize - 1 bytes.
void AppendTracePiece(std::string& prefix, const std::string& piece) {
  // This cannot wrap below zero, because each piece is cut to the room left: with 250 bytes in the
  // prefix, 5 more fit.
  const size_t room = kTracePrefixSize - 1 - prefix.size();
  prefix += piece.substr(0, room);
}

bool WriteTraceBytes(HANDLE file, const char* bytes, size_t count) {
  DWORD written = 0;
  return count == 0 || (WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count);
}

}  // namespace

int DebugTrace(int level, const char* sourceFile, int sourceLine, const char* function, const char* format, ...) {
  if (format == nullptr) return -1;
  const int threshold = GetPsModuleContext().traceLevel;
  // A threshold of 3 lets levels 3, 4 and 5 through. The range test also keeps the level a valid
  // index into TraceLevelNames.
  if (threshold == kTraceNone || level < threshold || level < 0 || level > kTraceAssert) return 0;

  std::string prefix;
  AppendTracePiece(prefix, std::string("QVPS[") + TraceLevelNames[level] + "]: ");
  if (sourceFile != nullptr && *sourceFile != '\0') {
    const char* name = std::strrchr(sourceFile, '\\');
    name = name ? name + 1 : sourceFile;
    AppendTracePiece(prefix, std::string(name) + "(" + std::to_string(sourceLine) + "): ");
  }
  if (function != nullptr && *function != '\0') AppendTracePiece(prefix, std::string(function) + ": ");

  // wvsprintfA writes at most 1024 bytes, which is why the buffer has this size.
  char message[1024] = {};
  va_list arguments;
  va_start(arguments, format);
  wvsprintfA(message, format, arguments);
  va_end(arguments);
  std::string line = prefix + message;
  if (line.size() > kTraceLineMax) line.resize(kTraceLineMax);
  AppendTraceLine(line);
  return 0;
}

void AppendTraceLine(const std::string& text) {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char stamp[64] = {};
  wsprintfA(stamp, "%04d/%02d/%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
            now.wSecond);

  WCHAR temp[MAX_PATH] = {};
  const DWORD tempLength = GetTempPathW(MAX_PATH - 1, temp);
  if (tempLength == 0 || tempLength >= MAX_PATH - 1) return;
  const WString path = WString(temp, tempLength) + GetPsModuleContext().fileName + WSTR(".log");
  if (path.size() > MAX_PATH) return;

  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // OPEN_ALWAYS keeps the content of an existing file but starts at offset 0; without this move a
  // new line would overwrite the oldest ones.
  SetFilePointer(file, 0, nullptr, FILE_END);
  size_t length = text.size();
  if (length != 0 && text[length - 1] == '\n') --length;
  if (WriteTraceBytes(file, stamp, std::strlen(stamp)) && WriteTraceBytes(file, text.data(), length))
    WriteTraceBytes(file, "\r\n", 2);
  CloseHandle(file);
}

}  // namespace Qvps
