#include "framework/manager/featurefactory.h"

#include <array>

#include "framework/feature/derived/derivedfactory.h"
#include "framework/feature/paper/paperfactory.h"
#include "framework/feature/feature.h"
#include "framework/model/devicemodelcontainer.h"

namespace Qvpf {
namespace {

// The description features with a class of their own, in the order the
// names are tested. NeedOptionUpdate is 1 for the paper-size features
// whose option list changes while a dialog is open.
//
// The objects come from CreateDerivedDescriptionFeature (the features with
// derived options and computed defaults) and CreatePaperDescriptionFeature
// (the paper-size features, listed in framework/feature/paper/
// paperfactory.h); this table gives their NeedOptionUpdate values and tells
// ClassifyDescriptionFeature which names have a class. A name in the table
// without an object of its own becomes a CFeature_PlugIn with that value.
struct ClassRow {
  std::string_view name;
  BYTE needOptionUpdate;
};
constexpr std::array<ClassRow, 32> kClassTable{{
    {"PaperSize", 1},
    {"OutputPaperSize", 1},
    {"CustomPageWidth", 0},
    {"CustomPageLength", 0},
    {"BookletOutputPaperSize", 1},
    {"SPPaperSize", 1},
    {"SPPaperSize2nd", 1},
    {"AccountingSystem", 0},
    {"wmPreviewPaperSize", 1},
    {"wmLogfont", 0},
    {"FormFolder", 0},
    {"SpecialPagesSummary", 0},
    {"InputBin", 0},
    {"WarningDisplaying", 0},
    {"MarginsEntry1_PaperSize", 1},
    {"MarginsEntry2_PaperSize", 1},
    {"MarginsEntry3_PaperSize", 1},
    {"MarginsEntry4_PaperSize", 1},
    {"MarginsEntry5_PaperSize", 1},
    {"MarginsEntry6_PaperSize", 1},
    {"DefaultSource", 0},
    {"FunctionSettings", 0},
    {"TrueTypeFont", 0},  // with the Unidrv core only
    {"TTOption", 0},
    {"SpecifyZoomValue", 0},
    {"IndependentScaling", 0},
    {"wmPreviewInColor", 0},
    {"Units", 0},
    {"RegionalPaperSetting", 0},
    {"SwitchPaperSize", 0},
    {"MarginShiftPosition", 0},
    {"", 0},  // end
}};

}  // namespace

DescriptionFeatureKind ClassifyDescriptionFeature(std::string_view name, bool unidrvCore) {
  for (const ClassRow& row : kClassTable) {
    if (row.name.empty()) break;
    if (row.name != name) continue;
    if (name == "TrueTypeFont" && !unidrvCore) break;
    return {row.needOptionUpdate, true};
  }
  return {};
}

std::unique_ptr<CFeature> CreateDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                   const char* name, const NodeHandle& node, bool unidrvCore) {
  // The input-bin feature builds its keyword map itself, even without a
  // core keyword.
  if (auto derived = CreateDerivedDescriptionFeature(manager, models, name, node, unidrvCore)) return derived;
  if (auto paper = CreatePaperDescriptionFeature(manager, models, name, node, unidrvCore)) return paper;
  const DescriptionFeatureKind kind = ClassifyDescriptionFeature(name, unidrvCore);
  return std::make_unique<CFeature_PlugIn>(models, name, manager, node, kind.needOptionUpdate);
}

}  // namespace Qvpf
