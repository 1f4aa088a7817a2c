// The security-marking blob over the installed sample printer: the round trip
// through each store, the fallbacks from the document-properties file to the
// per-user key and on to printer data, the formats as stored, and the sizes
// and paths that a load or save refuses.
#include "framework/storage/vsbinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CVsbInfo;
using Bytes = std::vector<BYTE>;

// A manager that answers only "DocPropFileName", from the test.
class DocPropManager : public Qvpf::CDeviceModelMgr {
 public:
  // Each test can redirect or clear this path while the manager is in use, because GetOptionWide
  // reads it afresh on every call.
  WString docPropFile;
  // Set to false, the query itself fails, which is a different case from a query that succeeds
  // with an empty path.
  bool answers = true;

  HRESULT GetOptionWide(const std::string& feature, WString& option) override {
    if (!answers || feature != "DocPropFileName") return E_FAIL;
    option = docPropFile;
    return S_OK;
  }
};

// The file's entry names are hex encoded too, four digits per UTF-16 unit, so the 11 characters of
// "VSBInfoSize" become 44 digits. Tests that touch the file directly must use these encoded names.
const WString kSizeKey = Qvpf::WideToHex4(WSTR("VSBInfoSize"));
const WString kDataKey = Qvpf::WideToHex4(WSTR("VSBInfo"));

class VsbInfoTest : public prntest::SamplePrinterTest {
 protected:
  // The base set-up must come first because the key path is derived from the installed printer.
  // The file is placed in the temporary folder since a path elsewhere is refused by both load and
  // save.
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    manager_.docPropFile = WString(temp) + WSTR("docprop.ini");
    ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), userKey_));
    userKey_ += WSTR("\\VSBInfo");
  }

  const WString& Ini() const { return manager_.docPropFile; }

  // Saves `bytes` through a fresh object.
  bool Save(const Bytes& bytes, Qvpf::SettingsOccasion type) {
    CVsbInfo info(&manager_);
    info.SetData(bytes);
    return info.Save(Printer(), type);
  }
  // What a fresh object loads, and whether the load succeeded.
  struct Loaded {
    bool ok;
    Bytes data;
  };
  Loaded Load(Qvpf::SettingsOccasion type) {
    CVsbInfo info(&manager_);
    const bool ok = info.Load(Printer(), type);
    EXPECT_EQ(info.GetSize(), info.GetData().size());
    // Loading must not mark the data as set; otherwise a later save would write back a blob that
    // nobody changed.
    EXPECT_FALSE(info.IsDataSet());
    return {ok, info.GetData()};
  }

  // Stored values written directly, as another writer might leave them.
  void PutPrinterData(const WCHAR* name, DWORD type, const Bytes& data) {
    ASSERT_EQ(SetPrinterDataExW(Printer(), WSTR("PrinterDriverData\\VSBInfo"), name, type,
                                const_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void PutPrinterSize(DWORD size) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&size);
    PutPrinterData(WSTR("VSBInfoSize"), REG_DWORD, Bytes(bytes, bytes + sizeof(size)));
  }
  void PutIni(const WString& key, const WString& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(WSTR("VSBInfo"), key.c_str(), value.c_str(), Ini().c_str()));
  }
  WString IniValue(const WString& key) {
    WCHAR buffer[256] = {};
    GetPrivateProfileStringW(WSTR("VSBInfo"), key.c_str(), WSTR("<none>"), buffer, 256, Ini().c_str());
    return buffer;
  }
  bool PrinterValueExists(const WCHAR* name) {
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataExW(Printer(), WSTR("PrinterDriverData\\VSBInfo"), name, &type, nullptr, 0, &needed);
    // Asked with no buffer, a value that holds data answers ERROR_MORE_DATA and a zero-length one
    // may succeed, so both results mean that the value exists.
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  }

  DocPropManager manager_;
  WString userKey_;
};

const Bytes kBlob = {0x01, 0x02, 0x03, 0x00, 0xFF};

// Types 1, 2 and 3 are printer data, the per-user key and the file. The stores tested earlier
// still hold the 3000-byte blob, so if the first short blob of a later type came from a fallback,
// the comparison would fail.
TEST_F(VsbInfoTest, EachStoreGivesBackWhatItSaved) {
  for (Qvpf::SettingsOccasion type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    for (const Bytes& blob : {kBlob, Bytes{}, Bytes(3000, 0x5A)}) {
      SCOPED_TRACE(blob.size());
      ASSERT_TRUE(Save(blob, type));
      const Loaded loaded = Load(type);
      EXPECT_TRUE(loaded.ok);
      EXPECT_EQ(loaded.data, blob);
    }
  }
}

