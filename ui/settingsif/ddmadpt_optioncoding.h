// The option-coding adapters: a number that applications understand
// translated to and from the options of one or more features by a rule of
// its own (N-up order, output paper size, job type, punching, staple and
// punch under mixed paper sizes, the object-adjustment mask, two font
// sizes), and two adapters that forward to another identifier. Every feature
// is read from and written to the devmode of the call.
//
// Several writes here report S_OK whatever the device model answers (the
// N-up order, the job type, the punch holes, the mixed-size staple): the
// session reports no per-setting result to the application, so a failure
// there would change nothing the application sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// 264: "MultipleUp" with "ImageOrder". Only the order is written; the
// number of pages per sheet stays as the device model has it. Reported on
// every PDL kind but PostScript, and on PostScript under "OSType"
// "WindowsVista".
class CDdmAdpt_NupType : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 262 on every PDL kind but PostScript: 267 for an output paper the same as
// the paper size, otherwise the paper code of the output size.
class CDdmAdpt_OutputPaperSize : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 private:
  // The application paper code of a "PaperSize" option name.
  int32_t PaperCode(const std::string& option);
};

// 334 (job type) and 336 (form overlay), both over "JobType".
class CDdmAdpt_PrintType : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 445: "PunchHoleInMenu"; the coil punch takes the tab-paper choice (1360)
// into account.
class CDdmAdpt_PunchHoleSetting : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 342: the staple under mixed paper sizes (0 none, 1 one staple, 2 other).
class CDdmAdpt_MixStaple : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 343: whether holes are punched under mixed paper sizes; read-only.
class CDdmAdpt_MixPunch : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 273: a read-only bit mask of the objects adjusted, computed from other
// identifiers read through the manager (1314, 274 to 285).
class CDdmAdpt_AdjustObject : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
};

// 385: "FontSetupNotAppFontSize", points with one decimal, in tenths of a
// point on the wire.
class CDdmAdpt_DefaultFontSize : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 359: "HFFontSize", a whole number of points.
class CDdmAdpt_HeaderLFHeight : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// 298: the stamp name list, the text of identifier 297.
class CDdmAdpt_StampNameList : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// 301: the stamp colour, the value of identifier 1855.
class CDdmAdpt_StampColor : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// The tenths in the decimal text of a size in points ("10.5" is 105),
// truncated toward 0. Read digit by digit: strtod would take the decimal
// separator of the process's locale, which the hosting application may have
// set to ",", and read "10.5" as 10. 0 for a text that starts with no
// number; saturates at the 32-bit limits.
int32_t DecimalTextToTenths(const char* text);
// `tenths` / 10 in single precision with one decimal and a "." whatever the
// process's locale ("%.1f" of the C locale).
std::string TenthsToDecimalText(int32_t tenths);

}  // namespace Qvpf
