/*
 * Exercises per-user registry storage for printer settings at two levels: the settings calls that
 * take a printer handle, and the CCurrentUserRegAccess wrapper beneath them. Each installed
 * printer's settings sit under a base key plus the printer's identity, with its attribute bits as
 * the key's default value. The first write for a printer makes that key and also sweeps leftovers
 * of removed local printers, so tests must put leftovers in place before that write. Expected
 * results are arranged and checked through raw registry calls where the stored bytes matter, so
 * that a matching error in writer and reader cannot hide.
 */
#include "framework/storage/userregistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/util/printerdata.h"
#include "framework/util/printerid.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"

namespace {

using namespace Qvpf;

// The per-user base of the sample description ("*RegSubKey:").
constexpr const WCHAR* kBase = WSTR("Software\\QV\\QV Color MFP C4510");
constexpr const WCHAR* kDontShow = WSTR("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain");

// Raw registry access for arranging and checking the per-user keys.
LSTATUS PutRaw(const WString& path, const WString& name, DWORD type, const void* data, DWORD size) {
  // RegCreateKeyExW also makes the missing parent keys, so a test can name a deep path directly.
  // Such parents get no default value, which the sweep test relies on for its non-printer keys.
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  // An empty name becomes null, which addresses the key's default value. The size is in bytes and
  // is stored as given, so the caller decides whether a text value includes its NUL.
  rc = RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return rc;
}

// Writes the attribute bits in the form a first settings write leaves them, a four-byte REG_BINARY
// default value, so a test can present a key as that of a local printer or of a connection.
LSTATUS PutAttributes(const WString& path, DWORD attributes) {
  return PutRaw(path, WSTR(""), REG_BINARY, &attributes, sizeof(attributes));
}

bool KeyExists(const WString& path) { return CCurrentUserRegAccess(path).KeyExists(); }

// Returns a value's type and exact stored bytes without any conversion, so that terminating NULs
// and lengths can be checked. It returns false when the key or the value is missing.
bool RawValue(const WString& path, const WString& name, DWORD* type, std::vector<BYTE>* data) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  // With a null buffer the query succeeds and reports only the size; the second query then fills a
  // vector of that length.
  LSTATUS rc = RegQueryValueExW(key, name.empty() ? nullptr : name.c_str(), nullptr, type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    data->assign(size, 0);
    rc = RegQueryValueExW(key, name.empty() ? nullptr : name.c_str(), nullptr, type, data->data(), &size);
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

class UserRegistryTest : public prntest::SamplePrinterTest {
 protected:
  WString PrinterId() {
    WString id;
    // A gtest ASSERT can only be used in a function returning void, so this helper uses EXPECT and
    // on failure still returns whatever the id holds.
    EXPECT_TRUE(GetPrinterId(Printer(), &id));
    return id;
  }
  WString UserKey() { return WString(kBase) + WSTR("\\") + PrinterId(); }

  // A second printer of the sample driver with the given identity (none
  // when empty).
  void AddPrinter(const WString& name, const WString& id) {
    // The casts are needed because the structure declares its strings as non-const pointers. They
    // point into the arguments, which outlive the AddPrinterW call.
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pPortName = const_cast<LPWSTR>(WSTR("USB001"));
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.pPrintProcessor = const_cast<LPWSTR>(WSTR("winprint"));
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    // Skipping this step leaves the printer with no identity value at all, a state that the sweep
    // and the deletion treat differently from an unreadable identity.
    if (!id.empty()) {
      ASSERT_TRUE(SetPrinterId(added, id));
    }
    ClosePrinter(added);
  }
};

TEST_F(UserRegistryTest, TheFirstWriteCreatesTheKeyWithTheAttributeBits) {
  const WString key = UserKey();
  // The precondition matters: only a write that finds no key for the printer stores the attribute
  // bits and starts a sweep.
  ASSERT_FALSE(KeyExists(key));
  // Reading never creates the key.
  WString text;
  EXPECT_FALSE(ReadPrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), text));
  EXPECT_FALSE(KeyExists(key));

  ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), WSTR("On")));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(RawValue(key, WSTR(""), &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(data.size(), 4u);
  DWORD attributes = 0;
  std::memcpy(&attributes, data.data(), 4);
  PRINTER_INFO_5W* info5 = nullptr;
  DWORD needed = 0;
  // The call with no buffer is expected to fail; it is made for the byte count it puts in needed,
  // which covers the structure and the strings stored behind it.
  GetPrinterW(Printer(), 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(Printer(), 5, buffer.data(), needed, &needed));
  info5 = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data());
  // The stored bits must equal what the spooler reports for the printer. The next check makes sure
  // the local bit is among them, since later cleanup depends on it.
  EXPECT_EQ(attributes, info5->Attributes);
  EXPECT_NE(attributes & PRINTER_ATTRIBUTE_LOCAL, 0u);

  // The text is written with its terminating NUL.
  ASSERT_TRUE(RawValue(key + WSTR("\\NonDev"), WSTR("Duplex"), &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // "On" and its NUL are three UTF-16 units, hence 6 bytes.
  EXPECT_EQ(data.size(), 6u);
  ASSERT_TRUE(ReadPrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), text));
  EXPECT_EQ(text, WSTR("On"));

  // The other forms, through the same key.
  ASSERT_TRUE(WritePrinterUserDword(Printer(), WSTR(""), WSTR("Count"), 7));
  DWORD number = 0;
  ASSERT_TRUE(ReadPrinterUserDword(Printer(), WSTR(""), WSTR("Count"), number));
  EXPECT_EQ(number, 7u);
  ASSERT_TRUE(WritePrinterUserBinary(Printer(), WSTR("Blob"), WSTR("Data"), {1, 2, 3}));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadPrinterUserBinary(Printer(), WSTR("Blob"), WSTR("Data"), bytes));
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
  // An empty blob can be written, yet reading it back reports false, so a caller of this form
  // cannot tell an empty value from a missing one.
  ASSERT_TRUE(WritePrinterUserBinary(Printer(), WSTR("Blob"), WSTR("Empty"), {}));
  EXPECT_FALSE(ReadPrinterUserBinary(Printer(), WSTR("Blob"), WSTR("Empty"), bytes));
}

