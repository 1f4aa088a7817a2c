// The feature base classes over test doubles of the models and the manager:
// the model fallback, the customization locks and attributes, the "@CM_"
// option filter and the core mapping of description features.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/feature/feature.h"
#include "framework/feature/optionmacro.h"
#include "framework/util/storedpassword.h"
#include "platform/wstring.h"
#include "tests/framework/feature/feature_test_support.h"

namespace {

using featuretest::FakeContainer;
using featuretest::FakeManager;
using featuretest::FakeModel;
using Qvpf::CFeature;
using Qvpf::CFeature_GpdPpd;
using Qvpf::CFeature_PlugIn;
using Qvpf::NodeHandle;

// A null pointer becomes the text "<null>", because building a std::string from null is undefined.
// A missing answer then shows up as a plain mismatch in the expectation.
std::string Text(const BYTE* data) { return data != nullptr ? reinterpret_cast<const char*>(data) : "<null>"; }

// The outputs of one GetAttribute call. The data pointer is borrowed and nothing here frees it.
// The initial E_FAIL, null and zeros are what a test sees for outputs the call leaves untouched.
struct Answer {
  HRESULT hr = E_FAIL;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};

Answer Attribute(CFeature& feature, const char* name) {
  Answer a;
  a.hr = feature.GetAttribute(name, &a.type, &a.data, &a.size);
  return a;
}

// The fake models write into one shared log, so the order of its entries is the order of calls
// across models. The log is declared before the models and therefore outlives them, which matters
// because they are handed its address.
class FeatureTest : public ::testing::Test {
 protected:
  // The evaluator is set through a free function and not through a feature, so it would stay
  // installed for the next test. TearDown also runs after a failed ASSERT, so resetting it here
  // covers that path too.
  void TearDown() override { Qvpf::SetOptionMacroEvaluator(nullptr); }

  std::vector<std::string> log;
  FakeContainer models;
  FakeManager manager;
};

// ---------------------------------------------------------------------------
// Model fallback

TEST_F(FeatureTest, FallbackAsksModelsInOrderAndStopsAtFirstSuccess) {
  FakeModel* m0 = models.Put(0, &log);
  FakeModel* m1 = models.Put(1, &log);
  FakeModel* m2 = models.Put(2, &log);
  m1->Add("Quality", {"Draft", "Fine"}, "Fine").getResult = S_FALSE;  // S_FALSE does not stop the search
  m2->Add("Quality", {"Draft", "Fine"}, "Draft");
  m0->Add("Other", {}, "");
  // The index 2 is where the search ends: models 0, 1 and 2 are asked in that order. A feature
  // built with index 0 in the tests below works with model 0.
  CFeature feature(&models, "Quality", 2, &manager, 0);

  // Drops whatever the setup and the constructor logged, so that the comparison below sees the
  // calls of this one GetOption.
  log.clear();
  const char* option = nullptr;
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Draft");
  // Model 0 has no Quality and fails, model 1 answers S_FALSE, and both are passed over. The
  // search needs exactly S_OK, so a check with SUCCEEDED would wrongly stop at model 1.
  EXPECT_EQ(log, (std::vector<std::string>{"m0.GetOption:Quality", "m1.GetOption:Quality", "m2.GetOption:Quality"}));

  // The first model that succeeds takes the change; later ones are not asked.
  m1->features["Quality"].getResult = S_OK;
  log.clear();
  DWORD result = 7;
  ASSERT_EQ(feature.SetOption("Fine", &result), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"m0.SetOption:Quality", "m1.SetOption:Quality"}));
  EXPECT_EQ(m1->features["Quality"].current, "Fine");
  EXPECT_EQ(m2->features["Quality"].current, "Draft");
}

TEST_F(FeatureTest, FallbackAnswersLastPresentModelOrFailWithoutModels) {
  FakeModel* m0 = models.Put(0, &log);
  // E_INVALIDARG differs from the E_FAIL expected of the empty container further down, which shows
  // that the model's own error code is handed through.
  m0->Add("Quality", {"Draft"}, "Draft").getResult = E_INVALIDARG;
  CFeature feature(&models, "Quality", 2, &manager, 0);
  const char* option = nullptr;
  EXPECT_EQ(feature.GetOption(&option), E_INVALIDARG);  // models 1 and 2 are absent and skipped

  FakeContainer empty;
  CFeature lonely(&empty, "Quality", 2, &manager, 0);
  EXPECT_EQ(lonely.GetOption(&option), E_FAIL);
  DWORD result = 0;
  EXPECT_EQ(lonely.SetOption("Draft", &result), E_FAIL);
}

