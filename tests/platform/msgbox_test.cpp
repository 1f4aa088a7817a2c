// Message boxes: answers from the script, the callback and the default
// button, the records, the check-box variant with its registry value, and
// the shell library's export by ordinal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gditest.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winuser.h"
#include "tests/support/platform_fixture.h"

namespace {

using qvplat::test::MessageBoxAnswer;
using qvplat::test::MessageBoxKind;
using qvplat::test::MessageBoxRecord;
using qvplat::test::MessageBoxSource;

using MessageBoxTest = prntest::PlatformTest;

// Relative to HKEY_CURRENT_USER. SHMessageBoxCheckW keeps its remembered choices here, so the
// helpers below must open this same path to see what it wrote.
constexpr char16_t kDontShowKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// A real window for each name a test uses, made on first use in the test.
HWND OwnerFor(int name) {
  // The map outlives each test, so a handle stored by an earlier test may belong to a window that
  // is gone by now.
  static std::map<int, HWND> owners;
  HWND& owner = owners[name];
  // A new name starts as a null handle, for which IsWindow is false, so first use and a dead
  // window take the same path. The reference writes the new handle back into the map. The numbers
  // the tests pass are only keys, never handle values.
  if (!IsWindow(owner)) owner = prntest::MakeOwnerWindow();
  return owner;
}

// Copies the newest record of a box that was really shown; suppressed and refused check-box calls
// are not in this list. With no records it returns a default-made one, because back() on an empty
// vector is undefined.
MessageBoxRecord LastShown() {
  auto records = qvplat::test::RecordedMessageBoxes();
  return records.empty() ? MessageBoxRecord{} : records.back();
}

// The value under the DontShowMeThisDialogAgain key: its type and bytes, or
// false when it is missing.
bool ReadDontShowValue(const std::u16string& name, DWORD* type, std::vector<BYTE>* data) {
  // Also returns false when the key itself does not exist yet, as it may not before the first
  // ticked box.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  BYTE buffer[64];
  // Goes in as the buffer's capacity and comes back as the number of bytes stored. A value over 64
  // bytes makes the query fail, and so reads as missing here.
  DWORD size = sizeof buffer;
  const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, type, buffer, &size);
  // Closed before the status is looked at, so that both ways out release the key.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  data->assign(buffer, buffer + size);
  return true;
}

// The function returns void because ASSERT_EQ needs that. A failed assertion leaves only this
// helper, and the calling test runs on.
void DeleteDontShowValue(const std::u16string& name) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, name.c_str()), ERROR_SUCCESS);
  RegCloseKey(key);
}

// ---------------------------------------------------------------------------
// Styles and answers

struct StyleCase {
  // One row of the table. The button list decides which scripted answers count as offered;
  // cancelGives is read only for a style whose list has no IDCANCEL, since an offered answer is
  // expected back unchanged.
  UINT style;
  std::vector<int> buttons;  // that close the box, as shown
  int defaultButton;
  int cancelGives;  // what a scripted IDCANCEL gives (closing the box)
};

