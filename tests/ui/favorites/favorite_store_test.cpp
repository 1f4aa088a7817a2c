// The favorites store over the sample printer: the registry key it creates
// and upgrades, names read from damaged stores, the values it stores and
// reads, and the changes of the list.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/util/storedpassword.h"
#include "platform/registry/registry_dump.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/favorites/uicmd_favorite.h"

namespace {

using favtest::FavoritesTest;
using Names = std::vector<std::u16string>;

class FavoriteStoreTest : public FavoritesTest {
 protected:
  // A sub-key of the favorites key with an "Order" value of any type.
  void WriteRawOrder(const std::u16string& subKey, DWORD type, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (KeyPath() + u"\\" + subKey).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD number = 1;
    const BYTE* data = type == REG_SZ ? reinterpret_cast<const BYTE*>(text.c_str()) : reinterpret_cast<BYTE*>(&number);
    const DWORD size = type == REG_SZ ? static_cast<DWORD>((text.size() + 1) * 2) : 4;
    ASSERT_EQ(RegSetValueExW(key, u"Order", 0, type, data, size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::vector<std::u16string> SubKeys() {
    std::vector<std::u16string> keys;
    Qvpf::CCurrentUserRegAccess(KeyPath()).EnumSubKeys(keys);
    return keys;
  }
};

// Reading a store writes nothing: the built-ins of a missing store are
// listed, and the first write makes the store with them.
TEST_F(FavoriteStoreTest, TheFirstWriteCreatesTheStoreWithTheBuiltIns) {
  Qvpf::CUICmd_Favorite store(&facade_);
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(KeyPath()).KeyExists());
  EXPECT_EQ(store.ReadNames(), (Names{kStandard, kTwoUp, kPrevious}));
  EXPECT_TRUE(store.IsStored(kPrevious));
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(KeyPath()).KeyExists());

  ASSERT_TRUE(store.AppendFavorite(u"Mine"));
  std::u16string version;
  ASSERT_TRUE(Qvpf::CCurrentUserRegAccess(KeyPath()).ReadString(u"DriverVersion", version));
  EXPECT_EQ(version, u"6.4.3.0");
  EXPECT_EQ(store.ReadNames(), (Names{kStandard, kTwoUp, kPrevious, u"Mine"}));
  EXPECT_EQ(Read(kTwoUp, u"Order"), u"1");
  EXPECT_EQ(Read(u"Mine", u"Order"), u"3");
  // The name as four hexadecimal digits per unit.
  EXPECT_TRUE(Qvpf::CCurrentUserRegAccess(KeyPath() + u"\\005300740061006e0064006100720064").KeyExists());
  EXPECT_EQ(store.GetPreviousName(), kPrevious);
  EXPECT_EQ(store.Execute(), 0);
}

// A store of another version, and one the PostScript named settings wrote
// alone (values, no "Order", no "DriverVersion"): read as they stand, and on
// the first write upgraded without losing a favorite.
TEST_F(FavoriteStoreTest, AStoreOfAnotherShapeIsReadAsItIsAndUpgradedOnWrite) {
  Qvpf::CCurrentUserRegAccess(KeyPath()).WriteString(u"DriverVersion", u"5.0.0.0");
  Key(kStandard).WriteString(u"Order", u"0");
  Key(u"Old").WriteString(u"Order", u"1");  // no comment
  Key(u"Mine").WriteString(u"Order", u"2");
  Key(u"Mine").WriteString(u"Comment", u"kept");
  Key(u"Named").WriteString(u"Copies", u"3");  // a named setting
  std::string before;
  ASSERT_EQ(qvplat::DumpRegistryPath(u"HKCU\\" + KeyPath(), before), ERROR_SUCCESS);
  {
    Qvpf::CUICmd_Favorite store(&facade_);
    EXPECT_EQ(store.ReadNames(), (Names{kStandard, u"Old", u"Mine", u"Named", kTwoUp, kPrevious}));
    EXPECT_TRUE(store.IsStored(u"Named"));
    EXPECT_FALSE(store.IsStoreCurrent());
  }
  std::string after;
  ASSERT_EQ(qvplat::DumpRegistryPath(u"HKCU\\" + KeyPath(), after), ERROR_SUCCESS);
  EXPECT_EQ(after, before);

  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.WriteComment(u"Mine", u"still kept"));
  EXPECT_TRUE(store.IsStoreCurrent());
  EXPECT_EQ(store.ReadNames(), (Names{kStandard, u"Old", u"Mine", u"Named", kTwoUp, kPrevious}));
  EXPECT_EQ(Read(u"Named", u"Order"), u"3");
  EXPECT_EQ(Read(u"Named", u"Copies"), u"3");
  EXPECT_EQ(Read(kPrevious, u"Order"), u"5");
  std::u16string version;
  Qvpf::CCurrentUserRegAccess(KeyPath()).ReadString(u"DriverVersion", version);
  EXPECT_EQ(version, u"6.4.3.0");
}

// The PostScript sheet's Save Settings on a printer without a store writes
// the favorite's values alone: listed after the built-ins, kept by a write.
TEST_F(FavoriteStoreTest, AStoreBegunByANamedSettingKeepsIt) {
  Key(u"Named").WriteString(u"Copies", u"3");
  Qvpf::CUICmd_Favorite store(&facade_);
  const Names expected{kStandard, kTwoUp, kPrevious, u"Named"};
  EXPECT_EQ(store.ReadNames(), expected);
  EXPECT_EQ(Read(kStandard, u"Order"), u"<none>");
  ASSERT_TRUE(store.AppendFavorite(u"Next"));
  EXPECT_EQ(Qvpf::CUICmd_Favorite(&facade_).ReadNames(), (Names{kStandard, kTwoUp, kPrevious, u"Named", u"Next"}));
  EXPECT_EQ(Read(u"Named", u"Copies"), u"3");
}

// A store edited by hand or by another writer: entries that cannot be placed
// are left out of the list, of two with one place the later in the key's
// enumeration has it, and nothing is deleted.
TEST_F(FavoriteStoreTest, DamagedOrdersAreLeftOutAndKept) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.EnsureStore());
  WriteRawOrder(Qvpf::WideToHex4(u"Far"), REG_SZ, u"99");
  WriteRawOrder(Qvpf::WideToHex4(u"Twin"), REG_SZ, u"1");      // after "2 Pages per Sheet": replaces it
  WriteRawOrder(Qvpf::WideToHex4(u"Number"), REG_DWORD, u"");  // not text: reads as 0, replaces "Standard"
  WriteRawOrder(Qvpf::WideToHex4(u"Hex"), REG_SZ, u"0x3");
  WriteRawOrder(u"00410", REG_SZ, u"4");    // not a whole hex4 name
  WriteRawOrder(u"notahexname", REG_SZ, u"5");
  EXPECT_EQ(store.ReadNames(), (Names{u"Number", u"Twin", kPrevious, u"Hex"}));
  EXPECT_EQ(store.GetCount(), 7u);
  EXPECT_EQ(SubKeys().size(), 9u);
  // The list still works on what it shows.
  EXPECT_TRUE(store.WriteOrder(store.ReadNames()));
  EXPECT_TRUE(store.AppendFavorite(u"New"));
  EXPECT_EQ(store.ReadNames().back(), u"New");
  EXPECT_EQ(SubKeys().size(), 10u);
}

