// The header maker: the emission order by PDL kind, the framing and the
// trailer, dialect 0 and the PDL kind read from the settings.
#include <set>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "jobheader/jclitems.h"
#include "jobheader/jclmaker.h"
#include "platform/wstring.h"
#include "platform/testhooks.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

// Runs the whole header maker over one prepared secure print job and checks the joined text: which
// items appear, in what order, and how the escape sequence and the language switch frame them.
// Header makes a new maker for each call, so a changed PDLKind or dialect takes effect with the
// next header. ConstrainedManager puts a constraint cache in front of the same settings and counts
// its refreshes, which shows when the maker brings the cache up to date.
class JclMakerTest : public JobHeaderTest {
 protected:
  // Fills in enough for most items to write something, so a missing or misplaced line shows up in
  // the comparison. Only the date of the clock is set, which is why the expected time is 00:00:00.
  void SetUp() override {
    JobHeaderTest::SetUp();
    SYSTEMTIME at = {};
    at.wYear = 2026;
    at.wMonth = 1;
    at.wDay = 2;
    qvplat::test::UseTestClock(at);
    manager_.Cap("CapSupport_UTF8");
    manager_.Cap("CapSupport_BANNERPRINT");
    manager_.MaxLength("JOBNAME", 64);
    manager_.MaxLength("ACNA", 64);
    manager_.MaxLength("CNAM", 32);
    manager_.options = {{"JobID", "J1"}, {"BannerSheet", "Printer"}, {"ROMVersion", "Castelmo2c"},
                        {"NumberInSequence", "1"}};
    // A secure print brings HOLD=STORE and USERNAME into the header and turns the banner to OFF,
    // although BannerSheet asks for the printer.
    JobType("SecurePrint");
    info_->SetStringA(Qvpf::kSecureUserId, "ann");
    info_->SetStringA(Qvpf::kDocumentName, "Report");
    info_->SetStringA(Qvpf::kMailAddress, "ann@example.org");
    info_->SetStringA(Qvpf::kHelperHostAddress, "@HADR=10.1.2.3");
  }

  std::string Header(Qvpf::JclDialect dialect = Qvpf::kJclDialectPjlAttributes) {
    Qvpf::CJclMaker maker(&manager_, info_.get(), dialect);
    std::string header;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_TRUE(maker.MakeHeader(header));
    return header;
  }
};

