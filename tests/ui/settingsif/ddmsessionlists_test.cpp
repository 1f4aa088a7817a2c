// The settings session's lists beside the devmode: font substitutions
// (the PostScript core lists none, the Unidrv core the printer's stored
// table), the security-marking data, the watermarks and the margins
// entries, from begin to commit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/printerdata.h"
#include "platform/internal.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/dialogs/fontsubstitute.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/watermarkuserdef.h"

namespace ddmtest {
namespace {

using Bytes = std::vector<BYTE>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class DdmSessionListsTest : public DdmSessionTest {
 protected:
  // The security-marking data stored as a session would store it (1
  // printer data, 2 the user's key); empty stores nothing.
  void StoreVsb(Qvpf::SettingsOccasion type, const Bytes& bytes) {
    Qvpf::CVsbInfo info(nullptr);
    info.SetData(bytes);
    ASSERT_TRUE(info.Save(Printer(), type));
  }
  Bytes StoredVsb(Qvpf::SettingsOccasion type) {
    Qvpf::CVsbInfo info(nullptr);
    return info.Load(Printer(), type) ? info.GetData() : Bytes{};
  }
  Bytes Vsb() {
    const uint32_t size = Send(1, 4).size;
    return Send(2, 4, 0, size, Bytes(size, 0)).data;
  }
};

TEST_F(DdmSessionListsTest, BeforeBeginTheListsAnswerEmpty) {
  OpenSession();
  // Sizes of the empty lists: fonts 1, security marking 0, watermarks 1,
  // margins entries 3 ("0" and the closing NUL).
  for (const auto& [command, size] : std::vector<std::pair<uint16_t, uint32_t>>{{3, 1}, {4, 0}, {5, 1}, {9, 3}}) {
    const Reply reply = Send(1, command);
    EXPECT_TRUE(reply.handled) << command;
    EXPECT_EQ(reply.result, 1) << command;
    EXPECT_EQ(reply.size, size) << command;
  }
  EXPECT_EQ(List(9), std::vector<std::string>{"0"});
  // What needs the device model is refused.
  EXPECT_EQ(Named(6, 1, "Draft"), -22);
  EXPECT_EQ(Named(6, 2, "Draft"), -10);
  EXPECT_EQ(Named(10, 1, "0"), -10);
  EXPECT_EQ(Named(10, 2, "9"), -10);
}

TEST_F(DdmSessionListsTest, FontWritesParseWithinTheirSize) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  // The PostScript core keeps its table to itself: the list reads empty.
  uint32_t size = 0;
  EXPECT_TRUE(List(3, &size).empty());
  EXPECT_EQ(size, 1u);

  const Bytes pair = Text(std::string("A\0B\0\0", 5));
  EXPECT_EQ(Send(3, 3, 0, 5, pair).result, 1);
  EXPECT_EQ(List(3), (std::vector<std::string>{"A", "B"}));
  struct Case {
    const char* what;
    Bytes data;
    uint32_t size;
  };
  const std::vector<Case> refused = {
      {"the ending empty string outside the size", Text(std::string("C\0D\0\0", 5)), 4},
      {"no bytes", Bytes(4, 0), 0},
      {"a name without its NUL", Text("Courier"), 7},
      {"a name without a value", Text(std::string("E\0", 2)), 2},
      {"a value without its NUL", Text(std::string("F\0Gothic", 8)), 8},
      // An empty device font would end the list that a read gives.
      {"an empty device font", Text(std::string("G\0\0\0", 4)), 4},
  };
  for (const Case& c : refused) EXPECT_EQ(Send(3, 3, 0, c.size, c.data).result, -10) << c.what;
  // Pairs read before a failure stay; a named pair's value is replaced.
  EXPECT_EQ(Send(3, 3, 0, 9, Text(std::string("A\0Z\0\0\0\0\0\0", 9))).result, 1);
  EXPECT_EQ(List(3), (std::vector<std::string>{"A", "Z", "C", "D"}));
  EXPECT_EQ(Send(1, 3).size, 9u);
  EXPECT_EQ(Send(2, 3, 0, 8, Bytes(8, 0)).result, -5);
}

TEST_F(DdmSessionListsTest, SecurityMarkingDataComesFromTheModesStore) {
  StoreVsb(2, {1, 2, 3});
  StoreVsb(1, {9, 9});
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(Vsb(), (Bytes{1, 2, 3}));
  EXPECT_EQ(Send(2, 4, 0, 2, Bytes(2, 0)).result, -5);
  EXPECT_EQ(Send(3, 4, 0, 0, Bytes(4, 7)).result, -10);
  EXPECT_EQ(Send(3, 4, 0, 4, Bytes{4, 5, 6, 7}).result, 1);
  EXPECT_EQ(Vsb(), (Bytes{4, 5, 6, 7}));
  // Stored at commit only, in the user's key; the printer's stays.
  EXPECT_EQ(StoredVsb(2), (Bytes{1, 2, 3}));
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredVsb(2), (Bytes{4, 5, 6, 7}));
  EXPECT_EQ(StoredVsb(1), (Bytes{9, 9}));

