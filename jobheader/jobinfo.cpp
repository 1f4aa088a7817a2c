/*
 * Collects the facts of a print job (names, addresses, account data, pages per side) in one memory
 * block and turns them into a byte stream and back. A fixed table gives each numbered entry its
 * type and size; descriptors in the block repeat them and add the data offset and a set flag.
 * Setters end in SetBytes, which checks the size, copies and raises the flag, and Serialize writes
 * flagged entries alone. Fill expects the job id to be stored already, then asks the spooler, the
 * system and the device model's options, later answers replacing earlier ones. The auxiliary
 * buffers stay outside block and stream.
 */
#include "jobheader/jobinfo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/hostaddress.h"
#include "framework/util/spoolerinfo.h"
#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "framework/plugin/jobownerhelper.h"

namespace Qvpf {

// Entry 0 is a placeholder so that an entry's number is its index. Sizes are in bytes and include
// the terminator of a string: 81 holds 80 single-byte characters. Changing one moves the offsets
// of all later slots.
const std::array<JobInfoEntryInfo, kJobInfoEntryCount + 1> kJobInfoTable = {{
    {0, 0},
    {kJobInfoDword, 4},      // 1 job id
    {kJobInfoString, 261},   // 2 document name
    {kJobInfoString, 257},   // 3 user name
    {kJobInfoString, 257},   // 4 printer name
    {kJobInfoString, 16},    // 5 host name
    {kJobInfoString, 41},    // 6 address for security marking
    {kJobInfoString, 261},   // 7 port name
    {kJobInfoShort, 2},      // 8 pages per sheet side
    {kJobInfoShort, 2},      // 9 tab-margin shift
    {kJobInfoString, 129},   // 10 job client id
    {kJobInfoString, 81},    // 11 destination name
    {kJobInfoString, 64},    // 12 owner name
    {kJobInfoString, 64},    // 13 owner password
    {kJobInfoString, 64},    // 14 helper's owner text
    {kJobInfoString, 64},    // 15 helper's host address
    {kJobInfoRecord, 536},   // 16 account record
    {kJobInfoString, 64},    // 17 job type
    {kJobInfoString, 64},    // 18 secure-print user
    {kJobInfoString, 64},    // 19 secure-print passcode
    {kJobInfoString, 64},    // 20 reserved
    {kJobInfoString, 129},   // 21 mail address
    {kJobInfoString, 25712}, // 22 fax lines
    {kJobInfoString, 32},    // 23 fax line 1
    {kJobInfoString, 32},    // 24 fax line 2
    {kJobInfoString, 81},    // 25 output method
    {kJobInfoShort, 2},      // 26 pop-up flags
    {kJobInfoString, 65},    // 27-31 pop-up answers
    {kJobInfoString, 65},
    {kJobInfoString, 65},
    {kJobInfoString, 65},
    {kJobInfoString, 65},
    {kJobInfoString, 261},   // 32, 33
    {kJobInfoString, 261},
}};

namespace {

constexpr DWORD kJobInfoDescriptorSize = 20;

// Copies instead of casting, because slots are packed without alignment: entry 3 starts at 4 + 261
// = 265.
DWORD ReadBlockDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}
void WriteBlockDword(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof(value)); }

// Copies a wide value into a field of `units` characters; a value that does
// not fit with its terminator leaves the field empty.
void CopyAccountField(WCHAR* field, size_t units, const WString& value) {
  // Clearing the whole field first removes the tail of a longer earlier value. A field of 33 takes
  // up to 32 characters.
  std::memset(field, 0, units * sizeof(WCHAR));
  if (value.size() < units) std::memcpy(field, value.data(), value.size() * sizeof(WCHAR));
}

// Only blanks and ideographic blanks.
bool IsBlankUserName(const WString& name) {
  // An empty name also counts as blank, since the loop then finds nothing to object to.
  for (WCHAR c : name)
    if (c != WCH(' ') && c != WCH('\u3000')) return false;
  return true;
}

}  // namespace

CJobInfo::CJobInfo(IDeviceModelMgr* deviceModel) : deviceModel_(deviceModel) {
  // A failed allocation leaves block_ null instead of throwing; Fill then does nothing and still
  // returns true, Serialize returns 0 and Deserialize false.
  block_.reset(new (std::nothrow) BYTE[kJobInfoBlockSize]);
  if (block_) SetDefaults();
}

