// The numbered constraint and warning messages over the sample resource DLL:
// every message shown once with fixed arguments and compared with what the
// message box received (caption, text, style, owner) and what the message
// returned; then the edge cases of the label cleaning, the length limits,
// the custom-form limits and the settings kept out of messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/message/cstmessage.h"
#include "framework/message/cstmessagecreator_customforms.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "tests/framework/message/cstmessages_fixture.h"

namespace {

using namespace Qvpf;
using qvplat::test::MessageBoxRecord;
using qvplat::test::ScriptMessageBoxAnswers;

// Fills the data manager of MessageTest with the names, limits and options that the messages
// insert, while the sentences themselves come from the resource DLL. ShowOne and ShowNone clear
// the recorded boxes before and after they run a message, so that a record belongs to the message
// just run.
class CstMessagesTest : public msgtest::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // RetrieveDocType and RetrieveDocName carry variants under other keys than the empty one, and
    // 42_forNullDocName shows these, "Retrieve By" and "Name to Retrieve", not the first texts.
    // The keys therefore have to stay as the message asks for them. FormFolder has limits further
    // down but no name here, since the text of 48 does not insert one.
    data_.featureNames = {
        {"PaperSize", WSTR("&Paper Size")},
        // The text written for messages is the empty-key variant.
        {"Duplex", WSTR("2-Sided\r\r2-Sided Printing")},
        {"Staple", WSTR("Stapling")},
        {"Hidden", WSTR("Hidden Feature")},
        {"SecurePrintUserID", WSTR("User &ID")},
        {"SecurePrintPasscode", WSTR("Passcode")},
        {"MailboxNumber", WSTR("Mailbox Number")},
        {"JobType", WSTR("Job Type")},
        {"RetrieveDocType", WSTR("Document Type\rCMB_D005_RetrieveDocType\rRetrieve &By")},
        {"RetrieveDocName", WSTR("Document Name\rEDT_D005_RetrieveDocName\r&Name to Retrieve")},
        {"DocumentName", WSTR("Document Name")},
        {"FormName", WSTR("Form Name")},
        {"Favorites", WSTR("Favorite")},
        {"WatermarkList", WSTR("Watermarks")},
        {"SaveCustomForm", WSTR("Custom Form")},
    };
    // Duplex Off has no entry; it occurs once, in the list of 07, as a repeated feature that has
    // to be dropped before it makes a line.
    data_.optionNames = {
        {{"PaperSize", "A4"}, WSTR("A4")},
        {{"Duplex", "On"}, WSTR("&On")},
        {{"Staple", "1"}, WSTR("1 Staple")},
        {{"Staple", "2"}, WSTR("2 Staples")},
        {{"Hidden", "X"}, WSTR("X")},
        {{"JobType", "SecurePrint"}, WSTR("Secure Print")},
        {{"JobType", "SaveToMailBox"}, WSTR("Save to Mailbox")},
    };
    // SecurePrintPasscode has no minimum because 55 gets it from the caller: 4 from the argument
    // and 12 from here make "at least 4 digits and at most 12". 48 takes 3 and 200 from FormFolder
    // and 31 from FormName.
    manager_.featureAttributes = {
        {{"DocumentName", "*MinLength:"}, {"1"}},
        {{"DocumentName", "*MaxLength:"}, {"255"}},
        {{"FormName", "*MinLength:"}, {"1"}},
        {{"FormName", "*MaxLength:"}, {"31"}},
        {{"FormFolder", "*MinLength:"}, {"3"}},
        {{"FormFolder", "*MaxLength:"}, {"200"}},
        {{"SecurePrintPasscode", "*MaxLength:"}, {"12"}},
    };
    manager_.wideOptions = {{"wmName", WSTR("Confidential")}};
    manager_.options = {{"ShareCustomForm", "On"}};
    // With sharing on, 100 takes the common limit, 64. The local limit, 32, comes into play once a
    // test sets the option to "Off".
    manager_.globals = {{"*MaxCommonForm:", "64"}, {"*MaxLocalForm:", "32"}};
    // Hidden has a display name and an option name, so a line "Hidden Feature: X" in a box would
    // mean that this exclusion was not applied.
    data_.macros["@CM_NoConstraintMessageFeatures"] = {"Hidden"};
  }

  IDataMgr* Data() { return &data_; }

  // Runs `show` with `answer` scripted; the one box it showed.
  MessageBoxRecord ShowOne(const std::function<int()>& show, int answer, int* result) {
    TakeBoxes();
    // The vector type is written out to choose the form that takes plain button ids, next to the
    // one that takes MessageBoxAnswer values with a tick.
    ScriptMessageBoxAnswers(std::vector<int>{answer});
    *result = show();
    std::vector<MessageBoxRecord> boxes = TakeBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    // front() needs an element; without a box the caller gets an empty record and its comparisons
    // fail.
    return boxes.empty() ? MessageBoxRecord{} : boxes.front();
  }

  // Runs `show` and expects that it showed nothing; its result.
  int ShowNone(const std::function<int()>& show) {
    TakeBoxes();
    const int result = show();
    EXPECT_TRUE(TakeBoxes().empty());
    return result;
  }
};

