#include "framework/storage/printerdriversettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/kwltree.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/preservationstores.h"
#include "framework/storage/userregistry.h"
#include "framework/storage/valuerules.h"
#include "framework/util/printerdata.h"
#include "framework/util/printerid.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/registry/registry_dump.h"
#include "platform/win32.h"
#include "tests/support/sample_printer.h"

namespace {

using namespace Qvpf;

// One text feature per storage category (F0 to F8), and the three names
// that steer the stores.
constexpr const char* kCategoryDescription =
    "*Feature: F0\n{\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(16)\n  *DefaultOption: d0\n}\n"
    "*Feature: DocPropFileName\n{\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(200)\n  *DefaultOption: none\n}\n"
    "*Feature: PrinterPreference\n{\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(8)\n  *DefaultOption: False\n}\n"
    "*Feature: F1\n{\n  *OEMDataType: PRINTERDATA\n  *DataType: STR(16)\n  *DefaultOption: d1\n}\n"
    "*Feature: F2\n{\n  *OEMDataType: EXTERNAL\n  *Featuretype: DOC_PROPERTY\n  *DataType: STR(16)\n"
    "  *DefaultOption: d2\n}\n"
    "*Feature: F3\n{\n  *OEMDataType: EXTERNAL\n  *Featuretype: PRINTER_PROPERTY\n  *DataType: STR(16)\n"
    "  *DefaultOption: d3\n}\n"
    "*Feature: F4\n{\n  *OEMDataType: EXTERNAL\n  *Featuretype: POPUP\n  *DataType: STR(16)\n"
    "  *DefaultOption: d4\n}\n"
    "*Feature: F5\n{\n  *OEMDataType: OEMDM\n  *DataType: STR(16)\n  *DefaultOption: d5\n}\n"
    "*Feature: F6\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(16)\n  *DefaultOption: d6\n}\n"
    "*Feature: SettingName\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(32)\n  *DefaultOption: \"\"\n}\n"
    "*Feature: Blob\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(32)\n  *DefaultOption: 00\n}\n"
    "*Feature: F7\n{\n  *OEMDataType: EXTERNAL_PRINTERDATA\n  *FeatureProperty: DEVICE_OPTIONS\n"
    "  *DataType: STR(16)\n  *DefaultOption: d7\n}\n"
    "*Feature: F8\n{\n  *OEMDataType: EXTERNAL_PRINTERDATA\n  *FeatureProperty: DEVICE_COMMUNICATION\n"
    "  *DataType: STR(16)\n  *DefaultOption: d8\n}\n";

constexpr const char* kValueFeatures[] = {"F0", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
constexpr const char* kFavorite = "Fav";

// A private section as the devmode handler makes it: the header, then the
// feature area.
std::vector<BYTE> MakeSection(DWORD areaSize) {
  std::vector<BYTE> section(kOemPrivateHeaderSize + areaSize, 0);
  WriteDefaultOemPrivateHeader(section.data(), section.size(), static_cast<DWORD>(section.size()), false);
  return section;
}

// A full devmode: the public part, a core part of `coreBytes` whose size
// word stands where the core of `coreKind` keeps it, then `section`.
std::vector<BYTE> MakeDevmode(const std::vector<BYTE>& section, int32_t coreKind, WORD coreBytes = 120) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + coreBytes + section.size(), 0);
  auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = static_cast<WORD>(coreBytes + section.size());
  const DWORD wordAt = coreKind == kCoreUnidrv ? kUniCoreSizeWordOffset : kPsCoreSizeWordOffset;
  std::memcpy(bytes.data() + sizeof(DEVMODEW) + wordAt, &coreBytes, sizeof(coreBytes));
  if (!section.empty()) std::memcpy(bytes.data() + sizeof(DEVMODEW) + coreBytes, section.data(), section.size());
  return bytes;
}

class SettingsTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    savedCore_ = GetCoreDriverKind();
    SetCoreDriverKind(kCoreNone);
    // The per-user key has the sample description's base; the printer's
    // identity is made before any store asks for it.
    ASSERT_TRUE(GetPrinterId(Printer(), &printerId_));
    ASSERT_TRUE(GetPrinterUserKeyPath(Printer(), userKey_));
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    iniPath_ = WString(temp) + WSTR("docprop.ini");
  }
  void TearDown() override {
    settings_.reset();
    description_.reset();
    SetCoreDriverKind(savedCore_);
    SamplePrinterTest::TearDown();
  }

  // A description of the given text, its files on the test drive.
  std::unique_ptr<CDeviceDescription_PlugIn_bin> Describe(const std::string& text) {
    const WString path = WSTR("C:\\desc\\main.kwl");
    CreateDirectoryW(WSTR("C:\\desc"), nullptr);
    CQvFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CQvFile::kModeWrite));
    EXPECT_EQ(file.Write(text.data(), static_cast<DWORD>(text.size())), text.size());
    file.Close();
    CKwlTree tree(path);
    return std::make_unique<CDeviceDescription_PlugIn_bin>(CompiledDescription::Compile(tree));
  }

  // The manager over the category description and a fresh section.
  void MakeCategoryManager() {
    description_ = Describe(kCategoryDescription);
    description_->SetIdentityHash(0x5EED);
    std::vector<FeatureLayoutRecord> records;
    DWORD areaSize = 0;
    ASSERT_TRUE(ComputeFeatureLayout(description_.get(), kCategoryDevmode, records, &areaSize));
    section_ = MakeSection(areaSize);
    settings_ = std::make_unique<CPrinterDriverSettings>(description_.get(), Printer(), section_.data());
  }

  std::string Value(const char* feature, const DEVMODEW* devmode = nullptr, DWORD size = 0) {
    std::string text;
    if (FAILED(settings_->GetValue(devmode, size, feature, text))) return "<none>";
    return text;
  }

  // Every place a save may write, as "place/feature" for each feature found
  // there.
  std::set<std::string> WrittenPlaces() {
    struct PrinterPlace {
      const char* label;
      const WCHAR* subKey;
    };
    struct UserPlace {
      const char* label;
      WString subKey;
    };
    const PrinterPlace printerPlaces[] = {{"pd:DriverSettings", WSTR("DriverSettings")},
                                          {"pd:UserInfo", WSTR("UserInfo")},
                                          {"pd:NonDev", WSTR("NonDev")},
                                          {"pd:DeviceOptions", WSTR("DriverSettings\\DeviceOptions")},
                                          {"pd:DeviceCommunication", WSTR("DriverSettings\\DeviceCommunication")}};
    const UserPlace userPlaces[] = {{"user:UserInfo", WSTR("UserInfo")},
                                    {"user:NonDev", WSTR("NonDev")},
                                    {"user:DeviceOptions", WSTR("DriverSettings\\DeviceOptions")},
                                    {"user:DeviceCommunication", WSTR("DriverSettings\\DeviceCommunication")},
                                    {"user:Favorite", MakeFavoriteKeyName(Utf8ToWide(kFavorite))}};
    std::vector<std::string> names(std::begin(kValueFeatures), std::end(kValueFeatures));
    for (const char* steering : {"DocPropFileName", "PrinterPreference", "SettingName"}) names.push_back(steering);
    std::set<std::string> found;
    for (const std::string& name : names) {
      const WString wide = Utf8ToWide(name);
      WString text;
      for (const auto& place : printerPlaces)
        if (GetPrinterDataString(Printer(), place.subKey, wide, text)) found.insert(std::string(place.label) + "/" + name);
      for (const auto& place : userPlaces)
        if (CCurrentUserRegAccess(userKey_ + WSTR("\\") + place.subKey).ReadString(wide, text))
          found.insert(std::string(place.label) + "/" + name);
      WCHAR buffer[64] = {};
      GetPrivateProfileStringW(WSTR("NonDev"), WideToHex4(wide).c_str(), WSTR("NoData"), buffer, 64, iniPath_.c_str());
      if (WString(buffer) != WSTR("NoData")) found.insert("ini/" + name);
    }
    return found;
  }

  int32_t savedCore_ = kCoreNone;
  WString printerId_;
  WString userKey_;
  WString iniPath_;
  std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
  std::vector<BYTE> section_;
  std::unique_ptr<CPrinterDriverSettings> settings_;
};

