#include "framework/util/qvfile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using Qvpf::CQvFile;

class QvFileTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    CreateDirectoryW(WSTR("C:\\data"), nullptr);
  }

  static void WriteWhole(LPCWSTR path, const std::string& bytes) {
    CQvFile f;
    ASSERT_TRUE(f.Open(path, CQvFile::kModeWrite));
    if (!bytes.empty()) {
      ASSERT_EQ(f.Write(bytes.data(), static_cast<DWORD>(bytes.size())), bytes.size());
    }
  }

  static std::string ReadWhole(LPCWSTR path) {
    CQvFile f;
    if (!f.Open(path, CQvFile::kModeRead)) return "<missing>";
    std::string out;
    for (int b; (b = f.ReadByte()) >= 0;) out.push_back(static_cast<char>(b));
    return out;
  }
};

TEST_F(QvFileTest, EmptyFileIsAtEndAtOnce) {
  WriteWhole(WSTR("C:\\data\\empty.bin"), "");
  CQvFile f;
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\empty.bin"), CQvFile::kModeRead));
  EXPECT_TRUE(f.IsEof());
  EXPECT_EQ(f.ReadByte(), -1);
  char buf[4];
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  EXPECT_EQ(f.GetSize(), 0u);
}

TEST_F(QvFileTest, ReadsSequentiallyAndSizeKeepsThePosition) {
  WriteWhole(WSTR("C:\\data\\abc.bin"), "abcdef");
  CQvFile f;
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\abc.bin"), CQvFile::kModeRead));
  EXPECT_FALSE(f.IsEof());
  EXPECT_EQ(f.ReadByte(), 'a');
  EXPECT_EQ(f.GetSize(), 6u);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "bcd");
  EXPECT_FALSE(f.IsEof());
  EXPECT_EQ(f.Read(buf, 8), 2u);  // short read at the end
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_TRUE(f.IsEof());
  EXPECT_EQ(f.ReadByte(), -1);
  EXPECT_EQ(f.GetSize(), 6u);
}

TEST_F(QvFileTest, BytesAboveSeventyFAreReturnedUnsigned) {
  WriteWhole(WSTR("C:\\data\\hi.bin"), std::string("\xFF\x80\x00", 3));
  CQvFile f;
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\hi.bin"), CQvFile::kModeRead));
  EXPECT_EQ(f.ReadByte(), 0xFF);
  EXPECT_EQ(f.ReadByte(), 0x80);
  EXPECT_EQ(f.ReadByte(), 0x00);
  EXPECT_EQ(f.ReadByte(), -1);
}

TEST_F(QvFileTest, OpeningForWritingTruncatesAnExistingFile) {
  const LPCWSTR path = WSTR("C:\\data\\old.txt");
  WriteWhole(path, "old contents that are long");
  {
    CQvFile f;
    ASSERT_TRUE(f.Open(path, CQvFile::kModeWrite));
    EXPECT_EQ(Qvpf::GetFileSizeByName(path), 0u);  // empty until the first write
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.Write("new", 3), 3u);
    EXPECT_EQ(f.GetSize(), 3u);
  }
  EXPECT_EQ(ReadWhole(path), "new");
}

TEST_F(QvFileTest, WithoutAHandleEveryOperationFailsQuietly) {
  CQvFile f;
  EXPECT_FALSE(f.Open(WSTR("C:\\data\\missing.txt"), CQvFile::kModeRead));
  EXPECT_FALSE(f.Open(nullptr, CQvFile::kModeRead));
  EXPECT_FALSE(f.IsOpen());
  char buf[4] = {};
  EXPECT_EQ(f.ReadByte(), -1);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(f.Write(buf, 4), 0u);
  EXPECT_TRUE(f.IsEof());
  EXPECT_EQ(f.GetSize(), 0u);
  f.Close();
  f.Close();
  // Reading never creates the file.
  EXPECT_EQ(Qvpf::GetFileSizeByName(WSTR("C:\\data\\missing.txt")), 0u);
  EXPECT_FALSE(CQvFile().Open(WSTR("C:\\data\\missing.txt"), 7));
}

