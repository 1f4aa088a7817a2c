// The trim-width adapter, the range and trimming-size texts, the booklet
// trim box and the dialog's OK, over a manager whose options and papers a
// test sets and a data manager that binds the controls by name.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/testhooks.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/trimmer/checkbox_trimwidth.h"
#include "ui/dialogs/trimmer/dlgtrimmersquarefold.h"
#include "ui/dialogs/trimmer/dspinfo_trimwidth.h"
#include "ui/dialogs/trimmer/spineditbox_trimwidth.h"
#include "ui/dialogs/trimmer/statictext_displaytrimwidth.h"
#include "ui/dialogs/trimmer/statictext_trimmingsize.h"

namespace {

// Integer options are stored as their text; every write is counted.
class TrimManager : public prntest::FakeDeviceModelMgr {
 public:
  // Only SetOptionInt raises this count; a test that assigns to the options map directly leaves it
  // alone.
  int writes = 0;
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override {
    ++writes;
    options[feature] = std::to_string(value);
    return S_OK;
  }
};

// Controls bound by layout name; display names from a table.
class TrimDataMgr : public ctrltest::StringDataMgr {
 public:
  std::map<std::string, std::string> features;
  std::map<std::string, std::u16string> displayNames;
  bool GetFeature(const std::string& name, std::string& feature) override {
    auto it = features.find(name);
    if (it == features.end()) return false;
    feature = it->second;
    return true;
  }
  // Appends to the caller's list without clearing it. The order follows the layout names, the
  // map's keys, not the feature names.
  HRESULT GetFeatureNameList(std::list<std::string>& names) override {
    for (const auto& [name, feature] : features) names.push_back(feature);
    return S_OK;
  }
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    auto it = displayNames.find(feature);
    if (it == displayNames.end()) return false;
    name = it->second;
    return true;
  }
};

// A control over a window of the test's.
template <class Control>
class Attached : public Control {
 public:
  using Control::Control;
  // Stands in for the dialog binding its control: it fills the base's window members. The tests
  // call it before Initialize, and the caller still owns both windows.
  void Attach(HWND dialog, HWND window, int32_t item) {
    this->m_dialog = dialog;
    this->m_controlWindow = window;
    this->m_itemId = item;
  }
};

// The default state is trimming on with A3 output: the long edge is 4200 tenths of a millimetre,
// its half 2100, so the stored width 1900 is shown as 200. Each test changes single options from
// there.
class TrimmerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.SetDeviceModelMgr(&manager_);
    manager_.SetPaper("A3", 297000, 420000, 5000, 5000, 292000, 415000);
    manager_.SetPaper("A4", 210000, 297000, 5000, 5000, 205000, 292000);
    manager_.options = {{"BookletTrim", "On"},        {"StandardPaperSize", "BookletOutputPaperSize"},
                        {"BookletOutputPaperSize", "A3"}, {"TrimWidth", "1900"},
                        {"TrimWidthLongEdgeSize", "3000"}, {"Units", "Millimeter"},
                        {"DecimalComma", "."},          {"PDLKind", "PS"},
                        {"PaperSize", "Legal"}};
    // The limits are in stored terms. Conversion swaps them: the stored maximum 2000 gives the
    // shown minimum 2100 - 2000 = 100, and 1800 gives the maximum 300.
    data_.attributes[{"TrimWidth", "*MinValue:"}] = {"1800"};
    data_.attributes[{"TrimWidth", "*MaxValue:"}] = {"2000"};
    data_.features = {{"TXT_D059_DisplayTrimWidth", "TrimWidth"}, {"TXT_D061_TrimmingSize", "TrimmingSize"}};
    data_.displayNames = {{"InputRange", u"From %s to %s %s"},
                          {"Units_Millimeter", u"mm"},
                          {"Units_Inches", u"in"},
                          {"TrimmingSize", u"Trimmed by %1 %2"}};
    adapter_.SetFeature("TrimWidth");
  }
  void TearDown() override { data_.SetDeviceModelMgr(nullptr); }
  // Builds a new text control on each call, so option changes made between calls are seen. It has
  // no window, so the text is read from the control itself.
  std::u16string Range() {
    Qvpf::CStaticText_DisplayTrimWidth text(&owner_, &data_, nullptr, "TXT_D059_DisplayTrimWidth", "D", 0);
    EXPECT_TRUE(text.Initialize(nullptr));
    Qvpf::CMsgInfo message(0, 0, 0, nullptr);
    text.OnRefresh(message);
    return text.GetDisplayText();
  }

  // The declaration order matters: the adapter holds the address of data_, and data_ points at
  // manager_, so each is destroyed before what it refers to.
  TrimManager manager_;
  TrimDataMgr data_;
  ctrltest::TestUIInfo owner_{Qvpf::kUiKindDocument};
  Qvpf::CDspInfo_TrimWidth adapter_{&data_};
};

