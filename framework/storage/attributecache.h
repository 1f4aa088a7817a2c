// The process-wide cache of the feature attributes that the storage layout
// asks for again and again ("*OEMDataType:", "*DataType:", ...), keyed by
// the feature's node index.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/util/critsec.h"
#include "platform/win32.h"

namespace Qvpf {

// Node indexes mean something only for the description they came from, so
// the cache remembers which description (its address and identity hash) its
// entries belong to and forgets them all when another one is handed in. An
// entry holds the index of the node that carries the attribute and the name
// of the feature it was found under; the text is read from the caller's
// description each time, so no text pointer outlives its description. A hit
// whose feature node no longer names that feature (another description at a
// reused address) empties the cache too. Each keyword has a map of its own
// (the two keyword maps to the core driver too, so that a process whose
// core changes from PostScript to Unidrv never sees one map's answer for the
// other).
class CAttributeCache_Singleton {
 public:
  // The process's cache, created on first use, destroyed at process exit.
  static CAttributeCache_Singleton* GetInstance();

  virtual ~CAttributeCache_Singleton();
  // Inserts the attribute node of (feature node, keyword) when the pair has
  // no entry yet; keywords without a map are not cached. `featureName` is
  // the feature node's value, kept to check later hits.
  virtual void Put(DWORD featureNode, const char* keyword, DWORD attributeNode, const char* featureName = "");
  // The attribute node, or 0 when none is cached; with `featureName`, the
  // name kept with the entry.
  virtual DWORD Get(DWORD featureNode, const char* keyword, std::string* featureName = nullptr);

  // Records the description the next calls are about; a different one
  // empties the cache first. Callers hold Lock() around a SetDescription and
  // the Get/Put that follow.
  void SetDescription(CDeviceDescription_PlugIn* description);
  CCriticalSection2& Lock();

  // The index of the keyword's map, -1 for a keyword that has none.
  static int MapIndex(const char* keyword);
  // Forgets every entry.
  void Clear();
  // Number of cached entries (for tests).
  size_t EntryCount();

 private:
  CAttributeCache_Singleton() = default;

  static constexpr int kMapCount = 8;
  CDeviceDescription_PlugIn* m_description = nullptr;
  DWORD m_identity = 0;
  struct Entry {
    DWORD attributeNode = 0;
    std::string featureName;
  };
  std::map<DWORD, Entry> m_maps[kMapCount];
};

}  // namespace Qvpf
