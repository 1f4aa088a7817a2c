// The header and footer block of Unidrv printers: its layout, the checks of
// a block from the renderer, the texts' round trip, dates, the page-number
// format and the joining of items at one place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testhooks.h"
#include "ui/docevent/headerfooter/headerfooterblock.h"

namespace {

using Qvpf::HeaderFooterBlock;

// Marks each item with -1, the value for no place, so a test sets only the places it needs. A 0
// would not do, because the check of a renderer's block lets 0 through unchanged.
HeaderFooterBlock BlockWithNoPlaces() {
  HeaderFooterBlock block;
  for (int16_t& place : block.positions) place = -1;
  return block;
}

TEST(HeaderFooterBlockTest, PlacesColoursAndNamedValues) {
  EXPECT_EQ(Qvpf::HeaderFooterPlaceCode("LeftTop"), 0x101);
  // A place code holds the column in its high byte, 1 to 3 from left to right, and the row in its
  // low byte, 1 for top and 3 for bottom. "Bottom" is thus column 2, row 3: 0x203. Names without a
  // top or bottom row give -1.
  EXPECT_EQ(Qvpf::HeaderFooterPlaceCode("Bottom"), 0x203);
  EXPECT_EQ(Qvpf::HeaderFooterPlaceCode("RightBottom"), 0x303);
  EXPECT_EQ(Qvpf::HeaderFooterPlaceCode("Center"), -1);
  EXPECT_EQ(Qvpf::HeaderFooterPlaceCode("User"), -1);
  int32_t value = -5;
  EXPECT_TRUE(Qvpf::HeaderFooterNamedValue("OwnerNameForAllUser", value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(Qvpf::HeaderFooterNamedValue("User", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(Qvpf::HeaderFooterNamedValue("Nobody", value));
  // The colours are COLORREF values with blue in the high byte: 0xCC6633 is blue 0xCC, green 0x66,
  // red 0x33. An unknown name falls back to 0, black.
  EXPECT_EQ(Qvpf::HeaderFooterFontColor("Blue"), 0xCC6633u);
  EXPECT_EQ(Qvpf::HeaderFooterFontColor("Purple"), 0x93518Du);
  EXPECT_EQ(Qvpf::HeaderFooterFontColor("Magenta"), 0u);
}

TEST(HeaderFooterBlockTest, BlockFromTheRendererIsTerminatedAndPlacesChecked) {
  HeaderFooterBlock block;
  // This overwrites the positions too, so all six are set again below.
  std::memset(static_cast<void*>(&block), 0x41, sizeof(block));  // every text unterminated
  block.positions[0] = 0x101;
  block.positions[1] = 0;
  block.positions[2] = 0x202;  // not a header or footer place
  block.positions[3] = -1;
  block.positions[4] = 0x7FFF;
  block.positions[5] = 0x303;
  Qvpf::SanitizeHeaderFooterBlock(block);
  // Each text loses its last unit to the terminator, so a field of 64 units keeps 63.
  EXPECT_EQ(std::u16string(block.userName).size(), 63u);
  EXPECT_EQ(std::u16string(block.userId).size(), 31u);
  EXPECT_EQ(std::u16string(block.documentName).size(), 260u);
  EXPECT_EQ(std::u16string(block.date).size(), 10u);
  EXPECT_EQ(std::u16string(block.time).size(), 6u);
  const int16_t expected[6] = {0x101, 0, -1, -1, -1, 0x303};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block.positions[i], expected[i]) << i;
}

TEST(HeaderFooterBlockTest, AnsiRoundTripKeepsTheLimits) {
  const std::u16string exact(63, u'a');
  EXPECT_EQ(Qvpf::AnsiRoundTrip(exact, Qvpf::kHfUserNameLimit), exact);
  // A text over the limit comes back empty instead of being cut: 63 units pass, 64 give nothing.
  EXPECT_EQ(Qvpf::AnsiRoundTrip(exact + u"b", Qvpf::kHfUserNameLimit), u"");
  EXPECT_EQ(Qvpf::AnsiRoundTrip(std::u16string(31, u'z'), Qvpf::kHfUserIdLimit), std::u16string(31, u'z'));
  EXPECT_EQ(Qvpf::AnsiRoundTrip(std::u16string(32, u'z'), Qvpf::kHfUserIdLimit), u"");
  EXPECT_EQ(Qvpf::AnsiRoundTrip(u"", Qvpf::kHfUserIdLimit), u"");

  WCHAR field[4] = {u'#', u'#', u'#', u'#'};
  // The field copy does cut. Its size counts the terminator, so 3 units hold "ab" and a zero, and
  // the fourth unit must stay untouched.
  Qvpf::CopyHeaderFooterField(field, 3, u"abcdef");
  EXPECT_EQ(std::u16string(field), u"ab");
  EXPECT_EQ(field[3], u'#');
}

TEST(HeaderFooterBlockTest, DatesByLocaleOrderAndTime) {
  EXPECT_EQ(Qvpf::FormatHeaderFooterDate(0, 2024, 3, 5), u"03/05/2024");
  EXPECT_EQ(Qvpf::FormatHeaderFooterDate(1, 2024, 3, 5), u"05/03/2024");
  EXPECT_EQ(Qvpf::FormatHeaderFooterDate(2, 2024, 3, 5), u"2024/03/05");
  EXPECT_EQ(Qvpf::FormatHeaderFooterTime(7, 5), u"07:05");
  EXPECT_EQ(Qvpf::FormatHeaderFooterTime(23, 59), u"23:59");

  for (DWORD order : {0u, 1u, 2u}) {
    qvplat::test::LocaleSettings locale;
    locale.dateOrder = order;
    qvplat::test::SetLocale(locale);
    EXPECT_EQ(Qvpf::HeaderFooterDateOrder(), static_cast<int>(order));
  }
  // The locale hook outlives the loop, so the default is put back for later tests.
  qvplat::test::SetLocale(qvplat::test::LocaleSettings{});
}

TEST(HeaderFooterBlockTest, PageFormatAndItemsJoinedAtTheirPlace) {
  EXPECT_EQ(Qvpf::HeaderFooterPageFormat(nullptr), u"Page %d");
  const std::u16string longFormat = u"Seite Nr. %d von";
  // Only the first 9 units are kept, which drops the %d at index 10; such a format prints no
  // number.
  EXPECT_EQ(Qvpf::HeaderFooterPageFormat(&longFormat), u"Seite Nr.");
  const std::u16string dotted = u"P.%d";

  HeaderFooterBlock block = BlockWithNoPlaces();
  block.hasText = 1;
  Qvpf::CopyHeaderFooterField(block.userName, 64, u"alice");
  Qvpf::CopyHeaderFooterField(block.documentName, 261, u"report.txt");
  Qvpf::CopyHeaderFooterField(block.date, 11, u"2024/03/05");
  block.pageNumber = 7;
  block.positions[Qvpf::kHfUserName] = 0x101;
  block.positions[Qvpf::kHfUserId] = 0x101;  // empty: adds nothing
  block.positions[Qvpf::kHfDocumentName] = 0x101;
  block.positions[Qvpf::kHfPageNumber] = 0x203;
  block.positions[Qvpf::kHfDate] = 0x203;
  // Items sharing a place are joined with " : " in item order, so the page number precedes the
  // date although its place was set first only by chance.
  const auto texts = Qvpf::JoinHeaderFooterItems(block, Qvpf::HeaderFooterPageFormat(&dotted));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].place, 0x101);
  EXPECT_EQ(texts[0].text, u"alice : report.txt");
  EXPECT_EQ(texts[1].place, 0x203);
  EXPECT_EQ(texts[1].text, u"P.7 : 2024/03/05");

  EXPECT_TRUE(Qvpf::JoinHeaderFooterItems(BlockWithNoPlaces(), u"Page %d").empty());
  // A format asking for more than the page number prints what it can.
  HeaderFooterBlock page = BlockWithNoPlaces();
  page.pageNumber = 3;
  page.positions[Qvpf::kHfPageNumber] = 0x203;
  // Only the page number is supplied, so the second %d yields nothing while the literal " of "
  // stays, trailing space included.
  const auto one = Qvpf::JoinHeaderFooterItems(page, u"%d of %d");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, u"3 of ");
}

}  // namespace
