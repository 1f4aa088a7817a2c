// The stores of the categories: which places each storage code reads and
// writes, the fallback chains, the names that steer them, and the edge
// cases of favorites, the document-properties file, the NonDev per-user
// rule, the user driver settings and the job-account values.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/preservation.h"
#include "framework/storage/preservationstores.h"
#include "framework/storage/userregistry.h"
#include "framework/util/printerdata.h"
#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/framework/storage/stores_fixture.h"

namespace {

// One feature or more of every category, on a model of the legacy family
// (0x4512 with its low bits cleared is 0x4510).
constexpr const char* kStoreDescription = R"(
*ModelID: 0x4512
*Feature: DocPropFileName
{
  *OEMDataType: OEMDM_MUST
  *DataType: STR(260)
  *DefaultOption: ""
}
*Feature: PrinterPreference
{
  *OEMDataType: OEMDM_MUST
  *DataType: STR(8)
  *DefaultOption: ""
}
*Feature: Staple
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: Passcode
{
  *OEMDataType: OEMDM_MUST
  *DataType: STR(16)
  *Security: Encrypt
  *DefaultOption: ""
}
*Feature: AccountMode
{
  *OEMDataType: PRINTERDATA
  *DataType: BYTE
  *InputType: PickOne
  *DefaultOption: Administrator
  *Option: Administrator
  *Option: User
}
*Feature: JobOwnerName_Admin
{
  *OEMDataType: PRINTERDATA
  *DataType: STR(32)
  *DefaultOption: ""
}
*Feature: JobOwnerNamePassword_Admin
{
  *OEMDataType: PRINTERDATA
  *DataType: STR(32)
  *DefaultOption: ""
}
*Feature: AccountPopup_Admin
{
  *OEMDataType: PRINTERDATA
  *DataType: BYTE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: MailNotify
{
  *OEMDataType: EXTERNAL
  *DataType: BYTE
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: Email
{
  *OEMDataType: EXTERNAL
  *DataType: STR(64)
  *DefaultOption: "none"
}
*Feature: PrnUser
{
  *OEMDataType: EXTERNAL
  *Featuretype: PRINTER_PROPERTY
  *DataType: STR(16)
  *DefaultOption: prn
}
*Feature: PopUser
{
  *OEMDataType: EXTERNAL
  *Featuretype: POPUP
  *DataType: STR(16)
  *DefaultOption: pop
}
*Feature: Watermark
{
  *OEMDataType: OEMDM
  *DataType: STR(32)
  *DefaultOption: None
}
*Feature: WatermarkBytes
{
  *OEMDataType: OEMDM
  *DataType: BYTE(4)
  *DefaultOption: 00000000
}
*Feature: SettingName
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *DefaultOption: ""
}
*Feature: TempValue
{
  *OEMDataType: TEMPORARY
  *DataType: LONG
  *DefaultOption: 5
}
*Feature: PaperSize_Tray3
{
  *OEMDataType: EXTERNAL_PRINTERDATA
  *DataType: STR(16)
  *DefaultOption: A4
}
*Feature: PaperSize_Tray4
{
  *OEMDataType: EXTERNAL_PRINTERDATA
  *DataType: STR(16)
  *DefaultOption: A4
}
*Feature: Port
{
  *OEMDataType: EXTERNAL_PRINTERDATA
  *FeatureProperty: DEVICE_COMMUNICATION
  *DataType: STR(16)
  *DefaultOption: 9100
}
)";

// Shared fixture of the store tests. SetUp compiles the sample description and names the legacy
// model list, Store() builds one store per call on a buffer the fixture owns, and the small Put
// and Get helpers reach the same places the stores use, but without going through a store.
class StoresTest : public storetest::StorageTest {
 protected:
  // The base SetUp has to run first, because it readies the printer that Printer() hands out
  // below. The legacy lists set here are shared by the whole process rather than held by the
  // fixture, so TearDown must empty them again.
  void SetUp() override {
    storetest::StorageTest::SetUp();
    // The older places of the legacy chains, for this test's model family.
    Qvpf::test::SetLegacySettingsLists({0x4510}, {"PaperSize_Tray", "PaperType_Tray"});
    description_ = Describe(kStoreDescription);
    // GetTempPathW returns a path that ends in a backslash and needs at most MAX_PATH + 1
    // characters with its terminator. tempFolder_ keeps that backslash, so tests append a bare
    // file name to it.
    WCHAR temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    tempFolder_ = temp;
    // The printer's identity exists before any handle without administer
    // rights needs it.
    WString path;
    ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), path));
  }
  // Empties the process-wide legacy lists before the base class releases the descriptions.
  // LegacyTablesTest has no fixture and expects to start with empty lists, so it would fail in the
  // same process if a test left its lists behind.
  void TearDown() override {
    Qvpf::test::SetLegacySettingsLists({}, {});
    storetest::StorageTest::TearDown();
  }

  // A store of the category with its layout and an own zero-filled area.
  template <class TStore = Qvpf::CPreservation>
  std::unique_ptr<TStore> Store(int32_t category, Qvpf::CDeviceDescription_PlugIn* description = nullptr) {
    // The factory picks the concrete class from the category, and the layout comes from the
    // description: the fixture's own one unless the caller passes another, such as the variant
    // without a model ID.
    std::unique_ptr<Qvpf::CPreservation> store = Qvpf::CreateCategoryStore(category);
    EXPECT_TRUE(Qvpf::InitializeCategoryLayout(*store, description ? description : description_, Printer(), category,
                                               true));
    // The buffer size is known once the layout is built, so this follows InitializeCategoryLayout.
    // The extra byte keeps the buffer non-empty even for a layout of size 0. When areas_ grows,
    // the inner vectors are moved and keep their heap blocks, so pointers given to earlier stores
    // stay valid.
    areas_.emplace_back(store->GetAreaSize() + 1, 0);
    EXPECT_TRUE(store->SetAreaBuffer(areas_.back().data(), static_cast<DWORD>(areas_.back().size())));
    // Checks that the factory made the class the test asked for. Ownership then passes from the
    // base pointer to the typed one; release() has to come before the new unique_ptr is returned,
    // or two owners would delete the same object.
    auto* typed = dynamic_cast<TStore*>(store.get());
    EXPECT_NE(typed, nullptr);
    store.release();
    return std::unique_ptr<TStore>(typed);
  }

  // Reads through the store's own area, since the area argument is null. A failed call and a null
  // text both become "<E_FAIL>", so a comparison can tell a failure from an empty value. The
  // result is a copy and does not depend on how long the store keeps its text.
  static std::string Get(Qvpf::CPreservation& store, const char* name) {
    const char* text = nullptr;
    if (store.GetValue(nullptr, name, &text) != S_OK || text == nullptr) return "<E_FAIL>";
    return text;
  }

  // Writes printer data directly, bypassing the stores. ASSERT_TRUE in a void helper leaves just
  // the helper: the calling test is marked as failed but goes on.
  void PutPrinter(const WString& subKey, const WString& name, const WString& value) {
    ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), subKey, name, value));
  }
  void PutUser(const WString& subKey, const WString& name, const WString& value) {
    ASSERT_TRUE(Qvpf::WritePrinterUserString(Printer(), subKey, name, value));
  }
  WString UserKey() {
    WString path;
    EXPECT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), path));
    return path;
  }
  // Reads a per-user sub-key into a map. The result of ReadAllValues is not checked, so a key that
  // gives no values simply yields an empty map, which the favorite test relies on.
  std::map<WString, WString> UserValues(const WString& subKey) {
    std::map<WString, WString> values;
    Qvpf::CCurrentUserRegAccess(UserKey() + WSTR("\\") + subKey).ReadAllValues(values);
    return values;
  }

  // Not owned here: the base fixture keeps the description in descriptions_ and frees it in
  // TearDown, so stores that use it must be gone by then. Stores held as locals of a test body
  // are.
  Qvpf::CDeviceDescription_PlugIn* description_ = nullptr;
  WString tempFolder_;
  // Backing memory of the stores made by Store(). It must outlive them, because SetAreaBuffer is
  // handed a plain pointer and a size.
  std::vector<std::vector<BYTE>> areas_;
};