CJobInfo::~CJobInfo() = default;

// Sums the sizes of the entries before this one: entry 1 starts at 0, entry 2 at 4.
DWORD CJobInfo::SlotOffset(int index) const {
  DWORD offset = 0;
  for (int i = 1; i < index; ++i) offset += kJobInfoTable[i].size;
  return offset;
}

// Reads the offset from the fourth field of the descriptor, so SetDefaults must have written the
// descriptors. The index is not checked here; callers do that first.
BYTE* CJobInfo::Slot(int index) const {
  return block_.get() + kJobInfoDataOffset + ReadBlockDword(block_.get() + 4 + kJobInfoDescriptorSize * index + 12);
}

// The flag separates a stored zero or empty string from an entry that was never written.
void CJobInfo::MarkSet(int index) { block_[4 + kJobInfoDescriptorSize * index + 16] = 1; }

bool CJobInfo::IsSet(int index) const {
  return ValidIndex(index) && block_[4 + kJobInfoDescriptorSize * index + 16] != 0;
}

DWORD CJobInfo::GetEntryType(int index) const { return ValidIndex(index) ? kJobInfoTable[index].type : 0; }

// Clears every value and set flag and rebuilds the descriptors; the auxiliary buffers are left
// alone.
void CJobInfo::SetDefaults() {
  if (!block_) return;
  std::memset(block_.get(), 0, kJobInfoBlockSize);
  WriteBlockDword(block_.get(), kJobInfoBlockSize);
  for (int i = 1; i <= kJobInfoEntryCount; ++i) {
    // A descriptor takes 20 bytes: number, type, size, offset and set flag, at 0, 4, 8, 12 and 16.
    // They must be complete before the first SetBytes, which finds its slot through them.
    BYTE* descriptor = block_.get() + 4 + kJobInfoDescriptorSize * i;
    WriteBlockDword(descriptor, static_cast<DWORD>(i));
    WriteBlockDword(descriptor + 4, kJobInfoTable[i].type);
    WriteBlockDword(descriptor + 8, kJobInfoTable[i].size);
    WriteBlockDword(descriptor + 12, SlotOffset(i));
  }
  // Storing zeros also marks the record as set, so it is serialized even when no account data
  // follows.
  const std::vector<BYTE> zeros(sizeof(JobAccountRecord), 0);
  SetBytes(kAccountRecord, zeros.data(), static_cast<DWORD>(zeros.size()));
  // The placeholders go in first, so they stay when the system call fails or its answer does not
  // fit the slot.
  SetStringA(kUserName, "UnknownUser");
  SetStringA(kHostName, "UnknownHost");
  WCHAR user[257] = {};
  DWORD userSize = 257;
  if (GetUserNameW(user, &userSize)) SetStringW(kUserName, user);
  WCHAR host[16] = {};
  DWORD hostSize = 16;
  if (GetComputerNameW(host, &hostSize)) SetStringW(kHostName, host);
}

// Data that is too long is refused whole and the old value stays. Shorter data leaves the old
// bytes behind it, which is why string readers stop at the first terminator.
bool CJobInfo::SetBytes(int index, const void* data, DWORD length) {
  if (!ValidIndex(index) || data == nullptr || length > kJobInfoTable[index].size) return false;
  std::memcpy(Slot(index), data, length);
  MarkSet(index);
  return true;
}

// The type check comes first, so a short cannot land in a string or DWORD slot that has room for
// it.
bool CJobInfo::SetShort(int index, WORD value) {
  return GetEntryType(index) == kJobInfoShort && SetBytes(index, &value, sizeof(value));
}

bool CJobInfo::SetDword(int index, DWORD value) {
  return GetEntryType(index) == kJobInfoDword && SetBytes(index, &value, sizeof(value));
}

// An unset entry or one of another type gives 0, which a caller cannot tell from a stored 0.
WORD CJobInfo::GetShort(int index) const {
  if (!IsSet(index) || GetEntryType(index) != kJobInfoShort) return 0;
  WORD value;
  std::memcpy(&value, Slot(index), sizeof(value));
  return value;
}

DWORD CJobInfo::GetDword(int index) const {
  if (!IsSet(index) || GetEntryType(index) != kJobInfoDword) return 0;
  return ReadBlockDword(Slot(index));
}

