/*
 * Finds the private section's offset for Unidrv printers and leaves locating the section to
 * LocateOemDevmode.
 */
#include "ui/docevent/doceventpclqdn.h"

#include <cstring>

namespace Qvpf {

namespace {

constexpr WORD kUniCoreSizeWordAt = 8;
constexpr WORD kUniCoreSizeWordNeeds = 10;

}  // namespace

WORD CDocEventPCLQDN::GetOemDevmodeOffset(const DEVMODEW* devmode) {
  // The offset word fills bytes 8 and 9, so a shorter driver extra yields 0.
  if (devmode == nullptr || devmode->dmDriverExtra <= kUniCoreSizeWordNeeds) return 0;
  WORD offset = 0;
  std::memcpy(&offset, reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize + kUniCoreSizeWordAt, sizeof(offset));
  return offset;
}

void CDocEventPCLQDN::FindOemDevmode() { LocateOemDevmode(); }

}  // namespace Qvpf
