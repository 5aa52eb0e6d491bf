// The main-tools pop-up: its two entries, a new menu for each request, and the point it
// opens at, from the window's client area to the screen.
#include <gtest/gtest.h>

#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/commands/MainToolsMenu.h"

namespace {

TEST(MainToolsMenu, TwoEntriesAFreshMenuEachTimeOpenedWhereTheMouseIs)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, CRect(100, 50, 400, 300), nullptr, 0));
    TrackMainToolsMenu(&window, 1, 1);
    EXPECT_TRUE(hvn::win::TrackedMenus().empty()) << "nothing before a build";

    BuildMainToolsMenu(&window);
    MPopupMenu* first = GetMainToolsMenu();
    ASSERT_NE(first, nullptr);
    HMENU menu = first->GetMenu()->GetSafeHmenu();
    ASSERT_EQ(::GetMenuItemCount(menu), 2);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 38822u);
    EXPECT_EQ(::GetMenuItemID(menu, 1), 38823u);

    BuildMainToolsMenu(&window);
    ASSERT_NE(GetMainToolsMenu(), nullptr);
    EXPECT_NE(GetMainToolsMenu()->GetMenu()->GetSafeHmenu(), menu) << "made anew";

    hvn::win::ClearTrackedMenus();
    hvn::win::Prompter::Script({0});
    TrackMainToolsMenu(&window, 20, 30);
    const auto tracked = hvn::win::TrackedMenus();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].at.x, 120);
    EXPECT_EQ(tracked[0].at.y, 80);
    hvn::win::Prompter::ClearScript();
    DestroyMainToolsMenu();
    EXPECT_EQ(GetMainToolsMenu(), nullptr);
    window.DestroyWindow();
}

} // namespace
