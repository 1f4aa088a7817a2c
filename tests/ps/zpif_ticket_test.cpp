// The special-pages job ticket: the value's records read within its size,
// the ticket's text byte for byte, the booklet's back cover, the media
// collection's cases, and the maker over a table manager.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ps/main/functions/zpifmaker.h"
#include "tests/ps/invocation_model.h"

namespace pstest {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, so 256 goes in as 0x00, 0x01. Every 16-bit field the record builders
// below write passes through here.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Builds a cover record, type 1 for the front and 2 for the back. The second byte is the record's
// own length and must equal the bytes pushed: 3 + 2 + 5 + 2 + 2 = 14. A new field means changing
// that number too, or the reader takes the next record from the wrong place.
Bytes Cover(uint8_t type, uint16_t paper, uint8_t colour, uint8_t media, uint8_t cover, uint8_t tray8,
            uint16_t length = 0, uint16_t width = 0) {
  Bytes r = {type, 14, 0};
  Put16(r, paper);
  r.insert(r.end(), {colour, media, cover, tray8, 0});
  Put16(r, length);
  Put16(r, width);
  return r;
}
// Type 3, 17 bytes: 3 + 2 + 4 for the head and codes, then four 16-bit fields. The last two, the
// custom size, stay 0, which is why an insert on paper 256 comes out as 0 by 0.
Bytes Insert(uint8_t position, uint16_t paper, uint8_t colour, uint8_t media, uint8_t tray8, uint16_t count,
             uint16_t page) {
  Bytes r = {3, 17, position};
  Put16(r, paper);
  r.insert(r.end(), {colour, media, tray8, 0});
  Put16(r, count);
  Put16(r, page);
  Put16(r, 0);
  Put16(r, 0);
  return r;
}
// Type 4, 16 bytes. Unlike the other two records, the paper code follows the length byte directly,
// so the codes sit one byte earlier. The page range is at offsets 8 to 11 and the custom size at
// 12 to 15, where a test patches it by index.
Bytes Exception(uint16_t paper, uint8_t colour, uint8_t media, uint8_t sides, uint16_t first, uint16_t last) {
  Bytes r = {4, 16};
  Put16(r, paper);
  r.insert(r.end(), {colour, media, sides, 0});
  Put16(r, first);
  Put16(r, last);
  Put16(r, 0);
  Put16(r, 0);
  return r;
}
// Joins the records into a whole value: a four-byte count, low byte first, the records, then a
// single 0 as the end record. UINT32_MAX means "use the real number of records"; another count, or
// `end` false, builds a value that disagrees with its contents.
Bytes Value(const std::vector<Bytes>& records, uint32_t count = UINT32_MAX, bool end = true) {
  if (count == UINT32_MAX) count = static_cast<uint32_t>(records.size());
  Bytes v = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count >> 16),
             static_cast<uint8_t>(count >> 24)};
  for (const Bytes& r : records) v.insert(v.end(), r.begin(), r.end());
  if (end) v.push_back(0);
  return v;
}

// The codes left out matter as much as those present: media type and colour 7, sides 9 and cover
// type 5 are unknown here, and A3 has a name but no dimensions. The tests use these gaps to reach
// the cases where an element is dropped or the build fails.
Qvpf::ZpifCodeTables Tables() {
  Qvpf::ZpifCodeTables t;
  t.mediaType = {{1, {"keyword", "stationery"}}};
  t.mediaColor = {{1, {"keyword", "white"}}};
  t.sides = {{2, {"keyword", "two-sided-long-edge"}}};
  t.coverType = {{0, {"keyword", "no-cover"}}};
  t.paperSize = {{9, "A4"}, {256, "SpecifySize"}, {8, "A3"}};
  t.tray8 = {{0, "Off"}, {1, "On"}};
  t.insertPosition = {{0, "Before"}, {1, "After"}};
  t.paperDimension = {{"A4", {"integer", {"21000", "29700"}}}};
  return t;
}

// Runs the reader and then the builder, and returns a marker text that tells which of the two
// refused the value. The size check comes first, so a value with nothing after its count never
// reaches the reader.
std::string Ticket(const Bytes& value, bool booklet = false) {
  Qvpf::SpecialPageRecordList list;
  std::string text;
  if (value.size() <= 4 || Qvpf::ParseSpecialPageRecords(list, value.data(), value.size()) == 0)
    return "<unreadable>";
  // The reader keeps the end record as the last entry of the list. It is not a page to print, so
  // it is taken off before the ticket is built.
  list.entries.pop_back();
  if (!Qvpf::BuildSpecialPagesTicket(list.entries, Tables(), booklet, text)) return "<failed>";
  return text;
}

