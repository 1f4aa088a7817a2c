/*
 * Replaces the refusal message of the multi-byte box and inherits its checks.
 */
#include "ui/display/controls/edits/editboxmbcs_userid.h"

namespace Qvpf {

void CEditBoxMBCS_UserID::ShowRangeError() { ShowNameOrLengthMessage(); }

}  // namespace Qvpf
