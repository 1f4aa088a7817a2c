// "PaperSize" with the Unidrv core: paper sizes and printable areas come
// from GPD keywords of the description's "PaperSize" options, in the GPD's
// master units; the custom size is a user-defined paper (dmPaperSize 256);
// the margin settings ("Margins", "SpecifyMargins", "MarginsEntry<n>_...")
// can override the imageable area.
#pragma once

#include <string>

#include "framework/feature/paper/papersize.h"
#include "platform/wstring.h"

namespace Qvpf {

class CFeature_PaperSize_Uni : public CFeature_PaperSize {
 public:
  CFeature_PaperSize_Uni(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                         const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_PaperSize_Uni() override;

  // SetUserSizeInDevmode.
  HRESULT SetCustomSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width, int32_t length,
                                 DWORD* result) override;
  // "*PageDimensions:" PAIR(width, length).
  HRESULT GetOptionPaperDimension(const std::string& option, int32_t& width, int32_t& length) override;
  // "*rcRegisterNameID:".
  bool GetOptionFormName(const std::string& option, WString& name) override;
  // The description feature's option, "SpecifySize" for a DEVMODE whose
  // dmPaperSize is 256.
  HRESULT GetCoreOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  bool ComputeCustomImageableArea() override;
  bool ApplyUserFormMargins(FormRecord& record) override;
  // "*PrintableOrigin:" PAIR(x, y) and "*PrintableArea:" PAIR(w, h).
  bool LoadFixedImageableArea(FormRecord& record) override;
  // "Margins" "None": the whole sheet.
  bool ApplyNoMargins(FormRecord& record) override;
  // "SpecifyMargins" "On": the four margin options of the record's entry.
  bool ApplySpecifiedMargins(FormRecord& record) override;
  // GetUserPaperId (256).
  int32_t GetCustomPaperId() override;

  // Values of "SpecifySize" options, in thousandths; 0 when absent.
  virtual int32_t GetCustPrintableOriginX();
  virtual int32_t GetCustPrintableOriginY();
  virtual int32_t GetMaxPrintableWidth();
  virtual int32_t GetSpecifySizeValue(const std::string& keyword);
  // "MarginsEntry<n>" of the first entry whose "_PaperSize" is the
  // record's option, while "SpecifyMarginsPaperSize" is "On"; else
  // "Margins".
  virtual void FindMarginsPrefix(std::string& prefix, const FormRecord& record);

  // The first number of "*MasterUnits:" (1200 when absent), read once.
  int32_t GetMasterUnits();
  // A length in master units in thousandths of a millimetre; false when
  // the result does not fit in 32 bits.
  bool FromMasterUnits(int64_t value, int32_t& out);

 private:
  bool ReadPair(const std::string& option, const char* keyword, int32_t& x, int32_t& y);
  bool ReadSpecifySizeValue(const std::string& keyword, int32_t& value);

  int32_t m_masterUnits = 0;
};

}  // namespace Qvpf
