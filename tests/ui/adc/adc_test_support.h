// Fakes for automatic device configuration: a data manager whose features,
// options, attributes and strings a test lays down, which records every
// option set, and a device interface whose answers a test lays down, which
// counts how often each handle is closed.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/datamgr.h"
#include "ui/adc/adcinterface.h"

namespace adctest {

// Lookups answer from the maps below by exact key. A key that was not laid down gives E_FAIL or
// false and leaves the caller's output untouched, so a test sees the code's handling of missing
// data by leaving an entry out.
class FakeDataMgr : public Qvpf::CDataMgr {
 public:
  // The option in force for each feature. SetOptionString writes here too, so code under test
  // reads back what it has just set.
  std::map<std::string, std::string> current;
  std::map<std::string, std::vector<std::string>> options;
  // (feature, option, keyword) -> values
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> optionAttributes;
  // (feature, keyword) -> values
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
  // Keywords are stored as the code asks for them, with the leading star and the closing colon, as
  // in "*CapSupport_LOCAL_ADC:".
  std::map<std::string, std::string> globals;
  std::map<UINT, std::u16string> strings;
  // (feature, option) pairs that CollectConstrainedOptions reports as hidden.
  std::set<std::pair<std::string, std::string>> hidden;
  std::vector<Qvpf::ConstraintSolution> layoutSolutions;
  bool stringModule = true;
  HANDLE printer = nullptr;
  // Every SetOptionString call in order, repeats included, while current keeps only the latest
  // option.
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::pair<std::string, std::u16string>> wideSets;

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = current.find(feature);
    if (it == current.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    sets.emplace_back(feature, option);
    current[feature] = option;
    return S_OK;
  }
  HRESULT SetOptionWide(const std::string& feature, const std::u16string& option) override {
    // Wide values are only recorded: current and sets do not change, so neither GetOptionString
    // nor Set sees them.
    wideSets.emplace_back(feature, option);
    return S_OK;
  }
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    names = it->second;
    return S_OK;
  }
  HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    names.assign(it->second.begin(), it->second.end());
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    auto it = optionAttributes.find({feature, option, keyword});
    if (it == optionAttributes.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = featureAttributes.find({feature, keyword});
    if (it == featureAttributes.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    auto it = globals.find(keyword);
    if (it == globals.end()) return E_FAIL;
    value = it->second;
    return S_OK;
  }
  // Read at each call, so a test can switch printers under a control that already exists.
  HANDLE GetPrinterHandle() override { return printer; }
  Qvpf::IDeviceModelMgr* GetDeviceModelMgr() override { return nullptr; }
  bool QueryResourceOption(const std::string& kind, std::u16string& name) override {
    // Clearing stringModule plays a model without a string module; other kinds of resource are
    // refused in either case.
    if (!stringModule || kind != "String") return false;
    name = u"QVC4510R.DLL";
    return true;
  }
  bool LoadResourceString(const std::u16string&, UINT id, std::u16string& text) override {
    // The module's name is ignored, so both ways of loading a text draw on the same strings.
    return LoadDescriptionString(id, text);
  }
  bool LoadDescriptionString(UINT id, std::u16string& text) override {
    auto it = strings.find(id);
    if (it == strings.end()) return false;
    text = it->second;
    return true;
  }
  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& info) override {
    // Reports just the hidden options of the feature asked about. The call succeeds even when
    // there are none, so an empty result is not an error.
    for (const auto& [f, o] : hidden)
      if (f == feature) info.AddOption(o, Qvpf::kCstHide, "");
    return true;
  }
  bool ResolveChangeWithLayoutRules(const void*, int32_t, const std::string& feature, const std::string& option,
                                    Qvpf::CFinalSolutionsInfo& solutions) override {
    // Records the request, then offers the same layoutSolutions whatever feature and option were
    // asked for. They are handed to the caller and not applied to current.
    resolved.emplace_back(feature, option);
    for (const auto& s : layoutSolutions) solutions.AddSolution(s.feature, s.option);
    return true;
  }
  std::vector<std::pair<std::string, std::string>> resolved;

  // The option last set for a feature, or "-" when none was.
  std::string Set(const std::string& feature) const {
    // Walks from the newest entry back: after A=1 and then A=2, the answer for A is "2".
    for (auto it = sets.rbegin(); it != sets.rend(); ++it)
      if (it->first == feature) return it->second;
    return "-";
  }
};

// One tray as FakeInterface reports it. The result is returned after the record has been filled,
// so a failing tray still leaves its data with the caller.
struct FakeTray {
  int32_t width = 0;
  int32_t length = 0;
  std::string type;
  std::string color;
  DWORD result = Qvpf::kAdcSuccess;
};

