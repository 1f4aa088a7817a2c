// The document-event object of a Unidrv printer against a renderer that
// answers its escapes in the process: the private section behind the
// Unidrv core's part, the renderer's blocks and the render-data records of
// each document, the page routine's answers and the reset's block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "host/core/core_driver.h"
#include "platform/gdi/printerdriver.h"
#include "platform/testhooks.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "platform/winuser.h"
#include "framework/plugin/privateescapes.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"
#include "ui/docevent/core/doceventpclqdn.h"

namespace {

using Qvpf::CDocEventPCLQDN;

// A printer driver whose escapes are the Unidrv renderer's.
class PclRendererDriver : public qvplat::PrinterDriverProvider {
 public:
  std::vector<std::pair<int, std::vector<BYTE>>> escapes;  // code, input
  std::set<int> fail;
  std::vector<std::vector<BYTE>> startDocBlocks;  // one per document, in order
  size_t document = 0;
  std::map<int32_t, Qvpf::PageOverlayReply> replies;  // by phase
  std::vector<BYTE> renderData;
  bool renderedElsewhere = false;  // the query of a pending notice answers 2

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& e : escapes)
      if (e.first != static_cast<int>(Qvpf::kQueryEscape)) codes.push_back(e.first);
    return codes;
  }

  DHPDEV EnablePdev(std::u16string_view, HANDLE, const DEVMODEW*, bool, DEVINFO*) override { return &pdev_; }
  BOOL ResetPdev(DHPDEV, DHPDEV) override { return TRUE; }
  void DisablePdev(DHPDEV) override {}
  BOOL DeviceCaps(DHPDEV, GDIINFO* info) override {
    info->ulLogPixelsX = info->ulLogPixelsY = 600;
    info->ulHorzRes = 4800;
    info->ulVertRes = 6600;
    info->cBitsPixel = 1;
    info->cPlanes = 1;
    info->ulTechnology = DT_RASPRINTER;
    return TRUE;
  }
  BOOL StartDoc(SURFOBJ*, std::u16string_view, DWORD) override { return TRUE; }
  BOOL StartPage(SURFOBJ*) override { return TRUE; }
  BOOL SendPage(SURFOBJ*) override { return TRUE; }
  BOOL EndDoc(SURFOBJ*, bool) override { return TRUE; }
  BOOL TextOut(SURFOBJ*, int, int, std::u16string_view, const LOGFONTW&, COLORREF, COLORREF, int) override {
    return TRUE;
  }
  BOOL Rectangle(SURFOBJ*, const RECT&, const LOGBRUSH*, const LOGPEN*) override { return TRUE; }
  BOOL Line(SURFOBJ*, POINT, POINT, const LOGPEN&) override { return TRUE; }
  int Escape(SURFOBJ*, int code, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) override {
    const auto* in = static_cast<const BYTE*>(pvIn);
    escapes.emplace_back(code, std::vector<BYTE>(in, in + (in != nullptr ? cjIn : 0)));
    if (fail.count(code) != 0) return 0;
    auto* out = static_cast<BYTE*>(pvOut);
    switch (static_cast<uint32_t>(code)) {
      case Qvpf::kQueryEscape: {
        DWORD selector = 0;
        if (in != nullptr && cjIn >= 4) std::memcpy(&selector, in, 4);
        if (renderedElsewhere && selector == Qvpf::kQueryNoticePending && cjOut >= 4) {
          const DWORD two = 2;
          std::memcpy(out, &two, 4);
          return 1;
        }
        return 0;  // no devmode of its own
      }
      case Qvpf::kRenderDataEscape:
        renderData.assign(in, in + cjIn);
        return 1;
      case Qvpf::kPageOverlayQueryEscape: {
        int32_t phase = 0;
        std::memcpy(&phase, in, 4);
        const Qvpf::PageOverlayReply reply = replies[phase];
        if (cjOut < sizeof(reply)) return 0;
        std::memcpy(out, &reply, sizeof(reply));
        return 1;
      }
      case Qvpf::kRendererJobBlockQueryEscape:
        for (ULONG i = 0; i < cjOut; ++i) out[i] = static_cast<BYTE>(0xB0 + i);
        return 1;
      case Qvpf::kStartDocDataQueryEscape: {
        if (document >= startDocBlocks.size()) return 0;
        const std::vector<BYTE>& block = startDocBlocks[document];
        uint16_t request = 0;
        std::memcpy(&request, in, 2);
        if (request == 0) {
          const uint32_t count = static_cast<uint32_t>(block.size());
          std::memcpy(out, &count, 4);
        } else {
          std::memcpy(out, block.data(), std::min<size_t>(cjOut, block.size()));
          ++document;
        }
        return 1;
      }
      default:
        return 1;
    }
  }

 private:
  int pdev_ = 0;
};

