// The string-code check: byte ranges and forbidden characters of a
// feature or option in the description's code page.
#include <string>
#include <vector>

#include "jobheader/checkstringcode.h"
#include "platform/wstring.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

using Qvpf::CCheckStringCode;

class CheckStringCodeTest : public JobHeaderTest {
 protected:
  void Lists(const std::vector<std::pair<std::string, std::vector<std::string>>>& lists) {
    for (const auto& [keyword, values] : lists) manager_.attributeLists[{"PJLInfo", "JOBNAME", keyword}] = values;
  }
  bool Check(const WString& text, bool singleByteOnly = false) {
    return CCheckStringCode(&manager_, "PJLInfo", "JOBNAME").CheckString(text, singleByteOnly);
  }
};

TEST_F(CheckStringCodeTest, SingleByteRangesAndForbiddenBytes) {
  Lists({{"*MinMaxSb:", {"20,7E"}}});
  EXPECT_TRUE(Check(WSTR("ABC")));
  EXPECT_FALSE(Check(WSTR("A\tB")));
  EXPECT_FALSE(Check(WSTR("\u00e9")));
  EXPECT_FALSE(Check(WSTR("\u3042")));  // no form in 1252
  Lists({{"*MinMaxSb:", {"20,7E"}}, {"*InhibitCharsSb:", {"22,27"}}});
  EXPECT_FALSE(Check(WSTR("a\"b")));
  EXPECT_FALSE(Check(WSTR("it's")));
  EXPECT_TRUE(Check(WSTR("fine")));
}

TEST_F(CheckStringCodeTest, DoubleByteRangesInTheDescriptionsCodePage) {
  manager_.options["pfsst_FeatureSet"] = "QV";
  manager_.attributeTexts[{"pfsst_FeatureSet", "QV", "*CodePage:"}] = "932";
  manager_.attributeLists[{"pfsst_FeatureSet", "QV", "*CodePage:"}] = {"932"};
  Lists({{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"81,40,9F,FC"}}, {"*InhibitCharsDb:", {"81,40"}}});
  EXPECT_TRUE(Check(WSTR("a\u3042")));        // 0x82A0
  EXPECT_FALSE(Check(WSTR("\u3000")));        // 0x8140, forbidden
  EXPECT_FALSE(Check(WSTR("\u3042"), true));  // single bytes only
  EXPECT_TRUE(Check(WSTR("\u6f22")));         // 0x8ABF
}

TEST_F(CheckStringCodeTest, ListsParseAsHexBytesAndMissingListsAcceptEverything) {
  EXPECT_TRUE(Check(WSTR("\"anything\"\r\n")));
  EXPECT_TRUE(CCheckStringCode(&manager_, "PJLInfo", "JOBNAME").CheckBytes("\x01"));
  CCheckStringCode loader(&manager_, "Other");
  std::vector<BYTE> list;
  manager_.featureLists[{"Other", "*MinMaxSb:"}] = {"20 7E"};
  loader.LoadCodeList("*MinMaxSb:", list, false);
  EXPECT_EQ(list, (std::vector<BYTE>{0x20}));
  manager_.featureLists[{"Other", "*MinMaxSb:"}] = {" 21,zz,7e", "0,130"};
  loader.LoadCodeList("*MinMaxSb:", list, false);
  EXPECT_EQ(list, (std::vector<BYTE>{0x21, 0x7E, 0x30}));

  // Only double-byte ranges: every single byte is refused; a list whose
  // length is not a multiple of four accepts no double-byte character.
  Lists({{"*MinMaxDb:", {"81,40,9F"}}});
  EXPECT_FALSE(Check(WSTR("a")));
  EXPECT_FALSE(CCheckStringCode(&manager_, "PJLInfo", "JOBNAME").IsInDoubleByteRange(0x82, 0xA0));
}

}  // namespace
}  // namespace jobheadertest
