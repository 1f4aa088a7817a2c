// The image items: the on/off attributes, gray guarantee, colour balance,
// rendering, transparency and toner items; the screen and colour-processing
// items over their tables; the punch position; the rendering mode and the
// platform's image attributes.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "jobheader/jclitems.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// Builds the attribute line expected from a PCL run, which ends in a bare line feed. An empty
// value gives no line at all, so a table row can say "writes nothing" with "". For example, GGRT
// and ON give @PJL SET JOBATTR="@GGRT=ON" and a newline.
std::string ImageAttr(const std::string& code, const std::string& value) {
  return value.empty() ? "" : "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"\n";
}
// The same for a plain PJL variable, whose value stands without quotes. An empty value again means
// that no line is expected.
std::string ImageSet(const std::string& name, const std::string& value) {
  return value.empty() ? "" : "@PJL SET " + name + "=" + value + "\n";
}
// Joins the lines in the order given. The tests compare whole texts, so the order of the pairs is
// part of what they check, and a pair with an empty value drops out.
std::string ImageAttrs(const std::vector<std::pair<std::string, std::string>>& attrs) {
  std::string text;
  for (const auto& [code, value] : attrs) text += ImageAttr(code, value);
  return text;
}

class ImageItemsTest : public JobHeaderTest {
 protected:
  // Runs one item in the attribute dialect, for PCL unless another language is passed. Tests that
  // call Emit without arguments use the fixture's own defaults instead, for which several items
  // write nothing and DDPM ends its line with CR LF.
  template <typename Item>
  std::string Pcl(Qvpf::PdlKind pdl = Qvpf::kPdlPcl) {
    return Emit<Item>(Qvpf::kJclDialectPjlAttributes, pdl);
  }
  // Every feature of the bit table readable, as in a PCL description.
  void ImageSettings(const std::map<std::string, std::string>& changes) {
    // Assigning the whole map discards what an earlier case left behind, so the changes below
    // always start from the same base.
    manager_.options = {{"ImageAdjustmentMode", "Recommended"},
                        {"OutputColor", "Auto"},
                        {"ImageQuality", "Standard"},
                        {"ImageType", "Standard"},
                        {"Screen", "Auto"},
                        {"GuaranteePrint", "Off"},
                        {"HalftonePrint", "On"},
                        {"ICMIntent", "Saturate"},
                        {"SorvantaPrint", "Off"},
                        {"pfsst_ImagerType", "Pyrn"},
                        {"pfsst_DevicePF", "Generic"}};
    // An empty option removes the feature instead of storing an empty text. Rows use this to make
    // a feature unreadable, so an option that is present but empty has to be set on the map
    // directly.
    for (const auto& [feature, option] : changes) {
      if (option.empty())
        manager_.options.erase(feature);
      else
        manager_.options[feature] = option;
    }
  }
};

TEST_F(ImageItemsTest, OnOffAttributesAndEnabledFeatures) {
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      // option, GGRT/TRAP/DSHP/AOTB, IREC, RET
      {"On", "ON", "ON", "ON"},
      {"Off", "OFF", "OFF", "OFF"},
      {"Auto", "", "OFF", ""}};
  // Auto separates the three groups: IREC turns it into OFF, while the plain attributes and RET
  // write no line for it.
  for (const auto& [option, plain, bitmap, enhancement] : cases) {
    // All six features get the same option in a pass, so the loop checks how values are translated
    // and not which feature feeds which item.
    for (const char* feature :
         {"LineSmoothing", "Trapping", "MTFCorrection", "BarcodeMode", "BitmapSmoothing", "ImageEnhancement"})
      manager_.options[feature] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_GGRT>() + Pcl<Qvpf::CJclItem_TRAP>() + Pcl<Qvpf::CJclItem_DSHP>() +
                  Pcl<Qvpf::CJclItem_AOTB>(),
              ImageAttr("GGRT", plain) + ImageAttr("TRAP", plain) + ImageAttr("DSHP", plain) + ImageAttr("AOTB", plain))
        << option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_IREC>(), ImageAttr("IREC", bitmap)) << option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_ImageEnhancement>(), ImageSet("RET", enhancement)) << option;
  }
  // The options still hold Auto from the last pass, for which IREC has just written OFF in PCL.
  // The empty text here therefore comes from the fixture's default dialect and language.
  EXPECT_EQ(Emit<Qvpf::CJclItem_IREC>() + Emit<Qvpf::CJclItem_GGRT>() + Emit<Qvpf::CJclItem_ImageEnhancement>(), "");
  // A fax job silences IREC as well, although Auto would otherwise give OFF.
  JobType("Fax");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_IREC>() + Pcl<Qvpf::CJclItem_TRAP>(), "");
}

