// The dialog commands over a small layout, with dialogs that change
// settings and end as a script says: a cancel (or a dialog that could not
// be shown) puts every setting back, any other end keeps them; the
// follow-ups of the job-type, custom-paper and e-mail dialogs; the start
// page of a property sheet; and the dialogs that a control's option opens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "tests/ui/display/display_fixture.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dsppropsheet.h"
#include "ui/display/msginfo.h"

namespace {

using Qvpf::CDspCreator;

const char kDialogsLayout[] = R"(*Feature: JobType
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: NormalPrint
  *Option: NormalPrint
  *Option: SecurePrint
  {
    *Action: OpenDialog
    {
      *Target: DLG_D002_SecurePrint
    }
  }
  *Option: SamplePrint
  {
    *Action: OpenDialog
    {
      *Target: DLG_D003_SamplePrint
    }
  }
  *Option: Form
  {
    *Action: OpenDialog
    {
      *Target: DLG_D047_CreateBackgroundForm
    }
  }
  *Option: Fax
  {
    *Action: OpenDialog
    {
      *Target: DLG_D099_Missing
    }
  }
  *Option: Mailbox
  {
    *Action: OpenDialog
  }
}
*Feature: SecurePrintUserID
{
  *OEMDataType: TEMPORARY
  *DataType: STR(24)
  *InputType: String
  *DefaultOption: ""
}
*Feature: FormName
{
  *OEMDataType: TEMPORARY
  *DataType: STR(24)
  *InputType: String
  *DefaultOption: ""
}
*Feature: EMailAddress
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: PaperChoice
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  *Option: Letter
  *Option: Custom
  {
    *Action: OpenDialog
    {
      *Target: DLG_D052_CustomForm
    }
  }
}
*Feature: PaperSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  *Option: Letter
}
*Feature: OutputPaperSize
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: A4
  *Option: A4
  *Option: Letter
}
*Feature: IsCustomDlgReadyToClose
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: False
  *Option: False
  *Option: True
}
*Feature: Duplex
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: None
  *Option: None
  *Option: Long
}
*Feature: MailNotify
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: On
  *Option: On
  *Option: Off
}
*Feature: SpecifyURL
{
  *OEMDataType: TEMPORARY
  *DataType: STR(64)
  *InputType: String
  *DefaultOption: ""
}
*Feature: LaunchWebBrowser
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *DefaultOption: Off
  *Option: Off
  *Option: On
}
*Feature: Finishing
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *Action: OpenDialog
  {
    *Target: PSH_D099_Sheet
    *ActivePage: CTAB_C099_Two
  }
  *Option: On
}
*Feature: Binding
{
  *OEMDataType: TEMPORARY
  *InputType: PickOne
  *Action: OpenDialog
  {
    *Target: PSH_D099_Sheet
  }
  *Option: On
}
*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T013_Basic
  *PropSheet: PSH_D099_Sheet
  {
    *PropPage: CTAB_C099_One
    *PropPage: CTAB_C099_Two
  }
}
*Tab: TAB_T013_Basic
{
  *ComboBox: CMB_T013_JobType
  {
    *Feature: JobType
  }
  *ComboBox: CMB_T013_PaperChoice
  {
    *Feature: PaperChoice
  }
}
*Dialog: DLG_D002_SecurePrint
{
  *Title: "Secure Print"
}
*Dialog: DLG_D003_SamplePrint
{
  *Title: "Sample Print"
}
*Dialog: DLG_D047_CreateBackgroundForm
{
  *Title: "Background Form"
}
*Dialog: DLG_D052_CustomForm
{
  *Title: "Custom Size"
}
*Dialog: DLG_D099_Plain
{
  *Title: "Plain"
}
*PropSheet: PSH_D099_Sheet
{
  *Title: "Sheet"
}
*PropPage: CTAB_C099_One
{
  *Title: "One"
}
*PropPage: CTAB_C099_Two
{
  *Title: "Two"
}
)";

