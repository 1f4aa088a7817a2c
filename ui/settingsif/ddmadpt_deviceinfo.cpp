#include "ui/settingsif/ddmadpt_deviceinfo.h"

#include <cstddef>
#include <string>

#include "framework/util/strutil.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kDeviceNameId = 1;
constexpr WORD kSpecVersionId = 2;
constexpr WORD kModelId = 5137;
constexpr WORD kIpv4AddressId = 8209;
constexpr WORD kIpv6AddressId = 8213;
constexpr WORD kMailboxNumberId = 435;
constexpr WORD kDelayedHourId = 451;
constexpr WORD kDelayedMinuteId = 452;

constexpr char kNetworkAddress[] = "NetworkAddress";
constexpr char kMailboxNumber[] = "MailboxNumber";
constexpr char kDelayedPrintTime[] = "DelayedPrintTime";

// The devmode whose public fields answer: the one given, else the
// manager's public devmode. A given devmode too short to hold the fields
// (its size is the caller's) gives none.
const DEVMODEW* FieldsDevmode(CDeviceModelMgrDdm* manager, const DEVMODEW* devmode, DWORD devmodeSize) {
  constexpr DWORD kFieldsEnd = offsetof(DEVMODEW, dmSpecVersion) + sizeof(WORD);
  if (devmode != nullptr) return devmodeSize >= kFieldsEnd ? devmode : nullptr;
  return manager != nullptr ? manager->GetPublicDevmode() : nullptr;
}

// The option of `feature` in the devmode as UTF-8 text; an option that
// the model gives as nothing reads as the empty text.
HRESULT ReadFeatureText(CDeviceModelMgrDdm* manager, DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                   std::string& option) {
  const char* text = nullptr;
  const HRESULT hr = manager->GetOptionFromDevmode(devmode, devmodeSize, feature, &text);
  if (FAILED(hr)) return hr;
  option = text != nullptr ? text : "";
  return hr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Device name and specification version

void CDdmAdpt_DeviceName::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kDeviceNameId); }

HRESULT CDdmAdpt_DeviceName::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, WString& text) {
  const DEVMODEW* fields = FieldsDevmode(Manager(), devmode, devmodeSize);
  if (fields == nullptr) return E_FAIL;
  // The field need not end with a terminator: 32 characters at most.
  size_t length = 0;
  while (length < CCHDEVICENAME && fields->dmDeviceName[length] != 0) ++length;
  text.assign(fields->dmDeviceName, length);
  return S_OK;
}

HRESULT CDdmAdpt_DeviceName::SetTextW(DEVMODEW*, DWORD, WORD, const WString&) { return S_OK; }

void CDdmAdpt_SpecVersion::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kSpecVersionId); }

HRESULT CDdmAdpt_SpecVersion::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  const DEVMODEW* fields = FieldsDevmode(Manager(), devmode, devmodeSize);
  if (fields == nullptr || value == nullptr) return E_FAIL;
  *value = fields->dmSpecVersion;
  return S_OK;
}

HRESULT CDdmAdpt_SpecVersion::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

// ---------------------------------------------------------------------------
// Model number

void CDdmAdpt_ModelID::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kModelId); }

HRESULT CDdmAdpt_ModelID::GetInt(DEVMODEW*, DWORD, WORD id, int32_t* value) {
  if (id != kModelId || value == nullptr) return E_FAIL;
  std::string modelId;
  if (Manager()->GetGlobalAttributeString("*ModelID:", modelId) != S_OK) return E_FAIL;
  *value = static_cast<int32_t>(ParseNumberAutoBase(modelId));
  return S_OK;
}

HRESULT CDdmAdpt_ModelID::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

// ---------------------------------------------------------------------------
// Network address and mailbox number

void CDdmAdpt_NetworkAddress::GetFeatureIds(std::vector<uint16_t>& ids) {
  ids.push_back(kIpv4AddressId);
  ids.push_back(kIpv6AddressId);
}

HRESULT CDdmAdpt_NetworkAddress::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) {
  std::string address;
  const HRESULT hr = ReadFeatureText(Manager(), devmode, devmodeSize, kNetworkAddress, address);
  if (FAILED(hr)) return hr;
  const bool ipv6 = address.find(':') != std::string::npos;
  if ((id == kIpv6AddressId && !ipv6) || (id == kIpv4AddressId && ipv6)) address.clear();
  text = Utf8ToWide(address);
  return S_OK;
}

HRESULT CDdmAdpt_NetworkAddress::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, const WString& text) {
  if (text.empty()) return S_OK;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, kNetworkAddress, WideToUtf8(text).c_str());
}

void CDdmAdpt_CindermoorNo::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kMailboxNumberId); }

HRESULT CDdmAdpt_CindermoorNo::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, WString& text) {
  std::string number;
  if (FAILED(ReadFeatureText(Manager(), devmode, devmodeSize, kMailboxNumber, number))) return E_FAIL;
  text = Utf8ToWide(number);
  return S_OK;
}

HRESULT CDdmAdpt_CindermoorNo::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, const WString& text) {
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, kMailboxNumber, WideToUtf8(text).c_str());
}

// ---------------------------------------------------------------------------
// Delayed-print time

void CDdmAdpt_DelayedPrintTime::GetFeatureIds(std::vector<uint16_t>& ids) {
  ids.push_back(kDelayedHourId);
  ids.push_back(kDelayedMinuteId);
}

HRESULT CDdmAdpt_DelayedPrintTime::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  if ((id != kDelayedHourId && id != kDelayedMinuteId) || value == nullptr) return E_FAIL;
  std::string text;
  const HRESULT hr = ReadFeatureText(Manager(), devmode, devmodeSize, kDelayedPrintTime, text);
  if (FAILED(hr)) return hr;
  // A text that is no number reads as 0 (the number stops at the first
  // character that is not a digit).
  const DWORD time = ParseNumberAutoBase(text);
  *value = static_cast<int32_t>(id == kDelayedHourId ? (time >> 8) & 0xFF : time & 0xFF);
  return S_OK;
}

HRESULT CDdmAdpt_DelayedPrintTime::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  if (id != kDelayedHourId && id != kDelayedMinuteId) return E_FAIL;
  // An hour or a minute that no clock shows is refused, not cut to its low
  // byte: the job would carry a print time that does not exist.
  if (value < 0 || value > (id == kDelayedHourId ? 23 : 59)) return E_FAIL;
  std::string text;
  if (FAILED(ReadFeatureText(Manager(), devmode, devmodeSize, kDelayedPrintTime, text))) return E_FAIL;
  const DWORD time = ParseNumberAutoBase(text);
  const DWORD low = static_cast<DWORD>(value) & 0xFF;
  const DWORD updated = id == kDelayedHourId ? low * 256 + (time & 0xFF) : (time & 0xFF00) + low;
  if (!InFeatureRange(kDelayedPrintTime, updated)) return E_FAIL;
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, kDelayedPrintTime,
                                       IntToString(static_cast<LONG>(updated)).c_str());
}

}  // namespace Qvpf
