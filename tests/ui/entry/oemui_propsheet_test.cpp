// The property-sheet calls through the plug-in object: the check of the
// initial parameter, the tabs of the layout through the registered display
// kinds, and the commit at SET_RESULT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/storage/userregistry.h"
#include "host/core/ui_plugin.h"
#include "tests/ui/ui_test_support.h"
#include "ui/display/dspcreator.h"
#include "ui/system/bidiexe.h"
#include "ui/system/systemuiinfo.h"

namespace {

using uitest::PluginObjectTest;

// Plays the host of a document property sheet: the fixture fills the sheet's information block,
// sends it reason by reason to the plug-in object, and lets a recorder stand behind the page
// callback. For a tab name registered here the display creator calls MakeSheetPage, and the
// resulting page adds itself through its owner's callback, so it appears in the recorder beside
// the plain tab pages. Registrations must be in place before the INIT call, since that call builds
// the pages. The registrations and the resource module map outlive a test and are therefore
// cleared on both sides.
class SheetPage : public Qvpf::CDspBase {
 public:
  // The base takes the name before the permission, the reverse of the order used here and in the
  // registered function.
  SheetPage(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission, const std::string& name)
      : CDspBase(owner, dataMgr, name, permission) {}
  LONG_PTR CreatePage() override {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    // With this flag the title comes from pszTitle and not from the caption of the dialog
    // template.
    page.dwFlags = PSP_USETITLE;
    page.pszTemplate = MAKEINTRESOURCEW(1000);
    page.pszTitle = u"Sheet page";
    auto* owner = GetOwner();
    // The callback returns the handle of the added page, which is kept in the base as well as
    // returned. The page description lives on the stack, so the callback has to take what it needs
    // before it returns.
    SetPageHandle(owner->GetCallback()(owner->GetPropertySheet(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                       reinterpret_cast<LPARAM>(&page), 0));
    return GetPageHandle();
  }
  void InitializeData(bool, HWND) override {}
  bool UseToolTips() override { return true; }
};

Qvpf::CDspBase* MakeSheetPage(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                              const std::string& name) {
  return new SheetPage(owner, dataMgr, permission, name);
}

// The information block points to the parameters, and these point into the devmode. All three are
// members so that the pointers stay valid over the separate calls from INIT to DESTROY.
class SheetEntryTest : public PluginObjectTest {
 protected:
  void SetUp() override {
    PluginObjectTest::SetUp();
    // The resource DLLs' module map is the process's: one an earlier test
    // left would name its own folder and modules.
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::CDspCreator::ClearRegistrations();
  }
  void TearDown() override {
    Qvpf::CDspCreator::ClearRegistrations();
    Qvpf::CResourceAccess::ReleaseShared();
    PluginObjectTest::TearDown();
  }
  // Call this before Call. The assertion inside ends only this helper, not the test that uses it.
  void Prepare(DWORD flags) {
    Start();
    Size();
    ASSERT_EQ(Default(devmode_), S_OK);
    parameters_.cbSize = sizeof(parameters_);
    parameters_.hPrinter = Printer();
    parameters_.pPrinterName = const_cast<PWSTR>(kPrinter);
    // The pointers into the devmode are taken after Default has filled it; resizing the vector
    // later would leave them dangling.
    parameters_.pPublicDM = prntest::Dm(devmode_);
    parameters_.pOEMDM = Section(devmode_);
    parameters_.dwFlags = flags;
    info_.cbSize = sizeof(info_);
    info_.Version = PROPSHEETUI_INFO_VERSION;
    info_.hComPropSheet = recorder_.Handle();
    info_.pfnComPropSheet = &prnhost::core::ComPropSheetRecorder::Callback;
    info_.lParamInit = reinterpret_cast<LPARAM>(&parameters_);
  }
  // Each call reuses the same block, so Result and the initial parameter carry over from one
  // reason to the next. The second argument matters for SET_RESULT, which passes its result
  // structure there.
  LONG Call(WORD reason, LPARAM lParam = 0) {
    info_.Reason = reason;
    return object_->DocumentPropertySheets(&info_, lParam);
  }

