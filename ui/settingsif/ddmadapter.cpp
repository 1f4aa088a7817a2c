/*
 * Gives the settings adapters their common behaviour, with refusals as the default for what a
 * derived class does not serve. A derived class lists its identifiers and overrides the integer,
 * wide text or font operations it supports. The ANSI and pointer forms of text are built here on
 * GetTextW and SetTextW, after TextCapacity has asked GetDataInfo for the size. Feature
 * attributes, option names and devmode values come from the manager, which the adapter holds as a
 * plain pointer and does not delete. After construction only the text cache changes.
 */
#include "ui/settingsif/ddmadapter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/util/strutil.h"
#include "ui/settingsif/ddmadpt_options.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

// Stops at the first character that is no digit, so "-12pt" gives -12 and "pt" gives 0. A null
// text gives 0 too.
int32_t LeadingDecimalNumber(const char* text) {
  if (text == nullptr) return 0;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Held at 2147483648, one above the largest int32_t, so that a negated value lands exactly on
    // the smallest one. "99999999999" stops here and the return brings it down to 2147483647.
    // Clamping at each digit also keeps the 64-bit product from overflowing.
    if (value > INT32_MAX + int64_t{1}) value = INT32_MAX + int64_t{1};
  }
  if (negative) value = -value;
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

CDdmAdapter::CDdmAdapter(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize)
    : m_manager(manager), m_dataType(dataType) {
  switch (dataType) {
    case kDdmPickOne:
    case kDdmInteger:
      m_valueKind = kDdmValueInt;
      m_valueSize = 4;
      break;
    case kDdmText:
      m_valueKind = kDdmValueText;
      // Bytes become two-byte characters: a field of 64 bytes holds 32.
      m_valueSize = byteSize / 2;
      break;
    case kDdmLogfont:
      m_valueKind = kDdmValueLogfont;
      m_valueSize = kDdmLogfontWireSize;
      break;
    default:
      // Data type 4: the class answers the size and kind itself.
      break;
  }
}

CDdmAdapter::~CDdmAdapter() = default;

// Both bounds are inclusive: with "1" and "999", 0 fails and 999 passes. A null or empty feature
// name, such as the base GetDataInfo answers, is not limited.
bool CDdmAdapter::InFeatureRange(const char* feature, int64_t value) {
  if (feature == nullptr || *feature == '\0') return true;
  std::vector<std::string> bound;
  if (m_manager->GetFeatureAttributeList(feature, "*MinValue:", bound) == S_OK && !bound.empty() &&
      value < LeadingDecimalNumber(bound.front().c_str()))
    return false;
  // Emptied so that the minimum cannot be taken for the maximum.
  bound.clear();
  if (m_manager->GetFeatureAttributeList(feature, "*MaxValue:", bound) == S_OK && !bound.empty() &&
      value > LeadingDecimalNumber(bound.front().c_str()))
    return false;
  return true;
}

// Asks the class for its list on each call, so the answer cannot drift from GetFeatureIds.
bool CDdmAdapter::Handles(WORD id) {
  std::vector<uint16_t> ids;
  GetFeatureIds(ids);
  for (uint16_t served : ids)
    if (served == id) return true;
  return false;
}

HRESULT CDdmAdapter::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return E_FAIL; }
HRESULT CDdmAdapter::GetInt(DEVMODEW*, DWORD, WORD, int32_t*) { return E_FAIL; }

bool CDdmAdapter::TextCapacity(WORD id, DWORD* capacity) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  // A negative size is refused before the cast, which would turn -2 into a capacity of 2147483647.
  // `*capacity` is written only on success.
  if (!GetDataInfo(id, &feature, &dataType, &byteSize) || dataType != kDdmText || byteSize < 0) return false;
  *capacity = static_cast<DWORD>(byteSize) / 2;
  return true;
}

HRESULT CDdmAdapter::ReadOption(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, std::string& option) {
  option.clear();
  return ReadDevmodeOption(*m_manager, devmode, devmodeSize, feature, option);
}

DWORD CDdmAdapter::ModelCode(DEVMODEW* devmode, DWORD devmodeSize) {
  int32_t number = 0;
  if (FAILED(m_manager->GetDdmInt(devmode, devmodeSize, kDdmModelNumberId, &number))) return 0;
  // The mask keeps bits 4 to 15 and so drops the bits above them as well: 0x12347 gives 0x2340.
  // Numbers from 0 to 15 give 0, the same answer as a failed read.
  return static_cast<DWORD>(number) & 0xFFF0;
}