// ---------------------------------------------------------------------------
// The occasion tables

struct SaveCase {
  SettingsOccasion occasion;
  std::set<std::string> written;
};

class SettingsSaveTest : public SettingsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveTest, EachOccasionWritesExactlyItsPlaces) {
  const SaveCase& c = GetParam();
  MakeCategoryManager();
  for (const char* feature : kValueFeatures)
    ASSERT_EQ(settings_->SetValue(nullptr, 0, feature, std::string("v") + (feature + 1)), S_OK) << feature;
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "SettingName", kFavorite), S_OK);
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "DocPropFileName", WideToUtf8(iniPath_)), S_OK);
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "PrinterPreference", "True"), S_OK);

  EXPECT_TRUE(settings_->Save(Printer(), c.occasion));
  EXPECT_EQ(WrittenPlaces(), c.written);
  // The steering names reach their stores for every occasion.
  WString text;
  EXPECT_TRUE(settings_->GetStore(kCategoryDevmode)->ReadCachedString(WSTR("SettingName"), text));
  EXPECT_EQ(text, WSTR("Fav"));
  EXPECT_TRUE(settings_->GetStore(kCategoryNonDev)->ReadCachedString(WSTR("SettingName"), text));
  EXPECT_TRUE(settings_->GetStore(kCategoryNonDev)->ReadCachedString(WSTR("DocPropFileName"), text));
  EXPECT_EQ(text, iniPath_);
  // PrinterPreference is handed over by loads only.
  EXPECT_FALSE(settings_->GetStore(kCategoryNonDev)->ReadCachedString(WSTR("PrinterPreference"), text));
}

