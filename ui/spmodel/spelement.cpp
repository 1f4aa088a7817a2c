/*
 * Turns the entries of the special-pages list into summary texts and tells whether two entries
 * differ. Each concrete element writes its own lead, such as printing option, quantity or duplex,
 * and then either the inserter tray's name or the media text that the base class assembles.
 * Display strings are looked up through the IDataMgr given to each call and are not kept in the
 * element. A lookup that fails, or a null manager, leaves its piece empty while the separators
 * around it stay. Comparison works on the stored keywords and numbers, not on these texts.
 */
#include "ui/spmodel/spelement.h"

#include <cstdio>
#include <cstdlib>

#include "framework/util/strutil.h"
#include "framework/util/units.h"

namespace Qvpf {
namespace {

constexpr UINT kFrontCoverString = 54435, kBackCoverString = 54436, kCoverString = 54437,
               kQuantityLeadString = 54438, kInsertString = 54439, kExceptionString = 54440,
               kCustomColorString = 54444, kCustomTypeString = 54445;
// Constraint kind at which InserterText ignores the tray, so that the entry shows its media
// instead.
constexpr int32_t kHidden = 9;

// Clearing after a failed load drops whatever the call may have left in the text, so callers can
// append the result unchecked.
WString DescriptionString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

WString OptionName(IDataMgr* dataMgr, const std::string& feature, const std::string& option) {
  WString text;
  // A code the description does not carry reads as the empty keyword,
  // which has the empty name (the model would name it "unknown").
  if (option.empty()) return text;
  if (dataMgr == nullptr || !dataMgr->GetOptionDisplayNameString(feature, option, text)) text.clear();
  return text;
}

WString FeatureName(IDataMgr* dataMgr, const std::string& feature) {
  WString text;
  if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameString(feature, text)) text.clear();
  return text;
}

WString Number(int64_t value) { return Utf8ToWide(std::to_string(value)); }

// The inserter tray's name alone when the page comes from it and the tray is
// not hidden; else empty.
bool InserterText(const std::string& tray, IDataMgr* dataMgr, WString& text) {
  // On false the text is left untouched and the caller goes on to MediaText, which copes with a
  // null manager. On true the caller stops there, even if the tray's display name came back empty.
  if (tray != "On" || dataMgr == nullptr || dataMgr->GetFeatureConstraintKind("SPTray8Inserter") == kHidden)
    return false;
  text = FeatureName(dataMgr, "SPTray8Inserter");
  return true;
}

// Replaces a single point, the first or the last, and returns a text without one unchanged.
// FormatCustomSize relies on this to treat width and length one after the other.
WString ReplaceDot(WString text, const WString& separator, bool last) {
  const size_t dot = last ? text.rfind(WCH('.')) : text.find(WCH('.'));
  if (dot != WString::npos) text.replace(dot, 1, separator);
  return text;
}

}  // namespace

CSPElement::CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
                       int32_t customLength, int32_t customWidth, int32_t kind, int32_t listState)
    : m_paperSize(std::move(paperSize)),
      m_paperColor(std::move(paperColor)),
      m_paperType(std::move(paperType)),
      m_units(std::move(units)),
      m_customLength(customLength),
      m_customWidth(customWidth),
      m_kind(kind),
      m_listState(listState) {}

WString CSPElement::GetPagesText(IDataMgr*) const { return {}; }
WString CSPElement::GetTypeText(IDataMgr*) const { return {}; }
WString CSPElement::GetPaperText(IDataMgr*) const { return {}; }
// An element class that does not override this counts as different from everything, itself
// included.
bool CSPElement::IsDifferent(const CSPElement*) const { return true; }

// Leaves out units and custom dimensions, which the IsDifferent overrides compare themselves.
// Going by paper size alone, two "SpecifySize" entries of different dimensions would look alike
// here.
bool CSPElement::SameMedia(const CSPElement& other) const {
  return GetPaperSize() == other.GetPaperSize() && GetPaperColor() == other.GetPaperColor() &&
         GetPaperType() == other.GetPaperType();
}

// The two ", " separators are added whether or not a name was found. With a null manager, "A4"
// paper therefore reads ", , ", while a "SpecifySize" entry still shows its dimensions because
// FormatCustomSize needs the manager only for the separator.
WString CSPElement::MediaText(IDataMgr* dataMgr) const {
  WString text = GetPaperSize() == "SpecifySize"
                            ? FormatCustomSize(GetCustomWidth(), GetCustomLength(), GetUnits(), dataMgr)
                            : OptionName(dataMgr, "SPPaperSize", GetPaperSize());
  text += WSTR(", ");
  // Matches "Custom" anywhere in the keyword, with case respected. The lead goes directly before
  // the option name, so any space between them has to come from the description string.
  if (GetPaperColor().find("Custom") != std::string::npos) text += DescriptionString(dataMgr, kCustomColorString);
  text += OptionName(dataMgr, "SPPaperColor", GetPaperColor()) + WSTR(", ");
  if (GetPaperType().find("Custom") != std::string::npos) text += DescriptionString(dataMgr, kCustomTypeString);
  return text + OptionName(dataMgr, "SPPaperType", GetPaperType()) + TabNumberText(*this, dataMgr);
}

