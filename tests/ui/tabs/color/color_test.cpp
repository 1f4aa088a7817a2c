// The colour and image-adjustment controls: the colour matrix and the
// palette ranges, the check of a preview picture's resource, the preview's
// recoloured table by element mode and output colour, the density chart,
// the range message's name, the scale pictures' width, the image-type
// icons and the correction combo box in the general graphics mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "platform/internal.h"
#include "tests/support/sample_printer.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/ctrcreator.h"
#include "ui/tabs/color/bitmapctrl_imagesettingspreview.h"
#include "ui/tabs/color/bitmapctrl_indicator.h"
#include "ui/tabs/color/bitmapctrl_lightness.h"
#include "ui/tabs/color/combobox_rgbcolorcorrection.h"
#include "ui/tabs/color/listbox_imagetype.h"
#include "ui/tabs/color/paletteadjust.h"
#include "ui/tabs/color/spineditbox_density.h"

namespace {

using Qvpf::ColourAdjustment;

// RGBQUAD keeps blue first, so the arguments are turned round here. The reserved byte is 0, which
// matters where whole entries are compared with memcmp further down.
RGBQUAD Colour(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

// The colour comes by value because ApplyColourMatrix changes its argument in place; the caller's
// colour stays as it was and can be used again with other values. The range test takes this result
// as the reference for AdjustPaletteRange.
RGBQUAD Adjusted(RGBQUAD colour, int32_t lightness, int32_t contrast, int32_t saturation) {
  Qvpf::ApplyColourMatrix(Qvpf::MakeColourMatrix(ColourAdjustment{lightness, contrast, saturation}), colour);
  return colour;
}

// Within one step of the matrix in real numbers.
void ExpectNear(const RGBQUAD& colour, int r, int g, int b) {
  // The tolerance of 1 leaves room for the rounding of the matrix. With contrast 50, for example,
  // 200 x 1.15 - 38.25 is 191.75, so both 191 and 192 pass.
  EXPECT_NEAR(colour.rgbRed, r, 1);
  EXPECT_NEAR(colour.rgbGreen, g, 1);
  EXPECT_NEAR(colour.rgbBlue, b, 1);
}

// Worked values: lightness 40 adds 20 to each channel, so 0, 100, 200 become 20, 120, 220. For
// saturation -100 the luminance of pure red is about 76, so red falls to (255 + 76) / 2 = 165 and
// the two empty channels rise to 76 / 2 = 38.
TEST(PaletteAdjust, TheMatrixMovesLightnessContrastAndSaturationAndStaysInRange) {
  // Lightness adds half its value; saturation leaves greys alone.
  ExpectNear(Adjusted(Colour(0, 100, 200), 40, 0, 0), 20, 120, 220);
  ExpectNear(Adjusted(Colour(128, 128, 128), 0, 0, 100), 128, 128, 128);
  // Contrast 50: g = 1.15 around 255, offset 255 x -0.15.
  ExpectNear(Adjusted(Colour(200, 200, 200), 0, 50, 0), 191, 191, 191);
  // Saturation -100 halves the distance from the luminance.
  ExpectNear(Adjusted(Colour(255, 0, 0), 0, 0, -100), 165, 38, 38);
  // The largest values: the products pass 32 bits, the results are kept
  // at the ends of the range instead of wrapping.
  const RGBQUAD white = Adjusted(Colour(255, 255, 255), 100, 100, 100);
  // Contrast turns around 255 and saturation does not move a grey, so white reaches about 255 + 50
  // = 305 through the lightness alone and has to be cut to 255.
  EXPECT_EQ(white.rgbRed, 255);
  EXPECT_EQ(white.rgbGreen, 255);
  EXPECT_EQ(white.rgbBlue, 255);
  // Here the three values all push green and blue below zero: less lightness, a negative contrast
  // offset and a greater distance from the luminance. A result that wrapped in a byte would show
  // as a large number instead of 0.
  const RGBQUAD red = Adjusted(Colour(255, 0, 0), -100, 100, 100);
  EXPECT_EQ(red.rgbGreen, 0);
  EXPECT_EQ(red.rgbBlue, 0);
  // Values beyond -100 ... 100 count as the ends.
  const RGBQUAD beyond = Adjusted(Colour(10, 20, 30), 1000, -1000, 500);
  const RGBQUAD ends = Adjusted(Colour(10, 20, 30), 100, -100, 100);
  // The whole entries are compared, the reserved byte included, so the two calls have to agree
  // exactly and not just within the rounding step.
  EXPECT_EQ(std::memcmp(&beyond, &ends, sizeof ends), 0);
}

TEST(PaletteAdjust, RangesAreCutAndMonochromeTurnsEveryChannelGrey) {
  // With 130 entries there is a neighbour on each side of the range 2 to 127. Both ends belong to
  // the range: 2 and 127 change, while 1 and 128 keep their colour.
  std::vector<RGBQUAD> table(130, Colour(200, 100, 50));
  Qvpf::AdjustPaletteRange(table.data(), table.size(), 2, 127, ColourAdjustment{}, true);
  // ((50 + 200) x 85 + 100 x 86) >> 8
  EXPECT_EQ(table[2].rgbRed, 116);
  // The weights add up to 256, so the shift by 8 divides by their sum: 250 x 85 + 100 x 86 =
  // 29850, and 29850 / 256 is 116.6, cut to 116. Each channel gets this same value.
  EXPECT_EQ(table[2].rgbGreen, 116);
  EXPECT_EQ(table[127].rgbBlue, 116);
  EXPECT_EQ(table[1].rgbRed, 200);
  EXPECT_EQ(table[128].rgbGreen, 100);
  // All three 0 and colour output: unchanged.
  std::vector<RGBQUAD> same(table);
  // The range covers the full table, which by now holds grey and coloured entries side by side.
  // With neutral values and no monochrome, neither kind may change by even one step.
  Qvpf::AdjustPaletteRange(same.data(), same.size(), 0, 129, ColourAdjustment{}, false);
  EXPECT_EQ(std::memcmp(same.data(), table.data(), table.size() * sizeof(RGBQUAD)), 0);
  // A range past the table's end stops at it.
  std::vector<RGBQUAD> small(4, Colour(0, 0, 0));
  // The range 2 to 127 is cut to entries 2 and 3 of the four. Lightness 100 adds 50, so black
  // becomes 50 there, while entry 1 before the range stays black.
  Qvpf::AdjustPaletteRange(small.data(), small.size(), 2, 127, ColourAdjustment{100, 0, 0}, false);
  EXPECT_EQ(small[1].rgbRed, 0);
  EXPECT_EQ(small[3].rgbRed, 50);
  // This range starts behind the last entry, so nothing is left of it. If it were moved to the
  // last entry instead, entry 3 would go from 50 to 100.
  Qvpf::AdjustPaletteRange(small.data(), small.size(), 98, 113, ColourAdjustment{100, 0, 0}, false);
  EXPECT_EQ(small[3].rgbRed, 50);
}

// A range is adjusted as each of its entries through the matrix, for the
// ends and the middle of every value and colours over the whole cube.
TEST(PaletteAdjust, ARangeGivesWhatTheMatrixGivesEachEntry) {
  std::vector<RGBQUAD> colours;
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 51)
      for (int b = 0; b < 256; b += 85) colours.push_back(Colour(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
  // The loops give 16 x 6 x 4 = 384 colours, this one among them. Repeating it makes the count
  // 385, which is odd and so does not divide evenly into groups of 2, 4 or 8 entries.
  colours.push_back(Colour(255, 0, 255));
  // Six values for three settings make 216 combinations. Both ends, the neutral 0 and its
  // neighbour 1 are among them.
  const int32_t values[] = {-100, -37, 0, 1, 64, 100};
  for (int32_t lightness : values)
    for (int32_t contrast : values)
      for (int32_t saturation : values) {
        // Each combination starts from a fresh copy; on one shared table the adjustments would add
        // up and no longer match a single pass through the matrix.
        std::vector<RGBQUAD> table(colours);
        // The last index is part of the range, hence size() - 1 and not size().
        Qvpf::AdjustPaletteRange(table.data(), table.size(), 0, table.size() - 1,
                                 ColourAdjustment{lightness, contrast, saturation}, false);
        for (size_t i = 0; i < colours.size(); ++i) {
          const RGBQUAD expected = Adjusted(colours[i], lightness, contrast, saturation);
          // The comparison is exact, so a faster way through a range has to round just as the
          // matrix does. The assertion ends the test at the first difference, as there are 216 x
          // 385 comparisons that could fail.
          ASSERT_EQ(std::memcmp(&table[i], &expected, sizeof expected), 0)
              << lightness << " " << contrast << " " << saturation << " entry " << i;
        }
      }
}

// A packed 8-bit DIB of `width` x `height` with a 256-entry table.
std::vector<BYTE> Dib(LONG width, LONG height, WORD bits = 8, DWORD used = 256, DWORD headerSize = 40) {
  // The zeroed header leaves biCompression at 0, which means uncompressed pixels. A case that
  // needs another compression has to patch the finished bytes.
  BITMAPINFOHEADER header{};
  header.biSize = headerSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biClrUsed = used;
  // A negative height marks a top-down picture. The size needs the number of rows, so -3 counts as
  // 3 here while the header keeps the sign.
  const LONG rows = height < 0 ? -height : height;
  // DIB rows are padded to whole 32-bit units: 3 pixels of 8 bits give (24 + 31) / 32 * 4 = 4
  // bytes, and 5 pixels give 8.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // The pixels start at kPreviewTableBytes whatever the bit count or the number of colours, so the
  // odd formats differ from the good one in their header fields and pixel size. For 3 x 2 at 8
  // bits, 2 x 4 = 8 pixel bytes follow.
  std::vector<BYTE> bytes(Qvpf::kPreviewTableBytes + stride * static_cast<size_t>(rows), 0x11);
  // The full structure is copied even when headerSize says 12; that argument changes just the
  // biSize field, not the layout of the bytes.
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

TEST(PaletteAdjust, APreviewResourceIsCheckedBeforeItsTableIsRead) {
  using Kind = Qvpf::PreviewDibKind;
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    Kind kind;
  };
  // One byte less leaves 7 of the 8 pixel bytes that 3 x 2 needs, the smallest shortage there can
  // be.
  std::vector<BYTE> shortPixels = Dib(3, 2);
  shortPixels.pop_back();
  std::vector<BYTE> shortTable = Dib(3, 2);
  // 500 bytes hold the 40-byte header and (500 - 40) / 4 = 115 table entries, so the resource ends
  // inside the table.
  shortTable.resize(500);
  std::vector<BYTE> compressed = Dib(3, 2);
  // The field starts at byte 16, behind size, width, height, planes and bit count (4 + 4 + 4 + 2 +
  // 2). Setting its lowest byte to 1 makes the value 1.
  compressed[16] = 1;  // biCompression
  // The expected kinds follow a pattern: Other for a format that is not uncompressed 8-bit with a
  // 40-byte header and at most 256 colours, Broken for one that is, but whose sizes are zero or do
  // not fit the bytes. A colour count of 0 stands for the full 256 in a DIB and is accepted.
  const Case cases[] = {
      {"good", Dib(3, 2), Kind::Adjustable},
      {"top-down", Dib(5, -3), Kind::Adjustable},
      {"no count", Dib(3, 2, 8, 0), Kind::Adjustable},
      {"core header", Dib(3, 2, 8, 256, 12), Kind::Other},
      {"more colours", Dib(3, 2, 8, 300), Kind::Other},
      {"16 colours", Dib(3, 2, 4, 16), Kind::Other},
      {"24 bits", Dib(3, 2, 24, 0), Kind::Other},
      {"compressed", compressed, Kind::Other},
      {"short table", shortTable, Kind::Broken},
      {"short pixels", shortPixels, Kind::Broken},
      {"no width", Dib(0, 2), Kind::Broken},
      {"no rows", Dib(3, 0), Kind::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Qvpf::PreviewDib dib;
    EXPECT_EQ(Qvpf::ReadPreviewDib(c.bytes.data(), c.bytes.size(), dib), c.kind);
    if (c.kind == Kind::Adjustable) {
      // The result points into the given bytes instead of copying them, so the resource has to
      // outlive the PreviewDib.
      EXPECT_EQ(dib.bits, c.bytes.data() + Qvpf::kPreviewTableBytes);
      EXPECT_EQ(dib.bitsSize, c.bytes.size() - Qvpf::kPreviewTableBytes);
    }
  }
  // A header that claims far more rows than the resource holds: the size
  // is compared without overflow.
  std::vector<BYTE> huge = Dib(3, 2);
  const LONG big = 0x7FFFFFFF;
  // Width and height lie at offsets 4 and 8 of the header. The product of the two is near 2 to the
  // power of 62, and a size worked out in 32 bits would wrap and could seem to fit.
  std::memcpy(huge.data() + 4, &big, sizeof big);
  std::memcpy(huge.data() + 8, &big, sizeof big);
  Qvpf::PreviewDib dib;
  EXPECT_EQ(Qvpf::ReadPreviewDib(huge.data(), huge.size(), dib), Kind::Broken);
  // 20 bytes are less than one header, so the fields cannot all be read. The answer is then Other,
  // not Broken, although the same bytes in full length are Broken.
  EXPECT_EQ(Qvpf::ReadPreviewDib(huge.data(), 20, dib), Kind::Other);
}

// The raw string needs its own delimiter because the name of LowDensity_Magenta ends in a bracket
// and a quotation mark, which would close a plain one. CELLS is a placeholder that ColorLayout
// fills. The defaults matter to the tests: LowDensity_Yellow starts at 1, for example, and the
// graphics mode at General.
const char kColorLayout[] = R"KWL(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: QVC4510R.DLL
  }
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
}
*Feature: TargetColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Cyan
  *Option: Cyan
  *Option: Magenta
  *Option: Yellow
  *Option: Black
  *Option: Green
}
*Feature: AdjustColorBalance
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: LowDensity_Magenta
{
  *Name: "&Low Density
(-3 to +3)"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -3
  *MaxValue: 3
  *DefaultOption: 0
}
*Feature: MiddleDensity_Magenta
{
  *Name: "  Middle %s Density"
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -3
  *MaxValue: 3
  *DefaultOption: 0
}
*Feature: HighDensity_Magenta
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -3
  *MaxValue: 3
  *DefaultOption: 0
}
*Feature: LowDensity_Yellow
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -3
  *MaxValue: 3
  *DefaultOption: 1
}
*Feature: ElementSettingsMode
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: All
  *Option: All
  *Option: Each
}
*Feature: OutputColor
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Auto
  *Option: Auto
  *Option: Gray
}
*Feature: LightnessAll
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -100
  *MaxValue: 100
  *DefaultOption: 0
}
*Feature: LightnessText
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -100
  *MaxValue: 100
  *DefaultOption: 0
}
*Feature: SaturationText
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *InputType: Integer
  *MinValue: -100
  *MaxValue: 100
  *DefaultOption: 0
}
*Feature: Preview
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Model
  *Option: Model
  {
    *Bitmap: RESDLL.Res.20501
  }
  *Option: Plain
  {
    *Bitmap: RESDLL.Res.3190
  }
}
*Feature: ImageType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Standard
  *Option: Standard
  {
    *Name: "Standard"
    *Icon: RESDLL.Res.20503
  }
  *Option: Photo
  {
    *Name: "Photo"
  }
  *Option: Odd
  {
    *Icon: RESDLL.Res.x12
  }
}
*Dialog: DLG_D023_ColorBalance
{
  *Bitmap: BMP_D023_INDICATOR
  {
    *Resource: RESDLL.Res.2300
    *Feature: TargetColor
  }
  *SpinEditBox: SPN_D023_LowDensity
  {
    *Resource: RESDLL.Res.2330
    *SubResource: RESDLL.Res.2331
    *Feature: LowDensity_Magenta
  }
  *SpinEditBox: SPN_D023_MiddleDensity
  {
    *Resource: RESDLL.Res.2332
    *SubResource: RESDLL.Res.2333
    *Feature: MiddleDensity_Magenta
  }
CELLS}
*Dialog: DLG_D022_ColorCorrection
{
  *ComboBox: CMB_D022_RGBColorCorrection
  {
    *Resource: RESDLL.Res.2201
    *Title: RESDLL.Res.2202
    *Feature: RGBColorCorrection
  }
}
*Dialog: DLG_D049_ImageSettings
{
  *Bitmap: BMP_D049_ImageSettingsPreview
  {
    *Resource: RESDLL.Res.4901
    *Feature: Preview
  }
  *Bitmap: BMP_D049_Lightness
  {
    *Resource: RESDLL.Res.4902
    *Feature: Preview
  }
}
*Tab: TAB_T017_Image
{
  *ListBox: LST_T017_ImageType
  {
    *Resource: RESDLL.Res.1701
    *Feature: ImageType
  }
}
)KWL";

