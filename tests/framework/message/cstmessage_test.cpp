// The constraint messages: display texts of settings, the NOTALLOW message,
// the question before dependent changes (with and without the check box),
// the information about dependent changes, the refusals and the creator.
// The boxes are checked as the message-box stand-in records them.
#include "framework/message/cstmessage.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/description/resourcehandler.h"
#include "framework/message/message.h"
#include "framework/util/osversion.h"
#include "framework/util/printerid.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winuser.h"
#include "tests/framework/message/message_fake_datamgr.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::ConstraintSolution;
using Qvpf::FeatureOptionPair;
using qvplat::test::MessageBoxAnswer;
using qvplat::test::MessageBoxKind;
using qvplat::test::MessageBoxRecord;
using qvplat::test::MessageBoxSource;

// The window that owns the boxes.
using prntest::OwnerWindow;
const WString kModule = WSTR("QVC4510R.DLL");
// FillModel stores the excluded features under this expression, so a message that asked for
// another spelling would get no answer and exclude nothing.
constexpr const char* kExclusionMacro = "@CM_NoConstraintMessageFeatures";

// A small model: display names with accelerators and variants, a feature
// kept out of messages by the macro and one by an empty message text.
void FillModel(msgtest::FakeDataMgr& data) {
  data.strings = {
      {4011, WSTR("Not available")}, {4012, WSTR("%1 = %2 is blocked by:\n")}, {4013, WSTR("Confirm")},
      {4014, WSTR("%1 = %2 conflicts with:\n")}, {4015, WSTR("These change:\n")}, {4106, WSTR("- %1: %2\n")},
      {4127, WSTR("Changed")}, {4128, WSTR("Changed settings:\n")}, {4158, WSTR("C113")}, {4159, WSTR("T113")},
      {4160, WSTR("C115")}, {4161, WSTR("T115")},
  };
  // After the first text come pairs of key and text, divided by carriage returns, and messages use
  // the pair with the empty key. PaperSize thus yields "Paper (&S)", which becomes "Paper " once
  // the accelerator in brackets is cut. For NoMessage the empty key has an empty text, which keeps
  // the feature out of messages although it has a first text.
  data.featureNames = {
      {"Duplex", WSTR("&Duplex")},
      {"PaperSize", WSTR("Paper Size\r\rPaper (&S)\rCMB_Paper\rPaper size:")},
      {"Staple", WSTR("Staple")},
      {"Hidden", WSTR("Hidden")},
      {"NoMessage", WSTR("No message\r\r\rCMB_X\rShown elsewhere")},
      {"Watermark", WSTR("&Watermark")},
      {"wmName", WSTR("Watermark name")},
      {"HFFont", WSTR("Header font")},
      {"HFDatePosition", WSTR("Date position")},
  };
  // The texts for Watermark None and HFUserIDToPrint Off serve other features: wmName and
  // HFDatePosition show them when their own option is empty. The HFFont entry must not turn up in
  // a message, since a font appears under its own name.
  data.optionNames = {
      {{"Duplex", "On"}, WSTR("O&n")},
      {{"Duplex", "Off"}, WSTR("Off")},
      {{"PaperSize", "A4"}, WSTR("A4\r\rA4 paper")},
      {{"PaperSize", "Letter"}, WSTR("Letter")},
      {{"Staple", "On"}, WSTR("Yes")},
      {{"Watermark", "None"}, WSTR("(None)")},
      {{"HFUserIDToPrint", "Off"}, WSTR("Not printed")},
      {{"HFDatePosition", "TopLeft"}, WSTR("Top left")},
      {{"HFFont", "Arial"}, WSTR("not to be used")},
  };
  // Hidden has a display name like the other features, so this list alone keeps it out of the
  // messages.
  data.macros = {{kExclusionMacro, {"Hidden", "Other"}}};
  // The current watermark name. It is shown for a wmName option such as "Draft", whose own text
  // does not appear.
  data.manager.wideOptions["wmName"] = WSTR("Confidential");
}