// Sets up one key of each kind before the first write: a local printer that still exists, a local
// one that is gone, a connection that is gone, and two keys that belong to no printer. Only the
// second may disappear.
TEST_F(UserRegistryTest, TheSweepDeletesOnlyLocalKeysOfPrintersThatAreGone) {
  const WString base = kBase;
  AddPrinter(WSTR("Second"), WSTR("second-id"));
  ASSERT_EQ(PutAttributes(base + WSTR("\\second-id"), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  // An extra bit is set beside the local one, so the sweep has to test the bit by mask; comparing
  // the whole value with PRINTER_ATTRIBUTE_LOCAL would miss this key.
  ASSERT_EQ(PutAttributes(base + WSTR("\\gone-local"), PRINTER_ATTRIBUTE_LOCAL | 0x4), ERROR_SUCCESS);
  // Gives the stale key nested sub-keys, so its removal must take the whole tree. A plain registry
  // key deletion fails while sub-keys exist.
  ASSERT_EQ(PutRaw(base + WSTR("\\gone-local\\Favorite\\0041"), WSTR("X"), REG_SZ, WSTR("1"), 4), ERROR_SUCCESS);
  // 0x10 does not contain the local bit. The key stays although no installed printer has this
  // identity, because a connection may be absent from the list of local printers.
  ASSERT_EQ(PutAttributes(base + WSTR("\\gone-connection"), 0x10), ERROR_SUCCESS);
  DWORD width = 210000;
  // CustomForms and WaterMark sit beside the printer keys but have no attribute value of their
  // own, and the sweep must leave such keys alone.
  ASSERT_EQ(PutRaw(base + WSTR("\\CustomForms\\0041"), WSTR("FormWidth"), REG_DWORD, &width, 4), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(base + WSTR("\\WaterMark\\0001"), WSTR("Text"), REG_SZ, WSTR("x"), 4), ERROR_SUCCESS);

  // This is the first write for the sample printer, so it creates the key and runs the sweep over
  // everything arranged above.
  ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), WSTR("On")));
  EXPECT_FALSE(KeyExists(base + WSTR("\\gone-local")));
  EXPECT_TRUE(KeyExists(base + WSTR("\\second-id")));
  EXPECT_TRUE(KeyExists(base + WSTR("\\gone-connection")));
  EXPECT_TRUE(KeyExists(base + WSTR("\\CustomForms\\0041")));
  EXPECT_TRUE(KeyExists(base + WSTR("\\WaterMark\\0001")));
  EXPECT_TRUE(KeyExists(UserKey()));

  // The key exists now: a later write runs no sweep.
  ASSERT_EQ(PutAttributes(base + WSTR("\\gone-later"), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("NonDev"), WSTR("Staple"), WSTR("Off")));
  EXPECT_TRUE(KeyExists(base + WSTR("\\gone-later")));
}