TEST_F(StoresTest, ValuesAndStates) {
  auto store = Store(Qvpf::kCategoryDevmode);
  // A feature that has not been read and a name the layout does not know both report
  // kValueNotLoaded, so this state alone does not prove that a feature exists.
  EXPECT_EQ(store->GetFeatureState("Staple"), Qvpf::kValueNotLoaded);
  EXPECT_EQ(store->GetFeatureState("Nothing"), Qvpf::kValueNotLoaded);
  EXPECT_EQ(store->SetValue(nullptr, "Staple", "On"), S_OK);
  EXPECT_EQ(store->GetFeatureState("Staple"), Qvpf::kValueModified);
  // "Sideways" is not among the options of the PickOne feature Staple. The refused calls, this one
  // and the one with a null text, leave the earlier value in place, as the Get below shows with
  // "On".
  EXPECT_EQ(store->SetValue(nullptr, "Staple", "Sideways"), E_FAIL);
  EXPECT_EQ(store->SetValue(nullptr, "Nothing", "On"), E_FAIL);
  EXPECT_EQ(store->SetValue(nullptr, "Staple", nullptr), E_FAIL);
  EXPECT_EQ(Get(*store, "Staple"), "On");

  // A given area instead of the own one; an area that is too small fails.
  std::vector<BYTE> other(store->GetAreaSize(), 0);
  // An explicit area takes the place of the store's own buffer for that one call. "1234" is
  // written to and read from `other`, while the store's own Passcode stays empty.
  Qvpf::FeatureArea area{other.data(), static_cast<DWORD>(other.size())};
  EXPECT_EQ(store->SetValue(&area, "Passcode", "1234"), S_OK);
  const char* text = nullptr;
  ASSERT_EQ(store->GetValue(&area, "Passcode", &text), S_OK);
  EXPECT_STREQ(text, "1234");
  EXPECT_EQ(Get(*store, "Passcode"), "");
  // Passcode is declared as STR(16), so it cannot fit in 10 bytes. The size given in the area is
  // checked and the call fails instead of writing past the end.
  Qvpf::FeatureArea tooSmall{other.data(), 10};
  EXPECT_EQ(store->SetValue(&tooSmall, "Passcode", "1234"), E_FAIL);

  // Changing the storage code, or asking for a favorite again, forgets what
  // was loaded; the same code again does not.
  store->SetStorageCode(Qvpf::kStorageNowhere);
  // The state survives because a new store already has the code kStorageNowhere, so the call above
  // changed nothing.
  EXPECT_EQ(store->GetFeatureState("Staple"), Qvpf::kValueModified);
  store->SetStorageCode(Qvpf::kStorageFavorite);
  EXPECT_EQ(store->GetFeatureState("Staple"), Qvpf::kValueNotLoaded);
  store->SetValue(nullptr, "Staple", "On");
  // The favorite code is the exception to the same-code rule. Which favorite is meant depends on
  // the cached SettingName, and that can change while the code stays the same, so values loaded
  // earlier may belong to another favorite.
  store->SetStorageCode(Qvpf::kStorageFavorite);
  EXPECT_EQ(store->GetFeatureState("Staple"), Qvpf::kValueNotLoaded);

  // A store that never got a layout or an area fails the read; it does not fall back to a default.
  Qvpf::CPreservation empty;
  EXPECT_EQ(empty.GetValue(nullptr, "Staple", &text), E_FAIL);
}

