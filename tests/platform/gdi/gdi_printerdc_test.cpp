// Printer device contexts: the calls an application makes reach the
// printer's driver through the registered provider, in GDI's order, with the
// document events around them; the spool job is the spooler's.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/gdi/printerdriver.h"
#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// A driver of the tests' own: it records every call, answers its caps from
// the devmode's resolution and writes one byte a page through the DC's
// printer handle.
class RecordingDriver : public qvplat::PrinterDriverProvider {
 public:
  // One text line per call, in the order received; the tests compare these lines word for word, so
  // a change of wording here has to be made in their expected lists too.
  std::vector<std::string> log;
  std::vector<HANDLE> printers;  // the hPrinter of each EnablePdev
  std::string failAt;            // a call that fails (with failError)
  DWORD failError = ERROR_GEN_FAILURE;
  // The number of the one event to fail; 0 matches none, as the events are numbered from 1.
  int eventFailing = 0;          // a document event answered FAILURE
  std::vector<DWORD> filter;     // QUERYFILTER's answer when set
  // Kept apart from filter so that an empty list can be given as an answer, which is not the same
  // as leaving the query unanswered.
  bool answerFilter = false;
  // Not owned: the test's devmode has to outlive the CreateDCW call that is handed this pointer.
  PDEVMODEW substitute = nullptr;  // CREATEDCPRE's devmode out
  // Goes up with each EnablePdev, a failing one included, so the ids in the log tell which enable
  // a PDEV came from.
  int nextPdev = 1;