// The base decides whether a test has a printer; the model is the same for both. A derived fixture
// that overrides SetUp or TearDown has to call the ones here.
template <class Base>
class CstMessageFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // Whether the system is version 6 or later is remembered between calls. Dropping the answer
    // here makes the next question look at this test's system, not at that of an earlier test.
    Qvpf::ForgetVistaOrLater();
    FillModel(data_);
  }
  void TearDown() override {
    Qvpf::ForgetVistaOrLater();
    Base::TearDown();
  }
  static std::vector<MessageBoxRecord> Boxes() { return qvplat::test::RecordedMessageBoxes(); }
  // The only box shown.
  static MessageBoxRecord OnlyBox() {
    const auto boxes = Boxes();
    EXPECT_EQ(boxes.size(), 1u);
    // With no box, an empty record lets the caller's comparisons fail normally; back() on an empty
    // vector would be undefined.
    return boxes.empty() ? MessageBoxRecord{} : boxes.back();
  }

  msgtest::FakeDataMgr data_;
};

using CstMessageTest = CstMessageFixture<prntest::PlatformTest>;

// ---------------------------------------------------------------------------
// Display texts

TEST_F(CstMessageTest, FeatureDisplayNames) {
  // wmName depends on the message type: the base names it "Watermark name", while the question
  // with the check box and the information message take the name of the feature Watermark.
  Qvpf::CCstMessage base(&data_, kModule, OwnerWindow());
  Qvpf::CCstMessage_08_WithCheck withCheck(&data_, kModule, OwnerWindow());
  Qvpf::CCstMessage_16 information(&data_, kModule, OwnerWindow());
  struct Case {
    Qvpf::CCstMessage* message;
    const char* feature;
    WString expected;
  };
  // Cutting the accelerator "(&S)" leaves the blank before it, so PaperSize is "Paper " with a
  // trailing blank. NoMessage and Unknown both give an empty text, and FormatSettingList returns
  // false for both.
  for (const Case& c : {Case{&base, "Duplex", WSTR("Duplex")}, Case{&base, "PaperSize", WSTR("Paper ")},
                        Case{&base, "NoMessage", WSTR("")}, Case{&base, "Unknown", WSTR("")},
                        Case{&base, "wmName", WSTR("Watermark name")}, Case{&withCheck, "wmName", WSTR("Watermark")},
                        Case{&information, "wmName", WSTR("Watermark")}, Case{&withCheck, "Duplex", WSTR("Duplex")}}) {
    // The old content must be replaced even for a feature that has no name; an untouched output
    // would still read "stale".
    WString text = WSTR("stale");
    c.message->GetFeatureDisplayName(c.feature, text);
    EXPECT_EQ(text, c.expected) << c.feature;
  }
}

TEST_F(CstMessageTest, FormatSettingList) {
  struct Case {
    const char* feature;
    const char* option;
    bool shown;
    WString featureText, optionText;
  };
  // A setting is refused because of its feature, not its option: Hidden is named by the macro,
  // NoMessage and Unknown have no text. The option Missing has no name either, yet Duplex is still
  // shown, with an empty option text. HFDatePosition with an empty option borrows the text of
  // HFUserIDToPrint Off. The last font name is given as six UTF-8 bytes and must arrive as the two
  // characters U+660E and U+671D.
  const Case cases[] = {
      {"Duplex", "On", true, WSTR("Duplex"), WSTR("On")},
      {"PaperSize", "A4", true, WSTR("Paper "), WSTR("A4 paper")},
      {"Duplex", "Missing", true, WSTR("Duplex"), WSTR("")},
      {"Hidden", "On", false, WSTR(""), WSTR("")},
      {"NoMessage", "On", false, WSTR(""), WSTR("")},
      {"Unknown", "On", false, WSTR(""), WSTR("")},
      // The watermark: "None" when empty, else the current name.
      {"wmName", "", true, WSTR("Watermark name"), WSTR("(None)")},
      {"wmName", "Draft", true, WSTR("Watermark name"), WSTR("Confidential")},
      {"HFDatePosition", "", true, WSTR("Date position"), WSTR("Not printed")},
      {"HFDatePosition", "TopLeft", true, WSTR("Date position"), WSTR("Top left")},
      {"HFFont", "Arial", true, WSTR("Header font"), WSTR("Arial")},
      {"HFFont", "\xe6\x98\x8e\xe6\x9c\x9d", true, WSTR("Header font"), WSTR("\u660e\u671d")},
  };
  Qvpf::CCstMessage message(&data_, kModule, OwnerWindow());
  for (const Case& c : cases) {
    // The entry already there must survive: a shown setting appends its two texts behind it, a
    // refused one leaves the list as it was.
    std::vector<WString> inserts{WSTR("before")};
    EXPECT_EQ(message.FormatSettingList(c.feature, c.option, inserts), c.shown) << c.feature << " " << c.option;
    std::vector<WString> expected{WSTR("before")};
    if (c.shown) expected.insert(expected.end(), {c.featureText, c.optionText});
    EXPECT_EQ(inserts, expected) << c.feature << " " << c.option;
  }
  // The macro is asked with an empty option; a font name is no display name.
  for (const auto& [expression, option] : data_.macrosAsked) {
    EXPECT_EQ(expression, kExclusionMacro);
    EXPECT_EQ(option, "");
  }
  for (const auto& [feature, option] : data_.optionNamesAsked) EXPECT_NE(feature, "HFFont");
}