TEST_F(QvFileTest, TransfersAgainstTheModeReportZero) {
  WriteWhole(WSTR("C:\\data\\f.txt"), "xyz");
  CQvFile r;
  ASSERT_TRUE(r.Open(WSTR("C:\\data\\f.txt"), CQvFile::kModeRead));
  EXPECT_EQ(r.Write("a", 1), 0u);
  CQvFile w;
  ASSERT_TRUE(w.Open(WSTR("C:\\data\\g.txt"), CQvFile::kModeWrite));
  char buf[2];
  EXPECT_EQ(w.Read(buf, 2), 0u);
  EXPECT_EQ(w.ReadByte(), -1);
}

TEST_F(QvFileTest, SharesWithReadersOnly) {
  const LPCWSTR path = WSTR("C:\\data\\shared.txt");
  WriteWhole(path, "abc");
  CQvFile first;
  ASSERT_TRUE(first.Open(path, CQvFile::kModeRead));
  CQvFile second;
  EXPECT_TRUE(second.Open(path, CQvFile::kModeRead));
  CQvFile writer;
  EXPECT_FALSE(writer.Open(path, CQvFile::kModeWrite));
  first.Close();
  second.Close();
  EXPECT_TRUE(writer.Open(path, CQvFile::kModeWrite));
  CQvFile reader;
  // The reader shares for reading only, which the open writer does not fit.
  EXPECT_FALSE(reader.Open(path, CQvFile::kModeRead));
}

// A derived reader that sees which slots the base class goes through.
struct SpyFile : CQvFile {
  int closes = 0;
  int reads = 0;
  void Close() override {
    ++closes;
    CQvFile::Close();
  }
  DWORD Read(void* buffer, DWORD count) override {
    ++reads;
    return CQvFile::Read(buffer, count);
  }
};

TEST_F(QvFileTest, OpenClosesThroughCloseAndReadByteReadsThroughRead) {
  WriteWhole(WSTR("C:\\data\\a.txt"), "A");
  WriteWhole(WSTR("C:\\data\\b.txt"), "B");
  SpyFile f;
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\a.txt"), CQvFile::kModeRead));
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\b.txt"), CQvFile::kModeRead));
  EXPECT_EQ(f.closes, 2);
  EXPECT_EQ(f.ReadByte(), 'B');
  EXPECT_EQ(f.ReadByte(), -1);
  EXPECT_EQ(f.reads, 2);
  // The first handle was closed: a writer may now replace a.txt.
  CQvFile w;
  EXPECT_TRUE(w.Open(WSTR("C:\\data\\a.txt"), CQvFile::kModeWrite));
}

// Sizes and positions above 4 GiB: the size is the low 32 bits, and the end
// test still compares whole positions.
TEST_F(QvFileTest, FilesAboveFourGibibytesReportTheLowBits) {
  const LPCWSTR path = WSTR("C:\\data\\big.bin");
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LONG high = 1;
  ASSERT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(h));  // sparse: 4 GiB + 5 bytes
  CloseHandle(h);

  CQvFile f;
  ASSERT_TRUE(f.Open(path, CQvFile::kModeRead));
  EXPECT_EQ(f.GetSize(), 5u);
  EXPECT_FALSE(f.IsEof());
  EXPECT_EQ(f.ReadByte(), 0);
  EXPECT_EQ(Qvpf::GetFileSizeByName(path), 5u);
}

