#include "framework/util/storedpassword.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/passcode.h"

namespace {

using Qvpf::DecodeStoredPassword;
using Qvpf::EncodeStoredPassword;

TEST(StoredPassword, KnownStoredForms) {
  struct Case {
    std::string text, stored;
  };
  const Case cases[] = {
      {"", ""},
      {"1234", "WlBdRQ=="},  // "1234" XOR "kbnq"
      {"a", "Cg=="},
      {"ab", "CgA="},
      {"abc", "CgAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeStoredPassword(c.text), c.stored) << c.text;
    EXPECT_EQ(DecodeStoredPassword(c.stored), c.text) << c.stored;
  }
}

TEST(StoredPassword, RoundTripsEveryTextWithoutNul) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string texts[] = {
      "x", "xy", "xyz", "wxyz", "vwxyz", "pass word", "kbnq", "KBNQkbnq",
      "\xE3\x83\x91\xE3\x82\xB9", " leading and trailing ", std::string(64, 'p'),
      std::string(1000, 'q'), all,
  };
  for (const auto& t : texts) {
    const std::string stored = EncodeStoredPassword(t);
    EXPECT_EQ(stored.size(), (t.size() + 2) / 3 * 4) << t;
    EXPECT_EQ(stored.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(DecodeStoredPassword(stored), t) << t;
  }
}

TEST(StoredPassword, DecodeStopsAtNulAndSkipsWhiteSpace) {
  // "ab" + NUL + "cd" scrambles and encodes; the text ends at the NUL.
  const std::string withNul("ab\0cd", 5);
  EXPECT_EQ(DecodeStoredPassword(EncodeStoredPassword(withNul)), "ab");
  EXPECT_EQ(DecodeStoredPassword(" WlBd\r\nRQ==\n"), "1234");
}

TEST(StoredPassword, UndecodableFormsGiveEmptyText) {
  // A single character does not fit the decoder's capacity rule; two give no
  // bytes, which the unscramble step refuses.
  for (const char* stored : {"W", "Wl", "   ", "="}) {
    EXPECT_EQ(DecodeStoredPassword(stored), "") << stored;
  }
}

TEST(StoredPassword, FollowsTheProcessKey) {
  const auto saved = Qvps::GetScrambleKey();
  const BYTE key[4] = {0, 0, 0, 0};
  Qvps::SetScrambleKey(key);
  // With an all-zero key the stored form is plain Base64.
  EXPECT_EQ(EncodeStoredPassword("abc"), "YWJj");
  EXPECT_EQ(DecodeStoredPassword("YWJj"), "abc");
  Qvps::SetScrambleKey(saved.data());
  EXPECT_EQ(EncodeStoredPassword("abc"), "CgAN");
}

}  // namespace
