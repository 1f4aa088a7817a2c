// Device capabilities through the plug-in object's COM entry: the two
// passes, the per-user cache and its checks against outside data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/devmode/devmodehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "framework/storage/userregistry.h"
#include "platform/testhooks.h"
#include "tests/ui/ui_test_support.h"

namespace {

using uitest::PluginObjectTest;

class DevCapsEntryTest : public PluginObjectTest {
 protected:
  void StartWithCache(bool unidrv = false) {
    Start(unidrv);
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    std::u16string key;
    ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), key));
    ASSERT_TRUE(Qvpf::EnsurePrinterUserKey(Printer(), key));
    entry_ = key + u"\\Capabilities\\";
  }
  HRESULT Ask(WORD code, void* output, DWORD& result) {
    return object_->DeviceCapabilities(nullptr, Printer(), const_cast<PWSTR>(kPrinter), code, output,
                                       prntest::Dm(devmode_), Section(devmode_), 0, &result);
  }
  bool HasValue(const std::u16string& name, const char16_t* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (entry_ + name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool found = RegQueryValueExW(key, value, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }
  void SetValue(const std::u16string& name, const char16_t* value, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (entry_ + name).c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
    RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }

  std::vector<BYTE> devmode_;
  std::u16string entry_;
};

TEST_F(DevCapsEntryTest, CountThenListFillTheCacheAndRepeatsAreServedFromIt) {
  StartWithCache();
  DWORD count = 0;
  ASSERT_EQ(Ask(DC_PAPERS, nullptr, count), static_cast<HRESULT>(0x0004DC01));
  ASSERT_GT(count, 0u);
  EXPECT_TRUE(HasValue(u"DC_PAPERS", u"Result"));
  EXPECT_FALSE(HasValue(u"DC_PAPERS", u"UpdateTime"));  // a count alone does not make the list fresh
  std::vector<WORD> papers(count + 4, 0xEEEE);
  DWORD listed = 0;
  ASSERT_EQ(Ask(DC_PAPERS, papers.data(), listed), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(listed, count);
  EXPECT_TRUE(HasValue(u"DC_PAPERS", u"UpdateTime"));
  EXPECT_TRUE(HasValue(u"DC_PAPERS", u"Settings"));
  // A fresh entry answers: marked data comes back.
  std::vector<WORD> marked(count, 0x1234);
  SetValue(u"DC_PAPERS", u"Data", REG_BINARY, marked.data(), count * 2);
  std::vector<WORD> again(count + 4, 0xEEEE);
  ASSERT_EQ(Ask(DC_PAPERS, nullptr, listed), static_cast<HRESULT>(0x0004DC01));
  ASSERT_EQ(Ask(DC_PAPERS, again.data(), listed), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(again[0], 0x1234);
  EXPECT_EQ(again[count], 0xEEEE);
}

TEST_F(DevCapsEntryTest, ACachedCountLargerThanTheAnnouncedOneIsNotCopied) {
  StartWithCache();
  DWORD count = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, nullptr, count), static_cast<HRESULT>(0x0004DC01));
  std::vector<char16_t> names(count * 64 + 64, u'#');
  DWORD listed = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, names.data(), listed), static_cast<HRESULT>(0x0004DC01));
  // Another process wrote an answer for more papers.
  const DWORD more = count + 5;
  std::vector<char16_t> bigger(more * 64, u'X');
  SetValue(u"DC_PAPERNAMES", u"Result", REG_DWORD, &more, sizeof(more));
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, bigger.data(), more * 128);
  std::vector<char16_t> list(count * 64 + 64, u'#');
  ASSERT_EQ(Ask(DC_PAPERNAMES, list.data(), listed), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(listed, count);
  EXPECT_NE(list[0], u'X');
  EXPECT_EQ(list[count * 64], u'#');  // nothing past the announced list
}

