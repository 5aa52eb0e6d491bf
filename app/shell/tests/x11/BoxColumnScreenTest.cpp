// The tool boxes of the running program where a person finds them: docked in one column
// right of the view, one below the other without overlapping, the folded ones as their
// strips, each as wide as its pages ask; and the column's room they leave is painted, with no
// strip the screen's black shows through.
// Named to run before the multi-platform page test: its sheets rearrange the boxes for the
// rest of the shared run.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/Menu.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;

namespace box_column_screen {
namespace {

class BoxColumnScreenTest : public app_screen::SharedRunTest {};

TEST_F(BoxColumnScreenTest, TheBoxesStandDockedInOneColumnRightOfTheViewOneBelowTheOther)
{
    harness->PumpUntil([] { return false; }, 1); // laid out and painted
    struct Box {
        std::string caption;
        RECT screen;
        bool folded;
    };
    std::vector<Box> boxes;
    for (CDockToolBox* b : harness->Frame()->GetToolSheetManager()->GetToolBoxes())
        if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd)) {
            EXPECT_TRUE(b->IsDocked()) << "a box floats";
            wchar_t caption[128] = {};
            ::GetWindowTextW(b->m_hWnd, caption, 128);
            const std::wstring text(caption);
            boxes.push_back({std::string(text.begin(), text.end()), AppScreenHarness::ScreenRect(b->m_hWnd),
                             b->IsMinimized()});
        }
    ASSERT_GE(boxes.size(), 3u) << "the view, part and measuring boxes at least";
    // The fixing box starts folded, its pages a click away.
    std::string foldedBoxes;
    for (const Box& box : boxes)
        if (box.folded)
            foldedBoxes += box.caption + " ";
    EXPECT_EQ(foldedBoxes, "Fix ") << "the folded boxes";
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.screen.top < b.screen.top; });

    CWnd* view = harness->Frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    const RECT scene = AppScreenHarness::ScreenRect(view->m_hWnd);
    RECT client{};
    ::GetClientRect(harness->FrameWindow(), &client);
    POINT corner{client.right, client.bottom};
    ::ClientToScreen(harness->FrameWindow(), &corner);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        SCOPED_TRACE(box.caption);
        EXPECT_GE(box.screen.left, scene.right) << "right of the view";
        EXPECT_LE(box.screen.right, corner.x) << "inside the main window";
        if (i > 0)
            EXPECT_GE(box.screen.top, boxes[i - 1].screen.bottom) << "below " << boxes[i - 1].caption;
        EXPECT_LE(box.screen.bottom, corner.y) << "on the window";
    }

    // The column from the first box's top to the view's bottom: no row of it is the
    // screen's black from side to side.
    const LONG left = std::min_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
                          return a.screen.left < b.screen.left;
                      })->screen.left;
    int blackRows = 0;
    for (LONG y = boxes.front().screen.top; y < scene.bottom; ++y) {
        const RECT row{left, y, corner.x, y + 1};
        if (AppScreenHarness::CountPixels(row, RGB(0, 0, 0)) == int(row.right - row.left))
            ++blackRows;
    }
    EXPECT_EQ(blackRows, 0) << "rows of black in the box column";
}

// The entry of a menu that holds the command, itself or in the submenus under it; -1 when none.
int EntryLeadingTo(HMENU menu, UINT command)
{
    for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuItemID(menu, i) == command)
            return i;
        if (HMENU sub = ::GetSubMenu(menu, i); sub && EntryLeadingTo(sub, command) >= 0)
            return i;
    }
    return -1;
}

// View > Tool sheets > Part > List takes the part list out of the Part box, and again puts it
// back, each by clicks through the menus as a person goes.
TEST_F(BoxColumnScreenTest, ViewToolSheetsPartListHidesAndShowsThePartList)
{
    CDockToolBox* part = nullptr;
    for (CDockToolBox* b : harness->Frame()->GetToolSheetManager()->GetToolBoxes()) {
        wchar_t caption[128] = {};
        if (b && b->m_hWnd)
            ::GetWindowTextW(b->m_hWnd, caption, 128);
        if (std::wstring(caption) == L"Part")
            part = b;
    }
    ASSERT_NE(part, nullptr) << "the Part box";
    const int tabs = part->GetTabCount();
    ASSERT_GE(tabs, 2);
    const auto choose = [&](int expectedTabs) {
        HMENU view = nullptr, sheets = nullptr, sheet = nullptr;
        const UINT list = UINT(harness->Frame()->GetController()->GetCommandId(L"View.Toolsheet.Part.List"));
        const auto clickEntry = [&](HMENU menu, int index) {
            RECT r{};
            ::GetMenuItemRect(harness->FrameWindow(), menu, UINT(index), &r);
            AppScreenHarness::Click(app_screen::Centre(r));
        };
        return harness->Run({
            {"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] {
                 // File, Edit, View: the bar's third menu.
                 HMENU bar = ::GetMenu(harness->FrameWindow());
                 view = ::GetSubMenu(bar, 2);
                 RECT r{};
                 ::GetMenuItemRect(harness->FrameWindow(), bar, 2, &r);
                 AppScreenHarness::Click(app_screen::Centre(r));
             }},
            {"View open", [&] { return view && AppScreenHarness::MenuPopup() && EntryLeadingTo(view, list) >= 0; },
             [&] {
                 const int at = EntryLeadingTo(view, list);
                 sheets = ::GetSubMenu(view, at);
                 clickEntry(view, at);
             }},
            {"Tool sheets open",
             [&] {
                 RECT r{};
                 return sheets && ::GetMenuItemRect(nullptr, sheets, 0, &r) && EntryLeadingTo(sheets, list) >= 0;
             },
             [&] {
                 const int at = EntryLeadingTo(sheets, list);
                 sheet = ::GetSubMenu(sheets, at);
                 clickEntry(sheets, at);
             }},
            {"Part open",
             [&] {
                 RECT r{};
                 return sheet && ::GetMenuItemRect(nullptr, sheet, 0, &r) && EntryLeadingTo(sheet, list) >= 0;
             },
             [&] { clickEntry(sheet, EntryLeadingTo(sheet, list)); }},
            {"the box's tabs changed, the menu closed",
             [&] { return !AppScreenHarness::MenuPopup() && part->GetTabCount() == expectedTabs; }, {}},
        }, 10);
    };
    EXPECT_EQ(choose(tabs - 1), "") << "tabs " << part->GetTabCount();
    EXPECT_EQ(choose(tabs), "") << "tabs " << part->GetTabCount();
}


