// The temporary document-properties files of the application windows that
// show a printer's document properties. Each file is recorded in the user's
// registry (the per-user base of the description, sub-key "TempFile") with
// the identity of its owning top-level window: a value named after the
// file's full path, 16 bytes of the window handle and the window's instance
// handle. The sweep deletes the files whose owner is gone and that are old
// enough, and forgets entries whose file has disappeared.
#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CDocPropFile {
 public:
  using Record = std::array<BYTE, 16>;

  // Builds the key path only.
  explicit CDocPropFile(HANDLE printer);
  // For a key path given directly.
  static CDocPropFile ForKeyPath(WString keyPath);

  // A new empty file "qv....tmp" in the user's temporary folder, recorded
  // for the top-level ancestor of `window`; empty on failure (no file left).
  virtual WString CreateTempFile(HWND window);
  // Deletes the files whose owner window is gone (or now belongs to another
  // module) and whose last write lies more than 1000 units of the upper
  // FILETIME half in the past, with their entries.
  virtual void SweepStale();

  bool RegisterFile(const WString& fileName, HWND window);
  bool DeleteEntry(const WString& fileName);
  // Entries with a 16-byte record whose file exists (entries without a file
  // are deleted on the way); true when at least one was read.
  bool ReadEntries(std::map<WString, Record>& entries);

  // Whether `path` is a document-properties file that this system made: in
  // the user's temporary folder, named with the prefix "qv" and recorded
  // here with a 16-byte record.
  bool IsOwnTempFile(const WString& path);

  const WString& KeyPath() const { return m_keyPath; }

 private:
  CDocPropFile() = default;
  WString m_keyPath;
};

}  // namespace Qvpf
