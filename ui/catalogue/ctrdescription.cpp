/*
 * Builds one line of text about a control from its run-time type. DescribeControl starts the line
 * with the result of ControlClassName and the title id, then probes the control with dynamic_casts
 * and appends a field for the classes that match. ControlClassName looks the type up in a fixed
 * alias table first and demangles the type's own name only when no alias is found. The only shared
 * state is that table, built on the first lookup and not changed afterwards.
 */
#include "ui/catalogue/ctrdescription.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "ui/dialogs/booklet/bookletrulecontrols.h"
#include "ui/dialogs/margins/spineditbox_printmargins.h"
#include "ui/dialogs/poster/posterrulecontrol.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/buttonsummary.h"
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/display/controls/edits/editbox_decimal.h"
#include "ui/display/controls/edits/editbox_value.h"
#include "ui/display/controls/keptobject.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/specialpages/summary/button_sp_move.h"
#include "ui/tabs/units/unitsrules.h"

namespace Qvpf {
namespace {

// The classes that are one template's instances go by their own names.
template <class Control>
std::pair<std::type_index, const char*> Named(const char* name) {
  return {std::type_index(typeid(Control)), name};
}

// Compares the exact dynamic type, so a class derived from a listed one is not found and gives
// null. The result points into a static table and stays valid after the call.
const std::pair<std::type_index, const char*>* FindAlias(const std::type_info& type) {
  static const std::pair<std::type_index, const char*> kAliases[] = {
      Named<CRadioButtons_PrintPositionUnits>("CRadioButtons_PrintPositionUnits"),
      Named<CStaticText_PrintPositionUnits>("CStaticText_PrintPositionUnits"),
      Named<CSpinEditBox_TabMarginShiftValue>("CSpinEditBox_TabMarginShiftValue"),
      Named<CStaticText_TabMarginShiftUnitsText>("CStaticText_TabMarginShiftUnitsText"),
      Named<CRadioButtons_CreepSettingUnits>("CRadioButtons_CreepSettingUnits"),
      Named<CRadioButtons_PageLayoutQDN>("CRadioButtons_PageLayoutQDN"),
      Named<CIconicComboBox_PosterMode>("CIconicComboBox_PosterMode"),
      Named<CRadioButtons_Divide>("CRadioButtons_Divide"),
      Named<CRadioButtons_BookletFinishing>("CRadioButtons_BookletFinishing"),
      Named<CRadioButtons_BookletCreationUnits>("CRadioButtons_BookletCreationUnits"),
      Named<CRadioButtons_BookletFinishingUnits>("CRadioButtons_BookletFinishingUnits"),
      Named<CStaticText_BookletCreationUnits>("CStaticText_BookletCreationUnits"),
      Named<CStaticText_BookletFinishingUnits>("CStaticText_BookletFinishingUnits"),
  };
  for (const auto& alias : kAliases)
    if (alias.first == std::type_index(type)) return &alias;
  return nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string ControlClassName(const CCtrlBase& control) {
  const std::type_info& type = typeid(control);
  if (const auto* alias = FindAlias(type)) return alias->second;
  int status = 0;
  // Given a null buffer, __cxa_demangle allocates its result with malloc, so the unique_ptr has to
  // release it with free, not delete. If demangling fails, the raw type name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const std::string space = "Qvpf::";
  // Erases each occurrence, so the prefix also goes from template arguments: Qvpf::Box<Qvpf::Item>
  // becomes Box<Item>. Every pass shortens the name by six characters, so the loop ends.
  for (size_t at = name.find(space); at != std::string::npos; at = name.find(space)) name.erase(at, space.size());
  return name;
}

std::string DescribeControl(CCtrlBase& control) {
  std::string line = ControlClassName(control) + " title " + std::to_string(control.GetTitleStringId());
  if (auto* text = dynamic_cast<CStaticText*>(&control)) line += " display " + Quoted(text->GetDisplayName());
  if (auto* button = dynamic_cast<CButton*>(&control)) line += " display " + Quoted(button->GetDisplayName());
  if (auto* summary = dynamic_cast<CButtonSummary*>(&control)) line += " summary " + Quoted(summary->GetSummaryName());
  // The integer form sits in the else branch, so a control that is both a decimal and a value box
  // prints one factor, not two.
  if (auto* decimal = dynamic_cast<CEditBox_Decimal*>(&control)) {
    line += " decimals " + std::to_string(decimal->GetBuiltDecimals()) + " factor " +
            std::to_string(decimal->GetFactor()) + " unit-aware " + (decimal->IsUnitAware() ? "yes" : "no");
  } else if (auto* value = dynamic_cast<CEditBox_Value*>(&control)) {
    line += " factor " + std::to_string(value->GetFactor());
  }
  if (auto* move = dynamic_cast<CButton_SP_Move*>(&control)) line += " direction " + std::to_string(move->GetDirection());
  if (auto* trays = dynamic_cast<CComboBox_InputBinAndPaperInfo*>(&control))
    line += std::string(" auto-details ") + (trays->ShowsAutoDetails() ? "yes" : "no");
  if (auto* margin = dynamic_cast<CSpinEditBox_PrintMargins*>(&control))
    line += " orientation " + Quoted(margin->KeptOrientation());
  // Prints only whether an object is held, since an address would change from run to run and make
  // the lines impossible to compare.
  if (auto* kept = dynamic_cast<CKeptObject*>(&control))
    line += std::string(" context ") + (kept->GetKeptObject() != nullptr ? "held" : "null");
  return line;
}

}  // namespace Qvpf