// Saves a favorite without a name, with an empty name and with a real one, then loads it into a
// second store. DocPropFileName and PrinterPreference steer where other values are read from, so
// they must stay out of the saved set.
TEST_F(StoresTest, FavoriteNeedsSettingNameAndSkipsSteeringNames) {
  auto store = Store(Qvpf::kCategoryDevmode);
  store->SetValue(nullptr, "Staple", "On");
  store->SetValue(nullptr, "Passcode", "secret");
  store->SetValue(nullptr, "DocPropFileName", "C:\\x.ini");
  store->SetValue(nullptr, "PrinterPreference", "True");
  store->SaveAll(Printer(), Qvpf::kStorageFavorite);
  EXPECT_TRUE(UserValues(WSTR("Favorite")).empty());
  // An empty SettingName counts as no name, so this save writes nothing either.
  store->StoreCachedString(WSTR("SettingName"), WSTR(""));
  store->SaveAll(Printer(), Qvpf::kStorageFavorite);
  EXPECT_TRUE(UserValues(WSTR("Favorite")).empty());

  store->StoreCachedString(WSTR("SettingName"), WSTR("Mine"));
  store->SaveAll(Printer(), Qvpf::kStorageFavorite);
  const auto saved = UserValues(Qvpf::MakeFavoriteKeyName(WSTR("Mine")));
  EXPECT_EQ(saved.at(WSTR("Staple")), WSTR("On"));
  // Passcode carries "Security: Encrypt" in the description, so the registry holds its encoded
  // form. The load further down returns "secret" again, which shows that the store decodes it on
  // the way in.
  EXPECT_EQ(saved.at(WSTR("Passcode")), Qvpf::Utf8ToWide(Qvpf::EncodeStoredPassword("secret")));
  EXPECT_EQ(saved.count(WSTR("DocPropFileName")), 0u);
  EXPECT_EQ(saved.count(WSTR("PrinterPreference")), 0u);

  // A second store with its own zero-filled area, so "On" and "secret" can come from nowhere but
  // the registry.
  auto loaded = Store(Qvpf::kCategoryDevmode);
  loaded->StoreCachedString(WSTR("SettingName"), WSTR("Mine"));
  loaded->LoadAll(Printer(), Qvpf::kStorageFavorite, 5);
  EXPECT_EQ(Get(*loaded, "Staple"), "On");
  EXPECT_EQ(Get(*loaded, "Passcode"), "secret");
  EXPECT_EQ(loaded->GetFeatureState("Staple"), Qvpf::kValueLoaded);
  // A favorite without the value gives the default.
  loaded->StoreCachedString(WSTR("SettingName"), WSTR("Other"));
  loaded->LoadAll(Printer(), Qvpf::kStorageFavorite, 5);
  EXPECT_EQ(Get(*loaded, "Staple"), "Off");
  EXPECT_EQ(loaded->GetFeatureState("Staple"), Qvpf::kValueDefault);
}

// The store's mark stays at 0 once a default was used, but each value keeps
// a state of its own: a stored value read after a default is still loaded,
// whatever the order of the reads.
TEST_F(StoresTest, AStoredValueReadAfterADefaultIsLoaded) {
  PutPrinter(WSTR("NonDev"), WSTR("WatermarkBytes"), WSTR("01020304"));
  auto store = Store(Qvpf::kCategoryNonDev);
  store->LoadAll(Printer(), Qvpf::kStoragePrinterData, 1);
  EXPECT_EQ(Get(*store, "Watermark"), "None");
  EXPECT_EQ(store->GetFeatureState("Watermark"), Qvpf::kValueDefault);
  EXPECT_EQ(store->GetLoadMark(), Qvpf::kValueDefault);
  EXPECT_EQ(Get(*store, "WatermarkBytes"), "01020304");
  EXPECT_EQ(store->GetFeatureState("WatermarkBytes"), Qvpf::kValueLoaded);
  // The new storage code makes the store read again. PrinterPreference is not cached here, so the
  // per-user code still takes NonDev values from printer data, and the results match the first
  // round.
  store->LoadAll(Printer(), Qvpf::kStorageUserKey, 1);
  EXPECT_EQ(Get(*store, "WatermarkBytes"), "01020304");
  EXPECT_EQ(store->GetFeatureState("WatermarkBytes"), Qvpf::kValueLoaded);
  EXPECT_EQ(Get(*store, "Watermark"), "None");
  EXPECT_EQ(store->GetFeatureState("Watermark"), Qvpf::kValueDefault);
  EXPECT_EQ(store->GetLoadMark(), Qvpf::kValueDefault);
}

// Printer data and the per-user key hold different Watermark texts, so the text that comes back
// tells which place was read. The per-user one counts just when the cached PrinterPreference is
// "True".
TEST_F(StoresTest, NonDevPerUserValuesOnlyWithPrinterPreference) {
  PutPrinter(WSTR("NonDev"), WSTR("Watermark"), WSTR("Printer"));
  PutUser(WSTR("NonDev"), WSTR("Watermark"), WSTR("User"));
  PutUser(WSTR("NonDev"), WSTR("WatermarkBytes"), WSTR("0a0b0c0d"));
  struct Case {
    const WCHAR* preference;  // null: not in the string cache
    const char* watermark;
  };
  // The comparison is exact: "true" in lower case is treated like "False" or a missing entry and
  // gives the printer's value.
  const Case cases[] = {{nullptr, "Printer"}, {WSTR("False"), "Printer"}, {WSTR("true"), "Printer"}, {WSTR("True"), "User"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preference ? Qvpf::WideToUtf8(c.preference) : "absent");
    auto store = Store(Qvpf::kCategoryNonDev);
    if (c.preference) store->StoreCachedString(WSTR("PrinterPreference"), c.preference);
    store->LoadAll(Printer(), Qvpf::kStorageUserKey, 2);
    EXPECT_EQ(Get(*store, "Watermark"), c.watermark);
  }
  // A name that is not among the user values: printer data, else the
  // default.
  auto store = Store(Qvpf::kCategoryNonDev);
  store->StoreCachedString(WSTR("PrinterPreference"), WSTR("True"));
  // Removes one of the two user values. The fallback works for each name on its own: Watermark now
  // comes from printer data, while WatermarkBytes still comes from the user key.
  Qvpf::CCurrentUserRegAccess(UserKey() + WSTR("\\NonDev")).DeleteValue(WSTR("Watermark"));
  store->LoadAll(Printer(), Qvpf::kStorageUserKey, 2);
  EXPECT_EQ(Get(*store, "Watermark"), "Printer");
  EXPECT_EQ(Get(*store, "WatermarkBytes"), "0a0b0c0d");
}