// A read goes past a core that does not list the feature, and the core is
// asked again once the model set changes. The core is never left out when
// it is the last model: its result is then the answer.
TEST_F(FeatureTest, FallbackLeavesOutACoreThatDoesNotListTheFeature) {
  featuretest::FakeCoreHelper core;
  // With lists set, the fake core can name its features. The name list and the option values are
  // separate, so a test can tell "does not list it" from "was asked and failed".
  core.lists = true;
  core.listed = {"Resolution"};
  core.options = {{"Resolution", "600dpi"}};
  FakeModel* m0 = models.Put(0, &log);
  // The core takes the place between model 0 and model 2 in the search, so a feature it lists is
  // answered by it before the public model gets a turn.
  models.CreatePpdModel(&core);
  FakeModel* m2 = models.Put(2, &log);
  m0->Add("Quality", {}, "Fine");
  m2->Add("Orientation", {}, "Landscape");

  // One feature name with its expected result. A null option means that no text is expected, and
  // coreAsked says whether the read may reach the core at all.
  struct Row {
    const char* feature;
    HRESULT hr;
    const char* option;
    bool coreAsked;
  };
  const Row rows[] = {
      {"Quality", S_OK, "Fine", false},            // the description model's
      {"Resolution", S_OK, "600dpi", true},        // the core's
      {"Orientation", S_OK, "Landscape", false},   // the public model's: not listed by the core
      {"Nowhere", E_FAIL, nullptr, false},         // no model's: the last model's failure
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.feature);
    CFeature feature(&models, row.feature, 2, &manager, 0);
    // The same object is read twice, so that anything it remembers from the first read about the
    // core must give the same result on the second.
    for (int read = 0; read < 2; ++read) {
      // Cleared for each read, since coreAsked is judged per read and an entry left from the first
      // would hide a skipped second one.
      core.getCalls.clear();
      const char* option = nullptr;
      EXPECT_EQ(feature.GetOption(&option), row.hr);
      if (row.option != nullptr) {
        EXPECT_STREQ(option, row.option);
      }
      EXPECT_EQ(!core.getCalls.empty(), row.coreAsked);
    }
  }

  // A read first, then the core is bound again and now lists the feature:
  // it answers before the public model, as it would have from the start.
  CFeature orientation(&models, "Orientation", 2, &manager, 0);
  const char* option = nullptr;
  ASSERT_EQ(orientation.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Landscape");
  featuretest::FakeCoreHelper listing;
  listing.lists = true;
  listing.listed = {"Orientation"};
  listing.options = {{"Orientation", "CoreAnswer"}};
  // The core is replaced under a living feature. What the feature learned from the earlier read,
  // that the core does not list Orientation, must not survive this call.
  models.BindCoreHelperPS(&listing);
  ASSERT_EQ(orientation.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "CoreAnswer");
  DWORD result = 0;
  EXPECT_EQ(orientation.SetOption("Portrait", &result), S_OK);
  // The write reaches the newly bound core, although model 2 holds the feature as well: the core
  // comes first and accepts it.
  EXPECT_EQ(listing.setCalls.size(), 1u);

  // A core that cannot list its features is asked for every name.
  featuretest::FakeCoreHelper silent;
  silent.options = {{"Orientation", "Silent"}};
  models.BindCoreHelperPS(&silent);
  ASSERT_EQ(orientation.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Silent");

  // Without the public model the core is the last model and is asked.
  FakeContainer noPublic;
  noPublic.Put(0, &log);
  // This is the first core again, which lists Resolution alone. Being last in the search, it is
  // still asked for a name it does not list.
  noPublic.CreatePpdModel(&core);
  CFeature nowhere(&noPublic, "Nowhere", 2, &manager, 0);
  core.getCalls.clear();
  // The code tells who answered: E_INVALIDARG is the core's own result, whereas the same name gave
  // E_FAIL in the table above, where the public model came last.
  EXPECT_EQ(nowhere.GetOption(&option), E_INVALIDARG);
  EXPECT_EQ(core.getCalls, std::vector<std::string>{"Nowhere"});
}

// ---------------------------------------------------------------------------
// Customization

TEST_F(FeatureTest, NotCustomizedDriverAnswersNoneAndModelDefault) {
  FakeModel* m0 = models.Put(0, &log);
  featuretest::FakeFeature& data = m0->Add("Quality", {"Draft", "Fine"}, "Draft");
  data.attributes["DefaultOption"] = "Fine";
  data.attributes["*CustomizeFlag:"] = "NotChange";  // ignored: the driver is not customized
  data.attributes["*CustomizedDefault:"] = "Draft";
  CFeature feature(&models, "Quality", 0, &manager, 0);

  const Answer flag = Attribute(feature, "*CustomizeFlag:");
  EXPECT_EQ(flag.hr, S_OK);
  EXPECT_EQ(Text(flag.data), "None");
  EXPECT_EQ(flag.type, Qvpf::kAttributeAscii);
  // Sizes of text attributes count the terminating zero: "None" has 4 characters, so 5 bytes.
  EXPECT_EQ(flag.size, 5u);
  EXPECT_EQ(feature.GetCustomizeState().Flags(), Qvpf::CCustomizeState::kFlagNone);
  EXPECT_EQ(Text(Attribute(feature, "DefaultOption").data), "Fine");
  DWORD result = 0;
  // On a driver that is not customized, the stored NotChange does not lock the feature and the
  // write goes through.
  EXPECT_EQ(feature.SetOption("Fine", &result), S_OK);
}

using FakeFeature = featuretest::FakeFeature;

// A customized driver with a locked feature. The customized default, Fine, differs from both the
// stored option and the model's default, Normal, so an answer shows which source it came from.
class LockedFeatureTest : public FeatureTest {
 protected:
  void SetUp() override {
    // Must be set before a test constructs its feature, because the customization is already read
    // in the constructor.
    manager.customized = true;
    m0 = models.Put(0, &log);
    FakeFeature& data = m0->Add("Quality", {"Draft", "Normal", "Fine"}, "Normal");
    data.attributes["DefaultOption"] = "Normal";
    data.attributes["*CustomizeFlag:"] = "NotChange";
    data.attributes["*CustomizedDefault:"] = "Fine";
  }
  FakeModel* m0 = nullptr;
};

// A lock works on both sides: reads answer the customized default whatever is stored, and writes
// are refused unless they ask for that same default.
TEST_F(LockedFeatureTest, LockedFeatureAnswersAndAcceptsOnlyItsCustomizedDefault) {
  CFeature feature(&models, "Quality", 0, &manager, 0);
  // 6 is 2 + 4. The flag DefaultOption alone gives 2 in the table of CustomizationCases, so
  // NotChange includes that bit, which replaces the default, and adds 4 for the lock.
  EXPECT_EQ(feature.GetCustomizeState().Flags(), 6);

  const char* option = nullptr;
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Fine");  // the stored option is Normal
  ASSERT_EQ(feature.GetOptionFromDevmode(nullptr, 0, &option), S_OK);
  EXPECT_STREQ(option, "Fine");

  DWORD result = 0;
  // A refused write answers S_FALSE, which is a success code. A caller testing with SUCCEEDED
  // would take it for a write, so the stored option is checked as well.
  EXPECT_EQ(feature.SetOption("Draft", &result), S_FALSE);
  EXPECT_EQ(m0->features["Quality"].current, "Normal");
  const BYTE bytes[] = {1};
  // Raw bytes are refused with a real failure, unlike the S_FALSE that a refused option name gets.
  EXPECT_EQ(feature.SetValue(bytes, 1), E_FAIL);
  PRINT_FEATURE_OPTION pair{"Quality", "Draft"};
  DWORD written = 0;
  EXPECT_EQ(feature.SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result), S_FALSE);
  // The devmode write is refused even with no pairs, so the lock does not depend on finding an
  // offending pair.
  EXPECT_EQ(feature.SetOptionsInDevmode(nullptr, 0, FALSE, nullptr, 0, &written, &result), S_FALSE);
  EXPECT_EQ(m0->features["Quality"].current, "Normal");

  // The customized default passes the lock and is really written: the model's stored option moves
  // from Normal to Fine.
  EXPECT_EQ(feature.SetOption("Fine", &result), S_OK);
  EXPECT_EQ(m0->features["Quality"].current, "Fine");

  // A failing read stays a failure.
  m0->features["Quality"].getResult = E_INVALIDARG;
  // The lock replaces the answer of a read that succeeded. It does not turn the model's error into
  // the customized default.
  EXPECT_EQ(feature.GetOption(&option), E_INVALIDARG);
}

