// The Unidrv core stand-in: the GPD reader on the sample and on malformed
// input, and the helper over the sample model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/gpd_reader.h"
#include "tests/host/core_test_support.h"

using namespace prnhost::core;
using prntest::Dm;
using prntest::DmSize;

TEST(GpdReaderTest, ReadsTheSampleModel) {
  CoreModel model;
  std::string error;
  ASSERT_TRUE(ReadGpdModel(prntest::SampleGpd(), model, error)) << error;
  EXPECT_EQ(model.kind, CoreKind::Unidrv);
  EXPECT_EQ(model.modelName, "QV Mono Laser P4510");
  EXPECT_EQ(model.masterUnitsX, 1200);
  std::vector<std::string> names;
  for (const auto& f : model.features) names.push_back(f.keyword);
  EXPECT_EQ(names, (std::vector<std::string>{"Orientation", "PaperSize", "InputBin", "MediaType", "Duplex", "Collate",
                                             "Resolution", "OptionalTray", "DuplexUnit"}));
  const auto& paper = model.features[model.FindFeature("PaperSize")];
  EXPECT_EQ(paper.options[paper.defaultIndex].keyword, "Letter");
  EXPECT_EQ(paper.displayText, u"Paper Size");
  const auto& a4 = paper.options[model.FindOption(model.FindFeature("PaperSize"), "A4")];
  EXPECT_EQ(a4.devmodeCode, DMPAPER_A4);
  ASSERT_TRUE(a4.attributes.count("PageDimensions"));
  EXPECT_EQ(model.features[model.FindFeature("DuplexUnit")].sticky, Sticky::Printer);
  // One option constraint per listed item, plus the three combinations.
  EXPECT_EQ(model.constraints.size(), 1u + 2u + 3u);
}

