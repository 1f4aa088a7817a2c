// The rendering plug-in through its real entry: the built module copied
// into the sample printer's driver folder and loaded with LoadLibraryW, the
// object made through DllGetClassObject, and a small core of the tests' own
// around it: the host core's helper and IPrintCorePS2 (whose
// DrvWriteSpoolBuf comes back to the plug-in's WritePrinter), a DEVOBJ at
// the start of the core's PDEV, a surface that leads to it, the core's own
// four drawing functions (recording their calls) and the spool job.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/kwlsingleton.h"
#include "framework/model/devicemodel_plugin.h"
#include "host/core/core_driver.h"
#include "platform/internal.h"
#include "platform/prcomoem.h"
#include "platform/winspool.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"

namespace pstest {

inline constexpr ULONG kIndexSendPage = 32, kIndexEscape = 24, kIndexStartDoc = 35, kIndexEndDoc = 34;

using HookSendPage = BOOL (*)(SURFOBJ*);
using HookStartDoc = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using HookEndDoc = BOOL (*)(SURFOBJ*, FLONG);

// The core's PDEV begins with the DEVOBJ; the surface's third pointer is
// the driver PDEV, as on the platform.
struct FakeCorePdev {
  DEVOBJ devobj{};
};
struct FakeSurface {
  SURFOBJ surface{};
  void Lead(FakeCorePdev* pdev) { surface.dhpdev = pdev; }
  SURFOBJ* Get() { return &surface; }
};

class RenderPluginTest;
// The test running now, for the core's own drawing functions.
inline RenderPluginTest*& CurrentTest() {
  static RenderPluginTest* test = nullptr;
  return test;
}

template <typename Fn>
Fn AsHook(PFN fn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(fn));
}
template <typename Fn>
PFN AsPfn(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}

class RenderPluginTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    CurrentTest() = this;
    const std::filesystem::path built = prntest::TestProgramFolder().parent_path() / "plugins" / "prnrender.so";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    modulePath_ = qvplat::DriverFolder() + u"\\prnrender.dll";
    std::filesystem::copy_file(built, qvplat::HostPath(modulePath_), std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    Finish();
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
    CurrentTest() = nullptr;
    qvplat::test::SetWritePrinterFault({});
    prntest::SamplePrinterTest::TearDown();
  }

  // Loads the module and finds its two COM entry points.
  void Load() {
    module_ = LoadLibraryW(modulePath_.c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    getClassObject_ = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module_, "DllCanUnloadNow"));
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }

  IPrintOemPS2* Make(REFIID iid = IID_IPrintOemPS2) {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject_(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    if (factory == nullptr) return nullptr;
    void* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, &object), S_OK);
    factory->Release();
    return static_cast<IPrintOemPS2*>(object);
  }

  // The core's start: the object, its helper and core published as the
  // core publishes them, the private section's size, the job's devmode
  // (the core's default, the plug-in's default section in it) and the
  // hook table.
  void Start(REFIID iid = IID_IPrintOemPS2) {
    Load();
    std::string error;
    core_ = prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core_, nullptr) << error;
    core_->SetSpoolWriter([this](PDEVOBJ devobj, const void* data, DWORD size, DWORD* written) {
      log_.push_back("loop " + std::to_string(size));
      return object_->WritePrinter(devobj, const_cast<void*>(data), size, written);
    });
    object_ = Make(iid);
    ASSERT_NE(object_, nullptr);
    DWORD value = 0, needed = 0;
    ASSERT_EQ(object_->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &value, sizeof(value), &needed), S_OK);
    ASSERT_EQ(object_->PublishDriverInterface(core_->Published()), S_OK);
    ASSERT_EQ(object_->PublishDriverInterface(core_->Published()), S_OK);
    OEMDMPARAM p = Params();
    ASSERT_EQ(object_->DevMode(OEMDM_SIZE, &p), S_OK);
    core_->SetPluginPrivateSize(p.cbBufSize);
    devmode_ = core_->DefaultDevmode(kPrinter);
    std::vector<BYTE> input(devmode_.begin(), devmode_.begin() + sizeof(DEVMODEW) + core_->CorePrivateSize());
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = core_->CorePrivateSize();
    p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pPublicDMOut = Dm();
    p.pOEMDMOut = Section();
    p.cbBufSize = core_->PluginPrivateSize();
    ASSERT_EQ(object_->DevMode(OEMDM_DEFAULT, &p), S_OK);
    ASSERT_EQ(object_->EnableDriver(0x00030000, sizeof(hooks_), &hooks_), S_OK);
  }

  OEMDMPARAM Params() {
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = Printer();
    return p;
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(devmode_.data()); }
  BYTE* Section() { return devmode_.data() + sizeof(DEVMODEW) + core_->CorePrivateSize(); }

  // A core setting ("%OutputFormat", ...) of the job's devmode.
  void SetCore(const std::string& feature, const std::string& option) {
    DWORD result = 0;
    ASSERT_EQ(core_->SetOptions(Dm(), static_cast<DWORD>(devmode_.size()), false, {{feature, option}}, result), S_OK);
  }
  // A plug-in feature of the job's devmode, written into its section by
  // the description's own model.
  void SetPlugin(const char* feature, const char* option) {
    Qvpf::CDeviceModel_PlugIn model(Description(), Section(), Printer());
    const PRINT_FEATURE_OPTION pair{feature, option};
    DWORD result = 0;
    ASSERT_EQ(model.SetOption(&pair, &result), S_OK) << feature;
  }
  void SetPrinterDword(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(Printer(), name, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  PFN Hook(ULONG index) {
    for (ULONG i = 0; i < hooks_.c; ++i)
      if (hooks_.pdrvfn[i].iFunc == index) return hooks_.pdrvfn[i].pfn;
    return nullptr;
  }

  // The PDEV: the core's own functions, the margins, EnablePDEV.
  void EnablePdev() {
    // The PDEV's devmode is the core's current one.
    core_->SetCurrentDevmode(Dm(), static_cast<DWORD>(devmode_.size()));
    spoolPrinter_ = Open();
    pdev_.devobj.dwSize = sizeof(DEVOBJ);
    pdev_.devobj.hPrinter = spoolPrinter_;
    pdev_.devobj.pPublicDM = Dm();
    pdev_.devobj.pOEMDM = Section();
    surface_.Lead(&pdev_);
    RECTL margins{100, 100, 4860, 6916};
    BOOL done = FALSE;
    ASSERT_EQ(object_->GetPDEVAdjustment(&pdev_.devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margins, sizeof(margins),
                                         &done),
              S_OK);
    PDEVOEM oem = nullptr;
    ASSERT_EQ(object_->EnablePDEV(&pdev_.devobj, const_cast<PWSTR>(kPrinter), 0, nullptr, 0, nullptr, 0, nullptr,
                                  &coreTable_, &oem),
              S_OK);
    ASSERT_NE(oem, nullptr);
    pdev_.devobj.pdevOEM = oem;
  }

  // The application's StartDoc: the spool job, then the hook.
  BOOL StartDoc(const char16_t* name = u"doc.txt") {
    DOC_INFO_1W info{const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(u"RAW")};
    jobId_ = StartDocPrinterW(spoolPrinter_, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(jobId_, 0u) << GetLastError();
    return AsHook<HookStartDoc>(Hook(kIndexStartDoc))(surface_.Get(), const_cast<LPWSTR>(name), jobId_);
  }
  HRESULT Inject(DWORD index) {
    DWORD result = 0;
    return object_->Command(&pdev_.devobj, index, nullptr, 0, &result);
  }
  // The core's own bytes, through the plug-in's WritePrinter.
  HRESULT CoreWrite(const std::string& text, DWORD* written = nullptr) {
    DWORD count = 0;
    log_.push_back("core " + std::to_string(text.size()));
    const HRESULT hr = object_->WritePrinter(&pdev_.devobj, const_cast<char*>(text.data()),
                                             static_cast<DWORD>(text.size()), &count);
    if (written != nullptr) *written = count;
    return hr;
  }
  BOOL SendPage() { return AsHook<HookSendPage>(Hook(kIndexSendPage))(surface_.Get()); }
  BOOL EndDoc() {
    const BOOL ended = AsHook<HookEndDoc>(Hook(kIndexEndDoc))(surface_.Get(), 0);
    EndDocPrinter(spoolPrinter_);
    return ended;
  }

  // A whole job the way the core writes one: the stream's start, the
  // prolog, one page per text, the end.
  void WriteJob(const std::vector<std::string>& pages, bool end = true) {
    ASSERT_EQ(Inject(PSINJECT_BEGINSTREAM), S_OK);
    ASSERT_EQ(CoreWrite("%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n"), S_OK);
    for (const std::string& page : pages) {
      ASSERT_EQ(Inject(PSINJECT_BEGINPAGESETUP), S_OK);
      ASSERT_EQ(CoreWrite(page), S_OK);
      ASSERT_EQ(Inject(PSINJECT_SHOWPAGE), S_OK);
      ASSERT_EQ(CoreWrite("showpage\n"), S_OK);
      log_.push_back("spool before page " + std::to_string(SpoolSize()));
      ASSERT_TRUE(SendPage());
      log_.push_back("spool after page " + std::to_string(SpoolSize()));
    }
    if (end) {
      EXPECT_TRUE(EndDoc());
    }
  }

  std::string Spool() {
    std::ifstream file(qvplat::HostPath(qvplat::SpoolFilePath(jobId_)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  size_t SpoolSize() { return Spool().size(); }

  void Finish() {
    if (object_ != nullptr) {
      if (pdev_.devobj.pdevOEM != nullptr) object_->DisablePDEV(&pdev_.devobj);
      pdev_.devobj.pdevOEM = nullptr;
      object_->DisableDriver();
      object_->Release();
    }
    object_ = nullptr;
    core_.reset();
  }

  // The core's own drawing functions.
  static BOOL CoreSendPage(SURFOBJ*) {
    CurrentTest()->log_.push_back("core SendPage");
    return TRUE;
  }
  static BOOL CoreStartDoc(SURFOBJ*, LPWSTR, DWORD) {
    CurrentTest()->log_.push_back("core StartDoc");
    return TRUE;
  }
  static BOOL CoreEndDoc(SURFOBJ*, FLONG) {
    RenderPluginTest* test = CurrentTest();
    test->log_.push_back("core EndDoc");
    test->CoreWrite("%%Trailer\n%%EOF\n");
    test->Inject(PSINJECT_ENDSTREAM);
    return TRUE;
  }
  static ULONG CoreEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

  std::u16string modulePath_;
  HMODULE module_ = nullptr;
  LPFNGETCLASSOBJECT getClassObject_ = nullptr;
  LPFNCANUNLOADNOW canUnloadNow_ = nullptr;
  std::unique_ptr<prnhost::core::CoreDriver> core_;
  IPrintOemPS2* object_ = nullptr;
  std::vector<BYTE> devmode_;
  DRVENABLEDATA hooks_{};
  DRVFN coreFunctions_[4] = {{kIndexSendPage, AsPfn(&CoreSendPage)},
                             {kIndexEscape, AsPfn(&CoreEscape)},
                             {kIndexStartDoc, AsPfn(&CoreStartDoc)},
                             {kIndexEndDoc, AsPfn(&CoreEndDoc)}};
  DRVENABLEDATA coreTable_{0x00030000, 4, coreFunctions_};
  FakeCorePdev pdev_;
  FakeSurface surface_;
  HANDLE spoolPrinter_ = nullptr;
  DWORD jobId_ = 0;
  std::vector<std::string> log_;
};

}  // namespace pstest