// The two defaults stay reachable side by side: DefaultOption answers the customized one, and the
// model's own moves to "*FactoryDefault:".
TEST_F(LockedFeatureTest, CustomizationAttributes) {
  CFeature feature(&models, "Quality", 0, &manager, 0);
  EXPECT_EQ(Text(Attribute(feature, "DefaultOption").data), "Fine");
  EXPECT_EQ(Text(Attribute(feature, "*FactoryDefault:").data), "Normal");  // the uncustomized default
  const Answer flag = Attribute(feature, "*CustomizeFlag:");
  EXPECT_EQ(Text(flag.data), "NotChange");
  EXPECT_EQ(flag.size, 10u);
}

// Runs one feature through combinations of flag word and defaults. Flag words are matched by exact
// case, so "notchange" counts as unknown, like "Sometimes": flags 0, and the customized default is
// ignored.
TEST_F(LockedFeatureTest, CustomizationCases) {
  struct Case {
    const char* flag;
    const char* customizedDefault;  // null: no "*CustomizedDefault:"
    const char* modelDefault;       // null: no "DefaultOption" either
    // Expected bits: 0 for an unknown word, 1 for None, 2 for DefaultOption. Bit 2 decides whether
    // the customized default is used.
    uint16_t flags;
    const char* defaultAnswer;
    DWORD defaultType;
    // Counts the terminating zero, so "Normal" gives 7 and "Draft" gives 6. With no default
    // anywhere the size is 0, not 1.
    DWORD defaultSize;
  };
  const Case cases[] = {
      {"DefaultOption", nullptr, "Normal", 2, "Normal", Qvpf::kAttributeAscii, 7},
      {"DefaultOption", nullptr, nullptr, 2, "", 0, 0},
      {"DefaultOption", "Draft", "Normal", 2, "Draft", Qvpf::kAttributeAscii, 6},
      {"Sometimes", "Draft", "Normal", 0, "Normal", Qvpf::kAttributeAscii, 7},
      {"notchange", "Draft", "Normal", 0, "Normal", Qvpf::kAttributeAscii, 7},
      {"None", "Draft", "Normal", 1, "Normal", Qvpf::kAttributeAscii, 7},
  };
  for (const Case& c : cases) {
    FakeFeature& data = m0->features["Quality"];
    // The fake feature is shared by all rows, so attributes of the previous row have to go first.
    // A leftover default would change the result of a row that expects none.
    data.attributes.clear();
    data.attributes["*CustomizeFlag:"] = c.flag;
    if (c.customizedDefault) data.attributes["*CustomizedDefault:"] = c.customizedDefault;
    if (c.modelDefault) data.attributes["DefaultOption"] = c.modelDefault;
    // Undoes the write of Draft that ends the previous row.
    data.current = "Normal";
    // A new feature for each row, constructed after the attributes are in place, since its
    // customization is read at construction.
    CFeature feature(&models, "Quality", 0, &manager, 0);
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(feature.GetCustomizeState().Flags(), c.flags);
    const Answer def = Attribute(feature, "DefaultOption");
    // Bit 2 makes DefaultOption succeed even when no default exists. In the second row the answer
    // is S_OK with type 0 and size 0, yet the data pointer must not be null, or Text would return
    // "<null>".
    if (c.modelDefault != nullptr || c.flags & 2) {
      EXPECT_EQ(def.hr, S_OK);
      EXPECT_EQ(Text(def.data), c.defaultAnswer);
      EXPECT_EQ(def.type, c.defaultType);
      EXPECT_EQ(def.size, c.defaultSize);
    }
    // Only NotChange locks.
    DWORD result = 0;
    EXPECT_EQ(feature.SetOption("Draft", &result), S_OK);
    // A word that is not a flag is still answered as the feature's text.
    EXPECT_EQ(Text(Attribute(feature, "*CustomizeFlag:").data), c.flag);
  }
}

