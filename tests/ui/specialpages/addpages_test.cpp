// The add-inserts and add-exceptions dialogs, the custom-size dialogs and
// the special pages dialog over the installed sample printer: the page-list
// check, OK and its refusals (the dialog stays open with its flag raised),
// loading the selected entries, the insert options, the ordering of custom
// sizes and the rules run by the special pages dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "platform/winuser.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/specialpages/button_addsppages.h"
#include "ui/specialpages/combobox_insertoptions.h"
#include "ui/specialpages/dlgaddexceptions.h"
#include "ui/specialpages/dlgaddinserts.h"
#include "ui/specialpages/dlgcustomsize.h"
#include "ui/specialpages/dlgspecialpage.h"
#include "ui/specialpages/editbox_pages.h"

namespace {

constexpr char kAddInserts[] = "DLG_D036_AddInserts";
constexpr char kAddExceptions[] = "DLG_D037_AddExceptions";
// The action scripts spell these item numbers out as text, as in "type:8102=4" or
// "select:8101=After Page", so a number changed here has to change in those strings too.
constexpr int kInsertOptionsItem = 8101, kInsertPagesItem = 8102, kExceptionPagesItem = 8121;

// Starts each test with an empty record of message boxes and with list 0 loaded through the
// facade, so counts of boxes and entries belong to the test alone.
class AddPagesTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it is tested again here before
    // the facade and the list are used.
    if (IsSkipped()) return;
    qvplat::test::ClearMessageBoxes();
    List().LoadFromSettings(&facade_);
  }
  // The edit tests call this before they open a dialog under kSPOpEdit, because the dialog loads
  // what the selected entries hold.
  void SelectAll() {
    for (const auto& e : List().GetElements()) e->SetListState(Qvpf::kSPSelected);
  }
};

TEST_F(AddPagesTest, TheFactoryMakesEachDialogsClassAndControls) {
  using Check = bool (*)(Qvpf::CDspBase*);
  // A lambda without captures converts to a plain function pointer, so each row can carry the
  // dynamic_cast to its own class.
  struct Case {
    const char* name;
    Check ofClass;
  };
  const Case cases[] = {
      {kAddInserts, [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgAddInserts*>(d) != nullptr; }},
      {kAddExceptions, [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgAddExceptions*>(d) != nullptr; }},
      {"DLG_D034_SpecifyPaperSize",
       [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgSpecifyPaperSize*>(d) != nullptr; }},
      {"DLG_D040_SPSpecifyPaperSize",
       [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgSPSpecifyPaperSize*>(d) != nullptr; }},
      {"DLG_D040_SPSpecifyPaperSize2nd",
       [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgSPSpecifyPaperSize2nd*>(d) != nullptr; }},
      {"DLG_D045_SpecialPages", [](Qvpf::CDspBase* d) { return dynamic_cast<Qvpf::CDlgSepcialPage*>(d) != nullptr; }},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<Qvpf::CDspBase> made(Qvpf::CDspCreator::CreateDialog(&owner_, &facade_, true, c.name));
    // If the factory returns null, the dynamic_cast yields null as well, and the row fails under
    // its dialog name instead of crashing.
    EXPECT_TRUE(c.ofClass(made.get())) << c.name;
  }
  // The add-inserts dialog's own controls.
  SetOperation(Qvpf::kSPOpAddInserts);
  // Proves that the callback ran; without it, a dialog that never opened would skip the three
  // control checks and the test would still pass.
  bool looked = false;
  Run(kAddInserts, {}, [&](HWND modal) {
    looked = true;
    EXPECT_NE(ControlOf<Qvpf::CComboBox_InsertOptions>(modal, "CMB_D036_InsertOptions"), nullptr);
    EXPECT_NE(ControlOf<Qvpf::CEditBox_Pages>(modal, "EDT_D036_InsertPages"), nullptr);
    EXPECT_NE(ControlOf<Qvpf::CButton_AddSPPages>(modal, "BTN_D036_OK"), nullptr);
  });
  EXPECT_TRUE(looked);
}

