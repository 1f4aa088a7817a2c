// The print margins dialog of the sample, run as its button opens it: a
// control that has no feature for the entry the dialog opens on stays, and
// shows once an entry gives it one; each title shows whole in its label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/specialpages/sp_dialog_fixture.h"

namespace {

using MarginsDialogTest = sptest::SpecialPagesDialogTest;

constexpr int kEntryList = 7101;
constexpr int kPaperSize = 7102;

TEST_F(MarginsDialogTest, ThePaperListOfAnEntryShowsAfterOpeningOnAllOtherSizes) {
  std::vector<bool> shown;
  std::vector<std::string> entries;
  // The titles of an entry's paper and four sides as shown, each with
  // whether it fits its label.
  std::vector<std::string> titles;
  const INT_PTR result = Run("DLG_D071_PrintMargins", {"select:7101=0", "select:7101=6", "click:2"}, [&](HWND dialog) {
    shown.push_back(IsWindowVisible(GetDlgItem(dialog, kPaperSize)) != FALSE);
    const HWND list = GetDlgItem(dialog, kEntryList);
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    std::string all = std::to_string(static_cast<long long>(at)) + ":";
    for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
      WCHAR text[128] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      all += " " + Qvpf::WideToUtf8(text);
    }
    entries.push_back(all);
    if (entries.size() != 2) return;
    for (int label : {7103, 7106, 7109, 7112, 7115}) {
      const HWND window = GetDlgItem(dialog, label);
      WCHAR text[128] = {};
      GetWindowTextW(window, text, 128);
      HDC dc = GetDC(window);
      const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
      RECT needed{};
      DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
      SelectObject(dc, old);
      ReleaseDC(window, dc);
      RECT client{};
      GetClientRect(window, &client);
      titles.push_back(Qvpf::WideToUtf8(text) + (needed.right - needed.left <= client.right - client.left ? "" : " (cut)"));
    }
  });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(shown.size(), 3u);
  // The last of the seven entries is the one for all other sizes.
  EXPECT_EQ(entries[0].substr(0, 2), "6:") << entries[0];
  EXPECT_FALSE(shown[0]);
  EXPECT_TRUE(shown[1]) << entries[1];
  EXPECT_FALSE(shown[2]) << entries[2];
  EXPECT_EQ(titles, (std::vector<std::string>{"Margins Entry 1 Paper Size:", "Margins Entry 1 Left:",
                                              "Margins Entry 1 Right:", "Margins Entry 1 Top:",
                                              "Margins Entry 1 Bottom:"}));
}

}  // namespace
