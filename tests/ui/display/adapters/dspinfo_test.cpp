// The feature adapters over a small description through the real data
// manager, with a constraint handler that answers from tables: the choice
// of class, the limits, the states from the constraint kinds, the visible
// positions, the next selectable option, reads, writes and changes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "framework/util/strutil.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"
#include "ui/display/adapters/createdspinfo.h"
#include "ui/display/adapters/dspinfo_select.h"
#include "ui/display/adapters/dspinfo_selecttext.h"
#include "ui/display/adapters/dspinfo_text.h"
#include "ui/display/adapters/dspinfo_value.h"

namespace {

using Qvpf::CDspInfo;
using Qvpf::CDspInfo_Select;

const char kDescription[] = R"(*CustomizedDriver: True
*Feature: Tray
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A
  *Option: A
  {
    *Name: "Tray A"
  }
  *Option: B
  {
    *Name: "Tray B"
  }
  *Option: C
  {
    *Name: "Tray C"
  }
  *Option: D
  {
    *Name: "Tray D"
  }
}
*Feature: Locked
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *CustomizeFlag: NotChange
  *CustomizedDefault: Keep
  *DefaultOption: Keep
  *Option: Keep
  *Option: Other
}
*Feature: FormName
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *MaxLength: 8
  *MinLength: 2
  *MaxValue: 5
  *DefaultOption: Letter
  *Option: Letter
  {
    *Name: "Letter"
  }
  *Option: Legal
  {
    *Name: "Legal"
  }
}
*Feature: Steps
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *MaxValue: 5
  *DefaultOption: One
  *Option: One
}
*Feature: Tone
{
  *OEMDataType: TEMPORARY
  *InputType: Integer
  *MinValue: -100
  *MaxValue: 999
  *MaxLength: 2
  *DefaultOption: 0
}
*Feature: Owner
{
  *OEMDataType: TEMPORARY
  *InputType: String
  *MaxLength: 24
  *MinLength: 1
  *DefaultOption: ""
}
*Feature: Note
{
  *OEMDataType: TEMPORARY
  *DataType: STR(25)
  *InputType: String
  *MaxLength: 24
  *DefaultOption: ""
}
*Feature: WarningDisplaying
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Show
  *Option: Show
  *Option: NotShow
}
)";

// Constrained options by feature, on top of the kinds by feature.
class TableCstHandler : public prntest::FakeCstHandler {
 public:
  std::map<std::string, std::vector<std::pair<std::string, int32_t>>> options;

  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& info) override {
    calls.push_back("CollectConstrainedOptions:" + feature);
    for (const auto& [option, kind] : options[feature]) info.AddOption(option, kind, "");
    return true;
  }
};

// The facade, with the text and number features held here: the adapters'
// reads and writes of them are what is tested, not the manager's stores.
class TestDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<std::string, std::u16string> texts;
  std::map<std::string, int32_t> numbers;

  HRESULT GetOptionWide(const std::string& feature, std::u16string& option) override {
    auto it = texts.find(feature);
    if (it == texts.end()) return CDataMgr::GetOptionWide(feature, option);
    option = it->second;
    return S_OK;
  }
  HRESULT SetOptionWide(const std::string& feature, const std::u16string& option) override {
    if (texts.count(feature) == 0) return CDataMgr::SetOptionWide(feature, option);
    texts[feature] = option;
    return S_OK;
  }
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    auto it = numbers.find(feature);
    if (it == numbers.end()) return CDataMgr::GetOptionInt(feature, value);
    value = it->second;
    return S_OK;
  }
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override {
    numbers[feature] = value;
    return S_OK;
  }
};

// A manager whose "Tray" list is the test's own while `listed` is set, and
// asks to be rebuilt ("NeedOptionUpdate" 1), as the paper lists do.
class ListingManager : public Qvpf::CDeviceModelMgr {
 public:
  bool listed = false;
  std::vector<const char*> options;
  std::map<std::string, std::u16string> names;

  HRESULT GetOptionArray(const char* feature, const char*** list, DWORD* count, DWORD filter) override {
    if (!listed || std::string(feature) != "Tray") return CDeviceModelMgr::GetOptionArray(feature, list, count, filter);
    *list = options.data();
    *count = static_cast<DWORD>(options.size());
    return S_OK;
  }
  HRESULT GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) override {
    if (!listed || std::string(feature) != "Tray") return CDeviceModelMgr::GetOptionDisplayName(feature, option, name);
    const auto it = names.find(option);
    if (it == names.end()) return E_FAIL;
    *name = it->second.c_str();
    return S_OK;
  }
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override {
    static const BYTE kRebuild = 1;
    if (!listed || std::string(feature) != "Tray" || std::string(attribute) != "NeedOptionUpdate")
      return CDeviceModelMgr::GetFeatureAttribute(feature, attribute, type, data, size);
    *data = &kRebuild;
    *size = 1;
    return S_OK;
  }
};

class DspInfoTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    Load(kDescription);
  }
  void Load(const std::string& text) {
    facade_.SetDeviceModelMgr(nullptr);
    manager_ = std::make_unique<ListingManager>();
    description_ = Describe(text);
    HandOver(*manager_, description_.get());
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    facade_.SetDeviceModelMgr(manager_.get());
    facade_.SetCstHandler(&handler_);
  }

  // The adapter CreateDspInfo makes for the feature, bound to it.
  std::unique_ptr<CDspInfo> Bound(const std::string& feature, Qvpf::ICstHandler* source = nullptr) {
    std::unique_ptr<CDspInfo> adapter = Qvpf::CreateDspInfo(&facade_, feature, source);
    adapter->Refresh(feature);
    return adapter;
  }
  std::vector<int32_t> States(CDspInfo& adapter) {
    std::vector<int32_t> states;
    for (unsigned i = 0; i < adapter.GetOptionCount(); ++i) states.push_back(adapter.GetOptionState(i));
    return states;
  }

  TableCstHandler handler_;
  TestDataMgr facade_;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<ListingManager> manager_;
};

TEST_F(DspInfoTest, ClassFollowsWhatTheFeatureOffers) {
  struct Case {
    const char* feature;
    bool select, selectText, text, value;
  };
  for (const Case& c : {Case{"Tray", true, false, false, false}, Case{"FormName", true, true, false, false},
                        Case{"Steps", true, false, false, false}, Case{"Tone", false, false, false, true},
                        Case{"Owner", false, false, true, false}, Case{"NoSuchFeature", false, false, false, false}}) {
    std::unique_ptr<CDspInfo> adapter = Qvpf::CreateDspInfo(&facade_, c.feature, nullptr);
    EXPECT_EQ(dynamic_cast<CDspInfo_Select*>(adapter.get()) != nullptr, c.select) << c.feature;
    EXPECT_EQ(dynamic_cast<Qvpf::CDspInfo_SelectText*>(adapter.get()) != nullptr, c.selectText) << c.feature;
    EXPECT_EQ(dynamic_cast<Qvpf::CDspInfo_Text*>(adapter.get()) != nullptr, c.text) << c.feature;
    EXPECT_EQ(dynamic_cast<Qvpf::CDspInfo_Value*>(adapter.get()) != nullptr, c.value) << c.feature;
    // Not bound until the control's first refresh.
    EXPECT_EQ(adapter->GetFeatureName(), "");
  }
}

TEST_F(DspInfoTest, LimitsOfTextAndValueAdapters) {
  auto tone = Bound("Tone");
  EXPECT_EQ(tone->GetMinValue(), -100);
  EXPECT_EQ(tone->GetMaxValue(), 999);
  EXPECT_EQ(tone->GetMaxLength(), 4);  // "-100" is longer than "999"
  EXPECT_EQ(tone->GetMinLength(), 1);
  auto owner = Bound("Owner");
  EXPECT_EQ(owner->GetMaxLength(), 24);
  EXPECT_EQ(owner->GetMinLength(), 1);
  auto form = Bound("FormName");
  EXPECT_EQ(form->GetMaxLength(), 8);
  EXPECT_EQ(form->GetMinLength(), 2);
  EXPECT_EQ(form->GetOptionCount(), 2u);
}

