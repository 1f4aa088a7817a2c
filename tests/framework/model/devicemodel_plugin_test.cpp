// The description device model over the installed sample printer (its
// description and resource DLL), and over small descriptions for the
// entries the sample does not use (pictures, registration names, the fixed
// paper geometry, number features): enumerations, attribute answers with
// their types and sizes, display names through "RESDLL." references, the
// "unknown" fallbacks, the attribute cache, the value-list accessor and the
// settings kept in a private devmode section.
#include "framework/model/devicemodel_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/util/featuresetepoch.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/model/ddattribute.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/strutil.h"
#include "platform/internal.h"
#include "tests/framework/description/description_test_util.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CDDAttribute;
using Qvpf::CDeviceModel_PlugIn;
using Qvpf::NodeHandle;

// One attribute answer, with its bytes copied out.
struct Answer {
  HRESULT hr = E_UNEXPECTED;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;

  std::string Ascii() const { return data ? std::string(reinterpret_cast<const char*>(data)) : "<null>"; }
  WString Wide() const { return data ? WString(reinterpret_cast<const WCHAR*>(data)) : WSTR("<null>"); }
};

std::vector<std::string> Names(const char** names, DWORD count) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < count; ++i) out.emplace_back(names[i]);
  return out;
}

WString Dll() { return WSTR("QVC4510R.DLL"); }

// ---------------------------------------------------------------------------
// Over the sample printer.

class DeviceModelPlugInTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::CResourceAccess::ReleaseShared();
    description_ = Description();
    ASSERT_NE(description_, nullptr);
    // A private devmode section as the devmode handler makes it: the header,
    // then the feature area of the devmode category's layout.
    std::vector<Qvpf::FeatureLayoutRecord> records;
    ASSERT_TRUE(Qvpf::ComputeFeatureLayout(description_, Qvpf::kCategoryDevmode, records, &areaSize_));
    section_.assign(Qvpf::kOemPrivateHeaderSize + areaSize_, 0);
    ASSERT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(section_.data(), section_.size(),
                                                   static_cast<DWORD>(section_.size()), false));
    model_ = std::make_unique<CDeviceModel_PlugIn>(description_, section_.data(), Printer());
  }
  void TearDown() override {
    model_.reset();
    // The platform's reset unloads every module: forget them first.
    Qvpf::CResourceAccess::ReleaseShared();
    prntest::SamplePrinterTest::TearDown();
  }

  Answer Global(const char* name) {
    Answer a;
    a.hr = model_->GetGlobalAttribute(name, &a.type, &a.data, &a.size);
    return a;
  }
  Answer Feature(const char* feature, const char* name) {
    Answer a;
    a.hr = model_->GetFeatureAttribute(feature, name, &a.type, &a.data, &a.size);
    return a;
  }
  Answer Option(const char* feature, const char* option, const char* name) {
    Answer a;
    a.hr = model_->GetOptionAttribute(feature, option, name, &a.type, &a.data, &a.size);
    return a;
  }
  Answer Font(const char* font, const char* name) {
    Answer a;
    a.hr = model_->GetDeviceFontAttribute(font, name, &a.type, &a.data, &a.size);
    return a;
  }

  Qvpf::CDeviceDescription_PlugIn* description_ = nullptr;
  DWORD areaSize_ = 0;
  std::vector<BYTE> section_;
  std::unique_ptr<CDeviceModel_PlugIn> model_;
};

TEST_F(DeviceModelPlugInTest, ConstructorRefusesAMissingDescription) {
  try {
    CDeviceModel_PlugIn model(nullptr, nullptr, nullptr);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "CDeviceModel_PlugIn");
  }
}

TEST_F(DeviceModelPlugInTest, EnumeratesFeaturesOptionsAndFonts) {
  const char** names = nullptr;
  DWORD count = 0;
  ASSERT_EQ(model_->EnumFeatures(&names, &count), S_OK);
  const std::vector<std::string> features = Names(names, count);
  std::vector<NodeHandle> nodes;
  ASSERT_EQ(model_->GetFeatureNodes(nodes), S_OK);
  EXPECT_EQ(nodes.size(), features.size());
  ASSERT_GE(features.size(), 3u);
  // Every "*Feature:" entry, the resource pseudo-feature included, in order.
  EXPECT_EQ(features[0], "RESDLL");
  EXPECT_EQ(features[1], "OutputColor");
  EXPECT_EQ(std::string(description_->GetNodeValue(&nodes[1])), "OutputColor");

  ASSERT_EQ(model_->EnumOptions("OutputColor", &names, &count), S_OK);
  EXPECT_EQ(Names(names, count), (std::vector<std::string>{"Auto", "Color", "Gray"}));
  ASSERT_EQ(model_->EnumNodeOptions(&nodes[1], &names, &count), S_OK);
  EXPECT_EQ(count, 3u);
  // A feature without options has an empty list.
  ASSERT_EQ(model_->EnumOptions("Copies", &names, &count), S_OK);
  EXPECT_EQ(count, 0u);

  ASSERT_EQ(model_->EnumDeviceFonts(&names, &count), S_OK);
  EXPECT_EQ(Names(names, count), (std::vector<std::string>{"Courier", "Helvetica", "Times-Roman"}));

  EXPECT_EQ(model_->EnumFeatures(nullptr, &count), E_INVALIDARG);
  EXPECT_EQ(model_->EnumDeviceFonts(&names, nullptr), E_INVALIDARG);
  EXPECT_EQ(model_->EnumNodeOptions(&nodes[1], nullptr, &count), E_FAIL);
  EXPECT_EQ(model_->EnumOptions("NoSuchFeature", &names, &count), E_FAIL);
  EXPECT_EQ(model_->EnumOptions(nullptr, &names, &count), E_FAIL);
}