TEST_F(JclMakerTest, PostScriptHeaderInTheEmissionOrderAndItsTrailer) {
  // The whole text is compared, so a new item or a changed order breaks this test even if each
  // line is right. The code set comes first, on the same line as the escape sequence, ahead of the
  // names it applies to, and the language switch is last because PJL ends there.
  EXPECT_EQ(Header(),
            "\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n"
            "@PJL SET JOBATTR=\"@JCID=J1\"\r\n"
            "@PJL SET JOBATTR=\"@HADR=10.1.2.3\"\r\n"
            "@PJL SET JOBATTR=\"@CNAM=DESK7\"\r\n"
            "@PJL SET JOBATTR=\"@NLPP=1\"\r\n"
            "@PJL SET JOBATTR=\"@ACNA=Report\"\r\n"
            "@PJL SET HOLD=STORE\r\n"
            "@PJL SET USERNAME=\"ann\"\r\n"
            "@PJL SET JOBNAME=\"Report\"\r\n"
            "@PJL SET JOBATTR=\"@BANR=OFF\"\r\n"
            "@PJL SET JOBATTR=\"@JCRQ=ann@example.org\"\r\n"
            "@PJL SET JOBATTR=\"@LUNA=ann\"\r\n"
            "@PJL SET JOBATTR=\"@MDOC=1\"\r\n"
            "@PJL COMMENT DNAME=Report\r\n"
            "@PJL COMMENT DATE=01/02/2026\r\n"
            "@PJL COMMENT TIME=00:00:00\r\n"
            "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
  Qvpf::CJclMaker maker(&manager_, info_.get());
  // Not empty at the start, to show that the trailer is appended and leaves the text already in
  // the buffer alone.
  std::string trailer = "kept";
  EXPECT_TRUE(maker.MakeTrailer(trailer));
  EXPECT_EQ(trailer, "kept\x1b%-12345X@PJL EOJ\r\n");
}

TEST_F(JclMakerTest, OtherLanguagesPutTheCommentsFirstExceptQdn) {
  manager_.options["PDLKind"] = "PCL";
  const std::string pcl = Header();
  // A reverse search from position 0 can match only at the very start, so a result of 0 means the
  // header begins with exactly this text. PostScript has the same comments near its end.
  EXPECT_EQ(pcl.rfind(
                "\x1b%-12345X@PJL SET STRINGCODESET=UTF8\n@PJL COMMENT DATE=01/02/2026\n@PJL COMMENT TIME=00:00:00\n"
                "@PJL COMMENT DNAME=Report\n@PJL SET JOBATTR=\"@LUNA=ann\"\n@PJL SET HOLD=STORE\n"
                "@PJL SET USERNAME=\"ann\"\n",
                0),
            0u)
      << pcl;
  // Searching across the line end ties the two lines together: MDOC must be the last item,
  // directly before the switch.
  EXPECT_NE(pcl.find("\"@MDOC=1\"\n@PJL ENTER LANGUAGE=PCLXL\n"), std::string::npos) << pcl;
  // One CR anywhere would mean that an item ignored the line end of its PDL kind.
  EXPECT_EQ(pcl.find('\r'), std::string::npos);

  manager_.options["PDLKind"] = "QDN";
  const std::string qdn = Header();
  // QDN drops both comment items altogether, where the other kinds only move them.
  EXPECT_EQ(qdn.find("COMMENT"), std::string::npos) << qdn;
  EXPECT_NE(qdn.find("@PJL ENTER LANGUAGE=QDN\n"), std::string::npos);

  // Another name keeps PostScript.
  manager_.options["PDLKind"] = "XPS";
  EXPECT_EQ(Qvpf::CJclMaker(&manager_, info_.get()).Pdl(), Qvpf::kPdlPostScript);
}

TEST_F(JclMakerTest, PageInformationReachesItsItemsAndPrintAsGrayIsForQdnOnly) {
  // These options ask for the fold and the manual duplex items, but their values come from the
  // page information, so the first header must leave both out. insert adds only new keys and keeps
  // what SetUp has set.
  manager_.options.insert({{"PDLKind", "PCL"}, {"FoldingType", "BiFoldMutiple"}, {"pfsst_ManualDuplex", "True"},
                           {"ManualDuplex", "True"}, {"PrintAsGray", "Off"}});
  Qvpf::CJclMaker maker(&manager_, info_.get());
  std::string header;
  maker.MakeHeader(header);
  EXPECT_EQ(header.find("BKTP"), std::string::npos);
  EXPECT_EQ(header.find("VURSIDE2START"), std::string::npos);
  EXPECT_EQ(header.find("PBLK"), std::string::npos);
  // The two numbers differ so that a mix-up would show: 6 has to arrive in BKTP and 9 in
  // VURSIDE2START.
  const Qvpf::JclPageInfo page{6, 9};
  maker.SetPageInfo(&page);
  // Emptied first, so that the matches below can only come from the second header.
  header.clear();
  maker.MakeHeader(header);
  EXPECT_NE(header.find("@PJL SET VURSIDE2START=9\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\"@BKTP=6\"\n"), std::string::npos) << header;
  // PrintAsGray has been Off all along and PCL wrote no PBLK line; the same setting gives one
  // under QDN.
  manager_.options["PDLKind"] = "QDN";
  EXPECT_NE(Header().find("\"@PBLK=OFF\"\n"), std::string::npos);
}

TEST_F(JclMakerTest, DialectZeroWritesNothingAndSucceeds) {
  // Not even the escape sequence is written. The call still succeeds, so a caller must not take an
  // empty header for a failure.
  EXPECT_EQ(Header(Qvpf::kJclDialectNone), "");
  Qvpf::CJclMaker maker(&manager_, info_.get(), Qvpf::kJclDialectNone);
  std::string trailer;
  EXPECT_TRUE(maker.MakeTrailer(trailer));
  EXPECT_EQ(trailer, "");
  // The base class on its own behaves the same way: success, and nothing added.
  Qvpf::CJclMakerBase base;
  EXPECT_TRUE(base.MakeHeader(trailer));
  EXPECT_EQ(trailer, "");
}

// A manager of the rendering side whose settings come from the fixture's
// tables and whose constraint cache answers as of its last refresh.
class ConstrainedManager : public Qvpf::CDeviceModelMgr {
 public:
  // Holds a reference and copies nothing, so the settings must outlive this manager, and later
  // changes to their options are seen at once.
  explicit ConstrainedManager(HeaderManager& settings) : settings_(settings) {}
  std::set<std::string> dimmedByTheRules;  // what a refresh would find now
  int refreshes = 0;

  // Takes over the current rules as a whole. Until this runs, a change to dimmedByTheRules has no
  // effect on IsFeatureEnabled, and that gap is what the test relies on.
  bool RefreshConstraints() override {
    ++refreshes;
    dimmed_ = dimmedByTheRules;
    return true;
  }
  // A feature the cache does not name counts as enabled, so before the first refresh everything is
  // enabled.
  bool IsFeatureEnabled(const std::string& feature) override { return dimmed_.count(feature) == 0; }

  // This getter and those after it hand the question to the fixture's manager, so both managers
  // give the same settings and differ in their constraints only.
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    return settings_.GetOptionString(feature, option);
  }
  HRESULT GetOptionWide(const std::string& feature, WString& option) override {
    return settings_.GetOptionWide(feature, option);
  }
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    return settings_.GetOptionInt(feature, value);
  }
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override {
    return settings_.GetGlobalAttributeString(keyword, value);
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    return settings_.GetFeatureAttributeList(feature, keyword, values);
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    return settings_.GetOptionAttributeList(feature, option, keyword, values);
  }

 private:
  HeaderManager& settings_;
  std::set<std::string> dimmed_;
};