TEST_F(ImageItemsTest, GrayGuaranteeByImager) {
  struct Case {
    std::map<std::string, std::string> options;
    std::string value;
  };
  // OFF and no line are different results. JNVLED with TextOnly writes OFF at HighQuality, and at
  // Standard it follows GuaranteePrint: OFF when that is Off, TEXT when it is On. The Mono imager,
  // an unlisted option such as Always and a missing imager write no line. TARN gets its value
  // without any ImageQuality in the options.
  const std::vector<Case> cases = {
      {{{"pfsst_ImagerType", "TARN"}, {"GrayGuaranteed", "TextGraphic"}}, "TEXTGRAPHICS"},
      {{{"pfsst_ImagerType", "PyrnV2"}, {"GrayGuaranteed", "GraphicOnly"}, {"ImageQuality", "HighQuality"}},
       "GRAPHICS"},
      {{{"pfsst_ImagerType", "JNVLED"}, {"GrayGuaranteed", "TextOnly"}, {"ImageQuality", "HighQuality"}}, "OFF"},
      {{{"pfsst_ImagerType", "JNVLED"},
        {"GrayGuaranteed", "TextOnly"},
        {"ImageQuality", "Standard"},
        {"GuaranteePrint", "Off"}},
       "OFF"},
      {{{"pfsst_ImagerType", "JNVLED"},
        {"GrayGuaranteed", "TextOnly"},
        {"ImageQuality", "Standard"},
        {"GuaranteePrint", "On"}},
       "TEXT"},
      {{{"pfsst_ImagerType", "Pyrn"}, {"GrayGuaranteed", "TextOnly"}, {"OutputColor", "Gray"}}, "OFF"},
      {{{"pfsst_ImagerType", "Mono"}, {"GrayGuaranteed", "TextOnly"}}, ""},
      {{{"pfsst_ImagerType", "Pyrn"}, {"GrayGuaranteed", "Always"}}, ""},
      {{{"GrayGuaranteed", "TextOnly"}}, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The map is replaced and not merged, so a row has to name each feature it relies on; those it
    // leaves out are unreadable.
    manager_.options = cases[i].options;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_GRGU>(), ImageAttr("GRGU", cases[i].value)) << "case " << i;
  }
}

