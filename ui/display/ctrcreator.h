// The control factory: turns a layout name into a control object, and a
// menu entry's name into a menu entry. The name decides before the layout
// type: a name of the catalogue (the name chain) gets its own class
// whatever its layout type says; every other name gets the generic class
// of its layout type, or nothing. The factory is stateless: it is made on
// the stack over the asking display's sheet context and data manager, and
// the caller owns what it returns. It never initialises a control (the
// display binds it with CCtrlBase::Initialize).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "platform/winwindow.h"
#include "ui/display/ctrlchain.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

class CCtrlBase;
class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

// The class an edit box of the layout gets by its feature's "*InputType:".
enum class EditBoxKind { None, Text, Integer };
// The class a clickable picture gets: an "*Action:" of two values, else
// options, else a plain clickable picture.
enum class ClickBitmapKind { Action, SelectOption, Click };

// What every menu entry is given, and the maker of an entry of a given
// class: the generic entries here and the catalogue's own are made alike.
struct MenuArgs {
  CSystemUIInfo* owner;
  IDataMgr* dataMgr;
  HWND dialog;
  const std::string& name;
  WORD firstCommandId;
};

template <class Entry>
CMenuEntry* MakeMenu(const MenuArgs& a) {
  return new Entry(a.owner, a.dataMgr, a.dialog, a.name, a.firstCommandId);
}

class CCtrCreator {
 public:
  // Over the catalogue's chain.
  CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr);
  // Over another chain (kept, not owned), for tests and benchmarks.
  CCtrCreator(CSystemUIInfo* owner, IDataMgr* dataMgr, const CCtrlChain& chain);

  // 1
  virtual ~CCtrCreator() = default;
  // 2: the name chain, else the generic class of the layout type; null
  // when neither knows the name. The creator context goes to the chain
  // only. A name the layout lacks throws the layout handler's exception.
  virtual CCtrlBase* CreateControl(const std::string& name, HWND dialog, const std::string& displayName,
                                   void* context);
  // 3-5: a menu entry (specific, then generic) with its items built, null
  // for none; a menu item whose feature is hidden, and a name that is not
  // a node of that type in the layout, give null.
  virtual CMenuEntry* CreateMenu(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId);
  virtual CMenuEntry* CreateMenuGeneric(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId);
  virtual CMenuEntry* CreateMenuSpecific(HWND dialog, int32_t typeId, const std::string& name, WORD firstCommandId);
  // 6: by the layout type alone.
  virtual CCtrlBase* CreateControlGeneric(const std::string& name, HWND dialog, const std::string& displayName);

  CCtrlBase* CreateControlSpecific(const std::string& name, HWND dialog, const std::string& displayName,
                                   void* context);
  // Layout type 12: by the bound feature's "*InputType:".
  CCtrlBase* CreateEditBox(const std::string& name, HWND dialog);

  // The choices of layout types 12 and 21.
  EditBoxKind ChooseEditBox(const std::string& name);
  ClickBitmapKind ChooseClickBitmap(const std::string& name);

  // The catalogue's name chain. This and CreateMenuSpecific are defined
  // with the catalogue's tables in ui/catalogue/, above every control they
  // name; this folder only declares them.
  static const CCtrlChain& Catalogue();
  // Whether the layout holds a node of that name and type. Menu and dialog
  // names also come from "*Action:" values, which a description may get
  // wrong; a name the layout lacks gives no menu rather than the layout
  // handler's exception.
  static bool IsLayoutNodeOfType(IDataMgr* dataMgr, const std::string& name, int32_t typeId);

 private:
  // A menu item (type 25) whose bound feature is hidden.
  bool IsHiddenMenuItem(int32_t typeId, const std::string& name);

  CSystemUIInfo* m_owner;
  IDataMgr* m_dataMgr;
  const CCtrlChain& m_chain;
};

}  // namespace Qvpf
