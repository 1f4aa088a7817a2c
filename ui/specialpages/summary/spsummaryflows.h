// What the special-pages summary's list, buttons and pictures share: list 0
// fetched afresh for each operation (no control keeps a pointer to it, the
// registry owns it), the store of the list into "SpecialPagesSummary" after
// every change, and the add and edit flows that open the add dialogs by
// name and keep the list's change code right around them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CCtrlBase;
class CSP_ListViewDisplayInfo;
class IDataMgr;

inline constexpr char kAddCoversDialog[] = "DLG_D035_AddCovers";
inline constexpr char kAddInsertsDialog[] = "DLG_D036_AddInserts";
inline constexpr char kAddExceptionsDialog[] = "DLG_D037_AddExceptions";

// The document's list (id 0 of the registry).
CSP_ListViewDisplayInfo* SummaryList();

// Serialises the list and stores it as "SpecialPagesSummary"; the data
// manager's answer.
HRESULT StoreSummaryList(IDataMgr* dataMgr, CSP_ListViewDisplayInfo* list);

// The dialog that edits a selected kind: covers (front, back), inserts,
// exceptions; empty for a mixture or nothing.
std::string EditDialogForKind(int32_t kind);

// The add flow of a button or picture: for the three add dialogs it raises
// the matching operation, opens the dialog and sets the change code on OK
// (covers only when the list changed, inserts and exceptions always);
// anything but OK puts the code back. Any other name opens nothing and
// gives 0.
INT_PTR RunAddFlow(CCtrlBase* control, const std::string& dialogName);

// The edit flow: operation "edit"; on OK the change code "edited", always
// or (`onlyWhenModified`) only when the list changed; anything else puts
// the code back. An empty name opens nothing and gives 0.
INT_PTR RunEditFlow(CCtrlBase* control, const std::string& dialogName, bool onlyWhenModified);

}  // namespace Qvpf
