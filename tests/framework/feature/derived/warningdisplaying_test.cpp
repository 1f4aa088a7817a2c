// "WarningDisplaying" and the shell's suppression value of the printer's
// confirmation message: the default before the first set, the registry
// written only when the printer's per-user key exists, reads following the
// registry once initialised.
#include "framework/feature/derived/warningdisplaying.h"
#include "platform/wstring.h"

#include "framework/storage/userregistry.h"
#include "framework/util/printerid.h"
#include "tests/framework/feature/derived/derived_test_support.h"

namespace derivedtest {
namespace {

using Qvpf::CCurrentUserRegAccess;
using Qvpf::CFeature_WarningDisplaying;

constexpr char kWarningDescription[] =
    "*Feature: WarningDisplaying\n{\n *OEMDataType: TEMPORARY\n *DataType: STR(16)\n *DefaultOption: Show\n"
    " *Option: Show\n {\n }\n *Option: NotShow\n {\n }\n}\n";

class WarningDisplayingTest : public DerivedFeatureTest {
 protected:
  void SetUp() override {
    DerivedFeatureTest::SetUp();
    Start(kWarningDescription);
    ASSERT_TRUE(Qvpf::GetPrinterId(Printer(), &id_));
    feature_ = Make<CFeature_WarningDisplaying>("WarningDisplaying");
  }
  void TearDown() override {
    feature_.reset();
    DerivedFeatureTest::TearDown();
  }
  void CreatePrinterUserKey() {
    WString path;
    ASSERT_TRUE(Qvpf::GetPrinterUserKeyPath(Printer(), path));
    ASSERT_TRUE(Qvpf::EnsurePrinterUserKey(Printer(), path));
  }
  // The text of a value of the shell's key, or "<none>".
  std::string Value(const WString& name) {
    WString text;
    if (!shell_.ReadString(name, text)) return "<none>";
    return Qvpf::WideToUtf8(text);
  }

  WString id_;
  CCurrentUserRegAccess shell_{CFeature_WarningDisplaying::SuppressionKeyPath()};
  std::unique_ptr<CFeature_WarningDisplaying> feature_;
};

TEST_F(WarningDisplayingTest, DefaultUntilInitialisedAndNoRegistryWithoutUserKey) {
  Store("WarningDisplaying", "NotShow");
  EXPECT_EQ(OptionOf(*feature_), "Show");

  // Without the printer's per-user key the registry is left alone.
  DWORD result = 0;
  ASSERT_EQ(feature_->SetOption("NotShow", &result), S_OK);
  EXPECT_EQ(Value(id_), "<none>");
  EXPECT_EQ(Value(id_ + WSTR("IsInitialized")), "<none>");
  EXPECT_EQ(Stored("WarningDisplaying"), "NotShow");
  EXPECT_EQ(OptionOf(*feature_), "Show");
}

TEST_F(WarningDisplayingTest, ReadsFollowTheShellValueOnceInitialised) {
  CreatePrinterUserKey();
  DWORD result = 0;
  ASSERT_EQ(feature_->SetOption("NotShow", &result), S_OK);
  EXPECT_EQ(Value(id_), "no");
  EXPECT_EQ(Value(id_ + WSTR("IsInitialized")), "On");
  EXPECT_EQ(OptionOf(*feature_), "NotShow");

  // The value disappears (the user turned the message on elsewhere): the
  // read says "Show" and stores it.
  ASSERT_TRUE(shell_.DeleteValue(id_));
  EXPECT_EQ(OptionOf(*feature_), "Show");
  EXPECT_EQ(Stored("WarningDisplaying"), "Show");

  // The shell's box ticked again: "NotShow".
  ASSERT_TRUE(shell_.WriteString(id_, WSTR("no")));
  EXPECT_EQ(OptionOf(*feature_), "NotShow");

  // Setting "Show" removes the value, through the devmode form as well.
  const PRINT_FEATURE_OPTION pair{"WarningDisplaying", "Show"};
  DWORD written = 0;
  ASSERT_EQ(feature_->SetOptionsInDevmode(PublicDevmode(), sizeof(DEVMODEW), FALSE, &pair, 1, &written, &result),
            S_OK);
  EXPECT_EQ(Value(id_), "<none>");
  const char* option = nullptr;
  ASSERT_EQ(feature_->GetOptionFromDevmode(PublicDevmode(), sizeof(DEVMODEW), &option), S_OK);
  EXPECT_STREQ(option, "Show");
}

TEST_F(WarningDisplayingTest, ArgumentAndPrinterFailures) {
  EXPECT_EQ(feature_->GetOptionImpl(nullptr), E_INVALIDARG);
  manager_->SetPrinterHandle(nullptr);
  const char* option = nullptr;
  EXPECT_EQ(feature_->GetOption(&option), E_FAIL);
  DWORD result = 0;
  EXPECT_EQ(feature_->SetOption("NotShow", &result), E_FAIL);
}

}  // namespace
}  // namespace derivedtest
