// The base of the UI commands: a small object that one user action builds,
// runs once through Execute and drops.
#pragma once

#include <cstdint>

namespace Qvpf {

class CUICommand {
 public:
  CUICommand() = default;
  virtual ~CUICommand() = default;
  CUICommand(const CUICommand&) = delete;
  CUICommand& operator=(const CUICommand&) = delete;

  // Runs the command; what the result means is the command's.
  virtual int32_t Execute() = 0;
};

}  // namespace Qvpf
