// The profile (INI file) functions.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The strings of a double-NUL list of `n` characters.
std::vector<std::u16string> SplitList(const WCHAR* buffer, DWORD n) {
  // Each NUL closes one item, so an empty item in the middle shows up as an empty string and fails
  // the comparison. The count the functions return leaves out the list's closing NUL: "A\0B\0"
  // with n = 4 gives exactly {"A", "B"}.
  std::vector<std::u16string> items;
  std::u16string current;
  for (DWORD i = 0; i < n; ++i) {
    if (buffer[i] == 0) {
      items.push_back(current);
      current.clear();
    } else {
      current += buffer[i];
    }
  }
  // A count that stops in the middle of an item still yields the fragment, so a cut list can't
  // pass for a shorter complete one.
  if (!current.empty()) items.push_back(current);
  return items;
}

// The tests look at the same file from two sides: Put and Bytes go through host streams and see
// raw bytes, while Get and Set go through the profile functions. That way a mistake shared by
// reading and writing does not hide itself.
class ProfileTest : public prntest::PlatformTest {
 protected:
  const std::u16string kFile = u"C:\\Data\\test.ini";

  void SetUp() override {
    PlatformTest::SetUp();
    // A fatal assertion in SetUp keeps the test body from running, so no test goes on without the
    // folder that kFile needs.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
  }

  std::string Host(const std::u16string& path) { return qvplat::HostPath(path); }

  // Binary mode keeps line ends and code page bytes as given. The stream is a temporary that
  // closes at the end of the statement, so the bytes are on disk before the next profile call. Old
  // content is truncated, and an empty path means kFile.
  void Put(const std::string& bytes, const std::u16string& path = {}) {
    std::ofstream(Host(path.empty() ? kFile : path), std::ios::binary) << bytes;
  }

