// The value texts of the favorite content tree: measures in both units
// (inches computed in 64 bits), the delayed print time, secured values and
// the font record of a favorite or an imported file.
#include <gtest/gtest.h>

#include "framework/util/strutil.h"
#include "ui/favorites/tree/favnodetext.h"

namespace {

using Qvpf::FormatFavoriteMeasure;
using Qvpf::MeasureOfFeature;

TEST(FavoriteNodeText, Measures) {
  struct Case {
    const char* feature;
    int32_t value;
    const char* units;
    const char16_t* shown;
  };
  const Case cases[] = {
      {"Margins_Left", 25, "Millimeter", u"2.5"},   {"Margins_Left", 25, "Inches", u"0.10"},
      {"MarginsEntry3_Top", 254, "Inches", u"1.00"}, {"CreepSize", 5, "Millimeter", u"0.05"},
      {"CreepSize", 5, "Inches", u"0.002"},         {"wmHorizontal", 100, "Inches", u"0.4"},
      {"TabMarginShiftValue", 25, "Inches", u"2.5"}, {"ScaleHorizontal", 12345, "Millimeter", u"123.45"},
      {"Copies", 3, "Millimeter", u"3"},             {"UpDownShift", -25, "Millimeter", u"-2.5"},
      {"Margins_Left", 25, "Points", u""},           {"Margins_Left", 2000000, "Inches", u"7874.02"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFavoriteMeasure(c.value, MeasureOfFeature(c.feature), c.units), c.shown)
        << c.feature << " " << c.value << " " << c.units;
}

TEST(FavoriteNodeText, DelayedPrintTimeAndSecuredValue) {
  EXPECT_EQ(Qvpf::FormatDelayedPrintTime(0x0905), u"9:5");
  EXPECT_EQ(Qvpf::FormatDelayedPrintTime(0x172B), u"23:43");
  EXPECT_EQ(Qvpf::MaskSecuredValue(u"abc"), u"***");
}

// A font record of 92 bytes as hexadecimal text: height, weight, italic and
// the face name's units.
std::string FontHex(int32_t height, int32_t weight, bool italic, const std::u16string& face, size_t faceUnits) {
  unsigned char bytes[92] = {};
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(height >> (8 * i));
    bytes[16 + i] = static_cast<unsigned char>(weight >> (8 * i));
  }
  bytes[20] = italic ? 1 : 0;
  for (size_t i = 0; i < faceUnits; ++i) {
    const char16_t unit = i < face.size() ? face[i] : u'X';
    bytes[28 + 2 * i] = static_cast<unsigned char>(unit & 0xFF);
    bytes[29 + 2 * i] = static_cast<unsigned char>(unit >> 8);
  }
  return Qvpf::BytesToHex(bytes, sizeof bytes);
}

TEST(FavoriteNodeText, FontRecordIsDecodedOnlyWhole) {
  Qvpf::FavoriteFont font;
  ASSERT_TRUE(Qvpf::DecodeFavoriteFont(FontHex(-24, 700, true, u"Serif", 5), font));
  EXPECT_EQ(font.height, -24);
  EXPECT_EQ(font.weight, 700);
  EXPECT_TRUE(font.italic);
  EXPECT_EQ(font.faceName, u"Serif");
  // A face name filling all 32 units has no terminator: it ends there.
  ASSERT_TRUE(Qvpf::DecodeFavoriteFont(FontHex(10, 400, false, u"", 32), font));
  EXPECT_EQ(font.faceName, std::u16string(32, u'X'));
  const std::string good = FontHex(10, 400, false, u"Sans", 4);
  for (const std::string& bad : {good.substr(0, 182), good + "00", good.substr(0, 183) + "g", std::string()})
    EXPECT_FALSE(Qvpf::DecodeFavoriteFont(bad, font)) << bad.size();
}

}  // namespace
