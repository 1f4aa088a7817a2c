// The answers to device-capability queries: one answering class per group
// of DC_ codes, all over the device-model manager, most of them with the
// per-user cache. A query is answered from a fresh cache entry in pass 0
// (before the model is set up from the query's devmodes), else computed in
// pass 1 and written to the cache.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/devcaps/devcapscache.h"

namespace Qvpf {

class IDeviceModelMgr;

// The result code of the list answers.
inline constexpr HRESULT kDevCapsListResult = static_cast<HRESULT>(0x0004DC01);
// Characters of one paper and one bin name slot, with the terminator.
inline constexpr size_t kPaperNameChars = 64;
inline constexpr size_t kBinNameChars = 24;

class CDevCaps {
 public:
  CDevCaps(IDeviceModelMgr* manager, CDevCapsCache* cache, HRESULT resultCode)
      : m_manager(manager), m_cache(cache), m_resultCode(resultCode) {}
  virtual ~CDevCaps() = default;
  CDevCaps(const CDevCaps&) = delete;
  CDevCaps& operator=(const CDevCaps&) = delete;

  virtual bool GetCapability(WORD code, int pass, PVOID output, DWORD coreAnswer, DWORD* result);
  virtual bool Handles(WORD code) = 0;
  virtual HRESULT GetResultCode(WORD code);
  virtual bool Compute(WORD code, PVOID output, DWORD coreAnswer, DWORD* result) = 0;
  virtual bool GetCacheValueName(WORD code, WString& name);
  virtual DWORD GetResultSize(WORD code, DWORD result);
  virtual bool ReadFromCache(WORD code, PVOID output, DWORD coreAnswer, DWORD* result);
  virtual void WriteToCache(WORD code, PVOID output, DWORD result);
  virtual bool UseCache(int pass);

  // The identity of the settings the next answers are for; kept lists made
  // for another identity are dropped.
  void SetSettingsIdentity(DWORD identity);

 protected:
  // Drops the kept lists (the classes with lists).
  virtual void ClearLists() {}

  IDeviceModelMgr* m_manager;
  CDevCapsCache* m_cache;
  HRESULT m_resultCode;
  bool m_haveIdentity = false;
  DWORD m_identity = 0;
  // The count this object answered to the last count query of each code.
  std::map<WORD, DWORD> m_answeredCounts;

 private:
  // The cache value name of the last code asked from the cache (a name is
  // a function of the code alone), kept with its code.
  WString m_valueName;
  WORD m_valueNameCode = 0;
  bool m_haveValueName = false;
};

// The option now in effect (from the settings, no devmode); false when it
// cannot be read.
bool CurrentOption(IDeviceModelMgr* manager, const char* feature, std::string& option);

// Copies `name` into a slot of `chars` units: cut at a whole character to
// at most chars - 1 units and terminated, the rest of the slot zero.
void CopyNameSlot(const WString& name, WCHAR* slot, size_t chars);

}  // namespace Qvpf
