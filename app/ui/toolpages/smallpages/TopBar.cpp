#include "ui/toolpages/smallpages/TopBar.h"

#include <algorithm>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/BuiltInModules.h"

namespace {

struct TopButton {
    UINT command;
    int image;
};

// File.Project.New, .Load, .SaveAs, Edit.Select, the spring, Options.Options, Help.Manual.
constexpr TopButton kTopButtons[] = {{57600, 0}, {38254, 1}, {38257, 2}, {32847, 3},
                                     {CTopBar::kSpring, 4}, {33809, 6}, {38828, 7}};

} // namespace

LRESULT CTopBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CSimpleToolbar::WindowProc(message, wParam, lParam);
        if (result != -1)
            OnCreated();
        return result;
    }
    case WM_SIZE: {
        const LRESULT result = CSimpleToolbar::WindowProc(message, wParam, lParam);
        // Narrower than the buttons: the spring keeps its least width and the right-hand
        // buttons are cut off rather than laid over the others.
        if (m_created)
            SetSpringWidth(std::max(1, int(LOWORD(lParam)) - m_fixedWidth));
        return result;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (EraseThemed(dc))
            return TRUE;
        // The classic look: the toolbar control's own erasing leaves the face unpainted.
        RECT client{};
        GetClientRect(&client);
        if (dc)
            ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    default: break;
    }
    return CSimpleToolbar::WindowProc(message, wParam, lParam);
}

void CTopBar::OnCreated()
{
    SetImages(kStrip, 16, ::GetSysColor(COLOR_BTNFACE));
    for (const TopButton& b : kTopButtons)
        AddButton(b.command, b.image);
    // A separator answers to no command: it is found by its place from now on.
    m_springIndex = CommandToIndex(kSpring);
    SetSpringWidth(1);
    // The buttons' own widths: the spring's share is what the bar's width leaves over.
    int width = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (i != m_springIndex && SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)))
            width += r.right - r.left;
    }
    m_fixedWidth = width;
    m_created = true;
}

void CTopBar::SetSpringWidth(int width)
{
    if (m_springIndex < 0)
        return;
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_IMAGE;
    info.fsStyle = BTNS_SEP;
    // A separator's width is its image number.
    info.iImage = width;
    SendMessage(TB_SETBUTTONINFOW, WPARAM(m_springIndex), reinterpret_cast<LPARAM>(&info));
}

bool CTopBar::EraseThemed(HDC dc)
{
    if (!dc || !::IsAppThemed())
        return false;
    HTHEME theme = ::OpenThemeData(m_hWnd, L"REBAR");
    if (!theme)
        return false;
    RECT client{};
    GetClientRect(&client);
    if (::IsThemeBackgroundPartiallyTransparent(theme, kThemePart, 0))
        ::DrawThemeParentBackground(m_hWnd, dc, &client);
    const bool drawn = SUCCEEDED(::DrawThemeBackground(theme, dc, kThemePart, 0, &client, nullptr));
    ::CloseThemeData(theme);
    return drawn;
}
