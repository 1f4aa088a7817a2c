/*
 * Checks the helpers built on a compiled description: the checksum, the choice of paper by
 * country, the registry path of user settings and the display text of forms. Results that depend
 * on the locale are read right after the test sets that locale, since the helpers take it from the
 * system and not as an argument. The string tests go from a fake source in memory to a real
 * resource DLL found through the description.
 */
#include "framework/description/descriptionutil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "tests/framework/description/description_test_util.h"

namespace {

using desctest::DescriptionTest;

class DescriptionUtilTest : public DescriptionTest {};

// An empty input and a lone zero byte both give 0, so leading zero bytes do not show in the sum.
TEST_F(DescriptionUtilTest, Crc16Checksum) {
  EXPECT_EQ(Qvpf::Crc16Checksum(nullptr, 0), 0u);
  const BYTE zero = 0;
  EXPECT_EQ(Qvpf::Crc16Checksum(&zero, 1), 0u);
  // 0x80 reversed is 0x01.
  const BYTE high = 0x80;
  EXPECT_EQ(Qvpf::Crc16Checksum(&high, 1), 1u);
  // The length leaves out the terminator of the literal.
  EXPECT_EQ(Qvpf::Crc16Checksum(reinterpret_cast<const BYTE*>("A4"), 2), 0x822Cu);
  EXPECT_EQ(Qvpf::Crc16Checksum(reinterpret_cast<const BYTE*>("Letter"), 6), 0x88B6u);
}

TEST_F(DescriptionUtilTest, LetterPaperCountries) {
  // The cases sit on the edges of the ranges: 50 to 59 without 55, and 500 to 599 without 593.
  const std::map<DWORD, bool> cases = {{1, true},    {2, true},   {3, false},   {49, false},  {50, true},
                                       {54, true},   {55, false}, {56, true},   {59, true},   {60, false},
                                       {499, false}, {500, true}, {592, true},  {593, false}, {594, true},
                                       {599, true},  {600, false}, {81, false}, {44, false}};
  for (const auto& [country, letter] : cases) {
    SCOPED_TRACE(country);
    qvplat::test::LocaleSettings locale;
    locale.country = country;
    qvplat::test::SetLocale(locale);
    EXPECT_EQ(Qvpf::IsLetterPaperCountry(), letter);
  }
}

TEST_F(DescriptionUtilTest, UserSettingsRegistryPath) {
  // The two escaped bytes are one UTF-8 letter, which must arrive as the single wide character
  // U+00E9.
  auto with = Describe("*RegSubKey: QV\\Caf\xC3\xA9\n");
  EXPECT_EQ(Qvpf::UserSettingsRegistryPathOf(with.get()), WSTR("Software\\QV\\Caf\u00E9"));
  auto without = Describe("*Other: x\n");
  EXPECT_EQ(Qvpf::UserSettingsRegistryPathOf(without.get()), WSTR("Software\\Undefined\\Print Driver Data"));
}

// A string source with fixed texts.
struct FakeStrings {
  std::map<UINT, WString> texts;
  // Has the same signature as the real loader, so the formatter accepts either one. A miss leaves
  // the text alone.
  bool LoadResourceString(const WString&, UINT id, WString& text) const {
    auto it = texts.find(id);
    if (it == texts.end()) return false;
    text = it->second;
    return true;
  }
};

// The number counts tenths: 85 is 8 and 5 and needs the pattern from the source, while 2150
// divides evenly into 215 and needs none. Without the pattern 85 therefore gives an empty text,
// but 110 still gives 11.
TEST_F(DescriptionUtilTest, FormatResourceString) {
  FakeStrings strings{{{Qvpf::kIdsDecimalNumber, WSTR("%1.%2")}}};
  EXPECT_EQ(Qvpf::FormatResourceString(strings, WSTR("x.dll"), WSTR(","), 2150), WSTR("215"));
  EXPECT_EQ(Qvpf::FormatResourceString(strings, WSTR("x.dll"), WSTR(","), 85), WSTR("8,5"));
  EXPECT_EQ(Qvpf::FormatResourceString(strings, WSTR("x.dll"), WSTR("."), 82), WSTR("8.2"));
  FakeStrings none;
  EXPECT_EQ(Qvpf::FormatResourceString(none, WSTR("x.dll"), WSTR(","), 85), WSTR(""));
  EXPECT_EQ(Qvpf::FormatResourceString(none, WSTR("x.dll"), WSTR(","), 110), WSTR("11"));
}

// With the sample model's resource DLL, when the build has made it.
TEST_F(DescriptionUtilTest, FormDisplayNames) {
  char self[4096] = {};
  // readlink writes no terminator. The zeroed buffer and the byte held back supply it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  const std::filesystem::path dll =
      std::filesystem::path(self).parent_path().parent_path() / "samples" / "qvc4510" / "QVC4510R.DLL";
  if (!std::filesystem::exists(dll)) GTEST_SKIP() << "no " << dll << " in this build";
  ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\model"), nullptr));
  std::filesystem::copy_file(dll, qvplat::HostPath(WSTR("C:\\model\\QVC4510R.DLL")));
  auto description = Describe(
      "*DefaultStringDLL: StringRes\n"
      "*Feature: RESDLL\n{\n*Option: StringRes\n{\n*Name: \"missing.dll, QVC4510R.DLL\"\n}\n}\n");
  description->SetBaseDirectory(WSTR("C:\\model\\qvc4510.kwl"));

  struct Case {
    DWORD measure;
    LONG width, height;
    WString separator;
    WString text;
  };
  // Sizes are in thousandths of a millimetre and are cut, not rounded: 215900 gives 215 mm, and
  // 210000 / 25400 = 8.26 gives 8.2 in.
  const Case cases[] = {
      {0, 215900, 279400, WSTR("."), WSTR("Letter (215 x 279 mm)")},
      {1, 215900, 279400, WSTR("."), WSTR("Letter (8.5 x 11 in.)")},
      {1, 215900, 279400, WSTR(","), WSTR("Letter (8,5 x 11 in.)")},
      {1, 210000, 297000, WSTR("."), WSTR("Letter (8.2 x 11.6 in.)")},
      {0, 210000, 297000, WSTR("."), WSTR("Letter (210 x 297 mm)")},
  };
  for (const auto& c : cases) {
    qvplat::test::LocaleSettings locale;
    locale.measure = c.measure;
    qvplat::test::SetLocale(locale);
    EXPECT_EQ(Qvpf::FormatFormDisplayNameOf(description.get(), WSTR("Letter"), c.separator, c.width, c.height), c.text);
  }
  Qvpf::CDescriptionStringLoader loader(WSTR("C:\\model\\"));
  WString text;
  // Names are tried in turn with the blanks around them dropped, so the missing first DLL does not
  // end the search.
  EXPECT_TRUE(loader.LoadResourceString(WSTR(" missing.dll ,QVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(text, WSTR("%1 (%2 x %3 mm)"));
  EXPECT_FALSE(loader.LoadResourceString(WSTR("QVC4510R.DLL"), 1, text));
  auto noDll = Describe("*Other: x\n");
  EXPECT_EQ(Qvpf::FormatFormDisplayNameOf(noDll.get(), WSTR("Letter"), WSTR("."), 215900, 279400), WSTR(""));
}

}  // namespace
