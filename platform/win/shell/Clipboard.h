#pragma once
// The clipboard, kept in the process: one owner at a time opens it, data are global
// memory blocks per format, and the clipboard owns a block once it was set.
// CF_BITMAP holds a bitmap handle, deleted by the clipboard when it is replaced or emptied.
// Text formats hold what Windows holds there: CF_TEXT bytes of the ANSI code page
// (Windows-1252), CF_UNICODETEXT wchar_t characters; both end with a terminator. Either one
// is also offered as the other, converted when it is asked for. CF_HDROP holds a DROPFILES
// block: the 20-byte header, then UTF-16LE names each ending with a NUL, and one more NUL.
#include "platform/win/Export.h"
#include "platform/win/Geometry.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/Types.h"

#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_OEMTEXT 7u
#define CF_DIB 8u
#define CF_UNICODETEXT 13u
#define CF_HDROP 15u

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

// The header of a file list (the shell's drag-and-drop and clipboard format).
struct DROPFILES {
    DWORD pFiles; // offset of the names from the start of the block
    POINT pt;     // where the files were dropped
    BOOL fNC;     // in the non-client area
    BOOL fWide;   // names are UTF-16LE
};
static_assert(sizeof(DROPFILES) == 20);

extern "C" {
// FALSE with ERROR_ACCESS_DENIED while another caller holds it open.
HVN_PLATFORM_API BOOL OpenClipboard(HWND owner);
HVN_PLATFORM_API BOOL CloseClipboard();
HVN_PLATFORM_API BOOL EmptyClipboard();
HVN_PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
// The block of a format while the clipboard is open; the clipboard keeps owning it.
HVN_PLATFORM_API HANDLE GetClipboardData(UINT format);
// The clipboard takes the block; null on failure (not open).
HVN_PLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);
// The formats on offer in order (0 starts; 0 at the end).
HVN_PLATFORM_API UINT EnumClipboardFormats(UINT format);
HVN_PLATFORM_API int CountClipboardFormats();
// 0xC000 and up, shared with registered window messages.
HVN_PLATFORM_API UINT RegisterClipboardFormatW(LPCWSTR name);
// Counts the changes of the clipboard's content: a caller that remembers it knows the
// content is as it was while it reads the same.
HVN_PLATFORM_API DWORD GetClipboardSequenceNumber();
}

namespace hvn::win {
// Test hook: the next SetClipboardData fails as when the system refuses the data.
HVN_PLATFORM_API void RefuseNextClipboardData();
} // namespace hvn::win
