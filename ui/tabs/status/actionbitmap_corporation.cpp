/*
 * Refreshes the picture when the page shows, then sizes its window to the bitmap that the
 * feature's attribute selects; a click goes to the shared web-site opener.
 */
#include "ui/tabs/status/actionbitmap_corporation.h"

#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/winmodule.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/status/makerwebsite.h"

namespace Qvpf {

LRESULT CActionBitmap_Corporation::OnPageActivate(CMsgInfo& message) {
  const LRESULT result = CBitmapCtrl::OnRefresh(message);
  std::vector<std::string> values;
  DWORD id = 0;
  // A "*Bitmap:" of another shape, or an id that is no number, leaves the
  // item as its template made it.
  if (FAILED(m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Bitmap:", values)) || values.size() != 2 ||
      values[1].empty() || !ParseUnsigned(values[1].c_str(), id) || id == 0 || id > 0xFFFF)
    return result;
  // The first value selects the module and the second is the bitmap's id, limited to 0xFFFF above
  // because integer resource ids have 16 bits.
  HMODULE module = m_dataMgr->FindResourceModule(Utf8ToWide(values[0]), id, RT_BITMAP);
  BitmapImageInfo info;
  if (module != nullptr && m_controlWindow != nullptr && LoadBitmapInfo(module, static_cast<int32_t>(id), info)) {
    // Only the size changes: the flags make the call ignore the zero position and the null window
    // order.
    SetWindowPos(m_controlWindow, nullptr, 0, 0, info.width, info.height, SWP_NOMOVE | SWP_NOZORDER);
    FreeBitmapInfo(info);
  }
  return result;
}

LRESULT CActionBitmap_Corporation::OnClicked(CMsgInfo&) { return OpenMakerWebSite(*this); }

}  // namespace Qvpf