TEST_F(AddPagesTest, PageListsAreCheckedWithinTheirLimits) {
  struct Case {
    // A std::string rather than a char pointer, because the last row is put together at run time.
    std::string text;
    int32_t exceptions;  // "ExceptionPages": pages 1 to 9999
    int32_t inserts;     // "InsertPages": pages 0 to 9999
  };
  // Zero means the list is accepted. The two columns differ only for "0", which is a legal insert
  // page but below the first exception page. 4294967297 is 2^32 + 1, so cut to 32 bits it would
  // pass as page 1. In the last row 126 spaces and "1" fill the 127 characters; if the rest
  // counted, the text would read "15-3" and give 4.
  const Case cases[] = {
      {"", 0, 0},
      {"1, 3-5, 8-", 0, 0},
      {"5-3", 4, 4},
      {"-3 8-", 5, 5},
      {"-3, 8-", 0, 0},
      {"3, -", 5, 5},
      {"-", 2, 2},
      {" , ,, ", 2, 2},
      {"10000", 3, 3},
      {"2-10000", 3, 3},
      {"0", 3, 0},
      // Too long for 32 bits: out of range, never wrapped.
      {"99999999999999999999", 3, 3},
      {"4294967297", 3, 3},
      // Double-byte characters are refused.
      {"5\xe4\xb8\x80", 1, 1},
      // Only the first 127 characters (the feature's "*MaxLength:") count.
      {std::string(126, ' ') + "1" + "5-3", 0, 0},
  };
  for (const char* dialog : {kAddExceptions, kAddInserts}) {
    // The std::string makes this a comparison of text; two char pointers would be compared by
    // address.
    const bool exceptions = dialog == std::string(kAddExceptions);
    SetOperation(exceptions ? Qvpf::kSPOpAddExceptions : Qvpf::kSPOpAddInserts);
    bool checked = false;
    Run(dialog, {}, [&](HWND modal) {
      // The callback may be called more than once while the dialog is open, and the table needs
      // only one pass.
      if (checked) return;
      checked = true;
      auto* edit = ControlOf<Qvpf::CEditBox_Pages>(modal, exceptions ? "EDT_D037_ExceptionPages" : "EDT_D036_InsertPages");
      // Inside the lambda a failed ASSERT leaves only the lambda, so the dialog still runs to its
      // end and the failure is recorded.
      ASSERT_NE(edit, nullptr);
      for (const Case& c : cases)
        EXPECT_EQ(edit->ValidatePageList(Qvpf::Utf8ToWide(c.text)), exceptions ? c.exceptions : c.inserts)
            << dialog << " \"" << c.text << "\"";
    });
    EXPECT_TRUE(checked);
  }
}

TEST_F(AddPagesTest, ConfirmedExceptionsAreStoredInListZero) {
  SetOperation(Qvpf::kSPOpAddExceptions);
  // The look callback runs before each action, so entry 0 shows OK before the typing and entry 1
  // shows it after the typing and before the click. The flag and the title keep what the last look
  // saw.
  std::vector<bool> okEnabled;
  std::string flag, title;
  const INT_PTR result =
      Run(kAddExceptions, {"type:8121=5-7", "click:1"}, [&](HWND modal) {
        okEnabled.push_back(Enabled(modal, IDOK));
        flag = Option("IsOpenAddExceptionsDialog");
        title = Qvpf::WideToUtf8(Title(modal));
      });
  EXPECT_EQ(result, IDOK);
  // Disabled while no pages are listed, enabled once they are typed.
  ASSERT_EQ(okEnabled.size(), 2u);
  EXPECT_FALSE(okEnabled[0]);
  EXPECT_TRUE(okEnabled[1]);
  EXPECT_EQ(flag, "True");
  EXPECT_EQ(title, "Add Exceptions");
  // The flag was "True" while the dialog was open, so this reads the value that closing it left
  // behind.
  EXPECT_EQ(Option("IsOpenAddExceptionsDialog"), "False");
  EXPECT_EQ(Option("ExceptionPages"), "5-7");
  ASSERT_EQ(List().GetElements().size(), 1u);
  const Qvpf::CSPElement& e = *List().GetElements().front();
  EXPECT_EQ(e.GetKind(), Qvpf::kSPException);
  EXPECT_EQ(e.GetFirstPage(), 5);
  EXPECT_EQ(e.GetLastPage(), 7);
  DWORD size = 0;
  const BYTE* value = List().Serialize(&size);
  // Compares the list in memory with the value in the settings byte for byte, which shows that OK
  // also saved the list and did not only add the entry.
  EXPECT_EQ(Stored(), std::vector<BYTE>(value, value + size));
  EXPECT_TRUE(Captions().empty());
}

