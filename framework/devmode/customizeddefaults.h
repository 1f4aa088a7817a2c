// The customized defaults of a customized driver written into devmodes:
// into a freshly built default at its first merge (every feature with a
// customized default), into every later merge (locked features only), the
// driver resolution and, with the Unidrv core, the tray-selection rule.
// Each feature stands alone: a failure makes the result false and the
// others still run.
#pragma once

#include <string>

#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {

class CDMLiteAccess;

// The feature's customization counts for this pass: on the first merge a
// customized default or a lock, later a lock only.
bool IsFeatureCustomized(CDMLiteAccess& access, const std::string& feature, bool firstMerge);

// One feature's customized default through the core helper's SetOptions on
// the access's public DEVMODE, else into the plug-in's own records.
bool ApplyCustomizedFeature(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, const std::string& feature,
                            bool firstMerge, bool postScriptList);
// "Resolution" (PostScript) or "DriverResolution" (Unidrv) as
// "PrintQuality" and "YResolution".
bool ApplyDriverResolution(CDMLiteAccess& access, bool firstMerge);
// Unidrv only: with "PaperTraySelectionMethod" "Application", the
// customized "InputBin" through the core.
bool ApplyTraySelectionMethod(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, bool firstMerge);
// The feature lists of the pass, the core's rules, and the TrueType rule.
bool ApplyCustomizedDefaultsToDevmode(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, bool firstMerge);

}  // namespace Qvpf