TEST_F(CstMessagesTest, EveryMessageShowsItsStringsInsertsStyleAndResult) {
  IDataMgr* dm = Data();
  const HWND owner = Owner();
  const WString module = kModule;
  // Hidden stands between two settings that are shown. The lists built from these pairs have to
  // close the gap, with no empty line and without losing Staple behind it.
  const std::vector<FeatureOptionPair> pairs = {{"Duplex", "On"}, {"Hidden", "X"}, {"Staple", "1"}};
  // For 59, 60 and 61, which take their settings through ShowList. One line remains of the two, as
  // Hidden is excluded.
  const std::vector<ConstraintSolution> settings = {{"Duplex", "On", 0}, {"Hidden", "X", 0}};
  const WString favoritesFile = WSTR("office.qvf");  // 10 refers to the caller's text

  // A row holds a call that is not made until the loop runs it, because the boxes have to be
  // cleared and the answer scripted first.
  struct Row {
    const char* name;
    std::function<int()> show;
    int answer;  // the button the user presses
    UINT style;
    WString caption;
    WString text;
    // The rows of ShowCauses, ShowList and the forNull messages cast their result to int and
    // expect 1 or 0 instead of a button id. 59, answered with Cancel, expects 0, while 60 and 61,
    // answered with OK, expect 1.
    int result;
  };
  // A plain message: constructed with the common parameters, shown.
  auto plain = [&](auto tag) {
    // The tag carries a type and no message. The returned lambda refers to dm, module and owner by
    // reference, so these locals have to outlive the rows.
    return [&]() {
      using Message = typename decltype(tag)::type;
      Message message(dm, module, owner);
      return message.Show();
    };
  };
  // The platform's formatter writes each line break of a line with inserts
  // as CR LF; a line without inserts is shown as the DLL holds it.
  auto setting = [](WString feature, WString option) {
    // For Stapling and 1 Staple this gives four blanks, "Stapling: 1 Staple" and CR LF; the line
    // break has this form because the list line is formatted with inserts.
    return WSTR("    ") + feature + WSTR(": ") + option + WSTR("\r\n");
  };
  // What remains of pairs without Hidden. Duplex appears under its empty-key text "2-Sided
  // Printing", and its option "&On" loses the accelerator.
  const WString posterList = setting(WSTR("2-Sided Printing"), WSTR("On")) + setting(WSTR("Stapling"), WSTR("1 Staple"));
  const WString notEntered = WSTR("(not entered)");
  // Several rows press another button than OK, so that a fixed return value would be seen: 31 and
  // 78 return Cancel, 94 No and 97 Yes. In 24 the limit of 255 bytes is halved to 127 characters,
  // in 48 the limit of 200 to 100. 29 prints its negative limit -20 unchanged. A heading with
  // inserts, as in 25, ends in CR LF; those of 16, 34 and 35 have none and keep bare line feeds.
  const std::vector<Row> rows = {
      // Fixed ids, no inserts.
      {"31", plain(std::type_identity<CCstMessage_31>()), IDCANCEL, 65, WSTR("Watermark Changed"),
       WSTR("The settings of this watermark were changed. Do you want to keep the changed settings?"), IDCANCEL},
      {"44", plain(std::type_identity<CCstMessage_44>()), IDOK, 65, WSTR("Printer Language"),
       WSTR("The printer language cannot print every setting of this job. Do you want to print it anyway?"), IDOK},
      {"50", plain(std::type_identity<CCstMessage_50>()), IDOK, 48, WSTR("Margins"),
       WSTR("The margins are larger than the paper."), IDOK},
      {"51", plain(std::type_identity<CCstMessage_51>()), IDOK, 48, WSTR("Margins Not Available"),
       WSTR("Margins cannot be set for this paper size with the current printer language."), IDOK},
      {"68", plain(std::type_identity<CCstMessage_68>()), IDOK, 48, WSTR("Separator Pages"),
       WSTR("Enter the separator locations as page numbers from 2 to 9999, separated by commas."), IDOK},
      {"70", plain(std::type_identity<CCstMessage_70>()), IDOK, 48, WSTR("Separator Pages"),
       WSTR("There are more separator locations than the printer can handle."), IDOK},
      {"75", plain(std::type_identity<CCstMessage_75>()), IDOK, 48, WSTR("Job Owner"), WSTR("Enter the name of the job owner."),
       IDOK},
      {"76", plain(std::type_identity<CCstMessage_76>()), IDOK, 48, WSTR("User Details"),
       WSTR("The user details cannot be shown in a browser window that runs in protected mode."), IDOK},
      {"78", plain(std::type_identity<CCstMessage_78>()), IDCANCEL, 65, WSTR("Held Job"),
       WSTR("This job is held at the printer until it is released from the control panel. Do you want to print it?"),
       IDCANCEL},
      {"79", plain(std::type_identity<CCstMessage_79>()), IDOK, 48, WSTR("Held Job"),
       WSTR("The job type needs settings that are not complete. Check the job type settings."), IDOK},
      {"80", plain(std::type_identity<CCstMessage_80>()), IDOK, 48, WSTR("Bitmap Watermark"),
       WSTR("Choose the bitmap file of the watermark."), IDOK},
      {"81", plain(std::type_identity<CCstMessage_81>()), IDOK, 48, WSTR("Watermark Name"),
       WSTR("This name belongs to a predefined watermark. Enter another name."), IDOK},
      {"87", plain(std::type_identity<CCstMessage_87>()), IDOK, 48, WSTR("Width and Length Exchanged"),
       WSTR("The width was greater than the length. The two values have been exchanged."), IDOK},
      {"104", plain(std::type_identity<CCstMessage_104>()), IDOK, 48, WSTR("Printer Language"),
       WSTR("This job cannot be printed with the selected printer language."), IDOK},
      {"106", plain(std::type_identity<CCstMessage_106>()), IDOK, 48, WSTR("Sample Print"),
       WSTR("Sample print needs at least two copies."), IDOK},
      {"107", plain(std::type_identity<CCstMessage_107>()), IDOK, 48, WSTR("Job Type"),
       WSTR("The job type needs a user ID and a passcode."), IDOK},
      {"108", plain(std::type_identity<CCstMessage_108>()), IDOK, 48, WSTR("Accounting"),
       WSTR("Enter the account ID before printing."), IDOK},
      {"109", plain(std::type_identity<CCstMessage_109>()), IDOK, 48, WSTR("Accounting"), WSTR("The account ID is not valid."),
       IDOK},
      {"110", plain(std::type_identity<CCstMessage_110>()), IDOK, 48, WSTR("Accounting"),
       WSTR("The accounting settings could not be read."), IDOK},
      {"111", plain(std::type_identity<CCstMessage_111>()), IDOK, 48, WSTR("Print"),
       WSTR("This job cannot be printed with the current settings."), IDOK},
      {"112", plain(std::type_identity<CCstMessage_112>()), IDOK, 48, WSTR("Favorites"),
       WSTR("Some settings of the favorite could not be applied."), IDOK},
      {"113", plain(std::type_identity<CCstMessage_113>()), IDOK, 48, WSTR("Settings Conflict"),
       WSTR("The change cannot be made with the current settings."), IDOK},
      {"114", plain(std::type_identity<CCstMessage_114>()), IDOK, 48, WSTR("Output Paper Size"),
       WSTR("The output paper size was changed to fit the current settings."), IDOK},
      {"115", plain(std::type_identity<CCstMessage_115>()), IDOK, 48, WSTR("Settings Conflict"),
       WSTR("The change cannot be made with the current settings. Change the conflicting settings first."), IDOK},
      {"116", plain(std::type_identity<CCstMessage_116>()), IDOK, 48, WSTR("Printer Options"),
       WSTR("The installed options were read from the printer and applied."), IDOK},

      // Ids given by the caller; a "%1" without inserts stays as it is.
      {"32", [&] { return CCstMessage_32(dm, module, owner).ShowWithArgs(4063, 4064); }, IDOK, 48,
       WSTR("Watermark Added"), WSTR("The watermark of these settings was added to your watermarks."), IDOK},
      {"94", [&] { return CCstMessage_94(dm, module, owner).ShowWithArgs(4022, 4023); }, IDNO, 68, WSTR("Confirm Delete"),
       WSTR("Do you want to delete \"%1\"?"), IDNO},
      {"102", [&] { return CCstMessage_102(dm, module, owner).ShowWithArgs(4079, 4080); }, IDCANCEL, 65,
       WSTR("Custom Forms"), WSTR("Up to %1 shared custom forms can be saved. Do you want to go on?"), IDCANCEL},
      {"10", [&] { return CCstMessage_10(dm, module, owner, favoritesFile, 65).ShowWithArgs(4077, 4078); }, IDCANCEL,
       65, WSTR("Delete Form"), WSTR("The form \"office.qvf\" is in use and cannot be deleted."), IDCANCEL},
      {"90", [&] { return CCstMessage_90(dm, module, owner, "PaperSize").ShowWithArgs(4022, 4023); }, IDOK, 48,
       WSTR("Confirm Delete"), WSTR("Do you want to delete \"Paper Size\"?"), IDOK},
      {"97", [&] { return CCstMessage_97(dm, module, owner).ShowWithArgs(4077, 4078, WSTR("Letter Wide")); }, IDYES, 68,
       WSTR("Delete Form"), WSTR("The form \"Letter Wide\" is in use and cannot be deleted."), IDYES},

      // Fixed ids with inserts.
      {"01", [&] { return CCstMessage_01(dm, module, owner).ShowWithArgs(WSTR("Trim\nWidth[1\uFF5E999]"), WSTR("1"), WSTR("999")); },
       IDOK, 48, WSTR("Value Out of Range"), WSTR("Trim Width must be between 1 and 999."), IDOK},
      {"05", [&] { return CCstMessage_05(dm, module, owner, "DocumentName").ShowWithArgs(WSTR("Report")); }, IDOK, 48,
       WSTR("Invalid Text"), WSTR("\"Report\" must be 1 to 255 characters long."), IDOK},
      {"24", [&] { return CCstMessage_24(dm, module, owner, "DocumentName").Show(); }, IDOK, 48, WSTR("Invalid Name"),
       WSTR("Document Name must be 1 to 255 bytes long (up to 127 characters)."), IDOK},
      {"29", [&] { return CCstMessage_29(dm, module, owner, "WatermarkList", -20).Show(); }, IDOK, 48, WSTR("Limit Reached"),
       WSTR("No more items can be added to Watermarks. The limit is -20."), IDOK},
      {"30", [&] { return CCstMessage_30(dm, module, owner, "Favorites", WSTR("Draft")).Show(); }, IDCANCEL, 65,
       WSTR("Confirm Replace"), WSTR("Favorite already contains \"Draft\". Do you want to replace it?"), IDCANCEL},
      {"36", [&] { return CCstMessage_36(dm, module, owner, "wmName").Show(); }, IDOK, 65, WSTR("Confirm Delete"),
       WSTR("Do you want to delete \"Confidential\"?"), IDOK},
      {"41", [&] { return CCstMessage_41(dm, module, owner, "FormName").Show(); }, IDOK, 48, WSTR("Invalid Form Name"),
       WSTR("Form Name must be 1 to 31 characters long."), IDOK},
      {"48", [&] { return CCstMessage_48(dm, module, owner).Show(); }, IDOK, 48, WSTR("Invalid Folder"),
       WSTR("The folder name must be 3 to 200 bytes long (up to 100 characters). Form names may be up to 31 bytes long."),
       IDOK},
      {"54", [&] { return CCstMessage_54(dm, module, owner, "FormName").Show(); }, IDOK, 48, WSTR("Invalid Characters"),
       WSTR("Form Name must be 1 to 31 characters long and may use single-byte characters only."), IDOK},
      {"55", [&] { return CCstMessage_55(dm, module, owner).ShowWithArgs("SecurePrintPasscode", 4); }, IDOK, 48,
       WSTR("Invalid Passcode"), WSTR("Passcode needs at least 4 digits and at most 12."), IDOK},
      {"57", [&] { return CCstMessage_57(dm, module, owner, "Favorites", WSTR("A/B")).Show(); }, IDOK, 48, WSTR("Name in Use"),
       WSTR("Favorite \"A/B\" already exists. Enter another name."), IDOK},
      {"86",
       [&] { return CCstMessage_86(dm, module, owner).ShowWithArgs("SaveCustomForm", WSTR("Width"), WSTR("90.0 - 320.0 mm")); },
       IDOK, 48, WSTR("Custom Paper Size"),
       WSTR("Custom Form cannot be used with this paper size:\r\n\r\n") + setting(WSTR("Width"), WSTR("90.0 - 320.0 mm")), IDOK},
      {"96", [&] { return CCstMessage_96(dm, module, owner).ShowWithArgs("FormName"); }, IDOK, 48, WSTR("Name Too Long"),
       WSTR("Form Name may be up to 31 bytes long."), IDOK},
      // Names refused for what they are, not for their length.
      {"96 blank", [&] { return CCstMessage_96_forBlankName(dm, module, owner, "FormName").Show(); }, IDOK, 48,
       WSTR("Name Required"), WSTR("Form Name cannot be empty or consist of blanks only."), IDOK},
      {"96 leading", [&] { return CCstMessage_96_forLeadingCharacter(dm, module, owner, "FormName").Show(); }, IDOK,
       48, WSTR("Invalid Name"), WSTR("Form Name cannot begin with a blank or a backslash."), IDOK},
      {"24 unknown", [&] { return CCstMessage_24_forUnknownName(dm, module, owner, "Favorites", WSTR("Draft")).Show(); },
       IDOK, 48, WSTR("Name Not Found"), WSTR("Favorite \"Draft\" does not exist. Choose a stored name."), IDOK},
      {"24 reserved", [&] { return CCstMessage_24_forReservedName(dm, module, owner, "Favorites", WSTR("TwoUp")).Show(); },
       IDOK, 48, WSTR("Name Reserved"), WSTR("Favorite \"TwoUp\" is the name of a built-in entry. Enter another name."), IDOK},
      {"98", [&] { return CCstMessage_98(dm, module, owner).ShowWithArgs(WSTR("Letter Wide")); }, IDOK, 48, WSTR("Delete Form"),
       WSTR("The form \"Letter Wide\" is in use and cannot be deleted."), IDOK},
      {"99 (custom-forms creator)",
       [&] {
         CCstMessageCreator_CustomForms creator(dm, module, owner);
         // The kind does not matter for this name: kCstNotAllow would otherwise give 07. The
         // caller owns the message, which is gone when the lambda returns.
         std::unique_ptr<CCstMessage> message(creator.CreateByKind(kCstNotAllow, "WARNING_99"));
         // The limit 64 comes from the data manager, not from these arguments; Paper Size and A4
         // do not appear in the text. OK is turned into true.
         return static_cast<int>(message->ShowCauses("PaperSize", "A4", {}));
       },
       IDOK, 65, WSTR("Custom Forms"), WSTR("Up to 64 shared custom forms can be saved. Do you want to go on?"), 1},
      {"100 (custom-forms creator)",
       [&] {
         CCstMessageCreator_CustomForms creator(dm, module, owner);
         std::unique_ptr<CCstMessage> message(creator.CreateByKind(kCstChange, "WARNING_100"));
         return static_cast<int>(message->ShowCauses("PaperSize", "A4", {}));
       },
       IDOK, 48, WSTR("Custom Form Limit"), WSTR("No more custom forms can be saved. The limit is 64."), 1},

      // Settings and lists.
      {"07",
       [&] {
         // The second Duplex entry is dropped because its feature is already listed, which leaves
         // the same two lines as pairs does without Hidden.
         return static_cast<int>(
             CCstMessage_07(dm, module, owner)
                 .ShowCauses("PaperSize", "A4", {{"Duplex", "On", 0}, {"Staple", "1", 0}, {"Duplex", "Off", 0}}));
       },
       IDOK, 48, WSTR("Setting Not Available"),
       WSTR("Paper Size cannot be set to A4 because of these settings:\r\n\r\n") + posterList, 1},
      {"07_forNullUserID",
       [&] {
         // The call names just the requested setting. The one line below it is made by the message
         // itself from SecurePrintUserID, whose name "User &ID" loses its accelerator, with a
         // fixed text in place of a value.
         return static_cast<int>(
             CCstMessage_07_forNullUserID(dm, module, owner).ShowWithArgs("JobType", "SecurePrint"));
       },
       IDOK, 48, WSTR("Setting Not Available"),
       WSTR("Job Type cannot be set to Secure Print because of these settings:\r\n\r\n") + setting(WSTR("User ID"), notEntered),
       1},
      {"16", [&] { return CCstMessage_16(dm, module, owner, pairs).Show(); }, IDOK, 48, WSTR("Settings Changed"),
       WSTR("These settings were changed:\n\n") + posterList, IDOK},
      {"25", [&] { return CCstMessage_25(dm, module, owner).ShowDefault("PaperSize", "A4", pairs); }, IDOK, 48,
       WSTR("Poster"), WSTR("Paper Size set to A4 cannot be used with these settings:\r\n\r\n") + posterList, IDOK},
      {"26", [&] { return CCstMessage_26(dm, module, owner).ShowWithArgs("PaperSize", "A4", pairs); }, IDOK, 48,
       WSTR("Poster"), WSTR("Paper Size set to A4 changes these settings:\r\n\r\n") + posterList, IDOK},
      {"34", [&] { return CCstMessage_34(dm, module, owner).ShowWithArgs(pairs); }, IDOK, 48, WSTR("Poster"),
       WSTR("Poster printing changed these settings:\n\n") + posterList, IDOK},
      {"35", [&] { return CCstMessage_35(dm, module, owner).ShowWithArgs(pairs); }, IDOK, 48, WSTR("Poster"),
       WSTR("Poster printing cannot be used with these settings:\n\n") + posterList, IDOK},
      {"42_forNullMailboxNumber",
       [&] {
         // Works like the row for the user ID, with MailboxNumber as the setting that has no
         // value.
         return static_cast<int>(
             CCstMessage_42_forNullMailboxNumber(dm, module, owner).ShowWithArgs("JobType", "SaveToMailBox"));
       },
       IDOK, 48, WSTR("Required Setting"),
       WSTR("Job Type set to Save to Mailbox needs this setting:\r\n\r\n") + setting(WSTR("Mailbox Number"), notEntered), 1},
      {"42_forNullDocName",
       [&] {
         // The requested setting is given in another form: a number in place of the feature, and
         // the feature RetrieveDocType in place of the option. What is shown for the latter is its
         // variant "Retrieve By", and the line below uses the variant of RetrieveDocName.
         return static_cast<int>(
             CCstMessage_42_forNullDocName(dm, module, owner).ShowWithArgs(12300, "RetrieveDocType"));
       },
       IDOK, 48, WSTR("Required Setting"),
       WSTR("Document name to retrieve set to Retrieve By needs this setting:\r\n\r\n") +
           setting(WSTR("Name to Retrieve"), notEntered),
       1},
      {"59",
       [&] { return static_cast<int>(CCstMessage_59(dm, module, owner, "Favorites", WSTR("Draft")).ShowList(settings)); },
       IDCANCEL, 65, WSTR("Apply Favorite"),
       WSTR("Favorite \"Draft\" changes these settings:\r\n\r\n") + setting(WSTR("2-Sided Printing"), WSTR("On")) +
           WSTR("\r\nDo you want to apply \"Draft\"?"),
       0},
      {"60",
       [&] { return static_cast<int>(CCstMessage_60(dm, module, owner, "Favorites", WSTR("Draft")).ShowList(settings)); },
       IDOK, 48, WSTR("Favorites"),
       WSTR("Favorite \"Draft\" could not apply these settings:\r\n\r\n") + setting(WSTR("2-Sided Printing"), WSTR("On")), 1},
      {"61",
       [&] { return static_cast<int>(CCstMessage_61(dm, module, owner, "Favorites", WSTR("Draft")).ShowList(settings)); },
       IDOK, 48, WSTR("Favorites File"),
       WSTR("Favorite \"Draft\" could not apply these settings:\r\n\r\n") + setting(WSTR("2-Sided Printing"), WSTR("On")), 1},
  };

  for (const Row& row : rows) {
    // Names the row in a failure, since the checks below are the same lines for every message.
    SCOPED_TRACE(row.name);
    // No row expects this value, so a result that was not set cannot pass.
    int result = -100;
    const MessageBoxRecord box = ShowOne(row.show, row.answer, &result);
    EXPECT_EQ(box.request.kind, qvplat::test::MessageBoxKind::Plain);
    EXPECT_EQ(box.request.owner, owner);
    EXPECT_EQ(WideToUtf8(box.request.caption), WideToUtf8(row.caption));
    EXPECT_EQ(WideToUtf8(box.request.text), WideToUtf8(row.text));
    EXPECT_EQ(box.request.style, row.style);
    // The button has to come from the script; a default answer could match an IDOK row by chance.
    EXPECT_EQ(box.source, qvplat::test::MessageBoxSource::Script);
    EXPECT_EQ(result, row.result);
  }
}

