// The manager's attribute operations: global, feature and option
// attributes (the pointer forms and the text-list forms with their special
// keywords), device-font attributes and the expansion of "@" macro values.
#include <cstring>
#include <string_view>

#include "framework/feature/feature.h"
#include "framework/feature/optionmacro.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/model/ddattribute.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"

namespace Qvpf {
namespace {

// The keywords whose values live inside a "*CodeRange:" block.
bool IsCodeRangeKeyword(std::string_view keyword) {
  return keyword == "*MinMaxSb:" || keyword == "*MinMaxDb:" || keyword == "*InhibitCharsSb:" ||
         keyword == "*InhibitCharsDb:" || keyword == "*ErrMsgID:";
}

// An attribute answer as text: a wide text converted to UTF-8, anything
// else the bytes up to the first zero byte. Never reads past `size`.
std::string AnswerText(DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr || size == 0) return {};
  if (type == kAttributeUnicode) {
    WString wide;
    const size_t units = size / 2;
    for (size_t i = 0; i < units; ++i) {
      WCHAR c;
      std::memcpy(&c, data + 2 * i, 2);
      if (c == 0) break;
      wide.push_back(c);
    }
    return WideToUtf8(wide);
  }
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size));
}

bool ReadInt32s(const BYTE* data, DWORD size, int32_t* values, size_t count) {
  if (data == nullptr || size < count * sizeof(int32_t)) return false;
  std::memcpy(values, data, count * sizeof(int32_t));
  return true;
}

// Whether SplitValueList of the "*DataType:" text gives two items or more,
// the first "BYTE", found without making the list (a favorite's comparison
// asks the default of every feature it does not hold at each refresh).
bool ListsByteArray(const char* text) {
  const std::string_view s(text);
  constexpr std::string_view kSpace = " \n";
  const size_t a = s.find_first_not_of(kSpace);
  if (a == std::string_view::npos) return false;
  // The first item ends before the first delimiter; without one it is the
  // only item, and a text that starts with one has no "BYTE" item first.
  const size_t c = s.find_first_of("(,)", a);
  if (c == std::string_view::npos || c == 0) return false;
  const size_t d = s.find_last_not_of(kSpace, c - 1);
  if (d == std::string_view::npos || d < a || s.substr(a, d - a + 1) != "BYTE") return false;
  // A second item: anything but blanks after the delimiter.
  return s.find_first_not_of(kSpace, c + 1) != std::string_view::npos;
}

}  // namespace

// The models in index order; the first that answers with data. A model that
// does not know global attributes succeeds without producing anything
// (the model base's answer): that is no answer, and the next model is
// asked.
HRESULT CDeviceModelMgr::GetGlobalAttribute(const char* keyword, DWORD* type, const BYTE** data, DWORD* size) {
  if (keyword == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_FAIL;
  for (ModelIndex index : {kModelPlugIn, kModelCore, kModelPublic}) {
    CDeviceModel* model = m_models.GetModel(index);
    if (model == nullptr) continue;
    *data = nullptr;
    const HRESULT hr = model->GetGlobalAttribute(keyword, type, data, size);
    if (hr == S_OK && *data != nullptr) return hr;
  }
  *data = nullptr;
  return E_FAIL;
}

HRESULT CDeviceModelMgr::GetGlobalAttributeString(const std::string& keyword, std::string& value) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const HRESULT hr = GetGlobalAttribute(keyword.c_str(), &type, &data, &size);
  if (hr != S_OK) return hr;
  if (type != kAttributeAscii) return E_INVALIDARG;
  value = AnswerText(type, data, size);
  ExpandMacroValue(value);
  return S_OK;
}

