#include "framework/util/urlencode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UrlEncode, CopiesAlphanumericsAndEscapesEverythingElse) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a b&c", "a+b%26c"},
      {"\xE3", "%E3"},
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"-._~", "%2D%2E%5F%7E"},
      {"a=1/2?", "a%3D1%2F2%3F"},
      {"  ", "++"},
      {"+%", "%2B%25"},
      {"\xE3\x81\x82", "%E3%81%82"},  // one UTF-8 character, byte by byte
      {std::string("\x00\x7F\xFF", 3), "%00%7F%FF"},
      {"\t\n", "%09%0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(Qvpf::UrlEncode(c.in), c.out) << c.in;
}

}  // namespace