TEST_F(TrimmerTest, TheAdapterShowsHalfTheLongEdgeLessTheStoredWidthAndMirrorsTheRange) {
  EXPECT_TRUE(adapter_.ReadValue());
  EXPECT_EQ(adapter_.GetValue(), 200);  // 2100 - 1900: 20.0 mm
  // The result reports a change, not success: a second read finds the same value.
  EXPECT_FALSE(adapter_.ReadValue());
  EXPECT_EQ(adapter_.GetMinValue(), 100);
  EXPECT_EQ(adapter_.GetMaxValue(), 300);
  // 25.0 mm entered stores 1850; the same value again writes nothing.
  adapter_.SetValue(250);
  EXPECT_TRUE(adapter_.WriteValue());
  EXPECT_EQ(manager_.options["TrimWidth"], "1850");
  EXPECT_FALSE(adapter_.WriteValue());
  // The refused second WriteValue never reached the manager.
  EXPECT_EQ(manager_.writes, 1);
  // Trimming off: the kept long edge, whatever the paper.
  manager_.options["BookletTrim"] = "Off";
  EXPECT_TRUE(adapter_.ReadValue());
  // The kept long edge 3000 gives the half 1500, so the result is -350. The adapter passes a
  // negative value on without clamping it.
  EXPECT_EQ(adapter_.GetValue(), 1500 - 1850);
}

TEST_F(TrimmerTest, WithoutALongEdgeTheControlShowsZeroAndTheStoredWidthStays) {
  // No paper of this name was set up, so no long edge can be worked out from it.
  manager_.options["BookletOutputPaperSize"] = "NoGeometry";
  adapter_.ReadValue();
  EXPECT_EQ(adapter_.GetValue(), 0);
  EXPECT_EQ(adapter_.GetMinValue(), 0);
  EXPECT_EQ(adapter_.GetMaxValue(), 0);
  adapter_.SetValue(0);
  // Both 0, which equals the value shown, and 5 must be refused; otherwise opening and confirming
  // would replace the stored 1900 with a meaningless width.
  EXPECT_FALSE(adapter_.WriteValue());
  adapter_.SetValue(5);
  EXPECT_FALSE(adapter_.WriteValue());
  EXPECT_EQ(manager_.options["TrimWidth"], "1900");
  EXPECT_EQ(manager_.writes, 0);
  EXPECT_EQ(Range(), u"From 0.0 to 0.0 mm");
}

TEST_F(TrimmerTest, TheRangeTextInTheCurrentUnit) {
  EXPECT_EQ(Range(), u"From 10.0 to 30.0 mm");
  manager_.options["DecimalComma"] = ",";
  EXPECT_EQ(Range(), u"From 10,0 to 30,0 mm");
  manager_.options["Units"] = "Inches";
  // 10 mm is 0.3937 inch and 30 mm is 1.1811 inch, each rounded to hundredths.
  EXPECT_EQ(Range(), u"From 0,39 to 1,18 in");
  // A range end below zero is written without its sign.
  manager_.options["DecimalComma"] = ".";
  manager_.options["Units"] = "Millimeter";
  manager_.options["TrimWidthLongEdgeSize"] = "3000";
  manager_.options["BookletTrim"] = "Off";
  // The ends are 1500 - 2000 and 1500 - 1800. With the signs dropped, the first number reads
  // larger than the second.
  EXPECT_EQ(Range(), u"From 50.0 to 30.0 mm");  // -500 and -300
  const struct {
    int32_t value;
    bool inches;
    const char16_t* text;
  } lengths[] = {{200, false, u"20.0"}, {-205, false, u"20.5"}, {79, true, u"0.79"}, {1234, true, u"12.34"}};
  // The value is already in the unit's own steps: tenths for millimetres, hundredths for inches.
  // No conversion happens here.
  for (const auto& c : lengths) EXPECT_EQ(Qvpf::FormatTrimLength(c.value, c.inches, u"."), c.text) << c.value;
  // 20 mm is 0.787 inch, so the result is rounded, not cut to 78, and a negative length rounds
  // symmetrically.
  EXPECT_EQ(Qvpf::TenthsMmToHundredthsInch(200), 79);
  EXPECT_EQ(Qvpf::TenthsMmToHundredthsInch(-200), -79);
}

TEST_F(TrimmerTest, TheRangeFormatIsFilledOnlyAtItsPlaceholdersAndCut) {
  data_.displayNames["InputRange"] = u"%d %n %s-%s %s %s %% 100%";
  // The first three %s take the low end, the high end and the unit. The fourth stays as written,
  // %% becomes one percent sign, and other percent sequences pass through unchanged.
  EXPECT_EQ(Range(), u"%d %n 10.0-30.0 mm %s % 100%");
  data_.displayNames["InputRange"] = std::u16string(200, u'x') + u"%s";
  // The result holds at most 127 characters, so the placeholder after the 200 letters is never
  // seen.
  EXPECT_EQ(Range(), std::u16string(127, u'x'));
}

