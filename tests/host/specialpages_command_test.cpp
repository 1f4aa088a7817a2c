// prnhost special-pages on the installed sample: the summary page's calls
// over the printer's settings, stored, and printed as the job's ticket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/host_tool_fixture.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sample installed by the host tool, with the built plug-ins, so that
// its jobs are rendered.
class SpecialPagesCommandTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so"});
    if (IsSkipped()) return;
    InstallSample();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SpecialPagesCommandTest, CoversFromTheSummaryReachTheJob) {
  const std::string added = RunOk("special-pages " + printer_ +
                                  " --set CoverOptions=FrontOnly --set CoverPrintingOptions=Printed covers --save");
  EXPECT_TRUE(Has(added, "load: changed\nlist: 0 elements, mode 0\n"));
  EXPECT_TRUE(Has(added, "covers: true\nlist: 1 elements, mode 1\n  1 front-cover \"Front Cover\" \"Cover\" \"Printed; "));
  EXPECT_TRUE(Has(added, "state: delete=no delete-all=yes edit=no undo=yes up=no down=no insert=yes exception=yes\n"));

  // Stored: a later session reads it, and the button changes run on it.
  const std::string later = RunOk("special-pages " + printer_ + " delete-all undo");
  EXPECT_TRUE(Has(later, "load: changed\nlist: 1 elements, mode 0\n  1 front-cover selected "));
  EXPECT_TRUE(Has(later, "delete-all: true\nlist: 0 elements, mode 6\n"));
  EXPECT_TRUE(Has(later, "undo: true\nlist: 1 elements, mode 7\n"));

  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --set JobType=NormalPrint --out '" + job + "'");
  std::ifstream in(job, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(bytes, "<cover-type syntax=\"keyword\">print-front</cover-type>"));
}