TEST_F(CstMessageTest, FailedExclusionMacroExcludesNothing) {
  // With no macro stored, the question fails. Hidden then counts as an ordinary feature: its name
  // is added, and the option text is empty because optionNames has no entry for Hidden and On.
  data_.macros.clear();
  Qvpf::CCstMessage message(&data_, kModule, OwnerWindow());
  std::vector<WString> inserts;
  EXPECT_TRUE(message.FormatSettingList("Hidden", "On", inserts));
  EXPECT_EQ(inserts, (std::vector<WString>{WSTR("Hidden"), WSTR("")}));
}

TEST_F(CstMessageTest, LengthLimits) {
  data_.manager.featureAttributes[{"Both", "*MinLength:"}] = {"2", "9"};
  data_.manager.featureAttributes[{"Both", "*MaxLength:"}] = {"31"};
  data_.manager.featureAttributes[{"MaxOnly", "*MaxLength:"}] = {"8"};
  data_.manager.featureAttributes[{"MinOnly", "*MinLength:"}] = {"1"};
  Qvpf::CCstMessage message(&data_, kModule, OwnerWindow());
  struct Case {
    const char* feature;
    bool result;
    WString minimum, maximum;
  };
  // The result depends on the maximum alone. MinOnly returns false although its minimum "1" was
  // found and written, and None still gets "0" as its minimum. Without a maximum that output keeps
  // its old text, so a caller must look at the result before using it.
  for (const Case& c : {Case{"Both", true, WSTR("2"), WSTR("31")}, Case{"MaxOnly", true, WSTR("0"), WSTR("8")},
                        Case{"MinOnly", false, WSTR("1"), WSTR("unchanged")}, Case{"None", false, WSTR("0"), WSTR("unchanged")}}) {
    WString minimum = WSTR("unchanged"), maximum = WSTR("unchanged");
    EXPECT_EQ(message.GetLengthLimits(c.feature, minimum, maximum), c.result) << c.feature;
    EXPECT_EQ(minimum, c.minimum) << c.feature;
    EXPECT_EQ(maximum, c.maximum) << c.feature;
  }
}

// ---------------------------------------------------------------------------
// NOTALLOW

TEST_F(CstMessageTest, NotAllowListsEachBlockingFeatureOnce) {
  Qvpf::CCstMessage_07 message(&data_, kModule, OwnerWindow());
  // Of six causes three lines remain. Duplex is the requested feature, Hidden is excluded by the
  // macro, and the second PaperSize entry is dropped because the first one, A4, was already
  // listed. The empty wmName stays and reads "(None)".
  const std::vector<ConstraintSolution> causes{
      {"PaperSize", "A4"}, {"Duplex", "Off"}, {"Staple", "On"}, {"PaperSize", "Letter"}, {"Hidden", "On"},
      {"wmName", ""}};
  EXPECT_TRUE(message.ShowCauses("Duplex", "On", causes));
  const MessageBoxRecord box = OnlyBox();
  EXPECT_EQ(box.request.owner, OwnerWindow());
  EXPECT_EQ(box.request.style, 48u);
  EXPECT_EQ(box.request.caption, WSTR("Not available"));
  EXPECT_EQ(box.request.text,
            WSTR("Duplex = On is blocked by:\r\n- Paper : A4 paper\r\n- Staple: Yes\r\n- Watermark name: (None)\r\n"));
}

