#include "ui/tabs/layout/iconiccombobox_imageorder.h"

#include "ui/tabs/layout/imageordernames.h"

namespace Qvpf {

bool CIconicComboBox_ImageOrder::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  SetDspInfo(MakeImageOrderAdapter(m_dataMgr));
  AttachToolTip(toolTip);
  if (IsAvailable()) return true;
  UpdateState();
  return false;
}

}  // namespace Qvpf
