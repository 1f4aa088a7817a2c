#include "framework/util/hostaddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winsock.h"
#include "tests/support/platform_fixture.h"

namespace {

using namespace Qvpf;

struct Case {
  std::vector<std::string> addresses;
  int result;
  int code;
  std::string text;
};

std::string Describe(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& a : addresses) text += (text.empty() ? "" : ", ") + a;
  return "{" + text + "}";
}

class HostAddressTest : public prntest::PlatformTest {
 protected:
  // The socket library is left as it was found: not started.
  void TearDown() override {
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    prntest::PlatformTest::TearDown();
  }

  template <class Function>
  static void Run(Function function, size_t size, const Case& c) {
    SCOPED_TRACE(Describe(c.addresses));
    ASSERT_TRUE(qvplat::test::SetLocalHost("prn-host", c.addresses));
    std::vector<char> text(size, 'x');
    int code = -1;
    EXPECT_EQ(function(text.data(), code), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::string(text.data()), c.text);
  }
};

TEST_F(HostAddressTest, IPv4PrefersAnAddressOtherThanLoopbackAndLinkLocal) {
  const Case cases[] = {
      {{"127.0.0.1", "169.254.3.4"}, 1, 0, "169.254.3.4"},
      {{"169.254.3.4", "10.1.2.3"}, 1, 0, "10.1.2.3"},
      {{"127.0.0.1"}, 0, 10, ""},
      {{"127.0.0.1", "127.0.0.1"}, 0, 10, ""},
      {{"169.254.3.4"}, 1, 0, "169.254.3.4"},
      {{"169.254.3.4", "169.254.9.9"}, 1, 0, "169.254.9.9"},  // only the first is set aside
      {{"127.0.0.1", "10.1.2.3", "10.9.9.9"}, 1, 0, "10.1.2.3"},
      {{"2001:db8::1", "255.255.255.255"}, 1, 0, "255.255.255.255"},
      {{"2001:db8::1"}, 0, 7, ""},  // no IPv4 address: the name does not resolve for IPv4
      {{}, 0, 7, ""},
  };
  for (const Case& c : cases) Run(GetLocalIPv4Address, kIPv4AddressTextSize, c);
}

TEST_F(HostAddressTest, IPv6PrefersAGlobalAddressAndSkipsTheSpecialLinkLocalOnes) {
  const Case cases[] = {
      {{"2001:db8::1"}, 1, 0, "20010db8000000000000000000000001"},
      {{"10.1.2.3", "::1", "2001:db8::3"}, 1, 0, "20010db8000000000000000000000003"},
      {{"::1"}, 0, 10, ""},
      {{"::1", "fe80::5%3"}, 1, 0, "fe800000000000000000000000000005"},
      {{"fe80::abcd", "2001:db8::2"}, 1, 0, "20010db8000000000000000000000002"},
      {{"fe80::1"}, 0, 10, ""},
      {{"fe80::ffff:ffff:fffd", "fe80::1"}, 0, 10, ""},
      {{"fe80::1", "fe80::abcd"}, 1, 0, "fe80000000000000000000000000abcd"},  // the note is cleared
      {{"fe80::abcd", "fe80::1", "fe80::beef"}, 1, 0, "fe80000000000000000000000000abcd"},
      {{"::1", "fe80::1"}, 0, 10, ""},
      {{"10.1.2.3"}, 0, 9, ""},
      {{"::ffff:10.1.2.3"}, 1, 0, "00000000000000000000ffff0a010203"},
      {{}, 0, 113, ""},
  };
  for (const Case& c : cases) Run(GetLocalIPv6Address, kIPv6AddressTextSize, c);
}

TEST_F(HostAddressTest, FailuresOfTheSocketLibraryHaveTheirCodes) {
  for (auto function : {GetLocalIPv4Address, GetLocalIPv6Address}) {
    char text[kIPv6AddressTextSize] = "filled";
    int code = 0;
    ASSERT_TRUE(qvplat::test::SetLocalHost(std::string(300, 'h'), {"10.1.2.3", "2001:db8::1"}));
    EXPECT_EQ(function(text, code), 0);
    EXPECT_EQ(code, 6) << "a name longer than 260 bytes";
    EXPECT_STREQ(text, "");

    ASSERT_TRUE(qvplat::test::SetLocalHost("prn-host", {"10.1.2.3", "2001:db8::1"}));
    qvplat::test::SetWinsockStartupError(WSASYSNOTREADY);
    EXPECT_EQ(function(text, code), 0);
    EXPECT_EQ(code, 5);
    qvplat::test::SetWinsockStartupError(0);

    // A library that agrees only on version 1.1 is not used (and is cleaned
    // up: TearDown checks that nothing is left started).
    qvplat::test::SetWinsockHighVersion(MAKEWORD(1, 1));
    EXPECT_EQ(function(text, code), 0);
    EXPECT_EQ(code, 5);
    qvplat::test::SetWinsockHighVersion(MAKEWORD(2, 2));

    EXPECT_EQ(function(text, code), 1);
    EXPECT_EQ(code, 0);
  }
}

TEST_F(HostAddressTest, ACallerThatStartedTheLibraryKeepsItStarted) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_TRUE(qvplat::test::SetLocalHost("prn-host", {"10.1.2.3"}));
  char text[kIPv4AddressTextSize];
  int code = -1;
  EXPECT_EQ(GetLocalIPv4Address(text, code), 1);
  EXPECT_STREQ(text, "10.1.2.3");
  EXPECT_EQ(WSACleanup(), 0) << "still started once";
}

TEST_F(HostAddressTest, TheRealHostGivesAnAnswer) {
  // No hook: whatever the machine has, the calls end with a code of the table.
  char text[kIPv6AddressTextSize];
  int code = -1;
  int result = GetLocalIPv4Address(text, code);
  EXPECT_TRUE((result == 1 && code == 0 && std::strlen(text) >= 7) || (result == 0 && code != 0)) << code;
  result = GetLocalIPv6Address(text, code);
  EXPECT_TRUE((result == 1 && code == 0 && std::strlen(text) == 32) || (result == 0 && code != 0)) << code;
}

}  // namespace
