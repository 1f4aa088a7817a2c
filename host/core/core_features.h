// What a core driver adds to the model its file describes: the PostScript
// core's own "%" settings, the public DEVMODE fields that features mirror,
// and the attribute answers the helper interfaces hand out.
#pragma once

#include "host/core/core_model.h"

namespace prnhost::core {

// The "%" settings of the PostScript core, in the order EnumFeatures lists
// them after the PPD's features: name, options (empty for numbers), default,
// and whether it is a printer setting.
struct SynthesizedFeature {
  const char* keyword;
  std::vector<const char*> options;
  const char* defaultOption;
  bool printerSticky;
};
std::vector<SynthesizedFeature> PostScriptCoreFeatures(const CoreModel& ppdModel);

// Completes a model read from a PPD: appends the "%" settings, links the
// features that mirror public DEVMODE fields and fills the attribute answers.
void CompletePostScriptModel(CoreModel& model);
// Completes a model read from a GPD: mirrors and attribute answers.
void CompleteUnidrvModel(CoreModel& model);

// The devmode paper code of a paper keyword (PPD or GPD spelling), 0 if the
// platform has no code for it.
SHORT PaperCodeOf(std::string_view keyword);

}  // namespace prnhost::core