TEST_F(DeviceModelPlugInTest, AttributeAnswers) {
  enum Kind { kGlobal, kFeature, kOption, kFont };
  struct Case {
    Kind kind;
    const char* feature;
    const char* option;
    const char* name;
    HRESULT hr;
    DWORD type;
    std::string ascii;     // for ASCII and BINARY answers
    WString wide;   // for UNICODE answers
    DWORD size;
  };
  const Case cases[] = {
      // Global attributes: a truth value, the product text without its
      // terminator, any other keyword as it is written.
      {kGlobal, nullptr, nullptr, "ColorDevice", S_OK, 1, "", WSTR(""), 1},
      {kGlobal, nullptr, nullptr, "Product", S_OK, 7, "(QV Color MFP C4510)", WSTR(""), 20},
      {kGlobal, nullptr, nullptr, "*RegSubKey:", S_OK, 5, "QV\\QV Color MFP C4510", WSTR(""), 22},
      {kGlobal, nullptr, nullptr, "*NoSuchKeyword:", E_INVALIDARG, 0, "", WSTR(""), 0},
      {kGlobal, nullptr, nullptr, "", E_INVALIDARG, 0, "", WSTR(""), 0},
      // Features: display names from "*Name:", the default option (the
      // installation's settings file replaces the model's), raw keywords.
      {kFeature, "OutputColor", nullptr, "DisplayName", S_OK, 6, "", WSTR("Color Mode"), 22},
      {kFeature, "PaperSize", nullptr, "DefaultOption", S_OK, 5, "Letter", WSTR(""), 7},
      {kFeature, "SecurePrintUserID", nullptr, "*DataType:", S_OK, 5, "STR(25)", WSTR(""), 8},
      {kFeature, "PDLKind", nullptr, "DisplayName", S_OK, 6, "", WSTR("unknown"), 16},
      {kFeature, "OutputColor", nullptr, "*NoSuchKeyword:", E_INVALIDARG, 0, "", WSTR(""), 0},
      {kFeature, "NoSuchFeature", nullptr, "DisplayName", E_FAIL, 0, "", WSTR(""), 0},
      // Options: names, "RESDLL." string references, values, fallbacks.
      {kOption, "OutputColor", "Gray", "DisplayName", S_OK, 6, "", WSTR("Black and White"), 32},
      {kOption, "Units", "Millimeter", "DisplayName", S_OK, 6, "", WSTR("Millimeters"), 24},
      {kOption, "Units", "Inches", "DisplayName", S_OK, 6, "", WSTR("Inches"), 14},
      {kOption, "Units", "Inches", "*rcNameID:", S_OK, 5, "Inches", WSTR(""), 7},
      {kOption, "OutputColor", "Color", "*Value:", S_OK, 5, "2", WSTR(""), 2},
      {kOption, "PDLKind", "PS", "DisplayName", S_OK, 6, "", WSTR("unknown"), 16},
      {kOption, "OutputColor", "NoSuchOption", "DisplayName", S_OK, 6, "", WSTR("unknown"), 16},
      {kOption, "OutputColor", "NoSuchOption", "*Value:", E_INVALIDARG, 0, "", WSTR(""), 0},
      {kOption, "OutputColor", "Color", "*rcRegisterNameID:", S_OK, 6, "", WSTR("unknown"), 16},
      {kOption, "NoSuchFeature", "Color", "*Value:", E_FAIL, 0, "", WSTR(""), 0},
      // Device fonts.
      {kFont, "Times-Roman", nullptr, "DisplayName", S_OK, 6, "", WSTR("Times Roman"), 24},
      {kFont, "Courier", nullptr, "*FontWeight:", S_OK, 5, "400", WSTR(""), 4},
      {kFont, "NoSuchFont", nullptr, "*FontWeight:", E_INVALIDARG, 0, "", WSTR(""), 0},
      {kFont, "NoSuchFont", nullptr, "DisplayName", S_OK, 6, "", WSTR("unknown"), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feature ? c.feature : "-") + "/" + (c.option ? c.option : "-") + "/" + c.name);
    Answer a;
    switch (c.kind) {
      case kGlobal: a = Global(c.name); break;
      case kFeature: a = Feature(c.feature, c.name); break;
      case kOption: a = Option(c.feature, c.option, c.name); break;
      case kFont: a = Font(c.feature, c.name); break;
    }
    ASSERT_EQ(a.hr, c.hr);
    if (c.hr != S_OK) continue;
    EXPECT_EQ(a.type, c.type);
    EXPECT_EQ(a.size, c.size);
    if (c.type == 5) {
      EXPECT_EQ(a.Ascii(), c.ascii);
    } else if (c.type == 7) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), a.size), c.ascii);
    } else if (c.type == 6) {
      EXPECT_EQ(a.Wide(), c.wide);
    } else if (c.type == 1) {
      EXPECT_EQ(a.data[0], 1);
    }
  }
}