  // Printer-global: the printer's data, stored through the handle that
  // may write it.
  session_.reset();
  OpenSession(true, Open(PRINTER_ACCESS_USE));
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(Vsb(), (Bytes{9, 9}));
  EXPECT_EQ(Send(3, 4, 0, 1, Bytes{8}).result, 1);
  EXPECT_EQ(Send(0, 1002, 1).result, 1);
  EXPECT_EQ(StoredVsb(1), (Bytes{8}));
}

TEST_F(DdmSessionListsTest, ACommitWithoutSecurityMarkingDataKeepsTheStoredData) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  EXPECT_TRUE(Vsb().empty());
  // Stored by someone else after begin.
  StoreVsb(2, {5});
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredVsb(2), (Bytes{5}));
}

// The Unidrv core: the plug-in keeps the table as the printer data
// "FontSubTable", device fonts by their "*ZFMName:". Two device fonts are
// added to the installed description.
class DdmSessionFontsTest : public DdmSessionListsTest {
 protected:
  void BeforeStart() override {
    unidrv_ = true;
    const std::filesystem::path description = std::filesystem::path(qvplat::HostPath(qvplat::DriverFolder())) / "qvc4510.kwl";
    std::ofstream(description, std::ios::app)
        << "\n*DeviceFont: Univers\n{\n  *Name: \"Univers\"\n  *ZFMName: \"UNIVERS.ZFM\"\n}\n"
           "*DeviceFont: LetterGothic\n{\n  *Name: \"Letter Gothic\"\n  *ZFMName: \"GOTHIC.ZFM\"\n}\n";
  }
  void StoreTable(const Qvpf::FontSubstitutionTable& table) {
    ASSERT_TRUE(Qvpf::SetPrinterDataBinary(Printer(), u"", u"FontSubTable", Qvpf::EncodeFontSubTable(table, kZfm)));
  }
  std::map<std::u16string, std::u16string> StoredTable() {
    std::vector<BYTE> bytes;
    std::map<std::u16string, std::u16string> table;
    if (!Qvpf::GetPrinterDataBinary(Printer(), u"", u"FontSubTable", bytes)) return table;
    Qvpf::DecodeFontSubTable(bytes, [&](std::u16string&& trueType, std::u16string&& zfm) { table[trueType] = zfm; });
    return table;
  }
  const std::map<std::u16string, std::u16string> kZfm = {{u"Univers", u"UNIVERS.ZFM"},
                                                         {u"Letter Gothic", u"GOTHIC.ZFM"}};
};

