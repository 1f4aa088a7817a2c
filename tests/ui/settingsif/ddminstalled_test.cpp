// The installed-option adapters, the paper form slots and the required
// identifiers, over small descriptions (the forms over the sample printer's
// form registry).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/paper/form.h"
#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadpt_forms.h"
#include "ui/settingsif/ddmadpt_installedoptions.h"
#include "ui/settingsif/ddmadpt_requisitefeatures.h"

namespace ddmtest {
namespace {

// Each test builds a small description, makes a manager from it and then works mostly through the
// manager, so routing by identifier is tested along with the adapter behind it. The form registry
// is not owned by a manager, and one test adds a form to it, so the fixture releases it on both
// sides of a test. Without that, the count of forms a test starts from could depend on what ran
// before.
class DdmInstalledTest : public DdmTextTest {
 protected:
  void SetUp() override {
    DdmTextTest::SetUp();
    Qvpf::ReleaseFormRegistry();
  }
  void TearDown() override {
    Qvpf::ReleaseFormRegistry();
    DdmTextTest::TearDown();
  }
  // The value starts at -99 so that the caller can tell an adapter that wrote a number from one
  // that left the variable alone. A failing read may still write: the missing tray feature gives
  // E_FAIL together with 0.
  int32_t Read(Qvpf::CDeviceModelMgrDdm& manager, WORD id, HRESULT expected = S_OK) {
    int32_t value = -99;
    EXPECT_EQ(manager.GetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, &value), expected) << id;
    return value;
  }
  // Returns the result unchecked, because many callers expect a refusal.
  HRESULT Write(Qvpf::CDeviceModelMgrDdm& manager, WORD id, int32_t value) {
    return manager.SetDdmInt(PublicDevmode(), sizeof(DEVMODEW), id, value);
  }
  // The description's "*ModelID:" and a model whose tray composition knows
  // the high-capacity module.
  static std::string Model(const std::string& modelId) {
    // The option order is chosen so that positions and fixed tray values disagree: "4Tray" stands
    // at position 0 but has the fixed value 1, and "4TrayHC" stands at position 1 but has the
    // fixed value 2. Reordering the list could let a wrong coding pass.
    return "*ModelID: " + modelId + "\n" +
           Feature("TrayComposition", {"4Tray", "4TrayHC", "2Tray"});
  }
};

TEST_F(DdmInstalledTest, OptionsTravelAsTheirPositionInTheList) {
  auto manager = Make(PdlKind("PCL") + Feature("TrayComposition", {"1Tray", "2Tray", "3Tray", "4Tray", "5Tray"}) +
                      Feature("InstalledMemory", {"256MB", "512MB"}));
  ASSERT_EQ(manager->SetOptionString("TrayComposition", "5Tray"), S_OK);
  // Positions count from 0, so the fifth option reads as 4.
  EXPECT_EQ(Read(*manager, 4357), 4);
  ASSERT_EQ(Write(*manager, 4357, 1), S_OK);
  EXPECT_EQ(Option(*manager, "TrayComposition"), "2Tray");
  ASSERT_EQ(Write(*manager, 4357, 4), S_OK);
  EXPECT_EQ(Option(*manager, "TrayComposition"), "5Tray");
  // With five options the range is 0 to 4. Both neighbours of that range are refused, and the
  // option chosen before stays.
  EXPECT_EQ(Write(*manager, 4357, 5), E_FAIL);
  EXPECT_EQ(Write(*manager, 4357, -1), E_FAIL);
  EXPECT_EQ(Option(*manager, "TrayComposition"), "5Tray");
  ASSERT_EQ(Write(*manager, 4355, 1), S_OK);
  EXPECT_EQ(Read(*manager, 4355), 1);
  std::vector<int32_t> values;
  ASSERT_TRUE(manager->EnumDdmValues(4357, values));
  EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 3, 4}));

  // A feature the model lacks.
  auto bare = Make(PdlKind("PCL"));
  // The read fails but still sets the value to 0, replacing the helper's -99.
  EXPECT_EQ(Read(*bare, 4357, E_FAIL), 0);
  EXPECT_EQ(Write(*bare, 4357, 0), E_FAIL);
  EXPECT_FALSE(bare->EnumDdmValues(4357, values));
  // PostScript models have no memory setting.
  EXPECT_EQ(Make(PdlKind("PS"))->FindAdapter(4355), nullptr);
}