TEST_F(ImageItemsTest, ColorBalanceSteps) {
  // A step is sent as its option plus 3: high black 2 gives 5, middle black -3 gives 0, and the
  // absent low black counts as 0 and gives 3. ColorSwitch is Mono, so the cyan step is ignored and
  // just the three black codes appear.
  manager_.options = {{"AdjustColorBalance", "On"},
                      {"ColorSwitch", "Mono"},
                      {"HighDensity_Black", "2"},
                      {"MiddleDensity_Black", "-3"},
                      {"HighDensity_Cyan", "1"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), ImageAttrs({{"AJKH", "5"}, {"AJKM", "0"}, {"AJKL", "3"}}));
  // 4 lies outside the steps -3 to 3. It belongs to the first code written here, so nothing is
  // written, not even the valid middle and low steps after it.
  manager_.options["HighDensity_Black"] = "4";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), "");
  // Texts that are not numbers in the 32-bit range count as unread.
  for (const char* text : {"abc", "4294967299", "-4294967295", "2x", " 1", ""}) {
    // An unread step counts as 0 and gives 3, unlike the out-of-range 4 above, which stops the
    // output. The two long numbers catch a conversion that cuts to 32 bits: 4294967299 would
    // become 3 and give 6, and -4294967295 would become 1 and give 4.
    manager_.options["HighDensity_Black"] = text;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), ImageAttrs({{"AJKH", "3"}, {"AJKM", "0"}, {"AJKL", "3"}})) << text;
  }
  // The codes go out in the order high, middle, low, and end at the first step out of range. High
  // cyan +3 gives 6 and the absent middle gives 3; low cyan -4 then ends the item, so magenta,
  // yellow and black do not follow.
  manager_.options = {
      {"AdjustColorBalance", "On"}, {"ColorSwitch", "Color"}, {"LowDensity_Cyan", "-4"}, {"HighDensity_Cyan", "+3"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), ImageAttrs({{"AJCH", "6"}, {"AJCM", "3"}}));
  // A fax job in colour does not read the colour steps.
  JobType("Fax");
  manager_.options["HighDensity_Black"] = "-1";
  std::string expected;
  // The options still hold cyan -4 and +3, yet all nine colour codes are expected at the neutral
  // 3. Since the -4 is not read, the output also runs on to black.
  for (const char* code : {"AJCH", "AJCM", "AJCL", "AJMH", "AJMM", "AJML", "AJYH", "AJYM", "AJYL"})
    expected += ImageAttr(code, "3");
  // Black is still read for a fax job: -1 plus 3 gives 2, and the two absent steps give 3.
  expected += ImageAttrs({{"AJKH", "2"}, {"AJKM", "3"}, {"AJKL", "3"}});
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), expected);
  manager_.options["AdjustColorBalance"] = "Off";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), "");
  JobType("Form");
  // The adjustment is switched on again so that the empty result rests on the Form job type and
  // not on the Off set just before.
  manager_.options["AdjustColorBalance"] = "On";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_ColorBalance>(), "");
}

TEST_F(ImageItemsTest, RenderingTransparencyAndTonerSave) {
  // With no output colour set, the mode falls back to GRAYSCALE. That differs from the readable
  // option Color in the last row below, which writes no line.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_RENDERMODE>(), ImageSet("RENDERMODE", "GRAYSCALE"));
  // The columns are OutputColor, TransparentProcessing, TonerSave and the expected RENDERMODE.
  // Auto gives COLOR, whereas Color itself gives nothing.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"Auto", "Standard", "Lightest", "COLOR"},
      {"Gray", "Automatic", "Light", "GRAYSCALE"},
      {"Color", "Off", "x", ""}};
  // Options missing from these two maps, Off for transparency and x for toner, are expected to
  // write no line. A new row with a translated option needs its entry here too.
  const std::map<std::string, std::string> transparency = {{"Standard", "NORMAL"}, {"Automatic", "BOTH"}};
  const std::map<std::string, std::string> toner = {{"Lightest", "MODE3"}, {"Light", "MODE1"}};
  for (const auto& [color, processing, save, mode] : cases) {
    manager_.options = {{"OutputColor", color}, {"TransparentProcessing", processing}, {"TonerSave", save}};
    EXPECT_EQ(Pcl<Qvpf::CJclItem_RENDERMODE>(), ImageSet("RENDERMODE", mode)) << color;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_FSCM>(),
              ImageAttr("FSCM", transparency.count(processing) ? transparency.at(processing) : ""));
    EXPECT_EQ(Pcl<Qvpf::CJclItem_ECONOMODE>(), ImageSet("ECONOMODE", toner.count(save) ? toner.at(save) : ""));
  }
  JobType("Fax");
  // FSCM still goes out for a fax job, and ROP is passed on under its own name.
  manager_.options["TransparentProcessing"] = "ROP";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FSCM>() + Pcl<Qvpf::CJclItem_RENDERMODE>(), ImageAttr("FSCM", "ROP"));
}