// Runs every style first without a script and then once for each button id, working out from the
// row whether that id is accepted, turned into OK or refused in favour of the default button.
TEST_F(MessageBoxTest, EachStyleTakesOnlyItsOwnButtons) {
  const StyleCase cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDABORT},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, IDYES, IDYES},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCANCEL},
      // The styles the driver uses, with their icons.
      {MB_OK | MB_ICONEXCLAMATION, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_ICONINFORMATION, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_YESNO | MB_ICONINFORMATION, {IDYES, IDNO}, IDYES, IDYES},
      // Default buttons, and the first one when the box has fewer.
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCONTINUE, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDABORT},
      // Help is a button that does not close the box, nor is it a default.
      {MB_OKCANCEL | MB_HELP | MB_DEFBUTTON3, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_YESNO | MB_HELP | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
      // Modality and the other flags change nothing in the answer.
      {MB_OKCANCEL | MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL,
       IDCANCEL},
      {MB_RETRYCANCEL | MB_TASKMODAL | MB_ICONHAND, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    // The hook's idea of the default has to agree with what the box itself returns just below.
    EXPECT_EQ(qvplat::test::MessageBoxDefaultButton(c.style), c.defaultButton);

    // Nothing scripted: the default button.
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.style), c.defaultButton);
    // With no answer supplied nothing can be refused, and a rejectedAnswer of 0 stands for that.
    EXPECT_EQ(LastShown().source, MessageBoxSource::Default);
    EXPECT_EQ(LastShown().rejectedAnswer, 0);
    EXPECT_EQ(LastShown().request.buttons, qvplat::test::MessageBoxButtons(c.style));

    // Covers the ids 1 to 11 without a gap, so IDCLOSE and IDHELP are tried too. They are in no
    // row's list and must be refused everywhere, even by the boxes with a Help button.
    for (int answer = IDOK; answer <= IDCONTINUE; ++answer) {
      SCOPED_TRACE(testing::Message() << "answer " << answer);
      // One answer for one box: it is used up even when the box refuses it, which the check for no
      // pending answers after the loop relies on.
      qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{answer});
      const int result = MessageBoxW(nullptr, u"text", u"caption", c.style);
      const MessageBoxRecord record = LastShown();
      const bool offered = std::find(c.buttons.begin(), c.buttons.end(), answer) != c.buttons.end();
      // Starts from the refused outcome, the default button; the two branches below change it only
      // for ids the box can take.
      int expected = c.defaultButton;
      bool rejected = true;
      if (offered) {
        expected = answer;
        rejected = false;
      } else if (answer == IDCANCEL) {
        // Closing the box: a box with only OK gives OK; one without Cancel
        // cannot be closed, so the answer is refused.
        expected = c.cancelGives;
        // The mask drops icon, default-button and modality bits. For MB_OK | MB_ICONEXCLAMATION it
        // leaves MB_OK, so a scripted IDCANCEL counts as accepted and gives IDOK. For MB_YESNO |
        // MB_DEFBUTTON2 it leaves MB_YESNO, so IDCANCEL is refused and the default, IDNO, comes
        // back.
        rejected = (c.style & MB_TYPEMASK) != MB_OK;
      }
      EXPECT_EQ(result, expected);
      // The record keeps the id that was refused, while its result holds the button that replaced
      // it.
      EXPECT_EQ(record.rejectedAnswer, rejected ? answer : 0);
      // A refused answer changes the source as well: the result is then the default button's and
      // no longer the script's.
      EXPECT_EQ(record.source, rejected ? MessageBoxSource::Default : MessageBoxSource::Script);
      EXPECT_EQ(record.result, result);
    }
    EXPECT_EQ(qvplat::test::PendingMessageBoxAnswers(), 0u);
  }
}

// The style is checked before anything else happens: the call returns 0, which is no button id,
// leaves no record and keeps the scripted answer for the next valid box.
TEST_F(MessageBoxTest, RefusedStyleFailsWithoutShowingOrConsumingTheScript) {
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDOK});
  // Cleared first, so that an error left by an earlier call cannot satisfy the check.
  SetLastError(0);
  // The button styles run from 0 to 6, so 7 is the first number past them.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  // A valid icon does not rescue the call: the low four bits, here 15, are judged on their own.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_ICONQUESTION | 0x0F), 0);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  // Still the one answer scripted at the top, after two refused calls.
  EXPECT_EQ(qvplat::test::PendingMessageBoxAnswers(), 1u);
  // The hooks mirror the refusal with an empty list and 0, so a caller can tell such a style
  // without showing a box.
  EXPECT_TRUE(qvplat::test::MessageBoxButtons(7).empty());
  EXPECT_EQ(qvplat::test::MessageBoxDefaultButton(7), 0);
}

// ---------------------------------------------------------------------------
// Records, the script and the callback

