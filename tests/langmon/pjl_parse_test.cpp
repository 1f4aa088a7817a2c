// The reader of the device's PJL replies: whole replies, replies cut into
// pieces, replies it gives up on, and the records each handler fills.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "langmon/lmport.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/langmon/port_record_fixture.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

class PjlParseTest : public PortRecordTest {
 protected:
  // Hands each piece over as the port's reader does: again while a whole
  // reply was taken and text is left.
  void Feed(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      size_t cursor = 0;
      int result = qvlm::PjlConsumed;
      int calls = 0;
      do {
        result = qvlm::ParsePjlResponses(piece.data(), piece.size(), &cursor, port_, &flags_, false);
        ASSERT_LE(cursor, piece.size());
        ASSERT_LT(++calls, 10000);
      } while (result == qvlm::PjlConsumed && cursor < piece.size());
      ASSERT_LE(port_->pjl.pendingLength, qvlm::kPjlReplyLimit);
    }
  }

  std::optional<DWORD> Word(const char* name) {
    qvlm::StatusRecord* row = qvlm::FindStatusRecord(name, port_->statusTable, port_, false);
    if (!row || !row->data) return std::nullopt;
    DWORD value = 0;
    std::memcpy(&value, row->data, 4);
    return value;
  }

  // The panel text of "PrinterDisplay", empty when there is none.
  std::u16string Display() {
    qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrinterDisplay", port_->statusTable, port_, false);
    if (!row || !row->data) return u"";
    DWORD kind = 0;
    std::memcpy(&kind, row->data, 4);
    EXPECT_EQ(kind, 16u);
    char16_t text[33] = {};
    std::memcpy(text, row->data + 4, 64);
    return text;
  }

  std::vector<std::pair<WORD, WORD>> Options() {
    std::vector<std::pair<WORD, WORD>> out;
    qvlm::StatusRecord* row = qvlm::FindStatusRecord("PrinterOptConfig", port_->statusTable, port_, false);
    if (!row || !row->data) return out;
    DWORD count = 0;
    std::memcpy(&count, row->data, 4);
    for (DWORD i = 0; i < count; ++i) {
      WORD pair[2];
      std::memcpy(pair, row->data + 4 + 8 * i, 4);
      out.emplace_back(pair[0], pair[1]);
    }
    return out;
  }

  DWORD flags_ = 0;
};

const std::string kStatusReady = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f";