TEST_F(DeviceModelPlugInTest, NullArgumentsFail) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  const NodeHandle node = FeatureNode("OutputColor");
  EXPECT_EQ(model_->GetNodeAttribute(&node, nullptr, &type, &data, &size), E_FAIL);
  EXPECT_EQ(model_->GetNodeAttribute(&node, "DisplayName", &type, nullptr, &size), E_FAIL);
  EXPECT_EQ(model_->GetFeatureAttribute(nullptr, "DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(model_->GetGlobalAttribute(nullptr, &type, &data, &size), E_FAIL);
  EXPECT_EQ(model_->GetOptionNodeAttribute(&node, nullptr, "DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(model_->GetOptionAttribute("OutputColor", "Gray", "DisplayName", nullptr, &data, &size), E_FAIL);
  EXPECT_EQ(model_->GetDeviceFontAttribute(nullptr, "DisplayName", &type, &data, &size), E_FAIL);
}

TEST_F(DeviceModelPlugInTest, ComputedAnswersAreCached) {
  const NodeHandle units = FeatureNode("Units");
  Answer first, second;
  ASSERT_EQ(model_->GetDisplayName(&units, &first.type, &first.data, &first.size), S_OK);
  ASSERT_EQ(model_->GetDisplayName(&units, &second.type, &second.data, &second.size), S_OK);
  EXPECT_EQ(first.data, second.data);
  EXPECT_EQ(first.Wide(), WSTR("Units"));

  // Resolved resource strings and option names: the same pointer again,
  // and a feature's name is not an option's.
  const Answer name1 = Option("Units", "Millimeter", "DisplayName");
  const Answer name2 = Option("Units", "Millimeter", "DisplayName");
  EXPECT_EQ(name1.data, name2.data);
  EXPECT_NE(name1.data, first.data);
  const Answer ref1 = Option("Units", "Millimeter", "*rcNameID:");
  const Answer ref2 = Option("Units", "Inches", "*rcNameID:");
  const Answer ref3 = Option("Units", "Millimeter", "*rcNameID:");
  EXPECT_EQ(ref1.data, ref3.data);
  EXPECT_NE(ref1.data, ref2.data);
  EXPECT_EQ(Font("Courier", "DisplayName").data, Font("Courier", "DisplayName").data);

  // Plain values are the description's own text.
  NodeHandle colour = FeatureNode("OutputColor"), option, entry;
  ASSERT_EQ(description_->FindNode(&colour, &option, "*Option:", "Color"), S_OK);
  ASSERT_EQ(description_->FindNthNode(&option, &entry, "*Value:", 0), S_OK);
  EXPECT_EQ(Option("OutputColor", "Color", "*Value:").data,
            reinterpret_cast<const BYTE*>(description_->GetNodeValue(&entry)));
}

TEST_F(DeviceModelPlugInTest, ValueListAccessor) {
  CDDAttribute list;
  // Unbound: every read fails.
  std::string text;
  std::vector<WString> wide;
  EXPECT_EQ(list.GetValue("*Name:", text), E_FAIL);
  EXPECT_EQ(list.GetWideValues("*rcNameID:", wide), E_FAIL);

  // The first "*Option:" entry of a feature.
  ASSERT_EQ(model_->GetFeatureAttributeList("OutputColor", "*Option:", &list), S_OK);
  ASSERT_TRUE(list.IsBound());
  EXPECT_STREQ(description_->GetNodeValue(&list.Node()), "Auto");
  ASSERT_EQ(list.GetValue("*Name:", text), S_OK);
  EXPECT_EQ(text, "Auto Color");
  EXPECT_EQ(list.GetValue(nullptr, text), E_FAIL);
  EXPECT_EQ(list.GetValue("*NoSuchKeyword:", text), E_INVALIDARG);

  // An option's own entries, and "RESDLL." references read as their strings.
  ASSERT_EQ(model_->GetOptionAttributeList("RESDLL", "StringRes", "*Name:", &list), S_OK);
  EXPECT_STREQ(description_->GetNodeValue(&list.Node()), "QVC4510R.DLL");
  CDDAttribute unitsList;
  ASSERT_EQ(model_->GetFeatureAttributeList("Units", "*Option:", &unitsList), S_OK);
  ASSERT_EQ(unitsList.GetWideValues("*rcNameID:", wide), S_OK);
  EXPECT_EQ(wide, (std::vector<WString>{WSTR("Millimeters")}));
  std::vector<std::string> narrow{"kept"};
  ASSERT_EQ(unitsList.GetValueStrings("*rcNameID:", narrow), S_OK);
  EXPECT_EQ(narrow, (std::vector<std::string>{"kept", "Millimeters"}));
  // Plain names are no references: nothing is read.
  wide.clear();
  ASSERT_EQ(model_->GetOptionAttributeList("OutputColor", "Gray", "*Name:", &list), S_OK);
  CDDAttribute gray;
  ASSERT_EQ(model_->GetFeatureAttributeList("OutputColor", "*Option:", &gray), S_OK);
  ASSERT_EQ(gray.GetWideValues("*Name:", wide), S_OK);
  EXPECT_TRUE(wide.empty());

  // ReadList binds another accessor below this one.
  CDDAttribute feature, option;
  ASSERT_EQ(model_->GetGlobalAttributeList("*DeviceFont:", &feature), S_OK);
  ASSERT_EQ(feature.GetValue("*Name:", text), S_OK);
  EXPECT_EQ(text, "Courier");
  ASSERT_EQ(model_->GetDeviceFontAttributeList("Helvetica", "*Name:", &option), S_OK);
  EXPECT_STREQ(description_->GetNodeValue(&option.Node()), "Helvetica");
  CDDAttribute colour;
  ASSERT_EQ(model_->GetNodeAttributeList(nullptr, "*Feature:", &colour), S_OK);
  EXPECT_EQ(colour.ReadList("*Option:", &option), S_OK);
  EXPECT_STREQ(description_->GetNodeValue(&option.Node()), "StringRes");
  EXPECT_EQ(colour.ReadList(nullptr, &option), E_FAIL);

  // Failures of the list operations.
  EXPECT_EQ(model_->GetGlobalAttributeList(nullptr, &list), E_FAIL);
  EXPECT_EQ(model_->GetGlobalAttributeList("", &list), E_INVALIDARG);
  EXPECT_EQ(model_->GetFeatureAttributeList(nullptr, "*Option:", &list), E_FAIL);
  EXPECT_EQ(model_->GetFeatureAttributeList("NoSuchFeature", "*Option:", &list), E_FAIL);
  EXPECT_EQ(model_->GetOptionAttributeList("OutputColor", nullptr, "*Name:", &list), E_FAIL);
  EXPECT_EQ(model_->GetOptionAttributeList("OutputColor", "NoSuchOption", "*Name:", &list), E_INVALIDARG);
  EXPECT_EQ(model_->GetDeviceFontAttributeList("NoSuchFont", "*Name:", &list), E_INVALIDARG);
}

// ---------------------------------------------------------------------------
// Over descriptions written for the case.

class DeviceModelPlugInTextTest : public desctest::DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    Qvpf::CResourceAccess::ReleaseShared();
    const std::filesystem::path dll = prntest::SampleModelFolder() / "QVC4510R.DLL";
    ASSERT_TRUE(std::filesystem::exists(dll)) << dll;
    std::filesystem::copy_file(dll, qvplat::HostPath(WSTR("C:\\desc\\QVC4510R.DLL")),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    model_.reset();
    description_.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    DescriptionTest::TearDown();
  }

  void Load(const std::string& body) {
    model_.reset();
    description_ = Describe(
        "*Feature: RESDLL\n{\n  *Option: StringRes\n  {\n    *Name: QVC4510R.DLL\n  }\n"
        "  *Option: LayoutRes\n  {\n    *Name: \"SECOND.DLL, QVC4510R.DLL\"\n  }\n  *Option: NoName\n}\n" +
        body);
    description_->SetBaseDirectory(WSTR("C:\\desc\\main.kwl"));
    model_ = std::make_unique<CDeviceModel_PlugIn>(description_.get(), nullptr, nullptr);
  }

  Answer Option(const char* feature, const char* option, const char* name) {
    Answer a;
    a.hr = model_->GetOptionAttribute(feature, option, name, &a.type, &a.data, &a.size);
    return a;
  }
  Answer Feature(const char* feature, const char* name) {
    Answer a;
    a.hr = model_->GetFeatureAttribute(feature, name, &a.type, &a.data, &a.size);
    return a;
  }
  Answer Global(const char* name) {
    Answer a;
    a.hr = model_->GetGlobalAttribute(name, &a.type, &a.data, &a.size);
    return a;
  }

  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<CDeviceModel_PlugIn> model_;
};

TEST_F(DeviceModelPlugInTextTest, ColourDeviceTruthValues) {
  const struct {
    const char* value;
    BYTE expected;
  } cases[] = {{"False", 0}, {"FALSE", 0}, {"false", 1}, {"True", 1}, {"No", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Load(std::string("*ColorDevice: ") + c.value + "\n");
    const Answer a = Global("ColorDevice");
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, 1u);
    EXPECT_EQ(a.size, 1u);
    EXPECT_EQ(a.data[0], c.expected);
  }
}

TEST_F(DeviceModelPlugInTextTest, PicturesNameTheirDllAndId) {
  Load(
      "*Feature: Stapling\n{\n  *Bitmap: RESDLL.LayoutRes.20501\n"
      "  *Option: On\n  {\n    *Bitmap: Stapling.Pictures.31\n    *Icon: RESDLL.LayoutRes.20503\n  }\n"
      "  *Option: Pictures\n  {\n    *Name: PICTURES.DLL\n  }\n"
      "  *Option: Bad\n  {\n    *Bitmap: RESDLL.NoName.7\n    *Icon: NoDots\n  }\n}\n"
      "*Feature: PageSize\n{\n  *Option: A4\n  {\n    *Bitmap: RESDLL.LayoutRes.20501\n  }\n}\n");
  const struct {
    const char* option;  // null: the feature's own picture
    const char* name;
    HRESULT hr;
    std::string text;
  } cases[] = {
      {nullptr, "*Bitmap:", S_OK, "SECOND.DLL, QVC4510R.DLL=20501"},
      {"On", "*Bitmap:", S_OK, "PICTURES.DLL=31"},
      {"On", "*Icon:", S_OK, "SECOND.DLL, QVC4510R.DLL=20503"},
      {"Bad", "*Bitmap:", E_FAIL, ""},   // the option has no "*Name:"
      {"Bad", "*Icon:", E_FAIL, ""},     // not "feature.option.id"
      {"NoSuchOption", "*Icon:", E_FAIL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option ? c.option : "-") + c.name);
    const Answer a = c.option ? Option("Stapling", c.option, c.name) : Feature("Stapling", c.name);
    ASSERT_EQ(a.hr, c.hr);
    if (a.hr != S_OK) continue;
    EXPECT_EQ(a.type, 5u);
    EXPECT_EQ(a.Ascii(), c.text);
    EXPECT_EQ(a.size, c.text.size() + 1);
    // Computed once.
    const Answer again = c.option ? Option("Stapling", c.option, c.name) : Feature("Stapling", c.name);
    EXPECT_EQ(again.data, a.data);
  }
  // The paper feature answers its pictures as they are written.
  const Answer paper = Option("PageSize", "A4", "*Bitmap:");
  ASSERT_EQ(paper.hr, S_OK);
  EXPECT_EQ(paper.Ascii(), "RESDLL.LayoutRes.20501");
}

TEST_F(DeviceModelPlugInTextTest, PaperGeometryIsFixed) {
  Load(
      "*Feature: PageSize\n{\n  *Option: CustomPageSize\n  {\n    *ImageableArea: \"1 2 3 4\"\n  }\n"
      "  *Option: A4\n  {\n    *ImageableArea: \"10 20 30 40\"\n  }\n}\n"
      "*Feature: OtherSize\n{\n  *Option: A4\n}\n");
  const LONG rect[4] = {0, 0, 210000, 297000};
  const LONG dimension[2] = {210000, 297000};
  const DWORD height = 1116000, width = 840000;
  const struct {
    const char* feature;
    const char* option;
    const char* name;
    DWORD type;
    const void* value;
    DWORD size;
  } cases[] = {
      {"PageSize", "CustomPageSize", "ImageableArea", 9, rect, 16},
      {"PageSize", "CustomPageSize", "PaperDimension", 8, dimension, 8},
      {"PageSize", "A4", "HWMargins", 9, rect, 16},
      {"PageSize", "A4", "MaxMediaHeight", 4, &height, 4},
      {"PageSize", "A4", "MaxMediaWidth", 4, &width, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + "/" + c.name);
    const Answer a = Option(c.feature, c.option, c.name);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.type, c.type);
    ASSERT_EQ(a.size, c.size);
    EXPECT_EQ(std::memcmp(a.data, c.value, c.size), 0);
    EXPECT_EQ(Option(c.feature, c.option, c.name).data, a.data);
  }
  // Any other option's imageable area is its own entry (none under the
  // plain name); and other features have no fixed geometry.
  EXPECT_EQ(Option("PageSize", "A4", "ImageableArea").hr, E_INVALIDARG);
  const Answer own = Option("PageSize", "A4", "*ImageableArea:");
  ASSERT_EQ(own.hr, S_OK);
  EXPECT_EQ(own.type, 5u);
  EXPECT_EQ(own.Ascii(), "10 20 30 40");
  EXPECT_EQ(Option("PageSize", "CustomPageSize", "MaxMediaWidth").hr, E_INVALIDARG);
  EXPECT_EQ(Option("OtherSize", "A4", "MaxMediaWidth").hr, E_INVALIDARG);
}

