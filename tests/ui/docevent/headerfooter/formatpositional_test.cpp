// The positional formatter of the header and footer texts and the fixed
// answers of the security-marking handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/docevent/headerfooter/formatpositional.h"
#include "ui/system/vsbhandler.h"

namespace {

using Qvpf::FormatPositional;
using Qvpf::PositionalArg;

std::u16string FormatToText(const char16_t* format, std::vector<PositionalArg> args,
                            size_t capacity = 64, int* length = nullptr) {
  std::vector<WCHAR> out(capacity + 4, u'#');
  const int n = FormatPositional(out.data(), capacity, format, args);
  if (length != nullptr) *length = n;
  // Nothing is written past the capacity.
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], u'#') << i;
  if (capacity == 0) return std::u16string();
  return std::u16string(out.data());
}

struct PositionalCase {
  const char16_t* format;
  std::vector<PositionalArg> args;
  size_t capacity;
  const char16_t* expected;
};

TEST(FormatPositionalTest, ItemsArgumentsAndCapacity) {
  const PositionalArg year = PositionalArg::Number(2024);
  const PositionalArg month = PositionalArg::Text(u"03");
  const PositionalArg day = PositionalArg::Text(u"05");
  const std::vector<PositionalCase> cases = {
      // A hidden text for argument 1, a hyphen and a number for argument 2.
      {u"%1S-%2d", {PositionalArg::Text(u"x"), PositionalArg::Number(7)}, 64, u"-7"},
      // Dates by order index 0, 1 and 2: arguments year, month, day.
      {u"%2s/%3s/%1d", {year, month, day}, 11, u"03/05/2024"},
      {u"%3s/%2s/%1d", {year, month, day}, 11, u"05/03/2024"},
      {u"%1d/%2s/%3s", {year, month, day}, 11, u"2024/03/05"},
      {u"P.%d", {PositionalArg::Number(7)}, 64, u"P.7"},
      {u"Page %d", {PositionalArg::Number(-12)}, 64, u"Page -12"},
      // Unindexed conversions count the conversions before them.
      {u"%2s %s", {PositionalArg::Text(u"a"), PositionalArg::Text(u"b")}, 64, u"a b"},
      {u"100%% %s", {PositionalArg::Text(u"done")}, 64, u"100% done"},
      // A stray sign stays literal; values go to the indices in increasing order.
      {u"%x %5d%", {PositionalArg::Number(1)}, 64, u"%x 1%"},
      // An item that does not fit is skipped; a later, shorter one still fits.
      {u"%s%s", {PositionalArg::Text(u"abcdef"), PositionalArg::Text(u"gh")}, 5, u"gh"},
      {u"abc", {}, 3, u""},
      {u"abc", {}, 4, u"abc"},
      // Arguments beyond those given are never read; a kind mismatch is left out.
      {u"<%s|%3d>", {PositionalArg::Text(u"t")}, 64, u"<t|>"},
      {u"[%d]", {PositionalArg::Text(u"t")}, 64, u"[]"},
      {u"[%s]", {PositionalArg::Text(nullptr)}, 64, u"[]"},
      // Two items of one index take the values in format order.
      {u"%1s+%1s", {PositionalArg::Text(u"a"), PositionalArg::Text(u"b")}, 64, u"a+b"},
  };
  for (const PositionalCase& c : cases) {
    int length = -1;
    const std::u16string result = FormatToText(c.format, c.args, c.capacity, &length);
    EXPECT_EQ(result, c.expected) << "case " << (&c - cases.data());
    EXPECT_EQ(length, static_cast<int>(result.size()));
  }
}

TEST(FormatPositionalTest, AtMostTwentyItemsAndNoOutputWithoutRoom) {
  // 25 conversions: the first 19 take their arguments, the rest is literal.
  std::u16string format;
  std::vector<PositionalArg> args;
  for (int i = 0; i < 25; ++i) {
    format += u"%d";
    args.push_back(PositionalArg::Number(i % 10));
  }
  std::u16string expected = u"0123456789012345678";
  for (int i = 19; i < 25; ++i) expected += u"%d";
  EXPECT_EQ(FormatToText(format.c_str(), args, 128), expected);

  EXPECT_EQ(FormatToText(u"abc", {}, 0), u"");
  WCHAR out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(FormatPositional(out, 4, nullptr, {}), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(FormatPositional(nullptr, 4, u"abc", {}), 0);
}

TEST(VsbHandlerTest, InteractionIsNeverAvailable) {
  Qvpf::CVsbHandler handler(reinterpret_cast<HANDLE>(0x1234), nullptr);
  EXPECT_FALSE(handler.IsInteractionEnabled());
  EXPECT_EQ(handler.OpenSettings(nullptr), 2);
  EXPECT_EQ(handler.CheckSettings(nullptr), -1);
  EXPECT_FALSE(handler.Prepare());
  EXPECT_EQ(handler.printer(), reinterpret_cast<HANDLE>(0x1234));
}

}  // namespace
