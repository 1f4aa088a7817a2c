// The displays' fixture: a small description with a layout, read through
// the real data manager and layout handler, a constraint handler that
// answers from tables, a sheet context whose kind, permission and help file
// a test sets, a host window standing for the dialog, and a control that
// records what the display asks of it.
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
#include "ui/system/systemuiinfo.h"

namespace dsptest {

// Feature attributes that a test puts in front of the description's.
class TableDataMgr : public Qvpf::CDataMgr {
 public:
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> attributes;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    auto it = attributes.find({feature, keyword});
    if (it == attributes.end()) return CDataMgr::GetFeatureAttributeList(feature, keyword, values);
    values = it->second;
    return S_OK;
  }
};

class TestUIInfo : public Qvpf::CSystemUIInfo {
 public:
  explicit TestUIInfo(int32_t kind) : Qvpf::CSystemUIInfo(nullptr, nullptr, nullptr, kind) { m_mayChange = true; }
  void SetKind(int32_t kind) { m_uiKind = kind; }
  void SetCallback(PFNCOMPROPSHEET callback) { m_callback = callback; }
  bool GetHelpFilePath(std::u16string& path) override {
    path = helpFile;
    return !helpFile.empty();
  }
  std::u16string helpFile;
};

// What the display asked of the recording controls, in order ("NAME Op").
struct CallLog {
  std::vector<std::string> calls;
};

// A control that records the display's calls and answers from fields.
class RecordingControl : public Qvpf::CCtrlBase {
 public:
  RecordingControl(Qvpf::CSystemUIInfo* owner, Qvpf::IDataMgr* dataMgr, HWND dialog, const std::string& name,
                   CallLog* log)
      : CCtrlBase(owner, dataMgr, dialog, name, 0), m_log(log) {}
  ~RecordingControl() override { Note("Destroyed"); }

  bool Initialize(Qvpf::CToolTip* toolTip) override {
    Note(toolTip != nullptr ? "Initialize+tip" : "Initialize");
    return initializes;
  }
  bool UseToolTip() override { return usesTips; }
  LRESULT OnCommand(Qvpf::CMsgInfo&) override { return Note("OnCommand"), 0; }
  LRESULT OnDeltaPos(Qvpf::CMsgInfo&) override { return Note("OnDeltaPos"), deltaAnswer; }
  LRESULT OnRefresh(Qvpf::CMsgInfo&) override { return Note("OnRefresh"), refreshAnswer; }
  LRESULT OnPageActivate(Qvpf::CMsgInfo&) override { return Note("OnPageActivate"), 0; }
  LRESULT OnPageDeactivate(Qvpf::CMsgInfo&) override { return Note("OnPageDeactivate"), 0; }
  bool Validate() override { return Note("Validate"), valid; }
  std::string GetHotKeys() override { return hotKeys; }

  bool initializes = true;
  bool usesTips = false;
  bool valid = true;
  LRESULT refreshAnswer = 0;
  LRESULT deltaAnswer = 0;
  std::string hotKeys;

 private:
  void Note(const char* what) {
    if (m_log != nullptr) m_log->calls.push_back(GetName() + " " + what);
  }
  CallLog* m_log;
};

class DisplayTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads `text` as the description (its features and its layout).
  void Load(const std::string& text);
  // A static item of the host window with that id.
  HWND Item(int id);
  RecordingControl* Recording(const std::string& name);

  prntest::FakeCstHandler handler_;
  TableDataMgr facade_;
  TestUIInfo owner_{Qvpf::kUiKindDocument};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager_;
  std::unique_ptr<Qvpf::CLayoutHandler> layout_;
  CallLog log_;
  HWND host_ = nullptr;
};

}  // namespace dsptest