TEST_F(DeviceModelPlugInTextTest, DisplayTextsAndFallbacks) {
  Load(
      "*Feature: Count\n{\n  *InputType: Integer\n  *Option: 12\n  *Option: 13\n  {\n    *Name: Thirteen\n  }\n}\n"
      "*Feature: Mode\n{\n  *InputType: PickOne\n  *rcNameID: RESDLL.StringRes.13093\n  *Name: Ignored\n"
      "  *Option: A\n  {\n    *rcRegisterNameID: RESDLL.StringRes.20506\n    *Name: \"Caf\xC3\xA9\"\n  }\n"
      "  *Option: B\n  {\n    *rcNameID: RESDLL.StringRes.99999\n    *rcRegisterNameID: RESDLL.StringRes.99999\n"
      "    *Text: RESDLL.StringRes.99999\n  }\n"
      "  *Option: C\n  {\n    *Text: RESDLL.StringRes.13093x\n    *Note: \"RESDLL.StringRes.\"\n  }\n}\n"
      "*Feature: WaterMarkDefaultList\n{\n  *Option: Draft\n  {\n    *Name: RESDLL.StringRes.20506\n"
      "    *FontFaceName: Arial\n    *Angle: 45\n  }\n}\n");
  const struct {
    const char* feature;
    const char* option;
    const char* name;
    HRESULT hr;
    DWORD type;
    std::string ascii;
    WString wide;
  } cases[] = {
      // A number feature's options show as written unless they have a name.
      {"Count", "12", "DisplayName", S_OK, 6, "", WSTR("12")},
      {"Count", "13", "DisplayName", S_OK, 6, "", WSTR("Thirteen")},
      {"Count", "77", "DisplayName", S_OK, 6, "", WSTR("77")},
      {"Mode", nullptr, "DisplayName", S_OK, 6, "", WSTR("mm")},
      {"Mode", "A", "DisplayName", S_OK, 6, "", WSTR("Caf\u00E9")},
      {"Mode", "A", "*rcRegisterNameID:", S_OK, 6, "", WSTR("in.")},
      // A string the DLL lacks makes the look-up fail, not answer the
      // reference: the display texts fall back to "unknown".
      {"Mode", "B", "DisplayName", S_OK, 6, "", WSTR("unknown")},
      {"Mode", "B", "*rcRegisterNameID:", S_OK, 6, "", WSTR("unknown")},
      {"Mode", "B", "*Text:", E_FAIL, 0, "", WSTR("")},
      {"Mode", "C", "*Text:", E_FAIL, 0, "", WSTR("")},  // the id is not a number
      {"Mode", "C", "*Note:", E_FAIL, 0, "", WSTR("")},  // no id at all
      {"Mode", "D", "DisplayName", S_OK, 6, "", WSTR("unknown")},
      // The watermark list reads its option texts as wide texts.
      {"WaterMarkDefaultList", "Draft", "*Name:", S_OK, 6, "", WSTR("in.")},
      {"WaterMarkDefaultList", "Draft", "*FontFaceName:", S_OK, 6, "", WSTR("Arial")},
      {"WaterMarkDefaultList", "Draft", "*Angle:", S_OK, 5, "45", WSTR("")},
  };
  // Twice: the second round answers from what the first kept.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(round) + ": " + c.feature + "/" + (c.option ? c.option : "-") + "/" + c.name);
      const Answer a = c.option ? Option(c.feature, c.option, c.name) : Feature(c.feature, c.name);
      ASSERT_EQ(a.hr, c.hr);
      if (a.hr != S_OK) continue;
      EXPECT_EQ(a.type, c.type);
      if (c.type == 6) {
        EXPECT_EQ(a.Wide(), c.wide);
        EXPECT_EQ(a.size, c.wide.size() * 2 + 2);
      } else {
        EXPECT_EQ(a.Ascii(), c.ascii);
        EXPECT_EQ(a.size, c.ascii.size() + 1);
      }
    }
  }
  // The watermark texts are computed once.
  EXPECT_EQ(Option("WaterMarkDefaultList", "Draft", "*Name:").data,
            Option("WaterMarkDefaultList", "Draft", "*Name:").data);
  // A number option's text is kept once for equal texts.
  EXPECT_EQ(model_->InternWideString("12"), model_->InternWideString("12"));
}

