// The property-sheet protocol, the document-properties temporary files and
// the device-capability cache and answers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/storage/userregistry.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/sample_printer.h"
#include "framework/storage/preservation_layout.h"
#include "ui/devcaps/devcaps.h"
#include "ui/devcaps/devcapscache.h"
#include "ui/devcaps/devcapshandler.h"
#include "ui/display/dspcreator.h"
#include "ui/system/docpropfile.h"
#include "ui/tabs/propsheet.h"

namespace {

using SheetCapsTest = prntest::SamplePrinterTest;

// The version is checked before the reason: a refused call returns 0, sets the last error and
// leaves the caller's Result alone, while an accepted one also returns 0 but resets Result. The
// return value therefore can't tell the two apart, which is why Result starts at the marker 77.
TEST_F(SheetCapsTest, DispatchRefusesOtherVersionsAndAnswersTheHeader) {
  OEMUIPSPARAM p{};
  p.cbSize = sizeof(p);
  p.hPrinter = Printer();
  Qvpf::CDevicePropSheet sheet(nullptr, &p, nullptr, nullptr);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(info);
  info.Version = 0x00FF;
  info.Result = 77;
  SetLastError(0);
  EXPECT_EQ(sheet.Dispatch(&info, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(info.Result, 77u);
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  PROPSHEETUI_INFO_HEADER header{};
  EXPECT_EQ(sheet.Dispatch(&info, reinterpret_cast<LPARAM>(&header)), 0);
  ASSERT_NE(header.pTitle, nullptr);
  EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
  EXPECT_EQ(info.Result, 0u);
}

class CountingTab : public Qvpf::CDspBase {
 public:
  // The tab factory's signature puts the permission before the name, but the base constructor
  // takes the name first, so the last two arguments change places here.
  CountingTab(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission, const std::string& name)
      : CDspBase(owner, dataMgr, name, permission) {}
  LONG_PTR CreatePage() override {
    ++s_pages;
    return 1;
  }
  void InitializeData(bool, HWND) override {}
  bool UseToolTips() override { return true; }
  static inline int s_pages = 0;
};

// Has the signature RegisterTab expects. The new tab belongs to whoever called CreateTab, so the
// test puts it in a unique_ptr at once.
Qvpf::CDspBase* MakeCountingTab(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                                const std::string& name) {
  return new CountingTab(owner, dataMgr, permission, name);
}

TEST_F(SheetCapsTest, CreateTabMakesOnlyRegisteredKinds) {
  // Registrations are static and outlive a test. Clearing them first makes the unregistered lookup
  // below meaningful, and clearing them at the end keeps this factory from reaching other tests.
  Qvpf::CDspCreator::ClearRegistrations();
  EXPECT_EQ(Qvpf::CDspCreator::CreateTab(nullptr, nullptr, true, "TAB_T013_Basic"), nullptr);
  Qvpf::CDspCreator::RegisterTab("TAB_T013_Basic", &MakeCountingTab);
  // Passing false for the permission shows that the argument reaches the tab.
  std::unique_ptr<Qvpf::CDspBase> tab(Qvpf::CDspCreator::CreateTab(nullptr, nullptr, false, "TAB_T013_Basic"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetName(), "TAB_T013_Basic");
  EXPECT_FALSE(tab->HasPermission());
  EXPECT_EQ(Qvpf::CDspCreator::CreateTab(nullptr, nullptr, true, "TAB_T099_Other"), nullptr);
  Qvpf::CDspCreator::ClearRegistrations();
}

TEST_F(SheetCapsTest, TemporaryFilesAreOwnedAndSweptByAge) {
  auto files = Qvpf::CDocPropFile::ForKeyPath(u"Software\\QvTest\\TempFile");
  HWND top = CreateWindowExW(0, u"Static", u"app", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"Static", u"c", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  // The child window is passed on purpose: the record must name its top-level ancestor, because
  // that window's life decides whether the file may be swept.
  const std::u16string path = files.CreateTempFile(child);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(files.IsOwnTempFile(path));
  EXPECT_FALSE(files.IsOwnTempFile(u"C:\\Windows\\win.ini"));
  std::map<std::u16string, Qvpf::CDocPropFile::Record> entries;
  ASSERT_TRUE(files.ReadEntries(entries));
  uint64_t recorded = 0;
  // The first eight bytes of a record hold the owner's window handle.
  std::memcpy(&recorded, entries[path].data(), 8);
  EXPECT_EQ(recorded, reinterpret_cast<uintptr_t>(top));  // the top-level ancestor
  // The owner still lives: kept however old the file.
  auto age = [&](DWORD units) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    FILETIME old = now;
    // One step of the high half is 2^32 ticks of 100 ns, about 429.5 seconds. So 1000 units are
    // nearly five days and 5000 almost 25.
    old.dwHighDateTime -= units;
    // The handle doesn't share delete access, so it has to be closed before SweepStale runs, or
    // the file could not be deleted.
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only the last-write time is moved; the null arguments leave the creation and access times as
    // they are.
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
  };
  age(5000);
  files.SweepStale();
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  // Destroying the top-level window takes the child with it. From here on age alone decides: the
  // file survives at 1000 units and goes at 1001.
  DestroyWindow(top);
  age(1000);
  files.SweepStale();
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  age(1001);
  files.SweepStale();
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  // The sweep drops the record together with the file, and with no record left the read reports
  // failure.
  EXPECT_FALSE(files.ReadEntries(entries));
}

TEST_F(SheetCapsTest, CacheFreshnessAndSizeChecks) {
  // The third field is the day of the week and the fourth the day of the month, so the clock
  // starts at 10:59:50, ten seconds before the hour changes.
  SYSTEMTIME start{2026, 12, 2, 15, 10, 59, 50, 0};
  qvplat::test::UseTestClock(start);
  std::u16string key;
  ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), key));
  ASSERT_TRUE(Qvpf::EnsurePrinterUserKey(Printer(), key));
  Qvpf::CDevCapsCache cache(Printer());
  cache.SetSettingsIdentity(7);
  const WORD codes[2] = {9, 70};
  // The 4 is the data size in bytes (two WORDs); the 2 is the capability's result, which ReadEntry
  // hands back separately from the data.
  ASSERT_TRUE(cache.WriteEntry(u"DC_PAPERS", reinterpret_cast<const BYTE*>(codes), 4, 2, true));
  EXPECT_TRUE(cache.IsEntryFresh(u"DC_PAPERS"));
  WORD out[4] = {};
  DWORD result = 0;
  EXPECT_FALSE(cache.ReadEntry(u"DC_PAPERS", reinterpret_cast<BYTE*>(out), 2, result));  // not the announced size
  EXPECT_TRUE(cache.ReadEntry(u"DC_PAPERS", reinterpret_cast<BYTE*>(out), 4, result));
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(out[1], 70);
  cache.SetSettingsIdentity(8);  // other settings
  EXPECT_FALSE(cache.IsEntryFresh(u"DC_PAPERS"));
  cache.SetSettingsIdentity(7);
  qvplat::test::AdvanceTestClock(8000);  // 10:59:58
  EXPECT_TRUE(cache.IsEntryFresh(u"DC_PAPERS"));
  qvplat::test::AdvanceTestClock(4000);  // 11:00:02, another hour
  // Only twelve seconds have passed since the write. Freshness follows the clock hour, not the
  // elapsed time.
  EXPECT_FALSE(cache.IsEntryFresh(u"DC_PAPERS"));
  qvplat::test::UseRealClock();
}

TEST_F(SheetCapsTest, NameSlotsAreCutAtAWholeCharacter) {
  char16_t slot[4];
  // The slot size counts the terminator, so four units hold at most three characters.
  Qvpf::CopyNameSlot(u"abcdef", slot, 4);
  EXPECT_EQ(std::u16string(slot), u"abc");
  // The emoji is a surrogate pair, two UTF-16 units. Cutting after three units would leave half of
  // it behind, so the whole character is dropped.
  Qvpf::CopyNameSlot(u"ab\U0001F600", slot, 4);
  EXPECT_EQ(std::u16string(slot), u"ab");
  Qvpf::CopyNameSlot(u"a", slot, 4);
  EXPECT_EQ(std::u16string(slot), u"a");
}

}  // namespace

