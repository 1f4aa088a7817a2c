#include "ui/docevent/doceventps.h"

#include <cstring>

#include "framework/devmode/privatedevmode.h"

namespace Qvpf {

namespace {

constexpr WORD kPsCoreSizeWordAt = 114;
constexpr WORD kPsCoreSizeWordNeeds = 116;
// The section's size and signature.
constexpr DWORD kPsSectionHeader = 8;

}  // namespace

WORD CDocEventPS::GetOemDevmodeOffset(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmDriverExtra <= kPsCoreSizeWordNeeds) return 0;
  WORD offset = 0;
  std::memcpy(&offset, reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + kPsCoreSizeWordAt, sizeof(offset));
  return offset;
}

void CDocEventPS::FindOemDevmode() {
  privateSection_ = nullptr;
  if (devmodeCopy_.empty()) return;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
  const DWORD extra = dm->dmDriverExtra;
  const DWORD offset = GetOemDevmodeOffset(dm);
  // The section's header lies within the driver extra, and its own size
  // claims no more than what remains of it.
  if (offset + kPsSectionHeader > extra) return;
  BYTE* section = devmodeCopy_.data() + dm->dmSize + offset;
  DWORD size = 0, signature = 0;
  std::memcpy(&size, section, 4);
  std::memcpy(&signature, section + 4, 4);
  if (signature != kOemPrivateSignature || size > extra - offset) return;
  privateSection_ = section;
}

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
