// The registry: key and value semantics, sizes and error codes, names,
// ordering, access rights, deleted keys, per-user hives and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/registry/registry_dump.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// Each int is narrowed to one char, so values such as 0xAB can be written as they are. Numbers
// wider than a byte must be spelled out lowest byte first: the DWORD 42 is {42, 0, 0, 0}.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// UTF-16 text as stored bytes, with or without its terminating NUL.
std::string Text(const std::u16string& text, bool withNul) {
  // size() counts UTF-16 units, so the byte length is twice that: u"abc" gives 6 bytes, or 8 with
  // its NUL.
  std::string out(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  if (withNul) out.append(2, '\0');
  return out;
}

// Passes exactly bytes.size() as the size and adds no terminator. A string value that should end
// in a NUL has to bring it along, through Text(..., true).
LONG Set(HKEY key, const char16_t* name, DWORD type, const std::string& bytes) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

// The starting values are markers: an rc of -1 cannot be taken for ERROR_SUCCESS, and a type of
// 0xDEAD shows that no type was reported.
struct Got {
  LONG rc = -1;
  DWORD type = 0xDEAD;
  std::string bytes;
};

// Reads a value in two calls, first without a buffer to learn the size and then with a buffer of
// just that size. If the first call fails, its code is returned with empty bytes, so error tests
// need only look at rc.
Got Get(HKEY key, const char16_t* name) {
  Got got;
  DWORD size = 0;
  got.rc = RegQueryValueExW(key, name, nullptr, &got.type, nullptr, &size);
  if (got.rc != ERROR_SUCCESS) return got;
  // The filler makes bytes that the second call reports but does not write show up in comparisons
  // with the expected data.
  got.bytes.assign(size, '\x55');
  got.rc = RegQueryValueExW(key, name, nullptr, &got.type, reinterpret_cast<BYTE*>(got.bytes.data()), &size);
  // The second call writes the size again, so the result is cut or grown to what that call
  // reported.
  got.bytes.resize(size);
  return got;
}

// Gives tests helpers that remember the handles they open, so that a failed assertion does not
// leave them open. A test that closes a handle itself must either never pass it to Keep or take it
// out of open_ afterwards.
class RegistryTest : public prntest::PlatformTest {
 protected:
  // The keys are closed before the base class tears the platform down. The results are not
  // checked, so a test that cares about closing has to check RegCloseKey in its own body.
  void TearDown() override {
    for (HKEY key : open_) RegCloseKey(key);
    PlatformTest::TearDown();
  }
  // Also opens a key that exists already, which tests use to get a handle for a parent made along
  // the way. A failure is recorded but does not stop the test, so the returned handle can be null.
  HKEY Create(HKEY base, const std::u16string& path, REGSAM access = KEY_ALL_ACCESS, DWORD options = 0) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(base, path.c_str(), 0, nullptr, options, access, nullptr, &key, nullptr);
    EXPECT_EQ(rc, ERROR_SUCCESS) << qvplat::ToUtf8(path);
    return Keep(key);
  }
  // Unlike Create, this never makes the key: a missing path is recorded as a failure.
  HKEY Open(HKEY base, const std::u16string& path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(base, path.c_str(), 0, access, &key);
    EXPECT_EQ(rc, ERROR_SUCCESS) << qvplat::ToUtf8(path);
    return Keep(key);
  }
  // Null is passed through but not stored, so the result of a failed create or open can be handed
  // in unchecked.
  HKEY Keep(HKEY key) {
    if (key) open_.push_back(key);
    return key;
  }
  // Treats each error as absence, not only ERROR_FILE_NOT_FOUND; tests that depend on the code
  // call RegOpenKeyExW themselves. The probe handle is closed here and does not reach open_.
  static bool Exists(HKEY base, const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  // Handles that TearDown will close, one entry for each handle given to Keep.
  std::vector<HKEY> open_;
};

TEST(RegistryConstants, HaveThePlatformsValues) {
  // The predefined roots are negative 32-bit numbers widened with their sign, so 0x80000000
  // becomes 0xFFFFFFFF80000000 in a 64-bit pointer. Widening without the sign would leave the
  // upper half zero and give a different handle.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT), 0xFFFFFFFF80000000ull);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER), 0xFFFFFFFF80000001ull);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE), 0xFFFFFFFF80000002ull);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(HKEY_USERS), 0xFFFFFFFF80000003ull);
  // The combined masks contain the single rights: 0x20019 includes 1 (query value) and 8
  // (enumerate sub-keys), while 0x20006 includes 2 (set value) and 4 (create sub-key). The access
  // rights test relies on that overlap.
  const std::pair<DWORD, DWORD> table[] = {
      {REG_NONE, 0},           {REG_SZ, 1},          {REG_EXPAND_SZ, 2},       {REG_BINARY, 3},
      {REG_DWORD, 4},          {REG_DWORD_BIG_ENDIAN, 5}, {REG_MULTI_SZ, 7},   {REG_QWORD, 11},
      {KEY_QUERY_VALUE, 1},    {KEY_SET_VALUE, 2},   {KEY_CREATE_SUB_KEY, 4},  {KEY_ENUMERATE_SUB_KEYS, 8},
      {KEY_READ, 0x20019},     {KEY_WRITE, 0x20006}, {KEY_ALL_ACCESS, 0xF003F}, {KEY_WOW64_64KEY, 0x100},
      {REG_OPTION_VOLATILE, 1}, {REG_CREATED_NEW_KEY, 1}, {REG_OPENED_EXISTING_KEY, 2}, {RRF_RT_ANY, 0xFFFF},
  };
  for (auto [constant, value] : table) EXPECT_EQ(constant, value);
}

TEST_F(RegistryTest, CreateMakesMissingParentsAndReportsTheDisposition) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Only the last part of the path is asked for, yet neither Test nor A exists, so the call has to
  // create the levels in between. The disposition speaks for the last key, B.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\A\\B", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  Keep(key);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\A"));

  HKEY again = nullptr;
  // The same path in lower case must find the existing key rather than create a second one.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\test\\a\\b", 0, nullptr, 0, KEY_READ, nullptr, &again,
                            &disposition),
            ERROR_SUCCESS);
  Keep(again);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Opening a key twice gives two handles, and each must be closed on its own.
  EXPECT_NE(again, key);

  // An empty sub-key gives a new handle of the same key.
  HKEY same = nullptr;
  ASSERT_EQ(RegCreateKeyExW(key, u"", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &same, &disposition), ERROR_SUCCESS);
  Keep(same);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Written through one handle as "v" and read through the other as "V", which shows both that the
  // handles share a key and that value names ignore case.
  ASSERT_EQ(Set(same, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"V").rc, ERROR_SUCCESS);

  // The old forms: RegCreateKeyW and RegOpenKeyW.
  HKEY old = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\Old", &old), ERROR_SUCCESS);
  Keep(old);
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\TEST\\OLD", &reopened), ERROR_SUCCESS);
  Keep(reopened);
  HKEY itself = nullptr;
  // With a null sub-key RegOpenKeyW hands back the handle it was given instead of a new one. The
  // result is therefore not passed to Keep: old is listed already and would be closed twice.
  EXPECT_EQ(RegOpenKeyW(old, nullptr, &itself), ERROR_SUCCESS);
  EXPECT_EQ(itself, old);
}