// Round trip through the INI file named by the cached DocPropFileName, which must be set before
// the save or load that uses it. The file lies directly in the temporary folder because paths
// elsewhere are refused.
TEST_F(StoresTest, NonDevDocumentPropertiesFile) {
  const WString ini = tempFolder_ + WSTR("docprop.ini");
  auto store = Store(Qvpf::kCategoryNonDev);
  store->StoreCachedString(WSTR("DocPropFileName"), ini);
  // "NoData" must come back as ordinary text and not be taken for a missing value.
  store->SetValue(nullptr, "Watermark", "NoData");
  store->SetValue(nullptr, "WatermarkBytes", "0a0b0c0d");
  store->SaveAll(Printer(), Qvpf::kStorageDocPropFile);

  // The key and the value are four hex digits per unit; a byte string is
  // stored as its hex text.
  WCHAR buffer[256] = {};
  // The nine letters of "Watermark" become a key of 36 hex digits and the six of "NoData" a value
  // of 24, both well within the buffer. The empty default means that a missing key would show as
  // an empty string and fail the comparison.
  GetPrivateProfileStringW(WSTR("NonDev"), Qvpf::WideToHex4(WSTR("Watermark")).c_str(), WSTR(""), buffer, 256, ini.c_str());
  EXPECT_EQ(WString(buffer), Qvpf::WideToHex4(WSTR("NoData")));
  GetPrivateProfileStringW(WSTR("NonDev"), Qvpf::WideToHex4(WSTR("WatermarkBytes")).c_str(), WSTR(""), buffer, 256, ini.c_str());
  EXPECT_EQ(WString(buffer), WSTR("0a0b0c0d"));

  auto loaded = Store(Qvpf::kCategoryNonDev);
  loaded->StoreCachedString(WSTR("DocPropFileName"), ini);
  loaded->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 3);
  EXPECT_EQ(Get(*loaded, "Watermark"), "NoData");
  EXPECT_EQ(Get(*loaded, "WatermarkBytes"), "0a0b0c0d");

  // A file without the key falls back to the code-1 rule.
  PutPrinter(WSTR("NonDev"), WSTR("Watermark"), WSTR("Printer"));
  // A null value makes WritePrivateProfileStringW delete the key.
  WritePrivateProfileStringW(WSTR("NonDev"), Qvpf::WideToHex4(WSTR("Watermark")).c_str(), nullptr, ini.c_str());
  // Occasion 6 is needed here. The store already uses this storage code, and a repeated load with
  // occasion 3 would keep the "NoData" read before.
  loaded->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 6);
  EXPECT_EQ(Get(*loaded, "Watermark"), "Printer");
}

// A document-properties path must name a file directly in the temporary folder. For each refused
// path the check, the write and the read are tried in turn, and the read has to fall back to
// printer data.
TEST_F(StoresTest, DocumentPropertiesFileOnlyInTheTemporaryFolder) {
  PutPrinter(WSTR("NonDev"), WSTR("Watermark"), WSTR("Printer"));
  // Drops the trailing backslash so that the cases below can supply their own separator.
  const WString folder = tempFolder_.substr(0, tempFolder_.size() - 1);
  // In order: another folder, a sub-folder, a step up to the parent, two dots inside a plain file
  // name, the folder with no file name, a name without a folder, and a colon that would select an
  // alternate stream. The two dots are refused wherever they stand, even in "x..ini".
  const WString refused[] = {
      WSTR("C:\\storetest\\evil.ini"),     folder + WSTR("\\sub\\x.ini"), folder + WSTR("\\..\\x.ini"),
      folder + WSTR("\\x..ini"),           folder + WSTR("\\"),           WSTR("x.ini"),
      folder + WSTR("\\x.ini:stream"),
  };
  for (const WString& path : refused) {
    SCOPED_TRACE(Qvpf::WideToUtf8(path));
    EXPECT_FALSE(Qvpf::IsAcceptedDocPropPath(path));
    auto store = Store(Qvpf::kCategoryNonDev);
    store->StoreCachedString(WSTR("DocPropFileName"), path);
    store->SetValue(nullptr, "Watermark", "Evil");
    EXPECT_FALSE(store->WriteIniValue(WSTR("NonDev"), WSTR("Watermark"), WSTR("Evil")));
    // Changing to the file code forgets the "Evil" set above, so the Get below shows what the
    // store reads and not what was left in its area.
    store->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 3);
    EXPECT_EQ(Get(*store, "Watermark"), "Printer");
  }
  // The refused write must not have created the file on disk either.
  EXPECT_EQ(GetFileAttributesW(WSTR("C:\\storetest\\evil.ini")), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Qvpf::IsAcceptedDocPropPath(tempFolder_ + WSTR("doc.ini")));
  // Either slash, any letter case of the folder.
  WString other = folder + WSTR("/doc.ini");
  // Turns a to z into capitals by subtracting 32, for example 'd' (100) into 'D' (68). The path
  // now differs from the real folder in case as well as in its last separator.
  for (auto& c : other)
    if (c >= WCH('a') && c <= WCH('z')) c = static_cast<WCHAR>(c - 32);
  EXPECT_TRUE(Qvpf::IsAcceptedDocPropPath(other));
}

