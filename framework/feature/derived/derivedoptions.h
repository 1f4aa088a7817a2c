// Description features whose current option is computed or whose rules are
// relaxed:
// - "FunctionSettings": the finishing preset, always derived from the
//   finishing features (a stored preset is kept but never shown as the
//   current option);
// - "SpecifyZoomValue": while "ApplicationZoom" is "Off", the zoom that
//   fits the printable area of "PaperSize" onto that of "OutputPaperSize";
// - "IndependentScaling": "Off" unless the pre-configuration of the
//   printer shows the feature;
// - "MarginShiftPosition": its current option is never locked by driver
//   customization (reads and sets skip the lock rules; the devmode forms
//   and value changes keep them).
#pragma once

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_FunctionSettings : public CFeature_PlugIn {
 public:
  CFeature_FunctionSettings(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                            const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_FunctionSettings() override;

  // The first matching preset of the finishing features; always S_OK
  // (E_INVALIDARG only for a null output).
  HRESULT GetOptionImpl(const char** option) override;

  // The preset of the manager's current finishing options ("FS_Default"
  // when none applies).
  static const char* DerivePreset(IDeviceModelMgr* manager);
};

class CFeature_SpecifyZoomValue : public CFeature_PlugIn {
 public:
  CFeature_SpecifyZoomValue(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                            const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_SpecifyZoomValue() override;

  HRESULT GetOptionImpl(const char** option) override;
  // The test is made on the current "ApplicationZoom", not the devmode's.
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;

 private:
  // True when the current "ApplicationZoom" is exactly "Off".
  bool IsApplicationZoomOff();
  // The fit percentage of the current papers in decimal, kept in the
  // feature's buffer; E_FAIL when "PaperSize" or "OutputPaperSize" cannot
  // be read.
  HRESULT ComputeZoom(const char** option);

  char m_zoom[16] = {};
};

class CFeature_IndependentScaling : public CFeature_PlugIn {
 public:
  CFeature_IndependentScaling(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                              const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_IndependentScaling() override;

  // The devmode form with no devmode.
  HRESULT GetOptionImpl(const char** option) override;
  // The description feature's answer when the printer's pre-configuration
  // shows "IndependentScaling"; otherwise "Off" with S_OK. The configuration
  // file is read once for each printer the manager is bound to, not on every
  // read.
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;

 private:
  bool IsShown();

  bool m_shownKnown = false;
  bool m_shown = false;
  HANDLE m_shownPrinter = nullptr;
};

class CFeature_MarginShiftPosition : public CFeature_PlugIn {
 public:
  CFeature_MarginShiftPosition(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                               const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_MarginShiftPosition() override;

  // Straight to the implementations, without the lock rules.
  HRESULT GetOption(const char** option) override;
  HRESULT SetOption(const char* option, DWORD* result) override;
};

}  // namespace Qvpf