TEST_F(DdmInstalledTest, TheModelGroupHasFixedTrayValues) {
  // The code may be written in hexadecimal, as here, or in decimal, as in the second model below,
  // where 2144 equals 0x860.
  auto variant = Make(PdlKind("PS") + Model("0x7D5"));
  ASSERT_NE(dynamic_cast<Qvpf::CDdmAdpt_TrayModuleSelect_Model*>(variant->FindAdapter(4357)), nullptr);
  ASSERT_EQ(variant->SetOptionString("TrayComposition", "4TrayHC"), S_OK);
  EXPECT_EQ(Read(*variant, 4357), 2);
  // A write of 3, which is no value of this model, falls back to "4Tray" and so reads back as 1.
  // "2Tray" also reads as 1, so a read cannot tell these two options apart.
  ASSERT_EQ(Write(*variant, 4357, 3), S_OK);
  EXPECT_EQ(Option(*variant, "TrayComposition"), "4Tray");
  EXPECT_EQ(Read(*variant, 4357), 1);
  ASSERT_EQ(variant->SetOptionString("TrayComposition", "2Tray"), S_OK);
  EXPECT_EQ(Read(*variant, 4357), 1);
  ASSERT_EQ(Write(*variant, 4357, 2), S_OK);
  EXPECT_EQ(Option(*variant, "TrayComposition"), "4TrayHC");
  std::vector<int32_t> values;
  // The enumeration returns false and yet fills the list, so a caller that skips the list on false
  // would lose both values.
  EXPECT_FALSE(variant->EnumDdmValues(4357, values));
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));

  // 0x860 has the plain four trays only.
  auto plain = Make(PdlKind("PS") + Model("2144"));
  // The option exists in the description and can be chosen, but this model has no value 2:
  // "4TrayHC" reads as 1, and writing 2 selects "4Tray".
  ASSERT_EQ(plain->SetOptionString("TrayComposition", "4TrayHC"), S_OK);
  EXPECT_EQ(Read(*plain, 4357), 1);
  ASSERT_EQ(Write(*plain, 4357, 2), S_OK);
  EXPECT_EQ(Option(*plain, "TrayComposition"), "4Tray");
  // The vector still holds {1, 2} from the first model, so a result of {1} also shows that the old
  // contents are dropped.
  EXPECT_FALSE(plain->EnumDdmValues(4357, values));
  EXPECT_EQ(values, (std::vector<int32_t>{1}));

  // Any other code, or one that is no number, takes the option positions.
  for (const char* modelId : {"0x7E0", "QVC4510"}) {
    auto other = Make(PdlKind("PS") + Model(modelId));
    EXPECT_EQ(dynamic_cast<Qvpf::CDdmAdpt_TrayModuleSelect_Model*>(other->FindAdapter(4357)), nullptr) << modelId;
    // The first option is current, so position coding gives 0 where the fixed coding would give 1.
    EXPECT_EQ(Read(*other, 4357), 0) << modelId;
  }
}

