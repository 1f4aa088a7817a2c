// The common controls without a screen: combo boxes, list boxes, list views
// (report view), tree views, up-down controls, trackbars, date-time pickers
// (without their calendar) and tooltips, over the window system of
// platform/winwindow.h. Each control keeps its state in its window and is
// reached only through its messages; each draws itself flat into the window
// surface (see docs/platform.md, "Common controls").
#pragma once

#include <cstddef>

#include "platform/wingdi.h"
#include "platform/winwindow.h"

// ---------------------------------------------------------------------------
// Class names

#define WC_COMBOBOXW u"ComboBox"
// The names are UTF-16 literals, in keeping with the 16-bit WCHAR used throughout this layer.
#define WC_LISTBOXW u"ListBox"
#define WC_LISTVIEWW u"SysListView32"
#define WC_TREEVIEWW u"SysTreeView32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define DATETIMEPICK_CLASSW u"SysDateTimePick32"
#define TOOLTIPS_CLASSW u"tooltips_class32"

// ---------------------------------------------------------------------------
// Messages the controls send their parents

#ifndef WM_HSCROLL
#define WM_HSCROLL 0x0114
#endif
#ifndef WM_VSCROLL
// The guard lets a definition from a header included earlier stand.
#define WM_VSCROLL 0x0115
#endif
#define WM_INITMENUPOPUP 0x0117
#ifndef VK_F4
#define VK_F4 0x73
#endif
#define WM_DELETEITEM 0x002D

#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_THUMBPOSITION 4
#define SB_ENDSCROLL 8

// These values go into CtlType and tell a parent with several owner-drawn children which kind of
// control is asking.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
// The ODA_ values and the ODS_ values below are bits that can occur together, so test them with a
// mask and not by equality.
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_GRAYED 0x0002
#define ODS_CHECKED 0x0008
// Marks drawing of the combo box's own selection field, as opposed to a row of its list.
#define ODS_COMBOBOXEDIT 0x1000

// Sent with WM_MEASUREITEM: the control fills in the identifying fields and the owner answers by
// writing itemWidth and itemHeight.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;
// Five UINTs take 20 bytes and 4 bytes of padding bring itemData to offset 24, hence 32. The size
// checks in this header assume 64-bit pointers and handles.
static_assert(sizeof(MEASUREITEMSTRUCT) == 32);

// Notification codes of WM_NOTIFY shared by the controls.
#define NM_FIRST (0U - 0U)
// The arithmetic is unsigned and wraps: NM_CLICK is 0xFFFFFFFE, which is -2 seen as an int. It
// matches the unsigned code field of NMHDR without a cast.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// ---------------------------------------------------------------------------
// List box

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L
// LBS_NOTIFY and LBS_SORT together with the window styles WS_VSCROLL (0x00200000) and WS_BORDER
// (0x00800000).
#define LBS_STANDARD 0x00A00003L

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9

#define LB_OKAY 0
// Index 0 is a valid answer, so callers compare with LB_ERR or test for a negative value rather
// than for zero. The result must be kept signed for that.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Notification codes travel in the high word of WM_COMMAND's wParam, where -2 arrives as 0xFFFE;
// convert it to a signed 16-bit value before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---------------------------------------------------------------------------
// Combo box

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
// The type is a number in the low two bits, not two flags: CBS_DROPDOWNLIST contains the bits of
// both other types. Mask first, then compare; a style of 0x0103 gives 3, a sorted drop-down list.
#define CBS_TYPEMASK 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
// The list box's bit for this is 0x0040, which here means CBS_AUTOHSCROLL. A combo box style
// therefore has to be translated before it can serve as a list box style, although the two
// owner-draw bits agree.
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160
#define CB_GETCOMBOBOXINFO 0x0164
// A second block of messages, apart from the CB_ numbers above: CB_SETMINVISIBLE is 0x1701.
#define CBM_FIRST 0x1700
#define CB_SETMINVISIBLE (CBM_FIRST + 1)
#define CB_GETMINVISIBLE (CBM_FIRST + 2)

