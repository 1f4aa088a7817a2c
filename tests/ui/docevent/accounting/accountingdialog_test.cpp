// The accounting component's dialog: the calls it is given, how its answer
// fills the user's details, and COM ended on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/util/passcode.h"
#include "tests/support/platform_fixture.h"
#include "tests/ui/docevent/accounting/accounting_support.h"
#include "ui/docevent/accounting/accountingdialog.h"

namespace uitest {
namespace {

// Checks the accounting dialog on two levels. The fixture's tests run the whole exchange against
// the fake component and look at the recorded calls, the reference count and the filled record.
// The others hand answer buffers and flag bits directly to the reader and the specification
// builder, with no COM involved. Run starts COM, shows the dialog and checks that COM was ended,
// so success, cancel and failure all pass the same check. Fake and record belong to the fixture
// and keep their state from one Run to the next within a test.
std::u16string Text(const char16_t* field) { return std::u16string(field); }

// Whether this thread's COM was ended: creating anything fails then.
bool ComEnded() {
  // The result code alone decides. With COM running and the fake not installed, the call fails
  // with REGDB_E_CLASSNOTREG, which counts as not ended.
  void* object = nullptr;
  return CoCreateInstance(Qvpf::kAccountingComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                          Qvpf::kAccountingComponentInterface, &object) == CO_E_NOTINITIALIZED;
}

class AccountingDialogTest : public prntest::PlatformTest {
 protected:
  bool Run(bool scramble, bool& cancelled) {
    // S_OK rather than S_FALSE: the thread had no COM before, so a single CoUninitialize in the
    // dialog is enough to end it.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    Qvpf::AccountingDialogRequest request;
    request.scramblePassword = scramble;
    request.record = &record_;
    const bool shown = Qvpf::ShowAccountingComDialog(request, nullptr, cancelled);
    EXPECT_TRUE(ComEnded());
    // The request must not keep a pointer to a component that has been released.
    EXPECT_EQ(request.component, nullptr);
    return shown;
  }

