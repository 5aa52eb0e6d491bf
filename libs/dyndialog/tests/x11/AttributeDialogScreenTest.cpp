// The attribute dialog on a real screen (a private Xvfb): the page shows its rows with the
// file row's button, a click through XTest on the row opens its edit box, and a click on
// Apply reaches the dialog's hook while the dialog stays open.
#include <gtest/gtest.h>

#include <vector>

#include "dyndialog/pagedialog/CDialogDynamicAttributes.h"
#include "dyndialog/topics/MControlTrackWnd.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
// Last: Xlib's macros (Status, None, Bool) would rename the platform's own words.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "guicontrols/tests/x11/ScreenSupport.h"

namespace {

class Page : public MTopicPage {
public:
    ControlHandle files, text;
};

class Dialog : public CDialogDynamicAttributes {
public:
    using CDialogDynamicAttributes::CDialogDynamicAttributes;
    using CDialogDynamicAttributes::m_buttons;
    std::vector<UINT> hooked;

protected:
    BOOL _InitControls() override { return TRUE; }
    void _OnButtonClicked(const CDialogDynamicAttributesButtonInfo& info) override { hooked.push_back(info.id); }
};

void ClickAt(POINT p)
{
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

} // namespace

TEST(AttributeDialogScreen, ThePageShowsAndClicksReachRowsAndButtons)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    Page page;
    Dialog dialog(L"Attributes", &page, nullptr);
    dialog.SetButton(g_button_okcancelapply);
    ASSERT_TRUE(dialog.Create());
    ASSERT_NE(page.GetSafeHwnd(), nullptr);
    page.AddTopic(L"Files", true);
    page.files = page.AddFileEdit(L"Parts", true, false);
    page.text = page.AddString(L"Note", false);
    page.SetFileName(page.files, L"/a/part.stl", 0);
    page.SetString(page.text, L"a&b");
    page.InvalidateLayout();
    page.Invalidate();
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(dialog.m_hWnd); }));
    XSetInputFocus(x11_test::Observer(), ::Window(hvn::win::DisplayWindowOf(dialog.m_hWnd)), RevertToParent,
                   CurrentTime);

    // The file row's button: a light face with grey dots below its middle.
    CRect cell;
    page.GetRectControl(page.files.Get(), cell);
    const int row = page.GetDefaultItemHeight();
    POINT face{cell.right - row + 3, cell.top + 3}, dot{(2 * cell.right - row) / 2, (cell.top + cell.bottom) / 2 + 2};
    ClientToScreen(page.m_hWnd, &face);
    ClientToScreen(page.m_hWnd, &dot);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(face.x, face.y) == 0xEEEEEEu; }))
        << "the button's face";
    EXPECT_EQ(x11_test::ScreenPixel(dot.x, dot.y), 0x777777u) << "a dot";

    // A click on the row's text opens the box over it, up to the button.
    POINT onText{cell.left + 10, (cell.top + cell.bottom) / 2};
    ClientToScreen(page.m_hWnd, &onText);
    ClickAt(onText);
    EXPECT_TRUE(x11_test::PumpUntil([] { return MControls::MControlTrackWnd::GetTrackWnd() != nullptr; }));
    if (CWnd* box = MControls::MControlTrackWnd::GetTrackWnd()) {
        CString shown;
        box->GetWindowText(shown);
        EXPECT_EQ(std::wstring(shown), L"/a/part.stl");
    }

    // Apply: the hook, and the dialog stays.
    ASSERT_EQ(dialog.m_buttons.size(), 3u);
    CRect apply;
    dialog.m_buttons[2]->GetWindowRect(&apply);
    ClickAt(POINT{apply.CenterPoint().x, apply.CenterPoint().y});
    EXPECT_TRUE(x11_test::PumpUntil([&] { return !dialog.hooked.empty(); }));
    EXPECT_EQ(dialog.hooked, std::vector<UINT>{100});
    EXPECT_TRUE(IsWindow(dialog.m_hWnd));
    EXPECT_TRUE(screen_test::Shown(dialog.m_hWnd));
    dialog.DestroyWindow();
    hvn::win::PumpMessages();
}
