// The system root's layout, path mapping, the file functions, the folders and
// the environment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

namespace fs = std::filesystem;

using prntest::Narrow;

// Checks the emulated file API from two sides. Open, MakeFile and FindAll go through the Win32
// calls, while PutHost and ReadHost touch the host's disk directly, with HostOf translating
// between the two kinds of path. A test typically acts on one side and verifies on the other, so
// an error in the path mapping does not hide itself. Most steps read GetLastError straight after
// the call they check, because a later call may overwrite it.
class FilesTest : public prntest::PlatformTest {
 protected:
  std::string HostOf(const std::u16string& path) { return qvplat::HostPath(path); }

  // Takes a path relative to the root and makes the parent folders. The stream is a temporary, so
  // the file is flushed and closed before the function returns.
  void PutHost(const std::string& relative, const std::string& bytes) {
    fs::path path = fs::path(Root()) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // the same here.
  std::string ReadHost(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }

  // CREATE_ALWAYS empties a file that is already there. The assertions leave only this helper when
  // they fail; the calling test carries on.
  void MakeFile(const std::u16string& path, const std::string& bytes) {
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << Narrow(path);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
    CloseHandle(h);
  }

  std::u16string TempPath() {
    WCHAR buffer[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buffer);
    // Built from the returned length, which leaves out the terminator.
    return std::u16string(buffer, n);
  }

  // Gives the names in the order the search yields them, and an empty list when the search cannot
  // start. The caller's comparisons therefore cover order as well as content.
  std::vector<std::u16string> FindAll(const std::u16string& pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileW(h, &data));
    // Read before FindClose, which could change it. This tells a search that ran to its end from
    // one that broke off.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

// ---------------------------------------------------------------------------
// System root and path mapping.

TEST_F(FilesTest, FreshRootHasTheInstallationFolders) {
  // The user's name is only known at run time, so the expected folders are put together from it.
  std::string user = Narrow(qvplat::UserName());
  for (const std::string& folder : std::vector<std::string>{"drive_c/Windows/System32/spool/drivers/x64/3", "drive_c/Windows/System32/spool/PRINTERS",
                             "drive_c/Windows/Temp", "drive_c/ProgramData", "drive_c/Program Files",
                             "drive_c/Users/Public/Documents", "drive_c/Users/" + user + "/Documents",
                             "drive_c/Users/" + user + "/AppData/Roaming",
                             "drive_c/Users/" + user + "/AppData/Local/Temp"}) {
    EXPECT_TRUE(fs::is_directory(fs::path(Root()) / folder)) << folder;
  }
}

TEST_F(FilesTest, AnotherUsersFoldersAppearWhenFirstNeeded) {
  qvplat::test::SetUserName(u"alice");
  // Asking for the temp path comes first; the checks below then find the roaming and documents
  // folders too, although only the temp path was asked for.
  EXPECT_EQ(TempPath(), u"C:\\Users\\alice\\AppData\\Local\\Temp\\");
  EXPECT_TRUE(fs::is_directory(Root() + "/drive_c/Users/alice/AppData/Local/Temp"));
  EXPECT_TRUE(fs::is_directory(Root() + "/drive_c/Users/alice/AppData/Roaming"));
  EXPECT_TRUE(fs::is_directory(Root() + "/drive_c/Users/alice/Documents"));
}

TEST_F(FilesTest, HostPathMapsDrivesSeparatorsDotsAndCase) {
  // Gives the lookup a folder and a file whose spelling on disk differs from the spellings asked
  // for.
  PutHost("drive_c/Data/MixedCase.TXT", "x");
  struct Case {
    std::u16string in;
    std::string out;  // below the root; "" means refused
  };
  // Parts that exist take the disk's spelling and missing parts keep the caller's:
  // C:\data\New\File.txt becomes Data/New/File.txt. Extra ".." steps stop at the drive's root,
  // trailing dots and spaces are dropped ("name. ." gives "name"), and "C:spool" or a bare "C:"
  // starts from the current directory. Wildcards, reserved characters, control characters and
  // share paths are refused.
  const Case cases[] = {
      {u"C:\\Windows\\System32", "/drive_c/Windows/System32"},
      {u"c:/windows/SYSTEM32", "/drive_c/Windows/System32"},
      {u"C:\\DATA\\mixedcase.txt", "/drive_c/Data/MixedCase.TXT"},
      {u"C:\\data\\New\\File.txt", "/drive_c/Data/New/File.txt"},
      {u"C:\\Windows\\..\\Data\\.\\MixedCase.txt", "/drive_c/Data/MixedCase.TXT"},
      {u"C:\\..\\..\\Windows", "/drive_c/Windows"},
      {u"C:\\Windows\\\\Temp\\", "/drive_c/Windows/Temp"},
      {u"C:\\Data\\name. .", "/drive_c/Data/name"},
      {u"\\Data", "/drive_c/Data"},
      {u"spool", "/drive_c/Windows/System32/spool"},
      {u"..\\Temp", "/drive_c/Windows/Temp"},
      {u"C:spool", "/drive_c/Windows/System32/spool"},
      {u"D:\\Stuff", "/drive_d/Stuff"},
      {u"\\\\?\\C:\\Windows", "/drive_c/Windows"},
      {u"C:", "/drive_c/Windows/System32"},
      {u"", ""},
      {u"C:\\a<b", ""},
      {u"C:\\a>b", ""},
      {u"C:\\a|b", ""},
      {u"C:\\a\"b", ""},
      {u"C:\\a*b", ""},
      {u"C:\\a?b", ""},
      {u"C:\\a:b", ""},
      {u"C:\\a\x01" u"b", ""},
      {u"1:\\x", ""},
      {u"\\\\server\\share\\x", ""},
  };
  for (const Case& c : cases) {
    // A refused path gives an empty string, so the root must not be put in front of it.
    std::string expected = c.out.empty() ? "" : Root() + c.out;
    EXPECT_EQ(HostOf(c.in), expected) << Narrow(c.in);
  }
  // Drive Z: stands for the root of the host's own file system.
  EXPECT_EQ(HostOf(u"Z:\\"), "/");
  // The expectation depends on the machine: where /usr/lib exists the lookup corrects the case,
  // elsewhere the missing part stays as written.
  EXPECT_EQ(HostOf(u"Z:\\usr\\LIB"), fs::exists("/usr/lib") ? "/usr/lib" : "/usr/LIB");
}

TEST_F(FilesTest, WindowsPathNamesHostPaths) {
  EXPECT_EQ(qvplat::WindowsPath(Root() + "/drive_c/Windows/System32"), u"C:\\Windows\\System32");
  EXPECT_EQ(qvplat::WindowsPath(Root() + "/drive_c"), u"C:\\");
  // The host path is tidied first: x/.. cancels out and the trailing slash goes.
  EXPECT_EQ(qvplat::WindowsPath(Root() + "/drive_d/x/../y/"), u"D:\\y");
  // "drive_cx" begins with "drive_c" but is not drive C. Comparing bare prefixes would wrongly
  // place it there, so it must come out under Z: with its separators turned round.
  std::u16string outside = qvplat::FromUtf8(Root() + "/drive_cx");
  std::replace(outside.begin(), outside.end(), u'/', u'\\');
  EXPECT_EQ(qvplat::WindowsPath(Root() + "/drive_cx"), u"Z:" + outside);
  EXPECT_EQ(qvplat::WindowsPath("/usr/lib"), u"Z:\\usr\\lib");
  EXPECT_EQ(qvplat::WindowsPath("/"), u"Z:\\");
  // A round trip through both mappings, with a last part that was not created here.
  std::string host = HostOf(u"C:\\Program Files\\Thing");
  EXPECT_EQ(qvplat::WindowsPath(host), u"C:\\Program Files\\Thing");
}

TEST_F(FilesTest, FullPathNamesAreLexical) {
  struct Case {
    std::u16string in;
    std::u16string full;
    std::u16string filePart;  // empty: none
  };
  // Worked on as text: from C:\Windows\System32, "..\x\..\y.ini" goes up to C:\Windows, then x and
  // ".." cancel, leaving C:\Windows\y.ini. Folders that do not exist and wildcards are no
  // obstacle. A trailing separator is kept and means there is no file part.
  const Case cases[] = {
      {u"a.txt", u"C:\\Windows\\System32\\a.txt", u"a.txt"},
      {u"..\\x\\..\\y.ini", u"C:\\Windows\\y.ini", u"y.ini"},
      {u"\\Temp\\", u"C:\\Temp\\", u""},
      {u"d:/one/two", u"D:\\one\\two", u"two"},
      {u"D:rel", u"D:\\rel", u"rel"},
      {u"C:", u"C:\\Windows\\System32", u"System32"},
      {u"C:\\", u"C:\\", u""},
      {u"C:\\dir\\*.txt", u"C:\\dir\\*.txt", u"*.txt"},
      {u"\\\\srv\\share\\a\\..\\b", u"\\\\srv\\share\\b", u"b"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH];
    // A non-null start value, so the rows without a file part pass only if the call sets the
    // pointer to null.
    LPWSTR part = reinterpret_cast<LPWSTR>(1);
    DWORD n = GetFullPathNameW(c.in.c_str(), MAX_PATH, buffer, &part);
    EXPECT_EQ(std::u16string(buffer, n), c.full) << Narrow(c.in);
    // The pointer leads into the local buffer, so the text is copied while the buffer is alive.
    std::u16string gotPart = part ? std::u16string(part) : std::u16string();
    EXPECT_EQ(gotPart, c.filePart) << Narrow(c.in);
  }
  // The size rule: the length without the terminator when it fits, else the size needed with it.
  const std::u16string full = u"C:\\Windows\\System32\\a.txt";
  WCHAR buffer[64];
  // The full name is 25 characters. Sizes 0 and 25 are both too small and answer 26; a size of 26
  // fits and answers 25.
  EXPECT_EQ(GetFullPathNameW(u"a.txt", 0, nullptr, nullptr), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(u"a.txt", static_cast<DWORD>(full.size()), buffer, nullptr), full.size() + 1);
  EXPECT_EQ(GetFullPathNameW(u"a.txt", static_cast<DWORD>(full.size() + 1), buffer, nullptr), full.size());
  EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, nullptr), 0u);
}