TEST_F(DeviceModelPlugInTextTest, ListValuesReadAsResourceStrings) {
  Load(
      "*Feature: Lists\n{\n  *Items: x\n  {\n    *Option: RESDLL.StringRes.13093\n    *Option: plain\n"
      "    *Option: RESDLL.StringRes.99999\n    *Option: RESDLL.LayoutRes.20506\n"
      "    *Option: RESDLL.StringRes.12x\n  }\n}\n");
  CDDAttribute list;
  ASSERT_EQ(model_->GetFeatureAttributeList("Lists", "*Items:", &list), S_OK);
  // In order; plain values, missing strings and bad ids are skipped; the
  // second list's first DLL is missing, its second one has the string.
  std::vector<WString> wide;
  ASSERT_EQ(list.GetWideValues("*Option:", wide), S_OK);
  EXPECT_EQ(wide, (std::vector<WString>{WSTR("mm"), WSTR("in.")}));
  std::string text;
  ASSERT_EQ(list.GetValue("*Option:", text), S_OK);
  EXPECT_EQ(text, "RESDLL.StringRes.13093");
  EXPECT_EQ(list.GetWideValues(nullptr, wide), E_FAIL);
  // Binding again replaces the node.
  ASSERT_EQ(model_->GetNodeAttributeList(nullptr, "*Feature:", &list), S_OK);
  EXPECT_STREQ(description_->GetNodeValue(&list.Node()), "RESDLL");
}