TEST_F(MessageBoxTest, RecordsEveryBoxWithItsArgumentsInOrder) {
  // Two answers for three boxes: the third finds the script empty and falls back to its default
  // button.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL, IDNO});
  EXPECT_EQ(MessageBoxW(OwnerFor(0x10010), u"Line 1\nLine 2", u"Settings", MB_OKCANCEL | MB_ICONINFORMATION),
            IDCANCEL);
  // Only the Ex form takes a language. The calls through MessageBoxW are recorded with language 0.
  EXPECT_EQ(MessageBoxExW(OwnerFor(0x10020), u"Question?", nullptr, MB_YESNO | MB_ICONINFORMATION, 0x0411), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, u"", MB_OK | MB_ICONEXCLAMATION), IDOK);

  const auto records = qvplat::test::RecordedMessageBoxes();
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].request.kind, MessageBoxKind::Plain);
  // Asking for the same name again gives the same window while it lives, so this compares with the
  // very handle passed to the call.
  EXPECT_EQ(records[0].request.owner, OwnerFor(0x10010));
  EXPECT_EQ(records[0].request.text, u"Line 1\nLine 2");
  EXPECT_EQ(records[0].request.caption, u"Settings");
  // MB_OKCANCEL (1) plus MB_ICONINFORMATION (64): the style is recorded whole, with its icon bits.
  EXPECT_EQ(records[0].request.style, 65u);
  EXPECT_EQ(records[0].request.language, 0);
  EXPECT_EQ(records[0].result, IDCANCEL);
  EXPECT_EQ(records[0].source, MessageBoxSource::Script);

  EXPECT_EQ(records[1].request.owner, OwnerFor(0x10020));
  EXPECT_EQ(records[1].request.caption, u"Error");  // no caption given
  // MB_YESNO (4) plus MB_ICONINFORMATION (64).
  EXPECT_EQ(records[1].request.style, 68u);
  EXPECT_EQ(records[1].request.language, 0x0411);
  EXPECT_EQ(records[1].result, IDNO);

  // The text passed was null. It is recorded as an empty string, unlike a null caption, which is
  // replaced by a default title.
  EXPECT_EQ(records[2].request.text, u"");
  EXPECT_EQ(records[2].request.caption, u"");  // an empty caption stays empty
  EXPECT_EQ(records[2].source, MessageBoxSource::Default);
  // Plain boxes do not enter the check-box list; a shown check-box call enters both.
  EXPECT_TRUE(qvplat::test::RecordedCheckBoxCalls().empty());

  qvplat::test::ClearMessageBoxes();
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
}

TEST_F(MessageBoxTest, AnsiFormConvertsFromTheAnsiCodePage) {
  // Fixed here because the expected characters depend on it: byte 0x80 is the euro sign in 1252
  // but a control character in Latin-1, so merely widening the bytes would fail the test.
  qvplat::test::SetAnsiCodePage(1252);
  EXPECT_EQ(MessageBoxA(nullptr, "Caf\xE9 \x80", "Gr\xFC\xDF", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxExA(nullptr, "x", nullptr, MB_OK, 0x0407), IDOK);
  const auto records = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].request.text, u"Caf\u00E9 \u20AC");
  EXPECT_EQ(records[0].request.caption, u"Gr\u00FC\u00DF");
  // The default title for a null caption applies to the ANSI form as well.
  EXPECT_EQ(records[1].request.caption, u"Error");
  EXPECT_EQ(records[1].request.language, 0x0407);
}

