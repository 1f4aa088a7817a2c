// The "*Description:" of the feature's current option. The last
// description is kept as the display text, so that the item's text is
// rewritten only when the current option's description changes.
#pragma once

#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticTextDescription : public CStaticText {
 public:
  using CStaticText::CStaticText;
  ~CStaticTextDescription() override = default;

  // The base flags, and kChangeBinding when the description changed.
  uint32_t GetChangeFlags() override;
  // The description as it stands, without formatting or suffix.
  WString GetTitleText() override;
};

}  // namespace Qvpf