TEST_F(DdmSessionFontsTest, UnchangedPairsKeepTheirUtf16Names) {
  // "\u4e2d\u6587" has no form in the ANSI code page: it reads as "??".
  StoreTable({{u"Arial", u"Univers"}, {u"Times", u"Univers"}, {u"\u4e2d\u6587", u"Letter Gothic"}});
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  EXPECT_EQ(List(3), (std::vector<std::string>{"??", "Letter Gothic", "Arial", "Univers", "Times", "Univers"}));

  const Bytes pairs = Text(std::string("Times\0Letter Gothic\0Courier New\0Univers\0Arial\0Univers\0\0", 55));
  ASSERT_EQ(Send(3, 3, 0, static_cast<uint32_t>(pairs.size()), pairs).result, 1);
  EXPECT_EQ(StoredTable().at(u"Times"), u"UNIVERS.ZFM");
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredTable(), (std::map<std::u16string, std::u16string>{{u"Arial", u"UNIVERS.ZFM"},
                                                                     {u"Courier New", u"UNIVERS.ZFM"},
                                                                     {u"Times", u"GOTHIC.ZFM"},
                                                                     {u"\u4e2d\u6587", u"GOTHIC.ZFM"}}));
}

TEST_F(DdmSessionFontsTest, ACommitWithoutFontChangesKeepsTheStoredTable) {
  StoreTable({{u"Arial", u"Univers"}});
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  // Stored by someone else after begin: the session changed no pair.
  StoreTable({{u"Arial", u"Letter Gothic"}, {u"Verdana", u"Univers"}});
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredTable(), (std::map<std::u16string, std::u16string>{{u"Arial", u"GOTHIC.ZFM"},
                                                                     {u"Verdana", u"UNIVERS.ZFM"}}));
}

TEST_F(DdmSessionFontsTest, AFontTableThatCannotBeStoredFailsTheCommitAndStoresNothing) {
  StoreTable({{u"Arial", u"Univers"}});
  // The device context's own handle may not write the printer's data.
  OpenSession(false, Open(PRINTER_ACCESS_USE));
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 3)), 1);
  const Bytes pair = Text(std::string("Arial\0Letter Gothic\0\0", 21));
  ASSERT_EQ(Send(3, 3, 0, 21, pair).result, 1);
  // Every retry through that handle answers -10, and none stores a part.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(Send(0, 1002).result, -10);
    EXPECT_TRUE(Stored(9).empty());
    EXPECT_EQ(StoredTable().at(u"Arial"), u"UNIVERS.ZFM");
  }
  // Through a handle with full access all of it is stored.
  EXPECT_EQ(Send(0, 1002, 1).result, 1);
  EXPECT_EQ(StoredTable().at(u"Arial"), u"GOTHIC.ZFM");
  const std::vector<BYTE> user = Stored(9);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(user.data())->dmCopies, 3);
}

// The user watermarks as another process sees them: the list of the
// session's printer model over a facade of its own.
class DdmSessionWatermarksTest : public DdmSessionListsTest {
 protected:
  Qvpf::CWaterMarkList* Watermarks(Qvpf::CDataMgr& facade) {
    facade.SetDeviceModelMgr(session_->DeviceModel());
    return Qvpf::CWaterMarkList::GetInstance(&facade);
  }
  std::vector<std::u16string> StoredNames() {
    Qvpf::CDataMgr facade;
    std::vector<std::u16string> names;
    EXPECT_EQ(Watermarks(facade)->GetUserDef()->Enumerate(names), S_OK);
    return names;
  }
  // The session's current watermark settings stored under `name` without
  // the session.
  void StoreElsewhere(const std::u16string& name) {
    Qvpf::CDataMgr facade;
    ASSERT_EQ(Watermarks(facade)->SaveWatermark(&facade, name), S_OK);
  }
  std::string Current(const char* feature) { return Option(Devmode(), feature); }
  // A new session on the same context, begun.
  void Again() {
    session_.reset();
    OpenSession();
    ASSERT_EQ(Begin(), 1);
  }
};

