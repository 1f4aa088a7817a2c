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
constexpr const char16_t* kBase = u"Software\\QV\\QV Color MFP C4510";
constexpr const char16_t* kDontShow = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// Raw registry access for arranging and checking the per-user keys.
LSTATUS PutRaw(const std::u16string& path, const std::u16string& name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return rc;
}

LSTATUS PutAttributes(const std::u16string& path, DWORD attributes) {
  return PutRaw(path, u"", REG_BINARY, &attributes, sizeof(attributes));
}

bool KeyExists(const std::u16string& path) { return CCurrentUserRegAccess(path).KeyExists(); }

bool RawValue(const std::u16string& path, const std::u16string& name, DWORD* type, std::vector<BYTE>* data) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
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
  std::u16string PrinterId() {
    std::u16string id;
    EXPECT_TRUE(GetPrinterId(Printer(), &id));
    return id;
  }
  std::u16string UserKey() { return std::u16string(kBase) + u"\\" + PrinterId(); }

  // A second printer of the sample driver with the given identity (none
  // when empty).
  void AddPrinter(const std::u16string& name, const std::u16string& id) {
    PRINTER_INFO_2W info = {};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pPortName = const_cast<LPWSTR>(u"USB001");
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    if (!id.empty()) {
      ASSERT_TRUE(SetPrinterId(added, id));
    }
    ClosePrinter(added);
  }
};

TEST_F(UserRegistryTest, TheFirstWriteCreatesTheKeyWithTheAttributeBits) {
  const std::u16string key = UserKey();
  ASSERT_FALSE(KeyExists(key));
  // Reading never creates the key.
  std::u16string text;
  EXPECT_FALSE(ReadPrinterUserString(Printer(), u"NonDev", u"Duplex", text));
  EXPECT_FALSE(KeyExists(key));

  ASSERT_TRUE(WritePrinterUserString(Printer(), u"NonDev", u"Duplex", u"On"));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(RawValue(key, u"", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(data.size(), 4u);
  DWORD attributes = 0;
  std::memcpy(&attributes, data.data(), 4);
  PRINTER_INFO_5W* info5 = nullptr;
  DWORD needed = 0;
  GetPrinterW(Printer(), 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(Printer(), 5, buffer.data(), needed, &needed));
  info5 = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data());
  EXPECT_EQ(attributes, info5->Attributes);
  EXPECT_NE(attributes & PRINTER_ATTRIBUTE_LOCAL, 0u);

  // The text is written with its terminating NUL.
  ASSERT_TRUE(RawValue(key + u"\\NonDev", u"Duplex", &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data.size(), 6u);
  ASSERT_TRUE(ReadPrinterUserString(Printer(), u"NonDev", u"Duplex", text));
  EXPECT_EQ(text, u"On");

  // The other forms, through the same key.
  ASSERT_TRUE(WritePrinterUserDword(Printer(), u"", u"Count", 7));
  DWORD number = 0;
  ASSERT_TRUE(ReadPrinterUserDword(Printer(), u"", u"Count", number));
  EXPECT_EQ(number, 7u);
  ASSERT_TRUE(WritePrinterUserBinary(Printer(), u"Blob", u"Data", {1, 2, 3}));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadPrinterUserBinary(Printer(), u"Blob", u"Data", bytes));
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3}));
  ASSERT_TRUE(WritePrinterUserBinary(Printer(), u"Blob", u"Empty", {}));
  EXPECT_FALSE(ReadPrinterUserBinary(Printer(), u"Blob", u"Empty", bytes));
}

