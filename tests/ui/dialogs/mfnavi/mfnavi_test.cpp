// The multifunction navigation wizard: what it reads from the document
// when it opens, what OK writes back, the steps and the guidance, the
// texts and buttons of each step, and the sample's wizard run from its
// template.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winwindow.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/dialogs/mfnavi/bitmapctrl_statusstep.h"
#include "ui/dialogs/mfnavi/button_mfnaviok.h"
#include "ui/dialogs/mfnavi/dlgmfnavi.h"
#include "ui/dialogs/mfnavi/mfnavitext.h"
#include "ui/dialogs/mfnavi/statictext_guidancetext.h"
#include "ui/dialogs/mfnavi/statictext_statusstep.h"
#include "ui/dialogs/mfnavi/statictext_statustext.h"
#include "ui/display/ctrcreator.h"

namespace {

// Each option gets the display name "<option> name", so a control that shows an option's name can
// be told from one that shows its key: "Postcard" shows as "Postcard name".
std::string PickOne(const std::string& feature, const std::string& def, const std::vector<std::string>& options) {
  std::string text = "*Feature: " + feature + "\n{\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n  *DefaultOption: " +
                     def + "\n";
  for (const std::string& option : options) text += "  *Option: " + option + "\n  {\n    *Name: \"" + option + " name\"\n  }\n";
  return text + "}\n";
}

// "Wide" has no output size of its own.
const std::vector<std::string> kSizes = {"A4", "Letter", "SpecifySize", "EnvC5", "Postcard", "Odd", "Wide"};
// One type for each special object, "Envelope" and "Hagaki", and two that belong to neither.
const std::vector<std::string> kTypes = {"Plain", "Thick", "Envelope", "Hagaki"};

// Describes the features the wizard reads and writes and one dialog with the controls under test.
// The resource numbers are the item IDs that the tests create windows for, so they must stay in
// step. "OutputPaperSize" leaves out "SpecifySize" and "Wide", which the tests of writing back
// depend on.
std::string NaviLayout() {
  return "*Feature: RESDLL\n{\n  *Option: Res\n  {\n    *Name: R.DLL\n  }\n}\n" +
         PickOne("MFNaviStatus", "page0", {"page0", "page1", "page2", "page3"}) +
         PickOne("PaperSize", "A4", kSizes) + PickOne("MFNaviPaperSize", "A4", kSizes) +
         PickOne("OutputPaperSize", "SameAsPaperSize", {"SameAsPaperSize", "A4", "Letter", "EnvC5", "Postcard", "Odd"}) +
         PickOne("InputBin", "Tray1", {"Tray1", "Tray2", "Bypass"}) +
         PickOne("MFNaviSourceTray", "Tray1", {"Tray1", "Tray2", "Bypass"}) + PickOne("PaperType", "Plain", kTypes) +
         PickOne("BypassPaperType", "Plain", kTypes) + PickOne("MFNaviPaperType", "Plain", kTypes) +
         PickOne("pfsst_FeedDirection", "LR", {"LR", "FB"}) +
         PickOne("BypassFeedOrienation", "Portrait", {"Portrait", "Landscape"}) +
         PickOne("TrayFeedOrienation", "Portrait", {"Portrait", "Landscape"}) +
         PickOne("MFNaviObjectType", "Other", {"Envelope", "Postcard", "Other"}) +
         PickOne("MFNaviGuidance", "Plain", {"Plain", "Envelope", "Postcard"}) +
         "*Feature: MFNaviFinish\n{\n  *Name: \"Finish\"\n  *OEMDataType: NODATA\n}\n"
         "*Feature: MFNaviStep1\n{\n  *OEMDataType: NODATA\n}\n"
         "*Dialog: DLG_D091_MFNavi\n{\n"
         "  *PushButton: BTN_D091_FINISH\n  {\n    *Resource: RESDLL.Res.1\n    *Feature: MFNaviFinish\n  }\n"
         "  *Bitmap: BMP_D091_MFNaviStatus_Step1\n  {\n    *Resource: RESDLL.Res.9101\n    *Feature: MFNaviStep1\n  }\n"
         "  *StaticText: TXT_D091_MFNaviStatus_Step2\n  {\n    *Resource: RESDLL.Res.31105\n    *Feature: MFNaviStatus\n  }\n"
         "  *StaticText: TXT_D091_MFNaviStatus_Info\n  {\n    *Resource: RESDLL.Res.31109\n    *Feature: MFNaviStatus\n  }\n"
         "  *StaticText: TXT_D091_MFNaviStatus_InfoFrame\n  {\n    *Resource: RESDLL.Res.9104\n    *Feature: MFNaviStatus\n  }\n"
         "  *StaticText: TXT_D091_MFNaviGuidance_Info\n  {\n    *Resource: RESDLL.Res.31163\n    *Feature: MFNaviGuidance\n  }\n"
         "}\n";
}

// The paper-size features of a description without a form database cannot
// be set; this data manager keeps them in a table, offering `outputSizes`
// for "OutputPaperSize".
class PaperDataMgr : public ctrltest::StringDataMgr {
 public:
  // The keys present here decide which features the table keeps. A feature without a key,
  // "MFNaviPaperSize" among them, goes to the base class.
  std::map<std::string, std::string> paper = {{"PaperSize", "A4"}, {"OutputPaperSize", "SameAsPaperSize"}};
  std::vector<std::string> outputSizes = {"SameAsPaperSize", "A4", "Letter", "EnvC5", "Postcard", "Odd"};
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    auto it = paper.find(feature);
    if (it == paper.end()) return StringDataMgr::GetOptionString(feature, option);
    option = it->second;
    return S_OK;
  }
  // An output size that is not on offer fails and leaves the old value in place, so code that
  // ignored the failure would keep a stale size. "PaperSize" takes any value.
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    auto it = paper.find(feature);
    if (it == paper.end()) return StringDataMgr::SetOptionString(feature, option);
    if (feature == "OutputPaperSize" && std::find(outputSizes.begin(), outputSizes.end(), option) == outputSizes.end())
      return E_FAIL;
    it->second = option;
    return S_OK;
  }
};