TEST_F(FavoriteStoreTest, ValuesEqualToTheDefaultAreNotStored) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.AppendFavorite(u"Mine"));
  ASSERT_TRUE(store.WriteValue(u"Mine", "MultipleUp", u"4Up"));
  std::u16string value;
  bool fromDefault = true;
  EXPECT_TRUE(store.ReadValue(u"Mine", "MultipleUp", value, fromDefault));
  EXPECT_EQ(value, u"4Up");
  EXPECT_FALSE(fromDefault);
  // Back to the default: the value goes, and the default is answered.
  ASSERT_TRUE(store.WriteValue(u"Mine", "MultipleUp", store.GetDefaultValue("MultipleUp")));
  EXPECT_EQ(Read(u"Mine", u"MultipleUp"), u"<none>");
  EXPECT_FALSE(store.ReadValue(u"Mine", "MultipleUp", value, fromDefault));
  EXPECT_EQ(value, u"None");
  EXPECT_TRUE(fromDefault);
  EXPECT_TRUE(store.WriteValue(u"Mine", "MultipleUp", u"None"));  // nothing there to delete
  // A name that is not stored.
  EXPECT_FALSE(store.WriteValue(u"Nobody", "MultipleUp", u"4Up"));
  EXPECT_FALSE(store.ReadValue(u"Nobody", "MultipleUp", value, fromDefault));
  EXPECT_EQ(value, u"None");
}