TEST(GpdReaderTest, MalformedInputNamesTheLine) {
  const std::string head = "*ModelName: \"M\"\n";
  const std::string duplex =
      "*Feature: Duplex\n{\n *DefaultOption: NONE\n *Option: NONE { *Name: \"Off\" }\n *Option: VERTICAL { }\n}\n";
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {head + "*Feature: Duplex\n *DefaultOption: NONE\n", ":2: *Feature: Duplex needs a '{' block"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: NONE\n *Option: NONE {\n", ":5: option NONE is not closed"},
      {head + duplex + "}\n", ":8: '}' without a matching '{'"},
      {head + "*Stapler: TRUE\n", ":2: unsupported keyword *Stapler"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: BOTH\n *Option: NONE { }\n}\n", ":4: *DefaultOption BOTH names no option"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: NONE\n}\n", ":2: feature Duplex has no *Option"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: NONE\n *Option: NONE { *Name: \"Off }\n}\n",
       ":5: unterminated quoted text"},
      {head + "*MasterUnits: PAIR(1200)\n" + duplex, ":2: *MasterUnits needs PAIR(x, y)"},
      {head + "*MasterUnits: PAIR(12, 12)\n" + duplex, ":2: *MasterUnits below 100"},
      {head + duplex + "*InvalidCombination: LIST(Duplex.VERTICAL, Stapler.On)\n",
       ":8: constraint names the unknown feature Stapler"},
      {head + duplex + "*InvalidCombination: LIST(Duplex.VERTICAL, Duplex.SIDEWAYS)\n",
       ":8: constraint names the unknown option Duplex.SIDEWAYS"},
      {head + duplex + "*InvalidCombination: LIST(Duplex.VERTICAL)\n", ":8: *InvalidCombination takes exactly two"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: NONE\n *Option: NONE { }\n *Option: NONE { }\n}\n",
       ":6: option NONE of Duplex defined twice"},
      {head + duplex + duplex, ":8: feature Duplex defined twice"},
      {duplex, "missing *ModelName"},
      {head, "no *Feature"},
      {head + "ModelName: \"x\"\n", ":2: unexpected character 'M'"},
      {head + "*Feature Duplex\n", ":2: \"*Feature\" is not followed by a colon"},
      {head + "*Feature: Duplex\n{\n *DefaultOption: NONE\n *Option: NONE { *OptionID: 0 }\n}\n",
       ":5: *OptionID out of range"},
  };
  for (const auto& c : cases) {
    CoreModel model;
    model.modelName = "kept";
    std::string error;
    EXPECT_FALSE(ParseGpdModel(c.text, "bad.gpd", model, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\", got \"" << error << "\"";
    EXPECT_EQ(error.rfind("bad.gpd:", 0), 0u) << error;
    EXPECT_EQ(model.modelName, "kept");
  }
  CoreModel model;
  std::string error;
  EXPECT_FALSE(ReadGpdModel("/nonexistent/model.gpd", model, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(UnidrvCoreTest, HelperOverTheSampleModel) {
  std::string error;
  auto core = CoreDriver::OpenUnidrv(prntest::SampleGpd(), error);
  ASSERT_NE(core, nullptr) << error;
  IPrintCoreHelperUni* helper = core->HelperUni();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(core->HelperPS(), nullptr);
  EXPECT_EQ(core->CoreUI(), nullptr);
  void* p = nullptr;
  EXPECT_EQ(helper->QueryInterface(IID_IPrintCoreHelperPS, &p), E_NOINTERFACE);
  ASSERT_EQ(helper->QueryInterface(IID_IPrintCoreHelper, &p), S_OK);
  EXPECT_EQ(p, static_cast<void*>(static_cast<IPrintCoreHelper*>(helper)));

  core->SetPluginPrivateSize(40);
  const WORD s = core->CorePrivateSize();
  EXPECT_EQ(s, 16 + 4 * core->Model().features.size());
  auto dm = core->DefaultDevmode(u"QV Mono Laser P4510");
  EXPECT_EQ(Dm(dm)->dmDriverExtra, s + 40);
  EXPECT_EQ(prntest::WordAt(dm, 220 + 8), s);  // the Unidrv size word

  auto set = [&](std::vector<PRINT_FEATURE_OPTION> pairs, BOOL resolve) {
    DWORD written = 0, result = 99;
    EXPECT_EQ(helper->SetOptions(Dm(dm), DmSize(dm), resolve, pairs.data(), static_cast<DWORD>(pairs.size()), &written,
                                 &result),
              S_OK);
    return result;
  };
  auto get = [&](const char* feature) {
    PCSTR option = nullptr;
    EXPECT_EQ(helper->GetOption(Dm(dm), DmSize(dm), feature, &option), S_OK) << feature;
    return std::string(option ? option : "");
  };

  EXPECT_EQ(set({{"PaperSize", "A4"}, {"Duplex", "VERTICAL"}}, TRUE), static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(Dm(dm)->dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(get("PaperSize"), "A4");

  // Removing the duplex unit resolves the duplex setting away.
  EXPECT_EQ(set({{"DuplexUnit", "NotInstalled"}}, TRUE), static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  EXPECT_EQ(get("Duplex"), "NONE");
  EXPECT_EQ(set({{"Duplex", "HORIZONTAL"}}, FALSE), static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));

  // The custom size is the user-defined paper; a tray with its own code.
  set({{"PaperSize", "CUSTOMSIZE"}, {"InputBin", "Tray3"}}, FALSE);
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(Dm(dm)->dmDefaultSource, 257);
  Dm(dm)->dmDefaultSource = DMBIN_MANUAL;
  EXPECT_EQ(get("InputBin"), "MANUAL");

  // The Unidrv core has no attribute queries and no "%" settings.
  PCSTR* list = nullptr;
  DWORD count = 0;
  ASSERT_EQ(helper->EnumFeatures(&list, &count), S_OK);
  for (DWORD i = 0; i < count; ++i) EXPECT_NE(list[i][0], '%');
  LPSTREAM stream = reinterpret_cast<LPSTREAM>(&count);
  EXPECT_EQ(helper->CreateDefaultGDLSnapshot(0, &stream), E_NOTIMPL);
  EXPECT_EQ(stream, nullptr);
}
