// The per-user cache of device-capability answers: under the printer's
// per-user key, sub-key "Capabilities", one sub-key per answer with "Data"
// (the output buffer), "Result", "UpdateTime" (the local time of the last
// touch) and "Settings" (the identity of the settings the answer was made
// for). An entry is fresh for 10 seconds after its touch, and only for the
// same settings.
//
// A repeated query (ReadFreshEntry) keeps the entry's key open and what it
// last read of the entry in full: it then reads one value and uses it when
// it equals what was kept, whose freshness and settings are checked
// against the clock and the query's settings each time. The count of a
// list reads the list ("Data", which its writer stores with the count or
// removes), and the list query right after it answers that list without a
// read of its own: one read a count and list pair. A single value reads
// "Result". An answer that differs, a key that was deleted or a handle that
// no longer holds reads the whole entry again; every write through this
// object forgets what was kept of that entry.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CDevCapsCache {
 public:
  explicit CDevCapsCache(HANDLE printer) : m_printer(printer) {}
  virtual ~CDevCapsCache();
  CDevCapsCache(const CDevCapsCache&) = delete;
  CDevCapsCache& operator=(const CDevCapsCache&) = delete;

  // "Data" only with data (without, a stored "Data" is removed), "Result",
  // "Settings", and "UpdateTime" with `touch`. Nothing without the
  // printer's per-user key.
  virtual bool WriteEntry(const WString& name, const BYTE* data, DWORD dataSize, DWORD result, bool touch);
  // "Result" and, with an output buffer, "Data" copied into it: only when
  // "Data" is REG_BINARY of exactly `expectedSize` bytes.
  virtual bool ReadEntry(const WString& name, BYTE* output, DWORD expectedSize, DWORD& result);
  // Only "Result".
  virtual bool ReadResult(const WString& name, DWORD& result);
  virtual bool IsEntryFresh(const WString& name);
  // IsEntryFresh and ReadEntry over one opening of the entry: false when the
  // entry is not fresh (`fresh` false) or cannot be read as asked. With an
  // output buffer, "Data" is copied only when "Result" equals
  // `announcedCount` (when one is given) and "Data" holds exactly
  // `sizeOf(result)` bytes. Keeps the entry's key open and what was read
  // (see above).
  bool ReadFreshEntry(const WString& name, BYTE* output, DWORD (*sizeOf)(const void*, DWORD),
                      const void* sizeContext, const DWORD* announcedCount, bool& fresh, DWORD& result);
  virtual bool GetEntryKeyPath(WString& path, const WString& printerKey, const WString& name);
  virtual bool TouchEntry(const WString& name);
  virtual bool GetPrinterKeyPath(WString& path);

  void SetSettingsIdentity(DWORD identity) { m_identity = identity; }
  DWORD SettingsIdentity() const { return m_identity; }

 private:
  // An entry's key kept open for reading, and the values last read of it
  // together (`known`); `haveData` when "Data" was read with them.
  struct KeptEntry {
    WString name;
    HKEY key = nullptr;
    bool known = false;
    SYSTEMTIME updateTime{};
    // "UpdateTime" in whole seconds of the local FILETIME scale, when it is
    // a calendar time.
    bool haveSecond = false;
    ULONGLONG updateSecond = 0;
    DWORD settings = 0;
    DWORD result = 0;
    bool haveData = false;
    std::vector<BYTE> data;
    // The count query found "Data" equal to `data`: the list query right
    // after it answers `data` without reading again.
    bool listChecked = false;
    // Where the count query reads "Data" to compare it (kept, so that a
    // query allocates nothing).
    std::vector<BYTE> check;
  };
  enum class EntryRead { kAnswered, kRefused, kKeyGone };

  bool EntryPath(const WString& name, WString& path);
  bool IsFreshOpen(HKEY key);
  KeptEntry& Kept(const WString& name);
  void ForgetKept(const WString& name);
  void CloseKept();
  EntryRead ReadWholeEntry(KeptEntry& entry, BYTE* output, DWORD (*sizeOf)(const void*, DWORD),
                           const void* sizeContext, const DWORD* announcedCount, bool& fresh, DWORD& result);

  HANDLE m_printer;
  DWORD m_identity = 0;
  // The printer's per-user key path once it was found to exist.
  WString m_printerKey;
  // The user whose hive the kept keys are in.
  WString m_keptUser;
  std::vector<KeptEntry> m_kept;
  // The entry Kept gave last.
  size_t m_lastKept = 0;
};

// The standard CRC-32 (polynomial 0xEDB88320) of a byte range, continuing
// from `crc` (0 to start).
DWORD DevCapsCrc32(const BYTE* data, size_t size, DWORD crc = 0);

}  // namespace Qvpf
