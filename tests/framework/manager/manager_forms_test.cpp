// The typed get and set forms, option positions and display names, the
// attribute lists with their special keywords, macro values and the
// settings maps.
#include "framework/feature/optionmacro.h"
#include "platform/wstring.h"
#include "tests/framework/manager/manager_fixture.h"

namespace mgrtest {
namespace {

using Qvpf::CDeviceModelMgr;

// Checks the manager's typed calls by setting values through one form and reading them through
// another, or by looking at what arrived in the in-memory PostScript core. The fixture hands over
// printer, description, DEVMODE and core before Initialize, which fails without a description or a
// core; an ASSERT failing there keeps the test body from running. Where a test needs attributes
// that the core cannot supply, it makes a second manager and puts a table-driven feature into its
// map. The macro evaluator is set outside any manager, so the test that installs one also takes it
// out.
class ManagerFormsTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    HandOver(manager_);
    ASSERT_EQ(manager_.Initialize(true), S_OK);
  }
  CDeviceModelMgr manager_;
};

TEST_F(ManagerFormsTest, IntegerForms) {
  // "JobNumber" is a core feature that takes any text.
  EXPECT_EQ(manager_.SetOptionInt("JobNumber", -5), S_OK);
  EXPECT_EQ(core_.Current("JobNumber"), "-5");
  // The lowest value is a case of its own: its magnitude does not fit in int32_t, so a conversion
  // that negates first would overflow.
  EXPECT_EQ(manager_.SetOptionInt("JobNumber", INT32_MIN), S_OK);
  EXPECT_EQ(core_.Current("JobNumber"), "-2147483648");

  struct Case {
    const char* text;
    int32_t value;
  };
  // Blanks and a sign may lead, and reading stops at the first other character: "  -7x" gives -7.
  // Values out of range are held at the limits, and text without digits, even empty text, is S_OK
  // with 0.
  for (const Case& c : {Case{"12ab", 12}, Case{"abc", 0}, Case{"  -7x", -7}, Case{"+3", 3},
                        Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN}, Case{"", 0}}) {
    ASSERT_EQ(manager_.SetOptionString("JobNumber", c.text), S_OK);
    int32_t value = 1234;
    EXPECT_EQ(manager_.GetOptionInt("JobNumber", value), S_OK) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// On a failed read the three forms differ: the narrow one clears its output, the integer one sets
// 0, and the wide one leaves the old text.
TEST_F(ManagerFormsTest, FailuresLeaveTheDocumentedOutputs) {
  std::string text = "old";
  EXPECT_EQ(manager_.GetOptionString("NoSuchFeature", text), E_FAIL);
  EXPECT_EQ(text, "");
  int32_t value = 42;
  EXPECT_EQ(manager_.GetOptionInt("NoSuchFeature", value), E_FAIL);
  EXPECT_EQ(value, 0);
  WString wide = WSTR("old");
  EXPECT_EQ(manager_.GetOptionWide("NoSuchFeature", wide), E_FAIL);
  EXPECT_EQ(wide, WSTR("old"));
  // An empty option converts to no characters: a failure, output kept.
  ASSERT_EQ(manager_.SetOptionString("JobNumber", ""), S_OK);
  EXPECT_EQ(manager_.GetOptionWide("JobNumber", wide), E_FAIL);
  EXPECT_EQ(wide, WSTR("old"));
  // The narrow form has just accepted an empty text for the same feature; the wide one refuses it.
  EXPECT_EQ(manager_.SetOptionWide("JobNumber", WSTR("")), E_FAIL);
  EXPECT_EQ(manager_.SetOptionWide("JobNumber", WSTR("\u00e9t\u00e9")), S_OK);
  // U+00E9 becomes the two bytes C3 A9, so the three wide characters reach the core as five bytes
  // of UTF-8.
  EXPECT_EQ(core_.Current("JobNumber"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(manager_.GetOptionWide("JobNumber", wide), S_OK);
  EXPECT_EQ(wide, WSTR("\u00e9t\u00e9"));
  // A refused set.
  EXPECT_EQ(manager_.SetOptionString("Resolution", "300dpi"), E_FAIL);
  EXPECT_EQ(manager_.SetOptionString("NoSuchFeature", "x"), E_FAIL);
}

TEST_F(ManagerFormsTest, OptionIndexAndNames) {
  EXPECT_EQ(manager_.GetOptionIndexString("Resolution", "DPI600"), 0);
  EXPECT_EQ(manager_.GetOptionIndexString("Resolution", "DPI1200"), 1);
  std::vector<std::string> options;
  ASSERT_EQ(manager_.GetOptionNames("Resolution", options, 0), S_OK);
  ASSERT_EQ(options.size(), 2u);
  // An option that is not found gives the number of options, here 2, and not a negative value, so
  // a caller checks the index against the count.
  EXPECT_EQ(manager_.GetOptionIndexString("Resolution", "300dpi"), 2);
  // An unknown feature gives 0, the same number as a first option; the feature has to be known
  // before the index means anything.
  EXPECT_EQ(manager_.GetOptionIndexString("NoSuchFeature", "x"), 0);

  std::list<std::string> list;
  EXPECT_EQ(manager_.GetOptionNameList("OSType", list, 0), S_OK);
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(manager_.GetOptionNames("NoSuchFeature", options, 0), E_FAIL);
  const char** array = nullptr;
  DWORD count = 0;
  EXPECT_EQ(manager_.GetOptionArray(nullptr, &array, &count, 0), E_INVALIDARG);
  EXPECT_EQ(manager_.GetOptionArray("Resolution", nullptr, &count, 0), E_INVALIDARG);
  EXPECT_EQ(manager_.GetFeatureArray(nullptr, &count), E_INVALIDARG);

  std::vector<std::string> names;
  std::list<std::string> nameList;
  ASSERT_EQ(manager_.GetFeatureNames(names), S_OK);
  ASSERT_EQ(manager_.GetFeatureNameList(nameList), S_OK);
  EXPECT_EQ(std::vector<std::string>(nameList.begin(), nameList.end()), names);

  // Kinds: a core feature of the installable options is a printer property.
  EXPECT_EQ(manager_.GetFeaturePropertyKindString("JobNumber"), Qvpf::kPropertyKindDocument);
  EXPECT_EQ(manager_.GetFeatureInputTypeString("JobNumber"), Qvpf::kInputTypePickOne);
  EXPECT_EQ(manager_.GetFeaturePropertyKindString("NoSuchFeature"), Qvpf::kPropertyKindNone);
  EXPECT_EQ(manager_.GetFeatureInputTypeString("NoSuchFeature"), Qvpf::kInputTypeNone);
}

TEST_F(ManagerFormsTest, DisplayNames) {
  WString name;
  EXPECT_TRUE(manager_.GetFeatureDisplayNameString("JobNumber", name));
  EXPECT_EQ(name, WSTR("JobNumber"));
  EXPECT_TRUE(manager_.GetOptionDisplayNameString("Resolution", "DPI600", name));
  EXPECT_FALSE(manager_.GetFeatureDisplayNameString("NoSuchFeature", name));
  const WCHAR* text = nullptr;
  EXPECT_EQ(manager_.GetFeatureDisplayName(nullptr, &text), E_INVALIDARG);
  EXPECT_EQ(manager_.GetFeatureDisplayName("JobNumber", nullptr), E_INVALIDARG);
  EXPECT_EQ(manager_.GetOptionDisplayName("JobNumber", nullptr, &text), E_INVALIDARG);
  EXPECT_EQ(manager_.GetFeatureDisplayName("NoSuchFeature", &text), E_FAIL);

  // A display name that is not wide text is not handed out as one.
  TestManager manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  auto feature = std::make_unique<TableFeature>("Narrow", &manager);
  // The type decides, not the content: Text marks the bytes as ASCII, and the wide form must not
  // return them as WCHARs.
  feature->attributes["DisplayName"] = TableFeature::Text("narrow");
  ASSERT_TRUE(manager.InsertFeature("Narrow", std::move(feature)));
  EXPECT_EQ(manager.GetFeatureDisplayName("Narrow", &text), E_FAIL);
}

TEST_F(ManagerFormsTest, OptionAttributeListsOfGeometry) {
  // The core's rectangle left 10, top 20, right 30, bottom 40 is listed as
  // top, bottom, right, left.
  std::vector<std::string> values;
  ASSERT_EQ(manager_.GetOptionAttributeList("JobNumber", "1", "ImageableArea", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"20", "40", "30", "10"}));
  values.clear();
  ASSERT_EQ(manager_.GetOptionAttributeList("JobNumber", "1", "PaperDimension", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"210000", "297000"}));
  // Core settings without an object reach the core too.
  values.clear();
  ASSERT_EQ(manager_.GetOptionAttributeList("PageSize", "A4", "PaperDimension", values), S_OK);
  EXPECT_EQ(values.size(), 2u);
  values.clear();
  EXPECT_EQ(manager_.GetOptionAttributeList("JobNumber", "1", "NoSuchAttribute", values), E_FAIL);
  // The action and code-range keywords of a name without an object: nothing.
  for (const char* keyword : {"*Action:", "*MinMaxSb:", "*MinMaxDb:", "*InhibitCharsSb:", "*InhibitCharsDb:",
                              "*ErrMsgID:"}) {
    // For these keywords S_OK with an empty list means that there is nothing to report, unlike the
    // E_FAIL for an unknown attribute above.
    EXPECT_EQ(manager_.GetOptionAttributeList("NoSuchFeature", "x", keyword, values), S_OK) << keyword;
    EXPECT_TRUE(values.empty()) << keyword;
  }
}

TEST_F(ManagerFormsTest, FeatureAttributeListKeywords) {
  TestManager manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  auto feature = std::make_unique<TableFeature>("Table", &manager);
  // Only the first "=" splits, so the second part keeps its own: "left" and "right=more".
  feature->attributes["*Bitmap:"] = TableFeature::Text("left=right=more");
  feature->attributes["*Plain:"] = TableFeature::Text("value");
  feature->attributes["*Action:"] = TableFeature::Text("Apply");
  // Read together with "*DataType:" below: "BYTE, 4" makes it one string of two lower-case hex
  // digits per byte, 01 0A FF 00 giving "010aff00".
  feature->attributes["DefaultOption"] = {Qvpf::kAttributeBinary, {0x01, 0x0A, 0xFF, 0x00}};
  feature->attributes["*DataType:"] = TableFeature::Text("BYTE, 4");
  // Low byte first: 0x2A is 42, the text expected further down.
  feature->optionAttributes["A"]["*Count:"] = {Qvpf::kAttributeDword, {0x2A, 0, 0, 0}};
  // Taken before the move, as the unique_ptr is empty afterwards; the manager then owns the
  // feature, and the pointer serves while the feature stays in its map.
  TableFeature* table = feature.get();
  ASSERT_TRUE(manager.InsertFeature("Table", std::move(feature)));

  struct Case {
    const char* keyword;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{"*Bitmap:", {"left", "right=more"}}, Case{"*Plain:", {"value"}},
                        Case{"*Action:", {"Apply"}}, Case{"DefaultOption", {"010aff00"}}}) {
    std::vector<std::string> values;
    ASSERT_EQ(manager.GetFeatureAttributeList("Table", c.keyword, values), S_OK) << c.keyword;
    EXPECT_EQ(values, c.expected) << c.keyword;
  }
  // Without "=" the whole value twice; "BYTE" alone keeps the default text.
  table->attributes["*Bitmap:"] = TableFeature::Text("whole");
  table->attributes["*DataType:"] = TableFeature::Text("BYTE");
  table->attributes["DefaultOption"] = TableFeature::Text("On");
  std::vector<std::string> values;
  ASSERT_EQ(manager.GetFeatureAttributeList("Table", "*Bitmap:", values), S_OK);
  ASSERT_EQ(manager.GetFeatureAttributeList("Table", "DefaultOption", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"whole", "whole", "On"}));
  // Lists append; a missing attribute is the feature's failure.
  EXPECT_EQ(manager.GetFeatureAttributeList("Table", "*Missing:", values), E_FAIL);
  EXPECT_EQ(values.size(), 3u);
  // A DWORD option attribute is listed in decimal.
  values.clear();
  ASSERT_EQ(manager.GetOptionAttributeList("Table", "A", "*Count:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"42"}));
  // A core setting without an object: the core's text.
  values.clear();
  EXPECT_EQ(manager.GetFeatureAttributeList("PageSize", "DisplayName", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"PageSize"}));
}

