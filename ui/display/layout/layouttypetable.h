// The keywords of the description's layout section: which keyword defines
// which kind of node, at which level. Level 1 are the displays (and menus
// and trees defined at the top level), level 2 the containers of other
// controls, level 3 single controls. Every enumeration of the layout walks
// the rows in this order, so the order decides the order of nodes and
// children.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Qvpf {

// A node's name in the layout (a display "TAB_T013_Basic", a control
// "CMB_T013_PaperSize", a menu "MN_ContextMenu"); compared exactly.
using LayoutName = std::string;

// The type id of a node; the control factory makes the generic control of
// a name from it.
using LayoutTypeId = int32_t;
enum : LayoutTypeId {
  kLayoutRoot = 0,
  kLayoutTab = 1,
  kLayoutDialog = 2,
  kLayoutPropSheet = 3,
  kLayoutPropPage = 4,
  kLayoutStaticText = 5,
  kLayoutStaticTextWithGroup = 6,
  kLayoutStaticTextTitle = 7,
  kLayoutStaticTextDescription = 8,
  kLayoutComboBox = 9,
  kLayoutIconicComboBox = 10,
  kLayoutListBox = 11,
  kLayoutEditBox = 12,
  kLayoutEditComboBox = 13,
  kLayoutPushButton = 14,
  kLayoutRadioButtons = 15,
  kLayoutRadioButtonsWithGroup = 16,
  kLayoutRadioButton = 17,
  kLayoutCheckBox = 18,
  kLayoutSpinEditBox = 19,
  kLayoutBitmap = 20,
  kLayoutClickBitmap = 21,
  kLayoutDateTime = 22,
  kLayoutSlider = 23,
  kLayoutMenu = 24,
  kLayoutMenuItem = 25,
  kLayoutMenuSeparator = 26,
  kLayoutTree = 27,
  kLayoutNode = 28,
  kLayoutSubNode = 29,
  kLayoutStaticControl = 30,
};

struct LayoutTypeRow {
  LayoutTypeId typeId;
  int32_t level;
  const char* keyword;
};

inline constexpr size_t kLayoutTypeRows = 33;
// The rows in their fixed order; row 0 is "Root" (level 0), which no entry
// of the description carries.
const std::array<LayoutTypeRow, kLayoutTypeRows>& LayoutTypeTable();

// Layout text is outside input: nesting of switch blocks, containers or
// hierarchy entries deeper than this is not followed, so that a planted
// description cannot exhaust the stack or the memory.
inline constexpr int kMaxLayoutDepth = 64;

}  // namespace Qvpf
