#include "framework/storage/vsbinfo.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/storage/preservation.h"
#include "framework/storage/userregistry.h"
#include "framework/util/printerdata.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace Qvpf {

namespace {

constexpr const WCHAR* kVsbKeyName = WSTR("VSBInfo");
constexpr const WCHAR* kVsbDataValueName = WSTR("VSBInfo");
constexpr const WCHAR* kVsbSizeValueName = WSTR("VSBInfoSize");
constexpr const WCHAR* kVsbIniNoData = WSTR("NoData");

// The encoded decimal text of a 32-bit size has at most 10 digits of four
// hex digits each; the read buffer leaves room to see that a longer text is
// too long.
constexpr DWORD kSizeEntryUnits = 64;
constexpr size_t kMaxSizeEntryLength = 40;

// The stored bytes of the REG_BINARY value below the printer's data key,
// taken only when they are exactly `expected` bytes.
bool ReadPrinterDataBlob(HANDLE printer, const WString& key, const WString& name, DWORD expected,
                         std::vector<BYTE>& bytes) {
  DWORD type = 0;
  DWORD needed = 0;
  const DWORD rc = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return false;
  if (type != REG_BINARY || needed != expected) return false;
  std::vector<BYTE> data(expected);
  if (expected != 0) {
    DWORD got = 0;
    if (GetPrinterDataExW(printer, key.c_str(), name.c_str(), &type, data.data(), expected, &got) != ERROR_SUCCESS ||
        type != REG_BINARY || got != expected)
      return false;
  }
  bytes = std::move(data);
  return true;
}

// The decimal size in the document-properties file: the whole entry must
// be groups of four lower-case hex digits that decode to digits only.
bool ParseSizeEntry(const WString& entry, DWORD& size) {
  if (entry.empty() || entry.size() > kMaxSizeEntryLength) return false;
  const WString decoded = Hex4ToWide(entry);
  if (decoded.empty() || WideToHex4(decoded) != entry) return false;
  const std::string text = WideToUtf8(decoded);
  if (text.empty()) return false;
  return ParseUnsigned(text.c_str(), size);
}

}  // namespace

CVsbInfo::CVsbInfo(IDeviceModelMgr* manager)
    : m_manager(manager),
      m_keyName(kVsbKeyName),
      m_dataValueName(kVsbDataValueName),
      m_sizeValueName(kVsbSizeValueName) {}

CVsbInfo::~CVsbInfo() = default;

const std::vector<BYTE>& CVsbInfo::GetData() { return m_data; }

void CVsbInfo::SetData(const std::vector<BYTE>& bytes) {
  m_data = bytes;
  m_size = static_cast<DWORD>(m_data.size());
  m_dataSet = true;
}

void CVsbInfo::Take(std::vector<BYTE> bytes) {
  m_data = std::move(bytes);
  m_size = static_cast<DWORD>(m_data.size());
}

void CVsbInfo::Clear() {
  m_data.clear();
  m_size = 0;
}

bool CVsbInfo::Load(HANDLE printer, SettingsOccasion type) {
  m_printer = printer;
  Clear();
  switch (type) {
    case 1:
      return LoadFromPrinterData();
    case 2:
      return LoadFromUserKey();
    case 3:
    case 4:
      return LoadFromDocPropFile();
    default:
      return true;
  }
}

bool CVsbInfo::Save(HANDLE printer, SettingsOccasion type) {
  if (!m_dataSet) return true;
  m_printer = printer;
  switch (type) {
    case 1:
      return SaveToPrinterData();
    case 2:
      return SaveToUserKey();
    case 3:
      return SaveToDocPropFile();
    default:
      return true;
  }
}

bool CVsbInfo::LoadFromPrinterData() {
  DWORD size = 0;
  if (!GetPrinterDataDword(m_printer, m_keyName, m_sizeValueName, size)) return false;
  if (size > kMaxVsbDataSize) return false;
  std::vector<BYTE> bytes;
  if (!ReadPrinterDataBlob(m_printer, PrinterDataKey(m_keyName), m_dataValueName, size, bytes)) return false;
  Take(std::move(bytes));
  return true;
}

