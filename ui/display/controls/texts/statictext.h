// A static text of a display: a feature's title, a unit name or an
// option's description beside the interactive controls. It is its own
// title item, follows the feature's state (hidden or disabled with it) and
// rewrites its text only when a change flag is set.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CStaticText : public CCtrlBase {
 public:
  // `displayName`: the layout name of the display that made the text.
  CStaticText(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
              const std::string& displayName, int32_t titleStringId);
  ~CStaticText() override = default;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // The title again when a change flag is set, then the state; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  int32_t GetTitleItemId() override;
  // A plain text keeps the dialog's font.
  void SetTitleFont() override;
  // 67: the window a subclass would subclass.
  virtual HWND GetWindowForSubclass();

  const std::string& GetDisplayName() const { return m_displayName; }

 protected:
  // The feature's name, display name and state: a text shows none of the
  // options, so their list and states are neither collected nor compared
  // at each refresh (the zoom texts of the paper pages collected the whole
  // paper list for it). Its hot key is its title's alone.
  std::unique_ptr<CDspInfo> MakeDspInfo(const std::string& feature) override;

  std::string m_displayName;
};

}  // namespace Qvpf
