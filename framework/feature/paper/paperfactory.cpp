/*
 * Turns a feature name into a new paper feature object. "PaperSize" is settled first by the core
 * flag; other names are looked up in a constant table that pairs each with a maker function and
 * its update flag. A further feature needs only a row there, provided its class has the common
 * constructor.
 */
#include "framework/feature/paper/paperfactory.h"

#include <string_view>

#include "framework/feature/paper/customsize.h"
#include "framework/feature/paper/marginspapersize.h"
#include "framework/feature/paper/outputpapersize.h"
#include "framework/feature/paper/papersize_ps.h"
#include "framework/feature/paper/papersize_uni.h"
#include "framework/feature/paper/previewpapersize.h"

namespace Qvpf {

namespace {

// Gives every class a function of the one type Maker, so that the table can hold them. The manager
// comes first here but third in the constructors, where the models lead.
template <class T>
std::unique_ptr<CFeature> Make(IDeviceModelMgr* manager, CDeviceModelContainer* models, const char* name,
                               const NodeHandle& node, BYTE needOptionUpdate) {
  return std::make_unique<T>(models, name, manager, node, needOptionUpdate);
}

using Maker = std::unique_ptr<CFeature> (*)(IDeviceModelMgr*, CDeviceModelContainer*, const char*,
                                            const NodeHandle&, BYTE);

struct Row {
  std::string_view name;
  Maker make;
  BYTE needOptionUpdate;
};

// "PaperSize" is decided by the core and made apart.
constexpr Row kRows[] = {
    {"OutputPaperSize", &Make<CFeature_OutputPaperSize>, 1},
    {"CustomPageWidth", &Make<CFeature_CustomSize>, 0},
    {"CustomPageLength", &Make<CFeature_CustomSize>, 0},
    {"BookletOutputPaperSize", &Make<CFeature_PaperSize_Common>, 1},
    {"SPPaperSize", &Make<CFeature_PaperSize_Common>, 1},
    {"SPPaperSize2nd", &Make<CFeature_PaperSize_Common>, 1},
    {"wmPreviewPaperSize", &Make<CFeature_wmPreviewPaperSize>, 1},
    {"MarginsEntry1_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
    {"MarginsEntry2_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
    {"MarginsEntry3_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
    {"MarginsEntry4_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
    {"MarginsEntry5_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
    {"MarginsEntry6_PaperSize", &Make<CFeature_MarginsPaperSize>, 1},
};

}  // namespace

// Names match exactly, case included. The caller owns the object returned and has to expect null
// for a null or unlisted name.
std::unique_ptr<CFeature> CreatePaperDescriptionFeature(IDeviceModelMgr* manager, CDeviceModelContainer* models,
                                                        const char* name, const NodeHandle& node, bool unidrvCore) {
  if (name == nullptr) return nullptr;
  const std::string_view wanted(name);
  // Tested before the table because its class depends on a value known only at run time.
  if (wanted == "PaperSize") {
    if (unidrvCore) return Make<CFeature_PaperSize_Uni>(manager, models, name, node, 1);
    return Make<CFeature_PaperSize_PS>(manager, models, name, node, 1);
  }
  for (const Row& row : kRows)
    if (row.name == wanted) return row.make(manager, models, name, node, row.needOptionUpdate);
  return nullptr;
}

}  // namespace Qvpf
