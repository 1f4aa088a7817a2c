#include "ui/docevent/doceventpclqdn.h"

#include <cstring>

#include "framework/devmode/privatedevmode.h"

namespace Qvpf {

namespace {

constexpr WORD kUniCoreSizeWordAt = 8;
constexpr WORD kUniCoreSizeWordNeeds = 10;
constexpr DWORD kUniSectionHeader = 8;

}  // namespace

WORD CDocEventPCLQDN::GetOemDevmodeOffset(const DEVMODEW* devmode) {
  if (devmode == nullptr || devmode->dmDriverExtra <= kUniCoreSizeWordNeeds) return 0;
  WORD offset = 0;
  std::memcpy(&offset, reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + kUniCoreSizeWordAt, sizeof(offset));
  return offset;
}

void CDocEventPCLQDN::FindOemDevmode() {
  privateSection_ = nullptr;
  if (devmodeCopy_.empty()) return;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
  const DWORD extra = dm->dmDriverExtra;
  const DWORD offset = GetOemDevmodeOffset(dm);
  if (offset + kUniSectionHeader > extra) return;
  BYTE* section = devmodeCopy_.data() + dm->dmSize + offset;
  DWORD size = 0, signature = 0;
  std::memcpy(&size, section, 4);
  std::memcpy(&signature, section + 4, 4);
  if (signature != kOemPrivateSignature || size > extra - offset) return;
  privateSection_ = section;
}

}  // namespace Qvpf
