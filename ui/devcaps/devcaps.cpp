#include "ui/devcaps/devcaps.h"

#include <cstring>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/textcut.h"

namespace Qvpf {

bool CurrentOption(IDeviceModelMgr* manager, const char* feature, std::string& option) {
  const char* current = nullptr;
  if (manager == nullptr || manager->GetOptionFromDevmode(nullptr, 0, feature, &current) != S_OK || current == nullptr)
    return false;
  option = current;
  return true;
}

void CopyNameSlot(const WString& name, WCHAR* slot, size_t chars) {
  std::memset(slot, 0, chars * sizeof(WCHAR));
  const size_t length = qvplat::WholeCharacterCut(name, chars - 1);
  std::memcpy(slot, name.data(), length * sizeof(WCHAR));
}

HRESULT CDevCaps::GetResultCode(WORD) { return m_resultCode; }

bool CDevCaps::GetCacheValueName(WORD, WString&) { return false; }

DWORD CDevCaps::GetResultSize(WORD, DWORD) { return 0; }

bool CDevCaps::UseCache(int pass) { return pass == 0 && m_cache != nullptr; }

void CDevCaps::SetSettingsIdentity(DWORD identity) {
  if (m_haveIdentity && identity != m_identity) {
    ClearLists();
    m_answeredCounts.clear();
  }
  m_haveIdentity = true;
  m_identity = identity;
}

bool CDevCaps::GetCapability(WORD code, int pass, PVOID output, DWORD coreAnswer, DWORD* result) {
  (void)coreAnswer;
  bool answered = false;
  if (UseCache(pass)) {
    if (!m_haveValueName || m_valueNameCode != code) {
      m_haveValueName = false;
      if (!GetCacheValueName(code, m_valueName)) return false;
      m_valueNameCode = code;
      m_haveValueName = true;
    }
    const WString& name = m_valueName;
    // Freshness and the read over one opening of the entry; a list only
    // for the count this object announced just before.
    const DWORD* announced = nullptr;
    if (output != nullptr && m_resultCode == kDevCapsListResult) {
      auto it = m_answeredCounts.find(code);
      if (it == m_answeredCounts.end()) return false;
      announced = &it->second;
    }
    struct SizeContext {
      CDevCaps* self;
      WORD code;
    } context{this, code};
    auto sizeOf = [](const void* c, DWORD cached) -> DWORD {
      const auto* sized = static_cast<const SizeContext*>(c);
      return sized->self->GetResultSize(sized->code, cached);
    };
    bool fresh = false;
    DWORD cached = 0;
    answered = m_cache->ReadFreshEntry(name, static_cast<BYTE*>(output), sizeOf, &context, announced, fresh, cached);
    if (!answered) return false;
    *result = cached;
  } else {
    // The caller sized its buffer from the count this object announced,
    // which may have come from a cache entry written by someone else: a
    // list made now that is longer is not written into that buffer. The
    // entry then holds the count as it is, for the next count query.
    const auto announced = m_answeredCounts.find(code);
    if (output != nullptr && m_resultCode == kDevCapsListResult && announced != m_answeredCounts.end()) {
      DWORD count = 0;
      if (!Compute(code, nullptr, coreAnswer, &count)) return false;
      if (count > announced->second) {
        m_answeredCounts.erase(announced);
        if (m_cache != nullptr) WriteToCache(code, nullptr, count);
        return false;
      }
    }
    answered = Compute(code, output, coreAnswer, result);
    if (answered && m_cache != nullptr) WriteToCache(code, output, *result);
  }
  if (answered && output == nullptr) m_answeredCounts[code] = *result;
  return answered;
}

bool CDevCaps::ReadFromCache(WORD code, PVOID output, DWORD, DWORD* result) {
  WString name;
  if (m_cache == nullptr || !GetCacheValueName(code, name)) return false;
  DWORD cached = 0;
  if (output == nullptr) {
    if (!m_cache->ReadResult(name, cached)) return false;
    *result = cached;
    return true;
  }
  // A list is copied only for the count this object announced just before,
  // so that it fits the buffer the caller sized from that count.
  if (!m_cache->ReadResult(name, cached)) return false;
  if (m_resultCode == kDevCapsListResult) {
    auto it = m_answeredCounts.find(code);
    if (it == m_answeredCounts.end() || it->second != cached) return false;
  }
  if (!m_cache->ReadEntry(name, static_cast<BYTE*>(output), GetResultSize(code, cached), cached)) return false;
  *result = cached;
  return true;
}

void CDevCaps::WriteToCache(WORD code, PVOID output, DWORD result) {
  WString name;
  if (m_cache == nullptr || !GetCacheValueName(code, name)) return;
  const DWORD size = GetResultSize(code, result);
  if (output != nullptr && size == 0) {
    OutputDebugStringA("CDevCaps::updateCache() warning!!");
    return;
  }
  const bool touch = output != nullptr || m_resultCode != kDevCapsListResult;
  m_cache->WriteEntry(name, static_cast<const BYTE*>(output), output != nullptr ? size : 0, result, touch);
}

}  // namespace Qvpf
