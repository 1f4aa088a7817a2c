/*
 * Turns layout names into control and menu objects. CreateControl asks the name chain first and,
 * when that gives nothing, lets the layout type pick a maker from kGeneric. Two types, edit boxes
 * and clickable pictures, take a further choice from the attributes of the feature bound to the
 * name. CreateMenu goes the same way from specific to generic, but first checks the node's type
 * against the layout and builds the items last. The makers return raw objects from new, and null
 * means that no object was made.
 */
#include "ui/display/ctrcreator.h"

#include <iterator>
#include <stdexcept>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/button_dot.h"
#include "ui/display/controls/buttons/buttonsummary.h"
#include "ui/display/controls/buttons/checkbox.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/buttons/radiobuttons_units.h"
#include "ui/display/controls/buttons/radiobuttons_withgroupbox.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"
#include "ui/display/controls/combos/editcombobox.h"
#include "ui/display/controls/combos/iconiccombobox.h"
#include "ui/display/controls/edits/editbox.h"
#include "ui/display/controls/edits/editbox_value.h"
#include "ui/display/controls/edits/editboxsbcs.h"
#include "ui/display/controls/edits/sliderctrl.h"
#include "ui/display/controls/edits/spineditbox.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"
#include "ui/display/controls/edits/timectrl.h"
#include "ui/display/controls/lists/listbox.h"
#include "ui/display/controls/lists/treeview.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/controls/menus/menuaction.h"
#include "ui/display/controls/menus/menuitems.h"
#include "ui/display/controls/menus/menuitems_paperindevice.h"
#include "ui/display/controls/menus/menuseparator.h"
#include "ui/display/controls/pictures/actionbitmap.h"
#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/display/controls/pictures/selectoptionbitmap.h"
#include "ui/display/controls/texts/staticcontrol.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/display/controls/texts/statictext_info.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/texts/statictextdescription.h"
#include "ui/display/controls/texts/statictexttitle.h"
#include "ui/display/controls/texts/statictextwithgroup.h"
#include "ui/display/finishing/finishingbitmap.h"
#include "ui/display/finishing/statictext_outputbin.h"

namespace Qvpf {
namespace {

// A static text of the given class with the display name and a title
// string id.
template <class Text, int32_t kTitleString>
CCtrlBase* MakeText(const CtrlArgs& a) {
  // The title string is a template argument because CtrlFactory is a plain function pointer with
  // no room for data of its own; each pair of class and id gives a separate function that a table
  // row can point to.
  return new Text(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, kTitleString);
}

// A control of the given class with the four common arguments (combo
// boxes, lists, pictures).
template <class Control>
CCtrlBase* MakeControl(const CtrlArgs& a) {
  return new Control(a.owner, a.dataMgr, a.dialog, a.name);
}

// A control of the given class with a title string id (radio groups,
// check boxes, trees).
template <class Control, int32_t kTitleString>
CCtrlBase* MakeTitled(const CtrlArgs& a) {
  return new Control(a.owner, a.dataMgr, a.dialog, a.name, kTitleString);
}

// The generic class of a layout type (the kinds built so far).
struct GenericRow {
  int32_t typeId;
  // The signature is the one the chain's rows use, so a maker can serve in either table.
  CtrlFactory make;
};

CCtrlBase* MakeButton(const CtrlArgs& a) { return new CButton(a.owner, a.dataMgr, a.dialog, a.name, a.displayName); }

CCtrlBase* MakeStaticControl(const CtrlArgs& a) {
  return new CStaticControl(a.owner, a.dataMgr, a.dialog, a.name, kTitleSuffixString);
}

CCtrlBase* MakeSpinEditBox(const CtrlArgs& a) { return new CSpinEditBox(a.owner, a.dataMgr, a.dialog, a.name); }

CCtrlBase* MakeTime(const CtrlArgs& a) {
  return new CTimeCtrl(a.owner, a.dataMgr, a.dialog, a.name, kTitleSuffixString);
}

// Sliders start with frequency 1 until their "*Frequency:" is read.
CCtrlBase* MakeSlider(const CtrlArgs& a) {
  return new CSliderCtrl(a.owner, a.dataMgr, a.dialog, a.name, kTitleSuffixString, 1);
}

CCtrlBase* MakeTextEditBox(const CtrlArgs& a) { return new CEditBox(a.owner, a.dataMgr, a.dialog, a.name); }

// The factory builds integer boxes with factor 1.
CCtrlBase* MakeValueEditBox(const CtrlArgs& a) { return new CEditBox_Value(a.owner, a.dataMgr, a.dialog, a.name, 1); }

// CreateControlGeneric searches this table from the top and the first row of a type wins, so a
// second row for the same type would have no effect. The edit box and the clickable picture have
// no row because they are handled before the search; a row for either would not be reached.
const GenericRow kGeneric[] = {
    {kLayoutStaticText, &MakeText<CStaticText, 0>},
    {kLayoutStaticTextWithGroup, &MakeText<CStaticTextWithGroup, 0>},
    {kLayoutStaticTextTitle, &MakeText<CStaticTextTitle, kTitleSuffixString>},
    {kLayoutStaticTextDescription, &MakeText<CStaticTextDescription, 0>},
    {kLayoutComboBox, &MakeControl<CComboBox>},
    {kLayoutIconicComboBox, &MakeControl<CIconicComboBox>},
    {kLayoutRadioButtons, &MakeTitled<CRadioButtons, kTitleSuffixString>},
    {kLayoutRadioButtonsWithGroup, &MakeTitled<CRadioButtons_withGroupBox, 0>},
    {kLayoutStaticControl, &MakeStaticControl},
    {kLayoutListBox, &MakeControl<CListBox>},
    {kLayoutEditComboBox, &MakeControl<CEditComboBox>},
    {kLayoutCheckBox, &MakeTitled<CCheckBox, 0>},
    {kLayoutTree, &MakeTitled<CTreeView, kTitleSuffixString>},
    {kLayoutSpinEditBox, &MakeSpinEditBox},
    {kLayoutDateTime, &MakeTime},
    {kLayoutSlider, &MakeSlider},
    {kLayoutPushButton, &MakeButton},
    {kLayoutBitmap, &MakeControl<CBitmapCtrl>},
};

// The classes of the edit-box and clickable-picture choices, filled as
// those controls are built; a kind without a class gives no control.
constexpr CtrlFactory kTextEditBox = &MakeTextEditBox;
constexpr CtrlFactory kValueEditBox = &MakeValueEditBox;
constexpr CtrlFactory kActionBitmap = &MakeControl<CActionBitmap>;
constexpr CtrlFactory kSelectOptionBitmap = &MakeControl<CSelectOptionBitmap>;
constexpr CtrlFactory kClickBitmap = &MakeControl<CClickBitmap>;

// Compared with the result of GetFeatureConstraintKind; a menu item whose feature reports this
// kind gets no generic entry.
constexpr int32_t kConstraintHidden = 9;

}  // namespace

CCtrCreator::CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr)
    : m_owner(owner), m_dataMgr(dataMgr), m_chain(Catalogue()) {}

