// Tool bars that wrap and measure their own buttons, and combo boxes on a bar.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/input/ComboBoxes.h"
#include "guicontrols/skin/CToolBarFix.h"
#include "platform/win/controls/CommCtrl.h"

namespace {

// Counts the button changes the bar makes on its control.
class CountingBar : public CToolBarFix {
public:
    int deletes = 0, inserts = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TB_DELETEBUTTON)
            ++deletes;
        if (message == TB_INSERTBUTTONW)
            ++inserts;
        // The message is passed on after counting, so the control still changes as usual.
        return CToolBarFix::WindowProc(message, wParam, lParam);
    }
};

// For a separator iBitmap holds the width in pixels and not an image index, which is how Fill
// makes its 8-pixel gap.
TBBUTTON Button(int id, BYTE style = TBSTYLE_BUTTON, int bitmap = 0, BYTE state = TBSTATE_ENABLED)
{
    TBBUTTON b{};
    b.iBitmap = bitmap;
    b.idCommand = id;
    b.fsState = state;
    b.fsStyle = style;
    return b;
}

class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 800, 300), nullptr, 0));
    }
    void TearDown() override
    {
        hvn::win::SetCommonControlsVersionForTesting(6, 0);
        // The version is cached in a static, so setting it back is not enough: it has to be read
        // again or later tests would measure by the old one.
        CToolBarFix::iVerComCtl32 = CToolBarFix::ReadComCtl32Version();
        m_parent.DestroyWindow();
        guitest::PumpMessages();
    }
    // Five 23-pixel buttons with an 8-pixel separator after the second.
    void Fill(CToolBar& bar)
    {
        ASSERT_TRUE(bar.Create(&m_parent));
        bar.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(23, 22));
        std::vector<TBBUTTON> buttons = {Button(1), Button(2), Button(0, TBSTYLE_SEP, 8), Button(3), Button(4),
                                         Button(5)};
        bar.SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    }
    // Returns copies. Tests can mark or hide buttons in the array without touching the bar.
    static std::vector<TBBUTTON> Read(CToolBarFix& bar)
    {
        std::vector<TBBUTTON> buttons(static_cast<size_t>(bar.GetCount()));
        for (size_t i = 0; i < buttons.size(); ++i)
            bar.GetButton(static_cast<int>(i), &buttons[i]);
        return buttons;
    }
    // Lists the indices of the buttons that end a row, as TBSTATE_WRAP sits on the last button of
    // a row.
    static std::vector<int> Wraps(const std::vector<TBBUTTON>& buttons)
    {
        std::vector<int> at;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].fsState & TBSTATE_WRAP)
                at.push_back(static_cast<int>(i));
        return at;
    }
    CWnd m_parent;
};

} // namespace

TEST_F(ToolBarTest, RowsEndAtSeparatorsFirstThenAfterButtons)
{
    CToolBarFix bar;
    Fill(bar);
    std::vector<TBBUTTON> buttons = Read(bar);
    // Two buttons and the separator take 46 + 8 = 54, and the next button would reach 77, so the
    // row ends at the separator, index 2. Then 3 and 4 take 46 and 5 would reach 69. With no
    // separator in that row, it ends after button 4.
    EXPECT_EQ(bar.WrapToolBar(buttons.data(), 6, 60), 3);
    EXPECT_EQ(Wraps(buttons), (std::vector<int>{2, 4}));
    // The array still carries the marks of the call before, so this also shows that old wraps are
    // cleared.
    EXPECT_EQ(bar.WrapToolBar(buttons.data(), 6, 32767), 1);
    EXPECT_TRUE(Wraps(buttons).empty());

    // Hidden buttons take no room and never end a row.
    buttons[3].fsState |= TBSTATE_HIDDEN;
    buttons[4].fsState |= TBSTATE_HIDDEN;
    // With 3 and 4 hidden, the last button would still reach 54 + 23 = 77, so the separator ends
    // the first row and two rows are left.
    EXPECT_EQ(bar.WrapToolBar(buttons.data(), 6, 60), 2);
    EXPECT_EQ(Wraps(buttons), (std::vector<int>{2}));
    // Even at width 0 a row takes one button: the first alone, the second with its separator, then
    // the last.
    EXPECT_EQ(bar.WrapToolBar(buttons.data(), 6, 0), 3);
    EXPECT_EQ(Wraps(buttons), (std::vector<int>{0, 2}));
}

TEST_F(ToolBarTest, AWrappedSeparatorMeasuresByCommonControlsVersion)
{
    CToolBarFix bar;
    Fill(bar);
    std::vector<TBBUTTON> buttons = Read(bar);
    buttons[2].fsState |= TBSTATE_WRAP;
    const struct {
        DWORD major, minor;
        // The major version times 100 plus the minor one: 4.70 becomes 470.
        int version;
        CSize size;
    } cases[] = {{4, 70, 470, CSize(0, 19)}, {4, 71, 471, CSize(0, 22)}, {6, 0, 600, CSize(0, 8)}};
    // A separator that ends a row has no width, and its height depends on the version: a full
    // button's 22 at 471, but its own 8 at 600. The unwrapped button beside it measures the same
    // throughout.
    for (const auto& c : cases) {
        hvn::win::SetCommonControlsVersionForTesting(c.major, c.minor);
        CToolBarFix::iVerComCtl32 = CToolBarFix::ReadComCtl32Version();
        EXPECT_EQ(CToolBarFix::iVerComCtl32, c.version);
        EXPECT_EQ(bar.GetButtonSize(buttons.data(), 2), c.size) << c.version;
        EXPECT_EQ(bar.GetButtonSize(buttons.data(), 1), CSize(23, 22)) << c.version;
    }
    // A drop-down button ending a row counts as zero wide only when asked.
    buttons[1].fsStyle = TBSTYLE_DROPDOWN;
    buttons[1].fsState |= TBSTATE_WRAP;
    EXPECT_EQ(bar.GetButtonSize(buttons.data(), 1), CSize(23, 22));
    // At 0 the wrapped drop-down keeps its height of 22 and loses its width, so it adds nothing to
    // the row's length.
    bar.m_keepDropDownWidth = 0;
    EXPECT_EQ(bar.GetButtonSize(buttons.data(), 1), CSize(0, 22));
}