  // Builds one log line, with details for the events whose data the tests look at, and answers
  // FAILURE for the event named in eventFailing. The line is logged before that answer, so a
  // refused event still shows in the log.
  int DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) override {
    std::string line = "event " + std::to_string(iEsc);
    // This event comes before the device context exists, which is why hdc has to be null here.
    if (iEsc == DOCUMENTEVENT_CREATEDCPRE) {
      auto* pre = static_cast<DOCEVENT_CREATEDCPRE*>(pvIn);
      line += " ic=" + std::to_string(pre->bIC) + " " + Narrow(pre->pszDevice);
      EXPECT_EQ(hdc, nullptr);
      // pvOut points to a devmode pointer, so the pointer itself is replaced and no devmode is
      // copied.
      if (substitute != nullptr) *static_cast<PDEVMODEW*>(pvOut) = substitute;
    } else if (iEsc == DOCUMENTEVENT_STARTDOC) {
      // The input is the address of a DOCINFOW pointer, hence a pointer's size and the double
      // indirection below. STARTDOCPOST differs: its four bytes are the job id itself.
      EXPECT_EQ(cbIn, sizeof(void*));
      line += " " + Narrow((*static_cast<DOCINFOW**>(pvIn))->lpszDocName);
    } else if (iEsc == DOCUMENTEVENT_STARTDOCPOST) {
      EXPECT_EQ(cbIn, 4u);
      line += " job=" + std::to_string(*static_cast<DWORD*>(pvIn));
    } else if (iEsc == DOCUMENTEVENT_ESCAPE) {
      line += " esc=" + std::to_string(static_cast<DOCEVENT_ESCAPE*>(pvIn)->iEscape);
    } else if (iEsc == DOCUMENTEVENT_QUERYFILTER) {
      auto* f = static_cast<DOCEVENT_FILTER*>(pvOut);
      EXPECT_GE(cbOut, sizeof(DOCEVENT_FILTER));
      // The caller owns the buffer and says how many entries it holds. The loop below writes
      // filter.size() of them without looking at that number, so a test's filter must not have
      // more than the 14 entries required here.
      EXPECT_GE(f->cElementsAllocated, 14u);
      // Returns before the log is written, so an unanswered query leaves no "event 14" line. The
      // expected logs of the tests without a filter depend on that.
      if (!answerFilter) return DOCUMENTEVENT_UNSUPPORTED;
      f->cElementsReturned = static_cast<UINT>(filter.size());
      for (size_t i = 0; i < filter.size(); ++i) f->aDocEventCall[i] = filter[i];
    }
    EXPECT_NE(hPrinter, nullptr);
    log.push_back(line);
    return iEsc == eventFailing ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
  }

  // Tells whether the named call is the one to fail, and sets the last error only then. The
  // callers write their log line first, so a failed call is recorded as well.
  bool Fails(const std::string& call) {
    if (failAt != call) return false;
    SetLastError(failError);
    return true;
  }

  // Takes an id, logs and keeps the handle before it looks for a planned failure, so a refused
  // enable still uses up an id and leaves an entry in printers.
  DHPDEV EnablePdev(std::u16string_view printer, HANDLE hPrinter, const DEVMODEW* devmode, bool infoOnly,
                    DEVINFO*) override {
    const int id = nextPdev++;
    log.push_back("enable " + std::to_string(id) + " " + Narrow(printer) + (infoOnly ? " ic" : "") +
                  " res=" + std::to_string(devmode != nullptr ? devmode->dmPrintQuality : 0));
    printers.push_back(hPrinter);
    if (Fails("enable")) return nullptr;
    // Without a devmode the log says res=0 but the PDEV gets 300 dpi; the information context test
    // sees both numbers.
    pdevs_.push_back(Pdev{id, devmode != nullptr ? devmode->dmPrintQuality : 300});
    return &pdevs_.back();
  }
  // Both PDEVs are alive here: the new one has been enabled and the old one is not yet disabled. A
  // refusal makes the caller keep the old one.
  BOOL ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) override {
    log.push_back("reset " + Id(oldPdev) + "->" + Id(newPdev));
    return !Fails("reset");
  }
  // The Pdev stays in pdevs_, so a disabled PDEV's id can still be read for the log.
  void DisablePdev(DHPDEV pdev) override { log.push_back("disable " + Id(pdev)); }
  // Derives the page from the PDEV's resolution, so a test can tell from the caps which devmode
  // the DC runs on.
  BOOL DeviceCaps(DHPDEV pdev, GDIINFO* info) override {
    const int dpi = static_cast<Pdev*>(pdev)->dpi;
    info->ulVersion = GDI_DRIVER_VERSION;
    info->ulTechnology = DT_RASPRINTER;
    info->ulLogPixelsX = info->ulLogPixelsY = static_cast<ULONG>(dpi);
    // At 600 dpi this is 600 * 17 / 2 = 5100 by 6600. The product comes first: 17 / 2 on its own
    // would be cut to 8 and give 4800. The margin is 600 / 6 = 100 on each side, which leaves 5100
    // - 200 = 4900 by 6600 - 200 = 6400 printable.
    info->szlPhysSize = SIZEL{dpi * 17 / 2, dpi * 11};  // Letter
    info->ptlPhysOffset = POINTL{dpi / 6, dpi / 6};
    info->ulHorzRes = static_cast<ULONG>(info->szlPhysSize.cx - dpi / 3);
    info->ulVertRes = static_cast<ULONG>(info->szlPhysSize.cy - dpi / 3);
    return TRUE;
  }
  BOOL StartDoc(SURFOBJ* s, std::u16string_view name, DWORD job) override {
    log.push_back("startdoc " + Id(s->dhpdev) + " " + Narrow(name) + " job=" + std::to_string(job));
    return !Fails("startdoc");
  }
  BOOL StartPage(SURFOBJ* s) override {
    log.push_back("startpage " + Id(s->dhpdev));
    return !Fails("startpage");
  }
  BOOL SendPage(SURFOBJ* s) override {
    log.push_back("sendpage " + Id(s->dhpdev));
    if (Fails("sendpage")) return FALSE;
    DWORD written = 0;
    // The spooler's result becomes the page's result, so a failed write fails the call too. The
    // cast is there because WritePrinter takes a pointer to non-const data.
    return WritePrinter(printers.back(), const_cast<char*>("P"), 1, &written);
  }
  BOOL EndDoc(SURFOBJ* s, bool aborted) override {
    log.push_back(std::string(aborted ? "abortdoc " : "enddoc ") + Id(s->dhpdev));
    // An abort is logged under its own name but fails under "enddoc" like a normal end, so failAt
    // = "enddoc" covers both.
    return !Fails("enddoc");
  }
  int Escape(SURFOBJ*, int iEscape, ULONG cjIn, PVOID, ULONG, PVOID) override {
    log.push_back("escape " + std::to_string(iEscape) + " in=" + std::to_string(cjIn));
    // Claims support for whatever function is asked about, without reading the input; other
    // escapes get 0, not supported.
    return iEscape == QUERYESCSUPPORT ? 1 : 0;
  }
  BOOL TextOut(SURFOBJ*, int x, int y, std::u16string_view text, const LOGFONTW& font, COLORREF color, COLORREF,
               int) override {
    // Colours are logged as decimal COLORREFs with red in the low byte: RGB(255, 0, 0) is 255, and
    // the grey brush RGB(128, 128, 128) is 0x808080, or 8421504.
    log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + Narrow(text) + " " +
                  Narrow(font.lfFaceName) + " " + std::to_string(font.lfHeight) + " color=" + std::to_string(color));
    return TRUE;
  }
  BOOL Rectangle(SURFOBJ*, const RECT& r, const LOGBRUSH* brush, const LOGPEN* pen) override {
    // A null brush or pen means that part is not drawn, and is logged as "none".
    log.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                  "," + std::to_string(r.bottom) + " brush=" + (brush ? std::to_string(brush->lbColor) : "none") +
                  " pen=" + (pen ? std::to_string(pen->lopnWidth.x) : "none"));
    return TRUE;
  }
  BOOL Line(SURFOBJ*, POINT from, POINT to, const LOGPEN& pen) override {
    log.push_back("line " + std::to_string(from.x) + "," + std::to_string(from.y) + "-" + std::to_string(to.x) +
                  "," + std::to_string(to.y) + " w=" + std::to_string(pen.lopnWidth.x));
    return TRUE;
  }

  // The enumeration test expects these names in this order.
  std::vector<std::u16string> DeviceFonts(DHPDEV) override { return {u"Courier", u"Helvetica"}; }

  // The default devmode handed out, and whether the printer's own levels
  // gave a devmode while it was being built.
  std::vector<BYTE> defaultDevmode;
  int defaultsAsked = 0;
  bool devmodeWhileAsked = false;
  // Asks the printer for its own devmode while the default is being built. If levels 2 and 8
  // called the driver again at that point, the two would recurse without end; they have to answer
  // with no devmode instead.
  std::vector<BYTE> DefaultDevmode(std::u16string_view, HANDLE hPrinter) override {
    ++defaultsAsked;
    for (const DWORD level : {2u, 8u}) {
      DWORD needed = 0;
      GetPrinterW(hPrinter, level, nullptr, 0, &needed);
      std::vector<BYTE> buffer(needed);
      // Stays true once any level of any call has given a devmode, so a later clean answer cannot
      // hide an earlier one. The comparison with nullptr applies to the pointer picked by level
      // and binds tighter than the ||.
      if (needed != 0 && GetPrinterW(hPrinter, level, buffer.data(), needed, &needed))
        devmodeWhileAsked = devmodeWhileAsked || (level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                                             : reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode) !=
                                                     nullptr;
    }
    return defaultDevmode;
  }

  // The log from the first entry that starts with `from`.
  std::vector<std::string> Since(const std::string& from) const {
    // rfind with position 0 matches at the start of the line only. When nothing matches the result
    // is empty, which the tests use to show that a call never reached the driver.
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind(from, 0) == 0) return std::vector<std::string>(log.begin() + static_cast<ptrdiff_t>(i), log.end());
    return {};
  }

 private:
  // What a DHPDEV points to in these tests.
  struct Pdev {
    int id;
    int dpi;
  };
  static std::string Id(DHPDEV pdev) { return pdev ? std::to_string(static_cast<Pdev*>(pdev)->id) : "null"; }
  // A deque, because adding at its end leaves the addresses of earlier elements valid. A vector
  // could move them, and the old DHPDEV used in a reset would dangle.
  std::deque<Pdev> pdevs_;
};

class PrinterDcTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // The registration holds the address of a member of this fixture, so TearDown must take it
    // back before the fixture goes.
    qvplat::RegisterPrinterDriverProvider(&driver_);
    // The count of GDI objects before the test makes its own; tests that compare against it at
    // their end show that nothing was left behind.
    baseline_ = qvplat::test::GdiObjectCount();
  }
  void TearDown() override {
    qvplat::RegisterPrinterDriverProvider(nullptr);
    SpoolerTest::TearDown();
  }

  // The zeroed structure has no driver extra bytes, and dmFields marks the print quality alone as
  // set.
  static DEVMODEW Devmode(SHORT dpi) {
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmFields = DM_PRINTQUALITY;
    dm.dmPrintQuality = dpi;
    return dm;
  }

  // Whether the spooler holds the job (not deleted), and its page count.
  bool JobExists(DWORD job, DWORD* pages = nullptr) {
    HANDLE h = Open();
    DWORD needed = 0;
    // The first call only asks for the size; a size of 0 is taken to mean that the spooler has no
    // such job.
    GetJobW(h, job, 1, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetJobW(h, job, 1, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
    if (pages) *pages = info->TotalPages;
    // A deleted job can still be listed with this status, so it counts as gone just like one that
    // is not found.
    return (info->Status & JOB_STATUS_DELETED) == 0;
  }

  RecordingDriver driver_;
  size_t baseline_ = 0;
};

TEST_F(PrinterDcTest, DocumentReachesTheDriverInOrderWithItsEvents) {
  DEVMODEW dm = Devmode(600);
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &dm);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
  // The driver got the DC's own printer handle: a live spooler handle.
  ASSERT_EQ(driver_.printers.size(), 1u);
  DWORD needed = 0;
  GetPrinterW(driver_.printers[0], 2, nullptr, 0, &needed);
  EXPECT_GT(needed, 0u);

  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 6600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 100);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4900);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 6400);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);

  DOCINFOW doc{sizeof(DOCINFOW), u"report", nullptr, u"RAW", 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  LOGFONTW lf{};
  lf.lfHeight = -50;
  std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldFont = SelectObject(dc, font);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  SetTextColor(dc, RGB(255, 0, 0));
  EXPECT_TRUE(TextOutW(dc, 10, 20, u"Page 1", 6));
  // Left and right are given the wrong way round, 100 and 50; the driver is to receive the ordered
  // box 50,200,100,300.
  EXPECT_TRUE(Rectangle(dc, 100, 200, 50, 300));
  EXPECT_TRUE(MoveToEx(dc, 0, 0, nullptr));
  EXPECT_TRUE(LineTo(dc, 40, 0));
  // Only the brush changes, so the next rectangle reaches the driver with brush=none and still
  // pen=4.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  // Selected objects stay until deselected.
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  // The literal holds three bytes and its terminating zero, which makes the four bytes announced.
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, "\x13\0\0", 0, nullptr), 1);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  const std::string j = std::to_string(job);
  // Events stand on both sides of the work they announce: 5 before the driver's startdoc and 13
  // after it with the job id, 7 before sendpage and 8 before enddoc. Event 10 comes before the
  // PDEV is disabled.
  const std::vector<std::string> expected = {
      "event 1 ic=0 Test Printer",
      "enable 1 Test Printer res=600",
      "event 2",
      "event 5 report",
      "startdoc 1 report job=" + j,
      "event 13 job=" + j,
      "event 6",
      "startpage 1",
      "text 10,20 Page 1 Arial -50 color=255",
      "rect 50,200,100,300 brush=8421504 pen=4",
      "line 0,0-40,0 w=4",
      "rect 0,0,10,10 brush=none pen=4",
      "event 11 esc=8",
      "escape 8 in=4",
      "event 7",
      "sendpage 1",
      "event 8",
      "enddoc 1",
      "event 12",
      "event 10",
      "disable 1",
  };
  EXPECT_EQ(driver_.log, expected);
  DWORD pages = 0;
  EXPECT_TRUE(JobExists(static_cast<DWORD>(job), &pages));
  EXPECT_EQ(pages, 1u);
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
}

