/*
 * Keeps two stores of the paper source in agreement, using the map from plug-in options to core
 * slots. Reads go to CFeature_PlugIn first, then compare the option's slot with the core's, and on
 * a mismatch one of the Adopt methods writes to whichever side has to give way; a read can
 * therefore change settings. Sets go to the base first and are then carried over to the slot. Each
 * step exists twice, once for the manager's current settings and once for a given devmode.
 */
#include "framework/feature/derived/inputbin.h"

#include <algorithm>
#include <vector>

#include "framework/feature/derived/featuremacro.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodelcontainer.h"

namespace Qvpf {

namespace {
constexpr char kInputSlot[] = "InputSlot";
constexpr char kExcludedMacro[] = "@CM_InputBin_CannotSelectWhen_HCFTray";
}  // namespace

CFeature_InputBin::CFeature_InputBin(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                     const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {
  // A core-mapped feature has its map already; the paper source needs it
  // in any case.
  if (!IsCoreMapped()) InitKeywordMap(models);
}

CFeature_InputBin::~CFeature_InputBin() = default;

// Without a model container the core is taken to be PostScript, so synchronization is on.
bool CFeature_InputBin::IsPostScriptCore() const { return Models() == nullptr || !Models()->IsUnidrvCore(); }

// True also stands for "cannot tell", so that a missing manager, slot or mapping never makes a
// read change settings. It compares only the given option's slot: if options A and B both map to
// slot S and B is current, B is kept, though FindAdoptableOption might return A.
bool CFeature_InputBin::MatchesInputSlot(const char* option) {
  IDeviceModelMgr* manager = Manager();
  if (manager == nullptr || option == nullptr) return true;
  std::string slot;
  if (manager->GetOptionString(kInputSlot, slot) != S_OK) return true;
  std::string mapped;
  if (!MapToCoreOption(option, mapped)) return true;
  return mapped == slot;
}

bool CFeature_InputBin::MatchesInputSlotInDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* option) {
  IDeviceModelMgr* manager = Manager();
  if (manager == nullptr || option == nullptr) return true;
  const char* slot = nullptr;
  // Null text with S_OK is treated like a failed read.
  if (manager->GetOptionFromDevmode(devmode, devmodeSize, kInputSlot, &slot) != S_OK || slot == nullptr)
    return true;
  std::string mapped;
  if (!MapToCoreOption(option, mapped)) return true;
  return mapped == slot;
}

// An option without a mapping leaves the core's slot as it is.
void CFeature_InputBin::SetInputSlot(const char* option) {
  IDeviceModelMgr* manager = Manager();
  std::string mapped;
  if (manager == nullptr || option == nullptr || !MapToCoreOption(option, mapped)) return;
  manager->SetOptionString(kInputSlot, mapped);
}

void CFeature_InputBin::SetInputSlotInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char* option) {
  IDeviceModelMgr* manager = Manager();
  std::string mapped;
  if (manager == nullptr || option == nullptr || !MapToCoreOption(option, mapped)) return;
  manager->SetOptionInDevmode(devmode, devmodeSize, kInputSlot, mapped.c_str());
}

// Searches the map backwards, from slot to option, which can have several answers. If A and B both
// map to slot S and the macro excludes A, B is returned; if it excludes both, null.
const char* CFeature_InputBin::FindAdoptableOption(const std::string& slot) {
  std::vector<std::string> excluded;
  IDeviceModelMgr* manager = Manager();
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  // A macro that does not exist (or does not evaluate) excludes nothing.
  EvaluateFeatureMacro(description, manager, kExcludedMacro, m_name != nullptr ? m_name : "", excluded);
  for (const auto& [plugIn, core] : m_keywordMap) {
    if (core != slot) continue;
    if (std::find(excluded.begin(), excluded.end(), plugIn) != excluded.end()) continue;
    return plugIn.c_str();
  }
  return nullptr;
}