bool CJobInfo::SetStringA(int index, const std::string& text) {
  if (GetEntryType(index) != kJobInfoString) return false;
  return SetBytes(index, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// The first call counts the ANSI bytes with the terminator, since the limit is in bytes and not
// characters: 40 double-byte characters need 81 and do not fit a 64-byte slot. An empty text needs
// 1 byte and still marks the entry as set.
bool CJobInfo::SetStringW(int index, const WString& text) {
  if (GetEntryType(index) != kJobInfoString) return false;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0 || static_cast<DWORD>(bytes) > kJobInfoTable[index].size) return false;
  std::vector<char> converted(static_cast<size_t>(bytes));
  if (WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, converted.data(), bytes, nullptr, nullptr) != bytes)
    return false;
  return SetBytes(index, converted.data(), static_cast<DWORD>(bytes));
}

// The search for the terminator is bounded by the slot size, so it cannot run into the next entry.
std::string CJobInfo::GetStringA(int index) const {
  if (!IsSet(index) || GetEntryType(index) != kJobInfoString) return std::string();
  const char* text = reinterpret_cast<const char*>(Slot(index));
  return std::string(text, strnlen(text, kJobInfoTable[index].size));
}

// For a string this is the used length with its terminator, "abc" giving 4, so the stream carries
// neither padding nor leftovers of a longer value.
DWORD CJobInfo::GetEntrySize(int index) const {
  if (!IsSet(index)) return 0;
  const DWORD size = kJobInfoTable[index].size;
  if (GetEntryType(index) != kJobInfoString) return size;
  const DWORD length = static_cast<DWORD>(strnlen(reinterpret_cast<const char*>(Slot(index)), size));
  return length < size ? length + 1 : size;
}

// The capacity counts wide characters including the terminator; a text that does not fit gives
// false instead of a cut copy.
bool CJobInfo::GetStringW(int index, WCHAR* buffer, DWORD capacity) const {
  if (buffer == nullptr || capacity == 0 || !IsSet(index) || GetEntryType(index) != kJobInfoString) return false;
  const std::string text = GetStringA(index);
  // Text in ASCII alone (names, mostly) reads the same in every ANSI code
  // page: up to its first NUL, as the conversion would give it.
  const size_t length = std::strlen(text.c_str());
  if (std::all_of(text.begin(), text.begin() + static_cast<ptrdiff_t>(length),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    if (length + 1 > capacity) return false;
    std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(length), buffer);
    buffer[length] = 0;
    return true;
  }
  const int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (needed <= 0 || static_cast<DWORD>(needed) > capacity) return false;
  return MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, static_cast<int>(capacity)) == needed;
}

// Does not look at the set flag; SetDefaults has already filled the record with zeros, so there is
// something defined to copy.
bool CJobInfo::GetAccountRecord(JobAccountRecord& record) const {
  if (!block_ || GetEntryType(kAccountRecord) != kJobInfoRecord) return false;
  std::memcpy(&record, Slot(kAccountRecord), sizeof(record));
  return true;
}

// Bit n of the pop-up flags stands for entry kPopupFirst + n. The result says whether that answer
// applies, not whether text was copied: when GetStringW fails it is still true, so the caller
// should initialise the buffer.
bool CJobInfo::GetPopupTextW(int index, WCHAR* buffer, DWORD capacity) const {
  if (index < kPopupFirst || index > kPopupLast) return false;
  JobAccountRecord record;
  if (!GetAccountRecord(record)) return false;
  const WORD flags = GetShort(kPopupFlags);
  if (flags == 0) return false;
  if ((flags & (1u << (index - kPopupFirst))) == 0) return false;
  // Account data marked as coming from the tool hides the answers up to entry 31; later entries
  // are not affected.
  if (index <= 31 && (record.flags & kAccountFromTool) != 0) return false;
  if (GetEntryType(index) == kJobInfoString) GetStringW(index, buffer, capacity);
  return true;
}

// A missing device model, a failed query and an empty option all give an empty text, so
// comparisons such as == "On" need no error check.
std::string CJobInfo::OptionText(const std::string& feature) const {
  std::string option;
  if (deviceModel_ == nullptr || deviceModel_->GetOptionString(feature, option) != S_OK) option.clear();
  return option;
}

WString CJobInfo::OptionWide(const std::string& feature) const {
  WString option;
  if (deviceModel_ == nullptr || deviceModel_->GetOptionWide(feature, option) != S_OK) option.clear();
  return option;
}