TEST_F(PrinterDcTest, ResetDcEnablesTheNewPdevBeforeTheOldOneGoes) {
  DEVMODEW dm = Devmode(300);
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"two", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  DEVMODEW fine = Devmode(1200);
  // Not inside a page.
  EXPECT_EQ(ResetDCW(dc, &fine), nullptr);
  ASSERT_GT(EndPage(dc), 0);
  // Drops the lines of the document's start and first page, so the list below begins with the
  // reset.
  driver_.log.clear();
  EXPECT_EQ(ResetDCW(dc, &fine), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  ASSERT_GT(StartPage(dc), 0);
  // PDEV 2 is enabled and told about PDEV 1 before 1 is disabled, and the next page starts on 2,
  // all within the same document and the same HDC.
  const std::vector<std::string> expected = {"event 3", "enable 2 Test Printer res=1200", "reset 1->2",
                                             "disable 1", "event 4", "event 6", "startpage 2"};
  EXPECT_EQ(driver_.log, expected);

  // A refused reset keeps the PDEV the DC has.
  ASSERT_GT(EndPage(dc), 0);
  driver_.failAt = "reset";
  driver_.failError = ERROR_OUTOFMEMORY;
  DEVMODEW coarse = Devmode(150);
  EXPECT_EQ(ResetDCW(dc, &coarse), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OUTOFMEMORY));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  // The third enable did succeed, so the PDEV the reset refused has to be disabled again, while
  // the DC keeps PDEV 2 and its 1200 dpi.
  EXPECT_EQ(driver_.log.back(), "disable 3");
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, DriverFailuresFailTheCallWithTheDriversError) {
  struct Case {
    const char* call;
    DWORD error;
  };
  // Each case fails one stage of the same document, from creating the DC to ending the document,
  // with an error of its own, so an error from another stage would not pass.
  for (const Case& c : {Case{"enable", ERROR_INVALID_PRINTER_NAME}, Case{"startdoc", ERROR_DISK_FULL},
                        Case{"startpage", ERROR_OUTOFMEMORY}, Case{"sendpage", ERROR_WRITE_FAULT},
                        Case{"enddoc", ERROR_NOT_ENOUGH_MEMORY}}) {
    SCOPED_TRACE(c.call);
    driver_.failAt = c.call;
    driver_.failError = c.error;
    DEVMODEW dm = Devmode(300);
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, &dm);
    DWORD error = 0;
    if (dc == nullptr) {
      error = GetLastError();
    } else {
      DOCINFOW doc{sizeof(DOCINFOW), u"doc", nullptr, nullptr, 0};
      const int job = StartDocW(dc, &doc);
      if (job <= 0) {
        error = GetLastError();
        EXPECT_EQ(job, SP_ERROR);
      } else if (StartPage(dc) <= 0 || EndPage(dc) <= 0 || EndDoc(dc) <= 0) {
        error = GetLastError();
        AbortDoc(dc);
      }
      EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
}

TEST_F(PrinterDcTest, AbortDocAndDeleteDcDeleteTheJob) {
  // The first round aborts and then deletes the DC, the second deletes it with the document still
  // open. Both must give the same log and remove the job.
  for (bool byDelete : {false, true}) {
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"gone", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_TRUE(JobExists(static_cast<DWORD>(job)));
    driver_.log.clear();
    if (!byDelete) {
      EXPECT_GT(AbortDoc(dc), 0);
      // The abort has closed the document, so this call fails, and the expected log shows that it
      // raises no event and does not reach the driver.
      EXPECT_EQ(EndDoc(dc), SP_ERROR);
    }
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(JobExists(static_cast<DWORD>(job)));
    const std::vector<std::string> expected = {"event 9", "abortdoc 1", "event 10", "disable 1"};
    EXPECT_EQ(driver_.log, expected);
    // The second round's PDEV then has id 1 again, and one expected list serves both rounds.
    driver_.nextPdev = 1;
  }
}

TEST_F(PrinterDcTest, FailedEventsCancelTheCall) {
  driver_.eventFailing = DOCUMENTEVENT_STARTDOC;
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"no", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(driver_.Since("startdoc").empty());

  // A refused STARTDOCPOST aborts the document the driver started.
  driver_.eventFailing = DOCUMENTEVENT_STARTDOCPOST;
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // The abort is the last thing logged: the driver had started the document when event 13 was
  // refused, so it must be told to drop it.
  EXPECT_EQ(driver_.log.back(), "abortdoc 1");
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_TRUE(DeleteDC(dc));

  driver_.eventFailing = DOCUMENTEVENT_CREATEDCPRE;
  // The DC made above left an "enable" line, which would defeat the check below.
  driver_.log.clear();
  EXPECT_EQ(CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(driver_.Since("enable").empty());
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
}

TEST_F(PrinterDcTest, QueryFilterLimitsTheEventsRaised) {
  driver_.answerFilter = true;
  // Only these two may follow the query itself, which is event 14 and comes first; even the event
  // before the DC's creation is held back.
  driver_.filter = {DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_DELETEDC};
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"f", nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  std::vector<std::string> events;
  // The filter limits events, not driver calls, so the lines of the calls are left out of the
  // comparison.
  for (const auto& line : driver_.log)
    if (line.rfind("event", 0) == 0) events.push_back(line);
  const std::vector<std::string> expected = {"event 14", "event 13 job=" + std::to_string(job), "event 10"};
  EXPECT_EQ(events, expected);
}

TEST_F(PrinterDcTest, InformationContextAnswersCapsButPrintsNothing) {
  HDC ic = CreateICW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(driver_.log[0], "event 1 ic=1 Test Printer");
  EXPECT_EQ(driver_.log[1], "enable 1 Test Printer ic res=0");
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
  DOCINFOW doc{sizeof(DOCINFOW), u"ic", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(ic, &doc), SP_ERROR);
  EXPECT_FALSE(TextOutW(ic, 0, 0, u"x", 1));
  EXPECT_EQ(ExtEscape(ic, QUERYESCSUPPORT, 4, "\x13\0\0", 0, nullptr), 1);
  EXPECT_TRUE(DeleteDC(ic));
}

// The LPARAM carries the address of the test's vector, and a nonzero return keeps the enumeration
// going.
int CollectDeviceFont(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto* seen = reinterpret_cast<std::vector<std::string>*>(param);
  seen->push_back(Narrow(lf->lfFaceName) + (type == DEVICE_FONTTYPE ? " device" : " other"));
  return 1;
}

TEST_F(PrinterDcTest, AnInformationContextEnumeratesTheDevicesFonts) {
  HDC ic = CreateICW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  std::vector<std::string> seen;
  EnumFontFamiliesW(ic, nullptr, &CollectDeviceFont, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<std::string>{"Courier device", "Helvetica device"}));
  EXPECT_TRUE(DeleteDC(ic));
}

TEST_F(PrinterDcTest, BadArgumentsAreRefused) {
  DEVMODEW bad = Devmode(300);
  // Too small to hold the fields a devmode must have.
  bad.dmSize = 10;
  EXPECT_EQ(CreateDCW(u"WINSPOOL", kPrinter, nullptr, &bad), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // Both refusals come before the driver has been called at all.
  EXPECT_TRUE(driver_.log.empty());

  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartDocW(dc, nullptr), SP_ERROR);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  // A negative input size, and next a size of 8 with no data behind it: both give -1.
  EXPECT_EQ(ExtEscape(dc, 4115, -1, nullptr, 0, nullptr), -1);
  EXPECT_EQ(ExtEscape(dc, 4115, 8, nullptr, 0, nullptr), -1);
  EXPECT_TRUE(DeleteDC(dc));
  // The handle is dead after the first delete, so a second delete and any printing call on it must
  // fail.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(StartPage(dc), SP_ERROR);

  // A devmode the driver substitutes at CREATEDCPRE is the DC's.
  DEVMODEW other = Devmode(720);
  driver_.substitute = &other;
  dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 720);
  EXPECT_TRUE(DeleteDC(dc));

  qvplat::RegisterPrinterDriverProvider(nullptr);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_EQ(qvplat::test::GdiObjectCount(), baseline_);
}

