// The named watermarks of a printer model as the editor, the tabs and the
// settings interface see them: the predefined ones of the description
// followed by the user's own, with loading into the current "wm" settings,
// saving, deleting and the test for unsaved changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;
class CWaterMarkPreDef;
class CWaterMarkUserDef;

class CWaterMarkList {
 public:
  // The list of the data manager's printer model: one per per-user base path
  // (the description's "*RegSubKey:") and description, made on first use
  // under a one-time initialisation and kept for the process, so that two
  // models in one process keep apart. Null for a null data manager. No
  // object keeps the data manager.
  static CWaterMarkList* GetInstance(IDataMgr* dataMgr);

  // Neither is owned.
  CWaterMarkList(CWaterMarkPreDef* preDef, CWaterMarkUserDef* userDef);
  CWaterMarkList(const CWaterMarkList&) = delete;
  CWaterMarkList& operator=(const CWaterMarkList&) = delete;

  virtual ~CWaterMarkList() = default;
  virtual bool IsPredefined(const WString& name);
  virtual bool IsUserDefined(const WString& name);
  // IsUserDefined, else IsPredefined.
  virtual bool Contains(const WString& name);
  // True when "wmName" names a user watermark whose stored values differ
  // from the settings; false for predefined, unknown and empty names.
  virtual bool IsModified(IDataMgr* dataMgr);
  // For a user watermark named by "wmName": with `reload` its stored values
  // into the settings, else the settings stored under it; E_FAIL otherwise.
  virtual HRESULT SyncCurrentWatermark(IDataMgr* dataMgr, bool reload);
  // The editor's settings back to their defaults first; then S_OK for the
  // empty name, else the predefined watermark, else the user's; E_FAIL when
  // neither has the name (the settings stay at their defaults).
  virtual HRESULT LoadWatermark(IDataMgr* dataMgr, const WString& name);
  // A user watermark removed from the store, then the empty watermark
  // loaded; E_FAIL for an empty name, one that is not the user's, or a
  // removal that fails.
  virtual HRESULT DeleteWatermark(IDataMgr* dataMgr, const WString& name);
  // The settings stored under a user name; E_FAIL for an empty or
  // predefined name, and the store's result otherwise.
  virtual HRESULT SaveWatermark(IDataMgr* dataMgr, const WString& name);
  // Predefined watermarks plus the user store's capacity.
  virtual uint32_t GetCapacity(IDataMgr* dataMgr);
  virtual uint32_t GetUserCapacity(IDataMgr* dataMgr);
  // Predefined watermarks plus stored user watermarks.
  virtual uint32_t GetCount();
  // The predefined names in description order, then the user names in their
  // stored order (a user name equal to a predefined one stands twice);
  // E_FAIL, with the list empty, when the store cannot be enumerated.
  virtual HRESULT GetNames(std::vector<WString>& names);
  // Every feature of the watermark editor's layout ("DLG_D026_EditWatermark")
  // back to its default, as the editor's defaults command of a document
  // sheet does.
  virtual void ResetEditorSettings(IDataMgr* dataMgr);

  // The two lists behind this one, for the settings interface, which works
  // on them directly.
  CWaterMarkPreDef* GetPreDef() const { return m_preDef; }
  CWaterMarkUserDef* GetUserDef() const { return m_userDef; }

 private:
  CWaterMarkPreDef* m_preDef;
  CWaterMarkUserDef* m_userDef;
};

}  // namespace Qvpf
