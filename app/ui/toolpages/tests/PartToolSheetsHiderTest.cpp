// The part tool sheets stepping aside while a mode takes the screen: in a box of their own
// the whole box goes and comes back with the page that was in front; a hidden box records
// nothing; a box closed meanwhile stays closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolPagesTestSupport.h"
#include "ui/toolpages/partlist/PartToolSheetsHider.h"

namespace {

struct SheetPage : CDockToolPage {
    explicit SheetPage(const wchar_t* name) : CDockToolPage(name) {}
};

class PartToolSheetsHiderTest : public ::testing::Test {
protected:
    PartToolSheetsHiderTest()
    {
        for (const wchar_t* name : {L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Info",
                                    L"View.Toolsheet.Part.Assemblies"})
            pages.push_back(std::make_unique<SheetPage>(name));
        for (auto& page : pages)
            host.box.AddPage(page.get());
        // The box has to be visible first, since the hider leaves a hidden box alone.
        host.frame.ShowControlBar(&host.box, TRUE, FALSE);
        PartToolSheetsHider::ToolSheets sheets;
        // The other box comes first in the list, so the right one can't be found by taking the
        // first entry. It has to be recognised by the pages it holds.
        sheets.toolBoxes = [this] { return std::vector<CDockToolBox*>{&other.box, &host.box}; };
        // Looks a sheet up by its caption. A name without a page gives null, which the hider has
        // to accept for the sheet that this fixture leaves out.
        sheets.page = [this](const std::wstring& name) -> CDockToolPage* {
            for (auto& page : pages)
                if (page->GetCaption() == name)
                    return page.get();
            return nullptr;
        };
        PartToolSheetsHider::SetToolSheets(sheets);
    }
    ~PartToolSheetsHiderTest() override
    {
        // Clearing the sheets drops the two lambdas that capture this fixture. The pages must then
        // leave the box here, because the vector that owns them is declared after the host and so
        // is destroyed before it.
        PartToolSheetsHider::SetToolSheets({});
        host.box.RemoveAllPages(true);
    }
    bool BoxShown() const { return host.box.IsVisible() != FALSE; }
    std::wstring Front() const
    {
        CDockToolPage* page = host.box.GetActivePage();
        return page ? page->GetCaption() : std::wstring();
    }

    toolpagestest::PageHost other{L"View"};
    toolpagestest::PageHost host{L"Part"};
    std::vector<std::unique_ptr<SheetPage>> pages;
};

} // namespace

TEST_F(PartToolSheetsHiderTest, TheSheetsLeaveTheirBoxAndComeBackWithThePageInFront)
{
    host.box.Activate(1);
    ASSERT_EQ(Front(), L"View.Toolsheet.Part.Info");
    {
        // The constructor takes the sheets out and the destructor puts them back, so the inner
        // block marks the time a mode holds the screen.
        PartToolSheetsHider hider;
        EXPECT_EQ(hider.GetToolBoxName(), L"Part") << "the box whose sheets are of the group";
        EXPECT_EQ(hider.GetActiveCaption(), L"View.Toolsheet.Part.Info");
        EXPECT_EQ(hider.GetHiddenSheets(),
                  (std::vector<std::wstring>{L"View.Toolsheet.Part.List", L"View.Toolsheet.Part.Assemblies"}))
            << "the multi-platform sheet has no page";
        // Three pages less the two hidden sheets leave one, the information page, which keeps the
        // box open.
        EXPECT_EQ(host.box.GetTabCount(), 1);
        EXPECT_TRUE(BoxShown()) << "the information page stays";
    }
    EXPECT_EQ(host.box.GetTabCount(), 3);
    EXPECT_EQ(Front(), L"View.Toolsheet.Part.Info");

    // Without the information page the whole box goes, and comes back.
    host.box.HidePage(pages[1].get());
    // With the information page hidden the tabs are the list and the assemblies, so index 1 now
    // means the assemblies page.
    host.box.Activate(1);
    {
        PartToolSheetsHider hider;
        EXPECT_FALSE(BoxShown());
    }
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(host.box.GetTabCount(), 2);
    EXPECT_EQ(Front(), L"View.Toolsheet.Part.Assemblies");
}

TEST_F(PartToolSheetsHiderTest, AHiddenBoxRecordsNothingAndOneClosedMeanwhileStaysClosed)
{
    host.frame.ShowControlBar(&host.box, FALSE, FALSE);
    {
        PartToolSheetsHider hider;
        EXPECT_TRUE(hider.GetHiddenSheets().empty());
        EXPECT_TRUE(hider.GetActiveCaption().empty());
    }
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(host.box.GetTabCount(), 3) << "nothing was taken out";

    host.frame.ShowControlBar(&host.box, TRUE, FALSE);
    {
        PartToolSheetsHider hider;
        ASSERT_TRUE(BoxShown());
        // The box is closed while the hider is still alive, so its destructor finds a state it
        // didn't leave behind and must not show the box again.
        host.frame.ShowControlBar(&host.box, FALSE, FALSE);
    }
    EXPECT_FALSE(BoxShown());
    // Only the information page is left: the list and the assemblies, taken out by the hider, are
    // not put back into a box that was closed meanwhile.
    EXPECT_EQ(host.box.GetTabCount(), 1);

    // Without the frame's tool sheets nothing happens.
    PartToolSheetsHider::SetToolSheets({});
    host.frame.ShowControlBar(&host.box, TRUE, FALSE);
    PartToolSheetsHider hider;
    EXPECT_TRUE(hider.GetToolBoxName().empty());
    // The count is still the one left by the block above, so this hider neither removed nor
    // restored a page.
    EXPECT_EQ(host.box.GetTabCount(), 1);
}
