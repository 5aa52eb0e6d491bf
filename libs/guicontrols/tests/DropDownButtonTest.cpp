// The state button with its floating tool bar of states.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/CDropDownButtonWithState.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"

namespace {

// The using declaration makes _ShowToolBar callable from the tests, which can then open the bar
// without simulating a click on the drop part.
class StateButton : public CDropDownButtonWithState {
public:
    using CDropDownButtonWithState::_ShowToolBar;
};

class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new CFrameWnd; // frames delete themselves when their window goes
        ASSERT_TRUE(m_frame->Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
    }
    void TearDown() override
    {
        // The test's buttons are locals of its body and are already gone by now. DestroyWindow
        // also frees the frame, so m_frame must not be used or deleted after it.
        m_frame->DestroyWindow();
        guitest::PumpMessages();
    }
    // A state button with three states (ids 101-103) whose pictures are a list's images.
    void Make(StateButton& button)
    {
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 110, 40), m_frame, 500));
        ASSERT_TRUE(button.Init(m_frame, 0, 101, 0, 1, WM_APP + 5));
        CToolBar& bar = button.GetToolBarCtrl();
        const UINT ids[] = {101, 102, 103};
        bar.SetButtons(ids, 3);
        HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 3, 0);
        for (int k = 0; k < 3; ++k) {
            // One opaque 16 by 16 picture for each state, in a different blue: 0, 0x40 and 0x80.
            std::vector<uint32_t> pixels(256, 0xFF000000u | (k * 0x40));
            ImageList_Add(images, CreateBitmap(16, 16, 1, 32, pixels.data()), nullptr);
        }
        bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        m_lists.push_back(images);
    }
    // A left-button release on the tool bar at a point.
    static void Release(StateButton& button, POINT at)
    {
        // The message goes straight to PreTranslateMessage and never through the queue, so the
        // pick is handled before Release returns. The point is in the tool bar's client
        // coordinates and may be negative.
        MSG msg{};
        msg.hwnd = button.GetToolBarCtrl().m_hWnd;
        msg.message = WM_LBUTTONUP;
        msg.lParam = MAKELPARAM(at.x, at.y);
        button.GetToolBarCtrl().PreTranslateMessage(&msg);
    }
    CFrameWnd* m_frame = nullptr;
    std::vector<HIMAGELIST> m_lists;
};

} // namespace

TEST_F(DropDownTest, TheButtonsSplitTheWidthAndToolBarsTakeTheirOwnIds)
{
    StateButton first, second;
    // The counter is static and carries over from earlier tests, so it is read before both Make
    // calls and the expected ids are counted from it.
    const UINT counter = CDropDownButtonWithState::m_instance_counter;
    Make(first);
    Make(second);
    EXPECT_EQ(first.GetToolBarCtrl().GetDlgCtrlID(), int(0xE801 + counter));
    EXPECT_EQ(second.GetToolBarCtrl().GetDlgCtrlID(), int(0xE802 + counter));
    EXPECT_TRUE(first.IsInitialized());
    // Of the width of 100, three quarters go to the state part. The drop part starts at 74, one
    // pixel inside it, so the two overlap by a column.
    EXPECT_EQ(first._CalculateStateButtonRect(), CRect(0, 0, 75, 30));
    EXPECT_EQ(first._CalculateDropButtonRect(), CRect(74, 0, 100, 30));
    EXPECT_FALSE(first.GetToolBarCtrl().IsVisible());
}

TEST_F(DropDownTest, APickSetsTheStateAndAMissOnlyHides)
{
    StateButton button;
    Make(button);
    EXPECT_TRUE(button.SetCurrentState(101));
    // An unknown state returns false but is stored all the same, which is why 999 is expected
    // until a real pick.
    EXPECT_FALSE(button.SetCurrentState(999));
    EXPECT_EQ(button.GetCurrentState(), 999u);

    button._ShowToolBar(true);
    guitest::PumpMessages();
    EXPECT_EQ(button.GetDropButton().GetCheck(), BST_CHECKED);
    Release(button, POINT{-50, -50});
    guitest::PumpMessages();
    EXPECT_EQ(button.GetCurrentState(), 999u);
    EXPECT_EQ(button.GetDropButton().GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(button.IsChecked());

    RECT second{};
    // TB_GETITEMRECT takes an index, not an id: 1 is the button with id 102. Two pixels in from
    // its corner is surely inside it.
    button.GetToolBarCtrl().SendMessage(TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    Release(button, POINT{second.left + 2, second.top + 2});
    EXPECT_EQ(button.GetCurrentState(), 102u);
    EXPECT_TRUE(button.IsChecked());
    // This is the check state from before the pick, not after: the first pick found the button
    // unchecked, the second finds it checked by the first.
    EXPECT_EQ(button.GetStateBeforeToolbarCommand(), BST_UNCHECKED);
    Release(button, POINT{second.left + 2, second.top + 2});
    EXPECT_EQ(button.GetStateBeforeToolbarCommand(), BST_CHECKED);
}