class MFNaviTest : public ctrltest::ControlsTest {
 protected:
  // paper_ is set up beside the fixture's own facade_: the tests read and write the document
  // through paper_, while the controls are made over facade_.
  void SetUp() override {
    ControlsTest::SetUp();
    Load(NaviLayout());
    paper_.SetDeviceModelMgr(manager_.get());
    paper_.SetLayoutHandler(layout_.get());
    paper_.SetCstHandler(&handler_);
    // The handler answers these macros by name. "EnvC5" and "Postcard" mark their objects, "A4"
    // and "Letter" are fixed sizes, and "Odd" is in none of the lists, which leaves the choice to
    // the paper type.
    handler_.macros = {{"@CM_PaperSize_CanSelectWhen_MFNavi_ObjectEnvelope", {"EnvC5"}},
                       {"@CM_PaperSize_CanSelectWhen_MFNavi_ObjectPostcard", {"Postcard"}},
                       {"@CM_PaperSize_Fixed_CanOutput", {"A4", "Letter"}},
                       {"@CM_PaperType_CanSelectWhen_MFNavi_ObjectEnvelope", {"Envelope"}},
                       {"@CM_PaperType_CanSelectWhen_MFNavi_ObjectPostcard", {"Hagaki"}},
                       {"@CM_MFNaviGuidance_SelectWhen_StatusPage3", {"Envelope"}}};
    // The first three are the explanations of steps one to three, the next three the captions of
    // the steps.
    facade_.strings = {{31114, u"Choose the object."}, {31115, u"Choose the paper."}, {31116, u"Load it."},
                       {31117, u"Step one"},           {31118, u"Step two"},          {31119, u"Step three"}};
    facade_.resourceStrings = {{31196, u"&Finish"}};
  }
  // paper_ only borrows the manager, the layout and the handler, so it lets go of them before the
  // base class ends its part.
  void TearDown() override {
    paper_.SetCstHandler(nullptr);
    paper_.SetLayoutHandler(nullptr);
    paper_.SetDeviceModelMgr(nullptr);
    ControlsTest::TearDown();
  }
  // The map hands its features over in alphabetical order, not in the order a test lists them. A
  // failed ASSERT leaves this helper, not the test.
  void Set(const std::map<std::string, std::string>& values) {
    for (const auto& [feature, option] : values) ASSERT_EQ(paper_.SetOptionString(feature, option), S_OK) << feature;
  }
  // A read that fails gives a text no option has, so the comparison in the test fails and names
  // the reason.
  std::string Get(const std::string& feature) {
    std::string value;
    if (FAILED(paper_.GetOptionString(feature, value))) return "<unreadable>";
    return value;
  }
  // Makes a control by its layout name, as the dialog would, and so also checks that the name
  // leads to the expected class. Another class or a failed Initialize gives null. The tests create
  // the item's window before they call this.
  template <class Control>
  std::unique_ptr<Control> Made(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    std::unique_ptr<Qvpf::CCtrlBase> control(creator.CreateControl(name, host_, "DLG_D091_MFNavi", nullptr));
    auto* typed = dynamic_cast<Control*>(control.get());
    if (typed == nullptr || !typed->Initialize(nullptr)) return nullptr;
    // Ownership passes to the typed pointer only after both checks. On the early return the first
    // pointer still deletes the control; without the release here it would be deleted twice.
    control.release();
    return std::unique_ptr<Control>(typed);
  }

