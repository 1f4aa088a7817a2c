// Printer data: the values under the printer's "PrinterDriverData" key and
// its sub-keys, with the spooler's size and access rules, and the routing of
// reads to the language monitor of the printer's port.
#include "platform/spooler/spooler_internal.h"
#include "platform/win32.h"

namespace qvplat::spooler {
namespace {

// The installed language-monitor callback and the mutex that guards it. Take the lock for each
// read or write of `router`, because SetPrinterDataRouter can replace it while another thread is
// inside a data read.
struct RouterState {
  std::mutex lock;
  PrinterDataRouter router;
};
// A function-local static is built on first use, so the initializer of kRouterReset below can rely
// on it whatever the order of static initialization.
RouterState& Router() {
  static RouterState state;
  return state;
}
// The value itself is of no interest: its initializer runs once at static initialization and
// registers a callback that drops the router under the lock. With no router, reads go straight to
// the registry.
const bool kRouterReset = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Router().lock);
    Router().router = nullptr;
  });
  return true;
}();

// The registry path of a printer-data key of the handle's printer.
std::u16string DataKeyPath(const PrinterHandle& handle, std::u16string_view keyName) {
  return JoinKey(PrinterKeyPath(handle.printerName), keyName);
}

// Walks the path one component at a time. For `A\B` the components are [0,1) and [2,3), both of
// length 1, so the name passes. For `A\` the second round starts at 2, the end of the text, and
// finds length 0, so a trailing backslash fails, as do a leading and a doubled one.
bool ValidKeyName(LPCWSTR keyName) {
  if (!keyName || !*keyName) return false;
  // Registry key names: no empty components, each within the 255-character
  // limit.
  std::u16string_view name(keyName);
  size_t start = 0;
  while (true) {
    size_t end = name.find(u'\\', start);
    size_t length = (end == std::u16string_view::npos ? name.size() : end) - start;
    if (length == 0 || length > 255) return false;
    if (end == std::u16string_view::npos) return true;
    start = end + 1;
  }
}

