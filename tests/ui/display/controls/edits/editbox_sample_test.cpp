// The sample's edit and spin boxes in their own dialogs, driven as a user
// drives them: the secure-print dialog takes a user ID and a passcode within
// their limits, and the print-position dialog steps and types its shifts in
// the unit its units group shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/winwindow.h"
#include "tests/ui/favorites/favorites_test_support.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace {

class SampleEditBoxesTest : public favtest::FavoritesTest {
 protected:
  void SetUp() override {
    FavoritesTest::SetUp();
    owner_.SetMayChangeSettings(true);
    host_ = CreateWindowExW(0, u"Static", u"Tab", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    if (IsWindow(host_)) DestroyWindow(host_);
    FavoritesTest::TearDown();
  }
  std::u16string Text(const std::string& feature) {
    std::u16string text;
    facade_.GetOptionWide(feature, text);
    return text;
  }
  int32_t Number(const std::string& feature) {
    int32_t value = 0;
    facade_.GetOptionInt(feature, value);
    return value;
  }
  // The user selects the box's whole text (Ctrl+A) and types over it.
  static std::string Type(int id, const std::string& text) { return "type:" + std::to_string(id) + "=\x01" + text; }
  // Opens the dialog as a control of the tab does, with the user's actions.
  INT_PTR Open(const std::string& dialog, const std::vector<std::string>& actions) {
    Qvpf::CCtrlBase opener(&owner_, &facade_, host_, "CMB_T013_JobType", 0);
    qvplat::test::ScriptInput(actions);
    return opener.OpenDialog(dialog);
  }

  Qvpf::CSystemUIInfo owner_{nullptr, nullptr, nullptr, Qvpf::kUiKindDocument};
  HWND host_ = nullptr;
};

TEST_F(SampleEditBoxesTest, SecurePrintTakesItsTextsWithinTheirLimits) {
  Set("JobType", "SecurePrint");
  EXPECT_EQ(Open("DLG_D002_SecurePrint", {Type(1511, "alice"), Type(1512, "4711"), "click:1"}), IDOK);
  EXPECT_EQ(Text("SecurePrintUserID"), u"alice");
  EXPECT_EQ(Text("SecurePrintPasscode"), u"4711");

  // Typing stops at the user ID's limit; a passcode below its 4 characters
  // is refused on leaving with a message naming the 4 and stays as typed;
  // the OK clicked when it showed does not close the dialog, the next one
  // refuses it again, and the completed passcode closes it.
  qvplat::test::ClearMessageBoxes();
  EXPECT_EQ(Open("DLG_D002_SecurePrint", {Type(1511, std::string(30, 'b')), Type(1512, "12"), "click:1", "click:1",
                                          "type:1512=34", "click:1"}),
            IDOK);
  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes)
    EXPECT_NE(box.request.text.find(u"at least 4"), std::u16string::npos) << Qvpf::WideToUtf8(box.request.text);
  const std::u16string id = Text("SecurePrintUserID");
  EXPECT_LE(id.size(), 24u);
  EXPECT_EQ(id.find_first_not_of(u'b'), std::u16string::npos);
  EXPECT_EQ(Text("SecurePrintPasscode"), u"1234");
}

TEST_F(SampleEditBoxesTest, PrintPositionStepsAndTypesInTheShownUnit) {
  // The units show once the position is adjusted. Millimetres from the
  // units group: a step is a tenth of a millimetre.
  EXPECT_EQ(Open("DLG_D024_PrintPosition", {"click:2423", "click:2415", "spin:2412=+3", Type(2413, "-1.5"), "click:1"}), IDOK);
  EXPECT_EQ(Number("LeftRightShift"), 3);
  EXPECT_EQ(Number("UpDownShift"), -15);

  // Inches: a step is a hundredth of an inch, and a shift past the range
  // is refused with the range message, the stored value kept.
  qvplat::test::ClearMessageBoxes();
  // The range message ends the press on OK, which then takes a click of
  // its own.
  EXPECT_EQ(Open("DLG_D024_PrintPosition",
                 {"click:2423", "click:2416", "spin:2412=+1", Type(2413, "9"), "click:1", "click:1", "click:1"}),
            IDOK);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(Number("LeftRightShift"), 5);  // 0.02 inch from 0.01 (3 tenths of a millimetre)
  EXPECT_EQ(Number("UpDownShift"), -15);
  qvplat::test::ClearMessageBoxes();
}

// The web-page dialog that "LaunchWebBrowser" "On" opens: OK only with an
// address; a cancel that leaves none turns the web page off.
TEST_F(SampleEditBoxesTest, TheWebPageDialogTakesAnAddressOrTurnsTheWebPageOff) {
  Set("LaunchWebBrowser", "On");
  Set("SpecifyURL", "");
  // OK cannot be clicked without an address: the dialog ends as cancelled.
  EXPECT_EQ(Open("DLG_D075_EnterURL", {"click:1"}), IDCANCEL);
  ASSERT_EQ(qvplat::test::InputFailures().size(), 1u);
  EXPECT_NE(qvplat::test::InputFailures()[0].reason.find("disabled"), std::string::npos)
      << qvplat::test::InputFailures()[0].reason;
  EXPECT_EQ(Current("LaunchWebBrowser"), "Off");

  Set("LaunchWebBrowser", "On");
  EXPECT_EQ(Open("DLG_D075_EnterURL", {Type(7501, "http://intranet.example/jobs"), "click:1"}), IDOK);
  EXPECT_EQ(Text("SpecifyURL"), u"http://intranet.example/jobs");
  EXPECT_EQ(Current("LaunchWebBrowser"), "On");

  // Cancel puts the address back; with one left the web page stays on.
  EXPECT_EQ(Open("DLG_D075_EnterURL", {Type(7501, "http://other.example/"), "click:2"}), IDCANCEL);
  EXPECT_EQ(Text("SpecifyURL"), u"http://intranet.example/jobs");
  EXPECT_EQ(Current("LaunchWebBrowser"), "On");
}

TEST_F(SampleEditBoxesTest, TheSampleBuildsItsBoxesAndButton) {
  Qvpf::CCtrCreator creator(&owner_, &facade_);
  std::unique_ptr<Qvpf::CCtrlBase> copies(creator.CreateControl("SPN_T013_Copies", host_, "TAB_T013_Basic", nullptr));
  ASSERT_NE(copies, nullptr);
  ASSERT_TRUE(copies->Initialize(nullptr));
  EXPECT_TRUE(copies->IsMyId(1125));
  std::string action;
  Qvpf::CCtrlBase button(&owner_, &facade_, host_, "BTN_T006_PrintPosition", 0);
  ASSERT_TRUE(button.Initialize(nullptr));
  Qvpf::CMsgInfo refresh(0, 0, 0, host_);
  button.OnRefresh(refresh);
  EXPECT_TRUE(button.HasOpenAction());
  std::u16string name;
  ASSERT_TRUE(facade_.GetOptionDisplayNameString("Units", "Millimeter", name));
  EXPECT_EQ(name, u"Millimeters");
  ASSERT_TRUE(facade_.GetOptionDisplayNameString("Units", "Inches", name));
  EXPECT_EQ(name, u"Inches");
}

}  // namespace
