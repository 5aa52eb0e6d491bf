// The tool boxes of the running program where a person finds them: docked in one column
// right of the view, one below the other without overlapping, the folded ones as their
// strips, each as wide as its pages ask; and the column's room they leave is painted, with no
// strip the screen's black shows through.
// Named to run before the multi-platform page test: its sheets rearrange the boxes for the
// rest of the shared run.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "PartListOnScreen.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

using app_screen::AppScreenHarness;

namespace box_column_screen {
namespace {

class BoxColumnScreenTest : public app_screen::SharedRunTest {};

// Grid, real measure, part tags, textures, report, annotation, drawing, attachments: sheets
// no box of the start-up layout holds, each opened in a box of its own, more than the column
// has room for.
constexpr UINT kSheetsOfBoxesOfTheirOwn[] = {38277, 38308, 38305, 38270, 38275, 38301, 38267, 38269};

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
    // Every box starts open, the fixing box among them.
    std::string foldedBoxes;
    for (const Box& box : boxes)
        if (box.folded)
            foldedBoxes += box.caption + " ";
    EXPECT_EQ(foldedBoxes, "") << "the folded boxes";
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const Box& box) { return box.caption == "Fix"; }))
        << "the fixing box shown";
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

// The shown controls of a window, deepest first within each branch.
void ShownControlsOf(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child)) {
            ShownControlsOf(child, out);
            out.push_back(child);
        }
}

// What the screen shows at the point is the window (or a child of it).
bool ShownAt(HWND window, POINT screen)
{
    HWND top = ::GetAncestor(window, GA_ROOT);
    ::ScreenToClient(top, &screen);
    HWND at = hvn::win::WindowShownAt(top, screen);
    return at && (at == window || ::IsChild(window, at));
}

bool ShownAtItsCentre(HWND window)
{
    return ShownAt(window, app_screen::Centre(AppScreenHarness::ScreenRect(window)));
}

