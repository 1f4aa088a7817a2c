/*
 * Clears both profiles' paths before the base button resets the features.
 */
#include "ui/tabs/profile/button_defaultprofile.h"

#include "ui/tabs/profile/profilecheck.h"

namespace Qvpf {

void CButton_DefaultProFile::RunDefaults() {
  ClearProfilePaths(m_dataMgr);
  CButton::RunDefaults();
}

}  // namespace Qvpf