TEST_F(CstMessageTest, RequestKeptOutOfMessagesShowsNothing) {
  for (const char* feature : {"Hidden", "NoMessage"}) {
    Qvpf::CCstMessage_07 notAllow(&data_, kModule, OwnerWindow());
    EXPECT_FALSE(notAllow.ShowCauses(feature, "On", {{"Duplex", "On"}})) << feature;
    Qvpf::CCstMessage_08 question(&data_, kModule, OwnerWindow());
    // False is also what a question answered with No returns, so the result alone does not tell
    // whether a box was shown.
    EXPECT_FALSE(question.ConfirmChanges(feature, "On", {{"Duplex", "On"}}, {{"Staple", "On"}})) << feature;
  }
  EXPECT_TRUE(Boxes().empty());
}

// ---------------------------------------------------------------------------
// The question

TEST_F(CstMessageTest, QuestionSkipsTheRequestedFeatureAndFollowsTheAnswer) {
  // Duplex stands in both lists, with another option than the requested one. The question drops it
  // by feature name, unlike the information message, which compares the option too.
  const std::vector<ConstraintSolution> causes{{"Duplex", "Off"}, {"PaperSize", "A4"}};
  const std::vector<ConstraintSolution> changes{{"Staple", "On"}, {"Duplex", "Off"}, {"Hidden", "x"}};
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES, IDNO});
  Qvpf::CCstMessage_08 message(&data_, kModule, OwnerWindow());
  EXPECT_TRUE(message.ConfirmChanges("Duplex", "On", causes, changes));
  EXPECT_FALSE(message.ConfirmChanges("Duplex", "On", causes, changes));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.kind, MessageBoxKind::Plain);
  EXPECT_EQ(boxes[0].request.owner, OwnerWindow());
  EXPECT_EQ(boxes[0].request.style, 68u);
  EXPECT_EQ(boxes[0].request.caption, WSTR("Confirm"));
  EXPECT_EQ(boxes[0].request.text,
            WSTR("Duplex = On conflicts with:\r\n- Paper : A4 paper\r\nThese change:\n- Staple: Yes\r\n"));
}

TEST_F(CstMessageTest, QuestionEndsWithTwoLineFeedsBeforeVersion6) {
  struct Case {
    DWORD major, minor;
    bool trailing;
  };
  for (const Case& c : {Case{5, 1, true}, Case{5, 2, true}, Case{6, 0, false}, Case{10, 0, false}}) {
    qvplat::test::SetOsVersion(c.major, c.minor, 0);
    // Has to follow SetOsVersion in each round, or the message would go by the version of the
    // round before.
    Qvpf::ForgetVistaOrLater();
    // OnlyBox expects exactly one record, so the box of the previous round has to go.
    qvplat::test::ClearMessageBoxes();
    Qvpf::CCstMessage_08 message(&data_, kModule, nullptr);
    message.ConfirmChanges("Duplex", "On", {}, {{"Staple", "On"}});
    const WString base = WSTR("Duplex = On conflicts with:\r\nThese change:\n- Staple: Yes\r\n");
    EXPECT_EQ(OnlyBox().request.text, c.trailing ? base + WSTR("\n\n") : base) << c.major << "." << c.minor;
  }
}

TEST_F(CstMessageTest, QuestionWithoutAPrinterHasNoCheckBox) {
  // No printer handle was given to the manager here, so there is no identity to store a tick
  // under, and the class falls back to the plain box.
  Qvpf::CCstMessage_08_WithCheck message(&data_, kModule, OwnerWindow());
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  EXPECT_TRUE(message.ConfirmChanges("wmName", "", {}, {{"Duplex", "On"}}));
  const MessageBoxRecord box = OnlyBox();
  EXPECT_EQ(box.request.kind, MessageBoxKind::Plain);
  EXPECT_EQ(box.request.text, WSTR("Watermark = (None) conflicts with:\r\nThese change:\n- Duplex: On\r\n"));
  EXPECT_TRUE(qvplat::test::RecordedCheckBoxCalls().empty());
}

// ---------------------------------------------------------------------------
// The information about dependent changes, the refusals

TEST_F(CstMessageTest, InformationSkipsOnlyTheRequestedPair) {
  Qvpf::CCstMessage_16 message(&data_, kModule, OwnerWindow());
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});  // closed: still true
  // Duplex On is dropped because feature and option both match the request; Duplex Off stays,
  // which the question would leave out.
  EXPECT_TRUE(message.ShowCauses("Duplex", "On",
                                 {{"Duplex", "On"}, {"Duplex", "Off"}, {"wmName", ""}, {"Hidden", "x"}, {"Staple", "On"}}));
  const MessageBoxRecord box = OnlyBox();
  EXPECT_EQ(box.request.owner, OwnerWindow());
  EXPECT_EQ(box.request.style, 48u);
  EXPECT_EQ(box.request.caption, WSTR("Changed"));
  EXPECT_EQ(box.request.text, WSTR("Changed settings:\n- Duplex: Off\r\n- Watermark: (None)\r\n- Staple: Yes\r\n"));
}