// ---------------------------------------------------------------------------
// Covers

CSP_CoverElement::CSP_CoverElement(std::string coverOptions, std::string paperSize, std::string paperColor,
                                   std::string paperType, std::string printingOptions, std::string tray8Inserter,
                                   std::string units, int32_t customLength, int32_t customWidth, int32_t kind,
                                   int32_t listState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kind, listState),
      m_coverOptions(std::move(coverOptions)),
      m_printingOptions(std::move(printingOptions)),
      m_tray8Inserter(std::move(tray8Inserter)) {}

// Every kind other than kSPFrontCover reads as a back cover here; the constructor takes the kind
// as given.
WString CSP_CoverElement::GetPagesText(IDataMgr* dataMgr) const {
  return DescriptionString(dataMgr, GetKind() == kSPFrontCover ? kFrontCoverString : kBackCoverString);
}

WString CSP_CoverElement::GetTypeText(IDataMgr* dataMgr) const {
  return DescriptionString(dataMgr, kCoverString);
}

WString CSP_CoverElement::GetPaperText(IDataMgr* dataMgr) const {
  // Back covers show their keywords under the front cover's features too.
  WString text = OptionName(dataMgr, "CoverPrintingOptions", m_printingOptions) + WSTR("; ");
  WString inserter;
  // The tray's name replaces the whole media text, so size, colour and type are not shown for a
  // page from the inserter.
  if (InserterText(m_tray8Inserter, dataMgr, inserter)) return text + inserter;
  return text + MediaText(dataMgr);
}

// The kind is tested first because the base getters answer with empty strings for fields another
// kind lacks. Custom dimensions count even when the paper size is not "SpecifySize", so two covers
// that show the same text can still differ.
bool CSP_CoverElement::IsDifferent(const CSPElement* other) const {
  if (other == nullptr || other->GetKind() != GetKind()) return true;
  return m_coverOptions != other->GetCoverOptions() || !SameMedia(*other) ||
         m_printingOptions != other->GetPrintingOptions() || m_tray8Inserter != other->GetTray8Inserter() ||
         GetUnits() != other->GetUnits() || GetCustomLength() != other->GetCustomLength() ||
         GetCustomWidth() != other->GetCustomWidth();
}

// The copy carries the list state along, so the clone of a selected entry is selected too.
std::unique_ptr<CSPElement> CSP_CoverElement::Clone() const {
  return std::make_unique<CSP_CoverElement>(*this);
}

// ---------------------------------------------------------------------------
// Inserts

CSP_InsertElement::CSP_InsertElement(std::string insertOptions, std::string paperSize, std::string paperColor,
                                     std::string paperType, std::string tray8Inserter, std::string units,
                                     int32_t quantity, int32_t page, int32_t customLength, int32_t customWidth,
                                     int32_t listState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kSPInsert, listState),
      m_insertOptions(std::move(insertOptions)),
      m_tray8Inserter(std::move(tray8Inserter)),
      m_quantity(quantity),
      m_page(page) {}

WString CSP_InsertElement::GetPagesText(IDataMgr* dataMgr) const {
  // Page 3 gives "3"; 0 or a negative page gives the display name of "Before". The choice rests on
  // the page number alone, not on m_insertOptions.
  return m_page >= 1 ? Number(m_page) : OptionName(dataMgr, "InsertOptions", "Before");
}

WString CSP_InsertElement::GetTypeText(IDataMgr* dataMgr) const {
  return DescriptionString(dataMgr, kInsertString);
}

WString CSP_InsertElement::GetPaperText(IDataMgr* dataMgr) const {
  WString text = DescriptionString(dataMgr, kQuantityLeadString) + Number(m_quantity) + WSTR("; ");
  WString inserter;
  if (InserterText(m_tray8Inserter, dataMgr, inserter)) return text + inserter;
  return text + MediaText(dataMgr);
}

// Pages are compared as stored: 0 and -1 differ although both show as "Before".
bool CSP_InsertElement::IsDifferent(const CSPElement* other) const {
  if (other == nullptr || other->GetKind() != GetKind()) return true;
  return m_insertOptions != other->GetInsertOptions() || !SameMedia(*other) ||
         m_tray8Inserter != other->GetTray8Inserter() || GetUnits() != other->GetUnits() ||
         m_quantity != other->GetInsertQuantity() || m_page != other->GetInsertPage() ||
         GetCustomLength() != other->GetCustomLength() || GetCustomWidth() != other->GetCustomWidth();
}

std::unique_ptr<CSPElement> CSP_InsertElement::Clone() const {
  return std::make_unique<CSP_InsertElement>(*this);
}

// ---------------------------------------------------------------------------
// Exceptions

CSP_ExceptionElement::CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType,
                                           std::string units, int32_t customLength, int32_t customWidth,
                                           int32_t listState)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kSPException, listState) {}

