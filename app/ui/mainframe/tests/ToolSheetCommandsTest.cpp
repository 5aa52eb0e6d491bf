// A tool-sheet group brought into one box: its pages leave their boxes (an emptied box
// hides), the last page is active, the box is found again by its title; the section page
// stays hidden; a single page toggles in its box.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/CDocView.h"
#include "ui/mainframe/commands/ToolSheetCommands.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

namespace {

using Kind = CToolSheetManager::Kind;

class Frame : public CFrameWnd {
public:
    void PostNcDestroy() override {}
};

class ToolSheetGroups : public ::testing::Test {
protected:
    ToolSheetGroups()
    {
        for (int kind = 0; kind < Kind::KindCount; ++kind)
            CToolSheetManager::RegisterPageFactory(Kind(kind), [kind] {
                return new CDockToolPage(CToolSheetManager::GetSheetName(Kind(kind)));
            });
        EXPECT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        frame.EnableDocking(CBRS_ALIGN_ANY);
        manager = std::make_unique<CToolSheetManager>(&frame);
    }
    ~ToolSheetGroups() override
    {
        manager.reset();
        frame.DestroyWindow();
        for (int kind = 0; kind < Kind::KindCount; ++kind)
            CToolSheetManager::RegisterPageFactory(Kind(kind), nullptr);
    }
    CDockToolPage* Page(const std::wstring& name) { return manager->CreateToolPageByName(name, false); }
    CDockToolBox* ShownBox(const wchar_t* title, const std::vector<std::wstring>& pages)
    {
        CDockToolBox* box = manager->CreateToolBox(title, 0);
        for (const std::wstring& name : pages)
            box->AddPage(Page(name));
        frame.ShowControlBar(box, TRUE, FALSE);
        // The first tab selected, as a layout leaves it.
        box->Activate(0);
        return box;
    }
    static const ToolSheetCommands::ToolSheet& Sheet(uint32_t command)
    {
        for (const ToolSheetCommands::ToolSheet& sheet : ToolSheetCommands::GetToolSheets())
            if (sheet.command == command)
                return sheet;
        throw std::out_of_range("no sheet");
    }

    Frame frame;
    std::unique_ptr<CToolSheetManager> manager;
};

TEST_F(ToolSheetGroups, PagesGatherInTheTitledBoxWithTheLastActive)
{
    for (uint32_t command : {38461u, 38465u, 38466u}) {
        SCOPED_TRACE(command);
        const std::vector<std::wstring>& pages = Sheet(command).pages;
        // The second page sits alone in a box of its own, the first beside a page of no group.
        CDockToolBox* alone = ShownBox(L"Alone", {pages[1]});
        CDockToolBox* shared = ShownBox(L"Shared", {pages[0], L"View.Toolsheet.Measure.Report"});
        std::vector<std::wstring> asked = pages;
        asked.insert(asked.begin() + 2, L"No.Such.Page");
        ToolSheetCommands::ShowToolSheet(*manager, L"Group", asked);

        CDockToolBox* target = manager->FindToolBoxByTitle(L"Group");
        ASSERT_NE(target, nullptr);
        for (const std::wstring& name : pages)
            EXPECT_EQ(Page(name)->GetParentToolBox(), target);
        EXPECT_EQ(target->GetTabCount(), int(pages.size()));
        EXPECT_EQ(target->GetActivePage(), Page(pages.back()));
        EXPECT_TRUE(target->IsVisible());
        EXPECT_EQ(alone->GetTabCount(), 0);
        EXPECT_FALSE(alone->IsVisible()) << "the emptied box hides";
        EXPECT_TRUE(shared->IsVisible()) << "a box that keeps a tab stays";

        // Again: the same box, nothing new.
        const size_t boxes = manager->GetToolBoxes().size();
        ToolSheetCommands::ShowToolSheet(*manager, L"Group", pages);
        EXPECT_EQ(manager->GetToolBoxes().size(), boxes);
        manager->DestroyToolPages(true);
    }
}

TEST_F(ToolSheetGroups, TheViewGroupNeverShowsTheSectionPage)
{
    const ToolSheetCommands::ToolSheet& view = Sheet(38461);
    CDockToolBox* sections = ShownBox(L"Sections", {ToolSheetCommands::kSectionPage});
    CDockToolPage* section = Page(ToolSheetCommands::kSectionPage);
    ASSERT_TRUE(manager->IsShown(section));
    ToolSheetCommands::ShowToolSheet(*manager, L"View", view.pages);
    ToolSheetCommands::HidePage(*manager, ToolSheetCommands::kSectionPage);
    EXPECT_FALSE(manager->IsShown(section));
    EXPECT_FALSE(sections->IsVisible());
    EXPECT_NE(section->GetParentToolBox(), manager->FindToolBoxByTitle(L"View"));
    // Hiding a page that was never made makes none.
    manager->DestroyToolPages(true);
    ToolSheetCommands::HidePage(*manager, ToolSheetCommands::kSectionPage);
    EXPECT_EQ(manager->CreateToolPageByName(ToolSheetCommands::kSectionPage, true), nullptr);
}

// The window closing: its pages go without the next page of a box being shown on the way,
// since a page shown works out what it shows (the part information checks the whole part).
TEST_F(ToolSheetGroups, PagesThatGoWithTheirBoxesShowNoOtherPage)
{
    struct Counting : CDockToolPage {
        Counting(const std::wstring& caption, int& shown) : CDockToolPage(caption), shown(shown) {}
        BOOL OnSetActive() override
        {
            ++shown;
            return TRUE;
        }
        int& shown;
    };
    int shown = 0;
    for (int kind = 0; kind < Kind::KindCount; ++kind)
        CToolSheetManager::RegisterPageFactory(Kind(kind), [kind, &shown] {
            return new Counting(CToolSheetManager::GetSheetName(Kind(kind)), shown);
        });
    const std::vector<std::wstring> names = {CToolSheetManager::GetSheetName(Kind(0)),
                                             CToolSheetManager::GetSheetName(Kind(1)),
                                             CToolSheetManager::GetSheetName(Kind(2))};
    CDockToolBox* box = ShownBox(L"Three", names);
    ASSERT_EQ(box->GetTabCount(), 3);
    ASSERT_GT(shown, 0) << "showing a page is counted";
    shown = 0;
    manager->DestroyToolPages(true);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(manager->GetToolBoxes().empty());
}

TEST_F(ToolSheetGroups, ASinglePageTogglesInItsBox)
{
    CDockToolBox* box = ShownBox(L"Fixtures", {L"Holdrex.View.Toolsheet.Fixtures"});
    CDockToolPage* page = manager->GetPage(Kind::HoldrexFixtures);
    ToolSheetCommands::TogglePage(*manager, page);
    EXPECT_FALSE(manager->IsShown(page));
    EXPECT_FALSE(box->IsVisible());
    ToolSheetCommands::TogglePage(*manager, page);
    EXPECT_TRUE(manager->IsShown(page));
    EXPECT_TRUE(box->IsVisible());
    ToolSheetCommands::TogglePage(*manager, nullptr);
    EXPECT_TRUE(manager->IsShown(page));
}

} // namespace