  // A file that can't be opened reads as an empty string, so this alone does not tell a missing
  // file from an empty one.
  std::string Bytes(const std::u16string& path = {}) {
    std::ifstream in(Host(path.empty() ? kFile : path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The result is built from the returned count, not up to the first NUL, so a wrong count shows
  // as a wrong string. Callers check GetLastError right after this, so no other platform call may
  // come between the read and the return.
  std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* def = u"<default>",
                     DWORD size = 256) {
    std::vector<WCHAR> buffer(size + 1, u'#');
    DWORD n = GetPrivateProfileStringW(section, key, def, buffer.data(), size, kFile.c_str());
    return std::u16string(buffer.data(), n);
  }

  // The null pointers matter: a null value deletes the key, and a null key deletes the whole
  // section. An empty string is a real value and is written as "key=".
  bool Set(const char16_t* section, const char16_t* key, const char16_t* value) {
    return WritePrivateProfileStringW(section, key, value, kFile.c_str()) != FALSE;
  }

  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host(u"C:\\Data")))
      names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to make the comparison
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Several tests depend on this exact text and its lengths. It holds two sections whose names
// differ only in case, a key that appears twice, a line without an equals sign and a header with
// blanks inside its brackets. Adding a line changes the lists and counts expected further down.
const char kSample[] =
    "; leading comment\r\n"
    "[General]\r\n"
    "  Name = Value with spaces  \r\n"
    "Quoted=\"  keep inner  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "; Hidden=comment\r\n"
    "Tabs\t=\tv\t\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n"
    "[general]\r\n"
    "Late=in the second copy\r\n";

// ---------------------------------------------------------------------------
// Reading.

TEST_F(ProfileTest, ValuesFollowThePlatformsRules) {
  Put(kSample);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    std::u16string value;
    DWORD error;
  };
  // Names match without regard to case, and blanks round names and values are dropped. One pair of
  // matching quotes is removed after that, so the blanks inside Quoted survive, while the unpaired
  // quotes of Mismatch stay. An empty value counts as found: it gives "" with ERROR_SUCCESS, not
  // the default.
  const Case cases[] = {
      {u"General", u"Name", u"Value with spaces", ERROR_SUCCESS},
      {u"GENERAL", u"nAmE", u"Value with spaces", ERROR_SUCCESS},
      {u"General", u"Quoted", u"  keep inner  ", ERROR_SUCCESS},
      {u"General", u"Single", u"x", ERROR_SUCCESS},
      {u"General", u"Mismatch", u"\"abc'", ERROR_SUCCESS},
      {u"General", u"Empty", u"", ERROR_SUCCESS},
      {u"General", u"NoEquals", u"", ERROR_SUCCESS},
      {u"General", u"Dup", u"first", ERROR_SUCCESS},
      {u"General", u"Tabs", u"v", ERROR_SUCCESS},
      {u"General", u"; Hidden", u"<default>", ERROR_FILE_NOT_FOUND},
      {u"General", u"Late", u"<default>", ERROR_FILE_NOT_FOUND},  // only the first section of a name counts
      {u"General", u"Missing", u"<default>", ERROR_FILE_NOT_FOUND},
      {u"other", u"KEY", u"other", ERROR_SUCCESS},
      {u"Missing", u"Key", u"<default>", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.value) << Narrow(c.section) << "/" << Narrow(c.key);
    // The error is checked on success too, since a found key has to set ERROR_SUCCESS rather than
    // leave the code of an earlier failed lookup.
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.section) << "/" << Narrow(c.key);
  }
  // The default loses its trailing blanks; a NULL default is empty.
  EXPECT_EQ(Get(u"General", u"Missing", u"  def  \t "), u"  def");
  EXPECT_EQ(Get(u"General", u"Missing", nullptr), u"");
  // A missing file gives the default and ERROR_FILE_NOT_FOUND.
  WCHAR buffer[16];
  // The count covers the characters of the default without its NUL, hence 4 for "dflt".
  EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"dflt", buffer, 16, u"C:\\Data\\none.ini"), 4u);
  EXPECT_EQ(std::u16string(buffer), u"dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProfileTest, ResultsAreCutToTheBuffer) {
  Put(kSample);
  struct Case {
    DWORD size;
    std::u16string value;
  };
  // "Value with spaces" has 17 characters.
  const Case cases[] = {
      {18, u"Value with spaces"}, {17, u"Value with space"}, {6, u"Value"}, {2, u"V"}, {1, u""}, {0, u""},
  };
  for (const Case& c : cases) {
    // Two spare characters keep index c.size inside the vector even for size 0, where the guard
    // check below reads element 0.
    std::vector<WCHAR> buffer(c.size + 2, u'#');
    DWORD n = GetPrivateProfileStringW(u"General", u"Name", u"", buffer.data(), c.size, kFile.c_str());
    EXPECT_EQ(n, c.value.size()) << c.size;
    EXPECT_EQ(std::u16string(buffer.data(), n), c.value) << c.size;
    // A size of 0 leaves no room even for the NUL, so nothing may be written. For other sizes at
    // most size - 1 characters are kept: 17 gives the 16 characters of "Value with space".
    if (c.size > 0) {
      EXPECT_EQ(buffer[n], 0) << c.size;
    }
    EXPECT_EQ(buffer[c.size], u'#') << c.size;  // nothing past the buffer
  }
  // The default is cut the same way (the "Model Name" read of 32 characters).
  WCHAR small[4];
  EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Missing", u"abcdef", small, 4, kFile.c_str()), 3u);
  EXPECT_EQ(std::u16string(small), u"abc");
}

