/*
 * Shortens a path at the moment it becomes the window text. SetPath doubles the ampersands and
 * sets the text; that arrives as WM_SETTEXT in OnSetText, which lets DrawTextExW shorten a copy
 * and stores the copy.
 */
#include "guicontrols/MCtrlStaticPath.h"

#include <cwchar>
#include <vector>

#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

BEGIN_MESSAGE_MAP(MCtrlStaticPath, CWnd)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

MCtrlStaticPath::~MCtrlStaticPath() = default;

void MCtrlStaticPath::SetPath(const std::wstring& path)
{
    std::wstring shown;
    shown.reserve(path.size());
    // A single & would be taken as a mnemonic prefix when the static draws: "a&b" is passed on as
    // "a&&b".
    for (wchar_t c : path) {
        shown += c;
        if (c == L'&')
            shown += L'&';
    }
    SetWindowText(shown.c_str());
}

LRESULT MCtrlStaticPath::OnSetText(WPARAM wParam, LPARAM lParam)
{
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    if (!text)
        return DefWindowProc(WM_SETTEXT, wParam, lParam);
    const size_t length = std::wcslen(text);
    // DT_MODIFYSTRING may add up to four characters to the text; the fifth extra element is the
    // terminator.
    std::vector<wchar_t> copy(length + 5, 0);
    std::wmemcpy(copy.data(), text, length);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const HDC screen = ::GetDC(m_hWnd);
    // Used for measuring alone, so nothing appears on screen.
    const HDC memory = ::CreateCompatibleDC(screen);
    const HWND parent = ::GetParent(m_hWnd);
    const HGDIOBJ font = parent ? reinterpret_cast<HGDIOBJ>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
    const HGDIOBJ old = font ? ::SelectObject(memory, font) : nullptr;
    ::DrawTextExW(memory, copy.data(), -1, &client,
                  DT_MODIFYSTRING | DT_PATH_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, nullptr);
    if (old)
        ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    DefWindowProc(WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(copy.data()));
    return 1;
}
