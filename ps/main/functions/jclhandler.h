// The job header and trailer of a job: the header raw to the spooler once
// per document, at the late begin-of-stream event; the trailer through the
// core at the end of the stream.
#pragma once

#include "ps/main/functions/renderingfunction.h"

namespace Qvps {

class JclHandler : public RenderingFunction {
 public:
  HRESULT Initialize(IQvpsRenderingSystem* system) override;
  HRESULT OnBeginStreamLate() override;
  HRESULT OnEndStream() override;

  bool NoTrailer() const { return m_noTrailer != 0; }
  bool NoJobControl() const { return m_noJobControl != 0; }
  bool HeaderWritten() const { return m_headerWritten != 0; }

 private:
  BYTE m_noTrailer = 0;
  BYTE m_noJobControl = 0;
  BYTE m_headerWritten = 0;
};

}  // namespace Qvps
