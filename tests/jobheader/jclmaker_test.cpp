// The header maker: the emission order by PDL kind, the framing and the
// trailer, dialect 0 and the PDL kind read from the settings.
#include <string>
#include <vector>

#include "jobheader/jclmaker.h"
#include "tests/jobheader/jobheader_fixture.h"

namespace jobheadertest {
namespace {

class JclMakerTest : public JobHeaderTest {
 protected:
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
    JobType("SecurePrint");
    info_->SetStringA(Qvpf::kSecureUserId, "ann");
    info_->SetStringA(Qvpf::kDocumentName, "Report");
    info_->SetStringA(Qvpf::kMailAddress, "ann@example.org");
    info_->SetStringA(Qvpf::kHelperHostAddress, "@HADR=10.1.2.3");
  }

  std::string Header(Qvpf::JclDialect dialect = Qvpf::kJclDialectPjlAttributes) {
    Qvpf::CJclMaker maker(&manager_, info_.get(), dialect);
    std::string header;
    EXPECT_TRUE(maker.MakeHeader(header));
    return header;
  }
};

TEST_F(JclMakerTest, PostScriptHeaderInTheEmissionOrderAndItsTrailer) {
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
  std::string trailer = "kept";
  EXPECT_TRUE(maker.MakeTrailer(trailer));
  EXPECT_EQ(trailer, "kept\x1b%-12345X@PJL EOJ\r\n");
}

TEST_F(JclMakerTest, OtherLanguagesPutTheCommentsFirstExceptQdn) {
  manager_.options["PDLKind"] = "PCL";
  const std::string pcl = Header();
  EXPECT_EQ(pcl.rfind(
                "\x1b%-12345X@PJL SET STRINGCODESET=UTF8\n@PJL COMMENT DATE=01/02/2026\n@PJL COMMENT TIME=00:00:00\n"
                "@PJL COMMENT DNAME=Report\n@PJL SET JOBATTR=\"@LUNA=ann\"\n@PJL SET HOLD=STORE\n"
                "@PJL SET USERNAME=\"ann\"\n",
                0),
            0u)
      << pcl;
  EXPECT_NE(pcl.find("\"@MDOC=1\"\n@PJL ENTER LANGUAGE=PCLXL\n"), std::string::npos) << pcl;
  EXPECT_EQ(pcl.find('\r'), std::string::npos);

  manager_.options["PDLKind"] = "QDN";
  const std::string qdn = Header();
  EXPECT_EQ(qdn.find("COMMENT"), std::string::npos) << qdn;
  EXPECT_NE(qdn.find("@PJL ENTER LANGUAGE=QDN\n"), std::string::npos);

  // Another name keeps PostScript.
  manager_.options["PDLKind"] = "XPS";
  EXPECT_EQ(Qvpf::CJclMaker(&manager_, info_.get()).Pdl(), Qvpf::kPdlPostScript);
}

TEST_F(JclMakerTest, PageInformationReachesItsItemsAndPrintAsGrayIsForQdnOnly) {
  manager_.options.insert({{"PDLKind", "PCL"}, {"FoldingType", "BiFoldMutiple"}, {"pfsst_ManualDuplex", "True"},
                           {"ManualDuplex", "True"}, {"PrintAsGray", "Off"}});
  Qvpf::CJclMaker maker(&manager_, info_.get());
  std::string header;
  maker.MakeHeader(header);
  EXPECT_EQ(header.find("BKTP"), std::string::npos);
  EXPECT_EQ(header.find("VURSIDE2START"), std::string::npos);
  EXPECT_EQ(header.find("PBLK"), std::string::npos);
  const Qvpf::JclPageInfo page{6, 9};
  maker.SetPageInfo(&page);
  header.clear();
  maker.MakeHeader(header);
  EXPECT_NE(header.find("@PJL SET VURSIDE2START=9\n"), std::string::npos) << header;
  EXPECT_NE(header.find("\"@BKTP=6\"\n"), std::string::npos) << header;
  manager_.options["PDLKind"] = "QDN";
  EXPECT_NE(Header().find("\"@PBLK=OFF\"\n"), std::string::npos);
}

TEST_F(JclMakerTest, DialectZeroWritesNothingAndSucceeds) {
  EXPECT_EQ(Header(Qvpf::kJclDialectNone), "");
  Qvpf::CJclMaker maker(&manager_, info_.get(), Qvpf::kJclDialectNone);
  std::string trailer;
  EXPECT_TRUE(maker.MakeTrailer(trailer));
  EXPECT_EQ(trailer, "");
  Qvpf::CJclMakerBase base;
  EXPECT_TRUE(base.MakeHeader(trailer));
  EXPECT_EQ(trailer, "");
}

}  // namespace
}  // namespace jobheadertest
