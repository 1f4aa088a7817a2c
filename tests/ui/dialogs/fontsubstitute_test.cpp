// The font-substitution table over a data manager that answers from maps:
// both variants' choice lists and edits, the Unidrv table's stored form and
// its reading of damaged values, and the default table.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/model/devicemodel.h"
#include "framework/util/printerdata.h"
#include "platform/gdi/gditest.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"
#include "ui/dialogs/fontsubstitute.h"

namespace {

// Runs the font-substitution table against a fake data manager and the sample printer's stored
// data. The fake supplies device fonts with their substitute faces, and the core name it reports
// decides which variant the factory creates. The Unidrv tests compare the bytes kept in the
// printer data with the table in memory, in both directions. The PostScript test looks instead at
// the fake's own map and at its log of option writes, since that variant stores no table of its
// own.
struct DeviceFont {
  std::string name;
  std::u16string display;
  std::u16string zfm;  // empty: none
  std::vector<std::u16string> substitutes;
};

// Pointers handed out by the attribute and substitution calls lead into this object's own strings,
// so they hold only until the fonts, the map or the buffer change.
class FontDataMgr : public Qvpf::CDataMgr {
 public:
  std::string core = "UniDrv";
  // Label of the choice that means no substitution; once emptied, GetFeatureDisplayNameString
  // fails.
  std::u16string dontSubstitute = u"(none)";
  std::vector<DeviceFont> fonts;
  // The PostScript core's table.
  std::map<std::u16string, std::u16string> coreTable;
  std::vector<std::pair<std::string, std::string>> setOptions;

  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    // An answer derived from the feature name lets a test recognise a value that was read and
    // written back, such as "Opt-Tray3".
    option = feature == "PluginType" ? core : "Opt-" + feature;
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    setOptions.emplace_back(feature, option);
    return S_OK;
  }
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    if (feature != "DontSubstiture" || dontSubstitute.empty()) return false;
    name = dontSubstitute;
    return true;
  }
  HRESULT GetDeviceFontNames(std::vector<std::string>& names) override {
    for (const DeviceFont& font : fonts) names.push_back(font.name);
    return S_OK;
  }
  HRESULT GetDeviceFontSubstitutes(const std::string& name, std::vector<std::u16string>& faces) override {
    for (const DeviceFont& font : fonts)
      if (font.name == name) faces = font.substitutes;
    // An unknown font also succeeds and leaves the list as it was.
    return S_OK;
  }
  HRESULT GetDeviceFontAttribute(const char* name, const char* attribute, DWORD* type, const BYTE** data,
                                 DWORD* size) override {
    for (const DeviceFont& font : fonts) {
      if (font.name != name) continue;
      if (std::string(attribute) == "DisplayName") {
        *type = Qvpf::kAttributeUnicode;
        *data = reinterpret_cast<const BYTE*>(font.display.c_str());
        *size = static_cast<DWORD>((font.display.size() + 1) * 2);
        return S_OK;
      }
      if (std::string(attribute) == "*ZFMName:" && !font.zfm.empty()) {
        // The narrowed copy lives in a member because the caller receives a pointer to it after
        // the call returns. The next query for a file name overwrites it.
        zfmText_ = std::string(font.zfm.begin(), font.zfm.end());
        *type = Qvpf::kAttributeAscii;
        *data = reinterpret_cast<const BYTE*>(zfmText_.c_str());
        *size = static_cast<DWORD>(zfmText_.size() + 1);
        return S_OK;
      }
    }
    // Reached for an unknown font, another attribute, or a font with an empty file name, as Letter
    // Gothic has.
    return E_FAIL;
  }
  // Succeeds even without an entry; the null device pointer alone tells that there is none.
  HRESULT GetFontSubstitution(const char16_t* trueType, const char16_t** device) override {
    const auto it = coreTable.find(trueType);
    *device = it == coreTable.end() ? nullptr : it->second.c_str();
    return S_OK;
  }
  HRESULT SetFontSubstitution(const char16_t* trueType, const char16_t* device) override {
    if (device == nullptr)
      coreTable.erase(trueType);
    else
      coreTable[trueType] = device;
    return S_OK;
  }
  HRESULT GetFeatureNameList(std::list<std::string>& names) override {
    // Together with the two calls below, only Tray3 is both of kind 2 and given a core keyword:
    // Duplex is of kind 1 and HardDisk has no keyword.
    names = {"Duplex", "HardDisk", "Tray3"};
    return S_OK;
  }
  int32_t GetFeaturePropertyKindString(const std::string& feature) override { return feature == "Duplex" ? 1 : 2; }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    if (keyword == "*PPDKeywordMap:" && feature != "HardDisk") values.push_back("*" + feature);
    return S_OK;
  }

 private:
  std::string zfmText_;
};

class FontSubstituteTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    // Arial is offered by both Univers and Swiss 721 so that the defaults have to settle a
    // conflict, and Letter Gothic has no file name to store.
    data_.fonts = {{"Courier", u"Courier", u"COURIER.ZFM", {u"Courier New"}},
                   {"Univers", u"Univers", u"UNIVERS.ZFM", {u"Arial", u"Arial Narrow"}},
                   {"Swiss", u"Swiss 721", u"SWISS.ZFM", {u"Arial"}},
                   {"Gothic", u"Letter Gothic", u"", {u"Times New Roman"}}};
  }
  // The core name has to be set before this call, as it selects the variant.
  std::unique_ptr<Qvpf::CFontSubstitute> Make() { return Qvpf::CFontSubstitute::Create(&data_, Printer()); }
  // Gives an empty vector when nothing is stored. The size comes from a separate printer value, so
  // the tests can check that it agrees with the bytes.
  std::vector<BYTE> Stored(DWORD* size = nullptr) {
    std::vector<BYTE> bytes;
    Qvpf::GetPrinterDataBinary(Printer(), u"", u"FontSubTable", bytes);
    if (size != nullptr) Qvpf::GetPrinterDataDword(Printer(), u"", u"FontSubTableSize", *size);
    return bytes;
  }
  void Store(const std::vector<BYTE>& bytes) { ASSERT_TRUE(Qvpf::SetPrinterDataBinary(Printer(), u"", u"FontSubTable", bytes)); }
  // Low byte first and without a terminator; callers add the two zero bytes where they want them.
  static std::vector<BYTE> Wide(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
      bytes.push_back(static_cast<BYTE>(c));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
  }
  FontDataMgr data_;
};

TEST_F(FontSubstituteTest, UnidrvDefaultsTakeTheLaterFontAndStoreZfmNames) {
  auto table = Make();
  ASSERT_NE(dynamic_cast<Qvpf::CFontSubstituteUni*>(table.get()), nullptr);
  std::vector<std::u16string> choices;
  EXPECT_EQ(table->GetDeviceFontChoices(choices), S_OK);
  EXPECT_EQ(choices, (std::vector<std::u16string>{u"(none)", u"Courier", u"Univers", u"Swiss 721", u"Letter Gothic"}));

  // Also writes the printer data: the stored bytes are checked below with no Save in between.
  table->LoadDefaults();
  Qvpf::FontSubstitutionTable defaults;
  table->GetTable(defaults);
  // "Arial Narrow" is no enumerated face; "Arial" goes to the later font.
  EXPECT_EQ(defaults, (Qvpf::FontSubstitutionTable{
                          {u"Arial", u"Swiss 721"}, {u"Courier New", u"Courier"}, {u"Times New Roman", u"Letter Gothic"}}));
  DWORD size = 0;
  const std::vector<BYTE> stored = Stored(&size);
  std::vector<BYTE> expected;
  // Face and file name alternate, each closed by two zero bytes. Letter Gothic's empty file name
  // adds just its terminator, and one more pair of zero bytes ends the table.
  for (const char16_t* text : {u"Arial", u"SWISS.ZFM", u"Courier New", u"COURIER.ZFM", u"Times New Roman", u""}) {
    const auto bytes = Wide(text);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    expected.insert(expected.end(), {0, 0});
  }
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(size, stored.size());

  // Read back by another object: the font without a file name has lost its
  // display name.
  auto again = Make();
  again->Load();
  std::u16string device;
  EXPECT_EQ(again->GetSubstitution(u"Arial", device), S_OK);
  // The stored "SWISS.ZFM" has been turned back into the font's display name.
  EXPECT_EQ(device, u"Swiss 721");
  EXPECT_EQ(again->GetSubstitution(u"Times New Roman", device), S_OK);
  EXPECT_EQ(device, u"");
}

