// The tool pages of the running program as a person meets them: the part list page shows in
// its tool box (a child of the box, whatever style its template gives), its list's pixels
// are the list's on the screen, and a click on a row selects that part; the fix information
// page's Update button lies inside its box and its click counts; every control of every
// shown box's pages can be reached.
// Named to run before the multi-platform page test: its "Part all" sheets rearrange the boxes
// for the rest of the shared run.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"
#include "PageScrollOnScreen.h"
#include "PartListOnScreen.h"

#include <cwchar>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/toolpages/partinfo/PartFixInfoPage.h"

using app_screen::AppScreenHarness;

namespace {

class BoxPagesScreenTest : public app_screen::SharedRunTest {};

using app_screen::PartListControl;

uint32_t SelectedParts()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? CorvanCore::DataSet::CountParts(application->GetDatabase()->GetActiveDataSet(), true) : 0;
}

bool RowSelected(HWND list, int row)
{
    return (SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The centre of a row's cell in a column, in screen coordinates.
POINT CellPoint(HWND list, int row, int column)
{
    RECT r{};
    r.top = column;
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETSUBITEMRECT, WPARAM(row), LPARAM(&r));
    if (column == 0) // the first column's rectangle is the whole row's
        r.right = r.left + int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
}

// The part list's columns as the page first shows them: a plain one, then the selection check.
constexpr int kPlainColumn = 0;
constexpr int kSelectedColumn = 1;

TEST_F(BoxPagesScreenTest, PartListPageShowsInItsBoxAndAClickOnARowSelectsThePart)
{
    HWND list = nullptr;
    ASSERT_TRUE(harness->PumpUntil([&] {
        list = PartListControl(frame);
        return list && IsWindowVisible(list) && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) >= 2;
    })) << "no shown part list with the run's two parts";

    // The page is a child of its box's tab strip, so it shares the box's top-level window.
    HWND page = GetParent(list);
    const LONG style = LONG(GetWindowLongW(page, GWL_STYLE));
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION));
    HWND top = GetAncestor(GetParent(page), GA_ROOT);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(GetAncestor(list, GA_ROOT), top);
    EXPECT_TRUE(AppScreenHarness::Mapped(top));

    // What the screen shows where the list's first row is, is the list.
    POINT inTop = CellPoint(list, 0, kPlainColumn);
    ScreenToClient(top, &inTop);
    HWND shown = hvn::win::WindowShownAt(top, inTop);
    EXPECT_TRUE(shown == list || IsChild(list, shown)) << "the list's pixels are another window's";

    // A click in a row highlights it: the click reaches the list.
    const int target = RowSelected(list, 0) ? 1 : 0;
    AppScreenHarness::Click(CellPoint(list, target, kPlainColumn));
    EXPECT_TRUE(harness->PumpUntil([&] { return RowSelected(list, target); }))
        << "row " << target << " not highlighted";

    // A click on a row's selection check selects or deselects its part, one part more or
    // fewer; a second click (past the double-click time) brings the selection back.
    const uint32_t before = SelectedParts();
    const auto pause = [&] { harness->PumpUntil([] { return false; }, 1); };
    pause();
    AppScreenHarness::Click(CellPoint(list, target, kSelectedColumn));
    EXPECT_TRUE(harness->PumpUntil([&] { return SelectedParts() != before; })) << "the check click changed nothing";
    const uint32_t after = SelectedParts();
    EXPECT_TRUE(after + 1 == before || after == before + 1) << before << " selected parts became " << after;
    pause();
    AppScreenHarness::Click(CellPoint(list, target, kSelectedColumn));
    EXPECT_TRUE(harness->PumpUntil([&] { return SelectedParts() == before; })) << "the second click did not undo";
}


