#pragma once
// Services of the shell: command lines split as Windows splits them, opening a document,
// folder or web/mail address with the desktop's opener (xdg-open, started through the
// launcher of Process.h), and files dropped on a window.
// The opener is deliberately narrow: http, https and mailto addresses, existing documents
// and folders. Programs and scripts are refused (SE_ERR_ACCESSDENIED 5), other address
// schemes and verbs have no association (SE_ERR_NOASSOC 31), a missing file gives
// SE_ERR_FNF (2) and a missing folder SE_ERR_PNF (3). An opener that is missing, or ends
// with an error within a moment (nothing on this desktop opens the target), gives
// SE_ERR_NOASSOC. Success answers a value above 32.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/shell/Clipboard.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"
#include "platform/win/window/Window.h"

struct HDROP__;
using HDROP = HDROP__*;

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

extern "C" {
// Backslashes count only before a quote (2n then a quote: n and the quote opens or closes;
// 2n + 1: n and a literal quote); inside quotes "" is one literal quote. The program name
// ends at the next quote or blank without escapes. The array is one LocalAlloc block.
HVN_PLATFORM_API LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc);
HVN_PLATFORM_API HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                         LPCWSTR directory, INT show);
// The program that opens a file: the file itself for a program, else the opener.
HVN_PLATFORM_API HINSTANCE FindExecutableW(LPCWSTR file, LPCWSTR directory, LPWSTR result);

// A DROPFILES block: 0xFFFFFFFF counts the names; a null buffer gives a name's length;
// otherwise copies at most size - 1 characters and a terminator. Malformed blocks give 0.
HVN_PLATFORM_API UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
HVN_PLATFORM_API BOOL DragQueryPoint(HDROP drop, LPPOINT point);
HVN_PLATFORM_API void DragFinish(HDROP drop);
// Sets or clears WS_EX_ACCEPTFILES.
HVN_PLATFORM_API void DragAcceptFiles(HWND window, BOOL accept);
}

namespace hvn::win {

// The desktop's opener for what ShellExecuteW would open, without waiting for its verdict:
// false when the target is refused or no opener starts. Otherwise `failed` runs later on
// the calling thread (among its messages) if the opener gives up within a moment.
HVN_PLATFORM_API bool OpenWithDesktop(const std::wstring& target, std::function<void()> failed);

// A DROPFILES block of UTF-16LE names (owned by the caller: GlobalFree or DragFinish).
HVN_PLATFORM_API HGLOBAL MakeDropFiles(const std::vector<std::wstring>& files, POINT point, bool nonClient = false);
// Test hook: files dropped at a point of the window's client area. The window, or the
// nearest ancestor that accepts files, is posted WM_DROPFILES; false when none accepts.
HVN_PLATFORM_API bool DropFiles(HWND window, const std::vector<std::wstring>& files, POINT clientPoint);

// The silent copy of a folder's files (not its sub-folders) into another, which is made
// with its parents when there is something to copy. A file the destination already holds
// is kept as it is, never overwritten. Asks nothing, shows nothing; false when the source
// cannot be listed or a file could not be copied.
HVN_PLATFORM_API bool CopyMissingFiles(const std::wstring& from, const std::wstring& to);

} // namespace hvn::win
