// The units rules of the tabs' print position, tab margin shift and creep
// settings, and their controls over the units handler of each.
#pragma once

#include "ui/display/controls/buttons/radiobuttons_units.h"
#include "ui/display/controls/csthandler_units.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/unitsrulecontrol.h"

namespace Qvpf {

// Ties each units rule to a handler type and to the controls built on it. The constants are
// template arguments, so each rule gives a separate handler type, and CUnitsRuleControl joins that
// handler to a radio, text or spin control. A changed constant therefore reaches the controls of
// its rule when they are compiled again.
inline constexpr UnitsRule kPrintPositionUnitsRule{"PrintPosition", "NotAdjust", true, 9, false};
// The first text is the same setting name that CRadioButtons_TabMarginShiftUnits reads to find a
// template's unit, so the two must stay alike.
inline constexpr UnitsRule kTabMarginShiftRule{"TabMarginShift", "Custom", false, 8, true};
inline constexpr UnitsRule kCreepSettingUnitsRule{"Creep", "Off", true, 8, false};

using CCstHandler_PrintPositionUnits = CCstHandler_UnitsRule<kPrintPositionUnitsRule>;
using CCstHandler_TabMarginShift = CCstHandler_UnitsRule<kTabMarginShiftRule>;
using CCstHandler_CreepSettingUnits = CCstHandler_UnitsRule<kCreepSettingUnitsRule>;

using CRadioButtons_PrintPositionUnits = CUnitsRuleControl<CRadioButtons_Units, CCstHandler_PrintPositionUnits>;
using CStaticText_PrintPositionUnits = CUnitsRuleControl<CStaticText_Units, CCstHandler_PrintPositionUnits>;
using CSpinEditBox_TabMarginShiftValue = CUnitsRuleControl<CSpinEditBox_Decimal, CCstHandler_TabMarginShift>;
using CStaticText_TabMarginShiftUnitsText = CUnitsRuleControl<CStaticText_Units, CCstHandler_TabMarginShift>;
using CRadioButtons_CreepSettingUnits = CUnitsRuleControl<CRadioButtons_Units, CCstHandler_CreepSettingUnits>;

}  // namespace Qvpf
