/*
 * Follows a driver's file list through the whole load: sorting out the description files, parsing
 * or reading them in order, applying the configuration file, and writing a cache that later loads
 * may take instead. The cache counts as current only while its stored identity hash matches the
 * hash of the present files, so the tests change files and watch which path the load report names.
 * Most tests call the loader directly, each call standing for a new process, while the last ones
 * go through the singleton, which keeps its first description until it is discarded.
 */
#include "framework/description/kwlsingleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/description/descriptionutil.h"
#include "framework/description/kwlaccess.h"
#include "framework/description/kwlfileinfo.h"
#include "platform/winspool.h"
#include "tests/framework/description/description_test_util.h"

namespace {

using desctest::DescriptionTest;
using desctest::ReadBytes;
using desctest::WriteBytes;
using Qvpf::CKWLAccess;
using Qvpf::CKwlFileInfo;
using Qvpf::CKWLSingleton;
using Qvpf::CompiledDescription;
using Qvpf::DescriptionLoadReport;
using Qvpf::LoadDescriptionFileSet;

// Also the base name of the cache file when the file list does not name one.
const WCHAR kDriver[] = WSTR("QV Test Driver");

class LoaderTest : public DescriptionTest {
 protected:
  // The singleton outlives a single test, so an earlier description is dropped before the files
  // are laid out.
  void SetUp() override {
    DescriptionTest::SetUp();
    CKWLSingleton::DiscardDescription();
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\drv"), nullptr));
    WriteFile(WSTR("C:\\drv\\a.kwl"),
              "*RegSubKey: QV\\Test\n*Option: a\n*Last: a\n#INCLUDE parts.kwi\n"
              "*Feature: Duplex\n{\n*DefaultOption: None\n*Option: None\n*Option: DuplexLongEdge\n}\n");
    WriteFile(WSTR("C:\\drv\\parts.kwi"), "*Included: yes\n");
    // CompileText puts its source into C:\desc, so no extra file turns up in the driver folder.
    auto binary = desctest::DescriptionTest::CompileText("*Option: b\n*Last: b\n");
    WriteBytes(WSTR("C:\\drv\\b.kwlb"), binary->Serialize());
    WriteFile(WSTR("C:\\drv\\c.kwlt"), "*Option: c\n*Last: c\n");
    WriteFile(WSTR("C:\\drv\\d.KWLS"), "*Option: d\n*Last: d\n");
    // The value is the configuration file's own word, which the load has to translate into the
    // option DuplexLongEdge.
    WriteFile(WSTR("C:\\drv\\model.cfg"), "[DEFAULT]\nDuplex.default=duplex_long\n");
    // Mixed order, a capital extension, and files that are no description.
    files_ = {WSTR("C:\\drv\\d.KWLS"), WSTR("C:\\drv\\c.kwlt"), WSTR("C:\\drv\\a.kwl"),  WSTR("C:\\drv\\model.cfg"),
              WSTR("C:\\drv\\b.kwlb"), WSTR("C:\\drv\\parts.kwi"), WSTR("C:\\drv\\res.dll")};
  }
  void TearDown() override {
    CKWLSingleton::DiscardDescription();
    DescriptionTest::TearDown();
  }

  // Inside the fixture this name hides the Win32 function WriteFile.
  static void WriteFile(const WString& path, const std::string& text) { WriteBytes(path, text); }

  CKwlFileInfo Files() const { return CKwlFileInfo(files_, kDriver); }

  // Goes past the singleton, so nothing but the files on the drive carries over from one call to
  // the next.
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> Load(DescriptionLoadReport* report) {
    return LoadDescriptionFileSet(Files(), report);
  }

  // Joins the top-level values with commas, which lets one comparison check content and order.
  static std::string Values(Qvpf::CDeviceDescription_PlugIn* d, const char* keyword) {
    std::vector<std::string> values;
    CKWLAccess(d).GetValueStrings(nullptr, keyword, values);
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : ",") + v;
    return out;
  }

  // Sets only the last write time. The high half is fixed, so different low values are enough to
  // give different times.
  static void Touch(const WString& path, DWORD low) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME time{low, 0x01DA0000};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
  }

  std::vector<WString> files_;
};

