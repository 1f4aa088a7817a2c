// The booklet dialogs' constraint rules. Choosing custom subsets, or (on
// PostScript printers) fold-and-staple finishing, while a subset holds more
// sheets than can be folded and stapled lowers the subset to the limit in
// the same change: silently, except that custom subsets on a QDN printer
// ask first and name the four settings that cause it. The units groups
// are disabled without the booklet layout, the unit texts without a centre
// margin.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"
#include "ui/display/controls/csthandler_units.h"

namespace Qvpf {

class IDataMgr;

// The wrapped handler's evaluation and own resolution (not the lock rules
// of CCstHandler_Override), then the repair when `IsRepairDue` holds.
class CCstHandler_BookletLimit : public CCstHandler_Override {
 public:
  // Neither is owned.
  CCstHandler_BookletLimit(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}

  bool EvaluateOptionEx(const void* reserved, int32_t reservedValue, const std::string& feature,
                        const std::string& option, CWhyCstInfo& why, bool clearPending) override;
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

  // Whether choosing (feature, option) breaks the limit and is repaired.
  virtual bool IsRepairDue(const std::string& feature, const std::string& option) = 0;

 protected:
  // How the evaluation of a repaired change is marked.
  virtual void MarkRepair(CWhyCstInfo& why) = 0;
  bool IsOption(const char* feature, const char* option);
  // The current settings other than the changed one break the limit.
  bool IsOverLimitWith(const char* first, const char* second);

  IDataMgr* m_dataMgr;
};

class CCstHandler_Divide : public CCstHandler_BookletLimit {
 public:
  using CCstHandler_BookletLimit::CCstHandler_BookletLimit;
  bool IsRepairDue(const std::string& feature, const std::string& option) override;

 protected:
  // Kind 1 (silent); on QDN printers kind 3 with the four causes.
  void MarkRepair(CWhyCstInfo& why) override;
};

class CCstHandler_BookletFinishing : public CCstHandler_BookletLimit {
 public:
  using CCstHandler_BookletLimit::CCstHandler_BookletLimit;
  // On PostScript printers only.
  bool IsRepairDue(const std::string& feature, const std::string& option) override;

 protected:
  // Kind 1, no causes.
  void MarkRepair(CWhyCstInfo& why) override;
};

inline constexpr UnitsRule kBookletUnitsRule{"PageLayout", "Booklet", false, 8, false};
inline constexpr UnitsRule kBookletUnitsTextRule{"CenterMargin", "Off", true, 8, false};

// Both booklet layouts ask the same rule of their units groups and of their
// unit texts; each dialog's controls are still of a class of their own.
inline constexpr UnitsRule kBookletFinishingUnitsRule = kBookletUnitsRule;
inline constexpr UnitsRule kBookletFinishingUnitsTextRule = kBookletUnitsTextRule;
using CCstHandler_BookletCreationUnits = CCstHandler_UnitsRule<kBookletUnitsRule>;
using CCstHandler_BookletFinishingUnits = CCstHandler_UnitsRule<kBookletFinishingUnitsRule>;
using CCstHandler_BookletCreationUnitsText = CCstHandler_UnitsRule<kBookletUnitsTextRule>;
using CCstHandler_BookletFinishingUnitsText = CCstHandler_UnitsRule<kBookletFinishingUnitsTextRule>;

}  // namespace Qvpf
