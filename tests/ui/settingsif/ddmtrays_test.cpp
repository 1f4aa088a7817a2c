// The tray paper adapter through the settings manager, over small
// descriptions with eight trays' features and the spooler's forms of the
// test's printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/paper/form.h"
#include "platform/winspool.h"
#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_trays.h"
#include "ui/settingsif/ddmids.h"

namespace ddmtest {
namespace {

using Qvpf::kTrayFeedDirection;
using Qvpf::kTrayPaperColor;
using Qvpf::kTrayPaperLength;
using Qvpf::kTrayPaperSize;
using Qvpf::kTrayPaperType;
using Qvpf::kTrayPaperWidth;

// The six values each tray position has. The tests loop over them where all kinds must behave
// alike, so their order here carries no meaning.
constexpr Qvpf::TrayPaperKind kKinds[] = {kTrayPaperSize,   kTrayFeedDirection, kTrayPaperType,
                                          kTrayPaperWidth,  kTrayPaperLength,   kTrayPaperColor};

// The identifier of a kind at a position.
WORD At(Qvpf::TrayPaperKind kind, int position) { return Qvpf::TrayPaperId(kind, position); }

// A pick-one feature whose options carry the codes given ("" for none).
std::string Coded(const std::string& name, const std::vector<std::pair<std::string, std::string>>& options) {
  // The first option given becomes the default, so the list must hold at least one entry; front()
  // on an empty one is undefined.
  std::string text = "*Feature: " + name + "\n{\n *OEMDataType: PRINTERDATA\n *InputType: PickOne\n"
                     " *DataType: BYTE\n *DefaultOption: " + options.front().first + "\n";
  for (const auto& [option, code] : options) {
    text += " *Option: " + option + "\n {\n";
    // An empty code writes no "*DdmMap:" line at all, which leaves an option that exists but has
    // no code. That differs from an option the feature does not know: for the paper type the first
    // reads -999 and the second 28.
    if (!code.empty()) text += "  *DdmMap: " + code + "\n";
    text += " }\n";
  }
  return text + "}\n";
}

// Each test first builds manager_, through MakeTrays or from its own description, and then works
// on that one manager. A typical step chooses options in the features and reads a position through
// the adapter, or writes a position and looks at the option the feature then holds. The helpers
// that reach the form registry pass manager_ on, so they too need it built.
class DdmTraysTest : public DdmAdapterTest {
 protected:
  void SetUp() override {
    DdmAdapterTest::SetUp();
    // Releasing takes no manager, so the registry is not tied to the life of manager_. It is
    // dropped before and after each test so that forms gathered in one do not show up in the next.
    Qvpf::ReleaseFormRegistry();
  }
  void TearDown() override {
    // The manager goes first, while the registry and all that the base fixture set up still exist.
    manager_.reset();
    Qvpf::ReleaseFormRegistry();
    DdmAdapterTest::TearDown();
  }

