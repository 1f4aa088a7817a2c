// The installed sample printer's settings with its layout and resources, the
// plug-in's display classes registered, and the job-type dialogs run
// modally from their templates, driven by input actions.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "platform/testhooks.h"
#include "platform/winuser.h"
#include "platform/winwindow.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "tests/ui/specialpages/sp_dialog_fixture.h"
#include "ui/display/dspcreator.h"
#include "ui/display/commands/jobtypecheck.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/catalogue/displayclasses.h"

namespace jobtypetest {

class JobTypeDialogTest : public sptest::SpecialPagesDialogTest {
 protected:
  void SetUp() override {
    SpecialPagesDialogTest::SetUp();
    if (IsSkipped()) return;
    qvplat::test::ClearMessageBoxes();
  }

  // Serves `actions` one by one to the dialogs that `open` runs (then
  // Escape); `look` sees the innermost dialog before each action.
  template <class Open>
  auto Drive(std::vector<std::string> actions, const std::function<void(HWND)>& look, Open open) {
    size_t next = 0;
    qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
      if (look) look(modal);
      if (next >= actions.size()) return std::nullopt;
      return actions[next++];
    });
    const auto result = open();
    qvplat::test::SetInputCallback(nullptr);
    return result;
  }
  // Opens a dialog by name as the job-type check does, the focus on
  // `focus`; `owner` in place of the fixture's sheet context.
  INT_PTR OpenDialog(const char* dialog, const char* focus = "", Qvpf::CSystemUIInfo* owner = nullptr) {
    HWND parent = nullptr;
    return Qvpf::OpenJobTypeDialog(&facade_, owner != nullptr ? owner : &owner_, &parent, dialog, focus);
  }
  std::string Option(const std::string& feature) {
    std::string value;
    if (FAILED(facade_.GetOptionString(feature, value))) return "<unreadable>";
    return value;
  }
  static std::string Text(HWND dialog, int item) {
    WCHAR text[1100] = {};
    GetDlgItemTextW(dialog, item, text, 1100);
    return Qvpf::WideToUtf8(text);
  }
  // The captions of the message boxes shown since the last call.
  static std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const auto& box : qvplat::test::RecordedMessageBoxes())
      captions.push_back(Qvpf::WideToUtf8(box.request.caption));
    qvplat::test::ClearMessageBoxes();
    return captions;
  }

  Qvpf::CLayoutHandler layout_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  ctrltest::TestUIInfo owner_{Qvpf::kUiKindDocument};
};

}  // namespace jobtypetest
