// The separator locations: the list's parser and its codes, and the
// separators dialog over the installed sample, run from its template and
// driven by input actions: a list stored sorted with its repeats, a bad
// list refused with its message and the stored list shown again, the empty
// list while separators are on, Cancel, the covers' and separators' trays;
// the transparency separators dialog's open flag and tool tips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "ui/dialogs/separators/dlgtransparencyseparators.h"
#include "ui/dialogs/separators/separatorlocations.h"
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"

namespace {

struct ParseCase {
  const char* text;
  int32_t code;
  std::vector<int32_t> numbers;
};

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Numbers(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + std::to_string(i + 2);
  return text;
}

TEST(SeparatorLocations, ParseCodesAndNumbers) {
  const std::vector<ParseCase> cases = {
      {"", 0, {}},
      {"12,5,,300", 0, {12, 5, 300}},
      {",7,7,", 0, {7, 7}},
      {"2,9999", 0, {2, 9999}},
      {",,,", 1, {}},
      {"5;6", 2, {}},
      {"5, 6", 2, {}},
      {"-5", 2, {}},
      {"1,5", 3, {}},
      {"4,10000", 3, {4}},
      {"3,0", 3, {3}},
      // Far too long for 32 bits: out of range, not wrapped into range.
      {"4294967298", 3, {}},
      {"99999999999999999999999999999999,4", 3, {}},
  };
  for (const ParseCase& c : cases) {
    std::vector<int32_t> numbers;
    EXPECT_EQ(Qvpf::ParseSeparatorLocations(Wide(c.text), numbers), c.code) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
  std::vector<int32_t> numbers;
  EXPECT_EQ(Qvpf::ParseSeparatorLocations(Wide(Numbers(20)), numbers), 0);
  EXPECT_EQ(Qvpf::ParseSeparatorLocations(Wide(Numbers(21)), numbers), 4);
  // A bad number decides before the count.
  EXPECT_EQ(Qvpf::ParseSeparatorLocations(Wide(Numbers(21) + ",1"), numbers), 3);
}

class SeparatorsDialogTest : public jobtypetest::JobTypeDialogTest {
 protected:
  static constexpr int kListItem = 8601;
  static constexpr int kSwitchItem = 8602;

  std::vector<int32_t> Stored() {
    std::vector<int32_t> values;
    for (const std::string& feature : Qvpf::SeparatorLocationFeatures()) {
      int32_t value = -1;
      facade_.GetOptionInt(feature, value);
      values.push_back(value);
    }
    return values;
  }
  static std::vector<int32_t> Padded(std::vector<int32_t> values) {
    values.resize(Qvpf::kSeparatorLocationCount, 0);
    return values;
  }
  void Store(const std::vector<int32_t>& values) {
    const std::vector<int32_t> padded = Padded(values);
    for (size_t i = 0; i < padded.size(); ++i)
      ASSERT_EQ(facade_.SetOptionInt(Qvpf::SeparatorLocationFeatures()[i], padded[i]), S_OK);
  }
  INT_PTR RunSeparators(std::vector<std::string> actions, const std::function<void(HWND)>& look = nullptr) {
    return Run("DLG_D008_SeparatorsCovers", std::move(actions), look);
  }
};

TEST_F(SeparatorsDialogTest, ATypedListIsStoredSortedAndShownSoAgain) {
  std::string flag, typed;
  EXPECT_EQ(RunSeparators({"type:8601=12,5,,300", "click:8602", "click:1"},
                          [&](HWND modal) {
                            flag = Option("IsOpenSeparatorsCoversDialog");
                            typed = Text(modal, kListItem);
                          }),
            IDOK);
  EXPECT_EQ(flag, "True");
  // The typed text stays as typed while the dialog is open.
  EXPECT_EQ(typed, "12,5,,300");
  EXPECT_EQ(Stored(), Padded({5, 12, 300}));
  EXPECT_EQ(Option("IsOpenSeparatorsCoversDialog"), "False");
  EXPECT_TRUE(Captions().empty());

  std::string shown;
  RunSeparators({}, [&](HWND modal) { shown = Text(modal, kListItem); });
  EXPECT_EQ(shown, "5,12,300");
}

TEST_F(SeparatorsDialogTest, RepeatsAreKeptAndAnEmptyListClearsTheLocations) {
  EXPECT_EQ(RunSeparators({"type:8601=7,7", "click:1"}), IDOK);
  EXPECT_EQ(Stored(), Padded({7, 7}));
  Set("InsertSeparators", "Off");
  // The dialog shows "7,7" with the caret before it.
  EXPECT_EQ(RunSeparators({"type:8601=,", "key:Delete", "key:Delete", "key:Delete", "key:Back", "click:1"}), IDOK);
  EXPECT_EQ(Stored(), Padded({}));
}

TEST_F(SeparatorsDialogTest, ABadListIsRefusedAndTheStoredListComesBack) {
  struct Bad {
    std::vector<int32_t> stored;
    std::string typed;  // before the stored list the dialog shows
    int32_t textId;     // 68 and 70 share their caption: the text tells them
  };
  const std::vector<Bad> bad = {{{4, 8}, "1,", 4044},
                                {{4, 8}, ";", 4044},
                                {{4, 8}, "70000000000000000000,", 4044},
                                {{}, ",,,", 4044},
                                {{4, 8}, Numbers(19) + ",", 4046}};
  for (const Bad& b : bad) {
    Store(b.stored);
    std::vector<std::string> shown;
    // OK (Enter, the focus staying in the list) is refused; Escape (the
    // fixture's end) cancels.
    EXPECT_EQ(RunSeparators({"type:8601=" + b.typed, "key:Enter"},
                            [&](HWND modal) { shown.push_back(Text(modal, kListItem)); }),
              IDCANCEL)
        << b.typed;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back(), b.stored.empty() ? "" : "4,8") << b.typed;
    EXPECT_EQ(Stored(), Padded(b.stored)) << b.typed;
    const auto boxes = qvplat::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << b.typed;
    EXPECT_EQ(Qvpf::WideToUtf8(boxes[0].request.caption), "Separator Pages");
    std::u16string expected;
    facade_.LoadDescriptionString(static_cast<UINT>(b.textId), expected);
    EXPECT_EQ(boxes[0].request.text, expected) << b.typed;
    qvplat::test::ClearMessageBoxes();
  }
  // Leaving the list for OK refuses it the same way. The box ends the press
  // on OK (the second click answers the box), so the dialog stays open; the
  // next click on OK ends it with the stored list, which the refusal put
  // back.
  Store({4, 8});
  EXPECT_EQ(RunSeparators({"type:8601=1,", "click:1", "click:1", "click:1"}), IDOK);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Separator Pages"});
  EXPECT_EQ(Stored(), Padded({4, 8}));
}

TEST_F(SeparatorsDialogTest, SeparatorsOnNeedALocationAndCancelStoresNothing) {
  Store({3});
  Set("InsertSeparators", "On");
  EXPECT_EQ(RunSeparators({"type:8601=,", "key:Delete", "key:Back", "click:1"}), IDCANCEL);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Separator Pages"});
  EXPECT_EQ(Stored(), Padded({3}));
  // A list typed and then cancelled leaves the stored one.
  EXPECT_EQ(RunSeparators({"type:8601=9,10,", "click:2"}), IDCANCEL);
  EXPECT_EQ(Stored(), Padded({3}));
  EXPECT_TRUE(Captions().empty());
}

// The trays of the covers and separators are tray combos with the Auto
// row's details, whose rows are the sample's trays (each with its own tray
// reports); a chosen tray is stored on OK.
TEST_F(SeparatorsDialogTest, TheCoverAndSeparatorTraysListTheSamplesTrays) {
  struct Combo {
    const char* name;
    int item;
    const char* feature;
  };
  const Combo combos[] = {{"CMB_D008_FrontCoverTray", 8604, "FrontCoverTray"},
                          {"CMB_D008_BackCoverTray", 8605, "BackCoverTray"},
                          {"CMB_D008_SeparatorTray", 8606, "SeparatorTray"}};
  std::vector<std::string> seen;
  auto look = [&](HWND modal) {
    if (!seen.empty()) return;
    for (const Combo& c : combos) {
      auto* combo = ControlOf<Qvpf::CComboBox_InputBinAndPaperInfo>(modal, c.name);
      if (combo == nullptr) {
        seen.push_back(std::string(c.name) + " missing");
        continue;
      }
      const LRESULT rows = SendMessageW(GetDlgItem(modal, c.item), CB_GETCOUNT, 0, 0);
      seen.push_back(std::string(c.name) + (combo->ShowsAutoDetails() ? " auto " : " ") + std::to_string(rows) +
                     " rows" + (combo->FindTrayInfo("Tray2") != nullptr ? " tray2" : ""));
    }
  };
  EXPECT_EQ(RunSeparators({"select:8605=Tray 2", "select:8606=High Capacity Feeder", "click:1"}, look), IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"CMB_D008_FrontCoverTray auto 7 rows tray2",
                                            "CMB_D008_BackCoverTray auto 7 rows tray2",
                                            "CMB_D008_SeparatorTray auto 7 rows tray2"}));
  EXPECT_EQ(Option(combos[0].feature), "Auto");
  EXPECT_EQ(Option(combos[1].feature), "Tray2");
  EXPECT_EQ(Option(combos[2].feature), "HCF");
}

TEST_F(SeparatorsDialogTest, TheTransparencySeparatorsDialogHoldsItsFlag) {
  std::string flag;
  EXPECT_EQ(Run("DLG_D060_TransparencySeparators", {"click:1"},
                [&](HWND) { flag = Option("IsOpenTransparencySeparatorsDialog"); }),
            IDOK);
  EXPECT_EQ(flag, "True");
  EXPECT_EQ(Option("IsOpenTransparencySeparatorsDialog"), "False");
  EXPECT_EQ(Run("DLG_D009_TransparencySeparators", {"click:1"}), IDOK);
  // Tool tips follow the device setting except on "QDN" printers.
  Qvpf::CDlgTransparencySeparators dialog(&owner_, &facade_, "DLG_D009_TransparencySeparators", true);
  Set("pfsst_UseToolTip", "Off");
  EXPECT_FALSE(dialog.UseToolTips());
}

}  // namespace
