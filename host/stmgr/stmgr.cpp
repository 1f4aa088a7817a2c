// The status-monitor manager stand-in: the entry points the language monitor
// binds by name. Each printer's records are kept with their publication time
// in the registry of the system root, so that another process can show them;
// "Port" comes from the spooler's printer record. Test hooks refuse a record,
// name another port or end the manager.
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "interfaces/statusmanager.h"
#include "langmon/lmnames.h"
#include "platform/win32.h"

namespace {

// The address of this object is the HANDLE a client holds. OpenManagerExW allocates it and
// CloseManager deletes it, or the module's destructor does if the client left it open.
struct ManagerHandle {
  std::u16string printer;
};
struct Registration {
  // names and events run in parallel: events[i] is signalled when the record names[i] is updated.
  // The manager pointer is borrowed from the handle set, so a registration must be gone before its
  // handle is deleted.
  ManagerHandle* manager;
  std::vector<std::string> names;
  std::vector<HANDLE> events;
};

// One instance serves every client of the module. The handle set owns its pointers, and lock must
// be held for access to the other members.
struct ManagerState {
  std::mutex lock;
  std::set<ManagerHandle*> handles;
  std::map<ULONGLONG, Registration> registrations;
  // Starts at 1 and counts up over all handles, so an id alone names a registration.
  ULONGLONG nextRegistration = 1;
  std::set<std::string> refused;
  // Empty means no override, and the spooler is asked for the port.
  std::u16string portOverride;
  bool ending = false;
};
// The state lives as long as the module: it goes when the last FreeLibrary
// unloads the manager, with the handles its clients did not close.
struct ModuleState : ManagerState {
  ~ModuleState() {
    for (ManagerHandle* handle : handles) delete handle;
  }
};
// Built on the first call, so no entry point depends on an earlier initialisation step.
ManagerState& State() {
  static ModuleState state;
  return state;
}

// Looks the pointer up by value before anything reads through it, so a null or already closed
// handle gives null and is not dereferenced. Call it with the lock held, and use the result only
// while the lock is held.
ManagerHandle* Find(HANDLE handle) {
  auto* h = static_cast<ManagerHandle*>(handle);
  return State().handles.count(h) ? h : nullptr;
}

// A backslash separates levels of a registry path, so each one in the printer's name becomes a
// comma and the printer keeps a single key. For example, \\srv\p1 is kept under ,,srv,p1.
std::u16string RecordsKey(const std::u16string& printer) {
  std::u16string key = printer;
  for (auto& c : key)
    if (c == u'\\') c = u',';
  return std::u16string(qvlm::kStatusMonitorKey) + u"\\Records\\" + key;
}

// Returns an empty string when the printer cannot be opened, has no record or names no port. It
// calls the spooler, so callers must have let go of the state's lock.
std::u16string PrinterPort(const std::u16string& printer) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return std::u16string();
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size; the second fills a buffer of that
  // size.
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::u16string port;
  if (needed && GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // pPortName points into the buffer, so the text is copied out before the buffer goes.
    if (info->pPortName) port = info->pPortName;
  }
  ClosePrinter(handle);
  return port;
}

// The size is reported before the buffer is checked, so a caller can pass a null buffer to learn
// how much to allocate. A buffer that is too small is left untouched.
LONG Answer(const void* data, DWORD size, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  if (needed) *needed = size;
  if (!buffer || bufferSize < size) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(buffer, data, size);
  return 0;
}

// Widens byte by byte without a code page. The step through unsigned char stops sign extension:
// byte 0xE9 becomes 0x00E9, not 0xFFE9. Null gives an empty string.
std::u16string Wide(const char* text) {
  std::u16string out;
  while (text && *text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text++)));
  return out;
}

}  // namespace

#define QVSTMGR_EXPORT extern "C" __attribute__((visibility("default")))

// Nothing is set up here, because the state is built on first use.
QVSTMGR_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The lock guards the state only: the spooler and the registry are called
// without it, as a caller may hold them while it waits for another entry.
QVSTMGR_EXPORT LONG OpenManagerExW(LPCWSTR printer, LPCWSTR, DWORD, HANDLE* handle) {
  if (!printer || !handle) return ERROR_INVALID_PARAMETER;
  auto* h = new ManagerHandle{printer};
  {
    // The handle enters the set before the caller receives it, so it is valid for the other entry
    // points at once.
    std::lock_guard<std::mutex> guard(State().lock);
    State().handles.insert(h);
  }
  *handle = h;
  // The records every manager keeps of its printer.
  HKEY key = nullptr;
  // The call succeeds even if this key cannot be created; the handle does not depend on it.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, RecordsKey(printer).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    // REG_SZ sizes are in bytes and include the terminator: a name of 2 units is written as (2 +
    // 1) * 2 = 6 bytes.
    RegSetValueExW(key, u"PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(printer),
                   static_cast<DWORD>((std::u16string(printer).size() + 1) * 2));
    const std::u16string port = PrinterPort(printer);
    RegSetValueExW(key, u"Port", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                   static_cast<DWORD>((port.size() + 1) * 2));
    const DWORD zero = 0;
    // This is the registry's copy for other readers. GetPrinterStatusA answers the same name from
    // the ending flag instead.
    RegSetValueExW(key, u"TerminateManager", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
    RegCloseKey(key);
  }
  return 0;
}