bool CVsbInfo::LoadFromUserKey() {
  WString path;
  if (GetPrinterUserKeyPath(m_printer, path)) {
    CCurrentUserRegAccess access(path + WSTR("\\") + m_keyName);
    DWORD size = 0;
    DWORD needed = 0;
    if (access.ReadDword(m_sizeValueName, size) && size <= kMaxVsbDataSize &&
        access.ReadBinary(m_dataValueName, nullptr, needed) && needed == size) {
      std::vector<BYTE> bytes(size);
      DWORD got = size;
      // An empty value was already seen to be an empty REG_BINARY.
      if (size == 0 || (access.ReadBinary(m_dataValueName, bytes.data(), got) && got == size)) {
        Take(std::move(bytes));
        return true;
      }
    }
  }
  return LoadFromPrinterData();
}

bool CVsbInfo::LoadFromDocPropFile() {
  const WString path = DocPropFilePath();
  if (path.empty()) return LoadFromUserKey();
  const DWORD fileSize = GetFileSizeByName(path.c_str());
  if (fileSize == 0) return LoadFromUserKey();

  const WString sizeKey = WideToHex4(m_sizeValueName);
  std::vector<WCHAR> buffer(kSizeEntryUnits, WCH('\0'));
  const DWORD got = GetPrivateProfileStringW(m_keyName.c_str(), sizeKey.c_str(), kVsbIniNoData, buffer.data(),
                                             kSizeEntryUnits, path.c_str());
  const WString entry(buffer.data(), std::min<DWORD>(got, kSizeEntryUnits - 1));
  if (entry == kVsbIniNoData) return LoadFromUserKey();
  DWORD size = 0;
  if (!ParseSizeEntry(entry, size)) return LoadFromUserKey();
  // The structure text holds two characters per byte and two for the
  // checksum, each at least one byte of the file.
  if (size > kMaxVsbDataSize || 2 * (static_cast<ULONGLONG>(size) + 1) > fileSize) return LoadFromUserKey();

  const WString dataKey = WideToHex4(m_dataValueName);
  // One byte more than the size, so that an empty blob still has a buffer.
  std::vector<BYTE> bytes(static_cast<size_t>(size) + 1);
  if (!GetPrivateProfileStructW(m_keyName.c_str(), dataKey.c_str(), bytes.data(), size, path.c_str()))
    return LoadFromUserKey();
  bytes.resize(size);
  Take(std::move(bytes));
  return true;
}

bool CVsbInfo::SaveToPrinterData() {
  if (m_data.size() > kMaxVsbDataSize) return false;
  if (!SetPrinterDataDword(m_printer, m_keyName, m_sizeValueName, m_size)) return false;
  return SetPrinterDataBinary(m_printer, m_keyName, m_dataValueName, m_data);
}

bool CVsbInfo::SaveToUserKey() {
  if (m_data.size() > kMaxVsbDataSize) return false;
  if (!WritePrinterUserDword(m_printer, m_keyName, m_sizeValueName, m_size)) return false;
  return WritePrinterUserBinary(m_printer, m_keyName, m_dataValueName, m_data);
}

bool CVsbInfo::SaveToDocPropFile() {
  if (m_data.size() > kMaxVsbDataSize) return false;
  const WString path = DocPropFilePath();
  if (path.empty()) return false;
  const WString sizeKey = WideToHex4(m_sizeValueName);
  const WString sizeText = WideToHex4(Utf8ToWide(std::to_string(m_size)));
  if (!WritePrivateProfileStringW(m_keyName.c_str(), sizeKey.c_str(), sizeText.c_str(), path.c_str())) return false;
  const WString dataKey = WideToHex4(m_dataValueName);
  // A null structure would delete the entry: an empty blob is written from a
  // dummy byte with a size of 0.
  BYTE empty = 0;
  BYTE* data = m_data.empty() ? &empty : m_data.data();
  return WritePrivateProfileStructW(m_keyName.c_str(), dataKey.c_str(), data, m_size, path.c_str()) != FALSE;
}

WString CVsbInfo::DocPropFilePath() {
  if (m_manager == nullptr) return WString();
  WString path;
  if (m_manager->GetOptionWide("DocPropFileName", path) != S_OK) return WString();
  const size_t nul = path.find(WCH('\0'));
  if (nul != WString::npos) path.resize(nul);
  if (path.empty() || !IsAcceptedDocPropPath(path)) return WString();
  return path;
}

}  // namespace Qvpf