TEST_F(LoaderTest, FileSetOrderAndNames) {
  CKwlFileInfo info = Files();
  // Of the seven paths four are descriptions. The configuration file, the included file and the
  // DLL are not counted.
  ASSERT_EQ(info.GetFileCount(), 4);
  EXPECT_EQ(info.GetFileName(0), WSTR("C:\\drv\\a.kwl"));
  EXPECT_EQ(info.GetFileName(1), WSTR("C:\\drv\\b.kwlb"));
  EXPECT_EQ(info.GetFileName(2), WSTR("C:\\drv\\c.kwlt"));
  EXPECT_EQ(info.GetFileName(3), WSTR("C:\\drv\\d.KWLS"));
  // An index past the end gives an empty name, not an error.
  EXPECT_EQ(info.GetFileName(4), WSTR(""));
  EXPECT_EQ(info.GetFolder(), WSTR("C:\\drv\\"));
  EXPECT_EQ(info.GetConfigurationFile(), WSTR("C:\\drv\\model.cfg"));
  // Location 0 is the driver folder and location 1 the temporary folder. Any other index, like 7
  // below, gives the fixed folder C:\temp.
  EXPECT_EQ(info.GetCacheFileCount(), 2);
  EXPECT_EQ(info.GetCacheFileName(0), WSTR("C:\\drv\\QV Test Driver.kwlc"));
  WCHAR temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH, temp);
  EXPECT_EQ(info.GetCacheFileName(1), WString(temp) + WSTR("QV Test Driver.kwlc"));
  EXPECT_EQ(info.GetCacheFileName(7), WSTR("C:\\temp\\QV Test Driver.kwlc"));

  // A ".kwlc" dependent file with a folder names the cache file.
  CKwlFileInfo named({WSTR("model.kwlc"), WSTR("C:\\drv\\a.kwl"), WSTR("C:\\other\\Cache.KWLC")}, kDriver);
  // Only the entry with a folder counts, and only its file name is taken: the cache goes to C:\drv
  // and not to C:\other.
  EXPECT_EQ(named.GetCacheFileBaseName(), WSTR("Cache.KWLC"));
  EXPECT_EQ(named.GetCacheFileName(0), WSTR("C:\\drv\\Cache.KWLC"));

  // A temporary folder too long for the buffer: C:\temp\ instead.
  SetEnvironmentVariableW(WSTR("TMP"), (WSTR("C:\\") + WString(9000, WCH('x'))).c_str());
  // The same object gave the real temporary folder before, so the folder is looked up when the
  // name is asked for.
  EXPECT_EQ(info.GetCacheFileName(1), WSTR("C:\\temp\\QV Test Driver.kwlc"));
}

TEST_F(LoaderTest, ParsesEveryFileInOrderWithThePreConfigurationLast) {
  DescriptionLoadReport report;
  auto d = Load(&report);
  // One value from each file, in the sorted order and not in the order of the list.
  EXPECT_EQ(Values(d.get(), "*Option:"), "a,b,c,d");
  // Each file sets this keyword, and the last one parsed wins.
  EXPECT_EQ(Values(d.get(), "*Last:"), "d");
  EXPECT_EQ(Values(d.get(), "*Included:"), "yes");
  Qvpf::NodeHandle duplex;
  ASSERT_EQ(d->FindNode(nullptr, &duplex, "*Feature:", "Duplex"), S_OK);
  std::vector<std::string> defaults;
  d->GetValueStrings(&duplex, defaults, "*DefaultOption:", false);
  // The text says None, so this value can only come from the configuration file, which is applied
  // after the descriptions.
  EXPECT_EQ(defaults, std::vector<std::string>{"DuplexLongEdge"});
  EXPECT_EQ(d->GetBaseDirectory(), WSTR("C:\\drv\\"));
  EXPECT_EQ(d->GetIdentityHash(), report.identityHash);
  // -1 means that no cache was used, and 0 or 1 is the location it was read from or written to.
  EXPECT_EQ(report.cacheLocationRead, -1);
  EXPECT_EQ(report.cacheLocationWritten, 0);
  // The generated pre-configuration file is gone again.
  WCHAR temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH, temp);
  WIN32_FIND_DATAW data;
  EXPECT_FALSE(Qvpf::FindFile((WString(temp) + WSTR("KWL*")).c_str(), &data));
}