TEST_F(DdmSessionWatermarksTest, PredefinedNamesComeFirstAndCannotBeStoredOrDeleted) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  uint32_t size = 0;
  // The description's second "Draft" is the same name.
  EXPECT_EQ(List(5, &size), (std::vector<std::string>{"Confidential", "Date Stamp", "Draft"}));
  EXPECT_EQ(size, 31u);
  EXPECT_EQ(Send(2, 5, 0, 30, Bytes(30, 0)).result, -5);
  EXPECT_EQ(Current("wmName"), "");

  EXPECT_EQ(Named(6, 1, "Draft"), 1);
  EXPECT_EQ(Current("wmName"), "Draft");
  EXPECT_EQ(Read()[kWatermarkText].text, "DRAFT");
  EXPECT_EQ(Named(6, 1, "Confidential"), 1);
  EXPECT_EQ(Read()[kWatermarkText].text, "CONFIDENTIAL");
  EXPECT_EQ(Named(6, 1, "Nothing"), -22);
  EXPECT_EQ(Named(6, 2, "Draft"), -10);
  EXPECT_EQ(Named(6, 4, "Draft"), -22);
  // The lowest flag chooses; none of the three is refused.
  EXPECT_EQ(Named(6, 1 | 4, "Date Stamp"), 1);
  EXPECT_EQ(Current("wmName"), "Date Stamp");
  EXPECT_EQ(Named(6, 8, "Draft"), -10);
}

TEST_F(DdmSessionWatermarksTest, NamesMustEndWithinTheSizeAndTheInput) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  const Bytes draft = Text(std::string("Draft\0", 6));
  EXPECT_EQ(Send(3, 6, 1, 6, draft).result, 1);
  EXPECT_EQ(Send(3, 6, 1, 5, draft).result, -10);
  std::vector<BYTE> record = Record(3, 6, 1, 6, draft);
  EXPECT_EQ(Send(record, static_cast<ULONG>(record.size() - 1)).result, -10);
  EXPECT_EQ(Send(3, 10, 1, 1, Text("0")).result, -10);
  // No watermark is named by the empty text.
  for (const int32_t flag : {1, 2, 4}) EXPECT_EQ(Named(6, flag, ""), -10) << flag;
}

TEST_F(DdmSessionWatermarksTest, UserWatermarksReachTheStoreAtCommit) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Text(kWatermarkText, "Mine", 65)), 1);
  EXPECT_EQ(Named(6, 2, "Mine"), 1);
  EXPECT_EQ(List(5), (std::vector<std::string>{"Confidential", "Date Stamp", "Draft", "Mine"}));
  EXPECT_TRUE(StoredNames().empty());
  // The store takes four: the session refuses a fifth new name, but still
  // replaces one it holds.
  for (const char* name : {"B", "C", "D"}) EXPECT_EQ(Named(6, 2, name), 1) << name;
  EXPECT_EQ(Named(6, 2, "E"), -10);
  EXPECT_EQ(Named(6, 2, "Mine"), 1);
  EXPECT_EQ(Named(6, 4, "D"), 1);
  EXPECT_EQ(Named(6, 4, "D"), -22);
  EXPECT_EQ(Named(6, 2, "E"), 1);
  // A name longer than the store can key.
  EXPECT_EQ(Named(6, 4, "E"), 1);
  EXPECT_EQ(Named(6, 2, std::string(64, 'L')), -10);
  EXPECT_EQ(Named(6, 2, std::string(63, 'L')), 1);
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"B", u"C", std::u16string(63, u'L'), u"Mine"}));

  Again();
  EXPECT_EQ(List(5), (std::vector<std::string>{"Confidential", "Date Stamp", "Draft", "B", "C", std::string(63, 'L'),
                                               "Mine"}));
  EXPECT_EQ(Named(6, 1, "Mine"), 1);
  EXPECT_EQ(Read()[kWatermarkText].text, "Mine");
  EXPECT_EQ(Current("wmName"), "Mine");
}

TEST_F(DdmSessionWatermarksTest, CommitRemovesOnlyWhatTheSessionDeleted) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  StoreElsewhere(u"A");
  StoreElsewhere(u"B");
  Again();
  EXPECT_EQ(Named(6, 4, "A"), 1);
  // Stored by another process after begin.
  StoreElsewhere(u"C");
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"B", u"C"}));
}