TEST_F(ImageItemsTest, ScreensThroughTheImagersTable) {
  // A row holds its differences from the base options of ImageSettings, the page language and the
  // whole expected text.
  struct Case {
    std::map<std::string, std::string> changes;
    Qvpf::PdlKind pdl;
    std::string expected;
  };
  // Text, graphics and image screens, in the order in which the item writes them.
  const auto scr = [](const std::string& t, const std::string& g, const std::string& i) {
    return ImageAttrs({{"TSCR", t}, {"GSCR", g}, {"ISCR", i}});
  };
  // The matching TRC lines, which follow the three screen lines in the one row that expects them.
  const auto trc = [](const std::string& t, const std::string& g, const std::string& i) {
    return ImageAttrs({{"TTRC", t}, {"GTRC", g}, {"ITRC", i}});
  };
  // Pairs of rows show what decides the result. BelmoraZRC with a photo adds the TRC lines when
  // the device is Belmora, but not when it is Generic. ImageType Off writes nothing under
  // Recommended, yet gives 5 for all three under ICMAdjustment. For kPdlKtvn, BarcodeMode On gives
  // 12 even without an imager or device, while without barcode mode nothing is written; PostScript
  // stays empty even with it.
  const std::vector<Case> cases = {
      // The quality forces the guarantee to Off.
      {{{"OutputColor", "Gray"}, {"ImageQuality", "HighQuality"}, {"Screen", "Gradation"}, {"GuaranteePrint", "On"}},
       Qvpf::kPdlPcl,
       scr("6", "6", "6")},
      {{{"OutputColor", "Gray"},
        {"ImageQuality", "HighQuality"},
        {"Screen", "Gradation"},
        {"pfsst_DevicePF", "Belmora"}},
       Qvpf::kPdlPcl,
       scr("6", "6", "6")},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"pfsst_DevicePF", "Belmora"}, {"ImageType", "Photo"}},
       Qvpf::kPdlPcl,
       scr("13", "13", "14") + trc("13", "13", "14")},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"ImageType", "Photo"}}, Qvpf::kPdlPcl, scr("13", "13", "14")},
      {{{"ImageType", "Presentation"}, {"pfsst_ImagerType", "TARN"}}, Qvpf::kPdlPcl, scr("3", "6", "5")},
      {{{"ImageType", "Presentation"}}, Qvpf::kPdlPcl, scr("5", "5", "5")},
      // Eco print turns the automatic screen into the fine one.
      {{{"SorvantaPrint", "On"}}, Qvpf::kPdlPcl, scr("3", "3", "3")},
      {{{"SorvantaPrint", "On"}, {"Screen", "Gradation"}}, Qvpf::kPdlPcl, scr("6", "6", "6")},
      {{{"HalftonePrint", ""}, {"OutputColor", "Gray"}}, Qvpf::kPdlPcl, ""},
      {{{"ImageType", "Off"}}, Qvpf::kPdlPcl, ""},
      {{{"ImageType", "Off"}, {"ImageAdjustmentMode", "ICMAdjustment"}}, Qvpf::kPdlPcl, scr("5", "5", "5")},
      {{{"pfsst_DevicePF", ""}}, Qvpf::kPdlPcl, ""},
      // Unreadable output colour counts as gray.
      {{{"OutputColor", ""}, {"HalftonePrint", "On"}}, Qvpf::kPdlPcl, scr("5", "5", "5")},
      {{{"pfsst_ImagerType", "Mono"}}, Qvpf::kPdlPcl, ""},
      {{{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"Screen", "Gradation"}},
       Qvpf::kPdlPcl,
       scr("1", "1", "1")},
      {{{"pfsst_ImagerType", "Laser"}}, Qvpf::kPdlPcl, ""},
      // QDN: "General" of the graphics mode, or the expert's adjustments.
      {{{"GraphicsMode", "General"}}, Qvpf::kPdlQdn, scr("5", "5", "5")},
      {{{"GraphicsMode", "Expert"}}, Qvpf::kPdlQdn, ""},
      {{{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"}, {"ImageType", "Off"}},
       Qvpf::kPdlQdn,
       scr("5", "5", "5")},
      {{}, Qvpf::kPdlKtvn, ""},
      {{{"BarcodeMode", "On"}, {"pfsst_ImagerType", ""}, {"pfsst_DevicePF", ""}},
       Qvpf::kPdlKtvn,
       scr("12", "12", "12")},
      {{{"BarcodeMode", "On"}}, Qvpf::kPdlPostScript, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The base is rebuilt for each row, so rows can be added or moved without affecting one
    // another.
    ImageSettings(cases[i].changes);
    EXPECT_EQ(Pcl<Qvpf::CJclItem_SCR>(cases[i].pdl), cases[i].expected) << "case " << i;
  }
  // The base options are restored so that BarcodeMode from the last row does not reach the fax
  // check. The job type is set after the loop because it would stay in force for all later rows.
  ImageSettings({});
  JobType("Fax");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SCR>(), "");
}

