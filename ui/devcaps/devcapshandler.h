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

class CDevCaps_Handler {
 public:
  // The manager is not owned; the printer serves the cache and the
  // spooler's forms for the handler's whole life.
  CDevCaps_Handler(IDeviceModelMgr* manager, bool postScriptCore, HANDLE printer);
  virtual ~CDevCaps_Handler();

  // The answer of the code's object in this pass; false when no object
  // answers the code or the object cannot answer now.
  virtual bool Answer(int pass, WORD code, PVOID output, DWORD coreAnswer, DWORD* result);
  CDevCaps* FindOrCreate(WORD code);
  CDevCaps* CreateCapability(WORD code);

  // The identity of the query's settings: the private section's feature
  // area and the public fields the answers read, as a CRC-32. Objects and
  // cache entries made for another identity are not used. Settings that
  // equal the last query's keep its identity without a new sum.
  void SetQuerySettings(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize);
  static DWORD SettingsIdentity(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize);

  CDevCapsCache& Cache() { return *m_cache; }

 private:
  IDeviceModelMgr* m_manager;
  std::vector<std::unique_ptr<CDevCaps>> m_capabilities;
  bool m_postScriptCore;
  HANDLE m_printer;
  std::unique_ptr<CDevCapsCache> m_cache;
  DWORD m_identity = 0;
  // The bytes the identity was summed over: the section's feature area,
  // then the public fields.
  std::vector<BYTE> m_identitySection;
  std::vector<BYTE> m_identityPublic;
};

}  // namespace Qvpf