#define CB_OKAY 0
// Also the answer of CB_GETCURSEL when nothing is selected, so it is not necessarily a fault.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Here the out-of-space code is -1, while the list box uses -2.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
// The focus codes are one lower than the list box's: 4 means focus lost here but focus gained for
// a list box. A handler must know which control sent the code before reading it.
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// The ids of a combo box's own children.
#define QV_COMBO_LIST_ID 1000
// Lets the combo box tell apart the WM_COMMAND messages of its two children by the low word of
// wParam: 1000 for the list, 1001 for the edit field.
#define QV_COMBO_EDIT_ID 1001

// The caller sets cbSize before asking; by the Windows contract a wrong size makes the call fail.
struct COMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;
// 4 + 16 + 16 + 4 is 40, already a multiple of 8, so the three handles follow without padding and
// end at 64.
static_assert(sizeof(COMBOBOXINFO) == 64);

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);

// ---------------------------------------------------------------------------
// List view (report view)

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// As with combo boxes the view type is a number: LVS_ICON is 0 and cannot be tested as a bit, and
// LVS_LIST contains the bit of LVS_REPORT. Compare the masked value.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Extended list view styles have their own message pair and their own numbering. LVS_EX_CHECKBOXES
// is 0x4, the same value as the window style LVS_SINGLESEL, so the two sets must not be mixed.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_INFOTIP 0x00000400

// The date-time picker's messages start at the same number: 0x1002 is LVM_GETIMAGELIST here and
// DTM_SETSYSTEMTIME there. A message has meaning only together with the class of the window it is
// sent to.
#define LVM_FIRST 0x1000
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETTOOLTIPS (LVM_FIRST + 74)
#define LVM_GETTOOLTIPS (LVM_FIRST + 78)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// These bits go into the mask of LVITEMW and say which of its fields take part in a call.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 hold a one-based state image index, so at most 15 images can be named and 0 means
// none. It is read back with (state & 0xF000) >> 12.
#define LVIS_STATEIMAGEMASK 0xF000
// Index 2 becomes 0x2000. With check boxes, Windows uses image 1 for unchecked and 2 for checked.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

// Zero places no condition on the item, so it cannot be detected with a mask.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Left alignment is 0, so alignment is read by masking and comparing, not by testing for
// LVCFMT_LEFT.
#define LVCFMT_JUSTIFYMASK 0x0003

// For LVM_GETITEMRECT the caller puts one of these into the left field of the RECT before sending;
// the answer then overwrites it.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// Equals 0xE. A hit on one part sets one of these bits, so test it with a mask and not by
// equality.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008

// A marker, not an address: it says that the parent supplies the text on request. Code that reads
// pszText has to compare with it before following the pointer.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
#define I_IMAGECALLBACK (-1)

// The bases wrap like NM_FIRST. LVN_ITEMCHANGED is -101, or 0xFFFFFF9B in the unsigned code field.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)

struct LVITEMW {
  // A field whose LVIF_ bit is missing here is ignored on a set and left out on a get, so it may
  // hold anything.
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Names the bits of state that count. With state LVIS_SELECTED and a stateMask of LVIS_SELECTED
  // | LVIS_FOCUSED, an item is selected and loses the focus mark; other bits stay.
  UINT stateMask;
  LPWSTR pszText;
  // The capacity of pszText in characters, terminator included, when text is read; it is not
  // needed when text is set.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  UINT* puColumns;
  int* piColFmt;
  int iGroup;
};
using LPLVITEMW = LVITEMW*;
static_assert(sizeof(LVITEMW) == 88);
// These two offsets have 4 bytes of padding or a pair of ints before them, so a changed field type
// would shift them. The check catches that at compile time.
static_assert(offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, lParam) == 40);

struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
  int cxMin;
  int cxDefault;
  int cxIdeal;
};
using LPLVCOLUMNW = LVCOLUMNW*;
// Three ints and 4 bytes of padding put pszText at 16; the seven ints after it end at 52, rounded
// up to 56.
static_assert(sizeof(LVCOLUMNW) == 56);

// The caller fills in pt in client coordinates, and the control answers in the other fields. An
// iItem of -1 means no item was hit.
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
};
using LPLVHITTESTINFO = LVHITTESTINFO*;
static_assert(sizeof(LVHITTESTINFO) == 24);

