// A device-model manager for the invocation tests: the paper tests' table
// manager with option lists, typed paper attributes and a record of the
// options set, in order.
#pragma once

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/model/devicemodel.h"
#include "tests/support/fake_devicemodelmgr.h"

namespace pstest {

// Tests fill the public tables and the overrides answer from them. A missing option list,
// attribute list or value gives E_FAIL, while setting options, and sheets not described here, go
// on to the base class.
class InvocationModel : public prntest::FakeDeviceModelMgr {
 public:
  // Keyed by feature. A feature with an empty list succeeds with no names, unlike a feature that
  // is absent.
  std::map<std::string, std::vector<std::string>> optionNames;
  std::map<std::string, std::vector<std::string>> featureAttributes;  // "feature|keyword"
  std::vector<std::pair<std::string, std::string>> setCalls;
  std::vector<std::string> featureNames;
  std::map<std::string, std::vector<BYTE>> values;

  // "PaperDimension" (size) and "ImageableArea" (rectangle) of a "PaperSize"
  // option, microns.
  void SetSheet(const std::string& option, int32_t cx, int32_t cy, int32_t left, int32_t top, int32_t right,
                int32_t bottom) {
    // Setting an option again replaces its sheet, and pointers handed out earlier by
    // GetOptionAttribute must then no longer be used.
    sheets_[option] = {{cx, cy}, {left, top, right, bottom}};
  }

  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    // Recorded before the base class answers, so refused and repeated calls appear too, in call
    // order.
    setCalls.emplace_back(feature, option);
    return FakeDeviceModelMgr::SetOptionString(feature, option);
  }
  HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD) override {
    auto it = optionNames.find(feature);
    if (it == optionNames.end()) return E_FAIL;
    names.assign(it->second.begin(), it->second.end());
    return S_OK;
  }
  HRESULT GetFeatureNameList(std::list<std::string>& names) override {
    names.assign(featureNames.begin(), featureNames.end());
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& list) override {
    auto it = featureAttributes.find(feature + "|" + keyword);
    if (it == featureAttributes.end()) return E_FAIL;
    list = it->second;
    return S_OK;
  }
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
    auto it = values.find(feature);
    if (it == values.end() || size == nullptr) return E_FAIL;
    // A buffer that is too small is left untouched and the needed size is returned: for a value of
    // 6 bytes and a size of 4, the size becomes 6 and the answer is E_OUTOFMEMORY.
    if (*size < it->second.size()) {
      *size = static_cast<DWORD>(it->second.size());
      return it->second.empty() ? S_OK : E_OUTOFMEMORY;
    }
    if (!it->second.empty()) std::memcpy(buffer, it->second.data(), it->second.size());
    return S_OK;
  }
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    // The option becomes a std::string for the lookup, so it must not be null.
    auto it = sheets_.find(option);
    if (std::strcmp(feature, "PaperSize") != 0 || it == sheets_.end())
      return FakeDeviceModelMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
    // Both attributes return pointers into sheets_, which the model owns; the caller must not free
    // them. The size is 8 bytes here and 16 for the rectangle.
    if (std::strcmp(attribute, "PaperDimension") == 0) {
      *type = Qvpf::kAttributeSize;
      *data = reinterpret_cast<const BYTE*>(it->second.first.data());
      *size = sizeof(int32_t) * 2;
      return S_OK;
    }
    if (std::strcmp(attribute, "ImageableArea") == 0) {
      *type = Qvpf::kAttributeRect;
      *data = reinterpret_cast<const BYTE*>(it->second.second.data());
      *size = sizeof(int32_t) * 4;
      return S_OK;
    }
    // Once a sheet is described here, its other attributes fail without asking the base class.
    return E_FAIL;
  }

 private:
  std::map<std::string, std::pair<std::vector<int32_t>, std::vector<int32_t>>> sheets_;
};

}  // namespace pstest