TEST_F(DdmSessionWatermarksTest, ANameWithoutAnAnsiFormKeepsItsOwn) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Text(kWatermarkText, "Wide", 65)), 1);
  StoreElsewhere(u"\u4e2d\u6587");
  Again();
  // Listed and selected under its ANSI form, which names it as stored.
  EXPECT_EQ(List(5), (std::vector<std::string>{"Confidential", "Date Stamp", "Draft", "??"}));
  EXPECT_EQ(Named(6, 1, "??"), 1);
  EXPECT_EQ(Current("wmName"), "\u4e2d\u6587");
  EXPECT_EQ(Read()[kWatermarkText].text, "Wide");
  // That form is not its name: it can neither be stored nor deleted so.
  EXPECT_EQ(Named(6, 2, "??"), -10);
  EXPECT_EQ(Named(6, 4, "??"), -10);
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(StoredNames(), std::vector<std::u16string>{u"\u4e2d\u6587"});
}

TEST_F(DdmSessionWatermarksTest, ListOperationsLeaveTheCurrentWatermarkAlone) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  // A bitmap watermark stored while the current one is a text printed
  // transparently: loading it would turn the printing to "Background".
  Qvpf::CDeviceModelMgrDdm* model = session_->DeviceModel();
  ASSERT_EQ(model->SetOptionString("wmType", "Bitmap"), S_OK);
  StoreElsewhere(u"Picture");
  ASSERT_EQ(model->SetOptionString("wmType", "Text"), S_OK);
  ASSERT_EQ(model->SetOptionString("WatermarkOptions", "Transparency"), S_OK);
  ASSERT_EQ(model->SetOptionString("wmName", "Mine"), S_OK);
  ASSERT_EQ(Write(BlockWriter().Text(kWatermarkText, "Current", 65)), 1);
  ASSERT_EQ(Send(0, 1002).result, 1);

  Again();
  EXPECT_EQ(List(5), (std::vector<std::string>{"Confidential", "Date Stamp", "Draft", "Picture"}));
  EXPECT_EQ(Current("WatermarkOptions"), "Transparency");
  EXPECT_EQ(Current("wmType"), "Text");
  EXPECT_EQ(Current("wmName"), "Mine");
  EXPECT_EQ(Read()[kWatermarkText].text, "Current");
  EXPECT_EQ(Send(0, 1002).result, 1);
  EXPECT_EQ(Current("WatermarkOptions"), "Transparency");
  EXPECT_EQ(Current("wmName"), "Mine");
}

TEST_F(DdmSessionWatermarksTest, AWatermarkTheStoreNoLongerTakesFailsTheCommitAfterTheDevmode) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 4)), 1);
  EXPECT_EQ(Named(6, 2, "Late"), 1);
  // Another process fills the store after begin.
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) StoreElsewhere(name);
  EXPECT_EQ(Send(0, 1002).result, -10);
  const std::vector<BYTE> user = Stored(9);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(user.data())->dmCopies, 4);
  EXPECT_EQ(StoredNames(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));
}

class DdmSessionMarginsTest : public DdmSessionListsTest {
 protected:
  int32_t SetValues(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    const uint16_t values[4] = {left, top, right, bottom};
    Bytes bytes(8);
    std::memcpy(bytes.data(), values, 8);
    return Send(3, 11, 0, 8, bytes).result;
  }
  std::vector<int> Values() {
    const Reply reply = Send(2, 11, 0, 8, Bytes(8, 0));
    EXPECT_EQ(reply.result, 1);
    uint16_t values[4] = {};
    std::memcpy(values, reply.data.data(), 8);
    return {values[0], values[1], values[2], values[3]};
  }
  // The entry's four features: left, top, right, bottom.
  std::vector<int> Entry(const std::string& prefix) {
    std::vector<int> values;
    for (const char* side : {"_Left", "_Top", "_Right", "_Bottom"}) {
      int32_t value = -1;
      EXPECT_EQ(session_->DeviceModel()->GetOptionInt(prefix + side, value), S_OK) << prefix << side;
      values.push_back(value);
    }
    return values;
  }
  std::string Paper(const char* entry) {
    std::string option;
    EXPECT_EQ(session_->DeviceModel()->GetOptionString(entry, option), S_OK) << entry;
    return option;
  }
};

