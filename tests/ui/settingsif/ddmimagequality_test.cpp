// The image-quality and device-option adapters, and the output paper size
// of PostScript models, over small descriptions: each adapter on its own
// over a manager of the description, reading and writing its devmode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_imagequality.h"
#include "ui/settingsif/ddmadpt_outputpapersize_ps.h"

namespace ddmtest {
namespace {

class DdmImageQualityTest : public DdmTextTest {
 protected:
  int32_t Read(Qvpf::CDdmAdapter& adapter, WORD id, HRESULT expected = S_OK) {
    int32_t value = -99;
    EXPECT_EQ(adapter.GetInt(PublicDevmode(), sizeof(DEVMODEW), id, &value), expected) << id;
    return value;
  }
  HRESULT Write(Qvpf::CDdmAdapter& adapter, WORD id, int32_t value) {
    return adapter.SetInt(PublicDevmode(), sizeof(DEVMODEW), id, value);
  }
  static std::vector<int32_t> Values(Qvpf::CDdmAdapter& adapter, WORD id) {
    std::vector<int32_t> values;
    EXPECT_TRUE(adapter.EnumValues(id, values));
    return values;
  }
};

const std::string kColour = Feature("RGBColorTemperature", {"6500K", "5000K", "9300K", "Odd"}) +
                            Feature("ProColorTemperature", {"5000K", "6500K", "9300K"}) +
                            Feature("RGBGammaCorrection", {"Dark", "Standard", "Odd"}) +
                            Feature("ProGammaCorrection", {"Standard", "Darkest"});

TEST_F(DdmImageQualityTest, ColourFeaturesFollowTheLanguage) {
  auto ps = Make(PdlKind("PS") + kColour);
  Qvpf::CDdmAdpt_ColorTemperature temperature(ps.get(), Qvpf::kDdmPickOne, 0);
  Qvpf::CDdmAdpt_GammaCorrection gamma(ps.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Read(temperature, 287), 1);
  EXPECT_EQ(Read(gamma, 288), 3);
  ASSERT_EQ(Write(temperature, 287, 2), S_OK);
  EXPECT_EQ(Option(*ps, "RGBColorTemperature"), "9300K");
  EXPECT_EQ(Option(*ps, "ProColorTemperature"), "5000K");
  EXPECT_EQ(Write(temperature, 287, 3), E_FAIL);
  EXPECT_EQ(Write(gamma, 288, -1), E_FAIL);
  EXPECT_EQ(Option(*ps, "RGBGammaCorrection"), "Dark");
  // An option outside the list reads as nothing.
  ASSERT_EQ(ps->SetOptionString("RGBGammaCorrection", "Odd"), S_OK);
  Read(gamma, 288, E_FAIL);
  EXPECT_EQ(Values(temperature, 287), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Values(gamma, 288), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  std::vector<uint16_t> ids;
  temperature.GetFeatureIds(ids);
  gamma.GetFeatureIds(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{287, 288}));

  auto pcl = Make(PdlKind("PCL") + kColour);
  Qvpf::CDdmAdpt_ColorTemperature proTemperature(pcl.get(), Qvpf::kDdmPickOne, 0);
  ASSERT_EQ(Write(proTemperature, 287, 1), S_OK);
  EXPECT_EQ(Option(*pcl, "ProColorTemperature"), "6500K");
  EXPECT_EQ(Option(*pcl, "RGBColorTemperature"), "6500K");  // the default, untouched

  // Without a language neither feature is chosen.
  auto none = Make(kColour);
  Qvpf::CDdmAdpt_GammaCorrection noGamma(none.get(), Qvpf::kDdmPickOne, 0);
  Read(noGamma, 288, E_FAIL);
  EXPECT_EQ(Write(noGamma, 288, 2), E_FAIL);
}

TEST_F(DdmImageQualityTest, TonerSavingOnAndOffOrGraded) {
  const std::string toner = Feature("TonerSave", {"Off", "On", "Light", "Lighter", "Lightest"});
  auto onOff = Make(Feature("pfsst_TonerSave", {"Off"}) + toner);
  Qvpf::CDdmAdpt_TonerSave plain(onOff.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Read(plain, 1320), 0);
  ASSERT_EQ(Write(plain, 1320, 1), S_OK);
  EXPECT_EQ(Option(*onOff, "TonerSave"), "On");
  EXPECT_EQ(Read(plain, 1320), 1);
  EXPECT_EQ(Read(plain, 29199), 2);
  EXPECT_EQ(Write(plain, 29199, 3), S_OK);  // no levels on this model
  EXPECT_EQ(Option(*onOff, "TonerSave"), "On");
  EXPECT_EQ(Write(plain, 1320, 0), S_OK);
  EXPECT_EQ(Option(*onOff, "TonerSave"), "Off");
  EXPECT_EQ(Write(plain, 5, 1), E_FAIL);
  Read(plain, 5, E_FAIL);

  auto graded = Make(Feature("pfsst_TonerSave", {"On"}) + toner);
  Qvpf::CDdmAdpt_TonerSave levels(graded.get(), Qvpf::kDdmPickOne, 0);
  // The adapter asks the manager whether saving is on; the manager's own
  // adapter answers.
  ASSERT_EQ(Write(levels, 1320, 1), S_OK);
  EXPECT_EQ(Option(*graded, "TonerSave"), "Lighter");
  ASSERT_EQ(Write(levels, 29199, 3), S_OK);
  ASSERT_EQ(Write(levels, 1320, 1), S_OK);
  EXPECT_EQ(Option(*graded, "TonerSave"), "Lightest");
  EXPECT_EQ(Read(levels, 29199), 3);
  ASSERT_EQ(Write(levels, 29199, 9), S_OK);
  EXPECT_EQ(Option(*graded, "TonerSave"), "Off");
  ASSERT_EQ(Write(levels, 29199, 1), S_OK);
  EXPECT_EQ(Read(levels, 29199), 1);
  ASSERT_EQ(Write(levels, 1320, 0), S_OK);
  EXPECT_EQ(Option(*graded, "TonerSave"), "Off");
  EXPECT_EQ(Values(levels, 1320), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Values(levels, 29199), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(Values(levels, 5).empty());

  // A write the device model refuses still answers S_OK; reading a model
  // without the feature fails.
  auto without = Make(Feature("pfsst_TonerSave", {"Off"}));
  Qvpf::CDdmAdpt_TonerSave missing(without.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Write(missing, 1320, 1), S_OK);
  Read(missing, 1320, E_FAIL);
}

TEST_F(DdmImageQualityTest, NegativeImageOnlyOnMonochromeModels) {
  const std::string negative = Feature("NegativeImage", {"False", "True"});
  auto mono = Make(PdlKind("PS") + Feature("pfsst_ImagerType", {"Mono", "Color"}) + negative);
  Qvpf::CDdmAdpt_NegativeImage adapter(mono.get(), Qvpf::kDdmPickOne, 0);
  std::vector<uint16_t> ids;
  adapter.GetFeatureIds(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{29215}));
  ASSERT_EQ(Write(adapter, 29215, 1), S_OK);
  EXPECT_EQ(Read(adapter, 29215), 1);
  ASSERT_EQ(Write(adapter, 29215, 5), S_OK);
  EXPECT_EQ(Option(*mono, "NegativeImage"), "False");
  EXPECT_EQ(Read(adapter, 29215), 0);
  EXPECT_EQ(Values(adapter, 29215), (std::vector<int32_t>{1, 0}));
  // The list follows the imager at each call.
  ASSERT_EQ(mono->SetOptionString("pfsst_ImagerType", "Color"), S_OK);
  ids.clear();
  adapter.GetFeatureIds(ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(DdmImageQualityTest, BidirectionalSettingByFeatureSet) {
  const std::string features =
      Feature("BiDirectionalCommunication", {"Off", "On"}) + Feature("GetTrayInfomation", {"Off", "On"});
  auto kd = Make(Feature("pfsst_FeatureSet", {"KD", "Other"}) + features);
  Qvpf::CDdmAdpt_ConfigEnableBidi adapter(kd.get(), Qvpf::kDdmPickOne, 0);
  ASSERT_EQ(Write(adapter, 5199, 1), S_OK);
  EXPECT_EQ(Option(*kd, "BiDirectionalCommunication"), "On");
  EXPECT_EQ(Option(*kd, "GetTrayInfomation"), "Off");
  EXPECT_EQ(Read(adapter, 5199), 1);
  EXPECT_EQ(Write(adapter, 5199, 2), E_FAIL);
  ASSERT_EQ(kd->SetOptionString("pfsst_FeatureSet", "Other"), S_OK);
  EXPECT_EQ(Read(adapter, 5199), 0);
  ASSERT_EQ(Write(adapter, 5199, 1), S_OK);
  EXPECT_EQ(Option(*kd, "GetTrayInfomation"), "On");
  EXPECT_EQ(Values(adapter, 5199), (std::vector<int32_t>{0, 1}));

  // Without a feature set reading fails and writing takes the tray feature.
  auto plain = Make(features);
  Qvpf::CDdmAdpt_ConfigEnableBidi other(plain.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Read(other, 5199, E_FAIL), 0);
  ASSERT_EQ(Write(other, 5199, 1), S_OK);
  EXPECT_EQ(Option(*plain, "GetTrayInfomation"), "On");
}

// The output sizes: Legal and A4 carry their codes on both features, B5 on
// the "OutputPaperSize" option only, Tabloid nowhere; the booklet sizes
// carry their own.
std::string OutputSizes(const std::string& fit, const std::string& bookletFit) {
  return Feature("FitToNewPage", {fit, fit == "On" ? "Off" : "On"}) +
         Feature("BookletFitToNewPage", {bookletFit, bookletFit == "On" ? "Off" : "On"}) +
         Feature("PaperSize", {"Letter=1", "Legal=5", "A4=9", "B5", "Tabloid"}) +
         Feature("OutputPaperSize", {"SameAsPaperSize", "Legal=5", "A4=9", "B5=13", "Tabloid"}) +
         Feature("BookletOutputPaperSize", {"A4=9", "Tabloid", "Legal=5"});
}

TEST_F(DdmImageQualityTest, OutputSizeReadsBookletFittingFirst) {
  struct Case {
    const char* fit;
    const char* bookletFit;
    const char* output;
    const char* bookletOutput;
    int32_t code;
  };
  const Case cases[] = {
      {"Off", "Off", "A4", "A4", 267},               // fitting off
      {"On", "Off", "SameAsPaperSize", "A4", 267},   // fitted to the paper itself
      {"On", "Off", "A4", "Legal", 9},               // the paper size's code
      {"On", "Off", "B5", "A4", 256},                // no paper size of that name with a code
      {"Off", "On", "A4", "Legal", 5},               // booklet fitting comes first
      {"On", "On", "A4", "Tabloid", 9},              // a booklet size without a code: the plain path
      {"Off", "On", "A4", "Tabloid", 267},
  };
  for (const Case& c : cases) {
    auto manager = Make(PdlKind("PS") + OutputSizes(c.fit, c.bookletFit));
    ASSERT_EQ(manager->SetOptionString("OutputPaperSize", c.output), S_OK);
    ASSERT_EQ(manager->SetOptionString("BookletOutputPaperSize", c.bookletOutput), S_OK);
    Qvpf::CDdmAdpt_OutputPaperSize_PS adapter(manager.get(), Qvpf::kDdmPickOne, 0);
    EXPECT_EQ(Read(adapter, 262), c.code) << c.fit << c.bookletFit << c.output << c.bookletOutput;
  }
  // Nothing to read at all still answers.
  auto bare = Make(PdlKind("PS"));
  Qvpf::CDdmAdpt_OutputPaperSize_PS adapter(bare.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Read(adapter, 262), 267);
}

// Booklet sizes are written by their own codes; the plain sizes, which list
// the paper sizes, are written on the sample printer.
TEST_F(DdmImageQualityTest, OutputSizeWritesBookletSizesAndSwitchesFittingOff) {
  auto booklet = Make(PdlKind("PS") + OutputSizes("On", "On"));
  Qvpf::CDdmAdpt_OutputPaperSize_PS adapter(booklet.get(), Qvpf::kDdmPickOne, 0);
  ASSERT_EQ(Write(adapter, 262, 5), S_OK);
  EXPECT_EQ(Option(*booklet, "BookletOutputPaperSize"), "Legal");
  EXPECT_EQ(Option(*booklet, "OutputPaperSize"), "SameAsPaperSize");
  EXPECT_EQ(Read(adapter, 262), 5);
  // A code no booklet size carries writes nothing and answers S_OK, whether
  // or not the last size listed has a code.
  ASSERT_EQ(Write(adapter, 262, 13), S_OK);
  EXPECT_EQ(Option(*booklet, "BookletOutputPaperSize"), "Legal");
  ASSERT_EQ(Write(adapter, 262, 267), S_OK);
  EXPECT_EQ(Option(*booklet, "BookletFitToNewPage"), "Off");
  EXPECT_EQ(Option(*booklet, "FitToNewPage"), "On");  // left alone
  ASSERT_EQ(Write(adapter, 262, 267), S_OK);
  EXPECT_EQ(Option(*booklet, "FitToNewPage"), "Off");
  EXPECT_EQ(Read(adapter, 262), 267);

  auto last = Make(PdlKind("PS") + Feature("BookletFitToNewPage", {"On"}) +
                   Feature("BookletOutputPaperSize", {"A4=9", "Tabloid"}));
  Qvpf::CDdmAdpt_OutputPaperSize_PS lastAdapter(last.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_EQ(Write(lastAdapter, 262, 5), S_OK);
  EXPECT_EQ(Option(*last, "BookletOutputPaperSize"), "A4");

  // Booklet fitting, on by default, applies only while a booklet is printed:
  // with the booklet layout off the booklet size is neither read nor
  // written, and 267 switches the plain fitting off. (The plain sizes
  // themselves are written on the sample printer.)
  for (const char* layout : {"Off", "On"}) {
    SCOPED_TRACE(layout);
    const bool on = std::string(layout) == "On";
    auto sample = Make(PdlKind("PS") + OutputSizes("On", "On") + Feature("BookletLayout", {layout}));
    ASSERT_EQ(sample->SetOptionString("OutputPaperSize", "A4"), S_OK);
    ASSERT_EQ(sample->SetOptionString("BookletOutputPaperSize", "Legal"), S_OK);
    Qvpf::CDdmAdpt_OutputPaperSize_PS layoutAdapter(sample.get(), Qvpf::kDdmPickOne, 0);
    EXPECT_EQ(Read(layoutAdapter, 262), on ? 5 : 9);
    Write(layoutAdapter, 262, 9);
    EXPECT_EQ(Option(*sample, "BookletOutputPaperSize"), on ? "A4" : "Legal");
    ASSERT_EQ(Write(layoutAdapter, 262, 267), S_OK);
    EXPECT_EQ(Option(*sample, "BookletFitToNewPage"), on ? "Off" : "On");
    EXPECT_EQ(Option(*sample, "FitToNewPage"), on ? "On" : "Off");
    EXPECT_EQ(Option(*sample, "OutputPaperSize"), on ? "A4" : "SameAsPaperSize");
  }

  // Without the booklet switch nothing is written.
  auto bare = Make(PdlKind("PS") + Feature("FitToNewPage", {"Off", "On"}));
  Qvpf::CDdmAdpt_OutputPaperSize_PS bareAdapter(bare.get(), Qvpf::kDdmPickOne, 0);
  EXPECT_LT(Write(bareAdapter, 262, 267), 0);
  EXPECT_EQ(Option(*bare, "FitToNewPage"), "Off");
}

}  // namespace
}  // namespace ddmtest