INSTANTIATE_TEST_SUITE_P(
    Occasions, SettingsSaveTest,
    ::testing::Values(
        SaveCase{0,
                 {"pd:DriverSettings/F1", "user:UserInfo/F3", "pd:DeviceOptions/F7", "user:DeviceOptions/F7",
                  "pd:DeviceCommunication/F8", "user:DeviceCommunication/F8"}},
        SaveCase{1, {"pd:UserInfo/F2", "pd:NonDev/F5", "user:DeviceOptions/F7", "user:DeviceCommunication/F8"}},
        SaveCase{2, {"user:UserInfo/F2", "user:NonDev/F5", "user:DeviceOptions/F7", "user:DeviceCommunication/F8"}},
        SaveCase{3, {"user:UserInfo/F2", "ini/F5", "user:DeviceOptions/F7", "user:DeviceCommunication/F8"}},
        SaveCase{4, {"user:UserInfo/F4", "user:DeviceOptions/F7", "user:DeviceCommunication/F8"}},
        // "DocPropFileName" and "PrinterPreference" never reach a favorite.
        SaveCase{5, {"user:Favorite/F0", "user:Favorite/F5"}}, SaveCase{6, {"ini/F5"}}, SaveCase{9, {}},
        SaveCase{-1, {}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) {
      return info.param.occasion < 0 ? std::string("Negative") : "Occasion" + std::to_string(info.param.occasion);
    });

// A write that fails fails the save, which names the first one. The
// printer's data is written first: when it fails (a handle that may not
// administer the printer) no other store is written, so no half of the
// settings is left stored; a later failure does not stop the other stores.
// A printer copy of the user driver settings that fails is no failure (the
// per-user copy is the one that counts).
TEST_F(SettingsTest, AFailedWriteFailsTheSaveAndAFailedPrinterDataWriteWritesNothingElse) {
  MakeCategoryManager();
  for (const char* feature : kValueFeatures)
    ASSERT_EQ(settings_->SetValue(nullptr, 0, feature, std::string("v") + (feature + 1)), S_OK) << feature;
  struct Case {
    const WCHAR* failing;
    std::string failure;
    std::set<std::string> written;
  };
  // The printer copies of a store stay off for the printer once one failed:
  // the failing printer copy comes last.
  const Case cases[] = {
      {WSTR(""), "",
       {"pd:DriverSettings/F1", "user:UserInfo/F3", "pd:DeviceOptions/F7", "user:DeviceOptions/F7",
        "pd:DeviceCommunication/F8", "user:DeviceCommunication/F8"}},
      {WSTR("F1"), "F1 in the printer data", {}},
      {WSTR("F7"), "F7 in the per-user key",
       {"pd:DriverSettings/F1", "user:UserInfo/F3", "pd:DeviceCommunication/F8", "user:DeviceCommunication/F8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // Nothing of the case before is left.
    DeletePrinterKeyW(Printer(), WSTR("PrinterDriverData\\DriverSettings"));
    RegDeleteTreeW(HKEY_CURRENT_USER, userKey_.c_str());
    qvplat::test::SetRegistryWriteFault(c.failing);
    EXPECT_EQ(settings_->Save(Printer(), 0), c.failure.empty());
    EXPECT_EQ(settings_->SaveFailure(), c.failure);
    qvplat::test::SetRegistryWriteFault(WSTR(""));
    EXPECT_EQ(WrittenPlaces(), c.written);
  }
}

TEST_F(SettingsTest, EachOccasionLoadsFromItsPlaces) {
  MakeCategoryManager();
  const int32_t expected[10][9] = {
      {7, 0, 1, 1, 1, 7, 7, 6, 6}, {7, 0, 0, 1, 1, 0, 7, 6, 6}, {7, 0, 1, 1, 1, 1, 7, 6, 6},
      {7, 0, 1, 1, 1, 4, 7, 6, 6}, {7, 0, 1, 1, 1, 4, 7, 6, 6}, {2, 7, 7, 7, 7, 2, 7, 7, 7},
      {7, 7, 7, 7, 7, 4, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7, 7},
      {7, 7, 7, 7, 7, 7, 7, 7, 7}};
  for (SettingsOccasion occasion = 0; occasion <= 9; ++occasion) {
    SCOPED_TRACE(occasion);
    ASSERT_TRUE(settings_->Load(Printer(), occasion));
    for (int32_t category = 0; category < kCategoryCount; ++category)
      EXPECT_EQ(settings_->GetStore(category)->GetStorageCode(), expected[occasion][category]) << category;
    EXPECT_EQ(settings_->GetStore(kCategoryDeviceOptions)->GetOccasion(), occasion);
    EXPECT_EQ(settings_->GetStore(kCategoryDeviceCommunication)->GetOccasion(), occasion);
  }

  // The same document-property value is read from printer data for the
  // printer's defaults and per user for the user's preferences.
  ASSERT_TRUE(SetPrinterDataString(Printer(), WSTR("UserInfo"), WSTR("F2"), WSTR("printer")));
  ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("UserInfo"), WSTR("F2"), WSTR("user")));
  ASSERT_TRUE(settings_->Load(Printer(), 1));
  EXPECT_EQ(Value("F2"), "printer");
  ASSERT_TRUE(settings_->Load(Printer(), 2));
  EXPECT_EQ(Value("F2"), "user");
  // A section value with "PrinterPreference" "True" reaches the NonDev store
  // on load.
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "PrinterPreference", "True"), S_OK);
  ASSERT_TRUE(settings_->Load(Printer(), 2));
  WString text;
  ASSERT_TRUE(settings_->GetStore(kCategoryNonDev)->ReadCachedString(WSTR("PrinterPreference"), text));
  EXPECT_EQ(text, WSTR("True"));
}

// ---------------------------------------------------------------------------
// Values, areas and the private section

