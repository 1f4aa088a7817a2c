// The parts of the rendering side on their own: the device-model manager,
// the feature reads of the rendering functions, the printer-data values,
// the memory blocks and the held-output buffer, and the private heap.
#include <gtest/gtest.h>

#include <cstring>

#include "ps/main/qvpsbuffer.h"
#include "ps/main/qvpspdvalue.h"
#include "ps/main/rendermodule.h"
#include "ps/main/devicemodelmgrps.h"
#include "ps/main/functions/renderingfunction.h"
#include "tests/ps/render_fixture.h"

namespace pstest {
namespace {

// These tests build single pieces of the rendering side in the test process and call them
// directly, where the spool tests go through whole jobs. They cover the device model, printer-data
// values, memory blocks and private heaps, then a rendering system started by hand and the
// container that passes its events on to functions. The order of setup matters: Start comes before
// use of the core or devmode, the render heap exists before blocks or systems are made, and the
// PDEV pointer is stored in the device object before a document starts. Teardown disables the PDEV
// before the system is released.
class RenderPartsTest : public RenderPluginTest {
 protected:
  std::unique_ptr<Qvpf::CDeviceModelMgrPS> Model() {
    return std::make_unique<Qvpf::CDeviceModelMgrPS>(Printer(), core_->HelperPS(), Dm(), Section());
  }
};

// A function whose device model the test sets.
class ProbeFunction : public Qvps::RenderingFunction {
 public:
  // The pointer is borrowed from the test, which declares the model before the probe so that the
  // model is destroyed last.
  explicit ProbeFunction(Qvpf::CDeviceModelMgrPS* model) { m_deviceModel = model; }
};

TEST_F(RenderPartsTest, ManagerMapsTwinsAndReadsThePluginsDevmode) {
  Start();
  SetPlugin("DocEventCreateJobType", "1");
  // The core is given the devmode after the option was changed, so the model reads the new value.
  core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
  auto model = Model();
  int32_t jobType = 0;
  EXPECT_EQ(model->GetOptionInt("DocEventCreateJobType", jobType), S_OK);
  EXPECT_EQ(jobType, 1);
  // The map leads from the plug-in's feature name to the core's setting, which may have another
  // name as well as a percent sign.
  EXPECT_EQ(model->FeatureMap().at("MultipleUp"), "%PagePerSheet");
  EXPECT_EQ(model->FeatureMap().at("Orientation"), "%Orientation");
  EXPECT_EQ(model->PaperKeywordMap().at("A4"), "A4");
  // The option is translated along with the feature: "4Up" on the plug-in's side becomes "4" in
  // "%PagePerSheet". "Landscape" below keeps its name.
  ASSERT_EQ(model->MapInputSlotKeyword("MultipleUp", "4Up"), S_OK);
  std::string option;
  ASSERT_EQ(model->GetOptionString("%PagePerSheet", option), S_OK);
  EXPECT_EQ(option, "4");
  ASSERT_EQ(model->MapInputSlotKeyword("Orientation", "Landscape"), S_OK);
  ASSERT_EQ(model->GetOptionString("%Orientation", option), S_OK);
  EXPECT_EQ(option, "Landscape");
}

TEST_F(RenderPartsTest, FeatureSettingKeepsWithinItsBuffers) {
  Start();
  auto model = Model();
  ProbeFunction probe(model.get());
  char option[64] = {};
  ASSERT_TRUE(probe.GetFeatureSetting("%OutputFormat", option, sizeof(option)));
  EXPECT_STREQ(option, "Speed");
  // The answer must fit with its terminator.
  char tiny[5] = {};
  // "Speed" has five characters and needs six bytes with its terminator, so five bytes are refused
  // and six are enough.
  EXPECT_FALSE(probe.GetFeatureSetting("%OutputFormat", tiny, sizeof(tiny)));
  char exact[6] = {};
  EXPECT_TRUE(probe.GetFeatureSetting("%OutputFormat", exact, sizeof(exact)));
  // Names of 61 characters are asked for, longer ones refused.
  EXPECT_FALSE(probe.GetFeatureSetting(std::string(61, 'F').c_str(), option, sizeof(option)));
  EXPECT_FALSE(probe.GetFeatureSetting(std::string(62, 'F').c_str(), option, sizeof(option)));
  EXPECT_FALSE(probe.GetFeatureSetting(std::string(4000, 'F').c_str(), option, sizeof(option)));
}

TEST_F(RenderPartsTest, CoreFeatureRequestLayout) {
  char buffer[16];
  // The fill shows how far the function writes.
  std::memset(buffer, 'x', sizeof(buffer));
  DWORD length = 0;
  // A null buffer asks for the length only: 2 + 3 = 5 characters, with no terminators counted.
  EXPECT_EQ(Qvpf::BuildCoreFeatureRequest("ab", nullptr, &length, "cde"), S_OK);
  EXPECT_EQ(length, 5u);
  Qvpf::BuildCoreFeatureRequest("ab", buffer, &length, "cde");
  // The request takes 8 bytes, three more than the reported 5: one zero after each text and one to
  // close the list. The ninth byte is still "x", so nothing was written past it. The explicit
  // length is needed because of the embedded zeros.
  EXPECT_EQ(std::string(buffer, 9), std::string("ab\0cde\0\0x", 9));
}

class PrinterValuesTest : public prntest::SamplePrinterTest {
 protected:
  // The size is in bytes, and a text's size includes its terminator if that is to be stored. The
  // cast is needed because SetPrinterDataW takes a pointer to non-const data.
  void Set(const char16_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(Printer(), name, type, static_cast<BYTE*>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
};

TEST_F(PrinterValuesTest, DisablePSFeaturesReadsSignBitOrBitZero) {
  Qvps::CQvpsPDValue values(Printer());
  EXPECT_FALSE(values.ReadDisablePSFeatures());
  // 2 has neither the sign bit nor bit zero and reads as false, while 3 has bit zero and reads as
  // true. A plain nonzero test would get 2 wrong.
  for (const auto& [stored, expected] : std::vector<std::pair<DWORD, bool>>{
           {0xFFFFFFFFu, true}, {2, false}, {3, true}, {1, true}, {0, false}}) {
    Set(u"OEMDisablePSFeatures", REG_DWORD, &stored, sizeof(stored));
    EXPECT_EQ(values.ReadDisablePSFeatures(), expected) << stored;
  }
}

TEST_F(PrinterValuesTest, DefaultsAnswerWhenThePrinterHasNoValue) {
  Qvps::CQvpsPDValue values(Printer());
  EXPECT_TRUE(values.IsFunctionEnabled(0x2, 1, Qvps::kPDSourcePrinterData));
  EXPECT_FALSE(values.IsFunctionEnabled(0x1, 1, Qvps::kPDSourcePrinterData));
  EXPECT_FALSE(values.IsFunctionEnabled(0x2, 5, Qvps::kPDSourcePrinterData));
  EXPECT_FALSE(values.IsFunctionEnabled(0x2, 2, Qvps::kPDSourcePrinterData));
  WCHAR name[12] = {};
  // Sizes are in bytes: "UnknownUser" is 11 characters plus a terminator, 12 * 2 = 24. With 22
  // bytes the terminator does not fit and the call fails.
  EXPECT_TRUE(values.GetJobOwnerName(name, 24));
  EXPECT_EQ(std::u16string(name), u"UnknownUser");
  EXPECT_FALSE(values.GetJobOwnerName(name, 22));
  EXPECT_EQ(values.GetSpecifyJobOwner(), 7u);
  EXPECT_EQ(values.GetJobAccountMode(Qvps::kPDSourcePrinterData), 1u);
  EXPECT_TRUE(values.IsJobAccountStatusSet(Qvps::kPDSourcePrinterData));
  BYTE buffer[4] = {};
  // The value has a default, yet a source number of 3 gets no answer.
  EXPECT_FALSE(values.ReadValue(u"OEMSpecifyJobOwner", buffer, 4, 3));
  Qvps::CQvpsPDValueDefaults defaults;
  // The defaults object answers only when asked for the defaults source, not for printer data.
  EXPECT_FALSE(defaults.ReadValue(u"OEMSpecifyJobOwner", buffer, 4, Qvps::kPDSourcePrinterData));
  EXPECT_TRUE(defaults.ReadValue(u"OEMSpecifyJobOwner", buffer, 4, Qvps::kPDSourceDefaults));
  EXPECT_FALSE(defaults.IsCapabilitySet(0x2));
  BYTE record[536];
  // The fill makes it visible that the record is written up to its last byte, which must come back
  // as zero.
  std::memset(record, 0xCC, sizeof(record));
  EXPECT_TRUE(values.GetJobAccountInfoDefault(record));
  EXPECT_EQ(record[0], 28);
  EXPECT_EQ(record[535], 0);
}

TEST_F(PrinterValuesTest, ValuesAreHandedOutOnlyWhole) {
  Qvps::CQvpsPDValue values(Printer());
  // A text without its terminator is not handed out.
  const char16_t unterminated[3] = {u'a', u'b', u'c'};
  Set(u"OEMPrinterID", REG_SZ, unterminated, sizeof(unterminated));
  WCHAR text[8] = {};
  EXPECT_FALSE(values.GetPrinterID(text, sizeof(text), Qvps::kPDSourcePrinterData));
  // Nor is one stored as another type that fills the buffer.
  const char16_t filled[8] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h'};
  for (const DWORD type : {DWORD{REG_BINARY}, DWORD{REG_NONE}}) {
    Set(u"OEMPrinterID", type, filled, sizeof(filled));
    EXPECT_FALSE(values.GetPrinterID(text, sizeof(text), Qvps::kPDSourcePrinterData)) << type;
  }
  Set(u"OEMPrinterID", REG_SZ, u"ab", 6);
  EXPECT_TRUE(values.GetPrinterID(text, sizeof(text), Qvps::kPDSourcePrinterData));
  EXPECT_EQ(std::u16string(text), u"ab");
  // A value larger than the buffer: false, no default.
  Set(u"OEMJobOwnerName", REG_SZ, u"a much longer owner name", 50);
  // The stored name takes (24 + 1) * 2 = 50 bytes and the buffer has 16.
  EXPECT_FALSE(values.GetJobOwnerName(text, sizeof(text), Qvps::kPDSourcePrinterData));
  // A number shorter than its size is not a number.
  const WORD shortNumber = 5;
  Set(u"OEMJobAccountMode", REG_BINARY, &shortNumber, sizeof(shortNumber));
  // The answer is zero, neither the stored 5 nor the default 1 that a printer without the value
  // gives.
  EXPECT_EQ(values.GetJobAccountMode(Qvps::kPDSourcePrinterData), 0u);
  const DWORD capability = 0x4;
  Set(u"OEMSupportCapability", REG_BINARY, &capability, sizeof(capability));
  // The bit is set in the stored data, but 4 bytes are too short for this value; the 16 bytes
  // stored next are accepted.
  EXPECT_FALSE(values.IsCapabilitySet(0x4));
  const DWORD words[4] = {0x4, 0, 0, 0};
  Set(u"OEMSupportCapability", REG_BINARY, words, sizeof(words));
  EXPECT_TRUE(values.IsCapabilitySet(0x4));
  EXPECT_TRUE(values.IsCapabilitySlotSet(1));
  EXPECT_FALSE(values.IsCapabilitySlotSet(0));
}

TEST_F(PrinterValuesTest, FavoriteReadsReadNothing) {
  Qvps::CQvpsPDValue values(Printer());
  // The buffer starts nonzero so that a failed read can be seen to clear it. The bytes are added
  // as ints, so a sum of zero means that each one is zero.
  BYTE index[4] = {1, 2, 3, 4};
  EXPECT_FALSE(values.GetFavoriteUserIndex(index, sizeof(index)));
  EXPECT_EQ(index[0] + index[1] + index[2] + index[3], 0);
  WCHAR name[4] = {u'x'}, value[4] = {u'y'};
  EXPECT_FALSE(values.GetFavoriteUserSelection(3, name, sizeof(name), value, sizeof(value)));
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(value[0], 0);
}

class MemoryBlockTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    // The base setup runs first, then the heap is made ready, because the buffers and blocks of
    // these tests are allocated from it.
    prntest::PlatformTest::SetUp();
    Qvps::EnsureRenderHeapForTests();
  }
};

TEST_F(MemoryBlockTest, BufferGrowthDoublesFromItsStartingCapacity) {
  Qvps::CQvpsBuffer none(0);
  // Doubling a capacity of zero never reaches the requested size, so growth has to fail and leave
  // no data.
  EXPECT_FALSE(none.Grow(1));
  EXPECT_EQ(none.data, nullptr);

  Qvps::CQvpsBuffer buffer(65536);
  ASSERT_TRUE(buffer.Grow(1));
  // The fill level is set by hand. The next request needs 65000 + 1000 = 66000 bytes, just above
  // 65536, so one doubling is enough.
  buffer.used = 65000;
  ASSERT_TRUE(buffer.Grow(1000));
  EXPECT_EQ(buffer.capacity, 131072u);

  Qvps::CQvpsBuffer large(65536);
  ASSERT_TRUE(large.Grow(200000));
  // One request may double more than once: 65536, 131072, then 262144, the first capacity that
  // holds 200000.
  EXPECT_EQ(large.capacity, 262144u);
}

TEST_F(MemoryBlockTest, ResizeThatMovesKeepsTheDataAndInvalidBlocksAreLeftAlone) {
  Qvps::MemBlock* block = Qvps::AllocMemBlock(nullptr, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(Qvps::IsValidMemBlock(block));
  std::memcpy(block->data, "0123456789abcdef", 16);
  // The old pointer must not be used or freed after this call succeeds; only the returned block is
  // released at the end.
  Qvps::MemBlock* grown = Qvps::ReallocMemBlock(block, 1 << 20);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown->data, "0123456789abcdef", 16), 0);
  EXPECT_EQ(grown->size, 1u << 20);
  EXPECT_FALSE(Qvps::IsValidMemBlock(nullptr));
  // A zeroed block on the stack did not come from the allocator. Resizing it must give null, and
  // freeing it must leave it alone, since stack memory cannot go back to a heap.
  Qvps::MemBlock fake{};
  EXPECT_FALSE(Qvps::IsValidMemBlock(&fake));
  EXPECT_EQ(Qvps::ReallocMemBlock(&fake, 10), nullptr);
  Qvps::FreeMemBlock(&fake);
  Qvps::FreeMemBlock(grown);
}

TEST_F(MemoryBlockTest, HeapWithAMaximumRefusesToGrowPastIt) {
  // The starting size is larger than the maximum, so no heap is made.
  EXPECT_EQ(HeapCreate(0, 0x20000, 0x10000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HANDLE heap = HeapCreate(0, 0x1000, 0x10000);
  ASSERT_NE(heap, nullptr);
  void* first = HeapAlloc(heap, 0, 0x8000);
  ASSERT_NE(first, nullptr);
  // 0x8000 bytes are in use, and 0x9000 more would make 0x11000, above the maximum of 0x10000.
  EXPECT_EQ(HeapAlloc(heap, 0, 0x9000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // A failed resize must leave the old block valid with its old size, which the next line checks.
  EXPECT_EQ(HeapReAlloc(heap, 0, first, 0x10001), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, first), 0x8000u);
  // This is the largest possible size, where adding any bookkeeping bytes would wrap around to a
  // small number.
  EXPECT_EQ(HeapAlloc(heap, 0, static_cast<SIZE_T>(-1)), nullptr);
  // A block as large as the maximum itself is still allowed. The result is not kept because
  // destroying the heap frees its blocks.
  EXPECT_NE(HeapReAlloc(heap, 0, first, 0x10000), nullptr);
  EXPECT_TRUE(HeapDestroy(heap));
  // A maximum of zero means that the heap may grow, so a block far above the starting size is
  // granted.
  HANDLE growable = HeapCreate(0, 0x10000, 0);
  ASSERT_NE(growable, nullptr);
  EXPECT_NE(HeapAlloc(growable, 0, 0x1000000), nullptr);
  EXPECT_TRUE(HeapDestroy(growable));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace
}  // namespace pstest

#include "ps/main/renderingsystem.h"

namespace pstest {
namespace {

// The StartDoc work of the rendering system itself, in this process.
class StartDocWorkTest : public RenderPluginTest {
 protected:
  // The job information of a document started with the devmode as set.
  WORD PagesPerSide(WORD* tabShift = nullptr) {
    // Each call builds a system, starts one document and tears it all down, so a test can change
    // options between calls and read their effect. The checks are EXPECT, as ASSERT cannot be used
    // in a function that returns a value; a missing job information gives 0 pages.
    Qvps::EnsureRenderHeapForTests();
    auto* system = new Qvps::PluginRenderingSystem();
    system->PublishDriverInterface(core_->Published());
    system->PublishDriverInterface(core_->Published());
    core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
    DEVOBJ devobj{};
    devobj.hPrinter = Printer();
    devobj.pPublicDM = Dm();
    devobj.pOEMDM = Section();
    PDEVOEM oem = nullptr;
    EXPECT_EQ(system->EnablePDEV(&devobj, const_cast<PWSTR>(kPrinter), 0, nullptr, 0, nullptr, 0, nullptr,
                                 &coreTable_, &oem),
              S_OK);
    devobj.pdevOEM = oem;
    DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    // The spooler's own job number is used, so that the number in the job information can be
    // compared with a real one.
    const DWORD job = StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_TRUE(system->OEMStartDoc(&devobj, u"doc", job));
    Qvpf::CJobInfo* jobInfo = nullptr;
    EXPECT_EQ(system->GetJobAttributes(&jobInfo), S_OK);
    const WORD pages = jobInfo != nullptr ? jobInfo->GetShort(Qvpf::kPagesPerSide) : 0;
    if (tabShift != nullptr && jobInfo != nullptr) *tabShift = jobInfo->GetShort(Qvpf::kTabMarginShift);
    EXPECT_EQ(jobInfo != nullptr ? jobInfo->GetDword(Qvpf::kJobId) : 0, job);
    // The wanted numbers have been copied out by now, so nothing here reads the job information
    // after its PDEV is gone.
    EndDocPrinter(Printer());
    system->DisablePDEV(&devobj);
    system->DisableDriver();
    system->Release();
    return pages;
  }
};

TEST_F(StartDocWorkTest, PagesPerSideFollowTheMappedCoreSettingUnlessSignaturePrinting) {
  Start();
  // The starting value 9 shows that the shift is really written, not left as it was.
  WORD tab = 9;
  EXPECT_EQ(PagesPerSide(&tab), 1);
  EXPECT_EQ(tab, 0);
  // "MultipleUp" drives "%PagePerSheet" in the print-time pass.
  SetPlugin("MultipleUp", "4Up");
  EXPECT_EQ(PagesPerSide(), 4);
  // A booklet of single pages is the core's booklet, two pages a side; a
  // booklet of several pages a sheet keeps them.
  SetPlugin("PageLayout", "Booklet");
  EXPECT_EQ(PagesPerSide(), 4);
  SetPlugin("MultipleUp", "None");
  EXPECT_EQ(PagesPerSide(), 2);
  SetPlugin("PageLayout", "None");
  SetPlugin("QVSignature", "Signature");
  // The page layout is back to "None" and "MultipleUp" is still "None", so the two pages come from
  // the signature setting alone.
  EXPECT_EQ(PagesPerSide(), 2);
  SetPlugin("QVTabMarginShiftEx", "True");
  PagesPerSide(&tab);
  EXPECT_EQ(tab, 1);
}

TEST_F(StartDocWorkTest, ColourDeviceWithSignatureChangeKeepsItsPagesPerSide) {
  Start();
  SetPlugin("MultipleUp", "2Up");
  SetPlugin("QVSignature", "Signature");
  SetPlugin("QVSigFuncChange", "True");
  // A signature alone also gives 2 pages, so this result does not yet tell the cases apart; the 6
  // below can come only from "MultipleUp".
  EXPECT_EQ(PagesPerSide(), 2);
  SetPlugin("MultipleUp", "6Up");
  EXPECT_EQ(PagesPerSide(), 6);
}

}  // namespace
}  // namespace pstest

namespace pstest {
namespace {

TEST_F(StartDocWorkTest, NextDocumentOnThePdevStartsWithFreshJobInformation) {
  Start();
  Qvps::EnsureRenderHeapForTests();
  auto* system = new Qvps::PluginRenderingSystem();
  system->PublishDriverInterface(core_->Published());
  system->PublishDriverInterface(core_->Published());
  core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
  DEVOBJ devobj{};
  devobj.hPrinter = Printer();
  devobj.pPublicDM = Dm();
  devobj.pOEMDM = Section();
  PDEVOEM oem = nullptr;
  ASSERT_EQ(system->EnablePDEV(&devobj, const_cast<PWSTR>(kPrinter), 0, nullptr, 0, nullptr, 0, nullptr, &coreTable_,
                               &oem),
            S_OK);
  devobj.pdevOEM = oem;
  // The job numbers 11 and 12 are made up; these calls go to the system directly with no spooler
  // job behind them.
  ASSERT_TRUE(system->OEMStartDoc(&devobj, u"first", 11));
  Qvpf::CJobInfo* jobInfo = nullptr;
  ASSERT_EQ(system->GetJobAttributes(&jobInfo), S_OK);
  // This marks the first document's information. If the next document reused it, the mark would
  // still be there.
  jobInfo->SetStringA(Qvpf::kJobTypeName, "SecurePrint");
  EXPECT_EQ(jobInfo->GetStringA(Qvpf::kDocumentName), "first");
  ASSERT_TRUE(system->OEMStartDoc(&devobj, u"second", 12));
  // The pointer is fetched again after the second start, and the first one is not used any more.
  Qvpf::CJobInfo* next = nullptr;
  ASSERT_EQ(system->GetJobAttributes(&next), S_OK);
  EXPECT_EQ(next->GetStringA(Qvpf::kJobTypeName), "");
  EXPECT_EQ(next->GetStringA(Qvpf::kDocumentName), "second");
  EXPECT_EQ(next->GetDword(Qvpf::kJobId), 12u);
  system->DisablePDEV(&devobj);
  system->Release();
}

}  // namespace
}  // namespace pstest

#include "ps/main/functions/functioncontainer.h"

namespace pstest {
namespace {

// A function that records its slots and answers `answer` from one of them.
class RecordingFunction : public Qvps::RenderingFunction {
 public:
  // Both functions of a test write to the same log, which must outlive them, so the order of calls
  // across functions can be checked.
  RecordingFunction(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  HRESULT Initialize(Qvps::IQvpsRenderingSystem*) override { return Note("Initialize"); }
  HRESULT Attach(Qvps::IQvpsRenderingSystem*) override { return Note("Attach"); }
  HRESULT OnStartDoc(const char16_t*, DWORD jobId) override { return Note("StartDoc " + std::to_string(jobId)); }
  HRESULT OnBeginStream() override { return Note("BeginStream"); }
  HRESULT OnBeginStreamSecond() override { return Note("BeginStreamSecond"); }
  HRESULT OnEndStreamFirst() override { return Note("EndStreamFirst"); }
  HRESULT OnEndStream() override { return Note("EndStream"); }
  HRESULT OnInjection(DWORD index) override { return Note("Injection " + std::to_string(index)); }
  // This is compared with the slot text without the function's name, for example "Injection 14".
  std::string failing;
  // S_FALSE is a success code, so the default answer tests that anything but S_OK counts as a
  // refusal.
  HRESULT answer = S_FALSE;

 private:
  HRESULT Note(const std::string& slot) {
    // The call is logged before the answer is chosen, so a refusing function still appears in the
    // log.
    log_.push_back(name_ + " " + slot);
    return slot == failing ? answer : S_OK;
  }
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(StartDocWorkTest, ContainerRunsEachPassOverEveryFunctionAndStopsAtTheFirstRefusal) {
  Start();
  Qvps::EnsureRenderHeapForTests();
  auto* system = new Qvps::PluginRenderingSystem();
  system->PublishDriverInterface(core_->Published());
  system->PublishDriverInterface(core_->Published());
  core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
  DEVOBJ devobj{};
  devobj.hPrinter = Printer();
  devobj.pPublicDM = Dm();
  devobj.pOEMDM = Section();
  PDEVOEM oem = nullptr;
  ASSERT_EQ(system->EnablePDEV(&devobj, const_cast<PWSTR>(kPrinter), 0, nullptr, 0, nullptr, 0, nullptr, &coreTable_,
                               &oem),
            S_OK);
  devobj.pdevOEM = oem;
  ASSERT_TRUE(system->OEMStartDoc(&devobj, u"doc", 3));
  auto* container = static_cast<Qvps::CFunctionContainer*>(static_cast<Qvps::COemPDEVPS*>(oem)->m_functions);
  ASSERT_NE(container, nullptr);
  // The document's start has already put five functions in the container; the two recorders are
  // added behind them.
  EXPECT_EQ(container->Functions().size(), 5u);
  std::vector<std::string> log;
  auto* a = new RecordingFunction(log, "A");
  auto* b = new RecordingFunction(log, "B");
  EXPECT_EQ(container->Add(nullptr), E_INVALIDARG);
  ASSERT_EQ(container->Add(a), S_OK);
  ASSERT_EQ(container->Add(b), S_OK);

  EXPECT_EQ(container->Notify(Qvps::kRfBeginStream, nullptr), S_OK);
  EXPECT_EQ(container->Notify(Qvps::kRfEndStream, nullptr), S_OK);
  // Each event makes two passes, and a pass goes over all functions in the order they were added
  // before the next one begins. The log holds no "Initialize", so adding a function does not
  // initialize it.
  EXPECT_EQ(log, (std::vector<std::string>{"A BeginStream", "B BeginStream", "A BeginStreamSecond",
                                           "B BeginStreamSecond", "A EndStreamFirst", "B EndStreamFirst",
                                           "A EndStream", "B EndStream"}));
  log.clear();
  // The reserved event is refused, while the unknown number 9 is accepted and ignored; neither
  // reaches a function.
  EXPECT_EQ(container->Notify(Qvps::kRfReserved, nullptr), E_NOTIMPL);
  EXPECT_EQ(container->Notify(9, nullptr), S_OK);
  EXPECT_TRUE(log.empty());
  // The hand-over at ResetPDEV attaches again.
  EXPECT_EQ(container->Initialize(system), S_OK);
  // Only the attach slot runs here, not the functions' own initialization.
  EXPECT_EQ(log, (std::vector<std::string>{"A Attach", "B Attach"}));
  log.clear();
  a->failing = "Injection 14";
  DWORD index = 14;
  // The function's S_FALSE comes out of the container as E_FAIL, and the missing "B" entry shows
  // that the pass stopped at once.
  EXPECT_EQ(container->Notify(Qvps::kRfPsInject, &index), E_FAIL);
  EXPECT_EQ(log, std::vector<std::string>{"A Injection 14"});
  EXPECT_EQ(container->Initialize(nullptr), E_INVALIDARG);
  system->DisablePDEV(&devobj);
  system->Release();
}

}  // namespace
}  // namespace pstest

#include "framework/constraint/cstrecords.h"

namespace pstest {
namespace {

TEST_F(RenderPartsTest, PrintTimeSolutionsNameCoreSettingsWithTheirPercentSign) {
  Start();
  core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
  auto model = Model();
  Qvpf::CFinalSolutionsInfo solutions;
  // The solution is named without a percent sign but changes "%CtrlDAfter". "Resolution" is read
  // back under its plain name.
  solutions.AddSolution("CtrlDAfter", "True");
  solutions.AddSolution("Resolution", "DPI1200");
  solutions.AddSolution("MultipleUp", "9Up");
  // The answer is true although "MultipleUp" changes nothing, so an unknown name does not fail the
  // whole set.
  EXPECT_TRUE(model->ApplyFinalSolutions(solutions));
  std::string option;
  ASSERT_EQ(model->GetOptionString("%CtrlDAfter", option), S_OK);
  EXPECT_EQ(option, "True");
  ASSERT_EQ(model->GetOptionString("Resolution", option), S_OK);
  EXPECT_EQ(option, "DPI1200");
  // "%MultipleUp" is no setting: neither it nor its twin changes.
  ASSERT_EQ(model->GetOptionString("%PagePerSheet", option), S_OK);
  // The twin keeps "1": unlike MapInputSlotKeyword, this path does not translate the plug-in's
  // name to "%PagePerSheet".
  EXPECT_EQ(option, "1");
}

}  // namespace
}  // namespace pstest
