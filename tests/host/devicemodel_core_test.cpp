// The core-driver device models over the host's cores: the PostScript core
// over the sample PPD and the Unidrv core over the sample GPD. Settings,
// attributes and the display names made for the "%" features, the document
// features, favorites in the per-user key, rebinding and failing helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/model/devicemodel_core.h"
#include "framework/storage/userregistry.h"
#include "host/core/core_driver.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"

using namespace Qvpf;
using prnhost::core::CoreDriver;
using prntest::Dm;
using prntest::DmSize;

namespace {

std::unique_ptr<CoreDriver> OpenPs() {
  std::string error;
  auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  EXPECT_NE(core, nullptr) << error;
  return core;
}

std::unique_ptr<CoreDriver> OpenUni() {
  std::string error;
  auto core = CoreDriver::OpenUnidrv(prntest::SampleGpd(), error);
  EXPECT_NE(core, nullptr) << error;
  return core;
}

// The option of a feature, or "<code>" when the model fails.
std::string Get(CDeviceModel& model, const char* feature, const DEVMODEW* dm = nullptr, DWORD size = 0) {
  const char* option = nullptr;
  HRESULT hr = dm != nullptr ? model.GetOptionFromDevmode(dm, size, feature, &option) : model.GetOption(feature, &option);
  return hr == S_OK && option != nullptr ? std::string(option) : "<" + std::to_string(hr) + ">";
}

HRESULT Set(CDeviceModel& model, const char* feature, const char* option, DWORD* result = nullptr) {
  PRINT_FEATURE_OPTION pair{feature, option};
  DWORD word = 99;
  HRESULT hr = model.SetOption(&pair, &word);
  if (result != nullptr) *result = word;
  return hr;
}

std::u16string Wide(const BYTE* data, DWORD size) {
  return std::u16string(reinterpret_cast<const char16_t*>(data), size / 2 - 1);
}

// Forwards to a real helper; while `fail` is set, the settings calls throw
// as a broken core would.
class ThrowingHelper final : public IPrintCoreHelperPS {
 public:
  explicit ThrowingHelper(IPrintCoreHelperPS* inner) : inner_(inner) {}
  bool fail = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return inner_->QueryInterface(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* dm, DWORD size, PCSTR feature, PCSTR* option) override {
    if (fail) throw std::runtime_error("core failure");
    return inner_->GetOption(dm, size, feature, option);
  }
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW dm, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                                       DWORD count, PDWORD written, PDWORD result) override {
    if (fail) throw 42;
    return inner_->SetOptions(dm, size, resolve, pairs, count, written, result);
  }
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW* dm, DWORD size, PCSTR feature, PCSTR** list,
                                                   PDWORD count) override {
    return inner_->EnumConstrainedOptions(dm, size, feature, list, count);
  }
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW* dm, DWORD size, PCSTR feature, PCSTR option,
                                           const PRINT_FEATURE_OPTION** list, PDWORD count) override {
    return inner_->WhyConstrained(dm, size, feature, option, list, count);
  }
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** list, PDWORD count) override { return inner_->EnumFeatures(list, count); }
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR feature, PCSTR** list, PDWORD count) override {
    return inner_->EnumOptions(feature, list, count);
  }
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR face, PCWSTR* device) override {
    return inner_->GetFontSubstitution(face, device);
  }
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR face, PCWSTR device) override {
    return inner_->SetFontSubstitution(face, device);
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID c, LPUNKNOWN o, DWORD x, REFIID i, LPVOID* p) override {
    return inner_->CreateInstanceOfMSXMLObject(c, o, x, i, p);
  }
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PCSTR a, PDWORD t, PBYTE* d, PDWORD s) override {
    return inner_->GetGlobalAttribute(a, t, d, s);
  }
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PCSTR f, PCSTR a, PDWORD t, PBYTE* d, PDWORD s) override {
    return inner_->GetFeatureAttribute(f, a, t, d, s);
  }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PCSTR f, PCSTR o, PCSTR a, PDWORD t, PBYTE* d, PDWORD s) override {
    return inner_->GetOptionAttribute(f, o, a, t, d, s);
  }

 private:
  IPrintCoreHelperPS* inner_;
};

}  // namespace

