// The settings as they stood before a dialog opened, so that cancelling
// the dialog can put back every setting it changed (also those that the
// constraint resolution changed on the side).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/manager/idevicemodelmgr.h"
#include "ui/display/uicommand.h"

namespace Qvpf {

class IDataMgr;

class CUICmd_SettingsBackup : public CUICommand {
 public:
  explicit CUICmd_SettingsBackup(IDataMgr* dataMgr) : m_dataMgr(dataMgr) {}
  ~CUICmd_SettingsBackup() override = default;

  // Saves every feature with its current option; returns 1.
  int32_t Execute() override;
  // Sets back every feature whose option differs from the saved one;
  // returns 1 (nothing is set when nothing was saved).
  virtual int32_t Restore();
  // Frees the saved settings.
  void Release() { m_saved.reset(); }
  bool HasSaved() const { return m_saved != nullptr; }

 private:
  IDataMgr* m_dataMgr;
  std::unique_ptr<SettingsMap> m_saved;
};

}  // namespace Qvpf
