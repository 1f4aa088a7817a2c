/*
 * Reads paper sizes, printable areas and margins from the printer description and the settings and
 * turns them into the edges of a sheet's imageable area. Description entries are parsed as numbers
 * or pairs and pass through FromMasterUnits, which converts them to thousandths of a millimetre
 * with the cached m_masterUnits. Fixed papers take their area from their own entries, while custom
 * and user sizes share CentredArea. The margin settings work on a record whose size is already
 * filled in, replacing its edges or leaving them alone. A custom size is written to the DEVMODE
 * like a user size, under the same paper id.
 */
#include "framework/feature/paper/papersize_uni.h"

#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/numbertext.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {

constexpr int32_t kDefaultMasterUnits = 1200;
constexpr int kMaxMarginsEntry = 99;

}  // namespace

CFeature_PaperSize_Uni::CFeature_PaperSize_Uni(CDeviceModelContainer* models, const char* name,
                                               IDeviceModelMgr* manager, const NodeHandle& node,
                                               BYTE needOptionUpdate)
    : CFeature_PaperSize(models, name, manager, node, needOptionUpdate) {}

CFeature_PaperSize_Uni::~CFeature_PaperSize_Uni() = default;

// ---------------------------------------------------------------------------
// Master units

int32_t CFeature_PaperSize_Uni::GetMasterUnits() {
  // 0 stands for not known yet, so the description is asked only until a nonzero value is cached;
  // a failed lookup caches the default too.
  if (m_masterUnits != 0) return m_masterUnits;
  std::string text;
  if (Manager() == nullptr || Manager()->GetGlobalAttributeString("*MasterUnits:", text) != S_OK) {
    m_masterUnits = kDefaultMasterUnits;
    return m_masterUnits;
  }
  // The entry may be a pair or a single number. Of a pair only x is kept, and it then serves both
  // directions.
  int32_t x = 0;
  int32_t y = 0;
  if (ParsePair(text, x, y))
    m_masterUnits = x;
  else
    LeadingDecimalToIntChecked(text, m_masterUnits);
  if (m_masterUnits < 0) m_masterUnits = 0;
  // A value of 0 is read again at the next conversion.
  return m_masterUnits;
}

bool CFeature_PaperSize_Uni::FromMasterUnits(int64_t value, int32_t& out) {
  // With 1200 units per inch, 9920 becomes 9920 * 254 / 12 = 209973 after the fraction is dropped;
  // with 72 units, 612 becomes 612 * 25400 / 72 = 215900. The arithmetic is 64-bit, and only the
  // result must fit 32.
  int64_t units = GetMasterUnits();
  // No usable units in the description: the usual 1/1200 inch.
  if (units <= 0) units = kDefaultMasterUnits;
  // value * 254 / (units / 100) with 100 units and more, as the GPD's own
  // sizes are computed; finer divisors would be 0, so smaller units are
  // converted exactly.
  const int64_t converted = units >= 100 ? value * 254 / (units / 100) : value * 25400 / units;
  return FitsInt32(converted, out);
}

bool CFeature_PaperSize_Uni::ReadPair(const std::string& option, const char* keyword, int32_t& x, int32_t& y) {
  std::string text;
  int32_t ux = 0;
  int32_t uy = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  if (!ReadOptionText(option, keyword, text) || !ParsePair(text, ux, uy) || !FromMasterUnits(ux, cx) ||
      !FromMasterUnits(uy, cy))
    return false;
  x = cx;
  y = cy;
  return true;
}

bool CFeature_PaperSize_Uni::ReadSpecifySizeValue(const std::string& keyword, int32_t& value) {
  std::string text;
  int32_t units = 0;
  int32_t converted = 0;
  if (!ReadOptionText(kSpecifySize, keyword.c_str(), text) || !LeadingDecimalToIntChecked(text, units) || units < 0 ||
      !FromMasterUnits(units, converted))
    return false;
  value = converted;
  return true;
}

// Turns a failed read into 0. ComputeCustomImageableArea calls ReadSpecifySizeValue directly,
// because it has to tell a missing entry from a 0.
int32_t CFeature_PaperSize_Uni::GetSpecifySizeValue(const std::string& keyword) {
  int32_t value = 0;
  return ReadSpecifySizeValue(keyword, value) ? value : 0;
}