// The flags decide what is compared: LVFI_PARAM looks at lParam, LVFI_STRING at psz, with
// LVFI_PARTIAL for a match on the beginning.
struct LVFINDINFOW {
  UINT flags;
  LPCWSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
};
static_assert(sizeof(LVFINDINFOW) == 40);

// The header comes first, as in the other notification structures, so a handler can read
// WM_NOTIFY's lParam as NMHDR, look at the code and then cast to the full type.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // A change is found by comparing this with uOldState: an item has just been selected when
  // LVIS_SELECTED is set here and clear there.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
static_assert(sizeof(NMLISTVIEW) == 64);

// LVN_GETINFOTIPW: the tip of an item, asked of the list view's parent.
#define LVGIT_UNFOLDED 0x0001
struct NMLVGETINFOTIPW {
  NMHDR hdr;
  DWORD dwFlags;
  // The parent writes the tip into this buffer and must stay within cchTextMax characters,
  // terminator included.
  LPWSTR pszText;
  int cchTextMax;
  int iItem;
  int iSubItem;
  LPARAM lParam;
};
using LPNMLVGETINFOTIPW = NMLVGETINFOTIPW*;
static_assert(sizeof(NMLVGETINFOTIPW) == 64);

// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags, so code that reads the
// common part works on either.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;
static_assert(sizeof(NMITEMACTIVATE) == 72);

#pragma pack(push, 1)
// Packed to one byte, so flags sits at offset 26 directly after wVKey, and the size is 24 + 2 + 4
// = 30. With normal alignment it would be 32. Read flags through the struct, as a plain UINT
// pointer to it would be misaligned.
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
using LPNMLVKEYDOWN = NMLVKEYDOWN*;
using NMTVKEYDOWN = NMLVKEYDOWN;  // the tree view's TVN_KEYDOWN has the same layout
static_assert(sizeof(NMLVKEYDOWN) == 30);

// ---------------------------------------------------------------------------
// Tree view

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NOHSCROLL 0x8000

// Lies above the list view's numbers, whose highest here is 0x1074, so those two sets do not
// overlap.
#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)

// Small negative numbers turned into handles: TVI_ROOT is 0xFFFFFFFFFFFF0000 and the next three
// follow it by one each. They name places, not items, so they must be recognised before a handle
// is looked up.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
// This and the next two are meant for hInsertAfter, while TVI_ROOT is meant for hParent.
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
// The same bits as in the list view, so INDEXTOSTATEIMAGEMASK serves for both controls.
#define TVIS_STATEIMAGEMASK 0xF000

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Contains the bits of both TVE_COLLAPSE and TVE_EXPAND, so the action must be compared as a whole
// number; testing the expand bit would also catch a toggle.
#define TVE_TOGGLE 0x0003

// Relations are plain numbers, one per request, and not flags to combine.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
// The caret item is the selected one; the same code serves to ask for it and, with TVM_SELECTITEM,
// to set it.
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// Equals 0x46. The expand button (0x10) and the indent (0x08) are left out, so a click on the
// button does not count as one on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

// TVN_SELCHANGEDW, for instance, comes to -451, or 0xFFFFFE3D unsigned.
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_KEYDOWN (TVN_FIRST - 12)

struct TVITEMW {
  UINT mask;
  // Names the item a get or set is about; on insertion the control makes the handle and returns it
  // instead.
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;
static_assert(sizeof(TVITEMW) == 56);

// Starts with the fields of TVITEMW in the same order and types. Keep it so: the union in
// TVINSERTSTRUCTW relies on both views agreeing on that common part.
struct TVITEMEXW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
};
static_assert(sizeof(TVITEMEXW) == 80);

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  // Callers may fill in either form. The larger one fixes the size: 16 bytes of handles plus 80 is
  // 96, even for a caller that uses only item.
  union {
    TVITEMEXW itemex;
    TVITEMW item;
  };
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;
static_assert(sizeof(TVINSERTSTRUCTW) == 96);

// The point goes in, in client coordinates; the flags and the item, null when none was hit, come
// out.
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
static_assert(sizeof(TVHITTESTINFO) == 24);

