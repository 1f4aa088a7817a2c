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
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/settingsif/ddmsession.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace uitest {
namespace {

using Qvpf::CDdmSession;
using Qvpf::FeatureValueEntry;
using ddmtest::BlockWriter;
using ddmtest::DdmSessionTest;
using ddmtest::kCopies;
using ddmtest::kPaper;
using ddmtest::kPreset;
using ddmtest::kWatermarkFont;
using ddmtest::kWatermarkText;
using ddmtest::ReadValue;
using ddmtest::Record;
using ddmtest::Reply;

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
  // Rows the table does not list: a size or read of a write-only command,
  // a write of a read-only one, anything unknown.
  const std::vector<std::pair<uint16_t, uint16_t>> unhandled = {
      {1, 6}, {1, 10}, {1, 11}, {2, 6}, {2, 10}, {3, 5}, {3, 9}, {0, 999}, {4, 1}, {1, 0}};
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
