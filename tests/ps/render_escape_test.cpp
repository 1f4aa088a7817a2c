// The private escapes as the rendering plug-in answers them through its
// DrvEscape hook, the render-data blob it takes, the hand-over job's file
// writer and the job-information file read at StartDoc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "framework/rules/settingsqueries.h"
#include "jobheader/jobinfo.h"
#include "framework/plugin/jobinfofilename.h"
#include "framework/plugin/privateescapes.h"
#include "ps/main/oempdev.h"
#include "tests/ps/render_fixture.h"

namespace pstest {
namespace {

using HookEscape = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

// A blob of the given records, laid out as the document events write it.
std::vector<BYTE> Blob(const std::vector<std::pair<DWORD, std::vector<BYTE>>>& records) {
  std::vector<BYTE> out;
  // Appends the value with its lowest byte first, whatever the byte order of the machine.
  auto word = [&out](DWORD v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  DWORD bytes = 0;
  // A record takes 8 bytes for type and size plus its data rounded up to 4: 14 bytes of data count
  // as 8 + 16 = 24. The end record is not part of this sum.
  for (const auto& r : records) bytes += 8 + ((static_cast<DWORD>(r.second.size()) + 3) & ~3u);
  word(Qvpf::kRenderDataStart);
  word(12);
  word(0x10000);
  word(static_cast<DWORD>(records.size()));
  word(bytes);
  for (const auto& r : records) {
    word(r.first);
    // The size is stored without the padding, so a reader has to round it up itself to find the
    // next record. The padding loop can go by the length of the whole blob because the header is
    // 20 bytes long.
    word(static_cast<DWORD>(r.second.size()));
    out.insert(out.end(), r.second.begin(), r.second.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  word(Qvpf::kRenderDataEnd);
  word(0);
  return out;
}

// The size is passed in because the data contains zero bytes, at which a plain string would stop.
std::vector<BYTE> TextBytes(const char* text, size_t size) { return std::vector<BYTE>(text, text + size); }

std::vector<BYTE> Query(DWORD selector) {
  std::vector<BYTE> q(8, 0);
  std::memcpy(q.data(), &selector, 4);
  return q;
}

std::vector<BYTE> WideName(const std::u16string& name) {
  // One unit more than the name and filled with zeros, which supplies the terminator that the name
  // escape insists on.
  std::vector<BYTE> bytes((name.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), name.data(), name.size() * 2);
  return bytes;
}

class RenderEscapeTest : public RenderPluginTest {
 protected:
  // The setting has to be in place before the device is enabled. A fatal failure inside Start()
  // returns from Start() alone, hence the check before going on.
  void Ready(bool handOver = false) {
    Start();
    if (HasFatalFailure()) return;
    if (handOver) SetPlugin("DocEventCreateJobType", "1");
    EnablePdev();
  }
  // The input is taken by value because the hook wants a pointer to non-const data. An empty
  // vector becomes a null pointer with size 0, which is how the tests ask without input.
  ULONG Escape(DWORD code, std::vector<BYTE> in, ULONG outSize = 0, BYTE* out = nullptr) {
    return AsHook<HookEscape>(Hook(kIndexEscape))(surface_.Get(), code, static_cast<ULONG>(in.size()),
                                                  in.empty() ? nullptr : in.data(), outSize, out);
  }
  DWORD Answer8(DWORD selector, ULONG* result = nullptr) {
    // Zeroed first, so a failed query reads as 0; a caller that must tell this from a real 0
    // passes the result pointer and looks for 8.
    BYTE out[8] = {};
    const ULONG r = Escape(Qvpf::kQueryEscape, Query(selector), 8, out);
    if (result != nullptr) *result = r;
    DWORD v = 0;
    std::memcpy(&v, out, 4);
    return v;
  }
  Qvps::COemPDEVPS* Oem() { return static_cast<Qvps::COemPDEVPS*>(pdev_.devobj.pdevOEM); }
  std::u16string TempFolder() {
    std::u16string folder;
    EXPECT_TRUE(Qvpf::GetUserTempDirectory(folder));
    return folder;
  }
  static std::u16string SampleName(char16_t digit = u'A') {
    // The four characters of the extension are part of the fixed length, so the result has exactly
    // the length a valid name needs.
    return std::u16string(Qvpf::kJobInfoFileNameLength - 4, digit) + u".rbq";
  }
};

TEST_F(RenderEscapeTest, QuerySupportAnswersTheOwnCodesAndLeavesTheRestToTheCore) {
  Ready();
  struct Case {
    DWORD asked;
    ULONG answer;
  };
  for (const Case& c : {Case{Qvpf::kWatermarkPostScriptEscape, 1}, Case{Qvpf::kRenderDataEscape, 1},
                        Case{Qvpf::kSettingsBlockEscape, 1}, Case{Qvpf::kJobInfoFileNameEscape, 1},
                        Case{Qvpf::kQueryEscape, 1}, Case{Qvpf::kStartDocNoticeEscape, 1}, Case{0x1234, 0}}) {
    std::vector<BYTE> in(4);
    std::memcpy(in.data(), &c.asked, 4);
    EXPECT_EQ(Escape(QUERYESCSUPPORT, in), c.answer) << std::hex << c.asked;
  }
  // A support query without a code is answered like an unknown code, with 0, and not as a failed
  // escape.
  EXPECT_EQ(Escape(QUERYESCSUPPORT, {}), 0u);
  EXPECT_EQ(Escape(0x1234, {1, 2, 3, 4}), 0u);
}

TEST_F(RenderEscapeTest, NoticeAndQueriesFollowTheDocument) {
  Ready();
  EXPECT_EQ(Escape(Qvpf::kStartDocNoticeEscape, Query(2)), Qvpf::kEscapeFailed);
  // The notice needs its full 8 bytes; a correct value in the first four is not enough.
  EXPECT_EQ(Escape(Qvpf::kStartDocNoticeEscape, {1, 0, 0, 0}), Qvpf::kEscapeFailed);
  ULONG r = 0;
  EXPECT_EQ(Answer8(2, &r), 0u);
  EXPECT_EQ(r, 8u);
  // The notice changes the answer to selector 2 from 0 to 2. StartDoc() further down uses it up:
  // selector 2 is 0 again and selector 6 turns to 1.
  EXPECT_EQ(Escape(Qvpf::kStartDocNoticeEscape, Query(1)), 1u);
  EXPECT_EQ(Answer8(2), 2u);
  EXPECT_EQ(Answer8(6), 0u);
  BYTE small[4] = {};
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(2), 4, small), Qvpf::kEscapeFailed);
  std::vector<BYTE> twelve = Query(2);
  // The query must be exactly 8 bytes, so a longer one fails although its selector is valid.
  twelve.resize(12);
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, twelve), Qvpf::kEscapeFailed);
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(9), 8, small), Qvpf::kEscapeFailed);
  ASSERT_TRUE(StartDoc());
  EXPECT_EQ(Answer8(2), 0u);
  EXPECT_EQ(Answer8(6), 1u);
}

