// The graphics and colour tabs' own controls: the print-position summary
// and its units, the companion items of the zoom slider and the shared
// toner-save title, the colour-correction lists hidden in the general
// graphics mode, and the image-type preview's key and picture by model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/constraint/cstrecords.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/graphics/bitmapctrl_imagetypepreview.h"
#include "ui/tabs/graphics/checkbox_tonersave.h"
#include "ui/tabs/graphics/combobox_tonersave.h"
#include "ui/tabs/graphics/editbox_imageshiftsummary.h"
#include "ui/tabs/graphics/listbox_graphicsmode.h"
#include "ui/tabs/graphics/sliderctrl_appzoomvalue.h"

namespace {

// Two halves joined by feature name. The features hold the settings the tests write, and
// *DefaultOption gives the state a test starts from: SpecifyPrintPosition at "Off" is why the
// summaries begin "Print Position: Off". The tabs tie a control name to a feature and to the item
// number in *Resource, which must match an id prepared in SetUp. TonerSave serves two controls, so
// one constraint on it reaches both.
const char kGraphicsLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: Units
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Millimeter
  *Option: Millimeter
  *Option: Inches
}
*Feature: SpecifyPrintPosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  {
    *Name: "Off"
  }
  *Option: On
  {
    *Name: "Specified"
  }
}
*Feature: PrintPositionTitle
{
  *Name: "Print Position"
  *OEMDataType: NODATA
}
*Feature: AdjustPrintPosition
{
  *Name: "Shift"
  *OEMDataType: NODATA
}
*Feature: PrintPosition
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: NotAdjust
  *Option: NotAdjust
  *Option: Adjust
}
*Feature: LeftRightShift
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -500
  *MaxValue: 500
  *DefaultOption: 0
}
*Feature: UpDownShift
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -500
  *MaxValue: 500
  *DefaultOption: 0
}
*Feature: AppZoomValue
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: 25
  *MaxValue: 400
  *DefaultOption: 100
}
*Feature: TonerSave
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: TonerSaveTitle
{
  *Name: "Toner Save"
  *OEMDataType: NODATA
}
*Feature: GraphicsMode
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: General
  *Option: General
  *Option: Expert
}
*Feature: RGBColorCorrection
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Perceptual
  *Option: Perceptual
  *Option: Saturation
  *Option: RelativeColorimetric
  *Option: AbsoluteColorimetric
}
*Feature: OutputColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  *Option: Gray
}
*Feature: ImageQuality
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Standard
  *Option: Standard
  *Option: HighSpeed
  *Option: HighResolution
  *Option: HighQuality
}
*Feature: ImageType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Standard
  *Option: Standard
  *Option: Photo
  *Option: CAD
  *Option: Sketch
}
*Feature: ImageAdjustmentMode
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Recommended
  *Option: Recommended
  *Option: CMSAdjustment
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: PCL
  *Option: QDN
  *Option: XPS
}
*Tab: TAB_T005_Graphics
{
  *EditBox: EDT_T005_ImageShiftSummary
  {
    *Resource: RESDLL.Res.3301
    *Feature: PrintPosition
  }
  *Slider: SLD_T005_AppZoomValue
  {
    *Resource: RESDLL.Res.3302
    *Feature: AppZoomValue
  }
  *CheckBox: CHK_T005_TonerSave
  {
    *Resource: RESDLL.Res.3303
    *Feature: TonerSave
  }
  *ComboBox: CMB_T005_TonerSave
  {
    *Resource: RESDLL.Res.3304
    *Feature: TonerSave
  }
  *StaticText: TXT_T005_TonerSave
  {
    *Resource: RESDLL.Res.3305
    *Feature: TonerSaveTitle
  }
}
*Tab: TAB_T009_Color
{
  *Bitmap: BMP_T009_ImageTypePreview
  {
    *Resource: RESDLL.Res.3201
    *Feature: ImageType
  }
  *ListBox: LST_T009_RGBColorCorrection
  {
    *Resource: RESDLL.Res.3203
    *Feature: RGBColorCorrection
  }
}
)";

class GraphicsTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Load(kGraphicsLayout);
    // The items are prepared before any control is bound to them. The first seven ids are the
    // layout's *Resource numbers; 10533 to 10537 appear in no *Resource and are the companions the
    // slider test watches.
    for (int id : {3301, 3302, 3303, 3304, 3305, 3201, 3203, 10533, 10534, 10535, 10536, 10537}) Item(id);
  }
  // A number is set as one.
  void Set(const std::string& feature, const std::string& option) {
    // "-5" and "500" hold only digits and signs and are set as integers, "Adjust" as an option
    // name. An empty option would count as a number too, and std::stoi throws on it, so callers
    // pass a non-empty one.
    const bool number = option.find_first_not_of("-0123456789") == std::string::npos;
    ASSERT_EQ(number ? facade_.SetOptionInt(feature, std::stoi(option)) : facade_.SetOptionString(feature, option), S_OK)
        << feature << "=" << option;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }
};

TEST_F(GraphicsTest, TheSummaryStatesThePositionAndTheShiftsInTheDefaultUnit) {
  auto summary = Bound<Qvpf::CEditBox_ImageShiftSummary>("EDT_T005_ImageShiftSummary");
  ASSERT_NE(summary, nullptr);
  struct Case {
    const char* position;
    const char* leftRight;
    const char* upDown;
    bool inches;
    const char16_t* text;
  };
  // Shifts are given in tenths of a millimetre: 15 is 1.5mm. NotAdjust drops the second line even
  // with a shift of 15 set, yet the first line keeps its line break. In inches -5 is -1.97
  // hundredths, rounded to -2 and shown as -0.02; -500 is -196.85, rounded to -197 and shown as
  // -1.97.
  const Case cases[] = {
      {"NotAdjust", "15", "0", false, u"Print Position: Off\r\n"},
      {"Adjust", "15", "-5", false, u"Print Position: Off\r\nShift: X:1.5mm, Y:-0.5mm"},
      {"Adjust", "0", "-123", false, u"Print Position: Off\r\nShift: X:0.0mm, Y:-12.3mm"},
      // One inch, and 1 mm (3.94 hundredths rounded to 4).
      {"Adjust", "254", "10", true, u"Print Position: Off\r\nShift: X:1.00\", Y:0.04\""},
      {"Adjust", "-5", "-500", true, u"Print Position: Off\r\nShift: X:-0.02\", Y:-1.97\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Qvpf::WideToUtf8(c.text));
    Set("PrintPosition", c.position);
    Set("LeftRightShift", c.leftRight);
    Set("UpDownShift", c.upDown);
    // The unit comes from the default of Units, not from its current option. The last case leaves
    // Inches in place, which the checks after the loop do not feel: NotAdjust prints no shift and
    // FormatShift is told its unit.
    if (c.inches)
      facade_.attributes[{"Units", "*DefaultOption:"}] = {"Inches"};
    else
      facade_.attributes.erase({"Units", "*DefaultOption:"});
    Refresh(*summary);
    EXPECT_EQ(TextOf(3301), c.text);
  }
  // The position's current option named on the first line.
  Set("SpecifyPrintPosition", "On");
  // The shifts still hold -5 and -500 from the last case, so NotAdjust alone keeps the second line
  // away. The text shows the option's *Name, "Specified", and not "On".
  Set("PrintPosition", "NotAdjust");
  Refresh(*summary);
  EXPECT_EQ(TextOf(3301), u"Print Position: Specified\r\n");
  EXPECT_EQ(summary->GetMenuName(), "");
  // -7 / 10 is 0 in integer arithmetic and loses the sign, so the minus needs care of its own.
  // With inches the number is already in hundredths: 1234 becomes 12.34 without a conversion.
  EXPECT_EQ(summary->FormatShift(-7, false), u"-0.7");
  EXPECT_EQ(summary->FormatShift(1234, true), u"12.34");
  EXPECT_EQ(Qvpf::TenthsMillimetreToHundredthsInch(-254), -100);
  // The largest int: 2147483647 / 2.54 is 845466002.76, rounded up. Multiplying it by 100 in 32
  // bits would overflow on the way.
  EXPECT_EQ(Qvpf::TenthsMillimetreToHundredthsInch(2147483647), 845466003);
}

TEST_F(GraphicsTest, TheSliderAndTheTonerSaveControlsCarryTheirStateToTheirCompanions) {
  handler_.kinds["AppZoomValue"] = Qvpf::kCstHide;
  auto slider = Bound<Qvpf::CSliderCtrl_AppZoomValue>("SLD_T005_AppZoomValue", Qvpf::kTitleSuffixString, 1);
  ASSERT_NE(slider, nullptr);
  Refresh(*slider);
  for (int id = 10533; id <= 10537; ++id) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_FALSE(Visible(3302));
  handler_.kinds["AppZoomValue"] = Qvpf::kCstDimout;
  Refresh(*slider);
  // Going from hidden to dimmed must show the items again as well as disable them; disabling alone
  // would leave them invisible from the first refresh.
  for (int id = 10533; id <= 10537; ++id) EXPECT_TRUE(Visible(id) && !Enabled(id)) << id;

  // The title is bound to "TonerSaveTitle": the check box takes it along,
  // the combo box leaves it alone.
  handler_.kinds["TonerSave"] = Qvpf::kCstDimout;
  // The combo box is refreshed first, while the title is still enabled. Once the check box has
  // dimmed the title, nobody could see that the combo box leaves it alone.
  auto combo = Bound<Qvpf::CComboBox_TonerSave>("CMB_T005_TonerSave");
  ASSERT_NE(combo, nullptr);
  Refresh(*combo);
  EXPECT_TRUE(Enabled(3305));
  auto check = Bound<Qvpf::CCheckBox_TonerSave>("CHK_T005_TonerSave", 0);
  ASSERT_NE(check, nullptr);
  Refresh(*check);
  // TonerSaveTitle has no constraint of its own, so the title can only be disabled by way of the
  // check box.
  EXPECT_FALSE(Enabled(3305));
  EXPECT_FALSE(Enabled(3303));
}

TEST_F(GraphicsTest, TheCorrectionListIsHiddenInTheGeneralModeWhateverTheConstraints) {
  auto list = Bound<Qvpf::CListBox_GraphicsMode>("LST_T009_RGBColorCorrection");
  ASSERT_NE(list, nullptr);
  // The adapter asks a source other than the sheet's handler. No constraint is set for
  // RGBColorCorrection yet, so the hiding below comes from GraphicsMode, which starts at General.
  EXPECT_NE(list->GetDspInfo()->GetConstraintSource(), &handler_);
  Refresh(*list);
  EXPECT_FALSE(Visible(3203));
  Set("GraphicsMode", "Expert");
  Refresh(*list);
  EXPECT_TRUE(Visible(3203) && Enabled(3203));
  // In the expert mode the sheet's constraints decide.
  handler_.kinds["RGBColorCorrection"] = Qvpf::kCstDimout;
  Refresh(*list);
  EXPECT_TRUE(Visible(3203));
  EXPECT_FALSE(Enabled(3203));
}

TEST_F(GraphicsTest, ThePreviewKeyFollowsTheModelsRuleAndItsPicturesTheModelAtCreation) {
  struct Case {
    const char* kind;
    const char* colour;
    const char* mode;
    const char* correction;
    const char* type;
    const char* quality;
    const char* adjustment;
    uint32_t key;
    uint32_t picture;  // by the PostScript model's map
  };
  // The Gray rows give the keys 2 and 3 although their type is Photo, well below the 128 of the
  // plainest colour row. A key and its picture are checked apart, because the picture does not
  // follow the row's own kind.
  const Case cases[] = {
      {"PS", "Gray", "General", "Perceptual", "Photo", "HighResolution", "Recommended", 2, 59030},
      {"PS", "Auto", "Expert", "Saturation", "Standard", "HighQuality", "Recommended", 203, 59049},
      {"PS", "Auto", "General", "Saturation", "CAD", "HighSpeed", "CMSAdjustment", 161, 59041},
      // A type the flags do not know counts as "Standard".
      {"PS", "Auto", "General", "Perceptual", "Sketch", "Standard", "Recommended", 128, 59026},
      {"PCL", "Auto", "General", "Perceptual", "Photo", "HighQuality", "CMSAdjustment", 640, 59053},
      {"QDN", "Auto", "General", "Perceptual", "Photo", "HighResolution", "Recommended", 138, 59033},
      {"QDN", "Gray", "General", "Perceptual", "Photo", "HighQuality", "CMSAdjustment", 3, 59031},
      // Another language has no picture.
      {"XPS", "Auto", "Expert", "Saturation", "Photo", "HighQuality", "Recommended", 0, 0},
  };
  // Made while PDLKind is still PS, its default. That settles the picture map for good, whereas
  // the key follows the PDLKind current at each call, so the PCL and QDN rows look up their own
  // key in the PostScript map.
  auto preview = Bound<Qvpf::CBitmapCtrl_ImageTypePreview>("BMP_T009_ImageTypePreview");
  ASSERT_NE(preview, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.key));
    // All seven settings are written for every row, so nothing carries over from the row before.
    // No refresh follows: the key and the picture have to come from the settings as they stand at
    // the call.
    Set("PDLKind", c.kind);
    Set("OutputColor", c.colour);
    Set("GraphicsMode", c.mode);
    Set("RGBColorCorrection", c.correction);
    Set("ImageType", c.type);
    Set("ImageQuality", c.quality);
    Set("ImageAdjustmentMode", c.adjustment);
    EXPECT_EQ(preview->GetPictureKey(), c.key);
    EXPECT_EQ(preview->GetImageId(), c.picture);
  }
  EXPECT_TRUE(preview->NeedsRedraw(0, false));

  // Made for another model: the colour groups take its pictures, in the
  // other order within a group; monochrome and the expert groups 200 and
  // 216 keep theirs.
  Set("PDLKind", "PCL");
  auto other = Bound<Qvpf::CBitmapCtrl_ImageTypePreview>("BMP_T009_ImageTypePreview");
  ASSERT_NE(other, nullptr);
  // Keys 2 and 203 give the same pictures as in the PostScript rows above, while 128 gives 59063
  // where PostScript has 59026. 131 and 132 share a picture; 5 and 385 have none and give 0.
  const std::pair<uint32_t, uint32_t> pictures[] = {{128, 59063}, {130, 59065}, {131, 59064}, {132, 59064},
                                                    {170, 59071}, {2, 59030},   {203, 59049}, {219, 59052},
                                                    {384, 59054}, {896, 59055}, {5, 0},       {129 + 256, 0}};
  for (const auto& [key, picture] : pictures) EXPECT_EQ(other->PictureOf(key), picture) << key;
  // PDLKind is PCL by now, yet the first preview still answers from its own map: 59027 for 130,
  // where the second gives 59065.
  EXPECT_EQ(preview->PictureOf(130), 59027u);
  EXPECT_EQ(preview->PictureOf(192 | 4), 59040u);
  // 768 is 512 + 256, two bits in one flag. An unknown name gives 0 and so adds nothing to a key,
  // in keeping with the "Sketch" row, whose key stays at 128.
  EXPECT_EQ(other->Flag("ComplementaryColorConversion"), 768u);
  EXPECT_EQ(other->Flag("Unknown"), 0u);
}