// When one local printer cannot tell its identity, any key might be its
// own: the sweep deletes nothing. A printer without any identity owns no key
// and does not stop the sweep.
TEST_F(UserRegistryTest, TheSweepDeletesNothingWhileAPrinterCannotBeAsked) {
  struct Case {
    const char* what;
    bool swept;
  };
  for (const Case& c : {Case{"no identity", true}, Case{"identity not text", false},
                        Case{"does not open", false}}) {
    SCOPED_TRACE(c.what);
    // Clearing the base key makes the write below a first write again in each round, without which
    // no sweep would run. The result is ignored because the key may not exist yet.
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase);
    const std::string what = c.what;
    if (what == "no identity") {
      AddPrinter(WSTR("Plain"), WSTR(""));
    } else if (what == "identity not text") {
      AddPrinter(WSTR("Odd"), WSTR(""));
      HANDLE odd = nullptr;
      PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(WSTR("Odd"), &odd, &defaults));
      // Stores the identity as a number, so the value is present but cannot be read as text.
      // Writing printer data needs the full-access handle opened above.
      ASSERT_TRUE(SetPrinterDataDword(odd, WSTR(""), WSTR("PRNID"), 5));
      ClosePrinter(odd);
    } else {
      // A spooler record that is listed but whose name the spooler refuses
      // to open (the record's key is named as the spooler names it).
      const WString record = WSTR("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Bro,ken");
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, record.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
                ERROR_SUCCESS);
      // The size counts the seven characters and the NUL: 8 units of 2 bytes make 16.
      RegSetValueExW(key, WSTR("Name"), 0, REG_SZ, reinterpret_cast<const BYTE*>(WSTR("Bro,ken")), 16);
      RegCloseKey(key);
      HANDLE broken = nullptr;
      // Confirms the premise of the case: the spooler must really refuse this name, or the round
      // would test an ordinary printer.
      ASSERT_FALSE(OpenPrinterW(WSTR("Bro,ken"), &broken, nullptr));
    }
    ASSERT_EQ(PutAttributes(WString(kBase) + WSTR("\\gone-local"), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), WSTR("On")));
    // The stale key survives exactly when the sweep was held back. The next check shows that a
    // held-back sweep does not stop the write that triggered it.
    EXPECT_EQ(KeyExists(WString(kBase) + WSTR("\\gone-local")), !c.swept);
    EXPECT_TRUE(KeyExists(UserKey()));
  }
}