TEST_F(ImageItemsTest, ScreenFeaturesTakeTheirDefaultOption) {
  // Both features are unreadable and have no default yet, so the item has no table key and writes
  // nothing.
  ImageSettings({{"ImageType", ""}, {"Screen", ""}});
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SCR>(), "");
  manager_.featureLists[{"ImageType", "DefaultOption"}] = {"Standard"};
  // Fineness leads to screen 3, whereas the base option Auto leads to 5 in the table above. The 3
  // expected below therefore shows that the default list was really used.
  manager_.featureLists[{"Screen", "DefaultOption"}] = {"Fineness"};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_SCR>(), ImageAttrs({{"TSCR", "3"}, {"GSCR", "3"}, {"ISCR", "3"}}));
}

TEST_F(ImageItemsTest, ColourProcessingThroughTheImagersTable) {
  struct Case {
    std::map<std::string, std::string> changes;
    std::string expected;
  };
  // The base row gives 24 for text and graphics and 25 for images, in the CPR and the UCR codes
  // alike. The TARN and barcode rows have no UCR lines. Unlike the screens, colour processing does
  // not need pfsst_DevicePF, as the Web row shows, and an unreadable output colour writes nothing
  // instead of counting as gray. Barcode mode gives 14 with the base colour Auto, but nothing with
  // Gray.
  const std::vector<Case> cases = {
      {{},
       ImageAttrs({{"TCPR", "24"}, {"GCPR", "24"}, {"ICPR", "25"}, {"TUCR", "24"}, {"GUCR", "24"}, {"IUCR", "25"}})},
      {{{"GuaranteePrint", "On"}, {"pfsst_ImagerType", "TARN"}},
       ImageAttrs({{"TCPR", "3"}, {"GCPR", "3"}, {"ICPR", "4"}})},
      {{{"pfsst_DevicePF", ""}, {"ImageType", "Web"}},
       ImageAttrs({{"TCPR", "23"}, {"GCPR", "23"}, {"ICPR", "23"}, {"TUCR", "23"}, {"GUCR", "23"}, {"IUCR", "23"}})},
      {{{"OutputColor", ""}}, ""},
      {{{"pfsst_ImagerType", "Mono"}}, ""},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"OutputColor", "Gray"}},
       ImageAttrs({{"TCPR", "33"}, {"GCPR", "33"}, {"ICPR", "34"}, {"TUCR", "33"}, {"GUCR", "33"}, {"IUCR", "34"}})},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"ImageAdjustmentMode", "ICMAdjustment"}, {"ICMIntent", "AbsColorIMetric"}},
       ""},
      {{{"BarcodeMode", "On"}}, ImageAttrs({{"TCPR", "14"}, {"GCPR", "14"}, {"ICPR", "14"}})},
      {{{"BarcodeMode", "On"}, {"OutputColor", "Gray"}}, ""},
      {{{"BarcodeMode", "On"}, {"OutputColor", ""}}, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    ImageSettings(cases[i].changes);
    EXPECT_EQ(Pcl<Qvpf::CJclItem_CPR>(), cases[i].expected) << "case " << i;
  }
}

