// The header and footer text of a Unidrv printer's job: the block built
// from the settings, the block made from the spooler's job record, the
// drawing's escapes and answers, and the font.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/sample_printer.h"
#include "ui/docevent/headerfooter/headerfootercontext.h"
#include "ui/docevent/overlay/overlaydraw.h"

namespace {

using Qvpf::HeaderFooterBlock;
using Qvpf::HeaderFooterContext;

std::u16string HfcField(const WCHAR* field, size_t units) {
  size_t n = 0;
  while (n < units && field[n] != 0) ++n;
  return std::u16string(field, n);
}

// A renderer for the header and footer escapes: it records every escape's
// code and first input word, answers the job id and page number, and fails
// the codes in `fail`. Without a block of its own it fails 0x5006.
struct HfcRenderer {
  std::vector<std::pair<uint32_t, int32_t>> calls;
  std::map<uint32_t, bool> fail;
  int32_t jobId = 0;
  int32_t page = 7;
  bool hasBlock = false;
  HeaderFooterBlock block{};
  Qvpf::RendererEscape Escape() {
    return [this](uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) {
      int32_t first = -1;
      if (inSize >= 4) std::memcpy(&first, in, 4);
      calls.emplace_back(code, first);
      if (fail.count(code) != 0) return 0;
      if (code == Qvpf::kJobIdQueryEscape && outSize >= 4) std::memcpy(out, &jobId, 4);
      if (code == Qvpf::kPageNumberQueryEscape && outSize >= 4) std::memcpy(out, &page, 4);
      if (code == Qvpf::kHeaderFooterBlockQueryEscape) {
        if (!hasBlock || outSize < sizeof(block)) return 0;
        std::memcpy(out, &block, sizeof(block));
      }
      return 1;
    };
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const auto& call : calls) codes.push_back(call.first);
    return codes;
  }
};

class HeaderFooterContextTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    devmode.dmSize = sizeof(devmode);
    devmode.dmPrintQuality = 600;
    context.Refresh(&manager, nullptr, &devmode, Printer(), 0);
    context.SetEscape(renderer.Escape());
    context.SetStringLoader([this](UINT id, std::u16string& text) {
      auto it = strings.find(id);
      if (it == strings.end()) return false;
      text = it->second;
      return true;
    });
    qvplat::test::SetUserName(u"bob");
    qvplat::test::SetComputerName(u"DESK7");
  }
  void TearDown() override {
    qvplat::test::SetUserName(u"");
    qvplat::test::SetComputerName(u"");
    SamplePrinterTest::TearDown();
  }
  // A spooler job of the sample printer named `document`.
  DWORD StartJob(const char16_t* document) {
    DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(u"RAW")};
    const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(job, 0u);
    return job;
  }

  prntest::FakeDeviceModelMgr manager;
  DEVMODEW devmode{};
  HfcRenderer renderer;
  std::map<UINT, std::u16string> strings;
  HeaderFooterContext context;
};

TEST_F(HeaderFooterContextTest, RenderDataBlockFollowsTheSettings) {
  manager.options = {{"HFUserNameToPrint", "On"}, {"HFUserIDToPrint", "On"}, {"HFDocNameToPrint", "On"},
                     {"HFPageNumberToPrint", "Off"}, {"HFDateToPrint", "Off"}, {"HFTimeToPrint", "Off"}};
  context.SetDocumentName(std::u16string(300, u'd'));
  EXPECT_EQ(context.DocumentName().size(), 260u);
  EXPECT_EQ(context.BuildForRenderData(), 1);
  HeaderFooterBlock& block = context.Block();
  EXPECT_EQ(block.hasText, 1);
  EXPECT_EQ(HfcField(block.userName, 64), u"bob");
  EXPECT_EQ(HfcField(block.userId, 32), u"bob\\DESK7");
  EXPECT_EQ(HfcField(block.documentName, 261), std::u16string(260, u'd'));
  for (int16_t place : block.positions) EXPECT_EQ(place, 0);  // places are the renderer's

  // A user name of more than 63 ANSI bytes is left empty; 63 print whole.
  qvplat::test::SetUserName(std::u16string(64, u'n'));
  context.BuildForRenderData();
  EXPECT_EQ(HfcField(block.userName, 64), u"");
  qvplat::test::SetUserName(std::u16string(63, u'n'));
  context.BuildForRenderData();
  EXPECT_EQ(HfcField(block.userName, 64), std::u16string(63, u'n'));

  // Running as SYSTEM, the job's own user is named, never the machine's
  // default user.
  qvplat::test::SetUserName(u"erin");
  const DWORD job = StartJob(u"Notes.txt");
  qvplat::test::SetUserName(u"SYSTEM");
  context.BuildForRenderData();
  EXPECT_EQ(HfcField(block.userName, 64), u"");  // no job known yet: no name found
  context.Refresh(&manager, nullptr, &devmode, Printer(), job);
  context.BuildForRenderData();
  EXPECT_EQ(HfcField(block.userName, 64), u"erin");
  EXPECT_EQ(HfcField(block.userId, 32), u"erin\\DESK7");
  EndDocPrinter(Printer());

  // Items off: their fields are emptied, nothing to print.
  manager.options = {{"HFUserNameToPrint", "Off"}, {"HFUserIDToPrint", "Off"}, {"HFDocNameToPrint", "Off"}};
  context.BuildForRenderData();
  EXPECT_EQ(block.hasText, 0);
  EXPECT_EQ(HfcField(block.userId, 32), u"");
  EXPECT_EQ(HfcField(block.documentName, 261), u"");

  // The date and time of the job's start, in the locale's order.
  qvplat::test::UseTestClock(SYSTEMTIME{2024, 3, 2, 5, 9, 7, 0, 0});
  qvplat::test::LocaleSettings locale;
  locale.dateOrder = 1;
  qvplat::test::SetLocale(locale);
  manager.options = {{"HFDateToPrint", "On"}, {"HFTimeToPrint", "On"}};
  context.BuildForRenderData();
  EXPECT_EQ(block.hasText, 1);
  EXPECT_EQ(HfcField(block.date, 11), u"05/03/2024");
  EXPECT_EQ(HfcField(block.time, 7), u"09:07");
}