// What the scripted dialogs do and what they saw.
struct DialogScript {
  std::function<void()> change;
  INT_PTR result = IDCANCEL;
  int runs = 0;
  HWND parent = nullptr;
  uint32_t startPage = 99;
};
DialogScript* g_script = nullptr;

// A dialog that makes the script's changes and ends with its code.
class ScriptedDialog : public Qvpf::CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  INT_PTR DoModal() override {
    ++g_script->runs;
    g_script->parent = GetParentWindow();
    if (g_script->change) g_script->change();
    return g_script->result;
  }
};

class ScriptedSheet : public Qvpf::CDspPropSheet {
 public:
  using CDspPropSheet::CDspPropSheet;
  INT_PTR DoModal() override {
    g_script->startPage = GetStartPage();
    return CDspPropSheet::DoModal();
  }
};

Qvpf::CDspBase* MakeScripted(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                             const std::string& name) {
  return new ScriptedDialog(owner, dataMgr, name, permission);
}

class OpenDialogTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    CDspCreator::ClearRegistrations();
    g_script = &script_;
    Load(kDialogsLayout);
  }
  void TearDown() override {
    g_script = nullptr;
    CDspCreator::ClearRegistrations();
    // Reading the options' actions looked for the description's string
    // library in this test's folder; the shared resource cache keeps such a
    // miss by the library's name alone.
    Qvpf::CResourceAccess::ReleaseShared();
    DisplayTest::TearDown();
  }
  void Set(const std::string& feature, const std::string& option) {
    ASSERT_EQ(facade_.SetOptionString(feature, option), S_OK) << feature;
  }
  // An empty text is set as an empty option: the wide form takes none.
  void SetText(const std::string& feature, const std::u16string& text) {
    ASSERT_EQ(text.empty() ? facade_.SetOptionString(feature, "") : facade_.SetOptionWide(feature, text), S_OK)
        << feature;
  }
  std::string Current(const std::string& feature) {
    std::string option;
    facade_.GetOptionString(feature, option);
    return option;
  }
  // A control of the Basic tab, bound and refreshed as the display does.
  std::unique_ptr<Qvpf::CCtrlBase> Control(const std::string& name) {
    auto control = std::make_unique<Qvpf::CCtrlBase>(&owner_, &facade_, host_, name, 0);
    EXPECT_TRUE(control->Initialize(nullptr));
    Qvpf::CMsgInfo refresh(0, 0, 0, host_);
    control->OnRefresh(refresh);
    return control;
  }

  DialogScript script_;
};

TEST_F(OpenDialogTest, ACancelPutsEverySettingBackAndAnyOtherEndKeepsThem) {
  struct Case {
    INT_PTR result;
    bool restored;
  };
  // -1 and 0: DialogBoxParamW could not show the dialog.
  for (const Case c : {Case{IDOK, false}, Case{IDCANCEL, true}, Case{-1, true}, Case{0, true}, Case{7, false}}) {
    Set("PaperChoice", "A4");
    Set("Duplex", "None");
    // The dialog's change and one that its constraints made on the side.
    script_.change = [this] {
      Set("PaperChoice", "Letter");
      Set("Duplex", "Long");
    };
    script_.result = c.result;
    ScriptedDialog dialog(&owner_, &facade_, "DLG_D099_Plain", true);
    EXPECT_EQ(Qvpf::CUICmd_OpenDlg(&dialog, &facade_).Execute(), c.result);
    EXPECT_EQ(Current("PaperChoice"), c.restored ? "A4" : "Letter") << c.result;
    EXPECT_EQ(Current("Duplex"), c.restored ? "None" : "Long") << c.result;
  }
  EXPECT_EQ(Qvpf::CUICmd_OpenDlg(nullptr, &facade_).Execute(), 0);
}

