// The password adapters: the stored form handed out and taken back, the
// plain form taken and never answered, and their sizes from "*MaxLength:".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/util/storedpassword.h"
#include "tests/ui/settingsif/ddmadapter_fixture.h"
#include "ui/settingsif/ddmadpt_password.h"

namespace ddmtest {
namespace {

class DdmPasswordTest : public DdmAdapterTest {
 protected:
  void SetUp() override {
    DdmAdapterTest::SetUp();
    const std::string secret = " *Security: Encrypt\n";
    manager_ = Make(PdlKind("PCL") + TextFeature("MailboxPassword", "", 16, " *MaxLength: 8\n" + secret) +
                    // The description holds a secret's default in its stored form.
                    TextFeature("SecurePrintPasscode", Qvpf::EncodeStoredPassword("1234"), 16,
                                " *MaxLength: 12\n" + secret) +
                    TextFeature("BillingIDPassword_User", "", 16, " *MaxLength: x\n" + secret) +
                    TextFeature("BillingIDPassword_Popup", "", 16, " *MaxLength: 0\n" + secret) +
                    TextFeature("JobOwnerNamePassword_User", "", 16, secret));
  }
  HRESULT Write(WORD id, const std::string& text) {
    return manager_->SetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), id, text.c_str(),
                                 static_cast<DWORD>(text.size() + 1));
  }
  // The text read, or "<fails>".
  std::string Text(WORD id) {
    std::vector<char> text(64, 'x');
    DWORD length = static_cast<DWORD>(text.size());
    if (manager_->GetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), id, text.data(), &length) != S_OK) return "<fails>";
    return text.data();
  }
};

TEST_F(DdmPasswordTest, SizesFollowTheMaximumLength) {
  struct Case {
    WORD stored;
    WORD plain;
    int32_t storedCount;
    int32_t plainCount;
  };
  // 8 and 12 characters; no digits and 0 give the terminator alone; no
  // "*MaxLength:" at all, and a feature the description lacks, give 0.
  for (const Case& c : {Case{1858, 29185, 13, 9}, Case{5159, 29186, 17, 13}, Case{5182, 29191, 1, 1},
                        Case{5185, 29192, 1, 1}, Case{5161, 29188, 0, 0}, Case{5160, 29187, 0, 0}}) {
    int32_t kind = -1;
    EXPECT_EQ(manager_->GetDdmValueSize(c.stored, &kind), c.storedCount) << c.stored;
    EXPECT_EQ(kind, Qvpf::kDdmValueText);
    EXPECT_EQ(manager_->GetDdmValueSize(c.plain, &kind), c.plainCount) << c.plain;
    const char* feature = "?";
    Qvpf::DdmDataType type = Qvpf::kDdmPickOne;
    int32_t bytes = 0;
    ASSERT_TRUE(manager_->FindAdapter(c.stored)->GetDataInfo(c.stored, &feature, &type, &bytes));
    EXPECT_STREQ(feature, "");
    EXPECT_EQ(type, Qvpf::kDdmText);
    EXPECT_EQ(bytes, 2 * c.storedCount);
  }
  EXPECT_STREQ(Qvpf::CDdmAdpt_Password::GetFeatureName(5185), "BillingIDPassword_Popup");
  EXPECT_STREQ(Qvpf::CDdmAdpt_PasswordWithEncrypting::GetFeatureName(29185), "MailboxPassword");
  EXPECT_STREQ(Qvpf::CDdmAdpt_Password::GetFeatureName(29185), "");
  std::vector<uint16_t> ids;
  manager_->FindAdapter(29185)->GetFeatureIds(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{29185, 29186, 29187, 29188, 29189, 29190, 29191, 29192}));
}

TEST_F(DdmPasswordTest, StoredFormTravelsAndComesBackUnchanged) {
  EXPECT_EQ(Text(1858), "");  // none stored
  const std::string stored = Text(5159);
  EXPECT_EQ(stored, Qvpf::EncodeStoredPassword("1234"));
  EXPECT_NE(stored, "1234");
  ASSERT_EQ(Write(5159, stored), S_OK);
  EXPECT_EQ(Current("SecurePrintPasscode"), "1234");
  // A text that is no stored form is refused and the password stays, as a
  // favorite holding it is refused: one rule for every stored secret.
  for (const char* junk : {"*", "!!!not*base64", "QQ"}) {
    EXPECT_EQ(Write(5159, junk), E_INVALIDARG) << junk;
    EXPECT_EQ(Current("SecurePrintPasscode"), "1234") << junk;
  }
  ASSERT_EQ(Write(5159, Qvpf::EncodeStoredPassword("5678")), S_OK);
  ASSERT_EQ(Write(5159, ""), S_OK);
  EXPECT_EQ(Current("SecurePrintPasscode"), "");
  // Longer than "*MaxLength:": refused, the password stays.
  ASSERT_EQ(Write(1858, Qvpf::EncodeStoredPassword("abcdefgh")), S_OK);
  EXPECT_EQ(Write(1858, Qvpf::EncodeStoredPassword("abcdefghi")), E_FAIL);
  EXPECT_EQ(Current("MailboxPassword"), "abcdefgh");
  int32_t number = 0;
  EXPECT_EQ(manager_->GetDdmInt(PublicDevmode(), sizeof(DEVMODEW), 1858, &number), E_FAIL);
}

TEST_F(DdmPasswordTest, PlainFormIsWrittenOnly) {
  ASSERT_EQ(Write(29185, "s3cret"), S_OK);
  EXPECT_EQ(Current("MailboxPassword"), "s3cret");
  EXPECT_EQ(Text(29185), "");
  EXPECT_EQ(Text(1858), Qvpf::EncodeStoredPassword("s3cret"));
  ASSERT_EQ(Write(29185, ""), S_OK);
  EXPECT_EQ(Current("MailboxPassword"), "s3cret");
  // The base refuses a text beyond the capacity of 9; the device-model
  // length of 8 is kept as well.
  EXPECT_EQ(Write(29185, "123456789"), E_FAIL);
  EXPECT_EQ(Current("MailboxPassword"), "s3cret");
  EXPECT_EQ(manager_->SetDdmTextA(PublicDevmode(), sizeof(DEVMODEW), 29185, "123456789", 9), E_FAIL);
  EXPECT_EQ(Current("MailboxPassword"), "s3cret");
}

}  // namespace
}  // namespace ddmtest