TEST_F(FilesTest, CurrentDirectoryStartsInSystem32AndResets) {
  WCHAR buffer[MAX_PATH];
  const std::u16string def = u"C:\\Windows\\System32";
  // 19 characters and the terminator, so 20.
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), def.size() + 1);
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), def.size());
  EXPECT_EQ(std::u16string(buffer), def);

  // Relative to System32, so it leads to C:\Windows\temp: 15 characters, without the trailing
  // separator and in the caller's spelling, though the disk says Temp.
  ASSERT_TRUE(SetCurrentDirectoryW(u"..\\temp\\"));
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 15u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\temp");
  // The relative name lands in the folder as the disk spells it, which shows that the current
  // directory goes through the same case lookup.
  MakeFile(u"here.txt", "1");
  EXPECT_TRUE(fs::exists(Root() + "/drive_c/Windows/Temp/here.txt"));

  struct Case {
    std::u16string path;
    DWORD error;
  };
  // A missing last part is "file not found", but a missing folder on the way is "path not found".
  // An existing file is reported as not being a directory, and a reserved character fails on the
  // name itself.
  const Case failures[] = {
      {u"C:\\Missing", ERROR_FILE_NOT_FOUND},
      {u"C:\\Missing\\Deeper", ERROR_PATH_NOT_FOUND},
      {u"C:\\Windows\\Temp\\here.txt", ERROR_DIRECTORY},
      {u"C:\\bad|name", ERROR_INVALID_NAME},
  };
  for (const Case& c : failures) {
    EXPECT_FALSE(SetCurrentDirectoryW(c.path.c_str())) << Narrow(c.path);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
  }
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\temp");

  // Resetting over the same root brings back the starting directory.
  qvplat::test::ResetPlatform(Root());
  GetCurrentDirectoryW(MAX_PATH, buffer);
  EXPECT_EQ(std::u16string(buffer), def);
}

// ---------------------------------------------------------------------------
// CreateFileW.

