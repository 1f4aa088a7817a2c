// The display factories over a small layout: a name with a class of its own
// gets it once the class registers, any other name the generic display of
// its layout type or none; a property sheet is made with its pages and
// opens on page 0 for a start page it lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/ui/display/display_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/dspcreator.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dspproppage.h"
#include "ui/display/dsppropsheet.h"
#include "ui/display/dsptab.h"

namespace {

using Qvpf::CDspCreator;

const char kCreatorLayout[] = R"(*LayoutHierarchy: DOCPROP
{
  *Tab: TAB_T013_Basic
  *Tab: TAB_T099_Plain
  *PropSheet: PSH_D099_Sheet
  {
    *PropPage: CTAB_C099_One
    *Dialog: DLG_D099_Plain
    *PropPage: CTAB_C099_Two
  }
}
*Tab: TAB_T013_Basic
{
  *Title: "Basic"
}
*Tab: TAB_T099_Plain
{
  *Title: "Plain"
}
*Dialog: DLG_D099_Plain
{
  *Title: "Dialog"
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

class OwnTab : public Qvpf::CDspTab {
 public:
  using CDspTab::CDspTab;
};

Qvpf::CDspBase* MakeOwnTab(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                           const std::string& name) {
  return new OwnTab(owner, dataMgr, name, permission);
}

class DspCreatorTest : public dsptest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    CDspCreator::ClearRegistrations();
    Load(kCreatorLayout);
  }
  void TearDown() override {
    CDspCreator::ClearRegistrations();
    DisplayTest::TearDown();
  }
  std::unique_ptr<Qvpf::CDspBase> Tab(const std::string& name) {
    return std::unique_ptr<Qvpf::CDspBase>(CDspCreator::CreateTab(&owner_, &facade_, true, name));
  }
  std::unique_ptr<Qvpf::CDspBase> Dialog(const std::string& name) {
    return std::unique_ptr<Qvpf::CDspBase>(CDspCreator::CreateDialog(&owner_, &facade_, true, name));
  }
  std::unique_ptr<Qvpf::CDspBase> Page(const std::string& name) {
    return std::unique_ptr<Qvpf::CDspBase>(CDspCreator::CreatePropPage(&owner_, &facade_, true, name));
  }
};

TEST_F(DspCreatorTest, NamesFallToTheGenericDisplayOfTheirLayoutTypeOrToNone) {
  struct Case {
    const char* name;
    bool tab, dialog, sheet, page;
  };
  for (const Case& c : {Case{"TAB_T099_Plain", true, false, false, false},
                        Case{"TAB_T013_Basic", true, false, false, false},
                        Case{"DLG_D099_Plain", false, true, false, false},
                        Case{"PSH_D099_Sheet", false, true, true, false},
                        Case{"CTAB_C099_One", false, false, false, true},
                        // A name the layout does not know, and one that differs in case.
                        Case{"TAB_T099_Missing", false, false, false, false},
                        Case{"tab_t099_plain", false, false, false, false}}) {
    auto tab = Tab(c.name);
    EXPECT_EQ(dynamic_cast<Qvpf::CDspTab*>(tab.get()) != nullptr, c.tab) << c.name;
    auto dialog = Dialog(c.name);
    EXPECT_EQ(dynamic_cast<Qvpf::CDspDlg*>(dialog.get()) != nullptr, c.dialog) << c.name;
    EXPECT_EQ(dynamic_cast<Qvpf::CDspPropSheet*>(dialog.get()) != nullptr, c.sheet) << c.name;
    auto page = Page(c.name);
    EXPECT_EQ(dynamic_cast<Qvpf::CDspPropPage*>(page.get()) != nullptr, c.page) << c.name;
    if (tab != nullptr) {
      EXPECT_EQ(tab->GetName(), c.name);
    }
  }
}