// Printer and job are queried independently, and whatever loads is stored even when the other
// fails. Entries that could not be read keep their earlier values; the result is true when both
// loaded.
bool CJobInfo::SetPrinterJobData(HANDLE printer, DWORD jobId) {
  if (!block_) return false;
  PrinterInfoBuffer printerInfo;
  printerInfo.printer = printer;
  printerInfo.level = 5;
  const bool printerOk = LoadPrinterInfo(printerInfo);
  if (printerOk) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(printerInfo.buffer.get());
    if (info->pPrinterName) SetStringW(kPrinterName, info->pPrinterName);
    if (info->pPortName) SetStringW(kPortName, info->pPortName);
  }
  JobInfoBuffer jobInfo;
  jobInfo.printer = printer;
  jobInfo.jobId = jobId;
  jobInfo.level = 1;
  const bool jobOk = LoadJobInfo(jobInfo);
  if (jobOk) {
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(jobInfo.buffer.get());
    if (info->pDocument) {
      // A name whose ANSI form does not fit the slot is cut, whole
      // characters at a time.
      WString document = info->pDocument;
      // One byte is kept for the terminator, so at most 260 remain; without the cut SetStringW
      // would refuse the long name altogether.
      TruncateWideToByteLimit(document, CP_ACP, kJobInfoTable[kDocumentName].size - 1);
      SetStringW(kDocumentName, document);
    }
    if (info->pUserName) SetStringW(kUserName, info->pUserName);
    if (info->pMachineName) {
      WString machine = info->pMachineName;
      // Drops the two leading backslashes of a network name, so that \\PC01 is stored as PC01.
      if (machine.rfind(WSTR("\\\\"), 0) == 0) machine.erase(0, 2);
      SetStringW(kHostName, machine);
    }
  }
  SetDword(kJobId, jobId);
  return printerOk && jobOk;
}

// Mode 0 reads the options ending in "_User", any other mode those ending in "_Admin";
// SetAccountRecord must get the same mode for both to describe one owner.
void CJobInfo::SetOwnerEntries(int accountMode) {
  const std::string suffix = accountMode == 0 ? "_User" : "_Admin";
  SetStringW(kOwnerName, OptionWide("JobOwnerName" + suffix));
  SetStringW(kOwnerPassword, OptionWide("JobOwnerNamePassword" + suffix));
}

// Starts from the stored record and writes it back at the end, so fields and flag bits not touched
// here, kAccountFromTool among them, survive.
void CJobInfo::SetAccountRecord(int accountMode) {
  JobAccountRecord record;
  if (!GetAccountRecord(record)) return;
  const std::string suffix = accountMode == 0 ? "_User" : "_Admin";
  // Passwords go into the record in their stored form.
  auto encoded = [this](const std::string& feature) { return Utf8ToWide(EncodeStoredPassword(OptionText(feature))); };

  CopyAccountField(record.ownerName, 33, OptionWide("JobOwnerName" + suffix));
  CopyAccountField(record.accountId, 33, OptionWide("AccountID" + suffix));
  CopyAccountField(record.billingId, 33, OptionWide("BillingID" + suffix));
  // The limit of 17 applies to the encoded form: 17 or more characters after encoding leave the
  // field empty.
  CopyAccountField(record.ownerPassword, 17, encoded("JobOwnerNamePassword" + suffix));
  CopyAccountField(record.billingPassword, 17, encoded("BillingIDPassword" + suffix));
  if (OptionText("AccountPopup" + suffix) == "On") record.flags |= kAccountPopup;
  if (OptionText("SpecifyJobOwnerName" + suffix) == "EnterName") record.flags |= kAccountEnterName;

  // The pop-up asks for the IDs its accounting accepts. Accepting all of
  // them, it asks for the owner and the billing ID alike whichever one it
  // requires, and every answer is the job's: none is left behind.
  const std::string specify = OptionText("AccountSpecify");
  const bool everyId = OptionText("AccountIDSelection") == "UseAll";
  // With "BillingID" and "UseAll" both groups are filled, with "BillingID" alone just the second.
  // A group that is not chosen keeps what the record held.
  if (specify == "JobOwner" || everyId) {
    CopyAccountField(record.popupAccountId, 33, OptionWide("AccountID_Popup"));
    CopyAccountField(record.popupOwnerPassword, 17, encoded("JobOwnerNamePassword_Popup"));
    CopyAccountField(record.popupOwnerName, 33, OptionWide("JobOwnerName_Popup"));
  }
  if (specify == "BillingID" || everyId) {
    CopyAccountField(record.popupBillingId, 33, OptionWide("BillingID_Popup"));
    CopyAccountField(record.popupBillingPassword, 17, encoded("BillingIDPassword_Popup"));
  }
  SetBytes(kAccountRecord, &record, sizeof(record));
}

