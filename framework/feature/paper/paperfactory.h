// The paper-size features, by feature name, for the manager's feature
// factory:
//
//   "PaperSize"                               CFeature_PaperSize_Uni with the
//                                             Unidrv core, else
//                                             CFeature_PaperSize_PS       1
//   "OutputPaperSize"                         CFeature_OutputPaperSize    1
//   "CustomPageWidth", "CustomPageLength"     CFeature_CustomSize         0
//   "BookletOutputPaperSize", "SPPaperSize",
//   "SPPaperSize2nd"                          CFeature_PaperSize_Common   1
//   "wmPreviewPaperSize"                      CFeature_wmPreviewPaperSize 1
//   "MarginsEntry1_PaperSize" ...
//   "MarginsEntry6_PaperSize"                 CFeature_MarginsPaperSize   1
//
// (the last column is the NeedOptionUpdate value). Every one is bound to its
// "*Feature:" node with model index 0.
#pragma once

#include <memory>

#include "framework/description/devicedescription.h"
#include "platform/win32.h"

namespace Qvpf {

class CDeviceModelContainer;
class CFeature;
class IDeviceModelMgr;

// A new feature object of the paper class for `name`, or null when the
// name has none of these classes. `unidrvCore` is the container's
// IsUnidrvCore at the time the feature is made.
std::unique_ptr<CFeature> CreatePaperDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                        const char* name, const NodeHandle& node, bool unidrvCore);

}  // namespace Qvpf
