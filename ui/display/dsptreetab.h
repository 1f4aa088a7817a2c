// The display of the tree-view tabs: instead of a dialog template of its
// own it hands the platform's common property sheet a list of option items
// (OPTITEM with its OPTTYPE, OPTPARAM, EXTCHKBOX and EXTPUSH records) and
// lets the platform's standard tree-view page draw them. The items come
// from the layout's "*Tree:" child of the display and its "*Node:"
// children, each bound to one feature; the platform's callback reports each
// user change, which the tab turns into option changes through the data
// manager, and each refresh gives the items the constraints' states. The
// tab also subclasses the platform's page, its tree and its push buttons
// for a context menu, help and button captions.
//
// The items come from outside input (the layout and the description): the
// list is cut at what the platform's page accepts, a range whose ends are
// given the wrong way round is turned round, and an option index outside an
// item's list is never used as its selection.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/buttonsubclass.h"
#include "ui/display/dspbase.h"
#include "ui/display/treeviewsubclass.h"

namespace Qvpf {

class ICstHandler;
struct DetailWalk;

// The record behind each feature item (its OPTITEM's UserData).
struct TreeItemData {
  std::string feature;
  WString displayName;
  std::vector<std::string> options;  // in the feature's order
  std::string subFeature;            // empty when the node has no sub-node
  WString subDisplayName;
};

// An item's OPTTYPE with the OPTPARAMs and the texts they point to.
struct TreeOptType {
  OPTTYPE type{};
  std::vector<OPTPARAM> params;
  std::vector<WString> texts;  // one a parameter: its pData
  // An edit box's text (the item's pSel), its terminator included.
  std::vector<WCHAR> edit;

  // `count` parameters of the type; the texts empty.
  TreeOptType(BYTE kind, size_t count);
  TreeOptType(const TreeOptType&) = delete;
  TreeOptType& operator=(const TreeOptType&) = delete;
  // Gives parameter `index` its text (pData).
  void SetText(size_t index, WString text);
};

// What one item owns.
struct TreeItemStore {
  std::unique_ptr<TreeItemData> data;
  std::unique_ptr<TreeOptType> type;
  std::unique_ptr<EXTCHKBOX> check;
  std::unique_ptr<EXTPUSH> push;
  WString name;  // pName of an item without a record
};

class CDspTreeTab : public CDspBase {
 public:
  // The most items the platform's page takes.
  static constexpr size_t kMostItems = 4096;
  // Icons of the platform's icon set.
  static constexpr ULONG_PTR kTabIcon = 64062;
  static constexpr LONG kHeadingIcon = 64077;
  static constexpr ULONG_PTR kOptionIcon = 64072;
  static constexpr ULONG_PTR kNotAllowedIcon = 64002;
  static constexpr UINT kSeparatorString = 64710;
  // The caption suffix of the push buttons (the description's string).
  static constexpr UINT kCaptionSuffixString = 4;

  ~CDspTreeTab() override;

  // Adds the item page with CPSFUNC_ADD_PCOMPROPSHEETUIW; its handle, 0
  // without the sheet's callback.
  LONG_PTR CreatePage() override;

  virtual CButtonSubClass* GetButtonSubClass() { return &m_buttonSubClass; }
  virtual CSubClassBase* GetPageSubClass() { return m_pageSubClass.get(); }
  virtual LONG OnCallback(PCPSUICBPARAM param);
  virtual LONG OnApplyNow(PCPSUICBPARAM param);
  virtual LONG OnSelChanged(PCPSUICBPARAM param);
  virtual LONG OnCheckBoxChanged(PCPSUICBPARAM param);
  virtual LONG OnExtPush(PCPSUICBPARAM param);
  virtual LONG OnPushButton(PCPSUICBPARAM param);
  virtual LONG OnSetActive(PCPSUICBPARAM param);
  virtual LONG OnItemSetFocus(PCPSUICBPARAM param);
  // The page set-up: tree, names, settings, items.
  virtual void InitializePage();
  virtual void AddTreeNodes();
  // The item type of the feature; `options` are its options as its record
  // read them (a list item's parameters are those, in that order).
  virtual std::unique_ptr<TreeOptType> CreateOptType(const std::string& feature,
                                                     const std::vector<std::string>& options);
  virtual std::unique_ptr<TreeOptType> CreateListOptType(const std::string& feature,
                                                         const std::vector<std::string>& options);
  virtual std::unique_ptr<TreeOptType> CreateRangeOptType(const std::string& feature);
  virtual std::unique_ptr<TreeOptType> CreatePushButtonOptType(const std::string& feature);
  virtual void FindTree();
  virtual void AddNode(const std::string& name, bool force);
  // The features of the sheet's kind that no display of its hierarchy shows.
  // The walk's answer is remembered per description and sheet kind, with
  // the answers it read that the settings may change (the option lists,
  // the targets of actions that open a display); it is handed out again
  // only while every one of them reads the same.
  virtual void CollectFeatures(std::vector<std::string>& features);
  virtual void CollectNodeFeatures(const std::string& name, std::vector<std::string>& features);
  virtual void AddDetailItems(const std::vector<std::string>& features);
  // True when any item changed.
  virtual bool RefreshItems();
  virtual bool ResetToDefaults();
  // Each true (and the item marked OPTIF_CHANGED) only when what the page
  // shows of the item changed: the page draws again what is marked.
  virtual bool UpdateItemConstraint(OPTITEM& item);
  virtual bool UpdateItemExtState(OPTITEM& item);
  virtual bool UpdateOptionStates(OPTITEM& item);
  virtual void SetItemIcon(OPTPARAM& param);
  virtual const std::string& GetTreeName() { return m_treeName; }
  virtual void SetTreeName(const std::string& name) { m_treeName = name; }
  // Appends the item with what it owns; false (and the item left out) once
  // the list holds as many items as the platform's page takes.
  virtual bool AddItem(OPTITEM item, TreeItemStore store);
  virtual std::vector<OPTITEM>& GetItems() { return m_items; }
  virtual std::unique_ptr<TreeItemData> CreateItemData(const std::string& name);
  virtual std::unique_ptr<EXTCHKBOX> CreateExtCheckBox(const TreeItemData& data);
  virtual std::unique_ptr<EXTPUSH> CreateExtPush(const TreeItemData& data);
  virtual void SetItemListName(const WString& name) { m_itemListName = name; }
  // The dialog's end code; 0 when the factory makes no dialog of the name.
  virtual INT_PTR OpenDialog(const std::string& dialog, HWND owner);
  virtual void SetConstraintHandler(ICstHandler* handler) { m_cstHandler = handler; }
  virtual CTreeViewSubClass* GetTreeViewSubClass() { return &m_treeViewSubClass; }
  virtual void SubclassTreeView(HWND tree);
  // The flags a read-only sheet adds to an item.
  virtual DWORD GetPushButtonFlags(const std::string& feature, int32_t kind, int32_t optionType);
  // True when the item's selection changed.
  virtual bool ReadItemValue(OPTITEM& item);
  virtual void SetPageSubClass(std::unique_ptr<CSubClassBase> subclass) { m_pageSubClass = std::move(subclass); }
  // Each concrete tab installs its own page subclass.
  virtual void SubclassPage(HWND page) = 0;
  // Whether a window is one of the buttons the tab's page subclass added.
  virtual bool IsOwnPageButton(HWND) { return false; }

