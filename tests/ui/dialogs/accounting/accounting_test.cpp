// The accounting dialog and the print-time user-details pop-up over the
// sample printer: the standard accounting's items, "UseTool" without the
// accounting component, the job-owner choice that clears the password, the
// login name's cut, the Defaults button of user mode without permission,
// the pop-up's defaults, required ID, masks and OK button, and the
// print-time run of the pop-up.
#include <gtest/gtest.h>

#include "platform/testhooks.h"
#include "platform/winstring.h"
#include "tests/ui/dialogs/jobtype/jobtype_fixture.h"
#include "ui/dialogs/accounting/editbox_jobownername_init.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/docevent/core/doceventobject.h"

namespace {

using jobtypetest::JobTypeDialogTest;

// The tests store option values, open a dialog through Drive with a list of actions, look at its
// controls from a callback while it is open, and compare the stored options afterwards. The
// callback runs on the freshly opened dialog and again after an action, so one selection yields
// two recorded states. A dialog that the actions leave open ends as cancelled. Options have to be
// set before Drive, because opening a dialog already reads them and changes some.
constexpr int kOkItem = 1;
// These numbers belong to the pop-up. The accounting dialog has its own boxes, such as 8275 for
// the job owner's name, so the constants cannot be used there.
constexpr int kJobOwnerItem = 8251;
constexpr int kAccountIdItem = 8255;
constexpr int kBillingIdItem = 8257;
constexpr int kBillingPasswordItem = 8259;

class NoPermissionUIInfo : public ctrltest::TestUIInfo {
 public:
  // The flag is inherited, so it is set in the constructor's body after the base has been built.
  NoPermissionUIInfo() : TestUIInfo(Qvpf::kUiKindDocument) { m_mayChange = false; }
};

class AccountingTest : public JobTypeDialogTest {
 protected:
  // A text feature's value (the narrow read, which also answers for an
  // empty text).
  std::string Wide(const std::string& feature) { return Option(feature); }
  static bool Enabled(HWND dialog, int item) { return IsWindowEnabled(GetDlgItem(dialog, item)) != FALSE; }
  // A window counts as visible only while its parents are visible too, so this is asked from the
  // callback, with the dialog on screen.
  static bool Shown(HWND dialog, int item) { return IsWindowVisible(GetDlgItem(dialog, item)) != FALSE; }
  // An edit box without a mask answers 0, and a mask other than the asterisk would count as
  // unmasked here.
  static bool Masked(HWND dialog, int item) { return SendMessageW(GetDlgItem(dialog, item), EM_GETPASSWORDCHAR, 0, 0) == '*'; }
};

TEST_F(AccountingTest, TheStandardAccountingItemsFollowTheSystem) {
  Set("AccountingSystem", "Standard");
  std::vector<bool> shown;
  Drive({"select:8271=None"}, [&](HWND modal) { shown.push_back(Shown(modal, 30075) && Shown(modal, 30076)); },
        [&] { return OpenDialog("DLG_D001_Accounting"); });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0]);
  EXPECT_FALSE(shown[1]);

  // Opened without the standard accounting, they are hidden from the start.
  Set("AccountingSystem", "None");
  shown.clear();
  // Here either item showing is enough to fail, whereas the first part needs both of them to be
  // visible.
  Drive({}, [&](HWND modal) { shown.push_back(Shown(modal, 30075) || Shown(modal, 30076)); },
        [&] { return OpenDialog("DLG_D001_Accounting"); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0]);
}

TEST_F(AccountingTest, UseToolIsNeitherOfferedNorKeptWithoutTheComponent) {
  Set("AccountingSystem", "UseTool");
  std::string whileOpen;
  // It starts as true so that the test fails if the callback never runs.
  bool offered = true;
  Drive({}, [&](HWND modal) {
    whileOpen = Option("AccountingSystem");
    // A start index of -1 searches the list from its beginning, and CB_ERR means that no entry has
    // exactly this text.
    offered = SendMessageW(GetDlgItem(modal, 8271), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(u"Accounting Tool")) != CB_ERR;
  }, [&] { return OpenDialog("DLG_D001_Accounting"); });
  // The stored value is replaced while the dialog is open, so the rest of the dialog never works
  // with a system that it does not offer.
  EXPECT_EQ(whileOpen, "None");
  EXPECT_FALSE(offered);
}

