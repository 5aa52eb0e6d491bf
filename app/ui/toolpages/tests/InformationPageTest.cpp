// The information page's blocker and what showing and hiding the page does to the tool box
// and the view's blockers.
#include <gtest/gtest.h>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Window.h"
#include "ui/view/CommandBlocker.h"
#include "ui/toolpages/InformationPage.h"
#include "ui/view/CorvanView.h"

namespace {

TEST(InformationPage, ItsBlockerLetsSixCommandsThrough)
{
    const CommandBlocker blocker;
    const struct {
        UINT id;
        bool blocked;
    } cases[] = {{57600, false}, {38254, false}, {33809, false}, {38574, false}, {38828, false}, {41532, false},
                 {57665, true},  {38256, true},  {0, true},      {41533, true},  {0xFFFFFFFFu, true}};
    for (const auto& c : cases)
        EXPECT_EQ(blocker.IsBlocked(c.id), c.blocked) << c.id;
}

class Frame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class InformationPageShown : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        frame.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(browser.CreateEx(0, nullptr, L"InformationPageBrowser", WS_CHILD, CRect(0, 0, 0, 0), &frame, 0));
    }
    void TearDown() override
    {
        browser.DestroyWindow();
        frame.DestroyWindow();
    }
    bool ToolBoxShows() const
    {
        CControlBar* box = frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
        return box && box->IsVisible();
    }

    Frame frame;
    CWnd browser;
    CCorvanView view;
};

TEST_F(InformationPageShown, ShowingHidesTheToolBoxAndBlocksHidingUndoesBoth)
{
    ASSERT_TRUE(ToolBoxShows());
    InformationPageTab page(view, browser);
    EXPECT_FALSE(page.Deactivate()) << "not shown yet";
    ASSERT_TRUE(page.Activate());
    EXPECT_FALSE(page.Activate()) << "shown already";
    EXPECT_FALSE(ToolBoxShows());
    EXPECT_TRUE(browser.IsWindowVisible());
    ASSERT_EQ(view.GetCommandBlockers().size(), 1u);
    EXPECT_TRUE(view.IsCommandBlocked(57665));
    EXPECT_FALSE(view.IsCommandBlocked(38254));

    ASSERT_TRUE(page.Deactivate());
    EXPECT_TRUE(ToolBoxShows());
    EXPECT_FALSE(browser.IsWindowVisible());
    EXPECT_TRUE(view.GetCommandBlockers().empty());
    EXPECT_FALSE(view.IsCommandBlocked(57665));
    EXPECT_FALSE(page.Deactivate());
}

TEST_F(InformationPageShown, AnotherBlockerPutOnMeanwhileStaysWithItsOwner)
{
    struct Everything : ICommandBlocker {
        bool IsBlocked(UINT) const override { return true; }
    } longCall;
    InformationPageTab page(view, browser);
    ASSERT_TRUE(page.Activate());
    view.AddCommandBlocker(&longCall);
    ASSERT_TRUE(page.Deactivate());
    ASSERT_EQ(view.GetCommandBlockers().size(), 1u);
    EXPECT_EQ(view.GetCommandBlockers()[0], &longCall);
    EXPECT_TRUE(view.IsCommandBlocked(57600));
    view.RemoveCommandBlocker(&longCall);

    // A page that goes while it shows takes its blocker along.
    {
        InformationPageTab shown(view, browser);
        ASSERT_TRUE(shown.Activate());
    }
    EXPECT_TRUE(view.GetCommandBlockers().empty());
}

TEST(InformationPage, WithoutABrowserWindowNothingHappens)
{
    CCorvanView view;
    CWnd browser;
    InformationPageTab page(view, browser);
    EXPECT_FALSE(page.Activate());
    EXPECT_FALSE(page.Deactivate());
    EXPECT_TRUE(view.GetCommandBlockers().empty());
}

} // namespace