TEST_F(AddPagesTest, RefusedListsKeepTheDialogOpenWithItsFlagAndTheStoredValue) {
  // 250 exceptions already: one more is refused by the list.
  for (int page = 1; page <= 499; page += 2) {
    Set("ExceptionPages", std::to_string(page));
    ASSERT_EQ(List().AddException(&facade_), Qvpf::kSPPlaced) << page;
  }
  ASSERT_EQ(List().GetElements().size(), 250u);
  // Taken before the dialog opens, so the last check can show that neither the two refused OKs nor
  // the cancel changed the stored value.
  const std::vector<BYTE> before = Stored();
  SetOperation(Qvpf::kSPOpAddExceptions);
  // One entry per action, each taken before it is served: index 0 is the fresh dialog, 1 follows
  // typing "7-5", 2 the first refused OK, 3 typing "600" and 4 the second refused OK. Page 600
  // lies past all the stored entries, so only their number can be the reason for that refusal.
  std::vector<std::string> flags, edits;
  const INT_PTR result = Run(kAddExceptions, {"type:8121=7-5", "click:1", "type:8121=600", "click:1", "click:2"},
                             [&](HWND modal) {
                               flags.push_back(Option("IsOpenAddExceptionsDialog"));
                               WCHAR text[64] = {};
                               GetDlgItemTextW(modal, kExceptionPagesItem, text, 64);
                               edits.push_back(Qvpf::WideToUtf8(text));
                             });
  EXPECT_EQ(result, IDCANCEL);
  // The backwards range: its message, the stored (empty) list back in the
  // edit; the 251st exception: the list's refusal with the feature's name.
  const std::vector<std::string> captions = Captions();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "Invalid Page Range: A range in Exception Pages ends before it starts. Enter the first page of "
                         "each range before its last page.");
  // A search with rfind at position 0 tests the beginning only, so the rest of the message may
  // change without breaking this check.
  EXPECT_EQ(captions[1].rfind("Too Many Special Pages: No more pages can be added to Exception Pages.", 0), 0u)
      << captions[1];
  ASSERT_EQ(flags.size(), 5u);
  EXPECT_EQ(edits[2], "");
  // The flag stays raised while the dialog is open after a refusal.
  EXPECT_EQ(flags[2], "True");
  EXPECT_EQ(flags[4], "True");
  EXPECT_EQ(Option("IsOpenAddExceptionsDialog"), "False");
  EXPECT_EQ(List().GetElements().size(), 250u);
  EXPECT_EQ(Stored(), before);
}

TEST_F(AddPagesTest, InsertsBeforeTheFirstPageNeedNoPageList) {
  SetOperation(Qvpf::kSPOpAddInserts);
  // Starting from "After" makes OK depend on the page list, which the first look needs to find it
  // disabled.
  Set("InsertOptions", "After");
  struct Seen {
    std::string pages, edit;
    bool ok;
  };
  std::vector<Seen> seen;
  // Cancel ends the run, so the test watches only how the controls react and adds no insert.
  const INT_PTR result = Run(kAddInserts,
                             {"type:8102=4", "select:8101=Before the First Page", "select:8101=After Page", "click:2"},
                             [&](HWND modal) {
                               WCHAR text[64] = {};
                               GetDlgItemTextW(modal, kInsertPagesItem, text, 64);
                               // The option and the edit text are recorded separately, because
                               // choosing "Before the First Page" has to empty both the setting
                               // and the control that shows it.
                               seen.push_back({Option("InsertPages"), Qvpf::WideToUtf8(text), Enabled(modal, IDOK)});
                             });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FALSE(seen[0].ok);  // "After" without pages
  EXPECT_TRUE(seen[1].ok);
  EXPECT_EQ(seen[1].edit, "4");
  // "Before": the page list emptied, OK enabled without it.
  EXPECT_EQ(seen[2].edit, "");
  EXPECT_EQ(seen[2].pages, "");
  EXPECT_TRUE(seen[2].ok);
  // The "4" typed earlier does not come back with "After Page", so OK is disabled again until
  // pages are typed.
  EXPECT_FALSE(seen[3].ok);  // "After" again, still without pages
}