// Runs the deletion twice on the same key, changing only the attribute bits in between, so the
// different outcomes can come only from the local bit.
TEST_F(UserRegistryTest, DeletingAPrinterRemovesItsKeyAndWarningValuesButNotAConnections) {
  const WString id = PrinterId();
  ASSERT_TRUE(WritePrinterUserString(Printer(), WSTR("NonDev"), WSTR("Duplex"), WSTR("On")));
  // Two warning values belong to a printer: one named by its identity alone and one with this
  // suffix. The value "other" stands for another owner's entry and must survive.
  const WString initialized = id + WSTR("IsInitialized");
  ASSERT_EQ(PutRaw(kDontShow, id, REG_SZ, WSTR("no"), 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kDontShow, initialized, REG_SZ, WSTR("On"), 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kDontShow, WSTR("other"), REG_SZ, WSTR("no"), 6), ERROR_SUCCESS);

  // A connection's key carries no local bit: it is kept, and so are the
  // values.
  ASSERT_EQ(PutAttributes(UserKey(), 0x10), ERROR_SUCCESS);
  // Keeping a connection's settings counts as success, so the result does not tell the caller
  // whether anything was removed.
  EXPECT_TRUE(DeletePrinterUserSettings(Printer()));
  EXPECT_TRUE(KeyExists(UserKey() + WSTR("\\NonDev")));
  WString text;
  EXPECT_TRUE(CCurrentUserRegAccess(kDontShow).ReadString(id, text));

  // Only the default value is replaced; the NonDev sub-key is still there, so this deletion also
  // has to remove a key with children.
  ASSERT_EQ(PutAttributes(UserKey(), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  EXPECT_TRUE(DeletePrinterUserSettings(Printer()));
  EXPECT_FALSE(KeyExists(UserKey()));
  CCurrentUserRegAccess dontShow(kDontShow);
  EXPECT_FALSE(dontShow.ReadString(id, text));
  EXPECT_FALSE(dontShow.ReadString(initialized, text));
  EXPECT_TRUE(dontShow.ReadString(WSTR("other"), text));
}

TEST_F(UserRegistryTest, APrinterWithoutIdentityDeletesNothing) {
  AddPrinter(WSTR("Plain"), WSTR(""));
  HANDLE plain = nullptr;
  ASSERT_TRUE(OpenPrinterW(WSTR("Plain"), &plain, nullptr));
  // Without an identity there is no key path to delete, so the call reports false. Looking up the
  // identity must not create one as a side effect, which the check below confirms.
  EXPECT_FALSE(DeletePrinterUserSettings(plain));
  // No identity was made for it either.
  WString id;
  EXPECT_FALSE(GetPrinterDataString(plain, WSTR(""), WSTR("PRNID"), id));
  ClosePrinter(plain);
}

TEST_F(UserRegistryTest, FavoritesAreNamedInHexAndListedDecoded) {
  // Each UTF-16 unit becomes four lower-case hex digits: A is 0041, the backslash 005c, B 0042.
  // Encoding is needed because a raw backslash would split the name into two registry keys.
  EXPECT_EQ(MakeFavoriteKeyName(WSTR("A\\B")), WSTR("Favorite\\0041005c0042"));
  EXPECT_EQ(GetFavoriteKeyPath(Printer()), UserKey() + WSTR("\\Favorite"));
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(WSTR("A\\B")), WSTR("Duplex"), WSTR("On")));
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(WSTR("Z")), WSTR("Duplex"), WSTR("Off")));
  EXPECT_TRUE(KeyExists(UserKey() + WSTR("\\Favorite\\0041005c0042")));
  // Keys that are no hex names of a favorite are not listed.
  ASSERT_EQ(PutRaw(UserKey() + WSTR("\\Favorite\\DriverVersion"), WSTR("X"), REG_SZ, WSTR("1"), 4), ERROR_SUCCESS);
  // The first group is valid hex and the second is not, so the whole name must be checked before a
  // key is listed.
  ASSERT_EQ(PutRaw(UserKey() + WSTR("\\Favorite\\0041zzzz"), WSTR("X"), REG_SZ, WSTR("1"), 4), ERROR_SUCCESS);

  CFavoriteRegInfo favorites(Printer());
  ASSERT_EQ(favorites.GetCount(), 2u);
  EXPECT_EQ(favorites.GetName(0), WSTR("A\\B"));
  EXPECT_EQ(favorites.GetName(1), WSTR("Z"));
  // An index past the end gives an empty name instead of an error.
  EXPECT_EQ(favorites.GetName(2), WSTR(""));
  // Starts with a value that is no valid index here, so the check below proves that FindIndex set
  // it.
  size_t index = 9;
  ASSERT_TRUE(favorites.FindIndex(WSTR("Z"), index));
  EXPECT_EQ(index, 1u);
  // The search compares the case of letters, so "z" does not match the favorite "Z".
  EXPECT_FALSE(favorites.FindIndex(WSTR("z"), index));

  // Takes the decoded name, removes the key behind it and drops the entry from the list. "Z" moves
  // from index 1 to 0, so indexes obtained before a deletion must be looked up again.
  EXPECT_TRUE(favorites.Delete(WSTR("A\\B")));
  ASSERT_EQ(favorites.GetCount(), 1u);
  EXPECT_EQ(favorites.GetName(0), WSTR("Z"));
  EXPECT_FALSE(KeyExists(UserKey() + WSTR("\\Favorite\\0041005c0042")));
}

TEST_F(UserRegistryTest, AFavoriteListWithoutKeyIsEmpty) {
  // No write has happened, so the printer has no key yet. The list must treat that as empty, and
  // deleting a name that is not listed returns false.
  CFavoriteRegInfo favorites(Printer());
  EXPECT_EQ(favorites.GetCount(), 0u);
  EXPECT_FALSE(favorites.Delete(WSTR("A")));
}

// Tests the registry wrapper without an installed printer. The access object is given only a path,
// and the key itself comes into being with a test's first write.
class CurrentUserRegAccessTest : public prntest::PlatformTest {
 protected:
  static constexpr const WCHAR* kKey = WSTR("Software\\Test\\Access");
  CCurrentUserRegAccess access_{kKey};
};

