// The identifier table: every adapter the factory registers reports the
// identifiers of its row, under the row's conditions evaluated against the
// manager's current options, with the value kind of its row; the union the
// session asks for is the generic adapter's identifiers followed by the rows
// in registration order, repeats kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "tests/ui/settingsif/settingsif_fixture.h"
#include "ui/settingsif/ddmadapterfactory.h"

namespace ddmtest {
namespace {

// Decides which of a row's identifiers are expected. Expected() evaluates it from the manager's
// options and the generic adapter's list at the moment it is called, so one table serves every
// description tried below.
enum class Listed {
  kAlways,
  kNupType,    // a "PDLKind" other than "PS", or "PS" on "OSType" "WindowsVista"
  kMono,       // "pfsst_ImagerType" "Mono"
  kUnmapped,   // each identifier only while the description maps none
};

// The order of the identifiers matters: they are compared as a whole vector with what the adapter
// reports, unless anyOrder is set. A kind of 0 is checked as an integer of size 4, a kind such as
// 32 as text of size 32, and -1 skips the size and kind checks.
struct TableRow {
  std::vector<uint16_t> ids;
  int32_t kind;  // 0 int; n > 0 text of n characters; -1 the class's own
  Listed listed = Listed::kAlways;
  bool anyOrder = false;  // the class's own Part orders them
};

// Both ends are included, so Range(392, 403) gives twelve identifiers. The counter is wider than
// the identifiers because a 16-bit one would wrap to 0 after 65535 and the loop would never end if
// last were 65535.
std::vector<uint16_t> Range(uint16_t first, uint16_t last) {
  std::vector<uint16_t> ids;
  for (uint32_t id = first; id <= last; ++id) ids.push_back(static_cast<uint16_t>(id));
  return ids;
}

// Builds 120 identifiers: 80 from 6145, four groups of 5 and 20 from 6295. They must stay in
// ascending order, since the adapter's list is sorted before it is compared with this one.
std::vector<uint16_t> TrayIds() {
  std::vector<uint16_t> ids = Range(6145, 6224);
  for (uint16_t first : {6235, 6250, 6265, 6280}) {
    const std::vector<uint16_t> group = Range(first, static_cast<uint16_t>(first + 4));
    ids.insert(ids.end(), group.begin(), group.end());
  }
  const std::vector<uint16_t> last = Range(6295, 6314);
  ids.insert(ids.end(), last.begin(), last.end());
  return ids;
}

const std::map<std::string_view, TableRow>& IdentifierTable() {
  // The keys are views of string literals, which live as long as the program, so the static map
  // can hold them. Each name must appear once, because a map built from a list keeps a single
  // entry per key.
  static const std::map<std::string_view, TableRow> table = {
      {"CDdmAdpt_OffsetCatch", {{331, 474}, 0}},
      {"CDdmAdpt_WatermarkOptions", {{1287, 1338}, 0}},
      {"CDdmAdpt_EnableZRN", {{5203, 5186}, 0}},
      {"CDdmAdpt_NupType", {{264}, 0, Listed::kNupType}},
      {"CDdmAdpt_DMFields", {{6}, 0}},
      {"CDdmAdpt_FormName", {{19}, 32}},
      {"CDdmAdpt_PunchHoleSetting", {{445}, 0}},
      {"CDdmAdpt_FoldingType", {{448, 450}, 0}},
      {"CDdmAdpt_ResolutionPQYR", {{20, 21}, 0}},
      {"CDdmAdpt_PrintQuality", {{14}, 0}},
      {"CDdmAdpt_PaperWidthLength", {{10, 9}, 0}},
      {"CDdmAdpt_DriverVersion", {{258}, 0}},
      {"CDdmAdpt_DMDriverVersion", {{3}, 0}},
      {"CDdmAdpt_DMStructVersion", {{257, 8204, 1793}, 0}},
      {"CDdmAdpt_ModelName", {{259}, 32}},
      {"CDdmAdpt_StampNameList", {{298}, 32}},
      {"CDdmAdpt_StampColor", {{301}, 0}},
      {"CDdmAdpt_MixStaple", {{342}, 0}},
      {"CDdmAdpt_MixPunch", {{343}, 0}},
      {"CDdmAdpt_Password", {{1858, 5159, 5160, 5161, 5175, 5181, 5182, 5185}, -1}},
      {"CDdmAdpt_NetworkAddress", {{8209, 8213}, 42}},
      {"CDdmAdpt_ModelID", {{5137}, 0}},
      {"CDdmAdpt_DelayedPrintTime", {{451, 452}, 0}},
      {"CDdmAdpt_UseTabCoatPaper", {{1360}, 0}},
      {"CDdmAdpt_DeviceName", {{1}, 32}},
      {"CDdmAdpt_SpecVersion", {{2}, 0}},
      {"CDdmAdpt_PunchEdge", {{344}, 0}},
      {"CDdmAdpt_StapleEdge", {{326}, 0}},
      {"CDdmAdpt_MarginEdge", {{325}, 0}},
      {"CDdmAdpt_CindermoorNo", {{435}, 5}},
      {"CDdmAdpt_PasswordWithEncrypting", {Range(29185, 29192), -1}},
      {"CDdmAdpt_ConfigEnableBidi", {{5199}, 0}},
      {"CDdmAdpt_TonerSave", {{1320, 29199}, 0}},
      {"CDdmAdpt_ColorTemperature", {{287}, 0}},
      {"CDdmAdpt_GammaCorrection", {{288}, 0}},
      {"CDdmAdpt_TrayModuleSelect_Model", {{4357}, 0}},
      {"CDdmAdpt_TrayModuleSelect", {{4357}, 0}},
      {"CDdmAdpt_PaperInDevice", {TrayIds(), 0, Listed::kAlways, true}},
      {"CDdmAdpt_FixedQuality", {Range(392, 403), 0}},
      {"CDdmAdpt_CustomPaperSize", {Range(5889, 5928), 0}},
      {"CDdmAdpt_CustomPaperName", {Range(5929, 5948), 32}},
      {"CDdmAdpt_StampScale", {{1856}, 0}},
      {"CDdmAdpt_PageComposeType", {{321}, 0}},
      {"CDdmAdpt_MixPageOrientation", {{328}, 0}},
      {"CDdmAdpt_OutputPaperSize", {{262}, 0}},
      {"CDdmAdpt_ProfileInputImage", {{1304, 1305}, 0}},
      {"CDdmAdpt_FewColorPrint", {{5153, 5126}, 0}},
      {"CDdmAdpt_PrintType", {{334, 336}, 0}},
      {"CDdmAdpt_AdjustObject", {{273}, 0}},
      {"CDdmAdpt_DefaultFontSize", {{385}, 0}},
      {"CDdmAdpt_HeaderLFHeight", {{359}, 0}},
      {"CDdmAdpt_MemorySelect", {{4355}, 0}},
      {"CDdmAdpt_GradationEnhance", {{1366}, 0}},
      {"CDdmAdpt_SeparatorOptions", {{1313, 441}, 0}},
      {"CDdmAdpt_CenterMargin", {{1291, 1292}, 0}},
      {"CDdmAdpt_OutputPaperSize_PS", {{262}, 0}},
      {"CDdmAdpt_NegativeImage", {{29215}, 0, Listed::kMono}},
      {"CDdmAdpt_ICMMode", {{293}, 0}},
      {"CDdmAdpt_RequisiteFeatures", {{271, 1318, 270, 8, 383, 1355}, 0, Listed::kUnmapped}},
  };
  return table;
}

class DdmIdTableTest : public DdmTextTest {
 protected:
  // The identifiers a row lists for `manager`, whose generic adapter lists
  // `mapped`.
  static std::vector<uint16_t> Expected(const TableRow& row, Qvpf::CDeviceModelMgrDdm& manager,
                                        const std::vector<uint16_t>& mapped) {
    // The result of the first read is kept because a language that could not be read must not
    // count as one other than "PS".
    std::string pdl, os, imager;
    const bool pdlRead = manager.GetOptionString("PDLKind", pdl) == S_OK;
    manager.GetOptionString("OSType", os);
    manager.GetOptionString("pfsst_ImagerType", imager);
    switch (row.listed) {
      case Listed::kAlways:
        return row.ids;
      case Listed::kNupType:
        // "PCL" expects 264 on any system, while "PS" expects it on "WindowsVista" and not on
        // "Windows7".
        return pdlRead && (pdl != "PS" || os == "WindowsVista") ? row.ids : std::vector<uint16_t>{};
      case Listed::kMono:
        return imager == "Mono" ? row.ids : std::vector<uint16_t>{};
      case Listed::kUnmapped: {
        // Filters the row without reordering it: if the generic adapter lists 8, the row 271,
        // 1318, 270, 8, 383, 1355 is expected as 271, 1318, 270, 383, 1355.
        std::vector<uint16_t> ids;
        for (uint16_t id : row.ids)
          if (std::find(mapped.begin(), mapped.end(), id) == mapped.end()) ids.push_back(id);
        return ids;
      }
    }
    return {};
  }

