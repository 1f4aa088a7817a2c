// The sheets store what the person gave them and nothing else: a save the
// registry refuses halfway leaves every store as it was, and OK without a
// change rewrites no value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiSheetsKeepTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    RequireBuilt({"plugins/prnui.so"});
  }
  // Every value of the machine's and the user's registry.
  std::string Stores() const { return RunOk("registry --root HKLM --whole") + RunOk("registry --root HKCU --whole"); }
};

// A value written after the memory size is refused: the person is told,
// and the memory size and everything else the save had written already
// are taken back, in the printer's data and in the user's key alike.
TEST_F(UiSheetsKeepTest, ARefusedDeviceSaveChangesNothing) {
  InstallSample();
  const std::string device = "ui show " + printer_ + " --device --page 1 --do 'select:1418=2048 MB' --do check:1417";
  // The first sheet fills in what a sheet keeps for later ones (the
  // printer's default private devmode), with or without OK.
  RunOk(device);
  const std::string before = Stores();
  int rc = 0;
  const std::string out =
      prntest::RunShell("QV_REGISTRY_WRITE_FAULT=FaxKit2 " + Command(device + " --ok") + " 2>&1", &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("The settings could not be saved."), std::string::npos) << out;
  EXPECT_EQ(out.find("settings stored"), std::string::npos) << out;
  EXPECT_EQ(Stores(), before);

  // Without the fault the same save stores both values.
  EXPECT_NE(RunOk(device + " --ok").find("settings stored"), std::string::npos);
  EXPECT_EQ(RunOk("get " + printer_ + " InstalledMemory FaxKit2"), "InstalledMemory=2048MB\nFaxKit2=True\n");
}

// On the PCL sample, whose watermark font is stored empty and read as the
// model's default font, OK on the printing defaults and on the user's
// preferences, each with and without the favorites' Edit dialog closed with
// OK on the way, leaves every stored value as the first OK wrote it.
TEST_F(UiSheetsKeepTest, OkWithoutAChangeStoresNothingNew) {
  InstallSample("qvp4510");
  const std::string pcl = "ui show --printer 'QV Mono Laser P4510 PCL' --caller ";
  for (const char* caller : {"defaults", "preferences"}) RunOk(pcl + caller + " --ok");
  const std::string before = Stores();
  for (const char* caller : {"defaults", "preferences"}) {
    for (const char* actions : {"", " --do click:3105 --do click:1"}) {
      EXPECT_NE(RunOk(pcl + caller + actions + " --ok").find("settings stored"), std::string::npos);
      EXPECT_EQ(Stores(), before) << caller << actions;
    }
  }
}

// A model whose special-pages field holds 100 bytes: the count, five
// inserts of 17 bytes and the end byte fit, a sixth does not. Inserts that
// do not fit are refused in their dialog with the list's message, and the
// inserts stored before stay.
TEST_F(UiSheetsKeepTest, SpecialPagesThatDoNotFitTheirFieldAreRefusedInTheDialog) {
  // The sample's files linked, its description copied with the smaller
  // field.
  namespace fs = std::filesystem;
  const fs::path sample = build_ / "samples" / "qvc4510", model = fs::path(Root()) / "small-field";
  fs::create_directories(model);
  for (const auto& entry : fs::directory_iterator(sample))
    if (entry.path().filename() != "qvc4510.kwl") fs::create_symlink(entry.path(), model / entry.path().filename());
  std::string description = Slurp((sample / "qvc4510.kwl").string());
  const size_t at = description.find("BYTE(8283)");
  ASSERT_NE(at, std::string::npos);
  description.replace(at, 10, "BYTE(100)");
  std::ofstream(model / "qvc4510.kwl", std::ios::binary) << description;
  RunOk("install --model '" + model.string() + "' --plugins '" + (build_ / "plugins").string() + "'");

  const std::string sheet = "ui show " + printer_ + " --caller preferences --page 6 --trace --do click:5009";
  const std::string list = "special-pages " + printer_;
  std::string out = RunOk(sheet + " --do type:8102=1-4 --do click:1 --ok");
  EXPECT_NE(out.find("settings stored"), std::string::npos) << out;
  EXPECT_NE(RunOk(list).find("list: 4 elements"), std::string::npos);

  // Ten more, and one more after a fifth: refused with the message, the
  // dialog left open (then cancelled); the four stay stored.
  out = RunOk(sheet + " --do type:8102=5-14 --do click:1 --do click:2 --ok");
  EXPECT_NE(out.find("message box \"Too Many Special Pages\": \"No more pages can be added to Insert After Pages."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("dialog: \"Add Inserts\" -> 2"), std::string::npos) << out;
  EXPECT_NE(RunOk(list).find("list: 4 elements"), std::string::npos);
  RunOk(sheet + " --do type:8102=5 --do click:1 --ok");
  EXPECT_NE(RunOk(list).find("list: 5 elements"), std::string::npos);
  out = RunOk(sheet + " --do type:8102=6 --do click:1 --do click:2 --ok");
  EXPECT_NE(out.find("\"Too Many Special Pages\""), std::string::npos) << out;
  EXPECT_NE(RunOk(list).find("list: 5 elements"), std::string::npos);
}

}  // namespace