TEST_F(AddPagesTest, EditingSeveralInsertsLoadsWhatTheyShare) {
  Set("SPTray8Inserter", "On");
  Set("InsertQuantity", "2");
  // The list "4, 7" gives two inserts after pages, and the empty list added under "Before" gives
  // the third, hence the size of 3 checked below.
  AddInserts("4, 7");
  Set("SPTray8Inserter", "Off");
  Set("InsertOptions", "Before");
  AddInserts("");
  ASSERT_EQ(List().GetElements().size(), 3u);
  SelectAll();
  SetOperation(Qvpf::kSPOpEdit);
  // The dialog's features moved away meanwhile.
  Set("InsertOptions", "Before");
  // The inserter, the insert options and the pages are all given values other than those expected
  // below, so the checks pass only if opening the dialog loads them from the entries.
  Set("SPTray8Inserter", "On");
  Set("InsertPages", "");
  std::string inserter, options, title, pages;
  // Both start as true, so the checks for false fail if the callback never runs.
  bool optionsEnabled = true, pagesEnabled = true;
  Run(kAddInserts, {}, [&](HWND modal) {
    // The options are read while the dialog is open, since the test is about what opening it
    // writes to the features.
    inserter = Option("SPTray8Inserter");
    options = Option("InsertOptions");
    pages = Option("InsertPages");
    title = Qvpf::WideToUtf8(Title(modal));
    optionsEnabled = Enabled(modal, kInsertOptionsItem);
    pagesEnabled = Enabled(modal, kInsertPagesItem);
  });
  // Two of the three use the inserter tray; the one before the first page
  // adds no page.
  EXPECT_EQ(inserter, "Off");
  EXPECT_EQ(options, "After");
  EXPECT_EQ(pages, "4, 7");
  EXPECT_EQ(title, "Edit Inserts");
  // Several entries share no place: the insert options and the pages are
  // dimmed.
  EXPECT_FALSE(optionsEnabled);
  EXPECT_FALSE(pagesEnabled);
}

TEST_F(AddPagesTest, ExceptionsLoadTheirPagesOrTheDefaultWhenAdding) {
  // The two exceptions differ in duplex and share their paper size. That is why the duplex flag is
  // expected "On" with the default option, while the size flag stays "Off".
  Set("ExceptionDuplex", "DuplexLongEdge");
  AddExceptions("2");
  Set("ExceptionDuplex", "Simplex");
  AddExceptions("5-6");
  ASSERT_EQ(List().GetElements().size(), 2u);
  SelectAll();
  SetOperation(Qvpf::kSPOpEdit);
  std::string duplex, duplexFlag, sizeFlag;
  std::string pages;
  // Both runs use this callback, and each run overwrites what the one before it left in the
  // strings.
  auto look = [&](HWND) {
    duplex = Option("ExceptionDuplex");
    duplexFlag = Option("ExceptionDuplexNoChange");
    sizeFlag = Option("SPPaperSizeNoChange");
    pages = Option("ExceptionPages");
  };
  Run(kAddExceptions, {}, look);
  EXPECT_EQ(duplexFlag, "On");
  EXPECT_EQ(duplex, "None");  // its "DefaultOption"
  EXPECT_EQ(sizeFlag, "Off");
  EXPECT_EQ(pages, "2, 5-6");

  // Adding while one exception is selected: its paper, the default pages.
  List().GetElements().front()->SetListState(0);
  SetOperation(Qvpf::kSPOpAddExceptions);
  Run(kAddExceptions, {}, look);
  EXPECT_EQ(duplex, "Simplex");
  EXPECT_EQ(duplexFlag, "Off");
  EXPECT_EQ(pages, "");
}

// The job's size dialog whose controls refuse every OK.
class RefusingSpecifyPaperSize : public Qvpf::CDlgSpecifyPaperSize {
 public:
  using CDlgSpecifyPaperSize::CDlgSpecifyPaperSize;
  bool Validate() override { return false; }
  // Has the parameter order the creator calls with, where the permission comes before the name;
  // the constructor takes these two the other way round. The caller owns the returned dialog.
  static Qvpf::CDspBase* Make(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, bool permission,
                              const std::string& name) {
    return new RefusingSpecifyPaperSize(owner, dataMgr, name, permission);
  }
};