// Each piece of the ticket brings its own line break in front, so the head ends without one and
// the tail starts with one. An expected text can be put together by plain concatenation.
constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<zpif version=\"1.0\" qvrs-version=\"2.06\" "
    "xml:lang=\"en-US\">\r\n\t<job-template-attributes>";
constexpr char kTail[] = "\r\n\t</job-template-attributes>\r\n</zpif>";

// Checks the order and nesting of a whole ticket. The cover stands alone, while the two
// neighbouring inserts share one insert-sheet set, each as a value of its own.
TEST(ZpifTicketTest, FrontCoverThenTwoInsertsByteForByte) {
  const std::string text =
      Ticket(Value({Cover(1, 9, 1, 1, 0, 0), Insert(1, 9, 1, 1, 0, 2, 3), Insert(0, 256, 7, 7, 0, 1, 9)}));
  // An insert's media collection lies one level deeper than a cover's, inside the value element,
  // so the same A4 size needs one more tab on each line than in the cover below.
  const std::string a4 =
      "\r\n\t\t\t\t\t<media-size syntax=\"collection\">\r\n\t\t\t\t\t\t<x-dimension "
      "syntax=\"integer\">21000</x-dimension>\r\n\t\t\t\t\t\t<y-dimension "
      "syntax=\"integer\">29700</y-dimension>\r\n\t\t\t\t\t</media-size>";
  EXPECT_EQ(text, std::string(kHead) +
                      "\r\n\t\t<cover-front syntax=\"collection\">"
                      "\r\n\t\t\t<cover-type syntax=\"keyword\">no-cover</cover-type>"
                      "\r\n\t\t\t<media-col syntax=\"collection\">"
                      "\r\n\t\t\t\t<media-type syntax=\"keyword\">stationery</media-type>"
                      "\r\n\t\t\t\t<media-color syntax=\"keyword\">white</media-color>"
                      "\r\n\t\t\t\t<media-size syntax=\"collection\">"
                      "\r\n\t\t\t\t\t<x-dimension syntax=\"integer\">21000</x-dimension>"
                      "\r\n\t\t\t\t\t<y-dimension syntax=\"integer\">29700</y-dimension>"
                      "\r\n\t\t\t\t</media-size>"
                      "\r\n\t\t\t</media-col>"
                      "\r\n\t\t</cover-front>"
                      "\r\n\t\t<insert-sheet syntax=\"1setOf\">"
                      "\r\n\t\t\t<value syntax=\"collection\">"
                      "\r\n\t\t\t\t<insert-after-page-number syntax=\"integer\">3</insert-after-page-number>"
                      "\r\n\t\t\t\t<insert-count syntax=\"integer\">2</insert-count>"
                      "\r\n\t\t\t\t<media-col syntax=\"collection\">"
                      "\r\n\t\t\t\t\t<media-type syntax=\"keyword\">stationery</media-type>"
                      "\r\n\t\t\t\t\t<media-color syntax=\"keyword\">white</media-color>" +
                      a4 +
                      "\r\n\t\t\t\t</media-col>"
                      "\r\n\t\t\t</value>"
                      // "Before" inserts before page 1 whatever the page; a custom
                      // size of 0 by 0 and unknown media codes.
                      "\r\n\t\t\t<value syntax=\"collection\">"
                      "\r\n\t\t\t\t<insert-after-page-number syntax=\"integer\">0</insert-after-page-number>"
                      "\r\n\t\t\t\t<insert-count syntax=\"integer\">1</insert-count>"
                      "\r\n\t\t\t\t<media-col syntax=\"collection\">"
                      "\r\n\t\t\t\t\t<media-size syntax=\"collection\">"
                      "\r\n\t\t\t\t\t\t<x-dimension syntax=\"integer\">0</x-dimension>"
                      "\r\n\t\t\t\t\t\t<y-dimension syntax=\"integer\">0</y-dimension>"
                      "\r\n\t\t\t\t\t</media-size>"
                      "\r\n\t\t\t\t</media-col>"
                      "\r\n\t\t\t</value>"
                      "\r\n\t\t</insert-sheet>" +
                      kTail);
}

