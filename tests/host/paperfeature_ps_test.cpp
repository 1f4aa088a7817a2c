// "PaperSize" and the custom-size limits over the host's PostScript core and
// the sample PPD: the Fixed papers and their geometry as the core gives
// them, the custom size reaching the core as "CustomPageSize" with its
// "%CustomPageSize" setting, the limits of a description older than 1.2
// taken from the PPD's custom-size parameters, and the host tool's paper
// list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/feature/paper/customsize.h"
#include "framework/feature/paper/papersize_ps.h"
#include "host/core/core_driver.h"
#include "tests/framework/feature/paper/paper_test_support.h"
#include "tests/host/core_test_support.h"

namespace {

using papertest::Answer;
using papertest::PaperManager;
using prnhost::core::CoreDriver;

// Runs the paper features against a real core driver in the test process, and the prnhost tool
// against the same installed printer. Start opens the core, builds the devmode and initializes a
// manager over both; Add then creates features on that manager, so a test calls Start before Add.
// Tests change settings through the feature or the manager and check the effect with Core, which
// asks the core driver directly. The last test leaves Start out and reads the output and exit
// status of a separate process.
class PaperFeatureHostPsTest : public prntest::SamplePrinterTest {
 protected:
  // The core kind, shared resources, form registry and macro evaluator belong to the process
  // rather than to the fixture, so each test resets them before it builds anything. The base
  // fixture goes first here and last in TearDown.
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::ReleaseFormRegistry();
    Qvpf::InstallConstraintMacroEvaluator();
    qvplat::test::LocaleSettings locale;
    locale.country = 49;
    locale.measure = 0;
    qvplat::test::SetLocale(locale);
  }
  void TearDown() override {
    // Features hold raw pointers to the manager and its models, so they go before it. The shared
    // registries are released only after both are gone.
    features_.clear();
    manager_.reset();
    Qvpf::SetOptionMacroEvaluator(nullptr);
    Qvpf::ReleaseFormRegistry();
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  // A session as the plug-in has it: the core over the sample PPD, its
  // DEVMODE with the private section, the manager over `description`.
  void Start(Qvpf::CDeviceDescription_PlugIn* description) {
    std::string error;
    core_ = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core_, nullptr) << error;
    BYTE* section = nullptr;
    ASSERT_TRUE(prntest::MakePluginDevmode(*core_, kPrinter, description, devmode_, &section));

    manager_ = std::make_unique<PaperManager>();
    manager_->SetPrinterHandle(Printer());
    manager_->SetDeviceDescription(description);
    manager_->SetPublicDevmode(prntest::Dm(devmode_));
    manager_->SetPrivateDevmode(section);
    // The core helper, like the description and the devmode, is handed over before Initialize,
    // which needs the complete set to begin the session.
    manager_->SetCoreHelperPS(core_->HelperPS());
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    manager_->SetSettingsOccasion(1);
  }

