// "PaperSize" over the host's Unidrv core and the sample GPD, with a plug-in
// description whose paper feature maps onto the GPD's "PaperSize" and
// carries the GPD's geometry: a Fixed paper set in the core and read back,
// the custom size as a user-defined paper of the DEVMODE, and the geometry
// in the GPD's master units.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/feature/paper/papersize_uni.h"
#include "host/core/core_driver.h"
#include "tests/framework/feature/paper/paper_test_support.h"
#include "tests/host/core_test_support.h"

namespace {

using papertest::Answer;
using papertest::PaperManager;
using prnhost::core::CoreDriver;

// Checks the paper feature on a Unidrv core with a description written as text, which Setting
// helps to assemble one feature block at a time. Start writes that text to a file, compiles it,
// builds the devmode and the manager over it and creates the one paper feature under test. The
// tests then set a paper through the feature and look for the effect in three places: the core's
// own option, the public devmode and the geometry the feature reports. Core, description and
// devmode are shared by raw pointer, so they live in the fixture for the whole test.
std::string Setting(const char* name, const char* type, const char* input, const char* def, const char* rest) {
  return std::string("*Feature: ") + name + "\n{\n *OEMDataType: OEMDM_MUST\n *DataType: " + type +
         "\n *InputType: " + input + "\n *DefaultOption: " + def + "\n" + rest + "}\n";
}

// The GPD's paper sizes (1/1200 inch) as the plug-in description has them.
const std::string kDescription =
    "*MasterUnits: PAIR(1200, 1200)\n*MaxCommonForm: 64\n*MaxLocalForm: 32\n"
    "*Feature: PaperSize\n{\n *OEMDataType: OEMDM_MUST\n *DataType: SHORT\n *InputType: PickOne\n"
    " *GPDKeywordMap: PaperSize\n *DefaultOption: Letter\n"
    " *Option: Letter\n {\n  *GPDKeywordMap: Letter\n  *dmPaperSize: 1\n  *PageDimensions: PAIR(10200, 13200)\n"
    "  *PrintableOrigin: PAIR(200, 200)\n  *PrintableArea: PAIR(9800, 12800)\n }\n"
    " *Option: A4\n {\n  *GPDKeywordMap: A4\n  *dmPaperSize: 9\n  *PageDimensions: PAIR(9921, 14031)\n"
    "  *PrintableOrigin: PAIR(200, 200)\n  *PrintableArea: PAIR(9521, 13631)\n }\n"
    " *Option: SpecifySize\n {\n  *GPDKeywordMap: CUSTOMSIZE\n  *MaxPrintableWidth: 9800\n"
    "  *CustPrintableOriginX: 200\n  *CustPrintableOriginY: 200\n }\n}\n" +
    Setting("CustomPageWidth", "LONG", "Integer", "2100", " *MinValue: 762\n *MaxValue: 2159\n") +
    Setting("CustomPageLength", "LONG", "Integer", "2970", " *MinValue: 1143\n *MaxValue: 3556\n") +
    Setting("SelectedFormName", "STR(64)", "String", "\"\"", "") +
    Setting("SelectedFormType", "STR(8)", "String", "\"\"", "") +
    Setting("pfsst_DisplayUserSize", "BYTE", "PickOne", "On", " *Option: Off\n *Option: On\n") +
    Setting("Margins", "BYTE", "PickOne", "Standard", " *Option: Standard\n *Option: None\n") +
    Setting("SpecifyMargins", "BYTE", "PickOne", "Off", " *Option: Off\n *Option: On\n");

// Members are declared in order of dependence. They are destroyed in reverse, so the core, the
// description and the devmode outlast the manager and the feature that point to them.
class PaperFeatureHostUniTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::ReleaseFormRegistry();
  }
  void TearDown() override {
    // The feature refers to the manager and its models and has to go before it; the shared
    // registries follow once neither exists.
    paper_.reset();
    manager_.reset();
    Qvpf::ReleaseFormRegistry();
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  void Start() {
    std::string error;
    core_ = CoreDriver::OpenUnidrv(prntest::SampleGpd(), error);
    ASSERT_NE(core_, nullptr) << error;
    // A name of its own derived from the installed description's path, so the installed file is
    // left as it is.
    const std::u16string path = Qvpf::FindDependentFile(Printer(), u".kwl") + u".uni.kwl";
    Qvpf::CQvFile file;
    ASSERT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
    file.Write(kDescription.data(), static_cast<DWORD>(kDescription.size()));
    // Closed before the tree reads the same path, so that the whole text is in the file.
    file.Close();
    Qvpf::CKwlTree tree(path);
    // Kept in the fixture because the manager and the feature use it by pointer after Start has
    // returned.
    description_ = std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(Qvpf::CompiledDescription::Compile(tree));

    BYTE* section = nullptr;
    ASSERT_TRUE(prntest::MakePluginDevmode(*core_, kPrinter, description_.get(), devmode_, &section));

    manager_ = std::make_unique<PaperManager>();
    manager_->SetPrinterHandle(Printer());
    manager_->SetDeviceDescription(description_.get());
    manager_->SetPublicDevmode(prntest::Dm(devmode_));
    manager_->SetPrivateDevmode(section);
    manager_->SetCoreHelperUni(core_->HelperUni());
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    // Confirms that the helper passed in above made the models take the core for Unidrv, which the
    // feature created below relies on.
    ASSERT_TRUE(manager_->Models().IsUnidrvCore());
    manager_->SetSettingsOccasion(1);

    Qvpf::NodeHandle node;
    ASSERT_EQ(description_->FindNode(nullptr, &node, "*Feature:", "PaperSize"), S_OK);
    paper_ = std::make_unique<Qvpf::CFeature_PaperSize_Uni>(&manager_->Models(), description_->GetNodeValue(&node),
                                                            manager_.get(), node, 1);
    manager_->routed["PaperSize"] = paper_.get();
  }
  // `count` is how many numbers the attribute should hold: 2 for a sheet size, 4 for an area.
  std::vector<int32_t> Numbers(const char* option, const char* attribute, size_t count) {
    Answer a;
    a.hr = paper_->GetOptionAttribute(option, attribute, &a.type, &a.data, &a.size);
    return a.Numbers(count);
  }
  // A failed call and a null option both give "<fails>", so no null pointer reaches the string and
  // neither case can pass for a real option.
  std::string Option() {
    const char* option = nullptr;
    return paper_->GetOption(&option) == S_OK && option != nullptr ? option : "<fails>";
  }

  std::unique_ptr<CoreDriver> core_;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::vector<BYTE> devmode_;
  std::unique_ptr<PaperManager> manager_;
  std::unique_ptr<Qvpf::CFeature_PaperSize_Uni> paper_;
};

