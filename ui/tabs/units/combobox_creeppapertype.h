// The creep paper type: choosing "Normal" or "Thick" copies the creep size
// stored for that paper into "CreepSize". The two sizes are read once, when
// the control binds; a size that could not be read then is never copied.
#pragma once

#include <cstdint>

#include "ui/display/controls/combos/combobox.h"

namespace Qvpf {

class CComboBox_CreepPaperType : public CComboBox {
 public:
  using CComboBox::CComboBox;
  ~CComboBox_CreepPaperType() override = default;

  bool Initialize(CToolTip* toolTip) override;
  void UpdateState() override;
  LRESULT OnSelEndOk(CMsgInfo& message) override;

  // 67
  virtual void SyncCreepSize();

 private:
  int32_t m_normalSize = 0;
  int32_t m_thickSize = 0;
  bool m_normalRead = false;
  bool m_thickRead = false;
};

}  // namespace Qvpf