TEST_F(FavoriteStoreTest, SecretsAreStoredScrambled) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.AppendFavorite(u"Mine"));
  ASSERT_TRUE(store.WriteValue(u"Mine", "SecurePrintPasscode", u"1234"));
  const std::u16string stored = Read(u"Mine", u"SecurePrintPasscode");
  EXPECT_NE(stored, u"1234");
  EXPECT_EQ(Qvpf::DecodeStoredPassword(Qvpf::WideToUtf8(stored)), "1234");
  std::u16string value;
  bool fromDefault = true;
  ASSERT_TRUE(store.ReadValue(u"Mine", "SecurePrintPasscode", value, fromDefault));
  EXPECT_EQ(value, u"1234");
  // A value that is no stored form is dropped, told, and never applied: the
  // current passcode stays, as the settings interface keeps it for the same
  // text.
  for (const char16_t* junk : {u"7", u"!!!not*base64", u"aw=="}) {
    Key(u"Mine").WriteString(u"SecurePrintPasscode", junk);
    store.ClearDroppedValues();
    EXPECT_FALSE(store.ReadValue(u"Mine", "SecurePrintPasscode", value, fromDefault));
    EXPECT_EQ(value, u"");
    ASSERT_EQ(store.DroppedValues().size(), 1u);
    EXPECT_EQ(store.DroppedValues().front().first, "SecurePrintPasscode");
    Set("SecurePrintPasscode", "4711");
    EXPECT_TRUE(store.ApplyFavorite(u"Mine", "FavoriteDefaultList", nullptr));
    EXPECT_EQ(Current("SecurePrintPasscode"), "4711");
    EXPECT_FALSE(store.DroppedValues().empty());
  }
}

// A stored value the settings refuse (a minimum longer than a passcode
// holds) is not applied: the current value stays and the apply names the
// feature with the rule's reason, as for a dropped secret.
TEST_F(FavoriteStoreTest, AValueTheSettingsRefuseIsDroppedWithItsReason) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.AppendFavorite(u"Mine"));
  Set("MinDigitPasscode", "4");
  Key(u"Mine").WriteString(u"MinDigitPasscode", u"99");
  Key(u"Mine").WriteString(u"MultipleUp", u"2Up");
  EXPECT_TRUE(store.ApplyFavorite(u"Mine", "FavoriteDefaultList", nullptr));
  EXPECT_EQ(Current("MinDigitPasscode"), "4");
  EXPECT_EQ(Current("MultipleUp"), "2Up");
  ASSERT_EQ(store.DroppedValues().size(), 1u);
  EXPECT_EQ(store.DroppedValues().front().first, "MinDigitPasscode");
  EXPECT_NE(store.DroppedValues().front().second.find("takes a whole number from 0 to"), std::string::npos)
      << store.DroppedValues().front().second;
}

TEST_F(FavoriteStoreTest, BuiltInsAnswerFromTheDescription) {
  Qvpf::CUICmd_Favorite store(&facade_);
  std::u16string value, comment;
  bool fromDefault = true;
  EXPECT_TRUE(store.ReadValue(kTwoUp, "MultipleUp", value, fromDefault));
  EXPECT_EQ(value, u"2Up");
  EXPECT_FALSE(store.ReadValue(kTwoUp, "Copies", value, fromDefault));
  EXPECT_TRUE(store.ReadComment(kTwoUp, comment));
  EXPECT_EQ(comment, u"Two pages on each sheet");
  std::vector<std::string> features;
  EXPECT_TRUE(store.GetStoredFeatures(kTwoUp, features));
  EXPECT_EQ(features, std::vector<std::string>{"MultipleUp"});
  std::string option;
  EXPECT_TRUE(store.FindBuiltInOption(kTwoUp, option));
  EXPECT_EQ(option, "TwoUp");
  // Only "Previous" holds values, and no built-in takes a comment, a new
  // name or a deletion.
  EXPECT_FALSE(store.WriteValue(kTwoUp, "Copies", u"3"));
  EXPECT_TRUE(store.WriteValue(kPrevious, "Copies", u"3"));
  EXPECT_FALSE(store.WriteComment(kPrevious, u"x"));
  EXPECT_FALSE(store.RenameFavorite(kStandard, u"Other"));
  EXPECT_FALSE(store.DeleteFavorite(kPrevious));
  EXPECT_TRUE(store.ClearValues(kPrevious));
  EXPECT_EQ(Read(kPrevious, u"Copies"), u"<none>");
  EXPECT_EQ(store.GetUserNames(), Names{});
}

TEST_F(FavoriteStoreTest, DeletingClosesTheGap) {
  Qvpf::CUICmd_Favorite store(&facade_);
  ASSERT_TRUE(store.AppendFavorite(u"A"));
  ASSERT_TRUE(store.AppendFavorite(u"B"));
  ASSERT_TRUE(store.AppendFavorite(u"C"));
  ASSERT_TRUE(store.DeleteFavorite(u"A"));
  EXPECT_EQ(store.ReadNames(), (Names{kStandard, kTwoUp, kPrevious, u"B", u"C"}));
  EXPECT_EQ(Read(u"C", u"Order"), u"4");
  EXPECT_FALSE(store.DeleteFavorite(u"A"));
  // A sub-key that cannot be deleted (it has a key of its own): false, and
  // the order stays.
  Qvpf::CCurrentUserRegAccess(Key(u"B").KeyPath() + u"\\child").WriteString(u"x", u"y");
  EXPECT_FALSE(store.DeleteFavorite(u"B"));
  EXPECT_TRUE(store.IsStored(u"B"));
  EXPECT_EQ(Read(u"C", u"Order"), u"4");
}