TEST_F(RegistryTest, KeyPathsAndNamesFollowThePlatformsRules) {
  // These lengths sit on both sides of the limit for one path component. The limit holds for each
  // component and not just the last, as the row with the long name in the middle shows.
  const std::u16string c255(255, u'k'), c256(256, u'k');
  struct Case {
    std::u16string path;
    LONG create;
  } cases[] = {
      {u"Plain", ERROR_SUCCESS},
      {u"Trailing\\", ERROR_SUCCESS},
      {u"Double\\\\Sep", ERROR_SUCCESS},
      {u"\\Leading", ERROR_BAD_PATHNAME},
      {c255, ERROR_SUCCESS},
      {c256, ERROR_INVALID_PARAMETER},
      {u"Deep\\" + c256 + u"\\x", ERROR_INVALID_PARAMETER},
  };
  HKEY base = Create(HKEY_CURRENT_USER, u"Software\\Names");
  for (const auto& c : cases) {
    // Starts as null, so the check in the failing branch shows that a refused call hands out no
    // handle.
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(base, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), c.create)
        << qvplat::ToUtf8(c.path);
    if (c.create == ERROR_SUCCESS) {
      Keep(key);
    } else {
      EXPECT_EQ(key, nullptr);
    }
  }
  EXPECT_TRUE(Exists(base, u"Trailing"));
  // The doubled separator counts as one, so the row created Sep directly below Double with no
  // empty-named key between them.
  EXPECT_TRUE(Exists(base, u"Double\\Sep"));
  EXPECT_FALSE(Exists(base, u"Deep"));  // nothing of a refused path is made

  // A non-null start value is needed here: only then does the null check prove that the failed
  // open cleared the output.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(base, u"Nope", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(RegOpenKeyExW(base, u"\\Plain", 0, KEY_READ, &missing), ERROR_BAD_PATHNAME);

  // Value names: up to 16,383 characters.
  const std::u16string v16383(16383, u'v'), v16384(16384, u'v');
  // The two names differ by one character, so the pair pins the limit exactly: 16,383 is accepted
  // and 16,384 is refused.
  EXPECT_EQ(Set(base, v16383.c_str(), REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  EXPECT_EQ(Set(base, v16384.c_str(), REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Get(base, v16383.c_str()).rc, ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryValueFollowsTheSizeRules) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
  ASSERT_EQ(Set(key, u"Data", REG_BINARY, Bytes({1, 2, 3, 4, 5})), ERROR_SUCCESS);
  // Each row is one call. The sizeAfter column is compared only when a size variable is passed,
  // and copied says whether the buffer must hold the five bytes. A buffer of 4 for 5 bytes gives
  // ERROR_MORE_DATA and reports 5, enough to try again; a missing value leaves the given 64
  // untouched.
  struct Case {
    const char* what;
    const char16_t* name;
    bool reserved;
    bool data;        // pass a buffer
    bool count;       // pass the size variable
    DWORD size;       // size given
    LONG rc;
    DWORD sizeAfter;  // size reported
    bool copied;
  } cases[] = {
      {"type only", u"Data", false, false, false, 0, ERROR_SUCCESS, 0, false},
      {"size query", u"Data", false, false, true, 0, ERROR_SUCCESS, 5, false},
      {"size query ignores size", u"Data", false, false, true, 1, ERROR_SUCCESS, 5, false},
      {"short buffer", u"Data", false, true, true, 4, ERROR_MORE_DATA, 5, false},
      {"zero buffer", u"Data", false, true, true, 0, ERROR_MORE_DATA, 5, false},
      {"exact buffer", u"Data", false, true, true, 5, ERROR_SUCCESS, 5, true},
      {"large buffer", u"Data", false, true, true, 64, ERROR_SUCCESS, 5, true},
      {"buffer without size", u"Data", false, true, false, 0, ERROR_INVALID_PARAMETER, 0, false},
      {"reserved", u"Data", true, false, true, 0, ERROR_INVALID_PARAMETER, 0, false},
      {"missing", u"Nope", false, true, true, 64, ERROR_FILE_NOT_FOUND, 64, false},
      {"name in other case", u"DATA", false, true, true, 5, ERROR_SUCCESS, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE buffer[64];
    // The filler does not occur in the stored data, so an unchanged buffer[5] proves that the copy
    // stopped after five bytes.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    DWORD size = c.size, type = 0xDEAD, reserved = 0;
    LONG rc = RegQueryValueExW(key, c.name, c.reserved ? &reserved : nullptr, &type, c.data ? buffer : nullptr,
                               c.count ? &size : nullptr);
    EXPECT_EQ(rc, c.rc);
    if (c.count) {
      EXPECT_EQ(size, c.sizeAfter);
    }
    // The type is reported even when the data does not fit, so a caller can learn it from a call
    // that was too short. For the other errors it is left unchecked.
    if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
      EXPECT_EQ(type, REG_BINARY);
    }
    if (c.copied) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), Bytes({1, 2, 3, 4, 5}));
      EXPECT_EQ(buffer[5], 0xEE);  // nothing written past the data
    }
  }
}