TEST_F(UserRegistryTest, TheSweepDeletesOnlyLocalKeysOfPrintersThatAreGone) {
  const std::u16string base = kBase;
  AddPrinter(u"Second", u"second-id");
  ASSERT_EQ(PutAttributes(base + u"\\second-id", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  ASSERT_EQ(PutAttributes(base + u"\\gone-local", PRINTER_ATTRIBUTE_LOCAL | 0x4), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(base + u"\\gone-local\\Favorite\\0041", u"X", REG_SZ, u"1", 4), ERROR_SUCCESS);
  ASSERT_EQ(PutAttributes(base + u"\\gone-connection", 0x10), ERROR_SUCCESS);
  DWORD width = 210000;
  ASSERT_EQ(PutRaw(base + u"\\CustomForms\\0041", u"FormWidth", REG_DWORD, &width, 4), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(base + u"\\WaterMark\\0001", u"Text", REG_SZ, u"x", 4), ERROR_SUCCESS);

  ASSERT_TRUE(WritePrinterUserString(Printer(), u"NonDev", u"Duplex", u"On"));
  EXPECT_FALSE(KeyExists(base + u"\\gone-local"));
  EXPECT_TRUE(KeyExists(base + u"\\second-id"));
  EXPECT_TRUE(KeyExists(base + u"\\gone-connection"));
  EXPECT_TRUE(KeyExists(base + u"\\CustomForms\\0041"));
  EXPECT_TRUE(KeyExists(base + u"\\WaterMark\\0001"));
  EXPECT_TRUE(KeyExists(UserKey()));

  // The key exists now: a later write runs no sweep.
  ASSERT_EQ(PutAttributes(base + u"\\gone-later", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  ASSERT_TRUE(WritePrinterUserString(Printer(), u"NonDev", u"Staple", u"Off"));
  EXPECT_TRUE(KeyExists(base + u"\\gone-later"));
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
    RegDeleteTreeW(HKEY_CURRENT_USER, kBase);
    const std::string what = c.what;
    if (what == "no identity") {
      AddPrinter(u"Plain", u"");
    } else if (what == "identity not text") {
      AddPrinter(u"Odd", u"");
      HANDLE odd = nullptr;
      PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(u"Odd", &odd, &defaults));
      ASSERT_TRUE(SetPrinterDataDword(odd, u"", u"PRNID", 5));
      ClosePrinter(odd);
    } else {
      // A spooler record that is listed but whose name the spooler refuses
      // to open (the record's key is named as the spooler names it).
      const std::u16string record = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Bro,ken";
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, record.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
                ERROR_SUCCESS);
      RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Bro,ken"), 16);
      RegCloseKey(key);
      HANDLE broken = nullptr;
      ASSERT_FALSE(OpenPrinterW(u"Bro,ken", &broken, nullptr));
    }
    ASSERT_EQ(PutAttributes(std::u16string(kBase) + u"\\gone-local", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    ASSERT_TRUE(WritePrinterUserString(Printer(), u"NonDev", u"Duplex", u"On"));
    EXPECT_EQ(KeyExists(std::u16string(kBase) + u"\\gone-local"), !c.swept);
    EXPECT_TRUE(KeyExists(UserKey()));
  }
}

TEST_F(UserRegistryTest, DeletingAPrinterRemovesItsKeyAndWarningValuesButNotAConnections) {
  const std::u16string id = PrinterId();
  ASSERT_TRUE(WritePrinterUserString(Printer(), u"NonDev", u"Duplex", u"On"));
  const std::u16string initialized = id + u"IsInitialized";
  ASSERT_EQ(PutRaw(kDontShow, id, REG_SZ, u"no", 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kDontShow, initialized, REG_SZ, u"On", 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kDontShow, u"other", REG_SZ, u"no", 6), ERROR_SUCCESS);

  // A connection's key carries no local bit: it is kept, and so are the
  // values.
  ASSERT_EQ(PutAttributes(UserKey(), 0x10), ERROR_SUCCESS);
  EXPECT_TRUE(DeletePrinterUserSettings(Printer()));
  EXPECT_TRUE(KeyExists(UserKey() + u"\\NonDev"));
  std::u16string text;
  EXPECT_TRUE(CCurrentUserRegAccess(kDontShow).ReadString(id, text));

  ASSERT_EQ(PutAttributes(UserKey(), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
  EXPECT_TRUE(DeletePrinterUserSettings(Printer()));
  EXPECT_FALSE(KeyExists(UserKey()));
  CCurrentUserRegAccess dontShow(kDontShow);
  EXPECT_FALSE(dontShow.ReadString(id, text));
  EXPECT_FALSE(dontShow.ReadString(initialized, text));
  EXPECT_TRUE(dontShow.ReadString(u"other", text));
}

TEST_F(UserRegistryTest, APrinterWithoutIdentityDeletesNothing) {
  AddPrinter(u"Plain", u"");
  HANDLE plain = nullptr;
  ASSERT_TRUE(OpenPrinterW(u"Plain", &plain, nullptr));
  EXPECT_FALSE(DeletePrinterUserSettings(plain));
  // No identity was made for it either.
  std::u16string id;
  EXPECT_FALSE(GetPrinterDataString(plain, u"", u"PRNID", id));
  ClosePrinter(plain);
}

TEST_F(UserRegistryTest, FavoritesAreNamedInHexAndListedDecoded) {
  EXPECT_EQ(MakeFavoriteKeyName(u"A\\B"), u"Favorite\\0041005c0042");
  EXPECT_EQ(GetFavoriteKeyPath(Printer()), UserKey() + u"\\Favorite");
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(u"A\\B"), u"Duplex", u"On"));
  ASSERT_TRUE(WritePrinterUserString(Printer(), MakeFavoriteKeyName(u"Z"), u"Duplex", u"Off"));
  EXPECT_TRUE(KeyExists(UserKey() + u"\\Favorite\\0041005c0042"));
  // Keys that are no hex names of a favorite are not listed.
  ASSERT_EQ(PutRaw(UserKey() + u"\\Favorite\\DriverVersion", u"X", REG_SZ, u"1", 4), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(UserKey() + u"\\Favorite\\0041zzzz", u"X", REG_SZ, u"1", 4), ERROR_SUCCESS);

  CFavoriteRegInfo favorites(Printer());
  ASSERT_EQ(favorites.GetCount(), 2u);
  EXPECT_EQ(favorites.GetName(0), u"A\\B");
  EXPECT_EQ(favorites.GetName(1), u"Z");
  EXPECT_EQ(favorites.GetName(2), u"");
  size_t index = 9;
  ASSERT_TRUE(favorites.FindIndex(u"Z", index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(favorites.FindIndex(u"z", index));

  EXPECT_TRUE(favorites.Delete(u"A\\B"));
  ASSERT_EQ(favorites.GetCount(), 1u);
  EXPECT_EQ(favorites.GetName(0), u"Z");
  EXPECT_FALSE(KeyExists(UserKey() + u"\\Favorite\\0041005c0042"));
}

TEST_F(UserRegistryTest, AFavoriteListWithoutKeyIsEmpty) {
  CFavoriteRegInfo favorites(Printer());
  EXPECT_EQ(favorites.GetCount(), 0u);
  EXPECT_FALSE(favorites.Delete(u"A"));
}

class CurrentUserRegAccessTest : public prntest::PlatformTest {
 protected:
  static constexpr const char16_t* kKey = u"Software\\Test\\Access";
  CCurrentUserRegAccess access_{kKey};
};

TEST_F(CurrentUserRegAccessTest, StringsAreReadWithOrWithoutTheirNul) {
  ASSERT_EQ(PutRaw(kKey, u"bare", REG_SZ, u"abc", 6), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"nul", REG_SZ, u"abc", 8), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"inner", REG_SZ, u"ab\0c", 8), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"odd", REG_SZ, u"abc", 5), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"empty", REG_SZ, nullptr, 0), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"binary", REG_BINARY, u"abc", 6), ERROR_SUCCESS);
  struct Case {
    const char16_t* name;
    bool ok;
    const char16_t* text;
  };
  for (const Case& c : {Case{u"bare", true, u"abc"}, Case{u"nul", true, u"abc"}, Case{u"inner", true, u"ab"},
                        Case{u"odd", true, u"ab"}, Case{u"empty", true, u""}, Case{u"binary", false, u"x"},
                        Case{u"missing", false, u"x"}}) {
    std::u16string text = u"x";
    EXPECT_EQ(access_.ReadString(c.name, text), c.ok) << std::string(c.name, c.name + 3);
    EXPECT_EQ(text, c.text);
  }
  // Written with the NUL counted.
  ASSERT_TRUE(access_.WriteString(u"new", u"xy"));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(RawValue(kKey, u"new", &type, &data));
  EXPECT_EQ(data.size(), 6u);
}

