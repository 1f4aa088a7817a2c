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
#include "tests/support/devmode_rows.h"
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
  // The core's requests of the object, over the core's devmode layout.
  prntest::devmoderows::Requests Requests() { return {object_, *core_, Printer()}; }
  OEMDMPARAM Params() { return Requests().Params(); }
  BYTE* Section(std::vector<BYTE>& devmode) { return Requests().Section(devmode); }
  // OEMDM_DEFAULT as the core asks it: the core's default devmode with its
  // own part as the input, the whole devmode as the output.
  HRESULT Default(std::vector<BYTE>& devmode) { return Requests().Default(devmode, kPrinter); }
  HRESULT Merge(std::vector<BYTE>& input, std::vector<BYTE>& output) { return Requests().Merge(input, output); }

  std::unique_ptr<prnhost::core::CoreDriver> core_;
  IPrintOemUI2* object_ = nullptr;
};

}  // namespace uitest
