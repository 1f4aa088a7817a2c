// FormatMessageW/A, the local and global memory blocks and debugger output.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using MessageTest = prntest::PlatformTest;

// Formats `source` from a string with an argument array into a buffer.
std::u16string FormatArray(const char16_t* source, const std::vector<DWORD_PTR>& args, DWORD extraFlags = 0) {
  // The size passed with this buffer counts characters, not bytes, and the return value leaves out
  // the NUL, so the string is built from the count.
  WCHAR buffer[512];
  // With the array flag the last parameter is read as an array of pointer-sized slots, %1 being
  // slot 0, so the vector's data is cast to the va_list pointer the signature asks for. An empty
  // vector may pass null here, which suits templates without inserts.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | extraFlags, source, 0, 0,
                                 buffer, 512, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args.data())));
  // Zero is the failure return. The marker text makes a failed call show up as a readable
  // mismatch.
  if (n == 0) return u"<failed>";
  return std::u16string(buffer, n);
}

// Formats `source` from a string with the variable arguments after it.
std::u16string FormatVarargs(const char16_t* source, ...) {
  va_list args;
  va_start(args, source);
  WCHAR buffer[512];
  // Without the array flag the function takes the address of a va_list. The list is ended before
  // the return, whether or not the call succeeded.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, source, 0, 0, buffer, 512, &args);
  va_end(args);
  return n == 0 ? u"<failed>" : std::u16string(buffer, n);
}

// Cuts each UTF-16 unit to one char, which keeps the text intact for ASCII templates; it serves to
// label a failed case.
std::string AsciiText(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Array slots are integers as wide as a pointer, so a string insert travels as its address. The
// text must outlive the call, as string literals do.
DWORD_PTR Ptr(const char16_t* s) { return reinterpret_cast<DWORD_PTR>(s); }
DWORD_PTR Ptr(const char* s) { return reinterpret_cast<DWORD_PTR>(s); }

struct InsertCase {
  const char16_t* source;
  std::vector<DWORD_PTR> args;
  const char16_t* expected;
};

TEST_F(MessageTest, InsertsAndPrintfFormats) {
  // A star takes its number from the slots: for %1!*.*u! with 6, 3, 5 the width is 6, the
  // precision 3 and the value 5, giving "005" padded to six. In %1!*s!|%3 the width uses slot 1
  // and the string slot 2, so the next insert is %3. An insert number has at most two digits,
  // hence %123 is insert 12 followed by a literal 3.
  const InsertCase cases[] = {
      {u"%1 is %2", {Ptr(u"A4"), Ptr(u"210 x 297")}, u"A4 is 210 x 297"},
      {u"%2-%1-%2", {Ptr(u"a"), Ptr(u"b")}, u"b-a-b"},
      {u"%1!d! items", {static_cast<DWORD_PTR>(-5)}, u"-5 items"},
      {u"%1!u!", {static_cast<DWORD_PTR>(0xFFFFFFFFu)}, u"4294967295"},
      {u"%1!x!/%1!X!/%1!08X!", {0xbeef}, u"beef/BEEF/0000BEEF"},
      {u"%1!ld! %2!lu!", {static_cast<DWORD_PTR>(-7), 7}, u"-7 7"},
      {u"[%1!5d!][%1!-5d!][%1!05d!]", {42}, u"[   42][42   ][00042]"},
      {u"[%1!6s!][%1!-6s!][%1!.2s!]", {Ptr(u"abc")}, u"[   abc][abc   ][ab]"},
      {u"%1!c!%2!c!", {u'O', u'K'}, u"OK"},
      {u"%1!S!", {Ptr("narrow")}, u"narrow"},
      {u"%1!*.*u!", {6, 3, 5}, u"   005"},
      {u"%1!*s!|%3", {4, Ptr(u"x"), Ptr(u"y")}, u"   x|y"},
      {u"%10 and %1", {Ptr(u"one"), 0, 0, 0, 0, 0, 0, 0, 0, Ptr(u"ten")}, u"ten and one"},
      {u"%123", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Ptr(u"twelve")}, u"twelve3"},
      {u"%1!s!!", {Ptr(u"hi")}, u"hi!"},
      {u"%1", {0}, u"(null)"},
      {u"Welcome %1!", {Ptr(u"back")}, u"Welcome back!"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatArray(c.source, c.args), c.expected) << AsciiText(c.source);
}

TEST_F(MessageTest, EscapesAndLineBreaks) {
  // A percent escape yields its character or break, %0 ends the text at once, and a lone CR or LF
  // in the source comes out as CR LF, as does a CR LF pair.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"100%% sure", u"100% sure"},
      {u"a%nb", u"a\r\nb"},
      {u"a%rb%tc", u"a\rb\tc"},
      {u"a%bb% c", u"a b c"},
      {u"%.%!", u".!"},
      {u"stop%0 never shown", u"stop"},
      {u"line1\r\nline2", u"line1\r\nline2"},
      {u"line1\nline2\rline3", u"line1\r\nline2\r\nline3"},
      {u"trailing %", u"trailing "},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(FormatArray(source, {}), expected);
}

TEST_F(MessageTest, WidthMaskTurnsRegularBreaksIntoBlanks) {
  // The low byte of the flags is the line width, and the full mask means no wrapping. A CR LF pair
  // counts as one break and gives one blank, while %n is a hard break and stays.
  EXPECT_EQ(FormatArray(u"one\r\ntwo%nthree\nfour", {}, FORMAT_MESSAGE_MAX_WIDTH_MASK), u"one two\r\nthree four");
  // A width below the mask wraps lines at their last blank within the width.
  EXPECT_EQ(FormatArray(u"aaa bbb ccc ddd", {}, 8), u"aaa bbb\r\nccc ddd");
  // With no blank to break at, a word is cut at the width: ten characters at width 4 become 4, 4
  // and 2.
  EXPECT_EQ(FormatArray(u"abcdefghij", {}, 4), u"abcd\r\nefgh\r\nij");
}

TEST_F(MessageTest, IgnoreInsertsKeepsSequencesForLaterFormatting) {
  WCHAR buffer[64];
  // Since no insert is expanded, null arguments are fine. The %% stays doubled too, so a later
  // formatting pass still reads it as one percent sign.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"%1!d! of %2 %%", 0, 0,
                                 buffer, 64, nullptr);
  EXPECT_EQ(std::u16string(buffer, n), u"%1!d! of %2 %%");
}