TEST_F(RegistryTest, TheDefaultValueHasAnEmptyOrNullName) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Default");
  EXPECT_EQ(Get(key, nullptr).rc, ERROR_FILE_NOT_FOUND);  // keys have none to begin with
  ASSERT_EQ(Set(key, nullptr, REG_SZ, Text(u"dflt", true)), ERROR_SUCCESS);
  // Stored under a null name and read under an empty one: both reach the same value.
  EXPECT_EQ(Get(key, u"").bytes, Text(u"dflt", true));
  // Writing through the other spelling replaces the type as well as the data; the read below with
  // a null name must see the DWORD and not the old string.
  ASSERT_EQ(Set(key, u"", REG_DWORD, Bytes({7, 0, 0, 0})), ERROR_SUCCESS);
  Got got = Get(key, nullptr);
  EXPECT_EQ(got.type, REG_DWORD);
  EXPECT_EQ(got.bytes, Bytes({7, 0, 0, 0}));

  // The buffer is filled beforehand so that a NUL in name[0] proves the terminator is written even
  // for a name of length 0.
  WCHAR name[8] = {u'x', u'x'};
  DWORD cch = 8;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(cch, 0u);
  EXPECT_EQ(name[0], u'\0');
  // Deleting by null also removes what the empty name refers to, so the second delete finds
  // nothing.
  EXPECT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u""), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, StoresExactlyTheBytesWritten) {
  // Several rows hold data that does not suit their type: strings without a NUL or with an odd
  // byte, a DWORD of 2 bytes, a type number with no name. The type is only a label at this level,
  // so the bytes must come back neither padded, cut nor refused.
  struct Case {
    const char* what;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"REG_SZ with its NUL", REG_SZ, Text(u"abc", true)},
      {"REG_SZ without a NUL", REG_SZ, Text(u"abc", false)},
      {"REG_SZ of odd length", REG_SZ, Text(u"ab", false) + "c"},
      {"empty REG_SZ", REG_SZ, ""},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, Text(u"%TEMP%\\x", true)},
      {"REG_MULTI_SZ", REG_MULTI_SZ, Text(u"one", true) + Text(u"two", true) + Text(u"", true)},
      {"empty REG_MULTI_SZ", REG_MULTI_SZ, Text(u"", true)},
      {"REG_DWORD", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
      {"REG_DWORD of 2 bytes", REG_DWORD, Bytes({1, 2})},
      {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, Bytes({0x12, 0x34, 0x56, 0x78})},
      {"REG_QWORD", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"REG_BINARY with NULs", REG_BINARY, Bytes({0, 0, 0xFF, 0})},
      {"empty REG_BINARY", REG_BINARY, ""},
      {"REG_NONE with data", REG_NONE, Bytes({9})},
      {"a type of its own", 0x12345u, Bytes({1, 2, 3})},
      {"large value", REG_BINARY, std::string(200000, '\x5A')},
  };
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Exact");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows write the same value name, so each one also replaces the type and length left by
    // the row before, for example when 5 bytes give way to none.
    ASSERT_EQ(Set(key, u"value", c.type, c.bytes), ERROR_SUCCESS);
    Got got = Get(key, u"value");
    EXPECT_EQ(got.rc, ERROR_SUCCESS);
    EXPECT_EQ(got.type, c.type);
    EXPECT_EQ(got.bytes, c.bytes);
  }
  // A NULL buffer with a size is refused; with size 0 it stores nothing.
  EXPECT_EQ(RegSetValueExW(key, u"null", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  EXPECT_EQ(RegSetValueExW(key, u"null", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"null").bytes, "");
}

TEST_F(RegistryTest, OverwritingKeepsTheNameAndThePlace) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Overwrite");
  ASSERT_EQ(Set(key, u"First", REG_SZ, Text(u"1", true)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Second", REG_SZ, Text(u"2", true)), ERROR_SUCCESS);
  // FIRST matches the existing First, so type and data change while the spelling and index 0 stay.
  // Deleting and setting again behaves differently, as the test of the creation order shows.
  ASSERT_EQ(Set(key, u"FIRST", REG_DWORD, Bytes({3, 0, 0, 0})), ERROR_SUCCESS);
  WCHAR name[16];
  DWORD cch = 16, type = 0;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, cch), u"First");
  EXPECT_EQ(type, REG_DWORD);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // A third value here would mean that the other spelling had been added as a name of its own.
  EXPECT_EQ(count, 2u);
}