TEST_F(AccountingTest, ChangingTheJobOwnerChoiceClearsTheModesPasswordSilently) {
  Set("AccountMode", "Administrator");
  Set("SpecifyJobOwnerName_Admin", "LoginName");
  Set("JobOwnerNamePassword_Admin", "secret");
  Set("JobOwnerNamePassword_User", "kept");
  std::string password;
  // EnterName; the typed name keeps OK from message 75.
  Drive({"select:8273=1", "type:8275=Dana", "click:1"}, [&](HWND) { password = Wide("JobOwnerNamePassword_Admin"); },
        [&] { return OpenDialog("DLG_D001_Accounting"); });
  EXPECT_EQ(password, "");
  EXPECT_EQ(Wide("JobOwnerNamePassword_Admin"), "");
  // Only the password of the current mode is cleared. The mode is Administrator, so the user
  // mode's password survives.
  EXPECT_EQ(Wide("JobOwnerNamePassword_User"), "kept");
  EXPECT_EQ(Option("SpecifyJobOwnerName_Admin"), "EnterName");
  EXPECT_EQ(Wide("JobOwnerName_Admin"), "Dana");
  EXPECT_TRUE(Captions().empty());
}

TEST_F(AccountingTest, OkNeedsAJobOwnerNameInAnEnabledBox) {
  Set("AccountMode", "User");
  Set("SpecifyJobOwnerName_User", "EnterName");
  Set("JobOwnerName_User", "");
  // OK is refused with a message and the dialog stays open, so the run ends as cancelled although
  // the button was clicked.
  EXPECT_EQ(Drive({"click:1"}, nullptr, [&] { return OpenDialog("DLG_D001_Accounting"); }), IDCANCEL);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Job Owner"});
  // Bound to the login name, the box is read-only and never empty.
  Set("SpecifyJobOwnerName_User", "LoginName");
  std::string shown;
  EXPECT_EQ(Drive({"click:1"}, [&](HWND modal) { shown = Text(modal, 8275); },
                  [&] { return OpenDialog("DLG_D001_Accounting"); }),
            IDOK);
  EXPECT_FALSE(shown.empty());
  EXPECT_TRUE(Captions().empty());
}

// An ID the person deletes is stored empty, and the box stays empty.
TEST_F(AccountingTest, DeletedIdsStayDeleted) {
  Set("AccountingSystem", "Standard");
  Set("AccountMode", "User");
  Set("AccountIDSelection", "UseAll");
  Set("AccountID_User", "abc");
  Set("BillingID_User", "xyz");
  // The dialog's own boxes (the pop-up's have other numbers).
  constexpr int kAccountId = 8279, kBillingId = 8281;
  std::vector<std::string> actions;
  for (int item : {kAccountId, kBillingId}) {
    actions.push_back("click:" + std::to_string(item));
    actions.push_back("key:end");
    // Three backspaces from the end remove exactly the three characters of "abc" or "xyz".
    for (int i = 0; i < 3; ++i) actions.push_back("key:backspace");
  }
  // The focus leaves the last box before OK is clicked, so both boxes have been edited and left.
  actions.push_back("key:tab");
  actions.push_back("click:1");
  std::string account, billing;
  EXPECT_EQ(Drive(actions,
                  [&](HWND modal) {
                    // Each call overwrites the texts, so the last state seen is the one compared.
                    account = Text(modal, kAccountId);
                    billing = Text(modal, kBillingId);
                  },
                  [&] { return OpenDialog("DLG_D001_Accounting"); }),
            IDOK)
      << Captions().size();
  EXPECT_EQ(account, "");
  EXPECT_EQ(billing, "");
  EXPECT_EQ(Wide("AccountID_User"), "");
  EXPECT_EQ(Wide("BillingID_User"), "");
}

TEST(LoginName, IsCutAtAWholeDoubleByteCharacter) {
  const UINT previous = GetACP();
  qvplat::test::SetAnsiCodePage(932);
  const std::u16string name(20, u'\u3042');
  // In code page 932 this character takes two bytes, so the name has 40. Within 31 bytes 15
  // characters fit, using 30; a sixteenth would need 32, and half of it is not kept.
  const std::u16string cut = Qvpf::CEditBox_JobOwnerName_Init::CutLoginName(name, 31);
  // The code page applies to the whole process, so it is put back before the result is checked.
  qvplat::test::SetAnsiCodePage(previous);
  EXPECT_EQ(cut, std::u16string(15, u'\u3042'));
}

TEST_F(AccountingTest, DefaultsInUserModeWithoutPermissionResetOnlyTheUserFeatures) {
  Set("AccountMode", "User");
  Set("AccountingSystem", "Standard");
  Set("HideAccountID_User", "True");
  Set("HideAccountID_Admin", "True");
  Set("SpecifyJobOwnerName_User", "EnterName");
  Set("JobOwnerName_User", "Erin");
  Set("BillingID_User", "B-1");
  Set("BillingID_Admin", "B-2");
  NoPermissionUIInfo viewer;
  // The first click is the Defaults button and the second is OK, which keeps the reset values. The
  // administrator's options were set to values of their own beforehand, so a reset that reached
  // too far would show.
  Drive({"click:8285", "click:1"}, nullptr, [&] { return OpenDialog("DLG_D001_Accounting", "", &viewer); });
  EXPECT_EQ(Option("HideAccountID_User"), "False");
  EXPECT_EQ(Option("SpecifyJobOwnerName_User"), "LoginName");
  EXPECT_EQ(Wide("JobOwnerName_User"), "");
  EXPECT_EQ(Wide("BillingID_User"), "");
  EXPECT_EQ(Option("HideAccountID_Admin"), "True");
  EXPECT_EQ(Wide("BillingID_Admin"), "B-2");
  // The accounting system is shared by both modes, so it is left alone as well.
  EXPECT_EQ(Option("AccountingSystem"), "Standard");
}