HRESULT CDeviceModelMgr::GetGlobalAttributeList(const char* keyword, CDDAttribute* list) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  return model ? model->GetGlobalAttributeList(keyword, list) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                             const BYTE** data, DWORD* size) {
  if (feature == nullptr) return E_FAIL;
  if (CFeature* f = FindFeature(feature)) return f->GetAttribute(attribute, type, data, size);
  CDeviceModel* core = m_models.GetModel(kModelCore);
  return core ? core->GetFeatureAttribute(feature, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                            DWORD* type, const BYTE** data, DWORD* size) {
  if (feature == nullptr) return E_FAIL;
  if (CFeature* f = FindFeature(feature)) return f->GetOptionAttribute(option, attribute, type, data, size);
  CDeviceModel* core = m_models.GetModel(kModelCore);
  return core ? core->GetOptionAttribute(feature, option, attribute, type, data, size) : E_FAIL;
}

bool CDeviceModelMgr::DefaultIsByteArray(const std::string& feature) {
  DWORD dataType = 0;
  const BYTE* dataTypeData = nullptr;
  DWORD dataTypeSize = 0;
  if (FAILED(GetFeatureAttribute(feature.c_str(), "*DataType:", &dataType, &dataTypeData, &dataTypeSize)) ||
      m_description == nullptr)
    return false;
  return ListsByteArray(AnswerText(dataType, dataTypeData, dataTypeSize).c_str());
}

HRESULT CDeviceModelMgr::GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                                 std::vector<std::string>& values) {
  CFeature* f = FindFeature(std::string_view(feature));
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (f == nullptr) {
    // A core setting without a feature object.
    CDeviceModel* core = m_models.GetModel(kModelCore);
    if (core == nullptr) return E_FAIL;
    const HRESULT hr = core->GetFeatureAttribute(feature.c_str(), keyword.c_str(), &type, &data, &size);
    if (hr != S_OK) return hr;
    values.push_back(AnswerText(type, data, size));
    return S_OK;
  }

  if (IsCodeRangeKeyword(keyword)) {
    CDDAttribute range;
    if (f->GetAttributeList("*CodeRange:", &range) == S_OK) {
      range.GetValueStrings(keyword.c_str(), values);
      return S_OK;
    }
  }

  const HRESULT hr = f->GetAttribute(keyword.c_str(), &type, &data, &size);
  if (hr != S_OK) return hr;
  std::string value = AnswerText(type, data, size);

  if (keyword == "*Action:") {
    if (value == "OpenMenu" || value == "OpenDialog") {
      CDDAttribute action;
      const HRESULT listed = f->GetAttributeList("*Action:", &action);
      if (listed != S_OK) return listed;
      std::string target;
      std::string activePage;
      action.GetValue("*Target:", target);
      action.GetValue("*ActivePage:", activePage);
      ExpandMacroValue(target);
      ExpandMacroValue(activePage);
      values.push_back(value);
      values.push_back(target);
      if (!activePage.empty()) values.push_back(activePage);
    } else {
      values.push_back(value);
    }
    return S_OK;
  }

  if (keyword == "*Bitmap:") {
    const size_t equals = value.find('=');
    if (equals == std::string::npos) {
      values.push_back(value);
      values.push_back(value);
    } else {
      values.push_back(value.substr(0, equals));
      values.push_back(value.substr(equals + 1));
    }
    return S_OK;
  }

  // A byte-array feature keeps its default as raw bytes: listed as hex.
  if (keyword == "DefaultOption" && DefaultIsByteArray(feature)) value = data ? BytesToHex(data, size) : std::string();

  ExpandMacroValue(value);
  values.push_back(value);
  return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                                const std::string& keyword, std::vector<std::string>& values) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;

  if (keyword == "PaperDimension") {
    if (GetOptionAttribute(feature.c_str(), option.c_str(), keyword.c_str(), &type, &data, &size) != S_OK)
      return E_FAIL;
    int32_t dimension[2];
    if (!ReadInt32s(data, size, dimension, 2)) return E_FAIL;
    values.push_back(std::to_string(dimension[0]));
    values.push_back(std::to_string(dimension[1]));
    return S_OK;
  }

  if (keyword == "ImageableArea") {
    if (GetOptionAttribute(feature.c_str(), option.c_str(), keyword.c_str(), &type, &data, &size) != S_OK)
      return E_FAIL;
    int32_t rect[4];  // left, top, right, bottom
    if (!ReadInt32s(data, size, rect, 4)) return E_FAIL;
    // The callers read top, bottom, right, left.
    values.push_back(std::to_string(rect[1]));
    values.push_back(std::to_string(rect[3]));
    values.push_back(std::to_string(rect[2]));
    values.push_back(std::to_string(rect[0]));
    return S_OK;
  }

  if (keyword == "*Action:") {
    CFeature* f = FindFeature(std::string_view(feature));
    if (f == nullptr) return S_OK;
    HRESULT hr = f->GetOptionAttribute(option.c_str(), keyword.c_str(), &type, &data, &size);
    if (hr != S_OK) return hr;
    const std::string value = AnswerText(type, data, size);
    if (value == "OpenDialog" || value == "OpenMenu") {
      CDDAttribute action;
      hr = f->GetOptionAttributeList(option.c_str(), keyword.c_str(), &action);
      if (hr != S_OK) return hr;
      std::string target;
      hr = action.GetValue("*Target:", target);
      if (hr != S_OK) return hr;
      ExpandMacroValue(target);
      values.push_back(value);
      values.push_back(target);
    } else {
      values.push_back(value);
    }
    return S_OK;
  }

  if (IsCodeRangeKeyword(keyword)) {
    CFeature* f = FindFeature(std::string_view(feature));
    if (f == nullptr) return S_OK;
    CDDAttribute range;
    const HRESULT hr = f->GetOptionAttributeList(option.c_str(), "*CodeRange:", &range);
    if (hr == S_OK) range.GetValueStrings(keyword.c_str(), values);
    return hr;
  }

  if (GetOptionAttribute(feature.c_str(), option.c_str(), keyword.c_str(), &type, &data, &size) != S_OK)
    return E_FAIL;
  std::string value;
  if (type == kAttributeDword) {
    DWORD number = 0;
    if (data == nullptr || size < sizeof(number)) return E_FAIL;
    std::memcpy(&number, data, sizeof(number));
    value = std::to_string(number);
  } else {
    value = AnswerText(type, data, size);
  }
  ExpandMacroValue(value);
  values.push_back(value);
  return S_OK;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttributeList(const std::string& font, const std::string& attribute,
                                                    std::vector<std::string>& values) {
  CDeviceModel* model = m_models.GetModel(kModelPlugIn);
  if (model == nullptr) return E_FAIL;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const HRESULT hr = model->GetDeviceFontAttribute(font.c_str(), attribute.c_str(), &type, &data, &size);
  if (hr != S_OK) return hr;
  values.push_back(AnswerText(type, data, size));
  return S_OK;
}

bool CDeviceModelMgr::ExpandMacroValue(std::string& text) {
  if (text.empty() || text[0] != '@') return true;
  std::vector<std::string> results;
  if (!EvaluateOptionMacro(m_description, this, text, results)) return false;
  if (!results.empty()) text = results.front();
  return true;
}

}  // namespace Qvpf