TEST_F(LoaderTest, CacheHitMissAndRebuild) {
  DescriptionLoadReport first;
  auto compiled = Load(&first);
  ASSERT_EQ(first.cacheLocationWritten, 0);
  const WString cache = WSTR("C:\\drv\\QV Test Driver.kwlc");
  const std::string cacheBytes = ReadBytes(cache);
  // The cache file is the compiled block with magic KWLC and the hash.
  ASSERT_GT(cacheBytes.size(), 44u);
  // The magic is a number stored with its low byte first, so KWLC reads backwards in the file.
  EXPECT_EQ(cacheBytes.substr(4, 4), "CLWK");
  DWORD stored = 0;
  // The hash follows the magic at offset 8. It is copied out because the string's bytes need not
  // be aligned for a DWORD.
  std::memcpy(&stored, cacheBytes.data() + 8, 4);
  EXPECT_EQ(stored, first.identityHash);

  // A second process takes the cache and answers the same.
  DescriptionLoadReport second;
  auto cached = Load(&second);
  EXPECT_EQ(second.cacheLocationRead, 0);
  EXPECT_EQ(second.cacheLocationWritten, -1);
  EXPECT_EQ(second.identityHash, first.identityHash);
  // Comparing the serialized blocks covers every node and text, not just the keywords queried
  // here.
  EXPECT_EQ(cached->Compiled().Serialize(), compiled->Compiled().Serialize());
  EXPECT_EQ(Values(cached.get(), "*Option:"), "a,b,c,d");

  // Touching a description file changes the hash: compiled again, the cache
  // rewritten with its earlier write time.
  WIN32_FIND_DATAW before;
  // Taken before the rebuild, so that the write time after it can be compared.
  ASSERT_TRUE(Qvpf::FindFile(cache.c_str(), &before));
  Touch(WSTR("C:\\drv\\c.kwlt"), 0x12345678);
  DescriptionLoadReport touched;
  // The returned description is dropped at once, as only the report matters.
  Load(&touched);
  EXPECT_NE(touched.identityHash, first.identityHash);
  EXPECT_EQ(touched.cacheLocationRead, -1);
  EXPECT_EQ(touched.cacheLocationWritten, 0);
  WIN32_FIND_DATAW after;
  ASSERT_TRUE(Qvpf::FindFile(cache.c_str(), &after));
  // As the time is carried over, it does not tell when the cache was last rebuilt. Only the stored
  // hash does.
  EXPECT_EQ(after.ftLastWriteTime.dwLowDateTime, before.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(after.ftLastWriteTime.dwHighDateTime, before.ftLastWriteTime.dwHighDateTime);
  DescriptionLoadReport again;
  Load(&again);
  EXPECT_EQ(again.cacheLocationRead, 0);

  // Touching the configuration file, or removing it, forces a recompile.
  Touch(WSTR("C:\\drv\\model.cfg"), 0x2345);
  Load(&again);
  EXPECT_EQ(again.cacheLocationRead, -1);
  ASSERT_TRUE(DeleteFileW(WSTR("C:\\drv\\model.cfg")));
  DescriptionLoadReport removed;
  auto withoutCfg = Load(&removed);
  EXPECT_EQ(removed.cacheLocationRead, -1);
  // Compared with the load after the touch, the latest one that still had the configuration file.
  EXPECT_NE(removed.identityHash, again.identityHash);

  // A corrupt cache is ignored and rebuilt.
  std::string corrupt = ReadBytes(cache);
  // Changes the last byte only, leaving size, magic and hash intact, so the damage has to be
  // noticed from the content.
  corrupt[corrupt.size() - 1] = 'x';
  WriteBytes(cache, corrupt);
  DescriptionLoadReport rebuilt;
  Load(&rebuilt);
  EXPECT_EQ(rebuilt.cacheLocationRead, -1);
  EXPECT_EQ(rebuilt.cacheLocationWritten, 0);
  // The rebuilt file ends with the zero byte again, so the damaged block was really replaced.
  EXPECT_EQ(ReadBytes(cache).back(), '\0');
  Load(&rebuilt);
  EXPECT_EQ(rebuilt.cacheLocationRead, 0);
}

TEST_F(LoaderTest, AnEditedIncludedFileMakesTheCacheStale) {
  DescriptionLoadReport first;
  Load(&first);
  ASSERT_EQ(first.cacheLocationWritten, 0);
  DescriptionLoadReport cached;
  Load(&cached);
  // Makes sure the cache was valid before the edit. Otherwise the recompile below would prove
  // nothing.
  ASSERT_EQ(cached.cacheLocationRead, 0);

  // New content and a new write time in the included file: the next process
  // compiles again and sees the new value, and the cache after it holds it.
  WriteFile(WSTR("C:\\drv\\parts.kwi"), "*Included: edited\n");
  // Set after writing, because the write itself changes the time. A fixed value makes the
  // difference certain even if the clock has not moved on.
  Touch(WSTR("C:\\drv\\parts.kwi"), 0x3456);
  DescriptionLoadReport edited;
  auto d = Load(&edited);
  // The file list does not treat parts.kwi as a description, yet its change reaches the hash.
  EXPECT_NE(edited.identityHash, first.identityHash);
  EXPECT_EQ(edited.cacheLocationRead, -1);
  EXPECT_EQ(Values(d.get(), "*Included:"), "edited");
  DescriptionLoadReport again;
  auto fromCache = Load(&again);
  EXPECT_EQ(again.cacheLocationRead, 0);
  EXPECT_EQ(Values(fromCache.get(), "*Included:"), "edited");

  // Editing the root file does the same.
  WriteFile(WSTR("C:\\drv\\a.kwl"), "*Option: a2\n#INCLUDE parts.kwi\n");
  Touch(WSTR("C:\\drv\\a.kwl"), 0x4567);
  DescriptionLoadReport root;
  d = Load(&root);
  EXPECT_EQ(root.cacheLocationRead, -1);
  // The new root file has no Duplex feature any more, and the load still succeeds although the
  // configuration file names it.
  EXPECT_EQ(Values(d.get(), "*Option:"), "a2,b,c,d");
}

TEST_F(LoaderTest, TemporaryFolderWhenTheDriverFolderIsNotWritable) {
  // A cache at location 0 made for another file set, which cannot be
  // replaced.
  const WString cache0 = WSTR("C:\\drv\\QV Test Driver.kwlc");
  auto other = CompileText("*Option: other\n");
  // A hash that does not match the file set, put in before serializing so that it gets into the
  // file.
  other->Header().identityHash = 0x1234;
  WriteBytes(cache0, other->Serialize());
  // Set after the file is written. It can still be read and rejected, but no longer replaced.
  ASSERT_TRUE(SetFileAttributesW(cache0.c_str(), FILE_ATTRIBUTE_READONLY));

  DescriptionLoadReport first;
  Load(&first);
  EXPECT_EQ(first.cacheLocationRead, -1);
  // The failed write at location 0 is not an error, and the load moves on to the temporary folder.
  EXPECT_EQ(first.cacheLocationWritten, 1);
  // The next process skips location 0 and finds the cache at location 1.
  DescriptionLoadReport second;
  auto d = Load(&second);
  EXPECT_EQ(second.cacheLocationRead, 1);
  EXPECT_EQ(Values(d.get(), "*Option:"), "a,b,c,d");
}

TEST_F(LoaderTest, CacheWithTheCompiledMagicIsAccepted) {
  DescriptionLoadReport first;
  // Run only to learn the hash that a matching cache must carry.
  Load(&first);
  // The same block with magic KWLB and the matching hash.
  auto compiled = CompileText("*Option: \"from the cache\"\n");
  compiled->Header().identityHash = first.identityHash;
  WriteBytes(WSTR("C:\\drv\\QV Test Driver.kwlc"), compiled->Serialize());
  DescriptionLoadReport second;
  auto d = Load(&second);
  EXPECT_EQ(second.cacheLocationRead, 0);
  EXPECT_EQ(Values(d.get(), "*Option:"), "from the cache");
}

TEST_F(LoaderTest, ErrorsPropagate) {
  try {
    LoadDescriptionFileSet(CKwlFileInfo({WSTR("C:\\drv\\model.cfg")}, kDriver));
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    // No description file is in the list, so the message has no file name in front of its leading
    // blank.
    EXPECT_STREQ(e.what(), " is not found");
  }
  // A closing brace without an opening one makes the parser throw.
  WriteFile(WSTR("C:\\drv\\c.kwlt"), "}\n");
  CKWLSingleton* singleton = CKWLSingleton::GetInstance();
  EXPECT_THROW(singleton->GetDescription(Files()), std::invalid_argument);
  // Nothing was kept: the next request loads again.
  WriteFile(WSTR("C:\\drv\\c.kwlt"), "*Option: c\n");
  // A failed load must leave the singleton empty, or this call would return a broken description.
  Qvpf::CDeviceDescription_PlugIn* d = singleton->GetDescription(Files());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values(d, "*Option:"), "a,b,c,d");
}

