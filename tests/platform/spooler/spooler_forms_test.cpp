// Forms: the built-in table and its order, added forms, names without regard
// to case, the size and name rules, and who may change the database.
#include <cstring>

#include "tests/platform/spooler/spooler_fixture.h"

namespace prntest {
namespace {

// Exercises the forms calls of the printer API through one printer handle, opened before each
// test. Small helpers build a level 1 record, pass it to the API and copy the enumeration into
// strings that outlive its buffer. The tests compare the list's order and contents with fixed
// values and read GetLastError straight after a refused call, before another call can replace it.
// The last test switches the user's rights through a hook and must restore them before its next
// case.
bool EqualCaseless(std::u16string_view a, std::u16string_view b) {
  auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  // Also keeps b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

class FormsTest : public SpoolerTest {
 protected:
  // The base SetUp goes first because it installs the printer that Open looks up. Open records the
  // handle, so the base TearDown closes it.
  void SetUp() override {
    SpoolerTest::SetUp();
    printer_ = Open();
    ASSERT_NE(printer_, nullptr);
  }

  // Owns its name, whereas pName in FORM_INFO_1W points into a buffer that is gone once Enum
  // returns.
  struct Form {
    std::u16string name;
    DWORD flags;
    SIZEL size;
    RECTL area;
  };
  // The lambda runs twice, and count keeps the value of the second call. TwoCalls expects the
  // first call to fail for lack of space, which holds because the built-in forms keep the list
  // from being empty.
  std::vector<Form> Enum() {
    DWORD count = 0;
    auto buffer =
        TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return EnumFormsW(printer_, 1, b, n, need, &count); });
    std::vector<Form> out;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      out.push_back({forms[i].pName, forms[i].Flags, forms[i].Size, forms[i].ImageableArea});
    return out;
  }
  // The imageable area is the whole sheet, from 0,0 to cx,cy. Sizes are in thousandths of a
  // millimetre, so 210000 by 297000 is A4.
  static FORM_INFO_1W Info(const WCHAR* name, LONG cx, LONG cy, DWORD flags = FORM_USER) {
    return FORM_INFO_1W{flags, const_cast<LPWSTR>(name), {cx, cy}, {0, 0, cx, cy}};
  }
  BOOL Add(const FORM_INFO_1W& info) {
    return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(const_cast<FORM_INFO_1W*>(&info)));
  }
  // The form to change is picked by the name argument, not by the name inside info.
  BOOL Change(const WCHAR* name, const FORM_INFO_1W& info) {
    return SetFormW(printer_, name, 1, reinterpret_cast<LPBYTE>(const_cast<FORM_INFO_1W*>(&info)));
  }

  HANDLE printer_ = nullptr;
};

TEST_F(FormsTest, BuiltinFormsComeFirstInTheirPaperOrder) {
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 118u);

  const auto forms = Enum();
  ASSERT_EQ(forms.size(), 118u);
  struct Expect {
    DWORD paper;  // DMPAPER value: index + 1
    const WCHAR* name;
    LONG cx, cy;
  };
  const Expect expected[] = {
      {DMPAPER_LETTER, u"Letter", 215900, 279400},
      {DMPAPER_LEGAL, u"Legal", 215900, 355600},
      {DMPAPER_A3, u"A3", 297000, 420000},
      {DMPAPER_A4, u"A4", 210000, 297000},
      {DMPAPER_A5, u"A5", 148000, 210000},
      {DMPAPER_B4, u"B4 (JIS)", 257000, 364000},
      {DMPAPER_ENV_10, u"Envelope #10", 104775, 241300},
      {DMPAPER_JAPANESE_POSTCARD, u"Japanese Postcard", 100000, 148000},
      {DMPAPER_A4_TRANSVERSE, u"A4 Transverse", 210000, 297000},
      {DMPAPER_A6, u"A6", 105000, 148000},
      {DMPAPER_B6_JIS, u"B6 (JIS)", 128000, 182000},
      {118, u"PRC Envelope #10 Rotated", 458000, 324000},
  };
  for (const Expect& e : expected) {
    // Paper values begin at 1 and the list at 0: DMPAPER_A4 is 9, so A4 stands at index 8.
    const Form& f = forms[e.paper - 1];
    EXPECT_EQ(f.name, e.name) << e.paper;
    EXPECT_EQ(f.flags, DWORD{FORM_BUILTIN});
    EXPECT_EQ(f.size.cx, e.cx) << U8(e.name);
    EXPECT_EQ(f.size.cy, e.cy) << U8(e.name);
    EXPECT_EQ(f.area.left, 0);
    EXPECT_EQ(f.area.top, 0);
    EXPECT_EQ(f.area.right, e.cx);
    EXPECT_EQ(f.area.bottom, e.cy);
  }
  // The two values the paper list leaves unnamed hold their places.
  EXPECT_EQ(forms[47].name, u"Reserved48");
  EXPECT_EQ(forms[48].name, u"Reserved49");
  // No two built-in forms share a name.
  for (size_t i = 0; i < forms.size(); ++i)
    for (size_t j = i + 1; j < forms.size(); ++j) EXPECT_NE(forms[i].name, forms[j].name);
}