TEST_F(DeviceModelPlugInTextTest, ResourceReferences) {
  Load("*Feature: F\n{\n  *Option: O\n}\n");
  WString list = WSTR("before");
  UINT id = 0;
  EXPECT_TRUE(model_->ParseResourceReference("RESDLL.StringRes.13093", list, &id));
  EXPECT_EQ(list, Dll());
  EXPECT_EQ(id, 13093u);
  EXPECT_TRUE(model_->ParseResourceReference("see RESDLL.LayoutRes.7", list, &id));
  EXPECT_EQ(list, WSTR("SECOND.DLL, QVC4510R.DLL"));
  EXPECT_EQ(id, 7u);
  // An option without "*Name:" is a reference with an empty DLL list.
  EXPECT_TRUE(model_->ParseResourceReference("RESDLL.NoName.5", list, &id));
  EXPECT_EQ(list, WSTR(""));
  list = WSTR("kept");
  for (const char* bad : {"StringRes.13093", "RESDLL.StringRes", "RESDLL.Missing.1", "RESDLL.StringRes.12a",
                          "RESDLL.StringRes.", "RESDLL.StringRes.-1", "RESDLL.StringRes.99999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(model_->ParseResourceReference(bad, list, &id));
    EXPECT_EQ(list, WSTR("kept"));
  }
  EXPECT_EQ(model_->MakeKeyword("Name"), "*Name:");
  EXPECT_EQ(model_->MakeKeyword(nullptr), "");
  EXPECT_EQ(model_->MakeCacheKey("PageSize", nullptr, "DisplayName"), "*%*PageSize*%**%*DisplayName*%*");
  // Keys about the length that is made without an allocation, and longer.
  for (const size_t length : {105u, 106u, 107u, 400u}) {
    const std::string option(length, 'o');
    EXPECT_EQ(model_->MakeCacheKey("F", option.c_str(), "A"), "*%*F*%*" + option + "*%*A*%*") << length;
  }
}

// ---------------------------------------------------------------------------
// Settings through the private devmode section.

TEST_F(DeviceModelPlugInTest, SettingsRoundTripThroughTheSection) {
  // Where the devmode category keeps "JobType" (one byte).
  std::vector<Qvpf::FeatureLayoutRecord> records;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(description_, Qvpf::kCategoryDevmode, records));
  const DWORD jobType = FeatureNode("JobType").index;
  DWORD offset = 0;
  bool found = false;
  for (const auto& r : records) {
    if (r.featureNode == jobType) offset = r.offset, found = true;
  }
  ASSERT_TRUE(found);
  const DWORD at = Qvpf::kOemPrivateHeaderSize + offset;

  // A pick-one feature keeps the option's number.
  PRINT_FEATURE_OPTION pair{"JobType", "SaveToMailBox"};
  DWORD result = 77;
  ASSERT_EQ(model_->SetOption(&pair, &result), S_OK);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(section_[at], 3);
  const char* option = nullptr;
  ASSERT_EQ(model_->GetOption("JobType", &option), S_OK);
  EXPECT_STREQ(option, "SaveToMailBox");
  pair.pszOption = "NoSuchJob";  // not an option: the store refuses it
  EXPECT_TRUE(FAILED(model_->SetOption(&pair, &result)));
  EXPECT_EQ(section_[at], 3);
  // Written past the model, between two reads: the second has the new one.
  section_[at] = 5;
  ASSERT_EQ(model_->GetOption("JobType", &option), S_OK);
  EXPECT_STREQ(option, "Fax");
  section_[at] = 3;
  ASSERT_EQ(model_->GetOption("JobType", &option), S_OK);
  EXPECT_STREQ(option, "SaveToMailBox");

  // A second model over the same section reads what the first wrote; bound
  // to another section it reads that one.
  CDeviceModel_PlugIn other(description_, section_.data(), Printer());
  ASSERT_EQ(other.GetOption("JobType", &option), S_OK);
  EXPECT_STREQ(option, "SaveToMailBox");
  std::vector<BYTE> fresh(section_.size(), 0);
  ASSERT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(fresh.data(), fresh.size(), static_cast<DWORD>(fresh.size()), false));
  other.SetPrivateDevmode(fresh.data());
  ASSERT_EQ(other.GetOption("JobType", &option), S_OK);
  EXPECT_STREQ(option, "NormalPrint");

  // A whole DEVMODE: public part, the PostScript core's part, the section.
  const DWORD coreSize = 120;
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + coreSize + section_.size(), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(coreSize + section_.size());
  const WORD coreWord = coreSize;
  std::memcpy(devmode.data() + sizeof(DEVMODEW) + Qvpf::kPsCoreSizeWordOffset, &coreWord, sizeof(coreWord));
  std::memcpy(devmode.data() + sizeof(DEVMODEW) + coreSize, fresh.data(), fresh.size());
  const DWORD devmodeSize = static_cast<DWORD>(devmode.size());
  pair.pszOption = "Fax";
  ASSERT_EQ(model_->SetOptionInDevmode(dm, devmodeSize, &pair, &result), S_OK);
  EXPECT_EQ(devmode[sizeof(DEVMODEW) + coreSize + at], 5);
  EXPECT_EQ(section_[at], 3);
  ASSERT_EQ(model_->GetOptionFromDevmode(dm, devmodeSize, "JobType", &option), S_OK);
  EXPECT_STREQ(option, "Fax");
  // A DEVMODE without the section is refused by the devmode store.
  std::vector<BYTE> plain(sizeof(DEVMODEW), 0);
  reinterpret_cast<DEVMODEW*>(plain.data())->dmSize = sizeof(DEVMODEW);
  EXPECT_TRUE(FAILED(model_->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(plain.data()), sizeof(DEVMODEW),
                                                  "JobType", &option)));

  // Several pairs: only the first one is set; asking for conflict
  // resolution with more than one pair fails.
  PRINT_FEATURE_OPTION pairs[2] = {{"JobType", "SecurePrint"}, {"MultipleUp", "2Up"}};
  DWORD written = 0;
  EXPECT_EQ(model_->SetOptionsInDevmode(dm, devmodeSize, TRUE, pairs, 2, &written, &result), E_FAIL);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(model_->SetOptionsInDevmode(dm, devmodeSize, FALSE, pairs, 2, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(result, 0u);
  ASSERT_EQ(model_->GetOptionFromDevmode(dm, devmodeSize, "JobType", &option), S_OK);
  EXPECT_STREQ(option, "SecurePrint");
  // The second pair was not written: a zero byte is no option number.
  EXPECT_TRUE(FAILED(model_->GetOptionFromDevmode(dm, devmodeSize, "MultipleUp", &option)));

  // Values as bytes: written as hex text, read back decoded.
  const BYTE four = 4;
  ASSERT_EQ(model_->SetValue("SecurePrintUserID", &four, 1), S_OK);
  BYTE byte = 0;
  DWORD size = 0;
  EXPECT_EQ(model_->GetValue("SecurePrintUserID", &byte, &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 1u);
  ASSERT_EQ(model_->GetValue("SecurePrintUserID", &byte, &size), S_OK);
  EXPECT_EQ(byte, 4);
  // A pick-one feature takes only option names.
  EXPECT_TRUE(FAILED(model_->SetValue("JobType", &four, 1)));
  // The header is never touched.
  EXPECT_TRUE(std::equal(fresh.begin(), fresh.begin() + Qvpf::kOemPrivateHeaderSize, section_.begin()));
}

TEST_F(DeviceModelPlugInTest, SettingsSavedAndLoadedForAnOccasion) {
  // Loaded from printer data that holds nothing yet: the default.
  ASSERT_TRUE(model_->LoadSettings(Printer(), 0));
  const char* option = nullptr;
  ASSERT_EQ(model_->GetOption("HardDisk", &option), S_OK);
  EXPECT_STREQ(option, "True");
  // An option name is answered with the description's own text.
  NodeHandle hardDisk = FeatureNode("HardDisk"), node;
  ASSERT_EQ(description_->FindNode(&hardDisk, &node, "*Option:", "True"), S_OK);
  EXPECT_EQ(option, description_->GetNodeValue(&node));

  PRINT_FEATURE_OPTION pair{"HardDisk", "False"};
  DWORD result = 1;
  ASSERT_EQ(model_->SetOption(&pair, &result), S_OK);
  EXPECT_EQ(model_->GetFeatureState(Qvpf::kCategoryPrinterData, "HardDisk"), Qvpf::kValueModified);
  EXPECT_EQ(model_->GetFeatureState(Qvpf::kCategoryPrinterData, "NoSuchFeature"), Qvpf::kValueNotLoaded);
  EXPECT_TRUE(model_->SaveSettings(Printer(), 0));

  // A new model loads the printer's device settings.
  std::vector<BYTE> section(section_.size(), 0);
  ASSERT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(section.data(), section.size(), static_cast<DWORD>(section.size()),
                                                 false));
  CDeviceModel_PlugIn other(description_, section.data(), Printer());
  EXPECT_TRUE(other.LoadSettings(Printer(), 0));
  ASSERT_EQ(other.GetOption("HardDisk", &option), S_OK);
  EXPECT_STREQ(option, "False");
}

TEST_F(DeviceModelPlugInTest, UnknownFeaturesFailTheSettingsCalls) {
  const char* option = nullptr;
  PRINT_FEATURE_OPTION pair{"NoSuchFeature", "On"};
  DWORD result = 0, written = 0;
  EXPECT_TRUE(FAILED(model_->GetOption("NoSuchFeature", &option)));
  EXPECT_TRUE(FAILED(model_->GetOptionFromDevmode(nullptr, 0, "NoSuchFeature", &option)));
  EXPECT_TRUE(FAILED(model_->SetOption(&pair, &result)));
  EXPECT_TRUE(FAILED(model_->SetOptionInDevmode(nullptr, 0, &pair, &result)));
  EXPECT_TRUE(FAILED(model_->SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result)));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(model_->GetOption(nullptr, &option), E_FAIL);
  EXPECT_EQ(model_->GetOption("OutputColor", nullptr), E_FAIL);
  EXPECT_EQ(model_->SetOption(nullptr, &result), E_FAIL);
  EXPECT_EQ(model_->SetOptionsInDevmode(nullptr, 0, FALSE, nullptr, 0, &written, &result), E_FAIL);
  EXPECT_EQ(model_->GetFeatureState(9, "OutputColor"), Qvpf::kValueNotLoaded);
}

