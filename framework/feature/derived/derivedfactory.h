// The description features with derived options or computed defaults, by
// feature name, for the manager's feature factory:
//
//   "InputBin"                           CFeature_InputBin
//   "DefaultSource"                      CFeature_DefaultSource
//   "WarningDisplaying"                  CFeature_WarningDisplaying
//   "FunctionSettings"                   CFeature_FunctionSettings
//   "SpecifyZoomValue"                   CFeature_SpecifyZoomValue
//   "IndependentScaling"                 CFeature_IndependentScaling
//   "MarginShiftPosition"                CFeature_MarginShiftPosition
//   "AccountingSystem"                   CFeature_AccountingSystem
//   "FormFolder"                         CFeature_FormFolder
//   "wmLogfont"                          CFeature_LogFont
//   "SpecialPagesSummary"                CFeature_SpecialPageSummary
//   "TTOption", "TrueTypeFont" (Unidrv)  CFeature_TrueTypeFont
//   "wmPreviewInColor"                   CFeature_PreviewInColor
//   "Units"                              CFeature_Units
//   "RegionalPaperSetting"               CFeature_RegionalPaperSetting
//   "SwitchPaperSize"                    CFeature_SwitchPaperSize
//
// Every one is made with NeedOptionUpdate 0 and model index 0 and is bound
// to its "*Feature:" node.
#pragma once

#include <memory>

#include "framework/description/devicedescription.h"
#include "platform/win32.h"

namespace Qvpf {

class CDeviceModelContainer;
class CFeature;
class IDeviceModelMgr;

// A new feature object of the class for `name`, or null when the name has
// none of these classes ("TrueTypeFont" has one with the Unidrv core only).
std::unique_ptr<CFeature> CreateDerivedDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                          const char* name, const NodeHandle& node,
                                                          bool unidrvCore);

}  // namespace Qvpf