TEST_F(PjlParseTest, StatusReplyInOnePieceAndCutAtEveryByte) {
  Feed({kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
  EXPECT_FALSE(port_->pjl.pendingMark);

  std::vector<std::string> bytes;
  const std::string next = "@PJL USTATUS DEVICE\r\nCODE=40000\r\nDISPLAY=\"Sleep mode\"\r\nONLINE=TRUE\r\n\f";
  for (char c : next) bytes.emplace_back(1, c);
  Feed(bytes);
  EXPECT_EQ(Display(), u"Sleep mode");
  // Several replies in one piece, the last one cut.
  Feed({kStatusReady + "@PJL INFO STATUS\r\nDISPLAY=\"Warm", "ing up\"\r\n\f"});
  EXPECT_EQ(Display(), u"Warming up");
  // A piece that ends a kept reply, holds whole ones and begins another.
  Feed({"@PJL INFO STATUS\r\nDISP",
        "LAY=\"A\"\r\n\f@PJL INFO PAGECOUNT\r\nPAGECOUNT=7\r\n\f" + kStatusReady + "@PJL INFO STATUS\r\nDISPLAY=\"B",
        "\"\r\n\f"});
  EXPECT_EQ(Word("PageCount"), 7u);
  EXPECT_EQ(Display(), u"B");
  EXPECT_FALSE(port_->pjl.pendingMark);
}

// The reader looks for line feeds, form feeds and "=" sixteen bytes at a
// time: texts of every length put each of them at every place of a block,
// with the next reply straight after.
TEST_F(PjlParseTest, SeparatorsAreFoundAtEveryPlaceOfTheirBlock) {
  for (size_t n = 1; n <= 40; ++n) {
    const std::string text(n, static_cast<char>('a' + n % 26));
    const std::string panel = text.substr(0, 32);
    Feed({"@PJL INFO STATUS\r\nDISPLAY=\"" + text + "\"\r\n\f@PJL INFO VARIABLES\r\nPAPERTYPE" +
          std::string(n % 17, ' ') + "=HEAVY\r\nCOPIES=" + std::to_string(n) + "\r\n\f"});
    EXPECT_EQ(Display(), std::u16string(panel.begin(), panel.end())) << n;
    EXPECT_EQ(Word("OppPaperType"), 18u) << n;
    Feed({"@PJL INFO STATUS\r\nDISPLAY=\"Ready\"\r\n\f"});
    EXPECT_EQ(Display(), u"Ready") << n;
  }
}

TEST_F(PjlParseTest, ReplyThatStopsGrowingAfterAnEarlierPieceIsGivenUp) {
  // One empty read after a piece is no loss.
  Feed({"@PJL INFO STATUS\r\nDISP", "", "LAY=\"Kept\"\r\n\f"});
  EXPECT_EQ(Display(), u"Kept");
  // The same text again after an earlier incomplete piece: dropped up to
  // its form feed; the next reply is read.
  Feed({"@PJL INFO STATUS\r\nDISP", "LAY=\"Gone", "", "", "\"\r\n\f", "@PJL INFO STATUS\r\nDISPLAY=\"Next\"\r\n\f"});
  EXPECT_EQ(Display(), u"Next");
}

TEST_F(PjlParseTest, RepliesWithoutHandlerAndGarbageAreSkipped) {
  Feed({"@PJL ECHO hello\r\n\f", "\x01\x02garbage\f", kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
  // A first line not yet complete waits; one that cannot be a reply's is
  // skipped even before its form feed comes.
  Feed({"@PJL UNKNOWN\r\nDISPLAY=\"No\"\r\n", "more\r\n", "\f", kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
  // A line no table knows ends the walk; the lines before it count.
  Feed({"@PJL INFO STATUS\r\nDISPLAY=\"Partly\"\r\nWHATEVER=1\r\n\f"});
  EXPECT_EQ(Display(), u"Partly");
  Feed({kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
}

TEST_F(PjlParseTest, OverlongReplyIsDroppedWithoutGrowingTheKeptText) {
  const std::string huge = "@PJL INFO STATUS\r\nDISPLAY=\"" + std::string(100 * 1024, 'x') + "\"\r\n\f";
  std::vector<std::string> pieces;
  for (size_t at = 0; at < huge.size(); at += 1000) pieces.push_back(huge.substr(at, 1000));
  pieces.push_back(kStatusReady);
  Feed(pieces);
  EXPECT_EQ(Display(), u"Ready");
  // The same in one piece, and a reply whose form feed never comes.
  Feed({huge, "@PJL INFO STATUS\r\nDISPLAY=\"After\"\r\n\f"});
  EXPECT_EQ(Display(), u"After");
  Feed({"@PJL INFO STATUS\r\n" + std::string(70 * 1024, 'y')});
  EXPECT_TRUE(port_->pjl.skipMark);
  Feed({"tail\f", kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
}

TEST_F(PjlParseTest, DisplayTexts) {
  struct Case {
    std::string value;  // the line after DISPLAY
    std::u16string shown;
  } cases[] = {
      {"=\"Ready\"", u"Ready"},
      {"=\"" + std::string(40, 'A') + "\"", std::u16string(32, u'A')},
      {"=\"Cut without quote", u"Ready"},  // malformed: the earlier text stays
      {"Ready", u"Ready"},
      {"=\"\"", u""},
  };
  for (const Case& c : cases) {
    Feed({kStatusReady, "@PJL INFO STATUS\r\nDISPLAY" + c.value + "\r\n\f"});
    EXPECT_EQ(Display(), c.shown) << c.value;
  }
  // Converted from the system code page; the check mark reads "V"; the two
  // private marks at 23 and 31 blank what lies between them.
  qvplat::test::SetAnsiCodePage(65001);
  Feed({"@PJL INFO STATUS\r\nDISPLAY=\"Toner \xE2\x9C\x93\"\r\n\f"});
  EXPECT_EQ(Display(), u"Toner V");
  const std::string marked =
      std::string(23, 'a') + "\xEE\x80\x81" + "bbbbbbb" + "\xEE\x80\x82";  // 32 characters
  Feed({"@PJL INFO STATUS\r\nDISPLAY=\"" + marked + "\"\r\n\f"});
  EXPECT_EQ(Display(), std::u16string(23, u'a') + std::u16string(9, u' '));
}

TEST_F(PjlParseTest, VariablesInquireAndTheirRecords) {
  struct Case {
    std::string reply;
    const char* record;
    std::optional<DWORD> value;
  } cases[] = {
      {"@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nPOWERSAVETIME=30 [2 RANGE]\r\n\t1\r\n\t240\r\n\f",
       "OppPowerSaveTime", 30},
      {"@PJL INFO VARIABLES\r\nPOWERSAVETIME2=45\r\n\f", "OppPowerSaveTime2", 45},
      {"@PJL INFO VARIABLES\r\nPOWERSAVETIME=99999999999\r\n\f", "OppPowerSaveTime", 30},  // too big: ignored
      {"@PJL INFO VARIABLES\r\nPAPERTYPE3=COATED2 [3 ENUMERATED]\r\n\tNORMAL\r\n\tCOATED\r\n\f", "OppPaperType3",
       17},
      {"@PJL INFO VARIABLES\r\nPAPERTYPE=OHP\r\n\f", "OppPaperType", 2},
      {"@PJL INFO VARIABLES\r\nPAPERTYPE9=CARD\r\n\f", "OppPaperType", 3},
      {"@PJL INFO VARIABLES\r\nPAPERSORT=ON\r\n\f", "OppPaperSort", 1},
      {"@PJL INFO VARIABLES\r\nINTRAYMTDIR=LONG\r\n\f", "OppIntrayMTDir", 1},
      {"@PJL INFO VARIABLES\r\nOUTBIN=OUTTRAY1\r\n\f", "OppOuttray", 1},
      {"@PJL INFO VARIABLES\r\nOUTBIN=SIDEWAYS\r\n\f", "OppOuttray", 1},  // no such word
      {"@PJL INQUIRE OUTBIN\r\nOUTTRAY2\r\n\f", "OppOuttray", 2},
      {"@PJL INQUIRE POWERSAVETIME\r\n60\r\n\f", "OppPowerSaveTime", 60},
      {"@PJL INQUIRE\r\n\f", "OppPowerSaveTime", 60},  // no name: nothing read
      {"@PJL INQUIRE COPIES\r\n1000\r\n\f", "OppCopies", std::nullopt},  // not a record of the database
  };
  for (const Case& c : cases) {
    flags_ = 0;
    Feed({c.reply});
    EXPECT_EQ(Word(c.record), c.value) << c.reply;
    const bool variables = c.reply.rfind("@PJL INFO VARIABLES", 0) == 0;
    EXPECT_EQ((flags_ & qvlm::PjlVariablesRead) != 0, variables) << c.reply;
  }
}

TEST_F(PjlParseTest, PageCountAssetPlateAndLanguage) {
  struct Case {
    std::string reply;
    const char* record;
    std::optional<DWORD> value;
  } cases[] = {
      {"@PJL INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n\f", "PageCount", 1234},
      {"@PJL INFO PAGECOUNT\r\nPAGECOUNT=\r\n\f", "PageCount", 1234},
      {"@PJL INFO PAGECOUNT\r\nPAGE\r\n\f", "PageCount", 1234},
      {"@PJL INFO PAGECOUNT\r\nPAGECOUNT=5\r\nMORE\r\n\f", "PageCount", 1234},
      {"@PJL INFO PAGECOUNT\r\nPAGECOUNT=4294967296\r\n\f", "PageCount", 1234},
      {"@PJL DINQUIRE LANG\r\nJAPANESE\r\n\f", "DisplayLang", std::nullopt},  // no refresh asked for
  };
  for (const Case& c : cases) {
    Feed({c.reply});
    EXPECT_EQ(Word(c.record), c.value) << c.reply;
  }
  EXPECT_EQ(port_->displayLanguage, 14u);

  port_->refreshRequested = 1;
  for (auto [reply, language] : {std::pair<std::string, DWORD>{"@PJL DINQUIRE LANG\r\nJAPANESE\r\n\f", 14},
                                 {"@PJL DINQUIRE LANG\r\nKLINGON\r\n\f", 0},
                                 {"@PJL DINQUIRE LANG\r\nCZ\f", 0},
                                 {"@PJL DINQUIRE LANG\r\nHUNGARIAN\r\n\f", 19}}) {
    Feed({reply});
    EXPECT_EQ(Word("DisplayLang"), language) << reply;
  }
  Feed({"@PJL INFO ASSETPLATE\r\nABCDEFGHIJ\r\n\f"});
  qvlm::StatusRecord* plate = qvlm::FindStatusRecord("AssetPlate", port_->statusTable, port_, false);
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(plate->data, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(plate->data), "ABCDEFG");
  Feed({"@PJL INFO ASSETPLATE\r\nAB\f"});
  EXPECT_STREQ(reinterpret_cast<const char*>(plate->data), "AB");
  EXPECT_STREQ(port_->assetPlate, "AB");
}

// A reply seen before makes its stores again without being read again:
// what it leaves must be what reading it leaves, whatever happened to the
// records, the code page or the model in between.
TEST_F(PjlParseTest, RepeatedReplyLeavesWhatReadingItLeaves) {
  qvlm::StatusRecord* display = qvlm::FindStatusRecord("PrinterDisplay", port_->statusTable, port_, true);
  ASSERT_NE(display, nullptr);
  // A record changed elsewhere gets the reply's value again and is marked
  // changed; an unchanged one is not marked.
  Feed({kStatusReady});
  BYTE other[132] = {16};
  other[4] = 'X';
  ASSERT_TRUE(qvlm::SetStatusValue(port_, "PrinterDisplay", other, sizeof(other)));
  display->changed = 0;
  Feed({kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
  EXPECT_EQ(display->changed, 1u);
  display->changed = 0;
  Feed({kStatusReady});
  EXPECT_EQ(display->changed, 0u);
  // A value released (as a publication releases one it does not keep) is
  // made again; so is one cut in pieces.
  qvlm::HeapFreeIfAny(display->data);
  display->data = nullptr;
  Feed({kStatusReady});
  EXPECT_EQ(Display(), u"Ready");
  ASSERT_TRUE(qvlm::SetStatusValue(port_, "PrinterDisplay", other, sizeof(other)));
  Feed({kStatusReady.substr(0, 30), kStatusReady.substr(30)});
  EXPECT_EQ(Display(), u"Ready");

  // The same bytes in another code page are converted again.
  const std::string check = "@PJL INFO STATUS\r\nDISPLAY=\"Toner \xE2\x9C\x93\"\r\n\f";
  qvplat::test::SetAnsiCodePage(1252);
  Feed({check});
  EXPECT_NE(Display(), u"Toner V");
  qvplat::test::SetAnsiCodePage(65001);
  Feed({check});
  EXPECT_EQ(Display(), u"Toner V");

  // A model without the record stores nothing; the same reply for a model
  // with it stores there.
  const std::string second = "@PJL INFO VARIABLES\r\nPOWERSAVETIME2=45\r\n\f";
  port_->deviceModelMask = 0x0000000100000000ull;
  Feed({second});
  EXPECT_EQ(Word("OppPowerSaveTime2"), std::nullopt);
  port_->deviceModelMask = 0x0001000000000000ull;
  flags_ = 0;
  Feed({second});
  EXPECT_EQ(Word("OppPowerSaveTime2"), 45u);
  // The reader flags the reply set are set again.
  EXPECT_NE(flags_ & qvlm::PjlVariablesRead, 0u);

  // More stores than a memo holds: every one is made each time, the last
  // one deciding.
  std::string many = "@PJL INFO VARIABLES\r\n";
  for (size_t i = 0; i <= qvlm::kPjlReplyMemoStores; ++i) many += i % 2 ? "PAPERTYPE=OHP\r\n" : "PAPERTYPE=CARD\r\n";
  many += "\f";
  for (int round = 0; round < 2; ++round) {
    const DWORD label = 6;
    ASSERT_TRUE(qvlm::SetStatusValue(port_, "OppPaperType", &label, 4));
    Feed({many});
    EXPECT_EQ(Word("OppPaperType"), qvlm::kPjlReplyMemoStores % 2 ? 2u : 3u) << round;
  }
  // A reply whose walk ends at a line it does not know keeps what its
  // known lines gave, the second time too.
  const std::string partly = "@PJL INFO STATUS\r\nDISPLAY=\"Partly\"\r\nWHATEVER=1\r\n\f";
  for (int round = 0; round < 2; ++round) {
    Feed({kStatusReady, partly});
    EXPECT_EQ(Display(), u"Partly") << round;
  }
}

TEST_F(PjlParseTest, ConfigurationRemovesAndAddsOptionsAndSetsTrayTypes) {
  EXPECT_TRUE(qvlm::AddPrinterOption(1001, 1001, 0, port_));
  EXPECT_TRUE(qvlm::AddPrinterOption(7001, 7001, 1, port_));
  EXPECT_FALSE(qvlm::AddPrinterOption(7001, 7001, 1, port_));  // once only
  Feed({"@PJL INFO CONFIG\r\nIN TRAYS [2 ENUMERATED]\r\n\tINTRAY1\r\n\tINTRAY2\r\n"
        "INTRAY1 TYPE=NORMAL\r\nDUPLEX\r\nOUT TRAYS=OUTTRAY2\r\nMEMORY=65536\r\n\f"});
  const std::vector<std::pair<WORD, WORD>> expected = {{1, 1}, {6001, 6001}, {7001, 7001}};
  EXPECT_EQ(Options(), expected);
  EXPECT_TRUE(qvlm::HasPrinterOption(6001, 6001, port_));
  EXPECT_FALSE(qvlm::HasPrinterOption(1001, 1001, port_));
  qvlm::StatusRecord* bins = qvlm::FindStatusRecord("PrinterBinConfig", port_->statusTable, port_, false);
  ASSERT_NE(bins, nullptr);
  ASSERT_NE(bins->data, nullptr);
  WORD tray1[2];
  std::memcpy(tray1, bins->data + 4 + 12, 4);
  EXPECT_EQ(tray1[0], 1);
  EXPECT_EQ(tray1[1], 2);
  // A reply without the duplex line removes it again.
  Feed({"@PJL INFO CONFIG\r\nINTRAY1 TYPE=LARGE\r\n\f"});
  EXPECT_FALSE(qvlm::HasPrinterOption(1, 1, port_));
  std::memcpy(tray1, bins->data + 4 + 12, 4);
  EXPECT_EQ(tray1[1], 3);
}

}  // namespace
}  // namespace prntest
