// What the core's two plug-in callers share when they load a module and
// hand it devmodes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace prnhost::core {

// "WHAT (error N)", the text of a failed load step.
inline std::string PluginErrorText(const char* what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// The bytes a devmode buffer says it holds (dmSize + dmDriverExtra), or 0
// when the buffer is too short for its header or for what it claims.
inline DWORD DevmodeBytes(const std::vector<BYTE>& devmode) {
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return 0;
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const size_t total = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  return total <= devmode.size() ? static_cast<DWORD>(total) : 0;
}

}  // namespace prnhost::core