// Sheets opened one after the other by their commands, each in a box of its own, never leave
// the view narrower than a person can work in: a box with no room for a column of its own
// stacks below the column, which folds its other boxes to make room. Closed again by the
// same commands, every box goes and the view has its width back.
TEST_F(BoxColumnScreenTest, ManySheetsOpenedByTheirCommandsLeaveTheViewItsMinimumWidthAndGoWithTheirPages)
{
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    CWnd* view = harness->Frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    const auto viewWidth = [&] {
        RECT r{};
        ::GetClientRect(view->m_hWnd, &r);
        return LONG(r.right - r.left);
    };
    const LONG before = viewWidth();
    ASSERT_GE(before, CToolSheetManager::kMinimumViewWidth);
    const auto shownFloating = [&] {
        int n = 0;
        for (CDockToolBox* b : sheets->GetToolBoxes())
            if (b && b->m_hWnd && b->IsFloating() && b->GetDockingFrame() &&
                ::IsWindowVisible(b->GetDockingFrame()->m_hWnd))
                ++n;
        return n;
    };
    ASSERT_EQ(shownFloating(), 0) << "no box floats before";
    std::vector<CDockToolBox*> open;
    for (CDockToolBox* b : sheets->GetToolBoxes())
        if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd) && !b->IsMinimized())
            open.push_back(b);
    RECT client{};
    ::GetClientRect(harness->FrameWindow(), &client);
    POINT corner{client.right, client.bottom};
    ::ClientToScreen(harness->FrameWindow(), &corner);
    // Grid, real measure, part tags, textures, report, annotation, drawing, attachments:
    // sheets no box of the start-up layout holds, each more than the column has room for.
    const UINT commands[] = {38277, 38308, 38305, 38270, 38275, 38301, 38267, 38269};
    std::vector<UINT> opened;
    for (UINT command : commands) {
        CDockToolPage* page = sheets->GetToolPageByCommand(command);
        if (page && sheets->IsShown(page))
            continue;
        ::PostMessageW(harness->FrameWindow(), WM_COMMAND, command, 0);
        const bool shown = harness->PumpUntil(
            [&] {
                CDockToolPage* made = sheets->GetToolPageByCommand(command);
                return made && sheets->IsShown(made);
            },
            10);
        if (!shown)
            continue; // a sheet this module does not offer
        opened.push_back(command);
        SCOPED_TRACE(command);
        EXPECT_GE(viewWidth(), CToolSheetManager::kMinimumViewWidth) << "the view keeps its minimum width";
        // The sheet just opened is there to be used: docked, open, inside the window.
        CDockToolBox* box = sheets->GetToolPageByCommand(command)->GetParentToolBox();
        EXPECT_TRUE(box->IsDocked());
        EXPECT_FALSE(box->IsMinimized());
        EXPECT_LE(AppScreenHarness::ScreenRect(box->m_hWnd).bottom, corner.y + 2) << "inside the window";
    }
    ASSERT_GE(opened.size(), 5u) << "enough sheets opened to fill the column";
    EXPECT_EQ(shownFloating(), 0) << "no box floats";

    for (UINT command : opened) {
        ::PostMessageW(harness->FrameWindow(), WM_COMMAND, command, 0);
        EXPECT_TRUE(harness->PumpUntil([&] { return !sheets->IsShown(sheets->GetToolPageByCommand(command)); }, 10))
            << "sheet " << command << " closes";
    }
    // The boxes folded to make room open again, as the cases after this one find them.
    for (CDockToolBox* b : open)
        if (b->IsMinimized())
            b->SetMinimized(false);
    EXPECT_TRUE(harness->PumpUntil([&] { return viewWidth() == before; }, 10))
        << "view " << viewWidth() << " of " << before;
}

} // namespace
} // namespace box_column_screen
