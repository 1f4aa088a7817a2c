// The fixture of the manager's tests: the sample printer with its
// description, a public DEVMODE and the in-memory core helper; small
// descriptions written as text; a manager that lets a test put feature
// objects of its own into the map.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwltree.h"
#include "framework/feature/feature.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "tests/framework/manager/fake_core_helper.h"
#include "tests/support/sample_printer.h"

namespace mgrtest {

// A manager whose feature map a test can fill directly.
class TestManager : public Qvpf::CDeviceModelMgr {
 public:
  using Qvpf::CDeviceModelMgr::InsertFeature;
};

// A feature object answering from a table: attribute name -> (type,
// bytes), and the same per option. Counts its option changes.
class TableFeature : public Qvpf::CFeature {
 public:
  struct Answer {
    DWORD type;
    std::vector<BYTE> bytes;
  };
  static Answer Text(const std::string& text) {
    Answer a{Qvpf::kAttributeAscii, std::vector<BYTE>(text.begin(), text.end())};
    a.bytes.push_back(0);
    return a;
  }
  static Answer Wide(const WString& text) {
    Answer a{Qvpf::kAttributeUnicode, {}};
    for (WCHAR c : text) {
      a.bytes.push_back(static_cast<BYTE>(c & 0xFF));
      a.bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    a.bytes.push_back(0);
    a.bytes.push_back(0);
    return a;
  }

  TableFeature(const char* name, Qvpf::IDeviceModelMgr* manager)
      : Qvpf::CFeature(nullptr, name, Qvpf::kModelPlugIn, manager, 0) {}

  std::map<std::string, Answer> attributes;
  std::map<std::string, std::map<std::string, Answer>> optionAttributes;
  std::vector<const char*> options;
  std::string current;
  int sets = 0;

  HRESULT GetAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override {
    auto it = attributes.find(attribute);
    if (it == attributes.end()) return E_FAIL;
    *type = it->second.type;
    *data = it->second.bytes.data();
    *size = static_cast<DWORD>(it->second.bytes.size());
    return S_OK;
  }
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override {
    auto o = optionAttributes.find(option);
    if (o == optionAttributes.end()) return E_FAIL;
    auto it = o->second.find(attribute);
    if (it == o->second.end()) return E_FAIL;
    *type = it->second.type;
    *data = it->second.bytes.data();
    *size = static_cast<DWORD>(it->second.bytes.size());
    return S_OK;
  }
  HRESULT GetOptionList(const char*** list, DWORD* count, DWORD) override {
    *list = options.data();
    *count = static_cast<DWORD>(options.size());
    return S_OK;
  }
  HRESULT GetOption(const char** option) override {
    *option = current.c_str();
    return S_OK;
  }
  HRESULT SetOption(const char* option, DWORD*) override {
    ++sets;
    current = option;
    return S_OK;
  }
};

class ManagerTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    publicDevmode_ = NewDevmode();
    CreateDirectoryW(WSTR("C:\\mgrtest"), nullptr);
  }
  void TearDown() override {
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  static std::vector<BYTE> NewDevmode() {
    std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
    return devmode;
  }
  DEVMODEW* PublicDevmode() { return reinterpret_cast<DEVMODEW*>(publicDevmode_.data()); }

  // Hands the sample printer, its description and the public DEVMODE to the
  // manager, with the in-memory core as the PostScript core.
  void HandOver(Qvpf::CDeviceModelMgr& manager, Qvpf::CDeviceDescription_PlugIn* description = nullptr) {
    manager.SetPrinterHandle(Printer());
    manager.SetDeviceDescription(description ? description : Description());
    manager.SetPublicDevmode(PublicDevmode());
    manager.SetCoreHelperPS(&core_);
  }

  // A description compiled from `text`.
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> Describe(const std::string& text) {
    const WString path = WSTR("C:\\mgrtest\\d") + Qvpf::Utf8ToWide(std::to_string(++files_)) + WSTR(".kwl");
    Qvpf::CQvFile file;
    EXPECT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
    file.Write(text.data(), static_cast<DWORD>(text.size()));
    file.Close();
    Qvpf::CKwlTree tree(path);
    return std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(Qvpf::CompiledDescription::Compile(tree));
  }

  static std::vector<std::string> FeatureArray(Qvpf::CDeviceModelMgr& manager) {
    std::vector<std::string> names;
    manager.GetFeatureNames(names);
    return names;
  }
  static std::string Option(Qvpf::CDeviceModelMgr& manager, const char* feature) {
    const char* option = nullptr;
    if (manager.GetOption(feature, &option) != S_OK || option == nullptr) return "<fails>";
    return option;
  }

  prntest::FakeCoreHelper core_{prntest::FakeCoreHelper::SampleFeatures()};
  std::vector<BYTE> publicDevmode_;

 private:
  int files_ = 0;
};

}  // namespace mgrtest
