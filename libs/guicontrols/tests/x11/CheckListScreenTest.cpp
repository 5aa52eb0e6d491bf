// The check list on a real screen (a private Xvfb): its boxes show as they are drawn
// headless, and a click through XTest on a box checks its row and tells the parent.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "guicontrols/lists/CChkListCtrl.h"
#include "ScreenSupport.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"

namespace {

// Column identifiers, not positions: kOn is 2, yet its column is at index 1. Check and GetCheck
// take the identifier, while BoxCentre uses the index.
constexpr UINT kName = 1, kOn = 2;

// Counts the list's check notifications. They are still reported as unhandled, so counting does
// not change what the sender gets back.
class Parent : public CWnd {
public:
    int changes = 0;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (CWnd::OnNotify(wParam, lParam, result))
            return TRUE;
        if (reinterpret_cast<const NMHDR*>(lParam)->code == CChkListCtrl::kCheckChanged)
            ++changes;
        return FALSE;
    }
};

// Finds the middle of the box column in screen coordinates, as both the pixel reads and the XTest
// pointer need them. The right edge is set from the column width, so with 40 pixels the point is
// 20 from the cell's left edge.
POINT BoxCentre(CChkListCtrl& list, int item)
{
    RECT cell{};
    list.GetSubItemRect(item, 1, LVIR_BOUNDS, cell);
    cell.right = cell.left + list.GetColumnWidth(1);
    POINT p{(cell.left + cell.right) / 2, cell.top + (cell.bottom - cell.top) / 2};
    ClientToScreen(list.m_hWnd, &p);
    return p;
}

unsigned long Ink()
{
    return screen_test::Rgb(GetSysColor(COLOR_WINDOWTEXT));
}

} // namespace

TEST(CheckListScreen, BoxesShowAndAClickChecksItsRow)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Check list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 460, 360),
                                nullptr, 0));
    CChkListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 260), &parent, 7));
    list.Init(0);
    list.AddColumn(kName, L"Name", 120);
    list.AddColumn(kOn, L"On", 40, 2);
    list.AddItem().Text(kName, L"checked").Check(kOn, 1);
    list.AddItem().Text(kName, L"open").Check(kOn, 0);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(parent.m_hWnd); }));
    // X refuses the focus to a window that is not viewable, so this has to follow the wait for
    // Shown.
    XSetInputFocus(x11_test::Observer(), ::Window(hvn::win::DisplayWindowOf(parent.m_hWnd)), RevertToParent,
                   CurrentTime);
    const POINT checked = BoxCentre(list, 0), open = BoxCentre(list, 1);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(checked.x, checked.y) == Ink(); }))
        << "the cross of the checked box";
    EXPECT_NE(x11_test::ScreenPixel(open.x, open.y), Ink()) << "the open box is empty";

    Display* d = x11_test::Observer();
    // Screen -1 means the screen the pointer is already on.
    XTestFakeMotionEvent(d, -1, open.x, open.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    // Xlib buffers requests; the flush sends the click before the waiting starts.
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return list.GetCheck(1, kOn) == 1; }));
    // Exactly one also shows that the two Check calls during the set-up sent no notification.
    EXPECT_EQ(parent.changes, 1);
    EXPECT_EQ(list.GetCheck(0, kOn), 1) << "the other row is not selected";
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(open.x, open.y) == Ink(); }))
        << "the screen shows the new cross";
    // The child goes before its parent, and the last pump handles the messages left by both.
    list.DestroyWindow();
    parent.DestroyWindow();
    hvn::win::PumpMessages();
}