// A printer without a devmode of its own gives the driver's default at
// levels 2 and 8 (not at 9, the user's own), and the device context takes
// it; a stored devmode is given as it is, without asking the driver.
TEST_F(PrinterDcTest, APrinterWithoutADevmodeGivesTheDriversDefault) {
  DEVMODEW dm = Devmode(1200);
  driver_.defaultDevmode.assign(reinterpret_cast<const BYTE*>(&dm), reinterpret_cast<const BYTE*>(&dm) + sizeof(dm));
  // Eight marked bytes follow the structure, matching the dmDriverExtra of 8 set below, so a copy
  // that stops at the public part can be noticed.
  driver_.defaultDevmode.resize(sizeof(dm) + 8, 0xA5);
  reinterpret_cast<DEVMODEW*>(driver_.defaultDevmode.data())->dmDriverExtra = 8;
  HANDLE printer = Open(PRINTER_ALL_ACCESS);
  // Gives the print quality found at a level, -1 when there is no devmode and -2 when the call
  // fails. Level 9 is read through the level 8 structure, as both consist of one devmode pointer.
  auto quality = [&](DWORD level) -> int {
    DWORD needed = 0;
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, level, buffer.data(), needed, &needed)) return -2;
    const DEVMODEW* devmode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode
                                         : reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    if (devmode == nullptr) return -1;
    if (devmode->dmDriverExtra != 0) {
      // The last private byte must still be 0xA5, which shows that the driver's extra bytes came
      // along in full.
      EXPECT_EQ(reinterpret_cast<const BYTE*>(devmode)[devmode->dmSize + devmode->dmDriverExtra - 1], 0xA5);
    }
    return devmode->dmPrintQuality;
  };
  EXPECT_EQ(quality(2), 1200);
  EXPECT_EQ(quality(8), 1200);
  EXPECT_EQ(quality(9), -1);
  // The driver's own calls while it builds the default do not ask again.
  EXPECT_FALSE(driver_.devmodeWhileAsked);
  EXPECT_GT(driver_.defaultsAsked, 0);

  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 1200);
  DeleteDC(dc);

  // A devmode whose sizes do not describe its bytes is not handed on.
  reinterpret_cast<DEVMODEW*>(driver_.defaultDevmode.data())->dmDriverExtra = 9;
  EXPECT_EQ(quality(8), -1);

  DEVMODEW stored = Devmode(300);
  PRINTER_INFO_8W info{&stored};
  ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
  // The count is taken after the devmode is stored; if it is the same after the next read, the
  // stored one was given without asking the driver.
  const int asked = driver_.defaultsAsked;
  EXPECT_EQ(quality(8), 300);
  EXPECT_EQ(driver_.defaultsAsked, asked);
}

}  // namespace
}  // namespace prntest