TEST_F(QvFileTest, FindFileAndSizeByName) {
  WriteWhole(WSTR("C:\\data\\size.bin"), std::string(1234, 'z'));
  WIN32_FIND_DATAW data{};
  ASSERT_TRUE(Qvpf::FindFile(WSTR("C:\\data\\size.bin"), &data));
  EXPECT_EQ(WString(data.cFileName), WSTR("size.bin"));
  EXPECT_EQ(data.nFileSizeLow, 1234u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_TRUE(Qvpf::FindFile(WSTR("c:/DATA/SIZE.BIN"), &data));
  EXPECT_TRUE(Qvpf::FindFile(WSTR("C:\\data\\*.bin"), &data));
  EXPECT_FALSE(Qvpf::FindFile(WSTR("C:\\data\\none.bin"), &data));
  EXPECT_FALSE(Qvpf::FindFile(nullptr, &data));
  EXPECT_FALSE(Qvpf::FindFile(WSTR("C:\\data\\size.bin"), nullptr));
  EXPECT_EQ(Qvpf::GetFileSizeByName(WSTR("C:\\data\\size.bin")), 1234u);
  EXPECT_EQ(Qvpf::GetFileSizeByName(WSTR("C:\\data\\none.bin")), 0u);
  EXPECT_EQ(Qvpf::GetFileSizeByName(nullptr), 0u);
}

// Reads go through the object's buffer; every position it takes or reports
// is the caller's, whatever the buffer holds.
TEST_F(QvFileTest, BufferedReadsKeepExactPositions) {
  std::string bytes;
  for (int i = 0; i < 3 * static_cast<int>(CQvFile::kReadBufferSize) + 17; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteWhole(WSTR("C:\\data\\seek.bin"), bytes);
  CQvFile f;
  ASSERT_TRUE(f.Open(WSTR("C:\\data\\seek.bin"), CQvFile::kModeRead));
  auto at = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(bytes[i])); };
  EXPECT_EQ(f.ReadByte(), at(0));
  EXPECT_EQ(f.ReadByte(), at(1));
  ULONGLONG position = 0;
  ASSERT_TRUE(f.Seek(0, FILE_CURRENT, &position));
  EXPECT_EQ(position, 2u);
  // Backwards and forwards within the buffer, then far outside it.
  ASSERT_TRUE(f.Seek(1, FILE_BEGIN, &position));
  EXPECT_EQ(f.ReadByte(), at(1));
  ASSERT_TRUE(f.Seek(100, FILE_CURRENT, &position));
  EXPECT_EQ(position, 102u);
  EXPECT_EQ(f.ReadByte(), at(102));
  ASSERT_TRUE(f.Seek(2 * CQvFile::kReadBufferSize + 5, FILE_BEGIN, &position));
  EXPECT_EQ(f.ReadByte(), at(2 * CQvFile::kReadBufferSize + 5));
  ASSERT_TRUE(f.Seek(-3, FILE_END, &position));
  EXPECT_EQ(position, bytes.size() - 3);
  char tail[8] = {};
  EXPECT_EQ(f.Read(tail, sizeof tail), 3u);
  EXPECT_EQ(std::string(tail, 3), bytes.substr(bytes.size() - 3));
  EXPECT_TRUE(f.IsEof());
  EXPECT_FALSE(f.Seek(-1, FILE_BEGIN));
  EXPECT_FALSE(f.Seek(-static_cast<LONGLONG>(bytes.size()) - 1, FILE_CURRENT));
  // The size does not move the position, nor do the buffered bytes make the
  // end test true early.
  ASSERT_TRUE(f.Seek(10, FILE_BEGIN));
  EXPECT_EQ(f.ReadByte(), at(10));
  EXPECT_EQ(f.GetSize(), bytes.size());
  ULONGLONG full = 0;
  EXPECT_TRUE(f.GetFullSize(&full));
  EXPECT_EQ(full, bytes.size());
  EXPECT_FALSE(f.IsEof());
  EXPECT_EQ(f.ReadByte(), at(11));
  // A large read after small ones gives the bytes in order.
  std::string rest(bytes.size(), '\0');
  EXPECT_EQ(f.Read(rest.data(), static_cast<DWORD>(rest.size())), bytes.size() - 12);
  EXPECT_EQ(rest.substr(0, bytes.size() - 12), bytes.substr(12));
  CQvFile none;
  EXPECT_FALSE(none.Seek(0, FILE_BEGIN));
  EXPECT_FALSE(none.GetFullSize(&full));
}

}  // namespace