TEST_F(ProfileTest, ListsOfSectionsKeysAndEntries) {
  Put(kSample);
  WCHAR buffer[512];
  // A null section asks for the section names. The count is 8 + 6 + 8 = 22, each name with its own
  // NUL, and the list's closing NUL sits uncounted at index 22.
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"x", buffer, 512, kFile.c_str());
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::u16string>{u"General", u"Other", u"general"}));
  EXPECT_EQ(n, 22u);
  EXPECT_EQ(buffer[n], 0);
  n = GetPrivateProfileSectionNamesW(buffer, 512, kFile.c_str());
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::u16string>{u"General", u"Other", u"general"}));

  // Lookup takes the first section that matches, so "general" lists the keys of [General] and Late
  // is absent. Both spellings of the repeated key are listed, although a read of either would find
  // the first.
  n = GetPrivateProfileStringW(u"general", nullptr, u"x", buffer, 512, kFile.c_str());
  EXPECT_EQ(SplitList(buffer, n), (std::vector<std::u16string>{u"Name", u"Quoted", u"Single", u"Mismatch", u"Empty",
                                                                u"NoEquals", u"Dup", u"dup", u"Tabs"}));

  // Entries come back with the blanks round the name and the value removed, so the Tabs line
  // becomes "Tabs=v". Unlike a single read, the quotes stay. Comments and blank lines are left
  // out.
  n = GetPrivateProfileSectionW(u"GENERAL", buffer, 512, kFile.c_str());
  EXPECT_EQ(SplitList(buffer, n),
            (std::vector<std::u16string>{u"Name=Value with spaces", u"Quoted=\"  keep inner  \"", u"Single='x'",
                                         u"Mismatch=\"abc'", u"Empty=", u"NoEquals", u"Dup=first", u"dup=second",
                                         u"Tabs=v"}));
  EXPECT_EQ(buffer[n], 0);
  EXPECT_EQ(buffer[n - 1], 0);

  // Missing sections give an empty list.
  buffer[0] = buffer[1] = u'#';
  // The marks put in beforehand prove that both NULs of the empty list are written by the call and
  // not left from the earlier one.
  EXPECT_EQ(GetPrivateProfileSectionW(u"Nothing", buffer, 512, kFile.c_str()), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 512, u"C:\\Data\\none.ini"), 0u);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(ProfileTest, ListsAreCutToNSizeMinusTwo) {
  Put("[A]\r\nk=1\r\n[BB]\r\n[CCC]\r\n");
  // The full list "A\0BB\0CCC\0\0" needs 10 characters and returns 9.
  struct Case {
    DWORD size;
    DWORD result;
    std::u16string content;  // the first `size` characters
  };
  // When the list does not fit, size - 2 characters are kept and two NULs follow. Size 9 keeps the
  // 7 characters "A\0BB\0CC" and ends with NULs at 7 and 8. The explicit lengths are needed
  // because the strings contain NULs.
  const Case cases[] = {
      {11, 9, std::u16string(u"A\0BB\0CCC\0\0#", 11)},
      {10, 9, std::u16string(u"A\0BB\0CCC\0\0", 10)},
      {9, 7, std::u16string(u"A\0BB\0CC\0\0", 9)},
      {4, 2, std::u16string(u"A\0\0\0", 4)},
      {2, 0, std::u16string(u"\0\0", 2)},
  };
  for (const Case& c : cases) {
    std::vector<WCHAR> buffer(c.size + 1, u'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), c.size, kFile.c_str()), c.result) << c.size;
    EXPECT_EQ(std::u16string(buffer.data(), c.size), c.content) << c.size;
    EXPECT_EQ(buffer[c.size], u'#') << c.size;
  }
  // The same rule for a section's entries.
  Put("[S]\r\nalpha=1\r\nbeta=22\r\n");
  WCHAR buffer[10];
  // "alpha=1" and its NUL fill the 8 characters allowed by size 10, so nothing of the second entry
  // appears and the two closing NULs take the last places.
  EXPECT_EQ(GetPrivateProfileSectionW(u"S", buffer, 10, kFile.c_str()), 8u);
  EXPECT_EQ(std::u16string(buffer, 10), std::u16string(u"alpha=1\0\0\0", 10));
}

TEST_F(ProfileTest, IntegersAreReadFromTheValue) {
  Put("[N]\r\na=42\r\nb= 17 \r\nc=12abc\r\nd=abc\r\ne=-5\r\nf=\r\ng=\"7\"\r\nh=+8\r\n");
  struct Case {
    const char16_t* key;
    UINT value;
  };
  // The default of 99 stands in for a missing or empty value only. Text without leading digits, as
  // in d, gives 0. Quotes are removed before the number is read, and -5 comes back wrapped to
  // unsigned.
  const Case cases[] = {
      {u"a", 42},   {u"B", 17}, {u"c", 12},  {u"d", 0},          {u"e", static_cast<UINT>(-5)},
      {u"f", 99},   {u"g", 7},  {u"h", 8},   {u"missing", 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntW(u"n", c.key, 99, kFile.c_str()), c.value) << Narrow(c.key);
  }
  EXPECT_EQ(GetPrivateProfileIntA("N", "a", 1, "C:\\Data\\test.ini"), 42u);
  EXPECT_EQ(GetPrivateProfileIntW(u"N", u"a", 3, u"C:\\Data\\none.ini"), 3u);
}

TEST_F(ProfileTest, Utf16FilesAreReadAndKeptInUtf16) {
  std::u16string text = u"[Größe]\r\nPapier=A4 – ½\r\n";
  std::string bytes = "\xFF\xFE";
  // The low byte goes first, to agree with the FF FE mark at the start.
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  Put(bytes);
  EXPECT_EQ(Get(u"GRÖSSE", u"papier"), u"<default>");  // ß has no one-character upper case
  EXPECT_EQ(Get(u"größe", u"papier"), u"A4 – ½");

  ASSERT_TRUE(Set(u"Größe", u"Neu", u"€"));
  std::u16string expected = text + u"Neu=€\r\n";
  std::string expectedBytes = "\xFF\xFE";
  for (char16_t c : expected) {
    expectedBytes += static_cast<char>(c & 0xFF);
    expectedBytes += static_cast<char>(c >> 8);
  }
  // Comparing all the bytes shows that the mark is still there once and that the added line is
  // UTF-16 as well.
  EXPECT_EQ(Bytes(), expectedBytes);
  EXPECT_EQ(Get(u"Größe", u"Neu"), u"€");
}

TEST_F(ProfileTest, AnsiFilesUseTheAnsiCodePage) {
  Put("[S]\r\nK=caf\xE9\r\n");
  EXPECT_EQ(Get(u"s", u"k"), u"café");
  ASSERT_TRUE(Set(u"S", u"Ü", u"ü"));
  EXPECT_EQ(Bytes(), "[S]\r\nK=caf\xE9\r\n\xDC=\xFC\r\n");
  // The narrow functions speak the ANSI code page.
  char narrow[32];
  EXPECT_EQ(GetPrivateProfileStringA("S", "\xDC", "", narrow, 32, "C:\\Data\\test.ini"), 1u);
  EXPECT_EQ(std::string(narrow), "\xFC");
  DWORD n = GetPrivateProfileSectionA("s", narrow, 32, "C:\\Data\\test.ini");
  // The first entry takes 7 bytes with its NUL and the second 4, which makes 11. The length is
  // given because the text has NULs inside.
  EXPECT_EQ(std::string(narrow, n), std::string("K=caf\xE9\0\xDC=\xFC\0", 11));
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "na\xEFve", "C:\\Data\\test.ini"));
  EXPECT_EQ(Get(u"S", u"K"), u"naïve");
}

