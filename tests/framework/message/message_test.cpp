// CMessage (the text it builds and the boxes it shows, as the message-box
// stand-in records them) and SelectDisplayVariant.
#include "framework/message/message.h"

#include <gtest/gtest.h>

#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winuser.h"
#include "tests/framework/message/message_fake_datamgr.h"
#include "tests/support/platform_fixture.h"

namespace {

using qvplat::test::MessageBoxAnswer;
using qvplat::test::MessageBoxKind;
using qvplat::test::MessageBoxSource;

// The window that owns the boxes.
using prntest::OwnerWindow;
// A comma-separated DLL list. The fake manager finds strings by id alone and only records the
// list, so here the value matters just for the check that it is handed on unchanged.
const WString kBoxModule = WSTR("FIRST.DLL,QVC4510R.DLL");

class MessageTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Strings 11 and 12 both end in a bare "\n", so the built text shows which one went through
    // formatting: only that one comes out with "\r\n".
    data_.strings = {{10, WSTR("The caption")}, {11, WSTR("%1 of %2\n")}, {12, WSTR("Plain %1 line\n")}};
  }
  // Messages are given a pointer to this. As a fixture member it outlives them, since they are
  // locals of the test bodies.
  msgtest::FakeDataMgr data_;
};

TEST_F(MessageTest, ShowBuildsTheTextLineByLine) {
  Qvpf::CMessage message(&data_, kBoxModule, OwnerWindow(), Qvpf::kStyleOkCancelInfo);
  message.LoadCaption(10);
  message.AddLineById(11, {WSTR("A"), WSTR("B")});
  // Without inserts a line is taken as it stands, "%1" and "%" included.
  message.AddLineById(12, {});
  message.AddLine(WSTR("100% sure\n"), {});
  // Inserts are not expanded again.
  message.AddLine(WSTR("[%2|%1]"), {WSTR("%2"), WSTR("x")});
  // The answer must be scripted before Show, which takes it as the button pressed.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});

  EXPECT_EQ(message.Show(), IDCANCEL);

  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.kind, MessageBoxKind::Plain);
  EXPECT_EQ(boxes[0].request.owner, OwnerWindow());
  EXPECT_EQ(boxes[0].request.caption, WSTR("The caption"));
  // In the last line "%2" becomes "x" and "%1" becomes the text "%2". A second expansion would
  // turn that into "x" as well and give "[x|x]".
  EXPECT_EQ(boxes[0].request.text, WSTR("A of B\r\nPlain %1 line\n100% sure\n[x|%2]"));
  // 65 is MB_OKCANCEL (1) plus MB_ICONINFORMATION (64).
  EXPECT_EQ(boxes[0].request.style, 65u);
  for (const WString& module : data_.modulesAsked) EXPECT_EQ(module, kBoxModule);
  EXPECT_EQ(data_.modulesAsked.size(), 3u);
}

TEST_F(MessageTest, ShowReturnsTheButton) {
  struct Case {
    UINT style;
    int answer;
  };
  for (const Case& c : {Case{Qvpf::kStyleYesNoInfo, IDYES}, Case{Qvpf::kStyleYesNoInfo, IDNO},
                        Case{Qvpf::kStyleOkCancelInfo, IDOK}, Case{Qvpf::kStyleOkCancelInfo, IDCANCEL},
                        Case{Qvpf::kStyleOkExclamation, IDOK}}) {
    Qvpf::CMessage message(&data_, kBoxModule, nullptr, c.style);
    message.AddLine(WSTR("?"), {});
    // Each round scripts exactly the one answer that its single Show uses up.
    qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{c.answer});
    EXPECT_EQ(message.Show(), c.answer) << c.style;
  }
}