TEST(ZpifTicketTest, ExceptionRangesSidesAndCustomSize) {
  // Paper 256 is the custom size, so the dimensions must come from the record and not from the
  // table. Exception() writes them as 0, hence the four bytes set by hand, low byte first: 0x0B9A
  // is 2970 and 0x0834 is 2100.
  Bytes exception = Exception(256, 1, 1, 2, 4, 6);
  exception[12] = 0x9A;  // length 2970
  exception[13] = 0x0B;
  exception[14] = 0x34;  // width 2100
  exception[15] = 0x08;
  const std::string text = Ticket(Value({exception}));
  // The record carries only the page range, 4 to 6. The input-documents range of 1 to 1 is written
  // by the builder itself.
  EXPECT_NE(text.find("\r\n\t\t<page-overrides syntax=\"1setOf\">\r\n\t\t\t<value syntax=\"collection\">"
                      "\r\n\t\t\t\t<input-documents syntax=\"1setOf\">\r\n\t\t\t\t\t<value syntax=\"rangeOfInteger\">"
                      "\r\n\t\t\t\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>"
                      "\r\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">1</upper-bound>"
                      "\r\n\t\t\t\t\t</value>\r\n\t\t\t\t</input-documents>"
                      "\r\n\t\t\t\t<pages syntax=\"1setOf\">\r\n\t\t\t\t\t<value syntax=\"rangeOfInteger\">"
                      "\r\n\t\t\t\t\t\t<lower-bound syntax=\"integer\">4</lower-bound>"
                      "\r\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">6</upper-bound>"
                      "\r\n\t\t\t\t\t</value>\r\n\t\t\t\t</pages>"
                      "\r\n\t\t\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>"),
            std::string::npos)
      << text;
  // The ticket's unit is ten times finer than the record's: width 2100 becomes x 21000 and length
  // 2970 becomes y 29700. The record stores length first, the ticket writes x first, so a swap of
  // the two would show here.
  EXPECT_NE(text.find("<x-dimension syntax=\"integer\">21000</x-dimension>"), std::string::npos);
  EXPECT_NE(text.find("<y-dimension syntax=\"integer\">29700</y-dimension>"), std::string::npos);
  // An unknown sides code leaves the element out; a paper without ticket
  // attributes leaves the size out.
  const std::string other = Ticket(Value({Exception(8, 1, 1, 9, 1, 1)}));
  EXPECT_EQ(other.find("<sides"), std::string::npos);
  EXPECT_EQ(other.find("<media-size"), std::string::npos);
}