TEST_F(CurrentUserRegAccessTest, BinaryReadsNeverPassTheBuffer) {
  const BYTE value[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(access_.WriteBinary(u"blob", value, 6));
  DWORD size = 0;
  ASSERT_TRUE(access_.ReadBinary(u"blob", nullptr, size));
  EXPECT_EQ(size, 6u);

  BYTE buffer[8];
  std::memset(buffer, 0xee, sizeof(buffer));
  size = 4;
  EXPECT_FALSE(access_.ReadBinary(u"blob", buffer, size));
  EXPECT_EQ(size, 6u);
  for (BYTE b : buffer) EXPECT_EQ(b, 0xee);

  size = 8;
  ASSERT_TRUE(access_.ReadBinary(u"blob", buffer, size));
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(buffer, value, 6), 0);
  EXPECT_EQ(buffer[6], 0xee);

  ASSERT_TRUE(access_.WriteBinary(u"empty", nullptr, 0));
  size = 8;
  EXPECT_TRUE(access_.ReadBinary(u"empty", buffer, size));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(access_.WriteString(u"text", u"abc"));
  size = 8;
  EXPECT_FALSE(access_.ReadBinary(u"text", buffer, size));
}

TEST_F(CurrentUserRegAccessTest, DwordsReadAtMostFourBytesOfAnyType) {
  const BYTE two[2] = {0x34, 0x12};
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(PutRaw(kKey, u"two", REG_BINARY, two, 2), ERROR_SUCCESS);
  ASSERT_EQ(PutRaw(kKey, u"eight", REG_BINARY, eight, 8), ERROR_SUCCESS);
  ASSERT_TRUE(access_.WriteDword(u"dword", 0x01020304));
  DWORD value = 0;
  ASSERT_TRUE(access_.ReadDword(u"two", value));
  EXPECT_EQ(value, 0x1234u);
  value = 99;
  EXPECT_FALSE(access_.ReadDword(u"eight", value));
  EXPECT_EQ(value, 99u);
  ASSERT_TRUE(ReadUserDwordValue(kKey, u"dword", value));
  EXPECT_EQ(value, 0x01020304u);
  ASSERT_TRUE(WriteUserDwordValue(u"Software\\Test\\Other\\Deep", u"w", 5));
  ASSERT_TRUE(ReadUserDwordValue(u"Software\\Test\\Other\\Deep", u"w", value));
  EXPECT_EQ(value, 5u);
}