// Scripted answers for each query by name, with a record of what was asked. A name without a value
// fails before results is consulted; a name in results still gets its value written, then returns
// that code.
class FakeInterface : public Qvpf::CADCInterface {
 public:
  std::map<std::string, WORD> booleans;
  std::map<std::string, int32_t> integers;
  std::map<std::string, std::string> texts;
  std::map<std::string, DWORD> results;  // an answer other than success for a name
  std::vector<FakeTray> trays;
  DWORD trayCountResult = Qvpf::kAdcSuccess;
  DWORD selectResult = Qvpf::kAdcSuccess;
  bool libraryAccepted = true;
  bool openGivesHandle = true;
  std::map<void*, int> closes;
  std::vector<std::pair<std::string, std::string>> attributes;  // name, value as text
  // Names of the boolean and integer queries in order; text queries are not recorded here.
  std::vector<std::string> asked;

  bool SetLibrary(const std::string& path) override {
    // The path is kept even when the library is then refused, so a test can check what was asked
    // for.
    library = path;
    return libraryAccepted;
  }
  void* OpenDevice(const std::string&, const std::string&, DWORD) override {
    // The handle is the address of this object's own member: distinct for each fake, and valid
    // only as long as the fake exists.
    return openGivesHandle ? &handle : nullptr;
  }
  DWORD CloseDevice(void* device) override {
    // Counted per handle, so a device closed twice shows as 2 and one left open has no entry.
    ++closes[device];
    return 0;
  }
  DWORD SelectDevice(void*, HWND, const std::string&, const std::string&, const std::string&) override {
    return selectResult;
  }
  DWORD SetAttribute(void*, const std::string& name, const void* value) override {
    // These two names arrive as the address of a WORD, everything else as a terminated text.
    // Another numeric attribute has to be added to this condition, or its bytes would be read as
    // characters.
    if (name == "_QVZADC_LangId" || name == "_QVZADC_Mode")
      attributes.emplace_back(name, std::to_string(*static_cast<const WORD*>(value)));
    else
      attributes.emplace_back(name, static_cast<const char*>(value));
    return Result(name);
  }
  DWORD GetValueBoolean(void*, const std::string& name, WORD, WORD* value) override {
    asked.push_back(name);
    auto it = booleans.find(name);
    if (it == booleans.end()) return Qvpf::kAdcFailure;
    *value = it->second;
    return Result(name);
  }
  DWORD GetValueInteger(void*, const std::string& name, WORD, int32_t* value) override {
    asked.push_back(name);
    auto it = integers.find(name);
    if (it == integers.end()) return Qvpf::kAdcFailure;
    *value = it->second;
    return Result(name);
  }
  DWORD GetValueUInteger(void*, const std::string&, WORD, DWORD*) override { return Qvpf::kAdcFailure; }
  DWORD GetValueString(void*, const std::string& name, WORD, char* buffer, DWORD size) override {
    auto it = texts.find(name);
    if (it == texts.end()) return Qvpf::kAdcFailure;
    // Cuts like a real device text: 300 characters into 32 bytes leave 31 and the terminator. The
    // size must be at least 1, since one byte is set aside.
    const size_t length = std::min<size_t>(it->second.size(), size - 1);
    std::memcpy(buffer, it->second.data(), length);
    buffer[length] = '\0';
    return Result(name);
  }
  DWORD GetNumberOfInputTrayInfo(void*, DWORD* count) override {
    *count = static_cast<DWORD>(trays.size());
    // The count is written even when the result is set to a failure, so code that ignores the
    // result would go on with a plausible number.
    return trayCountResult;
  }
  DWORD GetInputTrayInfo(void*, WORD index, Qvpf::TrayInfoRecord* record) override {
    // Recorded before the range check, so a request beyond the last tray is seen too.
    trayIndexes.push_back(index);
    if (index >= trays.size()) return Qvpf::kAdcFailure;
    const FakeTray& tray = trays[index];
    // Clearing the record first supplies the terminators: strncpy copies at most one byte less
    // than each field and adds none when the text is longer.
    std::memset(record, 0, sizeof(*record));
    record->width = tray.width;
    record->length = tray.length;
    std::strncpy(record->mediaType, tray.type.c_str(), sizeof(record->mediaType) - 1);
    std::strncpy(record->mediaColor, tray.color.c_str(), sizeof(record->mediaColor) - 1);
    return tray.result;
  }

  // Only its address matters, as the device handle; the value is not used.
  int handle = 0;
  std::string library;
  std::vector<WORD> trayIndexes;

 private:
  DWORD Result(const std::string& name) const {
    auto it = results.find(name);
    return it == results.end() ? Qvpf::kAdcSuccess : it->second;
  }
};

}  // namespace adctest