TEST_F(ImageItemsTest, PunchPosition) {
  using Options = std::map<std::string, std::string>;
  // Without mixed sizes the letter after "P_" in 2Staple names the edge: P_R_L_B gives RIGHT, and
  // the unknown P_X gives no line. The same P_R_L_B gives LEFT when mixed sizes are on and the
  // size is B4. PunchHoleInMenu at None writes NONE, which is not the same as the feature being
  // absent, where no line is written even though 2Staple is readable.
  const std::vector<std::pair<Options, std::string>> cases = {
      {{{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}, {"MixPageSize_RM", "B4"}, {"2Staple", "P_R_L_B"}},
       "LEFT"},
      {{{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "None"}}, "NONE"},
      {{{"EnableMixSizePrint", "True"},
        {"PunchHoleInMenu", "2Hole"},
        {"MixPageSize_RM", "A4"},
        {"pfsst_MixSizeSettingPattern", "Second"},
        {"FitToOrientation", "On"}},
       "TOP"},
      {{{"EnableMixSizePrint", "True"},
        {"PunchHoleInMenu", "2Hole"},
        {"MixPageSize_RM", "A4"},
        {"Orientation", "Landscape"}},
       "BOTTOM"},
      {{{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}, {"MixPageSize_RM", "A4"}, {"2Staple", "P_T_L_R"}},
       "TOP"},
      {{{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_B_L_L"}}, "BOTTOM"},
      {{{"EnableMixSizePrint", "False"}, {"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_R_L_B"}}, "RIGHT"},
      {{{"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_X"}}, ""},
      {{{"PunchHoleInMenu", "None"}}, "NONE"},
      {{{"2Staple", "P_L_L_T"}}, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    manager_.options = cases[i].first;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_PUNCH>(), ImageSet("PUNCH", cases[i].second)) << "case " << i;
  }
  EXPECT_EQ(Emit<Qvpf::CJclItem_PUNCH>(), "");
}

TEST_F(ImageItemsTest, RenderingModeByImagerAndCriteria) {
  struct Case {
    std::map<std::string, std::string> options;
    std::string expected;
  };
  // The beginning shared by the rows with 600 and 8 bits. IMAGEADAPT, DRDM and DDQM follow it in
  // that order where a row has them, and the order matters because the whole text is compared.
  const std::string raster8 = ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "8");
  // BarcodeMode On settles the mode without any quality option. IMAGEADAPT appears in the rows
  // with barcode mode or the Generic device; for PyrnV2 on that device with the guarantee on it is
  // OFF and not missing. DDQM goes out for TARN and PyrnV2: HalfSpeed gives HIGHQUALITY, Standard
  // gives STANDARD. JNVLED at HighQuality is the row that drops the resolution to 300.
  const std::vector<Case> cases = {
      {{{"pfsst_ImagerType", "Pyrn"}, {"BarcodeMode", "On"}},
       ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "1") + ImageSet("IMAGEADAPT", "ON") +
           ImageAttr("DRDM", "RASTER")},
      {{{"pfsst_ImagerType", "TARN"}, {"BarcodeMode", "On"}},
       ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "1") + ImageSet("IMAGEADAPT", "ON") +
           ImageAttr("DRDM", "RASTER") + ImageAttr("DDQM", "STANDARD")},
      {{{"pfsst_ImagerType", "Pyrn"},
        {"ImageQuality", "Standard"},
        {"OutputColor", "Auto"},
        {"HalftonePrint", "On"},
        {"GuaranteePrint", "Off"},
        {"BitmapTextSmoothing", "On"}},
       raster8 + ImageAttr("DRDM", "RASTER")},
      {{{"pfsst_ImagerType", "Pyrn"},
        {"ImageQuality", "Standard"},
        {"OutputColor", "Auto"},
        {"HalftonePrint", "On"},
        {"GuaranteePrint", "Off"},
        {"pfsst_DevicePF", "Generic"}},
       raster8 + ImageSet("IMAGEADAPT", "ON") + ImageAttr("DRDM", "RASTER")},
      {{{"pfsst_ImagerType", "JNVLED"},
        {"ImageQuality", "HighQuality"},
        {"pfsst_DevicePF", "Generic"},
        {"HalftonePrint", "Off"},
        {"GuaranteePrint", "On"}},
       ImageSet("RESOLUTION", "300") + ImageSet("BITSPERPIXEL", "8") + ImageSet("IMAGEADAPT", "ON") +
           ImageAttr("DRDM", "JNVQUALITY")},
      {{{"pfsst_ImagerType", "TARN"},
        {"ImageQuality", "Standard"},
        {"HalftonePrint", "Off"},
        {"GuaranteePrint", "Off"},
        {"pfsst_DevicePF", "Generic"}},
       ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "1") + ImageSet("IMAGEADAPT", "ON") +
           ImageAttr("DRDM", "RASTER") + ImageAttr("DDQM", "STANDARD")},
      {{{"pfsst_ImagerType", "PyrnV2"},
        {"ImageQuality", "Standard"},
        {"HalftonePrint", "Off"},
        {"GuaranteePrint", "On"},
        {"pfsst_DevicePF", "Generic"}},
       ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "1") + ImageSet("IMAGEADAPT", "OFF") +
           ImageAttr("DRDM", "RASTER") + ImageAttr("DDQM", "STANDARD")},
      {{{"pfsst_ImagerType", "PyrnV2"},
        {"ImageQuality", "Standard"},
        {"HalftonePrint", "Off"},
        {"GuaranteePrint", "Off"}},
       raster8 + ImageAttr("DRDM", "RASTER") + ImageAttr("DDQM", "STANDARD")},
      {{{"pfsst_ImagerType", "TARN"}, {"ImageQuality", "HalfSpeed"}, {"HalftonePrint", "On"}, {"GuaranteePrint", "On"}},
       raster8 + ImageAttr("DRDM", "RASTER") + ImageAttr("DDQM", "HIGHQUALITY")},
      {{{"pfsst_ImagerType", "Mono"},
        {"ImageQuality", "HighResolution"},
        {"HalftonePrint", "On"},
        {"GuaranteePrint", "Off"}},
       ImageSet("RESOLUTION", "1200") + ImageSet("BITSPERPIXEL", "1") + ImageAttr("DRDM", "RASTER")},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"ImageQuality", "HighQuality"}, {"OutputColor", "Gray"}}, ""},
      {{{"pfsst_ImagerType", "BelmoraZRC"},
        {"ImageQuality", "Standard"},
        {"HalftonePrint", "On"},
        {"GuaranteePrint", "Off"},
        {"BitmapTextSmoothing", "Off"}},
       raster8 + ImageAttr("DRDM", "ZRC")},
      {{{"pfsst_ImagerType", "BelmoraZRC"},
        {"ImageQuality", "Standard"},
        {"HalftonePrint", "On"},
        {"GuaranteePrint", "On"},
        {"BitmapTextSmoothing", "On"}},
       ImageSet("RESOLUTION", "600") + ImageSet("BITSPERPIXEL", "1") + ImageAttr("DRDM", "RASTER")},
      // Criteria without a defined value match no row.
      {{{"pfsst_ImagerType", "Pyrn"}, {"ImageQuality", "Standard"}, {"HalftonePrint", "On"}}, ""},
      {{{"pfsst_ImagerType", "Mono"}, {"ImageQuality", "HighResolution"}, {"HalftonePrint", "On"}}, ""},
      {{{"pfsst_ImagerType", "Pyrn"}, {"ImageQuality", "Draft"}, {"GuaranteePrint", "On"}}, ""},
      {{{"pfsst_ImagerType", "Pyrn"}, {"ImageQuality", "Standard"}, {"OutputColor", "Color"}, {"GuaranteePrint", "On"}},
       ""},
      {{{"pfsst_ImagerType", "BelmoraZRC"}, {"ImageQuality", "Standard"}, {"BitmapTextSmoothing", "Auto"}}, ""},
      {{{"ImageQuality", "Standard"}, {"GuaranteePrint", "On"}}, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The map is replaced for each row. This matters for the last rows, which expect no output
    // because a criterion is missing or has an unknown option.
    manager_.options = cases[i].options;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_DRDM>(), cases[i].expected) << "case " << i;
  }
  // These are the options of the first row, which gave four lines in PCL, so the empty text comes
  // from the fixture's default dialect and language.
  manager_.options = {{"pfsst_ImagerType", "Pyrn"}, {"BarcodeMode", "On"}};
  EXPECT_EQ(Emit<Qvpf::CJclItem_DRDM>(), "");
}

