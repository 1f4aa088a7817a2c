// What the finishing choices of the sample printer put in the job: each
// staple, punch, fold and booklet choice reaches the PPD's finishing feature
// of the same option with its code, the output bin the rules derive goes
// with it, and "Auto" stays the printer's choice when nothing calls for a
// tray. Ghostscript reads each job's PostScript part.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/core/ps_job_part.h"
#include "tests/host/host_tool_fixture.h"

namespace {

class PrnhostFinishingTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnrender.so", "plugins/prnui.so"});
    if (IsSkipped()) return;
    InstallSample();
    std::ofstream(Root() + "/doc.txt") << "page\nrect 0 0 100 100 50\n";
  }

  // The PostScript part of one job printed with `sets`.
  std::string Job(const std::string& sets) {
    RunOk("print " + printer_ + " " + sets + " --out '" + Root() + "/job.prn' '" + Root() + "/doc.txt'");
    std::string why;
    const auto postscript = prnhost::core::PostScriptPartOf(Slurp(Root() + "/job.prn"), &why);
    EXPECT_TRUE(postscript.has_value()) << why;
    return postscript.value_or("");
  }

  // The feature's setting as the job's setup writes it: its DSC line and the
  // code that follows.
  static std::string Feature(const std::string& job, const std::string& keyword) {
    const std::string begin = "%%BeginFeature: *" + keyword + " ";
    const size_t at = job.find(begin);
    if (at == std::string::npos) return "";
    const size_t end = job.find("\n%%EndFeature", at);
    return job.substr(at + begin.size(), end == std::string::npos ? std::string::npos : end - at - begin.size());
  }

  void ExpectDrawn(const std::string& job) {
    const std::string path = Root() + "/job.ps";
    std::ofstream(path, std::ios::binary) << job;
    const std::string drawn =
        prntest::RunShell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' 2>&1");
    EXPECT_EQ(drawn.find("Error"), std::string::npos) << drawn.substr(0, 400);
  }
};