// The routing leaves the model out for a name it says it never answers:
// over every feature of the sample that must hold, and a store made
// anywhere moves the epoch that such an answer holds for.
TEST_F(DeviceModelPlugInTest, AFeatureNoStoreHoldsIsNeverAnswered) {
  EXPECT_TRUE(model_->MayAnswerFeature("JobType"));
  EXPECT_FALSE(model_->MayAnswerFeature("NoSuchFeature"));
  const char** features = nullptr;
  DWORD count = 0;
  ASSERT_EQ(model_->EnumFeatures(&features, &count), S_OK);
  DWORD leftOut = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (model_->MayAnswerFeature(features[i])) continue;
    ++leftOut;
    SCOPED_TRACE(features[i]);
    const char* option = nullptr;
    EXPECT_TRUE(FAILED(model_->GetOption(features[i], &option)));
    EXPECT_TRUE(FAILED(model_->GetOptionFromDevmode(nullptr, 0, features[i], &option)));
  }
  EXPECT_GT(leftOut, 0u);
  EXPECT_LT(leftOut, count);

  const uint64_t before = Qvpf::FeatureSetEpoch();
  CDeviceModel_PlugIn other(description_, section_.data(), Printer());
  EXPECT_NE(Qvpf::FeatureSetEpoch(), before);
}

