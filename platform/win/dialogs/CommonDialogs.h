#pragma once
// The common dialogs ask the prompter (kinds "FileOpen", "FileSave", "Color", "Font",
// "Folder"): a scripted step answers IDOK or IDCANCEL, and its text carries the choice (file
// names, "|"-separated for several; a colour as decimal COLORREF; a face name and size
// "Arial|12", then a style and, for a dialog with CF_EFFECTS, a text colour:
// "Arial|12|Bold|255"; a folder). They fill their structures as the real ones do: the file buffer
// holds the path, or the folder and the names as a double-null list, with the offsets of
// the name and extension; a buffer too small fails with FNERR_BUFFERTOOSMALL and the size
// needed in its first two bytes. With OFN_ENABLEHOOK the hook gets WM_NOTIFY: CDN_TYPECHANGE
// when the answer picks another file type ("#<n>|" in front of the names), before the names
// are taken, then CDN_SELCHANGE (open dialogs) and CDN_FILEOK with the whole selection in pszFile (the
// path, or the folder and the names as a double-null list), the buffer filled when it is big
// enough, also when it is too small. The hook's window is a child of a hidden dialog box
// that answers CDM_GETSPEC with the file-name field as the user typed it (several names
// quoted, a save dialog's name without its folder) and CDM_GETFOLDERPATH with the folder; a
// hook answering CDN_FILEOK nonzero keeps the dialog open, and the next answer is asked.
// Answered by a person on the screen, the hook lives in a child dialog of the dialog shown
// (the template of OFN_ENABLETEMPLATE from hInstance, else an empty one) and hears the
// person's steps as they happen; its CDN_FILEOK then comes before the dialog closes.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/LogFont.h"
#include "platform/win/Types.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"

struct HFONT__;
using HFONT = HFONT__*;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000

#define CDERR_GENERALCODES 0x0000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_ANYCOLOR 0x00000100
#define CF_SCREENFONTS 0x00000001
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_PRINTERFONTS 0x00000002
#define CF_EFFECTS 0x00000100
#define CF_TTONLY 0x00040000
#define CF_NOSCRIPTSEL 0x00800000


using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// 64-bit layout with its natural padding (152 bytes).
struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
static_assert(sizeof(OPENFILENAMEW) == 152);

#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

// Asked of the dialog box (the parent of the hook's window) while a hooked dialog runs:
// wParam the buffer's size in characters, lParam the buffer; the answer is the size the
// text needs with its terminator (the text is copied only when it fits), 0 for an empty one.
#define CDM_GETSPEC (WM_USER + 0x0064)
#define CDM_GETFILEPATH (WM_USER + 0x0065)
#define CDM_GETFOLDERPATH (WM_USER + 0x0066)

struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN;
    LPWSTR pszFile;
};

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};


struct CHOOSEFONTW {
    DWORD lStructSize;
    HWND hwndOwner;
    void* hDC;
    LOGFONTW* lpLogFont;
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
};


// The folder dialog answers an item list (platform/win/shell/ShellNamespace.h).
struct _ITEMIDLIST;
using PIDLIST_ABSOLUTE = _ITEMIDLIST*;
using LPITEMIDLIST = _ITEMIDLIST*;
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
// The browser's callback: told BFFM_INITIALIZED before the question (lParam 0) and
// BFFM_SELCHANGED with the chosen folder's list after a confirmed answer; it may send the
// browser window (its first argument) BFFM_SETSELECTIONW (wParam TRUE: a path text, else a
// list), which becomes the question's text, and BFFM_SETSTATUSTEXTW.
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSTATUSTEXTW (0x0400 + 104)
#define BFFM_SETSELECTIONW (0x0400 + 103)

struct BROWSEINFOW {
    HWND hwndOwner;
    PIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName;
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};

namespace hvn::win {
// An option of the last file dialog of this thread: the answer text may carry
// "@<control>[=<value>]|" entries after the filter index and before the names, for the
// customisation controls a program adds to its dialogs.
struct FileDialogOption {
    int id = 0;
    int value = 0;
    bool hasValue = false;
};
HVN_PLATFORM_API std::vector<FileDialogOption> LastFileDialogOptions();

// A control a program adds to its next file dialog, below the dialog's own. The dialog a
// person answers on the screen shows the visible ones (a group's title labels the control
// after it; a disabled one is greyed) and gives back what the person changed as the
// "@<control>=<value>|" entries a script would give; a push button runs `pressed` at once.
struct FileDialogControl {
    int id = 0;
    enum Kind { Group, Combo, Radio, Check, Button } kind = Group;
    std::wstring text;
    std::vector<std::wstring> items; // a combo box's or radio list's entries
    int selected = 0;                // item index, or check state
    bool visible = true;
    bool enabled = true;
};
// Taken by the next GetOpenFileNameW or GetSaveFileNameW of this thread, and only by it.
HVN_PLATFORM_API void SetNextFileDialogControls(std::vector<FileDialogControl> controls,
                                                std::function<void(int)> pressed);
// What the running dialog of this thread offers (empty outside one).
struct FileDialogControls {
    std::vector<FileDialogControl> controls;
    std::function<void(int)> pressed;
};
HVN_PLATFORM_API const FileDialogControls& CurrentFileDialogControls();
} // namespace hvn::win

extern "C" {
HVN_PLATFORM_API BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
HVN_PLATFORM_API BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
// The error of the last common dialog (0 after a cancel).
HVN_PLATFORM_API DWORD CommDlgExtendedError();
HVN_PLATFORM_API BOOL ChooseColorW(CHOOSECOLORW* cc);
HVN_PLATFORM_API BOOL ChooseFontW(CHOOSEFONTW* cf);
}
