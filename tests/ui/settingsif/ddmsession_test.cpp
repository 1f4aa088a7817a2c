// The settings escape session over the sample printer and the host's
// PostScript core: the application's record as outside input, begin,
// settings by identifier, the whole devmode, the document-properties file
// and commit.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/ui/ui_test_support.h"
#include "ui/settingsif/ddmsession.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace uitest {
namespace {

using Qvpf::CDdmSession;
using Qvpf::FeatureValueEntry;

constexpr int32_t kPreset = 0x5A5A5A5A;
// External identifiers of the sample's mapped features.
constexpr uint16_t kPaper = 8, kCopies = 11, kWatermarkText = 297, kWatermarkFont = 551;

struct Reply {
  bool handled = false;
  int32_t result = 0;
  uint32_t size = 0;
  std::vector<BYTE> data;
};

std::vector<BYTE> Record(uint16_t requestClass, uint16_t command, int32_t flags, uint32_t size,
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
  std::vector<FeatureValueEntry> entries_;
  std::vector<BYTE> values_;
};

// One read value, by external identifier.
struct ReadValue {
  uint16_t type = 0;
  uint32_t size = 0;
  int32_t number = 0;
  std::string text;
};

class DdmSessionTest : public PluginObjectTest {
 protected:
  void SetUp() override {
    PluginObjectTest::SetUp();
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    Store(8, &devmode_);
  }
  void TearDown() override {
    session_.reset();
    PluginObjectTest::TearDown();
  }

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
    session_ = CDdmSession::Open(printer != nullptr ? printer : Printer(), core_->Helper(), 0x1200,
                                 static_cast<ULONG>(open.size()), open.data());
    ASSERT_NE(session_, nullptr);
  }
  // The record as sent, `inputSize` bytes of it given to the session (all
  // by default).
  Reply Send(std::vector<BYTE>& record, ULONG inputSize = 0) {
    Reply reply;
    reply.handled = session_->Dispatch(core_->Helper(), 0x1200, inputSize != 0 ? inputSize : record.size(),
                                       record.data(), true);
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
      FeatureValueEntry entry{};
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

  std::vector<BYTE> devmode_;
  std::unique_ptr<CDdmSession> session_;
};

TEST_F(DdmSessionTest, OnlyTheSessionsOwnRequestsAreHandled) {
  auto open = [&](int escape, std::vector<BYTE> record, ULONG size) {
    return CDdmSession::Open(Printer(), core_->Helper(), escape, size, record.data());
  };
  std::vector<BYTE> record = Record(0, 1000, 1, 0, {});
  EXPECT_EQ(open(0x1200, record, 15), nullptr);
  EXPECT_EQ(open(0x1201, record, 16), nullptr);
  EXPECT_EQ(open(0x1200, Record(0, 1001, 0, 0, {}), 16), nullptr);
  session_ = CDdmSession::Open(Printer(), core_->Helper(), 0x1200, 16, record.data());
  ASSERT_NE(session_, nullptr);
  EXPECT_TRUE(session_->PrinterWide());
  EXPECT_EQ(record[0], 1);

  // Not handled: the record keeps what the application put there.
  std::vector<BYTE> again = Record(0, 1000, 0, 0, {});
  EXPECT_FALSE(Send(again).handled);
  std::vector<BYTE> shortBegin = Record(0, 1001, 0, 0, {});
  EXPECT_FALSE(Send(shortBegin, 15).handled);
  EXPECT_FALSE(session_->Dispatch(core_->Helper(), 0x1300, 16, shortBegin.data(), true));
  // The lists (and anything unknown) wait for their own work.
  const std::vector<std::pair<uint16_t, uint16_t>> unhandled = {
      {1, 3}, {1, 4}, {1, 5}, {1, 9}, {2, 3}, {2, 4}, {2, 5}, {2, 9}, {2, 11}, {3, 3},
      {3, 4}, {3, 6}, {3, 10}, {3, 11}, {0, 999}, {4, 1}, {1, 6}, {2, 10}};
  for (const auto& [requestClass, command] : unhandled) {
    const Reply reply = Send(requestClass, command, 7, 0, {});
    EXPECT_FALSE(reply.handled) << requestClass << "/" << command;
    EXPECT_EQ(reply.result, kPreset) << requestClass << "/" << command;
  }
}

TEST_F(DdmSessionTest, BeforeBeginOnlyTheDevmodeRowsWithoutTheModelAnswer) {
  OpenSession();
  Reply size = Send(1, 2);
  EXPECT_TRUE(size.handled);
  EXPECT_EQ(size.result, 1);
  EXPECT_EQ(size.size, 0u);
  EXPECT_EQ(Send(2, 2, 0, 0).result, 1);
  // What needs the device model is refused until begin made it.
  for (const auto& [requestClass, command, flags] : std::vector<std::array<int, 3>>{
           {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {2, 2, 1}, {2, 2, 2}, {3, 2, 0}, {3, 2, 1}})
    EXPECT_EQ(Send(static_cast<uint16_t>(requestClass), static_cast<uint16_t>(command), flags, 0).result, -10)
        << requestClass << "/" << command << " flags " << flags;
  // Commit without a devmode copy writes nothing.
  EXPECT_EQ(Send(0, 1002, 1).result, -10);
}

TEST_F(DdmSessionTest, BeginTakesOnlyASoundStoredDevmodeAndHappensOnce) {
  Store(8, nullptr);
  OpenSession(true);
  EXPECT_EQ(Begin(), -10);
  // Size fields that add up to less than a DEVMODE, and a devmode without
  // the plug-in's section, are refused like a missing one.
  std::vector<BYTE> tiny(devmode_.begin(), devmode_.begin() + 76);
  reinterpret_cast<DEVMODEW*>(tiny.data())->dmSize = 76;
  reinterpret_cast<DEVMODEW*>(tiny.data())->dmDriverExtra = 0;
  Store(8, &tiny);
  EXPECT_EQ(Begin(), -10);
  std::vector<BYTE> unsigned_ = devmode_;
  Section(unsigned_)[4] ^= 0xFF;
  Store(8, &unsigned_);
  EXPECT_EQ(Begin(), -10);
  EXPECT_EQ(Send(1, 2).size, 0u);
  EXPECT_EQ(session_->DeviceModel(), nullptr);

  Store(8, &devmode_);
  EXPECT_EQ(Begin(), 1);
  EXPECT_EQ(Send(1, 2).size, devmode_.size());
  ASSERT_NE(session_->DeviceModel(), nullptr);
  EXPECT_EQ(Begin(), -10);
}

TEST_F(DdmSessionTest, ReadBlockListsTheMappedFeaturesAndNeedsItsExactSize) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  std::map<uint16_t, ReadValue> values = Read();
  for (const uint16_t id : {kPaper, kCopies, kWatermarkText, kWatermarkFont}) ASSERT_EQ(values.count(id), 1u) << id;
  EXPECT_EQ(values[kPaper].type, 1);
  EXPECT_EQ(values[kCopies].type, 1);
  EXPECT_EQ(values[kCopies].number, 1);
  EXPECT_EQ(values[kWatermarkText].type, 2);
  EXPECT_EQ(values[kWatermarkText].size, 65u);
  EXPECT_EQ(values[kWatermarkFont].type, 3);
  EXPECT_EQ(values[kWatermarkFont].size, 60u);

  const uint32_t size = Send(1, 1).size;
  for (const uint32_t wrong : {size - 1, size + 1}) {
    const Reply reply = Send(2, 1, 0, wrong, std::vector<BYTE>(wrong, 0xEE));
    EXPECT_EQ(reply.result, -10) << wrong;
    EXPECT_EQ(reply.data, std::vector<BYTE>(wrong, 0xEE)) << wrong;
  }
}

TEST_F(DdmSessionTest, WriteBlockAppliesEveryEntryOrNone) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 4).Text(kWatermarkText, "Draft", 65).Font(kWatermarkFont, "Arial", -30)),
            1);
  std::map<uint16_t, ReadValue> values = Read();
  EXPECT_EQ(values[kCopies].number, 4);
  EXPECT_EQ(values[kWatermarkText].text, "Draft");
  EXPECT_EQ(values[kWatermarkFont].text, "Arial");
  // An identifier without a pair or an adapter changes nothing, the rest
  // still applies; an integer's size beyond 4 is not read.
  EXPECT_EQ(Write(BlockWriter().Int(448, 3).Int(kCopies, 6, 8)), 1);
  EXPECT_EQ(Read()[kCopies].number, 6);

  // Refused whole, the good first entry included.
  struct Case {
    const char* what;
    BlockWriter block;
    int32_t sizeDelta;
  };
  const std::vector<Case> refused = {
      {"size beyond the block", BlockWriter().Int(kCopies, 9), 1},
      {"size short of the block", BlockWriter().Int(kCopies, 9), -1},
      {"value past the area", BlockWriter().Int(kCopies, 9).Int(kPaper, 1).Shift(1), 0},
      {"integer of 3 bytes", BlockWriter().Int(kCopies, 9).Int(kPaper, 1, 3), 0},
      {"font of 59 bytes", BlockWriter().Int(kCopies, 9).Font(kWatermarkFont, "Arial", -10, 59), 0},
      {"text without its NUL", BlockWriter().Int(kCopies, 9).Text(kWatermarkText, "Full", 4), 0},
      {"empty text field", BlockWriter().Int(kCopies, 9).Text(kWatermarkText, "", 0), 0},
  };
  for (const Case& c : refused) {
    std::vector<BYTE> block = c.block.Bytes();
    block.resize(block.size() + 4, 0);
    const uint32_t size = static_cast<uint32_t>(block.size() - 4 + c.sizeDelta);
    EXPECT_EQ(Send(3, 1, 0, size, block).result, -10) << c.what;
    EXPECT_EQ(Read()[kCopies].number, 6) << c.what;
  }
  EXPECT_EQ(Send(3, 1, 0, 7, std::vector<BYTE>(7, 0)).result, -10);
}

