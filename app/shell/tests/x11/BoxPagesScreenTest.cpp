// The tool pages of the running program as a person meets them: the part list page shows in
// its tool box (a child of the box, whatever style its template gives), its list's pixels
// are the list's on the screen, and a click on a row selects that part.
// Named to run before the multi-platform page test: its "Part all" sheets rearrange the boxes
// for the rest of the shared run.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"

using app_screen::AppScreenHarness;

namespace {

class BoxPagesScreenTest : public app_screen::SharedRunTest {};

constexpr int kPartListId = 1340;

// The part list's control under the frame's tool boxes, null until there is one.
HWND PartListControl(HWND frame)
{
    struct Find {
        HWND found = nullptr;
    } find;
    EnumChildWindows(
        frame,
        [](HWND w, LPARAM l) -> BOOL {
            wchar_t cls[32]{};
            GetClassNameW(w, cls, 32);
            // A page shown once and hidden again keeps its window: the shown one counts.
            if (GetDlgCtrlID(w) == kPartListId && std::wstring(cls) == WC_LISTVIEWW) {
                reinterpret_cast<Find*>(l)->found = w;
                return !IsWindowVisible(w);
            }
            return TRUE;
        },
        LPARAM(&find));
    return find.found;
}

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

} // namespace
