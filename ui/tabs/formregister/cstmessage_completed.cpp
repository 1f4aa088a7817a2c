/*
 * Builds a new CMessage for each call, gives it its caption and then its text, and passes on the
 * result of showing it.
 */
#include "ui/tabs/formregister/cstmessage_completed.h"

#include "framework/message/message.h"

namespace Qvpf {

int CCstMessage_Completed::ShowForName(const WString& fileName) {
  CMessage message(GetDataMgr(), GetResourceModule(), GetOwnerWindow(), kStyleOkCancelInfo);
  message.LoadCaption(kFormCompletedCaptionString);
  message.AddLineById(kFormCompletedTextString, {fileName});
  return message.Show();
}

}  // namespace Qvpf
