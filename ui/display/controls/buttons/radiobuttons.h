// A radio-button group: one button per option of a feature, in option
// order (the layout lists one child node per option, each naming its
// button's dialog item and perhaps a help topic). A button is hidden with a
// hidden option and greyed with a disabled one; checking a button chooses
// its option under the constraints.
#pragma once

#include <string>
#include <vector>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

class CRadioButtons : public CCtrlBase {
 public:
  struct Button {
    HWND window = nullptr;
    int32_t itemId = 0;
    std::string helpTopic;
  };

  CRadioButtons(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                int32_t titleStringId);
  ~CRadioButtons() override = default;

  bool Initialize(CToolTip* toolTip) override;
  void UpdateState() override;
  bool IsMyId(int32_t id) override;
  bool IsMyWindow(HWND window) override;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;
  LRESULT OnToolTipText(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;
  void RefreshValue() override;
  // The help topic of the button the help is asked for (by F1 or by
  // "What's This?"); else the group's.
  std::string GetHelpTopic(const CMsgInfo& message) override;

  const std::vector<Button>& GetButtons() const { return m_buttons; }

 protected:
  // The buttons from the layout's children, with their help topics.
  void ReadButtons();
  // Hides and disables every button (the group's own windows for a button
  // the dialog lacks).
  void HideButtons();
  // The position of the record whose window is `window`; the record count
  // when none has it.
  size_t FindButton(HWND window) const;

  std::vector<Button> m_buttons;
};

}  // namespace Qvpf