  std::vector<BYTE> devmode_;
  OEMUIPSPARAM parameters_{};
  PROPSHEETUI_INFO info_{};
  prnhost::core::ComPropSheetRecorder recorder_;
};

TEST_F(SheetEntryTest, AnInitialParameterOfAnotherSizeMakesNoSheet) {
  Prepare(0);
  // Eight bytes short of the real structure is enough for the parameter to be refused.
  parameters_.cbSize = sizeof(parameters_) - 8;
  // An arbitrary non-zero mark: finding it unchanged shows that the refused call did not write a
  // result.
  info_.Result = 5;
  EXPECT_EQ(Call(PROPSHEETUI_REASON_INIT), 0);
  EXPECT_EQ(info_.Result, 5u);  // no sheet answered
  // A missing parameter is refused in the same way, so the pointer has to be checked before its
  // size field is read.
  info_.lParamInit = 0;
  EXPECT_EQ(Call(PROPSHEETUI_REASON_INIT), 0);
}

TEST_F(SheetEntryTest, RegisteredKindsAddTheirPagesInLayoutOrder) {
  Qvpf::CDspCreator::RegisterTab("TAB_T013_Basic", &MakeSheetPage);
  Qvpf::CDspCreator::RegisterTab("TAB_T015_Finishing", &MakeSheetPage);
  Prepare(DM_USER_DEFAULT);
  EXPECT_EQ(Call(PROPSHEETUI_REASON_INIT), 0);
  // The layout, tray and paper/output tabs between them and the special-pages
  // tab after them have no class of their own here: plain tab pages from their
  // templates and name strings.
  ASSERT_EQ(recorder_.pages.size(), 10u);
  EXPECT_EQ(recorder_.pages[0].title, u"Sheet page");
  EXPECT_EQ(recorder_.pages[0].templateId, 1000u);
  EXPECT_EQ(recorder_.pages[1].title, u"Layout");
  EXPECT_EQ(recorder_.pages[1].templateId, 1200u);
  EXPECT_EQ(recorder_.pages[2].title, u"Tray/Output");
  EXPECT_EQ(recorder_.pages[2].templateId, 3400u);
  EXPECT_EQ(recorder_.pages[3].title, u"Paper/Output");
  EXPECT_EQ(recorder_.pages[3].templateId, 3000u);
  EXPECT_EQ(recorder_.pages[5].title, u"Special Pages");
  EXPECT_EQ(recorder_.pages[5].templateId, 5000u);
  EXPECT_EQ(recorder_.pages[6].title, u"Graphics");
  EXPECT_EQ(recorder_.pages[6].templateId, 3300u);
  EXPECT_EQ(recorder_.pages[7].title, u"Color");
  EXPECT_EQ(recorder_.pages[7].templateId, 6000u);
  EXPECT_EQ(recorder_.pages[8].title, u"Watermark/Form");
  EXPECT_EQ(recorder_.pages[8].templateId, 9140u);
  EXPECT_EQ(recorder_.pages[9].title, u"Fax");
  EXPECT_EQ(recorder_.pages[9].templateId, 1250u);
  // Pages 0 and 4 both come from SheetPage, with the same title and template, so the handles are
  // what tells them apart.
  EXPECT_NE(recorder_.pages[0].handle, recorder_.pages[4].handle);
  DWORD counter = 0;
  ASSERT_TRUE(Qvpf::ReadBidiReferenceCounter({Printer(), Qvpf::kPrinterBidiKey}, counter));
  // The counter rises to 1 with the open sheet and must be back at 0 after DESTROY; the commit at
  // SET_RESULT does not stand in for that call.
  EXPECT_EQ(counter, 1u);
  // The user's printing preferences: committed with the preference mark.
  SETRESULT_INFO result{};
  result.cbSize = sizeof(result);
  result.Result = CPSUI_OK;
  EXPECT_EQ(Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), S_OK);
  EXPECT_EQ(Call(PROPSHEETUI_REASON_DESTROY), 0);
  ASSERT_TRUE(Qvpf::ReadBidiReferenceCounter({Printer(), Qvpf::kPrinterBidiKey}, counter));
  EXPECT_EQ(counter, 0u);
}

}  // namespace