// A va_list can only be walked forward, and each step needs the argument's type. To print %3
// first, the types of %1 and %2 must be taken from their own inserts later in the template.
TEST_F(MessageTest, VariableArgumentsAreReadInInsertOrder) {
  EXPECT_EQ(FormatVarargs(u"%1 has %2!d! pages", u"Job", 12), u"Job has 12 pages");
  // Inserts read out of order still take their own arguments.
  EXPECT_EQ(FormatVarargs(u"%3!s!:%1!d!:%2!x!", -3, 255, u"z"), u"z:-3:ff");
  // The value does not fit into 32 bits, so a short read would change the digits, and the %2 after
  // it shows that the following argument is still found.
  EXPECT_EQ(FormatVarargs(u"%1!I64u!/%2", 10000000000ull, u"x"), u"10000000000/x");
}

TEST_F(MessageTest, AllocatedBufferIsFreedWithLocalFree) {
  const DWORD_PTR args[] = {Ptr(u"Letter"), Ptr(u"8.5"), Ptr(u"11")};
  LPWSTR text = nullptr;
  // With the allocate flag the buffer parameter is really the address of a pointer that receives
  // the new block, hence the cast of &text. The size then means a minimum, and 0 sets none.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING |
                                     FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                 u"%1 (%2 x %3 in)", 0, 0, reinterpret_cast<LPWSTR>(&text), 0,
                                 reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
  ASSERT_EQ(n, 20u);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Letter (8.5 x 11 in)");
  // Twenty characters and the NUL need 21 units; the check allows a larger block.
  EXPECT_GE(LocalSize(text), 21 * sizeof(WCHAR));
  // LocalFree returns null on success and hands the block back on failure.
  EXPECT_EQ(LocalFree(text), nullptr);
}