TEST_F(VsbInfoTest, StoredFormats) {
  ASSERT_TRUE(Save(kBlob, 1));
  DWORD size = 0;
  EXPECT_TRUE(Qvpf::GetPrinterDataDword(Printer(), WSTR("VSBInfo"), WSTR("VSBInfoSize"), size));
  EXPECT_EQ(size, 5u);
  Bytes data;
  EXPECT_TRUE(Qvpf::GetPrinterDataBinary(Printer(), WSTR("VSBInfo"), WSTR("VSBInfo"), data));
  EXPECT_EQ(data, kBlob);

  ASSERT_TRUE(Save(kBlob, 2));
  Qvpf::CCurrentUserRegAccess user(userKey_);
  // Reset to 0 so that the 5 read from printer data cannot pass for the per-user value.
  size = 0;
  EXPECT_TRUE(user.ReadDword(WSTR("VSBInfoSize"), size));
  EXPECT_EQ(size, 5u);
  DWORD bytes = 0;
  EXPECT_TRUE(user.ReadBinary(WSTR("VSBInfo"), nullptr, bytes));
  EXPECT_EQ(bytes, 5u);

  // The INI keys and the size as hex text of their UTF-16 units; the data in
  // the profile-structure form (hex pairs and the byte sum 261 % 256 = 5).
  ASSERT_TRUE(Save(kBlob, 3));
  EXPECT_EQ(kSizeKey, WSTR("0056005300420049006e0066006f00530069007a0065"));
  EXPECT_EQ(IniValue(kSizeKey), WSTR("0035"));
  EXPECT_EQ(IniValue(kDataKey), WSTR("01020300FF05"));
}

// A save with nothing set succeeds without leaving a trace in any of the three stores: no size
// value, no key, and not even an empty file.
TEST_F(VsbInfoTest, SaveWritesOnlyAfterSetData) {
  CVsbInfo fresh(&manager_);
  EXPECT_TRUE(fresh.GetData().empty());
  EXPECT_EQ(fresh.GetPrinter(), nullptr);
  for (Qvpf::SettingsOccasion type : {1, 2, 3}) EXPECT_TRUE(fresh.Save(Printer(), type));
  EXPECT_FALSE(PrinterValueExists(WSTR("VSBInfoSize")));
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(userKey_).KeyExists());
  EXPECT_EQ(GetFileAttributesW(Ini().c_str()), INVALID_FILE_ATTRIBUTES);

  // A blob that was only loaded is not written back.
  ASSERT_TRUE(Save(kBlob, 1));
  CVsbInfo loaded(&manager_);
  ASSERT_TRUE(loaded.Load(Printer(), 1));
  EXPECT_EQ(loaded.GetPrinter(), Printer());
  // The object holds kBlob from printer data, but it was loaded and not set, so saving to the
  // per-user key leaves that key absent.
  EXPECT_TRUE(loaded.Save(Printer(), 2));
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(userKey_).KeyExists());
}

TEST_F(VsbInfoTest, TypeFourReadsTheFileAndNeverWrites) {
  ASSERT_TRUE(Save(kBlob, 3));
  const Loaded loaded = Load(4);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.data, kBlob);
  // Saving with type 4 reports success and drops the data. The entry read next still has the
  // earlier blob, and printer data has not received the bytes either.
  EXPECT_TRUE(Save({9, 9}, 4));
  EXPECT_EQ(IniValue(kDataKey), WSTR("01020300FF05"));
  EXPECT_FALSE(PrinterValueExists(WSTR("VSBInfo")));

  // Types without a store: nothing loaded, nothing written, both true.
  for (Qvpf::SettingsOccasion type : {0, 5, 6, 7, -1}) {
    SCOPED_TRACE(type);
    const Loaded none = Load(type);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.data.empty());
    EXPECT_TRUE(Save({9, 9}, type));
  }
  EXPECT_FALSE(PrinterValueExists(WSTR("VSBInfo")));
}