TEST_F(LoaderTest, OneDescriptionPerProcess) {
  CKWLSingleton* singleton = CKWLSingleton::GetInstance();
  EXPECT_EQ(singleton, CKWLSingleton::GetInstance());
  Qvpf::CDeviceDescription_PlugIn* first = singleton->GetDescription(Files());
  WriteFile(WSTR("C:\\drv\\other.kwl"), "*Option: other model\n");
  Qvpf::CDeviceDescription_PlugIn* second =
      singleton->GetDescription(CKwlFileInfo({WSTR("C:\\drv\\other.kwl")}, WSTR("Other")));
  // The second request names another file set and another driver but gets the first description,
  // as the arguments matter only while nothing is loaded. The pointer belongs to the singleton,
  // and callers do not delete it.
  EXPECT_EQ(first, second);
  EXPECT_EQ(Values(second, "*Option:"), "a,b,c,d");
  EXPECT_EQ(Qvpf::UserSettingsRegistryPathOf(first), WSTR("Software\\QV\\Test"));
}

// The printer path: the spooler's dependent files of the printer's driver.
TEST_F(LoaderTest, DescriptionOfAnInstalledPrinter) {
  WriteFile(WSTR("C:\\drv\\driver.dll"), "x");
  WString dependent;
  for (const auto& f : files_) {
    // The set-up never creates res.dll, so the spooler could not copy it.
    if (f != WSTR("C:\\drv\\res.dll")) dependent += f + WCH('\0');
  }
  // The list is a multi-string: each path ends with a zero, and one more zero ends the list.
  dependent += WCH('\0');
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(WSTR("QV Installed-Model"));
  driver.pDriverPath = const_cast<LPWSTR>(WSTR("C:\\drv\\driver.dll"));
  driver.pDataFile = const_cast<LPWSTR>(WSTR("C:\\drv\\driver.dll"));
  driver.pConfigFile = const_cast<LPWSTR>(WSTR("C:\\drv\\driver.dll"));
  driver.pDependentFiles = dependent.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_ALL_FILES));
  qvplat::SpoolerPort port;
  port.name = WSTR("USB001");
  // The port has to exist before a printer can be attached to it.
  qvplat::AddSpoolerPort(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(WSTR("Test Printer"));
  info.pDriverName = driver.pName;
  info.pPortName = const_cast<LPWSTR>(WSTR("USB001"));
  info.pPrintProcessor = const_cast<LPWSTR>(WSTR("WinPrint"));
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) GTEST_SKIP() << "the spooler cannot add a printer here: " << GetLastError();

  CKwlFileInfo files(printer);
  ASSERT_EQ(files.GetFileCount(), 4);
  // Installing copies the files, so the expected paths are built from the reported folder and not
  // from C:\drv.
  const WString folder = files.GetFolder();
  EXPECT_EQ(files.GetFileName(0), folder + WSTR("a.kwl"));
  EXPECT_EQ(files.GetConfigurationFile(), folder + WSTR("model.cfg"));
  // The cache is named after the driver and not after the printer.
  EXPECT_EQ(files.GetCacheFileName(0), folder + WSTR("QV Installed-Model.kwlc"));

  Qvpf::CDeviceDescription_PlugIn* d = CKWLSingleton::GetInstance()->GetDescription(printer);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values(d, "*Option:"), "a,b,c,d");
  EXPECT_EQ(d->GetBaseDirectory(), folder);
  EXPECT_EQ(Qvpf::GetUserSettingsRegistryPath(printer), WSTR("Software\\QV\\Test"));
  // Closed last, because the calls above read the driver's data through this handle.
  ClosePrinter(printer);
}

}  // namespace