TEST_F(GraphicsTest, TheFactoryGivesTheGraphicsNamesTheirClasses) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  // The unique_ptr frees a control at the end of the statement that checks it. The T009 names are
  // made with the T005 tab too, so their class depends on the control name here.
  auto made = [&](const char* name) {
    return std::unique_ptr<Qvpf::CCtrlBase>(creator.CreateControl(name, host_, "TAB_T005_Graphics", nullptr));
  };
  EXPECT_NE(dynamic_cast<Qvpf::CEditBox_ImageShiftSummary*>(made("EDT_T005_ImageShiftSummary").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CSliderCtrl_AppZoomValue*>(made("SLD_T005_AppZoomValue").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CCheckBox_TonerSave*>(made("CHK_T005_TonerSave").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CComboBox_TonerSave*>(made("CMB_T005_TonerSave").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CBitmapCtrl_ImageTypePreview*>(made("BMP_T009_ImageTypePreview").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CListBox_GraphicsMode*>(made("LST_T009_RGBColorCorrection").get()), nullptr);
  auto slider = made("SLD_T005_AppZoomValue");
  // The call passes no title string, so the factory itself supplies the one that the slider test
  // hands to Bound.
  EXPECT_EQ(slider->GetTitleStringId(), Qvpf::kTitleSuffixString);
}

}  // namespace