// A repeated pair keeps the entry's key open and what it read of it, and
// then reads only its answer: every change of the entry made outside the
// object still reaches the next query. The clock stands still, so the
// entry stays fresh until the test moves it.
class KeptEntryTest : public DevCapsEntryTest {
 protected:
  void SetUp() override {
    DevCapsEntryTest::SetUp();
    qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
    StartWithCache();
    // Computed (count, then list), then read whole, then answered from
    // what was kept.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pair(names_)) << i;
    count_ = static_cast<DWORD>(names_.size() / 64);
  }
  void TearDown() override {
    qvplat::test::UseRealClock();
    DevCapsEntryTest::TearDown();
  }
  bool Pair(std::vector<char16_t>& names) {
    DWORD count = 0, listed = 0;
    if (Ask(DC_PAPERNAMES, nullptr, count) != static_cast<HRESULT>(0x0004DC01)) return false;
    names.assign(static_cast<size_t>(count) * 64, u'#');
    return Ask(DC_PAPERNAMES, names.data(), listed) == static_cast<HRESULT>(0x0004DC01) && listed == count;
  }
  std::vector<char16_t> Marked(char16_t mark = u'M') const {
    std::vector<char16_t> marked(names_.size(), mark);
    for (size_t i = 63; i < marked.size(); i += 64) marked[i] = 0;
    return marked;
  }

  std::vector<char16_t> names_;
  DWORD count_ = 0;
};

TEST_F(KeptEntryTest, OutsideWritesOfTheAnswerAreSeen) {
  // The list's bytes.
  const std::vector<char16_t> marked = Marked();
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, marked);
  // A count with its list, as every writer stores them: the pair answers
  // both (the count query reads the list and finds it changed).
  const DWORD more = count_ + 1;
  std::vector<char16_t> longer(static_cast<size_t>(more) * 64, u'L');
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, longer.data(), more * 128);
  SetValue(u"DC_PAPERNAMES", u"Result", REG_DWORD, &more, sizeof(more));
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, longer);
  // A count without its list (the list removed): the count is answered,
  // and a list of that size is computed, not taken from the entry.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str(), 0, KEY_WRITE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueW(key, u"Data"), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD count = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, nullptr, count), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(count, more);
  std::vector<char16_t> list(static_cast<size_t>(more) * 64, u'#');
  DWORD listed = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, list.data(), listed), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(listed, count_);
  EXPECT_TRUE(std::equal(names_.begin(), names_.end(), list.begin()));
}

// One read a pair: the count query reads the list and the list query right
// after it answers that list. The list query still checks the settings,
// changed in place between the two.
TEST_F(KeptEntryTest, TheListQueryTakesTheListItsCountQueryRead) {
  const std::vector<char16_t> marked = Marked();
  const std::vector<char16_t> other = Marked(u'O');
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  ASSERT_EQ(names, marked);
  struct Case {
    const char* what;
    bool changeSettings;
    const std::vector<char16_t>& expected;
  } cases[] = {
      {"a list written between the two", false, marked},
      {"settings changed between the two", true, names_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
    ASSERT_TRUE(Pair(names));
    DWORD count = 0, listed = 0;
    ASSERT_EQ(Ask(DC_PAPERNAMES, nullptr, count), static_cast<HRESULT>(0x0004DC01));
    SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, other.data(), static_cast<DWORD>(other.size() * 2));
    if (c.changeSettings) prntest::Dm(devmode_)->dmCopies = 7;
    std::vector<char16_t> list(static_cast<size_t>(count) * 64, u'#');
    ASSERT_EQ(Ask(DC_PAPERNAMES, list.data(), listed), static_cast<HRESULT>(0x0004DC01));
    EXPECT_EQ(list, c.expected);
    // The next pair reads the entry again.
    ASSERT_TRUE(Pair(names));
    EXPECT_EQ(names, c.changeSettings ? names_ : other);
  }
}

TEST_F(KeptEntryTest, AListLongerThanACachedSmallerCountIsNotWritten) {
  // Another process wrote a smaller count and left a list of the old size
  // with other bytes: the count is answered and the caller's buffer sized
  // from it, the cached list does not fit it and the list made now is
  // longer than the buffer.
  ASSERT_GT(count_, 2u);
  const DWORD fewer = count_ - 2;
  const std::vector<char16_t> marked = Marked();
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  SetValue(u"DC_PAPERNAMES", u"Result", REG_DWORD, &fewer, sizeof(fewer));
  DWORD count = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, nullptr, count), static_cast<HRESULT>(0x0004DC01));
  ASSERT_EQ(count, fewer);
  std::vector<char16_t> list(static_cast<size_t>(fewer) * 64 + 64, u'#');
  DWORD listed = 0;
  Ask(DC_PAPERNAMES, list.data(), listed);
  EXPECT_EQ(list[static_cast<size_t>(fewer) * 64], u'#');  // nothing past the announced list
  // The entry holds the count as it is again: the next pair is whole.
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
}

