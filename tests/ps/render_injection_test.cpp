// The rendering functions at the injection points through the plug-in's
// real entry: the insert markers, the plug-in's dictionary and resource
// list, the page groups of the final-page replacer and of the procedure-set
// server, and the description's invocations in the setup and at changed
// pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ps/main/functions/kwlinvocation.h"
#include "tests/ps/render_fixture.h"

namespace pstest {
namespace {

constexpr char kSuspend[] = "/qvreplacedfinalpage exch put";
constexpr char kRestore[] = "/finalpage exch put";
// Written by the server on every page that begins a page group.
constexpr char kGroup[] = "%%BeginNonPPDFeature: OEMPluginPaperOrientation";

class RenderInjectionTest : public RenderPluginTest {
 protected:
  void StartJob() {
    EnablePdev();
    ASSERT_TRUE(StartDoc());
    ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
    ASSERT_EQ(CoreWrite("%!PS-Adobe-3.0\n"), S_OK);
  }
  // The document's beginning, each injection point between marks.
  void Prolog() {
    for (DWORD index :
         {PSINJECT_BEGINDEFAULTS, PSINJECT_BEGINPROLOG, PSINJECT_ENDPROLOG, PSINJECT_BEGINSETUP, PSINJECT_ENDSETUP}) {
      ASSERT_EQ(CoreWrite("<" + std::to_string(index) + ">\n"), S_OK);
      ASSERT_EQ(Inject(index), S_OK);
    }
  }
  // One page; `change` runs before its setup.
  void Page(int n, const std::function<void()>& change = {}) {
    if (change) change();
    ASSERT_EQ(CoreWrite("<page " + std::to_string(n) + ">\n"), S_OK);
    ASSERT_EQ(Inject(PSINJECT_BEGINPAGESETUP), S_OK);
    ASSERT_EQ(CoreWrite("<mid " + std::to_string(n) + ">\n"), S_OK);
    ASSERT_EQ(Inject(PSINJECT_ENDPAGESETUP), S_OK);
    ASSERT_EQ(Inject(PSINJECT_SHOWPAGE), S_OK);
    ASSERT_EQ(CoreWrite("showpage\n"), S_OK);
    ASSERT_TRUE(SendPage());
  }
  std::string Finish() {
    EXPECT_EQ(CoreWrite("<end>\n"), S_OK);
    EXPECT_EQ(Inject(PSINJECT_DOCSUPPLIEDRES), S_OK);
    EXPECT_TRUE(EndDoc());
    return Spool();
  }
  static std::string Between(const std::string& spool, const std::string& from, const std::string& to) {
    const size_t a = spool.find(from);
    const size_t b = spool.find(to, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos) return "<missing>";
    return spool.substr(a + from.size(), b - a - from.size());
  }
  static std::string PageText(const std::string& spool, int n) {
    const size_t a = spool.find("<page " + std::to_string(n) + ">\n");
    const size_t b = spool.find("showpage\n", a);
    return a == std::string::npos || b == std::string::npos ? "" : spool.substr(a, b - a);
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The pages (from 1) whose text holds `what`.
  static std::vector<int> PagesWith(const std::string& spool, int pages, const std::string& what) {
    std::vector<int> found;
    for (int n = 1; n <= pages; ++n)
      if (PageText(spool, n).find(what) != std::string::npos) found.push_back(n);
    return found;
  }
  // A core setting changed in the job's devmode between pages.
  void ChangeCore(const std::string& feature, const std::string& option) {
    SetCore(feature, option);
    core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
  }
  void PagesPerSheet(const char* option, const char* number) {
    SetPlugin("MultipleUp", option);
    SetCore("%PagePerSheet", number);
  }
};

TEST_F(RenderInjectionTest, MarkersDictionaryAndResourceList) {
  Start();
  SetPlugin("ImageRotation", "All");
  StartJob();
  Prolog();
  Page(1);
  const std::string spool = Finish();
  // Nothing at the defaults: not even the markers.
  EXPECT_EQ(Between(spool, "<12>\n", "<14>"), "");
  // The dictionary around the procedure sets, in one pair of markers.
  EXPECT_EQ(Between(spool, "<15>\n", "<16>")
                .find("%-OEMPluginInsertBegin\r\nuserdict /OEMPluginDict 100 dict dup "
                      "begin put\r\n%%BeginResource: file OEMVerticalRotation 1.0 0\r\n"),
            0u)
      << spool;
  EXPECT_NE(Between(spool, "<15>\n", "<16>").find("%%EndResource\r\nend\r\n%-OEMPluginInsertEnd\r\n"),
            std::string::npos);
  // The resource list, without markers, after the core's own line.
  EXPECT_EQ(Between(spool, "<end>\n", "%%Trailer"), "%%+ procset OEMVerticalRotation 1.0 0\r\n");
  // Every injection call with text has one pair of markers.
  EXPECT_EQ(Count(spool, "%-OEMPluginInsertBegin\r\n"), Count(spool, "%-OEMPluginInsertEnd\r\n"));
  EXPECT_EQ(Count(Between(spool, "<mid 1>\n", "showpage"), "%-OEMPluginInsertBegin"), 1u);
}

TEST_F(RenderInjectionTest, PlainJobHasNoDictionary) {
  Start();
  StartJob();
  Prolog();
  Page(1);
  const std::string spool = Finish();
  EXPECT_EQ(Between(spool, "<15>\n", "<16>"), "");
  EXPECT_EQ(Between(spool, "<end>\n", "%%Trailer"), "");
  // The first page begins a group for the server, not for the replacer.
  EXPECT_EQ(PagesWith(spool, 1, kGroup), std::vector<int>{1});
  EXPECT_TRUE(PagesWith(spool, 1, kSuspend).empty());
}

TEST_F(RenderInjectionTest, OnePagePerSheetEveryLaterPageIsAGroup) {
  Start();
  StartJob();
  Prolog();
  for (int n = 1; n <= 3; ++n) Page(n);
  const std::string spool = Finish();
  EXPECT_EQ(PagesWith(spool, 3, kSuspend), (std::vector<int>{2, 3}));
  EXPECT_EQ(PagesWith(spool, 3, kRestore), (std::vector<int>{2, 3}));
  EXPECT_EQ(PagesWith(spool, 3, kGroup), (std::vector<int>{1, 2, 3}));
  // The suspending text opens the page's setup, the restoring one closes it.
  const std::string page2 = PageText(spool, 2);
  EXPECT_EQ(page2.find("<page 2>\n%-OEMPluginInsertBegin\r\n/finalpage where\n"), 0u) << page2;
  EXPECT_NE(page2.find("/qvreplacedfinalpage undef\n}if\n%-OEMPluginInsertEnd\r\n"), std::string::npos);
}

TEST_F(RenderInjectionTest, TwoUpGroupsRestartAtAnInputSlotChange) {
  Start();
  PagesPerSheet("2Up", "2");
  StartJob();
  Prolog();
  Page(1);
  Page(2, [this] { ChangeCore("InputSlot", "Tray1"); });
  for (int n = 3; n <= 6; ++n) Page(n);
  const std::string spool = Finish();
  EXPECT_EQ(PagesWith(spool, 6, kGroup), (std::vector<int>{1, 2, 4, 6}));
  EXPECT_EQ(PagesWith(spool, 6, kSuspend), (std::vector<int>{2, 4, 6}));
}

TEST_F(RenderInjectionTest, PaperChangeOnAFourUpSheetRestartsTheCount) {
  Start();
  PagesPerSheet("4Up", "4");
  StartJob();
  Prolog();
  Page(1);
  Page(2, [this] { Dm()->dmPaperSize = 9; });
  for (int n = 3; n <= 7; ++n) Page(n);
  const std::string spool = Finish();
  EXPECT_EQ(PagesWith(spool, 7, kSuspend), (std::vector<int>{2, 6}));
  EXPECT_EQ(PagesWith(spool, 7, kRestore), (std::vector<int>{2, 6}));
  EXPECT_EQ(PagesWith(spool, 7, kGroup), (std::vector<int>{1, 2, 6}));
}

TEST_F(RenderInjectionTest, FaxJobPrintsOneCopy) {
  Start();
  SetPlugin("JobType", "Fax");
  Dm()->dmCopies = 3;
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_BEGINSETUP), S_OK);
  EXPECT_EQ(Dm()->dmCopies, 1);
}

TEST_F(RenderInjectionTest, DescriptionInvocationsInTheSetupAndAtChangedPages) {
  Start();
  StartJob();
  Prolog();
  Page(1);
  Page(2, [this] {
    ChangeCore("Duplex", "DuplexNoTumble");
    Dm()->dmDuplex = DMDUP_VERTICAL;
  });
  Page(3, [this] { Dm()->dmDefaultSource = 260; });
  const std::string spool = Finish();
  // The beginning of the setup ends with the output mode; the end carries
  // every entry again.
  const std::string begin = Between(spool, "<16>\n", "<17>");
  EXPECT_EQ(begin.find("featurebegin{\r\n%%BeginFeature: *QVOutputMode Normal\r\n"), 0u) << begin;
  EXPECT_EQ(Count(begin, "%%BeginFeature:"), 1u) << begin;
  const std::string end = Between(spool, "<17>\n", "<page 1>");
  for (const char* keyword : {"*QVOutputMode Normal", "*PageSize Letter", "*PageRegion Letter", "*MediaType Plain",
                              "*Duplex None", "*Collate True"})
    EXPECT_NE(end.find(std::string("%%BeginFeature: ") + keyword + "\r\n"), std::string::npos) << keyword << end;
  // "InputBin" "Auto" leaves the input slot to the printer.
  EXPECT_EQ(end.find("*InputSlot"), std::string::npos);
  // The first page compares with the setup: nothing.
  EXPECT_EQ(Count(PageText(spool, 1), "%%BeginFeature:"), 0u);
  // A duplex change rewrites the duplex entry and everything after it.
  const std::string page2 = PageText(spool, 2);
  EXPECT_NE(page2.find("%%BeginFeature: *Duplex DuplexNoTumble"), std::string::npos) << page2;
  EXPECT_NE(page2.find("%%BeginFeature: *Collate True"), std::string::npos);
  EXPECT_EQ(page2.find("*PageSize"), std::string::npos);
  // A source change on one page a sheet adds the input slot; with "Auto"
  // there is none, so nothing is rewritten.
  EXPECT_EQ(Count(PageText(spool, 3), "%%BeginFeature:"), 0u);
}

TEST_F(RenderInjectionTest, CustomPageSizeNumbersMustBeNumbers) {
  Start();
  SetPlugin("kwlCustomPageSize", "595 842 0 0 1");
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_ENDSETUP), S_OK);
  SetPlugin("kwlCustomPageSize", "595 842 0 0 {erasepage}");
  ASSERT_EQ(CoreWrite("<next>\n"), S_OK);
  ASSERT_EQ(Inject(PSINJECT_ENDSETUP), S_OK);
  const std::string spool = Finish();
  // Width first, as the description orders the numbers; no option after
  // the custom keyword.
  EXPECT_NE(spool.find("featurebegin{\r\n%%BeginFeature: *CustomPageSize\r\n595 842 0 0 1 \r\npop pop pop"),
            std::string::npos)
      << spool;
  EXPECT_EQ(spool.find("erasepage"), std::string::npos);
  EXPECT_EQ(Count(spool, "*CustomPageSize"), 1u);
}

