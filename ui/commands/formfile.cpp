/*
 * Locates the page description inside a saved print job and keeps its limits for the sender.
 * FindFormBody reads the header byte by byte up to the language line, then loads the end of the
 * file in one read and walks it backwards to the last universal exit. Open comes first, since it
 * opens the file and clears the results of an earlier one.
 */
#include "ui/commands/formfile.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace Qvpf {
namespace {

constexpr std::string_view kFormCompactLine = "@PL>";
constexpr std::string_view kFormLanguageLine = "@PJL ENTER LANGUAGE=";
constexpr std::string_view kFormJobInfoEnd = "@PJL COMMENT QVJOBINFO END";
constexpr std::string_view kFormUniversalExit = "\x1B%-12345X";

// The length is tested first so that memcmp stays within the bytes read; the buffer has no
// terminator.
bool FormStartsWith(const BYTE* at, size_t length, std::string_view prefix) {
  return length >= prefix.size() && std::memcmp(at, prefix.data(), prefix.size()) == 0;
}

}  // namespace

bool CQvFormFile::Open(LPCWSTR path, int mode, const WString& extension) {
  // The path and the cleared results are set before the file is opened, so after a failed open
  // GetFormName still works and the kind is unknown.
  m_path = path != nullptr ? WString(path) : WString();
  m_kind = kFormFileUnknown;
  m_fileSize = m_bodyStart = m_bodyEnd = 0;
  if (!CQvFile::Open(path, mode)) return false;
  m_extension = extension;
  return true;
}

WString CQvFormFile::GetFormName() const {
  WString name = m_path;
  const size_t slash = name.rfind(WCH('\\'));
  if (slash != WString::npos) name.erase(0, slash + 1);
  if (!m_extension.empty()) {
    // With ".prn", "form.prn" has 8 characters and the match at 4 is cut, giving "form". In
    // "a.prn.txt" the match is at 1, not 5, and the name stays whole. The size test keeps the
    // subtraction from wrapping below zero.
    const size_t at = name.rfind(m_extension);
    if (at != WString::npos && name.size() >= 4 && at == name.size() - 4) name.erase(at);
  }
  return name;
}

bool FindFormBody(CQvFormFile& file) {
  // One buffer serves the header lines and later the tail, so it must hold the larger of kLineMax
  // and kTailMax.
  std::unique_ptr<BYTE[]> line(new (std::nothrow) BYTE[CQvFormFile::kLineMax + 1]);
  if (!line) return false;
  if (!file.Seek(0, FILE_BEGIN)) return false;

  // The header's lines, up to the language line.
  ULONGLONG position = 0;
  FormFileKind kind = kFormFileUnknown;
  while (kind == kFormFileUnknown) {
    DWORD length = 0;
    while (true) {
      int byte = file.ReadByte();
      if (byte < 0) return false;
      ++position;
      if (byte == '\n') break;
      if (length == CQvFormFile::kLineMax) {
        // A full line: only its line end may follow.
        if (byte == '\r') {
          byte = file.ReadByte();
          if (byte < 0) return false;
          ++position;
        }
        if (byte != '\n') return false;
        break;
      }
      // In a shorter line a carriage return is stored like any other byte; it does no harm because
      // only the line's beginning is compared.
      line[length++] = static_cast<BYTE>(byte);
    }
    if (FormStartsWith(line.get(), length, kFormCompactLine)) kind = kFormFileCompact;
    else if (FormStartsWith(line.get(), length, kFormLanguageLine)) kind = kFormFileLanguage;
  }
  // Position counts line feeds too, so the body starts right behind the language line: a file
  // opening with "@PL>" and a line feed has its body at 5.
  const ULONGLONG bodyStart = position;

  // The file's size is kept in 32 bits: a larger file is refused.
  ULONGLONG size = 0;
  if (!file.GetFullSize(&size) || size > 0xFFFFFFFFull) return false;

  // The tail, in file order, scanned from its last byte towards the front
  // for the last universal exit.
  const DWORD tailLength = static_cast<DWORD>(size < CQvFormFile::kTailMax ? size : CQvFormFile::kTailMax);
  // A file of 5000 bytes has its tail at 3976; one shorter than kTailMax is read whole, from 0.
  const ULONGLONG tailStart = size - tailLength;
  if (tailLength == 0 || !file.Seek(static_cast<LONGLONG>(tailStart), FILE_BEGIN)) return false;
  if (file.Read(line.get(), tailLength) != tailLength) return false;
  bool found = false;
  ULONGLONG bodyEnd = 0;
  for (DWORD i = tailLength; i-- > 0;) {
    const BYTE byte = line[i];
    if (byte == 0) return false;
    const size_t after = tailLength - i - 1;
    // Seen only behind the last exit, because the scan stops there. It replaces the kind found in
    // the header.
    if (byte == '\n' && FormStartsWith(line.get() + i + 1, after, kFormJobInfoEnd)) kind = kFormFileWithTail;
    if (byte == 0x1B && FormStartsWith(line.get() + i, after + 1, kFormUniversalExit)) {
      bodyEnd = tailStart + i;
      found = true;
      break;
    }
  }
  // An exit of the header ends no body: the file holds none.
  if (!found || bodyEnd < bodyStart) return false;

  file.m_kind = kind;
  file.m_fileSize = static_cast<DWORD>(size);
  file.m_bodyStart = static_cast<DWORD>(bodyStart);
  file.m_bodyEnd = static_cast<DWORD>(bodyEnd);
  return file.Seek(0, FILE_BEGIN);
}

}  // namespace Qvpf
