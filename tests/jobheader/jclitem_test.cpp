// The item base: string limits and blanks, the formatting operations by
// dialect, the UTF-8 rule, the capability test, the job type, the text
// check and the PJL-safe form of outside texts.
#include <string>
#include <vector>

#include "jobheader/jclitem.h"
#include "platform/wstring.h"
#include "platform/testhooks.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

using Qvpf::CheckStringLimits;
using Qvpf::IsBlankString;

// Runs a table of texts through the limit check with a minimum of 0, then one text below a minimum
// of 3. Flags decide between cutting and refusing: 70 bytes under 0xE000F are cut to 64 and pass,
// while 33 bytes against a maximum of 32 under 0xC000F are refused with reason 3 and left as they
// were.
TEST(JclStringLimitsTest, CheckStringLimitsByRecord) {
  struct Case {
    std::string text;
    uint32_t flags;
    uint16_t maximum;
    bool result;
    // Reason 0 comes with a pass and also with a refused empty text, so the result has to be read
    // along with it. Reason 1 is a blank text, 2 one that is too short and 3 one that is too long.
    int reason;
    std::string after;
  };
  // The text has 65 bytes. A plain cut at 64 would keep the lead byte 0x82 without its second
  // byte, so the cut steps back to 63.
  const std::string split = std::string(63, 'a') + "\x82\xa0";  // a two-byte character across byte 64
  const std::vector<Case> cases = {
      {"", 0xC000F, 32, false, 0, ""},
      {"    ", 0xC000F, 32, false, 1, "    "},
      {std::string(33, 'o'), 0xC000F, 32, false, 3, std::string(33, 'o')},
      {std::string(70, 'j'), 0xE000F, 64, true, 0, std::string(64, 'j')},
      {split, 0xE000F, 64, true, 0, std::string(63, 'a')},
      {"\x82", 0xE000F, 1, false, 0, ""},  // the cut leaves nothing
      {std::string(40, 'x'), 0x10000, 32, false, 3, std::string(40, 'x')},
      {"  ", 0x10000, 32, true, 0, "  "},
  };
  for (const Case& c : cases) {
    // The check may shorten its argument in place, so it gets a copy. Starting the reason at -1
    // shows that it is written on a pass as well.
    std::string text = c.text;
    int reason = -1;
    EXPECT_EQ(CheckStringLimits(text, c.flags, 0, c.maximum, reason), c.result) << c.text;
    EXPECT_EQ(reason, c.reason) << c.text;
    EXPECT_EQ(text, c.after) << c.text;
  }
  std::string shortText = "ab";
  int reason = 0;
  EXPECT_FALSE(CheckStringLimits(shortText, 0x8000F, 3, 32, reason));
  EXPECT_EQ(reason, 2);
}

// The pair 0x81 0x40 is the double-byte space and counts as blank, unless the single-byte flag has
// the bytes judged one by one. A lead byte at the end with no partner is not blank, and neither is
// an empty string, which is how empty and blank texts get different reasons.
TEST(JclStringLimitsTest, BlankStrings) {
  EXPECT_TRUE(IsBlankString("  ", 0));
  EXPECT_TRUE(IsBlankString("\x81\x40 ", 0));
  EXPECT_FALSE(IsBlankString("\x81\x40", Qvpf::kLimitSingleByte));
  EXPECT_FALSE(IsBlankString(" \x81", 0));
  EXPECT_FALSE(IsBlankString("", 0));
  EXPECT_FALSE(IsBlankString(" a", 0));
}

TEST(JclStringLimitsTest, PjlSafeTextHasNoLineBreaksControlsOrQuotes) {
  // Unwanted characters become one space apiece and are not removed: the quote, CR and LF give
  // three spaces, ESC and DEL two. The literal is split before "b" because b is a hex digit and
  // would otherwise join the \x7f escape.
  EXPECT_EQ(Qvpf::SanitizePjlText(std::string("a\"\r\n@PJL\x1b\x7f" "b")), "a   @PJL  b");
  EXPECT_EQ(Qvpf::SanitizePjlText(WString(WSTR("x\u0009\"\u00e9"))), WSTR("x  \u00e9"));
}

// An item that writes one line of each form.
class FormsItem : public Qvpf::CJclItem {
 public:
  using CJclItem::CJclItem;
  void Make(std::string& out) override {
    WritePjlSet(out, "A", "1", false);
    WritePjlSet(out, "B", "2", true);
    WritePjlSetJobNameW(out, WSTR("J\u00e9"));
    WriteJobAttrText(out, "@T=1");
    // An empty attribute text must write no line; none of the expected outputs has a trace of this
    // call.
    WriteJobAttrText(out, "");
    WriteJobAttr(out, "C", "3");
    WriteJobAttrW(out, "W", WSTR("\u00e9"));
  }
};