// A feature without a flag on a customized driver behaves as if None were written there. The
// customized default that SetUp stored does not change that.
TEST_F(LockedFeatureTest, MissingFlagReadsNoneOnCustomizedDriver) {
  m0->features["Quality"].attributes.erase("*CustomizeFlag:");
  CFeature feature(&models, "Quality", 0, &manager, 0);
  EXPECT_EQ(feature.GetCustomizeState().Flags(), Qvpf::CCustomizeState::kFlagNone);
  EXPECT_EQ(Text(Attribute(feature, "*CustomizeFlag:").data), "None");
}

TEST_F(LockedFeatureTest, EncryptedCustomizedDefaultIsKeptDecoded) {
  // The stored form is made by the encoder itself, so the test depends on encoding and decoding
  // matching, not on one fixed encoded text.
  const std::string stored = Qvpf::EncodeStoredPassword("4711");
  ASSERT_FALSE(stored.empty());
  FakeFeature& data = m0->features["Quality"];
  data.attributes["*CustomizedDefault:"] = stored;
  // This attribute marks the customized default as encoded. The feature then has to decode it
  // before handing it out.
  data.attributes["*Security:"] = "Encrypt";
  CFeature feature(&models, "Quality", 0, &manager, 0);
  const Answer def = Attribute(feature, "DefaultOption");
  EXPECT_EQ(Text(def.data), "4711");
  // The size belongs to the decoded text: 4 digits and the terminating zero.
  EXPECT_EQ(def.size, 5u);
  EXPECT_EQ(feature.GetCustomizedDefault(), "4711");
}