  FakeAccountingComponent component_;
  Qvpf::UserDetailsRecord record_{};
};

TEST_F(AccountingDialogTest, CallsTheComponentAsItExpectsAndTakesItsAnswer) {
  component_.Reply({"UserID=bob", "Password=pass", "AccountID=A-7"});
  // Starts as true so that the check below proves the dialog wrote false.
  bool cancelled = true;
  ASSERT_TRUE(Run(true, cancelled));
  EXPECT_FALSE(cancelled);
  const std::vector<std::string> expected = {
      "op3 0",
      "op5 UserID CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc ValidLength=1-32 NullValid=False",
      "op5 Password CodeRange=0x20-0x7e ValidLength=4-12 NullValid=True",
      "op5 AccountID CodeRange=0x20-0x7e ValidLength=0-32 NullValid=True",
      "op6 UserID,Password,AccountID 1024",
  };
  EXPECT_EQ(component_.calls, expected);
  // Every reference taken from the factory and the component was given back.
  EXPECT_EQ(component_.references, 0u);
  EXPECT_EQ(Text(record_.userId), u"bob");
  EXPECT_EQ(Text(record_.accountId), u"A-7");
  char encoded[Qvps::kEncodedPasswordCapacity] = {};
  ASSERT_EQ(Qvps::ScrambleAndEncodePassword("pass", encoded), 1);
  // The scrambled text is widened byte by byte, as the record holds 16-bit characters.
  EXPECT_EQ(Text(record_.password), std::u16string(encoded, encoded + std::strlen(encoded)));
}

TEST_F(AccountingDialogTest, CancelRefusalAndAMissingComponentEndComToo) {
  bool cancelled = false;
  // Answer 1 is the user's cancel. Answer 2 also fails but must set cancelled back to false, which
  // is still true from the run before.
  component_.dialogAnswer = 1;
  EXPECT_FALSE(Run(true, cancelled));
  EXPECT_TRUE(cancelled);
  component_.dialogAnswer = 2;
  EXPECT_FALSE(Run(true, cancelled));
  EXPECT_FALSE(cancelled);
  // A refused specification ends the exchange before the dialog.
  component_.dialogAnswer = 0;
  component_.specificationAnswer = 5;
  component_.calls.clear();
  EXPECT_FALSE(Run(true, cancelled));
  // The language number and the first field's specification; the other two fields and the dialog
  // are not reached.
  ASSERT_EQ(component_.calls.size(), 2u);
  EXPECT_EQ(component_.calls[1].rfind("op5 UserID", 0), 0u);
  component_.installed = false;
  EXPECT_FALSE(Run(true, cancelled));
  EXPECT_EQ(component_.references, 0u);
  // A caller whose COM belongs to someone else keeps it.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  Qvpf::AccountingDialogRequest request;
  request.record = &record_;
  // The failing path is taken again, since the fake is still not installed, but COM must now
  // survive it.
  request.uninitialiseCom = false;
  EXPECT_FALSE(Qvpf::ShowAccountingComDialog(request, nullptr, cancelled));
  EXPECT_FALSE(ComEnded());
  CoUninitialize();
}

TEST(AccountingAnswer, ValuesThatDoNotFitLeaveTheirFieldEmpty) {
  // The answers hold zeros inside, so each literal is given with its length. 32 characters fit the
  // user name and 33 do not; a plain password fits with 16 and not with 17. A value too long is
  // dropped whole, not cut, and the fields after it are still read.
  struct Case {
    std::string answer;
    bool scramble;
    std::u16string userId, password, accountId;
  } cases[] = {
      {std::string("UserID=") + std::string(32, 'u') + std::string("\0AccountID=acc\0\0", 16), false,
       std::u16string(32, u'u'), u"", u"acc"},
      {std::string("UserID=") + std::string(33, 'u') + std::string("\0Password=0123456789abcdef\0\0", 28), false,
       u"", u"0123456789abcdef", u""},
      {std::string("Password=0123456789abcdefg\0\0", 28), false, u"", u"", u""},
      {std::string("UserID=bob\0Password=\0\0", 22), true, u"bob", u"", u""},
      // 13 bytes scramble to 20 characters: more than the field holds.
      {std::string("Password=0123456789abc\0\0", 24), true, u"", u"", u""},
      {std::string("AccountID=") + std::string(40, 'a') + std::string("\0\0", 2), true, u"", u"", u""},
  };
  for (const Case& c : cases) {
    Qvpf::UserDetailsRecord record{};
    // The earlier document's details never stay behind.
    std::u16string stale = u"stale";
    // Twelve bytes are the five characters of "stale" and their terminator, two bytes each.
    std::memcpy(record.userId, stale.c_str(), 12);
    std::memcpy(record.password, stale.c_str(), 12);
    std::memcpy(record.accountId, stale.c_str(), 12);
    Qvpf::ReadAccountingAnswer(c.answer.data(), c.answer.size(), c.scramble, record);
    EXPECT_EQ(Text(record.userId), c.userId) << c.answer;
    EXPECT_EQ(Text(record.password), c.password) << c.answer;
    EXPECT_EQ(Text(record.accountId), c.accountId) << c.answer;
  }
  // A list that is not double-terminated within the buffer gives nothing.
  std::vector<char> full(1024, 'x');
  // Eleven bytes take in the zero after "bob". An x follows it, so no empty entry closes the list.
  std::memcpy(full.data(), "UserID=bob", 11);
  Qvpf::UserDetailsRecord record{};
  Qvpf::ReadAccountingAnswer(full.data(), full.size(), false, record);
  EXPECT_EQ(Text(record.userId), u"");
}

TEST(AccountingAnswer, FieldSpecificationsFollowTheFlagBits) {
  auto entries = [](const std::string& list) {
    std::vector<std::string> out;
    for (const char* at = list.c_str(); *at != 0; at += std::strlen(at) + 1) out.push_back(at);
    return out;
  };
  EXPECT_EQ(entries(Qvpf::BuildAccountingFieldSpecification(0x04, 2, 8)),
            (std::vector<std::string>{"CodeRange=0xa0-0xff", "ValidLength=2-8", "NullValid=True"}));
  // 0x28 has two bits set and changes both the code range and NullValid; with no bits at all,
  // below, the CodeRange entry is left out.
  EXPECT_EQ(entries(Qvpf::BuildAccountingFieldSpecification(0x28, 0, 4)),
            (std::vector<std::string>{"CodeRange=0x30-0x39", "ValidLength=0-4", "NullValid=False"}));
  EXPECT_EQ(entries(Qvpf::BuildAccountingFieldSpecification(0x00, 1, 1)),
            (std::vector<std::string>{"ValidLength=1-1", "NullValid=True"}));
  const std::string list = Qvpf::BuildAccountingFieldSpecification(0x02, 4, 12);
  // The last entry's zero counts in the string's size. c_str() adds another behind it, and that
  // one closes the list.
  EXPECT_EQ(list.back(), '\0');
}

}  // namespace
}  // namespace uitest
