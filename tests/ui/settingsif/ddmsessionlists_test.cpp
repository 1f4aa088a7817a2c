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

#include "framework/storage/vsbinfo.h"
#include "framework/util/printerdata.h"
#include "platform/internal.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/dialogs/fontsubstitute.h"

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

TEST_F(DdmSessionFontsTest, AFontTableThatCannotBeStoredFailsTheCommitAfterTheDevmode) {
  StoreTable({{u"Arial", u"Univers"}});
  // The device context's own handle may not write the printer's data.
  OpenSession(false, Open(PRINTER_ACCESS_USE));
  ASSERT_EQ(Begin(), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 3)), 1);
  const Bytes pair = Text(std::string("Arial\0Letter Gothic\0\0", 21));
  ASSERT_EQ(Send(3, 3, 0, 21, pair).result, 1);
  EXPECT_EQ(Send(0, 1002).result, -10);
  const std::vector<BYTE> user = Stored(9);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(user.data())->dmCopies, 3);
  EXPECT_EQ(StoredTable().at(u"Arial"), u"UNIVERS.ZFM");
  // Through a handle with full access it is stored.
  EXPECT_EQ(Send(0, 1002, 1).result, 1);
  EXPECT_EQ(StoredTable().at(u"Arial"), u"GOTHIC.ZFM");
}

}  // namespace
}  // namespace ddmtest
