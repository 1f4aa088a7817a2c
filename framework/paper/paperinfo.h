// Paper geometry: the size, printable area and margins of a "PaperSize"
// option, the usable size of an input and an output paper under the layout
// features (margins, margin shift, poster), the zoom that fits one onto the
// other; and three small groups beside it: the regional paper table, the
// default data folders and the set-up of a printer-information request.
//
// All lengths are thousandths of a millimetre. Every function reads the
// current options through the device-model manager at each call and keeps
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/util/spoolerinfo.h"
#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;
class IResourceHandler;
class CDeviceDescription_PlugIn;

// The geometry of one "PaperSize" option. "PaperDimension" gives width and
// length; "ImageableArea" its top, bottom, right and left edges, the
// vertical axis running up from the bottom edge of the sheet.
class CPaperInfo {
 public:
  CPaperInfo(IDeviceModelMgr* manager, std::string option) : m_manager(manager), m_option(std::move(option)) {}
  virtual ~CPaperInfo() = default;

  IDeviceModelMgr* m_manager;  // not owned
  std::string m_option;
  int32_t m_width = 0;
  int32_t m_length = 0;
  int32_t m_printableWidth = 0;   // right edge - left edge
  int32_t m_printableLength = 0;  // top edge - bottom edge
  int32_t m_leftMargin = 0;       // left edge
  int32_t m_bottomMargin = 0;     // bottom edge
  int32_t m_rightMargin = 0;      // width - right edge
  int32_t m_topMargin = 0;        // length - top edge
  // Which of the two reads succeeded.
  bool m_hasDimension = false;
  bool m_hasImageableArea = false;
};

// "SameAsPaperSize" stands for the current "PaperSize" option.
std::string ResolvePaperOption(IDeviceModelMgr* manager, const std::string& option);

// A new paper info for the option (resolved) with its geometry loaded (the
// load's result is not looked at: the fields of a failed read stay 0). Null
// only for a null manager.
std::unique_ptr<CPaperInfo> CreatePaperInfo(IDeviceModelMgr* manager, const std::string& option);

// Reads "PaperDimension" (false when that fails), then "ImageableArea"
// (false when that fails, the margins left unset) and derives the margins.
// A list that is too short, a text that is not a number, or a derived
// length beyond 32 bits counts as a failed read.
bool LoadPaperGeometry(CPaperInfo& info);

// The feature's current option equals `option` exactly; false when it
// cannot be read.
bool IsCurrentOption(IDeviceModelMgr* manager, const std::string& feature, const std::string& option);

// The option attribute of "PaperSize" / "SpecifySize" (1/1200 inch) in
// thousandths of a millimetre: x * 254 / 12, computed in 64 bits; false when
// it cannot be read or the result does not fit.
bool GetCustomSizeAttribute(IDeviceModelMgr* manager, const std::string& attribute, int32_t& value);

// "*PrintableOrigin:" of the option (resolved), "(x,y)" in 1/1200 inch, in
// thousandths of a millimetre. x and y are left as they are, and the result
// is false, when the attribute cannot be read or has not that form.
bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& option, int32_t& x, int32_t& y);

// The printable width and length of the option (resolved). On the
// PostScript printer the option's imageable area; otherwise the sheet less
// the hardware margins (the whole sheet when "Margins" is "None").
bool GetImageableArea(IDeviceModelMgr* manager, const std::string& option, const CPaperInfo& info, SIZEL& size);

// The usable size of an input paper, and of an output paper (margin shift
// and poster applied). False when no paper info can be made or the result
// does not fit in 32 bits.
bool GetInputPrintableSize(IDeviceModelMgr* manager, const std::string& option, SIZEL& size);
bool GetOutputPrintableSize(IDeviceModelMgr* manager, const std::string& option, SIZEL& size);

// "PosterMode" as columns and rows: the counts before and after the first
// letter x. False when the option cannot be read, has no x, or a count is
// missing, 0 or above 65535.
bool GetPosterTileCount(IDeviceModelMgr* manager, uint16_t& columns, uint16_t& rows);

// The zoom in percent that fits the input paper's printable size onto the
// output paper's: per axis (output * 1000 / input + 5) / 10, the smaller of
// the two. 0 when a size cannot be computed or a printable size is not
// above 0.
int32_t GetFitScalePercent(IDeviceModelMgr* manager, const std::string& inputOption, const std::string& outputOption);

// ---------------------------------------------------------------------------
// The regional paper table: the defaults of "RegionalPaperSetting" and
// "SwitchPaperSize" by the user's country code.

struct RegionalPaperEntry {
  int32_t countryCode;
  const char* regionalPaperSetting;
  const char* switchPaperSize;
};

// The 68 rows in table order.
const RegionalPaperEntry* RegionalPaperTable(size_t& count);
// The first row for a country code, or null.
const RegionalPaperEntry* FindRegionalPaperEntry(int32_t countryCode);
// The row of the user's country (GetLocaleInfoW, LOCALE_ICOUNTRY), or null.
const RegionalPaperEntry* FindRegionalPaperEntry();

// ---------------------------------------------------------------------------
// Default data folders.

// The all-users documents folder, empty when the shell cannot give it.
WString GetCommonDocumentsFolder();
// The user's documents folder, empty when the shell cannot give it.
void GetPersonalFolder(WString& path);

// ---------------------------------------------------------------------------
// A printer-information request of level 5 (printer name, port name and
// attributes) for the printer, without a buffer yet: ready for
// LoadPrinterInfo.
void InitPrinterInfo5(PrinterInfoBuffer& record, HANDLE printer);

}  // namespace Qvpf