TEST_F(KeptEntryTest, ADeletedOrRemadeEntryIsReadAgain) {
  std::u16string key;
  ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), key));
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str()), ERROR_SUCCESS);
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));  // computed and written again
  EXPECT_EQ(names, names_);
  EXPECT_TRUE(HasValue(u"DC_PAPERNAMES", u"Data"));
  ASSERT_TRUE(Pair(names));
  // Made again by another writer with other bytes: the kept key is the
  // deleted one, the new key is read.
  std::vector<BYTE> time(16), settings(4), result(4);
  HKEY entry = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str(), 0, KEY_READ, &entry),
            ERROR_SUCCESS);
  for (auto [name, bytes] : {std::pair{u"UpdateTime", &time}, {u"Settings", &settings}, {u"Result", &result}}) {
    DWORD size = static_cast<DWORD>(bytes->size());
    ASSERT_EQ(RegQueryValueExW(entry, name, nullptr, nullptr, bytes->data(), &size), ERROR_SUCCESS);
  }
  RegCloseKey(entry);
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &entry, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(entry);
  const std::vector<char16_t> marked = Marked();
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  SetValue(u"DC_PAPERNAMES", u"Result", REG_DWORD, result.data(), 4);
  SetValue(u"DC_PAPERNAMES", u"Settings", REG_DWORD, settings.data(), 4);
  SetValue(u"DC_PAPERNAMES", u"UpdateTime", REG_BINARY, time.data(), 16);
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, marked);
}

TEST_F(KeptEntryTest, WhatWasKeptFollowsTheClockAndTheUser) {
  const std::vector<char16_t> marked = Marked();
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  ASSERT_EQ(names, marked);
  // Stale after 10 seconds: computed, not the marked bytes.
  qvplat::test::AdvanceTestClock(11000);
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
  // Another writer's list for other settings, of the same size: the bytes
  // differ from what was kept, the entry is read whole and not served.
  ASSERT_TRUE(Pair(names));
  HKEY entry = nullptr;
  DWORD settings = 0, size = sizeof(settings);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (entry_ + u"DC_PAPERNAMES").c_str(), 0, KEY_READ, &entry),
            ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExW(entry, u"Settings", nullptr, nullptr, reinterpret_cast<BYTE*>(&settings), &size),
            ERROR_SUCCESS);
  RegCloseKey(entry);
  ++settings;
  SetValue(u"DC_PAPERNAMES", u"Settings", REG_DWORD, &settings, sizeof(settings));
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
  // Another user: that user's hive, where the first user's entry is not.
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  ASSERT_TRUE(Pair(names));
  ASSERT_EQ(names, marked);
  qvplat::test::SetUserName(u"second");
  std::u16string key;
  ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), key));
  ASSERT_TRUE(Qvpf::EnsurePrinterUserKey(Printer(), key));
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
}

// What was kept is judged against the clock at each query by the fields'
// rule: the same year, month, day and hour, and at most 10 seconds later.
TEST_F(KeptEntryTest, WhatWasKeptIsFreshByTheFieldsOfTheLocalTime) {
  struct Case {
    const char* what;
    SYSTEMTIME stored;  // "UpdateTime", written by another writer
    SYSTEMTIME read;    // when the entry is read whole (fresh then)
    SYSTEMTIME asked;   // when it is asked again, from what was kept
    bool fresh;
  };
  const Case cases[] = {
      {"10 seconds", {2026, 12, 2, 15, 10, 0, 0, 999}, {2026, 12, 2, 15, 10, 0, 0, 999},
       {2026, 12, 2, 15, 10, 0, 10, 999}, true},
      {"11 seconds", {2026, 12, 2, 15, 10, 0, 0, 999}, {2026, 12, 2, 15, 10, 0, 0, 999},
       {2026, 12, 2, 15, 10, 0, 11, 0}, false},
      {"the next hour", {2026, 12, 2, 15, 10, 59, 58, 0}, {2026, 12, 2, 15, 10, 59, 58, 0},
       {2026, 12, 2, 15, 11, 0, 2, 0}, false},
      {"the next day", {2026, 12, 2, 15, 23, 59, 58, 0}, {2026, 12, 2, 15, 23, 59, 58, 0},
       {2026, 12, 3, 16, 0, 0, 1, 0}, false},
      {"the clock set back", {2026, 12, 2, 15, 10, 30, 0, 0}, {2026, 12, 2, 15, 10, 30, 0, 0},
       {2026, 12, 2, 15, 10, 29, 59, 0}, false},
      // No calendar time: second 75 of 10:10 counts as 75 seconds past
      // 10:10:00; read at 10:11:20, 5 seconds later.
      {"second 75, 9 seconds", {2026, 12, 2, 15, 10, 10, 75, 0}, {2026, 12, 2, 15, 10, 11, 20, 0},
       {2026, 12, 2, 15, 10, 11, 24, 0}, true},
      {"second 75, 11 seconds", {2026, 12, 2, 15, 10, 10, 75, 0}, {2026, 12, 2, 15, 10, 11, 20, 0},
       {2026, 12, 2, 15, 10, 11, 26, 0}, false},
  };
  char16_t mark = u'A';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Other bytes each time, so that the entry is read whole.
    const std::vector<char16_t> marked = Marked(mark++);
    qvplat::test::UseTestClock(c.read);
    SetValue(u"DC_PAPERNAMES", u"UpdateTime", REG_BINARY, &c.stored, sizeof(c.stored));
    SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
    std::vector<char16_t> names;
    ASSERT_TRUE(Pair(names));
    ASSERT_EQ(names, marked);
    qvplat::test::UseTestClock(c.asked);
    ASSERT_TRUE(Pair(names));
    EXPECT_EQ(names, c.fresh ? marked : names_);
  }
}