  // Looks up the feature's node in the manager's description, builds a T on it and enters it in
  // the manager's `routed` under the same name. The fixture keeps ownership: the returned pointer
  // is good until features_ is cleared.
  template <class T>
  T* Add(const char* name, BYTE needOptionUpdate) {
    Qvpf::CDeviceDescription_PlugIn* description = manager_->GetDeviceDescription();
    Qvpf::NodeHandle node;
    // EXPECT rather than ASSERT, since a function that returns a value cannot use the ASSERT
    // macros.
    EXPECT_EQ(description->FindNode(nullptr, &node, "*Feature:", name), S_OK) << name;
    auto feature = std::make_unique<T>(&manager_->Models(), description->GetNodeValue(&node), manager_.get(), node,
                                       needOptionUpdate);
    // Taken before the move below, which leaves `feature` null.
    T* raw = feature.get();
    manager_->routed[name] = raw;
    features_.push_back(std::move(feature));
    return raw;
  }
  // Keeps the call's result code together with the type, data and size it filled in, so that a
  // test can decode the attribute with Numbers or Text.
  Answer Ask(Qvpf::CFeature& feature, const char* option, const char* attribute) {
    Answer a;
    a.hr = feature.GetOptionAttribute(option, attribute, &a.type, &a.data, &a.size);
    return a;
  }
  // Width and height are in thousandths of a millimetre: 100000 by 150000 is listed by the tool as
  // 100 x 150. The imageable area covers the whole sheet, so the form has no margins.
  void AddFormForCommand(const std::u16string& name, LONG width, LONG height) {
    FORM_INFO_1W info = {};
    info.Flags = FORM_USER;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.Size = {width, height};
    info.ImageableArea = {0, 0, width, height};
    ASSERT_TRUE(AddFormW(Printer(), 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  // Bypasses the manager and the features, so it shows what really arrived in the core. A failing
  // call gives "<fails>", which matches no expected option and therefore shows up in the
  // comparison.
  std::string Core(const char* feature) {
    std::string option;
    return core_->GetOption(nullptr, 0, feature, option) == S_OK ? option : "<fails>";
  }

  // Declared first and so destroyed last: the manager holds the core's helper and must not outlive
  // it.
  std::unique_ptr<CoreDriver> core_;
  std::vector<BYTE> devmode_;
  std::unique_ptr<PaperManager> manager_;
  std::vector<std::unique_ptr<Qvpf::CFeature>> features_;
};

TEST_F(PaperFeatureHostPsTest, FixedPapersAndTheirGeometryFromThePpd) {
  Start(Description());
  auto* paper = Add<Qvpf::CFeature_PaperSize_PS>("PaperSize", 1);
  const char** options = nullptr;
  DWORD count = 0;
  ASSERT_EQ(paper->GetOptionList(&options, &count, 33), S_OK);
  std::vector<std::pair<std::string, int32_t>> records;
  // Reduced to name and id for one comparison that covers the order as well. The order is not by
  // id: Tabloid (3) comes after Executive (7).
  for (const auto& record : paper->FixedPapers()) records.emplace_back(record.optionName, record.id);
  EXPECT_EQ(records, (std::vector<std::pair<std::string, int32_t>>{{"Letter", 1},
                                                                   {"Legal", 5},
                                                                   {"Statement", 6},
                                                                   {"Executive", 7},
                                                                   {"Tabloid", 3},
                                                                   {"A3", 8},
                                                                   {"A4", 9},
                                                                   {"A5", 11},
                                                                   {"B4", 12},
                                                                   {"B5", 13},
                                                                   {"SpecifySize", 32767}}));

  // A4 with margins of 12 points on every side, as the PPD's
  // "*ImageableArea" gives it.
  const std::vector<int32_t> size = Ask(*paper, "A4", "PaperDimension").Numbers(2);
  ASSERT_EQ(size.size(), 2u);
  EXPECT_NEAR(size[0], 210000, 5);
  EXPECT_NEAR(size[1], 297000, 5);
  const std::vector<int32_t> area = Ask(*paper, "A4", "ImageableArea").Numbers(4);
  ASSERT_EQ(area.size(), 4u);
  // The area reads left, top, right, bottom, with heights counted from the lower edge, so the top
  // and right margins are differences from the sheet size. 12 points are 12 x 25400 / 72 = 4233
  // thousandths of a millimetre.
  EXPECT_NEAR(area[0], 4233, 1);
  EXPECT_NEAR(size[1] - area[1], 4233, 2);
  EXPECT_NEAR(size[0] - area[2], 4233, 2);
  EXPECT_NEAR(area[3], 4233, 1);
}

TEST_F(PaperFeatureHostPsTest, CustomSizeReachesTheCore) {
  Start(Description());
  auto* paper = Add<Qvpf::CFeature_PaperSize_PS>("PaperSize", 1);
  // In tenths of a millimetre, set before "SpecifySize" is chosen so that the choice finds them.
  // 2100 is 210 mm or 595.28 points, 2970 is 297 mm or 841.89 points, which the core holds as 595
  // and 842.
  ASSERT_EQ(manager_->SetOptionString("CustomPageWidth", "2100"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("CustomPageLength", "2970"), S_OK);
  DWORD result = 0;
  ASSERT_EQ(paper->SetOption("SpecifySize", &result), S_OK);
  EXPECT_EQ(Core("PageSize"), "CustomPageSize");
  const std::string custom = Core("%CustomPageSize");
  // Compares only the beginning of the setting; whatever follows the two offsets is left open.
  EXPECT_EQ(custom.rfind("595 842 0 0", 0), 0u) << custom;
  // A fixed paper goes back to the core's page size.
  ASSERT_EQ(paper->SetOption("B5", &result), S_OK);
  EXPECT_EQ(Core("PageSize"), "B5");
  const char* option = nullptr;
  ASSERT_EQ(paper->GetOption(&option), S_OK);
  EXPECT_STREQ(option, "B5");
}

TEST_F(PaperFeatureHostPsTest, OldDescriptionsTakeTheCustomLimitsFromThePpd) {
  // Version 1.1 is below 1.2, which makes the PPD's limits count. The limits written here differ
  // from the PPD's except for the width maximum of 3048, so the results show which source was
  // used.
  const char kOld[] =
      "*KWLSpecVersion: 1.1\n"
      "*Feature: CustomPageWidth\n{\n *OEMDataType: OEMDM_MUST\n *DataType: LONG\n *InputType: Integer\n"
      " *MinValue: 900\n *MaxValue: 3048\n *DefaultOption: 2100\n}\n"
      "*Feature: CustomPageLength\n{\n *OEMDataType: OEMDM_MUST\n *DataType: LONG\n *InputType: Integer\n"
      " *MinValue: 1390\n *MaxValue: 12000\n *DefaultOption: 2970\n}\n";
  const std::u16string path = Qvpf::FindDependentFile(Printer(), u".kwl") + u".old.kwl";
  Qvpf::CQvFile file;
  ASSERT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
  // The size leaves out the terminating null, which is not part of the description's text.
  file.Write(kOld, static_cast<DWORD>(sizeof(kOld) - 1));
  file.Close();
  Qvpf::CKwlTree tree(path);
  Qvpf::CDeviceDescription_PlugIn_bin description(Qvpf::CompiledDescription::Compile(tree));
  Start(&description);
  // "*ParamCustomPageSize": width 198-864 points, height 283-3600 points.
  struct Case {
    const char* feature;
    const char* maximum;
    const char* minimum;
  };
  // Points become tenths of a millimetre, with the fraction dropped: 864 points give 3048, 198
  // give 698.5 and so 698, 3600 give 12700, and 283 give 998.4 and so 998.
  for (const Case& c : {Case{"CustomPageWidth", "3048", "698"}, Case{"CustomPageLength", "12700", "998"}}) {
    auto* limits = Add<Qvpf::CFeature_CustomSize>(c.feature, 0);
    Answer maximum;
    maximum.hr = limits->GetAttribute("*MaxValue:", &maximum.type, &maximum.data, &maximum.size);
    Answer minimum;
    minimum.hr = limits->GetAttribute("*MinValue:", &minimum.type, &minimum.data, &minimum.size);
    EXPECT_EQ(maximum.Text(), c.maximum) << c.feature;
    EXPECT_EQ(minimum.Text(), c.minimum) << c.feature;
  }
  // The description is a local of this test and is destroyed before TearDown runs. The features
  // and the manager point to it, so they are released here first.
  features_.clear();
  manager_.reset();
}

// The host tool's listing, run on this test's system root.
TEST_F(PaperFeatureHostPsTest, PaperCommandListsSizesAndAreas) {
  const std::string tool = (prntest::TestProgramFolder().parent_path() / "host" / "prnhost").string();
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "prnhost is not built: " << tool;
  Printer();  // the sample printer is installed
  // The system root in the environment makes the child process work on this test's printer and
  // forms. Error output is merged into the text so that a failed check can print it.
  auto run = [&](const std::string& arguments, int& status) {
    const std::string command = "QV_SYSTEM_ROOT='" + Root() + "' '" + tool + "' paper " + arguments + " 2>&1";
    return prntest::RunShell(command, &status);
  };
  AddFormForCommand(u"Photo 10x15", 100000, 150000);
  int status = -1;
  const std::string out = run("--printer 'QV Color MFP C4510 PS'", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("through the device-model manager (PostScript core, occasion 0)"), std::string::npos) << out;
  EXPECT_NE(out.find("current: Letter"), std::string::npos) << out;
  EXPECT_NE(out.find("* Letter       Fixed      1  215.9 x 279.4"), std::string::npos) << out;
  // The printable ranges are the sheet less 4.233 mm at each edge: 215.9 - 4.233 = 211.667 and
  // 355.6 - 4.233 = 351.367.
  EXPECT_NE(out.find("  Legal        Fixed      5  215.9 x 355.6        x 4.233-211.667, y 4.233-351.367"),
            std::string::npos)
      << out;
  // The manager's paper feature applies the description's option filter:
  // the regional setting of this locale (inch papers) leaves A4 out.
  EXPECT_EQ(out.find("  A4 "), std::string::npos) << out;
  EXPECT_NE(out.find("  QVC_119      Common   119  100 x 150"), std::string::npos) << out;
  EXPECT_NE(out.find("  SpecifySize  Custom 32767  210 x 297"), std::string::npos) << out;

  const std::string fixedOnly = run("--printer 'QV Color MFP C4510 PS' --flags 33", status);
  EXPECT_EQ(fixedOnly.find("QVC_119"), std::string::npos) << fixedOnly;
  // The exit status tells the two failures apart: 2 for a flags value the tool refuses, 1 for a
  // printer it cannot find.
  run("--printer 'QV Color MFP C4510 PS' --flags 64", status);
  EXPECT_EQ(status, 2);
  run("--printer 'No Such Printer'", status);
  EXPECT_EQ(status, 1);
}

}  // namespace