// The option states by the table of kinds: CHANGE and SELECTIONCHANGE
// depend on "WarningDisplaying"; HIDE keeps the locked customized default.
TEST_F(DspInfoTest, OptionStatesFromTheConstraintKinds) {
  struct Case {
    int32_t kind;
    int32_t withWarnings;
    int32_t withoutWarnings;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 3, 1}, Case{4, 3, 3}, Case{5, 4, 4}, Case{6, 0, 0},
                        Case{8, 6, 6}, Case{9, 7, 7}}) {
    for (const bool warnings : {true, false}) {
      std::string text = kDescription;
      if (!warnings) text.replace(text.find("*DefaultOption: Show"), 20, "*DefaultOption: NotShow");
      Load(text);
      handler_.options["Tray"] = {{"B", c.kind}};
      auto tray = Bound("Tray");
      EXPECT_EQ(States(*tray), (std::vector<int32_t>{0, warnings ? c.withWarnings : c.withoutWarnings, 0, 0}))
          << "kind " << c.kind << (warnings ? " with" : " without") << " warnings";
    }
  }
  // Kinds 0 and 7 leave the state; an option no longer constrained is 0.
  handler_.options["Tray"] = {{"B", 5}};
  auto tray = Bound("Tray");
  handler_.options["Tray"] = {{"B", 7}, {"C", 0}};
  EXPECT_FALSE(tray->UpdateOptionStates());
  EXPECT_EQ(States(*tray), (std::vector<int32_t>{0, 4, 0, 0}));
  handler_.options["Tray"] = {};
  EXPECT_TRUE(tray->UpdateOptionStates());
  EXPECT_EQ(States(*tray), (std::vector<int32_t>{0, 0, 0, 0}));

  handler_.options["Locked"] = {{"Keep", 9}, {"Other", 9}};
  auto locked = Bound("Locked");
  EXPECT_EQ(States(*locked), (std::vector<int32_t>{0, 7}));
}

TEST_F(DspInfoTest, FeatureStateAndTheConstraintSource) {
  handler_.kinds["Tray"] = 8;
  auto tray = Bound("Tray");
  EXPECT_EQ(tray->GetState(), 6);
  handler_.kinds["Tray"] = 2;  // a change kind leaves the feature's state
  EXPECT_FALSE(tray->UpdateState());
  EXPECT_EQ(tray->GetState(), 6);
  handler_.kinds["Tray"] = 7;
  EXPECT_TRUE(tray->UpdateState());
  EXPECT_EQ(tray->GetState(), 5);

  // An override answers instead of the facade's handler.
  TableCstHandler other;
  other.kinds["Tray"] = 9;
  auto overridden = Bound("Tray", &other);
  EXPECT_EQ(overridden->GetConstraintSource(), &other);
  EXPECT_EQ(overridden->GetState(), 7);
  EXPECT_EQ(tray->GetConstraintSource(), &handler_);
}

TEST_F(DspInfoTest, RefreshOfTheSameFeature) {
  auto tray = Bound("Tray");
  // Nothing changed: no change reported, whether the list was compared
  // again or not.
  EXPECT_FALSE(tray->Refresh("Tray"));
  handler_.options["Tray"] = {{"C", 5}};
  EXPECT_TRUE(tray->Refresh("Tray"));
  EXPECT_FALSE(tray->Refresh("Tray"));
  // Rebinding resets the state and rebuilds the list.
  EXPECT_TRUE(tray->Refresh("Locked"));
  EXPECT_EQ(tray->GetOptionCount(), 2u);
  EXPECT_EQ(tray->GetOptionName(0), "Keep");
}

// A list the manager rebuilds is compared with the manager's as it reads
// at each refresh: a changed display name, keyword, count or a null entry
// is seen, an equal list is no change.
TEST_F(DspInfoTest, RefreshFollowsAListTheManagerRebuilds) {
  manager_->listed = true;
  manager_->options = {"A", "B"};
  manager_->names = {{"A", u"Tray A"}, {"B", u"Tray B"}};
  auto tray = Bound("Tray");
  ASSERT_EQ(tray->GetOptionCount(), 2u);
  EXPECT_FALSE(tray->Refresh("Tray"));
  struct Case {
    std::vector<const char*> options;
    const char* name;  // B's display name
    std::vector<std::string> keywords;
    const char16_t* last;
  };
  for (const Case& c : {Case{{"A", "B"}, "Tray Two", {"A", "B"}, u"Tray Two"},
                        Case{{"A", "C"}, "Tray Two", {"A", "C"}, u""},
                        Case{{"A", nullptr, "C", "B"}, "Tray Two", {"A", "C", "B"}, u"Tray Two"},
                        Case{{"A"}, "Tray Two", {"A"}, u"Tray A"}}) {
    manager_->options = c.options;
    manager_->names["B"] = Qvpf::Utf8ToWide(c.name);
    EXPECT_TRUE(tray->Refresh("Tray")) << c.keywords.size();
    std::vector<std::string> keywords;
    for (unsigned i = 0; i < tray->GetOptionCount(); ++i) keywords.push_back(tray->GetOptionName(i));
    EXPECT_EQ(keywords, c.keywords);
    EXPECT_EQ(tray->GetOptionDisplayName(tray->GetOptionCount() - 1), std::u16string(c.last));
    EXPECT_FALSE(tray->Refresh("Tray")) << c.keywords.size();
  }
}

