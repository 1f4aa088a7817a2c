// Description features whose default follows the pre-configuration of the
// printer or the user's locale, computed on the first question and kept:
// - "TTOption" (and, with the Unidrv core, "TrueTypeFont"): only while the
//   current "PDLKind" is "PCL" (tested on every question); the
//   pre-configured "TrueTypeFont" default, else its enforced option, else
//   by the user's country;
// - "Units": "Millimeter" on a metric system, else "Inches";
// - "RegionalPaperSetting" / "SwitchPaperSize": the pre-configured default,
//   else the enforced option, else the regional paper table's row for the
//   user's country, else "Legal13" / "Taiwan".
// The answers are narrow texts (type 5, size with the terminator).
#pragma once

#include <string>

#include "framework/feature/feature.h"

namespace Qvpf {

// The user's country code (LOCALE_ICOUNTRY as a number); false when it
// cannot be read.
bool GetUserCountryCode(int32_t& country);

class CFeature_TrueTypeFont : public CFeature_PlugIn {
 public:
  CFeature_TrueTypeFont(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                        const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_TrueTypeFont() override;

  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  // Countries 7, 30 and 359 download the fonts ("Bitmap" for "TTOption",
  // "UseTrueTypeFont" otherwise); every other country, or none,
  // substitutes them ("SubDev" / "UseTrueTypeFontReplacePrinterFont").
  virtual std::string GetLocaleDefaultOption();

 private:
  std::string m_default;
};

class CFeature_Units : public CFeature_PlugIn {
 public:
  CFeature_Units(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager, const NodeHandle& node,
                 BYTE needOptionUpdate = 0);
  ~CFeature_Units() override;

  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

 private:
  std::string m_default;
};

// The common part of "RegionalPaperSetting" and "SwitchPaperSize".
class CFeature_RegionalPaperDefault : public CFeature_PlugIn {
 public:
  ~CFeature_RegionalPaperDefault() override;

  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

 protected:
  CFeature_RegionalPaperDefault(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                const NodeHandle& node, BYTE needOptionUpdate, bool switchPaperSize);

 private:
  bool m_switchPaperSize;
  std::string m_default;
};

class CFeature_RegionalPaperSetting : public CFeature_RegionalPaperDefault {
 public:
  CFeature_RegionalPaperSetting(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                const NodeHandle& node, BYTE needOptionUpdate = 0);
};

class CFeature_SwitchPaperSize : public CFeature_RegionalPaperDefault {
 public:
  CFeature_SwitchPaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                           const NodeHandle& node, BYTE needOptionUpdate = 0);
};

}  // namespace Qvpf
