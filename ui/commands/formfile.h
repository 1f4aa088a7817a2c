// A form file: a print job saved to a file (its job header, a language
// line, the page description and a closing universal exit), read to find
// the page description that the form-registration job sends.
#pragma once

#include <cstdint>
#include <string>

#include "framework/util/qvfile.h"
#include "platform/wstring.h"

namespace Qvpf {

// Where the page description begins.
enum FormFileKind : uint16_t {
  kFormFileUnknown = 0,
  // after a compact "@PL>" line
  kFormFileCompact = 1,
  // after a "@PJL ENTER LANGUAGE=" line
  kFormFileLanguage = 2,
  // as 2, and the file's tail after its last universal exit holds the
  // job-information end comment: the tail is sent as it stands
  kFormFileWithTail = 3,
};

class CQvFormFile : public CQvFile {
 public:
  // The longest line before the language line, without its line feed.
  static constexpr DWORD kLineMax = 1024;
  // How far from the end the last universal exit is looked for.
  static constexpr DWORD kTailMax = 1024;

  CQvFormFile() = default;
  ~CQvFormFile() override = default;

  // Keeps the path, opens the file for reading and on success keeps the
  // form-file extension (".prn"); false when it cannot be opened.
  virtual bool Open(LPCWSTR path, int mode, const WString& extension);
  using CQvFile::Open;

  // The form's name: the file name without its folder, and without the
  // extension when the name ends in it (an extension of four characters,
  // the dot included).
  WString GetFormName() const;

  FormFileKind Kind() const { return m_kind; }
  DWORD FileSize() const { return m_fileSize; }
  DWORD BodyStart() const { return m_bodyStart; }
  DWORD BodyEnd() const { return m_bodyEnd; }
  const WString& Path() const { return m_path; }
  const WString& Extension() const { return m_extension; }

 private:
  friend bool FindFormBody(CQvFormFile& file);

  WString m_path;
  FormFileKind m_kind = kFormFileUnknown;
  DWORD m_fileSize = 0;
  DWORD m_bodyStart = 0;
  DWORD m_bodyEnd = 0;
  WString m_extension;
};

// Examines the file and sets its kind, size, body start and body end; the
// position is left at the start. False when the file is refused: it cannot
// be read, a line before the language line is longer than kLineMax bytes,
// no language line exists, the last kTailMax bytes hold a 0 byte or no
// universal exit before one is met, the last exit lies before the body's
// start, or the file is 4 GiB or larger.
bool FindFormBody(CQvFormFile& file);

}  // namespace Qvpf