TEST_F(ToolBarTest, AnUnchangedButtonIsNotWrittenAgain)
{
    CountingBar bar;
    Fill(bar);
    // Lets the first painting finish. Otherwise an update region left from creation would hide
    // whether SetButton invalidated anything.
    guitest::PumpMessages();
    TBBUTTON b{};
    bar.GetButton(3, &b);
    bar.SetButton(3, &b);
    EXPECT_EQ(bar.deletes + bar.inserts, 0);
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(bar.m_hWnd, &dirty, FALSE));

    b.fsState |= TBSTATE_WRAP;
    // A changed state is written by replacing the button, one delete and one insert.
    bar.SetButton(3, &b);
    EXPECT_EQ(bar.deletes, 1);
    EXPECT_EQ(bar.inserts, 1);
    TBBUTTON raw{};
    // Asks the control directly instead of going through the bar's GetButton, to see the state as
    // it is stored there.
    bar.SendMessage(TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&raw));
    EXPECT_EQ(raw.fsState, BYTE(TBSTATE_ENABLED | TBSTATE_WRAP));
    EXPECT_TRUE(bar.IsWindowVisible());
}

TEST_F(ToolBarTest, TheLayoutCommitsTheWrapsAndRepaintsTheBar)
{
    CToolBarFix bar;
    Fill(bar);
    // Without the dynamic size style the bar would not be free to wrap in a dynamic layout.
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_SIZE_DYNAMIC);
    bar.SetWindowPos(nullptr, 0, 0, 400, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    guitest::PumpMessages();
    const CSize wide = bar.CalcDynamicLayout(32767, LM_HORZ | LM_COMMIT);
    EXPECT_TRUE(Wraps(Read(bar)).empty());
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(bar.m_hWnd, &dirty, FALSE));
    // Empties the update region, so the check after the narrow layout proves a repaint of its own.
    guitest::PumpMessages();

    // The same 60 pixels as in the wrap test, but LM_COMMIT writes the marks to the control, where
    // Read finds them. One row of 123 pixels of buttons becomes three short ones.
    const CSize narrow = bar.CalcDynamicLayout(60, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(Wraps(Read(bar)), (std::vector<int>{2, 4}));
    EXPECT_LT(narrow.cx, wide.cx);
    EXPECT_GT(narrow.cy, wide.cy);
    EXPECT_TRUE(GetUpdateRect(bar.m_hWnd, &dirty, FALSE));

    // An empty bar is its margins, at least its fixed size.
    CToolBarFix empty;
    ASSERT_TRUE(empty.Create(&m_parent));
    const CSize margins = empty.CalcFixedLayout(FALSE, TRUE);
    EXPECT_GE(margins.cx, empty.m_cxLeftBorder + empty.m_cxRightBorder);
}

TEST_F(ToolBarTest, ComboBoxesTakeTheirButtonsPlace)
{
    // Kept on the heap so the bar can be destroyed before the test ends.
    auto bar = std::make_unique<MCtrlToolBar>();
    Fill(*bar);
    CSize size(100, 150);
    // Replaces the button with command 3 by a separator as wide as the combo box, 100, and places
    // a control with id 300 over it. The separator keeps command 3, so the place can still be
    // found by it.
    CComboBox* plain = bar->AddComboBox(MCtrlToolBar::COMBO_PLAIN, 3, CBS_DROPDOWNLIST, &size, 300);
    ASSERT_NE(plain, nullptr);
    CComboBox* typed = bar->AddComboBox(MCtrlToolBar::COMBO_TYPED, 4, CBS_DROPDOWNLIST, &size, 301);
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(dynamic_cast<MCtrlComboBox*>(typed), nullptr);
    EXPECT_EQ(dynamic_cast<MCtrlComboBox*>(plain), nullptr);
    TBBUTTON b{};
    bar->GetButton(3, &b);
    EXPECT_EQ(b.fsStyle, BYTE(TBSTYLE_SEP));
    EXPECT_EQ(b.iBitmap, 100);
    EXPECT_EQ(b.idCommand, 3);
    EXPECT_EQ(plain->GetParent(), bar.get());
    EXPECT_EQ(plain->GetDlgCtrlID(), 300);
    EXPECT_TRUE(plain->IsWindowVisible());

    // Another kind, a command not on the bar, or one already taken: nothing.
    EXPECT_EQ(bar->AddComboBox(2, 5, 0, &size, 302), nullptr);
    EXPECT_EQ(bar->AddComboBox(0, 99, 0, &size, 302), nullptr);
    EXPECT_EQ(bar->AddComboBox(0, 3, 0, &size, 302), nullptr);

    // The handle is saved first, because the bar owns its combo boxes and the pointer is not
    // usable once the bar is gone.
    const HWND combo = plain->m_hWnd;
    bar.reset();
    EXPECT_FALSE(IsWindow(combo));
}