TEST_F(FilesTest, CreationDispositionsFollowThePlatform) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    // -1 stands for no file afterwards.
    LONGLONG sizeAfter;
  };
  // CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still report ERROR_ALREADY_EXISTS, so
  // the error alone does not tell whether the open worked. The other successful opens clear the
  // error. The dispositions 0 and 6 lie outside the valid range and must leave the disk as it was.
  const Case cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3},
      {CREATE_NEW, false, true, ERROR_SUCCESS, 0},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, 3},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
      {0, true, false, ERROR_INVALID_PARAMETER, 3},
      {6, false, false, ERROR_INVALID_PARAMETER, -1},
  };
  const std::u16string path = u"C:\\Data\\f.bin";
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
  for (const Case& c : cases) {
    // Clears away the file of the previous row. It may fail when there is none, and it relies on
    // that row's unshared handle being closed.
    DeleteFileW(path.c_str());
    if (c.exists) MakeFile(path, "abc");
    // A marker value: a call that forgot to set or clear the error would leave 12345 behind.
    SetLastError(12345);
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    std::error_code ec;
    // The overload with an error code does not throw for a missing file, so that case can be
    // turned into -1.
    auto size = fs::file_size(HostOf(path), ec);
    EXPECT_EQ(ec ? -1 : static_cast<LONGLONG>(size), c.sizeAfter);
  }
  // A missing folder on the way, a folder, and a name with a trailing separator.
  for (DWORD disposition : {CREATE_NEW, OPEN_EXISTING, OPEN_ALWAYS}) {
    // The missing folder decides the error, even for the dispositions that could create the file
    // itself.
    EXPECT_EQ(Open(u"C:\\NoFolder\\f.bin", GENERIC_READ, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_EQ(Open(u"C:\\Data", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS; the same open without it was denied just
  // above.
  HANDLE dir = Open(u"C:\\Data", 0, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  EXPECT_NE(dir, INVALID_HANDLE_VALUE);
  CloseHandle(dir);
  EXPECT_EQ(Open(u"C:\\Data\\new.bin\\", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(Open(u"C:\\Data\\a*b", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFileWithItsHandle) {
  HANDLE h = Open(u"C:\\scratch.tmp", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The new file also gets the archive bit, although only the temporary attribute was asked for.
  // The delete-on-close flag is not an attribute and does not show up.
  EXPECT_EQ(GetFileAttributesW(u"C:\\scratch.tmp"), FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\scratch.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, ShareModesAreEnforcedBetweenHandles) {
  struct Case {
    DWORD access1, share1, access2, share2;
    bool secondOpens;
  };
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  // The check runs both ways: what the second handle wants must be shared by the first, and what
  // the first already has must be shared by the second. A writer sharing reads therefore still
  // blocks a reader that shares only reads, since that reader does not tolerate the writing.
  const Case cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR, false},       // the first does not share writing
      {W, SR, R, SR, false},       // the second does not share the first's writing
      {W, SR, R, SR | SW, true},   // reading a file that is being written
      {R, 0, R, SR, false},        // exclusive
      {0, 0, R, 0, true},          // an open for attributes takes part in no check
      {R | W, SR | SW, W, SR | SW, true},
      {R, SR | FILE_SHARE_DELETE, DELETE, SR, true},
      {R, SR, DELETE, SR, false},
  };
  const std::u16string path = u"C:\\share.bin";
  MakeFile(path, "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2 << "/"
                                    << c.share2);
    HANDLE first = Open(path, c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(path, c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second == INVALID_HANDLE_VALUE) {
      // The error is read before the first handle is closed.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }
  // Deleting needs every open handle to share deletion.
  HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // The reader shares reading but not deletion, and a move needs the same permission as a delete.
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(path.c_str(), u"C:\\moved.bin"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(reader);
  reader = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  // The delete succeeds while the reader is still open, because this time the reader shares
  // deletion.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  CloseHandle(reader);
  // A closed handle no longer blocks anyone.
  MakeFile(path, "y");
  // Opened without sharing and closed at once. The unshared open that follows works only if the
  // closed handle's entry is gone.
  CloseHandle(Open(path, GENERIC_READ, 0, OPEN_EXISTING));
  HANDLE again = Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST_F(FilesTest, ReadOnlyAttributeIsHonoured) {
  const std::u16string path = u"C:\\ro.txt";
  HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "data", 4, &written, nullptr));  // the creating handle may still write
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

  // None of these dispositions gets round the attribute, including the two that would empty the
  // file.
  for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  // Reading stays allowed, and giving an attribute flag while opening an existing file does no
  // harm.
  h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_READONLY);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  MakeFile(u"C:\\other.txt", "other");
  // FALSE permits overwriting, but the read-only target still refuses it.
  EXPECT_FALSE(CopyFileW(u"C:\\other.txt", path.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // Setting the normal attribute clears read-only and archive together, after which the delete
  // goes through.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST_F(FilesTest, ReadWriteAndTheFilePointer) {
  const std::u16string path = u"C:\\rw.bin";
  HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
  char buffer[32] = {};
  ASSERT_TRUE(ReadFile(h, buffer, 5, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "hello");
  // The read left the pointer at 5; one further skips the space and gives 6.
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 6u);
  // Asks for 32 bytes where 5 are left: a short read is a success and reports the smaller count.
  ASSERT_TRUE(ReadFile(h, buffer, sizeof(buffer), &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");
  // At the end a read succeeds with no bytes.
  n = 99;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof(buffer), &n, nullptr));
  EXPECT_EQ(n, 0u);

  // Before the start: INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, the pointer stays.
  EXPECT_EQ(SetFilePointer(h, -12, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 8u);
  // A successful move clears the error left by the failed one. Callers need this, because the
  // returned number alone can be ambiguous.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  // 7 is not one of the three starting points.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // The high part: 4 GiB + 2, past the end without growing the file.
  LONG high = 1;
  // High part 1 and low part 2 give 4294967296 + 2 = 4294967298.
  EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 1);
  high = 0;
  // Moving by nothing reads the position back, with the high half returned through the pointer.
  EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_CURRENT), 2u);
  EXPECT_EQ(high, 1);
  high = -1;
  // With the high part -1 this is a 64-bit -3: 4294967298 - 3 = 4294967295, which is 0xFFFFFFFF
  // with a high part of 0. The result equals INVALID_SET_FILE_POINTER, and only the cleared error
  // shows that it is valid.
  EXPECT_EQ(SetFilePointer(h, -3, &high, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));  // a real position whose low part is all ones
  EXPECT_EQ(high, 0);
  LARGE_INTEGER to{}, now{};
  to.QuadPart = -5;
  EXPECT_TRUE(SetFilePointerEx(h, to, &now, FILE_END));
  // 11 - 5 = 6. The cut below depends on this position.
  EXPECT_EQ(now.QuadPart, 6);
  DWORD sizeHigh = 7;
  // Still 11 bytes: moving the pointer past 4 GiB did not lengthen the file. The preset 7 shows
  // that the high half is really written.
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 11u);
  EXPECT_EQ(sizeHigh, 0u);

  // SetEndOfFile cuts at the pointer.
  EXPECT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 6);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // The first 6 bytes of "hello world", including the space; read from the host after the handle
  // is closed.
  EXPECT_EQ(ReadHost(HostOf(path)), "hello ");

  // Access the handle was not opened for.
  h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(h));
  CloseHandle(h);
  h = Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  // The handle was closed on the previous line and nothing has been opened since, so its value
  // cannot belong to another file.
  EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, AppendAccessWritesAtTheEnd) {
  const std::u16string path = u"C:\\log.txt";
  MakeFile(path, "one\n");
  HANDLE h = Open(path, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Moves the pointer to the start on purpose. With append access alone the write must still go to
  // the end and leave "one" intact.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "two\n", 4, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(ReadHost(HostOf(path)), "one\ntwo\n");
}

TEST_F(FilesTest, FileTimesMapToTheHostExactly) {
  const std::u16string path = u"C:\\times.bin";
  MakeFile(path, "t");
  // Counted in 100-nanosecond units from 1601; 116444736000000000 is the start of 1970. The odd
  // last digits reveal a conversion that rounds to microseconds or seconds.
  const ULONGLONG kTimes[] = {
      133500000001234567ULL,  // 2024, odd 100-ns units
      116444736000000001ULL,  // just after 1970
      100000000000000007ULL,  // 1917, before the host's epoch
  };
  for (ULONGLONG ticks : kTimes) {
    SCOPED_TRACE(ticks);
    FILETIME write{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // 5000 units earlier, which is half a millisecond, so that the creation and write times cannot
    // be mistaken for each other.
    FILETIME created{static_cast<DWORD>(ticks - 5000), static_cast<DWORD>((ticks - 5000) >> 32)};
    HANDLE h = Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
    ASSERT_TRUE(SetFileTime(h, &created, nullptr, &write));
    CloseHandle(h);

    struct stat st;
    ASSERT_EQ(stat(HostOf(path).c_str(), &st), 0);
    long long ns = (static_cast<long long>(ticks) - 116444736000000000LL) * 100;
    // For the 1917 value the host keeps -1644473600 seconds and +700 nanoseconds. Their sum,
    // -1644473599999999300, equals the number worked out above, so a negative time needs no
    // special case.
    EXPECT_EQ(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, ns);

    // Read through a fresh handle, so the times must have been stored and not merely remembered by
    // the old one.
    h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    FILETIME c{}, a{}, w{};
    ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
    CloseHandle(h);
    EXPECT_EQ((static_cast<ULONGLONG>(w.dwHighDateTime) << 32) | w.dwLowDateTime, ticks);
    EXPECT_EQ((static_cast<ULONGLONG>(c.dwHighDateTime) << 32) | c.dwLowDateTime, ticks - 5000);

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    // A search must report the same times as an open handle does.
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, w.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, w.dwHighDateTime);
    EXPECT_EQ(data.ftCreationTime.dwLowDateTime, c.dwLowDateTime);
  }
  // A handle opened for reading alone may not set times; NULL and zero leave them alone.
  HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  FILETIME any{1, 1};
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &any));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
  h = Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  FILETIME zero{0, 0};
  // A null creation time and zero access and write times: the call succeeds and changes none of
  // them.
  EXPECT_TRUE(SetFileTime(h, nullptr, &zero, &zero));
  FILETIME w{};
  GetFileTime(h, nullptr, nullptr, &w);
  CloseHandle(h);
  // The last value set in the loop is still there.
  EXPECT_EQ((static_cast<ULONGLONG>(w.dwHighDateTime) << 32) | w.dwLowDateTime, kTimes[2]);
}

TEST_F(FilesTest, AttributesOfFilesAndFolders) {
  const std::u16string path = u"C:\\attr.txt";
  MakeFile(path, "a");
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);
  struct Case {
    DWORD set;
    DWORD get;
  };
  // The normal attribute means that nothing else is set, so 0 reads back as normal. The directory
  // bit cannot be given to a file and is dropped.
  const Case cases[] = {
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
      {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL},
      {0, FILE_ATTRIBUTE_NORMAL},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetFileAttributesW(path.c_str(), c.set));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), c.get) << std::hex << c.set;
  }
  // Writing sets the archive bit again.
  HANDLE h = Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  DWORD n = 0;
  // The last row left the file at normal, so the archive bit found below can only come from this
  // write.
  WriteFile(h, "b", 1, &n, nullptr);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);

  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows"), FILE_ATTRIBUTE_DIRECTORY);
  // A folder accepts a trailing separator and another case; the same separator after a file's name
  // is refused below.
  EXPECT_EQ(GetFileAttributesW(u"c:\\windows\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"C:\\nothing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\nowhere\\nothing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\attr.txt\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(SetFileAttributesW(u"C:\\nothing.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A symbolic link is reported as a link, as the platform reports one: a
// reparse point of size 0 (a folder when it leads to one), also when its
// target is gone.
TEST_F(FilesTest, LinksAreReportedAsLinks) {
  // Ten bytes, so the target's size cannot be confused with the 0 reported for its link.
  MakeFile(u"C:\\target.txt", "0123456789");
  ASSERT_TRUE(CreateDirectoryW(u"C:\\folder", nullptr));
  // The links are made directly on the host, beside the files of drive C.
  fs::create_symlink(HostOf(u"C:\\target.txt"), HostOf(u"C:\\") + "/file.lnk");
  fs::create_directory_symlink(HostOf(u"C:\\folder"), HostOf(u"C:\\") + "/folder.lnk");
  // Its target was not created, so the link can only be described from the link itself.
  fs::create_symlink(HostOf(u"C:\\") + "/gone.txt", HostOf(u"C:\\") + "/dangling.lnk");
  struct Case {
    const char16_t* path;
    DWORD attributes;
  };
  // The link to a folder carries the directory bit; the dangling one is described like a link to a
  // file.
  const Case cases[] = {
      {u"C:\\file.lnk", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
      {u"C:\\folder.lnk", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
      {u"C:\\dangling.lnk", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileAttributesW(c.path), c.attributes) << Narrow(c.path);
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(c.path, &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << Narrow(c.path);
    EXPECT_EQ(data.dwFileAttributes, c.attributes) << Narrow(c.path);
    EXPECT_EQ(data.nFileSizeLow, 0u) << Narrow(c.path);
    // For a reparse point this field holds the tag that says which kind it is.
    EXPECT_EQ(data.dwReserved0, IO_REPARSE_TAG_SYMLINK) << Narrow(c.path);
    FindClose(h);
  }
  // A search lists the links as links and the target as a file.
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"C:\\*.lnk", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Counted so that a link left out of the listing is noticed, the dangling one included.
  int links = 0;
  do {
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << Narrow(data.cFileName);
    ++links;
  } while (FindNextFileW(h, &data));
  FindClose(h);
  EXPECT_EQ(links, 3);
  // The counterpart: the target itself has no reparse bit and shows its real size.
  h = FindFirstFileW(u"C:\\target.txt", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(data.nFileSizeLow, 10u);
  FindClose(h);
}

// ---------------------------------------------------------------------------
// Directory search.

TEST_F(FilesTest, FindFirstFileMatchesThePlatformsWildcards) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Find", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Find\\sub", nullptr));
  // Names chosen to separate the wildcard rules: none, one or several dots, one or two letters,
  // and mixed case.
  for (const char16_t* name : {u"a.txt", u"B.TXT", u"ab.txt", u"readme", u"data.tar.gz", u"a.txt.bak", u"x.tmp"})
    MakeFile(std::u16string(u"C:\\Find\\") + name, "12345");
  using Names = std::vector<std::u16string>;
  struct Case {
    std::u16string pattern;
    Names names;
  };
  // The listing ignores case when it sorts, so B.TXT follows ab.txt. The comparison is exact, and
  // a change in the order fails it.
  const Names all = {u".",      u"..",     u"a.txt", u"a.txt.bak", u"ab.txt",
                     u"B.TXT",  u"data.tar.gz", u"readme", u"sub", u"x.tmp"};
  // "*.*" also matches names without a dot, and "*." matches just those, with "." and "..". A "?"
  // before the dot may stand for nothing, so "a?.txt" finds a.txt as well as ab.txt, while "?.txt"
  // does not reach ab.txt. "readme.*" accepts the name without an extension.
  const Case cases[] = {
      {u"*", all},
      {u"*.*", all},
      {u"*.txt", {u"a.txt", u"ab.txt", u"B.TXT"}},
      {u"*.TXT", {u"a.txt", u"ab.txt", u"B.TXT"}},
      {u"*.", {u".", u"..", u"readme", u"sub"}},
      {u"?.txt", {u"a.txt", u"B.TXT"}},
      {u"a?.txt", {u"a.txt", u"ab.txt"}},
      {u"A.*", {u"a.txt", u"a.txt.bak"}},
      {u"readme.*", {u"readme"}},
      {u"*.gz", {u"data.tar.gz"}},
      {u"*.t?p", {u"x.tmp"}},
      {u"*a*", {u"a.txt", u"a.txt.bak", u"ab.txt", u"data.tar.gz", u"readme"}},
      {u"A.TXT", {u"a.txt"}},
      {u"SUB", {u"sub"}},
      {u"none*", {}},
      {u"none.txt", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(u"C:\\Find\\" + c.pattern), c.names) << Narrow(c.pattern);

  WIN32_FIND_DATAW data;
  // The folder exists but nothing matches: file not found. With the folder itself missing, the
  // next call reports the path instead.
  EXPECT_EQ(FindFirstFileW(u"C:\\Find\\none*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"C:\\NoFolder\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"C:\\Find\\a|b", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));

  // The entry's data: attributes, size, and the name as the disk spells it.
  HANDLE h = FindFirstFileW(u"c:\\find\\b.txt", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"B.TXT");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(data.cAlternateFileName[0], 0);
  // A pattern without wildcards names a single entry, so the search is over after the first.
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  // The first close ended the search, so its handle is no longer known.
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  h = FindFirstFileW(u"C:\\Find\\su*", &data);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);

  // A drive's root has no "." and "..".
  Names root = FindAll(u"C:\\*");
  EXPECT_EQ(std::count(root.begin(), root.end(), u"."), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), u"Windows"), 1);
  // Relative to the current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Find"));
  // Without a folder in the pattern, the search runs in the current directory set above.
  EXPECT_EQ(FindAll(u"*.gz"), Names{u"data.tar.gz"});
}

// The identities of a list of paths are FindFirstFileW's entries, also for
// the paths it answers by searching (another case, trailing dots,
// wildcards), links, folders, stored attributes and paths without an entry.
TEST_F(FilesTest, FileIdentitiesAreThoseOfFindFirstFile) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Ident", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Ident\\sub", nullptr));
  MakeFile(u"C:\\Ident\\plain.kwl", "12345");
  MakeFile(u"C:\\Ident\\Hidden.kwi", "1234567");
  MakeFile(u"C:\\Ident\\ro.cfg", "1");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Ident\\Hidden.kwi", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Ident\\ro.cfg", FILE_ATTRIBUTE_READONLY));
  fs::create_symlink(HostOf(u"C:\\Ident\\plain.kwl"), HostOf(u"C:\\Ident") + "/link.kwl");
  // The checks after the loop refer to these paths by index, so new ones belong at the end.
  const std::vector<std::u16string> paths = {
      u"C:\\Ident\\plain.kwl", u"C:\\Ident\\Hidden.kwi",  u"c:\\ident\\HIDDEN.KWI", u"C:\\Ident\\ro.cfg",
      u"C:\\Ident\\link.kwl",  u"C:\\Ident\\sub",         u"C:\\Ident\\plain.kwl.", u"C:\\Ident\\p*.kwl",
      u"C:\\Ident\\none.kwl",  u"C:\\NoFolder\\plain.kwl", u"C:\\Ident\\a|b",       u"C:/Ident/plain.kwl",
      u"",                        u"C:\\Ident\\",             u"C:\\Ident\\plain.kwl"};
  // Holds pointers into the strings of paths, which must neither change nor go away before the
  // call below.
  std::vector<LPCWSTR> names;
  for (const auto& path : paths) names.push_back(path.c_str());
  // One entry more than paths has: a null name must come back as not found without disturbing the
  // others.
  names.push_back(nullptr);
  std::vector<qvplat::FileIdentity> identities(names.size());
  qvplat::GetFileIdentitiesW(names.data(), names.size(), identities.data());
  for (size_t i = 0; i < paths.size(); ++i) {
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(paths[i].c_str(), &data);
    const qvplat::FileIdentity& got = identities[i];
    // Both ways must agree on whether there is an entry at all before its details are compared.
    ASSERT_EQ(got.found != FALSE, h != INVALID_HANDLE_VALUE) << Narrow(paths[i]);
    if (h == INVALID_HANDLE_VALUE) continue;
    FindClose(h);
    EXPECT_EQ(got.attributes, data.dwFileAttributes) << Narrow(paths[i]);
    EXPECT_EQ(got.lastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime) << Narrow(paths[i]);
    EXPECT_EQ(got.lastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime) << Narrow(paths[i]);
    EXPECT_EQ(got.sizeLow, data.nFileSizeLow) << Narrow(paths[i]);
    EXPECT_EQ(got.sizeHigh, data.nFileSizeHigh) << Narrow(paths[i]);
  }
  EXPECT_FALSE(identities.back().found);
  // Fixed values as well, so that the test still fails if the batch call and the search were wrong
  // in the same way.
  EXPECT_EQ(identities[1].attributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(identities[4].attributes, static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(identities[0].sizeLow, 5u);
  EXPECT_TRUE(identities[2].found);
}

// The offsets add up from the field sizes: 4 bytes of attributes and three 8-byte times put the
// high size at 28 and the low size at 32. Two reserved fields lead to the name at 44, its 260
// characters take 520 bytes to 564, and 14 more characters end at 592. Code that relies on the
// binary layout breaks if this moves.
TEST(FindDataLayout, MatchesThePlatform) {
  EXPECT_EQ(sizeof(WIN32_FIND_DATAW), 592u);
  EXPECT_EQ(offsetof(WIN32_FIND_DATAW, nFileSizeLow), 32u);
  EXPECT_EQ(offsetof(WIN32_FIND_DATAW, cFileName), 44u);
  EXPECT_EQ(offsetof(WIN32_FIND_DATAW, cAlternateFileName), 564u);
}

// ---------------------------------------------------------------------------
// Delete, copy, move, folders.

TEST_F(FilesTest, DeleteCopyAndMoveReportThePlatformsErrors) {
  EXPECT_FALSE(DeleteFileW(u"C:\\none.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(u"C:\\none\\none.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(u"C:\\Windows"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  MakeFile(u"C:\\src.txt", "source");
  HANDLE h = Open(u"C:\\src.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  FILETIME old{0x12345678, 0x01D00000};
  // Gives the source an old time, so the copy can be seen to inherit it instead of getting the
  // moment of copying.
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);

  // TRUE means fail if the target exists. It succeeds this once, and the same call is refused
  // below when the copy is there.
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", TRUE));
  EXPECT_EQ(ReadHost(HostOf(u"C:\\copy.txt")), "source");
  WIN32_FIND_DATAW data;
  // The search handle is closed at once; the entry's data stays in the structure.
  FindClose(FindFirstFileW(u"C:\\copy.txt", &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime);
  EXPECT_FALSE(CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  MakeFile(u"C:\\src.txt", "changed");
  // The source is found in another case, and FALSE lets the existing copy be replaced.
  EXPECT_TRUE(CopyFileW(u"C:\\SRC.TXT", u"C:\\copy.txt", FALSE));
  EXPECT_EQ(ReadHost(HostOf(u"C:\\copy.txt")), "changed");
  EXPECT_FALSE(CopyFileW(u"C:\\none.txt", u"C:\\copy2.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A plain move does not replace a target; the MOVEFILE_REPLACE_EXISTING call below does.
  EXPECT_FALSE(MoveFileW(u"C:\\src.txt", u"C:\\copy.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(MoveFileExW(u"C:\\none.txt", u"C:\\x.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(MoveFileExW(u"C:\\src.txt", u"C:\\copy.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(HostOf(u"C:\\src.txt")));
  // Only the case of the name changes.
  EXPECT_TRUE(MoveFileW(u"C:\\copy.txt", u"C:\\Copy.TXT"));
  FindClose(FindFirstFileW(u"C:\\copy.txt", &data));
  EXPECT_EQ(std::u16string(data.cFileName), u"Copy.TXT");
  // Folders move too, with what they hold.
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Old", nullptr));
  EXPECT_TRUE(MoveFileW(u"C:\\Copy.txt", u"C:\\Old\\inside.txt"));
  EXPECT_TRUE(MoveFileW(u"C:\\Old", u"C:\\New"));
  EXPECT_EQ(ReadHost(HostOf(u"C:\\New\\inside.txt")), "changed");
  // A move put off until the next start is refused as a parameter error.
  EXPECT_FALSE(MoveFileExW(u"C:\\New", u"C:\\x", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FilesTest, FoldersAreCreatedAndRemovedWithThePlatformsErrors) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\Made", nullptr));
  // Another case is the same folder, so it already exists.
  EXPECT_FALSE(CreateDirectoryW(u"c:\\made", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\No\\Made", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  MakeFile(u"C:\\Made\\f.txt", "x");
  // A file of that name blocks the folder just as a folder would.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\Made\\f.txt", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // The file made above keeps the folder from being removed; once it is deleted, the removal below
  // succeeds.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Made"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Made\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Gone"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileW(u"C:\\Made\\f.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\MADE"));
  EXPECT_FALSE(fs::exists(Root() + "/drive_c/Made"));
}

// ---------------------------------------------------------------------------
// Temporary files and the system's folders.

TEST_F(FilesTest, TempPathFollowsTheEnvironmentAndTheSizeRules) {
  std::u16string user = qvplat::UserName();
  const std::u16string expected = u"C:\\Users\\" + user + u"\\AppData\\Local\\Temp\\";
  EXPECT_EQ(GetTempPathW(0, nullptr), expected.size() + 1);
  WCHAR buffer[MAX_PATH];
  // A buffer of exactly the path's length lacks room for the terminator. For a user "alice" the
  // path has 34 characters: 34 is too small and answers 35, and 35 fits and answers 34.
  EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size()), buffer), expected.size() + 1);
  EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size() + 1), buffer), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);

  // TMP is asked first. Its value is tidied and gets the trailing backslash.
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\Windows\\Temp\\..\\Temp"));
  EXPECT_EQ(TempPath(), u"C:\\Windows\\Temp\\");
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", nullptr));
  ASSERT_TRUE(SetEnvironmentVariableW(u"TEMP", u"D:\\t"));
  // With TMP removed, TEMP takes over.
  EXPECT_EQ(TempPath(), u"D:\\t\\");
  ASSERT_TRUE(SetEnvironmentVariableW(u"TEMP", nullptr));
  ASSERT_TRUE(SetEnvironmentVariableW(u"USERPROFILE", nullptr));
  // With TMP, TEMP and USERPROFILE all gone, the Windows folder is the last resort.
  EXPECT_EQ(TempPath(), u"C:\\Windows\\");
}

TEST_F(FilesTest, TempFileNamesAreUniqueAndCreated) {
  const std::u16string temp = TempPath();
  WCHAR name[MAX_PATH];
  // The number 0 asks for a free name and creates the file. Of the prefix only the first three
  // characters count, so KWLX becomes KWL.
  UINT first = GetTempFileNameW(temp.c_str(), u"KWLX", 0, name);
  ASSERT_NE(first, 0u);
  std::u16string firstName = name;
  char16_t hex[8];
  int len = 0;
  // Collects the hex digits from the lowest upwards, so they are turned round below: 0x1A2B yields
  // B, 2, A, 1. There are no leading zeros, and 8 places are enough for 32 bits.
  for (UINT v = first; v; v >>= 4) hex[len++] = u"0123456789ABCDEF"[v & 0xF];
  std::u16string digits(std::make_reverse_iterator(hex + len), std::make_reverse_iterator(hex));
  EXPECT_EQ(firstName, temp + u"KWL" + digits + u".tmp");
  EXPECT_TRUE(fs::is_regular_file(HostOf(firstName)));
  EXPECT_EQ(fs::file_size(HostOf(firstName)), 0u);

  // The first file still exists, so the same prefix has to lead to another number.
  UINT second = GetTempFileNameW(temp.c_str(), u"KWL", 0, name);
  EXPECT_NE(second, first);
  EXPECT_NE(std::u16string(name), firstName);

  // A given number only makes the name; its low 16 bits count.
  EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp", u"qv", 0x11A2B, name), 0x11A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\qv1A2B.tmp");
  EXPECT_FALSE(fs::exists(HostOf(name)));
  // No prefix leaves just the digits, and a folder that ends in a separator does not get a second
  // one.
  EXPECT_EQ(GetTempFileNameW(u"C:\\Windows\\Temp\\", nullptr, 0xF, name), 0xFu);
  EXPECT_EQ(std::u16string(name), u"C:\\Windows\\Temp\\F.tmp");

  EXPECT_EQ(GetTempFileNameW(u"C:\\NoSuchFolder", u"ddm", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // 247 characters, one more than the 246 (MAX_PATH - 14) the call accepts. No such folder exists
  // either, so the length is checked before the folder.
  std::u16string tooLong(MAX_PATH - 13, u'a');
  EXPECT_EQ(GetTempFileNameW(tooLong.c_str(), u"ddm", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(FilesTest, SystemFoldersFollowTheSizeRules) {
  struct Case {
    // The three functions share one signature, so the same checks run through a pointer.
    UINT (*query)(LPWSTR, UINT);
    std::u16string path;
  };
  const Case cases[] = {
      {GetWindowsDirectoryW, u"C:\\Windows"},
      {GetSystemWindowsDirectoryW, u"C:\\Windows"},
      {GetSystemDirectoryW, u"C:\\Windows\\System32"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(c.query(nullptr, 0), c.path.size() + 1);
    // One short: C:\Windows has 10 characters and needs 11 with the terminator.
    EXPECT_EQ(c.query(buffer, static_cast<UINT>(c.path.size())), c.path.size() + 1);
    EXPECT_EQ(c.query(buffer, MAX_PATH), c.path.size());
    EXPECT_EQ(std::u16string(buffer), c.path);
    EXPECT_TRUE(fs::is_directory(HostOf(c.path)));
  }
}

TEST_F(FilesTest, SpecialFoldersOfTheShell) {
  // A fixed name, so the expected paths can be written out in the table.
  qvplat::test::SetUserName(u"carol");
  struct Case {
    int csidl;
    std::u16string path;
  };
  const Case cases[] = {
      {CSIDL_PERSONAL, u"C:\\Users\\carol\\Documents"},
      {CSIDL_APPDATA, u"C:\\Users\\carol\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, u"C:\\Users\\carol\\AppData\\Local"},
      {CSIDL_PROFILE, u"C:\\Users\\carol"},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
      {CSIDL_WINDOWS, u"C:\\Windows"},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
  };
  for (const Case& c : cases) {
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << c.csidl;
    EXPECT_EQ(std::u16string(path), c.path) << c.csidl;
  }
  // A folder that is not there: an error and an empty path, unless asked to create it.
  fs::remove_all(Root() + "/drive_c/Users/Public/Documents");
  WCHAR path[MAX_PATH] = u"junk";
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(path[0], 0);
  // Without the check the path is answered although nothing is there, and the folder is not made.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path), S_OK);
  EXPECT_FALSE(fs::exists(Root() + "/drive_c/Users/Public/Documents"));
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\Public\\Documents");
  EXPECT_TRUE(fs::is_directory(Root() + "/drive_c/Users/Public/Documents"));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0001, nullptr, 0, path), E_INVALIDARG);
  // Without a buffer there is nowhere to put the path, so the call fails even for a folder that
  // exists.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, nullptr), E_INVALIDARG);
}

// ---------------------------------------------------------------------------
// Environment.

TEST_F(FilesTest, EnvironmentIsSeededAndFollowsTheUser) {
  qvplat::test::SetUserName(u"dave");
  qvplat::test::SetComputerName(u"PRNHOST7");
  struct Case {
    std::u16string name;
    std::u16string value;
  };
  // Names are found in any case (windir and WINDIR, TEMP and tmp). The temp folder has no trailing
  // backslash here, unlike the answer of GetTempPathW.
  const Case cases[] = {
      {u"SystemRoot", u"C:\\Windows"},
      {u"windir", u"C:\\Windows"},
      {u"WINDIR", u"C:\\Windows"},
      {u"SystemDrive", u"C:"},
      {u"TEMP", u"C:\\Users\\dave\\AppData\\Local\\Temp"},
      {u"tmp", u"C:\\Users\\dave\\AppData\\Local\\Temp"},
      {u"USERNAME", u"dave"},
      {u"USERPROFILE", u"C:\\Users\\dave"},
      {u"APPDATA", u"C:\\Users\\dave\\AppData\\Roaming"},
      {u"LOCALAPPDATA", u"C:\\Users\\dave\\AppData\\Local"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ProgramFiles", u"C:\\Program Files"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"COMPUTERNAME", u"PRNHOST7"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(c.name.c_str(), buffer, MAX_PATH);
    EXPECT_EQ(std::u16string(buffer, n), c.value) << Narrow(c.name);
  }
  qvplat::test::SetUserName(u"erin");
  WCHAR buffer[MAX_PATH];
  GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH);
  // The seeded value is worked out from the current user, so it changes with the name without
  // being set again.
  EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\erin");

  // Sizes: the length when it fits, else the size needed with the terminator.
  EXPECT_EQ(GetEnvironmentVariableW(u"USERNAME", nullptr, 0), 5u);
  EXPECT_EQ(GetEnvironmentVariableW(u"USERNAME", buffer, 4), 5u);
  EXPECT_EQ(GetEnvironmentVariableW(u"USERNAME", buffer, 5), 4u);
  EXPECT_EQ(GetEnvironmentVariableW(u"NO_SUCH_VARIABLE", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  // Set, replace and remove; a value set by the process no longer follows the user.
  EXPECT_TRUE(SetEnvironmentVariableW(u"MyVar", u"one"));
  // Set as MyVar and found as MYVAR.
  EXPECT_EQ(GetEnvironmentVariableW(u"MYVAR", buffer, MAX_PATH), 3u);
  EXPECT_TRUE(SetEnvironmentVariableW(u"USERPROFILE", u"D:\\Profiles\\x"));
  qvplat::test::SetUserName(u"frank");
  GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer), u"D:\\Profiles\\x");
  // A null value removes the variable, again whatever the case of the name.
  EXPECT_TRUE(SetEnvironmentVariableW(u"myvar", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"MyVar", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_TRUE(SetEnvironmentVariableW(u"Empty", u""));
  // An empty variable and a missing one both return 0. Only the error tells them apart, so a
  // marker is set first to prove that the call clears it.
  SetLastError(7);
  EXPECT_EQ(GetEnvironmentVariableW(u"Empty", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The equals sign separates name and value in an environment, so it cannot be part of a name.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // ResetPlatform gives a fresh environment.
  qvplat::test::ResetPlatform(Root());
  qvplat::test::SetUserName(u"gina");
  GetEnvironmentVariableW(u"USERPROFILE", buffer, MAX_PATH);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\gina");
}

TEST_F(FilesTest, ExpandEnvironmentStrings) {
  qvplat::test::SetUserName(u"hal");
  SetEnvironmentVariableW(u"EMPTY", u"");
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // An unknown name stays as written, with its percent signs. In "50% of %SystemDrive%" the text
  // between the first two signs is no variable, so the second sign must be free to open the next
  // name. A variable that is set but empty expands to nothing.
  const Case cases[] = {
      {u"%windir%\\system32", u"C:\\Windows\\system32"},
      {u"%TMP%\\", u"C:\\Users\\hal\\AppData\\Local\\Temp\\"},
      {u"%USERPROFILE%\\ntuser.dat", u"C:\\Users\\hal\\ntuser.dat"},
      {u"%Unknown%\\x", u"%Unknown%\\x"},
      {u"%unknown%%windir%", u"%unknown%C:\\Windows"},
      {u"100%", u"100%"},
      {u"50% of %SystemDrive%", u"50% of C:"},
      {u"%%", u"%%"},
      {u"a%EMPTY%b", u"ab"},
      {u"", u""},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH];
    DWORD n = ExpandEnvironmentStringsW(c.in.c_str(), buffer, MAX_PATH);
    // This count includes the terminator even on success, unlike the one from
    // GetEnvironmentVariableW.
    EXPECT_EQ(n, c.out.size() + 1) << Narrow(c.in);
    EXPECT_EQ(std::u16string(buffer), c.out) << Narrow(c.in);
  }
  // Too small: the size needed, and the buffer as it was.
  WCHAR small[4] = u"abc";
  // C:\Windows is 10 characters, so 11 are needed and 4 are not enough.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", small, 4), 11u);
  EXPECT_EQ(std::u16string(small), u"abc");
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", nullptr, 0), 11u);

  WCHAR buffer[MAX_PATH];
  EXPECT_TRUE(ExpandEnvironmentStringsForUserW(nullptr, u"%TEMP%\\", buffer, MAX_PATH));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\hal\\AppData\\Local\\Temp\\");
  // The trailing backslash makes it 11 characters, 12 with the terminator. A size of 11 therefore
  // fails and 12 succeeds; this variant answers with a truth value and an error instead of the
  // size needed.
  EXPECT_FALSE(ExpandEnvironmentStringsForUserW(nullptr, u"%windir%\\", buffer, 11));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(ExpandEnvironmentStringsForUserW(nullptr, u"%windir%\\", buffer, 12));
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\");
}

}  // namespace
