// The common base of the paper-size features: a description feature whose
// default option is the paper of the user's country. "BookletOutputPaperSize",
// "SPPaperSize" and "SPPaperSize2nd" are objects of this class itself; the
// "PaperSize", output, preview and margins features derive from it.
#pragma once

#include <string>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_PaperSize_Common : public CFeature_PlugIn {
 public:
  CFeature_PaperSize_Common(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                            const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_PaperSize_Common() override;

  // "DefaultOption" is GetLocaleDefaultPaper (narrow text, size with the
  // terminator); every other attribute is the description feature's.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

  // "Letter" for the user's country codes 1-2, 50-54, 56-59, 500-592 and
  // 594-599, else (a locale that cannot be read included) "A4".
  virtual std::string GetLocaleDefaultPaper();

 protected:
  // The answer of CFeature_PaperSize_Common::GetAttributeImpl for
  // "DefaultOption", for subclasses that answer it themselves in some cases.
  HRESULT AnswerLocaleDefault(DWORD* type, const BYTE** data, DWORD* size);

 private:
  std::string m_localeDefault;
};

}  // namespace Qvpf