TEST_F(CurrentUserRegAccessTest, ReadAllValuesSkipsTheDefaultAndStopsAtAnOversizedValue) {
  ASSERT_EQ(PutRaw(kKey, u"", REG_SZ, u"default", 16), ERROR_SUCCESS);
  ASSERT_TRUE(access_.WriteString(u"a", u"1"));
  ASSERT_TRUE(access_.WriteDword(u"n", 0x00420041));  // read as the text "AB"
  std::vector<BYTE> fits(33160, 0x41);
  ASSERT_TRUE(access_.WriteBinary(u"fits", fits.data(), 33160));
  const std::u16string longName(259, u'L');
  ASSERT_TRUE(access_.WriteString(longName, u"long"));
  std::vector<BYTE> big(33162, 0x41);
  ASSERT_TRUE(access_.WriteBinary(u"big", big.data(), 33162));
  ASSERT_TRUE(access_.WriteString(u"after", u"x"));

  std::map<std::u16string, std::u16string> values;
  ASSERT_TRUE(access_.ReadAllValues(values));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[u"a"], u"1");
  EXPECT_EQ(values[u"n"], u"AB");
  EXPECT_EQ(values[u"fits"].size(), 33160u / 2);
  EXPECT_EQ(values[longName], u"long");
  EXPECT_EQ(values.count(u"after"), 0u);

  std::vector<std::u16string> names;
  ASSERT_TRUE(access_.EnumValueNames(names));
  EXPECT_EQ(names.size(), 7u);  // the default value's empty name too
  EXPECT_FALSE(CCurrentUserRegAccess(u"Software\\Test\\Missing").ReadAllValues(values));
  EXPECT_TRUE(values.empty());
}

TEST_F(CurrentUserRegAccessTest, SubKeysAreListedUpToTheFirstTooLongName) {
  const std::u16string key = kKey;
  ASSERT_TRUE(CCurrentUserRegAccess(key + u"\\one").WriteDword(u"v", 1));
  const std::u16string name254(254, u'n');
  ASSERT_TRUE(CCurrentUserRegAccess(key + u"\\" + name254).WriteDword(u"v", 1));
  ASSERT_TRUE(CCurrentUserRegAccess(key + u"\\" + std::u16string(255, u'm')).WriteDword(u"v", 1));
  ASSERT_TRUE(CCurrentUserRegAccess(key + u"\\two").WriteDword(u"v", 1));
  std::vector<std::u16string> names;
  ASSERT_TRUE(access_.EnumSubKeys(names));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"one", name254}));

  EXPECT_TRUE(access_.DeleteSubKey(u"one"));
  ASSERT_TRUE(CCurrentUserRegAccess(key + u"\\two\\child").WriteDword(u"v", 1));
  EXPECT_FALSE(access_.DeleteSubKey(u"two"));  // it has a sub-key of its own
  EXPECT_TRUE(access_.DeleteValue(u"missing") == false);
  EXPECT_FALSE(CCurrentUserRegAccess(u"Software\\Test\\Missing").EnumSubKeys(names));
}

}  // namespace