TEST_F(ManagerFormsTest, GlobalAttributeStringsAndMacroValues) {
  std::string value;
  EXPECT_EQ(manager_.GetGlobalAttributeString("LanguageLevel", value), S_OK);
  EXPECT_EQ(value, "3");
  // A DWORD answer is no text.
  EXPECT_EQ(manager_.GetGlobalAttributeString("PrinterMemory", value), E_INVALIDARG);
  EXPECT_EQ(manager_.GetGlobalAttributeString("NoSuchKeyword", value), E_FAIL);

  // Without an evaluator no macro evaluates: an "@" text stays.
  Qvpf::SetOptionMacroEvaluator(nullptr);
  std::string text = "@Macro";
  // False means a macro that could not be evaluated; a text without "@" is true even with no
  // evaluator, since there is nothing to expand.
  EXPECT_FALSE(manager_.ExpandMacroValue(text));
  EXPECT_EQ(text, "@Macro");
  text = "plain";
  EXPECT_TRUE(manager_.ExpandMacroValue(text));
  EXPECT_EQ(text, "plain");

  // With one, the first result replaces the text.
  Qvpf::SetOptionMacroEvaluator([](Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*,
                                   const std::string& macro, std::vector<std::string>& values) {
    if (macro == "@Two") values = {"first", "second"};
    // The return value says whether the macro is known, separately from the results: "@None" is
    // known but yields no values, so its text stays and the call still succeeds.
    return macro == "@Two" || macro == "@None";
  });
  text = "@Two";
  EXPECT_TRUE(manager_.ExpandMacroValue(text));
  EXPECT_EQ(text, "first");
  // A global text that names a macro is replaced by its first result.
  ASSERT_EQ(manager_.GetGlobalAttributeString("MacroValue", value), S_OK);
  EXPECT_EQ(value, "first");
  text = "@None";
  EXPECT_TRUE(manager_.ExpandMacroValue(text));
  EXPECT_EQ(text, "@None");
  text = "@Unknown";
  EXPECT_FALSE(manager_.ExpandMacroValue(text));
  EXPECT_EQ(text, "@Unknown");

  TestManager manager;
  HandOver(manager);
  ASSERT_EQ(manager.Initialize(true), S_OK);
  auto feature = std::make_unique<TableFeature>("Table", &manager);
  feature->attributes["*Target:"] = TableFeature::Text("@Two");
  ASSERT_TRUE(manager.InsertFeature("Table", std::move(feature)));
  std::vector<std::string> values;
  ASSERT_EQ(manager.GetFeatureAttributeList("Table", "*Target:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"first"}));
  // The evaluator outlives the managers of this test, so it is removed for the tests that follow.
  Qvpf::SetOptionMacroEvaluator(nullptr);
}

TEST_F(ManagerFormsTest, SettingsMapRoundTrip) {
  auto settings = manager_.CreateSettingsMap();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->at("Resolution"), "DPI600");
  EXPECT_EQ(settings->count("OSType"), 0u);  // not listed
  // A listed feature gets an entry even when its current option is empty, as JobNumber's is at the
  // start.
  EXPECT_EQ(settings->count("JobNumber"), 1u);

  // Applying it unchanged sets nothing.
  core_.setCalls = 0;
  manager_.ApplySettingsMap(*settings);
  EXPECT_EQ(core_.setCalls, 0);

  // One changed entry sets that one feature only.
  (*settings)["Resolution"] = "DPI1200";
  manager_.ApplySettingsMap(*settings);
  // The counter goes up for each SetOptions call, also a refused one, so 1 shows that no other
  // entry was sent to the core.
  EXPECT_EQ(core_.setCalls, 1);
  EXPECT_EQ(core_.Current("Resolution"), "1200dpi");
}

// A feature locked to its customized default refuses another option: the
// string form reports E_FAIL, the integer form the feature's S_FALSE.
TEST_F(ManagerTest, LockedFeatureRefusesOtherOptions) {
  // The customized default 1 differs from the ordinary default 2, so the option read at the end
  // shows which one counts.
  auto description = Describe(
      "*PDCTID: \"P100\"\n"
      "*Feature: Locked\n{\n *OEMDataType: TEMPORARY\n *CustomizeFlag: NotChange\n *CustomizedDefault: 1\n *DefaultOption: 2\n"
      " *Option: 1\n {\n }\n *Option: 2\n {\n }\n}\n");
  // Declared after the description, so it is destroyed first: HandOver passes only a raw pointer.
  CDeviceModelMgr manager;
  HandOver(manager, description.get());
  ASSERT_EQ(manager.Initialize(true), S_OK);
  EXPECT_TRUE(manager.IsCustomizedDriver());
  EXPECT_EQ(manager.SetOptionString("Locked", "2"), E_FAIL);
  // S_FALSE passes a SUCCEEDED test, so a caller of the integer form has to compare with S_OK to
  // notice the refusal.
  EXPECT_EQ(manager.SetOptionInt("Locked", 2), S_FALSE);
  std::string option;
  ASSERT_EQ(manager.GetOptionString("Locked", option), S_OK);
  EXPECT_EQ(option, "1");
  std::vector<std::string> values;
  ASSERT_EQ(manager.GetFeatureAttributeList("Locked", "*CustomizeFlag:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"NotChange"}));
}

}  // namespace
}  // namespace mgrtest
