// The user that a header or footer names.
#include <gtest/gtest.h>

#include <string>

#include "platform/testhooks.h"
#include "ui/docevent/headerfooter/headerfooteruser.h"

namespace {

class HeaderFooterUserTest : public ::testing::Test {
 protected:
  void TearDown() override {
    qvplat::test::SetUserName(u"");  // back to the process's own
    qvplat::test::SetComputerName(u"");
  }
};

TEST_F(HeaderFooterUserTest, LoginNameAndItsReplacements) {
  struct Case {
    std::u16string login;
    const std::u16string* job;
    bool found;
    std::u16string expected;
  };
  const std::u16string jobUser = u"alice";
  const Case cases[] = {
      {u"bob", &jobUser, true, u"bob"},
      {u"SYSTEM", &jobUser, true, u"alice"},        // the job's own user
      {u"SYSTEM", nullptr, false, u"UnknownUser"},  // the job cannot be read
      {u"  \u3000 ", nullptr, true, u"UnknownUser"},
  };
  for (const Case& c : cases) {
    qvplat::test::SetUserName(c.login);
    std::u16string name = u"stale";
    EXPECT_EQ(Qvpf::GetHeaderFooterLoginName(c.job, name), c.found);
    EXPECT_EQ(name, c.expected);
  }
}

TEST_F(HeaderFooterUserTest, UserIdNamesTheComputer) {
  qvplat::test::SetComputerName(u"DESK7");
  EXPECT_EQ(Qvpf::HeaderFooterUserIdWithHost(u"bob"), u"bob\\DESK7");
  // The header and footer's own text for a computer name that cannot be
  // read, spelled as it stands.
  EXPECT_EQ(Qvpf::HeaderFooterUserId(u"bob", nullptr), u"bob\\UnkownHost");
}

}  // namespace
