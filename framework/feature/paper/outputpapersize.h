// "OutputPaperSize": the sheet the job is printed on when it differs from
// "PaperSize". Its options are "SameAsPaperSize", the Fixed papers of
// "PaperSize" that the device can output, and the user forms within the
// custom-size limits; their attributes are those of "PaperSize". The chosen
// form's name checksum ("SelectedOutputFormCRC") and, for a per-user form,
// its size ("SelectedLocalFormWidth" / "...Length") are kept beside it, so
// that a form changed since is noticed and a renderer without the user's
// forms can still print on the right size.
#pragma once

#include <string>
#include <vector>

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/feature/paper/papersizecommon.h"
#include "platform/wstring.h"

namespace Qvpf {

class CFeature_OutputPaperSize : public CFeature_PaperSize_Common {
 public:
  CFeature_OutputPaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                           const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_OutputPaperSize() override;

  HRESULT GetOptionList(const char*** options, DWORD* count, DWORD filter) override;
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
  // "DefaultOption": "SameAsPaperSize" when "@CM_OutputPaperSize" lists
  // it, else the locale paper.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;

  // The option of the feature named by "*InheritFrom:" taken over once.
  void InheritOutputPaperSize();
  // Back to the factory default when the chosen form's name checksum is
  // not the stored one; true when the option was reset.
  bool ResetOutputPaperSizeIfFormChanged(const char* option);
  // The checksum of the option's "FormName"; 0 when it cannot be read.
  WORD FormNameChecksum(const char* option);

 private:
  HRESULT AddOutputFixedPapers();
  // The user forms of "PaperSize" that can be output, in its order.
  HRESULT ListOutputUserForms(std::vector<std::string>& forms);
  HRESULT GetSameAsPaperSizeAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
  // The "PaperDimension" of "SpecifySize" from the stored Local form size,
  // when a non-interactive reader has a Local form chosen.
  bool GetLocalOutputFormDimension(DWORD* type, const BYTE** data, DWORD* size);
  // Into the devmode when one other than the bound one is given, else into
  // the current settings.
  void StoreOutputFormChecksum(DEVMODEW* devmode, DWORD devmodeSize, const char* option);
  void StoreLocalOutputFormSize(DEVMODEW* devmode, DWORD devmodeSize, const char* option);
  HRESULT StoreInt(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, int32_t value);

  WString m_sameAsPaperSizeName;
  int32_t m_localWidth = 0;
  int32_t m_localLength = 0;
  bool m_inheriting = false;
  COptionNamePool m_names;
  CAttributeAnswers m_answers;
  CKeptCustomSizeLimits m_limits;
};

}  // namespace Qvpf