TEST_F(FontSubstituteTest, UnidrvEditsSurviveLoadAndTheEmptyTableIsTwoBytes) {
  auto table = Make();
  table->Save();
  DWORD size = 0;
  EXPECT_EQ(Stored(&size), (std::vector<BYTE>{0, 0}));
  EXPECT_EQ(size, 2u);

  table->SetSubstitution(u"Arial", u"Univers");
  table->Save();
  // The stored table still says Univers at this point, so the Load below would bring it back if
  // edits did not take precedence.
  table->SetSubstitution(u"Arial", u"Courier");
  table->SetSubstitution(u"Courier New", u"(none)");  // no entry: nothing changes
  table->Load();  // keeps the edited entry
  std::u16string device;
  table->GetSubstitution(u"Arial", device);
  EXPECT_EQ(device, u"Courier");
  EXPECT_EQ(table->GetSubstitution(u"Courier New", device), S_OK);
  EXPECT_EQ(device, u"(none)");
  table->SetSubstitution(u"Arial", u"(none)");
  Qvpf::FontSubstitutionTable now;
  table->GetTable(now);
  // Choosing the no-substitution label removes the entry instead of recording the label as a
  // device font.
  EXPECT_TRUE(now.empty());

  // One entry of 5 + 3 characters is 22 bytes.
  data_.fonts.push_back({"Abc", u"Abc", u"ABC", {}});
  Qvpf::FontSubstitutionTable one{{u"Arial", u"Abc"}};
  table->SetTable(one);
  table->Save();
  // Each name takes a terminator and the table one more: 6 + 4 + 1 = 11 characters of two bytes.
  EXPECT_EQ(Stored(&size).size(), 22u);
  EXPECT_EQ(size, 22u);

  data_.dontSubstitute.clear();
  // Tahoma has no entry, and with the label gone there is nothing to answer in its place.
  EXPECT_EQ(table->GetSubstitution(u"Tahoma", device), E_FAIL);
}

