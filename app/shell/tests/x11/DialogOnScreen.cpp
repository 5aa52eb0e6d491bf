#include "DialogOnScreen.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "AppScreenHarness.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/dialogs/CDropContainer.h"

namespace app_screen {

bool OnlyBackground(const std::vector<unsigned long>& pixels)
{
    std::map<unsigned long, size_t> counts;
    for (unsigned long p : pixels)
        ++counts[p];
    unsigned long background = 0;
    size_t most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
            background = colour, most = n;
    constexpr int kBanding = 24;
    const auto far = [&](unsigned long p) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > kBanding)
                return true;
        return false;
    };
    return std::count_if(pixels.begin(), pixels.end(), far) < 4;
}

std::wstring ClassOf(HWND w)
{
    wchar_t cls[64]{};
    GetClassNameW(w, cls, 64);
    return cls;
}

std::wstring TextOf(HWND w)
{
    wchar_t text[256]{};
    GetWindowTextW(w, text, 256);
    return text;
}

namespace {

BOOL Collect(HWND w, LPARAM windows)
{
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(w);
    return TRUE;
}

} // namespace

std::vector<HWND> TopWindows()
{
    std::vector<HWND> windows;
    EnumWindows(&Collect, LPARAM(&windows));
    return windows;
}

std::vector<HWND> ChildrenOf(HWND window)
{
    std::vector<HWND> windows;
    EnumChildWindows(window, &Collect, LPARAM(&windows));
    return windows;
}

std::vector<HWND> ShownControlsDeep(HWND dialog)
{
    std::vector<HWND> shown;
    for (HWND w : ChildrenOf(dialog)) {
        const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
        const std::wstring cls = ClassOf(w);
        const bool groupBox = cls == L"Button" && (style & 0x0F) == BS_GROUPBOX;
        const RECT r = AppScreenHarness::ScreenRect(w);
        // A tab control lies under the page it shows, as a group box under its controls.
        if (!IsWindowVisible(w) || groupBox || cls == L"#32770" || cls == L"SysTabControl32" || r.right - r.left < 2 || r.bottom - r.top < 2 ||
            dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(w)))
            continue;
        // A child of a control (an edit inside a combo box, a list's header) is the control's own.
        HWND parent = GetParent(w);
        if (parent != dialog && ClassOf(parent) != L"#32770" &&
            !dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(parent)))
            continue;
        shown.push_back(w);
    }
    return shown;
}

std::string NameOf(HWND w)
{
    return hvn::win::WideToUtf8(ClassOf(w) + L" '" + TextOf(w)) + "' " + std::to_string(GetDlgCtrlID(w));
}

namespace {

// The shown top-level window of the program the server shows uppermost at a point of the
// screen, null when none of them is.
HWND UppermostTopLevelAt(POINT screen)
{
    for (HWND w : TopWindows())
        if (IsWindowVisible(w) && x11_test::UppermostAt(w, int(screen.x), int(screen.y)))
            return w;
    return nullptr;
}

} // namespace

std::vector<std::string> CoveredOrBlank(HWND dialog, const RECT* within)
{
    std::vector<std::string> faults;
    const RECT shown = AppScreenHarness::ScreenRect(dialog);
    HWND top = GetAncestor(dialog, GA_ROOT);
    std::optional<POINT> firstBlank;
    for (HWND w : ShownControlsDeep(dialog)) {
        const POINT onScreen = app_screen::Centre(AppScreenHarness::ScreenRect(w));
        if (!PtInRect(&shown, onScreen))
            continue; // laid out beyond the dialog's edge: no window shows it
        if (within && !PtInRect(within, onScreen))
            continue;
        POINT centre = onScreen;
        ScreenToClient(top, &centre);
        HWND at = hvn::win::WindowShownAt(top, centre);
        if (at != w && !IsChild(w, at)) {
            faults.push_back(NameOf(w) + " covered by " + (at ? NameOf(at) : std::string("nothing")));
            continue;
        }
        // A label its class leaves empty (a unit, a result to come) has nothing to draw yet;
        // a picture always has its picture.
        const LONG style = LONG(GetWindowLongW(w, GWL_STYLE));
        const LONG kind = style & 0x1F;
        if (ClassOf(w) == L"Static" && kind <= 2 && TextOf(w).empty())
            continue;
        if (ClassOf(w) == L"Static" && (kind == SS_BITMAP || kind == SS_ICON) &&
            !SendMessageW(w, STM_GETIMAGE, IMAGE_BITMAP, 0) && !SendMessageW(w, STM_GETIMAGE, IMAGE_ICON, 0)) {
            faults.push_back(NameOf(w) + " has no picture");
            continue;
        }
        const std::vector<unsigned long> pixels = AppScreenHarness::ScreenPixels(AppScreenHarness::ScreenRect(w));
        if (pixels.empty())
            continue;
        if (!OnlyBackground(pixels))
            continue;
        faults.push_back(NameOf(w) + " draws nothing");
        if (!firstBlank)
            firstBlank = onScreen;
    }
    // Asked once: the server's stacking costs a round trip per window.
    if (firstBlank)
        if (HWND over = UppermostTopLevelAt(*firstBlank); over != top)
            faults.push_back("the first of them under the window " + (over ? NameOf(over) : std::string("of no program")));
    return faults;
}


} // namespace app_screen
