// The special-page dialogs over the installed sample printer, run modally
// from their templates in QVC4510R.DLL as a control opens them and driven
// by input actions: the sample's layout and resources on the facade, the
// display classes registered, list 0's operation put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/util/strutil.h"
#include "platform/winuser.h"
#include "platform/winwindow.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "tests/ui/specialpages/sp_sample_fixture.h"
#include "ui/catalogue/displayclasses.h"
#include "ui/display/commands/uicmd_opendlg.h"
#include "ui/display/dspbasic.h"
#include "ui/display/dspcreator.h"
#include "ui/display/layout/layouthandler.h"

namespace sptest {

class SpecialPagesDialogTest : public SpecialPagesSampleTest {
 protected:
  void SetUp() override {
    SpecialPagesSampleTest::SetUp();
    if (IsSkipped()) return;
    layout_.Initialize(Description(), manager_.get());
    resources_ = std::make_unique<Qvpf::CResourceHandler>(Description()->GetBaseDirectory());
    facade_.SetLayoutHandler(&layout_);
    facade_.SetResourceHandler(resources_.get());
    facade_.SetPrinterHandle(Printer());
    prnui::RegisterDisplayClasses();
  }
  void TearDown() override {
    qvplat::test::SetInputCallback(nullptr);
    const int32_t none = Qvpf::kSPOpNone;
    List().SetOperation(&none);
    Qvpf::CDspCreator::ClearRegistrations();
    facade_.SetLayoutHandler(nullptr);
    facade_.SetResourceHandler(nullptr);
    resources_.reset();
    Qvpf::CResourceAccess::ReleaseShared();
    SpecialPagesSampleTest::TearDown();
  }

  // Runs the dialog as a control opens it, serving `actions` one by one;
  // `look` sees the dialog before each action.
  INT_PTR Run(const std::string& dialog, std::vector<std::string> actions,
              const std::function<void(HWND)>& look = nullptr) {
    size_t next = 0;
    qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
      if (look) look(modal);
      if (next >= actions.size()) return std::nullopt;
      return actions[next++];
    });
    const INT_PTR result = Qvpf::OpenLayoutDialog(&owner_, &facade_, dialog, nullptr, nullptr);
    qvplat::test::SetInputCallback(nullptr);
    return result;
  }
  void SetOperation(int32_t operation) { List().SetOperation(&operation); }
  void Set(const std::string& feature, const std::string& option) {
    ASSERT_EQ(facade_.SetOptionString(feature, option), S_OK) << feature;
  }
  // The inserts (or exceptions) of a page list added to list 0 as the
  // dialog's OK adds them.
  void AddInserts(const std::string& pages) {
    Set("InsertPages", pages);
    ASSERT_EQ(List().AddInsert(&facade_), Qvpf::kSPPlaced) << pages;
  }
  void AddExceptions(const std::string& pages) {
    Set("ExceptionPages", pages);
    ASSERT_EQ(List().AddException(&facade_), Qvpf::kSPPlaced) << pages;
  }
  static bool Enabled(HWND dialog, int item) { return IsWindowEnabled(GetDlgItem(dialog, item)) != FALSE; }
  // "CAPTION: TEXT" of each message box shown.
  static std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const auto& box : qvplat::test::RecordedMessageBoxes())
      captions.push_back(Qvpf::WideToUtf8(box.request.caption) + ": " + Qvpf::WideToUtf8(box.request.text));
    return captions;
  }
  std::vector<BYTE> Stored() {
    std::vector<BYTE> value(Qvpf::kSpecialPagesValueSize);
    DWORD size = static_cast<DWORD>(value.size());
    if (FAILED(facade_.GetValue("SpecialPagesSummary", value.data(), &size))) return {};
    value.resize(size);
    return value;
  }
  static std::u16string Title(HWND window) {
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
  }
  // The control of that layout name in the dialog's display.
  template <class Control>
  static Control* ControlOf(HWND dialog, const std::string& name) {
    auto* display = reinterpret_cast<Qvpf::CDspBasic*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (display == nullptr) return nullptr;
    for (const auto& control : display->Controls())
      if (control->GetName() == name) return dynamic_cast<Control*>(control.get());
    return nullptr;
  }

  Qvpf::CLayoutHandler layout_;
  std::unique_ptr<Qvpf::CResourceHandler> resources_;
  ctrltest::TestUIInfo owner_{Qvpf::kUiKindDocument};
};

}  // namespace sptest