TEST_F(FormsTest, AddedFormsFollowInTheOrderTheyWereAdded) {
  ASSERT_TRUE(Add(Info(u"Zeta", 100000, 200000)));
  ASSERT_TRUE(Add(Info(u"Alpha", 110000, 210000, FORM_PRINTER)));
  ASSERT_TRUE(Add(Info(u"Mid", 120000, 220000)));
  // Deleting Zeta gives up its place, so the second Zeta lands after Mid: Alpha 118, Mid 119, Zeta
  // 120.
  ASSERT_TRUE(DeleteFormW(printer_, u"ZETA"));
  ASSERT_TRUE(Add(Info(u"Zeta", 130000, 230000)));
  // A change keeps the form's place.
  ASSERT_TRUE(Change(u"alpha", Info(u"alpha", 111000, 211000)));

  const auto forms = Enum();
  ASSERT_EQ(forms.size(), 121u);
  // The change spelled the name alpha and passed FORM_USER, yet the first spelling and
  // FORM_PRINTER stay; only the size is new.
  EXPECT_EQ(forms[118].name, u"Alpha");
  EXPECT_EQ(forms[118].flags, DWORD{FORM_PRINTER});
  EXPECT_EQ(forms[118].size.cx, 111000);
  EXPECT_EQ(forms[119].name, u"Mid");
  EXPECT_EQ(forms[120].name, u"Zeta");
  EXPECT_EQ(forms[120].size.cy, 230000);

  // GetFormW finds forms of both kinds whatever the case.
  for (const WCHAR* name : {u"mid", u"a4", u"LETTER"}) {
    auto buffer = TwoCalls([&](LPBYTE b, DWORD n, LPDWORD need) { return GetFormW(printer_, name, 1, b, n, need); });
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    EXPECT_TRUE(EqualCaseless(info->pName, name)) << U8(name);
  }
  DWORD needed = 0;
  // An unknown name gives its own error even without a buffer, so a caller can tell it from a size
  // query.
  EXPECT_FALSE(GetFormW(printer_, u"Nothing", 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(FormsTest, NamesSizesAndBuiltinFormsAreChecked) {
  struct Case {
    FORM_INFO_1W info;
    DWORD error;
  };
  // A taken name is refused in another case too (letter small), and the area of "Inside out" has
  // its left edge, 600, beyond its right edge, 500.
  const Case cases[] = {
      {Info(u"A4", 1000, 1000), ERROR_FILE_EXISTS},
      {Info(u"letter small", 1000, 1000), ERROR_FILE_EXISTS},
      {Info(u"", 1000, 1000), ERROR_INVALID_FORM_NAME},
      {Info(nullptr, 1000, 1000), ERROR_INVALID_FORM_NAME},
      {Info(u"Flat", 0, 1000), ERROR_INVALID_FORM_SIZE},
      {Info(u"Flat", 1000, -5), ERROR_INVALID_FORM_SIZE},
      {FORM_INFO_1W{FORM_USER, const_cast<LPWSTR>(u"Inside out"), {1000, 1000}, {600, 0, 500, 1000}},
       ERROR_INVALID_FORM_SIZE},
      {Info(u"Pretends builtin", 1000, 1000, FORM_BUILTIN), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Add(c.info));
    EXPECT_EQ(GetLastError(), c.error) << (c.info.pName ? U8(c.info.pName) : "(null)");
  }
  EXPECT_FALSE(Change(u"A4", Info(u"A4", 1000, 1000)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFormW(printer_, u"a4"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeleteFormW(printer_, u"Never Added"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_FALSE(Change(u"Never Added", Info(u"Never Added", 1000, 1000)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  // No refused call left a form behind.
  EXPECT_EQ(Enum().size(), 118u);
}

// The write probe a driver runs against the forms database: add a form,
// change it, delete it. Its outcome tells what the user may do.
int Probe(HANDLE printer) {
  // Returns 1 if the add is refused, 2 if only the change is, 3 if both work. The delete's result
  // is not reported, so the form may remain.
  FORM_INFO_1W info = {FORM_USER, const_cast<LPWSTR>(u"FormForTryDBAccess"), {210000, 297000}, {0, 0, 210000, 297000}};
  if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info))) return 1;
  info.Size = {212000, 299000};
  const int result = SetFormW(printer, info.pName, 1, reinterpret_cast<LPBYTE>(&info)) ? 3 : 2;
  DeleteFormW(printer, info.pName);
  return result;
}

TEST_F(FormsTest, TheUsersRightsDecideWhatTheWriteProbeFinds) {
  struct Case {
    qvplat::test::SpoolerRights rights;
    int probe;
    DWORD deleteError;
  };
  const Case cases[] = {
      {{true, false}, 3, ERROR_SUCCESS},
      {{true, true}, 3, ERROR_SUCCESS},
      {{false, true}, 2, ERROR_ACCESS_DENIED},
      {{false, false}, 1, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "administrator " << c.rights.administrator << " users' forms "
                                    << c.rights.usersManageForms);
    // The case's own rights may forbid adding, so Existing is added as administrator first.
    qvplat::test::SetSpoolerRights({true, false});
    ASSERT_TRUE(Add(Info(u"Existing", 100000, 100000)));
    qvplat::test::SetSpoolerRights(c.rights);
    EXPECT_EQ(Probe(printer_), c.probe);
    const BOOL deleted = DeleteFormW(printer_, u"Existing");
    EXPECT_EQ(deleted ? DWORD{ERROR_SUCCESS} : GetLastError(), c.deleteError);
    // Cleans up as administrator: a leftover Existing would make the next Add fail, and a leftover
    // probe form would make a later probe return 1.
    qvplat::test::SetSpoolerRights({true, false});
    DeleteFormW(printer_, u"Existing");
    DeleteFormW(printer_, u"FormForTryDBAccess");
  }
}

}  // namespace
}  // namespace prntest
