// The settings-interface session that an application opens on a device
// context through the escape 0x1200: opened by the first valid request,
// fed every later escape, destroyed with the document-event object. Until
// the settings interface itself is built the session only keeps what it
// was opened with and answers the escapes it owns.
#pragma once

#include <memory>

#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {

inline constexpr int kDdmSessionEscape = 0x1200;
inline constexpr WORD kDdmSessionClass = 0;
inline constexpr WORD kDdmSessionOpenCommand = 1000;

class CDdmSession {
 public:
  // A session for escape 0x1200 whose record (at least 12 bytes) has class
  // 0 (16-bit at byte 4) and command 1000 (16-bit at byte 6); bit 0 of the
  // 32-bit value at byte 8 selects the printer-wide devmode. The record's
  // result (32-bit at byte 0) becomes 1. Null otherwise. `inputSize` bounds
  // the record.
  static std::unique_ptr<CDdmSession> Open(HANDLE printer, IPrintCoreHelper* core, int escape, ULONG inputSize,
                                           void* input);
  virtual ~CDdmSession() = default;
  // True when the escape is the session's (0x1200).
  virtual bool Dispatch(IPrintCoreHelper* core, int escape, ULONG inputSize, void* input, bool postScript);

  bool PrinterWide() const { return printerWide_; }

 private:
  explicit CDdmSession(bool printerWide) : printerWide_(printerWide) {}
  bool printerWide_;
};

}  // namespace Qvpf
