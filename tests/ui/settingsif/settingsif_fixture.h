// The fixtures of the settings-interface tests.
//
// DdmSampleTest: the PostScript sample printer over the host's PostScript
// core, with the four settings the sample gives identifiers ("PaperSize" 8,
// "Copies" 11, "wmText" 297 as text, "wmLogfont" 1857 as a font) written
// into its installed description, the default devmode, and a settings
// manager bound to that devmode with its settings loaded as a session loads
// them.
//
// DdmTextTest: small descriptions written as text, over the in-memory core.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/framework/manager/manager_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace ddmtest {

// Rewrites the top-level block of each named feature in the description
// files of `folder`: its own "*DdmMap:" and "*InputType:" entries (not
// those of its options) give way to the lines given.
inline void MapFeatures(const std::filesystem::path& folder,
                        const std::map<std::string, std::vector<std::string>>& lines) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".kwl" && ext != ".kwi") continue;
    std::ifstream in(entry.path());
    std::stringstream out;
    std::string line;
    const std::vector<std::string>* pending = nullptr;  // lines for the block that opens next
    bool inBlock = false;
    int depth = 0;
    bool changed = false;
    while (std::getline(in, line)) {
      const size_t start = line.find_first_not_of(" \t");
      const std::string text = start == std::string::npos ? "" : line.substr(start);
      if (depth == 0 && text.rfind("*Feature:", 0) == 0) {
        std::string name = text.substr(9);
        name.erase(0, name.find_first_not_of(' '));
        const auto it = lines.find(name);
        pending = it == lines.end() ? nullptr : &it->second;
      }
      if (text == "{") {
        ++depth;
        out << line << '\n';
        if (depth == 1 && pending != nullptr) {
          for (const std::string& added : *pending) out << "  " << added << '\n';
          inBlock = true;
          changed = true;
          pending = nullptr;
        }
        continue;
      }
      if (text == "}") {
        if (--depth == 0) inBlock = false;
      } else if (inBlock && depth == 1 && (text.rfind("*DdmMap:", 0) == 0 || text.rfind("*InputType:", 0) == 0)) {
        continue;
      }
      out << line << '\n';
    }
    in.close();
    if (changed) std::ofstream(entry.path(), std::ios::trunc) << out.str();
  }
}

class DdmSampleTest : public uitest::PluginObjectTest {
 protected:
  void SetUp() override {
    uitest::PluginObjectTest::SetUp();
    MapFeatures(qvplat::HostPath(qvplat::DriverFolder()),
                {{"PaperSize", {"*DdmMap: 8", "*InputType: PickOne"}},
                 {"Copies", {"*DdmMap: 11", "*InputType: Integer"}},
                 {"wmText", {"*DdmMap: 297", "*InputType: Text"}},
                 {"wmLogfont", {"*DdmMap: 1857", "*InputType: Logfont"}}});
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    manager_ = std::make_unique<Qvpf::CDeviceModelMgrDdm>();
    manager_->SetDeviceDescription(Description());
    manager_->SetCoreHelperPS(core_->HelperPS());
    manager_->SetPublicDevmode(Devmode());
    manager_->SetPrivateDevmode(Section(devmode_));
    manager_->SetPrinterHandle(Printer());
    ASSERT_EQ(manager_->Initialize(false), S_OK);
    manager_->LoadSettings(Printer(), 2, false);
  }
  void TearDown() override {
    manager_.reset();
    uitest::PluginObjectTest::TearDown();
  }

  DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
  DWORD DevmodeSize() const { return static_cast<DWORD>(devmode_.size()); }

  std::vector<BYTE> devmode_;
  std::unique_ptr<Qvpf::CDeviceModelMgrDdm> manager_;
};

// A settings manager that a test can give adapters of its own, registered
// after those of the factory.
class TestDdmManager : public Qvpf::CDeviceModelMgrDdm {
 public:
  using Qvpf::CDeviceModelMgrDdm::RegisterAdapter;
};

class DdmTextTest : public mgrtest::ManagerTest {
 protected:
  // A settings manager over the description `text`, initialised, with its
  // adapters made.
  std::unique_ptr<TestDdmManager> Make(const std::string& text) {
    descriptions_.push_back(Describe(text));
    auto manager = std::make_unique<TestDdmManager>();
    HandOver(*manager, descriptions_.back().get());
    EXPECT_EQ(manager->Initialize(false), S_OK);
    manager->LoadSettings(Printer(), 2, false);
    return manager;
  }
  // A "PDLKind" feature whose current option is `pdl`.
  static std::string PdlKind(const std::string& pdl) {
    return "*Feature: PDLKind\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n *DataType: BYTE\n"
           " *DefaultOption: " + pdl + "\n *Option: " + pdl + "\n {\n }\n}\n";
  }

  std::vector<std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin>> descriptions_;
};

}  // namespace ddmtest
