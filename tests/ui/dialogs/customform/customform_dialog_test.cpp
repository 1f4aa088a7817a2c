// The sample's custom forms dialog run as its button opens it: the form's
// name keeps exactly what the person types and deletes, down to an empty
// box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/specialpages/sp_dialog_fixture.h"

namespace {

using CustomFormDialogTest = sptest::SpecialPagesDialogTest;

constexpr int kName = 20491;

TEST_F(CustomFormDialogTest, TheNameKeepsWhatIsTypedAndDeleted) {
  std::vector<std::string> actions{"click:20491", "key:end"};
  for (int i = 0; i < 9; ++i) actions.push_back("key:backspace");
  actions.push_back("type:20491=Trial One");
  actions.push_back("click:2");
  // The box and the stored name before each action.
  std::vector<std::string> names, stored;
  const auto look = [&](HWND dialog) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, kName, text, 64);
    names.push_back(Qvpf::WideToUtf8(text));
    stored.push_back(Option("CustomFormName"));
  };
  Run("DLG_D052_CustomForm", actions, look);
  ASSERT_EQ(names.size(), actions.size());
  EXPECT_EQ(names.front(), "New Form");
  // Before the typing: every character deleted, and stored so.
  EXPECT_EQ(names[11], "");
  EXPECT_EQ(stored[11], "");
  EXPECT_EQ(names.back(), "Trial One");
  EXPECT_EQ(stored.back(), "Trial One");
}

}  // namespace