// Shows the order in which answers are sought: first the script, then the callback, and the
// default button when the answer found is not one of the box's.
TEST_F(MessageBoxTest, CallbackAnswersWhenTheScriptIsEmpty) {
  std::vector<qvplat::test::MessageBoxRequest> asked;
  qvplat::test::SetMessageBoxCallback([&](const qvplat::test::MessageBoxRequest& request) {
    asked.push_back(request);
    // The request is stored before the size is read, so the first call sees 1 and answers IDNO,
    // and the next sees 2 and answers IDRETRY. Both ask for a ticked box.
    return MessageBoxAnswer{asked.size() == 1 ? IDNO : IDRETRY, true};
  });
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDCANCEL});

  EXPECT_EQ(MessageBoxW(nullptr, u"a", u"c", MB_YESNOCANCEL), IDCANCEL);  // the script comes first
  EXPECT_EQ(MessageBoxW(OwnerFor(0x30), u"b", u"c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"c", u"c", MB_OKCANCEL), IDOK);  // Retry is no button of it

  // Three boxes but two questions: the callback is not consulted for a box that the script
  // answers.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].owner, OwnerFor(0x30));
  EXPECT_EQ(asked[0].text, u"b");
  // The request already carries the buttons and the default button when the callback gets it, so a
  // callback can choose among them.
  EXPECT_EQ(asked[0].buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(asked[0].defaultButton, IDNO);
  const auto records = qvplat::test::RecordedMessageBoxes();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].source, MessageBoxSource::Callback);
  // The callback returned true for the tick, but the record of a plain box does not take it over.
  EXPECT_FALSE(records[1].checked);  // a plain box has no check box
  // An unusable answer from the callback is treated like one from the script: the default is
  // returned and the refused id is kept.
  EXPECT_EQ(records[2].source, MessageBoxSource::Default);
  EXPECT_EQ(records[2].rejectedAnswer, IDRETRY);
}

TEST_F(MessageBoxTest, ResetForgetsScriptCallbackObserverAndRecords) {
  // Counted through a reference to this local, so the observer must not be called after the test
  // ends.
  int observed = 0;
  qvplat::test::SetMessageBoxObserver([&](const MessageBoxRecord&) { ++observed; });
  qvplat::test::SetMessageBoxCallback([](const qvplat::test::MessageBoxRequest&) { return MessageBoxAnswer{IDNO}; });
  // IDNO is not the default of MB_YESNO, so the IDYES after the reset shows that neither the
  // script nor the callback answered. Two are queued so that one is left for the reset to drop.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDNO, IDNO});
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDNO);
  EXPECT_EQ(observed, 1);

  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(qvplat::test::PendingMessageBoxAnswers(), 0u);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDYES);
  // One more box was shown after the reset, yet the count stays at 1: the observer is gone too.
  EXPECT_EQ(observed, 1);
}

// ---------------------------------------------------------------------------
// The check-box message box

