// The plug-in object over the sample printer and a real host core: the
// object made through the module's class factory, the core's helper
// published as the core publishes it, and devmodes in the core's layout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "framework/storage/storagetypes.h"
#include "host/core/core_driver.h"
#include "tests/host/core_test_support.h"
#include "tests/support/sample_printer.h"
#include "ui/entry/module.h"

namespace uitest {

class PluginObjectTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
  }
  void TearDown() override {
    if (object_ != nullptr) object_->Release();
    object_ = nullptr;
    core_.reset();
    Qvpf::SetCoreDriverKind(Qvpf::kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  // A new object through the class factory.
  IPrintOemUI2* Make() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    void* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
    factory->Release();
    return static_cast<IPrintOemUI2*>(object);
  }
  // The object over the PostScript core (the sample PPD), or the Unidrv one.
  void Start(bool unidrv = false) {
    std::string error;
    core_ = unidrv ? prnhost::core::CoreDriver::OpenUnidrv(prntest::SampleGpd(), error)
                   : prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core_, nullptr) << error;
    object_ = Make();
    ASSERT_EQ(object_->PublishDriverInterface(core_->Published()), S_OK);
    if (!unidrv) object_->PublishDriverInterface(core_->Published());
  }
  // OEMDM_SIZE, told to the core.
  DWORD Size() {
    OEMDMPARAM p = Params();
    EXPECT_EQ(object_->DevMode(OEMDM_SIZE, &p), S_OK);
    core_->SetPluginPrivateSize(p.cbBufSize);
    return p.cbBufSize;
  }
  OEMDMPARAM Params() {
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = Printer();
    return p;
  }
  BYTE* Section(std::vector<BYTE>& devmode) { return devmode.data() + sizeof(DEVMODEW) + core_->CorePrivateSize(); }
  // OEMDM_DEFAULT as the core asks it: the core's default devmode with its
  // own part as the input, the whole devmode as the output.
  HRESULT Default(std::vector<BYTE>& devmode) {
    devmode = core_->DefaultDevmode(kPrinter);
    std::vector<BYTE> input(devmode.begin(), devmode.begin() + sizeof(DEVMODEW) + core_->CorePrivateSize());
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = core_->CorePrivateSize();
    OEMDMPARAM p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode.data());
    p.pOEMDMOut = Section(devmode);
    p.cbBufSize = core_->PluginPrivateSize();
    return object_->DevMode(OEMDM_DEFAULT, &p);
  }
  HRESULT Merge(std::vector<BYTE>& input, std::vector<BYTE>& output) {
    OEMDMPARAM p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pOEMDMIn = Section(input);
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
    p.pOEMDMOut = Section(output);
    p.cbBufSize = core_->PluginPrivateSize();
    return object_->DevMode(OEMDM_MERGE, &p);
  }

  std::unique_ptr<prnhost::core::CoreDriver> core_;
  IPrintOemUI2* object_ = nullptr;
};

}  // namespace uitest
