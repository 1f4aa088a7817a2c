// "FormFolder": the default folder for form files is the model's default
// data folder for forms (the common documents folder, the model's data
// folder name and the forms folder name, from the model's strings). It is
// computed on the first question and kept while it is not empty.
#pragma once

#include <string>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_FormFolder : public CFeature_PlugIn {
 public:
  CFeature_FormFolder(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                      const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_FormFolder() override;

  // "DefaultOption": the folder as UTF-8 text and its size with the
  // terminator; S_OK. The type output is left as it was.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

 private:
  std::string m_default;
};

}  // namespace Qvpf