TEST_F(PrnhostFinishingTest, EachFinishingChoiceReachesThePpdFeatureWithItsTray) {
  // A finisher with a folding unit and a punch unit takes every choice below.
  RunOk("set " + printer_ + " --occasion 1 --yes Finisher=DFinisherFold");
  RunOk("set " + printer_ + " --occasion 0 --yes HolePunchingSettings=2_3_Holes");
  struct Case {
    const char* sets;
    const char* keyword;
    const char* setting;  // option, a line end and the PPD's code
    const char* bin;
  };
  const Case cases[] = {
      {"--set StapleInMenu=Staple2 --set 2Staple=P_T_L_R", "QVStaple",
       "Staple2\n<</Staple 3/QVStapleCount 2>>setpagedevice", "Finisher"},
      {"--set StapleInMenu=Staple2 --set 2Staple=P_T_L_R", "QVStaplePosition2",
       "P_T_L_R\n<</QVStaplePosition2(P_T_L_R)>>setpagedevice", "Finisher"},
      {"--set StapleInMenu=Staple1 --set 1Staple=P_BR_L_BL", "QVStaplePosition1",
       "P_BR_L_BL\n<</QVStaplePosition1(P_BR_L_BL)>>setpagedevice", "Finisher"},
      {"--set PunchHoleInMenu=3Hole", "QVPunch", "3Hole\n<</Punch 3/QVPunchHoles 3>>setpagedevice", "Auto"},
      {"--set FoldingType=CTriFoldSingleOutside", "QVFold",
       "CTriFoldSingleOutside\n<</Fold 3/QVFoldType(CTriFoldSingleOutside)>>setpagedevice", "Fold"},
      {"--set PageLayout=Booklet --set BookletFinishing=FoldAndStaple", "QVBookletFinishing",
       "FoldAndStaple\n<</QVBookletFold true/QVBookletStaple true>>setpagedevice", "Booklet"},
      // Nothing chosen: every finishing feature off, and the tray left to
      // the printer.
      {"", "QVStaple", "Off\n<</Staple 0>>setpagedevice", "Auto"},
      {"", "QVFold", "Off\n<</Fold 0>>setpagedevice", "Auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sets);
    const std::string job = Job(c.sets);
    EXPECT_EQ(Feature(job, c.keyword), c.setting);
    EXPECT_EQ(Feature(job, "OutputBin").substr(0, Feature(job, "OutputBin").find('\n')), c.bin);
    // The finisher's code comes after the tray it reads.
    EXPECT_LT(job.find("*OutputBin "), job.find("*" + std::string(c.keyword) + " "));
    ExpectDrawn(job);
  }
}

// A change the rules allow but the model does not keep (the sample's
// pre-configuration hides the independent zoom, which stays off): `why`
// says so, as `set` finds it.
TEST_F(PrnhostFinishingTest, WhyAndSetAgreeOnAChangeTheModelDoesNotKeep) {
  const std::string why = RunOk("why " + printer_ + " IndependentScaling=On");
  EXPECT_NE(why.find("resolution: not kept (the model keeps Off)\n"), std::string::npos) << why;
  int status = 0;
  const std::string set = Run("set " + printer_ + " IndependentScaling=On", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(set.find("IndependentScaling=On: not applied, kept Off"), std::string::npos) << set;
  // A change that is kept stays "possible", and `why` changed nothing.
  EXPECT_NE(RunOk("why " + printer_ + " Collate=Off").find("resolution: possible\n"), std::string::npos);
  EXPECT_EQ(RunOk("get " + printer_ + " Collate"), "Collate=On\n");
  // The option the model hides is not offered; a feature it keeps offers
  // every option, and listing changes nothing.
  const std::string options = RunOk("options " + printer_);
  // A feature's lines: its heading and its options, up to the next heading.
  const auto offered = [&](const std::string& feature) {
    const size_t at = options.find("\n" + feature + " ");
    if (at == std::string::npos) return std::string();
    size_t end = options.find('\n', at + 1);
    while (end != std::string::npos && options.compare(end + 1, 2, "  ") == 0) end = options.find('\n', end + 1);
    return options.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  };
  EXPECT_NE(offered("IndependentScaling").find("  * Off"), std::string::npos) << offered("IndependentScaling");
  EXPECT_EQ(offered("IndependentScaling").find(" On "), std::string::npos) << offered("IndependentScaling");
  EXPECT_NE(offered("Collate").find(" Off "), std::string::npos) << offered("Collate");
  EXPECT_NE(offered("Collate").find("  * On "), std::string::npos) << offered("Collate");
  EXPECT_EQ(RunOk("get " + printer_ + " Collate IndependentScaling"), "Collate=On\nIndependentScaling=Off\n");
}

// A finishing that the paper excludes is found whichever comes first: the
// paper after the staple or the fold is refused as the staple or the fold
// after the paper is.
TEST_F(PrnhostFinishingTest, FinishingAndAPaperItExcludesAreRefusedInEitherOrder) {
  RunOk("set " + printer_ + " --occasion 1 --yes Finisher=DFinisherFold");
  for (const char* finishing : {"StapleInMenu=Staple1", "FoldingType=BiFoldSingleInside"}) {
    const std::string feature = std::string(finishing).substr(0, std::string(finishing).find('='));
    for (const bool paperFirst : {false, true}) {
      SCOPED_TRACE(std::string(finishing) + (paperFirst ? ", paper first" : ", paper last"));
      RunOk("set " + printer_ + " --occasion 1 --yes StapleInMenu=Off FoldingType=Off PaperSize=Letter");
      const std::string pair = paperFirst ? std::string("PaperSize=QVEnvC6 ") + finishing
                                          : std::string(finishing) + " PaperSize=QVEnvC6";
      int status = 0;
      const std::string out = Run("set " + printer_ + " --occasion 1 --yes " + pair, &status);
      EXPECT_EQ(status, 1) << out;
      const std::string kept = RunOk("get " + printer_ + " --occasion 1 PaperSize " + feature);
      EXPECT_EQ(kept, paperFirst ? "PaperSize=QVEnvC6\n" + feature + "=Off\n"
                                 : "PaperSize=Letter\n" + std::string(finishing) + "\n");
    }
  }
}

}  // namespace

