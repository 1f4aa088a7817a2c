// prnhost adc against a device: a USB printer on the virtual printer, whose
// identifier's status block gives the installed trays and their papers,
// configured through the language monitor at its port.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "host/vprinter/vprinter.h"
#include "tests/host/host_tool_fixture.h"

namespace {

class AdcDeviceTest : public prntest::HostToolTest {
 protected:
  void TearDown() override {
    if (device_) device_->Stop();
    HostToolTest::TearDown();
  }
  // Starts the device with the trays' words and installs "QV USB" on it.
  void InstallOnDevice(const uint16_t (&trays)[3]) {
    qvhost::VirtualPrinterOptions options;
    options.usbPort = 0;
    options.statusBlock = true;
    for (int i = 0; i < 3; ++i) options.state.trays[i] = trays[i];
    device_ = std::make_unique<qvhost::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    const std::string plugins = (prntest::TestProgramFolder().parent_path() / "plugins").string();
    RunOk("install --model '" + prntest::SampleModelFolder().string() + "' --plugins '" + plugins +
          "' --name 'QV USB' --port USB002 --device 127.0.0.1:" + std::to_string(device_->UsbPort()));
  }
  // The tool within a time limit: a run that hangs fails.
  std::string RunBounded(const std::string& arguments, int* status) const {
    return prntest::RunShell("timeout -k 5 60 env " + Command(arguments) + " 2>&1", status);
  }
  static bool Has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

  std::unique_ptr<qvhost::VirtualPrinter> device_;
};

// A tray word: the kind (1 the multipurpose tray, 2 a cassette), the level,
// the media code and the paper code of the device's status block.
constexpr uint16_t Tray(int kind, int media, int paper) {
  return static_cast<uint16_t>((kind << 14) | (kind == 2 ? 0x3000 : 0) | (media << 7) | paper);
}

TEST_F(AdcDeviceTest, TraysFromTheDeviceAppliedByMode3) {
  // The multipurpose tray with Letter recycled paper, tray 1 with Tabloid
  // thick paper; tray 2 not installed.
  const uint16_t trays[3] = {Tray(1, 6, 6), Tray(2, 4, 7), 0};
  InstallOnDevice(trays);
  if (HasFatalFailure()) return;
  int status = 0;
  const std::string out = RunBounded("adc --printer 'QV USB' --mode 3 --monitor", &status);
  ASSERT_EQ(status, 0) << out;
  for (const char* line : {"interface local", "set PaperSize_Tray1 = Letter", "set PaperType_Tray1 = Recycled",
                           "set PaperSize_Tray2 = Tabloid", "set PaperType_Tray2 = Thick1", "Run mode 3: 0"})
    EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  // The values came over the USB link (the device keeps each connection
  // once the host has closed it), and what the run set was saved for the
  // device settings.
  for (int i = 0; i < 200 && device_->Connections().empty(); ++i) usleep(10000);
  EXPECT_FALSE(device_->Connections().empty());
  const std::string got = RunOk("get --printer 'QV USB' PaperSize_Tray1 PaperType_Tray1 PaperSize_Tray2");
  EXPECT_EQ(got, "PaperSize_Tray1=Letter\nPaperType_Tray1=Recycled\nPaperSize_Tray2=Tabloid\n");

  // Another loading of the trays is read again by the next run.
  qvhost::DeviceState state;
  state.trays[0] = Tray(1, 1, 2);
  state.trays[1] = Tray(2, 6, 6);
  state.trays[2] = 0;
  device_->SetState(state);
  const std::string again = RunBounded("adc --printer 'QV USB' --mode 3 --monitor", &status);
  ASSERT_EQ(status, 0) << again;
  for (const char* line : {"set PaperSize_Tray2 = Letter", "set PaperType_Tray2 = Recycled", "Run mode 3: 0"})
    EXPECT_TRUE(Has(again, line)) << line << "\n" << again;
}

}  // namespace
