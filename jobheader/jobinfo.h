// The job-information block: everything about one job that is not a device
// setting (spooler names, user and host, job type, secure-print and account
// data, fax and document-monitor data, a few derived numbers). The user
// interface fills it at the start of a document and sends it serialised to
// the rendering plug-in, which reads it back; the job-header items read it.
//
// The block is one buffer laid out identically in both plug-ins:
//   bytes 0-3   total size of the block
//   byte 4      34 descriptors of 20 bytes (index, type, size, offset of the
//               data in the data area, set flag); descriptor 0 stays 0
//   byte 684    the data area: the 33 entries' slots in index order
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;

// Entry types.
inline constexpr DWORD kJobInfoShort = 1;   // two-byte value
inline constexpr DWORD kJobInfoDword = 2;   // four-byte value
inline constexpr DWORD kJobInfoRecord = 3;  // byte record
inline constexpr DWORD kJobInfoString = 4;  // ANSI text with its terminator

// Entry indices.
enum JobInfoEntry : int {
  kJobId = 1,
  kDocumentName = 2,
  kUserName = 3,
  kPrinterName = 4,
  kHostName = 5,
  kVeilAddress = 6,
  kPortName = 7,
  kPagesPerSide = 8,
  kTabMarginShift = 9,
  kJobClientId = 10,
  kDestinationName = 11,
  kOwnerName = 12,
  kOwnerPassword = 13,
  kHelperOwnerText = 14,
  kHelperHostAddress = 15,
  kAccountRecord = 16,
  kJobTypeName = 17,
  kSecureUserId = 18,
  kSecurePasscode = 19,
  kReserved20 = 20,
  kMailAddress = 21,
  kFaxLines = 22,
  kFaxLine1 = 23,
  kFaxLine2 = 24,
  kOutputMethod = 25,
  kPopupFlags = 26,
  kPopupFirst = 27,
  kPopupLast = 33,
};

inline constexpr int kJobInfoEntryCount = 33;

struct JobInfoEntryInfo {
  DWORD type;
  DWORD size;
};
// The entry table, by index (row 0 unused).
extern const std::array<JobInfoEntryInfo, kJobInfoEntryCount + 1> kJobInfoTable;

inline constexpr DWORD kJobInfoDataOffset = 684;    // 4 + 34 descriptors of 20 bytes
inline constexpr DWORD kJobInfoDataSize = 29194;    // the sum of the slots
// The block's allocation, kept as it always was (4 bytes more than the
// descriptors and the data take), and written into the total-size field.
inline constexpr DWORD kJobInfoBlockSize = 29882;

inline constexpr DWORD kJobInfoMagic = 0x51764A49;  // "IJvQ"
inline constexpr DWORD kJobInfoVersion = 2;

// Entry 16. All texts UTF-16, terminated within their field; passwords in
// their stored (scrambled, Base64) form.
struct JobAccountRecord {
  uint32_t flags;
  WCHAR ownerName[33];
  WCHAR accountId[33];
  WCHAR ownerPassword[17];
  WCHAR billingId[33];
  WCHAR billingPassword[17];
  WCHAR popupOwnerName[33];
  WCHAR popupAccountId[33];
  WCHAR popupOwnerPassword[17];
  WCHAR popupBillingId[33];
  WCHAR popupBillingPassword[17];
};
static_assert(sizeof(JobAccountRecord) == 536);
static_assert(offsetof(JobAccountRecord, ownerName) == 4);
static_assert(offsetof(JobAccountRecord, accountId) == 70);
static_assert(offsetof(JobAccountRecord, ownerPassword) == 136);
static_assert(offsetof(JobAccountRecord, billingId) == 170);
static_assert(offsetof(JobAccountRecord, billingPassword) == 236);
static_assert(offsetof(JobAccountRecord, popupOwnerName) == 270);
static_assert(offsetof(JobAccountRecord, popupAccountId) == 336);
static_assert(offsetof(JobAccountRecord, popupOwnerPassword) == 402);
static_assert(offsetof(JobAccountRecord, popupBillingId) == 436);
static_assert(offsetof(JobAccountRecord, popupBillingPassword) == 502);