TEST_F(CstMessageTest, InformationShowsItsList) {
  Qvpf::CCstMessage_16 own(&data_, kModule, OwnerWindow(), {{"Staple", "On"}, {"Hidden", "On"}, {"PaperSize", "A4"}});
  EXPECT_EQ(own.Show(), IDOK);
  Qvpf::CCstMessage_16 empty(&data_, kModule, OwnerWindow());
  EXPECT_EQ(empty.Show(), IDOK);
  // The text line takes no inserts: its "%1" stays.
  EXPECT_EQ(empty.ShowWithArgs(4011, 4012, {{"wmName", "x"}}), IDOK);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].request.caption, WSTR("Changed"));
  EXPECT_EQ(boxes[0].request.text, WSTR("Changed settings:\n- Staple: Yes\r\n- Paper : A4 paper\r\n"));
  EXPECT_EQ(boxes[1].request.text, WSTR("Changed settings:\n"));
  EXPECT_EQ(boxes[2].request.caption, WSTR("Not available"));
  // Caption and heading are the texts 4011 and 4012 named by the caller. The heading was not
  // formatted and keeps its bare line feed; the setting line was, and shows the current watermark
  // name for "x".
  EXPECT_EQ(boxes[2].request.text, WSTR("%1 = %2 is blocked by:\n- Watermark: Confidential\r\n"));
  for (const auto& box : boxes) EXPECT_EQ(box.request.style, 48u);
}

TEST_F(CstMessageTest, Refusals) {
  Qvpf::CCstMessage_113 first(&data_, kModule, OwnerWindow());
  Qvpf::CCstMessage_115 second(&data_, kModule, OwnerWindow());
  EXPECT_EQ(first.Show(), IDOK);
  EXPECT_EQ(second.Show(), IDOK);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.caption, WSTR("C113"));
  EXPECT_EQ(boxes[0].request.text, WSTR("T113"));
  EXPECT_EQ(boxes[1].request.caption, WSTR("C115"));
  EXPECT_EQ(boxes[1].request.text, WSTR("T115"));
  for (const auto& box : boxes) {
    EXPECT_EQ(box.request.style, 48u);
    EXPECT_EQ(box.request.owner, OwnerWindow());
  }
}

// ---------------------------------------------------------------------------
// The creator

TEST_F(CstMessageTest, CreatorMakesTheMessageOfTheKindOrName) {
  Qvpf::CCstMessageCreator creator(&data_, kModule, OwnerWindow());
  // Compares the exact type. A dynamic_cast to the base class would succeed for the derived
  // messages too.
  auto isPlain = [](Qvpf::CCstMessage* m) { return prntest::DynamicType(m) == typeid(Qvpf::CCstMessage); };
  struct KindCase {
    int32_t kind;
    const std::type_info& type;
  };
  // The kind decides, and the name passed with it must not: "WARNING_113" would otherwise turn up
  // as CCstMessage_113. Kinds without a message of their own, even -1, give the plain base message
  // and not null.
  for (const KindCase& c : {KindCase{Qvpf::kCstNotAllow, typeid(Qvpf::CCstMessage_07)},
                            KindCase{Qvpf::kCstSelection, typeid(Qvpf::CCstMessage_08)},
                            KindCase{Qvpf::kCstSelectionChange, typeid(Qvpf::CCstMessage_08_WithCheck)},
                            KindCase{Qvpf::kCstChange, typeid(Qvpf::CCstMessage_16)},
                            KindCase{Qvpf::kCstNormal, typeid(Qvpf::CCstMessage)},
                            KindCase{Qvpf::kCstHide, typeid(Qvpf::CCstMessage)},
                            KindCase{-1, typeid(Qvpf::CCstMessage)}}) {
    std::unique_ptr<Qvpf::CCstMessage> message(creator.CreateByKind(c.kind, "WARNING_113"));
    ASSERT_NE(message, nullptr) << c.kind;
    EXPECT_TRUE(prntest::DynamicType(message) == c.type) << c.kind;
    EXPECT_EQ(message->GetDataMgr(), &data_);
    EXPECT_EQ(message->GetResourceModule(), kModule);
    EXPECT_EQ(message->GetOwnerWindow(), OwnerWindow());
  }
  std::unique_ptr<Qvpf::CCstMessage> m113(creator.CreateByName("WARNING_113"));
  std::unique_ptr<Qvpf::CCstMessage> m115(creator.CreateByName("WARNING_115"));
  // CreateByName makes the two refusals by name; for "WARNING_16" it returns the plain message,
  // although a class CCstMessage_16 exists.
  std::unique_ptr<Qvpf::CCstMessage> other(creator.CreateByName("WARNING_16"));
  EXPECT_TRUE(prntest::DynamicType(m113) == typeid(Qvpf::CCstMessage_113));
  EXPECT_TRUE(prntest::DynamicType(m115) == typeid(Qvpf::CCstMessage_115));
  EXPECT_TRUE(isPlain(other.get()));
  EXPECT_EQ(m115->GetResourceModule(), kModule);

  // A plain message shows nothing; the SELECTION message shows no causes.
  std::unique_ptr<Qvpf::CCstMessage> selection(creator.CreateByKind(Qvpf::kCstSelection, ""));
  // Show returns 0 but the two list calls return true: with nothing shown, ShowList and ShowCauses
  // report the same as a box that was confirmed.
  EXPECT_EQ(other->Show(), 0);
  EXPECT_TRUE(other->ShowList({{"Duplex", "On"}}));
  EXPECT_TRUE(other->ShowCauses("Duplex", "On", {{"Staple", "On"}}));
  EXPECT_TRUE(selection->ShowCauses("Duplex", "On", {{"Staple", "On"}}));
  EXPECT_TRUE(Boxes().empty());
}