// The start-up column fits: its lowest box, the open Fix box, ends inside the window
// with every control of it on the screen, and no scroll bar shows for it.
TEST_F(BoxColumnScreenTest, TheStartUpColumnEndsInsideTheWindowWithoutABar)
{
    harness->PumpUntil([] { return false; }, 1); // laid out and painted
    CDockBarEx* column = CDockBarEx::GetDockBar(harness->Frame(), AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(column->IsScrolling()) << "the start-up boxes fit";
    CDockToolBox* lowest = nullptr;
    for (CDockToolBox* b : harness->Frame()->GetToolSheetManager()->GetToolBoxes())
        if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd) && b->GetDockBar() == column &&
            (!lowest ||
             AppScreenHarness::ScreenRect(b->m_hWnd).bottom > AppScreenHarness::ScreenRect(lowest->m_hWnd).bottom))
            lowest = b;
    ASSERT_NE(lowest, nullptr);
    wchar_t caption[128] = {};
    ::GetWindowTextW(lowest->m_hWnd, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"Fix");
    EXPECT_FALSE(lowest->IsMinimized()) << "open";
    EXPECT_LE(AppScreenHarness::ScreenRect(lowest->m_hWnd).bottom, AppScreenHarness::ScreenRect(column->m_hWnd).bottom)
        << "the lowest box ends inside the column";
    // What the strip shows: its tabs, each at its centre, and its lowest row of pixels.
    const RECT strip = AppScreenHarness::ScreenRect(lowest->m_hWnd);
    EXPECT_TRUE(ShownAt(lowest->m_hWnd, {(strip.left + strip.right) / 2, strip.bottom - 1})) << "the strip's last row";
    HWND tabs = nullptr;
    for (HWND c = ::GetWindow(lowest->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c) && ::SendMessageW(c, TCM_GETITEMCOUNT, 0, 0) > 0)
            tabs = c;
    ASSERT_NE(tabs, nullptr) << "the strip's tabs";
    const int count = int(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT item{};
        ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item)));
        POINT centre = app_screen::Centre(item);
        ::ClientToScreen(tabs, &centre);
        EXPECT_TRUE(ShownAt(tabs, centre)) << "tab " << i << " at " << centre.y << " of the strip's " << strip.bottom;
    }
    // The part list starts at a third of the column at least, every row of it on the screen.
    CDockToolBox* part = nullptr;
    for (CDockToolBox* b : harness->Frame()->GetToolSheetManager()->GetToolBoxes()) {
        wchar_t text[128] = {};
        if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd))
            ::GetWindowTextW(b->m_hWnd, text, 128);
        if (std::wstring(text) == L"Part")
            part = b;
    }
    ASSERT_NE(part, nullptr);
    const RECT side = AppScreenHarness::ScreenRect(column->m_hWnd), partBox = AppScreenHarness::ScreenRect(part->m_hWnd);
    EXPECT_GE(partBox.bottom - partBox.top, (side.bottom - side.top) / 3) << "the part list's box";
    HWND list = app_screen::PartListControl(harness->FrameWindow());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(::IsWindowVisible(list) && ::IsChild(part->m_hWnd, list)) << "the part list chosen in its box";
    const int rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        RECT row{LVIR_BOUNDS};
        ASSERT_TRUE(::SendMessageW(list, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&row)));
        POINT centre{row.left + 20, (row.top + row.bottom) / 2};
        ::ClientToScreen(list, &centre);
        EXPECT_TRUE(ShownAt(list, centre)) << "row " << i << " of " << rows;
    }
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
    std::vector<UINT> opened;
    for (UINT command : kSheetsOfBoxesOfTheirOwn) {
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
        // A sheet whose box folded to make room for later ones is out of sight: its command
        // first brings it back into sight, as for a person, and then closes it.
        if (!sheets->IsInSight(sheets->GetToolPageByCommand(command))) {
            ::PostMessageW(harness->FrameWindow(), WM_COMMAND, command, 0);
            EXPECT_TRUE(harness->PumpUntil([&] { return sheets->IsInSight(sheets->GetToolPageByCommand(command)); }, 10))
                << "sheet " << command << " comes into sight";
        }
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

// Boxes pinned open fold no more, and sheets opened after them stack past the window's
// bottom: the column then shows a scroll bar, with which (its thumb dragged, the wheel over
// a box) a person reaches the lowest box's controls; the keyboard focus going into a box
// out of sight, and the command of a sheet scrolled away, scroll it back. With the sheets
// closed again the column fits and the bar goes.
TEST_F(BoxColumnScreenTest, BoxesTallerThanTheColumnScrollWithABarTheWheelAndTheFocus)
{
    CToolSheetManager* sheets = harness->Frame()->GetToolSheetManager();
    CDockBarEx* column = CDockBarEx::GetDockBar(harness->Frame(), AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_NE(column, nullptr);
    ASSERT_FALSE(column->IsScrolling()) << "the start-up boxes fit";
    // Every open box pinned before the next sheet opens; sheets open until the lowest box
    // lies wholly past the column's end when the column is scrolled to its top.
    std::vector<CDockToolBox*> pinned;
    const auto pinOpenBoxes = [&] {
        for (CDockToolBox* b : sheets->GetToolBoxes())
            if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd) && !b->IsMinimized() && !b->IsPushpined()) {
                b->SetPushpined(true);
                pinned.push_back(b);
            }
    };
    // The open box that ends lowest in the column (of any of its columns).
    const auto lowestOpenBox = [&] {
        CDockToolBox* lowest = nullptr;
        for (CDockToolBox* b : sheets->GetToolBoxes())
            if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd) && b->GetDockBar() == column && !b->IsMinimized() &&
                (!lowest ||
                 AppScreenHarness::ScreenRect(b->m_hWnd).bottom > AppScreenHarness::ScreenRect(lowest->m_hWnd).bottom))
                lowest = b;
        return lowest;
    };
    const auto reachesPastTheLowestBox = [&] {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        if (!column->IsScrolling() || !::GetScrollInfo(column->GetScrollBar().m_hWnd, SB_CTL, &info))
            return false;
        const RECT lowest = AppScreenHarness::ScreenRect(lowestOpenBox()->m_hWnd);
        return info.nMax + 1 - int(info.nPage) >= lowest.bottom - lowest.top;
    };
    std::vector<UINT> opened;
    for (UINT command : kSheetsOfBoxesOfTheirOwn) {
        if (reachesPastTheLowestBox())
            break;
        CDockToolPage* page = sheets->GetToolPageByCommand(command);
        if (page && sheets->IsShown(page))
            continue;
        pinOpenBoxes();
        ::PostMessageW(harness->FrameWindow(), WM_COMMAND, command, 0);
        if (harness->PumpUntil(
                [&] {
                    CDockToolPage* made = sheets->GetToolPageByCommand(command);
                    return made && sheets->IsShown(made);
                },
                10))
            opened.push_back(command);
    }
    // The sheets closed and the boxes unpinned however the case ends, as the cases after
    // this one find them.
    const auto closeAll = [&] {
        // A sheet scrolled out of sight comes into sight at its first command, and goes at
        // the next.
        for (UINT command : opened) {
            CDockToolPage* page = sheets->GetToolPageByCommand(command);
            for (int tries = 0; tries < 3 && sheets->IsShown(page); ++tries) {
                ::PostMessageW(harness->FrameWindow(), WM_COMMAND, command, 0);
                harness->PumpUntil([&] { return !sheets->IsShown(page) || sheets->IsInSight(page); }, 5);
            }
            EXPECT_FALSE(sheets->IsShown(page)) << "sheet " << command << " closes";
        }
        opened.clear();
        for (CDockToolBox* b : pinned) {
            b->SetPushpined(false);
            if (b->IsMinimized())
                b->SetMinimized(false);
        }
        pinned.clear();
        if (CWnd* view = harness->Frame()->GetActiveView())
            view->SetFocus();
    };
    struct AtTheEnd {
        std::function<void()> run;
        ~AtTheEnd() { run(); }
    } atTheEnd{closeAll};
    ASSERT_TRUE(column->IsScrolling()) << "the boxes never passed the column's end";
    harness->PumpUntil([] { return false; }, 1); // laid out and painted
    HWND bar = column->GetScrollBar().m_hWnd;
    EXPECT_TRUE(ShownAtItsCentre(bar)) << "the scroll bar shows";

    const RECT side = AppScreenHarness::ScreenRect(column->m_hWnd);
    // The sheet opened last was brought into sight as it opened.
    const RECT newest = AppScreenHarness::ScreenRect(sheets->GetToolPageByCommand(opened.back())->GetParentToolBox()->m_hWnd);
    if (newest.bottom - newest.top <= side.bottom - side.top)
        EXPECT_TRUE(newest.top >= side.top && newest.bottom <= side.bottom + 2) << "the newest box in sight";

    // The lowest box's controls the screen shows with the column scrolled to its end (a
    // page may lay a control under another).
    CDockToolBox* lowest = lowestOpenBox();
    ::SendMessageW(column->m_hWnd, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
    harness->PumpUntil([] { return false; }, 1);
    std::vector<HWND> controls;
    ShownControlsOf(lowest->m_hWnd, controls);
    std::erase_if(controls, [](HWND w) { return ::GetWindow(w, GW_CHILD) != nullptr || !ShownAtItsCentre(w); });
    ASSERT_FALSE(controls.empty()) << "the lowest box shows controls";
    HWND last = *std::max_element(controls.begin(), controls.end(), [](HWND a, HWND b) {
        return AppScreenHarness::ScreenRect(a).bottom < AppScreenHarness::ScreenRect(b).bottom;
    });

    // The wheel over a box's caption, notch by notch, scrolls up to the column's top.
    for (int notch = 0; notch < 100 && column->GetScrollPosition() > 0; ++notch) {
        POINT over{-1, -1};
        for (CDockToolBox* b : sheets->GetToolBoxes())
            if (b && b->m_hWnd && ::IsWindowVisible(b->m_hWnd) && b->GetDockBar() == column) {
                const RECT r = AppScreenHarness::ScreenRect(b->m_hWnd);
                if (r.top + 8 >= side.top && r.top + 8 < side.bottom)
                    over = {r.left + 20, r.top + 8};
            }
        ASSERT_GE(over.x, 0) << "a box's caption in sight";
        const int before = column->GetScrollPosition();
        AppScreenHarness::Click(over, 4);
        ASSERT_TRUE(harness->PumpUntil([&] { return column->GetScrollPosition() < before; }, 5))
            << "a notch over a caption scrolls, at " << before;
    }
    EXPECT_EQ(column->GetScrollPosition(), 0) << "the wheel scrolled to the top";
    EXPECT_TRUE(harness->PumpUntil([&] { return !ShownAtItsCentre(last); }, 5)) << "the lowest control out of sight";

    // The thumb dragged to the bar's end brings the lowest box's controls back.
    const RECT track = AppScreenHarness::ScreenRect(bar);
    const int arrow = ::GetSystemMetrics(SM_CYVSCROLL);
    const POINT thumb{(track.left + track.right) / 2, track.top + arrow + 4};
    AppScreenHarness::Button(thumb, true);
    harness->PumpUntil([] { return false; }, 1);
    AppScreenHarness::MoveTo({thumb.x, (thumb.y + track.bottom) / 2});
    harness->PumpUntil([] { return false; }, 1);
    AppScreenHarness::MoveTo({thumb.x, track.bottom + 40});
    harness->PumpUntil([] { return false; }, 1);
    AppScreenHarness::Button({thumb.x, track.bottom + 40}, false);
    ASSERT_TRUE(harness->PumpUntil([&] { return ::GetCapture() != bar; }, 5)) << "the bar let the pointer go";
    EXPECT_TRUE(harness->PumpUntil([&] { return ShownAtItsCentre(last); }, 10))
        << "dragged to " << column->GetScrollPosition();
    for (HWND w : controls)
        EXPECT_TRUE(ShownAtItsCentre(w)) << "a control of the lowest box out of sight after the drag";

    // The focus in a box near the column's top while it shows; scrolled to the end, the
    // column stays where the person scrolled to; Tab to the box's next control brings that
    // back into sight.
    SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(bar, SB_CTL, &range));
    const int end = range.nMax + 1 - int(range.nPage);
    ::SendMessageW(column->m_hWnd, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    harness->PumpUntil([] { return false; }, 1);
    ASSERT_EQ(column->GetScrollPosition(), 0);
    CDockToolBox* upper = nullptr;
    std::vector<HWND> stops;
    for (CDockToolBox* b : sheets->GetToolBoxes()) {
        if (upper || !b || !b->m_hWnd || !::IsWindowVisible(b->m_hWnd) || b->GetDockBar() != column)
            continue;
        stops.clear();
        ShownControlsOf(b->m_hWnd, stops);
        std::erase_if(stops, [&](HWND w) {
            return !(::GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) || !::IsWindowEnabled(w) || !ShownAtItsCentre(w) ||
                   AppScreenHarness::ScreenRect(w).bottom >= side.top + end; // still in sight at the end
        });
        if (stops.size() >= 2)
            upper = b;
    }
    ASSERT_NE(upper, nullptr) << "a box with two controls to Tab between that scroll out of sight";
    std::sort(stops.begin(), stops.end(), [](HWND a, HWND b) {
        return AppScreenHarness::ScreenRect(a).top < AppScreenHarness::ScreenRect(b).top;
    });
    AppScreenHarness::FocusOnScreen(harness->FrameWindow());
    ::SetFocus(stops.front());
    harness->PumpUntil([] { return false; }, 1);
    ::SendMessageW(column->m_hWnd, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
    harness->PumpUntil([] { return false; }, 1);
    EXPECT_EQ(column->GetScrollPosition(), end) << "the focus alone does not scroll back";
    EXPECT_FALSE(ShownAtItsCentre(stops.front())) << "the focused control scrolled out of sight";
    AppScreenHarness::Key(XK_Tab);
    EXPECT_TRUE(harness->PumpUntil(
        [&] {
            HWND focus = ::GetFocus();
            return focus && focus != stops.front() && ::IsChild(upper->m_hWnd, focus) && ShownAtItsCentre(focus);
        },
        10))
        << "the control Tab went to in sight, scrolled to " << column->GetScrollPosition();

    // Scrolled away, the lowest box's sheet is out of sight: its command brings it back
    // into sight instead of closing it.
    UINT lowestCommand = 0;
    for (UINT command : opened)
        if (sheets->GetToolPageByCommand(command)->GetParentToolBox() == lowest)
            lowestCommand = command;
    ASSERT_NE(lowestCommand, 0u) << "the lowest box holds a sheet the case opened";
    ::SendMessageW(column->m_hWnd, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    ASSERT_TRUE(harness->PumpUntil([&] { return !ShownAtItsCentre(last); }, 5));
    CDockToolPage* lowestPage = sheets->GetToolPageByCommand(lowestCommand);
    EXPECT_FALSE(sheets->IsInSight(lowestPage));
    ::PostMessageW(harness->FrameWindow(), WM_COMMAND, lowestCommand, 0);
    EXPECT_TRUE(harness->PumpUntil([&] { return ShownAtItsCentre(last); }, 10)) << "the sheet's command scrolls to it";
    EXPECT_TRUE(sheets->IsShown(lowestPage) && sheets->IsInSight(lowestPage));

    closeAll();
    EXPECT_TRUE(harness->PumpUntil([&] { return !column->IsScrolling(); }, 10)) << "the boxes fit again";
    EXPECT_EQ(column->GetScrollPosition(), 0);
    EXPECT_FALSE(::IsWindowVisible(bar));
}

} // namespace
} // namespace box_column_screen