TEST_F(SpecialPagesCommandTest, ExceptionsConfirmedInTheirDialogReachTheJob) {
  const std::string added =
      RunOk("ui dialog " + printer_ + " --name DLG_D037_AddExceptions --do type:8121=5-7"
            " --do click:1 --get ExceptionPages --get IsOpenAddExceptionsDialog --save");
  EXPECT_TRUE(Has(added, "result 1\nExceptionPages=5-7\nIsOpenAddExceptionsDialog=False\n")) << added;
  EXPECT_TRUE(Has(added, "settings stored\n")) << added;
  // Edited in a later session: the dialog loads the stored exception, and
  // confirms it unchanged.
  const std::string edited =
      RunOk("ui dialog " + printer_ + " --name DLG_D037_AddExceptions --edit 1 --do click:1 --get ExceptionPages");
  EXPECT_TRUE(Has(edited, "result 1\nExceptionPages=5-7\n")) << edited;

  const std::string job = (fs::path(Root()) / "job.prn").string();
  RunOk("print " + printer_ + " --user --set JobType=NormalPrint --out '" + job + "'");
  std::ifstream in(job, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t overrides = bytes.find("<page-overrides syntax=\"1setOf\">");
  ASSERT_NE(overrides, std::string::npos);
  const std::string ticket = bytes.substr(overrides, bytes.find("</page-overrides>", overrides) - overrides);
  EXPECT_TRUE(Has(ticket, "<pages syntax=\"1setOf\">\r\n\t\t\t\t\t<value syntax=\"rangeOfInteger\">"
                          "\r\n\t\t\t\t\t\t<lower-bound syntax=\"integer\">5</lower-bound>"
                          "\r\n\t\t\t\t\t\t<upper-bound syntax=\"integer\">7</upper-bound>"))
      << ticket;
  EXPECT_TRUE(Has(ticket, "<media-col syntax=\"collection\">")) << ticket;
}

TEST_F(SpecialPagesCommandTest, AddDialogOperationsPlaceInPageOrder) {
  const std::string added = RunOk("special-pages " + printer_ +
                                  " --set 'InsertPages=2, 5-7' --set InsertQuantity=3 --set ExceptionPages=3-6"
                                  " inserts exceptions --save");
  EXPECT_TRUE(Has(added, "inserts: 0\nlist: 4 elements, mode 2\n  1 insert \"2\" \"Insert\" \"Sheets: 3; "));
  EXPECT_TRUE(Has(added, "exceptions: 0\nlist: 5 elements, mode 3\n  1 insert \"2\" "));
  EXPECT_TRUE(Has(added, "  2 exception \"3-6\" \"Exception\" "));
  EXPECT_TRUE(Has(added, "  3 insert \"5\" "));  // after the exception that starts before it

  // Stored: edits run on the list a later session reads.
  // The refused edit fails the command; the operations after it still run.
  int status = 0;
  const std::string edited = Run("special-pages " + printer_ +
                                     " --set InsertPages=9 --set ExceptionPages=8 select=1 edit-inserts"
                                     " select=1 edit-exceptions select=2 edit-exceptions undo",
                                 &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(Has(edited, "edit-exceptions placed nothing: the selection is not only of the kind")) << edited;
  EXPECT_TRUE(Has(edited, "edit-inserts: 0\nlist: 5 elements, mode 4\n  1 exception \"3-6\" "));
  EXPECT_TRUE(Has(edited, "  5 insert \"9\" "));
  EXPECT_TRUE(Has(edited, "edit-exceptions: 5\n"));  // an insert is selected
  EXPECT_TRUE(Has(edited, "edit-exceptions: 0\nlist: 5 elements, mode 4\n  1 insert \"5\" "));
  EXPECT_TRUE(Has(edited, "  4 exception \"8\" "));
  EXPECT_TRUE(Has(edited, "undo: true\nlist: 5 elements, mode 7\n  1 exception selected \"3-6\" "));
}

TEST_F(SpecialPagesCommandTest, EvaluatePrintsTheRaisedFlags) {
  const std::string empty = RunOk("special-pages " + printer_ + " evaluate");
  EXPECT_TRUE(Has(empty, "evaluate: done\nflags: 0 true\nlist: 0 elements"));
  const std::string one =
      RunOk("special-pages " + printer_ + " --set ExceptionPages=2 --set SPPaperType=Thin exceptions evaluate");
  EXPECT_TRUE(Has(one, "evaluate: done\nflags: "));
  EXPECT_TRUE(Has(one, "\n  SP_CNST_6624_6644_6681_THIN_PAPER\n"));
  EXPECT_TRUE(Has(one, "\n  SP_CNST_7031\n"));
  EXPECT_FALSE(Has(one, "SP_CNST_6551"));  // no cover
  // Sorted by name.
  EXPECT_LT(one.find("SP_CNST_6589"), one.find("SP_CNST_7031"));
}

TEST_F(SpecialPagesCommandTest, RefusesPagesTheValueCannotHoldAndKeepsStoredOnes) {
  const struct {
    const char* sets;
    const char* operation;
    const char* result;
    const char* reason;  // why nothing was placed, or none
  } cases[] = {
      {"--set InsertQuantity=70000 --set InsertPages=2", "inserts", "inserts: 1\nlist: 0 elements",
       "InsertQuantity \"70000\" is not a number of sheets from 0 to 65535"},
      {"--set InsertPages=1-300", "inserts", "inserts: 1\nlist: 0 elements",
       "the inserts would be more than the 250 the list holds"},
      {"--set ExceptionPages=99999", "exceptions", "exceptions: 1\nlist: 0 elements",
       "ExceptionPages \"99999\": page 99999 is past the greatest page 9999"},
      {"--set ExceptionPages=7-5", "exceptions", "exceptions: 1\nlist: 0 elements",
       "ExceptionPages \"7-5\": the range 7-5 runs backwards"},
      // Other characters are passed over.
      {"--set 'InsertPages=x2;y'", "inserts", "inserts: 0\nlist: 1 elements, mode 2\n  1 insert \"2\" ", nullptr},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = Run("special-pages " + printer_ + " " + c.sets + " " + c.operation, &status);
    EXPECT_TRUE(Has(out, c.result)) << c.sets << "\n" << out;
    // Nothing placed names the reason and fails the command.
    EXPECT_EQ(status, c.reason ? 1 : 0) << c.sets;
    if (c.reason) {
      EXPECT_TRUE(Has(out, std::string(c.operation) + " placed nothing: " + c.reason)) << out;
    }
  }
  // A stored value with two front covers, which the sheet would not add, is
  // read as it stands: both are shown, as the job prints both.
  const std::string cover = "010e010900010100000000000000";  // a 14-byte front cover
  const std::string two =
      RunOk("special-pages " + printer_ + " --set SpecialPagesSummary=02000000" + cover + cover + "00");
  EXPECT_FALSE(Has(two, "load: refused")) << two;
  EXPECT_TRUE(Has(two, "list: 2 elements")) << two;
  EXPECT_TRUE(Has(two, "  2 front-cover ")) << two;
}

TEST_F(SpecialPagesCommandTest, RefusesWhatItCannotRun) {
  int status = 0;
  EXPECT_TRUE(Has(Run("special-pages " + printer_ + " shuffle", &status), "unknown operation 'shuffle'"));
  EXPECT_EQ(status, 2);
  Run("special-pages " + printer_ + " --set SpecialPagesSummary=zz", &status);
  EXPECT_EQ(status, 2);
  Run("special-pages --printer 'No Such Printer'", &status);
  EXPECT_EQ(status, 1);
  // A malformed stored value shows as an empty list.
  const std::string text = RunOk("special-pages " + printer_ + " --set SpecialPagesSummary=0100000005");
  EXPECT_TRUE(Has(text, "list: 0 elements, mode 0\n"));
}

}  // namespace
