/*
 * Turns a numeric identifier into a feature name, data type and byte size through GetDataInfo,
 * then reads or writes that feature through the manager. Integers and text travel as option
 * strings in the devmode the caller passes. Fonts take no devmode: they go through the manager's
 * SetValue and GetValue as a LOGFONTW, and the ANSI methods convert and then call the wide ones.
 * The two font conversions are free functions that keep no state.
 */
#include "ui/settingsif/ddmadapter_simplemap.h"

#include <cstring>

#include "framework/util/strutil.h"
#include "ui/settingsif/ddmfeature.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

// Leaves out lfFaceName, whose element type differs between the two structures; each caller
// converts the name itself.
void CopyLogfontFields(const auto& in, auto& out) {
  out.lfHeight = in.lfHeight;
  out.lfWidth = in.lfWidth;
  out.lfEscapement = in.lfEscapement;
  out.lfOrientation = in.lfOrientation;
  out.lfWeight = in.lfWeight;
  out.lfItalic = in.lfItalic;
  out.lfUnderline = in.lfUnderline;
  out.lfStrikeOut = in.lfStrikeOut;
  out.lfCharSet = in.lfCharSet;
  out.lfOutPrecision = in.lfOutPrecision;
  out.lfClipPrecision = in.lfClipPrecision;
  out.lfQuality = in.lfQuality;
  out.lfPitchAndFamily = in.lfPitchAndFamily;
}

}  // namespace

// The result is built in a local and stored only at the end, so a refused name leaves *out
// untouched. out must not be null.
bool LogfontAToW(const LOGFONTA& in, LOGFONTW* out) {
  LOGFONTW font{};
  CopyLogfontFields(in, font);
  const size_t length = strnlen(in.lfFaceName, LF_FACESIZE);
  // No terminator was found within the field, so the name is refused rather than cut.
  if (length == LF_FACESIZE) return false;
  const WString face = AnsiToWide(std::string(in.lfFaceName, length));
  // The size excludes the terminator: 31 units fit, 32 do not. The copy below adds no terminator
  // and relies on the zero-filled font for it.
  if (face.size() >= LF_FACESIZE) return false;
  std::memcpy(font.lfFaceName, face.data(), face.size() * sizeof(WCHAR));
  *out = font;
  return true;
}

bool LogfontWToA(const LOGFONTW& in, LOGFONTA* out) {
  LOGFONTA font{};
  CopyLogfontFields(in, font);
  size_t length = 0;
  while (length < LF_FACESIZE && in.lfFaceName[length] != 0) ++length;
  if (length == LF_FACESIZE) return false;
  const std::string face =
      WideToAnsi(WString(reinterpret_cast<const WCHAR*>(in.lfFaceName), length));
  // Checked again after conversion because the length can grow: in a double-byte code page, 20
  // wide characters may need 40 bytes.
  if (face.size() >= LF_FACESIZE) return false;
  std::memcpy(font.lfFaceName, face.data(), face.size());
  *out = font;
  return true;
}

CDdmAdapter_SimpleMap::CDdmAdapter_SimpleMap(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize,
                                             CDdmFeature* features)
    : CDdmAdapter(manager, dataType, byteSize), m_features(features) {}

bool CDdmAdapter_SimpleMap::GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize) {
  // A missing feature map fails here, so methods that pass this check use m_features without
  // testing it again.
  return m_features != nullptr && m_features->GetDataInfo(id, feature, dataType, byteSize);
}

HRESULT CDdmAdapter_SimpleMap::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  if (!GetDataInfo(id, &feature, &dataType, &byteSize)) return E_FAIL;
  std::string option;
  // A pick-one number must map to an option name, while an integer is range-checked and stored as
  // decimal text, so 12 becomes "12".
  if (dataType == kDdmPickOne) {
    if (!m_features->IntToOption(id, value, option)) return E_FAIL;
  } else if (dataType == kDdmInteger) {
    if (!InFeatureRange(feature, value)) return E_FAIL;
    option = std::to_string(value);
  } else {
    return E_FAIL;
  }
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, option.c_str());
}

HRESULT CDdmAdapter_SimpleMap::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  if (value == nullptr || !GetDataInfo(id, &feature, &dataType, &byteSize)) return E_FAIL;
  // The result is a 32-bit integer, so a feature declared wider than 4 bytes is refused.
  if ((dataType != kDdmPickOne && dataType != kDdmInteger) || byteSize > 4) return E_FAIL;
  const char* option = nullptr;
  const HRESULT hr = Manager()->GetOptionFromDevmode(devmode, devmodeSize, feature, &option);
  if (FAILED(hr)) return hr;
  // Success without a value: *value keeps what the caller put there, so it should be initialised
  // before the call.
  if (option == nullptr || *option == '\0') return S_OK;
  if (dataType == kDdmInteger) {
    *value = LeadingDecimalNumber(option);
    return S_OK;
  }
  return m_features->OptionToInt(id, option, value) ? S_OK : E_FAIL;
}