TEST_F(ImageItemsTest, GradationMonochromeComplementarySharpnessLetterheadAndEco) {
  // GuaranteePrint On overrides the correction: OFF is written although GradationCorrection is On,
  // and even though no imager is set.
  manager_.options = {{"GuaranteePrint", "On"}, {"GradationCorrection", "On"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_GREN>(), ImageAttr("GREN", "OFF"));
  // HighResolution overrides the correction in the same way.
  manager_.options = {{"ImageQuality", "HighResolution"}, {"GradationCorrection", "On"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_GREN>(), ImageAttr("GREN", "OFF"));
  // With neither override present the imager counts: PyrnV2 passes On through and turns Auto into
  // OFF, while TARN with Auto writes no line at all.
  manager_.options = {{"pfsst_ImagerType", "PyrnV2"}, {"GradationCorrection", "On"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_GREN>(), ImageAttr("GREN", "ON"));
  manager_.options["GradationCorrection"] = "Auto";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_GREN>(), ImageAttr("GREN", "OFF"));
  manager_.options["pfsst_ImagerType"] = "TARN";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_GREN>(), "");

  manager_.options = {{"MonochromeDocumentFaster", "True"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BSPM>(), ImageAttr("BSPM", "ON"));
  manager_.options["MonochromeDocumentFaster"] = "False";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BSPM>(Qvpf::kPdlKtvn), ImageAttr("BSPM", "OFF"));
  // Each of these options alone is enough to suppress BSPM. They are added to options that have
  // just produced OFF, so the empty text can be put down to the added one.
  for (const auto& [feature, option] : std::vector<std::pair<std::string, std::string>>{
           {"OutputColor", "Gray"}, {"pfsst_ImagerType", "Mono"}, {"pfsst_DevicePF", "Generic"}}) {
    // The copy is put back after the check, which also removes a feature the row had added;
    // otherwise the next row would test two reasons at once.
    auto saved = manager_.options;
    manager_.options[feature] = option;
    EXPECT_EQ(Pcl<Qvpf::CJclItem_BSPM>(), "") << feature;
    manager_.options = saved;
  }
  // The options are back to those that gave OFF for kPdlKtvn, so here the language is the reason
  // for the silence.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_BSPM>(Qvpf::kPdlQdn), "");

  // FCMS has no feature of its own; it is switched on by one particular option of
  // ImageAdjustmentMode.
  manager_.options = {{"ImageAdjustmentMode", "ComplementaryColorConversion"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FCMS>(Qvpf::kPdlQdn), ImageAttr("FCMS", "ON"));
  manager_.options["pfsst_DevicePF"] = "Generic";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_FCMS>(), "");

  // Mid becomes 2 and is repeated for text, graphics and images. The Belmora device is needed
  // here, since both items fall silent once it is changed to Generic below.
  manager_.options = {{"SharpnessAdjustment", "Mid"}, {"LetterheadDuplex", "Enable"}, {"pfsst_DevicePF", "Belmora"}};
  EXPECT_EQ(Pcl<Qvpf::CJclItem_DFT>(), ImageAttrs({{"TDFT", "2"}, {"GDFT", "2"}, {"IDFT", "2"}}));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_DDPM>(), ImageAttr("DDPM", "ON"));
  // DDPM is also written under the fixture's defaults, and there the line ends in CR LF where the
  // PCL form ends in LF.
  EXPECT_EQ(Emit<Qvpf::CJclItem_DDPM>(), "@PJL SET JOBATTR=\"@DDPM=ON\"\r\n");
  EXPECT_EQ(Pcl<Qvpf::CJclItem_DDPM>(Qvpf::kPdlQdn) + Pcl<Qvpf::CJclItem_DFT>(Qvpf::kPdlQdn), "");
  // Changing the device alone silences both items, including the default form of DDPM that was
  // written a moment ago.
  manager_.options["pfsst_DevicePF"] = "Generic";
  EXPECT_EQ(Pcl<Qvpf::CJclItem_DFT>() + Pcl<Qvpf::CJclItem_DDPM>() + Emit<Qvpf::CJclItem_DDPM>(), "");

  manager_.options = {{"SorvantaPrint", "On"}};
  // EMOD works the other way round from DFT and DDPM: it is written for kPdlQdn and left out for
  // PCL.
  EXPECT_EQ(Pcl<Qvpf::CJclItem_EMOD>(Qvpf::kPdlQdn), ImageAttr("EMOD", "ON"));
  EXPECT_EQ(Pcl<Qvpf::CJclItem_EMOD>(), "");
}

}  // namespace
}  // namespace jobheadertest
