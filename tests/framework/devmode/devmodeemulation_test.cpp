#include "framework/devmode/devmodeemulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using namespace Qvpf;
using Rows = std::vector<std::pair<DWORD, DWORD>>;

Rows RowsOf(const DevmodeEmulationEntry& entry) {
  Rows rows;
  for (WORD i = 0; i < entry.valueCount; ++i) {
    rows.emplace_back(entry.values[i].driverValue, entry.values[i].emulatedValue);
    EXPECT_EQ(entry.values[i].differs, entry.values[i].driverValue != entry.values[i].emulatedValue ? 1 : 0) << i;
  }
  return rows;
}

class DevmodeEmulationTest : public prntest::PlatformTest {
 protected:
  void TearDown() override {
    FreeDevmodeEmulation(&rules_);
    PlatformTest::TearDown();
  }

  // Writes a configuration file and reads its rules.
  DevmodeEmulationRules* Load(const std::string& contents) {
    const WString path = WSTR("C:\\drivers\\model.cfg");
    const std::string host = qvplat::HostPath(path);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << contents;
    FreeDevmodeEmulation(&rules_);
    rules_ = LoadDevmodeEmulation(path.c_str(), 1);
    return rules_;
  }

  DevmodeEmulationRules* rules_ = nullptr;
};

TEST_F(DevmodeEmulationTest, AFileWithoutTheSectionGivesTheStartingValues) {
  DevmodeEmulationRules* rules = Load("[Log]\r\nLog=0\r\n[DME,2]\r\nbin.merge=5\r\n");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->active, 0u);
  EXPECT_EQ(rules->formDbMode, 0);
  EXPECT_FALSE(IsFormDatabaseEmulationOn(rules));
  ASSERT_EQ(rules->entryCount, 6);
  struct Start {
    WORD field, merge, def, mode, windows;
    size_t rows;
  };
  const Start starts[6] = {{6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 18}, {18, 1, 0, 0xFFFF, 0xFFFF, 2},
                           {14, 1, 0, 0, 0xFFFF, 0},                {13, 1, 0, 0xFFFF, 0, 20},
                           {24, 0, 0, 0xFFFF, 0, 9},                {15, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0}};
  for (int i = 0; i < 6; ++i) {
    const DevmodeEmulationEntry& entry = rules->entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(entry.fieldCode, starts[i].field);
    EXPECT_EQ(entry.read, 0u);
    EXPECT_EQ(entry.merge, starts[i].merge);
    EXPECT_EQ(entry.defaultValue, starts[i].def);
    EXPECT_EQ(entry.mode, starts[i].mode);
    EXPECT_EQ(entry.windowsValue, starts[i].windows);
    EXPECT_EQ(entry.valueCount, starts[i].rows);
  }
  const Rows fields = RowsOf(rules->entries[kDmeFields]);
  EXPECT_EQ(fields.front(), std::make_pair(DWORD{1}, DWORD{0}));
  EXPECT_EQ(fields.back(), std::make_pair(DWORD{67108864}, DWORD{0}));
  EXPECT_EQ(RowsOf(rules->entries[kDmeCollate]), (Rows{{0, 0}, {1, 1}}));
  const Rows bins = RowsOf(rules->entries[kDmeBin]);
  EXPECT_EQ(bins[2], std::make_pair(DWORD{3}, DWORD{3}));  // TRAY2
  EXPECT_EQ(bins.back(), std::make_pair(DWORD{271}, DWORD{271}));

  // Nothing in the starting bin table is emulated.
  DWORD count = 9;
  DevmodeEmulationBinPair* list = reinterpret_cast<DevmodeEmulationBinPair*>(1);
  EXPECT_EQ(GetEmulatedBinList(rules, &count, &list), 1);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);
}

TEST_F(DevmodeEmulationTest, TheSectionNameIsFoundWithoutRegardToCase) {
  DevmodeEmulationRules* rules = Load("[dme,1]\r\nFORMDB.MODE=1\r\n");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->active, 1u);
  EXPECT_TRUE(IsFormDatabaseEmulationOn(rules));
}