// Values that a server handle answers.
DWORD ServerData(std::u16string_view name, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  DWORD type = REG_SZ;
  std::vector<BYTE> data;
  // The byte range ends at the address after the last UTF-16 unit, so both bytes of it are copied.
  // The two zero bytes that follow are the terminating NUL and count towards the size: a text of 5
  // characters gives 12 bytes.
  auto text = [&](std::u16string_view value) {
    data.assign(reinterpret_cast<const BYTE*>(value.data()),
                reinterpret_cast<const BYTE*>(value.data() + value.size()));
    data.push_back(0);
    data.push_back(0);
  };
  auto number = [&](DWORD value) {
    type = REG_DWORD;
    data.assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
  };
  if (EqualNoCase(name, u"DefaultSpoolDirectory")) {
    text(kSpoolFolder);
  } else if (EqualNoCase(name, u"Architecture")) {
    text(kEnvironment);
  } else if (EqualNoCase(name, u"MajorVersion")) {
    number(3);
  } else if (EqualNoCase(name, u"MinorVersion")) {
    number(0);
  } else if (EqualNoCase(name, u"AllowUserManageForms")) {
    number(UsersManageForms() ? 1 : 0);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  // Type and size are set before the buffer is tested, so a caller can probe with a size of 0, get
  // ERROR_MORE_DATA and learn how much to allocate.
  if (pType) *pType = type;
  *pcbNeeded = static_cast<DWORD>(data.size());
  if (nSize < data.size()) return ERROR_MORE_DATA;
  std::memcpy(pData, data.data(), data.size());
  return ERROR_SUCCESS;
}

// Offers a read to the language monitor; true when it answered.
bool RouteToMonitor(const PrinterHandle& handle, std::u16string_view valueName, LPDWORD pType, LPBYTE pData,
                    DWORD nSize, LPDWORD pcbNeeded, DWORD* result) {
  // The callback is copied under the lock and called after the lock is released. Calling it while
  // holding the non-recursive mutex would deadlock if it came back to SetPrinterDataRouter or to
  // another routed read.
  PrinterDataRouter router;
  {
    std::lock_guard<std::mutex> guard(Router().lock);
    router = Router().router;
  }
  if (!router) return false;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, PrinterKeyPath(handle.printerName), false);
  if (!key) return false;
  // Only printers with bidirectional support switched on are routed. A missing `Attributes` value
  // counts as 0 and so as off.
  if (!(key.Dword(u"Attributes").value_or(0) & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return false;
  PortDataRequest request;
  request.printerName = handle.printerName;
  request.portName = key.String(u"Port").value_or(u"");
  request.valueName = std::u16string(valueName);
  // The router gets the caller's own buffer and fills it directly; only type, size and error come
  // back through `answer`.
  request.data = pData;
  request.size = pData ? nSize : 0;
  PortDataAnswer answer;
  if (!router(request, &answer)) return false;
  if (pType) *pType = answer.type;
  *pcbNeeded = answer.returned;
  *result = answer.error;
  return true;
}

// Reads a value of the handle's printer.
DWORD ReadValue(const PrinterHandle& handle, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD* type,
                std::vector<BYTE>* data) {
  Key key = Key::Open(HKEY_LOCAL_MACHINE, DataKeyPath(handle, pKeyName), false);
  // A key that does not open has two meanings for callers: the printer exists but lacks this key,
  // or the printer behind the handle is gone. FindPrinter tells them apart.
  if (!key) return FindPrinter(handle.printerName) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PRINTER_NAME;
  LONG rc = key.Read(ToString(pValueName), type, data);
  return static_cast<DWORD>(rc);
}

// Hands out a value that was read in full. The size is reported even when the buffer is too small,
// and nothing is copied then, so no caller sees a truncated value. An empty value succeeds with
// `nSize` 0, and the copy is skipped because both pointers may be null.
DWORD Deliver(DWORD type, const std::vector<BYTE>& data, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  if (pType) *pType = type;
  *pcbNeeded = static_cast<DWORD>(data.size());
  if (nSize < data.size()) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(pData, data.data(), data.size());
  return ERROR_SUCCESS;
}

// Common path of the three read calls. A server handle is answered from ServerData and its key
// name is ignored; otherwise the monitor is asked first, and the registry is read if it declines.
// `narrow` marks the ANSI entry point.
DWORD GetPrinterDataCommon(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                           DWORD nSize, LPDWORD pcbNeeded, bool narrow) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  // A null buffer is accepted only with size 0, which is the size probe. The memcpy calls further
  // down rely on this: they run only when `nSize` covers the data, so a non-empty copy has a
  // buffer.
  if (!pcbNeeded || (!pData && nSize != 0)) return ERROR_INVALID_PARAMETER;
  *pcbNeeded = 0;
  const std::u16string valueName = ToString(pValueName);
  if (handle->server) return ServerData(valueName, pType, pData, nSize, pcbNeeded);
  if (!ValidKeyName(pKeyName)) return ERROR_INVALID_PARAMETER;
  // Only the main data key is offered to the monitor. A sub-key such as `PrinterDriverData\X` does
  // not compare equal and is read from the registry.
  if (EqualNoCase(pKeyName, kPrinterDataKey)) {
    DWORD result = ERROR_SUCCESS;
    if (RouteToMonitor(*handle, valueName, pType, pData, nSize, pcbNeeded, &result)) return result;
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  DWORD rc = ReadValue(*handle, pKeyName, pValueName, &type, &data);
  if (rc != ERROR_SUCCESS) return rc;
  // The conversion comes before Deliver so that the size reported and tested is that of the ANSI
  // text. The length is passed explicitly, so the NULs inside a REG_MULTI_SZ and at the end are
  // converted too: 16 bytes holding 7 Latin letters and a NUL become 8 in a single-byte code page.
  if (narrow && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && !data.empty()) {
    // The narrow call gives text in the ANSI code page.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::vector<BYTE> converted(size > 0 ? static_cast<size_t>(size) : 0);
    if (size > 0)
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                          reinterpret_cast<char*>(converted.data()), size, nullptr, nullptr);
    data.swap(converted);
  }
  return Deliver(type, data, pType, pData, nSize, pcbNeeded);
}

}  // namespace
}  // namespace qvplat::spooler

