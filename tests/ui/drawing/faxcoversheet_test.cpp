// The fax cover sheet: its framing, the page drawn from a record, and the
// PostScript page rendered by Ghostscript.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/gdi/printerdriver.h"
#include "platform/wingdi.h"
#include "tests/framework/message/message_fake_datamgr.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"
#include "ui/drawing/faxcoversheet.h"

namespace {

using Qvpf::ByteBuffer;

class CoverFacade : public msgtest::FakeDataMgr {
 public:
  bool QueryResourceOption(const std::string& kind, std::u16string& name) override {
    if (kind != "String") return false;
    name = u"QVC4510R.DLL";
    return true;
  }
};

// Takes the length from used and not from a terminator, because PCL output holds zero bytes, the
// second one already.
std::string Text(const ByteBuffer* buffer) { return std::string(buffer->Text(), buffer->used); }

class FaxCoverSheetTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    facade.manager.options["PDLKind"] = "PS";
    // Dimensions are text in thousandths of a millimetre: 210000 is A4's 210 mm.
    facade.manager.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    facade.manager.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    facade.strings = {{22547, u"From"}, {22548, u"To"}, {22549, u"Comment"}, {22550, u"Phone: "},
                      {22551, u"Fax: "}};
    devmode.dmSize = sizeof devmode;
    devmode.dmPrintQuality = 600;
    record.coverSheet = 1;
    record.paper = 0;
    record.recipientKind = 1;
    record.senderWanted = 1;
    // Each name ends in a zero, and the literal's own terminator adds the second zero that ends
    // the list.
    record.recipientList = u"A\0B\0C\0";
    record.comment = u"Please call back before noon.";
    record.senderLine1 = u"Sales office";
    record.senderLine2 = u"12 Harbour Street";
    memoryDc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(memoryDc);
    ByteBuffer::Free(page);
    PlatformTest::TearDown();
  }
  // Builds the page over the memory DC, so no printer is needed. The previous page is freed first,
  // which lets a test change the record and call again. The generator must answer non-null even
  // where no page results; the test then gets an empty string.
  std::string Generate() {
    ByteBuffer::Free(page);
    Qvpf::CFaxCoverSheetJobGenerator<Qvpf::CDeviceModelMgr> generator;
    EXPECT_NE(generator.GenerateOnDC(page, &facade, memoryDc, &record, &devmode), nullptr);
    return page != nullptr ? Text(page) : std::string();
  }

  CoverFacade facade;
  DEVMODEW devmode{};
  Qvpf::FaxJobRecord record{};
  HDC memoryDc = nullptr;
  ByteBuffer* page = nullptr;
};

TEST_F(FaxCoverSheetTest, Framing) {
  ByteBuffer* buffer = nullptr;
  ASSERT_TRUE(ByteBuffer::Create(buffer));
  Qvpf::CDFaxCoverSheetInjection_PS ps;
  // The expected numbers: 210000 / 25400 x 72 = 595.3, so 595 points, and 297000 gives 841.9, so
  // 842. The translation by 842 with the -1 scale puts the origin at the top left with y growing
  // down, and 72 / 600 = 0.12 turns device pixels into points.
  ASSERT_TRUE(ps.Begin("A4", 210000, 297000, 600, 600, buffer));
  ASSERT_TRUE(ps.End(buffer));
  EXPECT_EQ(Text(buffer),
            "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n0 842 translate\r\n"
            "1.00 -1.00 scale\r\n0.12 0.12 scale\r\nshowpage\r\nrestore\r\n");
  EXPECT_EQ(Qvpf::CDFaxCoverSheetInjection_PS::Points(215900), 612);
  EXPECT_EQ(Qvpf::CDFaxCoverSheetInjection_PS::Points(279400), 792);

  Qvpf::CDFaxCoverSheetInjection_PCL pcl;
  const std::pair<const char*, uint8_t> papers[] = {{"A4", 0x02}, {"Letter", 0x00}};
  for (const auto& [paper, media] : papers) {
    buffer->used = 0;
    ASSERT_TRUE(pcl.Begin(paper, 0, 0, 600, 600, buffer));
    ASSERT_TRUE(pcl.End(buffer));
    const std::vector<uint8_t> expected{0xC0, 0x00, 0xF8, 0x28, 0xC0, media, 0xF8, 0x25,
                                        0xC0, 0x01, 0xF8, 0x26, 0x43, 0x61, 0x60, 0x44};
    EXPECT_EQ(std::vector<uint8_t>(buffer->data, buffer->data + buffer->used), expected) << paper;
  }
  buffer->used = 0;
  EXPECT_FALSE(pcl.Begin("Legal", 0, 0, 600, 600, buffer));
  EXPECT_EQ(buffer->used, 0u);
  ByteBuffer::Free(buffer);
}

