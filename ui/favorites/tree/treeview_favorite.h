// The content tree of the favorites edit dialog ("TV_D048_FavoriteTreeView"):
// the selected favorite's settings arranged as the document tabs arrange
// them, one branch per tab, dialog and menu, one line per setting (label,
// " : ", value). A value of the favorite's own carries a leading "*", and
// every branch holding one is expanded. While the tree is built the
// favorite's values are in the data manager, so that the nodes' questions
// see the favorite; the settings are put back afterwards. The tree is
// rebuilt only when another entry (by its loaded name) is selected.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/lists/treeview.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CFavoriteDataCache;
class CPreConfigInfo;
class CSPElement;

// One element of the layout handed to the node creator.
struct LayoutElementRecord {
  int32_t type = 0;
  std::string element;  // the element's layout name (may be empty)
  std::string feature;  // the bound feature (may be empty)
  std::string target;   // what the element stands for in the tree (may be empty)
};

// What the node creator is handed besides the element: the component of a
// colour or font child, or the special page an element node shows.
struct FavNodeExtra {
  int component = 0;
  const CSPElement* specialPage = nullptr;
};

class CNodeItem_Favorite : public CNodeItem {
 public:
  CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, HWND tree,
                     CFavoriteDataCache* cache);
  ~CNodeItem_Favorite() override;

  // The base insertion, then expanded (and marked) when a child is marked.
  void InsertIntoTree(HTREEITEM parent) override;
  void CreateChildren() override;
  // A group: the "FavoriteName" (else "Name") string of the layout name.
  void GetNodeText(WString& text) override;

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  virtual void CollectChildElements(std::list<LayoutElementRecord>& elements);

 protected:
  // The node's feature; empty for a group.
  std::string Feature();
  // The value label: "FavoriteName", else the feature's display name.
  WString ValueLabel();
  // "*" and the changed mark when the favorite holds a value of its own.
  WString Marker(const std::string& feature);
  // A text composed for the control and stripped of accelerators.
  WString Clean(const WString& text);
  WString OptionName(const std::string& feature, const std::string& option);

  // True when this node's layout name stands above it already, or the
  // branch is deeper than a layout nests.
  bool RepeatsAnAncestor() const;

  CFavoriteDataCache* m_cache;
  bool m_changed = false;
  std::shared_ptr<CPreConfigInfo> m_preConfig;
  const CNodeItem_Favorite* m_parentNode = nullptr;

  friend class CFavNodeCreator;
};

// Value nodes (see the factory for what each is made for).
class CNodeItem_Favorite_PickOne : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_Text : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_Number : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_Color : public CNodeItem_Favorite {
 public:
  CNodeItem_Favorite_Color(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, HWND tree,
                           CFavoriteDataCache* cache, int component)
      : CNodeItem_Favorite(owner, dataMgr, dialog, name, tree, cache), m_component(component) {}
  void GetNodeText(WString& text) override;
  void CreateChildren() override;

 private:
  int m_component;
};

class CNodeItem_Favorite_Font : public CNodeItem_Favorite {
 public:
  CNodeItem_Favorite_Font(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, HWND tree,
                          CFavoriteDataCache* cache, int component)
      : CNodeItem_Favorite(owner, dataMgr, dialog, name, tree, cache), m_component(component) {}
  void GetNodeText(WString& text) override;
  void CreateChildren() override;

 private:
  int m_component;
};

class CNodeItem_Favorite_SeparatorLocations : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

// The special-pages group of a tab or dialog and, below it, one node per
// special page of the favorite. The group reads the favorite's stored value
// from the data manager into list 1 of the special-pages registry (the
// document's own list, 0, is not touched); an element node points into that
// list, which stays as it is until the next build reads it again.
class CNodeItem_Favorite_SpecialPages : public CNodeItem_Favorite {
 public:
  // `element` null makes the group.
  CNodeItem_Favorite_SpecialPages(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                  HWND tree, CFavoriteDataCache* cache, const CSPElement* element)
      : CNodeItem_Favorite(owner, dataMgr, dialog, name, tree, cache),
        m_isGroup(element == nullptr),
        m_element(element) {}
  // Stays even without children; only an unavailable feature drops it.
  bool Initialize(CToolTip* toolTip) override;
  void CreateChildren() override;
  // The group label, or the special page's kind, pages and paper texts.
  void GetNodeText(WString& text) override;