TEST_F(DevmodeEmulationTest, WindowsValuesStartTheBinTableAndValueLinesRemapIt) {
  DevmodeEmulationRules* rules = Load("[DME,1]\r\nbin.WindowsValue=1\r\nbin.TRAY2=9\r\n");
  ASSERT_NE(rules, nullptr);
  const DevmodeEmulationEntry& bin = rules->entries[kDmeBin];
  EXPECT_EQ(bin.read, 1u);
  EXPECT_EQ(bin.windowsValue, 1);
  const Rows rows = RowsOf(bin);
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[3], std::make_pair(DWORD{3}, DWORD{9}));
  EXPECT_EQ(rows[1], std::make_pair(DWORD{1}, DWORD{14}));

  DWORD count = 0;
  DevmodeEmulationBinPair* list = nullptr;
  ASSERT_EQ(GetEmulatedBinList(rules, &count, &list), 1);
  // {1,14} {1,8} {3,9} {4,5} {4,6} {4,11} {4,10}
  ASSERT_EQ(count, 7u);
  EXPECT_EQ(list[2].driverValue, 3u);
  EXPECT_EQ(list[2].emulatedValue, 9u);
  GlobalFree(list);
  EXPECT_EQ(GetEmulatedBinList(rules, nullptr, &list), -1);
  EXPECT_EQ(GetEmulatedBinList(nullptr, &count, &list), -1);
}

TEST_F(DevmodeEmulationTest, MappedValueLinesAddRowsAndBadNumbersAreIgnored) {
  DevmodeEmulationRules* rules = Load(
      "[DME,1]\r\n"
      "bin.MANUAL=30\r\n"
      "bin.MANUAL=31\r\n"
      "bin.TRAY1=abc\r\n"
      "media.PAPER_THICK=0x10\r\n"
      "media.PAPER_OHP=0x1O\r\n"
      "media.PAPER_NORMAL=-1\r\n"
      "media.PAPER_DEFINE1=99999999999\r\n");
  ASSERT_NE(rules, nullptr);
  const Rows bins = RowsOf(rules->entries[kDmeBin]);
  ASSERT_EQ(bins.size(), 22u);
  EXPECT_EQ(bins[20], std::make_pair(DWORD{4}, DWORD{30}));
  EXPECT_EQ(bins[21], std::make_pair(DWORD{4}, DWORD{31}));
  const Rows media = RowsOf(rules->entries[kDmeMedia]);
  ASSERT_EQ(media.size(), 10u);
  EXPECT_EQ(media[9], std::make_pair(DWORD{514}, DWORD{16}));
  EXPECT_EQ(rules->entries[kDmeMedia].read, 1u);
  EXPECT_EQ(rules->entries[kDmeColor].read, 0u);
}

TEST_F(DevmodeEmulationTest, TheLastGoodKeyLineCountsAndKeysMustFitTheirField) {
  DevmodeEmulationRules* rules = Load(
      "[DME,1]\r\n"
      "Collate.Merge=2\r\n"
      "collate.merge=3\r\n"
      "collate.merge=x\r\n"
      "collate.default=70000\r\n"
      "collate.mode=4\r\n"
      "collate.COLLATE_TRUE=7\r\n"
      "collate.COLLATE_TRUE=8\r\n"
      "fields.COLLATE=0x8000\r\n"
      "fields.DUPLEX=1\r\n"
      "resolution.mode=0X1f\r\n"
      "color.mode=2\r\n"
      "formdb.mode=1\r\n"
      "formdb.mode=257\r\n"
      "bin.merge = 0\r\n");
  ASSERT_NE(rules, nullptr);
  const DevmodeEmulationEntry& collate = rules->entries[kDmeCollate];
  EXPECT_EQ(collate.merge, 3);
  EXPECT_EQ(collate.defaultValue, 0);    // 70000 does not fit
  EXPECT_EQ(collate.mode, 0xFFFF);       // not a key of this entry
  EXPECT_EQ(RowsOf(collate), (Rows{{0, 0}, {1, 8}}));
  const Rows fields = RowsOf(rules->entries[kDmeFields]);
  EXPECT_EQ(fields[12], std::make_pair(DWORD{32768}, DWORD{32768}));
  EXPECT_EQ(fields[9], std::make_pair(DWORD{4096}, DWORD{1}));
  EXPECT_EQ(rules->entries[kDmeFields].read, 1u);
  EXPECT_EQ(rules->entries[kDmeResolution].mode, 0x1f);
  EXPECT_EQ(rules->entries[kDmeColor].mode, 2);
  EXPECT_EQ(rules->formDbMode, 1);  // 257 does not fit
  // The blanks round the equals sign are the profile reader's to trim.
  EXPECT_EQ(rules->entries[kDmeBin].merge, 0);
  EXPECT_EQ(rules->entries[kDmeBin].read, 1u);
}