TEST_F(DdmInstalledTest, FormSlotsFollowTheFormListAtEveryCall) {
  auto manager = Make("*MaxLocalForm: 20\n*MaxCommonForm: 20\n" + PdlKind("PCL"));
  // Both adapters are made by hand to call them directly, including with identifiers that belong
  // to the other one, which the manager would route elsewhere.
  Qvpf::CDdmAdpt_CustomPaperSize sizes(manager.get(), Qvpf::kDdmInteger, 4);
  Qvpf::CDdmAdpt_CustomPaperName names(manager.get(), Qvpf::kDdmText, 64);
  // Collects the list anew at each call, so that it can be compared before and after a change.
  auto forms = [&] {
    std::vector<Qvpf::FormRecord> list;
    Qvpf::GetFormRegistry(manager.get())->CollectForms(list, Qvpf::kFormSelectAll, false);
    return list;
  };
  const size_t before = forms().size();
  // There are 20 slots, so at least one must be free for the slot used below to exist.
  ASSERT_LT(before, 20u);
  // Slots count from 1, and this is the first one past the existing forms. With 3 forms it would
  // be slot 4: width 5888 + 4 = 5892, height 5908 + 4 = 5912 and name 5928 + 4 = 5932.
  const WORD slot = static_cast<WORD>(before + 1);
  int32_t value = -1;
  std::u16string name = u"old";
  // An empty slot is no error: it answers S_OK with 0 or an empty text, overwriting the -1 and
  // "old" set above.
  ASSERT_EQ(sizes.GetInt(PublicDevmode(), sizeof(DEVMODEW), 5888 + slot, &value), S_OK);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(names.GetTextW(PublicDevmode(), sizeof(DEVMODEW), 5928 + slot, name), S_OK);
  EXPECT_EQ(name, u"");

  // A form added elsewhere shows at the next call, in tenths of a millimetre
  // with the fraction dropped.
  Qvpf::FormRecord record;
  record.formType = Qvpf::kFormTypeLocal;
  record.formName = u"A4 house form";
  // 210099 thousandths of a millimetre are 2100.99 tenths. Dropping the fraction gives 2100, while
  // rounding would give 2101, so this width tells the two apart.
  record.width = 210099;
  record.height = 297000;
  ASSERT_TRUE(Qvpf::GetFormRegistry(manager.get())->AddForm(record));
  const std::vector<Qvpf::FormRecord> now = forms();
  ASSERT_EQ(now.size(), before + 1);
  // The slot computed earlier fits the new form only if the form was added at the end of the list.
  ASSERT_EQ(now.back().formName, u"A4 house form");
  ASSERT_EQ(sizes.GetInt(PublicDevmode(), sizeof(DEVMODEW), 5888 + slot, &value), S_OK);
  EXPECT_EQ(value, 2100);
  ASSERT_EQ(sizes.GetInt(PublicDevmode(), sizeof(DEVMODEW), 5908 + slot, &value), S_OK);
  EXPECT_EQ(value, 2970);
  ASSERT_EQ(names.GetTextW(PublicDevmode(), sizeof(DEVMODEW), 5928 + slot, name), S_OK);
  EXPECT_EQ(name, u"A4 house form");
  // The ANSI text through the manager, within the 32-character capacity.
  char text[32] = {};
  DWORD length = sizeof text;
  ASSERT_EQ(manager->GetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), 5928 + slot, text, &length), S_OK);
  EXPECT_STREQ(text, "A4 house form");

  // Writes change nothing; other requests fail.
  EXPECT_EQ(sizes.SetInt(PublicDevmode(), sizeof(DEVMODEW), 5888 + slot, 1), S_OK);
  EXPECT_EQ(names.SetTextW(PublicDevmode(), sizeof(DEVMODEW), 5928 + slot, u"x"), S_OK);
  EXPECT_EQ(forms(), now);
  // 5929 is the first name identifier, so the size adapter refuses it, and the name adapter
  // refuses to give it as a number. 5949 is one past the last name.
  EXPECT_EQ(sizes.GetInt(PublicDevmode(), sizeof(DEVMODEW), 5929, &value), E_FAIL);
  EXPECT_EQ(names.GetInt(PublicDevmode(), sizeof(DEVMODEW), 5929, &value), E_FAIL);
  EXPECT_EQ(names.GetTextW(PublicDevmode(), sizeof(DEVMODEW), 5949, name), E_FAIL);
  std::vector<int32_t> values;
  EXPECT_FALSE(sizes.EnumValues(5889, values));
  EXPECT_FALSE(names.EnumValues(5929, values));
  std::vector<uint16_t> ids;
  sizes.GetFeatureIds(ids);
  // Twenty widths come first, 5889 to 5908, then twenty heights, 5909 to 5928.
  ASSERT_EQ(ids.size(), 40u);
  EXPECT_EQ(ids.front(), 5889);
  EXPECT_EQ(ids.back(), 5928);
  ids.clear();
  names.GetFeatureIds(ids);
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.back(), 5948);
}