using JclItemTest = JobHeaderTest;

// The compact dialect drops the SET lines and writes bare attributes, the PJL dialect keeps the
// SET lines and drops the attributes, and the fixture's default writes both, wrapping attributes
// in SET JOBATTR. Lines keep the order of the calls in Make.
TEST_F(JclItemTest, FormattingOperationsByDialectWithAndWithoutUtf8) {
  EXPECT_EQ(Emit<FormsItem>(Qvpf::kJclDialectCompact, Qvpf::kPdlPcl), "@T=1\n@C=3\n@W=\xe9\n");
  EXPECT_EQ(Emit<FormsItem>(Qvpf::kJclDialectPjl, Qvpf::kPdlPostScript),
            "@PJL SET A=1\r\n@PJL SET B=\"2\"\r\n@PJL SET JOBNAME=\"J\xe9\"\r\n");
  EXPECT_EQ(Emit<FormsItem>(),
            "@PJL SET A=1\r\n@PJL SET B=\"2\"\r\n@PJL SET JOBNAME=\"J\xe9\"\r\n@PJL SET JOBATTR=\"@T=1\"\r\n"
            "@PJL SET JOBATTR=\"@C=3\"\r\n@PJL SET JOBATTR=\"@W=\xe9\"\r\n");
  manager_.Cap("CapSupport_UTF8");
  EXPECT_EQ(Emit<FormsItem>(Qvpf::kJclDialectCompact, Qvpf::kPdlPcl), "@T=1\n@C=3\n@W=\xc3\xa9\n");
  const std::string utf8 = Emit<FormsItem>();
  EXPECT_NE(utf8.find("@PJL SET JOBNAME=\"J\xc3\xa9\"\r\n"), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("@PJL SET JOBATTR=\"@W=\xc3\xa9\"\r\n"), std::string::npos) << utf8;
  EXPECT_EQ(Emit<FormsItem>(Qvpf::kJclDialectNone), "");
}

TEST_F(JclItemTest, CapabilitiesAndJobTypes) {
  Qvpf::CJclItem item(&manager_, info_.get());
  manager_.Cap("CapSupport_ZRN", "true");
  manager_.Cap("CapSupport_UTF8");
  // The text "true" does not count as support, while the value Cap sets by default does. A
  // capability that was not set at all is unsupported.
  EXPECT_FALSE(item.IsCapSupported("CapSupport_ZRN"));
  EXPECT_FALSE(item.IsCapSupported("CapSupport_ENCRYPTPIN"));
  EXPECT_TRUE(item.IsCapSupported("CapSupport_UTF8"));

  // Names are matched with their case, so "securePrint" falls back to a normal job just as an
  // empty name does.
  const std::vector<std::pair<std::string, Qvpf::JclJobType>> types = {
      {"", Qvpf::kJobNormal},          {"NormalPrint", Qvpf::kJobNormal}, {"SecurePrint", Qvpf::kJobSecure},
      {"securePrint", Qvpf::kJobNormal}, {"Form", Qvpf::kJobForm},       {"PublicMailBox", Qvpf::kJobPublicMailBox},
      {"Fax", Qvpf::kJobFax}};
  for (const auto& [name, type] : types) {
    // The same item is asked again after each change, so the type has to be read anew and not
    // remembered from the first call.
    JobType(name);
    EXPECT_EQ(item.GetJobType(), type) << name;
  }
}

// A manager that adds to the lists it is given, as the device model's does.
class AddingManager : public HeaderManager {
 public:
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    auto it = attributeLists.find({feature, option, keyword});
    if (it == attributeLists.end()) return E_FAIL;
    // Appends where a plain assignment would hide leftovers: whatever the caller's list still
    // holds from an earlier read stays in front.
    values.insert(values.end(), it->second.begin(), it->second.end());
    return S_OK;
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = featureLists.find({feature, keyword});
    if (it == featureLists.end()) return E_FAIL;
    values.insert(values.end(), it->second.begin(), it->second.end());
    return S_OK;
  }
};

class NumbersItem : public Qvpf::CJclItem {
 public:
  using CJclItem::CJclItem;
  uint16_t Number(const char* option) const {
    uint16_t value = 0;
    // A failed read and a stored 0 both come back as 0; the test below uses only non-zero lengths
    // for the options that exist.
    return ReadOptionNumber("PJLInfo", option, "*MaxLength:", value) ? value : 0;
  }
};

