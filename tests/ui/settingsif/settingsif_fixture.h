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
//
// DdmSessionTest: the settings escape session over the sample printer, the
// application's records sent to it as the document events hand them on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
#include "ui/settingsif/ddmsession.h"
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

inline constexpr int32_t kPreset = 0x5A5A5A5A;
// External identifiers of the sample's mapped features.
inline constexpr uint16_t kPaper = 8, kCopies = 11, kWatermarkText = 297, kWatermarkFont = 551;

struct Reply {
  bool handled = false;
  int32_t result = 0;
  uint32_t size = 0;
  std::vector<BYTE> data;
};

inline std::vector<BYTE> Record(uint16_t requestClass, uint16_t command, int32_t flags, uint32_t size,
                         const std::vector<BYTE>& data) {
  std::vector<BYTE> record(Qvpf::kDdmRecordDataOffset + data.size());
  const Qvpf::SettingsEscapeRecord header{kPreset, requestClass, command, flags, size};
  std::memcpy(record.data(), &header, sizeof(header));
  if (!data.empty()) std::memcpy(record.data() + sizeof(header), data.data(), data.size());
  return record;
}

// A write block, entries and values in the order added.
class BlockWriter {
 public:
  BlockWriter& Int(uint16_t id, int32_t value, uint32_t size = 4) {
    std::vector<BYTE> bytes(size, 0);
    std::memcpy(bytes.data(), &value, std::min<size_t>(size, 4));
    return Raw(id, Qvpf::kDdmEntryInteger, bytes);
  }
  BlockWriter& Text(uint16_t id, const std::string& text, uint32_t size) {
    std::vector<BYTE> bytes(size, 0);
    if (!text.empty() && size > 0) std::memcpy(bytes.data(), text.data(), std::min<size_t>(size, text.size()));
    return Raw(id, Qvpf::kDdmEntryText, bytes);
  }
  BlockWriter& Font(uint16_t id, const char* face, LONG height, uint32_t size = 60) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = 700;
    std::strncpy(font.lfFaceName, face, sizeof(font.lfFaceName) - 1);
    std::vector<BYTE> bytes(size, 0);
    std::memcpy(bytes.data(), &font, std::min<size_t>(size, sizeof(font)));
    return Raw(id, Qvpf::kDdmEntryFont, bytes);
  }
  BlockWriter& Raw(uint16_t id, uint16_t type, const std::vector<BYTE>& value) {
    entries_.push_back({id, type, static_cast<uint32_t>(value.size()), static_cast<uint32_t>(values_.size())});
    values_.insert(values_.end(), value.begin(), value.end());
    return *this;
  }
  // The last entry's offset moved by `delta`.
  BlockWriter& Shift(int32_t delta) {
    entries_.back().offset += delta;
    return *this;
  }
  std::vector<BYTE> Bytes() const {
    std::vector<BYTE> block(8 + 12 * entries_.size());
    const Qvpf::FeatureValueBlock header{static_cast<uint16_t>(entries_.size()), 0,
                                         static_cast<uint32_t>(values_.size())};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + 8, entries_.data(), 12 * entries_.size());
    block.insert(block.end(), values_.begin(), values_.end());
    return block;
  }

 private:
  std::vector<Qvpf::FeatureValueEntry> entries_;
  std::vector<BYTE> values_;
};

// One read value, by external identifier.
struct ReadValue {
  uint16_t type = 0;
  uint32_t size = 0;
  int32_t number = 0;
  std::string text;
};

class DdmSessionTest : public uitest::PluginObjectTest {
 protected:
  void SetUp() override {
    uitest::PluginObjectTest::SetUp();
    BeforeStart();
    Start(unidrv_);
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    Store(8, &devmode_);
  }
  void TearDown() override {
    session_.reset();
    uitest::PluginObjectTest::TearDown();
  }
  // What a test changes in the installed printer before the plug-in starts.
  virtual void BeforeStart() {}

  // The printer's devmode of a level (8 the printer's, 9 the user's); null
  // removes it.
  void Store(DWORD level, std::vector<BYTE>* devmode) {
    PRINTER_INFO_8W info{devmode == nullptr ? nullptr : reinterpret_cast<DEVMODEW*>(devmode->data())};
    ASSERT_TRUE(SetPrinterW(Printer(), level, reinterpret_cast<LPBYTE>(&info), 0));
  }
  std::vector<BYTE> Stored(DWORD level) {
    DWORD needed = 0;
    GetPrinterW(Printer(), level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(Printer(), level, buffer.data(), needed, &needed)) return {};
    const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (dm == nullptr) return {};
    const auto* at = reinterpret_cast<const BYTE*>(dm);
    return std::vector<BYTE>(at, at + dm->dmSize + dm->dmDriverExtra);
  }