// The file changes between loads that use the same storage code. Occasion 3 keeps the value
// already loaded; occasion 6 drops it, so the next read goes back to the file.
TEST_F(StoresTest, NonDevOccasionSixReloadsEveryValue) {
  const WString ini = tempFolder_ + WSTR("transfer.ini");
  const WString key = Qvpf::WideToHex4(WSTR("Watermark"));
  WritePrivateProfileStringW(WSTR("NonDev"), key.c_str(), Qvpf::WideToHex4(WSTR("First")).c_str(), ini.c_str());
  auto store = Store(Qvpf::kCategoryNonDev);
  store->StoreCachedString(WSTR("DocPropFileName"), ini);
  store->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 3);
  EXPECT_EQ(Get(*store, "Watermark"), "First");
  WritePrivateProfileStringW(WSTR("NonDev"), key.c_str(), Qvpf::WideToHex4(WSTR("Second")).c_str(), ini.c_str());
  // The file already says "Second", but neither the code nor the occasion calls for a reload, so
  // "First" stays.
  store->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 3);
  EXPECT_EQ(Get(*store, "Watermark"), "First");
  store->LoadAll(Printer(), Qvpf::kStorageDocPropFile, 6);
  // Right after the load the mark says that nothing has been read yet; the Get that follows brings
  // in "Second" and sets the state of Watermark.
  EXPECT_EQ(store->GetLoadMark(), Qvpf::kValueNotLoaded);
  EXPECT_EQ(Get(*store, "Watermark"), "Second");
  EXPECT_EQ(store->GetFeatureState("Watermark"), Qvpf::kValueLoaded);
}

TEST_F(StoresTest, TemporaryValuesStartFromTheirDefaults) {
  auto store = Store(Qvpf::kCategoryTemporary);
  store->LoadAll(Printer(), Qvpf::kStorageNowhere, 0);
  EXPECT_EQ(Get(*store, "TempValue"), "5");
  EXPECT_EQ(store->GetFeatureState("TempValue"), Qvpf::kValueDefault);
  store->SetValue(nullptr, "TempValue", "9");
  EXPECT_EQ(Get(*store, "TempValue"), "9");
  // Saving a temporary category writes nothing, even with a code that has a place in printer data.
  // The direct write below is refused as well.
  store->SaveAll(Printer(), Qvpf::kStoragePrinterData);
  WString value;
  EXPECT_FALSE(PrinterValue(WSTR("DriverSettings"), WSTR("TempValue"), value));
  EXPECT_FALSE(store->WriteStoredValue(Qvpf::kStorageUserKey, WSTR("TempValue"), WSTR("1")));
  // Only code 7 reads (the default); with another code a value stays what
  // its area holds.
  auto other = Store(Qvpf::kCategoryTemporary);
  other->LoadAll(Printer(), Qvpf::kStoragePrinterData, 0);
  // The 0 comes from the zero-filled area made by Store(), not from the description, whose default
  // is 5.
  EXPECT_EQ(Get(*other, "TempValue"), "0");
  EXPECT_EQ(other->GetFeatureState("TempValue"), Qvpf::kValueNotLoaded);
}

