// The message after a form was sent for registration: caption 23084, text
// 23085 naming the form file, OK and Cancel with the information icon. OK
// lets the form's name become the document's overlay name.
#pragma once

#include <string>

#include "framework/message/cstmessage.h"
#include "platform/wstring.h"

namespace Qvpf {

inline constexpr UINT kFormCompletedCaptionString = 23084;
inline constexpr UINT kFormCompletedTextString = 23085;

class CCstMessage_Completed : public CCstMessage {
 public:
  using CCstMessage::CCstMessage;

  // The file name is the text's only insert (%1), taken as plain text.
  // The button pressed (IDOK or IDCANCEL).
  virtual int ShowForName(const WString& fileName);
};

}  // namespace Qvpf
