// The tabbed toolbar host: the first tab current and later ones hidden, unnamed toolbars
// merged into the fixed bar, hidden current tabs giving way, removals keeping the current
// toolbar, and clicks on the strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/CToolBar.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/tests/GuiFrameworkTestSupport.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "ui/guiframework/toolbars/CToolBarTabbed.h"

namespace {

using guiframeworktest::ControllerScope;
using guiframeworktest::TestRegistrar;

class TabbedToolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, L"Message", L"frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 120), nullptr, 0));
        scope.Controller().Init(&frame, nullptr, nullptr);
        scope.Controller().AddRegistrar(new TestRegistrar(nullptr, {{1, L"A"}, {2, L"B"}, {3, L"C"}}));
        // Build comes before the host is given the registry and before Source looks up command ids
        // by name.
        scope.Controller().Build();
        host.SetCommandRegistry(scope.Controller().GetRegistry());
        ASSERT_TRUE(host.Create(&frame, 59392));
        ASSERT_TRUE(source.Create(&frame));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        source.DestroyWindow();
        frame.DestroyWindow();
    }
    // Each call refills the one shared toolbar and returns it, so the buttons of an earlier call
    // are gone; a tab or fixed bar must have taken over its buttons by then.
    CToolBar& Source(const std::vector<const wchar_t*>& names)
    {
        std::vector<UINT> ids;
        for (const wchar_t* name : names)
            ids.push_back(UINT(scope.Controller().GetCommandId(name)));
        source.SetButtons(ids.data(), int(ids.size()));
        return source;
    }
    std::wstring Current() const
    {
        // With no current tab GetActive is negative and must not reach the size_t cast.
        const int current = host.GetTabs().GetActive();
        return current < 0 ? L"(none)" : host.GetTabs().GetEntry(size_t(current)).key;
    }
    // Reads the bar's own style bit, so the frame's visibility plays no part. The name must be
    // that of an existing tab, as the result of GetTabBar is used unchecked.
    bool Shown(const wchar_t* name) const { return (host.GetTabBar(name)->GetStyle() & WS_VISIBLE) != 0; }
    void AddThree()
    {
        // A failed ASSERT leaves only this helper; the calling test runs on with fewer tabs.
        for (const wchar_t* name : {L"One", L"Two", L"Three"})
            ASSERT_TRUE(host.AddTab(name, Source({L"A"}), 1, 0, nullptr));
    }

    // Declared first and so destroyed last: the host, which was given this controller's registry,
    // goes before it.
    ControllerScope scope;
    CWnd frame;
    CToolBar source;
    CToolBarTabbed host;
};

} // namespace

TEST_F(TabbedToolbar, TheFirstTabIsCurrentAndLaterTabsStartHidden)
{
    AddThree();
    EXPECT_EQ(Current(), L"One");
    EXPECT_TRUE(Shown(L"One"));
    EXPECT_FALSE(Shown(L"Two"));
    EXPECT_FALSE(host.SelectTab(L"One")) << "the current tab again";
    EXPECT_TRUE(host.SelectTab(L"Three"));
    EXPECT_FALSE(Shown(L"One"));
    EXPECT_TRUE(Shown(L"Three"));
}

TEST_F(TabbedToolbar, UnnamedToolbarsAccumulateInTheFixedBarInOrder)
{
    ASSERT_TRUE(host.SetFixedBar(Source({L"A", L"B"}), 1, 0, nullptr));
    ASSERT_TRUE(host.SetFixedBar(Source({L"C"}), 2, 0, nullptr));
    std::vector<uint32_t> commands;
    for (const auto& item : host.GetFixedBar()->GetItems())
        commands.push_back(item->m_command);
    const auto id = [&](const wchar_t* n) { return uint32_t(scope.Controller().GetCommandId(n)); };
    EXPECT_EQ(commands, (std::vector<uint32_t>{id(L"A"), id(L"B"), id(L"C")}));
    RECT rect{};
    host.RecalcLayout();
    EXPECT_TRUE(host.GetCommandRect(id(L"C"), rect));
    EXPECT_FALSE(host.GetCommandRect(9999, rect));
    EXPECT_TRUE(host.RemoveFixedBar());
    EXPECT_FALSE(host.RemoveFixedBar());
}

