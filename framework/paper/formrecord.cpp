/*
 * Implements the plain value operations of a form record: naming its type, comparing it, and
 * converting its imageable area to and from a RECTL.
 */
#include "framework/paper/formrecord.h"

namespace Qvpf {

// Returns string literals, which nobody frees; an unknown type gives an empty string, not null.
const char* FormTypeName(int32_t formType) {
  switch (formType) {
    case kFormTypeFixed:
      return "Fixed";
    case kFormTypeCommon:
      return "Common";
    case kFormTypeLocal:
      return "Local";
    case kFormTypeCustom:
      return "Custom";
    default:
      return "";
  }
}

// Records that share an id and a name still differ if, say, only their flags do.
bool FormRecord::operator==(const FormRecord& other) const {
  return id == other.id && width == other.width && height == other.height && imageableLeft == other.imageableLeft &&
         imageableBottom == other.imageableBottom && imageableRight == other.imageableRight &&
         imageableTop == other.imageableTop && formType == other.formType && optionName == other.optionName &&
         formName == other.formName && flags == other.flags;
}

RECTL FormRecord::ImageableRect() const {
  RECTL rect;
  rect.left = imageableLeft;
  rect.top = imageableTop;
  rect.right = imageableRight;
  rect.bottom = imageableBottom;
  return rect;
}

void FormRecord::SetImageableRect(const RECTL& rect) {
  imageableLeft = rect.left;
  imageableBottom = rect.bottom;
  imageableRight = rect.right;
  imageableTop = rect.top;
}

// Takes the size as it is now. If a 210000 wide record is widened to 212000 afterwards,
// imageableRight stays 210000 until this is called again.
void FormRecord::SetWholeSheetImageable() {
  imageableLeft = 0;
  imageableTop = 0;
  imageableRight = width;
  imageableBottom = height;
}

}  // namespace Qvpf