using namespace qvplat::spooler;

// An empty function removes the router. A read that has already taken its copy may still call the
// old one after this returns, so what that callback uses must outlive such reads.
void qvplat::SetPrinterDataRouter(PrinterDataRouter router) {
  std::lock_guard<std::mutex> guard(Router().lock);
  Router().router = std::move(router);
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                        LPDWORD pcbNeeded) {
  return GetPrinterDataCommon(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded, false);
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded) {
  const std::u16string key(kPrinterDataKey);
  return GetPrinterDataCommon(hPrinter, key.c_str(), pValueName, pType, pData, nSize, pcbNeeded, false);
}

// With length -1 the conversion counts the terminating NUL, so `Port` gives size 5 and the name is
// cut back to 4 characters. A null or empty name goes on as an empty one.
DWORD GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  std::u16string name;
  if (pValueName && *pValueName) {
    int size = MultiByteToWideChar(CP_ACP, 0, pValueName, -1, nullptr, 0);
    if (size <= 0) return ERROR_INVALID_PARAMETER;
    name.assign(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, pValueName, -1, name.data(), size);
    name.resize(static_cast<size_t>(size - 1));
  }
  const std::u16string key(kPrinterDataKey);
  return GetPrinterDataCommon(hPrinter, key.c_str(), name.c_str(), pType, pData, nSize, pcbNeeded, true);
}

// The checks run from handle to arguments to access to existence, and the first that fails decides
// the error code. On a server handle nothing is ever written; an administrator gets a different
// error from other users.
DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (handle->server) return UserIsAdministrator() ? ERROR_NOT_SUPPORTED : ERROR_ACCESS_DENIED;
  if (!ValidKeyName(pKeyName) || (!pData && cbData != 0)) return ERROR_INVALID_PARAMETER;
  if (!CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  // Must come before Key::Create, so that a write through a handle whose printer has been deleted
  // does not bring back part of its registry tree.
  if (!FindPrinter(handle->printerName)) return ERROR_INVALID_PRINTER_NAME;
  LONG rc = ERROR_SUCCESS;
  Key key = Key::Create(HKEY_LOCAL_MACHINE, DataKeyPath(*handle, pKeyName), &rc);
  if (!key) return static_cast<DWORD>(rc);
  return static_cast<DWORD>(key.Write(ToString(pValueName), Type, pData, cbData));
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  const std::u16string key(kPrinterDataKey);
  return SetPrinterDataExW(hPrinter, key.c_str(), pValueName, Type, pData, cbData);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (handle->server) return ERROR_INVALID_HANDLE;
  if (!ValidKeyName(pKeyName)) return ERROR_INVALID_PARAMETER;
  if (!CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  LONG rc = ERROR_SUCCESS;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, DataKeyPath(*handle, pKeyName), true, &rc);
  // The code from the failed open is passed on only while the printer still exists; otherwise the
  // missing printer is the cause to report.
  if (!key) return FindPrinter(handle->printerName) ? static_cast<DWORD>(rc) : ERROR_INVALID_PRINTER_NAME;
  return static_cast<DWORD>(key.DeleteValue(ToString(pValueName)));
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName) {
  const std::u16string key(kPrinterDataKey);
  return DeletePrinterDataExW(hPrinter, key.c_str(), pValueName);
}

