// "wmPreviewPaperSize": the sheet of the watermark preview. Its options are
// those of "PaperSize" (Fixed papers with their filter, Common forms when
// shown, Local forms) less the long papers of "@CM_PaperSize_LONGX" and
// less "SpecifySize"; their attributes are those of "PaperSize".
#pragma once

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/feature/paper/papersizecommon.h"

namespace Qvpf {

class CFeature_wmPreviewPaperSize : public CFeature_PaperSize_Common {
 public:
  CFeature_wmPreviewPaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                              const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_wmPreviewPaperSize() override;

  HRESULT GetOptionList(const char*** options, DWORD* count, DWORD filter) override;
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;

 private:
  COptionNamePool m_names;
};

}  // namespace Qvpf
