/*
 * Exercises Base64 coding into caller-supplied buffers, a repeating four-byte XOR with a
 * process-wide key, and the password routine that chains the two. The coding calls return 0 or a
 * negative code and report the length through a pointer, while the password routine returns 1 or
 * 0. Tests that touch the shared key run in a fixture that saves it before and puts it back after,
 * because one of them expects to find the default key. The last test covers reading a key from the
 * registry.
 */
#include "framework/util/passcode.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using Qvps::Base64Decode;
using Qvps::Base64Encode;
using Qvps::ScrambleBytes;

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

// Restores the process-wide key whatever a test does to it.
class ScrambleKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Qvps::GetScrambleKey(); }
  // TearDown also runs after a failed ASSERT has left the test body early, so a replaced key does
  // not reach the next test.
  void TearDown() override { Qvps::SetScrambleKey(saved_.data()); }

 private:
  std::array<BYTE, 4> saved_{};
};

// Sizes the buffer to exactly four characters for each started group of three bytes, so 4 bytes
// get 8 characters. The input must not be empty, since the encoder answers length 0 with -2. The
// -7 shows whether the length was set, and a negative one becomes an empty result rather than a
// huge resize.
std::string Encode(const std::string& in) {
  std::string out(4 * ((in.size() + 2) / 3), '?');
  INT len = -7;
  EXPECT_EQ(Base64Encode(Bytes(in), static_cast<INT>(in.size()), out.data(), &len,
                         static_cast<INT>(out.size())),
            0);
  out.resize(static_cast<std::size_t>(len < 0 ? 0 : len));
  return out;
}

// Passes the counted size, so a NUL inside the text reaches the decoder. The buffer holds three
// bytes for each started group of four characters plus one spare: 5 characters give 3 * 2 + 1 = 7.
// The text must not be empty, and a failed decode yields an empty string.
std::string Decode(const std::string& text, INT* result = nullptr) {
  std::vector<BYTE> out(3 * ((text.size() + 3) / 4) + 1, 0xEE);
  INT len = -7;
  INT r = Base64Decode(text.data(), static_cast<INT>(text.size()), out.data(), &len,
                       static_cast<INT>(out.size()));
  if (result) *result = r;
  EXPECT_EQ(r, 0) << text;
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(r == 0 ? len : 0));
}

