// A device-model manager for tests that need the interface and not the real
// manager: current options, global keywords and option attributes come from
// tables the test fills, the printer handle and description are kept as set,
// and every other call answers nothing (E_NOTIMPL, false, null, -1). A test
// that needs more overrides the calls it cares about.
#pragma once

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"

namespace prntest {

// The public tables are the whole state: a test fills them directly or through SetPaper, and the
// getters look them up at the moment of the call, so an entry can be added or changed between two
// calls. SetOptionString writes to the same options table, so code under test reads back what it
// has set. Lookups need the exact key, including case, and a key that is absent gives E_FAIL,
// which tells it apart from the E_NOTIMPL of a call that has no table behind it.
class FakeDeviceModelMgr : public Qvpf::IDeviceModelMgr {
 public:
  using Key = std::tuple<std::string, std::string, std::string>;  // feature, option, attribute

  // Held as a plain value; nothing here opens or closes it.
  HANDLE printer = nullptr;
  // Not owned: the test keeps the description alive for as long as code may fetch it through
  // GetDeviceDescription.
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  // Set by the test alone; LoadSettings leaves it as it is.
  bool settingsLoaded = false;
  // Current options; a feature missing here cannot be read.
  std::map<std::string, std::string> options;
  // Global keywords.
  std::map<std::string, std::string> globals;
  // Option attributes as lists (GetOptionAttributeList) and as text
  // (GetOptionAttribute, a string attribute).
  std::map<Key, std::vector<std::string>> attributeLists;
  // Separate from attributeLists: an entry in one table is not seen by the getter of the other, so
  // an attribute read both ways has to be entered twice.
  std::map<Key, std::string> attributeTexts;

  // "PaperDimension" and "ImageableArea" of a "PaperSize" option, the area
  // given as its left, bottom, right and top edges (the vertical axis
  // running up from the bottom edge).
  void SetPaper(const std::string& option, int width, int length, int left, int bottom, int right, int top) {
    // Assignment replaces the whole list, so a second call for the same option overwrites the
    // first.
    attributeLists[{"PaperSize", option, "PaperDimension"}] = {std::to_string(width), std::to_string(length)};
    // The stored order is top, bottom, right, left, with left and top swapped against the
    // parameters. For example, left 100, bottom 90, right 4860 and top 6916 are stored as "6916",
    // "90", "4860", "100".
    attributeLists[{"PaperSize", option, "ImageableArea"}] = {std::to_string(top), std::to_string(bottom),
                                                              std::to_string(right), std::to_string(left)};
  }

  void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
  void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
  void SetDeviceDescription(Qvpf::CDeviceDescription_PlugIn* set) override { description = set; }
  // The devmode is dropped, so GetPublicDevmode gives null even after this call.
  void SetPublicDevmode(DEVMODEW*) override {}
  void SetPrivateDevmode(Qvpf::PrivateDevmode*) override {}
  // Succeeds without touching the tables, so they may be filled before or after it.
  HRESULT Initialize(bool) override { return S_OK; }