TEST_F(RenderEscapeTest, DevmodeQueryAnswersItsSizeAndCopiesOnlyIntoRoom) {
  Ready();
  const ULONG size = Escape(Qvpf::kQueryEscape, Query(4));
  ASSERT_GE(size, sizeof(DEVMODEW) + core_->CorePrivateSize() + 8);
  // One byte short and filled with a pattern: the answer is still the full size, but the first
  // byte stays 0xEE, so no part of the data is copied.
  std::vector<BYTE> out(size - 1, 0xEE);
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(4), size - 1, out.data()), size);
  EXPECT_EQ(out[0], 0xEE);
  out.assign(size, 0);
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(4), size, out.data()), size);
  EXPECT_EQ(std::memcmp(out.data(), devmode_.data(), sizeof(DEVMODEW) - 2 * sizeof(WORD)), 0);
  DWORD signature = 0;
  // The plug-in's private data follows the public structure and the core's private part, and its
  // signature sits 4 bytes in. The test takes the core's size from the core because it is not
  // fixed here.
  std::memcpy(&signature, out.data() + sizeof(DEVMODEW) + core_->CorePrivateSize() + 4, 4);
  EXPECT_EQ(signature, 0x51565046u);
  // Without a document there is no feature record to ask for.
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(5)), Qvpf::kEscapeFailed);
}