TEST_F(RenderInjectionTest, CustomPageSizeOfTheCoreComesFromTheDevmode) {
  Start();
  SetCore("PageSize", "CustomPageSize");
  Dm()->dmPaperWidth = 2100;
  Dm()->dmPaperLength = 2970;
  StartJob();
  ASSERT_EQ(Inject(PSINJECT_ENDSETUP), S_OK);
  const std::string spool = Finish();
  EXPECT_NE(spool.find("%%BeginFeature: *CustomPageSize\r\n595 842 0 0 1 \r\npop pop pop"), std::string::npos) << spool;
}

TEST(KwlFormsTest, PrologAndSetupFormsAndTokens) {
  Qvps::InvocationEntry entry{"kwlCustomPageSize", "*CustomPageSize", "True", "code", "Prolog", 30};
  EXPECT_EQ(Qvps::KWLInvocation::FormatPrologFeature(entry),
            "[{\r\n%%BeginFeature: *CustomPageSize True\r\ncode\r\n%%EndFeature\r\n} stopped cleartomark\r\n");
  EXPECT_EQ(Qvps::KWLInvocation::FormatSetupFeature(entry),
            "featurebegin{\r\n%%BeginFeature: *CustomPageSize\r\ncode\r\n%%EndFeature\r\n}featurecleanup\r\n");
  entry.keyword = "*Duplex";
  entry.option = "None";
  EXPECT_EQ(Qvps::KWLInvocation::FormatSetupFeature(entry),
            "featurebegin{\r\n%%BeginFeature: *Duplex None\r\ncode\r\n%%EndFeature\r\n}featurecleanup\r\n");
  EXPECT_EQ(Qvps::KWLInvocation::Tokenize(" 30\tAnySetup  *PageSize "),
            (std::vector<std::string>{"30", "AnySetup", "*PageSize"}));
  EXPECT_TRUE(Qvps::KWLInvocation::Tokenize(" \t ").empty());
}

}  // namespace
}  // namespace pstest