// The constraint cache is brought up to date once in every header that
// asks about it, so a rule that changes between two headers reaches the
// second; a header that never asks does not refresh it.
TEST_F(JclMakerTest, EachHeaderSeesTheConstraintsAsTheyAreNow) {
  manager_.options.insert({{"PDLKind", "PCL"}, {"BitmapSmoothing", "On"}, {"ImageEnhancement", "On"}});
  ConstrainedManager manager(manager_);
  // A new maker for each header but the same manager throughout, so the refresh count adds up over
  // the headers.
  auto header = [&] {
    Qvpf::CJclMaker maker(&manager, info_.get());
    std::string text;
    EXPECT_TRUE(maker.MakeHeader(text));
    return text;
  };
  std::string text = header();
  EXPECT_NE(text.find("\"@IREC=ON\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@PJL SET RET=ON\n"), std::string::npos) << text;
  EXPECT_EQ(manager.refreshes, 1);  // once, though two items asked

  // The cache still holds the earlier, empty set at this point. Both options stay On, so the OFF
  // values prove that the maker refreshed before it asked.
  manager.dimmedByTheRules = {"BitmapSmoothing", "ImageEnhancement"};
  text = header();
  EXPECT_NE(text.find("\"@IREC=OFF\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@PJL SET RET=OFF\n"), std::string::npos) << text;
  EXPECT_EQ(manager.refreshes, 2);

  manager.dimmedByTheRules.clear();
  // The way back matters as well: a cache that was only ever added to would keep IREC at OFF.
  text = header();
  EXPECT_NE(text.find("\"@IREC=ON\"\n"), std::string::npos) << text;
  EXPECT_EQ(manager.refreshes, 3);

  // No PostScript item asks.
  manager_.options["PDLKind"] = "PS";
  EXPECT_NE(header().find("ENTER LANGUAGE=POSTSCRIPT"), std::string::npos);
  EXPECT_EQ(manager.refreshes, 3);
  // An item made outside a header leaves the cache to the manager.
  manager_.options["PDLKind"] = "PCL";
  // IREC does ask about the constraint, but with no maker around it nothing refreshes. The answer
  // comes from the third refresh, which found nothing dimmed, hence ON.
  EXPECT_EQ(Qvpf::CJclItem_IREC(&manager, info_.get()).EmitWithLineEnd(Qvpf::kJclDialectPjlAttributes, Qvpf::kPdlPcl),
            "@PJL SET JOBATTR=\"@IREC=ON\"\n");
  EXPECT_EQ(manager.refreshes, 3);
}

}  // namespace
}  // namespace jobheadertest
