// The custom paper forms dialog over the installed sample: a form saved in
// the dialog is a shared form of the printer and one of its paper sizes;
// deleted there, it is gone from both.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class CustomFormDialogTest : public prntest::HostToolRootTest {
 protected:
  void SetUp() override {
    HostToolRootTest::SetUp();
    if (IsSkipped()) return;
    InstallSample();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(CustomFormDialogTest, AFormSavedInTheDialogIsAPaperAndDeletedThereIsGone) {
  // The sample printer starts with 20 shared forms, so the new one is row
  // 20. The name is typed before the proposed one ("New Form"), which the
  // Delete key then removes; the width follows the proposed one, which
  // backspaces remove.
  std::string deletes;
  for (int i = 0; i < 8; ++i) deletes += " --do key:delete";
  const std::string saved = RunOk("ui dialog " + printer_ + " --name DLG_D052_CustomForm --do 'click:20472'" +
                                  " --do 'type:20491=Wide Poster'" + deletes + " --do 'type:20464=" +
                                  std::string(8, '\b') + "9.84' --do click:20476");
  EXPECT_FALSE(Has(saved, "message box")) << saved;
  const std::string forms = RunOk("custom-forms " + printer_ + " list");
  EXPECT_TRUE(Has(forms, "Wide Poster")) << forms;
  EXPECT_TRUE(Has(forms, "249.9 x 297")) << forms;
  EXPECT_TRUE(Has(RunOk("paper " + printer_), "Wide Poster"));

  const std::string deleted = RunOk("ui dialog " + printer_ +
                                    " --name DLG_D052_CustomForm --do 'select:20484=20' --do click:20477"
                                    " --answer yes");
  EXPECT_TRUE(Has(deleted, "delete the form \"Wide Poster\"?\": answered Yes")) << deleted;
  EXPECT_FALSE(Has(RunOk("custom-forms " + printer_ + " list"), "Wide Poster"));
  EXPECT_FALSE(Has(RunOk("paper " + printer_), "Wide Poster"));
}

}  // namespace