// A stored string may have any byte length. "inner" ends at its first NUL and gives "ab"; "odd"
// has 5 bytes, so two whole units are used and the last byte is dropped; a zero-length value is a
// valid empty string.
TEST_F(CurrentUserRegAccessTest, StringsAreReadWithOrWithoutTheirNul) {
  ASSERT_EQ(PutRaw(kKey, WSTR("bare"), REG_SZ, WSTR("abc"), 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("nul"), REG_SZ, WSTR("abc"), 8), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("inner"), REG_SZ, WSTR("ab\0c"), 8), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("odd"), REG_SZ, WSTR("abc"), 5), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("empty"), REG_SZ, nullptr, 0), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("binary"), REG_BINARY, WSTR("abc"), 6), ERROR_SUCCESS);
  struct Case {
    const WCHAR* name;
    bool ok;
    const WCHAR* text;
  };
  for (const Case& c : {Case{WSTR("bare"), true, WSTR("abc")}, Case{WSTR("nul"), true, WSTR("abc")}, Case{WSTR("inner"), true, WSTR("ab")},
                        Case{WSTR("odd"), true, WSTR("ab")}, Case{WSTR("empty"), true, WSTR("")}, Case{WSTR("binary"), false, WSTR("x")},
                        Case{WSTR("missing"), false, WSTR("x")}}) {
    // The preset "x" shows that a failed read leaves the caller's text as it was.
    WString text = WSTR("x");
    // The failure message takes the first three characters of the name, so names in this table
    // need at least three.
    EXPECT_EQ(access_.ReadString(c.name, text), c.ok) << std::string(c.name, c.name + 3);
    EXPECT_EQ(text, c.text);
  }
  // Written with the NUL counted.
  ASSERT_TRUE(access_.WriteString(WSTR("new"), WSTR("xy")));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(RawValue(kKey, WSTR("new"), &type, &data));
  EXPECT_EQ(data.size(), 6u);
}