// What of a window the screen can show: its rectangle cut by every ancestor's client area.
RECT VisibleRect(HWND window)
{
    RECT visible = AppScreenHarness::ScreenRect(window);
    for (HWND up = GetParent(window); up; up = GetParent(up)) {
        RECT client{};
        GetClientRect(up, &client);
        POINT origin{0, 0};
        ClientToScreen(up, &origin);
        OffsetRect(&client, origin.x, origin.y);
        IntersectRect(&visible, &visible, &client);
        if (!(GetWindowLongW(up, GWL_STYLE) & WS_CHILD))
            break;
    }
    return visible;
}

// A shown vertical scroll bar among the windows that hold `window` or beside them (the dock
// column's bar scrolls the boxes).
bool ScrolledByABar(HWND window)
{
    for (HWND up = GetParent(window); up && (GetWindowLongW(up, GWL_STYLE) & WS_CHILD); up = GetParent(up)) {
        if (GetWindowLongW(up, GWL_STYLE) & WS_VSCROLL)
            return true;
        for (HWND child = GetWindow(up, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t cls[32]{};
            GetClassNameW(child, cls, 32);
            if (std::wstring(cls) == L"ScrollBar" && IsWindowVisible(child))
                return true;
        }
    }
    return false;
}

CToolSheetManager* Sheets(AppScreenHarness* harness)
{
    return harness->Frame() ? harness->Frame()->GetToolSheetManager() : nullptr;
}

TEST_F(BoxPagesScreenTest, FixInformationPageUpdatesItsCountsOnAClickOnUpdate)
{
    CToolSheetManager* sheets = Sheets(harness);
    ASSERT_NE(sheets, nullptr);
    auto* page = dynamic_cast<CToolPagePartFixInfo*>(sheets->GetPage(CToolSheetManager::PartFixInfo));
    ASSERT_NE(page, nullptr) << "no fix information page at start-up";
    const bool shownBefore = sheets->IsShown(page);
    CDockToolBox* box = page->GetParentToolBox();
    ASSERT_NE(box, nullptr);
    const int activeBefore = box->GetActiveIndex();
    sheets->SetToolPageVisible(true, page, true);
    box->Activate(page);
    ASSERT_TRUE(harness->PumpUntil([&] { return page->m_hWnd && page->IsWindowVisible(); })) << "the page is not shown";

    // Only the shells are counted, and only when asked.
    const bool autoBefore = page->IsAutoUpdate();
    page->SetAutoUpdate(false);
    page->CheckDlgButton(CToolPagePartFixInfo::kAutoUpdate, BST_UNCHECKED);
    for (const CToolPagePartFixInfo::Option& option : CToolPagePartFixInfo::kOptions)
        page->CheckDlgButton(int(option.box), option.box == CToolPagePartFixInfo::kShells ? BST_CHECKED : BST_UNCHECKED);
    page->ClearInfo();
    HWND update = ::GetDlgItem(page->m_hWnd, CToolPagePartFixInfo::kUpdate);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(harness->PumpUntil([&] { return IsWindowEnabled(update) != FALSE; }))
        << "Update stays greyed with the run's parts";

    // Below its box's end, the button is reached as a person does: the wheel over the page's
    // bar, which scrolls the page inside its box.
    EXPECT_TRUE(app_screen::WheelIntoSight(*harness, update)) << "the wheel does not bring Update in sight";
    // The button is on the screen, and a person's click reaches it.
    const RECT button = AppScreenHarness::ScreenRect(update);
    const RECT visible = VisibleRect(update);
    EXPECT_TRUE(visible.top == button.top && visible.bottom == button.bottom)
        << "Update is cut by its box: visible " << visible.top << ".." << visible.bottom << " of " << button.top
        << ".." << button.bottom;
    POINT centre = app_screen::Centre(button);
    EXPECT_TRUE(PtInRect(&visible, centre));
    HWND top = GetAncestor(update, GA_ROOT);
    POINT inTop = centre;
    ScreenToClient(top, &inTop);
    EXPECT_EQ(hvn::win::WindowShownAt(top, inTop), update) << "another window covers Update";
    AppScreenHarness::Click(centre);
    HWND shells = ::GetDlgItem(page->m_hWnd, 3225);
    ASSERT_NE(shells, nullptr);
    wchar_t text[32]{};
    EXPECT_TRUE(harness->PumpUntil([&] { return GetWindowTextW(shells, text, 32) > 0; }))
        << "the click on Update counted nothing";
    EXPECT_GE(std::wcstol(text, nullptr, 10), 1) << "shells of the shown part";
    for (UINT other : {5835u, 1191u, 5839u, 5840u})
        EXPECT_EQ(GetWindowTextLengthW(::GetDlgItem(page->m_hWnd, int(other))), 0) << "unticked " << other << " counted";

    // The run goes on: the page and its box as they were.
    page->SetAutoUpdate(autoBefore);
    if (activeBefore >= 0)
        box->Activate(activeBefore);
    if (!shownBefore)
        sheets->HideToolPage(page);
    harness->PumpOnce();
}

// Every page of every shown tool box, activated in turn: each of its shown controls lies
// wholly inside what the box shows, or a scroll bar of what holds the box reaches it. A box
// an earlier one's tall page folded is opened for its turn, as a click on its strip would.
TEST_F(BoxPagesScreenTest, EveryControlOfEveryBoxPageIsReachable)
{
    CToolSheetManager* sheets = Sheets(harness);
    ASSERT_NE(sheets, nullptr);
    int checked = 0;
    std::set<std::wstring> pagesChecked;
    std::vector<std::pair<CDockToolBox*, bool>> folded;
    for (CDockToolBox* box : sheets->GetToolBoxes())
        if (box && box->m_hWnd)
            folded.emplace_back(box, box->IsMinimized());
    for (CDockToolBox* box : sheets->GetToolBoxes()) {
        if (!box || !box->m_hWnd || !box->IsWindowVisible())
            continue;
        if (box->IsMinimized())
            box->SetMinimized(false);
        const int activeBefore = box->GetActiveIndex();
        for (int index = 0; index < box->GetTabCount(); ++index) {
            CDockToolPage* page = box->GetPage(index);
            box->Activate(index);
            if (!harness->PumpUntil([&] { return page->m_hWnd && page->IsWindowVisible(); }, 5))
                continue; // a page with nothing to show for the run
            harness->PumpOnce();
            const std::string name(page->GetCaption().begin(), page->GetCaption().end());
            for (HWND control = GetWindow(page->m_hWnd, GW_CHILD); control;
                 control = GetWindow(control, GW_HWNDNEXT)) {
                const RECT whole = AppScreenHarness::ScreenRect(control);
                // The page's gradient lies behind its controls and starts above it on purpose.
                if (!IsWindowVisible(control) || IsRectEmpty(&whole) ||
                    UINT(GetDlgCtrlID(control)) == CDockToolPage::GetGradientStatic())
                    continue;
                ++checked;
                pagesChecked.insert(page->GetCaption());
                const RECT visible = VisibleRect(control);
                EXPECT_TRUE(EqualRect(&visible, &whole) || ScrolledByABar(control))
                    << name << ": control " << GetDlgCtrlID(control) << " at x " << whole.left << ".." << whole.right
                    << ", y " << whole.top << ".." << whole.bottom << " shows only x " << visible.left << ".."
                    << visible.right << ", y " << visible.top << ".." << visible.bottom;
            }
        }
        if (activeBefore >= 0)
            box->Activate(activeBefore);
    }
    // The run goes on with the boxes as they were.
    for (const auto& [box, minimized] : folded)
        if (box->IsMinimized() != minimized)
            box->SetMinimized(minimized);
    harness->PumpOnce();
    EXPECT_GT(checked, 0) << "no shown box page had a control";
    // The tallest templates, whose lower rows once lay below their box, were among them.
    for (const wchar_t* tall : {L"View.Toolsheet.Part.Info", L"View.Toolsheet.View.MultiSection",
                                L"View.Toolsheet.View.Support"})
        EXPECT_EQ(pagesChecked.count(tall), 1u) << std::string(tall, tall + std::wcslen(tall)) << " not checked";
}

} // namespace
