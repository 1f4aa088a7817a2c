#include "framework/util/printerdata.h"

#include <cstring>

namespace Qvpf {

namespace {

constexpr const WCHAR* kPrinterDataKey = WSTR("PrinterDriverData");

// The size and type of a value: true when it exists (the spooler reports
// ERROR_MORE_DATA for a value with data, success for an empty one).
bool QueryValue(HANDLE printer, const WString& key, const WString& valueName, DWORD& type,
                DWORD& size) {
  type = 0;
  size = 0;
  DWORD rc = GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, nullptr, 0, &size);
  return rc == ERROR_MORE_DATA || rc == ERROR_SUCCESS;
}

// Reads exactly `size` bytes of a value into `data`.
bool ReadValue(HANDLE printer, const WString& key, const WString& valueName, BYTE* data, DWORD size) {
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, data, size, &needed);
  return rc == ERROR_SUCCESS && needed == size;
}

bool Write(HANDLE printer, const WString& subKey, const WString& valueName, DWORD type,
           const void* data, size_t size) {
  if (size > 0xffffffffu) return false;
  WString key = PrinterDataKey(subKey);
  return SetPrinterDataExW(printer, key.c_str(), valueName.c_str(), type,
                           static_cast<LPBYTE>(const_cast<void*>(data)), static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

}  // namespace

WString PrinterDataKey(const WString& subKey) {
  WString key(kPrinterDataKey);
  if (!subKey.empty()) key += WSTR("\\") + subKey;
  return key;
}

bool GetPrinterDataString(HANDLE printer, const WString& subKey, const WString& valueName,
                          WString& text) {
  const WString key = PrinterDataKey(subKey);
  DWORD type = 0, size = 0;
  if (!QueryValue(printer, key, valueName, type, size) || type != REG_SZ) return false;
  if (size > 0xffffffffu - 2) return false;
  // The data and two more bytes that stay 0, so that the text ends even
  // when the stored value has no terminator. Small values are read on the
  // stack.
  constexpr size_t kStackBytes = 2048;
  alignas(WCHAR) BYTE stackBuffer[kStackBytes];
  std::unique_ptr<BYTE[]> heapBuffer;
  const size_t total = static_cast<size_t>(size) + 2;
  BYTE* buffer = stackBuffer;
  if (total > kStackBytes) {
    heapBuffer.reset(new BYTE[total]);
    buffer = heapBuffer.get();
  }
  std::memset(buffer, 0, total);
  if (!ReadValue(printer, key, valueName, buffer, size)) return false;
  const size_t units = total / sizeof(WCHAR);
  WString result(units, WCH('\0'));
  std::memcpy(result.data(), buffer, units * sizeof(WCHAR));
  size_t end = result.find(WCH('\0'));
  if (end != WString::npos) result.resize(end);
  text = std::move(result);
  return true;
}

bool GetPrinterDataMultiString(HANDLE printer, const WString& subKey, const WString& valueName,
                               std::vector<WString>& list) {
  list.clear();
  const WString key = PrinterDataKey(subKey);
  DWORD type = 0, size = 0;
  if (!QueryValue(printer, key, valueName, type, size) || type != REG_MULTI_SZ || size == 0) return false;
  std::vector<BYTE> data(size);
  if (!ReadValue(printer, key, valueName, data.data(), size)) return false;
  WString units(size / sizeof(WCHAR), WCH('\0'));
  std::memcpy(units.data(), data.data(), units.size() * sizeof(WCHAR));
  size_t start = 0;
  while (start < units.size()) {
    size_t end = units.find(WCH('\0'), start);
    if (end == WString::npos) end = units.size();
    if (end == start) break;  // an empty string ends the list
    list.push_back(units.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool GetPrinterDataDword(HANDLE printer, const WString& subKey, const WString& valueName,
                         DWORD& number) {
  const WString key = PrinterDataKey(subKey);
  DWORD value = 0, type = 0, needed = 0;
  if (GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, reinterpret_cast<LPBYTE>(&value),
                        sizeof(value), &needed) != ERROR_SUCCESS)
    return false;
  number = value;
  return true;
}

bool GetPrinterDataBinary(HANDLE printer, const WString& subKey, const WString& valueName,
                          std::vector<BYTE>& bytes) {
  bytes.clear();
  const WString key = PrinterDataKey(subKey);
  DWORD type = 0, size = 0;
  if (!QueryValue(printer, key, valueName, type, size) || type != REG_BINARY || size == 0) return false;
  std::vector<BYTE> data(size);
  if (!ReadValue(printer, key, valueName, data.data(), size)) return false;
  bytes = std::move(data);
  return true;
}

std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, const WString& valueName, DWORD& size) {
  size = 0;
  const WString key(kPrinterDataKey);
  DWORD type = 0, needed = 0;
  // The size query must report that more data is needed: the value exists
  // and has data.
  if (GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
      needed == 0)
    return nullptr;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  if (!ReadValue(printer, key, valueName, buffer.get(), needed)) return nullptr;
  size = needed;
  return buffer;
}

bool SetPrinterDataString(HANDLE printer, const WString& subKey, const WString& valueName,
                          const WString& text) {
  return Write(printer, subKey, valueName, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

bool SetPrinterDataMultiString(HANDLE printer, const WString& subKey, const WString& valueName,
                               const std::vector<WString>& list) {
  WString data;
  for (const WString& entry : list) {
    data += entry;
    data += WCH('\0');
  }
  data += WCH('\0');
  return Write(printer, subKey, valueName, REG_MULTI_SZ, data.data(), data.size() * sizeof(WCHAR));
}

bool SetPrinterDataDword(HANDLE printer, const WString& subKey, const WString& valueName,
                         DWORD number) {
  return Write(printer, subKey, valueName, REG_DWORD, &number, sizeof(number));
}

bool SetPrinterDataBinary(HANDLE printer, const WString& subKey, const WString& valueName,
                          const std::vector<BYTE>& bytes) {
  return Write(printer, subKey, valueName, REG_BINARY, bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

}  // namespace Qvpf