TEST(Base64, EncodesTheStandardVectors) {
  struct Case {
    std::string in, out;
  };
  // The inputs leave remainders of one, two and no bytes, giving two, one and no "=". FB FF BF
  // splits into the six-bit values 62, 63, 62, 63, which reach the last two characters of the
  // alphabet. Inputs holding zero bytes need their explicit length.
  const Case cases[] = {
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"f", "Zg=="},
      {"foobar", "Zm9vYmFy"},
      {"foob", "Zm9vYg=="},
      {std::string("\x00\x00\x00", 3), "AAAA"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
      {std::string("\xFF", 1), "/w=="},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.out;
}

TEST(Base64, EncoderRefusesBadArgumentsWithoutWriting) {
  const std::string in = "abcd";
  char out[16];
  INT len = 99;
  struct Case {
    const BYTE* input;
    INT length;
    char* output;
    INT* outLen;
    INT capacity;
    int expected;
  };
  // A null pointer gives -1, a length or capacity that is not positive gives -2, and a capacity
  // below the encoded length gives -3. Padding counts towards that length, so even one byte needs
  // 4 characters.
  const Case cases[] = {
      {nullptr, 4, out, &len, 16, -1},
      {Bytes(in), 4, nullptr, &len, 16, -1},
      {Bytes(in), 4, out, nullptr, 16, -1},
      {Bytes(in), 0, out, &len, 16, -2},
      {Bytes(in), -1, out, &len, 16, -2},
      {Bytes(in), 4, out, &len, 0, -2},
      {Bytes(in), 4, out, &len, 7, -3},  // 8 characters are needed
      {Bytes(in), 3, out, &len, 3, -3},
      {Bytes(in), 1, out, &len, 3, -3},
  };
  for (const auto& c : cases) {
    std::memset(out, '#', sizeof out);
    len = 99;
    EXPECT_EQ(Base64Encode(c.input, c.length, c.output, c.outLen, c.capacity), c.expected)
        << "length " << c.length << " capacity " << c.capacity;
    // A refusal is decided before anything is stored, so neither the length nor the buffer
    // changes.
    EXPECT_EQ(len, 99);
    EXPECT_EQ(out[0], '#');
  }
  // Exactly the encoded length fits, and nothing is written after it.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(Base64Encode(Bytes(in), 4, out, &len, 8), 0);
  EXPECT_EQ(len, 8);
  // The ninth character is still "#": the encoder adds no terminator, and callers have to rely on
  // the length.
  EXPECT_EQ(std::string(out, 9), "YWJjZA==#");
}

TEST(Base64, DecodesPaddingWhiteSpaceAndEnds) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // A missing character is not treated like "=": "YWI=" gives two bytes but "YWI" only one, and
  // "YQ==" gives one byte but "YQ" none. Such incomplete groups still return 0, so the length
  // alone tells what was decoded.
  const Case cases[] = {
      {"YWJj", "abc"},
      {"YW Jj\r\n", "abc"},           // white space inside and after a group
      {" \t\vYWJj", "abc"},           // leading white space
      {"YWJj\nYWJj", "abcabc"},       // between groups
      {"YQ==", "a"},                  // two "=": one byte
      {"YWI=", "ab"},                 // one "=": two bytes
      {"YQ", ""},                     // no third character: nothing
      {"YWJjYQ", "abc"},
      {"YWI", "a"},                   // no fourth character: the first byte only
      {"YQ==YWJj", "a"},              // padding ends the decoding
      {std::string("YW\0Jj", 5), ""},  // NUL ends the text
      {std::string("YWJj\0YWJj", 9), "abc"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"    ", ""},
      {"=", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DecoderTakesForeignCharactersAsAllOnes) {
  // "*" and the byte 0xE3 are outside the alphabet: value 0xFF, cut to 8 bits.
  EXPECT_EQ(Decode("*A=="), std::string("\xFC", 1));
  // The first byte joins the first value shifted left by two with the second shifted right by
  // four. Above, 0xFF << 2 cut to a byte is 0xFC and "A" adds 0; here "A" gives 0 and 0xFF >> 4
  // gives 0x0F.
  EXPECT_EQ(Decode("A\xE3=="), std::string("\x0F", 1));
}

TEST(Base64, DecoderRefusesBadArguments) {
  BYTE out[8];
  INT len = 99;
  const char* text = "YWJjYWJj";
  EXPECT_EQ(Base64Decode(nullptr, 4, out, &len, 8), -1);
  EXPECT_EQ(Base64Decode(text, 4, nullptr, &len, 8), -1);
  EXPECT_EQ(Base64Decode(text, 4, out, nullptr, 8), -1);
  EXPECT_EQ(Base64Decode(text, 0, out, &len, 8), -2);
  EXPECT_EQ(Base64Decode(text, 4, out, &len, 0), -2);
  EXPECT_EQ(Base64Decode(text, 8, out, &len, 5), -3);  // 3 * ceil(8 / 4) = 6
  EXPECT_EQ(len, 99);
}

TEST(Base64, DecoderCapacityIsCheckedOnTheCountedLength) {
  BYTE out[8];
  INT len = 0;
  EXPECT_EQ(Base64Decode("YWJjYWJj", 8, out, &len, 6), 0);
  EXPECT_EQ(len, 6);
  // Five characters count as two groups and so require 6 bytes, although only 3 come out. The
  // check uses the length passed in, not the decoded size.
  EXPECT_EQ(Base64Decode("YWJjY", 5, out, &len, 5), -3);
  EXPECT_EQ(Base64Decode("YWJjY", 5, out, &len, 6), 0);
  EXPECT_EQ(len, 3);
}

TEST(Base64Space, IsTabToCarriageReturnAndBlank) {
  for (int c = -1; c < 256; ++c) {
    EXPECT_EQ(Qvps::IsBase64Space(c), (c >= 9 && c <= 13) || c == 32) << c;
  }
}

TEST_F(ScrambleKeyTest, ScrambleUsesTheDefaultKeyCyclically) {
  EXPECT_EQ(Qvps::GetScrambleKey(), Qvps::kDefaultScrambleKey);
  const std::string in("\x00\x00\x00\x00\x00\x00", 6);
  BYTE out[6];
  INT len = 0;
  ASSERT_EQ(ScrambleBytes(Bytes(in), 6, out, &len, 6), 0);
  EXPECT_EQ(len, 6);
  // XOR with zero bytes shows the key itself, and the fifth and sixth bytes start it again.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "kbnqkb");
}

TEST_F(ScrambleKeyTest, ScrambleTwiceGivesTheInputBack) {
  const std::string in = "secret passcode 1234\xFF";
  std::vector<BYTE> once(in.size()), twice(in.size());
  INT len = 0;
  const INT n = static_cast<INT>(in.size());
  ASSERT_EQ(ScrambleBytes(Bytes(in), n, once.data(), &len, n), 0);
  EXPECT_NE(std::string(once.begin(), once.end()), in);
  // XOR with the same key undoes itself. len is passed by value as the input length before the
  // call overwrites it through the pointer.
  ASSERT_EQ(ScrambleBytes(once.data(), len, twice.data(), &len, n), 0);
  EXPECT_EQ(std::string(twice.begin(), twice.end()), in);
}

TEST_F(ScrambleKeyTest, ScrambleReportsErrorsAndKeepsWhatFits) {
  const std::string in = "abcdefghij";
  struct Case {
    INT length, capacity;
    int expected;
    INT written;  // output length after the call, -9 when untouched
  };
  // Bytes go out in groups of four, and a group is written whole or not at all. For 10 bytes into
  // 9, two groups fit and the last two bytes do not, so the call returns -3 with length 8. Unlike
  // the Base64 calls, -3 here still sets the length, while -2 leaves it alone.
  const Case cases[] = {
      {0, 8, -2, -9}, {-3, 8, -2, -9}, {4, 0, -2, -9},
      {5, 4, -3, 4},  // the first group fits, the last byte does not
      {5, 3, -3, 0}, {6, 5, -3, 4}, {10, 9, -3, 8}, {10, 7, -3, 4},
      {3, 3, 0, 3},  {4, 4, 0, 4},  {5, 5, 0, 5},   {1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    BYTE out[16];
    std::memset(out, 0xEE, sizeof out);
    INT len = -9;
    EXPECT_EQ(ScrambleBytes(Bytes(in), c.length, out, &len, c.capacity), c.expected)
        << c.length << "/" << c.capacity;
    EXPECT_EQ(len, c.written) << c.length << "/" << c.capacity;
    const INT kept = len < 0 ? 0 : len;
    for (INT i = 0; i < kept; ++i) EXPECT_EQ(out[i], in[i] ^ "kbnq"[i % 4]);
    EXPECT_EQ(out[kept], 0xEE) << "wrote past the bytes it reports";
  }
  BYTE out[4];
  INT len = 0;
  EXPECT_EQ(ScrambleBytes(nullptr, 4, out, &len, 4), -1);
  EXPECT_EQ(ScrambleBytes(Bytes(in), 4, nullptr, &len, 4), -1);
  EXPECT_EQ(ScrambleBytes(Bytes(in), 4, out, nullptr, 4), -1);
}

TEST_F(ScrambleKeyTest, ReplacedKeyIsUsedAndReadBack) {
  const BYTE key[4] = {0x01, 0x02, 0x03, 0x04};
  Qvps::SetScrambleKey(key);
  EXPECT_EQ(Qvps::GetScrambleKey(), (std::array<BYTE, 4>{1, 2, 3, 4}));
  const BYTE in[5] = {0x10, 0x10, 0x10, 0x10, 0x10};
  BYTE out[5];
  INT len = 0;
  ASSERT_EQ(ScrambleBytes(in, 5, out, &len, 5), 0);
  const BYTE expected[5] = {0x11, 0x12, 0x13, 0x14, 0x11};
  EXPECT_EQ(0, std::memcmp(out, expected, 5));
  Qvps::SetScrambleKey(nullptr);  // ignored
  EXPECT_EQ(Qvps::GetScrambleKey(), (std::array<BYTE, 4>{1, 2, 3, 4}));
}

TEST_F(ScrambleKeyTest, KeyChangeNeverMixesKeysWithinOneScramble) {
  const BYTE keyA[4] = {'k', 'b', 'n', 'q'};
  const BYTE keyB[4] = {0xA0, 0xB0, 0xC0, 0xD0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The two keys differ in all four positions, and scrambling zeros outputs the key that was
    // used. A mixture of both keys would therefore match neither.
    for (int i = 0; !stop.load(); ++i) Qvps::SetScrambleKey(i % 2 ? keyA : keyB);
  });
  const BYTE zeros[4] = {0, 0, 0, 0};
  for (int i = 0; i < 20000; ++i) {
    BYTE out[4];
    INT len = 0;
    ASSERT_EQ(ScrambleBytes(zeros, 4, out, &len, 4), 0);
    const bool isA = std::memcmp(out, keyA, 4) == 0;
    const bool isB = std::memcmp(out, keyB, 4) == 0;
    ASSERT_TRUE(isA || isB);
  }
  // The writer loops until it sees this flag, so it has to be set before the join.
  stop = true;
  writer.join();
}

TEST_F(ScrambleKeyTest, ScrambleAndEncodePassword) {
  char out[Qvps::kEncodedPasswordCapacity];
  // "1234" XOR "kbnq" = 5A 50 5D 45, Base64 "WlBdRQ==".
  ASSERT_EQ(Qvps::ScrambleAndEncodePassword("1234", out), 1);
  EXPECT_STREQ(out, "WlBdRQ==");

  const std::string longest(64, 'x');
  ASSERT_EQ(Qvps::ScrambleAndEncodePassword(longest.c_str(), out), 1);
  // 64 bytes make 22 started groups of three, and 22 * 4 = 88 characters, with the terminator on
  // top.
  EXPECT_EQ(std::strlen(out), 88u);

  const std::string tooLong(65, 'x');
  // Empty, over 64 characters and null are all refused with 0, and the output is made an empty
  // string instead of keeping its old content.
  for (const char* text : {"", tooLong.c_str(), static_cast<const char*>(nullptr)}) {
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Qvps::ScrambleAndEncodePassword(text, out), 0);
    EXPECT_STREQ(out, "");
  }
  EXPECT_EQ(Qvps::ScrambleAndEncodePassword("1234", nullptr), 0);
}

}  // namespace

