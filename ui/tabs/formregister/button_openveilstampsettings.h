// The security-marking settings button of the Watermark/Form tab
// ("BTN_T014_OpenVeilstampSettings"). It is shown only while the
// security-marking handler enables the interaction, which this system's
// handler never does, so the button stays hidden; a click opens the
// handler's settings and refreshes the tab when they report a change (1).
#pragma once

#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CVsbHandler;

class CButton_OpenVeilstampSettings : public CButton {
 public:
  // `handler` is owned; the control creator makes it over the data
  // manager's device model manager.
  CButton_OpenVeilstampSettings(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                const std::string& displayName, std::unique_ptr<CVsbHandler> handler);
  ~CButton_OpenVeilstampSettings() override;

  // Any state but hidden becomes hidden unless the interaction is enabled.
  void ApplyState(DisplayState state, HWND window) override;
  // BN_CLICKED: the settings, a refresh when they answer 1; 1.
  LRESULT OnCommand(CMsgInfo& message) override;
  // The feature's name and string 4.
  WString GetTitleText() override;

  CVsbHandler* Handler() const { return m_handler.get(); }

 private:
  std::unique_ptr<CVsbHandler> m_handler;
};

}  // namespace Qvpf