// Saving account settings writes them twice: as separate values under "DriverSettings" and in a
// published form, OEMJobAccountMode and OEMJobAccountInfo, directly under the root. The second
// half changes the published form alone to see which of the two a load prefers.
TEST_F(StoresTest, PrinterDataStoreAndAccountPortal) {
  auto store = Store<Qvpf::CPreservation_PrinterData_PS>(Qvpf::kCategoryPrinterData);
  store->SetValue(nullptr, "AccountMode", "User");
  store->SetValue(nullptr, "JobOwnerName_Admin", "alice");
  store->SetValue(nullptr, "JobOwnerNamePassword_Admin", "pw");
  store->SetValue(nullptr, "AccountPopup_Admin", "On");
  store->SaveAll(Printer(), Qvpf::kStoragePrinterData);

  WString value;
  ASSERT_TRUE(PrinterValue(WSTR("DriverSettings"), WSTR("JobOwnerName_Admin"), value));
  EXPECT_EQ(value, WSTR("alice"));
  // The password is stored encoded although the feature is not marked
  // "Encrypt".
  const WString encoded = Qvpf::Utf8ToWide(Qvpf::EncodeStoredPassword("pw"));
  ASSERT_TRUE(PrinterValue(WSTR("DriverSettings"), WSTR("JobOwnerNamePassword_Admin"), value));
  EXPECT_EQ(value, encoded);
  DWORD mode = 0;
  EXPECT_TRUE(Qvpf::GetPrinterDataDword(Printer(), WSTR(""), WSTR("OEMJobAccountMode"), mode));
  // The published mode is the index of the chosen option: Administrator is 0 and User is 1.
  EXPECT_EQ(mode, 1u);
  std::vector<WString> info;
  EXPECT_TRUE(Qvpf::GetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"), info));
  // AccountPopup_Admin "On" shows up as Flags=2, the owner name as UserId, and the password in the
  // same encoded form as under "DriverSettings". The order of the strings is part of the
  // comparison.
  EXPECT_EQ(info, (std::vector<WString>{WSTR("Flags=2"), WSTR("UserId=alice"), WSTR("Password=") + encoded}));

  // The published account values win over "DriverSettings".
  ASSERT_TRUE(Qvpf::SetPrinterDataMultiString(Printer(), WSTR(""), WSTR("OEMJobAccountInfo"),
                                              {WSTR("Flags=0"), WSTR("UserId=bob"), WSTR("Password=") + encoded}));
  // "DriverSettings" still holds "alice" and a popup of "On" from the save, so "bob" and "Off" can
  // come just from the published strings. The password is the same in both places; reading it back
  // as "pw" shows that it is decoded.
  auto loaded = Store<Qvpf::CPreservation_PrinterData_PS>(Qvpf::kCategoryPrinterData);
  loaded->LoadAll(Printer(), Qvpf::kStoragePrinterData, 0);
  EXPECT_EQ(Get(*loaded, "AccountMode"), "User");
  EXPECT_EQ(Get(*loaded, "JobOwnerName_Admin"), "bob");
  EXPECT_EQ(Get(*loaded, "JobOwnerNamePassword_Admin"), "pw");
  EXPECT_EQ(Get(*loaded, "AccountPopup_Admin"), "Off");
  // Other codes store nothing.
  EXPECT_FALSE(loaded->WriteStoredValue(Qvpf::kStorageUserKey, WSTR("AccountMode"), WSTR("User")));
}

// Walks the fallback chains of the user information step by step: with no stored value the default
// applies, then a printer value appears, then a per-user value that wins when the per-user code is
// used.
TEST_F(StoresTest, UserInfoChains) {
  auto docProp = Store(Qvpf::kCategoryDocProperty);
  docProp->LoadAll(Printer(), Qvpf::kStorageUserKey, 2);
  EXPECT_EQ(Get(*docProp, "Email"), "none");
  PutPrinter(WSTR("UserInfo"), WSTR("Email"), WSTR("printer@x"));
  docProp->LoadAll(Printer(), Qvpf::kStoragePrinterData, 1);
  EXPECT_EQ(Get(*docProp, "Email"), "printer@x");
  PutUser(WSTR("UserInfo"), WSTR("Email"), WSTR("user@x"));
  docProp->LoadAll(Printer(), Qvpf::kStorageUserKey, 2);
  EXPECT_EQ(Get(*docProp, "Email"), "user@x");
  docProp->SetValue(nullptr, "Email", "saved@x");
  docProp->SaveAll(Printer(), Qvpf::kStoragePrinterData);
  WString value;
  EXPECT_TRUE(PrinterValue(WSTR("UserInfo"), WSTR("Email"), value));
  EXPECT_EQ(value, WSTR("saved@x"));

  // "MailNotify" of a legacy model also looks in the "NonDev" places (the
  // save above wrote it to "UserInfo" too).
  DeletePrinterDataExW(Printer(), WSTR("PrinterDriverData\\UserInfo"), WSTR("MailNotify"));
  PutPrinter(WSTR("NonDev"), WSTR("MailNotify"), WSTR("On"));
  // Neither place under "UserInfo" has MailNotify now, so "On" can be found just by looking in
  // "NonDev".
  auto legacy = Store(Qvpf::kCategoryDocProperty);
  legacy->LoadAll(Printer(), Qvpf::kStoragePrinterData, 1);
  EXPECT_EQ(Get(*legacy, "MailNotify"), "On");
  // The printer's "NonDev" value is still "On", so the "Off" read next comes from the per-user
  // copy.
  PutUser(WSTR("NonDev"), WSTR("MailNotify"), WSTR("Off"));
  legacy->LoadAll(Printer(), Qvpf::kStorageUserKey, 2);
  EXPECT_EQ(Get(*legacy, "MailNotify"), "Off");
  std::string modern = kStoreDescription;
  // Cuts the 16 characters of the ModelID line out of the text. Without a model ID the "NonDev"
  // places are not searched, and the default "Off" is returned although the printer's copy there
  // says "On".
  modern.erase(modern.find("*ModelID: 0x4512"), 16);
  auto other = Store(Qvpf::kCategoryDocProperty, Describe(modern));
  other->LoadAll(Printer(), Qvpf::kStoragePrinterData, 1);
  EXPECT_EQ(Get(*other, "MailNotify"), "Off");

  // PRINTER_PROPERTY and POPUP values live per user only.
  auto printerProperty = Store(Qvpf::kCategoryPrinterProperty);
  auto popUp = Store(Qvpf::kCategoryPopUp);
  printerProperty->LoadAll(Printer(), Qvpf::kStorageUserKey, 0);
  popUp->LoadAll(Printer(), Qvpf::kStorageUserKey, 4);
  EXPECT_EQ(Get(*printerProperty, "PrnUser"), "prn");
  EXPECT_EQ(Get(*popUp, "PopUser"), "pop");
  popUp->SetValue(nullptr, "PopUser", "me");
  // With the printer data code this category writes nothing to the user key; the same save with
  // the per-user code does.
  popUp->SaveAll(Printer(), Qvpf::kStoragePrinterData);
  EXPECT_FALSE(UserValue(WSTR("UserInfo"), WSTR("PopUser"), value));
  popUp->SaveAll(Printer(), Qvpf::kStorageUserKey);
  EXPECT_TRUE(UserValue(WSTR("UserInfo"), WSTR("PopUser"), value));
  EXPECT_EQ(value, WSTR("me"));
}

// The description still has model ID 0x4512, but with empty lists no model counts as legacy. The
// "On" under "NonDev" is therefore ignored and the default "Off" is read.
TEST_F(StoresTest, NoModelIsALegacyModelUnlessNamed) {
  Qvpf::test::SetLegacySettingsLists({}, {});
  DeletePrinterDataExW(Printer(), WSTR("PrinterDriverData\\UserInfo"), WSTR("MailNotify"));
  PutPrinter(WSTR("NonDev"), WSTR("MailNotify"), WSTR("On"));
  auto store = Store(Qvpf::kCategoryDocProperty);
  store->LoadAll(Printer(), Qvpf::kStoragePrinterData, 0);
  EXPECT_EQ(Get(*store, "MailNotify"), "Off");
}

// Adds time stamps to the fixture. The device option stores keep one copy in printer data and one
// per user, each with an UpdateTime, and the stamps decide which copy is read.
class UserDriverSettingsTest : public StoresTest {
 protected:
  // Stores each stamp as the raw bytes of a SYSTEMTIME. A null pointer skips that side and does
  // not remove an older stamp, so a caller that needs a side without a stamp must delete it first.
  void SetTimes(const SYSTEMTIME* printerTime, const SYSTEMTIME* userTime) {
    const WString subKey = WSTR("DriverSettings\\DeviceOptions");
    auto bytes = [](const SYSTEMTIME& t) {
      std::vector<BYTE> b(sizeof(t));
      std::memcpy(b.data(), &t, sizeof(t));
      return b;
    };
    if (printerTime) {
      ASSERT_TRUE(Qvpf::SetPrinterDataBinary(Printer(), subKey, WSTR("UpdateTime"), bytes(*printerTime)));
    }
    if (userTime) {
      ASSERT_TRUE(Qvpf::WritePrinterUserBinary(Printer(), subKey, WSTR("UpdateTime"), bytes(*userTime)));
    }
  }
  // Stamps differ in the day alone, so the day decides which one is later.
  static SYSTEMTIME Time(WORD day) {
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 5;
    t.wDay = day;
    t.wHour = 12;
    return t;
  }
};

// On a legacy model with the composition "4TrayHC", trays 3 and 4 are looked up as 5 and 6 under
// "DriverSettings". The value "Old3" stands under the unmapped name and must not be picked.
TEST_F(UserDriverSettingsTest, LegacyTrayNamesAreRenumberedUnderDriverSettings) {
  PutPrinter(WSTR("DriverSettings"), WSTR("TrayComposition"), WSTR("4TrayHC"));
  PutPrinter(WSTR("DriverSettings"), WSTR("PaperSize_Tray5"), WSTR("Letter"));
  PutPrinter(WSTR("DriverSettings"), WSTR("PaperSize_Tray6"), WSTR("Legal"));
  PutPrinter(WSTR("DriverSettings"), WSTR("PaperSize_Tray3"), WSTR("Old3"));
  auto store = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceOptions);
  store->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
  EXPECT_EQ(Get(*store, "PaperSize_Tray3"), "Letter");
  EXPECT_EQ(Get(*store, "PaperSize_Tray4"), "Legal");
  // Under the store's own sub-key the names are looked up unchanged.
  PutPrinter(WSTR("DriverSettings\\DeviceOptions"), WSTR("PaperSize_Tray3"), WSTR("B5"));
  // Loading once with another storage code makes the store forget its values. Without this step
  // the second load would use the same code as before and could keep "Letter".
  store->LoadAll(Printer(), Qvpf::kStoragePrinterData, 0);
  store->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
  EXPECT_EQ(Get(*store, "PaperSize_Tray3"), "B5");

  // Another composition keeps the numbers.
  PutPrinter(WSTR("DriverSettings"), WSTR("TrayComposition"), WSTR("3Tray"));
  store->LoadAll(Printer(), Qvpf::kStoragePrinterData, 0);
  store->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
  // With "3Tray" number 4 stays 4, and there is no PaperSize_Tray4 under "DriverSettings", so the
  // default A4 is returned and not the "Legal" stored for tray 6.
  EXPECT_EQ(Get(*store, "PaperSize_Tray4"), "A4");
  // A model outside the legacy family never renumbers.
  PutPrinter(WSTR("DriverSettings"), WSTR("TrayComposition"), WSTR("4TrayHC"));
  std::string modern = kStoreDescription;
  modern.erase(modern.find("*ModelID: 0x4512"), 16);
  // On a legacy model this composition would turn tray 4 into tray 6 and give "Legal". Without the
  // model ID the name stays as it is and the default is used.
  auto other = Store(Qvpf::kCategoryDeviceOptions, Describe(modern));
  other->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
  EXPECT_EQ(Get(*other, "PaperSize_Tray4"), "A4");
}