TEST_F(HeaderFooterContextTest, AccountingUserIdComesFromTheJobOwnerSettings) {
  manager.globals["*CapSupport_ZRN:"] = "True";
  manager.options = {{"HFUserIDToPrint", "On"},          {"AccountMode", "User"},
                     {"AccountPopup_User", "On"},        {"JobOwnerName_Popup", "carol"},
                     {"SpecifyJobOwnerName_Admin", "EnterName"}, {"JobOwnerName_Admin", "root"}};
  EXPECT_EQ(context.BuildForRenderData(), 1);
  EXPECT_EQ(HfcField(context.Block().userId, 32), u"carol");
  manager.options["AccountMode"] = "Administrator";
  context.BuildForRenderData();
  EXPECT_EQ(HfcField(context.Block().userId, 32), u"root");
  // Nothing taken and no login name: the field stays, the answer is -1.
  manager.options["SpecifyJobOwnerName_Admin"] = "UseLoginName";
  qvplat::test::SetUserName(u"SYSTEM");
  EXPECT_EQ(context.BuildForRenderData(), -1);
  EXPECT_EQ(HfcField(context.Block().userId, 32), u"root");
}

TEST_F(HeaderFooterContextTest, JobRecordGivesTheBlockWhenTheRendererHasNone) {
  manager.options = {{"HFUserNameToPrint", "On"},      {"HFUserNamePosition", "LeftTop"},
                     {"HFUserIDToPrint", "On"},        {"HFUserIDPosition", "Middle"},
                     {"HFDocNameToPrint", "On"},       {"HFDocNamePosition", "Top"},
                     {"HFPageNumberToPrint", "On"},    {"HFPageNumberPosition", "Bottom"},
                     {"HFDateToPrint", "On"},          {"HFDatePosition", "RightTop"},
                     {"HFTimeToPrint", "On"},          {"HFTimePosition", "RightTop"}};
  HeaderFooterBlock out{};
  // No job id from the renderer: nothing can be made.
  EXPECT_FALSE(context.FillFromJob(nullptr, &out));
  EXPECT_FALSE(context.FillFromJob(nullptr, nullptr));

  // Submitted 23:30 UTC; local time is an hour ahead, into the next day.
  qvplat::test::UseTestClock(SYSTEMTIME{2024, 3, 2, 5, 23, 30, 0, 0});
  qvplat::test::LocaleSettings locale;
  locale.dateOrder = 2;
  locale.utcOffsetMinutes = 60;
  qvplat::test::SetLocale(locale);
  qvplat::test::SetUserName(u"erin");
  renderer.jobId = static_cast<int32_t>(StartJob(u"Quarterly.txt"));
  qvplat::test::SetUserName(u"SYSTEM");  // the job names its own user
  ASSERT_TRUE(context.FillFromJob(nullptr, &out));
  EXPECT_EQ(out.hasText, 1);
  EXPECT_EQ(HfcField(out.userName, 64), u"erin");
  EXPECT_EQ(HfcField(out.userId, 32).rfind(u"erin\\", 0), 0u);
  EXPECT_EQ(HfcField(out.documentName, 261), u"Quarterly.txt");
  EXPECT_EQ(out.pageNumber, 7);
  EXPECT_EQ(HfcField(out.date, 11), u"2024/03/06");
  EXPECT_EQ(HfcField(out.time, 7), u"00:30");
  const int16_t expected[6] = {0x101, -1, 0x201, 0x203, 0x301, 0x301};  // "Middle" is no place
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.positions[i], expected[i]) << i;

  // Once made, only the page number is asked again.
  renderer.calls.clear();
  renderer.page = 0x10008;  // its low 16 bits
  ASSERT_TRUE(context.FillFromJob(nullptr, &out));
  EXPECT_EQ(renderer.Codes(), std::vector<uint32_t>{Qvpf::kPageNumberQueryEscape});
  EXPECT_EQ(out.pageNumber, 8);
  EndDocPrinter(Printer());
}