TEST_F(FavoriteStoreTest, RenamingCopiesEverythingOrChangesNothing) {
  Qvpf::CUICmd_Favorite store(&facade_);
  SaveUser(store, u"A", u"first");
  ASSERT_TRUE(store.WriteValue(u"A", "MultipleUp", u"4Up"));
  ASSERT_TRUE(store.AppendFavorite(u"B"));
  EXPECT_FALSE(store.RenameFavorite(u"A", u"B"));
  EXPECT_FALSE(store.RenameFavorite(u"Nobody", u"C"));
  ASSERT_TRUE(store.RenameFavorite(u"A", u"C"));
  EXPECT_FALSE(store.IsStored(u"A"));
  EXPECT_EQ(Read(u"C", u"Comment"), u"first");
  EXPECT_EQ(Read(u"C", u"MultipleUp"), u"4Up");
  EXPECT_EQ(store.ReadNames(), (Names{kStandard, kTwoUp, kPrevious, u"C", u"B"}));
  // A copy that fails: the old favorite stays and no half copy is left.
  qvplat::test::SetRegistryWriteFault(u"MultipleUp");
  EXPECT_FALSE(store.RenameFavorite(u"C", u"D"));
  qvplat::test::SetRegistryWriteFault(u"");
  EXPECT_FALSE(store.IsStored(u"D"));
  EXPECT_EQ(Read(u"C", u"MultipleUp"), u"4Up");
}

// Names the registry cannot key are refused, and nothing is ever written
// into the favorites key itself.
TEST_F(FavoriteStoreTest, NamesTheRegistryCannotKeyAreRefused) {
  Qvpf::CUICmd_Favorite store(&facade_);
  const std::u16string longest(63, u'x'), tooLong(64, u'x');
  EXPECT_TRUE(store.AppendFavorite(longest));
  EXPECT_FALSE(store.AppendFavorite(tooLong));
  EXPECT_FALSE(store.AppendFavorite(u""));
  EXPECT_FALSE(store.RenameFavorite(longest, tooLong));
  EXPECT_FALSE(store.RenameFavorite(longest, u""));
  EXPECT_FALSE(store.WriteValue(u"", "MultipleUp", u"4Up"));
  EXPECT_FALSE(store.WriteComment(u"", u"x"));
  std::vector<std::u16string> values;
  Qvpf::CCurrentUserRegAccess(KeyPath()).EnumValueNames(values);
  EXPECT_EQ(values, Names{u"DriverVersion"});
  EXPECT_TRUE(store.IsStored(longest));
}

TEST_F(FavoriteStoreTest, TheStoredFeaturesOfTheSample) {
  Qvpf::CUICmd_Favorite store(&facade_);
  const auto& keys = store.GetStoredFeatureKeys();
  for (const char* kept : {"MultipleUp", "Copies", "Orientation", "PaperSize", "SecurePrintPasscode"})
    EXPECT_TRUE(Qvpf::Contains(keys, kept)) << kept;
  // Invocation, temporary and external features, and "VeilStamping".
  for (const char* left : {"VeilStamping", "PDLKind", "FavoriteDefaultList", "IsFavoriteChanged", "SettingName"})
    EXPECT_FALSE(Qvpf::Contains(keys, left)) << left;
}

// A facade of another model: other features, another description identity.
class OtherModelFacade : public Qvpf::CDataMgr {
 public:
  HRESULT GetFeatureNames(std::vector<std::string>& names) override {
    names = {"MultipleUp", "Copies", "VeilStamping"};
    return S_OK;
  }
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    if (feature == "PDLKind") {
      option = "QDN";
      return S_OK;
    }
    return Qvpf::CDataMgr::GetOptionString(feature, option);
  }
};

// Each description keeps its own stored features, so that a second model in
// the same process neither loses its features nor carries the first one's.
TEST_F(FavoriteStoreTest, EachDescriptionHasItsOwnStoredFeatures) {
  const std::vector<std::string> first = Qvpf::CUICmd_Favorite(&facade_).GetStoredFeatureKeys();
  const DWORD hash = Description()->GetIdentityHash();
  Description()->SetIdentityHash(hash + 1);
  OtherModelFacade other;
  Bind(other);
  // A QDN model stores "WarningDisplaying" whatever its attributes say.
  EXPECT_EQ(Qvpf::CUICmd_Favorite(&other).GetStoredFeatureKeys(),
            (std::vector<std::string>{"MultipleUp", "Copies", "WarningDisplaying"}));
  Description()->SetIdentityHash(hash);
  EXPECT_EQ(Qvpf::CUICmd_Favorite(&facade_).GetStoredFeatureKeys(), first);
}

}  // namespace
