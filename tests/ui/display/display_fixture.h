// The displays' fixture: a small description with a layout, read through
// the real data manager and layout handler (with the controls' table of
// attributes in front), a constraint handler that answers from tables, the
// controls' sheet context, a host window with a dialog's slots standing for
// the dialog, and a control that records what the display asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/datamgr.h"
#include "platform/win32.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"
#include "tests/ui/display/controls/controls_fixture.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/layout/layouthandler.h"
#include "ui/system/systemuiinfo.h"

namespace dsptest {

// The controls' sheet context, which a test can also give the sheet's
// callback.
class TestUIInfo : public ctrltest::TestUIInfo {
 public:
  using ctrltest::TestUIInfo::TestUIInfo;
  void SetCallback(PFNCOMPROPSHEET callback) { m_callback = callback; }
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
  ctrltest::StringDataMgr facade_;
  TestUIInfo owner_{Qvpf::kUiKindDocument};
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<Qvpf::CDeviceModelMgr> manager_;
  std::unique_ptr<Qvpf::CLayoutHandler> layout_;
  CallLog log_;
  HWND host_ = nullptr;
};

}  // namespace dsptest