TEST(ZpifTicketTest, InterposerAndBookletBackCover) {
  // The last argument sets tray 8 to "On". The media collection then holds the interposer name
  // alone: the search text closes media-col right after media-type, so a colour or size written
  // there would break the match.
  const std::string interposer = Ticket(Value({Cover(1, 9, 1, 1, 0, 1)}));
  EXPECT_NE(interposer.find("<media-col syntax=\"collection\">\r\n\t\t\t\t<media-type "
                            "syntax=\"name\">interposer</media-type>\r\n\t\t\t</media-col>"),
            std::string::npos)
      << interposer;
  // The same two covers are built both ways. Only the booklet flag differs, so it alone accounts
  // for the back cover going away.
  const Bytes covers = Value({Cover(1, 9, 1, 1, 0, 0), Cover(2, 9, 1, 1, 0, 0)});
  EXPECT_NE(Ticket(covers).find("<cover-back"), std::string::npos);
  const std::string booklet = Ticket(covers, true);
  EXPECT_NE(booklet.find("<cover-front"), std::string::npos);
  EXPECT_EQ(booklet.find("<cover-back"), std::string::npos);
  // A back cover alone is written.
  EXPECT_NE(Ticket(Value({Cover(2, 9, 1, 1, 0, 0)}), true).find("<cover-back"), std::string::npos);
  // A change of kind closes the set: two insert sets around an exception.
  const std::string sets =
      Ticket(Value({Insert(1, 9, 1, 1, 0, 1, 2), Exception(9, 1, 1, 2, 3, 3), Insert(1, 9, 1, 1, 0, 1, 5)}));
  size_t count = 0;
  for (size_t at = sets.find("<insert-sheet"); at != std::string::npos; at = sets.find("<insert-sheet", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
}

TEST(ZpifTicketTest, BadValuesGiveNoTicket) {
  // In a value with one insert, offset 4 is the record's type and offset 5 its length. The full
  // value has 4 + 17 + 1 = 22 bytes; cutting 4 leaves 14 of the record's 17.
  Bytes truncated = Value({Insert(1, 9, 1, 1, 0, 1, 2)});
  truncated.resize(truncated.size() - 4);
  Bytes longRecord = Value({Insert(1, 9, 1, 1, 0, 1, 2)});
  longRecord[5] = 200;  // length runs past the value
  Bytes shortRecord = Value({Insert(1, 9, 1, 1, 0, 1, 2)});
  shortRecord[5] = 5;  // fields would overlap the next record
  Bytes unknownType = Value({Insert(1, 9, 1, 1, 0, 1, 2)});
  unknownType[4] = 7;
  // The expected text separates two kinds of refusal. A broken layout stops the reader; cover type
  // 5 is well formed and is read, but has no table entry, so the builder fails. An unknown media
  // code, by contrast, only leaves its element out.
  const struct {
    const char* name;
    Bytes value;
    const char* result;
  } cases[] = {
      {"empty", {}, "<unreadable>"},
      {"four bytes", {1, 0, 0, 0}, "<unreadable>"},
      {"no record", Value({}), "<unreadable>"},
      {"no end record", Value({Insert(1, 9, 1, 1, 0, 1, 2)}, 1, false), "<unreadable>"},
      {"record cut short", truncated, "<unreadable>"},
      {"length past the value", longRecord, "<unreadable>"},
      {"length under the record", shortRecord, "<unreadable>"},
      {"unknown type", unknownType, "<unreadable>"},
      {"unknown cover type", Value({Cover(1, 9, 1, 1, 5, 0)}), "<failed>"},
  };
  for (const auto& c : cases) {
    // An exact-size copy: a read past it is a fault under the sanitizers.
    const std::vector<uint8_t> exact(c.value.begin(), c.value.end());
    EXPECT_EQ(Ticket(exact), c.result) << c.name;
  }
  // The count is never read: a value whose count says 7 prints its two
  // records.
  const std::vector<Bytes> two = {Insert(1, 9, 1, 1, 0, 1, 2), Insert(1, 9, 1, 1, 0, 1, 3)};
  const std::string both = Ticket(Value(two));
  EXPECT_EQ(both.find('<'), 0u);
  EXPECT_EQ(Ticket(Value(two, 7)), both);
  // A count below the real number is the telling case: were it used as a limit, the second insert
  // would be lost.
  EXPECT_EQ(Ticket(Value(two, 1)), both);
}

// Feeds the maker from a model made of plain maps instead of a literal table. Tests change the
// model between calls to Make, and each call constructs a new maker, so nothing is carried over
// from the call before.
class ZpifMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.options = {{"pfsst_ZPIF_SpecialPages", "ON"}};
    model_.optionNames = {{"PaperType", {"Plain", "Bare"}},
                          {"PaperColor", {"White"}},
                          {"Duplex", {"None"}},
                          {"CoverPrintingOptions", {"Blank"}},
                          {"SPPaperSize", {"A4", "SpecifySize"}},
                          {"SPTray8Inserter", {"Off", "On"}},
                          {"InsertOptions", {"Before", "After"}}};
    // For paper type and colour the numeric code is looked up under the SP-prefixed feature, but
    // the ticket's syntax and value under the plain one. Cover, size, tray and insert options keep
    // all their attributes under one name. An entry under the wrong feature would silently drop
    // out of the table.
    auto& a = model_.attributeLists;
    a[{"SPPaperType", "Plain", "*Value:"}] = {"1"};
    a[{"PaperType", "Plain", "*ZPIFSyntax:"}] = {"keyword"};
    a[{"PaperType", "Plain", "*ZPIFValue:"}] = {"stationery"};
    a[{"SPPaperType", "Bare", "*Value:"}] = {"2"};  // no ticket attributes: not in the table
    a[{"SPPaperColor", "White", "*Value:"}] = {"1"};
    a[{"PaperColor", "White", "*ZPIFSyntax:"}] = {"keyword"};
    a[{"PaperColor", "White", "*ZPIFValue:"}] = {"white"};
    a[{"CoverPrintingOptions", "Blank", "*Value:"}] = {"0"};
    a[{"CoverPrintingOptions", "Blank", "*ZPIFSyntax:"}] = {"keyword"};
    a[{"CoverPrintingOptions", "Blank", "*ZPIFValue:"}] = {"no-cover"};
    a[{"SPPaperSize", "A4", "*Value:"}] = {"9"};
    a[{"SPPaperSize", "A4", "*ZPIFSyntax:"}] = {"integer"};
    a[{"SPPaperSize", "A4", "*ZPIFValue:"}] = {"(21000,29700)"};
    a[{"SPPaperSize", "SpecifySize", "*Value:"}] = {"256"};
    a[{"SPTray8Inserter", "Off", "*Value:"}] = {"0"};
    a[{"SPTray8Inserter", "On", "*Value:"}] = {"1"};
    a[{"InsertOptions", "Before", "*Value:"}] = {"0"};
    a[{"InsertOptions", "After", "*Value:"}] = {"x1"};  // not a number: not in the table
  }
  // The leading bracket stands for text already in the output, so a result of "[" proves that
  // nothing was added and nothing overwritten. MakeHeader must return true even then.
  std::string Make() {
    std::string out = "[";
    EXPECT_TRUE(Qvpf::CZPIFMaker(&model_, nullptr).MakeHeader(out));
    return out;
  }
  InvocationModel model_;
};