TEST_F(VsbInfoTest, FileFallsBackToUserKeyThenPrinterData) {
  // Gives each store its own one-byte blob, so the loaded byte tells which store answered.
  ASSERT_TRUE(Save({1}, 1));
  ASSERT_TRUE(Save({2}, 2));
  ASSERT_TRUE(Save({3}, 3));
  EXPECT_EQ(Load(3).data, Bytes{3});

  // A file without the size entry reads "NoData": the per-user key.
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("VSBInfo"), kSizeKey.c_str(), nullptr, Ini().c_str()));
  EXPECT_EQ(Load(3).data, Bytes{2});
  // Without the per-user values: printer data.
  ASSERT_TRUE(Qvpf::CCurrentUserRegAccess(userKey_).DeleteValue(WSTR("VSBInfoSize")));
  EXPECT_EQ(Load(3).data, Bytes{1});
  EXPECT_EQ(Load(2).data, Bytes{1});

  // No file name, an empty file, no manager: the per-user key (here printer
  // data again).
  manager_.answers = false;
  EXPECT_EQ(Load(3).data, Bytes{1});
  manager_.answers = true;
  // CREATE_ALWAYS cuts the existing file to zero length, so the path is still valid but neither
  // entry can be found.
  HANDLE file = CreateFileW(Ini().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(Load(3).data, Bytes{1});
  CVsbInfo orphan(nullptr);
  EXPECT_TRUE(orphan.Load(Printer(), 3));
  EXPECT_EQ(orphan.GetData(), Bytes{1});

  // Nothing anywhere: false.
  ASSERT_EQ(DeletePrinterDataExW(Printer(), WSTR("PrinterDriverData\\VSBInfo"), WSTR("VSBInfo")),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The size value remains in printer data, but a size without its data is no blob. Printer data
  // is the last store tried, so the load now fails instead of falling back.
  EXPECT_FALSE(Load(3).ok);
  EXPECT_FALSE(Load(1).ok);
}

// The stated size must match the stored length exactly, in both directions, and the type must be
// binary. With no store left to fall back to, each mismatch fails the load and leaves the object
// empty. In the REG_SZ case the size 4 is right, so the type alone causes the refusal.
TEST_F(VsbInfoTest, PrinterDataSizesThatDisagreeAreRefused) {
  struct Case {
    const char* what;
    DWORD statedSize;
    DWORD dataType;
    Bytes data;
  };
  const Case cases[] = {
      {"size above the data", 6, REG_BINARY, kBlob},
      {"size below the data", 4, REG_BINARY, kBlob},
      {"size far above the bound", 0xFFFFFFFFu, REG_BINARY, kBlob},
      {"size 0 with data", 0, REG_BINARY, kBlob},
      {"data not binary", 4, REG_SZ, {'a', 0, 'b', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutPrinterSize(c.statedSize);
    PutPrinterData(WSTR("VSBInfo"), c.dataType, c.data);
    const Loaded loaded = Load(1);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.data.empty());
  }
  // A size value but no data value.
  ASSERT_EQ(DeletePrinterDataExW(Printer(), WSTR("PrinterDriverData\\VSBInfo"), WSTR("VSBInfo")),
            static_cast<DWORD>(ERROR_SUCCESS));
  // A stated size of 0 with no data value must not be taken for a saved empty blob.
  PutPrinterSize(0);
  EXPECT_FALSE(Load(1).ok);
}

// Printer data holds {7, 7} as a marker: getting it back shows that the per-user blob was
// rejected. First the size is wrong while the data is good, then the size is right but the value
// is text.
TEST_F(VsbInfoTest, UserKeySizeThatDisagreesFallsBackToPrinterData) {
  ASSERT_TRUE(Save({7, 7}, 1));
  ASSERT_TRUE(Save(kBlob, 2));
  Qvpf::CCurrentUserRegAccess user(userKey_);
  ASSERT_TRUE(user.WriteDword(WSTR("VSBInfoSize"), 6));
  EXPECT_EQ(Load(2).data, (Bytes{7, 7}));
  ASSERT_TRUE(user.WriteDword(WSTR("VSBInfoSize"), 0xFFFFFFFFu));
  EXPECT_EQ(Load(2).data, (Bytes{7, 7}));
  ASSERT_TRUE(user.WriteDword(WSTR("VSBInfoSize"), 5));
  ASSERT_TRUE(user.WriteString(WSTR("VSBInfo"), WSTR("text")));
  EXPECT_EQ(Load(2).data, (Bytes{7, 7}));
}

TEST_F(VsbInfoTest, FileSizeEntriesThatCannotBeTrustedFallBack) {
  // The per-user key holds {2}, which every rejected file entry must lead to; only the first two
  // cases give kBlob.
  ASSERT_TRUE(Save({2}, 2));
  struct Case {
    const char* what;
    WString sizeEntry;
    WString dataEntry;
    bool taken;
  };
  const WString good = WSTR("01020300FF05");
  // Each rejected case spoils one entry and keeps the other right. 4294967296 is 2 to the power 32
  // and would wrap to 0 in a DWORD. The leading "0000" group decodes to a NUL in front of the
  // digit. The blob's bytes sum to 261, which leaves 05, so a final 06 fails the checksum.
  const Case cases[] = {
      {"both entries right", Qvpf::WideToHex4(WSTR("5")), good, true},
      {"leading zeros", Qvpf::WideToHex4(WSTR("005")), good, true},
      {"size not encoded", WSTR("5"), good, false},
      {"size with a letter", Qvpf::WideToHex4(WSTR("5x")), good, false},
      {"size empty", WSTR(""), good, false},
      {"size with a sign", Qvpf::WideToHex4(WSTR("-5")), good, false},
      {"size with a group of zeros", WSTR("0000") + Qvpf::WideToHex4(WSTR("5")), good, false},
      {"size above 32 bits", Qvpf::WideToHex4(WSTR("4294967296")), good, false},
      {"size far above the file", Qvpf::WideToHex4(WSTR("4000000000")), good, false},
      {"size above what the file holds", Qvpf::WideToHex4(WSTR("900")), good, false},
      {"size below the data", Qvpf::WideToHex4(WSTR("4")), good, false},
      {"size above the data", Qvpf::WideToHex4(WSTR("6")), good, false},
      {"data checksum wrong", Qvpf::WideToHex4(WSTR("5")), WSTR("01020300FF06"), false},
      {"data not hex", Qvpf::WideToHex4(WSTR("5")), WSTR("01020300FFXX"), false},
      {"size too long to be a number", WString(200, WCH('0')), good, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutIni(kSizeKey, c.sizeEntry);
    PutIni(kDataKey, c.dataEntry);
    EXPECT_EQ(Load(3).data, c.taken ? kBlob : Bytes{2});
  }
}

TEST_F(VsbInfoTest, FileOutsideTheTemporaryFolderIsNeitherReadNorWritten) {
  ASSERT_TRUE(Save({2}, 2));
  const WString outside = WSTR("C:\\vsbtest\\evil.ini");
  // The folder has to exist beforehand, because the profile call creates a missing file but not a
  // missing directory.
  ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\vsbtest"), nullptr));
  // Both entries are well formed and would load as kBlob from the temporary folder, so the
  // fallback to {2} can be due only to the file's location.
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("VSBInfo"), kSizeKey.c_str(), WSTR("0035"), outside.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("VSBInfo"), kDataKey.c_str(), WSTR("01020300FF05"), outside.c_str()));
  manager_.docPropFile = outside;
  EXPECT_EQ(Load(3).data, Bytes{2});
  // A load quietly moves on to another store, but a save to a refused path must report failure.
  // The unchanged data entry shows that nothing was written before the refusal.
  EXPECT_FALSE(Save({9}, 3));
  WCHAR buffer[64] = {};
  GetPrivateProfileStringW(WSTR("VSBInfo"), kDataKey.c_str(), WSTR(""), buffer, 64, outside.c_str());
  EXPECT_EQ(WString(buffer), WSTR("01020300FF05"));

  // No file name at all: the save fails, nothing is made.
  manager_.docPropFile.clear();
  EXPECT_FALSE(Save({9}, 3));
}

TEST_F(VsbInfoTest, FailedWritesAreReported) {
  // A handle without administer rights cannot change printer data.
  HANDLE user = Open(PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  CVsbInfo info(&manager_);
  info.SetData(kBlob);
  EXPECT_FALSE(info.Save(user, 1));
  // The size must not be left behind by a failed save, since a size without matching data makes
  // later loads fail.
  EXPECT_FALSE(PrinterValueExists(WSTR("VSBInfoSize")));
  // A blob above the bound is not stored anywhere.
  info.SetData(Bytes(Qvpf::kMaxVsbDataSize + 1, 1));
  EXPECT_EQ(info.GetSize(), Qvpf::kMaxVsbDataSize + 1);
  for (Qvpf::SettingsOccasion type : {1, 2, 3}) EXPECT_FALSE(info.Save(Printer(), type));
  EXPECT_FALSE(PrinterValueExists(WSTR("VSBInfoSize")));
  EXPECT_FALSE(Qvpf::CCurrentUserRegAccess(userKey_).KeyExists());
}

}  // namespace
