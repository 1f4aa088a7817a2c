/*
 * Ties each definition keyword of the layout section to its type id and level in one constant
 * table, handed out by reference.
 */
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

// Rows cannot be indexed by type id, since ids and positions differ: kLayoutStaticText is id 5 but
// row 15. The array size is fixed by kLayoutTypeRows: a row too many does not compile, while a
// count raised without a new row leaves a zeroed last row, with a null keyword and the type id of
// kLayoutRoot.
const std::array<LayoutTypeRow, kLayoutTypeRows>& LayoutTypeTable() {
  // "*Menu:" and "*Tree:" stand twice: defined at the top level (level 1)
  // and nested in a display (level 2).
  static constexpr std::array<LayoutTypeRow, kLayoutTypeRows> kTable{{
      {kLayoutRoot, 0, "Root"},
      {kLayoutTab, 1, "*Tab:"},
      {kLayoutDialog, 1, "*Dialog:"},
      {kLayoutPropSheet, 1, "*PropSheet:"},
      {kLayoutPropPage, 1, "*PropPage:"},
      {kLayoutMenu, 1, "*Menu:"},
      {kLayoutTree, 1, "*Tree:"},
      {kLayoutMenu, 2, "*Menu:"},
      {kLayoutMenuItem, 2, "*MenuItem:"},
      {kLayoutMenuSeparator, 2, "*MenuSeparator:"},
      {kLayoutTree, 2, "*Tree:"},
      {kLayoutNode, 2, "*Node:"},
      {kLayoutRadioButtons, 2, "*RadioButtons:"},
      {kLayoutRadioButtonsWithGroup, 2, "*RadioButtonsWithGroup:"},
      {kLayoutStaticTextWithGroup, 2, "*StaticTextWithGroup:"},
      {kLayoutStaticText, 3, "*StaticText:"},
      {kLayoutStaticTextTitle, 3, "*StaticTextTitle:"},
      {kLayoutStaticTextDescription, 3, "*StaticTextDescription:"},
      {kLayoutComboBox, 3, "*ComboBox:"},
      {kLayoutIconicComboBox, 3, "*IconicComboBox:"},
      {kLayoutListBox, 3, "*ListBox:"},
      {kLayoutEditBox, 3, "*EditBox:"},
      {kLayoutEditComboBox, 3, "*EditComboBox:"},
      {kLayoutPushButton, 3, "*PushButton:"},
      {kLayoutRadioButton, 3, "*RadioButton:"},
      {kLayoutCheckBox, 3, "*CheckBox:"},
      {kLayoutSpinEditBox, 3, "*SpinEditBox:"},
      {kLayoutBitmap, 3, "*Bitmap:"},
      {kLayoutClickBitmap, 3, "*ClickBitmap:"},
      {kLayoutDateTime, 3, "*DateTime:"},
      {kLayoutSlider, 3, "*Slider:"},
      {kLayoutSubNode, 3, "*SubNode:"},
      {kLayoutStaticControl, 3, "*StaticControl:"},
  }};
  // The table is static, so a row pointer such as the one CLayoutInfo keeps stays valid.
  return kTable;
}

}  // namespace Qvpf