TEST_F(MessageBoxTest, TickedBoxIsRememberedUntilTheValueIsDeleted) {
  const std::u16string id = u"0123abcd-prnid";
  std::vector<MessageBoxRecord> observed;
  qvplat::test::SetMessageBoxObserver([&](const MessageBoxRecord& r) { observed.push_back(r); });
  // Two answers for three calls. The middle call is suppressed and must not take one, or the last
  // call would find the script empty and return IDYES instead of IDNO.
  qvplat::test::ScriptMessageBoxAnswers({MessageBoxAnswer{IDYES, true}, MessageBoxAnswer{IDNO, false}});

  // Ticked and Yes: shown, answered, and the choice written.
  EXPECT_EQ(SHMessageBoxCheckW(OwnerFor(0x40), u"Change dependent settings?\n", u"Confirm", 68, IDOK, id.c_str()),
            IDYES);
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(ReadDontShowValue(id, &type, &data));
  EXPECT_EQ(type, REG_SZ);
  // The string "no" in little-endian UTF-16 with its terminator: three units, six bytes.
  EXPECT_EQ(data, (std::vector<BYTE>{'n', 0, 'o', 0, 0, 0}));
  MessageBoxRecord first = LastShown();
  EXPECT_EQ(first.request.kind, MessageBoxKind::CheckBox);
  EXPECT_EQ(first.request.owner, OwnerFor(0x40));
  EXPECT_EQ(first.request.text, u"Change dependent settings?\n");
  EXPECT_EQ(first.request.caption, u"Confirm");
  EXPECT_EQ(first.request.style, 68u);
  EXPECT_EQ(first.request.valueName, id);
  // IDOK is no button of a Yes/No box, so when the next call returns it, it can only be the
  // default result and not an answer.
  EXPECT_EQ(first.request.defaultResult, IDOK);
  EXPECT_TRUE(first.checked);
  // Tells that this very call stored the value, which a tick alone does not: a ticked box closed
  // with Cancel stores nothing.
  EXPECT_TRUE(first.wroteValue);

  // While the value exists: the default result, nothing shown, the script
  // untouched; the call is in the check-box record only.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change dependent settings?\n", u"Confirm", 68, IDOK, id.c_str()), IDOK);
  // Still the first box only, and the second scripted answer is still waiting.
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qvplat::test::PendingMessageBoxAnswers(), 1u);
  auto calls = qvplat::test::RecordedCheckBoxCalls();
  // This list holds each check-box call, shown or not, so the first box is counted here as well.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].source, MessageBoxSource::Suppressed);
  EXPECT_EQ(calls[1].result, IDOK);
  EXPECT_FALSE(calls[1].wroteValue);

  // The value deleted (the settings' "Show"): shown again.
  DeleteDontShowValue(id);
  // Takes the answer that the suppressed call left in the script.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change dependent settings?\n", u"Confirm", 68, IDOK, id.c_str()), IDNO);
  EXPECT_EQ(qvplat::test::RecordedMessageBoxes().size(), 2u);
  EXPECT_FALSE(ReadDontShowValue(id, &type, &data));  // not ticked this time

  // The observer is told of all three calls, including the one that showed nothing.
  ASSERT_EQ(observed.size(), 3u);
  EXPECT_EQ(observed[1].source, MessageBoxSource::Suppressed);
}

// The value is stored when three things hold together: the answer is one the box accepts, the tick
// is set, and the box was not left with Cancel. Each row breaks at most one of them.
TEST_F(MessageBoxTest, OnlyATickedBoxLeftWithoutCancelWritesTheValue) {
  struct Case {
    UINT style;
    MessageBoxAnswer answer;
    int result;
    bool writes;
  };
  // Unlike a plain box, the check-box variant accepts IDCANCEL for MB_YESNO and MB_OK and returns
  // it as it is.
  const Case cases[] = {
      {MB_YESNO, {IDNO, true}, IDNO, true},           // any button but Cancel
      {MB_OK, {IDOK, true}, IDOK, true},
      {MB_OKCANCEL, {IDCANCEL, true}, IDCANCEL, false},
      {MB_YESNO, {IDCANCEL, true}, IDCANCEL, false},  // closed with the caption's button
      {MB_OK, {IDCANCEL, true}, IDCANCEL, false},
      {MB_YESNO, {IDYES, false}, IDYES, false},
      {MB_YESNO, {IDOK, true}, IDYES, false},         // no button of the box: the default, unticked
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    // A fresh name for each row, valueA, valueB and so on. With a shared name the first row's
    // stored value would suppress the boxes after it.
    const std::u16string name = u"value" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    qvplat::test::ScriptMessageBoxAnswers({c.answer});
    // 99 is no button id, so a box suppressed by mistake would show up in the result.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", c.style, 99, name.c_str()), c.result);
    DWORD type = 0;
    std::vector<BYTE> data;
    // Checked twice, in the registry itself and in the record's own flag below, so the two cannot
    // drift apart.
    EXPECT_EQ(ReadDontShowValue(name, &type, &data), c.writes);
    EXPECT_EQ(LastShown().wroteValue, c.writes);
  }
  // A plain list of answers leaves the box unticked.
  qvplat::test::ScriptMessageBoxAnswers(std::vector<int>{IDYES});
  // The answers given as bare ids carry no tick, so an accepted IDYES leaves the record unchecked.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_YESNO, 1, u"plain"), IDYES);
  EXPECT_FALSE(LastShown().checked);
}

