// "CustomPageWidth" and "CustomPageLength": the custom paper size in tenths
// of a millimetre. Their limits ("*MinValue:", "*MaxValue:") come from the
// description, or with the PostScript core and a description older than
// version 1.2 from the core's custom-page-size parameters.
#pragma once

#include <string>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_CustomSize : public CFeature_PlugIn {
 public:
  CFeature_CustomSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                      const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_CustomSize() override;

  // "*MaxValue:" and "*MinValue:" as decimal narrow text (the size counts
  // the terminator); other attributes are the description feature's.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  // A new width or length while the paper is the custom size is written
  // again as the core's custom page size, so that the job and the stored
  // settings carry the size that was set, whatever the order of the changes.
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;

  HRESULT LoadCustomLimitsFromDescription();
  HRESULT LoadCustomLimitsFromCore();

 private:
  std::string m_minimum;
  std::string m_maximum;
};

}  // namespace Qvpf