TEST_F(RegistryTest, NamesIgnoreCaseBeyondAsciiAndKeepTheirSpelling) {
  // Each component tries a different part of case mapping: accented Latin with ß, Cyrillic,
  // accented Greek, a digraph that is a single character, and full-width Latin letters.
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Größe\\Ключ\\σοφία\\ǆ\\ａｂｃ");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"SOFTWARE\\GRÖSSE") == false);  // ß is not SS in a simple mapping
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"SOFTWARE\\GRÖßE\\КЛЮЧ\\ΣΟΦΊΑ\\Ǆ\\ＡＢＣ"));
  // The digraph has a third, titlecase form, ǅ. It must match too, which comparing only lower-case
  // and upper-case spellings would not show.
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"software\\größe\\ключ\\ΣΟΦΊΑ\\ǅ\\ａＢｃ"));

  ASSERT_EQ(Set(key, u"Värde", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"λόγος", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"VÄRDE").bytes, Bytes({1, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"ΛΌΓΟΣ").bytes, Bytes({2, 0, 0, 0}));
  EXPECT_EQ(Get(key, u"λόγοσ").bytes, Bytes({2, 0, 0, 0}));  // final and medial sigma fold alike
  EXPECT_EQ(Get(key, u"Varde").rc, ERROR_FILE_NOT_FOUND);   // letters stay distinct

  // Enumeration gives the names as first written.
  HKEY parent = Open(HKEY_CURRENT_USER, u"SOFTWARE", KEY_READ);
  WCHAR name[64];
  DWORD cch = 64;
  // Index 0 is the right place because the test creates just one key directly below Software; a
  // key made there earlier would shift it.
  ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, cch), u"Größe");
  // The size is both input and output: the last call left the length 5 of "Größe" in it, and
  // without the reset the next call would take that as the size of the buffer.
  cch = 64;
  ASSERT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, cch), u"λόγος");
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrder) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
  // The names are neither sorted nor in one case, so an order by name, with or without regard to
  // case, would give a different list.
  for (const char16_t* sub : {u"Zulu", u"alpha", u"Mike", u"bravo"}) Create(key, sub);
  for (const char16_t* value : {u"z", u"A", u"m", u"B"}) ASSERT_EQ(Set(key, value, REG_NONE, ""), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(key, u"ALPHA"), ERROR_SUCCESS);
  Create(key, u"Alpha");  // made again: now the last one
  // Removing A and setting it again as "a" moves the value to the end and takes the new spelling,
  // whereas overwriting it would have kept both its place and its name.
  ASSERT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"a", REG_NONE, ""), ERROR_SUCCESS);

  // Collects names by counting the index up until a call fails. The size is set back to 256 after
  // each name because the call replaced it with that name's length.
  auto keys = [&] {
    std::vector<std::u16string> names;
    WCHAR name[256];
    DWORD cch = 256;
    for (DWORD i = 0; RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
      names.emplace_back(name, cch);
      cch = 256;
    }
    return names;
  };
  auto values = [&] {
    std::vector<std::u16string> names;
    WCHAR name[256];
    DWORD cch = 256;
    for (DWORD i = 0; RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
      names.emplace_back(name, cch);
      cch = 256;
    }
    return names;
  };
  // The entries behind a deleted one move up: alpha left index 1, so Mike and bravo follow Zulu
  // directly and the key made again as Alpha closes the list.
  EXPECT_EQ(keys(), (std::vector<std::u16string>{u"Zulu", u"Mike", u"bravo", u"Alpha"}));
  EXPECT_EQ(values(), (std::vector<std::u16string>{u"z", u"m", u"B", u"a"}));

  WCHAR name[256];
  DWORD cch = 256;
  // The four entries have the indices 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 4, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValueW(key, 4, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, EnumValueReportsShortBuffersAsThePlatformDoes) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\EnumValue");
  // Six letters and the NUL make 7 UTF-16 units of 2 bytes each.
  ASSERT_EQ(Set(key, u"Test", REG_SZ, Text(u"foobar", true)), ERROR_SUCCESS);  // 14 bytes
  // The cch column is the name capacity in characters including the NUL, and cb is the data
  // capacity in bytes. "Test" needs 5, so a capacity of 4 fails. A short name buffer leaves cch as
  // given and does not report the length needed, while cb becomes 14 in each row that passes it.
  // Short data alone still lets the name through.
  struct Case {
    const char* what;
    bool name;
    DWORD cch;
    bool data;
    bool count;
    DWORD cb;
    LONG rc;
    DWORD cchAfter;
    DWORD cbAfter;
    bool nameCopied;
    bool dataCopied;
  } cases[] = {
      {"all fits", true, 5, true, true, 14, ERROR_SUCCESS, 4, 14, true, true},
      {"no room for the NUL", true, 4, true, true, 20, ERROR_MORE_DATA, 4, 14, false, false},
      {"short name", true, 2, true, true, 20, ERROR_MORE_DATA, 2, 14, false, false},
      {"zero name", true, 0, false, true, 0, ERROR_MORE_DATA, 0, 14, false, false},
      {"short data", true, 20, true, true, 13, ERROR_MORE_DATA, 4, 14, true, false},
      {"data size query", true, 20, false, true, 0, ERROR_SUCCESS, 4, 14, true, false},
      {"data without size", true, 20, true, false, 0, ERROR_INVALID_PARAMETER, 20, 0, false, false},
      {"no name buffer", false, 20, false, false, 0, ERROR_INVALID_PARAMETER, 20, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR name[32];
    BYTE data[32];
    // Both buffers are filled beforehand so that the checks below can tell an untouched buffer
    // from one that was partly written.
    std::fill(std::begin(name), std::end(name), u'x');
    std::fill(std::begin(data), std::end(data), 0xEE);
    DWORD cch = c.cch, cb = c.cb, type = 0xDEAD;
    LONG rc = RegEnumValueW(key, 0, c.name ? name : nullptr, &cch, nullptr, &type, c.data ? data : nullptr,
                            c.count ? &cb : nullptr);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(cch, c.cchAfter);
    if (c.count) {
      EXPECT_EQ(cb, c.cbAfter);
    }
    // The type arrives with ERROR_MORE_DATA too; only a call with bad parameters is exempt from
    // this check.
    if (rc != ERROR_INVALID_PARAMETER) {
      EXPECT_EQ(type, REG_SZ);
    }
    // The length of 5 takes the terminator into the comparison. Comparing the outcome with the
    // flag checks both directions: a copy where none belongs fails just like a missing one.
    EXPECT_EQ(std::u16string(name, 5) == std::u16string(u"Test\0", 5), c.nameCopied);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 14) == Text(u"foobar", true), c.dataCopied);
    // A name that does not fit must leave the buffer alone entirely; a cut-off "Te" would fail
    // here.
    if (!c.nameCopied) {
      EXPECT_EQ(name[0], u'x');
    }
    if (!c.dataCopied) {
      EXPECT_EQ(data[0], 0xEE);
    }
  }
}

TEST_F(RegistryTest, EnumKeyReportsShortBuffersAsThePlatformDoes) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\EnumKey");
  HKEY sub = nullptr;
  WCHAR cls[] = u"KeyClass";
  ASSERT_EQ(RegCreateKeyExW(key, u"Sub", 0, cls, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  Keep(sub);
  // "Sub" needs 4 characters with its NUL, so 4 succeeds and reports 3, while 3 fails. On failure
  // the given size stays as it was: 1 remains 1 and is not raised to the length needed.
  struct Case {
    DWORD cch;
    LONG rc;
    DWORD cchAfter;
  } cases[] = {{4, ERROR_SUCCESS, 3}, {256, ERROR_SUCCESS, 3}, {3, ERROR_MORE_DATA, 3}, {1, ERROR_MORE_DATA, 1}};
  for (const auto& c : cases) {
    WCHAR name[256];
    // The marker shows whether a name was written: it must turn into the S of "Sub" on success and
    // stay in place on failure.
    name[0] = u'x';
    DWORD cch = c.cch;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), c.rc) << c.cch;
    EXPECT_EQ(cch, c.cchAfter) << c.cch;
    EXPECT_EQ(name[0], c.rc == ERROR_SUCCESS ? u'S' : u'x');
  }
  WCHAR name[8], keyClass[16];
  DWORD cch = 8, cchClass = 16;
  FILETIME written{};
  ASSERT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, keyClass, &cchClass, &written), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(keyClass, cchClass), u"KeyClass");
  // A FILETIME counts 100-nanosecond steps since 1601, so for a present-day time the upper half is
  // never zero. The lower half may happen to be zero and is not checked.
  EXPECT_NE(written.dwHighDateTime, 0u);
  // The successful call left 3 in cch, so the name's capacity is restored first. The error must
  // then come from the class alone: its 8 characters need 9 places.
  cch = 8;
  cchClass = 8;  // no room for the class's NUL
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, keyClass, &cchClass, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyExW(key, 0, nullptr, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, QueryInfoKeyReportsCountsAndLongestEntries) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Info");
  Create(key, u"a");
  Create(key, u"Longest");
  Create(key, u"a\\below");  // grandchildren do not count
  // The longest name and the largest data belong to different values: v has 10 bytes of data,
  // LongerName has 10 characters but only 6 bytes. The two maxima must therefore be worked out
  // separately.
  ASSERT_EQ(Set(key, u"v", REG_BINARY, std::string(10, 'x')), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"LongerName", REG_SZ, Text(u"ab", true)), ERROR_SUCCESS);
  // The class length starts at 9 so that the expected 0 proves it was written.
  DWORD subKeys = 0, maxSubKey = 0, maxClass = 9, values = 0, maxValueName = 0, maxValue = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, &maxClass, &values, &maxValueName,
                             &maxValue, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSubKey, 7u);  // characters, without the NUL
  EXPECT_EQ(maxClass, 0u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxValueName, 10u);
  EXPECT_EQ(maxValue, 10u);  // bytes

  HKEY empty = Create(key, u"Empty");
  ASSERT_EQ(RegQueryInfoKeyW(empty, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                             &maxValue, nullptr, nullptr),
            ERROR_SUCCESS);
  // The variables still hold 2, 7, 2, 10 and 10 from the call above, so a sum of 0 shows that each
  // of the five was set to zero.
  EXPECT_EQ(subKeys + maxSubKey + values + maxValueName + maxValue, 0u);
}

