// The real measurements page's two buttons and the commands they send the main window, the
// page the current measurement page once shown; the top bar's right-hand buttons kept at its
// right edge, and its classic background.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/toolpages/smallpages/ToolPageRealMeasurements.h"
#include "ui/toolpages/smallpages/TopBar.h"

namespace {

// The main window, recording the commands it is sent.
struct CommandRecordingWindow : CWnd {
    // The window creates itself on construction, so it can receive messages as soon as the fixture
    // makes it the main window.
    CommandRecordingWindow() { CreateEx(0, L"Message", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, 0); }
    ~CommandRecordingWindow() override { DestroyWindow(); }
    // Notes the low word of each WM_COMMAND, which holds the command id, and then lets the base
    // class handle the message as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};

class RealMeasurementsPageTest : public doctest_support::DocumentTest {
protected:
    RealMeasurementsPageTest()
    {
        // The page's commands go to the application's main window, so the recorder is put in that
        // place before the page exists. The destructor resets the pointer before the recorder, a
        // member, is destroyed.
        winApp.m_pMainWnd = &main;
        page = std::make_unique<CToolPageRealMeasurements>();
        host.Show(*page);
    }
    ~RealMeasurementsPageTest() override
    {
        // The box has to let go of the page before the page is deleted, or it would keep a pointer
        // to a dead one.
        host.box.RemovePage(page.get(), true);
        page.reset();
        winApp.m_pMainWnd = nullptr;
    }

    CommandRecordingWindow main;
    toolpagestest::PageHost host{L"Measure"};
    std::unique_ptr<CToolPageRealMeasurements> page;
};

TEST_F(RealMeasurementsPageTest, TwoButtonsSendTheMainWindowTheirCommands)
{
    EXPECT_EQ(CMeasurementGroupedDockPropertyPage::GetActivePage(), page.get()) << "shown, it is the current measurement page";
    std::vector<UINT> shown;
    // Walks the page's direct children in window order and keeps the visible ones, so the
    // comparison checks their sequence too and fails on an extra visible control.
    for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            shown.push_back(UINT(::GetDlgCtrlID(child)));
    EXPECT_EQ(shown, (std::vector<UINT>{CToolPageRealMeasurements::kStartButton,
                                        CToolPageRealMeasurements::kPreferencesButton}));
    CRect start, preferences;
    // GetWindowRect gives screen coordinates. They are converted to the page's client area so that
    // the expected numbers don't depend on where the frame stands.
    page->GetStartButton().GetWindowRect(&start);
    page->ScreenToClient(&start);
    page->GetPreferencesButton().GetWindowRect(&preferences);
    page->ScreenToClient(&preferences);
    // The start button is 150 wide and 32 high. It ends at 160, and a gap of 10 puts the
    // preferences button at 170.
    EXPECT_EQ(start, CRect(10, 10, 160, 42));
    EXPECT_EQ(preferences, CRect(170, 10, 270, 42));
    CString text;
    page->GetStartButton().GetWindowText(text);
    EXPECT_EQ(text, L"Measure the parts");
    EXPECT_EQ(page->GetStartButton().GetCurrentBitmap(), 2);

    // Each click is sent as the notification a button gives its parent, with the id in the low
    // word and BN_CLICKED in the high word. The page has to turn it into a different command for
    // the main window.
    for (UINT id : {CToolPageRealMeasurements::kStartButton, CToolPageRealMeasurements::kPreferencesButton})
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    EXPECT_EQ(main.commands, (std::vector<UINT>{41514, 41515}));
}

class TopBarTest : public ::testing::Test {
protected:
    TopBarTest()
    {
        frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600));
        bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP);
    }
    ~TopBarTest() override
    {
        // The bar is a child of the frame and is destroyed before it.
        bar.DestroyWindow();
        frame.DestroyWindow();
    }
    // Returns a button's rectangle in the bar's client coordinates. The message wants an index,
    // and the spring can't be found by command, so its index comes from the bar itself.
    CRect Item(UINT command)
    {
        const int index = command == CTopBar::kSpring ? bar.GetSpringIndex() : bar.CommandToIndex(command);
        CRect r;
        EXPECT_TRUE(bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r))) << command;
        return r;
    }
    // Only the width changes between calls, and the move is what makes the bar lay its buttons out
    // again.
    void Width(int width) { bar.MoveWindow(0, 0, width, 26); }

    CWinApp winApp{L"TopBarTest"};
    doctest_support::EnglishResources english;
    toolpagestest::PageHost::Frame frame;
    CTopBar bar;
};

TEST_F(TopBarTest, TheRightHandButtonsStayAtTheRightEdge)
{
    ASSERT_TRUE(bar.IsCreated());
    // The spring is a separator, which answers to no command.
    const std::vector<UINT> order{57600, 38254, 38257, 32847, 0, 33809, 38828};
    ASSERT_EQ(bar.GetCount(), int(order.size()));
    for (int i = 0; i < bar.GetCount(); ++i)
        EXPECT_EQ(bar.GetItemID(i), order[size_t(i)]);
    // Index 4 is the place of the 0 in the expected order, so four buttons stand left of the
    // spring and two right of it.
    EXPECT_EQ(bar.GetSpringIndex(), 4);
    EXPECT_GT(bar.GetFixedWidth(), 0);
    for (int width : {400, 900, 1300}) {
        Width(width);
        // At a width of 900 the last button must end at exactly 900, and the one before it must
        // end where the last begins. The left group ends where the spring starts, so the spring
        // takes up all the slack.
        EXPECT_EQ(Item(38828).right, width) << width;
        EXPECT_EQ(Item(33809).right, Item(38828).left) << width;
        EXPECT_EQ(Item(32847).right, Item(CTopBar::kSpring).left);
    }
    // Narrower than the buttons: the spring keeps a width of its own and the order stays.
    Width(bar.GetFixedWidth() / 2);
    EXPECT_EQ(Item(CTopBar::kSpring).Width(), 1);
    EXPECT_EQ(Item(33809).left, Item(CTopBar::kSpring).right);
}

TEST_F(TopBarTest, WithoutVisualStylesTheBackgroundIsTheButtonFace)
{
    Width(300);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen and not with the memory DC. A new memory DC
    // holds a monochrome bitmap, and a bitmap made to match it couldn't keep the button face
    // colour.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 26);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    CRect all(0, 0, 300, 26);
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // The bitmap is black up to here, so a handler that painted nothing would leave black in the
    // pixel read next.
    bar.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // The pixel lies in the middle of the 300 by 26 area. The mask keeps the three colour bytes
    // and drops the top one.
    EXPECT_EQ(::GetPixel(dc, 150, 13) & 0xFFFFFF, ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

} // namespace
