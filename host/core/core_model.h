// The model of a core driver, whatever file it came from: features with their
// options and attributes, the constraints among them, global attributes, the
// device fonts and the custom page size. The PostScript core fills it from
// the printer's PPD (plus the settings the core synthesises), the Unidrv core
// from the printer's GPD. The helper interfaces answer from it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prcomoem.h"

namespace prnhost::core {

enum class CoreKind { PostScript, Unidrv };

// One attribute answer: its kADT_ type and its bytes exactly as handed out.
struct AttributeValue {
  DWORD type = kADT_UNKNOWN;
  std::vector<BYTE> data;

  static AttributeValue Ascii(std::string_view text);  // bytes with the NUL
  static AttributeValue Unicode(std::u16string_view text);  // UTF-16 with the NUL
  static AttributeValue Binary(std::string_view bytes);
  static AttributeValue Bool(bool value);
  static AttributeValue Dword(DWORD value);
  static AttributeValue Long(LONG value);
  static AttributeValue Size(LONG cx, LONG cy);
  static AttributeValue Rect(LONG left, LONG top, LONG right, LONG bottom);
};

using AttributeMap = std::map<std::string, AttributeValue>;

// How a feature's value is held.
enum class ValueKind {
  PickOne,     // one of the feature's options (the value is its index)
  Number,      // a decimal number within a range; no options to list
  CustomSize,  // the PostScript custom page size text
};

// Where a feature's value lives: document settings in each devmode's core
// private part, printer settings once per printer.
enum class Sticky { Document, Printer };

// The public DEVMODE field that a feature mirrors, if any.
enum class PublicField {
  None,
  PaperSize,    // dmPaperSize, dmPaperWidth/Length, dmFormName
  Orientation,  // dmOrientation
  Duplex,       // dmDuplex
  Collate,      // dmCollate
  Resolution,   // dmPrintQuality, dmYResolution
  InputSlot,    // dmDefaultSource
  Color,        // dmColor
};

struct CoreOption {
  std::string keyword;
  std::u16string displayText;  // empty: the core has no text for it
  std::string invocation;      // the device code of the option (PostScript)
  AttributeMap attributes;     // further attributes ("PaperDimension", ...)
  SHORT devmodeCode = 0;       // its value in the mirrored public field, 0 if none
};

struct CoreFeature {
  std::string keyword;
  std::u16string displayText;
  std::string group;   // the open group it belongs to ("InstallableOptions", ...)
  std::string uiType;  // "PickOne", "PickMany", "Boolean"
  ValueKind kind = ValueKind::PickOne;
  Sticky sticky = Sticky::Document;
  bool synthesized = false;  // made by the core, not read from the model file
  PublicField publicField = PublicField::None;
  std::vector<CoreOption> options;
  int defaultIndex = 0;  // PickOne
  LONG numberDefault = 0, numberMin = 0, numberMax = 0;  // Number
  AttributeMap attributes;  // further feature attributes
};

// Two settings that exclude each other. An option of -1 stands for "any
// option that is not None, False or Off" of that feature.
struct CoreConstraint {
  int feature1 = -1;
  int option1 = -1;
  int feature2 = -1;
  int option2 = -1;
};

// The custom page size of a PostScript model ("ParamCustomPageSize").
struct CustomPageSizeInfo {
  bool supported = false;
  CUSTOMSIZEPARAM params[CUSTOMPARAM_MAX] = {};  // thousandths of a millimetre
  RECT hwMargins = {};                            // left, top, right, bottom, same unit
  LONG maxMediaWidth = 0, maxMediaHeight = 0;     // same unit
};

struct CoreModel {
  CoreKind kind = CoreKind::PostScript;
  std::string modelName;
  std::vector<CoreFeature> features;
  std::vector<CoreConstraint> constraints;
  AttributeMap globals;
  std::vector<std::string> deviceFonts;
  CustomPageSizeInfo customSize;
  LONG masterUnitsX = 0, masterUnitsY = 0;  // Unidrv models

  int FindFeature(std::string_view keyword) const;
  int FindOption(int feature, std::string_view keyword) const;
  // A number that changes whenever the feature list or an option list
  // changes: a devmode written for another model is recognised by it.
  DWORD Identity() const;
};

// Thousandths of a millimetre from PostScript points, rounded.
LONG PointsToMicrons(double points);

// The decimal text of a number, and a strict parse of one (optional blanks
// and tabs around the digits, an optional '-' when negative values are
// allowed, nothing else).
std::string DecimalText(LONG value);
bool ParseDecimal(std::string_view text, bool allowNegative, LONG& value);

// UTF-8 to UTF-16 (the PPD library hands out its texts in UTF-8); invalid
// sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace prnhost::core