TEST_F(OpenDialogTest, CancellingAJobTypeDialogWithoutItsDetailReturnsToNormalPrint) {
  for (const char* name : {"DLG_D002_SecurePrint", "DLG_D003_SamplePrint", "DLG_D047_CreateBackgroundForm"})
    CDspCreator::Register(CDspCreator::Table::Dialog, name, &MakeScripted);
  struct Case {
    const char* option;
    const char* detail;
    std::u16string before;
    INT_PTR result;
    const char* jobType;
  };
  const std::vector<Case> cases = {
      {"SecurePrint", "SecurePrintUserID", u"", IDCANCEL, "NormalPrint"},
      {"SecurePrint", "SecurePrintUserID", u"alice", IDCANCEL, "SecurePrint"},
      {"SecurePrint", "SecurePrintUserID", u"", IDOK, "SecurePrint"},
      {"SamplePrint", "SecurePrintUserID", u"", -1, "NormalPrint"},
      {"Form", "FormName", u"", IDCANCEL, "NormalPrint"},
      {"Form", "FormName", u"Letterhead", IDCANCEL, "Form"},
      // The secure print's detail says nothing about a form.
      {"Form", "SecurePrintUserID", u"alice", IDCANCEL, "NormalPrint"},
  };
  auto control = Control("CMB_T013_JobType");
  for (const Case& c : cases) {
    SetText("SecurePrintUserID", u"");
    SetText("FormName", u"");
    SetText(c.detail, c.before);
    // The box chose the job type before its action runs; the dialog fills
    // the detail in.
    Set("JobType", c.option);
    script_.change = [this, &c] { SetText(c.detail, u"bob"); };
    script_.result = c.result;
    const int32_t index = facade_.GetOptionIndexString("JobType", c.option);
    EXPECT_EQ(control->DoAction(static_cast<unsigned>(index)), c.result) << c.option;
    EXPECT_EQ(Current("JobType"), c.jobType) << c.option << " " << c.detail << " " << c.result;
  }
  // Each dialog ran over the control's dialog window.
  EXPECT_EQ(script_.runs, static_cast<int>(cases.size()));
  EXPECT_EQ(script_.parent, host_);
}

TEST_F(OpenDialogTest, AnOptionWhoseDialogCannotBeShownCountsAsCancelled) {
  // The layout's dialog has no template: DoModal answers -1.
  auto control = Control("CMB_T013_JobType");
  SetText("SecurePrintUserID", u"");
  Set("JobType", "SecurePrint");
  EXPECT_EQ(control->DoAction(1), -1);
  EXPECT_EQ(Current("JobType"), "NormalPrint");
  // A dialog the layout lacks, and an action without a dialog, open
  // nothing and change nothing.
  for (const char* option : {"Fax", "Mailbox"}) {
    Set("JobType", option);
    EXPECT_EQ(control->DoAction(static_cast<unsigned>(facade_.GetOptionIndexString("JobType", option))), 0);
    EXPECT_EQ(Current("JobType"), option);
  }
}

TEST_F(OpenDialogTest, CancellingTheCustomSizeChoosesTheRestoredSizesAgainThroughTheConstraints) {
  CDspCreator::Register(CDspCreator::Table::Dialog, "DLG_D052_CustomForm", &MakeScripted);
  auto control = Control("CMB_T013_PaperChoice");
  script_.change = [this] { Set("Duplex", "Long"); };
  for (const INT_PTR result : {IDOK, IDCANCEL}) {
    Set("Duplex", "None");
    handler_.actionLog.clear();
    script_.result = result;
    EXPECT_EQ(control->DoAction(2), result);
    std::vector<std::string> changes;
    for (const prntest::ActionLog& log : handler_.actionLog)
      changes.push_back(log.call + " " + log.feature + "=" + log.option);
    // The restored sizes, then the dialog's closing rules, each through
    // the constraints with their messages.
    const std::vector<std::string> followUps = {"Execute PaperSize=A4", "Execute IsCustomDlgReadyToClose=True",
                                                "Execute OutputPaperSize=A4"};
    EXPECT_EQ(changes, result == IDOK ? std::vector<std::string>{} : followUps) << result;
    EXPECT_EQ(Current("Duplex"), result == IDOK ? "Long" : "None");
    EXPECT_EQ(Current("IsCustomDlgReadyToClose"), "False");
  }
  EXPECT_EQ(script_.parent, host_);
}

