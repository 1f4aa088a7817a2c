// The add-covers dialog and the special pages' paper selection over the
// installed sample printer, the dialogs run modally from their templates
// in QVC4510R.DLL and driven by input actions: the factory's classes, the
// open flag, loading from list 0 or the defaults, OK and Cancel, the covers
// combo's copy to the back cover, and the paper controls' no-change and
// both-covers rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "platform/winwindow.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/dialogs/openflag.h"
#include "ui/display/ctrcreator.h"
#include "ui/display/dspcreator.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/display/layout/layouttypetable.h"
#include "ui/specialpages/csthandler_coveroptions.h"
#include "ui/specialpages/dlgaddcovers.h"
#include "ui/specialpages/paper/dspinfo_sppaper.h"
#include "ui/specialpages/paper/editbox_sppapersummary.h"
#include "ui/specialpages/paper/menuitems_sppaper.h"
#include "ui/specialpages/paper/sppaperrules.h"

namespace {

constexpr char kAddCovers[] = "DLG_D035_AddCovers";
constexpr int kCoverOptionsItem = 3511;

class AddCoversTest : public sptest::SpecialPagesDialogTest {
 protected:
  // Covers from the features, stored and list 0 emptied, as a new sheet finds
  // it.
  void StoreCovers(const std::string& covers) {
    // The page that opens the dialog has loaded the list (and its codes).
    List().LoadFromSettings(&facade_);
    Set("CoverOptions", covers);
    ASSERT_EQ(List().ApplyCoverOptions(&facade_), 0);
    DWORD size = 0;
    const BYTE* value = List().Serialize(&size);
    ASSERT_EQ(facade_.SetValue("SpecialPagesSummary", value, size), S_OK);
    List().Clear();
    List().LoadFromSettings(&facade_);
  }
};

TEST_F(AddCoversTest, TheFactoryKnowsTheDialogsByName) {
  struct Case {
    const char* name;
    bool dialog;       // a dialog is made
    bool ownClass;     // of the add-covers class
  };
  const Case cases[] = {
      {kAddCovers, true, true},
      {"DLG_D039_SPAdvancedPaperSelection", true, false},
      // Named by the factory's table but without a layout here: no dialog.
      {"D032_InstallableOptions", false, false},
      {"DLG_D099_Unknown", false, false},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<Qvpf::CDspBase> made(Qvpf::CDspCreator::CreateDialog(&owner_, &facade_, true, c.name));
    EXPECT_EQ(made != nullptr, c.dialog) << c.name;
    EXPECT_EQ(dynamic_cast<Qvpf::CDlgAddCovers*>(made.get()) != nullptr, c.ownClass) << c.name;
  }
  EXPECT_EQ(Run("DLG_D099_Unknown", {}), 0);
}

TEST_F(AddCoversTest, OkTurnsTheDialogFeaturesIntoTheCoversOfListZero) {
  SetOperation(Qvpf::kSPOpAddCovers);
  Set("SPPaperSizeNoChange", "On");
  Set("SPPaperSize", "A3");
  std::string flagWhileOpen, sizeWhileOpen, noChangeWhileOpen, title;
  const INT_PTR result = Run(kAddCovers, {"select:3511=Front and Back Covers", "click:1"}, [&](HWND modal) {
    flagWhileOpen = Option("IsOpenAddCoversDialog");
    sizeWhileOpen = Option("SPPaperSize");
    noChangeWhileOpen = Option("SPPaperSizeNoChange");
    title = Qvpf::WideToUtf8(Title(modal));
  });
  EXPECT_EQ(result, IDOK);
  // Opened without covers: the special-page defaults, nothing left unchanged.
  EXPECT_EQ(flagWhileOpen, "True");
  std::vector<std::string> defaults;
  ASSERT_EQ(facade_.GetFeatureAttributeList("SPPaperSize", "DefaultOption", defaults), S_OK);
  ASSERT_FALSE(defaults.empty());
  EXPECT_EQ(sizeWhileOpen, defaults.front());
  EXPECT_EQ(noChangeWhileOpen, "Off");
  EXPECT_EQ(title, "Add Covers");
  EXPECT_EQ(Option("IsOpenAddCoversDialog"), "False");
  ASSERT_EQ(List().GetElements().size(), 2u);
  EXPECT_EQ(List().GetElements().front()->GetKind(), Qvpf::kSPFrontCover);
  EXPECT_EQ(List().GetElements().back()->GetKind(), Qvpf::kSPBackCover);
  // Stored at once, as every change of the list is.
  DWORD size = 0;
  const BYTE* value = List().Serialize(&size);
  EXPECT_EQ(Stored(), std::vector<BYTE>(value, value + size));
}

TEST_F(AddCoversTest, CancelLeavesTheStoredValueByteForByte) {
  StoreCovers("FrontOnly");
  const std::vector<BYTE> before = Stored();
  ASSERT_EQ(before.size(), Qvpf::kSpecialPagesValueSize);
  SetOperation(Qvpf::kSPOpAddCovers);
  EXPECT_EQ(Run(kAddCovers, {"select:3511=Front and Back Covers"}), IDCANCEL);  // Escape
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Option("IsOpenAddCoversDialog"), "False");
  EXPECT_EQ(List().GetElements().size(), 1u);
}