TEST_F(PaperFeatureHostUniTest, FixedPaperIsSetInTheCore) {
  Start();
  DWORD result = 0;
  ASSERT_EQ(paper_->SetOption("A4", &result), S_OK);
  std::string coreOption;
  // Asks the core itself; reading back through the feature alone would not prove that the choice
  // arrived there.
  ASSERT_EQ(core_->GetOption(nullptr, 0, "PaperSize", coreOption), S_OK);
  EXPECT_EQ(coreOption, "A4");
  EXPECT_EQ(Option(), "A4");
  // 9921 x 14031 of 1/1200 inch; origin and printable area from the GPD.
  EXPECT_EQ(Numbers("A4", "PaperDimension", 2), (std::vector<int32_t>{209994, 296989}));
  // Left, top, right, bottom, with heights counted from the lower edge. One unit is 25400 / 1200
  // thousandths of a millimetre, and each value is cut to a whole number before it is added: 200
  // gives 4233, 13631 gives 288522 and 9521 gives 201527.
  EXPECT_EQ(Numbers("A4", "ImageableArea", 4), (std::vector<int32_t>{4233, 4233 + 288522, 4233 + 201527, 4233}));
}

TEST_F(PaperFeatureHostUniTest, CustomSizeIsAUserDefinedPaperOfTheDevmode) {
  Start();
  // Tenths of a millimetre, within the description's limits of 762 to 2159 for the width and 1143
  // to 3556 for the length.
  ASSERT_EQ(manager_->SetOptionString("CustomPageWidth", "1500"), S_OK);
  ASSERT_EQ(manager_->SetOptionString("CustomPageLength", "2500"), S_OK);
  DWORD result = 0;
  ASSERT_EQ(paper_->SetOption("SpecifySize", &result), S_OK);
  // The manager works on this same buffer, so the fields can be read here without a further call.
  const DEVMODEW* devmode = prntest::Dm(devmode_);
  // 256 is DMPAPER_USER, the Windows value for a paper whose size is given by the width and length
  // fields.
  EXPECT_EQ(devmode->dmPaperSize, 256);
  EXPECT_EQ(devmode->dmPaperWidth, 1500);
  EXPECT_EQ(devmode->dmPaperLength, 2500);
  // The mask covers DM_PAPERSIZE, DM_PAPERLENGTH, DM_PAPERWIDTH and DM_FORMNAME. The first three
  // (0xE) must be set and the form name bit (0x10000) clear, so that no form name competes with
  // the custom size.
  EXPECT_EQ(devmode->dmFields & 0x1000Eu, 0xEu);
  EXPECT_EQ(Option(), "SpecifySize");
  // The printable width is at most 9800 units (207433): centred on the
  // 150 mm sheet it is not needed, the origin of 200 units stands.
  EXPECT_EQ(Numbers("SpecifySize", "ImageableArea", 4), (std::vector<int32_t>{4233, 250000 - 4233, 150000 - 4233, 4233}));
}

}  // namespace