TEST_F(DdmSessionTest, SizeBeyondTheInputIsRefusedWithoutTouchingWhatFollows) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  const uint32_t devmodeSize = Send(1, 2).size;
  // The record claims the whole devmode but carries 16 bytes of it; the
  // bytes behind the input belong to someone else.
  std::vector<BYTE> record = Record(2, 2, 0, devmodeSize, std::vector<BYTE>(devmodeSize, 0xCD));
  const Reply reply = Send(record, 32);
  EXPECT_EQ(reply.result, -10);
  EXPECT_EQ(reply.data, std::vector<BYTE>(devmodeSize, 0xCD));
  const std::vector<BYTE> block = BlockWriter().Int(kCopies, 7).Bytes();
  std::vector<BYTE> write = Record(3, 1, 0, static_cast<uint32_t>(block.size()), block);
  EXPECT_EQ(Send(write, static_cast<ULONG>(write.size() - 1)).result, -10);
  EXPECT_EQ(Read()[kCopies].number, 1);
}

TEST_F(DdmSessionTest, DevmodeReadAndWriteKeepToTheCopysSize) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  const uint32_t size = Send(1, 2).size;
  const std::vector<BYTE> copy = Devmode();
  ASSERT_EQ(copy.size(), size);
  EXPECT_EQ(Send(2, 2, 0, size - 1, std::vector<BYTE>(size - 1, 0)).result, -5);
  // A larger buffer gets the devmode's bytes only.
  Reply larger = Send(2, 2, 0, size + 8, std::vector<BYTE>(size + 8, 0xAB));
  EXPECT_EQ(larger.result, 1);
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), larger.data.begin()));
  EXPECT_EQ(std::vector<BYTE>(larger.data.end() - 8, larger.data.end()), std::vector<BYTE>(8, 0xAB));

  EXPECT_EQ(Send(3, 2, 0, size - 1, std::vector<BYTE>(copy.begin(), copy.end() - 1)).result, -8);
  // A devmode whose own sizes disagree with the copy's, or whose section is
  // gone, leaves the copy as it was.
  std::vector<BYTE> shrunk = copy;
  reinterpret_cast<DEVMODEW*>(shrunk.data())->dmDriverExtra -= 4;
  reinterpret_cast<DEVMODEW*>(shrunk.data())->dmCopies = 9;
  EXPECT_EQ(Send(3, 2, 0, size, shrunk).result, -10);
  std::vector<BYTE> unsigned_ = copy;
  Section(unsigned_)[4] ^= 0xFF;
  EXPECT_EQ(Send(3, 2, 0, size, unsigned_).result, -10);
  EXPECT_EQ(Devmode(), copy);
  EXPECT_EQ(Read()[kCopies].number, 1);

  std::vector<BYTE> changed = copy;
  reinterpret_cast<DEVMODEW*>(changed.data())->dmCopies = 3;
  EXPECT_EQ(Send(3, 2, 0, size, changed).result, 1);
  EXPECT_EQ(Read()[kCopies].number, 3);
}