TEST_F(FeatureTest, CustomizationIsReadWithBaseBehaviourOnly) {
  // Model 1 would answer a CFeature_GpdPpd's attributes, but the
  // customization of a CFeature_PlugIn is read from model 0 by name.
  manager.customized = true;
  FakeModel* m0 = models.Put(0, &log);
  m0->Add("Quality", {"Draft"}, "Draft", 5).attributes["*CustomizeFlag:"] = "NotChange";
  m0->features["Quality"].attributes["*CustomizedDefault:"] = "Draft";
  // Cleared right before construction, so the first entry checked below comes from the
  // constructor's own read.
  log.clear();
  CFeature_PlugIn feature(&models, "Quality", &manager, NodeHandle{nullptr, 5}, 0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "m0.GetFeatureAttribute:Quality");
  EXPECT_EQ(feature.GetCustomizeState().Flags(), 6);
}

// ---------------------------------------------------------------------------
// Attributes and kinds

TEST_F(FeatureTest, NeedOptionUpdateAndBaseKinds) {
  // No model is present, so what succeeds here is answered by the feature itself. The last
  // argument, 1, comes back as the one-byte value of NeedOptionUpdate.
  CFeature feature(&models, "PaperSize", 2, &manager, 1);
  const Answer a = Attribute(feature, "NeedOptionUpdate");
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(a.type, Qvpf::kAttributeBool);
  EXPECT_EQ(a.size, 1u);
  EXPECT_EQ(*a.data, 1);
  EXPECT_EQ(feature.GetPropertyKind(), 0);
  EXPECT_EQ(feature.GetInputType(), 11);
  EXPECT_STREQ(feature.GetName(), "PaperSize");
  EXPECT_EQ(Attribute(feature, "DisplayName").hr, E_FAIL);  // no model 2
}

// The kinds follow from the description's attributes. "*InputType:" wins over "*Action:": Integer
// together with OpenDialog gives 2, while OpenDialog alone gives 8. An unknown word such as Slider
// gives 6, the same as no attribute.
TEST_F(FeatureTest, PlugInInputAndPropertyKinds) {
  FakeModel* m0 = models.Put(0, &log);
  struct Case {
    std::map<std::string, std::string> attributes;
    int32_t input;
    int32_t property;
  };
  const Case cases[] = {
      {{}, 6, 1},
      {{{"*Action:", "OpenDialog"}}, 8, 1},
      {{{"*InputType:", "Integer"}, {"*Action:", "OpenDialog"}}, 2, 1},
      {{{"*InputType:", "Text"}}, 7, 1},
      {{{"*InputType:", "PickOne"}}, 6, 1},
      {{{"*InputType:", "Slider"}}, 6, 1},
      {{{"*Featuretype:", "PRINTER_PROPERTY"}}, 6, 2},
      {{{"*Featuretype:", "DOC_PROPERTY"}}, 6, 1},
  };
  for (const Case& c : cases) {
    // The whole attribute map is assigned, so nothing is left from the previous case. Node number
    // 3 must match the handle passed to the feature below.
    m0->Add("F", {"A"}, "A", 3).attributes = c.attributes;
    CFeature_PlugIn feature(&models, "F", &manager, NodeHandle{nullptr, 3}, 0);
    EXPECT_EQ(feature.GetInputType(), c.input);
    EXPECT_EQ(feature.GetPropertyKind(), c.property);
  }
}