TEST_F(FaxCoverSheetTest, PageOfARecord) {
  const std::string text = Generate();
  EXPECT_EQ(text.rfind("%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n0 842 translate\r\n"
                       "1.00 -1.00 scale\r\n0.12 0.12 scale\r\nnewpath\r\n",
                       0),
            0u);
  EXPECT_EQ(text.substr(text.size() - 19), "showpage\r\nrestore\r\n");
  EXPECT_EQ(page->data[page->used], 0);
  // Every label and line is one filled path: sender title, two lines, the
  // recipient title and list, the comment title and comment.
  size_t fills = 0;
  for (size_t at = text.find("fill\r\n"); at != std::string::npos; at = text.find("fill\r\n", at + 1)) ++fills;
  EXPECT_EQ(fills, 7u);
  // The text's device coordinates start near (48, 144) x 6.25.
  int left = 1 << 30, top = 1 << 30;
  for (size_t at = text.find(" moveto "); at != std::string::npos; at = text.find(" moveto ", at + 1)) {
    // Walks back from the space before moveto: over y to the space before it, then to the
    // separator in front of x. For a line "300 900 moveto" the result is the index of the 3, and
    // sscanf reads both numbers.
    const size_t start = text.find_last_of("\n ", text.rfind(' ', at - 1) - 1) + 1;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + start, "%d %d moveto", &x, &y), 2);
    left = std::min(left, x);
    top = std::min(top, y);
  }
  // 48 x 6.25 = 300 and 144 x 6.25 = 900. Together with the lower bound that follows, left has to
  // lie in 300 to 315.
  EXPECT_NEAR(left, 300, 15);
  EXPECT_NEAR(top, 900, 30);
  EXPECT_GE(left, 300);

  // The recipient list "A", "B", "C" is one line "A B C": the fifth filled
  // path (after the sender title, two sender lines and the recipient title)
  // stays within one 16-pixel line, 100 device pixels at 600 dpi.
  {
    size_t start = 0;
    // Adding 6, the length of the word with its CR and LF, steps past each match; after four
    // rounds start is the beginning of the fifth path.
    for (int i = 0; i < 4; ++i) start = text.find("fill\r\n", start) + 6;
    const std::string list = text.substr(start, text.find("fill\r\n", start) - start);
    int high = 1 << 30, low = -(1 << 30);
    std::istringstream tokens(list);
    std::vector<int> numbers;
    for (std::string token; tokens >> token;) {
      if (token == "moveto" || token == "lineto" || token == "curveto") {
        // Numbers come as x y pairs, so the odd indices are the y values: one for moveto and
        // lineto, three for curveto (1, 3 and 5).
        for (size_t k = 1; k < numbers.size(); k += 2) {
          high = std::min(high, numbers[k]);
          low = std::max(low, numbers[k]);
        }
        numbers.clear();
      } else if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-') {
        numbers.push_back(std::atoi(token.c_str()));
      } else {
        numbers.clear();
      }
    }
    // y grows downward, so low holds the greatest y. Names on separate lines would span more than
    // 100. The lower bound also fails when no coordinate was found, since the starting values then
    // give a negative difference.
    EXPECT_LT(low - high, 100);
    EXPECT_GT(low - high, 30);
  }

  // The sender flag without sender strings draws no sender section.
  record.senderLine1 = record.senderLine2 = nullptr;
  // An empty string counts like a null one. senderWanted is still 1, so it is the missing text
  // that removes the title and two lines: 7 - 3 = 4.
  record.senderItemA = u"";
  const std::string noSender = Generate();
  fills = 0;
  for (size_t at = noSender.find("fill\r\n"); at != std::string::npos; at = noSender.find("fill\r\n", at + 1))
    ++fills;
  EXPECT_EQ(fills, 4u);

  // A label that draws nothing ends the layout; the page is still framed.
  facade.strings.erase(22547);
  // The sender text is back, so the section is tried again, and its title, now without a string,
  // is the first thing to draw. The stop there keeps the recipient and comment out too, which is
  // why no fill is left at all.
  record.senderLine1 = u"Sales office";
  const std::string failed = Generate();
  EXPECT_EQ(failed.find("fill"), std::string::npos);
  EXPECT_EQ(failed.substr(failed.size() - 19), "showpage\r\nrestore\r\n");
}