// A dialog whose controls refuse the first OK.
class RefusingAddCovers : public Qvpf::CDlgAddCovers {
 public:
  using CDlgAddCovers::CDlgAddCovers;
  bool Validate() override { return ++m_asked > 1; }
  static Qvpf::CDspBase* Make(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                              const std::string& name) {
    return new RefusingAddCovers(owner, dataMgr, name, permission);
  }

 private:
  int m_asked = 0;
};

TEST_F(AddCoversTest, ARefusedOkChangesNeitherTheListNorTheStoredValue) {
  Qvpf::CDspCreator::Register(Qvpf::CDspCreator::Table::Dialog, kAddCovers, &RefusingAddCovers::Make);
  const std::vector<BYTE> before = Stored();
  SetOperation(Qvpf::kSPOpAddCovers);
  std::vector<std::string> flags;
  std::vector<size_t> counts;
  const INT_PTR result = Run(kAddCovers, {"select:3511=Front Cover", "click:1", "click:2"}, [&](HWND) {
    flags.push_back(Option("IsOpenAddCoversDialog"));
    counts.push_back(List().GetElements().size());
  });
  EXPECT_EQ(result, IDCANCEL);
  // Before the select, before the refused OK, and after it (before Cancel).
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[2], "True");
  EXPECT_EQ(counts[2], 0u);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(Option("IsOpenAddCoversDialog"), "False");
}

TEST_F(AddCoversTest, OpenFlagsEndWithTheDialogOrWithItsObject) {
  for (const auto life : {Qvpf::COpenFlag::Life::UntilDeleted, Qvpf::COpenFlag::Life::UntilClosed}) {
    {
      Qvpf::COpenFlag flag(&facade_, "IsOpenAddInsertsDialog", life);
      flag.Raise();
      EXPECT_EQ(Option("IsOpenAddInsertsDialog"), "True");
    }
    // Only a flag held until its object is deleted ends with it.
    EXPECT_EQ(Option("IsOpenAddInsertsDialog"), life == Qvpf::COpenFlag::Life::UntilDeleted ? "False" : "True");
    Set("IsOpenAddInsertsDialog", "False");
  }
}

TEST_F(AddCoversTest, OpeningLoadsTheCoversOfListZero) {
  struct Case {
    const char* stored;  // CoverOptions when the covers were made
    const char* opened;  // CoverOptions in the dialog
  };
  const Case cases[] = {{"BackOnly", "BackOnly"}, {"BothDifferent", "BothDifferent"}, {"Both", "Both"},
                        {"FrontOnly", "FrontOnly"}};
  for (const Case& c : cases) {
    Set("SPPaperSize", "A4");
    Set("SPPaperSize2nd", "A5");
    StoreCovers(c.stored);
    // The dialog's features moved away meanwhile; opening brings them back.
    Set("CoverOptions", "None");
    Set("SPPaperSize", "Letter");
    Set("SPPaperSize2nd", "Letter");
    SetOperation(Qvpf::kSPOpEdit);
    std::string covers, front, back, title;
    Run(kAddCovers, {}, [&](HWND modal) {
      covers = Option("CoverOptions");
      front = Option("SPPaperSize");
      back = Option("SPPaperSize2nd");
      title = Qvpf::WideToUtf8(Title(modal));
    });
    EXPECT_EQ(covers, c.opened) << c.stored;
    const bool hasFront = std::string(c.stored) != "BackOnly";
    const bool hasBack = std::string(c.stored) != "FrontOnly";
    // A side without its cover keeps what its features held.
    EXPECT_EQ(front, hasFront ? "A4" : "Letter") << c.stored;
    EXPECT_EQ(back, hasBack ? "A5" : "Letter") << c.stored;
    EXPECT_EQ(title, "Edit Special Pages") << c.stored;
    List().Clear();
  }
}