TEST_F(TabbedToolbar, HidingTheCurrentTabSelectsTheFirstVisibleOne)
{
    AddThree();
    host.SelectTab(L"Three");
    host.ShowTab(L"One", false);
    EXPECT_EQ(Current(), L"Three") << "hiding another tab changes nothing";
    // One is hidden already, so the first visible tab is Two and not the first in the strip.
    host.ShowTab(L"Three", false);
    EXPECT_EQ(Current(), L"Two");
    host.ShowTab(L"Two", false);
    EXPECT_EQ(Current(), L"(none)") << "no visible tab left";
    host.ShowTab(L"One", true);
    EXPECT_EQ(Current(), L"One") << "showing a tab selects it";
    EXPECT_TRUE(host.IsTabVisible(L"One"));
    EXPECT_FALSE(host.IsTabVisible(L"Two"));
    EXPECT_FALSE(host.IsTabVisible(L"Missing"));
}

TEST_F(TabbedToolbar, RemovingATabBeforeTheCurrentOneKeepsTheSameToolbar)
{
    AddThree();
    host.SelectTab(L"Two");
    // Removing One moves Two from index 1 to 0. Comparing the bar's address as well as the key
    // shows that the current index moved along with it.
    CToolBarEx* two = host.GetCurrentBar();
    EXPECT_TRUE(host.RemoveTab(L"One"));
    EXPECT_EQ(host.GetCurrentBar(), two);
    EXPECT_EQ(Current(), L"Two");
    EXPECT_FALSE(host.RemoveTab(L"One"));
    // Unlike hiding, removing the current tab selects no other one, although Three is still there.
    EXPECT_TRUE(host.RemoveTab(L"Two"));
    EXPECT_EQ(Current(), L"(none)");
    EXPECT_TRUE(host.RemoveAll());
    EXPECT_EQ(host.GetTabCount(), 0u);
}

TEST_F(TabbedToolbar, AClickOnATabHeaderSelectsIt)
{
    AddThree();
    host.RecalcLayout();
    const RECT three = host.GetTabs().GetEntry(2).rect;
    // A tab that was not laid out would have an empty rectangle, and the click would prove
    // nothing.
    ASSERT_GT(three.right, three.left);
    // The tab's rectangle is in the host's client coordinates, as the message's position is. The
    // release alone selects; no press is sent.
    host.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((three.left + three.right) / 2, (three.top + three.bottom) / 2));
    EXPECT_EQ(Current(), L"Three");
}

TEST_F(TabbedToolbar, DockedWithoutVisibleTabsItDrawsAGripperAlongItsLeft)
{
    ASSERT_TRUE(host.SetFixedBar(Source({L"A"}), 1, 0, nullptr));
    const struct {
        bool floating;
        bool dots;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        host.SetFloating(c.floating);
        // UpdateWindow paints at once, so the pixels read next show this case and not the one
        // before.
        host.Invalidate();
        host.UpdateWindow();
        const HDC dc = ::GetDC(host.m_hWnd);
        // 120 pixels high: 29 dots from 2 pixels down, each 3 pixels in; (4, 3) is the first's middle.
        EXPECT_EQ(::GetPixel(dc, 4, 3) == RGB(141, 136, 122), c.dots) << c.floating;
        // Dot 29 starts at 2 + 4 * 28 = 114, which makes 115 its middle row.
        EXPECT_EQ(::GetPixel(dc, 4, 2 + 4 * 28 + 1) == RGB(141, 136, 122), c.dots) << "the last dot";
        ::ReleaseDC(host.m_hWnd, dc);
    }
    RECT fixed;
    // The loop ends with the host floating, where no gripper is drawn, so it is docked again
    // before the layout.
    host.SetFloating(false);
    host.RecalcLayout();
    host.GetFixedBar()->GetWindowRect(&fixed);
    host.ScreenToClient(&fixed);
    EXPECT_EQ(fixed.left, CToolBarTabbed::kGripper) << "the fixed bar starts after the gripper";
}
