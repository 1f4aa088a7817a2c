// The devmode-field and information adapters: fields of the public DEVMODE
// (dmFields, dmFormName, dmPaperWidth, dmPaperLength, dmPrintQuality,
// dmYResolution, dmDriverVersion) and fixed facts about the driver (its
// version, the printer's driver name, two constants of the PDL kind).
//
// The devmode-field adapters work on the devmode of the call, or on the
// manager's public DEVMODE when the call gives none; with neither they fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// The driver version as the settings interface packs it: the first three
// parts of the version text, each ended by a dot, as (first & 15) << 12 |
// (second & 63) << 6 | (third & 63); a part that no dot ends counts 0.
// 24835 for "6.4.3.0".
uint16_t PackDdmDriverVersion(const char* version);

// The base of the devmode-field adapters: the devmode they act on.
class CDdmAdpt_DevmodeField : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;

 protected:
  // `devmode` when given, else the manager's public DEVMODE; null when
  // there is neither, or when the call's size (when it gives one) does not
  // cover the public part, so that no field is read or written past it.
  DEVMODEW* Target(DEVMODEW* devmode, DWORD devmodeSize) const;
};

// 6: dmFields.
class CDdmAdpt_DMFields : public CDdmAdpt_DevmodeField {
 public:
  using CDdmAdpt_DevmodeField::CDdmAdpt_DevmodeField;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// Two signed 16-bit fields, each under an identifier of its own; a write
// keeps the value's low 16 bits.
class CDdmAdpt_DevmodeFieldPair : public CDdmAdpt_DevmodeField {
 public:
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;

 protected:
  struct Field {
    WORD id;
    SHORT& (*of)(DEVMODEW& devmode);
  };
  CDdmAdpt_DevmodeFieldPair(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize, Field first,
                            Field second);

 private:
  // The field of `id` in `devmode`; null for another identifier.
  SHORT* Find(DEVMODEW& devmode, WORD id) const;

  Field m_fields[2];
};

// 10: dmPaperWidth, 9: dmPaperLength (tenths of a millimetre).
class CDdmAdpt_PaperWidthLength : public CDdmAdpt_DevmodeFieldPair {
 public:
  CDdmAdpt_PaperWidthLength(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// 20: dmPrintQuality, 21: dmYResolution.
class CDdmAdpt_ResolutionPQYR : public CDdmAdpt_DevmodeFieldPair {
 public:
  CDdmAdpt_ResolutionPQYR(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
};

// 14: dmPrintQuality x 65536 + dmYResolution; a write sets the quality only.
class CDdmAdpt_PrintQuality : public CDdmAdpt_DevmodeField {
 public:
  using CDdmAdpt_DevmodeField::CDdmAdpt_DevmodeField;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 3: dmDriverVersion, read-only.
class CDdmAdpt_DMDriverVersion : public CDdmAdpt_DevmodeField {
 public:
  using CDdmAdpt_DevmodeField::CDdmAdpt_DevmodeField;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 19: dmFormName, a text of 31 characters at most.
class CDdmAdpt_FormName : public CDdmAdpt_DevmodeField {
 public:
  using CDdmAdpt_DevmodeField::CDdmAdpt_DevmodeField;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// 258: the plug-in's version, read-only.
class CDdmAdpt_DriverVersion : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 257, 8204, 1793: the version of identifier 258, read-only.
class CDdmAdpt_DMStructVersion : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 259: the printer's driver name, read-only.
class CDdmAdpt_ModelName : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// 5153: whether the few-colour print is offered (not on PCL and KTVN);
// 5126: a constant of the interface. Read-only.
class CDdmAdpt_FewColorPrint : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

}  // namespace Qvpf