namespace {

TEST(DevCapsIdentity, Crc32OfKnownTexts) {
  const char* text = "123456789";
  // This is the standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(Qvpf::DevCapsCrc32(reinterpret_cast<const BYTE*>(text), 9), 0xCBF43926u);
  // Continuing over two pieces gives the same as one piece.
  const std::string longer = "The quick brown fox jumps over the lazy dog";
  const auto* bytes = reinterpret_cast<const BYTE*>(longer.data());
  EXPECT_EQ(Qvpf::DevCapsCrc32(bytes, longer.size()), 0x414FA339u);
  // The finished checksum of the first 13 bytes is passed as the start value for the remaining 30,
  // so callers can chain pieces without any separate state.
  EXPECT_EQ(Qvpf::DevCapsCrc32(bytes + 13, longer.size() - 13, Qvpf::DevCapsCrc32(bytes, 13)), 0x414FA339u);
}

// The stretches of the feature area the identity covers: choices and single
// numbers, near ones joined, each at least a word long (the last one ends at
// the area's end); texts and arrays left out; a layout that does not fill
// exactly this area gives the whole area.
TEST(DevCapsIdentity, RunsCoverTheChoicesAndNumbersOfTheLayout) {
  using Run = Qvpf::CDevCaps_Handler::AreaRun;
  auto record = [](uint32_t type, uint32_t size, uint32_t count, uint32_t offset, bool pickOne) {
    Qvpf::FeatureLayoutRecord r;
    r.dataType = type;
    r.elementSize = size;
    r.elementCount = count;
    r.offset = offset;
    r.pickOne = pickOne ? 1 : 0;
    return r;
  };
  // Each record starts where the one before it ends (0+1=1, 1+4=5, 5+32=37, up to 1307+4=1311), so
  // 1311 is the only area size this layout fills exactly.
  const std::vector<Qvpf::FeatureLayoutRecord> layout = {
      record(Qvpf::kDataByte, 1, 1, 0, true),       // a choice
      record(Qvpf::kDataLong, 4, 1, 1, false),      // a number, next to it
      record(Qvpf::kDataStr, 1, 32, 5, false),      // a short text between: joined over
      record(Qvpf::kDataShort, 2, 1, 37, true),     // a choice
      record(Qvpf::kDataStr, 1, 256, 39, false),    // a long text: left out
      record(Qvpf::kDataStr, 1, 12, 295, true),     // a choice kept as its option's name
      record(Qvpf::kDataByte, 1, 1000, 307, false), // an array: left out
      record(Qvpf::kDataBool, 4, 1, 1307, true),
  };
  auto runs = [](const std::vector<Run>& got) {
    std::vector<std::pair<DWORD, DWORD>> pairs;
    for (const Run& run : got) pairs.emplace_back(run.offset, run.size);
    return pairs;
  };
  using Pairs = std::vector<std::pair<DWORD, DWORD>>;
  // The first two records and the choice at 37 join across the 32-byte text into 0 to 39. The
  // 256-byte text is too wide to bridge, so 295 starts a new run. The last value has only 4 bytes
  // at 1307; it is widened to 8 and, as the area ends at 1311, starts at 1303.
  EXPECT_EQ(runs(Qvpf::CDevCaps_Handler::IdentityRuns(&layout, 1311)), (Pairs{{0, 39}, {295, 12}, {1303, 8}}));
  // Another area size, a gap or an overlap in the layout, no layout: whole.
  EXPECT_EQ(runs(Qvpf::CDevCaps_Handler::IdentityRuns(&layout, 1312)), (Pairs{{0, 1312}}));
  std::vector<Qvpf::FeatureLayoutRecord> gap = layout;
  // Byte 37 now belongs to no record, and the moved choice ends at 40, one byte into the long
  // text.
  gap[3].offset = 38;
  EXPECT_EQ(runs(Qvpf::CDevCaps_Handler::IdentityRuns(&gap, 1311)), (Pairs{{0, 1311}}));
  std::vector<Qvpf::FeatureLayoutRecord> huge = layout;
  // In 32-bit arithmetic 307 + 0xFFFFFFFF wraps round to 306. A count like this must lead to the
  // whole area, not to a run with a wrapped offset.
  huge[6].elementCount = 0xFFFFFFFF;
  EXPECT_EQ(runs(Qvpf::CDevCaps_Handler::IdentityRuns(&huge, 1311)), (Pairs{{0, 1311}}));
  EXPECT_EQ(runs(Qvpf::CDevCaps_Handler::IdentityRuns(nullptr, 100)), (Pairs{{0, 100}}));
  // An empty area gives no runs at all, not one run of size zero, even though the layout doesn't
  // match it.
  EXPECT_TRUE(Qvpf::CDevCaps_Handler::IdentityRuns(&layout, 0).empty());
}

}  // namespace