TEST_F(AddCoversTest, SwitchingToBothCopiesTheFrontPaperToTheBack) {
  struct Case {
    const char* from;
    bool copied;
  };
  for (const Case& c : {Case{"FrontOnly", true}, Case{"BothDifferent", true}, Case{"BackOnly", false},
                        Case{"None", false}}) {
    Set("CoverOptions", c.from);
    Set("SPPaperSize", "A3");
    Set("SPPaperColor", "Blue");
    Set("SPTray8Inserter", "On");
    Set("SPPaperSize2nd", "A5");
    Set("SPPaperColor2nd", "White");
    Set("SPTray8Inserter2nd", "Off");
    Qvpf::CCstHandler_CoverOptions handler(&facade_);
    EXPECT_TRUE(facade_.ChangeOptionByAction("CoverOptions", "Both", &handler, nullptr)) << c.from;
    EXPECT_EQ(Option("CoverOptions"), "Both") << c.from;
    EXPECT_EQ(Option("SPPaperSize2nd"), c.copied ? "A3" : "A5") << c.from;
    EXPECT_EQ(Option("SPPaperColor2nd"), c.copied ? "Blue" : "White") << c.from;
    EXPECT_EQ(Option("SPTray8Inserter2nd"), c.copied ? "On" : "Off") << c.from;
  }
}

// The paper controls, outside a dialog.
class PaperSelectionTest : public AddCoversTest {
 protected:
  // Two inserts selected for editing: the no-change rule applies.
  void EditTwoInserts() {
    ASSERT_EQ(facade_.SetOptionString("InsertPages", "2,5"), S_OK);
    ASSERT_EQ(List().AddInsert(&facade_), 0);
    for (const auto& element : List().GetElements()) element->SetListState(Qvpf::kSPSelected);
    SetOperation(Qvpf::kSPOpEdit);
    ASSERT_TRUE(Qvpf::UsesNoChange());
  }
  std::unique_ptr<Qvpf::CMenuEntry> Entry(const std::string& name) {
    Qvpf::CCtrCreator creator(&owner_, &facade_);
    return std::unique_ptr<Qvpf::CMenuEntry>(creator.CreateMenu(nullptr, Qvpf::kLayoutMenuItem, name, 100));
  }
  static std::vector<std::string> Texts(const Qvpf::CMenuEntry& entry) {
    std::vector<std::string> texts;
    for (const MENUITEMINFOW& item : entry.GetItems())
      texts.push_back(item.fType & MFT_SEPARATOR ? "-" : Qvpf::WideToUtf8(item.dwTypeData));
    return texts;
  }
};

TEST_F(PaperSelectionTest, CustomSizeNamesReplaceOnlyTheirTwoPlaceholders) {
  struct Case {
    std::u16string format;
    std::u16string shown;
  };
  const Case cases[] = {
      {u"Custom (%s x %s mm)", u"Custom (210 x 297 mm)"},
      {u"%ls by %ls", u"210 by 297"},
      // Any other conversion stays as it stands, a third text too.
      {u"%d %n %x: %s, %s, %s", u"%d %n %x: 210, 297, %s"},
      {u"100%", u"100%"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Qvpf::ComposeCustomSizeName(c.format, 210, 297), c.shown);
  // At most 255 characters, whatever the text.
  EXPECT_EQ(Qvpf::ComposeCustomSizeName(std::u16string(300, u'x'), 1, 2).size(), 255u);
  EXPECT_EQ(Qvpf::ComposeCustomSizeName(std::u16string(254, u'x') + u"%s", 12345, 2).size(), 255u);
}

TEST_F(PaperSelectionTest, NoChangeComesFirstAndTouchesOnlyItsFlag) {
  EditTwoInserts();
  Set("SPPaperSize", "A3");
  Qvpf::CDspInfo_NoChange adapter(&facade_, nullptr);
  ASSERT_TRUE(adapter.SetFeature("SPPaperSize"));
  EXPECT_EQ(adapter.GetNoChangeFeature(), "SPPaperSizeNoChange");
  EXPECT_EQ(adapter.GetOptionName(0), "NoChange");
  EXPECT_EQ(Qvpf::WideToUtf8(adapter.GetOptionDisplayName(0)), "No Change");
  EXPECT_FALSE(adapter.SetFeature("SPPaperSize"));  // bound already: no second entry
  EXPECT_EQ(adapter.GetOptionName(1), "Letter");
  adapter.ReadValue();
  EXPECT_EQ(adapter.GetCurrentIndex(), 3u);  // A3

  EXPECT_TRUE(adapter.ChangeSelection(nullptr, 0));
  EXPECT_EQ(Option("SPPaperSizeNoChange"), "On");
  EXPECT_EQ(Option("SPPaperSize"), "A3");
  adapter.SetCurrentIndex(3);
  EXPECT_TRUE(adapter.ReadValue());  // the flag puts it back on "NoChange"
  EXPECT_EQ(adapter.GetCurrentIndex(), 0u);

  EXPECT_TRUE(adapter.ChangeSelection(nullptr, 5));  // A5
  EXPECT_EQ(Option("SPPaperSizeNoChange"), "Off");
  EXPECT_EQ(Option("SPPaperSize"), "A5");
}

TEST_F(PaperSelectionTest, PaperMenuItemsKeepTheirIdsPastTheSeparator) {
  EditTwoInserts();
  Set("SPPaperSize", "A4");
  Set("SPTray8Inserter", "On");
  Set("SPTray8Inserter2nd", "On");
  const std::unique_ptr<Qvpf::CMenuEntry> entry = Entry("MI_CoverPaperSize");
  ASSERT_NE(dynamic_cast<Qvpf::CMenuItems_SPPaper*>(entry.get()), nullptr);
  const std::vector<std::string> texts = Texts(*entry);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "No Change");
  EXPECT_EQ(texts[1], "-");
  EXPECT_EQ(texts[2], "Letter");
  // Ids: 100 "No Change", 101 the separator, 102 "Letter", 103 "Tabloid".
  EXPECT_TRUE(entry->HandleCommand(103));
  EXPECT_EQ(Option("SPPaperSize"), "Tabloid");
  EXPECT_EQ(Option("SPTray8Inserter"), "Off");
  EXPECT_EQ(Option("SPTray8Inserter2nd"), "Off");
  EXPECT_FALSE(entry->HandleCommand(static_cast<WORD>(100 + texts.size())));  // outside the entry
  EXPECT_FALSE(entry->HandleCommand(99));
}