TEST(CoreDeviceModelTest, PpdModelAnswersThroughThePostScriptCore) {
  auto core = OpenPs();
  ASSERT_NE(core, nullptr);
  CDeviceModel_Ppd model(core->HelperPS());

  const char** features = nullptr;
  DWORD count = 0;
  ASSERT_EQ(model.EnumFeatures(&features, &count), S_OK);
  ASSERT_GT(count, 0u);
  EXPECT_STREQ(features[0], "OptionalTrays");
  const char** options = nullptr;
  ASSERT_EQ(model.EnumOptions("%PagePerSheet", &options, &count), S_OK);
  EXPECT_EQ(std::vector<std::string>(options, options + count),
            (std::vector<std::string>{"1", "2", "4", "6", "9", "16", "Booklet"}));

  // The core's current settings.
  EXPECT_EQ(Get(model, "PageSize"), "Letter");
  DWORD result = 99;
  EXPECT_EQ(Set(model, "PageSize", "A4", &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  EXPECT_EQ(core->CallLog().back(), "SetOptions(current,resolve=1,PageSize=A4)");
  EXPECT_EQ(Get(model, "PageSize"), "A4");

  // A devmode of the caller; the single-pair set into a devmode does nothing.
  auto dm = core->DefaultDevmode(u"QV Color MFP C4510 PS");
  EXPECT_EQ(Get(model, "PageSize", Dm(dm), DmSize(dm)), "Letter");
  const auto before = dm;
  core->ClearCallLog();
  PRINT_FEATURE_OPTION pair{"PageSize", "A5"};
  result = 99;
  EXPECT_EQ(model.SetOptionInDevmode(Dm(dm), DmSize(dm), &pair, &result), S_OK);
  EXPECT_EQ(dm, before);
  EXPECT_EQ(result, 99u);
  EXPECT_TRUE(core->CallLog().empty());
  DWORD written = 0;
  EXPECT_EQ(model.SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, &pair, 1, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(Get(model, "PageSize", Dm(dm), DmSize(dm)), "A5");
  EXPECT_EQ(Get(model, "PageSize"), "A4");

  // Attributes of the core.
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  ASSERT_EQ(model.GetGlobalAttribute("ModelName", &type, &data, &size), S_OK);
  EXPECT_EQ(type, kAttributeAscii);
  EXPECT_STREQ(reinterpret_cast<const char*>(data), "QV Color MFP C4510");
  ASSERT_EQ(model.GetFeatureAttribute("InputSlot", "DisplayName", &type, &data, &size), S_OK);
  EXPECT_EQ(type, kAttributeUnicode);
  EXPECT_EQ(Wide(data, size), u"Paper Source");
  ASSERT_EQ(model.GetOptionAttribute("PageSize", "A4", "PaperDimension", &type, &data, &size), S_OK);
  EXPECT_EQ(type, kAttributeSize);
  SIZE a4;
  ASSERT_EQ(size, sizeof(a4));
  std::memcpy(&a4, data, sizeof(a4));
  EXPECT_EQ(a4.cx, 210000);
  // A failing query leaves the outputs alone and passes the core's code on.
  data = reinterpret_cast<const BYTE*>(&type);
  EXPECT_EQ(model.GetOptionAttribute("PageSize", "A0", "PaperDimension", &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(data, reinterpret_cast<const BYTE*>(&type));

  // Font substitutions go to the core.
  ASSERT_EQ(model.SetFontSubstitution(u"Arial", u"Helvetica"), S_OK);
  const char16_t* device = nullptr;
  ASSERT_EQ(model.GetFontSubstitution(u"Arial", &device), S_OK);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(std::u16string(device), u"Helvetica");
}

TEST(CoreDeviceModelTest, DisplayNamesOfTheCoresOwnFeatures) {
  auto core = OpenPs();
  ASSERT_NE(core, nullptr);
  auto model = std::make_unique<CDeviceModel_Ppd>(core->HelperPS());
  DWORD type = 0, size = 0;
  const BYTE* first = nullptr;
  const BYTE* second = nullptr;
  ASSERT_EQ(model->GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &first, &size), S_OK);
  EXPECT_EQ(type, kAttributeUnicode);
  EXPECT_EQ(size, 28u);  // 13 characters and the terminator
  ASSERT_EQ(model->GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &second, &size), S_OK);
  EXPECT_NE(first, second);  // a copy per question, both kept
  EXPECT_EQ(Wide(first, size), u"%PagePerSheet");
  EXPECT_EQ(Wide(second, size), u"%PagePerSheet");

  ASSERT_EQ(model->GetOptionAttribute("%PagePerSheet", "Booklet", "DisplayName", &type, &first, &size), S_OK);
  EXPECT_EQ(type, kAttributeUnicode);
  EXPECT_EQ(Wide(first, size), u"Booklet");
  // The keyword is shown whatever the option: the core is not asked.
  ASSERT_EQ(model->GetOptionAttribute("%PagePerSheet", "NotAnOption", "DisplayName", &type, &first, &size), S_OK);
  EXPECT_EQ(Wide(first, size), u"NotAnOption");

  // Other attributes of a "%" feature, and display names of the PPD's own
  // features, come from the core.
  EXPECT_EQ(model->GetFeatureAttribute("%PagePerSheet", "OpenGroupType", &type, &first, &size), E_INVALIDARG);
  ASSERT_EQ(model->GetOptionAttribute("MediaType", "Transparency", "DisplayName", &type, &first, &size), S_OK);
  EXPECT_EQ(type, kAttributeUnicode);
  EXPECT_EQ(model->GetFeatureAttribute("%PagePerSheet", "displayname", &type, &first, &size), E_INVALIDARG);
  EXPECT_EQ(model->GetFeatureAttribute("%PagePerSheet", "DisplayName", nullptr, &first, &size), E_INVALIDARG);
  EXPECT_EQ(model->GetOptionAttribute("%PagePerSheet", nullptr, "DisplayName", &type, &first, &size), E_INVALIDARG);
  EXPECT_NE(model->GetFeatureAttribute(nullptr, "DisplayName", &type, &first, &size), S_OK);
}

TEST(CoreDeviceModelTest, UnknownFeaturesFailInBothCores) {
  auto ps = OpenPs();
  auto uni = OpenUni();
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(uni, nullptr);
  CDeviceModel_Ppd ppd(ps->HelperPS());
  CDeviceModel_Gpd gpd(uni->HelperUni());
  struct {
    CDeviceModel* model;
    CoreDriver* core;
  } cases[] = {{&ppd, ps.get()}, {&gpd, uni.get()}};
  for (const auto& c : cases) {
    auto dm = c.core->DefaultDevmode(u"X");
    const char* option = nullptr;
    EXPECT_NE(c.model->GetOption("NoSuchFeature", &option), S_OK);
    EXPECT_NE(c.model->GetOptionFromDevmode(Dm(dm), DmSize(dm), "NoSuchFeature", &option), S_OK);
    EXPECT_NE(Set(*c.model, "NoSuchFeature", "On"), S_OK);
    PRINT_FEATURE_OPTION pair{"NoSuchFeature", "On"};
    DWORD written = 0, result = 0;
    EXPECT_NE(c.model->SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, &pair, 1, &written, &result), S_OK);
    EXPECT_NE(c.model->SetOptionsInDevmode(Dm(dm), DmSize(dm), FALSE, &pair, 1, &written, &result), S_OK);
    // An unknown option of a known feature fails the same way.
    EXPECT_NE(Set(*c.model, "Resolution", "7dpi"), S_OK);
  }
}

TEST(CoreDeviceModelTest, SetOptionsInDevmodeWithAndWithoutConflictResolution) {
  struct Case {
    bool postScript;
    std::vector<PRINT_FEATURE_OPTION> first;  // a setting that the second one conflicts with
    PRINT_FEATURE_OPTION second;
    const char* feature;  // the feature that gives way
    const char* kept;
    const char* resolved;
  } cases[] = {
      {true, {{"Duplex", "DuplexNoTumble"}}, {"MediaType", "Transparency"}, "Duplex", "DuplexNoTumble", "None"},
      {false, {{"Duplex", "VERTICAL"}}, {"DuplexUnit", "NotInstalled"}, "Duplex", "VERTICAL", "NONE"},
  };
  for (const auto& c : cases) {
    auto core = c.postScript ? OpenPs() : OpenUni();
    ASSERT_NE(core, nullptr);
    std::unique_ptr<CDeviceModel> model;
    if (c.postScript) {
      model = std::make_unique<CDeviceModel_Ppd>(core->HelperPS());
    } else {
      model = std::make_unique<CDeviceModel_Gpd>(core->HelperUni());
    }
    auto dm = core->DefaultDevmode(u"X");
    DWORD written = 0, result = 99;
    ASSERT_EQ(model->SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, c.first.data(), 1, &written, &result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));

    auto kept = dm;
    ASSERT_EQ(model->SetOptionsInDevmode(Dm(kept), DmSize(kept), FALSE, &c.second, 1, &written, &result), S_OK);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
    EXPECT_EQ(Get(*model, c.feature, Dm(kept), DmSize(kept)), c.kept);

    ASSERT_EQ(model->SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, &c.second, 1, &written, &result), S_OK);
    EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
    EXPECT_EQ(Get(*model, c.feature, Dm(dm), DmSize(dm)), c.resolved);
    EXPECT_EQ(Get(*model, c.second.pszFeature, Dm(dm), DmSize(dm)), c.second.pszOption);
  }
}