TEST_F(DevmodeEmulationTest, AValueTableStopsGrowingAtItsLimit) {
  std::string contents = "[DME,1]\r\n";
  for (int i = 0; i < kDmeMaxValueRows + 50; ++i) contents += "bin.MANUAL=" + std::to_string(1000 + i) + "\r\n";
  DevmodeEmulationRules* rules = Load(contents);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->entries[kDmeBin].valueCount, kDmeMaxValueRows);
  EXPECT_EQ(rules->entries[kDmeBin].values[kDmeMaxValueRows - 1].emulatedValue,
            DWORD{1000} + kDmeMaxValueRows - 20 - 1);
}

TEST_F(DevmodeEmulationTest, NoBlockWithoutAReadableFile) {
  EXPECT_EQ(LoadDevmodeEmulation(nullptr), nullptr);
  EXPECT_EQ(LoadDevmodeEmulation(WSTR("")), nullptr);
  EXPECT_EQ(LoadDevmodeEmulation(WSTR("C:\\missing\\model.cfg")), nullptr);
  std::filesystem::create_directories(qvplat::HostPath(WSTR("C:\\folder.cfg")));
  EXPECT_EQ(LoadDevmodeEmulation(WSTR("C:\\folder.cfg")), nullptr);
  ASSERT_NE(Load("[DME,1]\r\n"), nullptr);
  EXPECT_EQ(LoadDevmodeEmulation(WSTR("C:\\drivers\\model.cfg"), 2), nullptr);
  DevmodeEmulationRules* none = nullptr;
  FreeDevmodeEmulation(&none);
  FreeDevmodeEmulation(static_cast<DevmodeEmulationRules*>(nullptr));
}

TEST(ParseDmeNumberTest, AcceptsDecimalAndPrefixedHexOnly) {
  struct Case {
    const WCHAR* text;
    bool ok;
    DWORD value;
  };
  for (const Case& c : {Case{WSTR("0"), true, 0}, Case{WSTR("42"), true, 42}, Case{WSTR("0x1F"), true, 31}, Case{WSTR("0XaB"), true, 171},
                        Case{WSTR("4294967295"), true, 0xFFFFFFFFu}, Case{WSTR("0xFFFFFFFF"), true, 0xFFFFFFFFu},
                        Case{WSTR("4294967296"), false, 7}, Case{WSTR("0x100000000"), false, 7}, Case{WSTR(""), false, 7},
                        Case{WSTR("0x"), false, 7}, Case{WSTR(" 1"), false, 7}, Case{WSTR("1 "), false, 7}, Case{WSTR("-1"), false, 7},
                        Case{WSTR("1O"), false, 7}, Case{WSTR("1f"), false, 7}, Case{WSTR("x10"), false, 7}}) {
    DWORD value = 7;
    EXPECT_EQ(ParseDmeNumber(c.text, value), c.ok) << std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text));
    EXPECT_EQ(value, c.value);
  }
  DWORD value = 0;
  EXPECT_FALSE(ParseDmeNumber(nullptr, value));
}

}  // namespace