TEST_F(CstMessagesTest, RangeLabelLosesItsRangeTextAndFirstLineFeed) {
  struct Case {
    WString label, minimum, maximum, shown;
  };
  // The text to cut is built from the limits of the call: a bracket, 1, the wide tilde U+FF5E, 999
  // and a bracket. What follows its first occurrence goes as well, so " mm", a second line and a
  // second range are lost. The range up to 99 stays because 99 is not the maximum given.
  const std::vector<Case> cases = {
      // The range text is cut first; the line feed before it then becomes
      // the blank at the end.
      {WSTR("Density\n[1\uFF5E999]"), WSTR("1"), WSTR("999"), WSTR("Density ")},
      {WSTR("Trim Width [1\uFF5E999] mm\nmore"), WSTR("1"), WSTR("999"), WSTR("Trim Width ")},
      // Without the range text the label stays whole but for its first
      // line feed.
      {WSTR("Trim\nWidth\nmm"), WSTR("1"), WSTR("999"), WSTR("Trim Width\nmm")},
      // Only the range of these limits counts, cut at its first occurrence.
      {WSTR("Width [0\uFF5E10]"), WSTR("1"), WSTR("999"), WSTR("Width [0\uFF5E10]")},
      {WSTR("Width [1\uFF5E99] or [1\uFF5E999] [1\uFF5E999]"), WSTR("1"), WSTR("999"), WSTR("Width [1\uFF5E99] or ")},
      // An ASCII tilde is not the range's.
      {WSTR("Width [1~999]"), WSTR("1"), WSTR("999"), WSTR("Width [1~999]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.label));
    int result = 0;
    const MessageBoxRecord box =
        ShowOne([&] { return CCstMessage_01(Data(), kModule, Owner()).ShowWithArgs(c.label, c.minimum, c.maximum); },
                IDOK, &result);
    // A label that ends in a blank gives two blanks in the sentence: "Density " is followed by "
    // must be between".
    EXPECT_EQ(WideToUtf8(box.request.text), WideToUtf8(c.shown + WSTR(" must be between 1 and 999.")));
  }
}

TEST_F(CstMessagesTest, CharacterCountIsHalfTheByteLimit) {
  struct Case {
    std::vector<std::string> maximum;  // "*MaxLength:" values; none when empty
    WString shown;
  };
  // The count is the first value as a whole number, halved and rounded toward zero: 255 gives 127
  // and -7 gives -3, while "abc" and an absent value count as 0. The byte limit itself is inserted
  // as text, so "abc" shows up unchanged and an absent value leaves two blanks. Of "64" and "128"
  // the second is ignored.
  const std::vector<Case> cases = {
      {{"255"}, WSTR("1 to 255 bytes long (up to 127 characters).")},
      {{}, WSTR("1 to  bytes long (up to 0 characters).")},
      {{"-7"}, WSTR("1 to -7 bytes long (up to -3 characters).")},
      {{"abc"}, WSTR("1 to abc bytes long (up to 0 characters).")},
      {{"64", "128"}, WSTR("1 to 64 bytes long (up to 32 characters).")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.shown));
    // The entry is erased and not set to an empty list, so the attribute is absent for this case.
    // The next case puts it back.
    if (c.maximum.empty()) {
      manager_.featureAttributes.erase({"DocumentName", "*MaxLength:"});
    } else {
      manager_.featureAttributes[{"DocumentName", "*MaxLength:"}] = c.maximum;
    }
    int result = 0;
    const MessageBoxRecord box =
        ShowOne([&] { return CCstMessage_24(Data(), kModule, Owner(), "DocumentName").Show(); }, IDOK, &result);
    EXPECT_EQ(WideToUtf8(box.request.text), WideToUtf8(WSTR("Document Name must be ") + c.shown));
  }
  // Without "*MinLength:" the minimum is "0".
  manager_.featureAttributes.erase({"DocumentName", "*MinLength:"});
  // The maximum is still that of the last case, "64" first, which explains the 64 and 32 in the
  // expected text. Adding a case behind it could change them.
  int result = 0;
  const MessageBoxRecord box =
      ShowOne([&] { return CCstMessage_24(Data(), kModule, Owner(), "DocumentName").Show(); }, IDOK, &result);
  EXPECT_EQ(WideToUtf8(box.request.text), "Document Name must be 0 to 64 bytes long (up to 32 characters).");
}

TEST_F(CstMessagesTest, CustomFormLimitsFollowSharingAndTheAnswer) {
  // The lambda builds a new message on each call, and the options and limits are changed between
  // calls. The feature and option are empty because 100 takes neither into its text.
  auto show100 = [&] { return static_cast<int>(CCstMessage_100(Data(), kModule, Owner()).ShowCauses("", "", {})); };
  struct Case {
    const char* share;
    const WCHAR* limit;
  };
  // The local limit needs exactly "Off"; "off" in small letters and an empty value both get the
  // common limit, 64.
  for (const Case& c : {Case{"Off", WSTR("32")}, Case{"On", WSTR("64")}, Case{"off", WSTR("64")}, Case{"", WSTR("64")}}) {
    SCOPED_TRACE(c.share);
    manager_.options["ShareCustomForm"] = c.share;
    int result = 0;
    const MessageBoxRecord box = ShowOne(show100, IDOK, &result);
    // True here means that the message was shown and closed with OK.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(WideToUtf8(box.request.text),
              WideToUtf8(WSTR("No more custom forms can be saved. The limit is ") + WString(c.limit) + WSTR(".")));
  }
  // A limit that is missing is 0.
  manager_.options["ShareCustomForm"] = "Off";
  // Sharing is set to "Off" beforehand, because with it on the common limit would be read and the
  // missing local one would go unnoticed.
  manager_.globals.erase("*MaxLocalForm:");
  int result = 0;
  EXPECT_EQ(WideToUtf8(ShowOne(show100, IDOK, &result).request.text),
            "No more custom forms can be saved. The limit is 0.");
  // "ShareCustomForm" that cannot be read: no message, false.
  manager_.options.erase("ShareCustomForm");
  // An option that is absent differs from an empty one: the empty value above gave 64, while here
  // the message gives up before it opens a box.
  EXPECT_EQ(ShowNone(show100), 0);

  // 99 asks with OK/Cancel: Cancel is false.
  const MessageBoxRecord box =
      ShowOne([&] { return static_cast<int>(CCstMessage_99(Data(), kModule, Owner()).ShowCauses("", "", {})); },
              IDCANCEL, &result);
  // The sharing option is still erased at this point, so 99 does ask without it, where 100 gives
  // up.
  EXPECT_EQ(result, 0);
  // The recorded button shows that false came from Cancel and not from a message that was not
  // shown.
  EXPECT_EQ(box.result, IDCANCEL);
}

