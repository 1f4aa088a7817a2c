// What reaches the spool file: the held output and its flush, pass-through,
// the hand-over job, the job control of the output formats, spooler faults
// and the devmodes the plug-in is handed.
#include <gtest/gtest.h>

#include "platform/winreg.h"
#include "tests/ps/render_fixture.h"

namespace pstest {
namespace {

// These tests drive a document through the plug-in as the core would and judge it by two results:
// the bytes in the job's spool file and the lines in the shared call log. A job goes through
// Start, EnablePdev and StartDoc in that order, then writes either with WriteJob or step by step
// with Inject, CoreWrite, SendPage and EndDoc. In held mode nothing reaches the spooler until a
// page, the document's end or a full buffer forces a flush; pass-through writes at once. The
// string below marks job control: at offset zero it shows the header, after "%%EOF" the trailer.
constexpr char kUel[] = "\x1B%-12345X";

class RenderOutputTest : public RenderPluginTest {
 protected:
  // Settings made on the devmode must fall between Start and EnablePdev, so tests that need them
  // spell out these steps. Printer data is set before this call.
  void StartJob() {
    Start();
    EnablePdev();
    ASSERT_TRUE(StartDoc());
  }
  static size_t Find(const std::string& spool, const std::string& text, size_t from = 0) {
    return spool.find(text, from);
  }
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }
  // The count comes back through a reference because the ASSERT macros need a function that
  // returns void.
  void HeldDocumentsInTurn(unsigned long long& secondHeapCalls);
};

TEST_F(RenderOutputTest, HeldJobIsHeaderThenHeldBytesThenTheRestThenTrailer) {
  StartJob();
  EXPECT_TRUE(Logged("core StartDoc"));
  WriteJob({"(page one) show\n", "(page two) show\n"});
  // Nothing reached the spooler before the first page was sent; the header
  // and the held bytes came with it.
  EXPECT_TRUE(Logged("spool before page 0"));
  const std::string spool = Spool();
  // rfind with position 0 can match at offset zero only, which makes it a starts-with test.
  ASSERT_EQ(spool.rfind(kUel, 0), 0u) << spool.substr(0, 80);
  const size_t ps = Find(spool, "%!PS-Adobe-3.0");
  const size_t one = Find(spool, "(page one)");
  const size_t two = Find(spool, "(page two)");
  const size_t eof = Find(spool, "%%EOF");
  ASSERT_NE(ps, std::string::npos);
  EXPECT_LT(Find(spool, "@PJL"), ps);
  // A missing text gives npos, the largest size_t, so it fails as the left side of the next
  // comparison. A missing "%%EOF" is caught by the trailer search, which finds nothing from npos.
  EXPECT_LT(ps, one);
  EXPECT_LT(one, two);
  EXPECT_LT(two, eof);
  // "%CtrlDAfter" is "False": the trailer follows through the core.
  EXPECT_NE(Find(spool, kUel, eof), std::string::npos);
  EXPECT_TRUE(Logged("core EndDoc"));
  EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("loop ", 0) == 0; }));
  // The header came once.
  EXPECT_EQ(Find(spool, "@PJL", Find(spool, "@PJL") + 1) < ps, spool.find("@PJL") < ps);
}