TEST_F(TrimmerTest, TheTrimmingSizeIsTheStoredWidthInTheFeaturesMessageText) {
  // This control is checked through a real window: the refreshed text is read back from it before
  // the window is destroyed.
  const auto text = [&] {
    Attached<Qvpf::CStaticText_TrimmingSize> size(&owner_, &data_, nullptr, "TXT_D061_TrimmingSize", "D", 0);
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    size.Attach(nullptr, window, 0);
    EXPECT_TRUE(size.Initialize(nullptr));
    Qvpf::CMsgInfo message(0, 0, 0, nullptr);
    size.OnRefresh(message);
    WCHAR shown[128] = {};
    GetWindowTextW(window, shown, 128);
    DestroyWindow(window);
    return std::u16string(shown);
  };
  // The stored 1900 is shown directly as 190.0 mm, without the long-edge conversion that would
  // give 20.0.
  EXPECT_EQ(text(), u"Trimmed by 190.0 mm");
  manager_.options["Units"] = "Inches";
  manager_.options["DecimalComma"] = ",";
  // 190 mm is 7.48 inch. The unit here is the inch mark, not the "in" from the display name table.
  EXPECT_EQ(text(), u"Trimmed by 7,48 \"");
  // Inserts the text does not have the arguments for stay empty.
  data_.displayNames["TrimmingSize"] = u"%2 %3 %99 %1";
  // %3 and %99 vanish but the spaces around them remain, which leaves three in a row.
  EXPECT_EQ(text(), u"\"   7,48");
}

TEST_F(TrimmerTest, CheckingTrimmingOnPostScriptGivesAnOddPaperTheLocalLargeBookletPaper) {
  HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  HWND box = CreateWindowExW(0, u"Button", u"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 10, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(5901)), nullptr, nullptr);
  data_.features["CHK_D059_BookletTrim"] = "BookletTrim";
  Attached<Qvpf::CCheckBox_TrimWidth> check(&owner_, &data_, dialog, "CHK_D059_BookletTrim", 0);
  check.Attach(dialog, box, 5901);
  check.Initialize(nullptr);
  // Each click starts from the output paper "Keep", so getting "Keep" back proves that the handler
  // wrote nothing. CheckDlgButton sends no notification, so the BN_CLICKED message is built by
  // hand.
  const auto click = [&](bool on, DWORD country) {
    qvplat::test::LocaleSettings locale;
    locale.country = country;
    qvplat::test::SetLocale(locale);
    CheckDlgButton(dialog, 5901, on ? BST_CHECKED : BST_UNCHECKED);
    manager_.options["BookletOutputPaperSize"] = "Keep";
    Qvpf::CMsgInfo message(WM_COMMAND, MAKEWPARAM(5901, BN_CLICKED), 0, dialog);
    // The handler runs in its own statement because the order in which make_pair's arguments are
    // evaluated is not fixed; the option must be read afterwards.
    const LRESULT result = check.OnCommand(message);
    return std::make_pair(result, manager_.options["BookletOutputPaperSize"]);
  };
  // The paper is Legal and the kind PS here; the locale's country alone decides between Tabloid
  // and A3.
  EXPECT_EQ(click(true, 1), std::make_pair(LRESULT{1}, std::string("Tabloid")));
  EXPECT_EQ(click(true, 81), std::make_pair(LRESULT{1}, std::string("A3")));
  EXPECT_EQ(click(false, 81), std::make_pair(LRESULT{1}, std::string("Keep")));
  manager_.options["PaperSize"] = "A4";
  // With A4 as the paper size, the output paper is left alone although the box is checked.
  EXPECT_EQ(click(true, 81), std::make_pair(LRESULT{1}, std::string("Keep")));
  manager_.options["PaperSize"] = "Legal";
  manager_.options["PDLKind"] = "QDN";
  EXPECT_EQ(click(true, 81), std::make_pair(LRESULT{1}, std::string("Keep")));
  manager_.options.erase("PDLKind");
  // A printer kind that cannot be read makes the handler return 0, unlike the cases above that
  // merely have nothing to change.
  EXPECT_EQ(click(true, 81), std::make_pair(LRESULT{0}, std::string("Keep")));
  // The locale set by the clicks lives outside the fixture, so it is put back for later tests.
  qvplat::test::SetLocale(qvplat::test::LocaleSettings{});
  DestroyWindow(dialog);
}

TEST_F(TrimmerTest, OkKeepsTheStandardPapersLongEdgeWhileTrimmingIsOn) {
  const auto ok = [&] {
    Qvpf::CDlgTrimmerSquareFold dialog(&owner_, &data_, "DLG_D059_TrimmerSquareFold", true);
    return dialog.OnOK();
  };
  EXPECT_EQ(ok(), 1);
  // A3's 420000 becomes 4200 and replaces the initial 3000.
  EXPECT_EQ(manager_.options["TrimWidthLongEdgeSize"], "4200");
  manager_.options["BookletOutputPaperSize"] = "A4";
  manager_.options["BookletTrim"] = "Off";
  EXPECT_EQ(ok(), 1);
  // With trimming off, OK keeps the earlier long edge; A4 would have given 2970.
  EXPECT_EQ(manager_.options["TrimWidthLongEdgeSize"], "4200");
  manager_.options.erase("BookletTrim");
  // Without a readable trimming option, OnOK returns 0 instead of 1.
  EXPECT_EQ(ok(), 0);
}

}  // namespace
