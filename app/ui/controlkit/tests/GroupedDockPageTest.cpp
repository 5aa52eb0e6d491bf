// Grouped tool pages in a tool box: the group keeps the page activated last, through
// deactivation and other groups' activations, until the pages are torn down.
#include <gtest/gtest.h>

#include <memory>

#include "platform/mfc/CDocView.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/GroupedDockPage.h"

namespace {

class GroupedTestFrame : public CFrameWnd {
protected:
    // The base version deletes the frame object when its window goes. This frame is a member of
    // the fixture, so it must not be deleted that way.
    void PostNcDestroy() override {}
};

// Passing itself as the template argument gives this class a group of its own, with an active page
// apart from the fix group's.
class OtherGroupPage : public CGroupedDockPropertyPage<OtherGroupPage> {
public:
    using CGroupedDockPropertyPage::CGroupedDockPropertyPage;
    // Reports itself as its group's page when the tool box activates it; TRUE accepts the
    // activation.
    BOOL OnSetActive() override
    {
        SetActivePage(this);
        return TRUE;
    }
};

class GroupedDockPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
        ASSERT_TRUE(box.Create(&frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT));
        frame.DockControlBar(&box, AFX_IDW_DOCKBAR_RIGHT);
        for (CDockToolPage* page : {static_cast<CDockToolPage*>(&hole), static_cast<CDockToolPage*>(&normal),
                                    static_cast<CDockToolPage*>(&other)})
            box.AddPage(page);
        frame.ShowControlBar(&box, TRUE, FALSE);
    }
    void TearDown() override
    {
        // The groups' pointers are cleared while the pages still exist, then the box lets go of
        // its pages, and the windows go last, the box before its frame.
        ClearGroupedDockActivePages();
        box.RemoveAllPages(true);
        box.DestroyWindow();
        frame.DestroyWindow();
    }

    // Members are destroyed in reverse order: the pages first, then the box, then the frame.
    GroupedTestFrame frame;
    CDockToolBox box{std::wstring(L"Fix")};
    // Both pages are of the same class and so compete for one group's active page.
    CFixGroupedDockPropertyPage hole{L"View.Toolsheet.Fix.Hole", 0};
    CFixGroupedDockPropertyPage normal{L"View.Toolsheet.Fix.Basic", 0};
    OtherGroupPage other{L"View.Toolsheet.Other", 0};
};

TEST_F(GroupedDockPages, TheLastActivatedPageOfTheGroupStaysItsPage)
{
    using Fix = CGroupedDockPropertyPage<CFixGroupedDockPropertyPage>;
    box.Activate(&hole);
    box.Activate(&normal);
    EXPECT_EQ(Fix::GetActivePage(), &normal);
    box.Activate(&other);
    EXPECT_EQ(Fix::GetActivePage(), &normal) << "another group's page leaves the fix group's";
    EXPECT_EQ(OtherGroupPage::GetActivePage(), &other);
    // One call empties both groups.
    ClearGroupedDockActivePages();
    EXPECT_EQ(Fix::GetActivePage(), nullptr);
    EXPECT_EQ(OtherGroupPage::GetActivePage(), nullptr);
}

TEST_F(GroupedDockPages, ADeletedPageIsNoLongerTheGroupsPage)
{
    // Made on the heap, apart from the fixture's pages, so that the test can delete it while the
    // group still names it.
    auto extra = std::make_unique<CFixGroupedDockPropertyPage>(L"View.Toolsheet.Fix.Shells", 0);
    box.AddPage(extra.get());
    box.Activate(extra.get());
    ASSERT_EQ(CFixGroupedDockPropertyPage::GetActivePage(), extra.get());
    // The box has to give the page up before it is deleted, or it would keep a pointer to a dead
    // object.
    box.RemovePage(extra.get(), false, false);
    extra.reset();
    EXPECT_EQ(CFixGroupedDockPropertyPage::GetActivePage(), nullptr);
}

} // namespace