QVSTMGR_EXPORT LONG CloseManager(HANDLE handle) {
  std::lock_guard<std::mutex> guard(State().lock);
  ManagerHandle* h = Find(handle);
  if (!h) return ERROR_INVALID_HANDLE;
  // The handle's registrations go first, as they hold a pointer to it; a later update would
  // otherwise still signal the events of a closed client. erase returns the next entry, which
  // keeps the loop's iterator valid.
  for (auto it = State().registrations.begin(); it != State().registrations.end();)
    it = it->second.manager == h ? State().registrations.erase(it) : std::next(it);
  State().handles.erase(h);
  delete h;
  return 0;
}

// Answers two records, "Port" and "PrinterName", in fixed binary layouts; other names give
// ERROR_FILE_NOT_FOUND.
QVSTMGR_EXPORT LONG GetPrinterStatusW(HANDLE handle, LPCWSTR name, BYTE* buffer, DWORD size, DWORD* needed) {
  std::unique_lock<std::mutex> guard(State().lock);
  ManagerHandle* h = Find(handle);
  if (!h || !name) return ERROR_INVALID_PARAMETER;
  const std::u16string record(name);
  // Copied while the lock is held, because another thread may close the handle once it is released
  // below.
  const std::u16string printer = h->printer;
  if (record == u"Port") {
    // The layout is a 4-byte flag and 256 UTF-16 units, 4 + 512 = 516 bytes. At most 255 units are
    // copied into the zeroed buffer, so a longer port name is cut and still terminated.
    BYTE answer[516] = {};
    std::u16string port = State().portOverride;
    guard.unlock();
    if (port.empty()) port = PrinterPort(printer);
    // The flag is 1 when a port name follows and 0 when none is known.
    const DWORD named = port.empty() ? 0 : 1;
    std::memcpy(answer, &named, 4);
    std::memcpy(answer + 4, port.c_str(), std::min<size_t>(port.size(), 255) * 2);
    return Answer(answer, sizeof(answer), buffer, size, needed);
  }
  if (record == u"PrinterName") {
    // 260 units of 2 bytes. Copying at most 259 leaves the last one as the terminator.
    BYTE answer[520] = {};
    std::memcpy(answer, printer.c_str(), std::min<size_t>(printer.size(), 259) * 2);
    return Answer(answer, sizeof(answer), buffer, size, needed);
  }
  return ERROR_FILE_NOT_FOUND;
}

// Reads back what UpdatePrinterStatusA stored, from the registry and not from memory, in whatever
// type the value has.
QVSTMGR_EXPORT LONG GetPrinterStatusA(HANDLE handle, LPCSTR name, BYTE* buffer, DWORD size, DWORD* needed) {
  std::unique_lock<std::mutex> guard(State().lock);
  ManagerHandle* h = Find(handle);
  if (!h || !name) return ERROR_INVALID_PARAMETER;
  // Answered from the state under the lock, ahead of the registry lookup, so the test hook decides
  // it.
  if (std::strcmp(name, "TerminateManager") == 0) {
    const DWORD value = State().ending ? 1 : 0;
    return Answer(&value, 4, buffer, size, needed);
  }
  // Both strings are built before the unlock, since h may be deleted as soon as the lock is free.
  const std::u16string key = RecordsKey(h->printer), value = Wide(name);
  guard.unlock();
  DWORD type = 0, length = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), RRF_RT_ANY, &type, nullptr, &length) != 0)
    return ERROR_FILE_NOT_FOUND;
  std::vector<BYTE> data(length);
  RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value.c_str(), RRF_RT_ANY, &type, data.data(), &length);
  return Answer(data.data(), length, buffer, size, needed);
}

// Works in three steps: collect the events under the lock, write the record without it, then
// signal. A waiter that wakes therefore finds the new record already in the registry.
QVSTMGR_EXPORT LONG UpdatePrinterStatusA(HANDLE handle, LPCSTR name, const BYTE* data, DWORD size) {
  std::vector<HANDLE> wake;
  std::u16string key;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    ManagerHandle* h = Find(handle);
    if (!h || !name) return ERROR_INVALID_PARAMETER;
    // A refused record returns here, before its value, its time or an event is touched.
    if (State().refused.count(name)) return 1;
    key = RecordsKey(h->printer);
    // The loop stops at the shorter of the two lists, because the caller's event count need not
    // match the number of names.
    for (auto& [id, registration] : State().registrations)
      for (size_t i = 0; i < registration.names.size() && i < registration.events.size(); ++i)
        if (registration.names[i] == name) wake.push_back(registration.events[i]);
  }
  HKEY records = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &records, nullptr) !=
      ERROR_SUCCESS)
    return ERROR_ACCESS_DENIED;
  const std::u16string value = Wide(name);
  RegSetValueExW(records, value.c_str(), 0, REG_BINARY, data, size);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The time stands beside the record under a suffixed name: record X gets an 8-byte FILETIME in
  // X.Published.
  const std::u16string when = value + u".Published";
  RegSetValueExW(records, when.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&now), sizeof(now));
  RegCloseKey(records);
  for (HANDLE event : wake) SetEvent(event);
  return 0;
}