TEST_F(FaxCoverSheetTest, PclPage) {
  facade.manager.options["PDLKind"] = "PCL";
  const std::string bytes = Generate();
  ASSERT_GT(bytes.size(), 16u);
  // The explicit length is needed because the second byte is zero. These are the A4 bytes that
  // Begin writes in Framing.
  EXPECT_EQ(bytes.substr(0, 14), std::string("\xC0\x00\xF8\x28\xC0\x02\xF8\x25\xC0\x01\xF8\x26\x43\x61", 14));
  EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x86\x60\x44", 3));
}

TEST_F(FaxCoverSheetTest, NoPageWithoutPaperLanguageOrResolution) {
  const std::function<void()> changes[] = {
      [&] { record.paper = 2; },
      [&] { facade.manager.options["PDLKind"] = "QDN"; },
      [&] { devmode.dmPrintQuality = DMRES_HIGH; },
      [&] { facade.manager.optionAttributes.clear(); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    // SetUp puts back every field that a change touches, so each case fails for its own reason
    // alone. The call after the loop rebuilds the fixture for the remaining checks and for the
    // framework's own TearDown.
    SetUp();
    changes[i]();
    EXPECT_EQ(Generate(), "") << i;
    TearDown();
  }
  SetUp();
  // Without a printer the generator answers an empty page at once.
  Qvpf::CFaxCoverSheetJobGenerator<Qvpf::CDeviceModelMgr> generator;
  ASSERT_NE(generator.Generate(page, &facade, nullptr, &record, &devmode), nullptr);
  EXPECT_EQ(page->used, 0u);
  ByteBuffer::Free(page);
  ASSERT_NE(generator.Generate(page, nullptr, nullptr, &record, &devmode), nullptr);
  EXPECT_EQ(page->used, 0u);
}

// Ghostscript renders the page alone: text marks half an inch from the left
// edge and 1.5 inches down, within the seven-inch box.
TEST_F(FaxCoverSheetTest, GhostscriptRendersThePage) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
  const std::string text = Generate();
  const std::string ps = Root() + "/cover.ps", ppm = Root() + "/cover.ppm";
  // The page is only a fragment, so it gets a PostScript header here. The stream is a temporary
  // and closes at the end of the statement, so the file is complete before Ghostscript opens it.
  std::ofstream(ps, std::ios::binary) << "%!PS-Adobe-3.0\n" << text;
  // At 72 dpi one pixel is one point, so the image is 595 x 842 and positions in inches are
  // multiplied by 72.
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile=" + ppm + " " + ps + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  // "P6", comment lines, the width and height, the largest value.
  in >> magic;
  in >> std::ws;
  while (in.peek() == '#') {
    std::string comment;
    std::getline(in, comment);
  }
  in >> width >> height >> most;
  // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace freely
  // could swallow pixel bytes of the same value and shift the rest.
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 595);
  ASSERT_EQ(height, 842);
  std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(pixels.size(), static_cast<size_t>(width) * height * 3);
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(right, 0) << "no marks";
  EXPECT_NEAR(left, 36, 4);
  EXPECT_GE(left, 29);  // nothing in the left 0.4 inch
  EXPECT_NEAR(top, 108, 6);
  EXPECT_LE(right, 36 + 504);
  EXPECT_LT(bottom, 842 / 2);
}

}  // namespace