// Only the presence of the value matters, not its type or data: a number suppresses the box just
// as the stored "no" does.
TEST_F(MessageBoxTest, AnyValueOfThatNameSuppressesTheBox) {
  HKEY key = nullptr;
  // Creates the key if need be, since no ticked box has made it in this test.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, u"AsDword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // 42 is the default result passed in, not a button. The value was written as AsDword and is
  // looked up in lower case.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_YESNO, 42, u"asdword"), 42);  // names ignore case
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
}

TEST_F(MessageBoxTest, CheckBoxArgumentsThatCannotBeShown) {
  // The two names straddle the limit: one character below REGSTR_MAX_VALUE_LENGTH is accepted, a
  // name of exactly that length is refused.
  const std::u16string longest(REGSTR_MAX_VALUE_LENGTH - 1, u'v');
  const std::u16string tooLong(REGSTR_MAX_VALUE_LENGTH, u'v');
  // -1 marks a call that could not be carried out, apart from any button id and from the default
  // result, which is 1 here.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_OK, 1, nullptr), -1);
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_OK, 1, tooLong.c_str()), -1);
  // The name is fine this time; 9 is past the last button style.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", 9, 1, u"name"), -1);
  EXPECT_TRUE(qvplat::test::RecordedMessageBoxes().empty());
  auto calls = qvplat::test::RecordedCheckBoxCalls();
  ASSERT_EQ(calls.size(), 3u);
  // Refused calls leave a trace in the check-box list, although no box was shown for them.
  EXPECT_EQ(calls[0].source, MessageBoxSource::Refused);

  qvplat::test::ScriptMessageBoxAnswers({MessageBoxAnswer{IDOK, true}});
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", nullptr, MB_OK, 1, longest.c_str()), IDOK);
  // The default title here ends in an exclamation mark, while a plain box without a caption is
  // titled Error.
  EXPECT_EQ(LastShown().request.caption, u"Error!");
  EXPECT_TRUE(LastShown().wroteValue);
  // Returning the default result shows that the value was stored under the full-length name and
  // found again by it.
  EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", nullptr, MB_OK, 5, longest.c_str()), 5);
}

// ---------------------------------------------------------------------------
// Exports

TEST_F(MessageBoxTest, ShellLibraryExportsTheCheckBoxByOrdinalOnly) {
  // The check-box function has to be reached by number: the name lookup further down must fail,
  // while the ordinal gives the same function that is linked directly.
  HMODULE shell = LoadLibraryW(u"shlwapi.dll");
  ASSERT_NE(shell, nullptr);
  using CheckFn = int (*)(HWND, LPCWSTR, LPCWSTR, UINT, int, LPCWSTR);
  // MAKEINTRESOURCEA packs the number into the pointer argument, which GetProcAddress then takes
  // as an ordinal instead of the address of a name.
  FARPROC proc = GetProcAddress(shell, MAKEINTRESOURCEA(191));
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(reinterpret_cast<CheckFn>(proc), &SHMessageBoxCheckW);

  qvplat::test::ScriptMessageBoxAnswers({MessageBoxAnswer{IDYES, true}});
  EXPECT_EQ(reinterpret_cast<CheckFn>(proc)(nullptr, u"t\n", u"c", 68, 1, u"ByOrdinal"), IDYES);
  // The tick of the first call stored the value, so this one gives back its default result, 1,
  // which is no button of a Yes/No box (style 68).
  EXPECT_EQ(reinterpret_cast<CheckFn>(proc)(nullptr, u"t\n", u"c", 68, 1, u"ByOrdinal"), 1);

  SetLastError(0);
  // The same library and function, but asked for by name: the lookup fails with its own error
  // code.
  EXPECT_EQ(GetProcAddress(shell, "SHMessageBoxCheckW"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(shell));

  // The module name is given in upper case and without an extension, and still has to resolve.
  HMODULE user = LoadLibraryW(u"USER32");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)(HWND, LPCWSTR, LPCWSTR, UINT)>(GetProcAddress(user, "MessageBoxW")),
            &MessageBoxW);
}

}  // namespace

