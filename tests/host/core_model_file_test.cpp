// The sample PPD's core model as the host-platform harness reads it
// (tests/windows/harness/qvc4510.coremodel): the file must be what the host's
// PostScript core reads from the PPD now, and must read back to a core that
// answers as that one does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/core/core_driver.h"
#include "tests/host/core_test_support.h"
#include "tests/support/core_model_file.h"

namespace {

using prnhost::core::CoreDriver;
using prnhost::core::CoreModel;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CoreModelFileTest, TheHarnessModelIsTheCoresModelOfTheSamplePpd) {
  std::string error;
  auto core = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  ASSERT_NE(core, nullptr) << error;
  const std::string written = prntest::coremodel::Write(core->Model());
  const std::string kept = prntest::SourceRoot() + "/tests/windows/harness/qvc4510.coremodel";
  if (FileText(kept) != written) {
    const std::string fresh = ::testing::TempDir() + "qvc4510.coremodel";
    std::ofstream(fresh, std::ios::binary) << written;
    FAIL() << kept << " is not the core's model of the sample PPD; the current one is " << fresh;
  }

  CoreModel read;
  ASSERT_TRUE(prntest::coremodel::Read(written, read, error)) << error;
  EXPECT_EQ(prntest::coremodel::Write(read), written);
  auto again = CoreDriver::FromModel(std::move(read));
  EXPECT_EQ(again->DefaultDevmode(WSTR("QV")), core->DefaultDevmode(WSTR("QV")));
  EXPECT_EQ(again->Model().Identity(), core->Model().Identity());
}

TEST(CoreModelFileTest, ABrokenLineIsRefusedWithItsNumber) {
  CoreModel model;
  model.modelName = "kept";
  std::string error;
  for (const char* text : {"model 0 zz 0 0\n", "model 0 - 0 0\nfattr 41 1 -\n", "model 0 - 0 0\nwhat\n",
                           "model 0 - 0 0\nfeature 41 - - - 0 0 0 0 0 0 0\n"}) {
    EXPECT_FALSE(prntest::coremodel::Read(text, model, error)) << text;
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
  EXPECT_EQ(model.modelName, "kept");
}

}  // namespace