TEST_F(AddPagesTest, CustomSizesAreOrderedAndCopiedAfterValidation) {
  struct Case {
    const char* dialog;
    const char* covers;
    int32_t width, length;
    const char* widthFeature;
    const char* lengthFeature;
    const char* otherWidth;  // expected copy target, or null
  };
  const Case cases[] = {
      {"DLG_D034_SpecifyPaperSize", "Both", 2970, 2100, "CustomPageWidth", "CustomPageLength", nullptr},
      {"DLG_D040_SPSpecifyPaperSize", "Both", 2970, 2100, "SPCustomPageWidth", "SPCustomPageLength",
       "SPCustomPageWidth2nd"},
      {"DLG_D040_SPSpecifyPaperSize", "BothDifferent", 2970, 2100, "SPCustomPageWidth", "SPCustomPageLength",
       nullptr},
      {"DLG_D040_SPSpecifyPaperSize2nd", "Both", 2500, 2500, "SPCustomPageWidth2nd", "SPCustomPageLength2nd",
       "SPCustomPageWidth"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the number of boxes checked below belongs to this dialog alone.
    qvplat::test::ClearMessageBoxes();
    // Set again for each row, because the first one leaves "SpecifySize" behind.
    Set("PaperSize", "A4");
    Set("CoverOptions", c.covers);
    // No row uses 1500, so a second width that still holds it was not copied, and one that changed
    // was.
    for (const char* f : {"SPCustomPageWidth", "SPCustomPageWidth2nd"}) ASSERT_EQ(facade_.SetOptionInt(f, 1500), S_OK);
    ASSERT_EQ(facade_.SetOptionInt(c.widthFeature, c.width), S_OK);
    ASSERT_EQ(facade_.SetOptionInt(c.lengthFeature, c.length), S_OK);
    EXPECT_EQ(Run(c.dialog, {"click:1"}), IDOK) << c.dialog;
    // Only a width greater than the length is exchanged, with one message: 2970 by 2100 becomes
    // 2100 by 2970. The square 2500 by 2500 stays as it is and shows no box.
    const bool swapped = c.width > c.length;
    EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), swapped ? 1u : 0u) << c.dialog;
    int32_t width = 0, length = 0, other = 0;
    facade_.GetOptionInt(c.widthFeature, width);
    facade_.GetOptionInt(c.lengthFeature, length);
    EXPECT_EQ(width, std::min(c.width, c.length)) << c.dialog;
    EXPECT_EQ(length, std::max(c.width, c.length)) << c.dialog;
    if (c.otherWidth != nullptr) {
      facade_.GetOptionInt(c.otherWidth, other);
      EXPECT_EQ(other, width) << c.dialog;
    } else if (std::string(c.dialog) != "DLG_D034_SpecifyPaperSize") {
      // With "BothDifferent" the two covers keep their own sizes, so the second width must still
      // be the 1500 set above.
      facade_.GetOptionInt("SPCustomPageWidth2nd", other);
      EXPECT_EQ(other, 1500) << c.dialog << " " << c.covers;
    }
    EXPECT_EQ(Option("PaperSize"), c.otherWidth == nullptr && c.widthFeature == std::string("CustomPageWidth")
                                       ? "SpecifySize"
                                       : "A4")
        << c.dialog;
  }
  // A refused validation: OK writes nothing of its own.
  Qvpf::CDspCreator::Register(Qvpf::CDspCreator::Table::Dialog, "DLG_D034_SpecifyPaperSize",
                              &RefusingSpecifyPaperSize::Make);
  // This is the pair the first row saw exchanged, so a width still at 2970 after OK shows that the
  // ordering did not run. The refusing class stays registered until TearDown clears the
  // registrations.
  ASSERT_EQ(facade_.SetOptionInt("CustomPageWidth", 2970), S_OK);
  ASSERT_EQ(facade_.SetOptionInt("CustomPageLength", 2100), S_OK);
  Set("PaperSize", "A4");
  qvplat::test::ClearMessageBoxes();
  std::vector<std::string> sizes;
  std::vector<int32_t> widths;
  // The refused OK leaves the dialog open, so a second action has to cancel it. Index 1 is the
  // look between the two clicks.
  EXPECT_EQ(Run("DLG_D034_SpecifyPaperSize", {"click:1", "click:2"},
                [&](HWND) {
                  sizes.push_back(Option("PaperSize"));
                  int32_t width = 0;
                  facade_.GetOptionInt("CustomPageWidth", width);
                  widths.push_back(width);
                }),
            IDCANCEL);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1], "A4");
  EXPECT_EQ(widths[1], 2970);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
}

TEST_F(AddPagesTest, TheSpecialPagesDialogReloadsTheListAndRunsTheRules) {
  Set("SPPaperType", "Thin");
  AddExceptions("2");
  DWORD size = 0;
  const BYTE* value = List().Serialize(&size);
  ASSERT_EQ(facade_.SetValue("SpecialPagesSummary", value, size), S_OK);
  // Emptied after its bytes are stored, so the one entry seen in the open dialog can only have
  // come from the stored value.
  List().Clear();
  Set("SP_CNST_6624_6644_6681_THIN_PAPER", "False");
  size_t shown = 0;
  std::string flagBeforeOk;
  EXPECT_EQ(Run("DLG_D045_SpecialPages", {"click:1"},
                [&](HWND) {
                  shown = List().GetElements().size();
                  // Still "False" at this point, which ties the change to "True" to the OK click
                  // and not to opening the dialog.
                  flagBeforeOk = Option("SP_CNST_6624_6644_6681_THIN_PAPER");
                }),
            IDOK);
  EXPECT_EQ(shown, 1u);
  EXPECT_EQ(flagBeforeOk, "False");
  EXPECT_EQ(Option("SP_CNST_6624_6644_6681_THIN_PAPER"), "True");
}

}  // namespace
