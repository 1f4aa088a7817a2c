// The controls of the favorites edit dialog over its working copy: the
// favorites list, the up, down, delete, import and export buttons, the name
// and comment boxes, and the rules that enable them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/constraint/csthandler_override.h"
#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/edits/editboxmbcs.h"
#include "ui/display/controls/lists/listbox.h"
#include "ui/display/adapters/dspinfo_select.h"
#include "ui/display/adapters/dspinfo_text.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CFavoriteDataCache;
struct FavoriteEntry;

// Kind 8 (shown disabled) for the dialog's features by the selected entry
// and its place; any other feature keeps the wrapped handler's kind.
class CCstHandler_EditSetting : public CCstHandler_Override {
 public:
  CCstHandler_EditSetting(ICstHandler* base, IDataMgr* dataMgr, CFavoriteDataCache* cache)
      : CCstHandler_Override(base), m_dataMgr(dataMgr), m_cache(cache) {}
  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
  CFavoriteDataCache* m_cache;
};

// The five buttons: the feature's adapter over the dialog's rules.
class CButton_EditSetting : public CButton, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_cache; }
  CButton_EditSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                      const std::string& displayName, CFavoriteDataCache* cache)
      : CButton(owner, dataMgr, dialog, name, displayName), m_cache(cache) {}
  // The adapter goes before the handler it points to.
  ~CButton_EditSetting() override { m_adapter.reset(); }
  bool Initialize(CToolTip* toolTip) override;

 protected:
  CFavoriteDataCache* m_cache;
  std::unique_ptr<CCstHandler_EditSetting> m_handler;
};

// Up and down: the selected entry changes places with its neighbour. A
// button that becomes disabled while it has the focus passes it on.
class CButton_FavoriteUp : public CButton_EditSetting {
 public:
  using CButton_EditSetting::CButton_EditSetting;
  void UpdateState() override;
  LRESULT OnCommand(CMsgInfo& message) override;

 protected:
  // Moves the selected entry by `step` (-1 or 1).
  LRESULT Move(CMsgInfo& message, int step);
};

class CButton_FavoriteDown : public CButton_FavoriteUp {
 public:
  using CButton_FavoriteUp::CButton_FavoriteUp;
  LRESULT OnCommand(CMsgInfo& message) override;
};

// Deletes the selected favorite after message 36, in the store at once.
class CButton_FavoriteDelete : public CButton_EditSetting {
 public:
  using CButton_EditSetting::CButton_EditSetting;
  LRESULT OnCommand(CMsgInfo& message) override;
};

// Imports a favorites file of this printer as a new entry.
class CButton_FavoriteFileRead : public CButton_EditSetting {
 public:
  using CButton_EditSetting::CButton_EditSetting;
  LRESULT OnCommand(CMsgInfo& message) override;
  WString GetTitleText() override;
  // True when the list is to be refreshed (cancelled, or imported without
  // a name clash); false after a clash, reported with the focus on the
  // name box.
  virtual bool ImportFile(CMsgInfo& message);
  // The printer's rules over the imported values (messages 112 or 61).
  virtual void ReconcileImportedFavorite(FavoriteEntry& entry);
};

// Exports the selected favorite to a ".kvt" file.
class CButton_OpenFavoriteFileSave : public CButton_EditSetting {
 public:
  using CButton_EditSetting::CButton_EditSetting;
  LRESULT OnCommand(CMsgInfo& message) override;
  WString GetTitleText() override;
  virtual void ExportFile(CMsgInfo& message);
};

// The list's options: the entries' current names.
class CDspInfo_SelectFavoriteList : public CDspInfo_Select {
 public:
  CDspInfo_SelectFavoriteList(IDataMgr* dataMgr, CFavoriteDataCache* cache)
      : CDspInfo_Select(dataMgr, nullptr), m_cache(cache) {}
  bool SetFeature(const std::string& feature) override;
  bool UpdateOptionStates() override;
  // The working copy's selected index.
  bool ReadValue() override;
  bool CollectOptions(std::vector<OptionEntry>& options) override;
  virtual void FillOptions();

 private:
  CFavoriteDataCache* m_cache;
};

class CListBox_FavoriteList : public CListBox, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_cache; }
  CListBox_FavoriteList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        CFavoriteDataCache* cache)
      : CListBox(owner, dataMgr, dialog, name), m_cache(cache) {}
  bool Initialize(CToolTip* toolTip) override;
  // The picked line becomes the selected entry.
  LRESULT OnSelChange(CMsgInfo& message) override;
  void DrawItemIcon(DRAWITEMSTRUCT& item) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;

 private:
  CFavoriteDataCache* m_cache;
};

// "FavoriteNameEdit" shows the selected entry's current name.
class CDspInfo_FavoriteNameEdit : public CDspInfo_Text {
 public:
  CDspInfo_FavoriteNameEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
      : CDspInfo_Text(dataMgr, handler), m_cache(cache) {}
  bool ReadValue() override;

 private:
  CFavoriteDataCache* m_cache;
};

// "FavoriteCommentEdit" shows and takes the selected entry's comment.
class CDspInfo_FavoriteCommentEdit : public CDspInfo_Text {
 public:
  CDspInfo_FavoriteCommentEdit(IDataMgr* dataMgr, ICstHandler* handler, CFavoriteDataCache* cache)
      : CDspInfo_Text(dataMgr, handler), m_cache(cache) {}
  bool ReadValue() override;
  bool WriteValue() override;

 private:
  CFavoriteDataCache* m_cache;
};

// The two boxes: the text cut to its byte limit as it is typed, and Alt+D
// kept from leaving a box whose text is refused.
class CEditBox_FavoriteText : public CEditBoxMBCS, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_cache; }
  CEditBox_FavoriteText(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        CFavoriteDataCache* cache)
      : CEditBoxMBCS(owner, dataMgr, dialog, name), m_cache(cache) {}
  ~CEditBox_FavoriteText() override { m_adapter.reset(); }
  LRESULT OnUpdate(CMsgInfo& message) override;
  LRESULT SubclassProc(CMsgInfo& message) override;

 protected:
  // Installs `adapter` over the dialog's rules; false when not available.
  bool InstallAdapter(std::unique_ptr<CDspInfo> adapter, CToolTip* toolTip);
  std::unique_ptr<CCstHandler_EditSetting> m_handler;
  CFavoriteDataCache* m_cache;
};

class CEditBox_SettingName : public CEditBox_FavoriteText {
 public:
  using CEditBox_FavoriteText::CEditBox_FavoriteText;
  bool Initialize(CToolTip* toolTip) override;
  // A disabled or hidden box passes; a clash (57) or a refused text (24)
  // fails with the focus in the box; a good text becomes the entry's name.
  bool Validate() override;
  LRESULT OnKillFocus(CMsgInfo& message) override;
  // Spaces only are refused; otherwise the character check and the
  // length limits.
  bool IsInRange(const WString& text) override;

 private:
  // 0 good, 24 refused, 57 another entry's name.
  int Check(const WString& text);
  void Report(int check, const WString& text);
};

class CEditBox_CommentEdit : public CEditBox_FavoriteText {
 public:
  using CEditBox_FavoriteText::CEditBox_FavoriteText;
  bool Initialize(CToolTip* toolTip) override;
  // The box's text becomes the entry's comment (OK by the keyboard ends the
  // dialog without the box's end of editing).
  bool Validate() override;
  LRESULT OnKillFocus(CMsgInfo& message) override;

 private:
  // The text becomes the comment; a refused one brings message 24 and the
  // comment back, with the focus in the box (false).
  bool Commit();
};

}  // namespace Qvpf