HRESULT CDdmAdapter_SimpleMap::SetLogfontW(WORD id, const LOGFONTW& font) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  if (!GetDataInfo(id, &feature, &dataType, &byteSize) || dataType != kDdmLogfont) return E_FAIL;
  // Exactly the record: the declared byte size is that of the stored text
  // form, twice as long as the record, and would read past it.
  return Manager()->SetValue(feature, reinterpret_cast<const BYTE*>(&font), sizeof(LOGFONTW));
}

HRESULT CDdmAdapter_SimpleMap::SetLogfontA(WORD id, const LOGFONTA& font) {
  LOGFONTW wide{};
  if (!LogfontAToW(font, &wide)) return E_FAIL;
  return SetLogfontW(id, wide);
}

HRESULT CDdmAdapter_SimpleMap::GetLogfontW(WORD id, LOGFONTW* font) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  if (font == nullptr || !GetDataInfo(id, &feature, &dataType, &byteSize) || dataType != kDdmLogfont)
    return E_FAIL;
  LOGFONTW value{};
  DWORD size = sizeof(LOGFONTW);
  const HRESULT hr = Manager()->GetValue(feature, reinterpret_cast<BYTE*>(&value), &size);
  // Any other result, even a success code such as S_FALSE, leaves *font unchanged.
  if (hr == S_OK) *font = value;
  return hr;
}

HRESULT CDdmAdapter_SimpleMap::GetLogfontA(WORD id, LOGFONTA* font) {
  LOGFONTW wide{};
  // Tests for S_OK exactly, because with another success code wide would still be all zeros.
  if (font == nullptr || GetLogfontW(id, &wide) != S_OK) return E_FAIL;
  return LogfontWToA(wide, font) ? S_OK : E_FAIL;
}

void CDdmAdapter_SimpleMap::GetFeatureIds(std::vector<uint16_t>& ids) {
  if (m_features != nullptr) m_features->GetIds(ids, kDdmAdapterDefined);
}

// Returns 0 for an unmapped identifier or an unsupported type, and then leaves *kind unwritten.
int32_t CDdmAdapter_SimpleMap::GetValueSize(WORD id, DdmValueKind* kind) {
  const char* feature = nullptr;
  DdmDataType dataType = kDdmPickOne;
  int32_t byteSize = 0;
  if (!GetDataInfo(id, &feature, &dataType, &byteSize)) return 0;
  DdmValueKind answer = kDdmValueInt;
  int32_t size = 0;
  switch (dataType) {
    case kDdmPickOne:
    case kDdmInteger:
      answer = kDdmValueInt;
      size = 4;
      break;
    case kDdmText:
      answer = kDdmValueText;
      // Half the declared byte size: 64 gives 32.
      size = byteSize / 2;
      break;
    case kDdmLogfont:
      answer = kDdmValueLogfont;
      size = kDdmLogfontWireSize;
      break;
    default:
      return 0;
  }
  if (kind != nullptr) *kind = answer;
  return size;
}

bool CDdmAdapter_SimpleMap::EnumValues(WORD id, std::vector<int32_t>& values) {
  return m_features != nullptr && m_features->EnumValues(id, values);
}

HRESULT CDdmAdapter_SimpleMap::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) {
  const char* feature = nullptr;
  // The data type is not requested, so text access is not limited to text features; a pick-one
  // feature yields its option name.
  if (!GetDataInfo(id, &feature, nullptr, nullptr)) return E_FAIL;
  const char* option = nullptr;
  const HRESULT hr = Manager()->GetOptionFromDevmode(devmode, devmodeSize, feature, &option);
  if (FAILED(hr)) return hr;
  // An empty option still returns S_OK but leaves text as it was.
  if (option != nullptr && *option != '\0') text = Utf8ToWide(option);
  return S_OK;
}

HRESULT CDdmAdapter_SimpleMap::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) {
  const char* feature = nullptr;
  if (!GetDataInfo(id, &feature, nullptr, nullptr)) return E_FAIL;
  // The converted string is a temporary that lives only until this call returns.
  return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, WideToUtf8(text).c_str());
}

}  // namespace Qvpf