TEST_F(MessageTest, CallerBufferSizeRules) {
  WCHAR buffer[8];
  // "abcdefg" and its NUL fit exactly into 8 characters; one more does not.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abcdefg", 0, 0, buffer, 8, nullptr), 7u);
  EXPECT_EQ(std::u16string(buffer), u"abcdefg");
  // Cleared first, so the code read below must come from the call under test.
  SetLastError(0);
  // Eight characters need nine places with the NUL. The call fails as a whole instead of returning
  // a cut text.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abcdefgh", 0, 0, buffer, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(MessageTest, BadTemplatesAndMissingArgumentsFail) {
  WCHAR buffer[32];
  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"%1", 0, 0, buffer, 32, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // One slot is enough because the fault in each template lies in the format of %1: f and e are
  // floating-point conversions, which FormatMessage does not support, and %1!! has an empty
  // format.
  const DWORD_PTR args[] = {1};
  for (const char16_t* bad : {u"%1!f!", u"%1!!", u"%1!5.2e! and %2!"}) {
    // Reset per template; otherwise the code left by the one before would satisfy the check.
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, bad, 0, 0, buffer, 32,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args))),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(MessageTest, SystemMessages) {
  WCHAR buffer[256];
  // System texts may hold inserts of their own. Ignoring them lets the call work without
  // arguments.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED,
                           0, buffer, 256, nullptr);
  EXPECT_EQ(std::u16string(buffer, n), u"Access is denied.\r\n");
  // An HRESULT of the Win32 facility has its code's text; the width mask
  // turns the final line break into a blank.
  n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                     nullptr, static_cast<DWORD>(E_ACCESSDENIED), 0, buffer, 256, nullptr);
  // E_ACCESSDENIED is 0x80070005, whose low 16 bits are 5, the code of ERROR_ACCESS_DENIED.
  EXPECT_EQ(std::u16string(buffer, n), u"Access is denied. ");

  SetLastError(0);
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x1234567, 0, buffer, 256, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  SetLastError(0);
  // A language given explicitly is the only one looked for, so a known message still fails here,
  // with a code that differs from that of an unknown id.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                           MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), buffer, 256, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST_F(MessageTest, AnsiFormTakesNarrowInsertsAndCountsBytes) {
  // In the narrow form a plain insert is a char string and !S! means the other width, so slot 2
  // holds UTF-16 text. In the wide form above, !S! took a narrow string.
  const DWORD_PTR args[] = {Ptr("tray"), Ptr(u"2")};
  char buffer[32];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1 %2!S!", 0, 0, buffer,
                                 32, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args)));
  EXPECT_EQ(n, 6u);
  EXPECT_STREQ(buffer, "tray 2");
  LPSTR allocated = nullptr;
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, "x%%y", 0, 0,
                           reinterpret_cast<LPSTR>(&allocated), 0, nullptr),
            3u);
  ASSERT_NE(allocated, nullptr);
  EXPECT_STREQ(allocated, "x%y");
  LocalFree(allocated);
}

TEST_F(MessageTest, LocalBlocksZeroShrinkAndGrow) {
  auto* p = static_cast<BYTE*>(LocalAlloc(LPTR, 16));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(LocalSize(p), 16u);
  // A marker that has to survive both the shrink and the later move.
  p[0] = 7;
  // A fixed block shrinks in place; it grows only when allowed to move.
  EXPECT_EQ(LocalReAlloc(p, 8, 0), p);
  EXPECT_EQ(LocalSize(p), 8u);
  // A refused resize leaves the old block valid, which is why p can be passed on below.
  EXPECT_EQ(LocalReAlloc(p, 64, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // The block may move, so from here on q replaces p. The zero flag clears the added bytes, of
  // which q[63] is the last.
  auto* q = static_cast<BYTE*>(LocalReAlloc(p, 64, LMEM_MOVEABLE | LMEM_ZEROINIT));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[0], 7);
  EXPECT_EQ(q[63], 0);
  EXPECT_EQ(LocalSize(q), 64u);
  EXPECT_EQ(LocalFree(q), nullptr);

  int notABlock = 0;
  // A failed free returns its argument, while freeing null counts as success.
  EXPECT_EQ(LocalFree(&notABlock), &notABlock);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST_F(MessageTest, MovableGlobalBlocksLockAndGrow) {
  // GHND asks for movable, zeroed memory. The handle is then not the address, and the data is
  // reached through GlobalLock.
  HGLOBAL h = GlobalAlloc(GHND, 10);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalLock(h), p);  // lock count 2
  EXPECT_TRUE(GlobalUnlock(h));
  // A foreign code is set first, to show that the unlock itself writes NO_ERROR.
  SetLastError(ERROR_GEN_FAILURE);
  // The unlock that brings the count from 1 to 0 returns FALSE like a failed one; the last error
  // alone tells them apart, NO_ERROR here and ERROR_NOT_LOCKED one call later.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // Six bytes include the NUL. The address is not kept, because the unlocked block may move when
  // it is resized.
  std::memcpy(GlobalLock(h), "hello", 6);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), h);  // the handle stays
  EXPECT_EQ(GlobalSize(h), 4096u);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "hello");
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // Fixed global memory is its own handle and may be freed with LocalFree.
  void* fixed = GlobalAlloc(GMEM_FIXED, 4);
  EXPECT_EQ(GlobalLock(fixed), fixed);
  EXPECT_EQ(LocalFree(fixed), nullptr);
}

TEST_F(MessageTest, DebugOutputIsCapturedPerCall) {
  OutputDebugStringW(u"before capture\n");
  qvplat::test::CaptureDebugOutput(true);
  OutputDebugStringW(u"UI Process attach.\n");
  OutputDebugStringA("warning!!");
  // A null text adds no entry to the list checked next.
  OutputDebugStringW(nullptr);
  // Wide and narrow calls land in one list as UTF-16, one entry per call whether or not the text
  // ends in a line break; the line sent before capturing began is absent.
  EXPECT_EQ(qvplat::test::CapturedDebugOutput(), (std::vector<std::u16string>{u"UI Process attach.\n", u"warning!!"}));
  qvplat::test::ResetPlatform(Root());
  EXPECT_TRUE(qvplat::test::CapturedDebugOutput().empty());
}

}  // namespace
