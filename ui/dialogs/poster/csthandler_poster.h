// The poster controls' rule: every option change made through them is
// applied as the constraints say and then followed by the poster check,
// whose message (if any) the control's window owns.
#pragma once

#include <string>

#include "framework/constraint/cstaction.h"
#include "framework/constraint/csthandler_override.h"
#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_Poster : public CCstHandler_Override {
 public:
  // None is owned.
  CCstHandler_Poster(ICstHandler* base, IDataMgr* dataMgr, HWND window)
      : CCstHandler_Override(base), m_dataMgr(dataMgr), m_window(window) {}
  ~CCstHandler_Poster() override = default;

  // The change evaluated into `why`; a poster action of the evaluated kind.
  CConstraintAction* CreateAction(const std::string& feature, const std::string& option, CWhyCstInfo& why) override;
  // Runs the poster check of the change and its message; false when a
  // watched setting could not be read.
  virtual bool CheckPoster(const std::string& feature, const std::string& option);

 private:
  IDataMgr* m_dataMgr;
  HWND m_window;
};

class CConstraintAction_Poster : public CConstraintAction_SelectionChange {
 public:
  CConstraintAction_Poster(int32_t kind, CCstHandler_Poster* poster)
      : CConstraintAction_SelectionChange(kind), m_poster(poster) {}

  // A change without causes or solutions is set directly; any other is
  // carried out by the ordinary action of its kind. The poster check
  // follows an applied change; the answer is whether it was applied.
  bool Execute(const std::string& feature, const std::string& option, IDeviceModelMgr* manager, CWhyCstInfo& why,
               ICstHandler* handler, CCstMessageCreator* creator) override;

 private:
  CCstHandler_Poster* m_poster;  // not owned
};

}  // namespace Qvpf