// The 21 cells of the indicator, items 2301 to 2321, ten pixels apart.
std::string ColorLayout() {
  std::string cells;
  const char* rows[] = {"Low", "Mid", "High"};
  const char* columns[] = {"M3", "M2", "M1", "Standard", "P1", "P2", "P3"};
  // The loops run row by row, so an item's number is 2301 + 7 x row + column: row 1, column 3 is
  // 2311. The chart test lays out its windows in the same order, and the two have to agree.
  int id = 2301;
  for (const char* row : rows)
    for (const char* column : columns)
      cells += std::string("  *Bitmap: BMP_D023_") + row + "_" + column + "\n  {\n    *Resource: RESDLL.Res." +
               std::to_string(id++) + "\n    *Feature: TargetColor\n  }\n";
  std::string layout = kColorLayout;
  // The placeholder has to be in the layout: replace throws out_of_range when find gives npos. The
  // 5 is the length of the word CELLS.
  layout.replace(layout.find("CELLS"), 5, cells);
  return layout;
}

// Loads the sample model's resource DLL and the layout above, on top of the shared controls
// fixture. The tests change options through Set and let a control take them up through Refresh.
class ColorTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    const std::string file = (prntest::SampleModelFolder() / "QVC4510R.DLL").string();
    // As a data file the DLL gives its resources without any of its code being run or its imports
    // being resolved.
    module_ = LoadLibraryExW(qvplat::WindowsPath(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
    facade_.pictures = module_;
    Load(ColorLayout());
    // These are the items that several settings dialogs need from the start. The indicator, its
    // cells, the density boxes and the list are made by the tests that use them.
    for (int id : {2201, 2202, 4901, 4902}) Item(id);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, so the module may still be null
    // here.
    if (module_ != nullptr) FreeLibrary(module_);
    ControlsTest::TearDown();
  }
  // A number is set as one.
  void Set(const std::string& feature, const std::string& option) {
    // Digits and minus signs alone make a number: "-3" goes through SetOptionInt, "On" through
    // SetOptionString. The text must not be empty, since it would count as a number and std::stoi
    // would throw.
    const bool number = option.find_first_not_of("-0123456789") == std::string::npos;
    ASSERT_EQ(number ? facade_.SetOptionInt(feature, std::stoi(option)) : facade_.SetOptionString(feature, option), S_OK)
        << feature << "=" << option;
  }
  void Refresh(Qvpf::CCtrlBase& control) {
    Qvpf::CMsgInfo message = Message();
    control.OnRefresh(message);
  }

  HMODULE module_ = nullptr;
};