// The chain is bound by reference and not copied, so it must outlive the factory; a temporary
// passed here would dangle once the constructor call is over.
CCtrCreator::CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr, const CCtrlChain& chain)
    : m_owner(owner), m_dataMgr(dataMgr), m_chain(chain) {}

CCtrlBase* CCtrCreator::CreateControl(const std::string& name, HWND dialog, const std::string& displayName,
                                      void* context) {
  // Names come from the layout, a file from outside: one the layout does
  // not declare gives no control, as any other failure does, instead of
  // the layout handler's exception reaching the dialog's procedure.
  try {
    // Only std::invalid_argument becomes null here. Any other exception thrown by a maker still
    // reaches the caller.
    if (CCtrlBase* control = CreateControlSpecific(name, dialog, displayName, context)) return control;
    // Also reached when the chain has rows for the name but each of them declined, so such a name
    // still gets the class of its layout type.
    return CreateControlGeneric(name, dialog, displayName);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

CCtrlBase* CCtrCreator::CreateControlSpecific(const std::string& name, HWND dialog, const std::string& displayName,
                                              void* context) {
  // CtrlArgs holds the name and the display name by reference and lives only for this call, so a
  // maker may pass the fields on but must not keep the struct.
  return m_chain.Create(CtrlArgs{m_owner, m_dataMgr, dialog, name, displayName, context});
}

CCtrlBase* CCtrCreator::CreateControlGeneric(const std::string& name, HWND dialog, const std::string& displayName) {
  // Throws std::invalid_argument for a name the layout lacks. CreateControl catches it; whoever
  // calls this method directly has to do so too.
  const int32_t type = m_dataMgr->GetLayoutTypeID(name);
  const CtrlArgs args{m_owner, m_dataMgr, dialog, name, displayName, nullptr};
  if (type == kLayoutEditBox) return CreateEditBox(name, dialog);
  if (type == kLayoutClickBitmap) {
    CtrlFactory make = nullptr;
    switch (ChooseClickBitmap(name)) {
      case ClickBitmapKind::Action: make = kActionBitmap; break;
      case ClickBitmapKind::SelectOption: make = kSelectOptionBitmap; break;
      case ClickBitmapKind::Click: make = kClickBitmap; break;
    }
    return make != nullptr ? make(args) : nullptr;
  }
  for (const GenericRow& row : kGeneric)
    if (row.typeId == type) return row.make(args);
  return nullptr;
}

CCtrlBase* CCtrCreator::CreateEditBox(const std::string& name, HWND dialog) {
  CtrlFactory make = nullptr;
  // EditBoxKind::None leaves make null, and the null is returned as "no control" below.
  switch (ChooseEditBox(name)) {
    case EditBoxKind::Text: make = kTextEditBox; break;
    case EditBoxKind::Integer: make = kValueEditBox; break;
    case EditBoxKind::None: break;
  }
  // The makers of edit boxes do not read the display name; the empty string only fills the
  // reference in CtrlArgs and lives until make has returned.
  const std::string none;
  return make != nullptr ? make(CtrlArgs{m_owner, m_dataMgr, dialog, name, none, nullptr}) : nullptr;
}

// Only the first "*InputType:" value counts and it is compared case-sensitively: "Integer" gives
// CEditBox_Value, while "integer" gives None and so no control. The empty test stands last in the
// condition, so front() below always has an element.
EditBoxKind CCtrCreator::ChooseEditBox(const std::string& name) {
  std::string feature;
  std::vector<std::string> values;
  if (!m_dataMgr->GetFeature(name, feature) ||
      FAILED(m_dataMgr->GetFeatureAttributeList(feature, "*InputType:", values)) || values.empty())
    return EditBoxKind::None;
  if (values.front() == "Text") return EditBoxKind::Text;
  if (values.front() == "Integer") return EditBoxKind::Integer;
  return EditBoxKind::None;
}

// The order of the tests decides. Two action values win even if the feature also has options; one
// or three values do not count as an action, and the options are asked next. Unlike ChooseEditBox
// this has no failing result, since Click takes whatever is left.
ClickBitmapKind CCtrCreator::ChooseClickBitmap(const std::string& name) {
  std::string feature;
  // A name without a feature is no error here: the two queries run with an empty feature name and,
  // if they yield nothing, the picture is a plain clickable one.
  if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
  std::vector<std::string> values;
  if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*Action:", values)) && values.size() == 2)
    return ClickBitmapKind::Action;
  std::vector<std::string> options;
  if (SUCCEEDED(m_dataMgr->GetOptionNames(feature, options, 0)) && !options.empty())
    return ClickBitmapKind::SelectOption;
  return ClickBitmapKind::Click;
}

// Static, so that code without a factory can ask too; a null data manager gives false instead of
// being dereferenced.
bool CCtrCreator::IsLayoutNodeOfType(IDataMgr* dataMgr, const std::string& name, int32_t typeId) {
  if (dataMgr == nullptr) return false;
  try {
    return dataMgr->GetLayoutTypeID(name) == typeId;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

CMenuEntry* CCtrCreator::CreateMenu(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId) {
  // Must come first: the generic step takes its class from the typeId argument and does not
  // compare it with the layout again.
  if (!IsLayoutNodeOfType(m_dataMgr, name, typeId)) return nullptr;
  CMenuEntry* entry = CreateMenuSpecific(dialog, typeId, name, firstCommandId);
  if (entry == nullptr) entry = CreateMenuGeneric(dialog, typeId, name, firstCommandId);
  // Items are built here for specific and generic entries alike. Code that calls CreateMenuGeneric
  // directly gets an entry on which BuildItems has not been called by this class.
  if (entry != nullptr) entry->BuildItems();
  return entry;
}

bool CCtrCreator::IsHiddenMenuItem(int32_t typeId, const std::string& name) {
  // Menus and separators are never hidden by this test, so no feature is looked up for them.
  if (typeId != kLayoutMenuItem) return false;
  std::string feature;
  if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
  return m_dataMgr->GetFeatureConstraintKind(feature) == kConstraintHidden;
}

CMenuEntry* CCtrCreator::CreateMenuGeneric(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId) {
  // Tested before anything is allocated. The test belongs to the generic step alone; CreateMenu
  // does not apply it to an entry that CreateMenuSpecific returned.
  if (IsHiddenMenuItem(typeId, name)) return nullptr;
  const MenuArgs args{m_owner, m_dataMgr, dialog, name, firstCommandId};
  switch (typeId) {
    case kLayoutMenu: return MakeMenu<CMenu>(args);
    case kLayoutMenuItem: {
      // An item whose feature acts runs it; any other lists its options.
      std::string feature;
      if (!m_dataMgr->GetFeature(name, feature)) feature.clear();
      std::vector<std::string> action;
      // The success of the query alone decides, however many values it gives, whereas
      // ChooseClickBitmap asks for exactly two.
      if (SUCCEEDED(m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action))) return MakeMenu<CMenuAction>(args);
      return MakeMenu<CMenuItems>(args);
    }
    case kLayoutMenuSeparator: return MakeMenu<CMenuSeparator>(args);
    default: return nullptr;
  }
}

}  // namespace Qvpf
