#pragma once
// The dialog manager. Templates keep their binary Windows layouts (DLGTEMPLATE and
// DLGTEMPLATEEX with their items, UTF-16 strings, WORD and DWORD alignment); one parser
// reads templates from resources and from memory, checking every field against the bytes
// there are (a global memory block gives its size; a bad count or offset fails creation).
// Dialog units become pixels through the base units of GetDialogBaseUnits (the system's
// table, until fonts exist), rounded as MulDiv rounds. Modal dialogs run in the prompter's
// modal loop: scripted steps act on the dialog (an answer presses the button of that id);
// without a script the default button is pressed, and a dialog that stays open then ends
// with IDCANCEL. IsDialogMessageW gives Tab, Enter (the default button), Escape (IDCANCEL)
// and arrow keys their dialog meaning.
#include <string>
#include <vector>

#include "platform/win/controls/Controls.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

#define WC_DIALOG L"#32770"

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 30

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The fixed heads of the templates, 2-byte packed as Windows lays them out.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

extern "C" {
// MulDiv of Windows: a * b / c rounded half away from zero; -1 for a zero divisor.
HVN_PLATFORM_API int MulDiv(int number, int numerator, int denominator);

HVN_PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                 DLGPROC proc, LPARAM param);
HVN_PLATFORM_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
// The value given to EndDialog, -1 when the dialog could not be created.
HVN_PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                 DLGPROC proc, LPARAM param);
HVN_PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param);
HVN_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
HVN_PLATFORM_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HVN_PLATFORM_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HVN_PLATFORM_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
HVN_PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HVN_PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
HVN_PLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferChars);
HVN_PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
HVN_PLATFORM_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
HVN_PLATFORM_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
HVN_PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
}

namespace hvn::win {

// A template as the parser reads it.
struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring className; // ordinals become "Button", "Edit", ...
    std::wstring text;
    WORD textOrdinal = 0; // a resource id in place of the text
    bool hasTextOrdinal = false;
    std::vector<uint8_t> creationData;
};
struct DialogTemplateInfo {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu;
    WORD menuOrdinal = 0;
    std::wstring className;
    std::wstring title;
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    std::wstring faceName;
    std::vector<DialogItem> items;
};

// Reads a template; false (and a reason) when a field runs past the end or a count lies.
HVN_PLATFORM_API bool ParseDialogTemplate(const void* bytes, std::size_t size, DialogTemplateInfo& out,
                                          std::string* error = nullptr);
// The size of an in-memory template's block when it is known (a global memory block or a
// registered resource), else 0.
HVN_PLATFORM_API std::size_t KnownTemplateSize(const void* bytes);

// Runs the modal loop of a dialog already created (disabled owner, scripted steps, the
// default button without a script) until EndDialog; returns its result. Used by the
// framework's modal dialogs too.
HVN_PLATFORM_API INT_PTR RunDialogModal(HWND dialog, HWND owner);
// Whether EndDialog was called for the dialog, and with what.
HVN_PLATFORM_API bool DialogEnded(HWND dialog, INT_PTR* result = nullptr);

} // namespace hvn::win