// The plug-in's own data manager forwards to the manager, whose arrays the
// adapters read in place: the same class and the same list as through a
// data manager that answers for itself, a null entry skipped and a missing
// display name empty.
TEST_F(DspInfoTest, ForwardingDataManagerGivesTheSameLists) {
  manager_->listed = true;
  manager_->options = {"A", nullptr, "C", "B"};
  manager_->names = {{"A", u"Tray A"}, {"B", u"Tray B"}};
  Qvpf::CDataMgr plain;
  plain.SetDeviceModelMgr(manager_.get());
  plain.SetCstHandler(&handler_);
  EXPECT_EQ(Qvpf::ForwardedModelMgr(&plain), manager_.get());
  EXPECT_EQ(Qvpf::ForwardedModelMgr(&facade_), nullptr);
  const auto listOf = [](CDspInfo& adapter) {
    std::vector<std::pair<std::string, std::u16string>> list;
    for (unsigned i = 0; i < adapter.GetOptionCount(); ++i)
      list.emplace_back(adapter.GetOptionName(i), adapter.GetOptionDisplayName(i));
    return list;
  };
  for (const char* feature : {"Tray", "FormName", "Steps", "Tone", "NoSuchFeature"}) {
    std::unique_ptr<CDspInfo> forwarded = Qvpf::CreateDspInfo(&plain, feature, nullptr);
    std::unique_ptr<CDspInfo> own = Qvpf::CreateDspInfo(&facade_, feature, nullptr);
    EXPECT_EQ(typeid(*forwarded), typeid(*own)) << feature;
    forwarded->Refresh(feature);
    own->Refresh(feature);
    EXPECT_EQ(listOf(*forwarded), listOf(*own)) << feature;
  }
  std::unique_ptr<CDspInfo> tray = Qvpf::CreateDspInfo(&plain, "Tray", nullptr);
  tray->Refresh("Tray");
  EXPECT_EQ(listOf(*tray), (std::vector<std::pair<std::string, std::u16string>>{
                               {"A", u"Tray A"}, {"C", u""}, {"B", u"Tray B"}}));
  // Every entry null: the feature offers no option.
  manager_->options = {nullptr};
  EXPECT_EQ(dynamic_cast<CDspInfo_Select*>(Qvpf::CreateDspInfo(&plain, "Tray", nullptr).get()), nullptr);
}

// Option 1 hidden: the list shows options 0, 2 and 3.
TEST_F(DspInfoTest, VisiblePositionsSkipHiddenOptions) {
  handler_.options["Tray"] = {{"B", 9}};
  auto tray = Bound("Tray");
  EXPECT_EQ(tray->CountVisibleOptions(4), 3u);
  EXPECT_EQ(tray->CountVisibleOptions(2), 1u);
  EXPECT_EQ(tray->CountVisibleOptions(100), 3u);
  EXPECT_EQ(tray->GetOptionIndexOfVisible(1), 2u);
  EXPECT_EQ(tray->GetOptionIndexOfVisible(2), 3u);
  EXPECT_EQ(tray->GetOptionIndexOfVisible(3), 0u);  // past the visible options
  EXPECT_EQ(tray->FindOption(u"Tray C"), 2u);
  EXPECT_EQ(tray->FindOption(u"tray c"), 0u);
  // Choosing the second line changes to option 2, under the constraints.
  Qvpf::CCstMessageCreator* creator = nullptr;
  EXPECT_TRUE(tray->ChangeSelection(creator, 1));
  EXPECT_EQ(tray->GetCurrentIndex(), 2u);
  ASSERT_EQ(handler_.actionLog.size(), 1u);
  EXPECT_EQ(handler_.actionLog[0].option, "C");
  EXPECT_EQ(mgrtest::ManagerTest::Option(*manager_, "Tray"), "C");
  EXPECT_FALSE(tray->ChangeSelection(creator, 1));  // already there
  // A refused change keeps the new index until the next read.
  handler_.actionApplies = false;
  EXPECT_FALSE(tray->ChangeSelection(creator, 2));
  EXPECT_EQ(tray->GetCurrentIndex(), 3u);
  EXPECT_TRUE(tray->ReadValue());
  EXPECT_EQ(tray->GetCurrentIndex(), 2u);
  // Past the list the getters answer empty.
  EXPECT_EQ(tray->GetOptionName(4), "");
  EXPECT_EQ(tray->GetOptionDisplayName(99), u"");
}

