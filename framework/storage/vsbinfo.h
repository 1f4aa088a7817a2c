// The security-marking settings: one opaque block of bytes that does not fit
// the feature model, kept beside the other settings in the place that belongs
// to the occasion: printer data, the user's per-user key of the printer, or
// the document-properties file of an application's property sheets.
//
// Storage by type (the settings occasion the caller passes):
//   1      load from printer data,                       save to printer data
//   2      load from the per-user key, else printer data, save to the per-user key
//   3      load from the document-properties file, else as 2,
//                                                        save to that file
//   4      load as 3,                                    save nothing (true)
//   other  load nothing (true),                          save nothing (true)
//
// Formats:
// - printer data, key "PrinterDriverData\VSBInfo", and the per-user key's
//   sub-key "VSBInfo": "VSBInfoSize" (REG_DWORD) and "VSBInfo" (REG_BINARY);
// - the document-properties file, section "VSBInfo": both key names written
//   as four lower-case hex digits per UTF-16 unit; the size entry holds the
//   decimal text of the size encoded the same way, the data entry the bytes
//   in the profile-structure text form.
//
// Everything read is checked before it is taken: the stated size must agree
// with the data actually stored and must not exceed kMaxVsbDataSize, and
// the document-properties file must be one the system may use
// (IsAcceptedDocPropPath) and must be large enough to hold what its size
// entry states. A source that fails a check counts as giving nothing, and
// the next source is tried.
#pragma once

#include <vector>

#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;

// The largest blob loaded or saved. The blob is a small settings record; the
// bound keeps a stored size from driving an unbounded allocation.
inline constexpr DWORD kMaxVsbDataSize = 0x100000;

class CVsbInfo {
 public:
  // `manager` (not owned, may be null) answers "DocPropFileName".
  explicit CVsbInfo(IDeviceModelMgr* manager);
  CVsbInfo(const CVsbInfo&) = delete;
  CVsbInfo& operator=(const CVsbInfo&) = delete;

  virtual ~CVsbInfo();
  // Keeps the printer, empties the blob, then loads by the type. The
  // data-set flag is not changed. On failure the blob stays empty.
  virtual bool Load(HANDLE printer, SettingsOccasion type);
  // True with nothing written while SetData has not run. Otherwise keeps the
  // printer and saves by the type; for types 1 and 2 the size is written
  // first, then the data, and the result is true only when both writes
  // succeeded. A blob above kMaxVsbDataSize is not saved (false).
  virtual bool Save(HANDLE printer, SettingsOccasion type);
  virtual const std::vector<BYTE>& GetData();
  // Replaces the blob with a copy of the bytes and marks it set, so that the
  // next Save writes it.
  virtual void SetData(const std::vector<BYTE>& bytes);

  // The blob's byte count (always the size of GetData), whether SetData ran
  // and the printer of the last load or save.
  DWORD GetSize() const { return m_size; }
  bool IsDataSet() const { return m_dataSet; }
  HANDLE GetPrinter() const { return m_printer; }

 private:
  bool LoadFromPrinterData();
  bool LoadFromUserKey();
  bool LoadFromDocPropFile();
  bool SaveToPrinterData();
  bool SaveToUserKey();
  bool SaveToDocPropFile();
  // The document-properties file named by the manager's "DocPropFileName",
  // when it is one the system may use; empty otherwise.
  WString DocPropFilePath();
  void Take(std::vector<BYTE> bytes);
  void Clear();

  HANDLE m_printer = nullptr;
  IDeviceModelMgr* m_manager = nullptr;
  std::vector<BYTE> m_data;
  DWORD m_size = 0;
  bool m_dataSet = false;
  WString m_keyName;
  WString m_dataValueName;
  WString m_sizeValueName;
};

}  // namespace Qvpf
