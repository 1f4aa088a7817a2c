// The private-devmode requests, printer events and job attributes through the
// plug-in object over the sample printer and the real host core.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/devmode/devmodehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/util/printerdata.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "tests/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

class PluginDevmodeTest : public uitest::PluginObjectTest {
 protected:
  std::u16string Kwlm() const { return qvplat::DriverFolder() + u"\\qvc4510.kwlm"; }
  std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<BYTE> PrinterDataDefault() {
    DWORD size = 0;
    auto data = Qvpf::GetPrinterDataAlloc(Printer(), u"Default OEM DevMode", size);
    return data ? std::vector<BYTE>(data.get(), data.get() + size) : std::vector<BYTE>();
  }
  bool CoreLogHas(const std::string& text) {
    for (const std::string& line : core_->CallLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PluginDevmodeTest, DefaultIsBuiltOnceThenServedFromItsCaches) {
  // The default file's last-write time survives the rewrite.
  HANDLE file = CreateFileW(Kwlm().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME old{0x12345678, 0x01D00000};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
  CloseHandle(file);

  Start();
  const DWORD size = Size();
  ASSERT_GT(size, Qvpf::kOemPrivateHeaderSize);
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  const Qvpf::OemPrivateDevmodeHeader header = Qvpf::ReadOemPrivateHeader(Section(devmode), size);
  EXPECT_EQ(header.size, size);
  EXPECT_TRUE(Qvpf::HasCurrentHeader(Section(devmode), size));
  EXPECT_EQ(header.defaultsPending, 1);
  EXPECT_EQ(header.localePaperLetter, 1);
  const std::vector<BYTE> section(Section(devmode), Section(devmode) + size);
  EXPECT_EQ(PrinterDataDefault(), section);
  EXPECT_EQ(FileBytes(qvplat::HostPath(Kwlm())), section);
  file = CreateFileW(Kwlm().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  FILETIME now{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &now));
  CloseHandle(file);
  EXPECT_EQ(now.dwLowDateTime, old.dwLowDateTime);
  EXPECT_EQ(now.dwHighDateTime, old.dwHighDateTime);

  // A second object answers from printer data without building anything.
  object_->Release();
  object_ = nullptr;
  Start();
  Size();
  core_->ClearCallLog();
  std::vector<BYTE> again;
  ASSERT_EQ(Default(again), S_OK);
  EXPECT_EQ(std::vector<BYTE>(Section(again), Section(again) + size), section);
  EXPECT_TRUE(core_->CallLog().empty());

  OEMDMPARAM shortBuffer = Params();
  shortBuffer.pPublicDMIn = prntest::Dm(again);
  shortBuffer.pOEMDMOut = Section(again);
  shortBuffer.cbBufSize = size - 1;
  EXPECT_EQ(object_->DevMode(OEMDM_DEFAULT, &shortBuffer), E_OUTOFMEMORY);
  EXPECT_EQ(object_->DevMode(OEMDM_DEFAULT, nullptr), E_INVALIDARG);
}

TEST_F(PluginDevmodeTest, DefaultOfAnotherLocaleIsBuiltAgain) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  object_->Release();
  object_ = nullptr;

  qvplat::test::LocaleSettings a4;
  a4.paperSize = 9;
  qvplat::test::SetLocale(a4);
  Start();
  const DWORD size = Size();
  ASSERT_EQ(Default(devmode), S_OK);
  EXPECT_EQ(Qvpf::ReadOemPrivateHeader(Section(devmode), size).localePaperLetter, 0);
  EXPECT_EQ(PrinterDataDefault()[25], 0);
}

TEST_F(PluginDevmodeTest, DefaultFileLinkIsNotFollowed) {
  const fs::path target = fs::path(Root()) / "elsewhere.bin";
  std::ofstream(target) << "keep";
  const fs::path kwlm = qvplat::HostPath(Kwlm());
  fs::remove(kwlm);
  fs::create_symlink(target, kwlm);
  Start();
  Size();
  std::vector<BYTE> devmode;
  EXPECT_EQ(Default(devmode), S_OK);
  EXPECT_EQ(FileBytes(target.string()), std::vector<BYTE>({'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_symlink(kwlm));
  EXPECT_FALSE(PrinterDataDefault().empty());
}

TEST_F(PluginDevmodeTest, OnlyTheFirstMergeOfADefaultSetsThePaper) {
  Start();
  const DWORD size = Size();
  std::vector<BYTE> fresh;
  ASSERT_EQ(Default(fresh), S_OK);
  std::vector<BYTE> merged = fresh;
  core_->ClearCallLog();
  ASSERT_EQ(Merge(fresh, merged), S_OK);
  EXPECT_TRUE(CoreLogHas("PageSize=Letter"));
  EXPECT_TRUE(CoreLogHas("%MetafileSpooling=False"));
  EXPECT_EQ(Qvpf::ReadOemPrivateHeader(Section(merged), size).defaultsPending, 0);

  std::vector<BYTE> later = merged;
  core_->ClearCallLog();
  ASSERT_EQ(Merge(merged, later), S_OK);
  EXPECT_FALSE(CoreLogHas("PageSize"));
}

// The installed disks that decide whether a merge keeps the collation come
// from printer data, kept by the plug-in's handler for the freshness of its
// merges and then read again.
TEST_F(PluginDevmodeTest, MergesKeepTheInstalledDisksForAWhile) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"HardDisk", u"False"));
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"RamDisk", u"False"));
  Start();
  Size();
  std::vector<BYTE> fresh;
  ASSERT_EQ(Default(fresh), S_OK);
  std::vector<BYTE> merged = fresh;
  ASSERT_EQ(Merge(fresh, merged), S_OK);
  auto keepsCollation = [&] {
    std::vector<BYTE> input = merged;
    prntest::Dm(input)->dmFields |= DM_COLLATE;
    prntest::Dm(input)->dmCollate = DMCOLLATE_TRUE;
    std::vector<BYTE> output = input;
    EXPECT_EQ(Merge(input, output), S_OK);
    return (prntest::Dm(output)->dmFields & DM_COLLATE) != 0;
  };
  EXPECT_FALSE(keepsCollation());
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"HardDisk", u"True"));
  qvplat::test::AdvanceTestClock(Qvpf::kMergePrinterDataFreshness - 1);
  EXPECT_FALSE(keepsCollation());
  qvplat::test::AdvanceTestClock(1);
  EXPECT_TRUE(keepsCollation());
  qvplat::test::UseRealClock();
}