TEST_F(DdmSessionMarginsTest, EntriesAreBoundToPaperCodes) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  // The first entry starts with the locale's paper, Letter (code 1).
  uint32_t size = 0;
  EXPECT_EQ(List(9, &size), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(Send(3, 11, 0, 7, Bytes(8, 1)).result, -5);
  EXPECT_EQ(Send(2, 11, 0, 7, Bytes(8, 1)).result, -5);

  // A code that an entry has is written there; A4 (9) takes the free one.
  ASSERT_EQ(SetValues(10, 20, 30, 40), 1);
  EXPECT_EQ(Named(10, 2, "1"), 1);
  EXPECT_EQ(Entry("MarginsEntry1"), (std::vector<int>{10, 20, 30, 40}));
  ASSERT_EQ(SetValues(1, 2, 3, 4), 1);
  EXPECT_EQ(Named(10, 2, "9"), 1);
  EXPECT_EQ(Paper("MarginsEntry2_PaperSize"), "A4");
  EXPECT_EQ(Entry("MarginsEntry2"), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Entry("MarginsEntry1"), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(List(9, &size), (std::vector<std::string>{"1", "9", "0"}));
  EXPECT_EQ(size, 7u);
  // Statement, Executive, Tabloid and A3 take entries 3 to 6; then no
  // entry is free. Deleting them frees the four again.
  for (const char* code : {"6", "7", "3", "8"}) EXPECT_EQ(Named(10, 2, code), 1) << code;
  EXPECT_EQ(Paper("MarginsEntry6_PaperSize"), "A3");
  EXPECT_EQ(List(9), (std::vector<std::string>{"1", "9", "6", "7", "3", "8", "0"}));
  EXPECT_EQ(Named(10, 2, "5"), -10);
  EXPECT_EQ(Named(10, 2, "4242"), -10);
  for (const char* code : {"6", "7", "3", "8"}) EXPECT_EQ(Named(10, 4, code), 1) << code;
  EXPECT_EQ(List(9), (std::vector<std::string>{"1", "9", "0"}));

  EXPECT_EQ(Named(10, 1, "1"), 1);
  EXPECT_EQ(Values(), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(Named(10, 1, "12"), -10);
  // The entry of every other paper size is "Margins".
  ASSERT_EQ(SetValues(7, 7, 7, 7), 1);
  EXPECT_EQ(Named(10, 2, "0"), 1);
  EXPECT_EQ(Entry("Margins"), (std::vector<int>{7, 7, 7, 7}));
  EXPECT_EQ(Named(10, 1, "9"), 1);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Named(10, 1, "0"), 1);
  EXPECT_EQ(Values(), (std::vector<int>{7, 7, 7, 7}));

  EXPECT_EQ(Named(10, 4, "0"), -10);
  EXPECT_EQ(Named(10, 4, "1"), 1);
  EXPECT_EQ(Paper("MarginsEntry1_PaperSize"), "NotDefined");
  EXPECT_EQ(Named(10, 4, "1"), -10);
  EXPECT_EQ(List(9), (std::vector<std::string>{"9", "0"}));
  // A free entry, but no paper carries the code.
  EXPECT_EQ(Named(10, 2, "4242"), -21);
  EXPECT_EQ(Named(10, 2, "5"), 1);
  EXPECT_EQ(Paper("MarginsEntry1_PaperSize"), "Legal");
  EXPECT_EQ(List(9), (std::vector<std::string>{"5", "9", "0"}));
  EXPECT_EQ(Named(10, 8, "5"), -10);
}

TEST_F(DdmSessionMarginsTest, ValuesTurnWithThePage) {
  OpenSession();
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(SetValues(5, 6, 8, 7), 1);
  ASSERT_EQ(Named(10, 2, "9"), 1);
  ASSERT_EQ(session_->DeviceModel()->SetOptionString("Orientation", "Landscape"), S_OK);
  // The page's left edge is the entry's bottom, its top the entry's left.
  EXPECT_EQ(Named(10, 1, "9"), 1);
  EXPECT_EQ(Values(), (std::vector<int>{7, 5, 6, 8}));
  ASSERT_EQ(SetValues(1, 2, 3, 4), 1);
  EXPECT_EQ(Named(10, 2, "9"), 1);
  EXPECT_EQ(Entry("MarginsEntry2"), (std::vector<int>{2, 3, 4, 1}));
}

}  // namespace
}  // namespace ddmtest