TEST_F(RegistryTest, TheHandlesAccessRightsAreEnforced) {
  HKEY full = Create(HKEY_CURRENT_USER, u"Software\\Rights");
  Create(full, u"Sub");
  // Pairs an operation with the right it needs from the handle. Opening a sub-key needs none,
  // since the new handle gets rights of its own. The lambdas capture nothing, which is what lets
  // them be stored as plain function pointers.
  struct Op {
    const char* what;
    REGSAM needs;
    LONG (*run)(HKEY);
  } ops[] = {
      {"query value", KEY_QUERY_VALUE,
       [](HKEY k) { return RegQueryValueExW(k, u"v", nullptr, nullptr, nullptr, nullptr); }},
      {"enumerate values", KEY_QUERY_VALUE,
       [](HKEY k) {
         WCHAR n[8];
         DWORD c = 8;
         return RegEnumValueW(k, 0, n, &c, nullptr, nullptr, nullptr, nullptr);
       }},
      {"query info", KEY_QUERY_VALUE,
       [](HKEY k) {
         return RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
       }},
      {"get value", KEY_QUERY_VALUE,
       [](HKEY k) { return RegGetValueW(k, nullptr, u"v", RRF_RT_ANY, nullptr, nullptr, nullptr); }},
      {"set value", KEY_SET_VALUE, [](HKEY k) { return Set(k, u"v", REG_DWORD, Bytes({1, 0, 0, 0})); }},
      {"delete value", KEY_SET_VALUE,
       [](HKEY k) {
         return RegDeleteValueW(k, u"v");
       }},
      {"enumerate keys", KEY_ENUMERATE_SUB_KEYS,
       [](HKEY k) {
         WCHAR n[8];
         DWORD c = 8;
         return RegEnumKeyExW(k, 0, n, &c, nullptr, nullptr, nullptr, nullptr);
       }},
      {"open a sub-key", 0,
       [](HKEY k) {
         HKEY s = nullptr;
         LONG rc = RegOpenKeyExW(k, u"Sub", 0, KEY_READ, &s);
         // If the open failed, s is null and this close only returns an error, which is ignored;
         // rc already holds the result that counts.
         RegCloseKey(s);
         return rc;
       }},
  };
  // A mask of 0 still opens the key, but the handle is then good only for operations that need no
  // right. The last mask carries the 64-bit view flag, which must not disturb the rights beside
  // it.
  const REGSAM masks[] = {KEY_READ,  KEY_WRITE,     KEY_QUERY_VALUE, KEY_SET_VALUE,    KEY_ENUMERATE_SUB_KEYS,
                          0,         GENERIC_READ,  GENERIC_WRITE,   KEY_ALL_ACCESS | KEY_WOW64_64KEY};
  for (REGSAM mask : masks) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, mask, &key), ERROR_SUCCESS);
    REGSAM granted = mask;
    // The generic rights stand for the matching KEY_ sets, so the expectation is worked out from
    // the expanded mask.
    if (mask & GENERIC_READ) granted |= KEY_READ;
    if (mask & GENERIC_WRITE) granted |= KEY_WRITE;
    for (const auto& op : ops) {
      // The value is written again through the full handle before each operation because "delete
      // value" removes it. Otherwise later reads would report a missing value instead of the
      // access result.
      ASSERT_EQ(Set(full, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
      // All the needed bits must be granted. With KEY_WRITE, 0x20006, setting a value (2) works
      // but querying one (1) is denied.
      LONG expected = (granted & op.needs) == op.needs ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
      EXPECT_EQ(op.run(key), expected) << op.what << " with access 0x" << std::hex << mask;
    }
    RegCloseKey(key);
  }
}

