// The two ways automatic device configuration reaches the printer: the
// language monitor's "LM_" printer-data values on local ports, and the
// device-configuration library of the model (named by "*DriverADCDLL:"),
// loaded and freed around every single call.
//
// Result codes: 0 success, 8 accepted (the value is used as after 0), any
// other value a failure; 1 is what this side answers for its own failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

inline constexpr DWORD kAdcSuccess = 0;
inline constexpr DWORD kAdcFailure = 1;
inline constexpr DWORD kAdcAccepted = 8;
inline bool IsAdcAccepted(DWORD result) { return result == kAdcSuccess || result == kAdcAccepted; }

// What the library writes for one input tray (552 bytes; fields not listed
// are not read): width and length in thousandths of a millimetre, the media
// type and colour names in the device's own vocabulary.
struct TrayInfoRecord {
  BYTE reserved0[8];
  int32_t width;
  int32_t length;
  BYTE reserved16[408];
  char mediaType[64];
  char mediaColor[64];
};
static_assert(sizeof(TrayInfoRecord) == 552);
static_assert(offsetof(TrayInfoRecord, width) == 8 && offsetof(TrayInfoRecord, length) == 12);
static_assert(offsetof(TrayInfoRecord, mediaType) == 424 && offsetof(TrayInfoRecord, mediaColor) == 488);

// The size of the text buffer the library is always given: the longest
// text it writes is 255 bytes and the terminator.
inline constexpr DWORD kAdcLibraryTextSize = 256;

class CADCInterface {
 public:
  CADCInterface() = default;
  CADCInterface(const CADCInterface&) = delete;
  CADCInterface& operator=(const CADCInterface&) = delete;
  virtual ~CADCInterface() = default;

  // 0: true when the library at `path` may be used.
  virtual bool SetLibrary(const std::string& path) = 0;
  // 1: a device handle, or null.
  virtual void* OpenDevice(const std::string& resolutionLibrary, const std::string& deviceLibrary,
                           DWORD reserved) = 0;
  virtual DWORD CloseDevice(void* handle) = 0;
  virtual DWORD SelectDevice(void* handle, HWND owner, const std::string& portName, const std::string& driverName,
                             const std::string& objectId) = 0;
  virtual DWORD SetAttribute(void* handle, const std::string& name, const void* value) = 0;
  virtual DWORD GetValueBoolean(void* handle, const std::string& name, WORD index, WORD* value) = 0;
  virtual DWORD GetValueInteger(void* handle, const std::string& name, WORD index, int32_t* value) = 0;
  virtual DWORD GetValueUInteger(void* handle, const std::string& name, WORD index, DWORD* value) = 0;
  // The text is zero-terminated within `size` bytes on success.
  virtual DWORD GetValueString(void* handle, const std::string& name, WORD index, char* buffer, DWORD size) = 0;
  virtual DWORD GetNumberOfInputTrayInfo(void* handle, DWORD* count) = 0;
  virtual DWORD GetInputTrayInfo(void* handle, WORD index, TrayInfoRecord* record) = 0;
};

// One entry of the media codes that the language monitor reports per tray.
struct MediaNameEntry {
  int32_t code;
  char name[52];
};
static_assert(sizeof(MediaNameEntry) == 56);
// Ended by code -1.
extern const MediaNameEntry MediaNameTable[];
// The name of the first entry with `code`; "Anything" when none has it.
const char* MediaNameOfCode(int32_t code);

// The local interface: every value a GetPrinterDataA of "LM_" + the name on
// the printer handle, which the spooler hands to the port's language monitor.
class CADCIFLocal : public CADCInterface {
 public:
  explicit CADCIFLocal(HANDLE printer) : m_printer(printer) {}