namespace {

TEST_F(MessageBoxTest, ABoxAnsweredInItsWindowClosesOnlyByItsOwnButtons) {
  // The actions are fed to the box's window one at a time. The number after click: is a button id,
  // so click:7 presses No, click:6 Yes and click:9 Help.
  struct Case {
    UINT style;
    std::vector<std::string> actions;
    int result;
  };
  const Case cases[] = {
      {MB_YESNO, {"click:7"}, IDNO},
      {MB_YESNO, {"key:n"}, IDNO},                      // the button's mnemonic
      {MB_YESNO, {"key:escape", "click:6"}, IDYES},     // Escape leaves a box without Cancel up
      {MB_OK | MB_HELP, {"click:9", "key:enter"}, IDOK},  // Help closes no box
      {MB_OK, {"key:escape"}, IDOK},
      {MB_OKCANCEL, {"key:escape"}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {}, IDNO},             // the person left: the default button
  };
  // One owner serves all rows, so each box must enable it again before the next row begins.
  HWND owner = OwnerFor(1);
  for (const Case& c : cases) {
    size_t next = 0;
    HWND asked = nullptr;
    // Asked for one action at a time while the box is up. An empty optional says that there are no
    // more.
    qvplat::test::SetInputCallback([&](HWND window) -> std::optional<std::string> {
      asked = window;
      EXPECT_FALSE(IsWindowEnabled(owner)) << "the box keeps its owner disabled while it is up";
      if (next >= c.actions.size()) return std::nullopt;
      return c.actions[next++];
    });
    HWND window = nullptr;
    qvplat::test::SetMessageBoxCallback([&](const qvplat::test::MessageBoxRequest& request) {
      window = request.window;
      // Preset to the default button before the window's input is run, so the row without actions
      // expects IDNO from MB_DEFBUTTON2.
      MessageBoxAnswer answer{request.defaultButton, false};
      qvplat::test::AnswerInBoxWindow(request, &answer);
      return answer;
    });
    EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", c.style), c.result) << c.style << " " << c.actions.size();
    // Proves that the box stayed up long enough. In the row with Escape and then a click on Yes, a
    // box closed by Escape would leave this at 1 instead of 2.
    EXPECT_EQ(next, c.actions.size());
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(asked, window) << "the actions are asked for the box's window";
    // The window lives only during the call, so its handle is good for comparison afterwards but
    // not for use.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // The callback refers to variables of the loop that no longer exist.
  qvplat::test::SetInputCallback(nullptr);
  EXPECT_TRUE(qvplat::test::InputFailures().empty());
}

// The box is sized to its text as the platform's: wrapped to a width, as
// tall as its lines need, the buttons in a row below the text; it opens
// over its owner's window, at every resolution.
TEST_F(MessageBoxTest, ABoxIsSizedToItsWholeTextAndOpensOverItsOwner) {
  const std::u16string shortText = u"Done.";
  // Six line breaks make seven lines before any wrapping; the line count further down is measured
  // against that number.
  const std::u16string longText =
      u"Staple cannot be set to 2 Staples because of these settings:\n\n"
      u"Paper Type: Transparency\nOutput Tray: Face Up Tray\nPaper Size: Tabloid, which the finisher cannot take "
      u"from this tray whatever its orientation\n\nChange these settings, then choose Staple again.";
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    // Set before the owner and the boxes are made, so that they are all created at this
    // resolution.
    qvplat::test::SetScreenDpi(dpi);
    HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_CAPTION | WS_VISIBLE, 900, 300, 600, 500, nullptr,
                                 nullptr, nullptr, nullptr);
    struct Seen {
      RECT box{}, text{}, ok{};
      std::u16string shown;
    };
    // Shows one box and measures it from inside the callback, the only time its window exists:
    // once MessageBoxW returns, there is nothing left to measure.
    auto show = [&](const std::u16string& text, UINT style) {
      Seen seen;
      qvplat::test::SetMessageBoxCallback([&](const qvplat::test::MessageBoxRequest& request) {
        GetWindowRect(request.window, &seen.box);
        // 0xFFFF is the id of the box's text control.
        HWND label = GetDlgItem(request.window, 0xFFFF);
        GetWindowRect(label, &seen.text);
        seen.shown = std::u16string(static_cast<size_t>(GetWindowTextLengthW(label)), u'\0');
        // The length leaves out the terminator but the count passed must include it, hence the
        // plus one. The extra zero lands on the string's own terminator.
        GetWindowTextW(label, seen.shown.data(), static_cast<int>(seen.shown.size()) + 1);
        GetWindowRect(GetDlgItem(request.window, IDOK), &seen.ok);
        // Pictures are written only when the variable is set. Both boxes of one resolution share a
        // file name, so the larger one, shown last, is what remains.
        if (const char* dir = std::getenv("QV_BOX_PNG_DIR"))
          qvplat::test::WritePng(request.window, std::string(dir) + "/box" + std::to_string(dpi) + ".png");
        return MessageBoxAnswer{IDOK, false};
      });
      MessageBoxW(owner, text.c_str(), u"Caption", style);
      return seen;
    };
    const Seen small = show(shortText, MB_OK);
    const Seen large = show(longText, MB_OKCANCEL);
    EXPECT_EQ(large.shown, longText);
    // The text's lines are measured in the box's font: the label holds them
    // all, wrapped (more lines than the text has breaks).
    HDC dc = GetDC(nullptr);
    TEXTMETRICW tm{};
    LOGFONTW lf{};
    // Eight points in pixels: 11 at 96 dpi and 16 at 144. The minus sign asks for the character
    // height without the internal leading.
    lf.lfHeight = -MulDiv(8, dpi, 72);
    std::copy_n(u"MS Shell Dlg", 12, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    // The previous font is kept so that it can be selected again before the new one is deleted; a
    // font must not be deleted while a device context holds it.
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &tm);
    // Only the width is given, that of the real label. DT_CALCRECT draws nothing and sets the
    // bottom to the height the wrapped text needs.
    RECT need{0, 0, large.text.right - large.text.left, 0};
    DrawTextW(dc, longText.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_GE(large.text.bottom - large.text.top, need.bottom) << "the whole text shows";
    // The text's own breaks give seven lines, so an eighth can only come from wrapping.
    EXPECT_GT((large.text.bottom - large.text.top) / tm.tmHeight, 7) << "long lines wrap";
    // The bound grows with the resolution: 520 pixels at 96 dpi, 780 at 144.
    EXPECT_LT(large.box.right - large.box.left, MulDiv(520, dpi, 96)) << "wrapped to a width";
    EXPECT_GT(large.box.bottom - large.box.top, small.box.bottom - small.box.top);
    // The buttons lie below the text, inside the box, as large as the
    // resolution makes them.
    EXPECT_GE(large.ok.top, large.text.bottom);
    EXPECT_LE(large.ok.bottom, large.box.bottom);
    // 23 pixels at 96 dpi; at 144 the exact 34.5 is rounded by MulDiv to 35.
    EXPECT_EQ(large.ok.bottom - large.ok.top, MulDiv(23, dpi, 96));
    // Each opens centred over the owner, not at the screen's centre.
    RECT o{};
    GetWindowRect(owner, &o);
    for (const Seen* seen : {&small, &large}) {
      // Compares the sums of the edges, twice the centres, so nothing is lost to halving. A
      // difference of 1 is half a pixel, which an odd size cannot avoid.
      EXPECT_LE(std::abs((seen->box.left + seen->box.right) - (o.left + o.right)), 1);
      EXPECT_LE(std::abs((seen->box.top + seen->box.bottom) - (o.top + o.bottom)), 1);
    }
    DestroyWindow(owner);
  }
  // Put back to 96, the first value of the loop, so that the last resolution does not carry over.
  qvplat::test::SetScreenDpi(96);
  qvplat::test::SetMessageBoxCallback(nullptr);
}

}  // namespace