  bool IsGroup() const { return m_isGroup; }

 private:
  bool m_isGroup;
  const CSPElement* m_element;
};

class CNodeItem_Favorite_MixPageSize : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_MarginsEntry : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  bool Initialize(CToolTip* toolTip) override;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_MarginsEntryOtherSize : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  bool Initialize(CToolTip* toolTip) override;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_DelayedPrintTime : public CNodeItem_Favorite {
 public:
  using CNodeItem_Favorite::CNodeItem_Favorite;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_ProfileName : public CNodeItem_Favorite_PickOne {
 public:
  using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_ImageOrder : public CNodeItem_Favorite_PickOne {
 public:
  using CNodeItem_Favorite_PickOne::CNodeItem_Favorite_PickOne;
  void GetNodeText(WString& text) override;
};

class CNodeItem_Favorite_HFFont : public CNodeItem_Favorite_Text {
 public:
  using CNodeItem_Favorite_Text::CNodeItem_Favorite_Text;
  void GetNodeText(WString& text) override;
};

// Makes the tree's nodes; built on the stack by each node that builds
// children.
class CFavNodeCreator {
 public:
  // `parent` is the node the new nodes go under (null for the tree's own).
  CFavNodeCreator(CSystemUIInfo* owner, IDataMgr* dataMgr, CFavoriteDataCache* cache,
                  std::shared_ptr<CPreConfigInfo> preConfig, const CNodeItem_Favorite* parent)
      : m_owner(owner), m_dataMgr(dataMgr), m_cache(cache), m_preConfig(std::move(preConfig)), m_parent(parent) {}
  virtual ~CFavNodeCreator() = default;

  // A node that passed its initialisation, or null. `extra` carries a
  // colour or font component, or a special page.
  virtual std::unique_ptr<CNodeItem_Favorite> CreateNode(HWND dialog, const LayoutElementRecord& element, HWND tree,
                                                         const FavNodeExtra* extra);
  virtual std::unique_ptr<CNodeItem_Favorite> CreateValueNode(HWND dialog, const LayoutElementRecord& element,
                                                              HWND tree, const FavNodeExtra* extra);
  virtual std::unique_ptr<CNodeItem_Favorite> CreateDefaultNode(HWND dialog, const LayoutElementRecord& element,
                                                                HWND tree);

 private:
  template <class Node, class... Extra>
  std::unique_ptr<CNodeItem_Favorite> Make(HWND dialog, const std::string& name, HWND tree, Extra... extra);

  CSystemUIInfo* m_owner;
  IDataMgr* m_dataMgr;
  CFavoriteDataCache* m_cache;
  std::shared_ptr<CPreConfigInfo> m_preConfig;
  const CNodeItem_Favorite* m_parent;
};

class CTreeView_Favorite : public CTreeView, public CKeptObject {
 public:
  const void* GetKeptObject() const override { return m_cache; }
  CTreeView_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     CFavoriteDataCache* cache);
  ~CTreeView_Favorite() override;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Rebuilds with the selected favorite's values when another entry is
  // selected.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // 1 when the selected entry's loaded name differs from the one shown.
  uint32_t GetChangeFlags() override;
  WString GetTitleText() override;
  // One node per tab of the document properties.
  void CreateChildren() override;

  // The number of rebuilds so far.
  unsigned Rebuilds() const { return m_rebuilds; }

 private:
  void Rebuild();

  CFavoriteDataCache* m_cache;
  WString m_shownName;
  bool m_shown = false;
  unsigned m_rebuilds = 0;
  std::shared_ptr<CPreConfigInfo> m_preConfig;
};

}  // namespace Qvpf