struct NMTREEVIEWW {
  NMHDR hdr;
  // Holds a TVC_ cause in selection notifications but a TVE_ action in expansion ones, so read it
  // according to the code in hdr.
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;
// The action and its padding end at 32, the two 56-byte items at 88 and 144, and the point at 152.
static_assert(sizeof(NMTREEVIEWW) == 152);

// ---------------------------------------------------------------------------
// Up-down

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

// The older messages carry 16-bit values, with both limits of the range packed into one lParam.
// Larger values need the messages ending in 32.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UD_MAXVAL 0x7fff
// Gives -32767, so the lowest 16-bit value, -32768, lies outside the range and the limits are
// symmetric.
#define UD_MINVAL (-UD_MAXVAL)

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// Sent before the position changes: iPos is the present value and iDelta the proposed step. By the
// Windows contract the parent may alter iDelta or return nonzero to refuse the step.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
static_assert(sizeof(NMUPDOWN) == 32);

// ---------------------------------------------------------------------------
// Trackbar

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
// TBS_TOP and TBS_LEFT are the same bit; TBS_VERT decides which of the two is meant. Their
// opposites are 0, the default, and cannot be tested with a mask.
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_TOOLTIPS 0x0100
#define TBS_REVERSED 0x0200

// Starts at WM_USER itself and shares numbers with the tooltip: WM_USER + 1 is TBM_GETRANGEMIN
// here and TTM_ACTIVATE there.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETPOSNOTIFY (WM_USER + 34)

// Codes sent in the low word of the scroll messages. Those that the SB_ group above also has carry
// the same values: 0, 1, 4 and 8.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---------------------------------------------------------------------------
// Date-time picker (no calendar: the date is changed by keys or messages)

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// Equals 8 | 1 and so includes DTS_UPDOWN. Test with (style & 0x0009) == 0x0009, since a plain
// mask test would also accept a date picker that has up-down arrows.
#define DTS_TIMEFORMAT 0x0009
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETFORMATW (DTM_FIRST + 50)

#define GDT_ERROR (-1)
#define GDT_VALID 0
// Stands for "no date", which a picker with DTS_SHOWNONE can hold; it is distinct from the failure
// GDT_ERROR.
#define GDT_NONE 1
// The range is an array of two times; these bits say whether the first (minimum) and the second
// (maximum) hold a limit.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)

// Look at dwFlags first: st is meaningful with GDT_VALID and not with GDT_NONE.
struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;
static_assert(sizeof(NMDATETIMECHANGE) == 48);

// ---------------------------------------------------------------------------
// Tooltips

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

// Says that uId is a window handle and not a number, so the tool is that whole window and rect
// does not matter.
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
// Set by the parent in its answer to TTN_GETDISPINFOW to have the tooltip keep the text and not
// ask again.
#define TTF_DI_SETITEM 0x8000

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_POPUP (WM_USER + 34)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ENUMTOOLSW (WM_USER + 58)
#define TTM_GETCURRENTTOOLW (WM_USER + 59)

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOW (TTN_FIRST - 10)
// The same number under an older name, so a switch cannot have a case for both.
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  // Together with hwnd this identifies the tool, so later messages must repeat the same pair, and
  // the same sense of TTF_IDISHWND, to reach it.
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  // May also be LPSTR_TEXTCALLBACKW, in which case the text is asked for through TTN_GETDISPINFOW.
  LPWSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using LPTOOLINFOW = TOOLINFOW*;
using TTTOOLINFOW = TOOLINFOW;
static_assert(sizeof(TOOLINFOW) == 72);
// The size of the structure before lParam was added (still accepted).
#define TTTOOLINFOW_V1_SIZE 48

struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  // Room for 79 characters and the terminator. For a longer tip the parent points lpszText at a
  // buffer of its own, which has to stay valid after the handler returns.
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
static_assert(sizeof(NMTTDISPINFOW) == 216);

// ---------------------------------------------------------------------------
// Initialisation (the classes are always registered; kept for callers)

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_DATE_CLASSES 0x00000100
// Takes in the ICC_ bits above except ICC_DATE_CLASSES, which lies outside the low eight bits.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
void InitCommonControls();
// An icon of a module (or, with no module, a system icon) scaled down from
// its nearest larger image to cx x cy; the caller destroys it. E_INVALIDARG
// without an output, else the failure of the load as an HRESULT.
HRESULT LoadIconWithScaleDown(HINSTANCE hinst, LPCWSTR pszName, int cx, int cy, HICON* phico);

// ---------------------------------------------------------------------------
// Pop-up menus

#define MF_INSERT 0x00000000L
// Several values have two meanings, set apart by the call they are used in: 0x80 is also
// MF_HILITE, 0x100 is also MF_OWNERDRAW and 0x1000 is also MF_DEFAULT.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
// The flag to test for, because MF_BYCOMMAND is 0 and therefore the default.
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L

// Joins MF_GRAYED and MF_DISABLED. MFS_DISABLED is the same value 3, whereas MF_DISABLED alone is
// 2, so test for a nonzero overlap if either form may occur.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE 0x00000000L
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// The older way to name type and content together; MIIM_STRING, MIIM_BITMAP and MIIM_FTYPE split
// it up and are not to be combined with it.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
// Changes the meaning of the BOOL that TrackPopupMenu returns: with it, the value is a command id.
#define TPM_RETURNCMD 0x0100L

struct MENUITEMINFOW {
  UINT cbSize;
  // MIIM_ bits that select the fields taking part in a get or set. The caller fills this in along
  // with cbSize.
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  // When text is read, this is the capacity of dwTypeData in characters on entry and the length of
  // the text on return.
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;
static_assert(sizeof(MENUITEMINFOW) == 80);

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);
// The id is pointer-sized because with MF_POPUP it carries the handle of the sub-menu instead of a
// command id.
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
// By the Windows contract this detaches a sub-menu and leaves it to the caller to destroy, while
// DeleteMenu destroys it along with the item.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
int GetMenuItemCount(HMENU hMenu);
// An item that opens a sub-menu has no command id of its own and gives 0xFFFFFFFF, that is -1 as a
// UINT.
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
// The answer is the item's former state, and -1 when there is no such item. Zero means the item
// was enabled before, not that the call failed.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The range includes both first and last; the item named by check gets the mark and the others in
// the range lose it.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// Shows the menu as a modal loop that takes its choice from the input
// driver: `menu:ID` chooses the item with that command id when it is enabled,
// `menu:TEXT` (a TEXT that is not a number) the first item, sub-menus
// included, whose text equals TEXT without regard to case, accelerator marks
// ('&') and trailing blanks; anything else dismisses the menu. With TPM_RETURNCMD the command id is
// returned (0 for none); otherwise WM_COMMAND goes to the window and the
// answer is whether an item was chosen.
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);