TEST_F(SettingsTest, ValuesAreRoutedToTheStoreOfTheirCategory) {
  MakeCategoryManager();
  EXPECT_EQ(Value("F6"), "d6");  // a TEMPORARY value starts from its default
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F0", "inside"), S_OK);
  EXPECT_EQ(Value("F0"), "inside");
  // F0 lives in the attached section's feature area.
  const std::string area(reinterpret_cast<const char*>(section_.data() + kOemPrivateHeaderSize),
                         section_.size() - kOemPrivateHeaderSize);
  EXPECT_NE(area.find(std::string("i\0n\0s\0i\0d\0e\0", 12)), std::string::npos);
  EXPECT_EQ(settings_->SetValue(nullptr, 0, "Unknown", "x"), E_FAIL);
  EXPECT_EQ(Value("Unknown"), "<none>");

  EXPECT_EQ(settings_->GetFeatureState(kCategoryDevmode, "F0"), kValueModified);
  EXPECT_EQ(settings_->GetFeatureState(kCategoryPrinterData, "F0"), kValueNotLoaded);
  EXPECT_EQ(settings_->GetFeatureState(9, "F0"), kValueNotLoaded);
  EXPECT_EQ(settings_->GetFeatureState(-1, "F0"), kValueNotLoaded);

  // Byte strings travel as hex text.
  const BYTE bytes[8] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03};
  ASSERT_EQ(settings_->SetBinaryValue("Blob", bytes, 8), S_OK);
  EXPECT_EQ(Value("Blob"), "deadbeef00010203");
  BYTE small[4] = {};
  DWORD size = 4;
  EXPECT_EQ(settings_->GetBinaryValue("Blob", small, &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 8u);
  BYTE big[8] = {};
  ASSERT_EQ(settings_->GetBinaryValue("Blob", big, &size), S_OK);
  EXPECT_EQ(std::memcmp(big, bytes, 8), 0);
  // A second read answers as the first, too small and null buffers included;
  // a new value of the same length is decoded anew.
  size = 4;
  EXPECT_EQ(settings_->GetBinaryValue("Blob", small, &size), E_OUTOFMEMORY);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(settings_->GetBinaryValue("Blob", nullptr, &size), E_POINTER);
  const BYTE others[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  ASSERT_EQ(settings_->SetBinaryValue("Blob", others, 8), S_OK);
  ASSERT_EQ(settings_->GetBinaryValue("Blob", big, &size), S_OK);
  EXPECT_EQ(std::memcmp(big, others, 8), 0);
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "Blob", "A0b"), S_OK);
  ASSERT_EQ(settings_->GetBinaryValue("Blob", big, &size), S_OK);
  EXPECT_EQ(big[0], 0xa0);
  EXPECT_EQ(big[1], 0x0b);
  EXPECT_EQ(big[2], 0x30);
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "Blob", "zz"), S_OK);
  EXPECT_EQ(settings_->GetBinaryValue("Blob", big, &size), E_FAIL);
  EXPECT_EQ(settings_->GetBinaryValue("Unknown", big, &size), E_FAIL);
}

// Which stores hold a feature is kept from one read to the next: a store
// emptied or laid out again is seen at the next read.
TEST_F(SettingsTest, AReadFollowsAStoreWhoseFeaturesChange) {
  MakeCategoryManager();
  EXPECT_EQ(Value("F6"), "d6");
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F5", "kept"), S_OK);
  CPreservation* store = settings_->GetStore(kCategoryTemporary);
  ASSERT_NE(store, nullptr);
  store->ClearLayout();
  EXPECT_EQ(Value("F6"), "<none>");
  EXPECT_EQ(Value("F5"), "kept");  // the other stores answer as before
  ASSERT_TRUE(InitializeCategoryLayout(*store, description_.get(), Printer(), kCategoryTemporary, true));
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F6", "again"), S_OK);
  EXPECT_EQ(Value("F6"), "again");
}