TEST_F(FontSubstituteTest, UnidrvLoadStopsAtTheLastWholePair) {
  const auto name = [](const std::u16string& text, bool nul) {
    std::vector<BYTE> bytes = Wide(text);
    if (nul) bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  auto concat = [](std::initializer_list<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // One whole pair of 12 + 24 = 36 bytes, which must survive whatever damage follows it.
  const auto pair1 = concat({name(u"Arial", true), name(u"UNIVERS.ZFM", true)});
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  };
  // The odd length is 37 bytes. The last two cases break off in the face name and in the device
  // name, so a face without a complete partner must be dropped too.
  const Case cases[] = {
      {"no terminator", pair1},
      {"an odd length", concat({pair1, {0x41}})},
      {"a last name without its NUL", concat({pair1, name(u"Tahoma", false)})},
      {"a device font without its NUL", concat({pair1, name(u"Tahoma", true), name(u"COUR", false)})},
  };
  for (const Case& c : cases) {
    Store(c.bytes);
    // A new object for each case, so no entries carry over from the previous one.
    auto table = Make();
    table->Load();
    Qvpf::FontSubstitutionTable loaded;
    table->GetTable(loaded);
    EXPECT_EQ(loaded, (Qvpf::FontSubstitutionTable{{u"Arial", u"Univers"}})) << c.what;
  }
  // A value of another type leaves the table as it was.
  ASSERT_TRUE(Qvpf::SetPrinterDataDword(Printer(), u"", u"FontSubTable", 7));
  auto table = Make();
  table->SetTable({{u"Verdana", u"Courier"}});
  table->Load();
  Qvpf::FontSubstitutionTable loaded;
  table->GetTable(loaded);
  EXPECT_EQ(loaded, (Qvpf::FontSubstitutionTable{{u"Verdana", u"Courier"}}));
}

TEST_F(FontSubstituteTest, PostScriptVariantUsesTheCoreAndKeepsNoTable) {
  data_.core = "PScript";
  auto table = Make();
  ASSERT_NE(dynamic_cast<Qvpf::CFontSubstitutePS*>(table.get()), nullptr);
  std::vector<std::u16string> fonts;
  EXPECT_EQ(table->GetTrueTypeFonts(fonts), S_OK);
  EXPECT_EQ(fonts, (std::vector<std::u16string>{u"Arial", u"Courier New", u"MS Sans Serif", u"MS Shell Dlg",
                                                u"Segoe UI", u"Tahoma", u"Times New Roman", u"Verdana"}));
  // The old element shows that the list is replaced, not extended: the label must come first.
  std::vector<std::u16string> choices{u"stale"};
  table->GetDeviceFontChoices(choices);
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.front(), u"(none)");

  EXPECT_EQ(table->SetSubstitution(u"Arial", u"Helvetica"), S_OK);
  std::u16string device;
  EXPECT_EQ(table->GetSubstitution(u"Arial", device), S_OK);
  EXPECT_EQ(device, u"Helvetica");
  table->SetSubstitution(u"Arial", u"(none)");
  EXPECT_TRUE(data_.coreTable.empty());
  table->SetSubstitution(u"Arial", u"Helvetica");
  // An empty device name removes the core's entry just as the label does.
  table->SetSubstitution(u"Arial", u"");
  EXPECT_TRUE(data_.coreTable.empty());

  // Nothing of the Unidrv table.
  table->SetTable({{u"Arial", u"Courier"}});
  table->LoadDefaults();
  table->Load();
  Qvpf::FontSubstitutionTable none;
  table->GetTable(none);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(Stored().empty());
  // Save sets the first printer property with a core keyword to itself.
  table->Save();
  // A single write is expected, with the value that GetOptionString gave for Tray3.
  EXPECT_EQ(data_.setOptions, (std::vector<std::pair<std::string, std::string>>{{"Tray3", "Opt-Tray3"}}));
}

TEST_F(FontSubstituteTest, UnidrvVariantListsFullFaceNames) {
  // Lists the faces of the Arial family, while Tahoma stands without a list and yields its own
  // name. The variable is needed only while the object is made and is removed before the fonts are
  // asked for.
  setenv("QV_SCREEN_FONTS", "Arial=Arial,Arial Bold;Tahoma", 1);
  auto table = Make();
  unsetenv("QV_SCREEN_FONTS");
  std::vector<std::u16string> fonts{u"kept"};
  ASSERT_EQ(table->GetTrueTypeFonts(fonts), S_OK);
  // Unlike the device font choices, this call keeps what the vector already held.
  EXPECT_EQ(fonts, (std::vector<std::u16string>{u"Arial", u"Arial Bold", u"Tahoma", u"kept"}));

  // Without outline fonts the default table is empty and nothing is stored.
  qvplat::test::SetFontFamilies({});
  // Made anew so that the object starts from the emptied font list.
  table = Make();
  fonts.clear();
  EXPECT_EQ(table->GetTrueTypeFonts(fonts), E_FAIL);
  table->LoadDefaults();
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
