// The option list of a feature as menu items ("*MenuItem:" of a feature
// with options): one item per visible option in option order, the current
// option checked (also without permission, when the other options are
// disabled). Choosing an item changes the feature under the constraints;
// choosing the current option again runs its "*Action:".
#pragma once

#include <list>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/menus/menuentry.h"

namespace Qvpf {

class CMenuItems : public CMenuEntry {
 public:
  using CMenuEntry::CMenuEntry;

  void BuildItems() override;
  void CreateItems() override;
  bool HandleCommand(WORD commandId) override;

  // 75: the option's display name formatted for this control, accelerator
  // marks kept.
  virtual WString GetOptionText(unsigned optionIndex);
  // 76: whether a separator item follows the option's item.
  virtual bool HasSeparatorAfter(unsigned optionIndex);
  // 77: the visible position the id stands for.
  virtual unsigned IndexOfCommand(WORD commandId);

 protected:
  // The item texts (their addresses stay valid while the list grows).
  std::list<WString> m_texts;
};

}  // namespace Qvpf
