// The booklet dialogs' radio groups and unit texts: ordinary controls whose
// adapters answer the constraint questions through a booklet rule of their
// own (see csthandler_booklet.h).
#pragma once

#include "ui/dialogs/booklet/csthandler_booklet.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/buttons/radiobuttons_units.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/unitsrulecontrol.h"

namespace Qvpf {

using CRadioButtons_Divide = CUnitsRuleControl<CRadioButtons, CCstHandler_Divide>;
using CRadioButtons_BookletFinishing = CUnitsRuleControl<CRadioButtons, CCstHandler_BookletFinishing>;
using CRadioButtons_BookletCreationUnits = CUnitsRuleControl<CRadioButtons_Units, CCstHandler_BookletCreationUnits>;
using CRadioButtons_BookletFinishingUnits = CUnitsRuleControl<CRadioButtons_Units, CCstHandler_BookletFinishingUnits>;
using CStaticText_BookletCreationUnits = CUnitsRuleControl<CStaticText_Units, CCstHandler_BookletCreationUnitsText>;
using CStaticText_BookletFinishingUnits = CUnitsRuleControl<CStaticText_Units, CCstHandler_BookletFinishingUnitsText>;

}  // namespace Qvpf