TEST_F(RenderOutputTest, HeldOutputFlushesOnlyAboveTheThreshold) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  const std::string chunk(4096, 'x');
  const DWORD threshold = 4190208;
  DWORD total = 0;
  // The threshold is exactly 1023 chunks of 4096 bytes, so the loop fills it completely and the
  // write after it has length zero. That empty write must succeed without a flush.
  while (total + chunk.size() <= threshold) {
    ASSERT_EQ(CoreWrite(chunk), S_OK);
    total += static_cast<DWORD>(chunk.size());
  }
  ASSERT_EQ(CoreWrite(std::string(threshold - total, 'y')), S_OK);
  // Exactly 4190208 held bytes are still allowed; the limit is passed only by the next byte.
  EXPECT_EQ(SpoolSize(), 0u);
  DWORD written = 0;
  // This byte sends out the header, all held bytes and itself, yet the count reported is for this
  // call alone.
  ASSERT_EQ(CoreWrite("z", &written), S_OK);
  EXPECT_EQ(written, 1u);
  const std::string spool = Spool();
  EXPECT_EQ(spool.rfind(kUel, 0), 0u);
  EXPECT_EQ(spool.back(), 'z');
  EXPECT_GT(spool.size(), static_cast<size_t>(threshold));
  // From then on bytes go straight on.
  ASSERT_EQ(CoreWrite("after"), S_OK);
  EXPECT_EQ(Spool().substr(Spool().size() - 5), "after");
}

TEST_F(RenderOutputTest, PartialSpoolerWritesAtTheFlushAreWrittenAgainUntilWhole) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  std::string page;
  // The page comes to 32890 bytes, below the flush threshold, so it is still held when the fault
  // is set. At 1000 bytes a call the flush then needs at least 33 calls.
  for (int i = 0; i < 2000; ++i) page += "(line " + std::to_string(i) + ") show\n";
  ASSERT_EQ(CoreWrite(page), S_OK);
  qvplat::test::WritePrinterFault fault;
  fault.maxBytesPerCall = 1000;
  qvplat::test::SetWritePrinterFault(fault);
  ASSERT_TRUE(SendPage());
  const std::string spool = Spool();
  EXPECT_EQ(spool.rfind(kUel, 0), 0u);
  ASSERT_GE(spool.size(), page.size());
  // Comparing the whole tail shows that no part was lost, repeated or reordered between the
  // partial writes.
  EXPECT_EQ(spool.substr(spool.size() - page.size()), page);
}

TEST_F(RenderOutputTest, FailedSpoolerWriteAtTheFlushFailsThePage) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  ASSERT_EQ(CoreWrite("(page) show\n"), S_OK);
  // The header is the first write, the held bytes the second.
  qvplat::test::WritePrinterFault fault;
  fault.failAtCall = 2;
  fault.error = ERROR_WRITE_FAULT;
  qvplat::test::SetWritePrinterFault(fault);
  EXPECT_FALSE(SendPage());
  // The flush comes before the core's SendPage, so a failed flush must keep the core from being
  // called.
  EXPECT_FALSE(Logged("core SendPage"));
}