// ---------------------------------------------------------------------------
// With the sample printer: the check box bound to the printer's identity,
// and the strings of the sample resource DLL.

class CstMessagePrinterTest : public CstMessageFixture<prntest::SamplePrinterTest> {
 protected:
  // The base SetUp has to run first, since it provides the printer and fills data_. Without the
  // handle on the manager the question would have no check box.
  void SetUp() override {
    CstMessageFixture::SetUp();
    data_.manager.SetPrinterHandle(Printer());
    ASSERT_TRUE(Qvpf::GetPrinterId(Printer(), &printerId_));
  }
  void TearDown() override {
    Qvpf::CResourceAccess::ReleaseShared();
    CstMessageFixture::TearDown();
  }
  // Builds a new message for each question, so a remembered tick can come from the stored value
  // and not from the object.
  bool Ask() {
    Qvpf::CCstMessage_08_WithCheck message(&data_, kModule, OwnerWindow());
    return message.ConfirmChanges("Duplex", "On", {}, {{"Staple", "On"}});
  }
  void LockWarningDisplaying(const std::string& option) {
    data_.manager.featureAttributes[{"WarningDisplaying", "*CustomizeFlag:"}] = {"NotChange"};
    data_.manager.featureAttributes[{"WarningDisplaying", "DefaultOption"}] = {option};
  }
  // What "WarningDisplaying" = "Show" does with the suppression value.
  void ShowWarningsAgain() {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            WSTR("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain"), 0,
                            KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // Success also proves that the ticked box had written a value under the printer's identity,
    // since deleting an absent value returns an error.
    EXPECT_EQ(RegDeleteValueW(key, printerId_.c_str()), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  WString printerId_;
};

TEST_F(CstMessagePrinterTest, TickedQuestionIsAnsweredYesUntilWarningsAreShownAgain) {
  // The second answer, No, has to wait until the value is deleted; had a suppressed question taken
  // it, Ask would return false too early.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer>{{IDYES, true}, {IDNO, false}});
  EXPECT_TRUE(Ask());
  const auto first = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].request.owner, OwnerWindow());
  EXPECT_EQ(first[0].request.caption, WSTR("Confirm"));
  // One line feed is added at the end when the box carries the check box; the plain box on this
  // system has none.
  EXPECT_EQ(first[0].request.text, WSTR("Duplex = On conflicts with:\r\nThese change:\n- Staple: Yes\r\n\n"));
  EXPECT_EQ(first[0].request.style, 68u);
  // The suppressed questions below come back without Yes having been pressed and still count as
  // confirmed, so the default result IDOK must be accepted beside IDYES.
  EXPECT_EQ(first[0].request.defaultResult, IDOK);
  EXPECT_EQ(first[0].request.valueName, printerId_);
  EXPECT_TRUE(first[0].wroteValue);

