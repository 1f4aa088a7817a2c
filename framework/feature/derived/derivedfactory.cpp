/*
 * Turns a feature name into a new object of the class that computes that feature's options or
 * defaults. CreateDerivedDescriptionFeature walks a constant table of names and function pointers,
 * and the matching row's Make instance constructs the object and hands ownership to the caller. A
 * null answer means that no class here claims the name.
 */
#include "framework/feature/derived/derivedfactory.h"

#include <string_view>

#include "framework/feature/derived/accountingsystem.h"
#include "framework/feature/derived/defaultsource.h"
#include "framework/feature/derived/derivedoptions.h"
#include "framework/feature/derived/formfolder.h"
#include "framework/feature/derived/inputbin.h"
#include "framework/feature/derived/logfont.h"
#include "framework/feature/derived/previewincolor.h"
#include "framework/feature/derived/regionaldefaults.h"
#include "framework/feature/derived/specialpagesummary.h"
#include "framework/feature/derived/warningdisplaying.h"

namespace Qvpf {

namespace {

// One instance per class gives the constructors a common function pointer type, so that a row can
// hold any of them. T must take its arguments in the order used below, which differs from this
// function's own.
template <class T>
std::unique_ptr<CFeature> Make(IDeviceModelMgr* manager, CDeviceModelContainer* models, const char* name,
                               const NodeHandle& node) {
  return std::make_unique<T>(models, name, manager, node, 0);
}

using Maker = std::unique_ptr<CFeature> (*)(IDeviceModelMgr*, CDeviceModelContainer*, const char*,
                                            const NodeHandle&);

struct Row {
  std::string_view name;
  Maker make;
};

// Names are matched whole and with case, and the first equal row wins. Two names may share a
// class, as TTOption and TrueTypeFont do.
constexpr Row kRows[] = {
    {"AccountingSystem", &Make<CFeature_AccountingSystem>},
    {"wmLogfont", &Make<CFeature_LogFont>},
    {"FormFolder", &Make<CFeature_FormFolder>},
    {"SpecialPagesSummary", &Make<CFeature_SpecialPageSummary>},
    {"InputBin", &Make<CFeature_InputBin>},
    {"WarningDisplaying", &Make<CFeature_WarningDisplaying>},
    {"DefaultSource", &Make<CFeature_DefaultSource>},
    {"FunctionSettings", &Make<CFeature_FunctionSettings>},
    {"TrueTypeFont", &Make<CFeature_TrueTypeFont>},  // with the Unidrv core only
    {"TTOption", &Make<CFeature_TrueTypeFont>},
    {"SpecifyZoomValue", &Make<CFeature_SpecifyZoomValue>},
    {"IndependentScaling", &Make<CFeature_IndependentScaling>},
    {"wmPreviewInColor", &Make<CFeature_PreviewInColor>},
    {"Units", &Make<CFeature_Units>},
    {"RegionalPaperSetting", &Make<CFeature_RegionalPaperSetting>},
    {"SwitchPaperSize", &Make<CFeature_SwitchPaperSize>},
    {"MarginShiftPosition", &Make<CFeature_MarginShiftPosition>},
};

}  // namespace

std::unique_ptr<CFeature> CreateDerivedDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                          const char* name, const NodeHandle& node,
                                                          bool unidrvCore) {
  if (name == nullptr) return nullptr;
  const std::string_view wanted(name);
  // The table has a row for this name whatever the core is, so this test must come before the
  // search. TTOption is not held back.
  if (wanted == "TrueTypeFont" && !unidrvCore) return nullptr;
  for (const Row& row : kRows)
    if (row.name == wanted) return row.make(manager, models, name, node);
  return nullptr;
}

}  // namespace Qvpf
