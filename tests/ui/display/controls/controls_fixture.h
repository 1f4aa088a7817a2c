// The controls' fixture: a small description with a layout, read through
// the real data manager and layout handler, a constraint handler that
// answers from tables, strings of the default string table held here, a
// sheet context whose permission, sheet kind and help file a test sets,
// and a top-level host window with one static item per id, whose
// procedure hands tool-tip requests to the control under test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "platform/win32.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/display/msginfo.h"
#include "ui/system/systemuiinfo.h"

namespace ctrltest {

// The description's default strings, and feature attributes and option
// names that a test puts in front of the description's, from tables.
class StringDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<UINT, std::u16string> strings;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> attributes;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = attributes.find({feature, keyword});
    if (it == attributes.end()) return CDataMgr::GetFeatureAttributeList(feature, keyword, values);
    values = it->second;
    return S_OK;
  }
  // Option display names in front of the device model's (whose paper-size
  // names come from the form database, which these descriptions lack).
  std::map<std::pair<std::string, std::string>, std::u16string> optionNames;
  bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                  std::u16string& name) override {
    auto it = optionNames.find({feature, option});
    if (it == optionNames.end()) return CDataMgr::GetOptionDisplayNameString(feature, option, name);
    name = it->second;
    return true;
  }
  bool LoadDescriptionString(UINT id, std::u16string& text) override {
    auto it = strings.find(id);
    if (it == strings.end()) return false;
    text = it->second;
    return true;
  }
  // Layout levels that a test puts in front of the layout handler's.
  std::map<std::string, int32_t> levels;
  int32_t GetLayoutLevel(const std::string& name) override {
    auto it = levels.find(name);
    return it != levels.end() ? it->second : CDataMgr::GetLayoutLevel(name);
  }
  // Strings of the resource DLLs by id, whatever the DLL; the description's
  // otherwise.
  std::map<UINT, std::u16string> resourceStrings;
  bool LoadResourceString(const std::u16string& dllList, UINT id, std::u16string& text) override {
    auto it = resourceStrings.find(id);
    if (it == resourceStrings.end()) return CDataMgr::LoadResourceString(dllList, id, text);
    text = it->second;
    return true;
  }
  // The module that holds the pictures of every resource DLL list (and of
  // the layout's default DLL), when a test sets one.
  HMODULE pictures = nullptr;
  HMODULE FindResourceModule(const std::u16string& dllList, DWORD id, LPCWSTR type) override {
    if (pictures == nullptr) return CDataMgr::FindResourceModule(dllList, id, type);
    return FindResourceW(pictures, MAKEINTRESOURCEW(id), type) != nullptr ? pictures : nullptr;
  }
  bool QueryResourceOption(const std::string& kind, std::u16string& name) override {
    if (pictures == nullptr || kind != "Layout") return CDataMgr::QueryResourceOption(kind, name);
    name = u"QVC4510R.DLL";
    return true;
  }
};

// Option constraints by feature on top of the feature kinds.
class OptionCstHandler : public prntest::FakeCstHandler {
 public:
  std::map<std::string, std::map<std::string, int32_t>> optionKinds;
  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& options) override {
    for (const auto& [option, kind] : optionKinds[feature]) options.AddOption(option, kind, "");
    return true;
  }
};

class TestUIInfo : public Qvpf::CSystemUIInfo {
 public:
  explicit TestUIInfo(int32_t kind) : Qvpf::CSystemUIInfo(nullptr, nullptr, nullptr, kind) { m_mayChange = true; }
  void SetKind(int32_t kind) { m_uiKind = kind; }
  bool GetHelpFilePath(std::u16string& path) override {
    path = helpFile;
    return !helpFile.empty();
  }
  std::u16string helpFile;
};

class ControlsTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads `text` as the description (its features and its layout).
  void Load(const std::string& text);
  // A static item of the host window with that id.
  HWND Item(int id, const char16_t* text = u"");
  std::u16string TextOf(int id);
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(host_, id)) != FALSE; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(host_, id)) != FALSE; }
  // A message record for the host window.
  Qvpf::CMsgInfo Message(UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0) {
    return Qvpf::CMsgInfo(message, wParam, lParam, host_);
  }
  // Owner-drawn item `item` of the control drawn into a white 200 x 20
  // bitmap (the record names the control's window and item id); the
  // pixels, row by row. The control must answer that it drew the item.
  std::vector<COLORREF> DrawnItem(Qvpf::CCtrlBase& control, UINT ctlType, UINT ctlId, HWND window, UINT item,
                                  UINT state);
  static COLORREF At(const std::vector<COLORREF>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y * 200 + x)];
  }
  // Whether anything but white was drawn in the icon column (the first
  // `width` pixels; 0: the small icon's width and two).
  static bool IconDrawn(const std::vector<COLORREF>& pixels, int width = 0);
  // The control, initialised without a tool tip; null when it failed.
  template <class Control, class... Args>
  std::unique_ptr<Control> Bound(const std::string& name, Args&&... args) {
    auto control = std::make_unique<Control>(&owner_, &facade_, host_, name, std::forward<Args>(args)...);
    if (!control->Initialize(nullptr)) return nullptr;
    return control;
  }

  OptionCstHandler handler_;
  StringDataMgr facade_;
  TestUIInfo owner_{Qvpf::kUiKindDocument};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager_;
  std::unique_ptr<Qvpf::CLayoutHandler> layout_;
  HWND host_ = nullptr;

 public:
  // The control that answers the host's tool-tip requests.
  static Qvpf::CCtrlBase* s_tipControl;
  // The control that gets the host's WM_COMMAND notifications (the edit
  // boxes' own EN_UPDATE after an undo, as the display would route it).
  static Qvpf::CCtrlBase* s_commandControl;
};

}  // namespace ctrltest