  // No window while the box stays ticked.
  EXPECT_TRUE(Ask());
  EXPECT_TRUE(Ask());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(qvplat::test::RecordedCheckBoxCalls().back().source, MessageBoxSource::Suppressed);
  EXPECT_EQ(qvplat::test::PendingMessageBoxAnswers(), 1u);

  ShowWarningsAgain();
  EXPECT_FALSE(Ask());
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(CstMessagePrinterTest, WarningsLockedToShowRemoveTheCheckBox) {
  qvplat::test::ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer>{{IDYES, true}});
  EXPECT_TRUE(Ask());  // ticked
  // The stored tick from the first question stays; the lock has to win over it, or the scripted No
  // would not be used.
  LockWarningDisplaying("Show");
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO});
  EXPECT_FALSE(Ask());
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].request.kind, MessageBoxKind::Plain);
  EXPECT_EQ(boxes[1].request.text, WSTR("Duplex = On conflicts with:\r\nThese change:\n- Staple: Yes\r\n"));

  // Locked to the other option: the check box stays (and is still ticked).
  LockWarningDisplaying("NotShow");
  // No answer is left in the script, so true comes from the stored tick.
  EXPECT_TRUE(Ask());
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(CstMessagePrinterTest, PlainQuestionNeverOffersTheCheckBox) {
  Qvpf::CCstMessage_08 message(&data_, kModule, OwnerWindow());
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  EXPECT_TRUE(message.ConfirmChanges("Duplex", "On", {}, {{"Staple", "On"}}));
  EXPECT_EQ(OnlyBox().request.kind, MessageBoxKind::Plain);
  EXPECT_TRUE(qvplat::test::RecordedCheckBoxCalls().empty());
}

TEST_F(CstMessagePrinterTest, TextsOfTheSampleResourceDll) {
  // From here the texts come from the DLL and no longer from data_.strings, while the feature and
  // option names still come from the model. The handler is a local object declared before the
  // messages, so it outlives them.
  Qvpf::CResourceHandler resources(Description()->GetBaseDirectory());
  data_.SetResourceHandler(&resources);
  // A module list is tried in order.
  const WString modules = WSTR("MISSING.DLL,QVC4510R.DLL");

  Qvpf::CCstMessage_07 notAllow(&data_, modules, OwnerWindow());
  EXPECT_TRUE(notAllow.ShowCauses("Duplex", "On", {{"PaperSize", "A4"}, {"Staple", "On"}}));
  Qvpf::CCstMessage_08 question(&data_, modules, OwnerWindow());
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  EXPECT_TRUE(question.ConfirmChanges("Duplex", "On", {{"PaperSize", "A4"}}, {{"Staple", "On"}}));
  Qvpf::CCstMessage_16 information(&data_, modules, OwnerWindow());
  EXPECT_TRUE(information.ShowCauses("Duplex", "On", {{"Staple", "On"}}));
  Qvpf::CCstMessage_115 refusal(&data_, modules, OwnerWindow());
  EXPECT_EQ(refusal.Show(), IDOK);

  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].request.caption, WSTR("Setting Not Available"));
  EXPECT_EQ(boxes[0].request.text,
            WSTR("Duplex cannot be set to On because of these settings:\r\n\r\n    Paper : A4 paper\r\n    Staple: Yes\r\n"));
  EXPECT_EQ(boxes[1].request.caption, WSTR("Confirm Setting Change"));
  // The heading of the causes takes inserts and ends in CR LF; the one of the changes takes none
  // and keeps the DLL's bare line feeds.
  EXPECT_EQ(boxes[1].request.text,
            WSTR("Setting Duplex to On conflicts with these settings:\r\n\r\n    Paper : A4 paper\r\n")
            WSTR("\nTo go on, these settings will be changed:\n\n    Staple: Yes\r\n"));
  EXPECT_EQ(boxes[2].request.caption, WSTR("Settings Changed"));
  EXPECT_EQ(boxes[2].request.text, WSTR("These settings were changed:\n\n    Staple: Yes\r\n"));
  EXPECT_EQ(boxes[3].request.caption, WSTR("Settings Conflict"));
  EXPECT_EQ(boxes[3].request.text,
            WSTR("The change cannot be made with the current settings. Change the conflicting settings first."));
}

}  // namespace