TEST(CoreDeviceModelTest, GpdModelHasNoAttributesAndKeepsItsKind) {
  auto uni = OpenUni();
  auto other = OpenUni();
  auto ps = OpenPs();
  ASSERT_NE(uni, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(ps, nullptr);
  CDeviceModel_Gpd model(uni->HelperUni());
  EXPECT_EQ(Get(model, "PaperSize"), "Letter");
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  EXPECT_EQ(model.GetFeatureAttribute("PaperSize", "DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(model.GetOptionAttribute("PaperSize", "A4", "DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(model.GetGlobalAttribute("ModelName", &type, &data, &size), E_FAIL);

  // A PostScript helper is ignored; another Unidrv core is taken.
  model.SetCoreHelperPS(ps->HelperPS());
  EXPECT_EQ(Get(model, "PaperSize"), "Letter");
  ASSERT_EQ(Set(model, "PaperSize", "A4"), S_OK);
  EXPECT_EQ(Get(model, "PaperSize"), "A4");
  model.SetCoreHelperUni(other->HelperUni());
  EXPECT_EQ(Get(model, "PaperSize"), "Letter");
  model.SetCoreHelperUni(nullptr);
  EXPECT_EQ(Get(model, "PaperSize"), "<" + std::to_string(E_FAIL) + ">");
}

TEST(CoreDeviceModelTest, PpdModelKeepsItsKind) {
  auto ps = OpenPs();
  auto other = OpenPs();
  auto uni = OpenUni();
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(uni, nullptr);
  CDeviceModel_Ppd model(ps->HelperPS());
  ASSERT_EQ(Set(model, "PageSize", "A4"), S_OK);
  model.SetCoreHelperUni(uni->HelperUni());
  EXPECT_EQ(Get(model, "PageSize"), "A4");
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  EXPECT_EQ(model.GetGlobalAttribute("ModelName", &type, &data, &size), S_OK);
  model.SetCoreHelperPS(other->HelperPS());
  EXPECT_EQ(Get(model, "PageSize"), "Letter");
}

TEST(CoreDeviceModelTest, DocumentFeaturesLeaveOutPublicAndInstallableFeatures) {
  auto ps = OpenPs();
  auto uni = OpenUni();
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(uni, nullptr);
  CDeviceModel_Ppd ppd(ps->HelperPS());
  CDeviceModel_Gpd gpd(uni->HelperUni());

  std::vector<std::string> names{"left over"};
  ASSERT_TRUE(ppd.GetDocumentFeatureNames(names));
  // Without the installable options, "Duplex" and "Collate"; the core's own
  // settings have no group and stay.
  std::vector<std::string> expected = {"PageSize", "PageRegion", "InputSlot", "MediaType", "ColorModel", "Resolution",
                                       "OutputBin", "QVStaple", "QVStaplePosition1", "QVStaplePosition2",
                                       "QVPunch", "QVFold", "QVBookletFinishing"};
  const char** features = nullptr;
  DWORD count = 0;
  ASSERT_EQ(ppd.EnumFeatures(&features, &count), S_OK);
  for (DWORD i = 0; i < count; ++i) {
    if (features[i][0] == '%') expected.emplace_back(features[i]);
  }
  EXPECT_EQ(names, expected);

  // The Unidrv core answers no groups: its installable options stay.
  ASSERT_TRUE(gpd.GetDocumentFeatureNames(names));
  EXPECT_EQ(names, (std::vector<std::string>{"PaperSize", "MediaType", "Resolution", "OptionalTray", "DuplexUnit"}));
}

TEST(CoreDeviceModelTest, AFailingOrMissingHelperGivesEFail) {
  auto core = OpenPs();
  ASSERT_NE(core, nullptr);
  ThrowingHelper helper(core->HelperPS());
  CDeviceModel_Ppd model(&helper);
  auto dm = core->DefaultDevmode(u"X");
  PRINT_FEATURE_OPTION pair{"Duplex", "DuplexTumble"};
  DWORD written = 0, result = 0;
  const char* option = nullptr;

  helper.fail = true;
  EXPECT_EQ(model.GetOption("Duplex", &option), E_FAIL);
  EXPECT_EQ(model.GetOptionFromDevmode(Dm(dm), DmSize(dm), "Duplex", &option), E_FAIL);
  EXPECT_EQ(model.SetOption(&pair, &result), E_FAIL);
  EXPECT_EQ(model.SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, &pair, 1, &written, &result), E_FAIL);
  // The model stays usable once the core recovers.
  helper.fail = false;
  EXPECT_EQ(model.SetOption(&pair, &result), S_OK);
  EXPECT_EQ(Get(model, "Duplex"), "DuplexTumble");

  // Without a helper every call that needs one fails; the made-up display
  // names need none.
  CDeviceModel_Ppd none(nullptr);
  CDeviceModel_Gpd noneUni(nullptr);
  for (CDeviceModel_GpdPpd* m : {static_cast<CDeviceModel_GpdPpd*>(&none), static_cast<CDeviceModel_GpdPpd*>(&noneUni)}) {
    const char** list = nullptr;
    DWORD count = 0;
    const char16_t* font = nullptr;
    EXPECT_EQ(m->EnumFeatures(&list, &count), E_FAIL);
    EXPECT_EQ(m->EnumOptions("Duplex", &list, &count), E_FAIL);
    EXPECT_EQ(m->GetOption("Duplex", &option), E_FAIL);
    EXPECT_EQ(m->GetOptionFromDevmode(Dm(dm), DmSize(dm), "Duplex", &option), E_FAIL);
    EXPECT_EQ(m->SetOption(&pair, &result), E_FAIL);
    EXPECT_EQ(m->SetOptionsInDevmode(Dm(dm), DmSize(dm), TRUE, &pair, 1, &written, &result), E_FAIL);
    EXPECT_EQ(m->GetFontSubstitution(u"Arial", &font), E_FAIL);
    EXPECT_EQ(m->SetFontSubstitution(u"Arial", u"Helvetica"), E_FAIL);
    std::vector<std::string> names;
    EXPECT_FALSE(m->GetDocumentFeatureNames(names));
  }
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  EXPECT_EQ(none.GetGlobalAttribute("ModelName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(none.GetFeatureAttribute("Duplex", "DisplayName", &type, &data, &size), E_FAIL);
  EXPECT_EQ(none.GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &data, &size), S_OK);
}

// ---------------------------------------------------------------------------
// Favorites in the per-user key of the installed sample printer.

class CoreFavoritesTest : public prntest::SamplePrinterTest {
 protected:
  bool Stored(const std::u16string& favorite, const char16_t* name, std::u16string& value) {
    return ReadPrinterUserString(Printer(), MakeFavoriteKeyName(favorite), name, value);
  }
};

TEST_F(CoreFavoritesTest, PpdFavoriteRoundTripKeepsToDocumentFeatures) {
  auto core = OpenPs();
  ASSERT_NE(core, nullptr);
  CDeviceModel_Ppd model(core->HelperPS());
  ASSERT_EQ(Set(model, "PageSize", "A4"), S_OK);
  ASSERT_EQ(Set(model, "%PagePerSheet", "4"), S_OK);
  ASSERT_EQ(Set(model, "Duplex", "DuplexTumble"), S_OK);
  ASSERT_EQ(Set(model, "OptionalTrays", "TwoTrays"), S_OK);
  ASSERT_EQ(Set(model, "InputSlot", "Tray3"), S_OK);
  model.SaveSettingsToUserRegistry(Printer(), u"Standard");

  std::u16string value;
  ASSERT_TRUE(Stored(u"Standard", u"PageSize", value));
  EXPECT_EQ(value, u"A4");
  ASSERT_TRUE(Stored(u"Standard", u"%PagePerSheet", value));
  EXPECT_EQ(value, u"4");
  ASSERT_TRUE(Stored(u"Standard", u"InputSlot", value));
  EXPECT_EQ(value, u"Tray3");
  // Left to the public-devmode model and to the printer's own settings.
  EXPECT_FALSE(Stored(u"Standard", u"Duplex", value));
  EXPECT_FALSE(Stored(u"Standard", u"Collate", value));
  EXPECT_FALSE(Stored(u"Standard", u"OptionalTrays", value));
  // Readable only while the paper is custom: skipped.
  EXPECT_FALSE(Stored(u"Standard", u"%CustomPageSize", value));

  // A fresh core takes the favorite; the installable options are the
  // printer's, so tray 3 of the favorite is resolved away on this printer.
  auto fresh = OpenPs();
  ASSERT_NE(fresh, nullptr);
  CDeviceModel_Ppd again(fresh->HelperPS());
  again.LoadSettingsFromUserRegistry(Printer(), u"Standard");
  EXPECT_EQ(Get(again, "PageSize"), "A4");
  EXPECT_EQ(Get(again, "%PagePerSheet"), "4");
  EXPECT_EQ(Get(again, "Duplex"), "None");
  EXPECT_EQ(Get(again, "OptionalTrays"), "None");
  EXPECT_EQ(Get(again, "InputSlot"), "Auto");
  // Each value was set on its own with conflicts resolved.
  int sets = 0;
  for (const auto& line : fresh->CallLog()) {
    if (line.rfind("SetOptions(current,resolve=1,", 0) == 0) {
      ++sets;
      EXPECT_EQ(std::count(line.begin(), line.end(), '='), 2) << line;
    }
  }
  EXPECT_GT(sets, 1);
}

TEST_F(CoreFavoritesTest, GpdFavoriteKeepsInstallableOptions) {
  auto core = OpenUni();
  ASSERT_NE(core, nullptr);
  CDeviceModel_Gpd model(core->HelperUni());
  ASSERT_EQ(Set(model, "DuplexUnit", "NotInstalled"), S_OK);
  ASSERT_EQ(Set(model, "MediaType", "Thick"), S_OK);
  model.SaveSettingsToUserRegistry(Printer(), u"Office");
  std::u16string value;
  ASSERT_TRUE(Stored(u"Office", u"DuplexUnit", value));
  EXPECT_EQ(value, u"NotInstalled");
  EXPECT_FALSE(Stored(u"Office", u"Duplex", value));
  EXPECT_FALSE(Stored(u"Office", u"InputBin", value));

  auto fresh = OpenUni();
  ASSERT_NE(fresh, nullptr);
  CDeviceModel_Gpd again(fresh->HelperUni());
  again.LoadSettingsFromUserRegistry(Printer(), u"Office");
  EXPECT_EQ(Get(again, "DuplexUnit"), "NotInstalled");
  EXPECT_EQ(Get(again, "MediaType"), "Thick");
}

TEST_F(CoreFavoritesTest, NoNameOrNoPrinterWritesAndReadsNothing) {
  auto core = OpenPs();
  ASSERT_NE(core, nullptr);
  CDeviceModel_Ppd model(core->HelperPS());
  ASSERT_EQ(Set(model, "PageSize", "A4"), S_OK);
  model.SaveSettingsToUserRegistry(Printer(), u"");
  model.SaveSettingsToUserRegistry(nullptr, u"Standard");
  std::u16string value;
  EXPECT_FALSE(Stored(u"", u"PageSize", value));
  EXPECT_FALSE(ReadPrinterUserString(Printer(), u"Favorite", u"PageSize", value));
  EXPECT_FALSE(Stored(u"Standard", u"PageSize", value));

  // A value stored by hand under the empty name's key is not read either.
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(u""), u"PageSize", u"A5"));
  model.LoadSettingsFromUserRegistry(Printer(), u"");
  EXPECT_EQ(Get(model, "PageSize"), "A4");
  // A stored value the core refuses is skipped; the others are still set.
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(u"Odd"), u"PageSize", u"NoSuchPaper"));
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(u"Odd"), u"MediaType", u"Thick1"));
  model.LoadSettingsFromUserRegistry(Printer(), u"Odd");
  EXPECT_EQ(Get(model, "PageSize"), "A4");
  EXPECT_EQ(Get(model, "MediaType"), "Thick1");
}
