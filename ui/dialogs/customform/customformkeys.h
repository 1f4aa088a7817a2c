// The custom paper forms dialog keeps all its state in data keys of the
// data manager ("CustomFormName", "CustomFormWidth", "CustomFormLength" in
// tenths of a millimetre, "ShareCustomForm", "AddCustomForm",
// "CustomFormListView", "CustomFormSizeInfo", "SaveCustomForm"). These are
// the operations on them that the dialog, its buttons and the form list
// share, and the store's rules for saving and deleting a form.
#pragma once

#include <cstdint>
#include <string>

#include "framework/paper/formrecord.h"
#include "platform/win32.h"

namespace Qvpf {

class CForm;
class IDataMgr;

// Dialog items the dialog addresses directly.
inline constexpr int kFormListItem = 20484;
inline constexpr int kFormNameItem = 20491;
inline constexpr int kFormWidthItem = 20464;
inline constexpr int kFormLengthItem = 20466;

// The name proposed for a new form (string 20504); empty when unreadable.
WString NewFormName(IDataMgr* dataMgr);
// The "String" resource modules, and one of their strings (empty when it
// cannot be read).
WString StringModule(IDataMgr* dataMgr);
WString ResourceString(IDataMgr* dataMgr, UINT id);

// Shows a stored form in the keys ("AddCustomForm" becomes "Off").
void SetCustomFormKeys(IDataMgr* dataMgr, const FormRecord& form);
// Starts a new form: the proposed name, 2100 x 2970, shared, nothing
// selected. "AddCustomForm" is left as it is.
void ClearCustomFormKeys(IDataMgr* dataMgr);
// False without a message when a size cannot be read; true when width <=
// length; otherwise message 87, the two swapped in the keys, and false.
bool CheckCustomFormWidthLength(IDataMgr* dataMgr, HWND owner);
// The record of the entered form: the whole sheet imageable, shared (type
// 1) or per user (type 2) by "ShareCustomForm", no option name, flags 0.
FormRecord BuildCustomFormRecord(IDataMgr* dataMgr);

// The margins entry whose paper is the form named `name` (compared with
// the paper's display name without its last parenthesised part), else the
// general margins; 0 when the form fits them, else the item of the size
// edit that the conflict concerns (kFormWidthItem or kFormLengthItem).
int FindMarginsConflict(IDataMgr* dataMgr, const FormRecord& form);

// What the save button does: true when the form was stored and the keys
// now show it. A form the store refuses leaves the keys as they were and
// shows no message of its own; a name that exists asks (message 97) or is
// refused (message 98).
bool SaveCustomForm(IDataMgr* dataMgr, CForm* forms, HWND owner, int32_t uiKind);
// What the delete button does after its question: the selected form
// deleted and the keys cleared; false when nothing is selected or the
// store refuses.
bool DeleteSelectedForm(IDataMgr* dataMgr, CForm* forms);

}  // namespace Qvpf
