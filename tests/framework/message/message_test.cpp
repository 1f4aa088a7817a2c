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
const std::u16string kBoxModule = u"FIRST.DLL,QVC4510R.DLL";

class MessageTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    data_.strings = {{10, u"The caption"}, {11, u"%1 of %2\n"}, {12, u"Plain %1 line\n"}};
  }
  msgtest::FakeDataMgr data_;
};

TEST_F(MessageTest, ShowBuildsTheTextLineByLine) {
  Qvpf::CMessage message(&data_, kBoxModule, OwnerWindow(), Qvpf::kStyleOkCancelInfo);
  message.LoadCaption(10);
  message.AddLineById(11, {u"A", u"B"});
  // Without inserts a line is taken as it stands, "%1" and "%" included.
  message.AddLineById(12, {});
  message.AddLine(u"100% sure\n", {});
  // Inserts are not expanded again.
  message.AddLine(u"[%2|%1]", {u"%2", u"x"});
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});

  EXPECT_EQ(message.Show(), IDCANCEL);

  const auto boxes = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.kind, MessageBoxKind::Plain);
  EXPECT_EQ(boxes[0].request.owner, OwnerWindow());
  EXPECT_EQ(boxes[0].request.caption, u"The caption");
  EXPECT_EQ(boxes[0].request.text, u"A of B\r\nPlain %1 line\n100% sure\n[x|%2]");
  EXPECT_EQ(boxes[0].request.style, 65u);
  for (const std::u16string& module : data_.modulesAsked) EXPECT_EQ(module, kBoxModule);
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
    message.AddLine(u"?", {});
    qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{c.answer});
    EXPECT_EQ(message.Show(), c.answer) << c.style;
  }
}

TEST_F(MessageTest, MissingStringsLeaveTheCaptionAndGiveEmptyLines) {
  Qvpf::CMessage message(&data_, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  message.SetCaption(u"Kept");
  message.LoadCaption(999);
  message.AddLine(u"<", {});
  message.AddLineById(999, {u"an insert"});  // nothing to format: no text
  message.AddLineById(998, {});
  message.AddLine(u">", {});
  EXPECT_EQ(message.GetCaption(), u"Kept");
  EXPECT_EQ(message.BuildText(), u"<>");

  Qvpf::CMessage withoutData(nullptr, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  withoutData.LoadCaption(10);
  withoutData.AddLineById(11, {u"A"});
  EXPECT_EQ(withoutData.GetCaption(), u"");
  EXPECT_EQ(withoutData.BuildText(), u"");
}

TEST_F(MessageTest, InsertsBeyondThoseGivenAreEmpty) {
  Qvpf::CMessage message(&data_, kBoxModule, nullptr, Qvpf::kStyleOkExclamation);
  message.AddLine(u"%1/%3/%99.", {u"a"});
  EXPECT_EQ(message.BuildText(), u"a//.");
}

TEST_F(MessageTest, ShowWithCheckAddsALineFeedAndStopsOnceTicked) {
  Qvpf::CMessage message(&data_, kBoxModule, OwnerWindow(), Qvpf::kStyleYesNoInfo);
  message.LoadCaption(10);
  message.AddLineById(11, {u"A", u"B"});
  qvplat::test::ScriptMessageBoxAnswers(std::vector<MessageBoxAnswer>{{IDYES, true}});

  EXPECT_EQ(message.ShowWithCheck(IDOK, u"The value"), IDYES);
  // Ticked: from now on the default result, without a box.
  EXPECT_EQ(message.ShowWithCheck(IDOK, u"The value"), IDOK);

  const auto calls = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].request.kind, MessageBoxKind::CheckBox);
  EXPECT_EQ(calls[0].request.owner, OwnerWindow());
  EXPECT_EQ(calls[0].request.caption, u"The caption");
  EXPECT_EQ(calls[0].request.text, u"A of B\r\n\n");
  EXPECT_EQ(calls[0].request.style, 68u);
  EXPECT_EQ(calls[0].request.defaultResult, IDOK);
  EXPECT_EQ(calls[0].request.valueName, u"The value");
  EXPECT_TRUE(calls[0].wroteValue);
  EXPECT_EQ(calls[1].source, MessageBoxSource::Suppressed);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
}

TEST(SelectDisplayVariantTest, Variants) {
  struct Case {
    std::u16string text;
    std::string key;
    std::u16string expected;
  };
  const std::u16string full = u"Default\r\rShort\rCMB_D005_RetrieveDocType\rThird";
  const Case cases[] = {
      {u"Plain", "", u"Plain"},
      {u"Plain", "Any", u"Plain"},
      {u"", "", u""},
      // Messages ask for the empty key; a control asks for its own name.
      {full, "", u"Short"},
      {full, "CMB_D005_RetrieveDocType", u"Third"},
      {full, "Unknown", u"Short"},
      {u"Default\rCMB_D005_RetrieveDocType\rThird", "", u"Default"},
      // Incomplete pairs end the scan.
      {u"Default\r", "", u"Default"},
      {u"Default\rKey", "Key", u"Default"},
      {u"Default\rKey\r", "Key", u"Default"},
      {u"Default\r\r", "", u"Default"},
      {u"Default\rA\ra\rKey", "Key", u"Default"},
      {u"Default\rA\ra\rB\rb\r", "B", u"b"},
      // An empty text for the empty key is the text for messages.
      {u"Default\r\r\rOther\rX", "", u""},
      {u"Default\r\r\rOther\rX", "Other", u"X"},
      {u"Default\r\r\rOther\rX", "None", u"Default"},
      // A later empty-key pair replaces the fallback; the first match wins.
      {u"D\r\rfirst\rK\rk\r\rsecond", "Z", u"second"},
      {u"D\r\rfirst\rK\rk\r\rsecond", "", u"first"},
      {u"D\rK\rone\rK\rtwo", "K", u"one"},
      // Keys compare as UTF-8.
      {u"D\r\u00c4rger\rT", "\xc3\x84rger", u"T"},
      {u"\rK\rT", "", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Qvpf::SelectDisplayVariant(c.text, c.key), c.expected)
        << Qvpf::WideToUtf8(c.text) << " / " << c.key;
  }
}

}  // namespace