namespace {

using InstalledScrambleKeyTest = prntest::PlatformTest;

TEST_F(InstalledScrambleKeyTest, ComesFromTheMachineSettingWhenItIsFourBytes) {
  EXPECT_EQ(Qvps::ReadInstalledScrambleKey(), Qvps::kDefaultScrambleKey);

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Qvps::kScrambleKeySettingPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  struct Case {
    DWORD type;
    std::vector<BYTE> data;
    std::array<BYTE, 4> expected;
  };
  // Only binary data of exactly four bytes is taken. A shorter or longer value falls back to the
  // default key, and so does another type even when its size is right.
  const Case cases[] = {
      {REG_BINARY, {'w', 'x', 'y', 'z'}, {'w', 'x', 'y', 'z'}},
      {REG_BINARY, {1, 2, 3}, Qvps::kDefaultScrambleKey},
      {REG_BINARY, {1, 2, 3, 4, 5}, Qvps::kDefaultScrambleKey},
      {REG_DWORD, {1, 2, 3, 4}, Qvps::kDefaultScrambleKey},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueExW(key, Qvps::kScrambleKeySettingName, 0, c.type, c.data.data(),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
    EXPECT_EQ(Qvps::ReadInstalledScrambleKey(), c.expected) << c.data.size();
  }
  RegCloseKey(key);
}

}  // namespace
