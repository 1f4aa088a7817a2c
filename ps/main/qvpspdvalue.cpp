/*
 * Reads named settings of a printer and falls back to a table of built-in defaults. The getters
 * are written once, in the defaults class, and reach their data through the virtual ReadValue;
 * CQvpsPDValue overrides that to ask the spooler first, so the same getters serve both classes.
 * Texts pass through ReadText, which insists on a terminator, and most numbers through ReadNumber,
 * which keeps a starting value when the read fails. Capability slots are turned into a bit and
 * handed to the virtual IsCapabilitySet. Buffer sizes are in bytes throughout, also for WCHAR
 * buffers.
 */
#include "ps/main/qvpspdvalue.h"

#include <cstring>
#include <string>

#include "platform/winspool.h"
#include "framework/plugin/psmodulecontext.h"
#include "framework/plugin/pstrace.h"

namespace Qvps {
namespace {

constexpr BYTE kEmptyText[2] = {0, 0};
// Shared by the 4-byte and 16-byte zero defaults; the size in the table entry decides how much of
// it is copied.
constexpr BYTE kZeros16[16] = {};
constexpr BYTE kSpecifyJobOwner[4] = {7, 0, 0, 0};
// Eleven UTF-16 characters and the terminator, 12 * 2 = 24 bytes, which must match the size in the
// table.
constexpr BYTE kUnknownUser[24] = {'U', 0, 'n', 0, 'k', 0, 'n', 0, 'o', 0, 'w', 0,
                                   'n', 0, 'U', 0, 's', 0, 'e', 0, 'r', 0, 0, 0};
// Little-endian, so the first of the four words is 2: by default IsFunctionEnabled of CQvpsPDValue
// finds bit 0x2 of word 1 set and bit 0x1 clear.
constexpr BYTE kEnableFunction[16] = {2, 0, 0, 0};
constexpr BYTE kOne32[4] = {1, 0, 0, 0};
constexpr BYTE kOneByte[1] = {1};

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A value read into `size` bytes is handed out only whole: a text with its
// terminator within what was read, anything else at the full size asked.
bool ValueFitsWhole(DWORD type, const BYTE* buffer, DWORD size, DWORD read) {
  if (read > size) return false;
  if (IsTextType(type)) {
    if (read < 2) return false;
    // Steps by whole UTF-16 units, so an odd last byte is never examined: of 5 bytes read, only
    // the pairs at 0 and 2 are tested.
    for (DWORD at = 0; at + 1 < read; at += 2)
      if (buffer[at] == 0 && buffer[at + 1] == 0) return true;
    return false;
  }
  // A shorter number or record is refused as well: 2 bytes read for a 4-byte request give false.
  return read == size;
}

}  // namespace

// The order matters: GetBidiValue finds the eight "Printer Bidi" entries by position, starting at
// index 18. An entry inserted before or among them shifts what its callers read.
const PDValueDefault kPDValueDefaults[27] = {
    {WSTR("OEMLastCheckedPort"), 2, kEmptyText},
    {WSTR("OEMPrinterID"), 2, kEmptyText},
    {WSTR("OEMSecurePrintUserName"), 16, kZeros16},
    {WSTR("OEMSecurePrintPIN"), 16, kZeros16},
    {WSTR("OEMSpecifyJobOwner"), 4, kSpecifyJobOwner},
    {WSTR("OEMJobOwnerName"), 24, kUnknownUser},
    {WSTR("OEMJobOwnerPassword"), 2, kEmptyText},
    {WSTR("OEMNetAddress"), 2, kEmptyText},
    {WSTR("OEMDisablePSFeatures"), 4, kZeros16},
    {WSTR("OEMSupportCapability"), 16, kZeros16},
    {WSTR("OEMEnableFunction"), 16, kEnableFunction},
    {WSTR("OEMJobAccountMode"), 4, kOne32},
    {WSTR("OEMJobAccountStatus"), 1, kOneByte},
    {WSTR("OEMJobAccountDefault"), 4, kZeros16},
    {WSTR("OEMMailAddress"), 2, kEmptyText},
    {WSTR("SupportJobOwnerTool"), 1, kOneByte},
    {WSTR("OEMCommunityName"), 2, kEmptyText},
    {WSTR("UserEntrySubPath"), 2, kEmptyText},
    {WSTR("Printer Bidi\\BidiLink"), 4, kZeros16},
    {WSTR("Printer Bidi\\DeviceAddress"), 2, kEmptyText},
    {WSTR("Printer Bidi\\SNMPCNString"), 2, kEmptyText},
    {WSTR("Printer Bidi\\DataFileName"), 2, kEmptyText},
    {WSTR("Printer Bidi\\HelpFileID"), 2, kEmptyText},
    {WSTR("Printer Bidi\\PollingInterval"), 4, kZeros16},
    {WSTR("Printer Bidi\\SilvaneFileName"), 2, kEmptyText},
    {WSTR("Printer Bidi\\ReferenceCounter"), 4, kZeros16},
    {WSTR("OEMOutputDest"), 2, kEmptyText},
};

// The position is the slot number that callers pass, so the bits must not be sorted: slot 12 tests
// 0x400 and slot 14 tests 0x8.
const DWORD kCapabilitySlotBits[25] = {0x2,      0x4,      0x20,      0x40,      0x80,     0x200,    0x800,
                                       0x2000,   0x4000,   0x8000,    0x10000,   0x20000,  0x400,    0x1000,
                                       0x8,      0x80000,  0x100000,  0x200000,  0x400000, 0x800000, 0x1000000,
                                       0x2000000, 0x4000000, 0x8000000, 0x10000000};

bool LookUpPDValueDefault(const WCHAR* name, BYTE* buffer, DWORD size) {
  if (name == nullptr || buffer == nullptr) return false;
  const WStringView wanted(name);
  for (const PDValueDefault& entry : kPDValueDefaults) {
    // An entry too large for the buffer is skipped rather than cut. A smaller one fills only its
    // own size and leaves the rest of the buffer as it was.
    if (wanted != entry.name || entry.size > size) continue;
    std::memcpy(buffer, entry.bytes, entry.size);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Defaults only

bool CQvpsPDValueDefaults::ReadValue(const WCHAR* name, BYTE* buffer, DWORD size, int32_t source) {
  if (source != kPDSourceDefaults) return false;
  return LookUpPDValueDefault(name, buffer, size);
}

bool CQvpsPDValueDefaults::IsCapabilitySet(DWORD) { return false; }
bool CQvpsPDValueDefaults::IsFunctionEnabled(DWORD, int, int32_t) { return false; }

bool CQvpsPDValueDefaults::IsCapabilitySlotSet(int slot) {
  if (slot < 0 || slot >= 25) return false;
  // The call is virtual, so the slot is answered from the printer data in CQvpsPDValue and is
  // false in this class.
  return IsCapabilitySet(kCapabilitySlotBits[slot]);
}

bool CQvpsPDValueDefaults::ReadText(const WCHAR* name, WCHAR* buffer, DWORD size, int32_t source) {
  if (!ReadValue(name, reinterpret_cast<BYTE*>(buffer), size, source)) return false;
  // A value of another type is taken whole when it fills the buffer, and a
  // program may store any type under a text's name: the text is handed out
  // only when it ends within the buffer.
  for (DWORD at = 0; at < size / sizeof(WCHAR); ++at)
    if (buffer[at] == 0) return true;
  // The buffer may already hold the unterminated data here, so its contents must not be used after
  // a false result.
  return false;
}

DWORD CQvpsPDValueDefaults::ReadNumber(const WCHAR* name, int32_t source, DWORD initial) {
  DWORD value = initial;
  // The read goes to a separate buffer so that bytes from a refused read cannot disturb the
  // initial value.
  BYTE bytes[4] = {};
  if (ReadValue(name, bytes, sizeof(bytes), source)) std::memcpy(&value, bytes, sizeof(value));
  return value;
}

DWORD CQvpsPDValueDefaults::GetSpecifyJobOwner(int32_t source) {
  DWORD value = 0;
  // 2 answers a refused read, not a missing value: with printer data as the source, a missing
  // value gives the table's 7, while a binary value of only two bytes gives 2.
  if (!ReadValue(WSTR("OEMSpecifyJobOwner"), reinterpret_cast<BYTE*>(&value), sizeof(value), source)) return 2;
  return value;
}

bool CQvpsPDValueDefaults::GetJobOwnerName(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMJobOwnerName"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetJobOwnerPassword(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMJobOwnerPassword"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetSecurePrintUserName(BYTE* buffer, DWORD size, int32_t source) {
  return ReadValue(WSTR("OEMSecurePrintUserName"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetSecurePrintPIN(BYTE* buffer, DWORD size, int32_t source) {
  return ReadValue(WSTR("OEMSecurePrintPIN"), buffer, size, source);
}

bool CQvpsPDValueDefaults::IsJobAccountStatusSet(int32_t source) {
  BYTE word[4] = {};
  // The result is ignored and the zeroed word is tested instead. The table's one-byte default sets
  // word[0] to 1 and so answers true; a one-byte printer value is refused for its length, yet its
  // byte is already in the word and still counts.
  ReadValue(WSTR("OEMJobAccountStatus"), word, sizeof(word), source);
  return word[0] != 0 || word[1] != 0 || word[2] != 0 || word[3] != 0;
}

DWORD CQvpsPDValueDefaults::GetJobAccountMode(int32_t source) { return ReadNumber(WSTR("OEMJobAccountMode"), source, 0); }

bool CQvpsPDValueDefaults::GetJobAccountInfoDefault(BYTE* record) {
  if (record == nullptr) return false;
  // There is no size parameter: the caller must supply at least 536 bytes. All of them are zero
  // except the flags in the first four.
  std::memset(record, 0, 536);
  const DWORD flags = 28;
  std::memcpy(record, &flags, sizeof(flags));
  return true;
}

bool CQvpsPDValueDefaults::GetPrinterID(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMPrinterID"), buffer, size, source);
}
DWORD CQvpsPDValueDefaults::GetJobAccountDefault(int32_t source) {
  return ReadNumber(WSTR("OEMJobAccountDefault"), source, 0);
}
bool CQvpsPDValueDefaults::GetCommunityName(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMCommunityName"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetUserEntrySubPath(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("UserEntrySubPath"), buffer, size, source);
}

bool CQvpsPDValueDefaults::GetBidiValue(int index, BYTE* buffer, DWORD size, int32_t source) {
  if (index < 0 || index >= 8) return false;
  // Index 5, for example, reads entry 23, "Printer Bidi\PollingInterval".
  return ReadValue(kPDValueDefaults[18 + index].name, buffer, size, source);
}

bool CQvpsPDValueDefaults::GetFavoriteUserIndex(BYTE* buffer, DWORD size) {
  if (buffer != nullptr) std::memset(buffer, 0, size);
  // Source 2 is no source of this class: the read is refused and nothing is
  // handed out.
  ReadValue(WSTR("Favorite\\UserIndex"), buffer, size, 2);
  return false;
}

bool CQvpsPDValueDefaults::GetFavoriteUserSelection(WORD index, WCHAR* name, DWORD nameSize, WCHAR* value,
                                                    DWORD valueSize) {
  if (name != nullptr) std::memset(name, 0, nameSize);
  if (value != nullptr) std::memset(value, 0, valueSize);
  WCHAR base[32] = {};
  // Index 3 gives "Favorite\UserSel03". The largest WORD, 65535, makes 21 characters and the
  // terminator, which fits the 32.
  wsprintfW(base, WSTR("Favorite\\UserSel%02d"), static_cast<int>(index));
  if (name != nullptr)
    ReadValue((WString(base) + WSTR("\\Name")).c_str(), reinterpret_cast<BYTE*>(name), nameSize, 2);
  if (value != nullptr)
    ReadValue((WString(base) + WSTR("\\Value")).c_str(), reinterpret_cast<BYTE*>(value), valueSize, 2);
  return false;
}

bool CQvpsPDValueDefaults::GetLastCheckedPort(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMLastCheckedPort"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetNetAddress(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMNetAddress"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetMailAddress(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMMailAddress"), buffer, size, source);
}
bool CQvpsPDValueDefaults::GetOutputDest(WCHAR* buffer, DWORD size, int32_t source) {
  return ReadText(WSTR("OEMOutputDest"), buffer, size, source);
}

// ---------------------------------------------------------------------------
// Printer data

bool CQvpsPDValue::ReadValue(const WCHAR* name, BYTE* buffer, DWORD size, int32_t source) {
  // The defaults are answered before the printer handle is used, so this source works without a
  // printer.
  if (source == kPDSourceDefaults) return LookUpPDValueDefault(name, buffer, size);
  if (source != kPDSourcePrinterData) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "Invalid DataSource type(%d).", static_cast<int>(source));
    return false;
  }
  if (name == nullptr || buffer == nullptr) return false;
  DWORD type = 0;
  DWORD needed = 0;
  const DWORD status = GetPrinterDataW(m_printer, const_cast<LPWSTR>(name), &type, buffer, size, &needed);
  // On success the spooler puts the number of bytes it copied in needed, and that count is what
  // the whole-value check works on.
  if (status == ERROR_SUCCESS) return ValueFitsWhole(type, buffer, size, needed);
  // A stored value too large for the buffer is reported as a failure; the default does not take
  // its place.
  if (status == ERROR_MORE_DATA) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "Insufficient buffer size more than %d.",
               static_cast<int>(needed));
    return false;
  }
  // Any other error, a missing value among them, is answered from the table.
  return LookUpPDValueDefault(name, buffer, size);
}

bool CQvpsPDValue::IsCapabilitySet(DWORD bit) {
  DWORD words[4] = {};
  if (!ReadValue(WSTR("OEMSupportCapability"), reinterpret_cast<BYTE*>(words), sizeof(words), kPDSourcePrinterData))
    return false;
  // Only the first of the four words is tested, though the value must be the full 16 bytes to be
  // accepted.
  return (words[0] & bit) != 0;
}

bool CQvpsPDValue::IsFunctionEnabled(DWORD bit, int word, int32_t source) {
  // Words are numbered from 1, so word 1 is words[0]; the check keeps the index below within 0 to
  // 3.
  if (word < 1 || word > 4) {
    DebugTrace(kTraceError, __FILE__, __LINE__, __func__, "Invalid slot no = %d.", word);
    return false;
  }
  DWORD words[4] = {};
  if (!ReadValue(WSTR("OEMEnableFunction"), reinterpret_cast<BYTE*>(words), sizeof(words), source)) return false;
  return (words[word - 1] & bit) != 0;
}

bool CQvpsPDValue::ReadDisablePSFeatures() {
  DWORD word = 0;
  DWORD type = 0;
  DWORD needed = 0;
  // This read bypasses ReadValue, so neither the table nor the whole-value check applies. The
  // status is not looked at: a missing value leaves the word 0 and the answer false.
  GetPrinterDataW(m_printer, const_cast<LPWSTR>(WSTR("OEMDisablePSFeatures")), &type, reinterpret_cast<BYTE*>(&word), sizeof(word), &needed);
  const auto value = static_cast<int32_t>(word);
  // 1 and 0x80000000 both answer true, 2 answers false.
  return value < 0 || (value & 1) != 0;
}

}  // namespace Qvps
