// Folders for the process's user alone, and opening a file without
// following a link in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

class OwnerOnlyTest : public prntest::PlatformTest {
 protected:
  // The host path of a name in the root of drive C, which lets a test prepare and inspect with
  // POSIX calls what the platform functions see as C:\name.
  std::string Host(const std::string& name) const { return Root() + "/drive_c/" + name; }
};

TEST_F(OwnerOnlyTest, FolderCreatedForTheOwnerOrRefused) {
  EXPECT_TRUE(qvplat::CreateOwnerOnlyDirectoryW(u"C:\\mine"));
  // Both a new and an existing folder return true; only the last error tells them apart, here and
  // after the second call.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  struct stat st;
  // lstat looks at the entry itself, so a link to a folder could not pass for one.
  ASSERT_EQ(lstat(Host("mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Again: accepted as it is.
  EXPECT_TRUE(qvplat::CreateOwnerOnlyDirectoryW(u"C:\\MINE"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // The target is the folder accepted just above, so the refusal is due to the link alone.
  ASSERT_EQ(symlink(Host("mine").c_str(), Host("link").c_str()), 0);
  ASSERT_EQ(symlink("/nowhere", Host("dangling").c_str()), 0);
  std::ofstream(Host("file")) << "x";
  ASSERT_EQ(mkdir(Host("open").c_str(), 0777), 0);
  // The mode given to mkdir is cut down by the umask; chmod makes the folder really open to
  // everyone.
  ASSERT_EQ(chmod(Host("open").c_str(), 0777), 0);
  const struct {
    const char16_t* path;
    DWORD error;
  } refused[] = {
      {u"C:\\link", ERROR_ACCESS_DENIED},      {u"C:\\dangling", ERROR_ACCESS_DENIED},
      {u"C:\\open", ERROR_ACCESS_DENIED},      {u"C:\\file", ERROR_DIRECTORY},
      {u"C:\\no\\such", ERROR_PATH_NOT_FOUND}, {nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : refused) {
    SetLastError(0);
    EXPECT_FALSE(qvplat::CreateOwnerOnlyDirectoryW(c.path));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(OwnerOnlyTest, OpenReparsePointDoesNotFollowALink) {
  std::ofstream(Host("target.txt")) << "keep";
  ASSERT_EQ(symlink(Host("target.txt").c_str(), Host("link.txt").c_str()), 0);
  // OPEN_ALWAYS creates a missing file, so following this link would create new.txt. The lstat
  // after the loop checks that it was not.
  ASSERT_EQ(symlink(Host("new.txt").c_str(), Host("dangling.txt").c_str()), 0);
  for (const char16_t* path : {u"C:\\link.txt", u"C:\\dangling.txt"}) {
    SetLastError(0);
    EXPECT_EQ(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  struct stat st;
  EXPECT_NE(lstat(Host("new.txt").c_str(), &st), 0);
  // Without the flag the link is followed, as before.
  const HANDLE followed = CreateFileW(u"C:\\link.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(followed, INVALID_HANDLE_VALUE);
  CloseHandle(followed);
  // A plain file opens with the flag.
  const HANDLE plain = CreateFileW(u"C:\\target.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  CloseHandle(plain);
}

}  // namespace
