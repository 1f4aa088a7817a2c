// The plug-in object's one handler of device-capability queries: it makes
// the answering object of each code on first use and keeps them, with the
// per-user cache, for its own lifetime.
#pragma once

#include <memory>
#include <vector>

#include "platform/win32.h"
#include "ui/devcaps/devcaps.h"
#include "ui/devcaps/devcapscache.h"

namespace Qvpf {

class IDeviceModelMgr;
class CDeviceDescription_PlugIn;
struct FeatureLayoutRecord;

class CDevCaps_Handler {
 public:
  // The manager is not owned; the printer serves the cache and the
  // spooler's forms for the handler's whole life.
  CDevCaps_Handler(IDeviceModelMgr* manager, bool postScriptCore, HANDLE printer);
  virtual ~CDevCaps_Handler();

  // The code's answering object, made on first use; null when no object
  // answers the code.
  CDevCaps* FindOrCreate(WORD code);
  CDevCaps* CreateCapability(WORD code);

  // The identity of the query's settings, a CRC-32 over the bytes the
  // answers read: the public fields from dmFields to dmCollate and, of the
  // private section's feature area, the values of the choices (see
  // IdentityRuns). Objects and cache entries made for another identity are
  // not used. Settings whose bytes equal the last query's keep its identity
  // without a new sum. `description` lays the feature area out; without
  // one the whole area counts.
  void SetQuerySettings(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize,
                        CDeviceDescription_PlugIn* description);

  // A stretch of the feature area that the identity covers.
  struct AreaRun {
    DWORD offset;
    DWORD size;
  };
  // The stretches of an area of `areaSize` bytes laid out by `layout`: the
  // value of every choice ("PickOne") and every single number, the values
  // the model's options and constraints are made of. Texts and arrays
  // (names, comments, passwords, fonts, the special-pages table) are left
  // out. Values at most 32 bytes apart share one stretch, and a stretch is
  // at least 8 bytes long (inside the area). Without a layout for exactly
  // this area the whole area is one stretch.
  static std::vector<AreaRun> IdentityRuns(const std::vector<FeatureLayoutRecord>* layout, DWORD areaSize);

  CDevCapsCache& Cache() { return *m_cache; }

 private:
  IDeviceModelMgr* m_manager;
  std::vector<std::unique_ptr<CDevCaps>> m_capabilities;
  bool m_postScriptCore;
  HANDLE m_printer;
  std::unique_ptr<CDevCapsCache> m_cache;
  DWORD m_identity = 0;
  // The stretches for the description and area size they were made for.
  CDeviceDescription_PlugIn* m_runsDescription = nullptr;
  DWORD m_runsArea = 0;
  bool m_haveRuns = false;
  std::vector<AreaRun> m_runs;
  // What the last identity was summed over, kept to tell whether the next
  // query's settings are the same: the feature area's bytes at the offsets
  // of `m_blocks` (32-byte blocks that cover the stretches, each inside the
  // area, so that they may take in a neighbour's bytes: a change there only
  // sums the identity again) at the same offsets of `m_keptArea`; areas
  // shorter than a block whole. The public fields when the query had them.
  bool m_haveKept = false;
  bool m_keptPublic = false;
  std::vector<DWORD> m_blocks;
  std::vector<BYTE> m_keptArea;
  BYTE m_keptFields[32] = {};
};

}  // namespace Qvpf