int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginX() { return GetSpecifySizeValue("*CustPrintableOriginX:"); }
int32_t CFeature_PaperSize_Uni::GetCustPrintableOriginY() { return GetSpecifySizeValue("*CustPrintableOriginY:"); }
int32_t CFeature_PaperSize_Uni::GetMaxPrintableWidth() { return GetSpecifySizeValue("*MaxPrintableWidth:"); }

// ---------------------------------------------------------------------------
// Geometry and names

HRESULT CFeature_PaperSize_Uni::SetCustomSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width,
                                                       int32_t length, DWORD* result) {
  return SetUserSizeInDevmode(devmode, devmodeSize, width, length, result);
}

HRESULT CFeature_PaperSize_Uni::GetOptionPaperDimension(const std::string& option, int32_t& width,
                                                        int32_t& length) {
  return ReadPair(option, "*PageDimensions:", width, length) ? S_OK : E_FAIL;
}

bool CFeature_PaperSize_Uni::GetOptionFormName(const std::string& option, WString& name) {
  if (Manager() == nullptr) return false;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (Manager()->GetOptionAttribute(m_name, option.c_str(), "*rcRegisterNameID:", &type, &data, &size) != S_OK ||
      data == nullptr)
    return false;
  // The description model answers "unknown" for an option without the
  // entry: that names no form.
  WString text = AttributeWideText(type, data, size);
  if (text.empty() || text == WSTR("unknown")) return false;
  name = std::move(text);
  return true;
}

HRESULT CFeature_PaperSize_Uni::GetCoreOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize,
                                                         const char** option) {
  if (CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option) != S_OK) return E_FAIL;
  // The core's answer is replaced when dmPaperSize holds the user paper id, since that id stands
  // for an explicit size and not for one of the fixed options. The core lookup must still succeed
  // first.
  if (GetDevmodePaperSize(devmode, devmodeSize) == kUserPaperId) *option = Intern(kSpecifySize);
  return S_OK;
}

bool CFeature_PaperSize_Uni::LoadFixedImageableArea(FormRecord& record) {
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
  if (!ReadPair(record.optionName, "*PrintableOrigin:", x0, y0) || !ReadPair(record.optionName, "*PrintableArea:", w, h))
    return false;
  // Origin plus extent gives the far edges: origin 4000, 5000 and area 202000 x 287000 end at
  // right 206000 and lower 292000. The sums are 64-bit so that FitsInt32 can see an overflow.
  int32_t lower = 0;
  int32_t right = 0;
  if (!FitsInt32(int64_t{y0} + h, lower) || !FitsInt32(int64_t{x0} + w, right)) return false;
  record.imageableLeft = x0;
  record.imageableBottom = lower;
  record.imageableRight = right;
  record.imageableTop = y0;
  return true;
}

namespace {

// The printable area of a sheet W x L with the printable origin (x0, y0)
// and the widest printable width m: when the sheet leaves more than m
// between the side margins, the printable width is centred. Both side
// margins are x0, the top and bottom margins y0.
bool CentredArea(int64_t width, int64_t length, int64_t x0, int64_t y0, int64_t maxWidth, int32_t (&area)[4]) {
  // For a width of 330000, x0 5000 and a maximum of 300000, the 320000 between the margins is too
  // wide, so x0 becomes 15000 and the area runs from 15000 to 315000. With a maximum of 320000 x0
  // stays.
  if (maxWidth < width - 2 * x0) x0 = (width - maxWidth) / 2;
  // A false result may leave some edges already written, so callers pass a local array and copy it
  // only on success.
  return FitsInt32(x0, area[0]) && FitsInt32(length - y0, area[1]) && FitsInt32(width - x0, area[2]) &&
         FitsInt32(y0, area[3]);
}

}  // namespace