namespace {

// A printer driver that only enables: the printer DC the generator makes
// and deletes at once.
class EnablingDriver : public qvplat::PrinterDriverProvider {
 public:
  int enabled = 0;
  DHPDEV EnablePdev(std::u16string_view, HANDLE, const DEVMODEW*, bool, DEVINFO*) override {
    ++enabled;
    return &pdev_;
  }
  BOOL ResetPdev(DHPDEV, DHPDEV) override { return TRUE; }
  void DisablePdev(DHPDEV) override {}
  // 600 dpi here against a job quality of 300: the page's scale of 0.24 = 72 / 300 shows that the
  // devmode decides, not the DC.
  BOOL DeviceCaps(DHPDEV, GDIINFO* info) override {
    info->ulLogPixelsX = info->ulLogPixelsY = 600;
    info->ulHorzRes = 4800;
    info->ulVertRes = 6600;
    info->cBitsPixel = 24;
    info->cPlanes = 1;
    info->ulTechnology = DT_RASPRINTER;
    return TRUE;
  }
  BOOL StartDoc(SURFOBJ*, std::u16string_view, DWORD) override { return TRUE; }
  BOOL StartPage(SURFOBJ*) override { return TRUE; }
  BOOL SendPage(SURFOBJ*) override { return TRUE; }
  BOOL EndDoc(SURFOBJ*, bool) override { return TRUE; }
  int Escape(SURFOBJ*, int, ULONG, PVOID, ULONG, PVOID) override { return 0; }
  BOOL TextOut(SURFOBJ*, int, int, std::u16string_view, const LOGFONTW&, COLORREF, COLORREF, int) override {
    return TRUE;
  }
  BOOL Rectangle(SURFOBJ*, const RECT&, const LOGBRUSH*, const LOGPEN*) override { return TRUE; }
  BOOL Line(SURFOBJ*, POINT, POINT, const LOGPEN&) override { return TRUE; }

 private:
  int pdev_ = 0;
};

class FaxCoverSheetPrinterTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    qvplat::RegisterPrinterDriverProvider(&driver);
  }
  void TearDown() override {
    // The platform was given a pointer to the member, so it is withdrawn before the fixture and
    // its driver go away.
    qvplat::RegisterPrinterDriverProvider(nullptr);
    SamplePrinterTest::TearDown();
  }
  EnablingDriver driver;
};

TEST_F(FaxCoverSheetPrinterTest, GenerateMakesThePageOverThePrintersDc) {
  CoverFacade facade;
  facade.manager.options["PDLKind"] = "PS";
  facade.manager.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
  // Only the To label exists, and the zeroed record asks for no sender or comment, so the page
  // holds two fills: the label and the name.
  facade.strings = {{22548, u"To"}};
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  devmode.dmSpecVersion = DM_SPECVERSION;
  devmode.dmPrintQuality = 300;
  Qvpf::FaxJobRecord record{};
  record.coverSheet = 1;
  record.paper = 1;
  record.recipientKind = 2;
  record.singleRecipient = u"Front desk";
  // Counted before the generator runs and again after the page is freed; equal counts show that
  // the GDI objects it made were released.
  const size_t objects = qvplat::test::GdiObjectCount();
  ByteBuffer* page = nullptr;
  Qvpf::CFaxCoverSheetJobGenerator<Qvpf::CDeviceModelMgr> generator;
  ASSERT_EQ(generator.Generate(page, &facade, Printer(), &record, &devmode), page);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(driver.enabled, 1);
  const std::string text = Text(page);
  EXPECT_EQ(text.rfind("%%DFax Cover Sheet\r\nsave\r\n<</PageSize [612 792]>>setpagedevice\r\n0 792 translate\r\n"
                       "1.00 -1.00 scale\r\n0.24 0.24 scale\r\n",
                       0),
            0u);
  size_t fills = 0;
  for (size_t at = text.find("fill\r\n"); at != std::string::npos; at = text.find("fill\r\n", at + 1)) ++fills;
  EXPECT_EQ(fills, 2u);
  // The whole block travels: header, data and the 0 after it.
  EXPECT_EQ(page->BlockSize(), page->capacity + 12u);
  ByteBuffer::Free(page);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), objects);
}

}  // namespace
