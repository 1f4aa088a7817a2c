// A scripted port monitor beneath the language monitor: it records what the
// monitor writes and answers as the test says.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace prntest {

// A count the monitor's threads raise while the test reads it: atomic, and
// copied as its value (a fixture starts each test with a fresh record).
struct ScriptedCount {
  std::atomic<int> value{0};
  ScriptedCount() = default;
  ScriptedCount(const ScriptedCount& other) : value(other.value.load()) {}
  ScriptedCount& operator=(const ScriptedCount& other) {
    value = other.value.load();
    return *this;
  }
  ScriptedCount& operator=(int v) {
    value = v;
    return *this;
  }
  ScriptedCount& operator++() {
    ++value;
    return *this;
  }
  operator int() const { return value.load(); }
};

struct ScriptedPort {
  std::string written;         // every byte taken
  std::string identifier;      // the device identifier answered
  DWORD takeAtMost = 0xFFFFFFFF;  // bytes taken per write
  DWORD failWrite = 0;         // an error that fails every write
  DWORD failEndDoc = 0;        // an error that fails EndDocPort
  BOOL identifierFails = FALSE;
  ScriptedCount startDocs, endDocs, writes, reads, queries;
  std::vector<std::u16string> docNames;
};

inline ScriptedPort& Scripted() {
  static ScriptedPort port;
  return port;
}

inline MONITOR2* ScriptedMonitor() {
  static MONITOR2 table = [] {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnOpenPort = [](HANDLE, LPWSTR, PHANDLE handle) -> BOOL {
      *handle = &Scripted();
      return TRUE;
    };
    t.pfnStartDocPort = [](HANDLE, LPWSTR, DWORD, DWORD, LPBYTE doc) -> BOOL {
      ++Scripted().startDocs;
      const auto* info = reinterpret_cast<const DOC_INFO_1W*>(doc);
      Scripted().docNames.push_back(info && info->pDocName ? info->pDocName : u"");
      return TRUE;
    };
    t.pfnWritePort = [](HANDLE, LPBYTE data, DWORD length, LPDWORD written) -> BOOL {
      ++Scripted().writes;
      *written = 0;
      if (Scripted().failWrite) {
        SetLastError(Scripted().failWrite);
        return FALSE;
      }
      const DWORD took = std::min(length, Scripted().takeAtMost);
      Scripted().written.append(reinterpret_cast<const char*>(data), took);
      *written = took;
      return TRUE;
    };
    t.pfnReadPort = [](HANDLE, LPBYTE, DWORD, LPDWORD read) -> BOOL {
      ++Scripted().reads;
      *read = 0;
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    };
    t.pfnEndDocPort = [](HANDLE) -> BOOL {
      ++Scripted().endDocs;
      if (Scripted().failEndDoc) {
        SetLastError(Scripted().failEndDoc);
        return FALSE;
      }
      return TRUE;
    };
    t.pfnClosePort = [](HANDLE) -> BOOL { return TRUE; };
    t.pfnSetPortTimeOuts = [](HANDLE, LPCOMMTIMEOUTS, DWORD) -> BOOL { return TRUE; };
    t.pfnGetPrinterDataFromPort = [](HANDLE, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD size,
                                     LPDWORD returned) -> BOOL {
      ++Scripted().queries;
      *returned = 0;
      if (control != IOCTL_PAR_QUERY_DEVICE_ID || Scripted().identifierFails) return FALSE;
      const std::string& id = Scripted().identifier;
      const DWORD n = std::min<DWORD>(static_cast<DWORD>(id.size()), size);
      std::memcpy(out, id.data(), n);
      *returned = n;
      return TRUE;
    };
    return t;
  }();
  return &table;
}

}  // namespace prntest