TEST_F(OpenDialogTest, CancellingTheEmailDialogWithoutAnAddressTurnsTheNotificationOff) {
  handler_.finalSets[{"MailNotify", "Off"}] = {{"MailNotify", "Off"}, {"Duplex", "Long"}};
  struct Case {
    std::u16string address;
    bool resolves;
    INT_PTR result;
    bool off;
  };
  for (const Case& c : {Case{u"", true, IDCANCEL, true}, Case{u"", true, -1, true}, Case{u"a@example.org", true, IDCANCEL, false},
                       Case{u"", false, IDCANCEL, false}, Case{u"", true, IDOK, false}}) {
    Set("MailNotify", "On");
    Set("Duplex", "None");
    SetText("EMailAddress", c.address);
    handler_.resolveAnswer = c.resolves;
    script_.change = nullptr;
    script_.result = c.result;
    ScriptedDialog dialog(&owner_, &facade_, "DLG_D099_Plain", true);
    EXPECT_EQ(Qvpf::CUICmd_OpenDlg_EmailJobConfirmation(&dialog, &facade_).Execute(), c.result);
    EXPECT_EQ(Current("MailNotify"), c.off ? "Off" : "On");
    EXPECT_EQ(Current("Duplex"), c.off ? "Long" : "None");
  }
}

// The web-page dialog: whatever its end, a dialog that leaves no address
// turns the web page off; a cancel first puts back the address it emptied.
TEST_F(OpenDialogTest, TheWebPageDialogWithoutAnAddressLeftTurnsTheWebPageOff) {
  handler_.finalSets[{"LaunchWebBrowser", "Off"}] = {{"LaunchWebBrowser", "Off"}, {"Duplex", "Long"}};
  struct Case {
    std::u16string before;
    std::u16string typed;
    INT_PTR result;
    bool off;
    std::u16string after;
  };
  for (const Case& c : {Case{u"http://a.example/", u"", IDCANCEL, false, u"http://a.example/"},
                       Case{u"", u"http://b.example/", IDCANCEL, true, u""},
                       Case{u"", u"http://b.example/", IDOK, false, u"http://b.example/"},
                       Case{u"http://a.example/", u"", IDOK, true, u""}, Case{u"", u"", -1, true, u""}}) {
    Set("LaunchWebBrowser", "On");
    Set("Duplex", "None");
    SetText("SpecifyURL", c.before);
    script_.change = [this, &c] { SetText("SpecifyURL", c.typed); };
    script_.result = c.result;
    ScriptedDialog dialog(&owner_, &facade_, "DLG_D099_Plain", true);
    EXPECT_EQ(Qvpf::CUICmd_OpenDlg_SpecifyURL(&dialog, &facade_).Execute(), c.result);
    std::u16string address;
    facade_.GetOptionWide("SpecifyURL", address);
    EXPECT_EQ(address, c.after);
    EXPECT_EQ(Current("LaunchWebBrowser"), c.off ? "Off" : "On");
    EXPECT_EQ(Current("Duplex"), c.off ? "Long" : "None");
  }
  EXPECT_EQ(Qvpf::CUICmd_OpenDlg_SpecifyURL(nullptr, &facade_).Execute(), 0);
}

TEST_F(OpenDialogTest, APropertySheetOpensAtThePageItsFeaturesActionNames) {
  for (const auto& [feature, page] : {std::pair{"Finishing", 1u}, std::pair{"Binding", 0u}}) {
    ScriptedSheet sheet(&owner_, &facade_, "PSH_D099_Sheet", true);
    sheet.CreatePages();
    ASSERT_EQ(sheet.Pages().size(), 2u);
    // The sheet's pages have no templates: it is not shown, which is no OK.
    EXPECT_EQ(Qvpf::CUICmd_OpenPropSheet(&sheet, &facade_, feature).Execute(), IDCANCEL);
    EXPECT_EQ(script_.startPage, page) << feature;
  }
  EXPECT_EQ(Qvpf::CUICmd_OpenPropSheet(nullptr, &facade_, "Finishing").Execute(), 0);
}

}  // namespace