TEST_F(MessageTest, MissingStringsLeaveTheCaptionAndGiveEmptyLines) {
  Qvpf::CMessage message(&data_, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  message.SetCaption(WSTR("Kept"));
  message.LoadCaption(999);
  message.AddLine(WSTR("<"), {});
  message.AddLineById(999, {WSTR("an insert")});  // nothing to format: no text
  message.AddLineById(998, {});
  message.AddLine(WSTR(">"), {});
  EXPECT_EQ(message.GetCaption(), WSTR("Kept"));
  // The two missing lines add nothing at all, not even a line break, so the neighbours meet.
  EXPECT_EQ(message.BuildText(), WSTR("<>"));

  // With no data manager the loads must do nothing rather than crash: the caption stays empty and
  // no line text appears.
  Qvpf::CMessage withoutData(nullptr, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  withoutData.LoadCaption(10);
  withoutData.AddLineById(11, {WSTR("A")});
  EXPECT_EQ(withoutData.GetCaption(), WSTR(""));
  EXPECT_EQ(withoutData.BuildText(), WSTR(""));
}

TEST_F(MessageTest, InsertsBeyondThoseGivenAreEmpty) {
  Qvpf::CMessage message(&data_, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  message.AddLine(WSTR("%1/%3/%99."), {WSTR("a")});
  // "%99" is read as one two-digit insert number. Taken as "%9" followed by a "9", the result
  // would be "a//9.".
  EXPECT_EQ(message.BuildText(), WSTR("a//."));
}

TEST_F(MessageTest, ShowWithCheckAddsALineFeedAndStopsOnceTicked) {
  Qvpf::CMessage message(&data_, kBoxModule, OwnerWindow(), Qvpf::kStyleYesNoInfo);
  message.LoadCaption(10);
  message.AddLineById(11, {WSTR("A"), WSTR("B")});
  // The second member is the tick in the check box; it is what makes the next call skip the box.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer>{{IDYES, true}});

  // The default result IDOK differs from the scripted IDYES, so the return value tells a shown box
  // from a suppressed one.
  EXPECT_EQ(message.ShowWithCheck(IDOK, WSTR("The value")), IDYES);
  // Ticked: from now on the default result, without a box.
  EXPECT_EQ(message.ShowWithCheck(IDOK, WSTR("The value")), IDOK);

  const auto calls = qvplat::test::RecordedCheckBoxCalls();
  // Suppressed calls are recorded here too, while RecordedMessageBoxes counts only the box that
  // was shown.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].request.kind, MessageBoxKind::CheckBox);
  EXPECT_EQ(calls[0].request.owner, OwnerWindow());
  EXPECT_EQ(calls[0].request.caption, WSTR("The caption"));
  // The formatted line already ends in "\r\n"; the last "\n" is the one ShowWithCheck adds.
  EXPECT_EQ(calls[0].request.text, WSTR("A of B\r\n\n"));
  // 68 is MB_YESNO (4) plus MB_ICONINFORMATION (64).
  EXPECT_EQ(calls[0].request.style, 68u);
  EXPECT_EQ(calls[0].request.defaultResult, IDOK);
  EXPECT_EQ(calls[0].request.valueName, WSTR("The value"));
  EXPECT_TRUE(calls[0].wroteValue);
  EXPECT_EQ(calls[1].source, MessageBoxSource::Suppressed);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
}

// A text is a default followed by key and text pairs, all separated by "\r". The first pair whose
// key matches wins; failing that, the last empty-key pair, unless its text is empty; failing that,
// the default.
TEST(SelectDisplayVariantTest, Variants) {
  struct Case {
    WString text;
    std::string key;
    WString expected;
  };
  // Splits into the default, the pair ("", "Short") and the pair ("CMB_D005_RetrieveDocType",
  // "Third").
  const WString full = WSTR("Default\r\rShort\rCMB_D005_RetrieveDocType\rThird");
  const Case cases[] = {
      {WSTR("Plain"), "", WSTR("Plain")},
      {WSTR("Plain"), "Any", WSTR("Plain")},
      {WSTR(""), "", WSTR("")},
      // Messages ask for the empty key; a control asks for its own name.
      {full, "", WSTR("Short")},
      {full, "CMB_D005_RetrieveDocType", WSTR("Third")},
      {full, "Unknown", WSTR("Short")},
      {WSTR("Default\rCMB_D005_RetrieveDocType\rThird"), "", WSTR("Default")},
      // Incomplete pairs end the scan.
      {WSTR("Default\r"), "", WSTR("Default")},
      {WSTR("Default\rKey"), "Key", WSTR("Default")},
      {WSTR("Default\rKey\r"), "Key", WSTR("Default")},
      {WSTR("Default\r\r"), "", WSTR("Default")},
      {WSTR("Default\rA\ra\rKey"), "Key", WSTR("Default")},
      {WSTR("Default\rA\ra\rB\rb\r"), "B", WSTR("b")},
      // An empty text for the empty key is the text for messages.
      {WSTR("Default\r\r\rOther\rX"), "", WSTR("")},
      {WSTR("Default\r\r\rOther\rX"), "Other", WSTR("X")},
      {WSTR("Default\r\r\rOther\rX"), "None", WSTR("Default")},
      // A later empty-key pair replaces the fallback; the first match wins.
      {WSTR("D\r\rfirst\rK\rk\r\rsecond"), "Z", WSTR("second")},
      {WSTR("D\r\rfirst\rK\rk\r\rsecond"), "", WSTR("first")},
      {WSTR("D\rK\rone\rK\rtwo"), "K", WSTR("one")},
      // Keys compare as UTF-8.
      {WSTR("D\r\u00c4rger\rT"), "\xc3\x84rger", WSTR("T")},
      {WSTR("\rK\rT"), "", WSTR("")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Qvpf::SelectDisplayVariant(c.text, c.key), c.expected)
        << Qvpf::WideToUtf8(c.text) << " / " << c.key;
  }
}

}  // namespace