TEST_F(ColorTest, TheChartColoursEachRowUpToItsLevelWhileTheBalanceIsAdjusted) {
  // The indicator 70 x 30 at (10, 200); its cells 10 x 10 inside it.
  CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 200, 70, 30, host_,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(2300)), nullptr, nullptr);
  // i % 7 is the column and i / 7 the row. Cell i = 10 is item 2311 at (40, 210), the middle cell
  // of the middle row.
  for (int i = 0; i < 21; ++i)
    CreateWindowExW(0, u"Static", u"", WS_CHILD, 10 + (i % 7) * 10, 200 + (i / 7) * 10, 10, 10, host_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(2301 + i)), nullptr, nullptr);
  auto indicator = Bound<Qvpf::CBitmapCtrl_Indicator>("BMP_D023_INDICATOR");
  ASSERT_NE(indicator, nullptr);
  Qvpf::CMsgInfo activate = Message();
  // The windows have to exist before this call. Afterwards the cells are measured from the
  // indicator's own corner: 40 - 10 = 30 for column 3, and 220 - 200 = 20 for row 2.
  indicator->OnPageActivate(activate);
  EXPECT_EQ(indicator->GetCell(1, 3).left, 30);
  EXPECT_EQ(indicator->GetCell(2, 0).top, 20);
  // The sample is taken at the middle of a cell, clear of the border around it. The values
  // compared are COLORREFs, with blue in the highest byte and red in the lowest.
  auto pixel = [&](int row, int column) {
    return GetPixel(indicator->GetMemoryDc(), column * 10 + 5, row * 10 + 5);
  };
  // Not adjusted: white whatever the levels.
  Set("TargetColor", "Magenta");
  Set("LowDensity_Magenta", "3");
  Refresh(*indicator);
  EXPECT_EQ(pixel(0, 6), 0xFFFFFFu);

  Set("AdjustColorBalance", "On");
  Set("MiddleDensity_Magenta", "-3");
  Refresh(*indicator);
  // A level v colours the columns 0 to v + 3. The low density is still 3 from before the
  // adjustment was switched on, so its row is filled up to column 6; the middle one at -3 fills
  // column 0 alone.
  for (int column = 0; column < 7; ++column) EXPECT_EQ(pixel(0, column), 0xF9A4F9u) << column;
  EXPECT_EQ(pixel(1, 0), 0xFF00FFu);
  EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
  // The high density was not set and has its default 0, so the colour reaches column 3, the
  // standard cell, and stops before column 4.
  EXPECT_EQ(pixel(2, 3), 0xCD1ECDu);
  EXPECT_EQ(pixel(2, 4), 0xFFFFFFu);
  // Each cell has a black border.
  EXPECT_EQ(GetPixel(indicator->GetMemoryDc(), 0, 5), 0u);
  // Another target colour is yellow's.
  Set("TargetColor", "Green");
  // No refresh comes between, so both this and the cell colours below follow the options as they
  // stand now.
  EXPECT_EQ(indicator->TargetColour(), 2);
  // The level comes from LowDensity_Yellow, whose default 1 fills the columns 0 to 4. In the
  // COLORREF the low byte pair is red and green, so A4 in front is the weakened blue of a light
  // yellow.
  EXPECT_EQ(indicator->CellColour(0, 4), 0xA4F9F9u);
  EXPECT_EQ(indicator->CellColour(0, 5), 0xFFFFFFu);
}