// The records of a render-data blob: type and payload.
std::vector<std::pair<uint32_t, std::vector<BYTE>>> PclRecords(const std::vector<BYTE>& blob) {
  std::vector<std::pair<uint32_t, std::vector<BYTE>>> records;
  size_t at = 20;  // start marker, header size, version, count, record bytes
  while (at + 8 <= blob.size()) {
    uint32_t type = 0, size = 0;
    std::memcpy(&type, blob.data() + at, 4);
    std::memcpy(&size, blob.data() + at + 4, 4);
    if (type == Qvpf::kRenderDataEnd || at + 8 + size > blob.size()) break;
    records.emplace_back(type, std::vector<BYTE>(blob.begin() + static_cast<long>(at) + 8,
                                                 blob.begin() + static_cast<long>(at + 8 + size)));
    at += 8 + (size + 3) / 4 * 4;
  }
  return records;
}

class DocEventPclTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    qvplat::RegisterPrinterDriverProvider(&driver);
    hdc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    events = std::make_unique<CDocEventPCLQDN>(Printer());
    driver.escapes.clear();
  }
  void TearDown() override {
    events.reset();
    if (hdc != nullptr) DeleteDC(hdc);
    qvplat::RegisterPrinterDriverProvider(nullptr);
    SamplePrinterTest::TearDown();
  }
  int Event(int event, ULONG inSize = 0, PVOID in = nullptr) {
    return events->Dispatch(event, hdc, inSize, in, 0, nullptr, nullptr);
  }
  // STARTDOC with a document of that name (null: no DOCINFOW), then STARTDOCPOST.
  void Document(const char16_t* name, DWORD jobId) {
    DOCINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszDocName = name;
    const DOCINFOW* pointer = name != nullptr ? &info : nullptr;
    Event(DOCUMENTEVENT_STARTDOC, sizeof(pointer), &pointer);
    EXPECT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, sizeof(jobId), &jobId), 1);
  }

  PclRendererDriver driver;
  HDC hdc = nullptr;
  std::unique_ptr<CDocEventPCLQDN> events;
};

TEST(DocEventPclDevmode, UnidrvSizeWordNeedsElevenBytesOfDriverExtra) {
  CDocEventPCLQDN events(nullptr);
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + 64, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  const WORD coreSize = 16;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
  dm->dmDriverExtra = 10;
  EXPECT_EQ(events.GetOemDevmodeOffset(dm), 0);
  dm->dmDriverExtra = 11;
  EXPECT_EQ(events.GetOemDevmodeOffset(dm), 16);
  // The section behind the core's part, located by its signature.
  dm->dmDriverExtra = 64;
  const DWORD sectionSize = 48;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 16, &sectionSize, 4);
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + 20, &Qvpf::kOemPrivateSignature, 4);
  ASSERT_GT(events.SetDevmodeCopy(dm, false), 0);
  EXPECT_EQ(events.PrivateSection() - events.DevmodeCopy().data(), static_cast<long>(sizeof(DEVMODEW) + 16));
  EXPECT_EQ(events.GetDevmodeQuerySelector(), 3);
}

