// The PostScript part of a spooled job, as the printer's interpreter reads
// it: after the special-pages ticket and the PJL header, up to the trailer.
#include <gtest/gtest.h>

#include <string>

#include "host/core/ps_job_part.h"

namespace {

using prnhost::core::PostScriptPartOf;

// Runs PostScriptPartOf over small in-memory jobs, one table for jobs that yield a part and one
// for jobs that must be refused. Both tables build their jobs from the same two strings, so a
// result can be compared byte for byte.
const std::string kExit = "\x1B%-12345X";
const std::string kPs = "%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n%%EOF\n";

TEST(PostScriptPartTest, TicketHeaderAndTrailerAreLeftOut) {
  // Stops short of the language line, so that each case can add its own spelling of it: spaces
  // round the equals sign, lower case, a bare \n.
  const std::string header = kExit + "@PJL SET JOBATTR=\"@JCID=QV0001\"\r\n@PJL COMMENT DNAME=a b\r\n";
  const struct {
    const char* name;
    std::string job, part;
  } cases[] = {
      {"plain PostScript", kPs, kPs},
      {"header and trailer", header + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + kPs + kExit + "@PJL EOJ\r\n" + kExit, kPs},
      {"ticket in front", "<?xml version=\"1.0\"?>\r\n<zpif>\r\n</zpif>\r\n" + header +
                              "@PJL ENTER LANGUAGE = POSTSCRIPT\n" + kPs + kExit,
       kPs},
      {"no trailer", header + "@pjl enter language=postscript\r\n" + kPs, kPs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const auto part = PostScriptPartOf(c.job, &why);
    // Must stop the test here, since the next line dereferences part.
    ASSERT_TRUE(part.has_value()) << why;
    EXPECT_EQ(*part, c.part);
  }
}

// PostScript alone is a valid job, yet the same text is refused after a ticket or PJL lines with
// no language switch. "\x1B" "E" is split because E would otherwise be read as another hex digit.
TEST(PostScriptPartTest, AJobThatNeverEntersPostScriptHasNoPart) {
  const struct {
    const char* name;
    std::string job;
  } cases[] = {
      {"ticket alone", "<?xml version=\"1.0\"?>\r\n<zpif/>\r\n" + kPs},
      {"header without the switch", kExit + "@PJL SET A=1\r\n"},
      {"another language", kExit + "@PJL ENTER LANGUAGE=PCL\r\n\x1B" "E"},
      {"text in the header", kExit + "@PJL SET A=1\r\n" + kPs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(PostScriptPartOf(c.job, &why).has_value());
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