  PaperDataMgr paper_;
};

// Each case fills the document, lets the wizard load it and compares the wizard's own features.
// "Tray2" is loaded as "Tray1": what counts is whether the source is the bypass tray, which also
// decides whose paper type is taken.
TEST_F(MFNaviTest, OpeningTakesTheDocumentsPaperTrayAndFeedAndGuessesTheObject) {
  struct Case {
    std::map<std::string, std::string> document;
    std::map<std::string, std::string> wizard;
  };
  const Case cases[] = {
      // The output size as the paper size; a fixed size is "Other"; "LR"
      // feeds landscape.
      {{{"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "Letter"}, {"InputBin", "Tray2"}, {"PaperType", "Thick"},
        {"pfsst_FeedDirection", "LR"}},
       {{"MFNaviPaperSize", "Letter"}, {"MFNaviPaperType", "Thick"}, {"MFNaviSourceTray", "Tray1"},
        {"BypassFeedOrienation", "Landscape"}, {"TrayFeedOrienation", "Landscape"}, {"MFNaviObjectType", "Other"},
        {"MFNaviStatus", "page1"}}},
      // The bypass tray's own paper type; the size decides before the type.
      {{{"OutputPaperSize", "EnvC5"}, {"InputBin", "Bypass"}, {"PaperType", "Hagaki"}, {"BypassPaperType", "Plain"},
        {"pfsst_FeedDirection", "FB"}},
       {{"MFNaviPaperSize", "EnvC5"}, {"MFNaviPaperType", "Plain"}, {"MFNaviSourceTray", "Bypass"},
        {"BypassFeedOrienation", "Portrait"}, {"MFNaviObjectType", "Envelope"}}},
      {{{"OutputPaperSize", "Postcard"}, {"InputBin", "Tray1"}, {"PaperType", "Envelope"}},
       {{"MFNaviObjectType", "Postcard"}}},
      // A size no macro names: the paper type decides, else "Other".
      {{{"OutputPaperSize", "Odd"}, {"InputBin", "Tray1"}, {"PaperType", "Hagaki"}}, {{"MFNaviObjectType", "Postcard"}}},
      {{{"OutputPaperSize", "Odd"}, {"InputBin", "Bypass"}, {"BypassPaperType", "Envelope"}},
       {{"MFNaviObjectType", "Envelope"}}},
      {{{"OutputPaperSize", "Odd"}, {"InputBin", "Tray1"}, {"PaperType", "Thick"}}, {{"MFNaviObjectType", "Other"}}},
  };
  // The cases share one set of data and run in order, so a feature that a case does not name keeps
  // its value from the case before.
  for (size_t i = 0; i < std::size(cases); ++i) {
    Set(cases[i].document);
    // Loading works on the data manager alone, so no dialog has to be open.
    Qvpf::CDlgMFNavi::LoadFromDocument(&paper_);
    for (const auto& [feature, option] : cases[i].wizard) EXPECT_EQ(Get(feature), option) << "case " << i << " " << feature;
  }
}

// The reverse direction: each case fills the wizard's features, writes them back and compares the
// document.
TEST_F(MFNaviTest, OkWritesTheDocumentAndEndsOnlyTheLastStep) {
  struct Case {
    std::map<std::string, std::string> wizard;
    std::map<std::string, std::string> document;
  };
  // The first case ends on "page3", so its status goes back to "page0". The last one starts from
  // an output size of "A4": setting "Wide" there is refused by PaperDataMgr, so the output has to
  // fall back to "SameAsPaperSize".
  const Case cases[] = {
      {{{"MFNaviPaperSize", "Letter"}, {"MFNaviPaperType", "Thick"}, {"MFNaviSourceTray", "Tray2"}, {"MFNaviStatus", "page3"}},
       {{"InputBin", "Tray2"}, {"PaperType", "Thick"}, {"BypassPaperType", "Plain"}, {"PaperSize", "Letter"},
        {"OutputPaperSize", "Letter"}, {"MFNaviStatus", "page0"}}},
      // The bypass tray keeps its type apart; a custom size prints as the
      // paper size; an earlier step keeps its status.
      {{{"MFNaviPaperSize", "SpecifySize"}, {"MFNaviPaperType", "Envelope"}, {"MFNaviSourceTray", "Bypass"},
        {"MFNaviStatus", "page2"}},
       {{"InputBin", "Bypass"}, {"BypassPaperType", "Envelope"}, {"PaperType", "Plain"}, {"PaperSize", "SpecifySize"},
        {"OutputPaperSize", "SameAsPaperSize"}, {"MFNaviStatus", "page2"}}},
      {{{"MFNaviStatus", "page1"}}, {{"MFNaviStatus", "page1"}}},
      // A size without an output size of its own does not keep the old
      // output size.
      {{{"MFNaviPaperSize", "Wide"}, {"OutputPaperSize", "A4"}}, {{"PaperSize", "Wide"}, {"OutputPaperSize", "SameAsPaperSize"}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Both types start as "Plain", so the one belonging to the other tray shows whether it was
    // left alone. The remaining features carry over from case to case.
    Set({{"PaperType", "Plain"}, {"BypassPaperType", "Plain"}});
    Set(cases[i].wizard);
    Qvpf::CDlgMFNavi::WriteToDocument(&paper_);
    for (const auto& [feature, option] : cases[i].document) EXPECT_EQ(Get(feature), option) << "case " << i << " " << feature;
  }
}

TEST_F(MFNaviTest, NextAndBackWalkTheStepsAndOnlyASingleGuidanceIsTaken) {
  // Next moves on from "page1" and "page2" only. "page0", where the wizard is not running, and the
  // last step stay as they are.
  const std::vector<std::pair<std::string, std::string>> forward = {
      {"page0", "page0"}, {"page1", "page2"}, {"page2", "page3"}, {"page3", "page3"}};
  for (const auto& [from, to] : forward) {
    Set({{"MFNaviStatus", from}});
    Qvpf::CDlgMFNavi::StepForward(&paper_);
    EXPECT_EQ(Get("MFNaviStatus"), to) << from;
  }
  // Back stops at "page1" and does not fall through to "page0".
  const std::vector<std::pair<std::string, std::string>> back = {
      {"page0", "page0"}, {"page1", "page1"}, {"page2", "page1"}, {"page3", "page2"}};
  for (const auto& [from, to] : back) {
    Set({{"MFNaviStatus", from}});
    Qvpf::CDlgMFNavi::StepBack(&paper_);
    EXPECT_EQ(Get("MFNaviStatus"), to) << from;
  }
  // Next from "page2" took the macro's one answer; none or two keep it.
  EXPECT_EQ(Get("MFNaviGuidance"), "Envelope");
  // Neither answer contains "Envelope", so the value kept cannot be mistaken for one that was
  // taken. The step moves on all the same.
  for (const std::vector<std::string>& answer : {std::vector<std::string>{}, {"Plain", "Postcard"}}) {
    handler_.macros["@CM_MFNaviGuidance_SelectWhen_StatusPage3"] = answer;
    Set({{"MFNaviStatus", "page2"}});
    Qvpf::CDlgMFNavi::StepForward(&paper_);
    EXPECT_EQ(Get("MFNaviGuidance"), "Envelope");
    EXPECT_EQ(Get("MFNaviStatus"), "page3");
  }
}

TEST_F(MFNaviTest, FinishAndGuidanceShowOnTheLastStepOnly) {
  // The windows must exist before the controls are made on them.
  Item(1);
  Item(31163);
  Item(31109);
  auto finish = Made<Qvpf::CButton_MFNaviOk>("BTN_D091_FINISH");
  auto guidance = Made<Qvpf::CStaticText_GuidanceText>("TXT_D091_MFNaviGuidance_Info");
  auto status = Made<Qvpf::CStaticText_StatusText>("TXT_D091_MFNaviStatus_Info");
  ASSERT_NE(finish, nullptr);
  ASSERT_NE(guidance, nullptr);
  ASSERT_NE(status, nullptr);
  // The control gives no caption of its own; the text seen after activation is the resource string
  // 31196.
  EXPECT_EQ(finish->Caption(), u"");
  // Written through paper_ and read by controls made over facade_, so the test relies on both
  // seeing the same stored options.
  Set({{"MFNaviStatus", "page1"}, {"MFNaviGuidance", "Postcard"}});
  Qvpf::CMsgInfo message = Message();
  finish->OnPageActivate(message);
  guidance->OnPageActivate(message);
  status->OnPageActivate(message);
  EXPECT_EQ(TextOf(1), u"&Finish");
  EXPECT_FALSE(Visible(1));
  EXPECT_FALSE(Visible(31163));
  EXPECT_EQ(TextOf(31109), u"Choose the object.");

  // The last step comes in the middle, so the test sees the button and the guidance appear and
  // then disappear again. "page0" has no explanation and must clear the one of "page3".
  const std::vector<std::pair<std::string, std::u16string>> steps = {
      {"page2", u"Choose the paper."}, {"page3", u"Load it."}, {"page0", u""}, {"page1", u"Choose the object."}};
  for (const auto& [step, text] : steps) {
    Set({{"MFNaviStatus", step}});
    finish->OnRefresh(message);
    guidance->OnRefresh(message);
    status->OnRefresh(message);
    const bool last = step == "page3";
    EXPECT_EQ(Visible(1), last) << step;
    EXPECT_EQ(Enabled(1), last) << step;
    EXPECT_EQ(Visible(31163), last) << step;
    EXPECT_EQ(TextOf(31109), text) << step;
    if (last) {
      // The guidance shows the display name of the chosen option, here the one PickOne gave to
      // "Postcard".
      EXPECT_EQ(TextOf(31163), u"Postcard name");
    }
  }
  // The explanation and the guidance are drawn on the window colour.
  HDC dc = GetDC(host_);
  // The device context travels in the first parameter of this message. The reply is the background
  // brush, and zero would leave the drawing to the default handling.
  Qvpf::CMsgInfo color = Message(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_NE(status->OnCtlColorStatic(color), 0);
  EXPECT_NE(guidance->OnCtlColorStatic(color), 0);
  ReleaseDC(host_, dc);
}

TEST_F(MFNaviTest, TextsAreCutAtTheirBufferOnAWholeCharacter) {
  // Longer than the limit of 256 units, without any pair that could be split.
  const std::u16string plain(300, u'x');
  EXPECT_EQ(Qvpf::FitMFNaviText(plain).size(), 256u);
  // A pair that would be split at the 256th unit is left out whole.
  std::u16string paired(255, u'x');
  // The emoji takes two units, the 256th and the 257th. A cut at 256 would leave half of it, so
  // the text ends at 255.
  paired += u"\U0001F600tail";
  EXPECT_EQ(Qvpf::FitMFNaviText(paired), std::u16string(255, u'x'));
  EXPECT_EQ(Qvpf::FitMFNaviText(u"short"), u"short");

  // The caption of step two is string 31118, so the control must cut it by the same rule.
  facade_.strings[31118] = paired;
  Item(31105);
  auto caption = Made<Qvpf::CStaticText_StatusStep>("TXT_D091_MFNaviStatus_Step2");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Caption(), std::u16string(255, u'x'));
  // Zero means that the name belongs to no step.
  EXPECT_EQ(Qvpf::CStaticText_StatusStep::CaptionStringOf("TXT_D091_Other"), 0u);
}

TEST_F(MFNaviTest, AStepCaptionIsCentredOnItsText) {
  HWND item = Item(31105);
  // Much taller than one line of text, which leaves room to centre in.
  MoveWindow(item, 10, 20, 150, 60, FALSE);
  auto caption = Made<Qvpf::CStaticText_StatusStep>("TXT_D091_MFNaviStatus_Step2");
  ASSERT_NE(caption, nullptr);
  Qvpf::CMsgInfo message = Message();
  caption->OnPageActivate(message);
  EXPECT_EQ(TextOf(31105), u"Step two");
  RECT rect{};
  GetWindowRect(item, &rect);
  // GetWindowRect gives screen coordinates while MoveWindow placed the item in those of its
  // parent. The rectangle is mapped back as two points so that both can be compared.
  MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&rect), 2);
  const LONG height = rect.bottom - rect.top;
  EXPECT_GT(height, 0);
  EXPECT_LT(height, 60);
  // Moved down by half the room the text left.
  EXPECT_EQ(rect.top, 20 + (60 - height) / 2);
  EXPECT_EQ(rect.left, 10);
  // Centred already: a refresh leaves it.
  caption->OnRefresh(message);
  RECT again{};
  GetWindowRect(item, &again);
  MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&again), 2);
  // If the refresh counted the shift again, the caption would creep down each time.
  EXPECT_EQ(again.top, rect.top);
}