  // Eight trays of A4 fed long edge first, plain and white; `hcf` are the
  // feeder's options (none: no feeder feature), `sizes` more
  // "OutputPaperSize" options without codes.
  void MakeTrays(const std::vector<std::string>& hcf = {"None", "HCF1", "HCF2", "HCF1A3", "HCF2A3"},
                 const std::vector<std::string>& sizes = {}) {
    // Codes may be decimal or hexadecimal: "0x0B" is 11. "SameAsPaperSize" stands first and so is
    // the default.
    std::vector<std::pair<std::string, std::string>> outputs{
        {"SameAsPaperSize", ""}, {"Letter", "1"}, {"A4", "9"}, {"A5", "0x0B"}, {"Uncoded", ""}};
    for (const std::string& size : sizes) outputs.emplace_back(size, "");
    std::string text = PdlKind("PCL") + Feature("TrayComposition", {"2Tray", "4TrayHC"}) +
                       Feature("pfsst_FeedDirection", {"LR", "FB"}) + Coded("OutputPaperSize", outputs) +
                       Coded("PaperType", {{"Plain", "5"}, {"Thick", "0x10"}, {"Uncoded", ""}}) +
                       Coded("PaperColor", {{"White", "1"}, {"Blue", "2"}});
    // An empty list leaves the whole feature out, which is not the same as a feeder set to "None".
    if (!hcf.empty()) text += Feature("HCFTray", hcf);
    for (int tray = 1; tray <= 8; ++tray) {
      const std::string n = std::to_string(tray);
      // Widths and lengths are in thousandths of a millimetre: 210000 is 210 mm and reads as 2100
      // tenths.
      text += TextFeature("PaperSize_Tray" + n, "A4", 64) + TextFeature("PaperDirection_Tray" + n, "LEF", 12) +
              TextFeature("PaperType_Tray" + n, "Plain", 64) + TextFeature("PaperColor_Tray" + n, "White", 64) +
              TextFeature("PaperWidth_Tray" + n, "210000", 12) + TextFeature("PaperLength_Tray" + n, "297000", 12);
    }
    manager_ = Make(text);
  }
  // The form list the adapter walks: common forms, then per-user ones.
  std::vector<Qvpf::FormRecord> Forms() {
    std::vector<Qvpf::FormRecord> forms;
    Qvpf::GetFormRegistry(manager_.get())->CollectForms(forms, Qvpf::kFormSelectAll, false);
    return forms;
  }
  // A user form of the spooler's database, in thousandths of a millimetre,
  // and the registry made to see it.
  void AddSpoolerForm(const std::u16string& name, LONG width, LONG height) {
    FORM_INFO_1W info = {};
    info.Flags = FORM_USER;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.Size = {width, height};
    info.ImageableArea = {0, 0, width, height};
    ASSERT_TRUE(AddFormW(Printer(), 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    Qvpf::GetFormRegistry(manager_.get())->Reload();
  }
};

TEST_F(DdmTraysTest, TheTableListsTwentyPositionsOfSixKinds) {
  MakeTrays();
  Qvpf::CDdmAdapter* trays = manager_->FindAdapter(At(kTrayPaperSize, 1));
  ASSERT_NE(trays, nullptr);
  std::vector<uint16_t> ids;
  trays->GetFeatureIds(ids);
  // Twenty positions times six kinds give 120; the set on the next line shows that no identifier
  // occurs twice.
  ASSERT_EQ(ids.size(), 120u);
  EXPECT_EQ(std::set<uint16_t>(ids.begin(), ids.end()).size(), 120u);
  EXPECT_EQ(std::vector<uint16_t>(ids.begin(), ids.begin() + 6),
            (std::vector<uint16_t>{6190, 6205, 6145, 6160, 6175, 6295}));
  // Six identifiers a position put index 90 at position 16, after 15 full positions. The first
  // five kinds jump by 75 there (6190 to 6265), while the colour runs on by 15 (6295 to 6310), so
  // an identifier cannot be had by adding the position to one base per kind.
  EXPECT_EQ(std::vector<uint16_t>(ids.begin() + 90, ids.begin() + 96),
            (std::vector<uint16_t>{6265, 6280, 6220, 6235, 6250, 6310}));
  for (const uint16_t id : ids) {
    EXPECT_EQ(manager_->FindAdapter(id), trays) << id;
    EXPECT_NE(Qvpf::InternalToExternalId(id), 0) << id;
  }
  // The distance between internal and external identifiers is not constant: 4804 for 6145, but
  // 4663 for 6224 and 6314.
  EXPECT_EQ(Qvpf::InternalToExternalId(6145), 1341);
  EXPECT_EQ(Qvpf::InternalToExternalId(6224), 1561);
  EXPECT_EQ(Qvpf::InternalToExternalId(6314), 1651);

  std::string feature;
  int kind = 0;
  // Positions are not tray numbers: position 11 belongs to tray 8.
  ASSERT_TRUE(Qvpf::CDdmAdpt_PaperInDevice::LookUpTrayFeature(At(kTrayPaperColor, 11), &kind, &feature));
  EXPECT_EQ(kind, Qvpf::kTrayPaperColor);
  EXPECT_EQ(feature, "PaperColor_Tray8");
  // Position 8 is in the table but has no feature, so the lookup succeeds with an empty name. 6225
  // below is not in the table, and its lookup fails.
  ASSERT_TRUE(Qvpf::CDdmAdpt_PaperInDevice::LookUpTrayFeature(At(kTrayPaperSize, 8), &kind, &feature));
  EXPECT_EQ(feature, "");
  EXPECT_FALSE(Qvpf::CDdmAdpt_PaperInDevice::LookUpTrayFeature(6225, &kind, &feature));

  // A position without a feature reads 0 and takes anything unchanged.
  for (const Qvpf::TrayPaperKind kind : kKinds) {
    // Positions 16 to 19 are not among these because a feeder option can give them a tray.
    for (const int position : {8, 9, 12, 20}) {
      EXPECT_EQ(Read(At(kind, position)), 0) << kind << " " << position;
      EXPECT_EQ(Set(At(kind, position), 12345), S_OK) << kind << " " << position;
    }
  }
  EXPECT_EQ(Values(At(kTrayPaperSize, 1)), std::vector<int32_t>{});
}

TEST_F(DdmTraysTest, TheCompositionLeavesOutTwoPositions) {
  MakeTrays();
  struct Case {
    const char* composition;
    int outA, outB, inA, inB;
  };
  // "2Tray" leaves out positions 5 and 6, "4TrayHC" positions 3 and 4. Only the size, width and
  // length change for them; the type still comes from the tray's feature, here 5 for "Plain".
  for (const Case& c : {Case{"2Tray", 5, 6, 3, 4}, Case{"4TrayHC", 3, 4, 5, 6}}) {
    Choose("TrayComposition", c.composition);
    for (const int position : {c.outA, c.outB}) {
      EXPECT_EQ(Read(At(kTrayPaperSize, position)), 273) << c.composition << " " << position;
      EXPECT_EQ(Read(At(kTrayPaperWidth, position)), 0) << c.composition << " " << position;
      EXPECT_EQ(Read(At(kTrayPaperLength, position)), 0) << c.composition << " " << position;
      EXPECT_EQ(Read(At(kTrayPaperType, position)), 5) << c.composition << " " << position;
    }
    for (const int position : {c.inA, c.inB}) {
      EXPECT_EQ(Read(At(kTrayPaperWidth, position)), 2100) << c.composition << " " << position;
      EXPECT_EQ(Read(At(kTrayPaperLength, position)), 2970) << c.composition << " " << position;
    }
  }
}




TEST_F(DdmTraysTest, TheFeederMovesTraysBetweenPositions) {
  MakeTrays();
  // Different widths mark the two trays, so a reading of 1000 means tray 7 and 1100 means tray 8,
  // whatever position gives it.
  Choose("PaperWidth_Tray7", "100000");
  Choose("PaperWidth_Tray8", "110000");
  struct Case {
    const char* feeder;
    std::vector<std::pair<int, int32_t>> widths;  // position, width
  };
  // "HCF2" moves tray 7 to position 17, "HCF1A3" moves it to 16, and "HCF2A3" moves it to 18 and
  // tray 8 to 19. A position whose tray has moved away reads 0, as does a feeder position that got
  // none.
  const Case cases[] = {
      {"None", {{7, 1000}, {11, 1100}, {16, 0}, {17, 0}, {18, 0}, {19, 0}}},
      {"HCF1", {{7, 1000}, {11, 1100}, {16, 0}, {17, 0}}},
      {"HCF2", {{7, 0}, {17, 1000}, {11, 1100}, {16, 0}}},
      {"HCF1A3", {{7, 0}, {16, 1000}, {11, 1100}, {17, 0}}},
      {"HCF2A3", {{7, 0}, {18, 1000}, {11, 0}, {19, 1100}}},
  };
  for (const Case& c : cases) {
    Choose("HCFTray", c.feeder);
    for (const auto& [position, width] : c.widths)
      EXPECT_EQ(Read(At(kTrayPaperWidth, position)), width) << c.feeder << " " << position;
  }
  // Every kind moves, for reading and writing: under "HCF2A3" position 19
  // is tray 8 and position 11 has no tray.
  Choose("PaperColor_Tray8", "Blue");
  EXPECT_EQ(Read(At(kTrayPaperColor, 19)), 2);
  EXPECT_EQ(Read(At(kTrayPaperColor, 11)), 0);
  ASSERT_EQ(Set(At(kTrayPaperColor, 19), 1), S_OK);
  EXPECT_EQ(Current("PaperColor_Tray8"), "White");
  // A write to the vacated position succeeds but must not reach tray 8 under its old position.
  ASSERT_EQ(Set(At(kTrayPaperColor, 11), 2), S_OK);
  EXPECT_EQ(Current("PaperColor_Tray8"), "White");
  ASSERT_EQ(Set(At(kTrayPaperLength, 18), 2000), S_OK);
  EXPECT_EQ(Current("PaperLength_Tray7"), "200000");
  // A feeder option that moves nothing, or an unknown one, moves nothing.
  for (const char* feeder : {"HCF1", "None"}) {
    // The length written through position 18 is kept in tray 7's own feature, so it shows at
    // position 7 once the feeder no longer moves the tray.
    Choose("HCFTray", feeder);
    EXPECT_EQ(Read(At(kTrayPaperLength, 7)), 2000) << feeder;
  }
  // The exchange goes from the feeder's position back to the tray's usual one, 17 to 7 under
  // "HCF2". Option names are compared with case, so "hcf2" counts as unknown and the identifier
  // comes back unchanged.
  EXPECT_EQ(Qvpf::CDdmAdpt_PaperInDevice::ExchangeHcfTrayId(At(kTrayPaperType, 7), "hcf2"), At(kTrayPaperType, 7));
  EXPECT_EQ(Qvpf::CDdmAdpt_PaperInDevice::ExchangeHcfTrayId(At(kTrayPaperType, 17), "HCF2"), At(kTrayPaperType, 7));
}

// Without the tray's features the paper size reads nothing and succeeds;
// the type and colour give their "none" with the failure.
TEST_F(DdmTraysTest, MissingTrayFeaturesFailTheirReads) {
  manager_ = Make(PdlKind("PCL") + Coded("OutputPaperSize", {{"A4", "9"}}) + Coded("PaperType", {{"Plain", "5"}}) +
                  Coded("PaperColor", {{"White", "1"}}));
  // A value no read gives here, so that an untouched output can be told from one set to 0.
  int32_t value = -7;
  EXPECT_EQ(Get(At(kTrayPaperSize, 1), &value), S_OK);
  EXPECT_EQ(value, -7);
  EXPECT_TRUE(FAILED(Get(At(kTrayPaperType, 1), &value)));
  EXPECT_EQ(value, 28);
  EXPECT_TRUE(FAILED(Get(At(kTrayPaperColor, 1), &value)));
  EXPECT_EQ(value, 0);
  for (const Qvpf::TrayPaperKind kind : {kTrayFeedDirection, kTrayPaperWidth, kTrayPaperLength})
    EXPECT_TRUE(FAILED(Get(At(kind, 1), &value))) << kind;
  // The code 9 is known to "OutputPaperSize", but there is no tray feature to store the size in,
  // so the write fails although the read succeeded.
  EXPECT_TRUE(FAILED(Set(At(kTrayPaperSize, 1), 9)));
  EXPECT_EQ(Get(6225, &value), E_FAIL);
  EXPECT_EQ(Set(6225, 0), E_FAIL);
}

TEST_F(DdmTraysTest, FeedDirectionTypeAndColour) {
  MakeTrays();
  const WORD direction = At(kTrayFeedDirection, 2);
  struct Case {
    const char* feed;
    const char* option;
    int32_t code;
  };
  // The feed direction swaps the two codes: "LEF" is 1 under "LR" and 2 under "FB". An option that
  // is neither edge reads 0.
  for (const Case& c : {Case{"LR", "LEF", 1}, Case{"LR", "SEF", 2}, Case{"FB", "LEF", 2}, Case{"FB", "SEF", 1},
                        Case{"FB", "Other", 0}}) {
    Choose("pfsst_FeedDirection", c.feed);
    Choose("PaperDirection_Tray2", c.option);
    EXPECT_EQ(Read(direction), c.code) << c.feed << " " << c.option;
    if (c.code == 0) continue;
    // The option is moved away first, so that the write has to bring it back and cannot pass by
    // leaving it alone.
    Choose("PaperDirection_Tray2", "Other");
    ASSERT_EQ(Set(direction, c.code), S_OK);
    EXPECT_EQ(Current("PaperDirection_Tray2"), c.option) << c.feed << " " << c.code;
  }
  // A code for neither edge is not refused: it stores "*Undefined", which then reads 0.
  ASSERT_EQ(Set(direction, 5), S_OK);
  EXPECT_EQ(Current("PaperDirection_Tray2"), "*Undefined");
  EXPECT_EQ(Read(direction), 0);

  const WORD type = At(kTrayPaperType, 2);
  const std::pair<const char*, int32_t> types[] = {{"Plain", 5}, {"Thick", 16}, {"Unknown", 28}, {"", 28},
                                                   {"Uncoded", -999}};
  for (const auto& [option, code] : types) {
    Choose("PaperType_Tray2", option);
    EXPECT_EQ(Read(type), code) << option;
  }
  ASSERT_EQ(Set(type, 16), S_OK);
  EXPECT_EQ(Current("PaperType_Tray2"), "Thick");
  // 28, the code read for an unknown type, can also be written and stores "*Undefined". A code
  // that no option carries, such as 99, is refused and leaves the option as it was.
  ASSERT_EQ(Set(type, 28), S_OK);
  EXPECT_EQ(Current("PaperType_Tray2"), "*Undefined");
  EXPECT_EQ(Set(type, 99), E_FAIL);
  EXPECT_EQ(Current("PaperType_Tray2"), "*Undefined");

  const WORD color = At(kTrayPaperColor, 2);
  Choose("PaperColor_Tray2", "Pink");
  EXPECT_EQ(Read(color), 0);
  ASSERT_EQ(Set(color, 2), S_OK);
  EXPECT_EQ(Current("PaperColor_Tray2"), "Blue");
  EXPECT_EQ(Read(color), 2);
  // Unlike the type's 28, the colour's 0 is only an answer to a read; writing it fails and keeps
  // "Blue".
  EXPECT_EQ(Set(color, 0), E_FAIL);
  EXPECT_EQ(Current("PaperColor_Tray2"), "Blue");
}

// Thousandths of a millimetre in the feature, tenths on the wire; a number
// that does not fit in 32 bits is no size.
TEST_F(DdmTraysTest, WidthAndLengthInTenths) {
  MakeTrays();
  const WORD width = At(kTrayPaperWidth, 1);
  // The division by 100 cuts toward zero, so 210099 gives 2100 and -2147483648 gives -21474836.
  // Text that is not wholly a number reads 0, while a number out of range, from 2147483648 up,
  // reads -999.
  const std::pair<const char*, int32_t> reads[] = {{"210099", 2100}, {"-5000", -50},           {"12abc", 0},
                                                   {"", 0},          {"2147483647", 21474836}, {"-2147483648", -21474836},
                                                   {"2147483648", -999}, {"99999999999999999999", -999}};
  for (const auto& [option, tenths] : reads) {
    Choose("PaperWidth_Tray1", option);
    EXPECT_EQ(Read(width), tenths) << option;
  }
  ASSERT_EQ(Set(width, 2970), S_OK);
  EXPECT_EQ(Current("PaperWidth_Tray1"), "297000");
  // The product is taken in 64 bits; the text is then no 32-bit size.
  ASSERT_EQ(Set(width, 30000000), S_OK);
  EXPECT_EQ(Current("PaperWidth_Tray1"), "3000000000");
  // The write succeeded, yet its value does not come back: 3000000000 is above 2147483647.
  EXPECT_EQ(Read(width), -999);
}


}  // namespace
}  // namespace ddmtest