TEST_F(AccountingTest, ThePopUpRequiresTheBillingIdWhenNoAccountIdIsUsed) {
  Set("AccountIDSelection", "UseAll");
  Set("SelectAccountingID", "None");
  Set("AccountSpecify", "JobOwner");
  Set("BillingID_Popup", "");
  std::vector<std::pair<bool, bool>> states;  // OK, billing password
  std::string specify;
  Drive({"type:8257=b", "key:back"}, [&](HWND modal) {
    states.emplace_back(Enabled(modal, kOkItem), Enabled(modal, kBillingPasswordItem));
    specify = Option("AccountSpecify");
  }, [&] { return OpenDialog("DLG_D030_EnterUserDetails"); });
  // Opening the pop-up already moves this option from JobOwner to BillingID, because no accounting
  // ID is selected.
  EXPECT_EQ(specify, "BillingID");
  ASSERT_EQ(states.size(), 3u);
  // The three states are: just opened, after typing "b", and after deleting it again. OK and the
  // password box follow the billing ID at each keystroke, not only when the box is left.
  EXPECT_EQ(states[0].first, false);
  EXPECT_EQ(states[1], std::make_pair(true, true));
  EXPECT_EQ(states[2], std::make_pair(false, false));
  // Cancel put the opening's change back.
  EXPECT_EQ(Option("AccountSpecify"), "JobOwner");
}

TEST_F(AccountingTest, ThePopUpOpensWithDefaultsAndMasksByTheMode) {
  Set("AccountMode", "Administrator");
  Set("DisplayPreviousAccountSettings_Admin", "False");
  Set("HideJobOwnerName_Admin", "True");
  Set("HideAccountID_Admin", "False");
  Set("AccountIDSelection", "UserID_AccountID");
  Set("SelectAccountingID", "AccountID");
  Set("JobOwnerName_Popup", "last job");
  std::string owner;
  // The flags start opposite to the expected results, so a callback that never ran would not pass
  // unnoticed.
  bool ownerMasked = false, billingMasked = false, accountMasked = true, okEnabled = false;
  Drive({}, [&](HWND modal) {
    owner = Wide("JobOwnerName_Popup");
    ownerMasked = Masked(modal, kJobOwnerItem);
    billingMasked = Masked(modal, kBillingIdItem);
    accountMasked = Masked(modal, kAccountIdItem);
    okEnabled = Enabled(modal, kOkItem);
  }, [&] { return OpenDialog("DLG_D030_EnterUserDetails"); });
  // The previous settings are not to be shown, so the stored "last job" is emptied as the pop-up
  // opens.
  EXPECT_EQ(owner, "");
  EXPECT_TRUE(ownerMasked);
  // The billing ID is masked although this test sets no option for it, while the other two boxes
  // follow their Hide options for the administrator mode.
  EXPECT_TRUE(billingMasked);
  EXPECT_FALSE(accountMasked);
  // The account ID identifies the account: no job owner is required.
  EXPECT_TRUE(okEnabled);
}

// The cancel is the person's answer: no message follows it (message 76
// says that the dialog cannot be shown at all).
TEST_F(AccountingTest, AtPrintTimeOkKeepsTheDetailsAndCancelIsAnsweredWithoutAMessage) {
  Set("AccountIDSelection", "UserID_AccountID");
  Set("SelectAccountingID", "UserID");
  Set("JobOwnerName_Popup", "");
  std::u16string module;
  facade_.QueryResourceOption("String", module);
  EXPECT_EQ(Drive({"type:8251=Frank", "click:1"}, nullptr,
                  [&] { return Qvpf::ShowUserDetailsDialog(&facade_, module, nullptr); }),
            IDOK);
  EXPECT_EQ(Wide("JobOwnerName_Popup"), "Frank");
  EXPECT_TRUE(Captions().empty());
  // The name kept by the first run is removed, so that the second one shows whether a cancelled
  // entry is stored.
  Set("JobOwnerName_Popup", "");
  // Nothing here clicks OK, so the pop-up is cancelled and the typed "Gail" must not reach the
  // option.
  EXPECT_EQ(Drive({"type:8251=Gail"}, nullptr, [&] { return Qvpf::ShowUserDetailsDialog(&facade_, module, nullptr); }),
            IDCANCEL);
  EXPECT_EQ(Wide("JobOwnerName_Popup"), "");
  EXPECT_TRUE(Captions().empty());
}

}  // namespace