TEST_F(UserDriverSettingsTest, TrayCompositionMapping) {
  auto store = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceOptions);
  store->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
  // Without a readable composition the number stays; text after it is
  // dropped.
  EXPECT_EQ(store->ApplyTrayComposition(WSTR("PaperSize_Tray3x")), WSTR("PaperSize_Tray3"));
  // A name that ends right after the prefix has no number to map and comes back unchanged.
  EXPECT_EQ(store->ApplyTrayComposition(WSTR("PaperSize_Tray")), WSTR("PaperSize_Tray"));
  // Each list gives the expected number for the inputs 0 to 6 and then 9. In both, 0 becomes 1 and
  // numbers from 5 up grow by one, so 9 becomes 10. They differ at 3 and 4, which "4TrayHC" maps
  // to 5 and 6 and "2Tray" leaves alone; with "4TrayHC", 4 and 5 both end at 6.
  const std::pair<const WCHAR*, std::vector<int>> compositions[] = {
      {WSTR("4TrayHC"), {1, 1, 2, 5, 6, 6, 7, 10}},
      {WSTR("2Tray"), {1, 1, 2, 3, 4, 6, 7, 10}},
  };
  for (const auto& [composition, expected] : compositions) {
    // The composition changes after the store was loaded and the same store is used for both, so
    // the mapping must look at the current value on each call and not keep the first one.
    PutPrinter(WSTR("DriverSettings"), WSTR("TrayComposition"), composition);
    for (int n = 0; n < 8; ++n) {
      const int input = n < 7 ? n : 9;
      EXPECT_EQ(store->ApplyTrayComposition(WSTR("PaperType_Tray") + Qvpf::Utf8ToWide(std::to_string(input))),
                WSTR("PaperType_Tray") + Qvpf::Utf8ToWide(std::to_string(expected[n])))
          << Qvpf::WideToUtf8(composition) << " " << input;
    }
  }
}

// Both copies exist in every case and just the stamps change. The user copy wins when its stamp is
// later or when the printer has none; equal stamps go to the printer.
TEST_F(UserDriverSettingsTest, UpdateTimesChooseTheCopy) {
  const WString subKey = WSTR("DriverSettings\\DeviceOptions");
  PutPrinter(subKey, WSTR("PaperSize_Tray3"), WSTR("Printer"));
  PutUser(subKey, WSTR("PaperSize_Tray3"), WSTR("User"));
  struct Case {
    const char* what;
    int printerDay;  // 0: no copy
    int userDay;
    const char* expected;
    bool userNewer;
  };
  const Case cases[] = {
      {"equal times: the printer copy", 10, 10, "Printer", false},
      {"later user copy", 10, 11, "User", true},
      {"earlier user copy", 11, 10, "Printer", false},
      {"no printer time", 0, 10, "User", true},
      {"no user time", 10, 0, "Printer", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears both stamps left by the previous case, because SetTimes leaves a side alone when it
    // gets a null pointer.
    DeletePrinterDataExW(Printer(), (WSTR("PrinterDriverData\\") + subKey).c_str(), WSTR("UpdateTime"));
    Qvpf::CCurrentUserRegAccess(UserKey() + WSTR("\\") + subKey).DeleteValue(WSTR("UpdateTime"));
    const SYSTEMTIME printerTime = Time(static_cast<WORD>(c.printerDay));
    const SYSTEMTIME userTime = Time(static_cast<WORD>(c.userDay));
    SetTimes(c.printerDay ? &printerTime : nullptr, c.userDay ? &userTime : nullptr);
    auto store = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceOptions);
    store->LoadAll(Printer(), Qvpf::kStorageUserDriverSettings, 0);
    EXPECT_EQ(store->UserNewer(), c.userNewer);
    EXPECT_EQ(Get(*store, "PaperSize_Tray3"), c.expected);
    // The store takes over the stamp of the copy it chose: with printer day 10 and user day 11 it
    // is 11, and with the days swapped it is again 11, this time from the printer.
    EXPECT_EQ(store->UpdateTime().wDay, c.userNewer ? c.userDay : c.printerDay);
  }
  // The per-user value is used when the printer chain finds nothing at all
  // (no value and no default): here a name the layout does not know.
  auto store = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceOptions);
  PutUser(subKey, WSTR("Unknown"), WSTR("U"));
  WString text;
  EXPECT_TRUE(store->ReadStoredValue(Qvpf::kStorageUserDriverSettings, WSTR("Unknown"), text));
  EXPECT_EQ(text, WSTR("U"));
}

