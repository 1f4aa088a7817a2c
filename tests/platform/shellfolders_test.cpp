// SHCreateDirectoryExW, OpenFile's existence test, ShellExecuteW with web
// addresses and the active window before any window exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

// The tests here drive Win32-style calls against the platform layer and compare return values and
// last errors with what Windows callers expect. The fixture adds nothing to its base. Files are
// planted through qvplat::HostPath, which turns a drive path into one the standard library can
// open, and the calls are then given the drive path. The qvplat::test functions force a failure or
// hand back the calls recorded so far.
class ShellFoldersTest : public prntest::PlatformTest {};

TEST_F(ShellFoldersTest, CreatesEveryMissingParentAndTellsWhatWasThere) {
  const std::u16string deep = u"C:\\Users\\Public\\QvData\\Model\\Fax";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(qvplat::HostPath(deep)));
  // A trailing backslash names the same folder, so the second call finds it there.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, (deep + u"\\").c_str(), nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A file in the way, as the folder itself or as one of its parents.
  std::ofstream(qvplat::HostPath(u"C:\\Users\\Public\\QvData\\plain")) << "x";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Users\\Public\\QvData\\plain", nullptr), ERROR_FILE_EXISTS);
  // Here the file stands where a parent folder is needed, which gives a different error from a
  // file at the final name.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Users\\Public\\QvData\\plain\\sub", nullptr), ERROR_PATH_NOT_FOUND);
  // Relative, empty and over-long paths create nothing.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\folder", nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"", nullptr), ERROR_BAD_PATHNAME);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, nullptr, nullptr), ERROR_BAD_PATHNAME);
  // 3 + 300 = 303 characters, beyond the 260 of MAX_PATH.
  const std::u16string longPath = u"C:\\" + std::u16string(300, u'a');
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, longPath.c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
  // The hook makes it fail until it is put back.
  qvplat::test::SetShCreateDirectoryFailure(ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Other", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(fs::exists(qvplat::HostPath(u"C:\\Other")));
  qvplat::test::SetShCreateDirectoryFailure(0);
  // ERROR_SUCCESS rather than ERROR_ALREADY_EXISTS also shows that the refused call left no folder
  // behind.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Other", nullptr), ERROR_SUCCESS);
}

TEST_F(ShellFoldersTest, OpenFileTestsExistenceOnly) {
  std::ofstream(qvplat::HostPath(u"C:\\Windows\\monitor.dat")) << "data";
  OFSTRUCT info;
  EXPECT_EQ(OpenFile("C:\\Windows\\monitor.dat", &info, OF_EXIST), 1);
  EXPECT_EQ(info.cBytes, sizeof(OFSTRUCT));
  EXPECT_STREQ(info.szPathName, "C:\\Windows\\monitor.dat");
  EXPECT_EQ(OpenFile("C:\\Windows\\missing.dat", &info, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(info.nErrCode, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(OpenFile("C:\\Windows", &info, OF_EXIST), HFILE_ERROR);  // a folder
  EXPECT_EQ(OpenFile("C:\\Windows\\monitor.dat", &info, 0), HFILE_ERROR);  // only the existence test
  EXPECT_EQ(OpenFile("C:\\Windows\\monitor.dat", nullptr, OF_EXIST), HFILE_ERROR);
  // A full path of 128 bytes or more is cut within the field.
  const std::string longName = "C:\\" + std::string(150, 'f');
  EXPECT_EQ(OpenFile(longName.c_str(), &info, OF_EXIST), HFILE_ERROR);
  // The name has 3 + 150 = 153 characters and the field 128 bytes, so 127 characters and a
  // terminator remain. strnlen keeps the count inside the field; a missing terminator would show
  // as 128.
  EXPECT_EQ(std::string(info.szPathName, strnlen(info.szPathName, OFS_MAXPATHNAME)).size(), 127u);
  const auto calls = qvplat::test::OpenFileCalls();
  // Six calls were made above and five are on record, so one of the rejected calls is not
  // recorded.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "C:\\Windows\\monitor.dat");
}

TEST_F(ShellFoldersTest, WebAddressesAreRecordedAndAnsweredAsOpened) {
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"https://accounts.example/u?qvid=bob", u"",
                                                    u"", SW_SHOW)),
            42);
  // A null verb counts as open, and the scheme is matched without regard to case. ShellExecuteW
  // reports success by a value above 32, hence 42.
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, u"HTTP://host/", nullptr, nullptr, SW_SHOW)),
            42);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"edit", u"https://host/", nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"mailto:a@b", nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
  const auto calls = qvplat::test::ShellExecuteCalls();
  // Refused calls are recorded too, in call order.
  ASSERT_EQ(calls.size(), 4u);
  // The answer says opened, yet no program was started for the address.
  EXPECT_FALSE(calls[0].started);
  EXPECT_EQ(calls[0].answer, 42);
  EXPECT_EQ(calls[0].file, u"https://accounts.example/u?qvid=bob");
}

TEST_F(ShellFoldersTest, NoActiveWindowBeforeAnyWindowExists) { EXPECT_EQ(GetActiveWindow(), nullptr); }

}  // namespace