TEST_F(SettingsTest, ADevmodeIsReadOnlyThroughASectionThatHoldsTheWholeArea) {
  MakeCategoryManager();
  const DWORD areaSize = settings_->GetStore(kCategoryDevmode)->GetAreaSize();
  std::vector<BYTE> section = MakeSection(areaSize);
  {
    // Write "theirs" into the section's area through a second manager.
    CPrinterDriverSettings writer(description_.get(), Printer(), section.data());
    ASSERT_EQ(writer.SetValue(nullptr, 0, "F0", "theirs"), S_OK);
  }
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F0", "attached"), S_OK);
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F1", "own"), S_OK);
  struct Case {
    const char* what;
    int32_t core;        // the process's core kind
    int32_t layoutCore;  // the core whose layout the devmode has
    int shrinkSection;   // bytes the section's size field is short of the area
    int cutBuffer;       // bytes cut from the end of the buffer
    bool found;
  };
  for (const Case& c : {Case{"PostScript", kCorePostScript, kCorePostScript, 0, 0, true},
                        Case{"no core yet reads as PostScript", kCoreNone, kCorePostScript, 0, 0, true},
                        Case{"Unidrv", kCoreUnidrv, kCoreUnidrv, 0, 0, true},
                        Case{"other core's layout", kCoreUnidrv, kCorePostScript, 0, 0, false},
                        Case{"section written for a smaller area", kCorePostScript, kCorePostScript, 1, 0, false},
                        Case{"buffer shorter than the devmode", kCorePostScript, kCorePostScript, 0, 1, false}}) {
    SCOPED_TRACE(c.what);
    SetCoreDriverKind(c.core);
    std::vector<BYTE> copy = section;
    if (c.shrinkSection) {
      const DWORD shorter = static_cast<DWORD>(copy.size()) - c.shrinkSection;
      WriteOemPrivateHeaderFields(copy.data(), copy.size(), shorter);
    }
    std::vector<BYTE> devmode = MakeDevmode(copy, c.layoutCore);
    const DWORD size = static_cast<DWORD>(devmode.size()) - c.cutBuffer;
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    FeatureArea area;
    EXPECT_EQ(settings_->GetCategoryBuffer(dm, size, kCategoryDevmode, area), c.found);
    EXPECT_EQ(Value("F0", dm, size), c.found ? "theirs" : "<none>");
    // Writing goes to that devmode, or nowhere.
    EXPECT_EQ(settings_->SetValue(dm, size, "F0", "mine") == S_OK, c.found);
    EXPECT_EQ(Value("F0", dm, size), c.found ? "mine" : "<none>");
    // The other categories keep answering from their own areas.
    EXPECT_TRUE(settings_->GetCategoryBuffer(dm, size, kCategoryPrinterData, area));
    EXPECT_EQ(area.data, nullptr);
    EXPECT_EQ(Value("F1", dm, size), "own");
  }
  // The attached section was never touched.
  EXPECT_EQ(Value("F0"), "attached");
}

TEST_F(SettingsTest, ASectionTooSmallForTheAreaIsNotAttached) {
  MakeCategoryManager();
  const DWORD areaSize = settings_->GetStore(kCategoryDevmode)->GetAreaSize();
  std::vector<BYTE> small(kOemPrivateHeaderSize + areaSize - 2, 0);
  WriteDefaultOemPrivateHeader(small.data(), small.size(), static_cast<DWORD>(small.size()), false);
  settings_->AttachPrivateDevmode(small.data());
  EXPECT_EQ(Value("F0"), "<none>");
  EXPECT_EQ(settings_->SetValue(nullptr, 0, "F0", "x"), E_FAIL);

  // A section given back and freed is not used again, not even by a
  // favorite save, which reads every value of the devmode store.
  auto fitting = std::make_unique<std::vector<BYTE>>(MakeSection(areaSize));
  settings_->AttachPrivateDevmode(fitting->data());
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "F0", "kept"), S_OK);
  settings_->AttachPrivateDevmode(nullptr);
  fitting.reset();
  EXPECT_EQ(Value("F0"), "<none>");
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "SettingName", kFavorite), S_OK);
  EXPECT_TRUE(settings_->Save(Printer(), 5));
  EXPECT_TRUE(settings_->Load(Printer(), 5));
  EXPECT_EQ(Value("F0"), "<none>");
}

