// prnhost ui classes over the installed sample printer: the classes the
// control factory gives a display's controls, in layout order, with and
// without the display's creator context, and names the factory makes
// nothing of.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_tool_fixture.h"

namespace {

class UiClassesCommandTest : public prntest::HostToolTest {};

TEST_F(UiClassesCommandTest, ClassesOfADisplayWithAndWithoutItsCreatorContext) {
  // The save-setting dialog's controls work on the favorites list; without
  // one they are the generic controls of their layout types.
  EXPECT_EQ(RunOk("ui classes " + printer_ + " --context favorites DLG_D018_SaveSetting"),
            "CMB_D018_SaveSettingName: CEditComboBox_Favorite_PS title 3 context held\n"
            "BTN_D018_DeleteSetting: CButton_DeleteSetting title 0 display \"DLG_D018_SaveSetting\" context held\n"
            "BTN_D018_SaveSetting: CButton_FavoriteOk_PS title 0 display \"DLG_D018_SaveSetting\"\n");
  // Named controls in the order given; a name written in another case is
  // no catalogue name, and one the layout lacks gets nothing.
  EXPECT_EQ(RunOk("ui classes " + printer_ +
                  " TAB_T013_Basic DLG_D018_SaveSetting CMB_D018_SaveSettingName BTN_T003_SelectPaper "
                  "btn_t003_selectpaper"),
            "DLG_D018_SaveSetting: none\n"
            "CMB_D018_SaveSettingName: CEditComboBox title 3\n"
            "BTN_T003_SelectPaper: CButton_SelectPaper title 0 display \"TAB_T003_PaperOutput\" summary "
            "\"EDT_T003_PaperSummary\"\n"
            "btn_t003_selectpaper: none\n");
  int status = 0;
  Run("ui classes " + printer_ + " --context other TAB_T013_Basic", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