  bool SetLibrary(const std::string& path) override;
  void* OpenDevice(const std::string& resolutionLibrary, const std::string& deviceLibrary, DWORD reserved) override;
  DWORD CloseDevice(void* handle) override;
  DWORD SelectDevice(void* handle, HWND owner, const std::string& portName, const std::string& driverName,
                     const std::string& objectId) override;
  DWORD SetAttribute(void* handle, const std::string& name, const void* value) override;
  DWORD GetValueBoolean(void* handle, const std::string& name, WORD index, WORD* value) override;
  DWORD GetValueInteger(void* handle, const std::string& name, WORD index, int32_t* value) override;
  DWORD GetValueUInteger(void* handle, const std::string& name, WORD index, DWORD* value) override;
  DWORD GetValueString(void* handle, const std::string& name, WORD index, char* buffer, DWORD size) override;
  DWORD GetNumberOfInputTrayInfo(void* handle, DWORD* count) override;
  DWORD GetInputTrayInfo(void* handle, WORD index, TrayInfoRecord* record) override;

  static std::string MakeValueName(const std::string& attribute) { return "LM_" + attribute; }
  // The largest "LM_InputTray" block that is read.
  static constexpr DWORD kMaxInputTrayBlock = 64 * 1024;

 private:
  // The whole "LM_InputTray" block; false when it cannot be read.
  bool ReadInputTrayBlock(std::unique_ptr<BYTE[]>& block, DWORD& size);
  // Reads `size` bytes of "LM_" + name; true when exactly that many came.
  bool ReadExact(const std::string& name, void* buffer, DWORD size);

  HANDLE m_printer;
};

// The client of the device-configuration library: the library's path and
// the three loader entry points of KERNEL32, and one call of an export
// between LoadLibraryExA and FreeLibrary.
class CAdcLibraryClient {
 public:
  // The first call with a path keeps it; a later call answers true only for
  // exactly the same path. An empty path answers false.
  bool SetAdcLibraryPath(const std::string& path);
  const std::string& LibraryPath() const { return m_path; }

  // GetModuleHandleA("KERNEL32") and the addresses of "LoadLibraryExA",
  // "FreeLibrary" and "GetProcAddress", once per process; when any is
  // missing none is kept and the next call tries again.
  static bool BindKernelEntryPoints();

  // Loads the library, finds `exportName` and calls `call` with it, then
  // frees the library. False (nothing called) when binding, loading or the
  // look-up fails.
  template <class Fn, class Call>
  bool WithExport(const char* exportName, Call&& call) {
    FARPROC address = nullptr;
    HMODULE module = Load(exportName, &address);
    if (module == nullptr) return false;
    call(reinterpret_cast<Fn>(reinterpret_cast<void*>(address)));
    Free(module);
    return true;
  }

 private:
  HMODULE Load(const char* exportName, FARPROC* address);
  void Free(HMODULE module);

  std::string m_path;
};

// The network interface: every operation is one call of the library.
class CADCIFNet : public CADCInterface {
 public:
  bool SetLibrary(const std::string& path) override;
  void* OpenDevice(const std::string& resolutionLibrary, const std::string& deviceLibrary, DWORD reserved) override;
  DWORD CloseDevice(void* handle) override;
  DWORD SelectDevice(void* handle, HWND owner, const std::string& portName, const std::string& driverName,
                     const std::string& objectId) override;
  DWORD SetAttribute(void* handle, const std::string& name, const void* value) override;
  DWORD GetValueBoolean(void* handle, const std::string& name, WORD index, WORD* value) override;
  DWORD GetValueInteger(void* handle, const std::string& name, WORD index, int32_t* value) override;
  DWORD GetValueUInteger(void* handle, const std::string& name, WORD index, DWORD* value) override;
  // The library is handed a buffer of kAdcLibraryTextSize bytes; its answer
  // is copied into the caller's, cut to fit and terminated.
  DWORD GetValueString(void* handle, const std::string& name, WORD index, char* buffer, DWORD size) override;
  DWORD GetNumberOfInputTrayInfo(void* handle, DWORD* count) override;
  DWORD GetInputTrayInfo(void* handle, WORD index, TrayInfoRecord* record) override;

 private:
  CAdcLibraryClient m_client;
};

}  // namespace Qvpf