// An option group of type InstallableOptions makes the feature a printer property, kind 2; without
// it the kind is 1. No model index is passed here, and the feature reports model 1.
TEST_F(FeatureTest, CoreWrapperKinds) {
  FakeModel* m1 = models.Put(1, &log);
  m1->Add("InstalledMemory", {"256MB"}, "256MB").attributes["OpenGroupType"] = "InstallableOptions";
  m1->Add("Smoothing", {"On"}, "On");
  CFeature_GpdPpd installable(&models, "InstalledMemory", &manager);
  CFeature_GpdPpd document(&models, "Smoothing", &manager);
  EXPECT_EQ(installable.GetPropertyKind(), 2);
  EXPECT_EQ(document.GetPropertyKind(), 1);
  EXPECT_EQ(document.GetInputType(), 6);
  EXPECT_EQ(installable.GetModelIndex(), 1);
}

TEST_F(FeatureTest, TestDmFieldsReadsPublicModel) {
  FakeModel* m2 = models.Put(2, &log);
  // The field mask is stored as decimal text. 18 is 0x10 + 0x2, so testing 0x2 succeeds and
  // testing 0x1 does not. It is read from DMFields although the feature under test is Orientation.
  m2->Add("DMFields", {}, "18");  // 0x12
  CFeature feature(&models, "Orientation", 2, &manager, 0);
  EXPECT_TRUE(feature.TestDmFields(nullptr, 0, 0x2));
  EXPECT_FALSE(feature.TestDmFields(nullptr, 0, 0x1));
  // The stored text still contains the bit, but a failed read counts as not set.
  m2->features["DMFields"].getResult = E_FAIL;
  EXPECT_FALSE(feature.TestDmFields(nullptr, 0, 0x2));
}

// ---------------------------------------------------------------------------
// Option lists and the "@CM_" filter

std::vector<std::string> g_macroValues;
// The evaluator is installed as a plain function and carries no state of its own, so its inputs
// and this counter are globals. They keep their values between tests, and a test sets them before
// it relies on them.
int g_macroCalls = 0;
bool g_macroExists = true;

// Returning false says that the macro does not exist, which is different from returning true with
// values that match nothing: the first keeps the options, the second empties the list.
bool TestEvaluator(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*, const std::string& macro,
                   std::vector<std::string>& values) {
  // Counted before the name is checked, so calls for unknown macros count too.
  ++g_macroCalls;
  if (!g_macroExists || macro != "@CM_Quality") return false;
  values = g_macroValues;
  return true;
}

// Copies the names into strings so that lists compare by text and not by pointer. If the call
// fails, the count stays 0 and the result is empty, besides the failed expectation.
std::vector<std::string> OptionList(CFeature& feature) {
  const char** options = nullptr;
  DWORD count = 0;
  EXPECT_EQ(feature.GetOptionList(&options, &count, 0), S_OK);
  return std::vector<std::string>(options, options + count);
}

TEST_F(FeatureTest, OptionListWithoutEvaluatorKeepsEveryOption) {
  models.Put(0, &log)->Add("Quality", {"Draft", "Normal", "Fine"}, "Draft");
  CFeature feature(&models, "Quality", 0, &manager, 0);
  EXPECT_EQ(OptionList(feature), (std::vector<std::string>{"Draft", "Normal", "Fine"}));
}

TEST_F(FeatureTest, MacroFiltersInRawOrderAndListIsKept) {
  models.Put(0, &log)->Add("Quality", {"Draft", "Normal", "Fine"}, "Draft");
  Qvpf::SetOptionMacroEvaluator(&TestEvaluator);
  g_macroExists = true;
  // The macro selects but does not sort or add: Normal is dropped, Unknown is ignored because the
  // feature has no such option, and Draft stays ahead of Fine as in the model.
  g_macroValues = {"Fine", "Unknown", "Draft"};
  g_macroCalls = 0;
  CFeature feature(&models, "Quality", 0, &manager, 0);
  EXPECT_EQ(OptionList(feature), (std::vector<std::string>{"Draft", "Fine"}));
  EXPECT_EQ(OptionList(feature), (std::vector<std::string>{"Draft", "Fine"}));
  EXPECT_EQ(g_macroCalls, 1);  // built once

  // A macro that lists none of the options empties the list, which is then
  // built again on every call.
  g_macroValues = {"Other"};
  // A second feature is needed because the first keeps its finished list and would not look at the
  // new macro values.
  CFeature empty(&models, "Quality", 0, &manager, 0);
  g_macroCalls = 0;
  EXPECT_TRUE(OptionList(empty).empty());
  EXPECT_TRUE(OptionList(empty).empty());
  EXPECT_EQ(g_macroCalls, 2);

  // FilterOptionsByMacro removes in place; a macro that does not exist
  // leaves the array.
  std::vector<const char*> options = {"Draft", "Normal", "Fine"};
  g_macroValues = {"Normal"};
  // This works on the caller's array and not on the list the feature has kept, so the macro is
  // evaluated afresh.
  EXPECT_EQ(feature.FilterOptionsByMacro("Quality", options), S_OK);
  ASSERT_EQ(options.size(), 1u);
  EXPECT_STREQ(options[0], "Normal");
  options = {"Draft", "Normal"};
  // The name becomes the macro "@CM_Elsewhere", which the evaluator does not know. That is no
  // error: the result is S_OK and both options stay.
  EXPECT_EQ(feature.FilterOptionsByMacro("Elsewhere", options), S_OK);
  EXPECT_EQ(options.size(), 2u);
}