TEST_F(PluginDevmodeTest, InitializeStoresTheUserPathAndTheCustomizationState) {
  // A default only in the default file reaches printer data.
  std::vector<BYTE> cached(40, 0);
  Qvpf::WriteDefaultOemPrivateHeader(cached.data(), cached.size(), 40, true);
  std::ofstream(qvplat::HostPath(Kwlm()), std::ios::binary).write(reinterpret_cast<char*>(cached.data()), 40);
  Start();
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);

  std::u16string id, path;
  ASSERT_TRUE(Qvpf::GetPrinterDataString(Printer(), u"", u"PRNID", id));
  ASSERT_TRUE(Qvpf::GetPrinterDataString(Printer(), u"", u"UserEntrySubPath", path));
  EXPECT_EQ(path, u"Software\\QV\\QV Color MFP C4510\\" + id);
  DWORD customized = 7;
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), u"", u"CustomizedDriver", customized));
  EXPECT_EQ(customized, 0u);
  EXPECT_EQ(PrinterDataDefault(), cached);
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_DELETE, 0, 0), S_OK);
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(u"No Such Printer"), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
}

TEST_F(PluginDevmodeTest, JobAttributesOnlyWithThePostScriptCore) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  ATTRIBUTE_INFO_1 attributes{};
  attributes.dwDrvNumberOfCopies = 0xFFFFFFFFu;
  // The sample has a hard disk: the printer collates, nothing is written.
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            S_OK);
  EXPECT_EQ(attributes.dwDrvNumberOfCopies, 0xFFFFFFFFu);
  // A devmode that claims more driver extra than its section holds is read
  // as having no section.
  prntest::Dm(devmode)->dmDriverExtra = static_cast<WORD>(core_->CorePrivateSize() + 20);
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            S_OK);

  object_->Release();
  object_ = nullptr;
  Start(true);
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            E_NOTIMPL);
}

}  // namespace