  // Every registered adapter against its row, and the union against the
  // rows in order.
  void CheckAgainstTheTable(Qvpf::CDeviceModelMgrDdm& manager) {
    std::string pdl;
    manager.GetOptionString("PDLKind", pdl);
    const std::vector<std::string_view> plan = Qvpf::DdmAdapterPlan(Qvpf::DdmModelCode(manager), pdl, true);
    const auto& adapters = manager.Adapters();
    // From here plan[i] names the class of adapters[i]. Stopping on a different count keeps the
    // indexing below within both lists.
    ASSERT_EQ(adapters.size(), plan.size());
    std::vector<uint16_t> mapped;
    adapters.front()->GetFeatureIds(mapped);
    ASSERT_TRUE(std::is_sorted(mapped.begin(), mapped.end()));
    std::vector<uint16_t> expectedUnion = mapped;
    // Starts at 1 because entry 0 is the generic adapter, which has no row and whose identifiers
    // already open the expected union.
    for (size_t i = 1; i < plan.size(); ++i) {
      SCOPED_TRACE(plan[i]);
      const auto row = IdentifierTable().find(plan[i]);
      // A class added to the plan needs a row in the table, or the check stops here before the
      // missing row is dereferenced.
      ASSERT_NE(row, IdentifierTable().end());
      const std::vector<uint16_t> expected = Expected(row->second, manager, mapped);
      std::vector<uint16_t> ids;
      adapters[i]->GetFeatureIds(ids);
      // Appended before the sort below, because the union is compared in the order the adapter
      // itself reports.
      expectedUnion.insert(expectedUnion.end(), ids.begin(), ids.end());
      if (row->second.anyOrder) std::sort(ids.begin(), ids.end());
      EXPECT_EQ(ids, expected);
      for (uint16_t id : expected) {
        // A mapped identifier stays with the generic adapter.
        const bool isMapped = std::find(mapped.begin(), mapped.end(), id) != mapped.end();
        // Two adapters of one plan cannot both pass with the same unmapped identifier, as only one
        // of them can be found for it. Rows that share one, such as the two with 4357 or the two
        // with 262, therefore belong to different plans.
        EXPECT_EQ(manager.FindAdapter(id), isMapped ? adapters.front().get() : adapters[i].get()) << id;
        if (isMapped || row->second.kind < 0) continue;
        int32_t kind = -1;
        EXPECT_EQ(manager.GetDdmValueSize(id, &kind), row->second.kind == 0 ? 4 : row->second.kind) << id;
        EXPECT_EQ(kind, row->second.kind == 0 ? Qvpf::kDdmValueInt : Qvpf::kDdmValueText) << id;
      }
    }
    // The union repeats each adapter's list as it reports it.
    std::vector<uint16_t> all;
    manager.GetDdmIds(all);
    EXPECT_EQ(all, expectedUnion);
  }
};

// Gives the generic adapter identifier 8, so that the row listed only while unmapped is also tried
// with one of its identifiers taken.
const std::string kMappedPaper =
    "*Feature: PaperSize\n{\n *InputType: PickOne\n *DdmMap: 8\n *DefaultOption: A4\n"
    " *Option: A4\n {\n  *DdmMap: 9\n }\n}\n";

TEST_F(DdmIdTableTest, EveryRegisteredClassListsItsRow) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Together the cases reach both outcomes of each condition: 264 is expected for the languages
  // other than "PS", and 29215 only for the monochrome description.
  const Case cases[] = {
      // The description maps the colour temperature itself: the generic
      // adapter keeps 287 and the union lists it twice.
      {"PostScript, colour",
       PdlKind("PS") + kMappedPaper + Feature("OSType", {"Windows7"}) + Feature("pfsst_ImagerType", {"Color"}) +
           "*Feature: RGBColorTemperature\n{\n *InputType: PickOne\n *DdmMap: 287\n *DefaultOption: 6500K\n"
           " *Option: 6500K\n {\n  *DdmMap: 1\n }\n}\n"},
      {"PostScript, monochrome", PdlKind("PS") + Feature("pfsst_ImagerType", {"Mono"})},
      {"PCL, tray model group", "*ModelID: 0x7D5\n" + PdlKind("PCL") + kMappedPaper},
      {"QDN", PdlKind("QDN")},
      {"KTVN", PdlKind("KTVN") + kMappedPaper},
      {"another language", PdlKind("ESCP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto manager = Make(c.text);
    // A failed assertion inside the helper returns from the helper alone, so the remaining cases
    // still run.
    CheckAgainstTheTable(*manager);
  }
}

// The conditions are asked again whenever the union is: an option changed
// after registration changes the list, not the routing.
TEST_F(DdmIdTableTest, ConditionsAreEvaluatedAtEachCall) {
  // The first option listed is the default, so the adapters are registered while the imager is
  // "Color".
  auto manager = Make(PdlKind("PS") + Feature("pfsst_ImagerType", {"Color", "Mono"}));
  std::vector<uint16_t> ids;
  manager->GetDdmIds(ids);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 29215), 0);
  ASSERT_EQ(manager->SetOptionString("pfsst_ImagerType", "Mono"), S_OK);
  // Emptied so that the second count covers the second call alone.
  ids.clear();
  manager->GetDdmIds(ids);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 29215), 1);
  // The identifier is now in the union, yet no adapter is found for it, because it was not listed
  // when the adapters were registered.
  EXPECT_EQ(manager->FindAdapter(29215), nullptr);
}

}  // namespace
}  // namespace ddmtest
