#pragma once
// The clipboard, kept in the process: one owner at a time opens it, data are global
// memory blocks per format, and the clipboard owns a block once it was set.
// Text formats hold what Windows holds there: CF_TEXT bytes of the ANSI code page,
// CF_UNICODETEXT wchar_t characters; both end with a terminator.
#include "platform/win/Export.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Types.h"

#define CF_TEXT 1u
#define CF_UNICODETEXT 13u

#define ERROR_CLIPBOARD_NOT_OPEN 1418L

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
}

namespace hvn::win {
// Test hook: the next SetClipboardData fails as when the system refuses the data.
HVN_PLATFORM_API void RefuseNextClipboardData();
} // namespace hvn::win