// Without an attached section the devmode store answers no read of the
// bound settings: the routing of those reads leaves the model out for the
// features only that store holds, and attaching or taking the section back
// moves the epoch that such an answer holds for.
TEST_F(DeviceModelPlugInTest, BoundReadsFollowTheAttachedSection) {
  const char** features = nullptr;
  DWORD count = 0;
  ASSERT_EQ(model_->EnumFeatures(&features, &count), S_OK);
  struct Case {
    const char* state;
    BYTE* section;
  };
  for (const Case& c : {Case{"attached", section_.data()}, Case{"taken back", nullptr},
                        Case{"attached again", section_.data()}}) {
    SCOPED_TRACE(c.state);
    const uint64_t before = Qvpf::FeatureSetEpoch();
    model_->SetPrivateDevmode(c.section);
    if (std::string(c.state) != "attached") {
      EXPECT_NE(Qvpf::FeatureSetEpoch(), before);
    }
    DWORD leftOut = 0;
    for (DWORD i = 0; i < count; ++i) {
      if (model_->MayAnswerBoundFeature(features[i])) continue;
      ++leftOut;
      SCOPED_TRACE(features[i]);
      // Only where a read of the bound settings fails.
      const char* option = nullptr;
      EXPECT_TRUE(FAILED(model_->GetOption(features[i], &option)));
    }
    DWORD neverAnswered = 0;
    for (DWORD i = 0; i < count; ++i) neverAnswered += model_->MayAnswerFeature(features[i]) ? 0 : 1;
    if (c.section != nullptr) {
      EXPECT_EQ(leftOut, neverAnswered);
    } else {
      EXPECT_GT(leftOut, neverAnswered);
    }
  }
  EXPECT_TRUE(model_->MayAnswerBoundFeature("JobType"));
}

}  // namespace
