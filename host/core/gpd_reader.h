// Reading a printer's GPD file (the Unidrv core's model) into a core model.
//
// The reader takes the subset of the format that the project's models use:
//   *% comment to the end of the line
//   *Keyword: value            a value is a name, a number, a "quoted text",
//                              PAIR(x, y) or LIST(a, b, ...)
//   *Feature: Name { ... }     the brace may stand on the next line
//   *Option: Name { ... }      inside a feature
// Root keywords: *GPDSpecVersion, *GPDFileVersion, *ModelName (required),
// *MasterUnits: PAIR (default 1200 x 1200), *PrinterType, *ResourceDLL,
// *CodePage, *InvalidCombination: LIST(F.O, F.O).
// Feature keywords: *Name, *rcNameID, *DefaultOption (required),
// *FeatureType (DOC_PROPERTY, JOB_PROPERTY, PRINTER_PROPERTY), *ConcealFromUI?.
// Option keywords: *Name, *rcNameID, *OptionID, *PageDimensions,
// *PrintableArea, *PrintableOrigin, *DPI, *MinSize, *MaxSize,
// *MaxPrintableWidth, *CustPrintableOriginX, *CustPrintableOriginY,
// *Constraints: F.O or LIST(F.O, ...).
// Anything else is an error that names the file and line.
#pragma once

#include <string>
#include <string_view>

#include "host/core/core_model.h"

namespace prnhost::core {

// Parses GPD text; `fileName` only names the source in messages. On failure
// returns false with "name:line: message"; `model` is then left as it was.
bool ParseGpdModel(std::string_view text, const std::string& fileName, CoreModel& model, std::string& error);
bool ReadGpdModel(const std::string& hostPath, CoreModel& model, std::string& error);

}  // namespace prnhost::core
