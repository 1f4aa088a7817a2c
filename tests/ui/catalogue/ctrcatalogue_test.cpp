// The control catalogue as the data file transcribes it: every name built
// with its class and construction values, by the group the file gives,
// from a display of another name (so that a fixed display name shows);
// the favorites dialogs' rows with and without their creator context.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/platform_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/catalogue/ctrdescription.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/ctrcreator.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"

namespace {

using Qvpf::CCtrCreator;
using Qvpf::CCtrlBase;

struct CatalogueRow {
  int group = 0;
  std::string display;
  std::vector<std::string> conditions;
  std::string name;
  std::string expected;  // CLASS CONSTRUCTION
};

struct Catalogue {
  std::vector<int> groups;
  std::vector<CatalogueRow> rows;
};

Catalogue ReadCatalogue() {
  Catalogue catalogue;
  std::ifstream in(prntest::SourceRoot() + "/tests/data/control_catalogue.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("group ", 0) == 0) {
      std::string word;
      int number = 0;
      words >> word >> number;
      catalogue.groups.push_back(number);
      continue;
    }
    CatalogueRow row;
    std::string conditions;
    words >> row.group >> row.display >> conditions >> row.name;
    EXPECT_EQ(row.name.back(), ':') << line;
    row.name.pop_back();
    std::getline(words >> std::ws, row.expected);
    std::istringstream list(conditions);
    for (std::string item; std::getline(list, item, ',');)
      if (item != "-") row.conditions.push_back(item);
    catalogue.rows.push_back(row);
  }
  return catalogue;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The settings the factory decides by, at their defaults unless a row says.
const char kCatalogueLayout[] = R"(*Feature: RESDLL
{
  *Option: Res
  {
    *Name: R.DLL
  }
}
*Feature: pfsst_MixSizeSettingPattern
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: First
  *Option: First
  *Option: Second
}
*Feature: PDLKind
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: PS
  *Option: PS
  *Option: QDN
}
*Dialog: DLG_Catalogue
{
)";

constexpr char kCreator[] = "DLG_Creator";

class CtrCatalogueTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    catalogue_ = ReadCatalogue();
    // Every name of the file, declared in one dialog: the controls read
    // their items from the layout as they are built.
    std::string layout = kCatalogueLayout;
    std::set<std::string> declared;
    for (const CatalogueRow& row : catalogue_.rows)
      if (declared.insert(row.name).second) layout += "  *StaticText: " + row.name + "\n  {\n  }\n";
    Load(layout + "}\n");
  }
  Catalogue catalogue_;
  // The row's expected line as built from the display kCreator.
  static std::string Expected(const CatalogueRow& row) {
    return ReplaceAll(row.expected, "display *", std::string("display \"") + kCreator + "\"");
  }
  // The row's line as the factory builds it, or "none".
  std::string Build(const CatalogueRow& row, void* context) {
    facade_.SetOptionString("pfsst_MixSizeSettingPattern", "First");
    facade_.SetOptionString("PDLKind", "PS");
    for (const std::string& condition : row.conditions) {
      const size_t eq = condition.find('=');
      if (eq != std::string::npos) facade_.SetOptionString(condition.substr(0, eq), condition.substr(eq + 1));
    }
    CCtrCreator creator(&owner_, &facade_);
    try {
      std::unique_ptr<CCtrlBase> control(creator.CreateControlSpecific(row.name, host_, kCreator, context));
      return control != nullptr ? Qvpf::DescribeControl(*control) : "none";
    } catch (const std::exception& e) {
      return std::string("throws ") + e.what();
    }
  }
};

TEST_F(CtrCatalogueTest, EveryNameGetsItsClassAndConstructionFromItsGroup) {
  ASSERT_EQ(catalogue_.groups.size(), 57u);
  for (size_t i = 0; i < catalogue_.groups.size(); ++i) EXPECT_EQ(catalogue_.groups[i], static_cast<int>(i + 1));
  ASSERT_FALSE(catalogue_.rows.empty());

  Qvpf::CFavoriteDataCache cache(&facade_);
  Qvpf::CDspFavoriteInfo favorites(&facade_, nullptr, 0);
  const Qvpf::CCtrlChain& chain = CCtrCreator::Catalogue();
  std::set<std::string> names;
  for (const CatalogueRow& row : catalogue_.rows) {
    names.insert(row.name);
    void* context = nullptr;
    for (const std::string& condition : row.conditions) {
      if (condition == "favorites") context = &favorites;
      if (condition == "cache") context = &cache;
    }
    EXPECT_EQ(Build(row, context), Expected(row)) << row.name;
    const std::vector<int32_t> groups = chain.GroupsOf(row.name);
    EXPECT_EQ(groups.empty() ? 0 : groups.front(), row.group) << row.name;
  }
  // The chain has no name of its own beyond the file's.
  EXPECT_EQ(chain.Size(), names.size());
}

TEST_F(CtrCatalogueTest, FavoritesDialogsWithoutTheirCreatorContext) {
  for (const CatalogueRow& row : catalogue_.rows) {
    for (const std::string& condition : row.conditions) {
      // The save and load setting rows give nothing: the generic class follows.
      if (condition == "favorites") {
        EXPECT_EQ(Build(row, nullptr), "none") << row.name;
      }
      // The edit dialog's controls are built, holding no working copy.
      if (condition == "cache") {
        EXPECT_EQ(Build(row, nullptr), ReplaceAll(Expected(row), "context held", "context null")) << row.name;
      }
    }
  }
}

}  // namespace