TEST_F(DspInfoTest, NextSelectableOptionWraps) {
  auto tray = Bound("Tray");
  tray->SetCurrentIndex(3);
  handler_.options["Tray"] = {{"A", 5}, {"B", 1}, {"C", 9}};
  tray->UpdateOptionStates();
  EXPECT_EQ(tray->GetNextSelectableOption(), 1u);
  handler_.options["Tray"] = {{"A", 5}, {"B", 8}, {"C", 3}};
  tray->UpdateOptionStates();
  EXPECT_EQ(tray->GetNextSelectableOption(), 3u);  // none other: the current one
  // A current index past the list (no option) still ends.
  tray->SetCurrentIndex(4);
  EXPECT_EQ(tray->GetNextSelectableOption(), 3u);
  tray->SetCurrentIndex(7);
  handler_.options["Tray"] = {{"A", 5}, {"B", 5}, {"C", 5}, {"D", 5}};
  tray->UpdateOptionStates();
  EXPECT_EQ(tray->GetNextSelectableOption(), 7u);
}

TEST_F(DspInfoTest, ReadsAndWrites) {
  auto tray = Bound("Tray");
  ASSERT_EQ(manager_->SetOptionString("Tray", "D"), S_OK);
  EXPECT_TRUE(tray->ReadValue());
  EXPECT_EQ(tray->GetCurrentIndex(), 3u);
  EXPECT_FALSE(tray->ReadValue());
  tray->SetCurrentIndex(1);
  EXPECT_TRUE(tray->WriteValue());
  EXPECT_EQ(mgrtest::ManagerTest::Option(*manager_, "Tray"), "B");
  EXPECT_FALSE(tray->WriteValue());

  // An option outside the list gives index 0.
  CDspInfo_Select custom(&facade_, nullptr);
  custom.Refresh("Tray");
  custom.ClearOptions();
  custom.AddOption("B", u"Second", 0);
  custom.AddOption("C", u"Third", 0);
  EXPECT_EQ(custom.GetOptionName(1), "C");  // appended in order
  custom.SetCurrentIndex(1);
  ASSERT_EQ(manager_->SetOptionString("Tray", "A"), S_OK);
  EXPECT_TRUE(custom.ReadValue());
  EXPECT_EQ(custom.GetCurrentIndex(), 0u);

  facade_.numbers["Tone"] = 0;
  facade_.texts["Owner"] = u"";
  facade_.texts["FormName"] = u"Letter";
  auto tone = Bound("Tone");
  EXPECT_TRUE(tone->ChangeValue(nullptr, -5));
  EXPECT_EQ(handler_.actionLog.back().option, "-5");
  EXPECT_EQ(tone->GetValue(), -5);
  EXPECT_FALSE(tone->ChangeValue(nullptr, -5));
  tone->SetValue(42);
  EXPECT_TRUE(tone->WriteValue());
  EXPECT_FALSE(tone->ReadValue());
  EXPECT_EQ(facade_.numbers["Tone"], 42);

  auto owner = Bound("Owner");
  owner->SetText(u"me");
  EXPECT_TRUE(owner->WriteValue());
  EXPECT_FALSE(owner->WriteValue());
  EXPECT_FALSE(owner->ReadValue());
  EXPECT_EQ(owner->GetText(), u"me");

  // A text the manager holds can be emptied, and the adapter says it was
  // written; a text the manager refuses is not reported as written.
  auto note = Bound("Note");
  note->SetText(u"abc");
  EXPECT_TRUE(note->WriteValue());
  note->SetText(u"");
  EXPECT_TRUE(note->WriteValue());
  EXPECT_EQ(mgrtest::ManagerTest::Option(*manager_, "Note"), "");
  EXPECT_FALSE(note->ReadValue());
  Qvpf::CDspInfo_Text unbound(&facade_, nullptr);
  unbound.Refresh("NoSuchFeature");
  unbound.SetText(u"x");
  EXPECT_FALSE(unbound.WriteValue());

  // The text adapter with options: the index of the matching display name,
  // else the option count.
  auto form = Bound("FormName");
  facade_.texts["FormName"] = u"Legal";
  EXPECT_TRUE(form->ReadValue());
  EXPECT_EQ(form->GetCurrentIndex(), 1u);
  facade_.texts["FormName"] = u"Custom";
  EXPECT_TRUE(form->ReadValue());
  EXPECT_EQ(form->GetCurrentIndex(), 2u);
  EXPECT_EQ(form->GetOptionName(form->GetCurrentIndex()), "");
  EXPECT_EQ(form->GetText(), u"Custom");
}

}  // namespace