// The core's slot has priority. If the current option maps to "Upper" and the core says "Lower",
// an option that maps to "Lower" is adopted; only when there is none is the core set back to
// "Upper".
void CFeature_InputBin::AdoptInputSlot(const char*& option) {
  IDeviceModelMgr* manager = Manager();
  if (manager == nullptr) return;
  std::string slot;
  if (manager->GetOptionString(kInputSlot, slot) != S_OK) return;
  if (const char* adopted = FindAdoptableOption(slot)) {
    option = adopted;
    DWORD result = 0;
    // Stores the adopted option, so that the next read finds both sides in step. This is the
    // class's own override and writes the slot as well.
    SetOptionImpl(adopted, &result);
    return;
  }
  SetInputSlot(option);
}

void CFeature_InputBin::AdoptInputSlotInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char*& option) {
  IDeviceModelMgr* manager = Manager();
  if (manager == nullptr) return;
  const char* slotText = nullptr;
  if (manager->GetOptionFromDevmode(devmode, devmodeSize, kInputSlot, &slotText) != S_OK || slotText == nullptr)
    return;
  // Copied before the devmode is written, so that the search does not depend on how long the
  // manager's text stays valid.
  const std::string slot = slotText;
  if (const char* adopted = FindAdoptableOption(slot)) {
    const PRINT_FEATURE_OPTION pair{m_name, adopted};
    DWORD written = 0;
    DWORD result = 0;
    // The virtual call reaches this class's override, which writes both the option and its slot
    // into the devmode.
    SetOptionsInDevmodeImpl(devmode, devmodeSize, FALSE, &pair, 1, &written, &result);
    return;
  }
  SetInputSlotInDevmode(devmode, devmodeSize, option);
}

HRESULT CFeature_InputBin::GetOptionImpl(const char** option) {
  const HRESULT hr = CFeature_PlugIn::GetOptionImpl(option);
  // Synchronizing needs an option that was really read; with the Unidrv core the base answer
  // stands as it is.
  if (hr != S_OK || !IsPostScriptCore() || option == nullptr || *option == nullptr) return hr;
  // The caller's pointer is passed by reference, so this same read already returns the adopted
  // option.
  if (!MatchesInputSlot(*option)) AdoptInputSlot(*option);
  return S_OK;
}

HRESULT CFeature_InputBin::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize,
                                                    const char** option) {
  const HRESULT hr = CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
  if (hr != S_OK || !IsPostScriptCore() || option == nullptr || *option == nullptr) return hr;
  if (!MatchesInputSlotInDevmode(devmode, devmodeSize, *option)) {
    // The devmode the caller asked about is brought in step as well; the
    // callers hand their own writable devmodes.
    const char* read = *option;
    // The local copy takes the place of the caller's pointer: this call answers what the devmode
    // held before the correction, and a later read sees the corrected devmode.
    AdoptInputSlotInDevmode(const_cast<DEVMODEW*>(devmode), devmodeSize, read);
  }
  return S_OK;
}

HRESULT CFeature_InputBin::SetOptionImpl(const char* option, DWORD* result) {
  const HRESULT hr = CFeature_PlugIn::SetOptionImpl(option, result);
  // When the base does not answer S_OK the slot is left alone, so a refused option never reaches
  // the core.
  if (hr != S_OK || !IsPostScriptCore()) return hr;
  SetInputSlot(option);
  return S_OK;
}

HRESULT CFeature_InputBin::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                   const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                   DWORD* result) {
  const HRESULT hr =
      CFeature_PlugIn::SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, pairs, count, written, result);
  if (hr != S_OK || !IsPostScriptCore()) return hr;
  // Only the first pair's option is mapped to a slot, and an empty list leaves the slot unchanged.
  if (pairs != nullptr && count > 0) SetInputSlotInDevmode(devmode, devmodeSize, pairs[0].pszOption);
  return S_OK;
}

}  // namespace Qvpf