bool CFeature_PaperSize_Uni::ComputeCustomImageableArea() {
  int32_t x0 = 0, y0 = 0, m = 0;
  // All three entries are required, and m_customWidth and m_customLength must already hold the
  // sheet.
  if (!ReadSpecifySizeValue("*CustPrintableOriginX:", x0) || !ReadSpecifySizeValue("*CustPrintableOriginY:", y0) ||
      !ReadSpecifySizeValue("*MaxPrintableWidth:", m))
    return false;
  int32_t area[4] = {};
  if (!CentredArea(m_customWidth, m_customLength, x0, y0, m, area)) return false;
  for (int i = 0; i < 4; ++i) m_customArea[i] = area[i];
  return true;
}

bool CFeature_PaperSize_Uni::ApplyUserFormMargins(FormRecord& record) {
  int32_t area[4] = {};
  if (!CentredArea(record.width, record.height, GetCustPrintableOriginX(), GetCustPrintableOriginY(),
                   GetMaxPrintableWidth(), area))
    return true;  // a sheet too large to describe keeps its area
  record.imageableLeft = area[0];
  record.imageableBottom = area[1];
  record.imageableRight = area[2];
  record.imageableTop = area[3];
  return true;
}

// ---------------------------------------------------------------------------
// Margin settings

bool CFeature_PaperSize_Uni::ApplyNoMargins(FormRecord& record) {
  std::string margins;
  if (Manager() == nullptr || Manager()->GetOptionString("Margins", margins) != S_OK) return false;
  if (margins == "None") {
    record.imageableLeft = 0;
    record.imageableBottom = record.height;
    record.imageableRight = record.width;
    record.imageableTop = 0;
  }
  // True means that the setting could be read, not that the area changed.
  return true;
}

void CFeature_PaperSize_Uni::FindMarginsPrefix(std::string& prefix, const FormRecord& record) {
  prefix = "Margins";
  std::string perPaper;
  if (Manager() == nullptr || Manager()->GetOptionString("SpecifyMarginsPaperSize", perPaper) != S_OK ||
      perPaper != "On")
    return;
  for (int n = 1; n <= kMaxMarginsEntry; ++n) {
    const std::string entry = "MarginsEntry" + std::to_string(n);
    std::string paper;
    // The search ends at the first entry that cannot be read, so entries must be numbered without
    // gaps: with 1 and 3 stored, 3 is never reached. The first entry for the paper wins, and a
    // miss keeps the general prefix.
    if (Manager()->GetOptionString(entry + "_PaperSize", paper) != S_OK) return;
    if (paper == record.optionName) {
      prefix = entry;
      return;
    }
  }
}

bool CFeature_PaperSize_Uni::ApplySpecifiedMargins(FormRecord& record) {
  std::string specified;
  if (Manager() == nullptr || Manager()->GetOptionString("SpecifyMargins", specified) != S_OK) return false;
  if (specified != "On") return true;
  std::string prefix;
  // The prefix is joined to the side's name, so a paper found in the second entry reads
  // "MarginsEntry2_Left" and one without an entry "Margins_Left".
  FindMarginsPrefix(prefix, record);
  // Tenths of a millimetre, in this order.
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  if (Manager()->GetOptionInt(prefix + "_Left", left) != S_OK || Manager()->GetOptionInt(prefix + "_Right", right) != S_OK ||
      Manager()->GetOptionInt(prefix + "_Top", top) != S_OK || Manager()->GetOptionInt(prefix + "_Bottom", bottom) != S_OK)
    return false;  // a margin that cannot be read changes nothing
  int32_t area[4] = {};
  // With a height of 297000, a bottom margin of 50 tenths puts the lower edge at 297000 - 5000 =
  // 292000.
  if (!FitsInt32(int64_t{left} * 100, area[0]) || !FitsInt32(int64_t{record.height} - int64_t{bottom} * 100, area[1]) ||
      !FitsInt32(int64_t{record.width} - int64_t{right} * 100, area[2]) || !FitsInt32(int64_t{top} * 100, area[3]))
    return false;
  // The lower edge is the sheet's length less the bottom margin, the upper
  // edge the top margin, both from the top of the sheet.
  record.imageableLeft = area[0];
  record.imageableBottom = area[1];
  record.imageableRight = area[2];
  record.imageableTop = area[3];
  return true;
}

int32_t CFeature_PaperSize_Uni::GetCustomPaperId() { return GetUserPaperId(); }

}  // namespace Qvpf
