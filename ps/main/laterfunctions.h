// The rendering functions whose work comes with later parts of the plug-in
// (the final-page replacement, the description's invocations, the
// procedure-set server). Until then each answers
// every event with the base's S_OK.
#pragma once

#include "ps/main/renderingfunction.h"

namespace Qvps {

class CFinalPageReplacer : public RenderingFunction {};
class KWLInvocation : public RenderingFunction {};
class RFPSProcServer : public RenderingFunction {};

}  // namespace Qvps
