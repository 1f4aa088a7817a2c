// The installed driver of a printer as the spooler describes it: its name
// (level 1), its files and dependent files (level 3), and the look-up of a
// dependent file by its extension.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

// Owns one buffer of the spooler's driver information of one level, or none.
// Objects live on their caller's stack: constructed from a printer handle,
// read, destroyed. The virtual operations keep their order (destructor,
// GetInfo).
class CDriverInfo {
 public:
  CDriverInfo(const CDriverInfo&) = delete;
  CDriverInfo& operator=(const CDriverInfo&) = delete;

  // Frees the buffer (through Release).
  virtual ~CDriverInfo();
  // The buffer (a DRIVER_INFO_<level>W followed by its strings), or null
  // when loading failed.
  virtual LPBYTE GetInfo();

  // Asks the spooler for the size of the driver information of `level` for
  // the printer's driver in the current environment, allocates that many
  // bytes and reads them; on any failure there is no buffer. A buffer held
  // before is freed first.
  void Load(HANDLE printer, DWORD level);
  // Frees the buffer; nothing happens when there is none.
  void Release();
  // The size of the buffer in bytes (0 without one).
  DWORD GetSize() const { return m_size; }

 protected:
  // Loads the information of `level` (the constructors of the levels call
  // this once).
  CDriverInfo(HANDLE printer, DWORD level);

 private:
  std::unique_ptr<BYTE[]> m_buffer;
  DWORD m_size = 0;
};

// Level 1: the driver name.
class CDriverInfo1 : public CDriverInfo {
 public:
  explicit CDriverInfo1(HANDLE printer) : CDriverInfo(printer, 1) {}
};

// Level 3: driver path, data file, configuration file, help file, dependent
// files.
class CDriverInfo3 : public CDriverInfo {
 public:
  explicit CDriverInfo3(HANDLE printer) : CDriverInfo(printer, 3) {}
};

// The driver name of level 1; empty when it cannot be read.
WString GetPrinterDriverName(HANDLE printer);

// The first entry of the level-3 dependent-file list (a full path, as the
// spooler gives it) whose extension matches `extension` (with its dot, see
// HasFileExtension); empty when the list is empty, no entry matches or the
// information cannot be read.
WString FindDependentFile(HANDLE printer, const WString& extension);

// True when the text from the last "." of `path` to its end equals
// `extension`, comparing A-Z and a-z alike (no other case folding); false
// when the path holds no ".". Separators are not looked at: the last "." may
// lie in a folder name.
bool HasFileExtension(const WString& path, const WString& extension);

}  // namespace Qvpf
