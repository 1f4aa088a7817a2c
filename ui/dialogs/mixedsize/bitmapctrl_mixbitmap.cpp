/*
 * Chooses the mixed-size preview picture from the current option values and keeps a memory copy of
 * the control's window for stretching onto another device context. GetImageId looks at the
 * dialog's check box first; only when it is checked does ComputePictureId pack the feature values
 * into a key and look that up in m_pictures. InitBitmapTable has to fill that map beforehand, or a
 * fallback picture is used.
 */
#include "platform/wstring.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

CBitmapCtrl_MixBitmap::CBitmapCtrl_MixBitmap(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
    : CBitmapCtrl(owner, dataMgr, dialog, name) {
  // Starting values serve until a feature is first read successfully, so a key can be formed from
  // the first call on.
  for (size_t i = 0; i < kMixPreviewFeatureCount; ++i) m_lastValues[i] = kMixPreviewFeatureValues[i].startingValue;
}

CBitmapCtrl_MixBitmap::~CBitmapCtrl_MixBitmap() {
  m_pictures.clear();
  if (m_cacheDc != nullptr) {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(m_cacheDc, m_cacheOld);
    DeleteDC(m_cacheDc);
  }
  if (m_cacheBitmap != nullptr) DeleteObject(m_cacheBitmap);
}

void CBitmapCtrl_MixBitmap::InitBitmapTable() {
  for (const auto& [key, id] : MixPreviewPictureTable()) m_pictures[key] = id;
}

LRESULT CBitmapCtrl_MixBitmap::OnRefresh(CMsgInfo&) {
  InstallSubclass();
  UpdateState();
  if (m_controlWindow != nullptr)
    RedrawWindow(m_controlWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_INTERNALPAINT);
  return 1;
}

void CBitmapCtrl_MixBitmap::MoveTo(const RECT&) {}

int32_t CBitmapCtrl_MixBitmap::Fallback() {
  return HasCurrentOption(m_dataMgr, "Orientation", "Portrait") ? kMixPreviewPortraitFallback
                                                                 : kMixPreviewLandscapeFallback;
}

uint32_t CBitmapCtrl_MixBitmap::GetImageId() {
  WString dll;
  UINT box = 0;
  // The box's control id comes from the resource lookup; a failed lookup counts as unchecked.
  const bool checked = m_dataMgr->GetResource("CHK_D010_EnableMixSizePrint", "Resource", dll, box) &&
                       IsDlgButtonChecked(m_dialog, static_cast<int>(box)) == BST_CHECKED;
  return static_cast<uint32_t>(checked ? ComputePictureId() : Fallback());
}

int32_t CBitmapCtrl_MixBitmap::ComputePictureId() {
  for (size_t i = 0; i < kMixPreviewFeatureCount; ++i) {
    std::string option;
    // A failed read keeps the feature's last known value.
    if (SUCCEEDED(m_dataMgr->GetOptionString(kMixPreviewFeatureValues[i].feature, option))) m_lastValues[i] = option;
  }
  if (m_pictures.empty()) return Fallback();
  uint32_t key = 0;
  const std::vector<MixPreviewKeyBit>& bits = MixPreviewKeyBits();
  for (size_t i = 0; i < kMixPreviewFeatureCount; ++i) {
    const std::string_view feature = kMixPreviewFeatureValues[i].feature;
    const MixPreviewKeyBit* found = nullptr;
    for (const MixPreviewKeyBit& bit : bits) {
      if (feature == bit.feature && m_lastValues[i] == bit.option) {
        found = &bit;
        break;
      }
    }
    // A value the preview has no picture for (a paper without partner).
    if (found == nullptr) return kMixPreviewPortraitFallback;
    // For example, value 1 at shift 0 and value 2 at shift 4 give the key 1 + 32 = 33.
    key += static_cast<uint32_t>(found->value) << found->shift;
  }
  auto it = m_pictures.find(key);
  return it != m_pictures.end() ? it->second : Fallback();
}

bool CBitmapCtrl_MixBitmap::DrawToCache(HDC target, int32_t width, int32_t height) {
  if (m_controlWindow == nullptr) return false;
  RECT client{};
  GetClientRect(m_controlWindow, &client);
  HDC window = GetDC(m_controlWindow);
  if (window == nullptr) return false;
  // The window is captured once, on the first call that finds a non-empty client area; later calls
  // stretch that same copy.
  if (m_cacheDc == nullptr && client.right > 0 && client.bottom > 0) {
    m_cacheDc = CreateCompatibleDC(window);
    m_cacheBitmap = m_cacheDc != nullptr ? CreateCompatibleBitmap(window, client.right, client.bottom) : nullptr;
    m_cacheOld = m_cacheBitmap != nullptr ? SelectObject(m_cacheDc, m_cacheBitmap) : nullptr;
    // A null m_cacheOld covers a failure at each of the three steps above. Everything is then
    // undone, so the next call tries again.
    if (m_cacheOld == nullptr) {
      if (m_cacheDc != nullptr) DeleteDC(m_cacheDc);
      if (m_cacheBitmap != nullptr) DeleteObject(m_cacheBitmap);
      m_cacheDc = nullptr;
      m_cacheBitmap = nullptr;
    } else {
      BitBlt(m_cacheDc, 0, 0, client.right, client.bottom, window, 0, 0, SRCCOPY);
    }
  }
  bool ok = m_cacheDc != nullptr;
  if (ok)
    ok = StretchBlt(target, 0, 0, width, height, m_cacheDc, 0, 0, client.right, client.bottom, SRCCOPY) != FALSE;
  ReleaseDC(m_controlWindow, window);
  return ok;
}

}  // namespace Qvpf