#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
#define ERROR_POPUP_ALREADY_ACTIVE 1446L

// ---------------------------------------------------------------------------
// Test hooks: the menus shown, in order.

namespace qvplat::test {

// One item of a shown menu as it stood when the menu was shown.
struct MenuRecordItem {
  std::u16string text;  // empty for a separator
  UINT type = 0;        // MFT_*
  UINT state = 0;       // MFS_* (checked, disabled)
  UINT id = 0;
  bool popup = false;               // it opens a sub-menu
  // The struct is still incomplete at this point; std::vector allows that as an element type since
  // C++17, which is what lets the record nest to the depth of the menu.
  std::vector<MenuRecordItem> sub;  // the items of that sub-menu
  // A bare handle that does not keep the menu alive, so it may be stale by the time a test reads
  // the record; the copied items in sub stay usable.
  HMENU subMenu = nullptr;          // that sub-menu
  ULONG_PTR data = 0;               // the item's data (an owner-drawn item's)
};

// Owns copies of the texts and items, so it can be examined after the menu itself has been
// destroyed.
struct MenuRecord {
  HWND owner = nullptr;
  POINT at{};
  std::vector<std::u16string> items;  // the texts, "-" for a separator
  std::vector<MenuRecordItem> entries;  // the items with their states and sub-menus
  UINT chosen = 0;                    // the command chosen; 0 when dismissed
  std::u16string chosenText;          // the chosen item's text
};
// Returned by value: menus shown later do not appear in a list already obtained.
std::vector<MenuRecord> RecordedMenus();

// The text of every tip a tooltip showed, in order, since the last reset
// or clear.
std::vector<std::u16string> ShownTips();
// Lets a test start from an empty list, so that what ShownTips returns next belongs to its own
// steps.
void ClearShownTips();

}  // namespace qvplat::test