// The declared length is judged, not the text: with a capacity of 32, a length of 33 fails even
// for a short text.
HRESULT CDdmAdapter::SetTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const char* text, DWORD length) {
  DWORD capacity = 0;
  if (!TextCapacity(id, &capacity) || length > capacity || text == nullptr) return E_FAIL;
  // The text ends at its terminator, and never past the size the caller
  // declared for it: a field from an application's record need not hold one.
  return SetTextW(devmode, devmodeSize, id, AnsiToWide(std::string(text, strnlen(text, length))));
}

// The pointer leads into a std::set element, which does not move when others are inserted, and
// nothing is erased. The cache therefore grows with each distinct text read.
HRESULT CDdmAdapter::GetTextWPtr(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WCHAR** text) {
  DWORD capacity = 0;
  if (!TextCapacity(id, &capacity) || text == nullptr) return E_FAIL;
  WString value;
  const HRESULT hr = GetTextW(devmode, devmodeSize, id, value);
  if (FAILED(hr)) return hr;
  *text = m_textCache.insert(std::move(value)).first->c_str();
  return hr;
}

HRESULT CDdmAdapter::GetTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, char* buffer, DWORD* length) {
  DWORD capacity = 0;
  if (!TextCapacity(id, &capacity) || length == nullptr) return E_FAIL;
  // Checked before the buffer, so a caller may pass a null buffer and a length of 0 to learn the
  // capacity.
  if (*length < capacity) {
    *length = capacity;
    return E_FAIL;
  }
  if (buffer == nullptr) return E_FAIL;
  WString value;
  const HRESULT hr = GetTextW(devmode, devmodeSize, id, value);
  if (FAILED(hr)) return hr;
  // Cut so that the terminator lies within the buffer; a buffer with no
  // room even for the terminator is left as it is.
  if (*length == 0) return E_FAIL;
  const std::string ansi = WideToAnsi(value);
  // Counts ANSI bytes and leaves one for the terminator: "ABCD" in a 4-byte buffer becomes "ABC".
  const size_t count = std::min<size_t>(ansi.size(), *length - 1);
  std::memcpy(buffer, ansi.data(), count);
  buffer[count] = '\0';
  return hr;
}

HRESULT CDdmAdapter::SetLogfontW(WORD, const LOGFONTW&) { return E_FAIL; }
HRESULT CDdmAdapter::SetLogfontA(WORD, const LOGFONTA&) { return E_FAIL; }
HRESULT CDdmAdapter::GetLogfontW(WORD, LOGFONTW*) { return E_FAIL; }
HRESULT CDdmAdapter::GetLogfontA(WORD, LOGFONTA*) { return E_FAIL; }

int32_t CDdmAdapter::GetValueSize(WORD, DdmValueKind* kind) {
  if (kind != nullptr) *kind = m_valueKind;
  return m_valueSize;
}

bool CDdmAdapter::EnumValues(WORD, std::vector<int32_t>&) { return false; }
// Until a class overrides these two, the ANSI and pointer forms above fail as well.
HRESULT CDdmAdapter::GetTextW(DEVMODEW*, DWORD, WORD, WString&) { return E_FAIL; }
HRESULT CDdmAdapter::SetTextW(DEVMODEW*, DWORD, WORD, const WString&) { return E_FAIL; }

bool CDdmAdapter::GetDataInfo(WORD, const char** feature, DdmDataType* dataType, int32_t* byteSize) {
  if (feature != nullptr) *feature = "";
  if (dataType != nullptr) *dataType = m_dataType;
  // Turns characters back into bytes, as TextCapacity halves the answer: 32 characters are given
  // as 64 bytes.
  if (byteSize != nullptr) *byteSize = m_dataType == kDdmText ? m_valueSize * 2 : m_valueSize;
  return true;
}

// The name must match exactly, including case, and any result other than S_OK counts as an
// unreadable list.
bool CDdmAdapter::IsOptionAvailable(const std::string& feature, const std::string& option) {
  std::vector<std::string> names;
  if (m_manager == nullptr || m_manager->GetOptionNames(feature, names, 0) != S_OK) return false;
  for (const std::string& name : names)
    if (name == option) return true;
  return false;
}

}  // namespace Qvpf