// The six basic features: mapped ones keep their identifiers; the rest are
// answered with fixed values.
TEST_F(DdmInstalledTest, RequiredIdentifiersFillWhatTheDescriptionLeavesOut) {
  // These two features are present but carry no identifier of their own, so all six identifiers
  // are still reported below. Presence alone does not take a feature off the list.
  const std::string present = Feature("ImageQuality", {"Normal", "Fine"}) + Feature("PaperSize", {"A4", "Letter"});
  auto manager = Make(PdlKind("PCL") + present);
  Qvpf::CDdmAdpt_RequisiteFeatures adapter(manager.get(), Qvpf::kDdmPickOne, 2);
  std::vector<uint16_t> ids;
  adapter.GetFeatureIds(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{271, 1318, 270, 8, 383, 1355}));
  struct Fixed {
    WORD id;
    int32_t value;
  };
  for (const Fixed& f : {Fixed{271, 1}, Fixed{1318, 0}, Fixed{270, 1}, Fixed{8, 9}, Fixed{383, 0}, Fixed{1355, 0}}) {
    // The write comes before the read on purpose: it is accepted, and the fixed value must still
    // come back. Identifier 8, for example, answers 9 after 7 was written.
    EXPECT_EQ(Write(*manager, f.id, 7), S_OK) << f.id;
    EXPECT_EQ(Read(*manager, f.id), f.value) << f.id;
    std::vector<int32_t> values;
    ASSERT_TRUE(manager->EnumDdmValues(f.id, values));
    EXPECT_EQ(values, (std::vector<int32_t>{f.value}));
  }
  // The accepted writes did not reach the real feature either.
  EXPECT_EQ(Option(*manager, "PaperSize"), "A4");

  // Only "BarcodeMode" left without an identifier.
  std::string all;
  const char* features[] = {"ImageQuality", "PrintAsGray", "OutputColor", "PaperSize", "Margins"};
  // Gives five of the six features identifiers of their own, 600 to 604, which removes their
  // standard identifiers from the adapter's list.
  for (size_t i = 0; i < std::size(features); ++i)
    all += "*Feature: " + std::string(features[i]) + "\n{\n *InputType: PickOne\n *DdmMap: " + std::to_string(600 + i) +
           "\n *DefaultOption: A\n *Option: A\n {\n  *DdmMap: 1\n }\n}\n";
  auto oneLeft = Make(PdlKind("PCL") + all);
  ASSERT_NE(dynamic_cast<Qvpf::CDdmAdpt_RequisiteFeatures*>(oneLeft->FindAdapter(1355)), nullptr);
  // Identifier 8 was answered in the first model. Here its feature is mapped to another number,
  // and nobody serves 8 any more.
  EXPECT_EQ(oneLeft->FindAdapter(8), nullptr);
  EXPECT_EQ(Read(*oneLeft, 1355), 0);
  auto none = Make(PdlKind("PCL") + all +
                   "*Feature: BarcodeMode\n{\n *InputType: PickOne\n *DdmMap: 650\n *DefaultOption: A\n *Option: A\n"
                   " {\n  *DdmMap: 1\n }\n}\n");
  // Made by hand, because with all six features mapped the manager registers no such adapter, as
  // the loop below checks.
  Qvpf::CDdmAdpt_RequisiteFeatures test(none.get(), Qvpf::kDdmPickOne, 2);
  EXPECT_FALSE(test.HasFeatureIds());
  for (const auto& registered : none->Adapters())
    EXPECT_EQ(dynamic_cast<Qvpf::CDdmAdpt_RequisiteFeatures*>(registered.get()), nullptr);
  // Never on PostScript models.
  auto ps = Make(PdlKind("PS"));
  EXPECT_EQ(ps->FindAdapter(1355), nullptr);
}

}  // namespace
}  // namespace ddmtest
