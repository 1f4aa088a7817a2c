// One paper form as the paper-size features, the forms registry and the
// custom-paper dialog see it: its paper id, its size and imageable area in
// thousandths of a millimetre, where it comes from, the "PaperSize" option
// it stands for and its names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "platform/winspool.h"

namespace Qvpf {

// Where a record comes from. The names are the texts written to the feature
// "SelectedFormType".
enum FormType : int32_t {
  kFormTypeFixed = 0,   // "Fixed": a paper option of the description
  kFormTypeCommon = 1,  // "Common": a user form of the spooler's forms database
  kFormTypeLocal = 2,   // "Local": a per-user custom form in the registry
  kFormTypeCustom = 3,  // "Custom": the "SpecifySize" entry
};

// The name of a form type, empty for a value outside 0-3.
const char* FormTypeName(int32_t formType);

// The imageable area is held in the order left, bottom, right, top, each
// edge measured as the spooler's forms measure it: left and right from the
// left edge of the sheet, top and bottom from its top edge. A record made
// from a FORM_INFO_1 rectangle {left, top, right, bottom} therefore keeps
// the same four numbers, only in another order.
struct FormRecord {
  int32_t id = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t imageableLeft = 0;
  int32_t imageableBottom = 0;
  int32_t imageableRight = 0;
  int32_t imageableTop = 0;
  int32_t formType = kFormTypeFixed;
  std::string optionName;
  WString formName;
  DWORD flags = 0;  // FORM_INFO_1 flags of a spooler form, 0 otherwise
  WString displayName;

  // Every field but the display name.
  bool operator==(const FormRecord& other) const;
  bool operator!=(const FormRecord& other) const { return !(*this == other); }

  // The imageable area as a spooler rectangle, and back.
  RECTL ImageableRect() const;
  void SetImageableRect(const RECTL& rect);
  // The whole sheet as the imageable area.
  void SetWholeSheetImageable();
};

}  // namespace Qvpf