TEST_F(SettingsTest, WithoutADescriptionEveryRequestFails) {
  CPrinterDriverSettings settings(nullptr, Printer(), nullptr);
  std::string text;
  EXPECT_EQ(settings.GetValue(nullptr, 0, "F0", text), E_FAIL);
  EXPECT_EQ(settings.SetValue(nullptr, 0, "F0", "x"), E_FAIL);
  DWORD size = 4;
  BYTE buffer[4];
  EXPECT_EQ(settings.GetBinaryValue("F0", buffer, &size), E_FAIL);
  EXPECT_TRUE(settings.Save(Printer(), 0));
  EXPECT_TRUE(settings.Load(Printer(), 0));
  EXPECT_EQ(settings.GetFeatureState(0, "F0"), kValueNotLoaded);
  std::vector<BYTE> identity;
  EXPECT_FALSE(GetPrinterDataBinary(Printer(), WSTR(""), WSTR("FeatureDataCache_ID"), identity));
}

TEST_F(SettingsTest, ASecondManagerForTheSameDescriptionUsesTheCaches) {
  MakeCategoryManager();
  std::vector<BYTE> identity;
  ASSERT_TRUE(GetPrinterDataBinary(Printer(), WSTR(""), WSTR("FeatureDataCache_ID"), identity));
  EXPECT_EQ(identity, (std::vector<BYTE>{0xED, 0x5E, 0, 0}));
  CPrinterDriverSettings second(description_.get(), Printer(), section_.data());
  EXPECT_TRUE(second.GetStore(kCategoryDevmode)->LayoutFromCache());
  EXPECT_TRUE(second.GetStore(kCategoryPrinterData)->LayoutFromCache());

  // Another description's identity: the layouts are computed again and the
  // identity is replaced.
  description_->SetIdentityHash(0x1234);
  CPrinterDriverSettings third(description_.get(), Printer(), section_.data());
  EXPECT_FALSE(third.GetStore(kCategoryDevmode)->LayoutFromCache());
  ASSERT_TRUE(GetPrinterDataBinary(Printer(), WSTR(""), WSTR("FeatureDataCache_ID"), identity));
  EXPECT_EQ(identity, (std::vector<BYTE>{0x34, 0x12, 0, 0}));
}

// ---------------------------------------------------------------------------
// The sample printer's own description

TEST_F(SettingsTest, TheSampleDeviceSettingsGoToPrinterData) {
  std::vector<FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  ASSERT_TRUE(ComputeFeatureLayout(Description(), kCategoryDevmode, records, &areaSize));
  std::vector<BYTE> section = MakeSection(areaSize);
  CPrinterDriverSettings settings(Description(), Printer(), section.data());
  CPreservation* printerData = settings.GetStore(kCategoryPrinterData);
  ASSERT_FALSE(printerData->Features().empty());
  ASSERT_FALSE(settings.GetStore(kCategoryDevmode)->Features().empty());
  // The device settings as loaded from empty printer data: the defaults.
  ASSERT_TRUE(settings.Load(Printer(), 0));

  // Every PRINTERDATA value reaches "DriverSettings" on a device-settings
  // save, and only then.
  ASSERT_TRUE(settings.Save(Printer(), 2));
  const std::string name = printerData->Features().begin()->first;
  WString text;
  EXPECT_FALSE(GetPrinterDataString(Printer(), WSTR("DriverSettings"), Utf8ToWide(name), text));
  ASSERT_TRUE(settings.Save(Printer(), 0));
  for (const auto& feature : printerData->Features()) {
    std::string value;
    ASSERT_EQ(settings.GetValue(nullptr, 0, feature.first.c_str(), value), S_OK) << feature.first;
    ASSERT_TRUE(GetPrinterDataString(Printer(), WSTR("DriverSettings"), Utf8ToWide(feature.first), text)) << feature.first;
    EXPECT_EQ(WideToUtf8(text), value) << feature.first;
  }
  // A devmode feature of the sample is read back from a devmode of the
  // PostScript layout.
  const std::string devmodeFeature = "JobType";
  ASSERT_EQ(settings.SetValue(nullptr, 0, devmodeFeature.c_str(), "SamplePrint"), S_OK);
  std::string before;
  ASSERT_EQ(settings.GetValue(nullptr, 0, devmodeFeature.c_str(), before), S_OK);
  EXPECT_EQ(before, "SamplePrint");
  std::vector<BYTE> devmode = MakeDevmode(section, kCorePostScript);
  std::string inDevmode;
  ASSERT_EQ(settings.GetValue(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()),
                              devmodeFeature.c_str(), inDevmode),
            S_OK);
  EXPECT_EQ(inDevmode, before);
}