TEST_F(ColorTest, TheRangeMessageNamesTheValueByItsCleanedName) {
  Item(2330);
  Item(2332);
  auto low = Bound<Qvpf::CSpinEditBox_Density>("SPN_D023_LowDensity");
  auto middle = Bound<Qvpf::CSpinEditBox_Density>("SPN_D023_MiddleDensity");
  ASSERT_TRUE(low && middle);
  Refresh(*low);
  Refresh(*middle);
  // The ampersand and everything from the line break on are dropped, so the range in brackets does
  // not appear in the message.
  EXPECT_EQ(low->MessageName(), u"Low Density");
  // The leading spaces go and the name ends where the %s stands. The space in front of the %s is
  // kept.
  EXPECT_EQ(middle->MessageName(), u"Middle ");
}

TEST_F(ColorTest, ThePreviewTableFollowsTheElementModeAndTheOutputColour) {
  auto preview = Bound<Qvpf::CBitmapCtrl_ImageSettingsPreview>("BMP_D049_ImageSettingsPreview");
  ASSERT_NE(preview, nullptr);
  // Each call fills a new table with one and the same colour, so a difference between entries can
  // come just from the ranges and options, not from an earlier call.
  auto table = [&]() {
    std::vector<RGBQUAD> colours(256, Colour(200, 100, 50));
    preview->AdjustColourTable(colours.data(), colours.size());
    return colours;
  };
  // All three 0 with colour output: unchanged.
  std::vector<RGBQUAD> colours = table();
  EXPECT_EQ(colours[50].rgbRed, 200);
  Set("LightnessAll", "100");
  colours = table();
  // With one setting for all elements, the range is 2 to 127. Lightness 100 adds 50 there, so 200
  // becomes 250 and blue 50 becomes 100.
  EXPECT_EQ(colours[1].rgbRed, 200);
  EXPECT_EQ(colours[2].rgbRed, 250);
  EXPECT_EQ(colours[127].rgbBlue, 100);
  EXPECT_EQ(colours[128].rgbRed, 200);
  // Each element over its own range: only the text's is set.
  Set("ElementSettingsMode", "Each");
  Set("LightnessText", "-100");
  colours = table();
  // LightnessAll is still 100, yet entry 97 is back at 200: in this mode the common value is
  // ignored. The text's range is 98 to 113, where -100 takes off 50.
  EXPECT_EQ(colours[97].rgbRed, 200);
  EXPECT_EQ(colours[98].rgbRed, 150);
  EXPECT_EQ(colours[113].rgbGreen, 50);
  EXPECT_EQ(colours[114].rgbRed, 200);
  // Monochrome: saturation is not used, and the ranges turn grey.
  Set("SaturationText", "100");
  Set("OutputColor", "Gray");
  colours = table();
  // A saturation of 100 applied after the grey step, or to the colour itself, must not bring a
  // tint back. The text's lightness of -100 still applies, so just the equality of the channels is
  // checked.
  EXPECT_EQ(colours[100].rgbRed, colours[100].rgbBlue);
  // Entry 2 belongs to another element, whose lightness is unset, so it gets the plain grey of
  // 116. Entry 200 lies outside the ranges and keeps its colour even in monochrome.
  EXPECT_EQ(colours[2].rgbRed, 116);
  EXPECT_EQ(colours[200].rgbRed, 200);

  // The model's 256-colour picture is loaded adjusted, a 16-colour one as
  // it is; an id that is no bitmap gives none.
  HBITMAP adjusted = preview->LoadImage(module_, 20501);
  ASSERT_NE(adjusted, nullptr);
  BITMAP bm{};
  // GetObjectW returns the number of bytes it stored, so this also shows that the handle is a real
  // bitmap.
  ASSERT_EQ(GetObjectW(adjusted, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_GT(bm.bmWidth, 0);
  DeleteObject(adjusted);
  HBITMAP plain = preview->LoadImage(module_, 3190);
  EXPECT_NE(plain, nullptr);
  if (plain != nullptr) DeleteObject(plain);
  EXPECT_EQ(preview->LoadImage(module_, 4), nullptr);
  EXPECT_TRUE(preview->NeedsRedraw(0, false));
}

TEST_F(ColorTest, ScalePicturesFillTheirWidthAndIconsComeFromTheOptions) {
  auto scale = Bound<Qvpf::CBitmapCtrl_Lightness>("BMP_D049_Lightness");
  ASSERT_NE(scale, nullptr);
  // The scale is stretched sideways alone: a width of 10 becomes 150, while the height of 10
  // passes through as it is.
  EXPECT_EQ(scale->ScaleX(10), 150);
  EXPECT_EQ(scale->ScaleY(10), 10);

  Item(1701);
  auto list = Bound<Qvpf::CListBox_ImageType>("LST_T017_ImageType");
  ASSERT_NE(list, nullptr);
  Refresh(*list);
  // The number is taken from the end of the option's icon reference. Photo has no icon and Odd
  // ends in x12, which is not a number; both fall back to the default icon.
  EXPECT_EQ(list->IconIdOf(0), 20503u);
  EXPECT_EQ(list->IconIdOf(1), Qvpf::kDefaultImageTypeIcon);
  EXPECT_EQ(list->IconIdOf(2), Qvpf::kDefaultImageTypeIcon);
  // The icon drawn 36 x 36 from x 18, the name from x 57.
  const std::vector<COLORREF> drawn =
      DrawnItem(*list, ODT_LISTBOX, 1701, GetDlgItem(host_, 1701), 0, 0);
  // The icon covers the columns 18 to 53, since 18 + 36 = 54. 17 therefore lies just left of it
  // and 54 just past it, still short of the name at 57.
  EXPECT_FALSE(IconDrawn(drawn, 17));
  EXPECT_TRUE(IconDrawn(drawn, 54));
}

TEST_F(ColorTest, TheCorrectionComboIsDisabledInTheGeneralModeEvenUnconstrained) {
  auto combo = Bound<Qvpf::CComboBox_RGBColorCorrection>("CMB_D022_RGBColorCorrection");
  ASSERT_NE(combo, nullptr);
  // No constraint is set up to here, and the graphics mode has its default General. The combo box
  // and its title are switched together.
  combo->UpdateState();
  EXPECT_TRUE(Visible(2201) && Visible(2202));
  EXPECT_FALSE(Enabled(2201) || Enabled(2202));
  Set("GraphicsMode", "Expert");
  combo->UpdateState();
  EXPECT_TRUE(Enabled(2201) && Enabled(2202));
  // A constraint that hides the feature wins over the Expert mode, which by itself would leave the
  // box visible and enabled.
  handler_.kinds["RGBColorCorrection"] = Qvpf::kCstHide;
  Refresh(*combo);
  EXPECT_FALSE(Visible(2201));
}

TEST_F(ColorTest, TheFactoryGivesTheColourNamesTheirClasses) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  // The dialog's name is the same for each control, even for those of other dialogs, so the class
  // is chosen by the control's name. The returned pointer lives until the end of the checking
  // expression, long enough for the cast.
  auto made = [&](const char* name) {
    return std::unique_ptr<Qvpf::CCtrlBase>(creator.CreateControl(name, host_, "DLG_D023_ColorBalance", nullptr));
  };
  EXPECT_NE(dynamic_cast<Qvpf::CBitmapCtrl_Indicator*>(made("BMP_D023_INDICATOR").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CSpinEditBox_Density*>(made("SPN_D023_LowDensity").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CComboBox_RGBColorCorrection*>(made("CMB_D022_RGBColorCorrection").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CBitmapCtrl_ImageSettingsPreview*>(made("BMP_D049_ImageSettingsPreview").get()),
            nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CBitmapCtrl_Lightness*>(made("BMP_D049_Lightness").get()), nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CListBox_ImageType*>(made("LST_T017_ImageType").get()), nullptr);
}

}  // namespace