TEST_F(DdmSessionTest, DocumentPropertiesFileLivesWithTheSession) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  const uint32_t size = Send(1, 2).size;
  const Reply first = Send(2, 2, 2, size, std::vector<BYTE>(size, 0));
  ASSERT_EQ(first.result, 1);
  const std::u16string file = session_->DocPropTempFile();
  ASSERT_FALSE(file.empty());
  const std::filesystem::path host = qvplat::HostPath(file);
  EXPECT_TRUE(std::filesystem::exists(host));
  EXPECT_EQ(host.filename().string().substr(0, 3), "ddm");
  EXPECT_GT(std::filesystem::file_size(host), 0u);
  // The application's devmode names the file; the session's copy does not.
  EXPECT_EQ(Option(first.data, "DocPropFileName"), qvplat::ToUtf8(file));
  EXPECT_EQ(Option(Devmode(), "DocPropFileName"), "");
  ASSERT_EQ(Send(2, 2, 2, size, std::vector<BYTE>(size, 0)).result, 1);
  EXPECT_EQ(session_->DocPropTempFile(), file);
  // Handed back with bit 0, the file's settings are read again.
  EXPECT_EQ(Send(3, 2, 1, size, first.data).result, 1);
  EXPECT_EQ(Option(Devmode(), "DocPropFileName"), qvplat::ToUtf8(file));

  session_.reset();
  EXPECT_FALSE(std::filesystem::exists(host));
}