// The passcode's minimum is stored only as a number its readers take: up to
// the passcode's own length (here 8, below the readers' ceiling of 12), on
// the store's own area and inside a devmode alike; a refused text leaves
// the value as it was.
TEST_F(SettingsTest, AMinimumPasscodeLengthBeyondThePasscodeIsRefused) {
  description_ = Describe(
      "*Feature: SecurePrintPasscode\n{\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(13)\n  *MaxLength: 8\n"
      "  *DefaultOption: \"\"\n}\n"
      "*Feature: MinDigitPasscode\n{\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(4)\n  *MaxLength: 2\n"
      "  *DefaultOption: 0\n}\n");
  std::vector<FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  ASSERT_TRUE(ComputeFeatureLayout(description_.get(), kCategoryDevmode, records, &areaSize));
  section_ = MakeSection(areaSize);
  settings_ = std::make_unique<CPrinterDriverSettings>(description_.get(), Printer(), section_.data());
  std::vector<BYTE> devmode = MakeDevmode(section_, kCorePostScript);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  const DWORD size = static_cast<DWORD>(devmode.size());
  ASSERT_EQ(settings_->SetValue(nullptr, 0, "MinDigitPasscode", "4"), S_OK);
  ASSERT_EQ(settings_->SetValue(dm, size, "MinDigitPasscode", "4"), S_OK);
  for (const char* text : {"0", "1", "8"}) {
    EXPECT_EQ(settings_->SetValue(nullptr, 0, "MinDigitPasscode", text), S_OK) << text;
    EXPECT_EQ(Value("MinDigitPasscode"), text);
  }
  for (const char* text : {"9", "12", "99", "04", "", "-1", "4x", " 4"}) {
    EXPECT_EQ(settings_->SetValue(nullptr, 0, "MinDigitPasscode", text), E_INVALIDARG) << text;
    EXPECT_EQ(settings_->SetValue(dm, size, "MinDigitPasscode", text), E_INVALIDARG) << text;
    EXPECT_EQ(Value("MinDigitPasscode"), "8") << text;
    EXPECT_EQ(Value("MinDigitPasscode", dm, size), "4") << text;
  }
  EXPECT_EQ(StoredValueRefusal(description_.get(), "MinDigitPasscode", "9"),
            "MinDigitPasscode takes a whole number from 0 to 8, as a passcode holds at most 8 characters");
  // Other features have no such rule; without the passcode's limit the
  // readers' ceiling bounds the minimum.
  EXPECT_EQ(StoredValueRefusal(description_.get(), "SecurePrintPasscode", "99"), "");
  EXPECT_EQ(StoredValueRefusal(nullptr, "MinDigitPasscode", "12"), "");
  EXPECT_NE(StoredValueRefusal(nullptr, "MinDigitPasscode", "13"), "");
}

TEST(StorageCodeTest, OccasionsOutsideTheTableSelectNoStorage) {
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    EXPECT_EQ(SaveStorageCode(7, category), kStorageNowhere);
    EXPECT_EQ(LoadStorageCode(-1, category), kStorageNowhere);
  }
  EXPECT_EQ(SaveStorageCode(0, 9), kStorageNowhere);
  EXPECT_EQ(LoadStorageCode(0, 8), kStorageUserDriverSettings);
}

}  // namespace