  HRESULT GetValue(const std::string&, BYTE*, DWORD*) override { return E_NOTIMPL; }
  // On a missing feature the output keeps its old content, unlike GetOptionString, which clears
  // it.
  HRESULT GetOptionWide(const std::string& feature, WString& option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = Qvpf::Utf8ToWide(it->second);
    return S_OK;
  }
  // A missing feature gives E_FAIL with the value set to 0. Text that does not start with a number
  // also gives 0 but with S_OK, since atoi reports no error: "12" gives 12, "Letter" gives 0.
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    auto it = options.find(feature);
    value = 0;
    if (it == options.end()) return E_FAIL;
    value = std::atoi(it->second.c_str());
    return S_OK;
  }
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = options.find(feature);
    // Cleared only after the lookup, so the call still works when the caller passes one string as
    // both feature and option.
    option.clear();
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT GetOption(const char*, const char**) override { return E_NOTIMPL; }
  HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char*, const char**) override { return E_NOTIMPL; }
  HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT SetValue(const std::string&, const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetOptionWide(const std::string&, const WString&) override { return E_NOTIMPL; }
  HRESULT SetOptionInt(const std::string&, int32_t) override { return E_NOTIMPL; }
  // Adds the feature or overwrites its option, without checking that either name is known. The
  // integer, wide and pair setters store nothing.
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    options[feature] = option;
    return S_OK;
  }
  HRESULT SetOptionPair(const PRINT_FEATURE_OPTION&, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetOption(const char*, const char*, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, const char*, const char*) override { return E_NOTIMPL; }

  // The enumerating calls do not look at the options table and leave the caller's containers
  // untouched.
  HRESULT GetFeatureNames(std::vector<std::string>&) override { return E_NOTIMPL; }
  HRESULT GetFeatureNameList(std::list<std::string>&) override { return E_NOTIMPL; }
  HRESULT GetFeatureArray(const char***, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetOptionNames(const std::string&, std::vector<std::string>&, DWORD) override { return E_NOTIMPL; }
  HRESULT GetOptionNameList(const std::string&, std::list<std::string>&, DWORD) override { return E_NOTIMPL; }
  HRESULT GetOptionArray(const char*, const char***, DWORD*, DWORD) override { return E_NOTIMPL; }

  // A missing keyword leaves an empty value along with E_FAIL, so no text from an earlier call
  // survives.
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    auto it = globals.find(keyword);
    value.clear();
    if (it == globals.end()) return E_FAIL;
    value = it->second;
    return S_OK;
  }
  HRESULT GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetGlobalAttributeList(const char*, Qvpf::CDDAttribute*) override { return E_NOTIMPL; }
  HRESULT GetFeatureAttributeList(const std::string&, const std::string&, std::vector<std::string>&) override {
    return E_NOTIMPL;
  }
  HRESULT GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
  // Feature, option and keyword must all match one entry. The caller gets a copy of the list, and
  // on failure its vector is left unchanged.
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    auto it = attributeLists.find({feature, option, keyword});
    if (it == attributeLists.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  // The three names must not be null, as strings are built from them for the key. On success the
  // data points into the table's own string, so it stays valid only until that entry is changed or
  // removed; adding other entries does not disturb it. The size counts the terminating zero:
  // "Plain" gives 6.
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    auto it = attributeTexts.find({feature, option, attribute});
    // The output pointers are written only past this point, so a failed call leaves them
    // untouched.
    if (it == attributeTexts.end()) return E_FAIL;
    *type = 5;
    *data = reinterpret_cast<const BYTE*>(it->second.c_str());
    *size = static_cast<DWORD>(it->second.size() + 1);
    return S_OK;
  }

  int32_t GetFeaturePropertyKindString(const std::string&) override { return 0; }
  int32_t GetFeaturePropertyKind(const char*) override { return 0; }
  int32_t GetFeatureInputTypeString(const std::string&) override { return 0; }
  int32_t GetFeatureInputType(const char*) override { return 0; }
  // Gives -1 even for a feature and option present in the tables.
  int32_t GetOptionIndexString(const std::string&, const std::string&) override { return -1; }
  int32_t GetOptionIndex(const char*, const char*) override { return -1; }
  bool GetFeatureDisplayNameString(const std::string&, WString&) override { return false; }
  HRESULT GetFeatureDisplayName(const char*, const WCHAR**) override { return E_NOTIMPL; }
  bool GetOptionDisplayNameString(const std::string&, const std::string&, WString&) override { return false; }
  HRESULT GetOptionDisplayName(const char*, const char*, const WCHAR**) override { return E_NOTIMPL; }

  // Callers get no map, so code that uses one needs an override of this call.
  std::unique_ptr<Qvpf::SettingsMap> CreateSettingsMap() override { return nullptr; }
  void ApplySettingsMap(const Qvpf::SettingsMap&) override {}
  bool SaveSettings(HANDLE, Qvpf::SettingsOccasion) override { return false; }
  void LoadSettings(HANDLE, Qvpf::SettingsOccasion, bool) override {}
  void SetPrinterHandle(HANDLE handle) override { printer = handle; }
  HANDLE GetPrinterHandle() override { return printer; }
  Qvpf::CDeviceDescription_PlugIn* GetDeviceDescription() override { return description; }
  bool IsSettingsLoaded() override { return settingsLoaded; }

  HRESULT GetFontSubstitution(const WCHAR*, const WCHAR**) override { return E_NOTIMPL; }
  HRESULT SetFontSubstitution(const WCHAR*, const WCHAR*) override { return E_NOTIMPL; }
  DEVMODEW* GetPublicDevmode() override { return nullptr; }
  HRESULT GetDeviceFontNames(std::vector<std::string>&) override { return E_NOTIMPL; }
  HRESULT GetDeviceFontSubstitutes(const std::string&, std::vector<WString>&) override { return E_NOTIMPL; }
  HRESULT GetDeviceFontAttributeList(const std::string&, const std::string&, std::vector<std::string>&) override {
    return E_NOTIMPL;
  }
  HRESULT GetDeviceFontAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }

  Qvpf::SettingsOccasion GetSettingsOccasion() override { return Qvpf::SettingsOccasion{}; }
  // True from construction, whether or not Initialize has been called.
  bool IsInitializedForUI() override { return true; }
  bool IsDevmodeEmulationOn() override { return false; }
  Qvpf::CVsbInfo* GetVsbInfo() override { return nullptr; }
  bool IsCustomizedDriver() override { return false; }
};

}  // namespace prntest
