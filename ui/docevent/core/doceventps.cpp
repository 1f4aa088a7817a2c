#include "ui/docevent/core/doceventps.h"

#include <cstring>

namespace Qvpf {

namespace {

constexpr WORD kPsCoreSizeWordAt = 114;
constexpr WORD kPsCoreSizeWordNeeds = 116;

}  // namespace

WORD CDocEventPS::GetOemDevmodeOffset(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmDriverExtra <= kPsCoreSizeWordNeeds) return 0;
  WORD offset = 0;
  std::memcpy(&offset, reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + kPsCoreSizeWordAt, sizeof(offset));
  return offset;
}

void CDocEventPS::FindOemDevmode() { LocateOemDevmode(); }

int CDocEventPS::OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  // Each document starts its pages again, so that its first page sends
  // the watermark procedure its later pages call.
  pageIndex_ = 0;
  return CDocEvent::OnStartDocPre(inSize, in, outSize, out);
}

int CDocEventPS::OnStartPage(ULONG, PVOID, ULONG, PVOID) {
  if (refreshPending_) {
    ReadBackDevmode(false);
    BindDeviceModel();
    refreshPending_ = false;
  }
  ApplyRendererFeatureRecord();
  SendWatermarkJob(pageIndex_);
  ++pageIndex_;
  return 1;
}

}  // namespace Qvpf