TEST_F(PaperSelectionTest, AChoiceForOneCoverGoesToBothWhileTheyAreAlike) {
  struct Case {
    const char* covers;
    bool copied;
  };
  for (const Case& c : {Case{"Both", true}, Case{"BothDifferent", false}}) {
    Set("CoverOptions", c.covers);
    Set("SPPaperColor", "White");
    Set("SPPaperSize", "A4");
    Set("SPPaperSize2nd", "A5");
    Set("SPPaperColor2nd", "White");
    const std::unique_ptr<Qvpf::CMenuEntry> entry = Entry("MI_BackCoverPaperColor");
    ASSERT_NE(entry, nullptr);
    const std::vector<std::string> texts = Texts(*entry);
    ASSERT_EQ(texts.front(), "White");  // no "NoChange" for covers
    EXPECT_TRUE(entry->HandleCommand(101));  // Blue
    EXPECT_EQ(Option("SPPaperColor2nd"), "Blue") << c.covers;
    EXPECT_EQ(Option("SPPaperColor"), c.copied ? "Blue" : "White") << c.covers;
    EXPECT_EQ(Option("SPPaperSize"), c.copied ? "A5" : "A4") << c.covers;
  }
}

TEST_F(PaperSelectionTest, SummariesShowThePaperTheInserterOrNoChange) {
  Set("SPPaperSize", "A3");
  Set("SPPaperColor", "Blue");
  Set("SPPaperType", "Plain");
  Set("SPTray8Inserter", "Off");
  Set("IsOpenAddExceptionsDialog", "False");
  Qvpf::CEditBox_SPPaperSummary cover(&owner_, &facade_, nullptr, "EDT_D035_CoverPaperSummary");
  EXPECT_EQ(Qvpf::WideToUtf8(cover.ComposeText()), "Paper Size: A3\r\nPaper Color: Blue\r\nPaper Type: Plain Paper\r\n");
  Set("SPPaperColorNoChange", "On");
  EXPECT_EQ(Qvpf::WideToUtf8(cover.ComposeText()), "Paper Size: A3\r\nPaper Type: Plain Paper\r\n");
  Set("SPPaperSizeNoChange", "On");
  Set("SPPaperTypeNoChange", "On");
  EXPECT_EQ(Qvpf::WideToUtf8(cover.ComposeText()), "No Change");
  Set("SPTray8Inserter", "On");
  EXPECT_EQ(Qvpf::WideToUtf8(cover.ComposeText()), "Inserter Tray");
  // The exceptions never use the inserter.
  Set("IsOpenAddExceptionsDialog", "True");
  EXPECT_EQ(Qvpf::WideToUtf8(cover.ComposeText()), "No Change");
  EXPECT_EQ(cover.GetMenuName(), "MN_CoverSelectPaper");  // no dialog: no button to ask
  Qvpf::CEditBox_SPPaperSummary reference(&owner_, &facade_, nullptr, "EDT_D035_JobSettingReferenceSummary");
  EXPECT_EQ(reference.GetMenuName(), "");
  // The document's paper type is the Basic tab's media type.
  Set("MediaType", "Thick1");
  EXPECT_NE(Qvpf::WideToUtf8(reference.ComposeText()).find("Media Type: Heavyweight 1\r\n"), std::string::npos)
      << Qvpf::WideToUtf8(reference.ComposeText());
}

}  // namespace