// Saves first through a handle without administer rights, where printer data cannot be written,
// and then through the fixture's handle. The per-user copies must be complete after the first
// save, and the printer's after the second.
TEST_F(UserDriverSettingsTest, FailedPrinterWriteLeavesOnlyPerUserCopies) {
  HANDLE user = Open(PRINTER_ACCESS_USE);
  auto store = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceOptions);
  // Occasion 0 is the one in which printer copies are attempted at all, so without it the first
  // save would prove nothing about a failed write.
  store->SetOccasion(0);
  store->LoadAll(user, Qvpf::kStorageUserDriverSettings, 0);
  ASSERT_EQ(store->SetValue(nullptr, "PaperSize_Tray3", "B4"), S_OK);
  ASSERT_EQ(store->SetValue(nullptr, "PaperSize_Tray4", "B5"), S_OK);
  // The edits are already stamped before a save; the save then stores the stamp next to the
  // values.
  EXPECT_NE(store->UpdateTime().wYear, 0);
  store->SaveAll(user, Qvpf::kStorageUserDriverSettings);
  // A failed write to the printer disarms the printer copy for the rest of that save.
  EXPECT_FALSE(store->PrinterCopyArmed());

  const WString subKey = WSTR("DriverSettings\\DeviceOptions");
  WString value;
  EXPECT_TRUE(UserValue(subKey, WSTR("PaperSize_Tray3"), value));
  EXPECT_TRUE(UserValue(subKey, WSTR("PaperSize_Tray4"), value));
  EXPECT_FALSE(PrinterValue(subKey, WSTR("PaperSize_Tray3"), value));
  EXPECT_FALSE(PrinterValue(subKey, WSTR("PaperSize_Tray4"), value));
  std::vector<BYTE> time;
  // The printer must not get a stamp when its values were not written. With no printer stamp the
  // next load chooses the user copy; with an equal one it would choose the printer, which lacks
  // the new values.
  EXPECT_FALSE(Qvpf::GetPrinterDataBinary(Printer(), subKey, WSTR("UpdateTime"), time));
  EXPECT_TRUE(Qvpf::ReadPrinterUserBinary(Printer(), subKey, WSTR("UpdateTime"), time));

  // A save through another handle tries the printer copies again.
  store->SaveAll(Printer(), Qvpf::kStorageUserDriverSettings);
  EXPECT_TRUE(store->PrinterCopyArmed());
  // PaperSize_Tray4 was not set again in between, so the second save also writes values that the
  // first one had already stored per user.
  EXPECT_TRUE(PrinterValue(subKey, WSTR("PaperSize_Tray4"), value));
  EXPECT_EQ(value, WSTR("B5"));
  EXPECT_TRUE(Qvpf::GetPrinterDataBinary(Printer(), subKey, WSTR("UpdateTime"), time));

  // Outside occasion 0 only the per-user copies are written.
  auto communication = Store<Qvpf::CPreservation_UserDriverSettings>(Qvpf::kCategoryDeviceCommunication);
  // The sub-key follows from the category, so Port, marked DEVICE_COMMUNICATION, is kept apart
  // from the device options and has its own UpdateTime place.
  EXPECT_EQ(communication->SubKey(), WSTR("DriverSettings\\DeviceCommunication"));
  // The fixture's handle can write printer data, as the save above showed, so the missing printer
  // copy of Port is due to the occasion and not to a lack of rights.
  communication->SetOccasion(2);
  communication->SetValue(nullptr, "Port", "515");
  communication->SaveAll(Printer(), Qvpf::kStorageUserDriverSettings);
  EXPECT_FALSE(PrinterValue(WSTR("DriverSettings\\DeviceCommunication"), WSTR("Port"), value));
  EXPECT_TRUE(UserValue(WSTR("DriverSettings\\DeviceCommunication"), WSTR("Port"), value));
  EXPECT_EQ(value, WSTR("515"));
}

// Uses no printer and no fixture. It depends on the lists being empty at the start, which holds
// when each earlier test has reset them, and it empties them again itself.
TEST(LegacyTablesTest, ModelCodeAndPrefixes) {
  // Empty until named: no name has a tray prefix.
  EXPECT_FALSE(Qvpf::HasTrayFeaturePrefix("PaperSize_Tray3"));
  Qvpf::test::SetLegacySettingsLists({0x4510}, {"PaperSize_Tray", "PaperColor_Tray"});
  EXPECT_TRUE(Qvpf::HasTrayFeaturePrefix("PaperSize_Tray3"));
  EXPECT_TRUE(Qvpf::HasTrayFeaturePrefix("PaperColor_Tray12"));
  EXPECT_FALSE(Qvpf::HasTrayFeaturePrefix("TrayComposition"));
  // The whole prefix has to be present: "PaperSize" is merely the beginning of "PaperSize_Tray"
  // and does not match.
  EXPECT_FALSE(Qvpf::HasTrayFeaturePrefix("PaperSize"));
  Qvpf::test::SetLegacySettingsLists({}, {});
  // A null description is accepted and gives model code 0.
  EXPECT_EQ(Qvpf::GetModelCode(nullptr), 0u);
}

}  // namespace