TEST_F(MFNaviTest, AStepPictureLeavesItsCaptionWhereItIsWithoutTheSizeBitmap) {
  Item(9101);
  HWND captionItem = Item(31103);
  // An odd place and size, so that a move or a default position would show.
  MoveWindow(captionItem, 40, 50, 30, 12, FALSE);
  auto picture = Made<Qvpf::CBitmapCtrl_StatusStep>("BMP_D091_MFNaviStatus_Step1");
  ASSERT_NE(picture, nullptr);
  // The picture finds its caption from the step in its own name; "Step1" leads to item 31103, and
  // a name without a step to 0.
  EXPECT_EQ(picture->CaptionItem(), 31103);
  RECT rect{};
  GetWindowRect(captionItem, &rect);
  MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(Qvpf::CBitmapCtrl_StatusStep::CaptionItemOf("BMP_D091_Other"), 0);
}

// The sample's wizard from its template: Next twice to the last step,
// where Finish and the guidance show, then Finish writes the document.
class MFNaviSampleTest : public jobtypetest::JobTypeDialogTest {};

// Runs the whole path on the sample: loading on opening, two steps forward, the guidance and
// writing back.
TEST_F(MFNaviSampleTest, TheSampleWizardWalksToItsLastStepAndFinishWritesThePaper) {
  // A size that no size list names goes by its paper type.
  Set("PaperSize", "Legal");
  Set("OutputPaperSize", "SameAsPaperSize");
  // This type makes the object "Envelope", since the size decides nothing here.
  Set("PaperType", "Envelope");
  // Loaded as "Tray1", which is why Finish leaves "Tray1" in the document below.
  Set("InputBin", "Tray2");
  struct Look {
    bool finishShown;
    std::string guidance;
    std::string status;
    std::string step1;
  };
  std::vector<Look> looks;
  // Item 9115 is Next and item 1 is Finish. A look is taken on opening and after each Next, so the
  // three looks are the three steps; Finish closes the dialog.
  const INT_PTR result = Run("DLG_D091_MFNavi", {"click:9115", "click:9115", "click:1"}, [&](HWND modal) {
    looks.push_back({IsWindowVisible(GetDlgItem(modal, 1)) != FALSE, Text(modal, 31163), Text(modal, 31109),
                     Text(modal, 31103)});
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_FALSE(looks[0].finishShown);
  EXPECT_EQ(looks[0].status, "Choose what you print on.");
  EXPECT_EQ(looks[0].step1, "1 Object");
  EXPECT_FALSE(looks[1].finishShown);
  EXPECT_TRUE(looks[2].finishShown);
  EXPECT_EQ(looks[2].guidance, "Load envelopes flap open and down, the flap at the back of the tray.");
  EXPECT_EQ(Option("MFNaviObjectType"), "Envelope");
  EXPECT_EQ(Option("PaperSize"), "Legal");
  // The document started with "SameAsPaperSize"; Finish writes the size itself because the output
  // list offers it.
  EXPECT_EQ(Option("OutputPaperSize"), "Legal");
  EXPECT_EQ(Option("InputBin"), "Tray1");
  EXPECT_EQ(Option("MFNaviStatus"), "page0");

  // Cancel: the status ends, the document stays.
  Set("PaperSize", "A4");
  Set("OutputPaperSize", "SameAsPaperSize");
  // Cancelled from the second step, so the status has to come back from "page2" to "page0".
  EXPECT_EQ(Run("DLG_D091_MFNavi", {"click:9115", "click:2"}), IDCANCEL);
  EXPECT_EQ(Option("MFNaviStatus"), "page0");
  EXPECT_EQ(Option("PaperSize"), "A4");
  EXPECT_EQ(Option("OutputPaperSize"), "SameAsPaperSize");
}

}  // namespace