TEST_F(HeaderFooterContextTest, DrawingIsBracketedAndAnswersItsFailures) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateCompatibleBitmap(dc, 64, 64);
  HGDIOBJ old = SelectObject(dc, surface);
  Qvpf::PageOverlayReply reply;
  reply.rectA[2] = reply.rectB[2] = 64;
  reply.rectA[3] = reply.rectB[3] = 64;
  manager.options = {{"HFPageNumberToPrint", "On"}, {"HFFontSize", "8"}};
  const uint32_t bracket = Qvpf::kHeaderFooterBracketEscape;

  // No block from the renderer and no job: -1, the bracket still closed.
  EXPECT_EQ(context.Draw(dc, reply, 0), -1);
  EXPECT_EQ(renderer.Codes(), (std::vector<uint32_t>{Qvpf::kHeaderFooterBlockQueryEscape, Qvpf::kJobIdQueryEscape,
                                                     bracket}));
  EXPECT_EQ(renderer.calls.back().second, 0);

  // The renderer's block: an item at a place (in rectB, so the renderer is
  // told where), an unknown place left out.
  renderer.hasBlock = true;
  renderer.block.hasText = 1;
  for (int16_t& place : renderer.block.positions) place = -1;
  renderer.block.positions[Qvpf::kHfPageNumber] = 0x203;
  renderer.block.positions[Qvpf::kHfUserName] = 0x777;
  renderer.block.pageNumber = 3;
  renderer.calls.clear();
  EXPECT_EQ(context.Draw(dc, reply, 1), 1);
  EXPECT_EQ(renderer.Codes(), (std::vector<uint32_t>{Qvpf::kHeaderFooterBlockQueryEscape, bracket,
                                                     Qvpf::kOverlayOffsetEscape, bracket}));
  EXPECT_EQ(renderer.calls[1].second, 1);
  EXPECT_EQ(renderer.calls[3].second, 0);

  // A failing opening bracket: -1, closed all the same.
  renderer.fail[bracket] = true;
  renderer.calls.clear();
  EXPECT_EQ(context.Draw(dc, reply, 0), -1);
  EXPECT_EQ(renderer.Codes(), (std::vector<uint32_t>{Qvpf::kHeaderFooterBlockQueryEscape, bracket, bracket}));
  renderer.fail.clear();

  // Booklets of several pages per sheet ask the frames again per item.
  manager.options["PageLayout"] = "Booklet";
  manager.options["MultipleUp"] = "2Up";
  renderer.fail[Qvpf::kPageOverlayQueryEscape] = true;
  renderer.calls.clear();
  EXPECT_EQ(context.Draw(dc, reply, 1), 0);
  ASSERT_EQ(renderer.calls.size(), 4u);
  EXPECT_EQ(renderer.calls[2], (std::pair<uint32_t, int32_t>{Qvpf::kPageOverlayQueryEscape, 1}));
  EXPECT_EQ(renderer.calls[3].first, bracket);

  // Nothing to print: 1 with only the closing bracket.
  renderer.block.hasText = 0;
  renderer.calls.clear();
  EXPECT_EQ(context.Draw(dc, reply, 0), 1);
  EXPECT_EQ(renderer.Codes(), (std::vector<uint32_t>{Qvpf::kHeaderFooterBlockQueryEscape, bracket}));
  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
}

TEST_F(HeaderFooterContextTest, FontFollowsTheSettings) {
  manager.options = {{"HFFont", "NoSuchFace"}, {"HFFontSize", "10"}, {"HFFontBold", "On"}, {"HFFontItalic", "On"}};
  strings[Qvpf::kHfCharSetString] = u"128";
  LOGFONTW font = context.MakeFont();
  EXPECT_EQ(font.lfHeight, -83);  // 10 points at 600 dpi
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfCharSet, 128);
  EXPECT_EQ(font.lfQuality, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)), u"NoSuchFace");
  // Without the string the character set is 0; a family the system has is
  // taken whole.
  strings.clear();
  manager.options = {{"HFFont", "Arial"}, {"HFFontSize", "12"}};
  font = context.MakeFont();
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)), u"Arial");
  EXPECT_EQ(font.lfHeight, -100);
  EXPECT_EQ(font.lfItalic, 0);
}

}  // namespace