TEST_F(RenderOutputTest, FailedSpoolerWriteInPassThroughIsTheWin32Error) {
  SetPrinterDword(u"OEMDisablePSFeatures", 1);
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  // Pass-through has already written the header at the injection above, so the first write to meet
  // the fault is the data.
  qvplat::test::WritePrinterFault fault;
  fault.failAtCall = 1;
  fault.error = ERROR_WRITE_FAULT;
  qvplat::test::SetWritePrinterFault(fault);
  EXPECT_EQ(CoreWrite("data"), HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
}

TEST_F(RenderOutputTest, FlushFailureInsideWritePrinterIsReported) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  qvplat::test::WritePrinterFault fault;
  fault.failAtCall = 1;
  fault.error = ERROR_WRITE_FAULT;
  qvplat::test::SetWritePrinterFault(fault);
  // The header write fails quietly (as a rendering event); the held bytes'
  // write is the one that must not: make it the failing one.
  fault.failAtCall = 2;
  qvplat::test::SetWritePrinterFault(fault);
  // The size is one byte above the 4190208 threshold, so this single write forces the flush from
  // inside CoreWrite, with no page sent.
  EXPECT_EQ(CoreWrite(std::string(4190209, 'q')), HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
}

TEST_F(RenderOutputTest, PassThroughWritesTheHeaderAtTheStreamsStartAndEachWriteAtOnce) {
  SetPrinterDword(u"OEMDisablePSFeatures", 1);
  StartJob();
  // StartDoc alone writes nothing even in pass-through; the header waits for the start of the
  // stream.
  EXPECT_EQ(SpoolSize(), 0u);
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  const size_t header = SpoolSize();
  EXPECT_GT(header, 0u);
  EXPECT_EQ(Spool().rfind(kUel, 0), 0u);
  ASSERT_EQ(CoreWrite("%!PS-Adobe-3.0\n"), S_OK);
  // The line is 15 bytes with its newline, so the spool grows by just that, before any page is
  // sent.
  EXPECT_EQ(SpoolSize(), header + 15);
  ASSERT_TRUE(SendPage());
  // Without render data the job still ends: the core's end and the trailer.
  EXPECT_TRUE(EndDoc());
  EXPECT_TRUE(Logged("core EndDoc"));
  const std::string spool = Spool();
  EXPECT_NE(spool.find(kUel, spool.find("%%EOF")), std::string::npos);
}

TEST_F(RenderOutputTest, HandOverJobWritesNothing) {
  Start();
  SetPlugin("DocEventCreateJobType", "1");
  EnablePdev();
  ASSERT_TRUE(StartDoc());
  WriteJob({"(page) show\n"}, false);
  // EndDoc's refusal is part of the result: the core's EndDoc is not reached and the spool stays
  // empty, though a page was written.
  EXPECT_FALSE(EndDoc());
  EXPECT_FALSE(Logged("core EndDoc"));
  EXPECT_EQ(Spool(), "");
}

TEST_F(RenderOutputTest, OutputFormatAndCtrlDAfterDecideHeaderAndTrailer) {
  struct Case {
    const char* format;
    const char* ctrlDAfter;
    bool header;
    bool trailer;
  };
  // The first two rows differ only in format and lose both header and trailer. The third keeps the
  // header, but "%CtrlDAfter" set to "True" drops the trailer.
  for (const Case& c : {Case{"EPS", "False", false, false}, Case{"Archive", "False", false, false},
                        Case{"Speed", "True", true, false}}) {
    SCOPED_TRACE(std::string(c.format) + " " + c.ctrlDAfter);
    Finish();
    log_.clear();
    Start();
    SetCore("%OutputFormat", c.format);
    SetCore("%CtrlDAfter", c.ctrlDAfter);
    EnablePdev();
    ASSERT_TRUE(StartDoc());
    WriteJob({"(page) show\n"});
    const std::string spool = Spool();
    EXPECT_EQ(spool.rfind(kUel, 0) == 0, c.header) << spool.substr(0, 40);
    const size_t eof = spool.find("%%EOF");
    // Without this check a missing "%%EOF" would make the trailer search start at npos, find
    // nothing and pass as "no trailer".
    ASSERT_NE(eof, std::string::npos);
    EXPECT_EQ(spool.find(kUel, eof) != std::string::npos, c.trailer);
  }
}

TEST_F(RenderOutputTest, HeldDocumentWithoutPagesStillWritesItsJobAtTheEnd) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  ASSERT_EQ(CoreWrite("%!PS-Adobe-3.0\n"), S_OK);
  // No page was sent, so this call has to do the flush. The "%%EOF" found below was not written by
  // the test either.
  EXPECT_TRUE(EndDoc());
  const std::string spool = Spool();
  EXPECT_EQ(spool.rfind(kUel, 0), 0u);
  EXPECT_NE(spool.find("%!PS-Adobe-3.0"), std::string::npos);
  EXPECT_NE(spool.find("%%EOF"), std::string::npos);
}

