// The poster check: whether a change leaves the zoomed page of a poster
// fitting its sheets, and the message that says it does not. The poster
// dialog's rules are not built yet: until they are, no change is found to
// need a message.
#pragma once

#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

class CCstPosterChecker {
 public:
  CCstPosterChecker(IDataMgr* dataMgr, HWND owner) : m_dataMgr(dataMgr), m_owner(owner) {}
  virtual ~CCstPosterChecker() = default;

  // True when the change of `feature` to `option` needs the poster message.
  bool Check(const std::string& feature, const std::string& option);
  // Shows the message that the check found, if any.
  void ShowMessage(const std::string& feature, const std::string& option);

 private:
  IDataMgr* m_dataMgr;  // not owned
  HWND m_owner;
};

}  // namespace Qvpf
