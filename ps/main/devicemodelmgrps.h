// The rendering side's device-model manager: the shared manager bound to
// the job's devmodes and the PostScript core, with two maps between the
// plug-in's names and the core's, so that paper read back from the core is
// named by the plug-in's options and every feature with a mapped twin keeps
// that twin in step at print time.
#pragma once

#include <map>
#include <string>

#include "framework/manager/devicemodelmgr.h"
#include "platform/prcomoem.h"

namespace Qvpf {

// The print-time occasion of the settings loads.
inline constexpr SettingsOccasion kPsPrintTimeOccasion = 4;

// "feature", NUL, "option", NUL, NUL into `buffer` (when given); `length`
// is the two names' length. Callers size the buffer for both names and
// three terminators. Always S_OK.
HRESULT BuildCoreFeatureRequest(const char* feature, char* buffer, DWORD* length, const char* option);

class CDeviceModelMgrPS : public CDeviceModelMgr {
 public:
  // Loads the printer's description, binds the core helper and both
  // devmodes, initialises, loads the print-time settings and builds the
  // maps. Description load errors propagate.
  CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode, PrivateDevmode* privateDevmode);
  ~CDeviceModelMgrPS() override;

  HRESULT GetOptionString(const std::string& feature, std::string& option) override;
  HANDLE GetPrinterHandle() override;
  bool RunPrintTimeConstraints() override;
  int32_t PrePrintTimeCheck() override;
  void ApplyZoomToPage();
  bool ApplyFinalSolutions(CFinalSolutionsInfo& solutions) override;

  // Sets the feature and its mapped twin (option translated by the
  // option's "*PPDKeywordMap:"); an input-slot twin "*UseFormTrayTable" is
  // not set.
  HRESULT MapInputSlotKeyword(const std::string& feature, const std::string& option);

  const std::map<std::string, std::string>& FeatureMap() const { return m_featureMap; }
  const std::map<std::string, std::string>& PaperKeywordMap() const { return m_paperKeywordMap; }

 private:
  void BuildMaps();

  HANDLE m_printerHandle;
  std::map<std::string, std::string> m_featureMap;
  std::map<std::string, std::string> m_paperKeywordMap;
};

}  // namespace Qvpf
