// The named requests the spooler passes to the monitor: the status tools'
// control words, the "LM_" values the user interface reads, the asset
// plate and display language, and the PJL pass-through. Answers are
// written into the output and the call fails with ERROR_INVALID_PARAMETER,
// which the spooler hands to its caller with the output.
#include <algorithm>
#include <cstring>
#include <string>

#include "langmon/lmport.h"
#include "langmon/lmstatusdb.h"
#include "langmon/lmtcp.h"
#include "platform/winsock.h"

namespace qvlm {
namespace {

constexpr DWORD kNotDone = 0xFFFFFFED;    // -19
constexpr DWORD kJobRunning = 0xFFFFFFDA;  // -38
constexpr DWORD kDeviceBusyValue = 0xFFFFFFFF;
constexpr DWORD kLmValueAgeMs = 1000;
constexpr DWORD kStatusNotDone = 1;
constexpr DWORD kStatusQueued = 1906;
constexpr DWORD kStatusOffLine = 1167;
constexpr DWORD kSuspendWaitMs = 4000;
constexpr size_t kMaxPjlQuery = 1024;
// The wait for the replies to a PJL query, on every kind of port.
constexpr DWORD kPjlReadTotalMs = 5000;
constexpr DWORD kPjlReadPauseMs = 20;
// Put into displayLanguage before a query, so that any other value afterwards shows a reply has
// come in.
constexpr DWORD kNoLanguage = 0xFFFFFFFF;
constexpr const char* kRequestUel = "\x1B%-12345X";

BOOL Answer(DWORD* returned, DWORD bytes) {
  *returned = bytes;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// NamedRequest also calls this with 0 when its own check has found the output missing or too
// small; the answer is then the insufficient-buffer error, and the request has not been carried
// out.
BOOL AnswerWord(BYTE* out, DWORD outSize, DWORD* returned, DWORD value) {
  if (!out || outSize < 4) {
    *returned = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(out, &value, 4);
  return Answer(returned, 4);
}

BOOL Refuse(DWORD* returned) { return Answer(returned, 0); }

bool Begins(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

// The value name as ASCII; false for any other character.
bool NarrowName(const WCHAR* name, std::string& out) {
  out.clear();
  for (const WCHAR* p = name; *p; ++p) {
    // Control characters below 0x20 pass, which the text after "GetPJL:" needs for its escape and
    // line ends. A name is given up once more than 4096 characters are held.
    if (*p > 0x7E || out.size() > 4096) return false;
    out += static_cast<char>(*p);
  }
  return true;
}

// An exchange opened by "TrelvixUstatusStart:" sets docOpen and so counts as a job until
// "TrelvixUstatusEnd:" clears it.
bool JobUnderWay(PortRecord* port) { return (port->state & JobStarted) || port->docOpen; }

// Refreshes the "LM_" values when they are older than a second.
void RefreshLmValues(PortRecord* port) {
  // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x100 it is
  // 512, still under 1000. lmValuesRead covers the first call, when lmGetTime has no reading yet.
  if (port->lmValuesRead && GetTickCount() - port->lmGetTime < kLmValueAgeMs) return;
  if (!WaitIoMutex(port)) return;
  SyncPrinterNodes(port);
  UpdatePrinterStatus(port);
  port->lmGetTime = GetTickCount();
  port->lmValuesRead = 1;
  ReleaseIoMutex(port);
}

BOOL LmValue(PortRecord* port, const std::string& name, BYTE* out, DWORD outSize, DWORD* returned) {
  const LmValueBlock& v = port->lmValues;
  BYTE value[4 + sizeof(v.trays)];
  DWORD size = 0;
  auto put = [&](const void* data, DWORD bytes) {
    std::memcpy(value, data, bytes);
    size = bytes;
  };
  // The whole name is compared before the refresh, so a wrong name is refused without asking the
  // device; NamedRequest has matched only its beginning.
  if (name == "LM_SysName") put(v.systemName, 32);
  else if (name == "LM_MemorySizeInKByte") put(&v.memoryKb, 4);
  else if (name == "LM_MemorySizeInMByte") put(&v.memoryMb, 4);
  else if (name == "LM_HardDisk") put(&v.hardDisk, 2);
  else if (name == "LM_RamDisk") put(&v.ramDisk, 2);
  else if (name == "LM_DuplexModule") put(&v.duplex, 2);
  else if (name == "LM_Finisher") put(&v.finisher, 2);
  else if (name == "LM_InputTray") {
    const DWORD count = v.trayCount < 3 ? v.trayCount : 3;
    std::memcpy(value, &count, 4);
    std::memcpy(value + 4, v.trays, 32 * count);
    size = 4 + 32 * count;
  } else {
    return Refuse(returned);  // a name that only begins like a value
  }
  RefreshLmValues(port);
  // A silent device answers four bytes of 0xFF for each name, whatever the size of the value asked
  // for.
  if (port->state & DeviceBusy) return AnswerWord(out, outSize, returned, kDeviceBusyValue);
  // The refresh may have changed the values.
  if (name == "LM_InputTray") {
    const DWORD count = v.trayCount < 3 ? v.trayCount : 3;
    std::memcpy(value, &count, 4);
    std::memcpy(value + 4, v.trays, 32 * count);
    size = 4 + 32 * count;
  } else if (name == "LM_SysName") {
    put(v.systemName, 32);
  }
  // Asking without an output returns the full size, so a caller can learn it first. A smaller
  // output, in contrast, gets as many bytes as it holds and counts as answered.
  if (outSize == 0 || !out) {
    *returned = size;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD copied = outSize < size ? outSize : size;
  std::memcpy(out, value, copied);
  return Answer(returned, copied);
}

// Tidies the replies in `out` (see TidyPjlReplies); true when whole. The
// bytes freed at the end are cleared.
bool KeepFromEcho(BYTE* out, DWORD* length, size_t expected) {
  bool whole = false;
  const size_t kept = TidyPjlReplies(out, *length, expected, &whole);
  std::memset(out + kept, 0, *length - kept);
  *length = static_cast<DWORD>(kept);
  return whole;
}

// Reads what the device sends into `out` (at most `size` bytes, the rest
// read and dropped) until the replies `expected` are whole or the wait has
// passed; bytes ahead of the first reply's echo are dropped.
DWORD ReadPjlReplies(PortRecord* port, BYTE* out, DWORD size, size_t expected) {
  DWORD total = 0;
  BYTE block[1024];
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kPjlReadTotalMs) {
    DWORD got = 0;
    if (!port->lowerMonitor.pfnReadPort || !port->lowerMonitor.pfnReadPort(port->lowerPort, block, sizeof(block), &got))
      got = 0;
    if (got > sizeof(block)) got = sizeof(block);
    if (!got) {
      Sleep(kPjlReadPauseMs);
      continue;
    }
    // Bytes beyond the output are read but not kept. With size 1500, total 1024 and another 1024
    // read, 476 are copied.
    const DWORD take = total < size ? (size - total < got ? size - total : got) : 0;
    if (take) std::memcpy(out + total, block, take);
    total += take;
    // Tidying after each block can shorten total, and the next block is then appended at the
    // shortened end.
    if (KeepFromEcho(out, &total, expected) || total >= size) break;
  }
  return total;
}

// Writes a PJL request to a USB device; false when it did not go out.
bool WritePjlRequest(PortRecord* port, const char* text, DWORD length) {
  DWORD written = 0;
  // A write that leaves bytes in pendingLength went out only in part. After a pause a call without
  // data is made, and success is judged by whether that rest is gone; nothing written at all fails
  // at once.
  if (WritePortData(port, reinterpret_cast<const BYTE*>(text), length, &written, true, false) && !port->pendingLength)
    return true;
  if (!written) return false;
  Sleep(3000);
  WritePortData(port, nullptr, 0, &written, false, false);
  return port->pendingLength == 0;
}

// The asset plate or the display language from a USB device.
DWORD DeviceValueRequest(PortRecord* port, bool language) {
  if (!port->statusTable || !(port->kind & PortBidi)) return kStatusNotDone;
  if (port->jobsHead) return kStatusQueued;
  if (!WaitIoMutex(port)) return kStatusNotDone;
  DWORD status = kStatusNotDone;
  UpdatePrinterStatus(port);
  if (port->state & DeviceBusy) {
    status = kStatusOffLine;
  } else if (language && (port->kind & PortTcp)) {
    DWORD code = 0;
    status = ReadDisplayLangBySnmp(port, &code);
    if (status == ERROR_SUCCESS) port->displayLanguage = code;
  } else {
    const bool openedHere = !(port->state & LowerJobOpen);
    if (!openedHere || OpenOwnLowerJob(port)) {
      // Old replies are read away before the value is cleared. In the other order a late reply to
      // an earlier query could fill it and pass for the new answer.
      ReadDeviceResponses(port, 0);
      if (language) port->displayLanguage = kNoLanguage;
      else std::memset(port->assetPlate, 0, sizeof(port->assetPlate));
      const std::string request = std::string(kRequestUel) + (language ? "@PJL DINQUIRE LANG\r\n" : "@PJL INFO ASSETPLATE\r\n") + kRequestUel;
      // From here a failed write or a missing reply leaves 1906; only a value seen in the port
      // record turns it into success. A lower job that could not be opened keeps kStatusNotDone.
      status = kStatusQueued;
      if (WritePjlRequest(port, request.data(), static_cast<DWORD>(request.size()))) {
        // Ten rounds with 300 ms between them, about three seconds plus the reads; a
        // ReadDeviceResponses that returns zero ends them sooner.
        for (int attempt = 0; attempt < 10; ++attempt) {
          if (!ReadDeviceResponses(port, 0)) break;
          if (language ? port->displayLanguage != kNoLanguage : port->assetPlate[0] != 0) {
            status = ERROR_SUCCESS;
            break;
          }
          Sleep(300);
        }
      }
      if (openedHere && (port->state & LowerJobOpen)) {
        LowerEndDocPort(port);
        port->state &= ~LowerJobOpen;
      }
    }
  }
  ReleaseIoMutex(port);
  return status;
}

// Answers no reply: the output stays empty and the last error tells why.
BOOL NoReply(DWORD* returned, DWORD why) {
  *returned = 4;
  SetLastError(why);
  return FALSE;
}

// The exchange on the printer's raw port, on a connection of its own: the
// replies are read until they are whole, the printer closes the
// connection, or the wait has passed. 0, or why nothing came.
DWORD TcpPjlExchange(PortRecord* port, const std::string& text, BYTE* out, DWORD room, size_t expected,
                     DWORD* received) {
  *received = 0;
  char* address = GetTcpPortAddress(port);
  TcpClient* client = nullptr;
  DWORD why = 0;
  if (!address || TcpOpen(&client, address, GetTcpRawPort(port), false) != 1) {
    // client may still be null when there was no address or the open failed, so the error is asked
    // of it only if it exists, with a fixed code in place of zero.
    why = client && TcpLastError(client) ? static_cast<DWORD>(TcpLastError(client)) : WSAEHOSTUNREACH;
  } else if (!TcpSend(client, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()))) {
    why = TcpLastError(client) ? static_cast<DWORD>(TcpLastError(client)) : WSAECONNRESET;
  } else {
    const DWORD start = GetTickCount();
    bool closed = false;
    for (;;) {
      // All receives share one 5000 ms budget: after 1800 ms the next may wait 3200. Checking
      // before subtracting keeps the unsigned remainder from wrapping.
      const DWORD spent = GetTickCount() - start;
      if (spent >= kPjlReadTotalMs) break;
      if (!TcpReceiveWithin(client, out, room, received, kPjlReadTotalMs - spent, &closed)) {
        why = static_cast<DWORD>(TcpLastError(client));
        break;
      }
      if (KeepFromEcho(out, received, expected) || closed || *received >= room) break;
    }
    if (!*received && !why) why = closed ? WSAECONNRESET : WSAETIMEDOUT;
  }
  TcpClose(client);
  HeapFreeIfAny(address);
  return why;
}

BOOL PjlPassThrough(PortRecord* port, const std::string& text, BYTE* out, DWORD outSize, DWORD* returned) {
  if (!IsPjlQueryText(text.data(), text.size())) return Refuse(returned);
  if (!out || outSize < 4) {
    *returned = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Cleared as a whole so that the four bytes counted on failure are zero and the text of a
  // shorter reply ends in a zero.
  std::memset(out, 0, outSize);
  if (!port->statusTable || !(port->kind & PortBidi)) return Answer(returned, 4);
  // The job test comes first, so the mutex is not taken when jobs are present. From here each path
  // runs to the single ReleaseIoMutex below.
  if (port->jobsHead || !WaitIoMutex(port)) return NoReply(returned, ERROR_BUSY);
  // Zero means no reply is due. A USB device is then written to without waiting, and on a network
  // port no connection is opened.
  const size_t expected = PjlRepliesExpected(text.data(), text.size());
  // The reply keeps a terminator.
  const DWORD room = outSize - 1;
  DWORD received = 0, why = 0;
  if (port->kind & PortTcp) {
    // The raw port answers PJL whatever SNMP does; the status is read
    // first where the port has SNMP.
    if (SnmpEnabledForPort(port)) UpdatePrinterStatus(port);
    if (expected) why = TcpPjlExchange(port, text, out, room, expected, &received);
  } else {
    UpdatePrinterStatus(port);
    if (port->state & DeviceBusy) {
      // A device whose identifier could not be read gets no request.
      why = ERROR_NOT_READY;
    } else {
      const bool openedHere = !(port->state & LowerJobOpen);
      if (!openedHere || OpenOwnLowerJob(port)) {
        ReadDeviceResponses(port, 0);
        if (!WritePjlRequest(port, text.data(), static_cast<DWORD>(text.size()))) why = ERROR_WRITE_FAULT;
        else if (expected) received = ReadPjlReplies(port, out, room, expected);
        if (!received && !why && expected) why = ERROR_TIMEOUT;
        if (openedHere && (port->state & LowerJobOpen)) {
          LowerEndDocPort(port);
          port->state &= ~LowerJobOpen;
        }
      } else {
        why = ERROR_NOT_READY;
      }
    }
  }
  ReleaseIoMutex(port);
  // Part of a reply outweighs an error. The count is 4 whatever the length of the text, so the
  // caller finds its end by the terminator.
  if (!received && why) return NoReply(returned, why);
  return Answer(returned, 4);
}

}  // namespace

// Decides which text may reach the device: one escape at either end is optional, and each line
// between must be printable and of a listed query form. "@PJL SET" lines are refused.
bool IsPjlQueryText(const char* text, size_t length) {
  if (!text || length == 0 || length > kMaxPjlQuery) return false;
  std::string body(text, length);
  const std::string uel = kRequestUel;
  if (Begins(body, kRequestUel)) body.erase(0, uel.size());
  if (body.size() >= uel.size() && body.compare(body.size() - uel.size(), uel.size(), uel) == 0)
    body.erase(body.size() - uel.size());
  if (body.empty()) return false;
  size_t start = 0;
  while (start < body.size()) {
    // The last line may lack its line end. For "@PJL INFO ID\r\n" end is 12, start moves to 14,
    // which is the size, and the loop stops without an empty line. An empty line in the middle
    // matches no form and is refused.
    size_t end = body.find("\r\n", start);
    const bool last = end == std::string::npos;
    if (last) end = body.size();
    const std::string line = body.substr(start, end - start);
    // Bytes above 0x7E are refused whether char is signed or not, since a signed one is negative.
    // A lone CR or LF or a further escape inside a line is refused too.
    for (char c : line)
      if (c < 0x20 || c > 0x7E) return false;
    const bool query = line == "@PJL" || Begins(line, "@PJL INFO ") || Begins(line, "@PJL INQUIRE ") ||
                       Begins(line, "@PJL DINQUIRE ") || Begins(line, "@PJL ECHO");
    if (!query) return false;
    start = last ? body.size() : end + 2;
  }
  return true;
}

BOOL NamedRequest(PortRecord* port, const WCHAR* valueName, BYTE* out, DWORD outSize, DWORD* returned) {
  *returned = 0;
  std::string name;
  if (!NarrowName(valueName, name)) return Refuse(returned);
  if (name == "IsWakeup") return AnswerWord(out, outSize, returned, kIsWakeupAnswer);
  // These requests leave ManagerChanged as it is; any other that gets this far clears it, even one
  // refused further down.
  const bool keepsManagerMark = name == "Stop Polling" || name == "Suspend" || Begins(name, "TrelvixUstatusStart");
  if (!keepsManagerMark) port->state &= ~ManagerChanged;
  if (Begins(name, "Refresh:")) {
    // The printer's name follows, compared exactly.
    if (name.size() == 8 || name.size() > 8 + 260) return Refuse(returned);
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    if (JobUnderWay(port)) return AnswerWord(out, outSize, returned, kJobRunning);
    SetExtStatusFromKind(port);
    return AnswerWord(out, outSize, returned, static_cast<DWORD>(RefreshStatusByPjl(name.c_str() + 8, port)));
  }
  if (name == "Wake Up") {
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    // wakeRequest is a latch: a second "Wake Up" gets -19 while the flag is set, and "Stop
    // Polling" gets -19 when there is nothing to stop.
    if (port->wakeRequest) return AnswerWord(out, outSize, returned, kNotDone);
    port->wakeRequest = 1;
    // A poller follows a device whose identifier carries the status block:
    // one not read yet is read first.
    if (!port->statusBlockSeen && !(port->state & PollerThread) && WaitIoMutex(port)) {
      UpdatePrinterStatus(port);
      ReleaseIoMutex(port);
    }
    if (!(port->state & PollerThread)) StartStatusPoller(port);
    if (port->kind & PortPlain) {
      SyncPrinterNodes(port);
      port->wakeRequest = 0;
    }
    return AnswerWord(out, outSize, returned, 0);
  }
  if (name == "Stop Polling") {
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    if (!port->wakeRequest) return AnswerWord(out, outSize, returned, kNotDone);
    port->wakeRequest = 0;
    return AnswerWord(out, outSize, returned, 0);
  }
  if (name == "Suspend") {
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    if (port->state & JobStarted) return AnswerWord(out, outSize, returned, kNotDone);
    if (port->state & PollerThread) {
      // The flag is set before the event, so the woken poller finds it. The wait lasts at most 4
      // seconds and the answer is 0 either way.
      port->suspendRequest = 1;
      if (port->pollerWakeEvent) SetEvent(port->pollerWakeEvent);
      if (port->pollerIdleEvent) WaitForSingleObject(port->pollerIdleEvent, kSuspendWaitMs);
    }
    return AnswerWord(out, outSize, returned, 0);
  }
  for (const char* value : {"LM_InputTray", "LM_SysName", "LM_MemorySizeInKByte", "LM_MemorySizeInMByte",
                            "LM_RamDisk", "LM_DuplexModule", "LM_HardDisk", "LM_Finisher"})
    if (Begins(name, value)) return LmValue(port, name, out, outSize, returned);
  // The "Status" names are tested first, as "LM_DisplayLang" and "LM_AssetPlate" are also
  // beginnings of them.
  if (Begins(name, "LM_AssetPlateStatus")) return AnswerWord(out, outSize, returned, port->assetPlateStatus);
  if (Begins(name, "LM_DisplayLangStatus")) return AnswerWord(out, outSize, returned, port->displayLangStatus);
  if (Begins(name, "LM_DisplayLang")) {
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    std::memset(out, 0, 4);
    port->displayLangStatus = DeviceValueRequest(port, true);
    if (port->displayLangStatus == ERROR_SUCCESS) {
      // Only the low word is returned: 0x10409 gives 0x0409, and the upper two bytes stay zero. On
      // failure all four are zero and the cause is read with "LM_DisplayLangStatus".
      const WORD code = static_cast<WORD>(port->displayLanguage);
      std::memcpy(out, &code, 2);
    }
    return Answer(returned, 4);
  }
  if (Begins(name, "LM_AssetPlate")) {
    if (!out || outSize < 4) return AnswerWord(out, outSize, returned, 0);
    std::memset(out, 0, outSize);
    port->assetPlateStatus = DeviceValueRequest(port, false);
    if (port->assetPlateStatus == ERROR_SUCCESS) {
      // One byte is left for the terminator: an output of 8 takes 7 characters of a longer plate.
      const size_t n = std::min<size_t>(std::strlen(port->assetPlate), outSize - 1);
      std::memcpy(out, port->assetPlate, n);
    }
    return Answer(returned, 4);
  }
  // The tool-box exchanges; the printer's name follows the prefix.
  struct Start {
    const char* prefix;
    bool machineCheck;
  };
  for (const Start& start : {Start{"TrelvixUstatusStart_MachineCheck:", true}, Start{"TrelvixUstatusStart_Send:", false},
                             Start{"TrelvixUstatusStart:", true}}) {
    if (!Begins(name, start.prefix)) continue;
    const std::string printer = name.substr(std::strlen(start.prefix));
    if (printer.empty() || printer.size() > 260) return Refuse(returned);
    // The -38 goes into the call as a preset, and the result of TrelvixOpenExchange decides;
    // docOpen is raised only on 0.
    const LONG preset = JobUnderWay(port) ? -38 : 0;
    const LONG result = TrelvixOpenExchange(printer.c_str(), port, preset, start.machineCheck);
    if (result == 0) port->docOpen = 1;
    else SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Begins(name, "TrelvixUstatusRead:") || Begins(name, "TrelvixUstatusEnd:")) {
    const bool read = Begins(name, "TrelvixUstatusRead:");
    // The lengths of the two prefixes, 19 and 18; they must follow any change of the names. Ending
    // is the one request here that returns TRUE.
    const std::string printer = name.substr(read ? 19 : 18);
    if (printer.empty() || printer.size() > 260) return Refuse(returned);
    if (!read) {
      TrelvixEndExchange(printer.c_str(), port);
      port->docOpen = 0;
      return TRUE;
    }
    const LONG result = TrelvixReadExchange(printer.c_str(), port, port->docOpen ? 0 : ERROR_INVALID_PARAMETER);
    if (result != 0) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Begins(name, "Trelvix2:") || Begins(name, "Trelvix:")) {
    const bool second = Begins(name, "Trelvix2:");
    const std::string printer = name.substr(second ? 9 : 8);
    if (printer.empty() || printer.size() > 260) return Refuse(returned);
    LONG preset = 0;
    if (!out || outSize < 4) preset = ERROR_INSUFFICIENT_BUFFER;
    else if (JobUnderWay(port)) preset = -38;
    const LONG result = TrelvixRequest(printer.c_str(), port, !second, preset);
    // The answer only goes into an output that holds it.
    if (out && outSize >= 4) std::memcpy(out, &result, 4);
    return Answer(returned, out && outSize >= 4 ? 4 : 0);
  }
  if (Begins(name, "GetPJL:")) {
    if (name.size() == 7) return Refuse(returned);
    return PjlPassThrough(port, name.substr(7), out, outSize, returned);
  }
  return Refuse(returned);
}

}  // namespace qvlm