  // The platform's item callback.
  static LONG CallbackProc(PCPSUICBPARAM param);

  ICstHandler* GetConstraintHandler() const { return m_cstHandler; }
  const WString& GetTabName() const { return m_tabName; }
  const WString& GetItemListName() const { return m_itemListName; }
  const COMPROPSHEETUI& GetSheetUI() const { return m_ui; }
  // The record of an item; null for one without (headings of their own, the
  // font items).
  static TreeItemData* DataOf(const OPTITEM& item) { return reinterpret_cast<TreeItemData*>(item.UserData); }
  // How many items the list left out (beyond what the page takes).
  size_t ItemsLeftOut() const { return m_itemsLeftOut; }
  // The first child window of `parent` of that class; null for none.
  static HWND FindChildOfClass(HWND parent, const WCHAR* className);

 protected:
  CDspTreeTab(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);

  // The string the display's attribute names; empty when there is none.
  WString LayoutString(const std::string& name, const std::string& attribute);
  // Whether the manager has the feature; every feature is, for a manager
  // that lists none.
  bool IsKnownFeature(const std::string& feature);
  // The first value of an attribute of the feature; empty when none.
  std::string FirstFeatureValue(const std::string& feature, const std::string& keyword);
  // The feature's "*Action:" begins with "OpenDialog": its dialog's name.
  bool DialogOfAction(const std::vector<std::string>& action, std::string& dialog);
  bool FeatureDialog(const std::string& feature, std::string& dialog);
  // Gives an edit-box item the feature's current text; true when it changed.
  bool ReadEditText(OPTITEM& item, const TreeItemData& data);
  // Gives an edit-box item a text, cut to its box; true when it changed.
  bool ShowEditText(OPTITEM& item, WString text);
  // A text feature's edit box: its text within the feature's "*MaxLength:".
  std::unique_ptr<TreeOptType> CreateEditOptType(const std::string& feature);
  // An edit box of that many characters.
  static std::unique_ptr<TreeOptType> MakeEditOptType(size_t characters);
  // Resizes the tree to fill the page, its offset from the page's corner
  // kept as the margin on every side; `shorter` pixels less at the bottom.
  void FitTreeToPage(HWND page, HWND tree, int shorter);
  // The feature item whose record has that feature; null for none.
  OPTITEM* FindItem(const std::string& feature);
  // Gives the button subclass the caption of the current push-button item:
  // the display name of "ActSetup" for a feature of `setupFeatures`, else
  // the item's own name; and installs it on each "Button" child of the page
  // that is not one of the tab's own. False for an item that is not a push
  // button (the caption stays empty).
  bool PrepareButtonCaption(PCPSUICBPARAM param, const std::vector<std::string>& setupFeatures);
  // Sets the item's flags; marks it changed when they differ.
  static bool ChangeFlags(OPTITEM& item, DWORD set, DWORD clear);

  std::vector<OPTITEM> m_items;
  // A deque: the items point into their stores, which must not move.
  std::deque<TreeItemStore> m_stores;
  std::string m_treeName;
  WString m_tabName;
  WString m_callerName;
  WString m_itemListName;
  ICstHandler* m_cstHandler = nullptr;
  CButtonSubClass m_buttonSubClass;
  CTreeViewSubClass m_treeViewSubClass;
  std::unique_ptr<CSubClassBase> m_pageSubClass;
  COMPROPSHEETUI m_ui{};
  DLGPAGE m_dlgPage{};
  size_t m_itemsLeftOut = 0;
  // While CollectFeatures walks: where the walk notes the answers the
  // settings may change; null otherwise.
  DetailWalk* m_walkRecord = nullptr;
  // During RefreshItems: whether warnings are shown (1 or 0; one read a
  // refresh, not one a combo item), kWarningsUnread before the first combo
  // item asks; -1 outside a refresh.
  static constexpr int kWarningsUnread = -2;
  int m_refreshWarnings = -1;
};

}  // namespace Qvpf