TEST_F(KeptEntryTest, ACountForOtherSettingsDoesNotLeaveTheirListServed) {
  // The stored list stands for the list of the first settings (bytes of its
  // own, so that serving it shows).
  const std::vector<char16_t> marked = Marked();
  SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  ASSERT_EQ(names, marked);
  // Other settings of the same paper count, while the entry's time is still
  // fresh: the count is computed and stored for them, and their list must
  // be computed too, not taken from the first settings' entry.
  prntest::Dm(devmode_)->dmCopies = 3;
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
  EXPECT_TRUE(HasValue(u"DC_PAPERNAMES", u"Data"));
  // Served from the entry now made for them, and a count alone of other
  // settings again removes the list.
  ASSERT_TRUE(Pair(names));
  EXPECT_EQ(names, names_);
  prntest::Dm(devmode_)->dmCopies = 4;
  DWORD count = 0;
  ASSERT_EQ(Ask(DC_PAPERNAMES, nullptr, count), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(count, count_);
  EXPECT_FALSE(HasValue(u"DC_PAPERNAMES", u"Data"));
}

// The settings' identity covers the public fields and, of the feature
// area, the choices and numbers: a changed long text (one no answer reads)
// keeps serving the entry; a changed choice, number or field and a stale
// entry compute the answer again. The devmode is changed in place, as by a
// caller that keeps one buffer.
// The section size is kept from the handler's cached default between
// queries; a printer initialisation that reads a default of another size
// makes the earlier sections those of another layout.
TEST_F(KeptEntryTest, ADefaultOfAnotherSizeReadAtInitialisationRefusesTheOldSections) {
  std::vector<char16_t> names;
  ASSERT_TRUE(Pair(names));
  const BYTE* section = Section(devmode_);
  const DWORD size = Qvpf::ReadOemPrivateHeader(section, Qvpf::kOemPrivateHeaderSize).size;
  std::vector<BYTE> larger(section, section + size);
  larger.resize(size + 8, 0);
  const DWORD largerSize = size + 8;
  std::memcpy(larger.data(), &largerSize, sizeof(largerSize));
  ASSERT_EQ(SetPrinterDataExW(Printer(), u"PrinterDriverData", Qvpf::kDefaultOemDevmodeReadValue, REG_BINARY,
                              larger.data(), largerSize),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(Pair(names));
  ASSERT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
  EXPECT_FALSE(Pair(names));
}

TEST_F(KeptEntryTest, TheSettingsIdentityCoversTheChoicesNotTheTexts) {
  DWORD area = 0;
  std::vector<Qvpf::FeatureLayoutRecord> layout;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(Description(), Qvpf::kCategoryDevmode, layout, &area));
  auto offsetOf = [&](const char* feature) -> DWORD {
    for (const Qvpf::FeatureLayoutRecord& record : layout) {
      const char* name = Description()->GetValueAt(record.featureNode);
      if (name != nullptr && std::strcmp(name, feature) == 0) return record.offset;
    }
    ADD_FAILURE() << feature;
    return 0;
  };
  enum class Change { kNone, kFeature, kCopies, kDeviceName, kStale, kSectionSize };
  enum class Answer { kServed, kComputed, kRefused };
  struct Case {
    const char* what;
    Change change;
    const char* feature;
    Answer answer;
  };
  const Case cases[] = {
      {"the same devmode", Change::kNone, nullptr, Answer::kServed},
      {"the output paper's choice", Change::kFeature, "OutputPaperSize", Answer::kComputed},
      {"a choice of another tab", Change::kFeature, "BookletFitToNewPage", Answer::kComputed},
      {"a number", Change::kFeature, "LightnessAll", Answer::kComputed},
      {"a web address", Change::kFeature, "SpecifyURL", Answer::kServed},
      {"the special pages' table", Change::kFeature, "SpecialPagesSummary", Answer::kServed},
      {"a public field", Change::kCopies, nullptr, Answer::kComputed},
      {"another printer's name in the devmode", Change::kDeviceName, nullptr, Answer::kServed},
      {"a stale entry", Change::kStale, nullptr, Answer::kComputed},
      {"a section of another layout's size", Change::kSectionSize, nullptr, Answer::kRefused},
  };
  const std::vector<BYTE> original = devmode_;
  const std::vector<char16_t> marked = Marked();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An entry for the original settings, its list marked.
    devmode_ = original;
    std::vector<char16_t> names;
    ASSERT_TRUE(Pair(names));
    SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
    BYTE* section = Section(devmode_);
    switch (c.change) {
      case Change::kNone:
        break;
      case Change::kFeature:
        section[Qvpf::kOemPrivateHeaderSize + offsetOf(c.feature)] ^= 1;
        break;
      case Change::kCopies:
        prntest::Dm(devmode_)->dmCopies = 9;
        break;
      case Change::kDeviceName:
        prntest::Dm(devmode_)->dmDeviceName[0] = u'Z';
        break;
      case Change::kStale:
        qvplat::test::AdvanceTestClock(11000);
        break;
      case Change::kSectionSize:
        section[0] ^= 4;
        break;
    }
    const bool answered = Pair(names);
    if (c.answer == Answer::kRefused) {
      EXPECT_FALSE(answered);
      continue;
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(names, c.answer == Answer::kServed ? marked : names_);
  }
}

// Every byte of every choice and single number counts: the last byte of
// each (where a compare that stops short of a stretch's end would miss it)
// changed alone computes the answer again.
TEST_F(KeptEntryTest, EachByteOfEveryChoiceAndNumberCounts) {
  DWORD area = 0;
  std::vector<Qvpf::FeatureLayoutRecord> layout;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(Description(), Qvpf::kCategoryDevmode, layout, &area));
  const std::vector<BYTE> original = devmode_;
  const std::vector<char16_t> marked = Marked();
  std::vector<char16_t> names;
  int covered = 0;
  for (const Qvpf::FeatureLayoutRecord& record : layout) {
    if (record.ByteSize() == 0 ||
        (record.pickOne == 0 && (record.dataType == Qvpf::kDataStr || record.elementCount != 1)))
      continue;
    SCOPED_TRACE(Description()->GetValueAt(record.featureNode));
    devmode_ = original;
    ASSERT_TRUE(Pair(names));
    SetValue(u"DC_PAPERNAMES", u"Data", REG_BINARY, marked.data(), static_cast<DWORD>(marked.size() * 2));
    Section(devmode_)[Qvpf::kOemPrivateHeaderSize + record.offset + record.ByteSize() - 1] ^= 1;
    ASSERT_TRUE(Pair(names));
    EXPECT_EQ(names, names_);
    ++covered;
  }
  EXPECT_GT(covered, 20);
}

TEST_F(DevCapsEntryTest, UnidrvSingleValues) {
  StartWithCache(true);
  DWORD result = 0;
  EXPECT_EQ(Ask(DC_ORIENTATION, nullptr, result), S_OK);
  EXPECT_EQ(result, 90u);
  EXPECT_EQ(Ask(DC_TRUETYPE, nullptr, result), S_OK);
  EXPECT_EQ(result, 7u);
  EXPECT_EQ(Ask(DC_COLLATE, nullptr, result), S_OK);
  EXPECT_EQ(result, 1u);
  DWORD nup = 0xEEEEEEEE;
  EXPECT_EQ(Ask(DC_NUP, nullptr, result), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(Ask(DC_NUP, &nup, result), static_cast<HRESULT>(0x0004DC01));
  EXPECT_EQ(nup, 1u);
  EXPECT_EQ(Ask(DC_MAXEXTENT, nullptr, result), S_OK);
  EXPECT_GT(result & 0xFFFF, 0u);
  EXPECT_EQ(Ask(12345, nullptr, result), E_NOTIMPL);
}

}  // namespace
