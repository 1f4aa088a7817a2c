// The per-printer values of the rendering side: values of the printer's
// printer data ("PrinterDriverData"), each with a built-in default that
// answers when the printer has no such value, and the capability and
// function bits among them.
//
// Printer data comes from outside: a value is handed out only when it fits
// the caller's buffer as a whole (a text with its terminator inside it, a
// number or record at its full size).
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace Qvps {

// Data sources of the reads.
inline constexpr int32_t kPDSourceDefaults = 0;
inline constexpr int32_t kPDSourcePrinterData = 1;

// The built-in defaults, in table order.
struct PDValueDefault {
  const WCHAR* name;
  DWORD size;
  const BYTE* bytes;
};
extern const PDValueDefault kPDValueDefaults[27];

// The capability bit each of the 25 fixed capability slots tests.
extern const DWORD kCapabilitySlotBits[25];

// Answers from the defaults table only.
class CQvpsPDValueDefaults {
 public:
  CQvpsPDValueDefaults(HANDLE printer = nullptr, int32_t defaultSource = kPDSourceDefaults)
      : m_printer(printer), m_defaultSource(defaultSource) {}
  virtual ~CQvpsPDValueDefaults() = default;

  // The fixed capability slots, by their index 0 to 24.
  bool IsCapabilitySlotSet(int slot);
  bool IsFunctionEnabledWord1Bit1(int32_t source) { return IsFunctionEnabled(0x1, 1, source); }
  bool IsFunctionEnabledWord1Bit2(int32_t source) { return IsFunctionEnabled(0x2, 1, source); }
  DWORD GetSpecifyJobOwner(int32_t source);
  DWORD GetSpecifyJobOwner() { return GetSpecifyJobOwner(m_defaultSource); }
  bool GetJobOwnerName(WCHAR* buffer, DWORD size, int32_t source);
  bool GetJobOwnerName(WCHAR* buffer, DWORD size) { return GetJobOwnerName(buffer, size, m_defaultSource); }
  bool GetJobOwnerPassword(WCHAR* buffer, DWORD size, int32_t source);
  bool GetSecurePrintUserName(BYTE* buffer, DWORD size, int32_t source);
  bool GetSecurePrintPIN(BYTE* buffer, DWORD size, int32_t source);
  bool IsJobAccountStatusSet(int32_t source);
  DWORD GetJobAccountMode(int32_t source);
  // The 536-byte account record with its defaults; reads nothing.
  bool GetJobAccountInfoDefault(BYTE* record);
  bool GetPrinterID(WCHAR* buffer, DWORD size, int32_t source);
  DWORD GetJobAccountDefault(int32_t source);
  bool IsFunctionEnabledWord1Bit4(int32_t source) { return IsFunctionEnabled(0x4, 1, source); }
  bool GetCommunityName(WCHAR* buffer, DWORD size, int32_t source);
  bool GetUserEntrySubPath(WCHAR* buffer, DWORD size, int32_t source);
  // "Printer Bidi\..." values, by their index 0 to 7 in the table order.
  bool GetBidiValue(int index, BYTE* buffer, DWORD size, int32_t source);
  // They read nothing (source 2 is refused): false, with the buffers
  // cleared.
  bool GetFavoriteUserIndex(BYTE* buffer, DWORD size);
  bool GetFavoriteUserSelection(WORD index, WCHAR* name, DWORD nameSize, WCHAR* value, DWORD valueSize);
  bool GetLastCheckedPort(WCHAR* buffer, DWORD size, int32_t source);
  bool GetNetAddress(WCHAR* buffer, DWORD size, int32_t source);
  bool GetMailAddress(WCHAR* buffer, DWORD size, int32_t source);
  bool GetOutputDest(WCHAR* buffer, DWORD size, int32_t source);
  void SetContext(uint64_t context) { m_context = context; }

  // Source 0 only: the defaults look-up.
  virtual bool ReadValue(const WCHAR* name, BYTE* buffer, DWORD size, int32_t source);
  // Always false here.
  virtual bool IsCapabilitySet(DWORD bit);
  virtual bool IsFunctionEnabled(DWORD bit, int word, int32_t source);

  HANDLE Printer() const { return m_printer; }
  int32_t DefaultSource() const { return m_defaultSource; }
  uint64_t Context() const { return m_context; }

 protected:
  bool ReadText(const WCHAR* name, WCHAR* buffer, DWORD size, int32_t source);
  DWORD ReadNumber(const WCHAR* name, int32_t source, DWORD initial);

  HANDLE m_printer;
  int32_t m_defaultSource;
  uint64_t m_context = 0;
};

// Answers from the printer data, falling back to the defaults.
class CQvpsPDValue : public CQvpsPDValueDefaults {
 public:
  explicit CQvpsPDValue(HANDLE printer, int32_t defaultSource = kPDSourcePrinterData)
      : CQvpsPDValueDefaults(printer, defaultSource) {}

  bool ReadValue(const WCHAR* name, BYTE* buffer, DWORD size, int32_t source) override;
  bool IsCapabilitySet(DWORD bit) override;
  bool IsFunctionEnabled(DWORD bit, int word, int32_t source) override;

  // "OEMDisablePSFeatures" straight from the printer data: set when the
  // word is negative or has bit 0.
  bool ReadDisablePSFeatures();
};

// The defaults look-up: the first entry of that exact name that fits.
bool LookUpPDValueDefault(const WCHAR* name, BYTE* buffer, DWORD size);

}  // namespace Qvps
