#pragma once
// Menus and accelerator tables. A menu is an ordered list of items (strings, separators,
// pop-ups); LoadMenuW and LoadMenuIndirectW read the binary menu template of a resource,
// LoadAcceleratorsW the 8-byte entries of an accelerator resource. TrackPopupMenu sends
// WM_INITMENUPOPUP to the owner and then takes its pick from the prompter (kind "Menu",
// the answer a command id, 0 for none); a pick that is not an enabled command of the menu
// counts as none.
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

#define MF_INSERT 0x0000u
#define MF_CHANGE 0x0080u
#define MF_APPEND 0x0100u
#define MF_DELETE 0x0200u
#define MF_REMOVE 0x1000u
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_STRING 0x0000u
#define MF_BITMAP 0x0004u
#define MF_OWNERDRAW 0x0100u
#define MF_POPUP 0x0010u
#define MF_MENUBARBREAK 0x0020u
#define MF_MENUBREAK 0x0040u
#define MF_HILITE 0x0080u
#define MF_DEFAULT 0x1000u
#define MF_RIGHTJUSTIFY 0x4000u
#define MF_END 0x0080u // template only: the last item of its level

#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x0200u
#define MFS_GRAYED 0x0003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED
#define MFS_DEFAULT MF_DEFAULT
#define MFS_HILITE MF_HILITE

#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_CHECKMARKS 0x0008u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u
#define MIIM_STRING 0x0040u
#define MIIM_BITMAP 0x0080u
#define MIIM_FTYPE 0x0100u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
// A key that matches no mnemonic of an open menu: the owner answers MAKELRESULT(position,
// MNC_...) (wParam: the character and the menu flags, lParam: the menu).
#define WM_MENUCHAR 0x0120
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3
#define WM_UNINITMENUPOPUP 0x0125
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_MEASUREITEM 0x002C
#define WM_DRAWITEM 0x002B

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u
#define ODS_COMBOBOXEDIT 0x1000u

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// A sorted owner-drawn list without strings asks its parent for the order of two items.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

extern "C" {
HVN_PLATFORM_API HMENU CreateMenu();
HVN_PLATFORM_API HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
HVN_PLATFORM_API BOOL DestroyMenu(HMENU menu);
HVN_PLATFORM_API BOOL IsMenu(HMENU menu);
HVN_PLATFORM_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
HVN_PLATFORM_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
HVN_PLATFORM_API BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
// Removes an item; DeleteMenu also destroys its pop-up.
HVN_PLATFORM_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
HVN_PLATFORM_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
HVN_PLATFORM_API int GetMenuItemCount(HMENU menu);
// -1 for a pop-up or an invalid position.
HVN_PLATFORM_API UINT GetMenuItemID(HMENU menu, int position);
HVN_PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
// 0xFFFFFFFF when the item does not exist; pop-ups carry their item count in the high byte.
HVN_PLATFORM_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
HVN_PLATFORM_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int bufferChars, UINT flags);
// The previous check or enable state, 0xFFFFFFFF when the item does not exist.
HVN_PLATFORM_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
HVN_PLATFORM_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
HVN_PLATFORM_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
HVN_PLATFORM_API BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
HVN_PLATFORM_API UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
HVN_PLATFORM_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
HVN_PLATFORM_API BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
HVN_PLATFORM_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// A menu from the module's RT_MENU resource, or from template bytes (checked against size).
HVN_PLATFORM_API HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HVN_PLATFORM_API HMENU LoadMenuIndirectW(const void* menuTemplate);
// The menu bar of a top-level window.
HVN_PLATFORM_API BOOL SetMenu(HWND window, HMENU menu);
HVN_PLATFORM_API HMENU GetMenu(HWND window);
HVN_PLATFORM_API BOOL DrawMenuBar(HWND window);
// A menu bar item's place on the screen (the bar lies above the client area), or an entry's
// of a pop-up open on the screen.
HVN_PLATFORM_API BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect);
// A copy of the menu of WS_SYSMENU windows; revert destroys it.
HVN_PLATFORM_API HMENU GetSystemMenu(HWND window, BOOL revert);

HVN_PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                     const RECT* rect);
HVN_PLATFORM_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);

HVN_PLATFORM_API HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
HVN_PLATFORM_API BOOL DestroyAcceleratorTable(HACCEL table);
HVN_PLATFORM_API int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count);
HVN_PLATFORM_API HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
// A key-down that matches an entry becomes WM_COMMAND (high word 1) or, for a menu
// command of the system menu, WM_SYSCOMMAND, sent to the window; TRUE when one matched.
HVN_PLATFORM_API int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg);
}

namespace hvn::win {

// The pick of the last TrackPopupMenu, for tests.
struct TrackedMenu {
    HMENU menu;
    HWND owner;
    UINT flags;
    POINT at;
    UINT picked;
};
HVN_PLATFORM_API std::vector<TrackedMenu> TrackedMenus();
HVN_PLATFORM_API void ClearTrackedMenus();
// The text of a menu for the prompter's log: one line per item, pop-ups indented.
HVN_PLATFORM_API std::wstring DescribeMenu(HMENU menu);

} // namespace hvn::win