TEST_F(DocEventPclTest, EachDocumentHandsBackOnlyItsOwnRendererData) {
  driver.startDocBlocks = {{0x11, 0x12, 0x13}, {0x21, 0x22}};
  Document(std::u16string(300, u'x').c_str(), 5);
  ASSERT_NE(events->HeaderFooter(), nullptr);
  EXPECT_EQ(events->HeaderFooter()->DocumentName(), std::u16string(260, u'x'));
  EXPECT_EQ(events->StartDocData(), (std::vector<BYTE>{0x11, 0x12, 0x13}));
  EXPECT_EQ(events->RendererJobBlock()[0], 0xB0);
  EXPECT_EQ(events->RendererJobBlock()[11], 0xBB);
  auto records = PclRecords(driver.renderData);
  std::map<uint32_t, std::vector<BYTE>> byType(records.begin(), records.end());
  ASSERT_EQ(byType.count(0x2004), 1u);
  EXPECT_EQ(byType[0x2004].size(), 768u);
  ASSERT_EQ(byType.count(0x2008), 1u);
  EXPECT_EQ(byType[0x2008][0], 0xB0);
  EXPECT_EQ(byType[0x2008].size(), 12u);
  EXPECT_EQ(byType[0x2009], (std::vector<BYTE>{0x11, 0x12, 0x13}));
  // Record 0x2009 comes after 0x2008, and nothing follows it.
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2].first, 0x2008u);
  EXPECT_EQ(records.back().first, 0x2009u);

  // A second document on the same device context: its own data only.
  driver.renderData.clear();
  Document(nullptr, 6);
  EXPECT_EQ(events->HeaderFooter()->DocumentName(), u"");
  EXPECT_EQ(events->StartDocData(), (std::vector<BYTE>{0x21, 0x22}));
  records = PclRecords(driver.renderData);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().first, 0x2009u);
  EXPECT_EQ(records.back().second, (std::vector<BYTE>{0x21, 0x22}));
  // A third with a renderer that has nothing: no record 0x2009 at all.
  driver.renderData.clear();
  Document(u"third", 7);
  EXPECT_TRUE(events->StartDocData().empty());
  for (const auto& record : PclRecords(driver.renderData)) EXPECT_NE(record.first, 0x2009u);
}

TEST_F(DocEventPclTest, PageRoutineAnswersAndTheExtraPage) {
  Document(u"doc", 5);
  // No device context: -1.
  EXPECT_EQ(events->Dispatch(DOCUMENTEVENT_ENDDOCPRE, nullptr, 0, nullptr, 0, nullptr, nullptr), -1);
  // The renderer does not answer the overlay query: nothing to draw, 1.
  driver.fail = {static_cast<int>(Qvpf::kPageOverlayQueryEscape)};
  driver.escapes.clear();
  EXPECT_EQ(Event(DOCUMENTEVENT_ENDPAGE), 1);
  EXPECT_EQ(driver.Codes(), std::vector<int>{static_cast<int>(Qvpf::kPageOverlayQueryEscape)});

  // Header and footer at the end of the document on an extra page that
  // cannot be begun: the page is ended at once and nothing is drawn.
  driver.fail = {static_cast<int>(Qvpf::kExtraPageEscape)};
  driver.replies[1].headerFooter = 1;
  driver.escapes.clear();
  EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOCPRE), 1);
  EXPECT_EQ(driver.Codes(), (std::vector<int>{static_cast<int>(Qvpf::kPageOverlayQueryEscape),
                                              static_cast<int>(Qvpf::kExtraPageEscape),
                                              static_cast<int>(Qvpf::kExtraPageEscape)}));
  ASSERT_EQ(driver.escapes.size(), 3u);
  EXPECT_EQ(driver.escapes[2].second, (std::vector<BYTE>{0, 0, 0, 0}));

  // Begun: the items are drawn on it between the two extra-page escapes.
  driver.fail.clear();
  driver.escapes.clear();
  EXPECT_EQ(Event(DOCUMENTEVENT_ENDDOCPRE), 1);
  const std::vector<int> codes = driver.Codes();
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes[1], static_cast<int>(Qvpf::kExtraPageEscape));
  EXPECT_EQ(codes[2], static_cast<int>(Qvpf::kHeaderFooterBlockQueryEscape));
  EXPECT_EQ(codes.back(), static_cast<int>(Qvpf::kExtraPageEscape));

  // The reset hands the block to the renderer; a refusal fails the reset.
  driver.escapes.clear();
  EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST), 1);
  bool sent = false;
  for (const auto& e : driver.escapes)
    sent = sent || (e.first == static_cast<int>(Qvpf::kHeaderFooterBlockEscape) && e.second.size() == 768);
  EXPECT_TRUE(sent);
  driver.fail = {static_cast<int>(Qvpf::kHeaderFooterBlockEscape)};
  EXPECT_EQ(Event(DOCUMENTEVENT_RESETDCPOST), -1);
}

