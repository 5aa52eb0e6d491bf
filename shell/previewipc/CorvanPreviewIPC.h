#pragma once
// What the shell's preview handler and the program's preview server share: the interface
// the program registers in the running object table, its identifier, and the item name it
// is registered under. The handler lives in the file manager's (or a dialog's) process, the
// server in the program's; the slots below are their whole contract.
#include <string>

#include "platform/com/Automation.h"
#include "platform/com/ComBase.h"
#include "platform/win/Types.h"

// Order and identifier are fixed: handlers and programs of other builds call each other.
struct ICorvanPreviewIPC : IUnknown {
    // Creates the window that draws the file at path as a child of parent.
    // S_OK when the renderer window was created, S_FALSE when its creation failed,
    // E_INVALIDARG for a null or unknown parent or an unusable path, E_OUTOFMEMORY,
    // E_UNEXPECTED for any other failure (a null path among them).
    virtual HRESULT CreatePreview(HWND parent, BSTR path) = 0;
    // Places the renderer window in its parent's client area.
    // S_OK when moved, E_FAIL when moving failed, E_UNEXPECTED without a renderer window,
    // E_INVALIDARG for a negative size or values past the window system's coordinates.
    virtual HRESULT SetPreviewRect(int x, int y, int width, int height) = 0;

protected:
    ~ICorvanPreviewIPC() = default;
};

inline constexpr IID IID_ICorvanPreviewIPC = {0x90B7739D, 0x8BF1, 0x4D49, {0x8D, 0xDD, 0x16, 0x9F, 0xC5, 0xE0, 0x16, 0x38}};

// The item name (delimiter "!") the server of the program with this process id registers.
inline std::wstring PreviewMonikerItemName(DWORD processId)
{
    return std::to_wstring(processId) + L"CorvanPreviewHandlerMoniker";
}