TEST_F(CstMessagesTest, CustomFormsCreatorAnswersTheTwoNamesWhateverTheKind) {
  CCstMessageCreator_CustomForms creator(Data(), kModule, Owner());
  // Several of these kinds give different messages in the base creator, from 07 to the plain one;
  // the two names have to win over each of them.
  for (int32_t kind : {kCstNotAllow, kCstSelection, kCstSelectionChange, kCstChange, kCstNormal}) {
    std::unique_ptr<CCstMessage> m99(creator.CreateByKind(kind, "WARNING_99"));
    std::unique_ptr<CCstMessage> m100(creator.CreateByKind(kind, "WARNING_100"));
    EXPECT_NE(dynamic_cast<CCstMessage_99*>(m99.get()), nullptr) << kind;
    EXPECT_NE(dynamic_cast<CCstMessage_100*>(m100.get()), nullptr) << kind;
    // Checks that the creator's own parameters reach the messages that are made for the special
    // names.
    EXPECT_EQ(m99->GetDataMgr(), Data());
    EXPECT_EQ(m100->GetOwnerWindow(), Owner());
  }
  // Any other name goes to the base creator: by kind, and by name.
  std::unique_ptr<CCstMessage> notAllow(creator.CreateByKind(kCstNotAllow, "WARNING_07"));
  EXPECT_NE(dynamic_cast<CCstMessage_07*>(notAllow.get()), nullptr);
  // Names are compared whole: the blank at the end makes this another name, so the base creator
  // gets it, and kind 0 decides.
  std::unique_ptr<CCstMessage> unknown(creator.CreateByKind(0, "WARNING_100 "));
  // The message is called below, so a null pointer has to end the test here.
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(dynamic_cast<CCstMessage_100*>(unknown.get()), nullptr);
  // True without a box is the answer of a plain message, which has nothing to ask.
  EXPECT_TRUE(ShowNone([&] { return static_cast<int>(unknown->ShowCauses("PaperSize", "A4", {})); }));
  // The special names work through CreateByKind; asked by name, this creator does not make a
  // CCstMessage_99.
  std::unique_ptr<CCstMessage> byName(creator.CreateByName("WARNING_99"));
  EXPECT_EQ(dynamic_cast<CCstMessage_99*>(byName.get()), nullptr);
}

