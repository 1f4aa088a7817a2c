// The named watermarks over the sample printer's settings: the predefined
// list of its description (first name wins, defaults for missing entries,
// the font keywords), the user store in the registry (typed values, places,
// capacity, damaged stores, removal), the list over both with its loads,
// saves and deletes, and one list per printer model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "platform/winreg.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/watermark/watermarklist.h"
#include "ui/watermark/watermarkpredef.h"
#include "ui/watermark/watermarkuserdef.h"

namespace {

using Qvpf::CCurrentUserRegAccess;
using Qvpf::CWaterMarkList;
using Qvpf::CWaterMarkPreDef;
using Qvpf::CWaterMarkUserDef;

// Checks the watermark list from two sides: through the settings facade, which shows what a load
// put into the features, and through raw registry reads, which show what a save or a delete left
// behind. A save takes the facade's current settings, so the tests set features first and then
// save under a name. User watermarks live in sub-keys of the path below, named by the hexadecimal
// form of the watermark's name, with a zero-based place in the value Order. Later tests swap the
// sample printer for small descriptions built as text.
constexpr char16_t kStoreKey[] = u"Software\\QV\\QV Color MFP C4510\\WaterMark";

// The fixture for the sample printer: facade_, Set and Current come from the base class, and the
// helpers here add typed reads of features and direct reads of the registry.
class WatermarkListTest : public favtest::FavoritesTest {
 protected:
  CWaterMarkList* List() {
    CWaterMarkList* list = CWaterMarkList::GetInstance(&facade_);
    // A null list is reported here but still returned, because gtest's ASSERT macros need a
    // function that returns void.
    EXPECT_NE(list, nullptr);
    return list;
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    EXPECT_EQ(List()->GetNames(names), S_OK);
    return names;
  }
  CCurrentUserRegAccess Stored(const std::u16string& name) {
    // Building the accessor does not create the key: the tests rely on KeyExists being false
    // afterwards for a name that was refused or removed.
    return CCurrentUserRegAccess(std::u16string(kStoreKey) + u"\\" + Qvpf::WideToHex4(name));
  }
  DWORD Order(const std::u16string& name) {
    // No test expects 0xFFFF as a place, so a read that leaves the value alone shows up as a
    // mismatch.
    DWORD order = 0xFFFF;
    Stored(name).ReadDword(u"Order", order);
    return order;
  }
  std::u16string Wide(const std::string& feature) {
    std::u16string text;
    // A failed read and an empty setting both give the empty string.
    if (facade_.GetOptionWide(feature, text) < 0) text.clear();
    return text;
  }
  int32_t Int(const std::string& feature) {
    int32_t value = -12345;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  LOGFONTW Font() {
    LOGFONTW font{};
    DWORD size = sizeof font;
    EXPECT_EQ(facade_.GetValue("wmLogfont", reinterpret_cast<BYTE*>(&font), &size), S_OK);
    return font;
  }
  // A user watermark of the current settings with a few of its own values.
  void SaveUser(const std::u16string& name, const std::u16string& text, int32_t angle = 10) {
    // The values must be in the settings before the save, which takes them from the facade;
    // features not set here are stored as they stand.
    ASSERT_EQ(facade_.SetOptionWide("wmText", text), S_OK);
    ASSERT_EQ(facade_.SetOptionInt("wmAngle", angle), S_OK);
    ASSERT_EQ(List()->SaveWatermark(&facade_, name), S_OK) << Qvpf::WideToUtf8(name);
  }
};

TEST_F(WatermarkListTest, SamplePredefinedWatermarksLoadTheirEntriesAndTheDefaultsOfTheRest) {
  const std::vector<std::u16string> predefined = {u"Confidential", u"Draft", u"Date Stamp"};
  EXPECT_EQ(Names(), predefined);
  EXPECT_EQ(List()->GetCount(), 3u);
  EXPECT_EQ(List()->GetUserCapacity(&facade_), 4u);
  // Predefined and user places add up: 3 + 4 = 7.
  EXPECT_EQ(List()->GetCapacity(&facade_), 7u);
  EXPECT_TRUE(List()->IsPredefined(u"Draft"));
  EXPECT_FALSE(List()->IsPredefined(u"draft"));

  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Confidential"), S_OK);
  EXPECT_EQ(Wide("wmName"), u"Confidential");
  EXPECT_EQ(Wide("wmText"), u"CONFIDENTIAL");
  EXPECT_EQ(Current("wmType"), "Text");  // no entry: the feature's default
  EXPECT_EQ(Int("wmColor"), 255);
  EXPECT_EQ(Int("wmAngle"), 45);
  LOGFONTW font = Font();
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
  EXPECT_EQ(font.lfItalic, 0);

  // The first option named "Draft" wins over the second.
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Draft"), S_OK);
  EXPECT_EQ(Wide("wmText"), u"DRAFT");
  font = Font();
  EXPECT_EQ(font.lfWeight, 650);
  // 34 is VARIABLE_PITCH, 2, combined with FF_SWISS, 32.
  EXPECT_EQ(font.lfPitchAndFamily, 34);
  EXPECT_EQ(font.lfFaceName[0], 0);
  // 8421504 is 0x808080, the same 128 in each of the three colour bytes.
  EXPECT_EQ(Int("wmColor"), 8421504);

  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Date Stamp"), S_OK);
  EXPECT_EQ(Current("wmType"), "TimeStamp");
  EXPECT_EQ(Current("wmTimeFormat"), "Date");
  // Draft left its own text in this setting a moment ago; a load must replace it even by an empty
  // one, or the old text would show through.
  EXPECT_EQ(Wide("wmText"), u"");
  EXPECT_FALSE(List()->IsModified(&facade_));

  // The empty name loads the defaults of the editor's features; an unknown
  // one as well, and fails.
  Set("wmAngle", "-20");
  EXPECT_EQ(List()->LoadWatermark(&facade_, u"Nothing"), E_FAIL);
  EXPECT_EQ(Wide("wmName"), u"");
  // The -20 set above is gone although the load failed, so a failing load still changes the
  // settings.
  EXPECT_EQ(Int("wmAngle"), 45);
  EXPECT_EQ(Current("wmType"), "Text");
}

TEST_F(WatermarkListTest, FontKeywordsMapThroughTheConstantTableOrAsNumbers) {
  // A null facade is enough here, because mapping a keyword needs no settings.
  CWaterMarkPreDef list(nullptr);
  EXPECT_EQ(Qvpf::WatermarkFontConstants().size(), 68u);
  // Parts are split at the bar and combined: VARIABLE_PITCH|FF_SWISS is 2 | 32 = 34. Blanks are
  // not trimmed, so the spaced form matches nothing and gives 0. Empty parts add nothing, so the
  // doubled bar still gives 16 | 2 = 18. Text that starts with digits counts up to the first other
  // character, hence 12 for 12abc.
  const struct {
    const char* text;
    int32_t flags;
  } cases[] = {
      {"FW_SEMIBOLD", 600},          {"650", 650},
      {"Bold", 0},                   {"SHIFTJIS_CHARSET", 128},
      {"CLIP_LH_ANGLES", 16},        {"CLIP_DFA_OVERRIDE", 64},
      {"VARIABLE_PITCH|FF_SWISS", 34}, {"VARIABLE_PITCH | FF_SWISS", 0},
      {"CLIP_LH_ANGLES||CLIP_STROKE_PRECIS", 18}, {"|FF_ROMAN|", 16},
      {"12abc", 12},                 {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(list.MapFontFlags(c.text), c.flags) << c.text;
  EXPECT_EQ(list.MapFontKeyword("FF_DECORATIVE"), 80);
  EXPECT_EQ(list.MapFontKeyword("FW_BLACK"), 900);
  // The predefined list has no free places, so its capacity is its count; room for more comes from
  // the user store.
  EXPECT_EQ(list.GetCapacity(), list.GetCount());
}

TEST_F(WatermarkListTest, UserWatermarksAreStoredAsTypedValuesInTheirPlaces) {
  Set("wmPosition", "LeftBottom");
  Set("wmRepeatOnWholePage", "On");
  SaveUser(u"A", u"First", -30);
  SaveUser(u"B", u"Second");
  SaveUser(u"C", u"Third");
  // Places count from zero in the order of saving, and the names come out in that order behind the
  // predefined ones.
  EXPECT_EQ(Order(u"A"), 0u);
  EXPECT_EQ(Order(u"B"), 1u);
  EXPECT_EQ(Order(u"C"), 2u);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Confidential", u"Draft", u"Date Stamp", u"A", u"B", u"C"}));
  EXPECT_EQ(List()->GetCount(), 6u);

  std::u16string text;
  // The registry type follows the feature: texts and options are strings, numbers are DWORDs, and
  // the font is one binary block.
  ASSERT_TRUE(Stored(u"A").ReadString(u"wmText", text));
  EXPECT_EQ(text, u"First");
  ASSERT_TRUE(Stored(u"A").ReadString(u"wmPosition", text));
  EXPECT_EQ(text, u"LeftBottom");
  DWORD number = 0;
  ASSERT_TRUE(Stored(u"A").ReadDword(u"wmAngle", number));
  EXPECT_EQ(number, 0xFFFFFFE2u);  // -30 as its two's complement
  DWORD size = 0;
  // A null buffer asks for the stored size only.
  ASSERT_TRUE(Stored(u"A").ReadBinary(u"wmLogfont", nullptr, size));
  EXPECT_EQ(size, sizeof(LOGFONTW));
  std::u16string name;
  // The name is not stored as a value; the sub-key's own name carries it.
  EXPECT_FALSE(Stored(u"A").ReadString(u"wmName", name));

  // Saving a stored name overwrites it in its place; removing one moves the
  // later ones down.
  SaveUser(u"B", u"Second again");
  EXPECT_EQ(Order(u"B"), 1u);
  ASSERT_TRUE(Stored(u"B").ReadString(u"wmText", text));
  EXPECT_EQ(text, u"Second again");
  // Deleting A at place 0 moves B from 1 to 0 and C from 2 to 1, so the places stay without gaps.
  EXPECT_EQ(List()->DeleteWatermark(&facade_, u"A"), S_OK);
  EXPECT_FALSE(Stored(u"A").KeyExists());
  EXPECT_EQ(Order(u"B"), 0u);
  EXPECT_EQ(Order(u"C"), 1u);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Confidential", u"Draft", u"Date Stamp", u"B", u"C"}));
  EXPECT_EQ(Wide("wmName"), u"");  // the delete loaded the empty watermark
  EXPECT_EQ(List()->DeleteWatermark(&facade_, u"Draft"), E_FAIL);
  EXPECT_EQ(List()->DeleteWatermark(&facade_, u""), E_FAIL);
}

TEST_F(WatermarkListTest, SaveRefusesWhatTheStoreCannotTakeBeforeWritingAnything) {
  for (const char16_t* name : {u"W1", u"W2", u"W3", u"W4"}) SaveUser(name, name);
  // A character takes four hexadecimal digits in the key name, and a registry key name holds at
  // most 255 characters: 63 * 4 = 252 fits, 64 * 4 = 256 does not.
  const std::u16string longest(63, u'n');
  const std::u16string tooLong(64, u'n');
  struct Case {
    std::u16string name;
    const char* why;
  };
  const Case refused[] = {{u"W5", "the store is full"},
                          {u"Confidential", "a predefined name"},
                          {u"", "the empty name"},
                          {tooLong, "no key name for it"}};
  for (const Case& c : refused) {
    EXPECT_EQ(List()->SaveWatermark(&facade_, c.name), E_FAIL) << c.why;
    // The empty name has no sub-key of its own to look for. The read after the loop covers it
    // instead: no text may have been written into the store's key itself.
    if (!c.name.empty()) {
      EXPECT_FALSE(Stored(c.name).KeyExists()) << c.why;
    }
  }
  std::u16string text;
  EXPECT_FALSE(CCurrentUserRegAccess(kStoreKey).ReadString(u"wmText", text));
  EXPECT_EQ(List()->GetCount(), 3u + 4u);
  // A stored name still saves when the store is full; a 63-character one
  // fits once a place is free.
  EXPECT_EQ(List()->SaveWatermark(&facade_, u"W2"), S_OK);
  ASSERT_EQ(List()->DeleteWatermark(&facade_, u"W1"), S_OK);
  EXPECT_EQ(List()->SaveWatermark(&facade_, longest), S_OK);
  // Removing W1 moved W2, W3 and W4 to places 0, 1 and 2, so the free place is 3.
  EXPECT_EQ(Order(longest), 3u);
}

TEST_F(WatermarkListTest, LoadingAUserWatermarkRestoresItAndChangesShowAsModified) {
  // Circle differs from the default Off, so the later checks can tell a restored value from a
  // reset one.
  Set("wmBorder", "Circle");
  SaveUser(u"Mine", u"Hello", -45);
  ASSERT_EQ(List()->LoadWatermark(&facade_, u""), S_OK);
  EXPECT_EQ(Current("wmBorder"), "Off");
  EXPECT_FALSE(List()->IsModified(&facade_));  // the empty name

  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Mine"), S_OK);
  EXPECT_EQ(Wide("wmName"), u"Mine");
  EXPECT_EQ(Wide("wmText"), u"Hello");
  EXPECT_EQ(Int("wmAngle"), -45);
  EXPECT_EQ(Current("wmBorder"), "Circle");
  EXPECT_TRUE(List()->IsUserDefined(u"Mine"));
  EXPECT_FALSE(List()->IsModified(&facade_));
  Set("wmAngle", "20");
  EXPECT_TRUE(List()->IsModified(&facade_));
  // The changes stored under the current name, or the stored values back.
  EXPECT_EQ(List()->SyncCurrentWatermark(&facade_, true), S_OK);
  // With true the stored values come back, so the angle goes from 20 to -45 again.
  EXPECT_EQ(Int("wmAngle"), -45);
  Set("wmAngle", "20");
  // With false the current settings are saved under the current name: the store now holds 20, so
  // nothing differs any more.
  EXPECT_EQ(List()->SyncCurrentWatermark(&facade_, false), S_OK);
  EXPECT_FALSE(List()->IsModified(&facade_));

  // A stored value that is missing counts as a difference, and its setting
  // keeps the default when loaded.
  ASSERT_TRUE(Stored(u"Mine").DeleteValue(u"wmBorder"));
  EXPECT_TRUE(List()->IsModified(&facade_));
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Mine"), S_OK);
  // Circle was current until this load. A setting without a stored value must be reset, not left
  // as the previous watermark had it.
  EXPECT_EQ(Current("wmBorder"), "Off");

  // A predefined watermark never shows as modified.
  ASSERT_EQ(List()->LoadWatermark(&facade_, u"Draft"), S_OK);
  Set("wmAngle", "5");
  EXPECT_FALSE(List()->IsModified(&facade_));
  // The current name is Draft, and a predefined watermark cannot be overwritten, so there is
  // nowhere to store the change.
  EXPECT_EQ(List()->SyncCurrentWatermark(&facade_, false), E_FAIL);
}

TEST_F(WatermarkListTest, ABitmapLoadedOverAnotherKindGoesBehindInsteadOfSeeThrough) {
  // Loads go straight to the user store here, so the rule under test is the store's own.
  CWaterMarkUserDef& store = *List()->GetUserDef();
  Set("wmType", "Bitmap");
  SaveUser(u"Logo", u"Logo");
  Set("wmType", "Text");
  SaveUser(u"Words", u"Words");
  // The option changes only for Text followed by Logo, where a bitmap comes in over another type.
  // Bitmap over bitmap and text over bitmap leave Transparency as it was set.
  const struct {
    const char* current;
    const char16_t* loaded;
    const char* options;
  } cases[] = {{"Text", u"Logo", "Background"}, {"Bitmap", u"Logo", "Transparency"}, {"Bitmap", u"Words", "Transparency"}};
  for (const auto& c : cases) {
    // A load replaces the type and the first case ends on Background, so both settings are put
    // back in every round.
    Set("wmType", c.current);
    Set("WatermarkOptions", "Transparency");
    ASSERT_EQ(store.LoadWatermark(&facade_, c.loaded), S_OK);
    EXPECT_EQ(Current("WatermarkOptions"), c.options) << c.current << " then " << Qvpf::WideToUtf8(c.loaded);
  }
}

TEST_F(WatermarkListTest, DamagedSubKeysAreLeftOutAndLeftStored) {
  SaveUser(u"Good", u"Good");
  SaveUser(u"Next", u"Next");
  // Hand-made sub-keys: a place outside the list, a place taken already, a
  // place of another type, and names that are no hexadecimal form.
  ASSERT_TRUE(Stored(u"Far").WriteDword(u"Order", 40));
  // Next was saved second and holds place 1, so it keeps the place and Twice is left out. The 40
  // of Far lies beyond the sample's four places, 0 to 3.
  ASSERT_TRUE(Stored(u"Twice").WriteDword(u"Order", 1));
  // This place is the string 2 and not a DWORD, so it does not reserve place 2; New gets that
  // place below.
  ASSERT_TRUE(Stored(u"Text").WriteString(u"Order", u"2"));
  // The form uses four hexadecimal digits for a character: zz41 has letters outside it, 004 is a
  // digit short, and 0000 would be the character that ends a string.
  const std::u16string odd[] = {u"zz41", u"004", u"0000"};
  for (const std::u16string& hex : odd)
    ASSERT_TRUE(CCurrentUserRegAccess(std::u16string(kStoreKey) + u"\\" + hex).WriteDword(u"Order", 3));

  const std::vector<std::u16string> names = Names();
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Confidential", u"Draft", u"Date Stamp", u"Good", u"Next"}));
  for (const char16_t* name : {u"Far", u"Twice", u"Text"}) EXPECT_TRUE(Stored(name).KeyExists());
  EXPECT_FALSE(List()->IsUserDefined(u"Far"));
  EXPECT_EQ(List()->LoadWatermark(&facade_, u"Far"), E_FAIL);

  // They take none of the sample's four places, which the listed
  // watermarks fill: a new watermark takes a place that no other sub-key
  // claims, and is listed.
  CWaterMarkUserDef& store = *List()->GetUserDef();
  // Good and Next alone count, though eight sub-keys exist by now.
  EXPECT_EQ(store.GetCount(), 2u);
  EXPECT_EQ(List()->GetCount(), 3u + 2u);
  ASSERT_EQ(store.Save(&facade_, u"New"), S_OK);
  EXPECT_EQ(Order(u"New"), 2u);
  // Last fits although the three odd sub-keys hold place 3: a name that does not decode claims
  // nothing.
  ASSERT_EQ(store.Save(&facade_, u"Last"), S_OK);
  std::vector<std::u16string> users;
  ASSERT_EQ(store.Enumerate(users), S_OK);
  EXPECT_EQ(users, (std::vector<std::u16string>{u"Good", u"Next", u"New", u"Last"}));
  EXPECT_EQ(store.Save(&facade_, u"Fifth"), E_FAIL);
}

TEST_F(WatermarkListTest, ARemovalWhoseDeleteFailsRenumbersNothing) {
  SaveUser(u"A", u"A");
  SaveUser(u"B", u"B");
  SaveUser(u"C", u"C");
  // A key with a sub-key of its own cannot be deleted.
  ASSERT_TRUE(CCurrentUserRegAccess(std::u16string(kStoreKey) + u"\\" + Qvpf::WideToHex4(u"A") + u"\\Extra")
                  .WriteDword(u"x", 1));
  // The key must be deleted before any place changes. Renumbering first would move B to 0 while A,
  // still stored, claims 0 as well, and two watermarks would share a place.
  EXPECT_EQ(List()->DeleteWatermark(&facade_, u"A"), E_FAIL);
  EXPECT_EQ(Order(u"A"), 0u);
  EXPECT_EQ(Order(u"B"), 1u);
  EXPECT_EQ(Order(u"C"), 2u);
  EXPECT_EQ(Names().size(), 6u);
}

// Small descriptions of their own: a model's watermarks by its "*RegSubKey:"
// and its list, and a "Watermark" feature without options.
class WatermarkModelTest : public mgrtest::ManagerTest {
 protected:
  // The manager is given a plain pointer to the description and the facade one to the manager.
  // Members are destroyed in reverse order, so declaring them this way round keeps each pointer
  // valid until its user is gone. A filled Model must stay where it is.
  struct Model {
    std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description;
    Qvpf::CDeviceModelMgr manager;
    Qvpf::CDataMgr facade;
  };
  void Make(Model& model, const std::string& subKey, const std::string& predefined, const std::string& places) {
    std::string text = "*RegSubKey: \"" + subKey + "\"\n";
    text += "*Feature: WaterMarkDefaultList\n{\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n";
    text += "  *Option: P1\n  {\n    *Name: \"" + predefined + "\"\n    *Text: \"T\"\n  }\n}\n";
    // The options of this feature come in as text, since they decide the room for user watermarks;
    // an empty string leaves none.
    text += "*Feature: Watermark\n{\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n" + places + "}\n";
    text += "*Feature: wmName\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(64)\n  *InputType: String\n"
            "  *DefaultOption: \"\"\n}\n";
    text += "*Feature: wmText\n{\n  *OEMDataType: TEMPORARY\n  *DataType: STR(65)\n  *InputType: String\n"
            "  *DefaultOption: \"\"\n}\n";
    model.description = Describe(text);
    // The description is handed over before Initialize, and the facade is joined to the manager
    // only once that has succeeded.
    HandOver(model.manager, model.description.get());
    ASSERT_EQ(model.manager.Initialize(true), S_OK);
    model.facade.SetDeviceModelMgr(&model.manager);
    model.facade.SetCstHandler(&handler_);
  }
  // One handler serves all models of a test. The models are locals of the test body, so they are
  // gone before this member is destroyed.
  prntest::FakeCstHandler handler_;
};

TEST_F(WatermarkModelTest, EachModelHasItsOwnListAndStore) {
  Model first, second, again;
  Make(first, "QV\\First", "Alpha", "  *Option: None\n  *Option: U1\n");
  Make(second, "QV\\Second", "Beta", "  *Option: None\n  *Option: U1\n");
  Make(again, "QV\\First", "Alpha", "  *Option: None\n  *Option: U1\n");
  CWaterMarkList* one = CWaterMarkList::GetInstance(&first.facade);
  CWaterMarkList* two = CWaterMarkList::GetInstance(&second.facade);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  // The third model has a manager and a facade of its own but the same description text as the
  // first, so a list is not made per facade.
  EXPECT_EQ(CWaterMarkList::GetInstance(&again.facade), one);
  EXPECT_TRUE(one->IsPredefined(u"Alpha"));
  EXPECT_FALSE(two->IsPredefined(u"Alpha"));
  EXPECT_TRUE(two->IsPredefined(u"Beta"));

  ASSERT_EQ(first.facade.SetOptionWide("wmText", u"Mine"), S_OK);
  ASSERT_EQ(one->SaveWatermark(&first.facade, u"Mine"), S_OK);
  EXPECT_TRUE(CCurrentUserRegAccess(u"Software\\QV\\First\\WaterMark\\" + Qvpf::WideToHex4(u"Mine")).KeyExists());
  EXPECT_TRUE(one->IsUserDefined(u"Mine"));
  EXPECT_FALSE(two->IsUserDefined(u"Mine"));
  // Beta alone: the watermark saved for the first model must not appear here.
  EXPECT_EQ(two->GetCount(), 1u);
  EXPECT_EQ(CWaterMarkList::GetInstance(nullptr), nullptr);
}

TEST_F(WatermarkModelTest, AWatermarkFeatureWithoutOptionsLeavesNoRoom) {
  Model model;
  Make(model, "QV\\Empty", "Gamma", "");
  CWaterMarkList* list = CWaterMarkList::GetInstance(&model.facade);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetUserCapacity(&model.facade), 0u);
  EXPECT_EQ(list->GetCapacity(&model.facade), 1u);
  EXPECT_EQ(list->SaveWatermark(&model.facade, u"Mine"), E_FAIL);
  // The refusal comes before any write, so not even the store's own key is created.
  EXPECT_FALSE(CCurrentUserRegAccess(u"Software\\QV\\Empty\\WaterMark").KeyExists());
}

}  // namespace