TEST_F(RenderEscapeTest, RenderDataParseAcceptsWellFormedBlobsOnly) {
  Ready();
  // Without a document nothing is parsed.
  EXPECT_EQ(Escape(Qvpf::kRenderDataEscape, {1, 2, 3}), 1u);
  ASSERT_TRUE(StartDoc());
  const std::vector<BYTE> pairs = TextBytes("Collate\0True\0\0", 14);
  std::vector<BYTE> headerEight = Blob({});
  // Offset 4 is the low byte of the header size, which Blob() writes as 12.
  headerEight[4] = 8;
  std::vector<BYTE> pastEnd = Blob({{Qvpf::kRecordDevmodeFeatures, pairs}});
  // The header takes 20 bytes and the record's type 4 more, so offset 24 is the low byte of its
  // size. The blob has 52 bytes in all, and 14 becomes 64.
  pastEnd[24] = 0x40;  // the record's size runs past the blob
  std::vector<BYTE> noEnd = Blob({{Qvpf::kRecordDevmodeFeatures, pairs}});
  // Cuts off the end record, which is 8 bytes: its type and a size of 0.
  noEnd.resize(noEnd.size() - 8);
  std::vector<BYTE> badVersion = Blob({});
  // The version 0x10000 is stored as 00 00 01 00 from offset 8, so clearing byte 10 makes it 0.
  badVersion[10] = 0;
  std::vector<BYTE> badJobInfo = Blob({{Qvpf::kRecordJobInfo, std::vector<BYTE>(16, 0)}});
  struct Case {
    const char* name;
    std::vector<BYTE> blob;
    ULONG answer;
  };
  for (const Case& c : {Case{"end record first", Blob({}), 1}, Case{"header size 8", headerEight, Qvpf::kEscapeFailed},
                        Case{"short", std::vector<BYTE>(15, 0xFF), Qvpf::kEscapeFailed},
                        Case{"past the end", pastEnd, Qvpf::kEscapeFailed},
                        Case{"no end record", noEnd, Qvpf::kEscapeFailed},
                        Case{"old version", badVersion, Qvpf::kEscapeFailed},
                        Case{"wrong job-information magic", badJobInfo, Qvpf::kEscapeFailed},
                        Case{"skipped types", Blob({{0x1001, {1, 2, 3, 4, 5}}, {0x2004, {1}}}), 1}})
    EXPECT_EQ(Escape(Qvpf::kRenderDataEscape, c.blob), c.answer) << c.name;

  // The feature record is kept and answered back; a job-information block
  // completes the job information.
  Qvpf::CJobInfo info(nullptr);
  info.SetStringA(Qvpf::kDocumentName, "from the events");
  std::vector<BYTE> serialised(4096);
  // Serialize() returns the number of bytes used, and the buffer shrinks to it; an empty result is
  // caught before it goes into a blob.
  serialised.resize(info.Serialize(serialised.data(), static_cast<DWORD>(serialised.size())));
  ASSERT_FALSE(serialised.empty());
  EXPECT_EQ(Escape(Qvpf::kRenderDataEscape,
                   Blob({{Qvpf::kRecordJobInfo, serialised}, {Qvpf::kRecordDevmodeFeatures, pairs}})),
            1u);
  EXPECT_TRUE(Oem()->GetDocumentInfo()->jobInfoComplete);
  EXPECT_EQ(Oem()->GetDocumentInfo()->JobInfo().GetStringA(Qvpf::kDocumentName), "from the events");
  std::vector<BYTE> record(pairs.size());
  // The answer is 14, the size of the data alone: the two padding bytes of the record do not come
  // back.
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(5), static_cast<ULONG>(record.size()), record.data()), pairs.size());
  EXPECT_EQ(record, pairs);
}