// The size argument is the buffer's capacity on entry and the value's length on return. A null
// buffer asks for the length alone.
TEST_F(CurrentUserRegAccessTest, BinaryReadsNeverPassTheBuffer) {
  const BYTE value[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(access_.WriteBinary(WSTR("blob"), value, 6));
  DWORD size = 0;
  ASSERT_TRUE(access_.ReadBinary(WSTR("blob"), nullptr, size));
  EXPECT_EQ(size, 6u);

  BYTE buffer[8];
  std::memset(buffer, 0xee, sizeof(buffer));
  // Four bytes cannot hold six: the read fails, reports the length needed, and copies no part of
  // the value. The fill pattern makes a partial copy visible.
  size = 4;
  EXPECT_FALSE(access_.ReadBinary(WSTR("blob"), buffer, size));
  EXPECT_EQ(size, 6u);
  for (BYTE b : buffer) EXPECT_EQ(b, 0xee);

  size = 8;
  ASSERT_TRUE(access_.ReadBinary(WSTR("blob"), buffer, size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(buffer, value, 6), 0);
  // The byte just behind the six copied ones keeps the fill pattern, so spare capacity is not
  // overwritten.
  EXPECT_EQ(buffer[6], 0xee);

  ASSERT_TRUE(access_.WriteBinary(WSTR("empty"), nullptr, 0));
  size = 8;
  // At this level an empty binary value reads successfully with length 0, while a value of another
  // type fails even though the buffer is large enough.
  EXPECT_TRUE(access_.ReadBinary(WSTR("empty"), buffer, size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(access_.WriteString(WSTR("text"), WSTR("abc")));
  size = 8;
  EXPECT_FALSE(access_.ReadBinary(WSTR("text"), buffer, size));
}

// The stored type does not matter for this read, but the length does. The bytes 0x34, 0x12 are
// taken in little-endian order and give 0x1234; eight bytes do not fit and leave the value at 99.
TEST_F(CurrentUserRegAccessTest, DwordsReadAtMostFourBytesOfAnyType) {
  const BYTE two[2] = {0x34, 0x12};
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(PutRaw(kKey, WSTR("two"), REG_BINARY, two, 2), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, WSTR("eight"), REG_BINARY, eight, 8), ERROR_SUCCESS);
  ASSERT_TRUE(access_.WriteDword(WSTR("dword"), 0x01020304));
  DWORD value = 0;
  ASSERT_TRUE(access_.ReadDword(WSTR("two"), value));
  EXPECT_EQ(value, 0x1234u);
  value = 99;
  EXPECT_FALSE(access_.ReadDword(WSTR("eight"), value));
  EXPECT_EQ(value, 99u);
  ASSERT_TRUE(ReadUserDwordValue(kKey, WSTR("dword"), value));
  EXPECT_EQ(value, 0x01020304u);
  // Nothing has made this path before, so the write has to create the key and its missing parent.
  ASSERT_TRUE(WriteUserDwordValue(WSTR("Software\\Test\\Other\\Deep"), WSTR("w"), 5));
  ASSERT_TRUE(ReadUserDwordValue(WSTR("Software\\Test\\Other\\Deep"), WSTR("w"), value));
  EXPECT_EQ(value, 5u);
}

// Bulk reading turns every value it accepts into text whatever its type, and ends at the first one
// that is too large. Values behind that one are missing from the map although the call returns
// true.
TEST_F(CurrentUserRegAccessTest, ReadAllValuesSkipsTheDefaultAndStopsAtAnOversizedValue) {
  ASSERT_EQ(PutRaw(kKey, WSTR(""), REG_SZ, WSTR("default"), 16), ERROR_SUCCESS);
  ASSERT_TRUE(access_.WriteString(WSTR("a"), WSTR("1")));
  ASSERT_TRUE(access_.WriteDword(WSTR("n"), 0x00420041));  // read as the text "AB"
  std::vector<BYTE> fits(33160, 0x41);
  // 33160 bytes is the largest size shown to be accepted and becomes 16580 characters. The value
  // "big" below is one UTF-16 unit longer and ends the reading.
  ASSERT_TRUE(access_.WriteBinary(WSTR("fits"), fits.data(), 33160));
  const WString longName(259, WCH('L'));
  ASSERT_TRUE(access_.WriteString(longName, WSTR("long")));
  std::vector<BYTE> big(33162, 0x41);
  ASSERT_TRUE(access_.WriteBinary(WSTR("big"), big.data(), 33162));
  ASSERT_TRUE(access_.WriteString(WSTR("after"), WSTR("x")));

  std::map<WString, WString> values;
  ASSERT_TRUE(access_.ReadAllValues(values));
  // The four are a, n, fits and the long name. The default value is skipped, "big" is refused, and
  // "after" is not reached.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[WSTR("a")], WSTR("1"));
  EXPECT_EQ(values[WSTR("n")], WSTR("AB"));
  EXPECT_EQ(values[WSTR("fits")].size(), 33160u / 2);
  EXPECT_EQ(values[longName], WSTR("long"));
  EXPECT_EQ(values.count(WSTR("after")), 0u);

  std::vector<WString> names;
  ASSERT_TRUE(access_.EnumValueNames(names));
  EXPECT_EQ(names.size(), 7u);  // the default value's empty name too
  // A missing key gives false and also empties the map, so results of an earlier read do not
  // linger.
  EXPECT_FALSE(CCurrentUserRegAccess(WSTR("Software\\Test\\Missing")).ReadAllValues(values));
  EXPECT_TRUE(values.empty());
}

TEST_F(CurrentUserRegAccessTest, SubKeysAreListedUpToTheFirstTooLongName) {
  const WString key = kKey;
  ASSERT_TRUE(CCurrentUserRegAccess(key + WSTR("\\one")).WriteDword(WSTR("v"), 1));
  const WString name254(254, WCH('n'));
  ASSERT_TRUE(CCurrentUserRegAccess(key + WSTR("\\") + name254).WriteDword(WSTR("v"), 1));
  // With 255 characters this name is one too long. Listing ends here, so "two", made afterwards,
  // is absent from the expected names even though EnumSubKeys returns true.
  ASSERT_TRUE(CCurrentUserRegAccess(key + WSTR("\\") + WString(255, WCH('m'))).WriteDword(WSTR("v"), 1));
  ASSERT_TRUE(CCurrentUserRegAccess(key + WSTR("\\two")).WriteDword(WSTR("v"), 1));
  std::vector<WString> names;
  ASSERT_TRUE(access_.EnumSubKeys(names));
  EXPECT_EQ(names, (std::vector<WString>{WSTR("one"), name254}));

  // "one" has a value but no sub-keys, so it can be deleted; values do not block the deletion,
  // while a child key does.
  EXPECT_TRUE(access_.DeleteSubKey(WSTR("one")));
  ASSERT_TRUE(CCurrentUserRegAccess(key + WSTR("\\two\\child")).WriteDword(WSTR("v"), 1));
  EXPECT_FALSE(access_.DeleteSubKey(WSTR("two")));  // it has a sub-key of its own
  EXPECT_TRUE(access_.DeleteValue(WSTR("missing")) == false);
  EXPECT_FALSE(CCurrentUserRegAccess(WSTR("Software\\Test\\Missing")).EnumSubKeys(names));
}

}  // namespace
