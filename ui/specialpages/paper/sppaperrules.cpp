/*
 * Reads and writes paper options by feature name through the data manager and keeps no state of
 * its own. SetWhenReads is a conditional write built on HasCurrentOption, and the two text
 * functions only compose strings and write nothing back.
 */
#include "ui/specialpages/paper/sppaperrules.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/ctrlbase.h"
#include "ui/spmodel/spregistry.h"

namespace Qvpf {

bool UsesNoChange() {
  const int32_t id = 0;
  const CSP_ListViewDisplayInfo* list = GetSpecialPagesDisplayInfo(GetSpecialPagesRegistry(), &id);
  return list != nullptr && list->IsEditingSeveralEntries();
}

bool CoversAlike(IDataMgr* dataMgr) { return HasCurrentOption(dataMgr, "CoverOptions", "Both"); }

void SetWhenReads(IDataMgr* dataMgr, const std::string& feature, const char* from, const char* to) {
  if (HasCurrentOption(dataMgr, feature, from)) dataMgr->SetOptionString(feature, to);
}

void SwitchInsertersOff(IDataMgr* dataMgr) {
  SetWhenReads(dataMgr, "SPTray8Inserter", kOn, kOff);
  SetWhenReads(dataMgr, "SPTray8Inserter2nd", kOn, kOff);
}

// The second cover's feature is the first's name plus "2nd", so one table serves both directions:
// with `toSecond` true "SPPaperSize" is copied to "SPPaperSize2nd", with false the other way
// round.
void CopyCoverSide(IDataMgr* dataMgr, bool toSecond, bool withInserter) {
  static const char* const kFirst[] = {"SPPaperSize", "SPPaperType", "SPPaperColor", "SPTray8Inserter",
                                       "OpenSPAdvancedPaperSelection"};
  for (const char* first : kFirst) {
    const std::string second = std::string(first) + "2nd";
    if (!withInserter && second == "SPTray8Inserter2nd") continue;
    const std::string from = toSecond ? first : second;
    const std::string to = toSecond ? second : first;
    std::string option;
    // A side that cannot be read leaves the other as it is.
    if (SUCCEEDED(dataMgr->GetOptionString(from, option))) dataMgr->SetOptionString(to, option);
  }
}

WString FormatSPSettingLine(CCtrlBase& control, IDataMgr* dataMgr, const std::string& feature) {
  WString name;
  // A failed lookup shortens the line rather than dropping it: the separator and the line end are
  // added in any case.
  if (!dataMgr->GetFeatureDisplayNameString(feature, name)) name.clear();
  WString line = StripAccelerator(control.FormatText(name)) + WSTR(": ");
  std::string option;
  WString optionName;
  if (SUCCEEDED(dataMgr->GetOptionString(feature, option)) &&
      dataMgr->GetOptionDisplayNameString(feature, option, optionName))
    line += optionName;
  return line + WSTR("\r\n");
}

// Only `format` is scanned, so inserted digits are never read as a placeholder. With 210 and 297,
// "%s x %ls" gives "210 x 297"; a third "%s" would stay as text, because `used` has reached 2.
WString ComposeCustomSizeName(const WString& format, int32_t width, int32_t length, size_t limit) {
  const WString values[2] = {Utf8ToWide(std::to_string(width)), Utf8ToWide(std::to_string(length))};
  WString text;
  size_t used = 0;
  for (size_t i = 0; i < format.size() && text.size() < limit;) {
    size_t placeholder = 0;
    if (used < 2 && format[i] == WCH('%')) {
      if (format.compare(i, 2, WSTR("%s")) == 0) placeholder = 2;
      else if (format.compare(i, 3, WSTR("%ls")) == 0) placeholder = 3;
    }
    if (placeholder != 0) {
      text += values[used++];
      i += placeholder;
    } else {
      text += format[i++];
    }
  }
  // The loop tests the limit before each step, so a value added whole can run past it and is cut
  // here.
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace Qvpf