// The PCL model's printer, installed by the host tool into the test's root.
class DocEventPclModelTest : public DocEventPclTest {
 protected:
  void SetUp() override {
    DocEventPclTest::SetUp();
    // Modules loaded before this test's platform reset are gone.
    Qvpf::CResourceAccess::ReleaseShared();
    const std::filesystem::path build = prntest::TestProgramFolder().parent_path();
    const std::string tool = "QV_SYSTEM_ROOT='" + Root() + "' '" + (build / "host" / "prnhost").string() + "' ";
    const std::string file = Root() + "/pcl-default.devmode";
    ASSERT_EQ(std::system((tool + "install --model '" + (build / "samples" / "qvp4510").string() + "' --plugins '" +
                           (build / "plugins").string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    // The printer's default devmode, as the core and the plug-in make it.
    ASSERT_EQ(std::system((tool + "ui devmode --printer 'QV Mono Laser P4510 PCL' default --out '" + file +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream in(file, std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), sizeof(DEVMODEW));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"QV Mono Laser P4510 PCL"), &pcl, &defaults));
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(bytes.data());
    qvplat::test::SetCommandLine(u"C:\\Windows\\splwow64.exe 8192");
    events = std::make_unique<CDocEventPCLQDN>(pcl);
    ASSERT_GT(events->SetDevmodeCopy(devmode, false, static_cast<ULONG>(bytes.size())), 0);
    ASSERT_NE(events->PrivateSection(), nullptr);
    // The Unidrv core's helper answers for the features the GPD holds.
    std::string error;
    core = prnhost::core::CoreDriver::OpenUnidrv(prntest::SampleGpd(), error);
    ASSERT_NE(core, nullptr) << error;
    events->Dispatch(DOCUMENTEVENT_RESETDCPRE, hdc, 0, nullptr, 0, nullptr, core->Helper());
    ASSERT_EQ(events->BindDeviceModel(), 1);
  }
  void TearDown() override {
    events.reset();
    core.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    if (pcl != nullptr) ClosePrinter(pcl);
    DocEventPclTest::TearDown();
  }
  HANDLE pcl = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core;
};

TEST_F(DocEventPclModelTest, PrintHostFailsAWatermarkUnlessTheRendererRunsElsewhere) {
  ASSERT_EQ(events->Model().SetOptionWide("wmName", u"Secret"), S_OK);
  qvplat::test::ClearMessageBoxes();
  const DWORD job = 9;
  EXPECT_EQ(events->Dispatch(DOCUMENTEVENT_STARTDOCPOST, hdc, sizeof(job), const_cast<DWORD*>(&job), 0, nullptr,
                             core->Helper()),
            -1);
  ASSERT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes()[0].request.caption, u"Print");
  // Rendered later elsewhere (renderer mode 3): the document starts.
  qvplat::test::ClearMessageBoxes();
  driver.renderedElsewhere = true;
  EXPECT_EQ(events->Dispatch(DOCUMENTEVENT_STARTDOCPOST, hdc, sizeof(job), const_cast<DWORD*>(&job), 0, nullptr,
                             core->Helper()),
            1);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
}

}  // namespace
