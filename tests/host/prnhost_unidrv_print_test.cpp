// prnhost print and escape on the PCL sample model, which runs on the Unidrv
// core: the document events of the Unidrv kind, the escapes that reach the
// renderer stand-in and its log, the page records of the spool job and the
// pages drawn as PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/host_tool_fixture.h"
#include "tests/host/png_picture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadUnidrvFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class PrnhostUnidrvPrintTest : public prntest::HostToolTest {
 protected:
  void SetUp() override {
    prntest::HostToolTest::SetUp();
    if (IsSkipped()) return;
    InstallSample("qvp4510");
    log_ = Root() + "/standin.log";
    script_ = Root() + "/standin.ini";
  }
  // The tool with the stand-in's log (and script, when written).
  std::string Tool(const std::string& arguments, int* status) {
    std::string environment = "QV_STANDIN_LOG='" + log_ + "' ";
    if (fs::exists(script_)) environment += "QV_STANDIN_SCRIPT='" + script_ + "' ";
    return Run(arguments, status, environment);
  }
  std::string ToolOk(const std::string& arguments) {
    int status = -1;
    const std::string out = Tool(arguments, &status);
    EXPECT_EQ(status, 0) << arguments << "\n" << out;
    return out;
  }
  std::string Run(const std::string& arguments, int* status, const std::string& environment) {
    return prntest::RunShell(environment + Command(arguments) + " 2>&1", status);
  }
  void Script(const std::string& text) { std::ofstream(script_, std::ios::binary) << "[other]\nphase0=1 1 1\n[unidrv]\n" << text; }
  std::string Log() const { return ReadUnidrvFile(log_); }

  const std::string pcl_ = "--printer 'QV Mono Laser P4510 PCL'";
  std::string log_, script_;
};

TEST_F(PrnhostUnidrvPrintTest, AJobRaisesTheUnidrvEventsAndSpoolsOneRecordAPage) {
  const std::string out = Root() + "/job.prn";
  const std::string printed = ToolOk("print " + pcl_ + " --trace events,escapes,gdi --out '" + out + "'");
  // The plug-in got IPrintCoreHelperUni: its filter is the Unidrv one.
  EXPECT_NE(printed.find("events: QUERYFILTER -> 1 events 1,2,3,4,5,6,7,8,10,13,14\n"), std::string::npos) << printed;
  for (const char* event : {"STARTDOC", "STARTDOCPOST", "STARTPAGE", "ENDPAGE", "ENDDOC", "DELETEDC"})
    EXPECT_NE(printed.find(std::string("events: ") + event + " -> "), std::string::npos) << event << "\n" << printed;
  // The render data reached the stand-in by its escape.
  EXPECT_NE(printed.find("escapes: 0x4B5A526A in "), std::string::npos) << printed;
  // The application's own drawing is not the plug-in's: no GDI lines.
  EXPECT_EQ(printed.find("gdi: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("job 1 \"prnhost test page\": 2 pages, "), std::string::npos) << printed;

  const std::string job = ReadUnidrvFile(out);
  EXPECT_EQ(job.rfind("%QV-UNIDRV-PAGE 1 5100x6600 600dpi 2 items\n", 0), 0u) << job;
  EXPECT_NE(job.find("text 300,300 -200 \"Arial\" #000000 \"Page 1 of 2\"\n"), std::string::npos) << job;
  EXPECT_NE(job.find("%QV-UNIDRV-PAGE 2 "), std::string::npos) << job;
  EXPECT_EQ(job.substr(job.size() - 23), "%QV-UNIDRV-END 2 pages\n");

  const std::string log = Log();
  EXPECT_NE(log.find("unirender: escape 0x4B5A526A FEFFFFFF0C00000000000100"), std::string::npos) << log;
  EXPECT_NE(log.find("unirender: record 0x1002 "), std::string::npos) << log;
}

