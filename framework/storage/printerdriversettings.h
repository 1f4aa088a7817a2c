// The settings storage of the description's device model: one store per
// storage category, each given its layout and its area, every value request
// routed to the store that knows the feature, and whole settings sets loaded
// and saved by occasion.
#pragma once

#include <memory>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/storage/storagetypes.h"
#include "platform/wingdi.h"
#include "platform/win32.h"

namespace Qvpf {

class CPrinterDriverSettings {
 public:
  // With a description, the nine layouts are settled here (from the printer
  // data caches when they belong to the description); then the private
  // devmode section (or null) is attached.
  CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer, BYTE* privateDevmode);
  CPrinterDriverSettings(const CPrinterDriverSettings&) = delete;
  CPrinterDriverSettings& operator=(const CPrinterDriverSettings&) = delete;
  virtual ~CPrinterDriverSettings();

  // The devmode store's area becomes the section's feature area (28 bytes
  // after its start); null attaches nothing.
  virtual void AttachPrivateDevmode(BYTE* privateDevmode);
  // A byte-string feature's stored hex text decoded into the buffer; a
  // buffer that is too small gets the needed size and E_OUTOFMEMORY.
  virtual HRESULT GetBinaryValue(const char* feature, BYTE* buffer, DWORD* size);
  // The feature's value as text, from the first store in category order
  // that answers; the devmode store reads inside `devmode` when one is given,
  // else the attached section. E_FAIL when no store knows the feature.
  virtual HRESULT GetValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature, std::string& text);
  virtual HRESULT SetBinaryValue(const char* feature, const BYTE* bytes, DWORD length);
  virtual HRESULT SetValue(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, const std::string& text);
  virtual bool Save(HANDLE printer, SettingsOccasion occasion);
  virtual bool Load(HANDLE printer, SettingsOccasion occasion);
  // kValueNotLoaded for a category above 8.
  virtual int32_t GetFeatureState(int32_t category, const char* feature);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace Qvpf
