/*
 * Check answers false for any change, so a caller that asks first shows no message.
 */
#include "ui/dialogs/postercheck.h"

namespace Qvpf {

bool CCstPosterChecker::Check(const std::string&, const std::string&) {
  static_cast<void>(m_dataMgr);
  static_cast<void>(m_owner);
  return false;
}

void CCstPosterChecker::ShowMessage(const std::string&, const std::string&) {}

}  // namespace Qvpf