TEST_F(ProfileTest, NarrowResultsAreCutInBytes) {
  qvplat::test::SetAnsiCodePage(932);
  // "日本" is two double-byte characters in code page 932.
  ASSERT_TRUE(Set(u"S", u"K", u"日本"));
  EXPECT_EQ(Bytes(), "[S]\r\nK=\x93\xFA\x96\x7B\r\n");
  char narrow[8];
  struct Case {
    DWORD size;
    std::string value;
  };
  // A double-byte character is kept whole or dropped. Size 4 leaves 3 bytes for text, and the
  // second character would need a fourth, so only 2 bytes come back. Size 2 leaves one byte, too
  // few for any character here.
  const Case cases[] = {{5, "\x93\xFA\x96\x7B"}, {4, "\x93\xFA"}, {3, "\x93\xFA"}, {2, ""}};
  for (const Case& c : cases) {
    DWORD n = GetPrivateProfileStringA("S", "K", "", narrow, c.size, "C:\\Data\\test.ini");
    EXPECT_EQ(std::string(narrow, n), c.value) << c.size;
    EXPECT_EQ(narrow[n], 0) << c.size;
  }
}

// ---------------------------------------------------------------------------
// Writing.

TEST_F(ProfileTest, NewFilesAreAnsiInWriteOrder) {
  ASSERT_TRUE(Set(u"Header", u"Model Name", u"Printer One"));
  ASSERT_TRUE(Set(u"Header", u"DRVVersion", u"1"));
  ASSERT_TRUE(Set(u"Sel Comment", u"String1", u""));
  ASSERT_TRUE(Set(u"ZFeature", u"Keyword", u"On"));
  // The lower-case name finds the existing [Header], so the key joins that section's end instead
  // of starting a new section at the end of the file.
  ASSERT_TRUE(Set(u"header", u"Sel Name", u"Mine"));
  EXPECT_EQ(Bytes(),
            "[Header]\r\nModel Name=Printer One\r\nDRVVersion=1\r\nSel Name=Mine\r\n"
            "[Sel Comment]\r\nString1=\r\n"
            "[ZFeature]\r\nKeyword=On\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"test.ini"});  // no temporary file left behind
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
  // Mixed line ends, stray blanks and a last line without a line end make any needless rewriting
  // visible in the byte comparison.
  const std::string original =
      "; comment kept\n"
      "[One]  \n"
      "a = 1\n"
      "  b=2  \n"
      "\n"
      "[Two]\r\n"
      "x=9";
  Put(original);
  // The changed line keeps the file's spelling of the key and its LF, but loses the blanks round
  // it: "  b=2  " becomes "b=3".
  ASSERT_TRUE(Set(u"one", u"B", u"3"));
  EXPECT_EQ(Bytes(),
            "; comment kept\n"
            "[One]  \n"
            "a = 1\n"
            "b=3\n"
            "\n"
            "[Two]\r\n"
            "x=9");
  // A new key goes after the section's last line, before its blank lines.
  ASSERT_TRUE(Set(u"One", u"c", u"new"));
  // The last line "x=9" has no line end, so one has to be added before the new key, or both would
  // run together.
  ASSERT_TRUE(Set(u"Two", u"y", u"8"));
  EXPECT_EQ(Bytes(),
            "; comment kept\n"
            "[One]  \n"
            "a = 1\n"
            "b=3\n"
            "c=new\r\n"
            "\n"
            "[Two]\r\n"
            "x=9\r\n"
            "y=8\r\n");
  // Deleting a key, then a section with everything in it.
  ASSERT_TRUE(Set(u"One", u"A", nullptr));
  ASSERT_TRUE(Set(u"TWO", nullptr, nullptr));
  EXPECT_EQ(Bytes(),
            "; comment kept\n"
            "[One]  \n"
            "b=3\n"
            "c=new\r\n"
            "\n");
}

TEST_F(ProfileTest, UnchangedWritesLeaveTheFileAlone) {
  ASSERT_TRUE(Set(u"S", u"K", u"v"));
  struct stat before;
  ASSERT_EQ(stat(Host(kFile).c_str(), &before), 0);
  ASSERT_TRUE(Set(u"s", u"K", u"v"));
  ASSERT_TRUE(Set(u"S", u"Missing", nullptr));
  ASSERT_TRUE(Set(u"Nothing", nullptr, nullptr));
  struct stat after;
  ASSERT_EQ(stat(Host(kFile).c_str(), &after), 0);
  // An equal inode number shows that the file was not replaced by a new one. The section name in
  // another case must not count as a change.
  EXPECT_EQ(before.st_ino, after.st_ino);
  // Deleting from a file that does not exist creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", nullptr, u"C:\\Data\\none.ini"));
  EXPECT_FALSE(fs::exists(Host(u"C:\\Data\\none.ini")));
}

TEST_F(ProfileTest, WriteFailuresAndSpecialArguments) {
  // The folder must exist.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", u"C:\\NoFolder\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A read-only file stays as it is.
  ASSERT_TRUE(Set(u"S", u"K", u"v"));
  ASSERT_TRUE(SetFileAttributesW(kFile.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Set(u"S", u"K", u"w"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Bytes(), "[S]\r\nK=v\r\n");
  // Setting the attributes replaces the whole set, so this also clears the read-only flag and lets
  // the next write through.
  ASSERT_TRUE(SetFileAttributesW(kFile.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The file's attributes stay across a rewrite.
  EXPECT_TRUE(Set(u"S", u"K", u"w"));
  EXPECT_EQ(GetFileAttributesW(kFile.c_str()), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // All NULL asks for a flush, which answers zero; a NULL section with a key is an error.
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"K", u"v", kFile.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProfileTest, BareFileNamesAreInTheWindowsFolder) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"v", u"bare.ini"));
  EXPECT_TRUE(fs::exists(Root() + "/drive_c/Windows/bare.ini"));
  WCHAR buffer[8];
  // The file is found under another case of its name, and the result is the one character "v".
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buffer, 8, u"BARE.INI"), 1u);
  // No name at all is win.ini there.
  ASSERT_TRUE(WritePrivateProfileStringW(u"windows", u"device", u"x", nullptr));
  EXPECT_TRUE(fs::exists(Root() + "/drive_c/Windows/win.ini"));
  // A relative path with a folder is taken against the current directory.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Data"));
  // The folder part, even if only ".\", is what separates this name from a bare one, which would
  // go to the Windows folder.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"v", u".\\rel.ini"));
  EXPECT_TRUE(fs::exists(Host(u"C:\\Data\\rel.ini")));
}

TEST_F(ProfileTest, WriteSectionReplacesTheEntries) {
  Put("[A]\r\nold=1\r\n; note\r\nold2=2\r\n\r\n[B]\r\nb=1\r\n");
  // The literal's own closing NUL supplies the second NUL that ends the list. The old entries and
  // the comment between them go, but the blank line before [B] stays.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"a", u"n1=x\0n2=y\0", kFile.c_str()));
  EXPECT_EQ(Bytes(), "[A]\r\nn1=x\r\nn2=y\r\n\r\n[B]\r\nb=1\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"C", u"c=3\0", kFile.c_str()));
  EXPECT_EQ(Bytes(), "[A]\r\nn1=x\r\nn2=y\r\n\r\n[B]\r\nb=1\r\n[C]\r\nc=3\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("B", "p=1\0q=2\0", "C:\\Data\\test.ini"));
  EXPECT_EQ(Get(u"B", u"q"), u"2");
  EXPECT_EQ(Get(u"B", u"b"), u"<default>");
}

TEST_F(ProfileTest, StructsUseHexWithAChecksum) {
  const BYTE data[] = {0x01, 0xAB, 0xFF};
  ASSERT_TRUE(WritePrivateProfileStructW(u"VSBInfo", u"Data", const_cast<BYTE*>(data), 3, kFile.c_str()));
  // 0x01 + 0xAB + 0xFF = 0x1AB: the checksum byte is AB.
  EXPECT_EQ(Bytes(), "[VSBInfo]\r\nData=01ABFFAB\r\n");

  BYTE back[3] = {};
  EXPECT_TRUE(GetPrivateProfileStructW(u"vsbinfo", u"DATA", back, 3, kFile.c_str()));
  EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));

  struct Case {
    const char* value;
    UINT size;
    DWORD error;
  };
  // A structure of n bytes needs 2n + 2 digits, so 8 digits fit size 3 only. With the length
  // right, a checksum of AC instead of AB or the non-hex digit G makes the data invalid.
  const Case failures[] = {
      {"01ABFFAB", 2, ERROR_BAD_LENGTH},   {"01ABFFAB", 4, ERROR_BAD_LENGTH}, {"01ABFFAC", 3, ERROR_INVALID_DATA},
      {"01ABFGAB", 3, ERROR_INVALID_DATA}, {"01ABFFA", 3, ERROR_BAD_LENGTH},
  };
  for (const Case& c : failures) {
    Put(std::string("[VSBInfo]\r\nData=") + c.value + "\r\n");
    // The array has four bytes because the largest size asked for is 4. The 7 shows that a failed
    // read leaves the first byte alone.
    BYTE untouched[4] = {7, 7, 7, 7};
    EXPECT_FALSE(GetPrivateProfileStructW(u"VSBInfo", u"Data", untouched, c.size, kFile.c_str())) << c.value;
    EXPECT_EQ(GetLastError(), c.error) << c.value;
    EXPECT_EQ(untouched[0], 7) << c.value;
  }
  Put("[VSBInfo]\r\nData=01abffab\r\n");
  EXPECT_TRUE(GetPrivateProfileStructW(u"VSBInfo", u"Data", back, 3, kFile.c_str()));
  EXPECT_FALSE(GetPrivateProfileStructW(u"VSBInfo", u"None", back, 3, kFile.c_str()));

  // An empty structure is its checksum alone; a NULL structure deletes the key.
  ASSERT_TRUE(WritePrivateProfileStructW(u"VSBInfo", u"Zero", const_cast<BYTE*>(data), 0, kFile.c_str()));
  EXPECT_EQ(Get(u"VSBInfo", u"Zero"), u"00");
  ASSERT_TRUE(WritePrivateProfileStructW(u"VSBInfo", u"Zero", nullptr, 0, kFile.c_str()));
  EXPECT_EQ(Get(u"VSBInfo", u"Zero"), u"<default>");
}

}  // namespace
