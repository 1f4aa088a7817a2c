// A feature's title: the feature's display name with the title suffix (the
// factory gives it string 3), in the shared title font as a group's text.
#pragma once

#include "ui/display/controls/texts/statictextwithgroup.h"

namespace Qvpf {

class CStaticTextTitle : public CStaticTextWithGroup {
 public:
  using CStaticTextWithGroup::CStaticTextWithGroup;
  ~CStaticTextTitle() override = default;
};

}  // namespace Qvpf