// With no model to supply the options, the failure is reported instead of an empty list.
TEST_F(FeatureTest, OptionListFailsWhenModelCannotList) {
  CFeature feature(&models, "Quality", 0, &manager, 0);
  const char** options = nullptr;
  DWORD count = 0;
  EXPECT_EQ(feature.GetOptionList(&options, &count, 0), E_FAIL);
}

// ---------------------------------------------------------------------------
// Core mapping of description features

class CoreMappingTest : public FeatureTest {
 protected:
  // Model 0 describes OutputColor and maps it to a core feature in model 1: ColorModel through the
  // PPD keyword, ColorMode through the GPD keyword. Auto and Color share the target CMYK, and Mono
  // has no mapped option, which gives the tests an ambiguous case and an unmapped one.
  void SetUp() override {
    m0 = models.Put(0, &log);
    m1 = models.Put(1, &log);
    FakeFeature& color = m0->Add("OutputColor", {"Auto", "Color", "Gray", "Mono"}, "Auto", 7);
    color.attributes["*PPDKeywordMap:"] = "ColorModel";
    color.attributes["*GPDKeywordMap:"] = "ColorMode";
    color.optionAttributes[{"Auto", "*PPDKeywordMap:"}] = "CMYK";
    color.optionAttributes[{"Color", "*PPDKeywordMap:"}] = "CMYK";
    color.optionAttributes[{"Gray", "*PPDKeywordMap:"}] = "Gray";
    color.optionAttributes[{"Auto", "*GPDKeywordMap:"}] = "24bpp";
    // The description's placeholder for a missing name. A feature must not show it while the core
    // has a real one.
    color.wideAttributes["DisplayName"] = WSTR("unknown");
    FakeFeature& core = m1->Add("ColorModel", {"CMYK", "Gray"}, "Gray");
    core.wideAttributes["DisplayName"] = WSTR("Colour model");
    m1->Add("ColorMode", {"24bpp", "Mono"}, "24bpp");
  }
  FakeModel* m0 = nullptr;
  FakeModel* m1 = nullptr;
};

TEST_F(CoreMappingTest, KeywordMapAndOptionMapping) {
  CFeature_PlugIn feature(&models, "OutputColor", &manager, NodeHandle{nullptr, 7}, 0);
  EXPECT_EQ(feature.GetCoreKeyword(), "ColorModel");
  std::string core;
  EXPECT_TRUE(feature.MapToCoreOption("Gray", core));
  EXPECT_EQ(core, "Gray");
  // Without a map entry the result is false, but the output still receives the option's own name,
  // so it is usable either way.
  EXPECT_FALSE(feature.MapToCoreOption("Mono", core));
  EXPECT_EQ(core, "Mono");

  // Reading back: two plug-in options map to CMYK, the first in byte order
  // (Auto) answers.
  m1->features["ColorModel"].current = "CMYK";
  const char* option = nullptr;
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "Auto");
  // The argument is both input and output: the core name goes in and is replaced by the plug-in
  // option.
  std::string name = "CMYK";
  EXPECT_TRUE(feature.MapFromCoreOption(name));
  EXPECT_EQ(name, "Auto");
  m1->features["ColorModel"].current = "RGB";  // no entry: the core's name
  ASSERT_EQ(feature.GetOption(&option), S_OK);
  EXPECT_STREQ(option, "RGB");

  // The option list holds the description options whose target is a core
  // option: Mono targets itself and the core has no Mono.
  EXPECT_EQ(OptionList(feature), (std::vector<std::string>{"Auto", "Color", "Gray"}));

  // The display name the description does not have is the core's.
  const Answer display = Attribute(feature, "DisplayName");
  ASSERT_EQ(display.hr, S_OK);
  // Display names are wide text behind a byte pointer, so they are cast back to WCHAR here and
  // must not go through Text.
  EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(display.data)), WSTR("Colour model"));
}