WString CSP_ExceptionElement::GetPagesText(IDataMgr*) const {
  // Pages 3 to 7 give "3-7". Equal pages, or a last page below the first, give the first page
  // alone, so 5 and 5 read "5".
  return m_firstPage < m_lastPage ? Number(m_firstPage) + WSTR("-") + Number(m_lastPage) : Number(m_firstPage);
}

WString CSP_ExceptionElement::GetTypeText(IDataMgr* dataMgr) const {
  return DescriptionString(dataMgr, kExceptionString);
}

WString CSP_ExceptionElement::GetPaperText(IDataMgr* dataMgr) const {
  WString text;
  // Only the exact keyword "None" leaves the lead out; an empty keyword still puts "; " in front
  // of the media text.
  if (m_duplex != "None") text = OptionName(dataMgr, "ExceptionDuplex", m_duplex) + WSTR("; ");
  return text + MediaText(dataMgr);
}

bool CSP_ExceptionElement::IsDifferent(const CSPElement* other) const {
  if (other == nullptr || other->GetKind() != GetKind()) return true;
  return !SameMedia(*other) || m_duplex != other->GetExceptionDuplex() || GetUnits() != other->GetUnits() ||
         m_firstPage != other->GetFirstPage() || m_lastPage != other->GetLastPage() ||
         GetCustomLength() != other->GetCustomLength() || GetCustomWidth() != other->GetCustomWidth();
}

std::unique_ptr<CSPElement> CSP_ExceptionElement::Clone() const {
  return std::make_unique<CSP_ExceptionElement>(*this);
}

// ---------------------------------------------------------------------------

WString FormatCustomSize(int32_t width, int32_t length, const std::string& units, IDataMgr* dataMgr) {
  WString separator;
  // Without a separator of its own the point stays: dropping it would turn
  // 210.0 into 2100.
  if (dataMgr == nullptr || dataMgr->GetOptionWide("DecimalComma", separator) != S_OK || separator.empty())
    separator = WSTR(".");
  double w = 0, l = 0;
  const char* format = nullptr;
  const WCHAR* unit = nullptr;
  // Takes tenths of a millimetre, 254 to the inch, and rounds to hundredths in integers before any
  // floating-point step. For 2100: 2100000 / 254 = 8267, plus 5 is 8272, / 10 = 827, so 8.27. The
  // 64-bit magnitude keeps the smallest int32_t and the product from overflowing, and restoring
  // the sign last makes negative values round like positive ones.
  auto hundredthsOfInch = [](int32_t v) {
    const int64_t magnitude = (std::llabs(v) * 1000 / 254 + 5) / 10;
    return static_cast<double>(v < 0 ? -magnitude : magnitude) / 100;
  };
  if (units == "Millimeter") {
    // One decimal shows the stored tenths in full: 2100 becomes 210.0. Each branch must set format
    // and unit together, as both are used below without a null test.
    w = width / 10.0, l = length / 10.0, format = "%.1f", unit = WSTR("mm");
  } else if (units == "Inches") {
    w = hundredthsOfInch(width), l = hundredthsOfInch(length), format = "%.2f", unit = WSTR("Inches");
  } else if (units == "Point") {
    // Whole points print without a decimal point, so neither ReplaceDot call changes this text.
    w = TenthsMmToPoints(width), l = TenthsMmToPoints(length), format = "%.0f", unit = WSTR("Points");
  } else {
    // An empty or unknown units keyword ends here, before the null format could reach snprintf.
    return {};
  }
  // Ample for the longest millimetre value, "-214748364.8".
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), format, w);
  // The width's point is replaced before the length is appended. With "," the text passes through
  // "210,0 x 297.0 mm", where the only point left is the length's.
  WString text = ReplaceDot(Utf8ToWide(buffer), separator, false);
  std::snprintf(buffer, sizeof(buffer), format, l);
  text += WSTR(" x ") + Utf8ToWide(buffer) + WSTR(" ") + unit;
  // The length's point is the last one of the whole text.
  return ReplaceDot(std::move(text), separator, true);
}

WString TabNumberText(const CSPElement& element, IDataMgr* dataMgr) {
  static const char* const kTabTypes[] = {"Tab1", "Tab2", "Tab3", "Tab4", "Tab1Exception", "Tab2Exception"};
  const std::string type = element.GetPaperType();
  bool tab = false;
  // Whole keywords must match; a new tab paper type shows no number until it is added to the
  // table.
  for (const char* name : kTabTypes) tab = tab || type == name;
  if (!tab || dataMgr == nullptr) return {};
  // Stays 0 if the read writes nothing, and the 0 is then shown. The number belongs to the data
  // manager's settings rather than the element, so all tab entries rendered from the same settings
  // show the same one.
  int32_t number = 0;
  dataMgr->GetOptionInt("NumberInSequence", number);
  // The parentheses are display names of two features; if these are not found, the number stands
  // bare.
  return FeatureName(dataMgr, "Parentheses_Left") + Number(number) + FeatureName(dataMgr, "Parentheses_Right");
}

}  // namespace Qvpf
