// The Unidrv core's page record: one line per item in call order, and the
// bounds that keep a page of repeated overlays from growing without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/unidrv_displaylist.h"
#include "tests/host/png_picture.h"
#include "tests/support/platform_fixture.h"

namespace {

using prnhost::core::UniDisplayList;
using prnhost::core::UniItem;
using prnhost::core::UniPageGeometry;

// An A4 sheet at 600 dpi: 210 mm / 25.4 * 600 is 4961 and 297 mm is 7016. The margin is the same
// on all sides, 4725 + 2 * 118 = 4961 and 6780 + 2 * 118 = 7016, so paper, printable area and
// offset must change together.
UniPageGeometry A4At600() {
  UniPageGeometry g;
  g.paperWidth = 4961;
  g.paperHeight = 7016;
  g.printableWidth = 4725;
  g.printableHeight = 6780;
  g.offsetX = g.offsetY = 118;
  return g;
}

// The heading carries the number passed to Record and the paper size, not the printable size. The
// items differ in kind and in which optional parts they set, so a part left unset shows up in the
// expected text too.
TEST(UniDisplayListTest, TheRecordListsEachItemInCallOrder) {
  UniDisplayList page(A4At600());
  UniItem text;
  text.kind = UniItem::Text;
  text.points = {{1900, 3200}};
  text.text = u"alice";
  text.font.lfHeight = -100;
  const std::u16string face = u"Arial";
  // Copies five characters and no terminator; the name ends there because the rest of lfFaceName
  // is already zero in a new UniItem.
  std::copy(face.begin(), face.end(), text.font.lfFaceName);
  text.textColor = RGB(255, 0, 0);
  page.Add(text);
  UniItem polygon;
  polygon.kind = UniItem::Polygon;
  polygon.points = {{0, 0}, {40, 0}, {40, 30}};
  // The polygon has a pen and no fill, the ellipse below a fill and no pen, which gives "nofill"
  // and "nopen" one line each.
  polygon.pen = prnhost::core::UniPen{RGB(0, 0, 0), 6};
  page.Add(polygon);
  UniItem image;
  image.kind = UniItem::Image;
  image.points = {{0, 0}, {480, 320}};
  image.imageWidth = 2;
  image.imageHeight = 1;
  image.pixels = {0, 0xFFFFFF};
  image.rop = SRCAND;
  page.Add(image);
  UniItem ellipse;
  ellipse.kind = UniItem::Ellipse;
  ellipse.points = {{10, 20}, {110, 70}};
  ellipse.fill = RGB(0x80, 0x80, 0x80);
  page.Add(ellipse);
  EXPECT_EQ(page.Record(3),
            "%QV-UNIDRV-PAGE 3 4961x7016 600dpi 4 items\n"
            "text 1900,3200 -100 \"Arial\" #FF0000 \"alice\"\n"
            "polygon 0,0 40,0 40,30 nofill pen #000000 6\n"
            "image 0,0 480,320 2x1 SRCAND\n"
            "ellipse 10,20 110,70 fill #808080 nopen\n");
}

TEST(UniDisplayListTest, ItemsAndImagePixelsBeyondThePageBoundsAreCountedNotKept) {
  UniDisplayList page(A4At600());
  UniItem line;
  line.kind = UniItem::Line;
  line.points = {{0, 0}, {1, 1}};
  // Of 100002 calls the first 100000 are kept; the last two raise the dropped count that the
  // heading reports.
  for (size_t i = 0; i < UniDisplayList::kMaxItems + 2; ++i) page.Add(line);
  EXPECT_EQ(page.Items().size(), UniDisplayList::kMaxItems);
  EXPECT_EQ(page.Dropped(), 2u);
  const std::string record = page.Record(1);
  EXPECT_EQ(record.substr(0, record.find('\n')), "%QV-UNIDRV-PAGE 1 4961x7016 600dpi 100000 items, 2 not kept");

  // A fresh list, so that the item bound reached above plays no part in the pixel bound.
  UniDisplayList images(A4At600());
  UniItem image;
  image.kind = UniItem::Image;
  image.points = {{0, 0}, {10, 10}};
  image.imageWidth = 4096;
  image.imageHeight = 4096;
  image.pixels.assign(4096u * 4096u, 0);
  images.Add(image);  // 16 Mi pixels
  images.Add(image);  // 32 Mi: the budget
  // A third copy would make 48 Mi pixels. The second, landing exactly on the budget, was still
  // kept.
  images.Add(image);
  EXPECT_EQ(images.Items().size(), 2u);
  EXPECT_EQ(images.Dropped(), 1u);
}

using UniDisplayListPictureTest = prntest::PlatformTest;

TEST_F(UniDisplayListPictureTest, TurnedTextIsDrawnAlongItsEscapement) {
  UniDisplayList page(A4At600());
  UniItem text;
  text.kind = UniItem::Text;
  text.points = {{2000, 3000}};
  text.text = u"WWWW";
  text.font.lfHeight = -200;
  // Escapement counts tenths of a degree counterclockwise, so 900 is a quarter turn.
  text.font.lfEscapement = 900;  // upwards
  page.Add(text);
  EXPECT_NE(page.Record(1).find("\"WWWW\" turned 900\n"), std::string::npos);
  const std::string png = Root() + "/turned.png";
  ASSERT_TRUE(page.WritePng(png, 75));
  // The origin lies at ((2000 + 118) / 8, (3000 + 118) / 8) = (265, 390):
  // the text runs up from there, one line high to its right.
  const prntest::PngPicture picture = prntest::PngPicture::Read(png);
  ASSERT_FALSE(picture.Empty());
  // Text left unturned would run right into the second box, and text turned the other way would
  // run down into the third; both must stay blank.
  EXPECT_GT(picture.Darker(262, 290, 300, 392), 100);
  EXPECT_EQ(picture.Darker(310, 370, 500, 420), 0);
  EXPECT_EQ(picture.Darker(262, 395, 300, 500), 0);
}

TEST_F(UniDisplayListPictureTest, APictureNeedsAResolutionAndAPaper) {
  UniDisplayList page(A4At600());
  EXPECT_FALSE(page.WritePng(Root() + "/none.png", 0));
  // A default geometry has no paper size, so even a valid 75 dpi is refused. The last check shows
  // that a page without items is no obstacle.
  UniDisplayList empty{UniPageGeometry{}};
  EXPECT_FALSE(empty.WritePng(Root() + "/none.png", 75));
  EXPECT_TRUE(page.WritePng(Root() + "/page.png", 75));
}

}  // namespace
