// The fifth rendering function: the fax cover sheet that the document
// events sent with the render data (record 0x2003), written raw to the
// spooler right after the job header.
#pragma once

#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

class CDFaxCoverSheet : public RenderingFunction {
 public:
  HRESULT OnBeginStreamLate() override;
};

}  // namespace Qvps
