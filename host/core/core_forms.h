// The forms a core driver adds when a printer is installed: the paper sizes
// of the printer's PPD or GPD that the forms database does not hold yet
// become printer forms (FORM_PRINTER), under the size's display name, so
// that applications and the plug-in's common forms can find them.
#pragma once

#include <string>
#include <vector>

#include "host/core/core_model.h"
#include "platform/win32.h"

namespace prnhost::core {

// Adds the model's missing paper sizes through `printer` (a form is missing
// when no form of the database has its name, compared without case) and
// returns the names added, in the model's order. A size without a name or
// a dimension, and the custom size, are left out; a form the spooler
// refuses is left out too (`error` then holds the last failure).
std::vector<std::u16string> AddPrinterForms(HANDLE printer, const CoreModel& model, DWORD& error);

}  // namespace prnhost::core