void CJobInfo::SetAccountData() {
  // Every answer except "User", a failed query included, selects the administrator's options.
  const int accountMode = OptionText("AccountMode") == "User" ? 0 : 1;
  SetAccountRecord(accountMode);
  SetOwnerEntries(accountMode);
  // A job type stored earlier takes precedence over the option. "NormalPrint" replaces a failed
  // query, not an option that was read as empty.
  if (GetStringA(kJobTypeName).empty()) {
    std::string jobType;
    if (deviceModel_ == nullptr || deviceModel_->GetOptionString("JobType", jobType) != S_OK) jobType = "NormalPrint";
    SetStringA(kJobTypeName, jobType);
  }
  SetStringW(kSecureUserId, OptionWide("SecurePrintUserID"));
  SetStringW(kSecurePasscode, OptionWide("SecurePrintPasscode"));
  if (OptionText("MailNotify") == "On") SetStringW(kMailAddress, OptionWide("EMailAddress"));
}

void CJobInfo::SetHelperEntries() {
  Qvps::CJobOwnerHelper helper(deviceModel_);
  // Both buffers are as large as their slots, 64 bytes, so a terminated text that fits here also
  // fits the entry.
  char text[64] = {};
  if (helper.GetJobOwnerString(text, sizeof(text))) SetStringA(kHelperOwnerText, text);
  char address[64] = {};
  if (helper.GetHostAddressString(address, sizeof(address))) SetStringA(kHelperHostAddress, address);
}

bool CJobInfo::Fill(HANDLE printer) {
  if (!block_) return true;
  // The spool job's own user, when the spooler knows the job.
  SetStringA(kUserName, "");
  SetPrinterJobData(printer, GetDword(kJobId));
  // One wide character per ANSI byte is room enough; on failure the buffer becomes a single
  // terminator and reads as an empty name.
  std::vector<WCHAR> jobUser(GetEntrySize(kUserName) + 1, 0);
  if (!GetStringW(kUserName, jobUser.data(), static_cast<DWORD>(jobUser.size()))) jobUser.assign(1, 0);

  WString user;
  const bool haveUser = GetCurrentUserName(user);
  // The process's own user wins unless it is unknown or SYSTEM, compared without regard to case.
  if (!haveUser || lstrcmpiW(user.c_str(), WSTR("SYSTEM")) == 0) {
    // A process running for another person (SYSTEM) names the job's user,
    // not whoever logs on to the machine by default.
    user = jobUser.data();
  }
  if (user.empty() || IsBlankUserName(user)) user = WSTR("UnknownUser");
  SetStringW(kUserName, user);

  WCHAR host[16] = {};
  DWORD hostSize = 16;
  // Replaces the machine name that SetPrinterJobData took from the spooler job with the local
  // computer's name.
  SetStringW(kHostName, GetComputerNameW(host, &hostSize) ? WString(host) : WSTR("UnknownHost"));

  if (OptionText("VeilStamping") == "On") {
    char address[41] = {};
    int code = 0;
    // The IPv6 address is asked for when no IPv4 address is found; without either the entry keeps
    // its state.
    if (GetLocalIPv4Address(address, code) || GetLocalIPv6Address(address, code)) SetStringA(kVeilAddress, address);
  }

  static const std::pair<const char*, WORD> kMultipleUpPages[] = {{"None", 1}, {"2Up", 2},  {"4Up", 4},
                                                               {"6Up", 6},  {"8Up", 8},  {"9Up", 9},
                                                               {"16Up", 16}, {"32Up", 32}};
  const std::string multipleUp = OptionText("MultipleUp");
  // An unknown or unreadable option counts as one page per side.
  WORD pages = 1;
  for (const auto& [option, count] : kMultipleUpPages)
    if (multipleUp == option) pages = count;
  // A booklet puts two of these layouts side by side, so "2Up" gives 4 and "None" gives 2.
  if (OptionText("PageLayout") == "Booklet") pages = static_cast<WORD>(pages * 2);
  SetShort(kPagesPerSide, pages);

  SetAccountData();
  SetHelperEntries();
  return true;
}

