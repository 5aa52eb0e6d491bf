// The main-tools pop-up: its two entries and their pictures, a new menu for each request,
// and the point it opens at, from the window's client area to the screen.
#include <utility>

#include <gtest/gtest.h>

#include "guicontrols/menus/MPopupMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "guicontrols/menus/MMenuEnhancer.h"
#include "ui/mainframe/commands/MainToolsMenu.h"
#include "ui/mainframe/tests/FrameTestSupport.h"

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

// The entries take their pictures from the language library's main tools strip in the
// order of its toolbar resource; a strip with more cells than the resource has buttons
// would leave both entries without a picture.
TEST(MainToolsMenu, MoveAndRotateShowTheirPicturesFromTheMainToolsStrip)
{
    frametest::EnglishResources english;
    ASSERT_NE(english.library, nullptr);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"view", WS_POPUP | WS_VISIBLE, CRect(100, 50, 400, 300), nullptr, 0));
    BuildMainToolsMenu(&window);
    ASSERT_NE(GetMainToolsMenu(), nullptr);
    auto* painter = dynamic_cast<CMenuEnhancer2*>(GetMainToolsMenu()->GetPainter());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetImageCount(), 12u) << "one picture per button of the toolbar resource";
    const std::pair<int, int> entries[] = {{38822, 10}, {38823, 11}};
    for (const auto& [command, cell] : entries) {
        const _MMenuItem* item = painter->FindMenuItem(command);
        ASSERT_NE(item, nullptr) << command << " has no picture";
        EXPECT_EQ(item->image, cell) << command;
    }
    DestroyMainToolsMenu();
    window.DestroyWindow();
}

} // namespace