TEST_F(PrnhostUnidrvPrintTest, TheStandInAnswersFromItsScriptAndLogsEachEscape) {
  // No script: header/footer text at the end of a page, A4 frames at 600 dpi.
  std::string out = ToolOk("escape " + pcl_ + " 0x5001:00000000:44 0x5001:01000000:44");
  EXPECT_NE(out.find("0x00005001 = 1 000000000000000001000000" "00000000000000000000" "9b450040db45"), std::string::npos)
      << out;
  EXPECT_NE(out.find("0x00005001 = 1 000000000000000000000000"), std::string::npos) << out;

  Script("phase0=1 1 0\nphase1 = 0,0,1\nframeB=10 20 30 40\npage=7\njob=42\nblocks=AABBCC\nfail=0x5004\n"
         "positions=0x101 0x201 0x301 0x103 0x203 -1\n");
  const std::string block(1536, '0');
  out = ToolOk("escape " + pcl_ +
               " 0x5001:00000000:44 0x5001:01000000:44 0x500D::4 0x5043::4 0x5028::12 0x502E:0000:4 0x502E:0100:3"
               " 0x5034:0000:4 0x5004:0000000000000000 0x5006::768 0x5007:" + block + " 0x5006::768 0x5044:01000000");
  EXPECT_NE(out.find("0x00005001 = 1 010000000100000000000000"), std::string::npos) << out;
  EXPECT_NE(out.find("0x00005001 = 1 000000000000000001000000"), std::string::npos) << out;
  EXPECT_NE(out.find("00002041" "0000a041" "0000f041" "00002042\n"), std::string::npos) << "frame B\n" << out;
  EXPECT_NE(out.find("0x0000500D = 1 07000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0x00005043 = 1 2a000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0x00005028 = 1 aabbcc000000000000000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0x0000502E = 1 03000000\n0x0000502E = 1 aabbcc\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0x00005034 = 1 03000000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("0x00005004 = 0\n"), std::string::npos) << "fail= answers 0\n" << out;
  // No block yet: 0x5006 fails; after 0x5007 it answers the block with the
  // places and the page number filled in.
  EXPECT_NE(out.find("0x00005006 = 0 "), std::string::npos) << out;
  const std::string places = "00000000" "0101" "0102" "0103" "0301" "0302" "ffff";
  EXPECT_NE(out.find("0x00005006 = 1 " + places), std::string::npos) << out;
  const size_t answer = out.find("0x00005006 = 1 ");
  ASSERT_NE(answer, std::string::npos);
  EXPECT_EQ(out.substr(answer + 15 + 2 * 730, 4), "0700") << "the page number at byte 730";
  EXPECT_NE(out.find("0x00005044 = 1\n"), std::string::npos) << out;

  const std::string log = Log();
  EXPECT_NE(log.find("unirender: escape 0x5001 00000000\n"), std::string::npos) << log;
  EXPECT_NE(log.find("unirender: escape 0x5006\n"), std::string::npos) << log;
  EXPECT_NE(log.find("unirender: escape 0x5004 0000000000000000\n"), std::string::npos) << log;
  // At most 32 input bytes are logged.
  EXPECT_NE(log.find("unirender: escape 0x5007 " + std::string(64, '0') + "\n"), std::string::npos) << log;
}

TEST_F(PrnhostUnidrvPrintTest, RenderDataRecordsAreLoggedAndTheFeaturesPlaceTheItems) {
  // Records 0x2001 (HFUserNamePosition=LeftTop, HFDocNameToPrint=Off, padded
  // to four bytes), 0x2004 (768 bytes, first int32 1, places 0 and -1) and
  // 0x2008 (12 bytes).
  auto le = [](uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    return std::string(text);
  };
  auto hexText = [](const std::string& bytes) {
    std::string text;
    char pair[3];
    for (unsigned char c : bytes) {
      std::snprintf(pair, sizeof(pair), "%02x", c);
      text += pair;
    }
    return text;
  };
  const std::string features = std::string("HFUserNamePosition\0LeftTop\0HFDocNameToPrint\0Off\0\0", 49);
  // The user name "al" has its text; the page number has none of its own.
  std::string block = le(1) + "0000" "ffff" "0000" "ffff" "ffff" "ffff" "61006c00";
  block += std::string(2 * 768 - block.size(), '0');
  std::string records = le(0x2001) + le(49) + hexText(features) + "000000" + le(0x2004) + le(768) + block + le(0x2008) + le(12) +
                        "0102030405060708090a0b0c";
  const uint32_t recordBytes = (8 + 52) + (8 + 768) + (8 + 12);
  const std::string blob = le(0xFFFFFFFE) + le(12) + le(0x10000) + le(3) + le(recordBytes) + records + le(0xFFFFFFFF) + le(0);
  const std::string out = ToolOk("escape " + pcl_ + " 0x4B5A526A:" + blob + " 0x5006::768");
  EXPECT_NE(out.find("0x4B5A526A = 1\n"), std::string::npos) << out;
  // The user name's place comes from its feature, the document name is
  // turned off, the items left out stay -1.
  EXPECT_NE(out.find("0x00005006 = 1 01000000" "0101" "ffff" "ffff" "ffff"), std::string::npos) << out;
  const std::string log = Log();
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  EXPECT_NE(log.find("unirender: record 0x2001 49 bytes " + upper(hexText(features.substr(0, 32))) + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("unirender: record 0x2004 768 bytes " + upper(block.substr(0, 64)) + "\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("unirender: record 0x2008 12 bytes 0102030405060708090A0B0C\n"), std::string::npos) << log;
}

TEST_F(PrnhostUnidrvPrintTest, PagesAreDrawnAsPngAtTheAskedResolution) {
  const std::string doc = Root() + "/doc.txt";
  std::ofstream(doc) << "page\ntext 36 36 24 HELLO\nrect 300 600 100 50 0\npage\ntext 36 36 24 TWO\n";
  const std::string pages = Root() + "/pages";
  std::string printed = ToolOk("print " + pcl_ + " --png '" + pages + "' '" + doc + "'");
  EXPECT_NE(printed.find(": 2 pages"), std::string::npos) << printed;
  ASSERT_TRUE(fs::exists(pages + "/page-1.png")) << printed;
  ASSERT_TRUE(fs::exists(pages + "/page-2.png"));
  const prntest::PngPicture page = prntest::PngPicture::Read(pages + "/page-1.png");
  // Letter at 75 dpi; the printable area starts 1/6 inch in.
  ASSERT_EQ(page.width, 638);
  ASSERT_EQ(page.height, 825);
  // The text at (36, 36) points from the printable area's corner: about
  // 50 pixels in; the rectangle at (300, 600) points, 100 by 50.
  EXPECT_GT(page.Darker(45, 45, 140, 85), 50);
  EXPECT_GT(page.Darker(330, 640, 410, 675), 0.9 * 80 * 35);
  EXPECT_EQ(page.Darker(200, 200, 300, 500), 0);

  printed = ToolOk("print " + pcl_ + " --png '" + pages + "' --png-dpi 150 '" + doc + "'");
  const prntest::PngPicture fine = prntest::PngPicture::Read(pages + "/page-2.png");
  EXPECT_EQ(fine.width, 1275);
  EXPECT_EQ(fine.height, 1650);

  int status = -1;
  printed = Tool("print " + pcl_ + " --png '" + pages + "' --png-dpi 0", &status);
  EXPECT_EQ(status, 2) << printed;
}

// A plug-in of the tests' own draws inside the page and document events:
// its calls are traced, land on the pages (an extra one too) and in the
// pictures, and the escapes around them reach the stand-in.
TEST_F(PrnhostUnidrvPrintTest, WhatThePluginDrawsInItsEventsIsTracedAndPrinted) {
  const fs::path build = prntest::TestProgramFolder().parent_path();
  const fs::path model = fs::path(Root()) / "drawmodel";
  fs::copy(build / "samples" / "qvp4510", model, fs::copy_options::recursive);
  std::string manifest = ReadUnidrvFile((model / "model.ini").string());
  auto replace = [&manifest](const std::string& from, const std::string& to) {
    const size_t at = manifest.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    manifest.replace(at, from.size(), to);
  };
  replace("DriverName=QV Mono Laser P4510 PCL", "DriverName=QV Unidrv Drawing");
  replace("PrinterName=QV Mono Laser P4510 PCL", "PrinterName=QV Unidrv Drawing");
  replace("ConfigFile=prnui.dll", "ConfigFile=UNIDRAW.DLL");
  replace("prnui.dll=prnui.so libprnui.so", "UNIDRAW.DLL=unidrawer.so");
  std::ofstream((model / "model.ini").string(), std::ios::binary) << manifest;
  ToolOk("install --model '" + model.string() + "' --plugins '" + (build / "plugins").string() + ":" +
         QV_HOST_FIXTURE_FOLDER + "'");

  const std::string out = Root() + "/drawn.prn", pages = Root() + "/drawn";
  const std::string printed = ToolOk("print --printer 'QV Unidrv Drawing' --trace escapes,gdi --png '" + pages +
                                     "' --out '" + out + "'");
  EXPECT_NE(Log().find("unidrawer: published IPrintCoreHelperUni\n"), std::string::npos) << Log();
  // Per page: 0x5001 with phase 0, then the text.
  const size_t query = printed.find("escapes: 0x00005001 in 4 out 44 -> 1 input 00000000\n");
  const size_t text = printed.find("gdi: TextOutW 1900,3200 \"alice\"\n");
  ASSERT_NE(query, std::string::npos) << printed;
  ASSERT_NE(text, std::string::npos) << printed;
  EXPECT_LT(query, text);
  EXPECT_NE(printed.find("gdi: SaveDC\ngdi: SetTextAlign 0\ngdi: TextOutW 1900,3200 \"alice\"\ngdi: RestoreDC 1\n"),
            std::string::npos)
      << printed;
  // The extra page at the end of the document, between 0x5044 1 and 0 (its
  // own ENDPAGE draws on it as on every page).
  const size_t extra = printed.find("gdi: StartPage\nescapes: 0x00005044 in 4 out 0 -> 1 input 01000000\n"
                                    "gdi: StretchDIBits 0,0,480,320 SRCAND\ngdi: EndPage\n");
  ASSERT_NE(extra, std::string::npos) << printed;
  EXPECT_GT(printed.find("escapes: 0x00005044 in 4 out 0 -> 1 input 00000000\n"), extra) << printed;
  const std::string log = Log();
  EXPECT_LT(log.find("unirender: escape 0x5044 01000000\n"), log.find("unirender: escape 0x5044 00000000\n")) << log;

  const std::string job = ReadUnidrvFile(out);
  EXPECT_NE(job.find("text 1900,3200 -200 \"Arial\" #000000 \"alice\"\n%QV-UNIDRV-PAGE 2 "), std::string::npos) << job;
  EXPECT_NE(job.find("%QV-UNIDRV-PAGE 3 5100x6600 600dpi 2 items\nimage 0,0 480,320 1x1 SRCAND\n"
                     "text 1900,3200 -200 \"Arial\" #000000 \"alice\"\n%QV-UNIDRV-END 3 pages\n"),
            std::string::npos)
      << job;

  // At 75 dpi the text starts at ((1900 + 100) / 8, (3200 + 100) / 8); the
  // block covers (12, 12) to (72, 52) of the extra page.
  const prntest::PngPicture first = prntest::PngPicture::Read(pages + "/page-1.png");
  EXPECT_GT(first.Darker(245, 405, 330, 440), 100);
  const prntest::PngPicture third = prntest::PngPicture::Read(pages + "/page-3.png");
  EXPECT_EQ(third.Darker(14, 14, 70, 50), 56 * 36);
  EXPECT_EQ(third.Darker(80, 60, 600, 380), 0);
}

}  // namespace