  void OpenSession(bool global = false, HANDLE printer = nullptr) {
    std::vector<BYTE> open = Record(0, 1000, global ? 1 : 0, 0, {});
    session_ = Qvpf::CDdmSession::Open(printer != nullptr ? printer : Printer(), core_->Helper(), 0x1200,
                                 static_cast<ULONG>(open.size()), open.data());
    ASSERT_NE(session_, nullptr);
  }
  // The record as sent, `inputSize` bytes of it given to the session (all
  // by default).
  Reply Send(std::vector<BYTE>& record, ULONG inputSize = 0) {
    Reply reply;
    reply.handled = session_->Dispatch(core_->Helper(), 0x1200, inputSize != 0 ? inputSize : record.size(),
                                       record.data(), !unidrv_);
    std::memcpy(&reply.result, record.data(), 4);
    std::memcpy(&reply.size, record.data() + 12, 4);
    reply.data.assign(record.begin() + Qvpf::kDdmRecordDataOffset, record.end());
    return reply;
  }
  Reply Send(uint16_t requestClass, uint16_t command, int32_t flags = 0, uint32_t size = 0,
             const std::vector<BYTE>& data = {}) {
    std::vector<BYTE> record = Record(requestClass, command, flags, size, data);
    return Send(record);
  }
  int32_t Begin() { return Send(0, 1001).result; }
  std::vector<BYTE> Block() {
    const Reply size = Send(1, 1);
    EXPECT_EQ(size.result, 1);
    const Reply read = Send(2, 1, 0, size.size, std::vector<BYTE>(size.size, 0));
    EXPECT_EQ(read.result, 1);
    return read.data;
  }
  std::map<uint16_t, ReadValue> Read() {
    const std::vector<BYTE> block = Block();
    std::map<uint16_t, ReadValue> values;
    if (block.size() < 8) return values;
    uint16_t count = 0;
    std::memcpy(&count, block.data(), 2);
    const size_t area = 8 + 12 * size_t{count};
    for (size_t i = 0; i < count; ++i) {
      Qvpf::FeatureValueEntry entry{};
      std::memcpy(&entry, block.data() + 8 + 12 * i, 12);
      EXPECT_LE(area + entry.offset + entry.size, block.size());
      ReadValue value{entry.type, entry.size, 0, {}};
      const BYTE* at = block.data() + area + entry.offset;
      if (entry.type == 1) std::memcpy(&value.number, at, 4);
      if (entry.type == 2) value.text.assign(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), entry.size));
      if (entry.type == 3) {
        LOGFONTA font{};
        std::memcpy(&font, at, sizeof(font));
        value.text.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)));
      }
      values[entry.id] = value;
    }
    return values;
  }
  int32_t Write(const BlockWriter& writer) {
    const std::vector<BYTE> block = writer.Bytes();
    return Send(3, 1, 0, static_cast<uint32_t>(block.size()), block).result;
  }
  std::vector<BYTE> Devmode() {
    const uint32_t size = Send(1, 2).size;
    return Send(2, 2, 0, size, std::vector<BYTE>(size, 0)).data;
  }
  std::string Option(const std::vector<BYTE>& devmode, const char* feature) {
    std::vector<BYTE> copy = devmode;
    const char* option = nullptr;
    if (FAILED(session_->DeviceModel()->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(copy.data()),
                                                             static_cast<DWORD>(copy.size()), feature, &option)) ||
        option == nullptr)
      return "?";
    return option;
  }

  // A list of strings (requests 1/N then 2/N), or {"<RESULT>"} when a step
  // fails; `size` the size the query reported.
  std::vector<std::string> List(uint16_t command, uint32_t* size = nullptr) {
    const Reply sized = Send(1, command);
    if (size != nullptr) *size = sized.size;
    if (sized.result != 1) return {"<" + std::to_string(sized.result) + ">"};
    const Reply read = Send(2, command, 0, sized.size, std::vector<BYTE>(sized.size, 0xEE));
    if (read.result != 1) return {"<" + std::to_string(read.result) + ">"};
    std::vector<std::string> items;
    const char* at = reinterpret_cast<const char*>(read.data.data());
    const char* end = at + read.data.size();
    while (at < end && *at != '\0') {
      items.emplace_back(at, strnlen(at, static_cast<size_t>(end - at)));
      at += items.back().size() + 1;
    }
    // The list ends with its closing NUL, the last byte of the size.
    EXPECT_EQ(static_cast<size_t>(at + 1 - reinterpret_cast<const char*>(read.data.data())), read.data.size());
    return items;
  }
  // A write of one name or code (3/6, 3/10) with its NUL.
  int32_t Named(uint16_t command, int32_t flags, const std::string& name) {
    std::vector<BYTE> data(name.begin(), name.end());
    data.push_back(0);
    return Send(3, command, flags, static_cast<uint32_t>(data.size()), data).result;
  }

  bool unidrv_ = false;
  std::vector<BYTE> devmode_;
  std::unique_ptr<Qvpf::CDdmSession> session_;
};

}  // namespace ddmtest
