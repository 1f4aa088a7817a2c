#include "tests/support/sample_printer.h"

#include <unistd.h>

#include <algorithm>

#include "framework/description/kwlsingleton.h"
#include "framework/description/resourcehandler.h"
#include "framework/paper/form.h"
#include "platform/internal.h"

namespace prntest {

namespace fs = std::filesystem;

namespace {

// The framework's process-wide state that belongs to one system root: the
// loaded description, the resource DLLs' module map (the platform's reset
// invalidates every module handle in it, so a test after another would find
// its dialogs and strings in modules that are gone) and the forms registry
// (its sources bound to the earlier root's printer and forms). Dropped
// before a test builds anything and again after it, as a new process would
// start without them.
void ForgetRootState() {
  Qvpf::CKWLSingleton::DiscardDescription();
  Qvpf::CResourceAccess::ReleaseShared();
  Qvpf::ReleaseFormRegistry();
}

}  // namespace

fs::path TestProgramFolder() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return n > 0 ? fs::path(std::string(self, static_cast<size_t>(n))).parent_path() : fs::path();
}

fs::path SampleModelFolder() { return TestProgramFolder().parent_path() / "samples" / "qvc4510"; }

void SamplePrinterTest::SetUp() {
  PlatformTest::SetUp();
  ForgetRootState();
  const fs::path model = SampleModelFolder();
  ASSERT_TRUE(fs::exists(model / "qvc4510.kwl")) << model;

  const WString driverFolder = qvplat::DriverFolder();
  fs::create_directories(qvplat::HostPath(driverFolder));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(model))
    if (entry.is_regular_file() && entry.path().filename() != "model.ini")
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  WString dependent;
  for (const auto& name : names) {
    const WString wide = qvplat::FromUtf8(name);
    fs::copy_file(model / name, qvplat::HostPath(driverFolder + WSTR("\\") + wide), fs::copy_options::overwrite_existing);
    if (name != "qvc4510.ppd") dependent += wide + WCH('\0');
  }
  dependent += WCH('\0');
  for (const char* plugin : {"prnui.dll", "prnrender.dll"})
    fs::copy_file(model / "qvc4510.ppd", qvplat::HostPath(driverFolder + WSTR("\\") + qvplat::FromUtf8(plugin)),
                  fs::copy_options::overwrite_existing);

  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = const_cast<LPWSTR>(kDriver);
  driver.pDriverPath = const_cast<LPWSTR>(WSTR("prnrender.dll"));
  driver.pDataFile = const_cast<LPWSTR>(WSTR("qvc4510.ppd"));
  driver.pConfigFile = const_cast<LPWSTR>(WSTR("prnui.dll"));
  driver.pDependentFiles = dependent.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();

  qvplat::SpoolerPort port;
  port.name = WSTR("USB001");
  ASSERT_TRUE(qvplat::AddSpoolerPort(port)) << GetLastError();

  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(kPrinter);
  info.pPortName = const_cast<LPWSTR>(WSTR("USB001"));
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  info.pPrintProcessor = const_cast<LPWSTR>(WSTR("winprint"));
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr) << GetLastError();
  ClosePrinter(added);
}

void SamplePrinterTest::TearDown() {
  for (HANDLE handle : handles_) ClosePrinter(handle);
  handles_.clear();
  printer_ = nullptr;
  ForgetRootState();
  PlatformTest::TearDown();
}

HANDLE SamplePrinterTest::Open(ACCESS_MASK access) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
  EXPECT_TRUE(OpenPrinterW(kPrinter, &handle, &defaults)) << GetLastError();
  if (handle) handles_.push_back(handle);
  return handle;
}

HANDLE SamplePrinterTest::Printer() {
  if (!printer_) printer_ = Open();
  return printer_;
}

Qvpf::CDeviceDescription_PlugIn* SamplePrinterTest::Description() {
  return Qvpf::CKWLSingleton::GetInstance()->GetDescription(Printer());
}

Qvpf::NodeHandle SamplePrinterTest::FeatureNode(const char* feature) {
  Qvpf::NodeHandle node;
  if (auto* description = Description()) description->FindNode(nullptr, &node, "*Feature:", feature);
  return node;
}

}  // namespace prntest