TEST_F(RegistryTest, HandlesOfDeletedKeysReportKeyDeleted) {
  HKEY parent = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed");
  HKEY doomed = Create(parent, u"Key");
  ASSERT_EQ(Set(doomed, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(parent, u"Key"), ERROR_SUCCESS);

  WCHAR name[8];
  DWORD cch = 8;
  HKEY sub = nullptr;
  EXPECT_EQ(Get(doomed, u"v").rc, ERROR_KEY_DELETED);
  EXPECT_EQ(Set(doomed, u"v", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(doomed, u"v"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueW(doomed, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(doomed, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(doomed, u"child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_KEY_DELETED);
  // A null sub-key means the key itself, and even that is refused: a new handle cannot be had from
  // a deleted key.
  EXPECT_EQ(RegOpenKeyExW(doomed, nullptr, 0, KEY_READ, &sub), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(doomed), ERROR_KEY_DELETED);

  // A key made again under the same name is another key.
  Create(parent, u"Key");
  // The handle belongs to the deleted key and not to its path, so the new key of the same name
  // does not bring it back to life.
  EXPECT_EQ(Get(doomed, u"v").rc, ERROR_KEY_DELETED);
  // Closing is the one operation that still succeeds, so owners of such handles can release them
  // as usual.
  EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
  // Closed by the test itself, so the entry is removed to keep TearDown from closing it again.
  open_.erase(std::find(open_.begin(), open_.end(), doomed));
}

TEST_F(RegistryTest, DeletingKeysAndTrees) {
  HKEY base = Create(HKEY_CURRENT_USER, u"Software\\Del");
  Create(base, u"Tree\\A\\B");
  Create(base, u"Tree\\C");
  // Tree exists already as the parent of the keys above, so this only fetches a handle to it.
  HKEY tree = Create(base, u"Tree");
  ASSERT_EQ(Set(tree, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKeyW(base, u"Tree"), ERROR_ACCESS_DENIED);  // it has sub-keys
  EXPECT_EQ(RegDeleteKeyW(base, u"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(base, nullptr), ERROR_INVALID_PARAMETER);
  // C has no sub-keys, so the plain delete takes it, here through a path of two components
  // relative to base.
  EXPECT_EQ(RegDeleteKeyExW(base, u"Tree\\C", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(base, u"Tree\\C"));

  // Without a sub-key the tree delete empties the key and keeps it.
  ASSERT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(Exists(base, u"Tree"));
  EXPECT_FALSE(Exists(base, u"Tree\\A"));
  // The code matters: ERROR_FILE_NOT_FOUND says the value is gone but the handle still works,
  // whereas ERROR_KEY_DELETED would mean that the key itself had been removed.
  EXPECT_EQ(Get(tree, u"v").rc, ERROR_FILE_NOT_FOUND);

  Create(base, u"Tree\\A\\B");
  // Given a sub-key name, the tree delete removes that key along with its content, and the name is
  // matched without regard to case.
  ASSERT_EQ(RegDeleteTreeW(base, u"TREE"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(base, u"Tree"));
  EXPECT_EQ(RegDeleteTreeW(base, u"Tree"), ERROR_FILE_NOT_FOUND);

  Create(base, u"Shell\\A\\B");
  ASSERT_EQ(SHDeleteKeyW(base, u"Shell"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(base, u"Shell"));
  EXPECT_EQ(SHDeleteKeyW(base, u"Shell"), ERROR_FILE_NOT_FOUND);

  // A handle opened for reading cannot empty a key that has values.
  HKEY reader = Open(HKEY_CURRENT_USER, u"Software\\Del", KEY_READ);
  // Set through base, since the reader handle lacks the right to write. The value gives the
  // refused delete something to remove, and the check after it shows that nothing was lost.
  ASSERT_EQ(Set(base, u"keep", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(reader, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Get(base, u"keep").rc, ERROR_SUCCESS);

  // The roots and the users' hives stay.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\Del"));
}

TEST_F(RegistryTest, EachUserHasAHiveOfTheirOwn) {
  // HKEY_CURRENT_USER is resolved through the current user name at the time of the call, so
  // changing the name switches the hive for later opens.
  qvplat::test::SetUserName(u"alice");
  HKEY alice = Create(HKEY_CURRENT_USER, u"Software\\Prefs");
  ASSERT_EQ(Set(alice, u"Color", REG_SZ, Text(u"red", true)), ERROR_SUCCESS);

  qvplat::test::SetUserName(u"bob");
  EXPECT_FALSE(Exists(HKEY_CURRENT_USER, u"Software\\Prefs"));
  HKEY bob = Create(HKEY_CURRENT_USER, u"Software\\Prefs");
  ASSERT_EQ(Set(bob, u"Color", REG_SZ, Text(u"blue", true)), ERROR_SUCCESS);

  // Each hive is HKEY_USERS\<user>; a handle keeps its key when the user changes.
  HKEY viaUsers = Open(HKEY_USERS, u"ALICE\\Software\\Prefs", KEY_READ);
  EXPECT_EQ(Get(viaUsers, u"Color").bytes, Text(u"red", true));
  EXPECT_EQ(Get(alice, u"Color").bytes, Text(u"red", true));
  EXPECT_EQ(Get(Open(HKEY_CURRENT_USER, u"Software\\Prefs", KEY_READ), u"Color").bytes, Text(u"blue", true));
  // The hive key is refused as a whole; a hive that does not exist gives ERROR_FILE_NOT_FOUND
  // instead, as the transaction test shows.
  EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, u"bob"), ERROR_ACCESS_DENIED);

  // A user name with a backslash is still the name of one hive key.
  qvplat::test::SetUserName(u"corp\\carol");
  HKEY carol = Create(HKEY_CURRENT_USER, u"Software\\Prefs");
  ASSERT_EQ(Set(carol, u"Color", REG_SZ, Text(u"green", true)), ERROR_SUCCESS);
  EXPECT_EQ(Get(Open(HKEY_CURRENT_USER, u"Software\\Prefs", KEY_READ), u"Color").bytes, Text(u"green", true));
  // If the backslash had split the name, a key corp with a child carol would have been made and
  // this lookup would succeed.
  EXPECT_FALSE(Exists(HKEY_USERS, u"corp"));
}

TEST_F(RegistryTest, ClassesRootIsTheMachinesClassesKey) {
  HKEY clsid = Create(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32");
  ASSERT_EQ(Set(clsid, nullptr, REG_SZ, Text(u"x.dll", true)), ERROR_SUCCESS);
  // The key was made through HKEY_CLASSES_ROOT only. Finding its default value under
  // SOFTWARE\Classes shows that both paths lead to one key and not to two copies.
  HKEY viaMachine = Open(HKEY_LOCAL_MACHINE,
                         u"SOFTWARE\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", KEY_READ);
  EXPECT_EQ(Get(viaMachine, nullptr).bytes, Text(u"x.dll", true));
}

TEST_F(RegistryTest, GetValueRestrictsTypesAndTerminatesStrings) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Get");
  // Several values are left incomplete on purpose: sz has no NUL, odd has half a character, and
  // multi lacks the empty string that ends a list. RegGetValueW has to complete them on reading.
  ASSERT_EQ(Set(key, u"sz", REG_SZ, Text(u"abc", false)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"odd", REG_SZ, Text(u"a", false) + "b"), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"multi", REG_MULTI_SZ, Text(u"x", true)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"dword", REG_DWORD, Bytes({5, 0, 0, 0})), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"bin4", REG_BINARY, Bytes({1, 2, 3, 4})), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"bin3", REG_BINARY, Bytes({1, 2, 3})), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"expand", REG_EXPAND_SZ, Text(u"%QV_REG_TEST%!", true)), ERROR_SUCCESS);
  // The rows for "expand" depend on this variable: %QV_REG_TEST%! becomes ok!, which takes 8 bytes
  // with its NUL.
  ASSERT_EQ(SetEnvironmentVariableW(u"QV_REG_TEST", u"ok"), TRUE);
  Create(key, u"Sub");
  ASSERT_EQ(Set(Open(key, u"Sub"), u"deep", REG_DWORD, Bytes({9, 0, 0, 0})), ERROR_SUCCESS);

  // The bytes column is what the caller receives, not what is stored. The 3 bytes of "odd" are
  // padded to 4 and then get a 2-byte NUL, 6 in all. RRF_RT_DWORD also admits binary data of 4
  // bytes: bin4 passes and bin3 is a mismatch. In failing rows type and bytes are placeholders
  // that are not compared.
  struct Case {
    const char16_t* sub;
    const char16_t* name;
    DWORD flags;
    LONG rc;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {nullptr, u"sz", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, Text(u"abc", true)},
      {nullptr, u"odd", RRF_RT_ANY, ERROR_SUCCESS, REG_SZ, Text(u"a", false) + "b" + std::string(3, '\0')},
      {nullptr, u"multi", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ, Text(u"x", true) + Text(u"", true)},
      {nullptr, u"sz", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE, 0, ""},
      {nullptr, u"dword", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD, Bytes({5, 0, 0, 0})},
      {nullptr, u"bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, Bytes({1, 2, 3, 4})},
      {nullptr, u"bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, ""},
      {nullptr, u"bin3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, Bytes({1, 2, 3})},
      {nullptr, u"expand", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, Text(u"ok!", true)},
      {nullptr, u"expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ,
       Text(u"%QV_REG_TEST%!", true)},
      {nullptr, u"expand", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, ""},
      {nullptr, u"dword", 0, ERROR_INVALID_PARAMETER, 0, ""},
      {nullptr, u"none", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, ""},
      {u"Sub", u"deep", RRF_RT_REG_DWORD, ERROR_SUCCESS, REG_DWORD, Bytes({9, 0, 0, 0})},
      {u"NoSub", u"deep", RRF_RT_REG_DWORD, ERROR_FILE_NOT_FOUND, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvplat::ToUtf8(c.name));
    DWORD type = 0, size = 0;
    // The size query must already count the added terminators, 8 bytes for the stored 6 of "abc",
    // or the buffer allocated from it would be too small for the read below.
    LONG rc = RegGetValueW(key, c.sub, c.name, c.flags, &type, nullptr, &size);
    EXPECT_EQ(rc, c.rc);
    if (rc != ERROR_SUCCESS) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.bytes.size());
    std::string buffer(size, '\x55');
    ASSERT_EQ(RegGetValueW(key, c.sub, c.name, c.flags, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(buffer, c.bytes);
    // For an empty result size - 1 would wrap around to the largest DWORD, so the short-buffer
    // check is skipped.
    if (size == 0) continue;
    // One byte too few must fail and report the full size. The buffer still holds the data of the
    // successful read, so zeros afterwards prove that RRF_ZEROONFAILURE cleared it.
    DWORD shortSize = size - 1;
    EXPECT_EQ(RegGetValueW(key, c.sub, c.name, c.flags | RRF_ZEROONFAILURE, &type, buffer.data(), &shortSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(shortSize, size);
    // Only the announced size - 1 bytes may be touched, so the last byte of the buffer is left out
    // of the comparison.
    EXPECT_EQ(buffer.substr(0, size - 1), std::string(size - 1, '\0'));
  }
}

TEST_F(RegistryTest, HandleChecks) {
  // Closing a predefined root succeeds without ending its use: the flush at the end of this test
  // still works on it.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  HKEY key = nullptr;
  // Called directly and not through Create, because the test closes the handle itself and TearDown
  // must not see it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Close", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Get(key, u"v").rc, ERROR_INVALID_HANDLE);
  // This root constant exists but has no key behind it here, so it is treated as a bad handle and
  // not as a missing value.
  EXPECT_EQ(Get(HKEY_CURRENT_CONFIG, u"v").rc, ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, VolatileKeysTakeOnlyVolatileChildren) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Vol", KEY_ALL_ACCESS, REG_OPTION_VOLATILE);
  HKEY child = nullptr;
  // The parent lives only for a while, so a lasting child below it is refused with a code of its
  // own instead of being made volatile silently.
  EXPECT_EQ(RegCreateKeyExW(key, u"Stable", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                            nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  EXPECT_EQ(RegCreateKeyExW(key, u"Fleeting", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                            nullptr),
            ERROR_SUCCESS);
  Keep(child);
  // The option value is rejected before the parent is considered; as it lacks the volatile bit,
  // the other order would give ERROR_CHILD_MUST_BE_VOLATILE.
  EXPECT_EQ(RegCreateKeyExW(key, u"x", 0, nullptr, 0x100, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EachSystemRootHasItsOwnDatabase) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rooted");
  ASSERT_EQ(Set(key, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(Root() + "/registry.db"));
  EXPECT_TRUE(std::filesystem::exists(Root() + "/registry.db-wal"));  // WAL mode

  const std::string other = Root() + "/other";
  qvplat::test::ResetPlatform(other);
  EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Rooted"));
  // The handle is refused rather than applied to the new database, where it could otherwise reach
  // an unrelated key.
  EXPECT_EQ(Get(key, u"v").rc, ERROR_INVALID_HANDLE);  // a handle of the other root
  EXPECT_TRUE(std::filesystem::exists(other + "/registry.db"));

  // Going back makes both the data and the old handle usable again, so switching roots does not
  // discard handles. It also lets TearDown close this one.
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(Get(key, u"v").rc, ERROR_SUCCESS);
}

TEST_F(RegistryTest, ADamagedDatabaseGivesAClearError) {
  {
    // The inner block closes the stream, so the junk is on disk before the first registry call of
    // this test opens the file.
    std::ofstream junk(Root() + "/registry.db", std::ios::binary);
    junk << std::string(8192, 'J');
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(key, nullptr);
  // A second call on a predefined root gets the same code, so the damage is reported again and not
  // only on first contact.
  EXPECT_EQ(Get(HKEY_LOCAL_MACHINE, u"v").rc, ERROR_BADDB);
}

TEST_F(RegistryTest, TransactionsCommitTogetherOrNotAtAll) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tx");
  {
    // Leaving the block without Commit rolls back what was done in it. The key itself was created
    // before, so its handle stays valid for the checks that follow.
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"a", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    Create(key, u"Sub");
    EXPECT_EQ(Get(key, u"a").rc, ERROR_SUCCESS);  // seen inside
  }  // not committed
  EXPECT_EQ(Get(key, u"a").rc, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists(key, u"Sub"));

  {
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(Set(key, u"a", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    // A failing call inside undoes only its own part.
    EXPECT_EQ(RegDeleteTreeW(HKEY_USERS, u"nobody-here"), ERROR_FILE_NOT_FOUND);
    {
      // An inner transaction can be dropped on its own: "b" disappears, "a" stays, and the outer
      // commit must not bring "b" back.
      qvplat::RegistryTransaction inner;
      ASSERT_EQ(Set(key, u"b", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_SUCCESS);
    }  // the inner one rolls back
    {
      qvplat::RegistryTransaction inner;
      ASSERT_EQ(Set(key, u"c", REG_DWORD, Bytes({3, 0, 0, 0})), ERROR_SUCCESS);
      EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    // Makes "a" and the committed inner part "c" permanent together.
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(Get(key, u"a").rc, ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"b").rc, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Get(key, u"c").rc, ERROR_SUCCESS);
}

TEST_F(RegistryTest, ThreadsOfOneProcessShareTheRegistrySafely) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Threads");
  ASSERT_EQ(Set(key, u"count", REG_DWORD, Bytes({0, 0, 0, 0})), ERROR_SUCCESS);
  auto increment = [key] {
    for (int i = 0; i < 50; ++i) {
      // The read, the increment and the write have to be one unit. Without the transaction two
      // threads could both read 7 and both write 8, and one step would be lost.
      qvplat::RegistryTransaction tx;
      DWORD value = 0, size = sizeof(value);
      RegQueryValueExW(key, u"count", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      ++value;
      RegSetValueExW(key, u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
      // Another thread's call must neither see this nor join it.
      if (i % 10 == 0) std::this_thread::yield();
      // Without this call the destructor would undo the increment at the end of the pass.
      tx.Commit();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(increment);
  // All threads must end before the result is read, and before TearDown closes the handle they
  // share.
  for (auto& t : threads) t.join();
  // Four threads with 50 steps each make 200, which still fits into the lowest byte.
  EXPECT_EQ(Get(key, u"count").bytes, Bytes({200, 0, 0, 0}));
}

TEST_F(RegistryTest, DumpWritesTheTreeAsText) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\DumpMe");
  ASSERT_EQ(Set(key, nullptr, REG_SZ, Text(u"root", true)), ERROR_SUCCESS);
  // Covers two things at once: the quote must be escaped in the dump, and the missing NUL must be
  // noted after the text.
  ASSERT_EQ(Set(key, u"Text", REG_SZ, Text(u"a\"b", false)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Count", REG_DWORD, Bytes({42, 0, 0, 0})), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"List", REG_MULTI_SZ, Text(u"x", true) + Text(u"y", true) + Text(u"", true)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"Blob", REG_BINARY, Bytes({1, 0xAB, 0xFF})), ERROR_SUCCESS);
  // The fifth byte from the low end is 1, so the number is 2 to the power of 32, 4294967296.
  ASSERT_EQ(Set(key, u"Big", REG_QWORD, Bytes({0, 0, 0, 0, 1, 0, 0, 0})), ERROR_SUCCESS);
  // Three bytes make one whole character and one left over; the dump shows the A and then the odd
  // byte as 0x42.
  ASSERT_EQ(Set(key, u"Odd", REG_SZ, Text(u"A", false) + "B"), ERROR_SUCCESS);
  // Two bytes are too few for a DWORD, so the dump falls back to the size and the raw bytes
  // instead of making up a number.
  ASSERT_EQ(Set(key, u"Short", REG_DWORD, Bytes({1, 2})), ERROR_SUCCESS);
  HKEY child = Create(key, u"Child");
  // Big-endian data is read highest byte first, so 0, 0, 1, 0 is 0x100 or 256. Read the other way
  // round it would be 65536.
  ASSERT_EQ(Set(child, u"Größe", REG_DWORD_BIG_ENDIAN, Bytes({0, 0, 1, 0})), ERROR_SUCCESS);
  Create(child, u"Leaf");

  std::string text;
  ASSERT_EQ(qvplat::DumpRegistryPath(u"HKLM\\SOFTWARE\\DumpMe", text), ERROR_SUCCESS);
  // Fixes the whole layout: values in the order they were written, the default value as @, the
  // key's own values before its children, and an empty line between keys but not after the last. A
  // key without values, such as Leaf, still gets its heading.
  EXPECT_EQ(text,
            "[HKLM\\SOFTWARE\\DumpMe]\n"
            "  @ = REG_SZ \"root\"\n"
            "  \"Text\" = REG_SZ \"a\\\"b\" (no terminator)\n"
            "  \"Count\" = REG_DWORD 0x0000002A (42)\n"
            "  \"List\" = REG_MULTI_SZ [\"x\", \"y\"]\n"
            "  \"Blob\" = REG_BINARY (3 bytes) 01 AB FF\n"
            "  \"Big\" = REG_QWORD 0x0000000100000000 (4294967296)\n"
            "  \"Odd\" = REG_SZ \"A\" (no terminator) (odd byte 0x42)\n"
            "  \"Short\" = REG_DWORD (2 bytes) 01 02\n"
            "\n"
            "[HKLM\\SOFTWARE\\DumpMe\\Child]\n"
            "  \"Größe\" = REG_DWORD_BIG_ENDIAN 0x00000100 (256)\n"
            "\n"
            "[HKLM\\SOFTWARE\\DumpMe\\Child\\Leaf]\n");
  EXPECT_EQ(qvplat::DumpRegistryPath(u"HKLM\\SOFTWARE\\Missing", text), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(qvplat::DumpRegistryPath(u"HKXX\\SOFTWARE", text), ERROR_BAD_PATHNAME);
}

TEST_F(RegistryTest, KeysOpenByTheirFullPath) {
  HKEY key = nullptr;
  // The last argument asks for a missing key to be created. The calls below leave it out, and
  // there a missing path gives ERROR_FILE_NOT_FOUND.
  ASSERT_EQ(qvplat::OpenRegistryPath(u"HKEY_CURRENT_USER\\Software\\ByPath", KEY_ALL_ACCESS, &key, true),
            ERROR_SUCCESS);
  Keep(key);
  ASSERT_EQ(Set(key, u"v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
  HKEY again = nullptr;
  // Short root names work like the long ones, and the root is matched without regard to case.
  ASSERT_EQ(qvplat::OpenRegistryPath(u"hkcu\\SOFTWARE\\bypath", KEY_READ, &again), ERROR_SUCCESS);
  Keep(again);
  EXPECT_EQ(Get(again, u"v").rc, ERROR_SUCCESS);
  const std::u16string user = qvplat::UserName();
  // The current user's hive can also be reached by name below HKU, so this opens the key that was
  // created through HKEY_CURRENT_USER.
  ASSERT_EQ(qvplat::OpenRegistryPath(u"HKU\\" + user + u"\\Software\\ByPath", KEY_READ, &again), ERROR_SUCCESS);
  Keep(again);
  EXPECT_EQ(qvplat::OpenRegistryPath(u"HKCU\\Software\\Nope", KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  // The path must begin with the name of a root; there is no default root for a relative one.
  EXPECT_EQ(qvplat::OpenRegistryPath(u"Software\\ByPath", KEY_READ, &again), ERROR_BAD_PATHNAME);
  HKEY root = nullptr;
  std::u16string rest;
  // Splitting works on the text alone: this test never creates the key, yet the root and the
  // remaining path come back, without the separator between them.
  ASSERT_TRUE(qvplat::SplitRegistryPath(u"HKCR\\CLSID\\{x}", &root, &rest));
  EXPECT_EQ(root, HKEY_CLASSES_ROOT);
  EXPECT_EQ(rest, u"CLSID\\{x}");
}

}  // namespace
