/*
 * Turns the edit class's window procedure into a rich edit that can print. RichEditProc answers
 * the event mask and printing messages itself and hands the others to the edit's procedure.
 * EM_FORMATRANGE cuts out a range of the text and remembers it with its device context in a
 * per-window Formatted, which EM_DISPLAYBAND draws later; the caller must therefore format before
 * it displays a band and keep that context alive in between.
 */
#include "platform/win/controls/RichEdit.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Window.h"

namespace {

// The range that EM_FORMATRANGE laid out last, for EM_DISPLAYBAND.
struct Formatted {
    HDC dc = nullptr;
    std::wstring text;
    DWORD eventMask = ENM_NONE;
};

// RegisterControlClass reserves one pointer ahead of the extra bytes asked for, so this class's
// own pointer sits second.
constexpr int kOwnSlot = static_cast<int>(sizeof(void*));

WNDPROC EditProc()
{
    // Looked up once and cached, a null result too, so the edit class must be registered before
    // the first rich edit window gets a message.
    static const WNDPROC edit = [] {
        WNDCLASSW wc{};
        return GetClassInfoW(nullptr, WC_EDITW, &wc) ? wc.lpfnWndProc : nullptr;
    }();
    return edit;
}

Formatted* Own(HWND hwnd)
{
    return reinterpret_cast<Formatted*>(GetWindowLongPtrW(hwnd, kOwnSlot));
}

int Twips(int twips, HDC dc, int axis)
{
    // Multiplied in 64 bits before dividing, so large values don't overflow: 720 twips at 96 dots
    // per inch give 48 pixels.
    return int(int64_t(twips) * GetDeviceCaps(dc, axis) / 1440);
}

void DrawRange(HWND hwnd, HDC dc, const std::wstring& text, RECT r)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SetBkMode(dc, mode);
    if (font)
        SelectObject(dc, old);
}

LRESULT RichEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC edit = EditProc();
    if (message == WM_NCCREATE && !Own(hwnd))
        SetWindowLongPtrW(hwnd, kOwnSlot, reinterpret_cast<LONG_PTR>(new Formatted));
    Formatted* own = Own(hwnd);
    switch (message) {
    case WM_NCDESTROY:
        // The slot is cleared after the delete, and the message still goes on to the edit's
        // procedure.
        delete own;
        SetWindowLongPtrW(hwnd, kOwnSlot, 0);
        break;
    case EM_SETEVENTMASK: {
        const DWORD old = own ? own->eventMask : 0;
        if (own)
            own->eventMask = DWORD(lParam);
        return old;
    }
    case EM_GETEVENTMASK:
        return own ? own->eventMask : 0;
    case EM_FORMATRANGE: {
        const auto* range = reinterpret_cast<const FORMATRANGE*>(lParam);
        if (!own)
            return 0;
        if (!range || !range->hdc) {
            own->dc = nullptr;
            own->text.clear();
            return 0;
        }
        const std::wstring all = hvn::win::detail::WindowText(hwnd);
        const LONG size = LONG(all.size());
        const LONG first = std::clamp<LONG>(range->chrg.cpMin, 0, size);
        // A negative end means the whole rest; an end before the start gives an empty range: cpMin
        // 4 and cpMax 2 make both 4.
        const LONG last = range->chrg.cpMax < 0 ? size : std::clamp<LONG>(range->chrg.cpMax, first, size);
        own->dc = range->hdc;
        own->text = all.substr(size_t(first), size_t(last - first));
        // A zero wParam only measures, but the range is remembered either way.
        if (wParam) {
            const RECT r{Twips(range->rc.left, range->hdc, LOGPIXELSX), Twips(range->rc.top, range->hdc, LOGPIXELSY),
                         Twips(range->rc.right, range->hdc, LOGPIXELSX),
                         Twips(range->rc.bottom, range->hdc, LOGPIXELSY)};
            DrawRange(hwnd, range->hdc, own->text, r);
        }
        // Everything fits: no pages are cut.
        return last;
    }
    case EM_DISPLAYBAND: {
        const auto* band = reinterpret_cast<const RECT*>(lParam);
        if (!own || !own->dc || !band)
            return FALSE;
        DrawRange(hwnd, own->dc, own->text, *band);
        return TRUE;
    }
    default:
        break;
    }
    if (!edit)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return edit(hwnd, message, wParam, lParam);
}

} // namespace

namespace hvn::win::detail {

void RegisterRichEditControl()
{
    for (const wchar_t* name : {MSFTEDIT_CLASS, RICHEDIT_CLASSW})
        RegisterControlClass(name, &RichEditProc, CS_DBLCLKS | CS_GLOBALCLASS, int(sizeof(void*)));
}

} // namespace hvn::win::detail