// Sizes everything first and writes nothing unless it all fits. The stream is a 16-byte header
// (magic, version, entry count, length of the rest), then 12 bytes of number, type and size before
// each value; a job id thus adds 12 + 4 = 16 bytes.
DWORD CJobInfo::Serialize(BYTE* buffer, DWORD capacity) const {
  if (!block_) return 0;
  DWORD total = 16;
  DWORD count = 0;
  for (int i = 1; i <= kJobInfoEntryCount; ++i) {
    if (!IsSet(i)) continue;
    total += 12 + GetEntrySize(i);
    ++count;
  }
  if (buffer == nullptr || capacity < total) return 0;
  WriteBlockDword(buffer, kJobInfoMagic);
  WriteBlockDword(buffer + 4, kJobInfoVersion);
  WriteBlockDword(buffer + 8, count);
  WriteBlockDword(buffer + 12, total - 16);
  BYTE* out = buffer + 16;
  for (int i = 1; i <= kJobInfoEntryCount; ++i) {
    if (!IsSet(i)) continue;
    const DWORD size = GetEntrySize(i);
    WriteBlockDword(out, static_cast<DWORD>(i));
    WriteBlockDword(out + 4, kJobInfoTable[i].type);
    WriteBlockDword(out + 8, size);
    std::memcpy(out + 12, Slot(i), size);
    out += 12 + size;
  }
  return total;
}

// A wrong magic or version rejects the data; a bad entry is merely skipped, and a cut-off stream
// keeps what was read before the cut. Entries absent from the stream keep their values, as nothing
// is reset first.
bool CJobInfo::Deserialize(const BYTE* data, DWORD length) {
  if (!block_ || data == nullptr || length < 16) return false;
  if (ReadBlockDword(data) != kJobInfoMagic || ReadBlockDword(data + 4) != kJobInfoVersion) return false;
  const DWORD count = ReadBlockDword(data + 8);
  DWORD at = 16;
  for (DWORD n = 0; n < count && length - at >= 12; ++n) {
    const DWORD index = ReadBlockDword(data + at);
    const DWORD type = ReadBlockDword(data + at + 4);
    const DWORD size = ReadBlockDword(data + at + 8);
    at += 12;
    // Comparing with the bytes left, instead of adding size to at, avoids overflow from a huge
    // size. It also keeps at within length, on which the unsigned subtraction in the loop
    // condition relies.
    if (size > length - at) break;
    const BYTE* entry = data + at;
    // Moves on before the entry is judged, so each continue below lands on the next one.
    at += size;
    if (index < 1 || index > kJobInfoEntryCount) continue;
    const JobInfoEntryInfo& slot = kJobInfoTable[index];
    if (type != slot.type) continue;
    if (type == kJobInfoString) {
      // A string must bring its own terminator within its size; the other types must match the
      // slot size exactly.
      if (size == 0 || size > slot.size || std::memchr(entry, '\0', size) == nullptr) continue;
    } else if (size != slot.size) {
      continue;
    }
    SetBytes(static_cast<int>(index), entry, size);
  }
  return true;
}

bool CJobInfo::AttachBuffer(int buffer, DWORD size, const void* data) {
  if (buffer < 0 || buffer >= static_cast<int>(aux_.size())) return false;
  // A size of 0 succeeds without touching the buffer, so it does not clear earlier contents.
  if (size == 0) return true;
  if (data == nullptr) return false;
  AuxiliaryBuffer& aux = aux_[static_cast<size_t>(buffer)];
  // Storage of the same size is reused. Otherwise it is replaced, and if that allocation fails the
  // old contents are gone and the size is 0.
  if (aux.size != size || !aux.data) {
    aux.data.reset(new (std::nothrow) BYTE[size]);
    aux.size = aux.data ? size : 0;
    if (!aux.data) return false;
  }
  std::memcpy(aux.data.get(), data, size);
  return true;
}

// The pointer still belongs to this object and is valid until AttachBuffer replaces that storage
// or the object is destroyed.
const BYTE* CJobInfo::AuxBuffer(int buffer, DWORD* size) const {
  if (buffer < 0 || buffer >= static_cast<int>(aux_.size())) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = aux_[static_cast<size_t>(buffer)].size;
  return aux_[static_cast<size_t>(buffer)].data.get();
}

}  // namespace Qvpf