TEST_F(RenderEscapeTest, WatermarkChunksBuildTheSnippetsAndBadChunksFail) {
  Ready();
  // Builds a chunk of the fixed size: the continuation flag at 0, the insertion point at 8 and the
  // text from 12. The zero fill ends the text, so it must be shorter than the rest of the chunk.
  auto chunk = [](DWORD continuation, WORD point, const std::string& text) {
    std::vector<BYTE> c(Qvpf::kWatermarkChunkSize, 0);
    std::memcpy(c.data(), &continuation, 4);
    std::memcpy(c.data() + 8, &point, 2);
    std::memcpy(c.data() + 12, text.data(), text.size());
    return c;
  };
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(0, 102, "first ")), 1u);
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(1, 102, "second")), 1u);
  EXPECT_EQ(Oem()->m_endPageSetupSnippet, "first second");
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(0, 105, "page")), 1u);
  // An unknown point is accepted and dropped. Failing it would be wrong, since the answer 1 is
  // expected here.
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(0, 55, "ignored")), 1u);
  EXPECT_EQ(Oem()->m_showPageSnippet, "page");
  // A chunk with continuation 0 starts over, so the text collected for this point is replaced and
  // not extended.
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(0, 102, "third")), 1u);
  EXPECT_EQ(Oem()->m_endPageSetupSnippet, "third");
  // A continuation belongs to the block its point's first chunk opened.
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(1, 105, "stray")), 1u);
  EXPECT_EQ(Oem()->m_showPageSnippet, "page");
  // The stray chunk for the other point did not close the open block, so a continuation for 102 is
  // still added.
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, chunk(1, 102, " more")), 1u);
  EXPECT_EQ(Oem()->m_endPageSetupSnippet, "third more");
  Oem()->m_endPageSetupSnippet = "third";

  std::vector<BYTE> unterminated = chunk(1, 102, "");
  // Fills the text area to its last byte, so the chunk has the right size but no terminator.
  std::fill(unterminated.begin() + 12, unterminated.end(), 'x');
  std::vector<BYTE> shortChunk = chunk(1, 102, "x");
  shortChunk.pop_back();
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, unterminated), Qvpf::kEscapeFailed);
  EXPECT_EQ(Escape(Qvpf::kWatermarkPostScriptEscape, shortChunk), Qvpf::kEscapeFailed);
  EXPECT_EQ(Oem()->m_endPageSetupSnippet, "third");
  // The settings block needs its tag and the block's header.
  EXPECT_EQ(Escape(Qvpf::kSettingsBlockEscape, {0x53, 0x50, 0x56, 0x51}), Qvpf::kEscapeFailed);
  EXPECT_EQ(Escape(Qvpf::kSettingsBlockEscape, std::vector<BYTE>(20, 0)), 1u);
}

TEST_F(RenderEscapeTest, FileNameOutsideTheHandOverJobCreatesNothing) {
  Ready();
  ASSERT_TRUE(StartDoc());
  const std::u16string path = TempFolder() + SampleName();
  // The escape reports success outside a hand-over job too, so the missing file is the one sign
  // that the name was not used.
  EXPECT_EQ(Escape(Qvpf::kJobInfoFileNameEscape, WideName(SampleName())), 1u);
  EXPECT_FALSE(std::filesystem::exists(qvplat::HostPath(path)));
}