TEST_F(JclItemTest, EachReadOfAHeaderSeesOnlyItsOwnValues) {
  // The items of a header share their strings: one read's list must not
  // show through in the next.
  AddingManager manager;
  manager.MaxLength("CNAM", 32);
  manager.MaxLength("ACNA", 64);
  manager.featureLists[{"Staple", "DefaultOption"}] = {"None"};
  manager.featureLists[{"Punch", "DefaultOption"}] = {"2Hole"};
  // Declared before the items that are given its address, so it is destroyed after them.
  Qvpf::JclScratch shared;
  NumbersItem first(&manager, info_.get()), second(&manager, info_.get());
  first.SetScratch(&shared);
  second.SetScratch(&shared);
  EXPECT_EQ(first.Number("CNAM"), 32);
  // If the list were not emptied between reads, 32 from CNAM would still stand first here, and
  // JOBNAME, which has no length, would show an old value instead of 0.
  EXPECT_EQ(second.Number("ACNA"), 64);
  EXPECT_EQ(second.Number("JOBNAME"), 0);
  std::string option;
  ASSERT_TRUE(first.GetOptionOrDefault("Staple", option));
  EXPECT_EQ(option, "None");
  ASSERT_TRUE(second.GetOptionOrDefault("Punch", option));
  EXPECT_EQ(option, "2Hole");
}

TEST_F(JclItemTest, CheckTextCutsInTheAnsiCodePageAndRefusesWhatItCannotConvert) {
  qvplat::test::SetAnsiCodePage(932);
  Qvpf::CJclItem item(&manager_, info_.get());
  // The limit counts bytes of the ANSI code page, not characters. Two letters and one kana take 4
  // bytes; the second kana would need 6, so the cut falls at 4 and not in the middle of it.
  ASSERT_TRUE(item.SetMaxLength(Qvpf::kLimitJobName, 5));
  WString text = WSTR("ab\u3042\u3044");  // 2 + 2 + 2 bytes
  int reason = -1;
  EXPECT_TRUE(item.CheckText(Qvpf::kLimitJobName, text, reason));
  EXPECT_EQ(text, WSTR("ab\u3042"));
  WString none = WSTR("\u0e01");  // Thai has no form in 932
  EXPECT_FALSE(item.CheckText(Qvpf::kLimitJobName, none, reason));
  // A text that cannot be converted is reported as blank and handed back unchanged.
  EXPECT_EQ(reason, Qvpf::kLimitReasonBlank);
  EXPECT_EQ(none, WSTR("\u0e01"));
  // 5 is not a limit the item knows, so both setting it and checking against it are refused.
  EXPECT_FALSE(item.SetMaxLength(5, 10));
  EXPECT_FALSE(item.CheckText(5, text, reason));
}

// Text in ASCII alone is cut and refused alike in every code page, up to
// its first NUL as a conversion would read it.
TEST_F(JclItemTest, CheckTextOfAsciiAloneIsTheSameInEveryCodePage) {
  // The third text gets an explicit length of 8 so that the NUL stays inside it; built from the
  // literal alone it would end at "ab". It has to come back as "ab", although five characters
  // would fit.
  const struct {
    WString text;
    bool passes;
    WString checked;
  } cases[] = {{WSTR("abcdefg"), true, WSTR("abcde")},
               {WSTR("abc"), true, WSTR("abc")},
               {WString(WSTR("ab\0cdefg"), 8), true, WSTR("ab")},
               {WString(), false, WString()}};
  for (const UINT codePage : {932u, 1252u, 65001u}) {
    qvplat::test::SetAnsiCodePage(codePage);
    Qvpf::CJclItem item(&manager_, info_.get());
    ASSERT_TRUE(item.SetMaxLength(Qvpf::kLimitJobName, 5));
    for (const auto& c : cases) {
      WString text = c.text;
      int reason = -1;
      EXPECT_EQ(item.CheckText(Qvpf::kLimitJobName, text, reason), c.passes) << codePage;
      if (c.passes) {
        EXPECT_EQ(text, c.checked) << codePage;
      } else {
        EXPECT_EQ(reason, Qvpf::kLimitReasonEmpty) << codePage;
      }
    }
  }
}

// A chosen option wins over the default. Without one, the first entry of the DefaultOption list is
// used, and with neither the call fails.
TEST_F(JclItemTest, OptionOrDefault) {
  Qvpf::CJclItem item(&manager_, info_.get());
  std::string option;
  EXPECT_FALSE(item.GetOptionOrDefault("Screen", option));
  manager_.featureLists[{"Screen", "DefaultOption"}] = {"Fine", "Coarse"};
  EXPECT_TRUE(item.GetOptionOrDefault("Screen", option));
  EXPECT_EQ(option, "Fine");
  manager_.options["Screen"] = "Coarse";
  EXPECT_TRUE(item.GetOptionOrDefault("Screen", option));
  EXPECT_EQ(option, "Coarse");
}

}  // namespace
}  // namespace jobheadertest
