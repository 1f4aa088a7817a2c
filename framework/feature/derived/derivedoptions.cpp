/*
 * Computes current options from other features instead of taking them from the store, and lets one
 * feature bypass the public option entry points of its base. The computing classes ask the manager
 * for the options they depend on at each read, so their answers follow those features without any
 * notification. Where no computed answer applies, the zoom and scaling classes fall back to
 * CFeature_PlugIn. Returned texts are either literals or, for the zoom, a buffer inside the
 * feature that the next computation overwrites.
 */
#include "framework/feature/derived/derivedoptions.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "framework/description/preconfig.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/paperinfo.h"

namespace Qvpf {

namespace {

// The feature's current option, and whether it could be read.
struct Current {
  bool readable = false;
  std::string option;
};

// Reads through the manager at each call; nothing is cached. An option that cannot be read counts
// below as neither set nor equal to anything, so a model without a feature behaves as if that
// feature were off.
Current Read(IDeviceModelMgr* manager, const char* feature) {
  Current current;
  // Any code other than S_OK, success codes included, makes the option unreadable.
  current.readable = manager->GetOptionString(feature, current.option) == S_OK;
  return current;
}

// Readable and not `off`.
bool IsSet(const Current& current, const char* off) { return current.readable && current.option != off; }

// Readable and one of `options`.
bool IsOneOf(const Current& current, std::initializer_list<const char*> options) {
  if (!current.readable) return false;
  for (const char* option : options)
    if (current.option == option) return true;
  return false;
}

bool Is(IDeviceModelMgr* manager, const char* feature, const char* option) {
  return IsOneOf(Read(manager, feature), {option});
}

}  // namespace

// ---------------------------------------------------------------------------
// FunctionSettings

CFeature_FunctionSettings::CFeature_FunctionSettings(CDeviceModelContainer* models, const char* name,
                                                     IDeviceModelMgr* manager, const NodeHandle& node,
                                                     BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_FunctionSettings::~CFeature_FunctionSettings() = default;

// The order of the tests is the priority of the presets, and the first hit ends the search. With
// "OffsetStacking" set, "PunchHoleInMenu" at "None" and stapling on, the answer is "FS_Offset";
// the staple test is never reached. Moving a test changes which preset is shown for combined
// finishing.
const char* CFeature_FunctionSettings::DerivePreset(IDeviceModelMgr* manager) {
  if (manager == nullptr) return "FS_Default";
  if (IsSet(Read(manager, "Stacker"), "False")) return "FS_HCStacker";
  // Both are read before either is answered, because together they have a preset of their own that
  // must win over the two single ones.
  const bool offset = IsSet(Read(manager, "OffsetStacking"), "None");
  const bool punch = IsSet(Read(manager, "PunchHoleInMenu"), "None");
  if (offset && punch) return "FS_Punch_Offset";
  if (offset) return "FS_Offset";
  if (punch) return "FS_Punch";
  if (IsSet(Read(manager, "StapleInMenu"), "Off")) return "FS_Staple";
  // Read once for the four folding groups below. A readable folding value in none of them falls
  // through to the interposer test.
  const Current folding = Read(manager, "FoldingType");
  if (IsOneOf(folding, {"BiFoldAndStapleMultiple"})) return "FS_SaddleStaple";
  // "BiFoldMutiple" is the option name the descriptions use.
  if (IsOneOf(folding, {"BiFoldSingleInside", "BiFoldSingleOutside", "BiFoldMutiple"})) return "FS_BiFold";
  if (IsOneOf(folding, {"CTriFoldSingleInside", "CTriFoldSingleOutside"})) return "FS_CFold";
  if (IsOneOf(folding, {"ZTriFoldSingleInside", "ZTriFoldSingleOutside"})) return "FS_ZFold";
  // A sheet counts only when it is switched on and its own tray is the interposer: a front cover
  // "On" from another tray does not, even if "BackCoverTray" is "Interposer" while the back cover
  // is off. The tray is asked for only after the switch has matched.
  if ((Is(manager, "AddFrontCover", "On") && Is(manager, "FrontCoverTray", "Interposer")) ||
      (Is(manager, "AddBackCover", "On") && Is(manager, "BackCoverTray", "Interposer")) ||
      (Is(manager, "InsertSeparators", "True") && Is(manager, "SeparatorTray", "Interposer")))
    return "FS_Interposer";
  return "FS_Default";
}

HRESULT CFeature_FunctionSettings::GetOptionImpl(const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  *option = DerivePreset(Manager());
  return S_OK;
}

// ---------------------------------------------------------------------------
// SpecifyZoomValue

CFeature_SpecifyZoomValue::CFeature_SpecifyZoomValue(CDeviceModelContainer* models, const char* name,
                                                     IDeviceModelMgr* manager, const NodeHandle& node,
                                                     BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_SpecifyZoomValue::~CFeature_SpecifyZoomValue() = default;

// False without a manager or when "ApplicationZoom" cannot be read, so in both cases the stored
// zoom is answered.
bool CFeature_SpecifyZoomValue::IsApplicationZoomOff() {
  return Manager() != nullptr && Is(Manager(), "ApplicationZoom", "Off");
}

// Uses Manager() without a null test: callers must have had true from IsApplicationZoomOff, which
// implies a manager. Both devmode and plain reads share m_zoom, so a text returned earlier changes
// with the next call.
HRESULT CFeature_SpecifyZoomValue::ComputeZoom(const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  IDeviceModelMgr* manager = Manager();
  std::string paper;
  std::string outputPaper;
  // A failed read ends the call before m_zoom or the output is touched; there is no fallback to
  // the stored zoom.
  if (manager->GetOptionString("PaperSize", paper) != S_OK) return E_FAIL;
  if (manager->GetOptionString("OutputPaperSize", outputPaper) != S_OK) return E_FAIL;
  const int32_t percent = GetFitScalePercent(manager, paper, outputPaper);
  // The buffer holds any 32-bit number: a zoom of five digits or more (an
  // extreme custom size) is answered in full rather than cut.
  std::snprintf(m_zoom, sizeof(m_zoom), "%d", static_cast<int>(percent));
  *option = m_zoom;
  return S_OK;
}

HRESULT CFeature_SpecifyZoomValue::GetOptionImpl(const char** option) {
  if (IsApplicationZoomOff()) return ComputeZoom(option);
  return CFeature_PlugIn::GetOptionImpl(option);
}

// While the computed zoom applies, the given devmode is not consulted at all: the papers too are
// the manager's current ones. Devmode and size matter only on the fallback path.
HRESULT CFeature_SpecifyZoomValue::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize,
                                                            const char** option) {
  if (IsApplicationZoomOff()) return ComputeZoom(option);
  return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
}

// ---------------------------------------------------------------------------
// IndependentScaling

CFeature_IndependentScaling::CFeature_IndependentScaling(CDeviceModelContainer* models, const char* name,
                                                         IDeviceModelMgr* manager, const NodeHandle& node,
                                                         BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_IndependentScaling::~CFeature_IndependentScaling() = default;

// Sharing the devmode form keeps the "Off" rule in one place for both kinds of read.
HRESULT CFeature_IndependentScaling::GetOptionImpl(const char** option) {
  return GetOptionFromDevmodeImpl(nullptr, 0, option);
}

HRESULT CFeature_IndependentScaling::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize,
                                                              const char** option) {
  if (option == nullptr) return E_INVALIDARG;
  // The stored option is not changed when the feature is hidden; it is answered again once the
  // feature is shown.
  if (IsShown()) return CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
  *option = "Off";
  return S_OK;
}

// Caches the answer for one printer handle. Without a manager it answers false and leaves the
// cache alone, so a later call with a manager still looks the printer up.
bool CFeature_IndependentScaling::IsShown() {
  IDeviceModelMgr* manager = Manager();
  if (manager == nullptr) return false;
  const HANDLE printer = manager->GetPrinterHandle();
  // The flag is needed besides the handle: m_shownPrinter starts as null, so a first call with a
  // null printer handle would otherwise match it and skip the lookup.
  if (!m_shownKnown || printer != m_shownPrinter) {
    const CPreConfigInfo preConfig(printer, nullptr);
    m_shown = preConfig.IsDisplayed("IndependentScaling");
    // The handle is stored with the answer, so that going from printer A to B and back to A looks
    // the configuration up three times; only the latest printer is remembered.
    m_shownPrinter = printer;
    m_shownKnown = true;
  }
  return m_shown;
}

// ---------------------------------------------------------------------------
// MarginShiftPosition

CFeature_MarginShiftPosition::CFeature_MarginShiftPosition(CDeviceModelContainer* models, const char* name,
                                                           IDeviceModelMgr* manager, const NodeHandle& node,
                                                           BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_MarginShiftPosition::~CFeature_MarginShiftPosition() = default;

// Calling the virtual implementation directly is what skips the base GetOption and the lock rules
// applied there. Routing this back through the base would bring the lock back.
HRESULT CFeature_MarginShiftPosition::GetOption(const char** option) { return GetOptionImpl(option); }

HRESULT CFeature_MarginShiftPosition::SetOption(const char* option, DWORD* result) {
  return SetOptionImpl(option, result);
}

}  // namespace Qvpf