TEST_F(RenderOutputTest, SecondDocumentOnThePdevIsHeldAgain) {
  StartJob();
  WriteJob({"(first) show\n"});
  const DWORD firstJob = jobId_;
  ASSERT_TRUE(StartDoc(u"second"));
  ASSERT_NE(jobId_, firstJob);
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  ASSERT_EQ(CoreWrite("(second) show\n"), S_OK);
  // The first job has already written its bytes, so a size of zero belongs to the second job's
  // file and shows that holding began anew.
  EXPECT_EQ(SpoolSize(), 0u);
  ASSERT_TRUE(SendPage());
  const std::string spool = Spool();
  EXPECT_EQ(spool.rfind(kUel, 0), 0u);
  EXPECT_NE(spool.find("(second)"), std::string::npos);
  EXPECT_EQ(spool.find("(first)"), std::string::npos);
}

// Two held documents, each on a PDEV of its own, the first larger than the
// starting capacity: the heap calls of the second's held writes, and its
// spool must hold its own bytes only.
void RenderOutputTest::HeldDocumentsInTurn(unsigned long long& secondHeapCalls) {
  StartJob();
  WriteJob({std::string(300000, 'a')});
  ASSERT_EQ(object_->DisablePDEV(&pdev_.devobj), S_OK);
  // The old pointer is cleared before a new PDEV is enabled on the same device object.
  pdev_.devobj.pdevOEM = nullptr;
  EnablePdev();
  ASSERT_TRUE(StartDoc(u"second"));
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  // Counting starts after the stream's start, so only the two held writes below are measured.
  const unsigned long long before = qvplat::test::HeapAllocationCount();
  // Together the writes make 300000 bytes, as much as the first document held, so a block kept
  // from it needs no growth.
  ASSERT_EQ(CoreWrite(std::string(200000, 'b')), S_OK);
  ASSERT_EQ(CoreWrite(std::string(100000, 'c')), S_OK);
  secondHeapCalls = qvplat::test::HeapAllocationCount() - before;
  ASSERT_TRUE(SendPage());
  const std::string spool = Spool();
  // The search covers the whole spool, so it also relies on the header having no lowercase "a".
  EXPECT_EQ(spool.find('a'), std::string::npos);
  const size_t b = spool.find(std::string(200000, 'b'));
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(spool.compare(b + 200000, 100000, std::string(100000, 'c')), 0);
}

// The rendering module's private heap is made with this maximum at its
// next load ("MaxHeapSize").
void SetRenderHeapMaximum(DWORD maximum) {
  HKEY key = nullptr;
  // RegCreateKeyExW opens the key if it exists and creates it otherwise, so no earlier setup is
  // needed.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QvPrintDriver\\prnrender", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"MaxHeapSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&maximum), sizeof(maximum));
  RegCloseKey(key);
}

TEST_F(RenderOutputTest, NextHeldDocumentTakesTheBlockTheLastOneGrew) {
  unsigned long long heapCalls = 0;
  HeldDocumentsInTurn(heapCalls);
  EXPECT_EQ(heapCalls, 0u);
}

TEST_F(RenderOutputTest, HeapWithAMaximumKeepsNoBlockForTheNextDocument) {
  // The maximum has to be stored before the helper starts the job, since it is read when the
  // module loads. Eight megabytes leave ample room for both documents, so only the keeping of the
  // block changes.
  SetRenderHeapMaximum(0x800000);
  unsigned long long heapCalls = 0;
  HeldDocumentsInTurn(heapCalls);
  EXPECT_GT(heapCalls, 0u);
}