TEST_F(ZpifMakerTest, TablesComeFromTheDescription) {
  Qvpf::ZpifCodeTables tables;
  tables.Build(&model_);
  // The sizes are checked before the lookups because indexing a map adds a missing key. "Bare" has
  // a code but no ticket attributes, which leaves one entry of two.
  EXPECT_EQ(tables.mediaType.size(), 1u);
  EXPECT_EQ(tables.mediaType[1].second, "stationery");
  EXPECT_EQ(tables.coverType[0].second, "no-cover");
  EXPECT_EQ(tables.paperSize[256], "SpecifySize");
  EXPECT_EQ(tables.tray8[1], "On");
  EXPECT_EQ(tables.insertPosition.size(), 1u);
  // The single attribute text "(21000,29700)" is split at the comma into the x and y strings.
  EXPECT_EQ(tables.paperDimension["A4"].second, std::make_pair(std::string("21000"), std::string("29700")));
  // Duplex lists the option "None", but the model gives it no attributes, so no sides entry is
  // made.
  EXPECT_TRUE(tables.sides.empty());
}

TEST_F(ZpifMakerTest, MakerAppendsTheTicketOrNothing) {
  EXPECT_TRUE(Qvpf::SupportsSpecialPagesTicket(&model_));
  // No value, an empty value, a value of zeros: nothing, and no failure.
  EXPECT_EQ(Make(), "[");
  model_.values["SpecialPagesSummary"] = {};
  EXPECT_EQ(Make(), "[");
  // After the four count bytes the first record type is already 0, the end record, so the value
  // names no pages.
  model_.values["SpecialPagesSummary"] = Bytes(64, 0);
  EXPECT_EQ(Make(), "[");
  Bytes value = Value({Cover(1, 9, 1, 1, 0, 0), Cover(2, 9, 1, 1, 0, 0)});
  // The two covers take 4 + 28 + 1 = 33 bytes. Reading stops at the first 0 where a record type is
  // due, so the padding after it has no effect.
  value.resize(8283, 0);  // the feature's size, zero-padded
  model_.values["SpecialPagesSummary"] = value;
  const std::string ticket = Make();
  EXPECT_EQ(ticket.find(std::string("[") + kHead), 0u) << ticket;
  EXPECT_NE(ticket.find("<cover-back"), std::string::npos);
  // Booklet finishing folds the back cover into the front.
  model_.options["BookletFinishing"] = "Fold";
  EXPECT_EQ(Make().find("<cover-back"), std::string::npos);
  model_.options["pfsst_ZPIF_SpecialPages"] = "OFF";
  EXPECT_FALSE(Qvpf::SupportsSpecialPagesTicket(&model_));
}

// The ticket holds what the tab shows: a value beyond the limits of adding
// prints every record it names; only records that the written size could
// not hold again (which the tab refuses too) give no ticket.
TEST_F(ZpifMakerTest, AValueBeyondTheLimitsOfAddingPrintsWhatItNames) {
  // 251 inserts need 4 + 251 * 17 + 1 = 4272 bytes, well within the feature's 8283.
  std::vector<Bytes> inserts(251, Insert(1, 9, 1, 1, 0, 1, 2));
  model_.values["SpecialPagesSummary"] = Value(inserts);
  const std::string many = Make();
  size_t sheets = 0;
  // Counts the page-number element, which is written once per insert. The insert-sheet element
  // would give 1, as neighbouring inserts share a set.
  for (size_t at = many.find("<insert-after-page-number"); at != std::string::npos;
       at = many.find("<insert-after-page-number", at + 1))
    ++sheets;
  EXPECT_EQ(sheets, 251u);
  model_.values["SpecialPagesSummary"] = Value({Cover(1, 9, 1, 1, 0, 0), Cover(1, 9, 1, 1, 0, 0)});
  EXPECT_NE(Make().find("<cover-front"), std::string::npos);
  // 487 is the first number of inserts that does not fit: 4 + 487 * 17 + 1 = 8284, one byte over
  // 8283, while 486 need 8267. The maker then appends nothing but still reports success.
  inserts.resize(487, inserts.front());
  model_.values["SpecialPagesSummary"] = Value(inserts);
  EXPECT_EQ(Make(), "[");
}

}  // namespace
}  // namespace pstest
