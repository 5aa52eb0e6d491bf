// The attribute window on a real screen (a private Xvfb): a folded topic's header is drawn
// with its triangle, and a click on it through XTest unfolds the topic and moves the rows.
#include <gtest/gtest.h>

#include "dyndialog/attributes/CWndAttributes.h"
#include "platform/tests/x11/XServer.h"
#include "platform/win/window/Display.h"
#include "platform/win/window/Input.h"
// Last: Xlib's macros (Status, None, Bool) would rename the platform's own words.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "guicontrols/tests/x11/ScreenSupport.h"

namespace {

class Sheet : public CWndAttributes {
public:
    using CWndAttributes::_AddBool;
    using CWndAttributes::_AddTopic;
    using CWndAttributes::_GetRowIndex;
    bool unfolded = false;
    void OnDynCheck(uint32_t, bool expanded) override { unfolded = expanded; }

protected:
    void _BuildAttributes() override {}
    void _UpdateAttributes() override {}
};

} // namespace

TEST(AttributeWindowScreen, AClickOnAFoldedHeaderUnfoldsItsTopic)
{
    ASSERT_TRUE(x11_test::Failure().empty()) << x11_test::Failure();
    ASSERT_NE(x11_test::Observer(), nullptr);
    hvn::win::ResetInputState();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"Message", L"", WS_POPUP, CRect(30, 30, 470, 330), nullptr, 0));
    Sheet sheet;
    ASSERT_TRUE(sheet.Create(&host, CRect(0, 0, 412, 300)));
    const uint32_t topic = sheet._AddTopic(L"Folded", false);
    const uint32_t flag = sheet._AddBool(topic, L"Flag", 0);
    sheet._UpdatePositionControls();
    host.ShowWindow(SW_SHOW);
    ASSERT_TRUE(x11_test::PumpUntil([&] { return screen_test::Shown(host.m_hWnd); }));

    // The flag's row takes no height while folded; the header's triangle is black.
    long top = 0, bottom = 0;
    sheet._GetGrid().GetRowExtent(unsigned(sheet._GetRowIndex(flag)), top, bottom);
    EXPECT_EQ(bottom - top, 0);
    POINT triangle{5 + 2 + 5, 5 + 2 + 8}; // inside the folded triangle (4,4) (8,8) (4,12) of the button
    ClientToScreen(sheet.m_hWnd, &triangle);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return x11_test::ScreenPixel(triangle.x, triangle.y) == 0x000000u; }))
        << "the header's triangle";

    POINT header{5 + 60, 5 + 10};
    ClientToScreen(sheet.m_hWnd, &header);
    Display* d = x11_test::Observer();
    XTestFakeMotionEvent(d, -1, header.x, header.y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    EXPECT_TRUE(x11_test::PumpUntil([&] { return sheet.unfolded; }));
    sheet._GetGrid().GetRowExtent(unsigned(sheet._GetRowIndex(flag)), top, bottom);
    EXPECT_EQ(bottom - top, 20);
    host.DestroyWindow();
    hvn::win::PumpMessages();
}
