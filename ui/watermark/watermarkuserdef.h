// The user's own watermarks: one sub-key per watermark under the per-user
// "WaterMark" key of a printer model, named by the watermark name in four
// hexadecimal digits per UTF-16 unit, holding its position ("Order") and the
// fourteen "wm" settings as typed values. Nothing is cached: every question
// reads the registry again, so every process sees the stored state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;

// The "WaterMark" key below a per-user base path ("Software\<sub-key>").
WString WaterMarkKeyPath(const WString& userBasePath);

class CWaterMarkUserDef {
 public:
  // A registry key name holds at most 255 characters: four digits a unit.
  static constexpr size_t kMaxNameUnits = 63;

  // `keyPath`: the "WaterMark" key, relative to HKEY_CURRENT_USER.
  explicit CWaterMarkUserDef(WString keyPath);
  CWaterMarkUserDef(const CWaterMarkUserDef&) = delete;
  CWaterMarkUserDef& operator=(const CWaterMarkUserDef&) = delete;

  virtual ~CWaterMarkUserDef() = default;
  // Enumerate, then an exact search.
  virtual bool Contains(const WString& name);
  // Whether the settings differ from the stored values of the watermark that
  // "wmName" names; a stored value that is missing or of another type counts
  // as a difference. False when that watermark is not stored.
  virtual bool IsModified(IDataMgr* dataMgr);
  // With `reload` the stored values of "wmName"'s watermark into the
  // settings, else the settings stored under that name.
  virtual HRESULT SyncCurrentWatermark(IDataMgr* dataMgr, bool reload);
  // Deletes the watermark's sub-key, then moves every later one down by one;
  // E_FAIL (and nothing renumbered) when the name is not listed or the
  // delete fails.
  virtual HRESULT Remove(const WString& name);
  // The current settings under `name`: a stored name keeps its place; a new
  // one takes the next place while the store has room. E_FAIL, with nothing
  // written, for an empty name, one longer than kMaxNameUnits, a full store
  // or a sub-key that cannot be created.
  virtual HRESULT Save(IDataMgr* dataMgr, const WString& name);
  // The stored values into the settings ("wmName" first); a value that is
  // missing or of another type leaves its setting alone. On a PostScript
  // model a bitmap loaded over another type turns "WatermarkOptions"
  // "Transparency" to "Background". E_FAIL when the name is not stored.
  virtual HRESULT LoadWatermark(IDataMgr* dataMgr, const WString& name);
  // Sub-keys of the "WaterMark" key; 0 when it cannot be opened.
  virtual uint32_t GetCount();
  // The options of "Watermark" less the one that means none; 0 when it has
  // no options or cannot be read.
  virtual uint32_t GetCapacity(IDataMgr* dataMgr);
  // The names in "Order" order. A sub-key whose name is not the hexadecimal
  // form of a name, or whose "Order" is unreadable, outside 0 to n-1 or
  // taken already, is left out (and left stored); empty places are dropped.
  // S_OK with no names when the key does not exist; E_FAIL when a sub-key
  // cannot be enumerated (the names read before it are kept).
  virtual HRESULT Enumerate(std::vector<WString>& names);
  // Deletes the name's sub-key; S_OK or E_FAIL.
  virtual HRESULT Delete(const WString& name);

  const WString& KeyPath() const { return m_keyPath; }

 private:
  WString m_keyPath;
};

}  // namespace Qvpf