// With a PostScript core, a mapped feature is stored in the core under the core's names. Color is
// written as ColorModel = CMYK, and the description model keeps its old Auto.
TEST_F(CoreMappingTest, PostScriptCoreHoldsMappedFeatureAlone) {
  CFeature_PlugIn feature(&models, "OutputColor", &manager, NodeHandle{nullptr, 7}, 0);
  log.clear();
  DWORD result = 0;
  ASSERT_EQ(feature.SetOption("Color", &result), S_OK);
  EXPECT_EQ(m1->features["ColorModel"].current, "CMYK");
  EXPECT_EQ(m0->features["OutputColor"].current, "Auto");
  EXPECT_EQ(log, (std::vector<std::string>{"m1.SetOption:ColorModel"}));

  // A refusal of the PostScript core is final.
  m1->features["ColorModel"].setResult = E_INVALIDARG;
  EXPECT_EQ(feature.SetOption("Gray", &result), E_INVALIDARG);
  EXPECT_EQ(m0->features["OutputColor"].current, "Auto");

  // The pairs carry description names. Gray has to be translated to the core's feature, while
  // Other belongs to a different feature and is not counted as written.
  PRINT_FEATURE_OPTION pairs[] = {{"OutputColor", "Gray"}, {"Other", "X"}};
  DWORD written = 0;
  m1->features["ColorModel"].setResult = S_OK;
  log.clear();
  ASSERT_EQ(feature.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 2, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);  // one pair handed to the core
  EXPECT_EQ(m1->features["ColorModel"].current, "Gray");
}

TEST_F(CoreMappingTest, UnidrvRefusalFallsBackUnderOwnName) {
  // Switches the feature to the GPD keyword map, so the same description now leads to ColorMode
  // instead of ColorModel.
  models.unidrv = true;
  CFeature_PlugIn feature(&models, "OutputColor", &manager, NodeHandle{nullptr, 7}, 0);
  EXPECT_EQ(feature.GetCoreKeyword(), "ColorMode");
  m1->features["ColorMode"].setResult = E_FAIL;
  log.clear();
  DWORD result = 0;
  ASSERT_EQ(feature.SetOption("Gray", &result), S_OK);
  // After the core refuses, the write is repeated on model 0 with the feature's own name. The S_OK
  // above is that model's result, and the core's failure is not reported.
  EXPECT_EQ(log, (std::vector<std::string>{"m1.SetOption:ColorMode", "m0.SetOption:OutputColor"}));
  EXPECT_EQ(m0->features["OutputColor"].current, "Gray");
}

TEST_F(CoreMappingTest, MappedFeatureWithoutCoreModelFailsWithoutAskingOthers) {
  // This container has models 0 and 2 but no core between them.
  FakeContainer noCore;
  FakeModel* only = noCore.Put(0, &log);
  only->features = m0->features;
  // The nodes are copied along with the features, so that the handle with node 7 also resolves in
  // this model.
  only->nodes = m0->nodes;
  // Model 2 could answer OutputColor by ordinary fallback. It is here to show that a mapped
  // feature does not take that path.
  noCore.Put(2, &log)->Add("OutputColor", {"Auto"}, "Auto");
  CFeature_PlugIn feature(&noCore, "OutputColor", &manager, NodeHandle{nullptr, 7}, 0);
  EXPECT_EQ(feature.GetCoreKeyword(), "ColorModel");
  log.clear();
  const char* option = nullptr;
  EXPECT_EQ(feature.GetOption(&option), E_FAIL);
  // An empty log proves that E_FAIL came from the feature itself: neither model 0 nor model 2 was
  // asked.
  EXPECT_TRUE(log.empty());
}

// Without a keyword map the core keyword is empty. The options are then listed as the description
// has them, and the write goes to model 0, the first model that accepts it.
TEST_F(CoreMappingTest, UnmappedFeatureUsesFallbackAndOwnOptions) {
  m0->Add("JobType", {"Normal", "Secure"}, "Normal", 9);
  CFeature_PlugIn feature(&models, "JobType", &manager, NodeHandle{nullptr, 9}, 0);
  EXPECT_TRUE(feature.GetCoreKeyword().empty());
  EXPECT_EQ(OptionList(feature), (std::vector<std::string>{"Normal", "Secure"}));
  DWORD result = 0;
  ASSERT_EQ(feature.SetOption("Secure", &result), S_OK);
  EXPECT_EQ(m0->features["JobType"].current, "Secure");
}

}  // namespace