// Ties a semicolon-separated list of record names to an array of count events, matched by
// position. The event handles are copied, not duplicated, so the client must keep them open while
// registered.
QVSTMGR_EXPORT LONG SetNotificationEventExA(HANDLE handle, DWORD count, LPCSTR names, HANDLE* events,
                                            ULONGLONG* registration) {
  std::lock_guard<std::mutex> guard(State().lock);
  ManagerHandle* h = Find(handle);
  if (!h || !names || !events || !registration) return ERROR_INVALID_PARAMETER;
  Registration r{h, {}, {}};
  std::string all(names), word;
  // The added semicolon closes the last name, so "A;B" gives A and B. A list that already ends in
  // a semicolon gets an empty name at its end.
  for (char c : all + ";") {
    if (c == ';') {
      r.names.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  r.events.assign(events, events + count);
  *registration = State().nextRegistration++;
  State().registrations[*registration] = r;
  return 0;
}

// The id alone finds the entry. A second call, or one after CloseManager has dropped the
// registration, gives ERROR_INVALID_PARAMETER.
QVSTMGR_EXPORT LONG KillNotificationEvent(HANDLE, ULONGLONG registration) {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().registrations.erase(registration) ? 0 : ERROR_INVALID_PARAMETER;
}

// These entry points exist with the expected signatures, but they do no work and say so in their
// result.
QVSTMGR_EXPORT LONG SetReqPrinterStatusEventA(HANDLE, LPCSTR, HANDLE) { return ERROR_NOT_SUPPORTED; }
QVSTMGR_EXPORT LONG ResSetPrinterStatus(HANDLE, LPCSTR) { return ERROR_NOT_SUPPORTED; }
QVSTMGR_EXPORT LONG SetNotificationEventA(HANDLE, LPCSTR, HANDLE, ULONGLONG*) { return ERROR_NOT_SUPPORTED; }
QVSTMGR_EXPORT LONG SetNotificationCallbackExA(HANDLE, DWORD, LPCSTR, void*, ULONGLONG*) { return ERROR_NOT_SUPPORTED; }
QVSTMGR_EXPORT LONG KillNotificationCallback(HANDLE, ULONGLONG) { return ERROR_NOT_SUPPORTED; }

// The exports are the entry points the monitor binds by name.
static_assert(std::is_same_v<decltype(&OpenManagerExW), qvlm::OpenManagerExWFn>);
static_assert(std::is_same_v<decltype(&CloseManager), qvlm::CloseManagerFn>);
static_assert(std::is_same_v<decltype(&GetPrinterStatusW), qvlm::GetPrinterStatusWFn>);
static_assert(std::is_same_v<decltype(&GetPrinterStatusA), qvlm::GetPrinterStatusAFn>);
static_assert(std::is_same_v<decltype(&UpdatePrinterStatusA), qvlm::UpdatePrinterStatusAFn>);
static_assert(std::is_same_v<decltype(&SetNotificationEventExA), qvlm::SetNotificationEventExAFn>);
static_assert(std::is_same_v<decltype(&KillNotificationEvent), qvlm::KillNotificationEventFn>);
static_assert(std::is_same_v<decltype(&SetReqPrinterStatusEventA), qvlm::SetReqPrinterStatusEventAFn>);
static_assert(std::is_same_v<decltype(&ResSetPrinterStatus), qvlm::ResSetPrinterStatusFn>);
static_assert(std::is_same_v<decltype(&SetNotificationEventA), qvlm::SetNotificationEventAFn>);
static_assert(std::is_same_v<decltype(&SetNotificationCallbackExA), qvlm::SetNotificationCallbackExAFn>);
static_assert(std::is_same_v<decltype(&KillNotificationCallback), qvlm::KillNotificationCallbackFn>);

// Test hooks: refuse a record by name (null clears the list), make "Port"
// name another port (null: the spooler's), and end the manager.
QVSTMGR_EXPORT void QvStmgrTestRefuse(LPCSTR name) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Names add up over several calls and are compared exactly, including case.
  if (name) State().refused.insert(name);
  else State().refused.clear();
}
QVSTMGR_EXPORT void QvStmgrTestPort(LPCWSTR port) {
  std::lock_guard<std::mutex> guard(State().lock);
  // An empty string has the same effect as null, as empty stands for no override.
  State().portOverride = port ? port : u"";
}
QVSTMGR_EXPORT void QvStmgrTestEnding(BOOL ending) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Changes the answer to "TerminateManager" alone; no event is signalled, so a client sees it at
  // its next query.
  State().ending = ending != FALSE;
}
