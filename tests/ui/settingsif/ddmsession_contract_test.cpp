// What an application of the settings interface relies on, sent through
// the escape's record: a block read is taken back whole and changes
// nothing, a value out of its range is refused and nothing of it stored,
// and a stored-form password that is not Base64 clears the password.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/util/storedpassword.h"
#include "tests/ui/settingsif/settingsif_fixture.h"

namespace ddmtest {
namespace {

// The stored form of the secure-print passcode (its "*MaxLength:" gives a
// field of 17 characters).
constexpr uint16_t kPasscode = 1063;
// The mailbox password, whose "*MaxLength:" the sample does not give: a
// text field of no bytes.
constexpr uint16_t kMailboxPassword = 552;
constexpr uint16_t kStampScale = 550, kPaperLength = 9;

class DdmContractTest : public DdmSessionTest {
 protected:
  void Begun() {
    OpenSession();
    ASSERT_EQ(Begin(), 1);
  }
  int32_t WriteText(uint16_t id, const std::string& text) {
    const uint32_t size = Read()[id].size;
    return Write(BlockWriter().Text(id, text, size));
  }
};

class DdmContractUnidrvTest : public DdmContractTest {
 protected:
  void BeforeStart() override { unidrv_ = true; }
};

TEST_F(DdmContractTest, ABlockReadIsTakenBackWholeAndChangesNothing) {
  Begun();
  // The read block holds the zero-size field of the mailbox password.
  const std::map<uint16_t, ReadValue> values = Read();
  ASSERT_EQ(values.count(kMailboxPassword), 1u);
  EXPECT_EQ(values.at(kMailboxPassword).type, 2);
  EXPECT_EQ(values.at(kMailboxPassword).size, 0u);

  const std::vector<BYTE> block = Block();
  EXPECT_EQ(Send(3, 1, 0, static_cast<uint32_t>(block.size()), block).result, 1);
  EXPECT_EQ(Block(), block);
  // A second time too, after a value changed and came back.
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 3)), 1);
  ASSERT_EQ(Write(BlockWriter().Int(kCopies, 1)), 1);
  EXPECT_EQ(Send(3, 1, 0, static_cast<uint32_t>(block.size()), block).result, 1);
  EXPECT_EQ(Block(), block);
}

TEST_F(DdmContractUnidrvTest, ABlockReadIsTakenBackWholeOnTheUnidrvCore) {
  Begun();
  const std::vector<BYTE> block = Block();
  EXPECT_EQ(Send(3, 1, 0, static_cast<uint32_t>(block.size()), block).result, 1);
  EXPECT_EQ(Block(), block);
}

TEST_F(DdmContractTest, AnIntegerOutsideItsRangeIsRefusedAndNothingOfItStored) {
  Begun();
  std::map<uint16_t, ReadValue> before = Read();
  ASSERT_EQ(before[kCopies].number, 1);
  ASSERT_EQ(before[kStampScale].number, 1000);
  struct Case {
    uint16_t id;
    int32_t value;
    int32_t readBack;
  };
  // Copies 1 to 999; the watermark scale 10 to 400 per cent in tenths (the
  // fraction dropped); the paper length a 16-bit devmode field.
  const std::vector<Case> cases = {
      {kCopies, 100000, 1},          {kCopies, 0, 1},          {kCopies, -5, 1},
      {kCopies, 999, 999},           {kCopies, 1000, 999},     {kStampScale, 0, 1000},
      {kStampScale, 99, 1000},       {kStampScale, 100, 100},  {kStampScale, 4009, 4000},
      {kStampScale, 4010, 4000},     {kPaperLength, 40000, before[kPaperLength].number},
  };
  for (const Case& c : cases) {
    // The write reports no setting's outcome.
    EXPECT_EQ(Write(BlockWriter().Int(c.id, c.value)), 1) << c.id << "=" << c.value;
    EXPECT_EQ(Read()[c.id].number, c.readBack) << c.id << "=" << c.value;
  }
  // The public copies field never took the value cut to 16 bits.
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(Devmode().data())->dmCopies, 999);
}

TEST_F(DdmContractTest, AStoredFormThatIsNotBase64IsRefusedAndThePasswordStays) {
  Begun();
  const std::string stored = Qvpf::EncodeStoredPassword("1234");
  const std::vector<std::string> invalid = {
      "not base64!!",  // characters outside the alphabet
      "MT*zNA==",      // one bad character
      "MT=zNA==",      // padding in the middle
      "MTIzNA=",       // a length that is not a multiple of four
      "MTIzN\xE9==",   // a character above 0x7F
      "====",          // padding alone
  };
  for (const std::string& text : invalid) {
    ASSERT_EQ(WriteText(kPasscode, stored), 1);
    ASSERT_EQ(Read()[kPasscode].text, stored);
    EXPECT_NE(WriteText(kPasscode, text), 1) << text;
    EXPECT_EQ(Read()[kPasscode].text, stored) << text;
    EXPECT_EQ(Option(Devmode(), "SecurePrintPasscode"), "1234") << text;
  }
  // White space inside the stored form is skipped, as the decoder skips it.
  ASSERT_EQ(WriteText(kPasscode, "MT Iz\tNA=="), 1);
  EXPECT_EQ(Option(Devmode(), "SecurePrintPasscode"), Qvpf::DecodeStoredPassword("MTIzNA=="));
}

}  // namespace
}  // namespace ddmtest
