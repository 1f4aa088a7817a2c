// The rendering function whose work comes with a later part of the
// plug-in (the fax cover sheet). Until then it answers every event with
// the base's S_OK.
#pragma once

#include "ps/main/renderingfunction.h"

namespace Qvps {

class CDFaxCoverSheet : public RenderingFunction {};

}  // namespace Qvps