TEST_F(DspCreatorTest, ARegisteredClassTakesItsRowWhateverTheLayoutType) {
  EXPECT_FALSE(CDspCreator::IsRegistered(CDspCreator::Table::Tab, "TAB_T013_Basic"));
  CDspCreator::RegisterTab("TAB_T013_Basic", &MakeOwnTab);
  auto basic = Tab("TAB_T013_Basic");
  EXPECT_NE(dynamic_cast<OwnTab*>(basic.get()), nullptr);
  EXPECT_TRUE(basic->HasPermission());
  // The other rows and the generic tabs are untouched.
  EXPECT_EQ(dynamic_cast<OwnTab*>(Tab("TAB_T099_Plain").get()), nullptr);
  // The rows of the three tables stay after the registrations are cleared.
  CDspCreator::ClearRegistrations();
  EXPECT_EQ(dynamic_cast<OwnTab*>(Tab("TAB_T013_Basic").get()), nullptr);
  const auto dialogs = CDspCreator::TableNames(CDspCreator::Table::Dialog);
  EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "DLG_D002_SecurePrint"), dialogs.end());
  EXPECT_EQ(CDspCreator::TableNames(CDspCreator::Table::PropPage).size(), 2u);
}

TEST_F(DspCreatorTest, ASheetHasItsPagesInLayoutOrderAndOpensOnPageZeroForAnUnknownStart) {
  auto display = Dialog("PSH_D099_Sheet");
  auto* sheet = dynamic_cast<Qvpf::CDspPropSheet*>(display.get());
  ASSERT_NE(sheet, nullptr);
  // The dialog among the sheet's children is no page.
  ASSERT_EQ(sheet->Pages().size(), 2u);
  EXPECT_EQ(sheet->Pages()[0]->GetName(), "CTAB_C099_One");
  EXPECT_EQ(sheet->Pages()[1]->GetName(), "CTAB_C099_Two");
  sheet->SetStartPage("CTAB_C099_Two");
  EXPECT_EQ(sheet->GetStartPage(), 1u);
  sheet->SetStartPage("CTAB_C099_Missing");
  EXPECT_EQ(sheet->GetStartPage(), 0u);
  // Without templates the sheet cannot be shown, which is no OK.
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

// Every class of its own reads its layout node as it is built: over a
// layout that lacks the name none is made, nothing is thrown, and a dialog
// procedure whose display throws answers 0 to its message.
TEST_F(DspCreatorTest, AClassOfItsOwnIsNotMadeForANameTheLayoutLacks) {
  prnui::RegisterDisplayClasses();
  struct Table {
    CDspCreator::Table table;
    Qvpf::CDspBase* (*create)(Qvpf::CSystemUIInfo*, Qvpf::IDataMgr*, bool, const std::string&);
  };
  for (const Table& t : {Table{CDspCreator::Table::Tab, &CDspCreator::CreateTab},
                         Table{CDspCreator::Table::Dialog, &CDspCreator::CreateDialog},
                         Table{CDspCreator::Table::PropPage, &CDspCreator::CreatePropPage}}) {
    for (const std::string& name : CDspCreator::TableNames(t.table)) {
      if (name == "TAB_T013_Basic") continue;  // in the small layout
      Qvpf::CDspBase* made = reinterpret_cast<Qvpf::CDspBase*>(1);
      EXPECT_NO_THROW(made = t.create(&owner_, &facade_, true, name)) << name;
      EXPECT_EQ(made, nullptr) << name;
      if (made != reinterpret_cast<Qvpf::CDspBase*>(1)) delete made;
    }
  }
}

class ThrowingDialog : public Qvpf::CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  LRESULT OnMessage(Qvpf::CMsgInfo&) override { throw std::invalid_argument("thrown by the display"); }
};

TEST_F(DspCreatorTest, ADialogProcedureAnswersZeroWhenItsDisplayThrows) {
  ThrowingDialog dialog(&owner_, &facade_, "DLG_D099_Plain", true);
  HWND window = Item(0);
  ASSERT_NE(window, nullptr);
  INT_PTR answer = 1;
  EXPECT_NO_THROW(answer = Qvpf::CDspDlg::DialogProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&dialog)));
  EXPECT_EQ(answer, 0);
  EXPECT_NO_THROW(answer = Qvpf::CDspDlg::DialogProc(window, WM_COMMAND, IDOK, 0));
  EXPECT_EQ(answer, 0);
}

}  // namespace