TEST_F(RenderEscapeTest, HandOverJobWritesOnlyAValidNameOwnerOnly) {
  Ready(true);
  ASSERT_TRUE(StartDoc());
  ASSERT_EQ(Oem()->m_handOver, 1u);
  const std::u16string folder = TempFolder();
  // Valid apart from its lower-case letters, which shows that the name check takes case into
  // account.
  std::u16string lower = SampleName(u'a');
  std::vector<BYTE> unterminated = WideName(SampleName());
  unterminated.resize(unterminated.size() - 2);
  for (const std::vector<BYTE>& bad :
       {WideName(u"..\\..\\evil.rbq"), WideName(lower), unterminated, WideName(u"C:\\" + SampleName()),
        WideName(SampleName() + u"x")})
    EXPECT_EQ(Escape(Qvpf::kJobInfoFileNameEscape, bad), Qvpf::kEscapeFailed);
  EXPECT_EQ(Oem()->m_handOverWriter, nullptr);

  // A second name replaces the first writer and deletes its file.
  const std::u16string first = folder + SampleName(u'1');
  EXPECT_EQ(Escape(Qvpf::kJobInfoFileNameEscape, WideName(SampleName(u'1'))), 1u);
  // The file is created as soon as the name arrives, before there is data for it.
  EXPECT_TRUE(std::filesystem::exists(qvplat::HostPath(first)));
  const std::u16string second = folder + SampleName(u'2');
  EXPECT_EQ(Escape(Qvpf::kJobInfoFileNameEscape, WideName(SampleName(u'2'))), 1u);
  EXPECT_FALSE(std::filesystem::exists(qvplat::HostPath(first)));
  const std::vector<BYTE> blob = Blob({{Qvpf::kRecordDevmodeFeatures, TextBytes("Collate\0True\0\0", 14)}});
  // In a hand-over job the blob goes to the named file byte for byte. The writer is gone
  // afterwards, and unlike the replaced first file this one stays, so the test removes it.
  EXPECT_EQ(Escape(Qvpf::kRenderDataEscape, blob), 1u);
  EXPECT_EQ(Oem()->m_handOverWriter, nullptr);
  struct stat st{};
  ASSERT_EQ(stat(qvplat::HostPath(second).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(static_cast<size_t>(st.st_size), blob.size());
  std::filesystem::remove(qvplat::HostPath(second));

  // A link planted under the name is not followed.
  const std::string target = qvplat::HostPath(folder + u"target.txt");
  // The temporary stream closes at the end of the statement, so the four bytes are on disk before
  // the link is made.
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, qvplat::HostPath(folder + SampleName(u'3')));
  EXPECT_EQ(Escape(Qvpf::kJobInfoFileNameEscape, WideName(SampleName(u'3'))), 1u);
  // The escape answers 1 but no writer is kept, and the target still has its 4 bytes.
  EXPECT_EQ(Oem()->m_handOverWriter, nullptr);
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

TEST_F(RenderEscapeTest, StartDocReadsAndDeletesTheJobsFile) {
  Ready();
  DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  // The file's path is built from the printer and the job number, so the job must exist before the
  // file can be placed. That is why the test starts the job itself and calls the hook directly.
  jobId_ = StartDocPrinterW(spoolPrinter_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(jobId_, 0u);
  std::u16string path;
  ASSERT_TRUE(Qvpf::BuildJobInfoFilePath(spoolPrinter_, jobId_, path));
  const std::vector<BYTE> pairs = TextBytes("Collate\0True\0\0", 14);
  const std::vector<BYTE> blob = Blob({{Qvpf::kRecordDevmodeFeatures, pairs}});
  {
    // The inner block closes the stream, so the data is complete on disk when the hook reads it.
    std::ofstream file(qvplat::HostPath(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  }
  ASSERT_TRUE(AsHook<HookStartDoc>(Hook(kIndexStartDoc))(surface_.Get(), const_cast<LPWSTR>(u"doc"), jobId_));
  EXPECT_FALSE(std::filesystem::exists(qvplat::HostPath(path)));
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(5)), pairs.size());
}

TEST_F(RenderEscapeTest, AMalformedFileIsDeletedAllTheSame) {
  Ready();
  DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  jobId_ = StartDocPrinterW(spoolPrinter_, 1, reinterpret_cast<LPBYTE>(&info));
  std::u16string path;
  ASSERT_TRUE(Qvpf::BuildJobInfoFilePath(spoolPrinter_, jobId_, path));
  std::ofstream(qvplat::HostPath(path)) << "not a blob at all";
  // A file that cannot be parsed does not stop the document: the hook still succeeds and the file
  // is removed.
  ASSERT_TRUE(AsHook<HookStartDoc>(Hook(kIndexStartDoc))(surface_.Get(), const_cast<LPWSTR>(u"doc"), jobId_));
  EXPECT_FALSE(std::filesystem::exists(qvplat::HostPath(path)));
  // With a document but no feature record the size is 0, whereas without a document the same query
  // fails.
  EXPECT_EQ(Escape(Qvpf::kQueryEscape, Query(5)), 0u);
}

}  // namespace
}  // namespace pstest

namespace pstest {
namespace {

TEST_F(RenderEscapeTest, FaxCoverSheetGoesRawBetweenTheHeaderAndThePostScript) {
  Ready();
  ASSERT_TRUE(StartDoc());
  // The record has 8 bytes in front of the text, and the text ends at the first zero byte. The
  // words after that byte are there to show that nothing beyond it is sent.
  std::vector<BYTE> cover(8, 0);
  const std::string text = "%%CoverSheet: to the desk";
  cover.insert(cover.end(), text.begin(), text.end());
  cover.push_back(0);
  cover.insert(cover.end(), {'n', 'o', 't', ' ', 's', 'e', 'n', 't'});
  ASSERT_EQ(Escape(Qvpf::kRenderDataEscape, Blob({{Qvpf::kRecordFaxCoverSheet, cover}})), 1u);
  WriteJob({"(one) show\n"});
  const std::string spool = Spool();
  const size_t at = spool.find(text);
  ASSERT_NE(at, std::string::npos) << spool.substr(0, 400);
  EXPECT_EQ(spool.find("not sent"), std::string::npos);
  // The cover sheet must follow the start of the PJL header and come before the PostScript, where
  // its line would otherwise be part of the document.
  EXPECT_LT(spool.find("@PJL"), at);
  EXPECT_LT(at, spool.find("%!PS-Adobe-3.0"));
}

}  // namespace
}  // namespace pstest