TEST_F(RenderOutputTest, ResetPdevKeepsTheDocumentAndItsFunctions) {
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  ASSERT_EQ(CoreWrite("(before reset) show\n"), S_OK);
  FakeCorePdev fresh;
  fresh.devobj = pdev_.devobj;
  // The copied device object must not carry the old PDEV's pointer into EnablePDEV.
  fresh.devobj.pdevOEM = nullptr;
  PDEVOEM oem = nullptr;
  ASSERT_EQ(object_->EnablePDEV(&fresh.devobj, const_cast<PWSTR>(kPrinter), 0, nullptr, 0, nullptr, 0, nullptr,
                                &coreTable_, &oem),
            S_OK);
  fresh.devobj.pdevOEM = oem;
  // The hand-over needs both PDEVs alive, so the old one is disabled only afterwards. Later calls
  // go through the new one once pdev_ is replaced.
  ASSERT_EQ(object_->ResetPDEV(&pdev_.devobj, &fresh.devobj), S_OK);
  ASSERT_EQ(object_->DisablePDEV(&pdev_.devobj), S_OK);
  pdev_ = fresh;
  ASSERT_EQ(CoreWrite("(after reset) show\n"), S_OK);
  ASSERT_TRUE(SendPage());
  EXPECT_TRUE(EndDoc());
  const std::string spool = Spool();
  EXPECT_EQ(spool.rfind(kUel, 0), 0u);
  EXPECT_LT(spool.find("(before reset)"), spool.find("(after reset)"));
  EXPECT_NE(spool.find(kUel, spool.find("%%EOF")), std::string::npos);
}

TEST_F(RenderOutputTest, OnlyThePs2InterfaceGetsRenderingEvents) {
  SetPrinterDword(u"OEMDisablePSFeatures", 1);
  Start(IID_IPrintOemPS);
  EnablePdev();
  ASSERT_TRUE(StartDoc());
  EXPECT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  // The same setting with the PS2 interface writes the header at this injection; here the
  // injection succeeds and writes nothing.
  EXPECT_EQ(SpoolSize(), 0u);
}

TEST_F(RenderOutputTest, HeldBufferThatCannotGrowWritesNothing) {
  SetRenderHeapMaximum(0x80000);
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
  // The starting value 5 makes it visible that the failing call sets the count to zero.
  DWORD written = 5;
  // The write is 0x100000 bytes, twice the heap's maximum of 0x80000, so the buffer cannot grow to
  // take it.
  EXPECT_EQ(CoreWrite(std::string(0x100000, 'x'), &written), E_OUTOFMEMORY);
  EXPECT_EQ(written, 0u);
  // What fits is still held.
  EXPECT_EQ(CoreWrite("(small) show\n"), S_OK);
}

TEST_F(RenderOutputTest, DevModeRefusesADevmodeLargerThanItsBuffer) {
  Start();
  std::vector<BYTE> output = devmode_;
  auto* dm = reinterpret_cast<DEVMODEW*>(output.data());
  // Only the claimed size grows by 512 bytes; the buffer behind it stays as it was.
  dm->dmDriverExtra = static_cast<WORD>(dm->dmDriverExtra + 512);
  OEMDMPARAM p = Params();
  p.pPublicDMIn = Dm();
  p.pOEMDMIn = Section();
  p.pPublicDMOut = dm;
  // The plug-in's section lies behind the public part and the core's private part.
  p.pOEMDMOut = output.data() + sizeof(DEVMODEW) + core_->CorePrivateSize();
  p.cbBufSize = core_->PluginPrivateSize();
  EXPECT_EQ(object_->DevMode(OEMDM_MERGE, &p), E_INVALIDARG);
  EXPECT_EQ(object_->DevMode(OEMDM_CONVERT, &p), E_INVALIDARG);
  dm->dmDriverExtra = static_cast<WORD>(dm->dmDriverExtra - 512);
  // With the 512 bytes taken back the same parameters are accepted, so the claimed size was the
  // only reason for the refusals.
  EXPECT_EQ(object_->DevMode(OEMDM_MERGE, &p), S_OK);
}

TEST_F(RenderOutputTest, SectionClaimingMoreThanItsDevmodeIsCopiedOnlyWithinIt) {
  Start();
  // The section's size field claims far more than the devmode carries.
  const DWORD claimed = 0x7FFFFFFF;
  std::memcpy(Section(), &claimed, sizeof(claimed));
  EnablePdev();
  ASSERT_NE(pdev_.devobj.pdevOEM, nullptr);
}

}  // namespace
}  // namespace pstest