TEST_F(CstMessagesTest, SettingsKeptOutOfMessagesAddNoLineAndARejectedRequestShowsNothing) {
  IDataMgr* dm = Data();
  const HWND owner = Owner();
  // The requested setting excluded: nothing shown.
  EXPECT_EQ(ShowNone([&] {
              // Duplex On could be listed, yet the message is dropped: the heading needs the
              // requested setting, and without it the cause lines would have nothing to refer to.
              return CCstMessage_25(dm, kModule, owner).ShowDefault("Hidden", "X", {{"Duplex", "On"}});
            }),
            0);
  // 0 is not the id of a button, so the caller can tell a message that was not shown from one
  // closed with OK.
  EXPECT_EQ(ShowNone([&] { return CCstMessage_26(dm, kModule, owner).ShowWithArgs("Hidden", "X", {}); }), 0);
  EXPECT_EQ(ShowNone([&] {
              // The requested setting decides, even though the line for the user ID could be
              // written.
              return static_cast<int>(CCstMessage_07_forNullUserID(dm, kModule, owner).ShowWithArgs("Hidden", "X"));
            }),
            0);
  EXPECT_EQ(
      ShowNone([&] {
        return static_cast<int>(CCstMessage_42_forNullMailboxNumber(dm, kModule, owner).ShowWithArgs("Hidden", "X"));
      }),
      0);
  // A feature without a display name is rejected the same way.
  EXPECT_EQ(ShowNone([&] { return CCstMessage_25(dm, kModule, owner).ShowDefault("Unnamed", "X", {}); }), 0);

  // Every entry excluded: the list part is empty, the message still shown.
  int result = 0;
  // The exclusion works differently in a list: it takes out a line and leaves the message. The
  // heading of 61 names the favorite, which is given apart from the list.
  const MessageBoxRecord box = ShowOne(
      [&] {
        return static_cast<int>(CCstMessage_61(dm, kModule, owner, "Favorites", WSTR("F")).ShowList({{"Hidden", "X", 0}}));
      },
      IDOK, &result);
  EXPECT_EQ(WideToUtf8(box.request.text), "Favorite \"F\" could not apply these settings:\r\n\r\n");
  EXPECT_EQ(result, 1);
}

}  // namespace