// Account flags.
inline constexpr uint32_t kAccountEnterName = 0x1;
inline constexpr uint32_t kAccountPopup = 0x2;
inline constexpr uint32_t kAccountFromTool = 0x80000000u;

class CJobInfo {
 public:
  // Allocates the block and writes the defaults; a failed allocation leaves
  // the block null and every operation failing.
  explicit CJobInfo(IDeviceModelMgr* deviceModel);
  ~CJobInfo();
  CJobInfo(const CJobInfo&) = delete;
  CJobInfo& operator=(const CJobInfo&) = delete;

  // Total size, descriptors, entry 16 as 536 zero bytes, entry 3 the user
  // (else "UnknownUser") and entry 5 the computer (else "UnknownHost").
  void SetDefaults();

  // Printer name and port (level 5), document, user and machine of the job
  // (level 1), then entry 1. True only when both spooler calls succeeded.
  bool SetPrinterJobData(HANDLE printer, DWORD jobId);
  void SetOwnerEntries(int accountMode);
  void SetAccountRecord(int accountMode);
  void SetAccountData();
  void SetHelperEntries();
  // The whole fill at the start of a document; entry 1 holds the job id.
  bool Fill(HANDLE printer);

  // 16 + (12 + size) per set entry; 0 (nothing written) when it does not fit.
  DWORD Serialize(BYTE* buffer, DWORD capacity) const;
  // False unless magic and version match. Entries outside 1-33, whose type
  // or size disagree with the table, whose string has no terminator within
  // its size, or whose data runs past `length` are skipped.
  bool Deserialize(const BYTE* data, DWORD length);

  bool IsSet(int index) const;
  DWORD GetEntryType(int index) const;
  // 0 when not set; the slot size for types 1-3; length + 1 for a string.
  DWORD GetEntrySize(int index) const;
  std::string GetStringA(int index) const;
  // The text widened with MultiByteToWideChar(CP_ACP); false when the text
  // with its terminator does not fit `capacity` characters.
  bool GetStringW(int index, WCHAR* buffer, DWORD capacity) const;
  bool SetStringA(int index, const std::string& text);
  // False when nothing was stored (not a string entry, no ANSI form, or too
  // long for the slot; the entry then keeps its value).
  bool SetStringW(int index, const WString& text);
  bool SetBytes(int index, const void* data, DWORD length);
  bool SetShort(int index, WORD value);
  bool SetDword(int index, DWORD value);
  // 0 when the entry is not set or has another type.
  WORD GetShort(int index) const;
  DWORD GetDword(int index) const;
  bool GetAccountRecord(JobAccountRecord& record) const;
  // Whether the pop-up answer of entry 27-33 exists; copies it when so.
  bool GetPopupTextW(int index, WCHAR* buffer, DWORD capacity) const;

  // The auxiliary buffers (0-3) of the rendering plug-in's other records:
  // size 0 leaves a buffer as it is, null data fails, else the bytes are
  // copied.
  bool AttachBuffer(int buffer, DWORD size, const void* data);
  const BYTE* AuxBuffer(int buffer, DWORD* size) const;

  IDeviceModelMgr* DeviceModel() const { return deviceModel_; }
  // The manager the block is filled from, when it comes after the block.
  void SetDeviceModel(IDeviceModelMgr* deviceModel) { deviceModel_ = deviceModel; }
  const BYTE* Block() const { return block_.get(); }
  DWORD BlockSize() const { return block_ ? kJobInfoBlockSize : 0; }

 private:
  BYTE* Slot(int index) const;
  DWORD SlotOffset(int index) const;
  void MarkSet(int index);
  bool ValidIndex(int index) const { return block_ && index >= 1 && index <= kJobInfoEntryCount; }
  WString OptionWide(const std::string& feature) const;
  std::string OptionText(const std::string& feature) const;

  IDeviceModelMgr* deviceModel_;
  std::unique_ptr<BYTE[]> block_;
  struct AuxiliaryBuffer {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data;
  };
  std::array<AuxiliaryBuffer, 4> aux_;
};

}  // namespace Qvpf