// Removes a data key with all that is below it. The first, read-only open serves just to tell a
// missing key or printer from a failing deletion.
DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (handle->server) return ERROR_INVALID_HANDLE;
  if (!ValidKeyName(pKeyName)) return ERROR_INVALID_PARAMETER;
  if (!CanAdminister(*handle)) return ERROR_ACCESS_DENIED;
  const std::u16string path = DataKeyPath(*handle, pKeyName);
  if (!Key::Open(HKEY_LOCAL_MACHINE, path, false))
    return FindPrinter(handle->printerName) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PRINTER_NAME;
  if (EqualNoCase(pKeyName, kPrinterDataKey)) {
    // The printer's own data key stays, emptied.
    Key key = Key::Open(HKEY_LOCAL_MACHINE, path, true);
    // With a null sub-key name, RegDeleteTreeW deletes the values and sub-keys of the opened key
    // but not the key itself, so later reads find an empty key instead of ERROR_FILE_NOT_FOUND.
    return key ? static_cast<DWORD>(RegDeleteTreeW(key.get(), nullptr)) : ERROR_FILE_NOT_FOUND;
  }
  return static_cast<DWORD>(DeleteTree(HKEY_LOCAL_MACHINE, path));
}

// Returns an array of fixed entries followed by the names and data they point to, all in the
// caller's one buffer. The packer is given the array's size up front, so entry i sits at i *
// sizeof(PRINTER_ENUM_VALUESW).
DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (handle->server) return ERROR_INVALID_HANDLE;
  if (!ValidKeyName(pKeyName) || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
  *pcbEnumValues = 0;
  *pnEnumValues = 0;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, DataKeyPath(*handle, pKeyName), false);
  if (!key) return FindPrinter(handle->printerName) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PRINTER_NAME;
  const auto values = key.Values();
  Packer packer(sizeof(PRINTER_ENUM_VALUESW) * values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t base = i * sizeof(PRINTER_ENUM_VALUESW);
    PRINTER_ENUM_VALUESW entry = {};
    // The name's size is in bytes and includes its NUL: `Port` gives (4 + 1) * 2 = 10.
    entry.cbValueName = static_cast<DWORD>((values[i].name.size() + 1) * 2);
    entry.dwType = values[i].type;
    entry.cbData = static_cast<DWORD>(values[i].data.size());
    packer.PutFixed(base, entry);
    packer.String(base + offsetof(PRINTER_ENUM_VALUESW, pValueName), values[i].name);
    packer.Bytes(base + offsetof(PRINTER_ENUM_VALUESW, pData), values[i].data.data(), values[i].data.size(), 8, false);
  }
  *pcbEnumValues = packer.Size();
  // A key without values needs no buffer: the answer is zero values.
  if (packer.Size() == 0) return ERROR_SUCCESS;
  // On a short buffer the needed size is already set, while the value count stays 0, since no
  // entry was delivered.
  if (!pEnumValues || cbEnumValues < packer.Size()) return ERROR_MORE_DATA;
  packer.CopyTo(pEnumValues);
  *pnEnumValues = static_cast<DWORD>(values.size());
  return ERROR_SUCCESS;
}

// Lists the direct sub-keys of the named key. Sizes are in bytes, so sub-keys `A` and `BC` give 6
// characters with the NULs and a needed size of 12; no sub-keys give 2.
DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (handle->server) return ERROR_INVALID_HANDLE;
  if (!ValidKeyName(pKeyName) || !pcbSubkey) return ERROR_INVALID_PARAMETER;
  *pcbSubkey = 0;
  Key key = Key::Open(HKEY_LOCAL_MACHINE, DataKeyPath(*handle, pKeyName), false);
  if (!key) return FindPrinter(handle->printerName) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PRINTER_NAME;
  // A double-NUL list of the sub-key names; an empty list is one NUL.
  std::u16string list;
  for (const auto& name : key.SubKeys()) {
    list += name;
    list.push_back(u'\0');
  }
  list.push_back(u'\0');
  const DWORD needed = static_cast<DWORD>(list.size() * 2);
  *pcbSubkey = needed;
  if (!pSubkey || cbSubkey < needed) return ERROR_MORE_DATA;
  std::memcpy(pSubkey, list.data(), needed);
  return ERROR_SUCCESS;
}
