/*
 * Keeps one pop-up menu with two commands for the whole process. Building replaces the previous
 * menu, tracking needs a successful build before it, and both work on the same record as the
 * destroying call.
 */
#include "ui/mainframe/commands/MainToolsMenu.h"

#include <memory>

#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"

namespace {

constexpr UINT kFixTools = 38822, kMeasureTools = 38823;

// Owns both halves: the wrapper through its pointer, the menu handle through Reset, which has to
// be called because no destructor frees the handle.
struct MainTools {
    std::unique_ptr<MPopupMenu> popup;
    HMENU menu = nullptr;

    void Reset()
    {
        // The wrapper goes first, while the handle it was attached to still exists.
        popup.reset();
        if (menu)
            ::DestroyMenu(menu);
        menu = nullptr;
    }
};

// Never destroyed at exit, when the window system may be gone; the main frame takes it down
// through DestroyMainToolsMenu when it goes.
MainTools& Current()
{
    static MainTools& tools = *new MainTools;
    return tools;
}

} // namespace

void BuildMainToolsMenu(CWnd* owner)
{
    MainTools& tools = Current();
    tools.Reset();
    tools.menu = ::CreatePopupMenu();
    CString fix, measure;
    fix.LoadString(1467);
    measure.LoadString(1470);
    ::AppendMenuW(tools.menu, MF_STRING, kFixTools, fix);
    ::AppendMenuW(tools.menu, MF_STRING, kMeasureTools, measure);
    tools.popup = std::make_unique<MPopupMenu>();
    // A failed attach drops both halves, so later tracking does nothing and the getter returns
    // null.
    if (!tools.popup->ATTACH(tools.menu, owner ? owner : AfxGetMainWnd())) {
        tools.Reset();
        return;
    }
    tools.popup->AddToolBar(AfxGetResourceHandle(), L"TOOLBAR::MAIN_TOOLS", L"TOOLBAR_SMALL::MAIN_TOOLS", nullptr, 16,
                            16);
}

void TrackMainToolsMenu(CWnd* window, int x, int y)
{
    MainTools& tools = Current();
    if (!tools.popup || !tools.menu || !window)
        return;
    // The point arrives in client coordinates, but pop-up tracking expects screen coordinates.
    POINT at{x, y};
    ::ClientToScreen(window->m_hWnd, &at);
    CWnd* main = AfxGetMainWnd();
    tools.popup->TrackPopupMenu(UINT(-1), TPM_LEFTBUTTON, at.x, at.y, main ? main : window);
}

void DestroyMainToolsMenu()
{
    Current().Reset();
}

MPopupMenu* GetMainToolsMenu()
{
    return Current().popup.get();
}
