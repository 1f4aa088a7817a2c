// The up-down control of a spin box ("SubResource" of its layout node): the
// part that both spin boxes share. It follows the box's state, is hidden
// with an unavailable feature, counts as the box's own item and window, and
// takes the box's range in display values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "platform/winwindow.h"

namespace Qvpf {

class CCtrlBase;
class IDataMgr;

class CUpDownPart {
 public:
  CUpDownPart(IDataMgr* dataMgr, const std::string& name);

  int32_t GetId() const { return m_id; }
  // The up-down window of the dialog; null when the dialog has none.
  HWND GetWindow(HWND dialog) const;
  // After the box's own initialisation: with an unavailable feature the
  // up-down is hidden and disabled too (the box's windows instead when the
  // dialog lacks it), and the result is false.
  bool Initialize(CCtrlBase& box, bool initialized);
  // The box's state on the up-down, after the box's own windows.
  void UpdateState(CCtrlBase& box);
  bool IsMyId(int32_t id) const { return id != 0 && id == m_id; }
  bool IsMyWindow(HWND window, HWND dialog) const { return window != nullptr && window == GetWindow(dialog); }
  void SetRange(HWND dialog, int32_t minimum, int32_t maximum) const;
  void SetPosition(HWND dialog, int32_t position) const;

 private:
  int32_t m_id = 0;
};

}  // namespace Qvpf