TEST_F(DdmSessionTest, PerUserCommitStoresTheUsersDevmodeWithTheContextsOwnHandle) {
  // The device context's own handle may not write the printer's device
  // settings; the user's devmode and settings are stored all the same.
  OpenSession(false, Open(PRINTER_ACCESS_USE));
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 5)), 1);
  EXPECT_EQ(Send(0, 1002).result, 1);
  std::vector<BYTE> user = Stored(9);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(user.data())->dmCopies, 5);
  EXPECT_EQ(Option(user, "PrinterPreference"), "True");
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(Stored(8).data())->dmCopies, 1);
  // Repeated through a handle with full access, everything is stored.
  EXPECT_EQ(Send(0, 1002, 1).result, 1);
  session_.reset();
  OpenSession(false, Printer());
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(Read()[kCopies].number, 5);
  EXPECT_EQ(Send(0, 1002).result, 1);
}

TEST_F(DdmSessionTest, PrinterGlobalCommitNeedsAHandleWithFullAccess) {
  OpenSession(true, Open(PRINTER_ACCESS_USE));
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 7)), 1);
  EXPECT_EQ(Send(0, 1002).result, -10);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(Stored(8).data())->dmCopies, 1);
  qvplat::test::SetSpoolerRights({false, false});
  EXPECT_EQ(Send(0, 1002, 1).result, -10);
  qvplat::test::SetSpoolerRights({true, false});
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(Stored(8).data())->dmCopies, 1);
  EXPECT_EQ(Send(0, 1002, 1).result, 1);
  EXPECT_EQ(reinterpret_cast<DEVMODEW*>(Stored(8).data())->dmCopies, 7);
  EXPECT_TRUE(Stored(9).empty());
}

}  // namespace
}  // namespace uitest
