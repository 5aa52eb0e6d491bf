// The menu button: whole and split presses, the chosen entry, sub-items as cascading
// pop-ups, stepping and removing the current item.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/MButtonMenu.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"

namespace {

// Presses menu buttons with mouse messages and checks the menus they track, the commands their
// parent collects and the item that is current afterwards. Attach() makes the window first and
// lets INIT take it over by its id, then adds three items known by their data values 10, 20 and
// 30. A tracked menu has no user to pick from it, so the result is scripted before the press.
// Scripted answers and tracked menus are shared state, which the fixture clears around each test.
class MenuButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        hvn::win::ClearTrackedMenus();
    }
    void TearDown() override
    {
        // An answer left unused would be given to the next menu or prompt, even one in another
        // test.
        hvn::win::Prompter::ClearScript();
        m_parent.DestroyWindow();
        // Lets messages still queued run out here and not in the next test.
        guitest::PumpMessages();
    }
    // A 60 x 20 item; split buttons have their arrow part at x 45..60.
    void Attach(MButtonMenu& button, bool split)
    {
        // For a child window the menu argument is its id, the 401 that INIT looks for. The button
        // must already be constructed, since that registers the window class named here.
        CreateWindowExW(0, L"MButtonMenu", L"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, m_parent.m_hWnd,
                        reinterpret_cast<HMENU>(INT_PTR(401)), nullptr, nullptr);
        ASSERT_EQ(button.INIT(&m_parent, 401, 0, 0, split), 1);
        button.ADD_ITEM(10, 1, 0, L"First");
        button.ADD_ITEM(20, 3, 2, L"Second");
        button.ADD_ITEM(30, 5, 4, L"Third");
    }
    static void Mouse(CWnd& wnd, UINT message, int x, int y) { wnd.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }

    guitest::CommandParent m_parent;
};

} // namespace

TEST_F(MenuButtonTest, WholeOpensOnAnyPressSplitOnlyFromTheArrow)
{
    struct Case {
        bool split;
        int x;
        bool opens;
    };
    const Case cases[] = {{false, 5, true}, {false, 55, true}, {true, 5, false}, {true, 55, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "split " << c.split << " at " << c.x);
        MButtonMenu button;
        Attach(button, c.split);
        hvn::win::ClearTrackedMenus();
        // Scripted before the press, because the menu runs and closes inside the message sent
        // below.
        hvn::win::Prompter::Script({0}); // the menu closes without a pick
        Mouse(button, WM_LBUTTONDOWN, c.x, 5);
        EXPECT_EQ(hvn::win::TrackedMenus().size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // Client point (0, 20) lies just under the 20 pixel high button; the menu's place is
            // given in screen coordinates.
            const CPoint corner = [&] {
                CPoint p(0, 20);
                button.ClientToScreen(&p);
                return p;
            }();
            EXPECT_EQ(CPoint(hvn::win::TrackedMenus()[0].at), corner) << "below the button's left edge";
        }
        // Frees id 401 for the window of the next row.
        button.DestroyWindow();
        // In the split row at x 5 no menu opens, so its scripted answer is still waiting and has
        // to be dropped.
        hvn::win::Prompter::ClearScript();
    }
    // Closing a menu without a pick sends nothing, and neither does pressing the main part without
    // releasing it.
    EXPECT_TRUE(m_parent.commands.empty());
}

TEST_F(MenuButtonTest, MainPartClickRunsTheItemAndAPickMakesItCurrent)
{
    MButtonMenu button;
    Attach(button, true);
    // Right edges are exclusive, so the main part covers columns 0 to 43 and the arrow part 45 to
    // 59; column 44 belongs to neither.
    EXPECT_EQ(button.MainPart(), CRect(0, 0, 44, 20));
    EXPECT_EQ(button.ArrowPart(), CRect(45, 0, 60, 20));
    Mouse(button, WM_LBUTTONDOWN, 5, 5);
    Mouse(button, WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(m_parent.commands.size(), 1u);
    // The pair is the control's id and 100 plus the item's place: 100 for the first item, 101 for
    // the second one picked below.
    EXPECT_EQ(m_parent.commands[0], std::make_pair(401u, 100u));
    EXPECT_TRUE(button.GET_CHECK());
    EXPECT_EQ(button.GET_DATA(), 10);

    button.SET_TOOLTIP_TEXT(20, L"The second one");
    // A menu returns the command number the button gave the entry, not the data value 20, so it is
    // read from the item.
    hvn::win::Prompter::Script({int(button.Items()[1].m_command)});
    Mouse(button, WM_LBUTTONDOWN, 55, 5);
    guitest::PumpMessages();
    ASSERT_EQ(m_parent.commands.size(), 2u);
    EXPECT_EQ(m_parent.commands[1], std::make_pair(401u, 101u));
    EXPECT_EQ(button.GET_DATA(), 20);
    EXPECT_EQ(std::wstring(button.TooltipText()), L"The second one");
    // The caption is read only after a forced paint, so a button that brings it up to date while
    // drawing passes too.
    button.Invalidate(FALSE);
    button.UpdateWindow();
    CString caption;
    button.GetWindowText(caption);
    EXPECT_EQ(std::wstring(caption), L"Second") << "the caption follows the current item";

    // Without a data value the text belongs to the whole button and takes precedence over the
    // items' own tooltips.
    button.SET_TOOLTIP_TEXT(L"Fixed");
    button.SET_CURRENT_ITEM(30);
    EXPECT_EQ(std::wstring(button.TooltipText()), L"Fixed") << "a fixed tooltip stays";
    // An unknown data value is refused and the current item stays as it was.
    EXPECT_FALSE(button.SET_CURRENT_ITEM(99));
    EXPECT_EQ(button.GET_DATA(), 30);
    button.DestroyWindow();
}

TEST_F(MenuButtonTest, SubItemsCascadeAndSteppingSkipsThem)
{
    MButtonMenu button;
    Attach(button, false);
    // The last argument is the parent's data value, not its position; 12345 below belongs to no
    // item.
    button.ADD_ITEM(21, 7, 6, L"Second, a", 20);
    button.ADD_ITEM(22, 7, 6, L"Second, b", 20);
    button.ADD_ITEM(99, 7, 6, L"Nowhere", 12345);
    EXPECT_EQ(button.Items().size(), 5u) << "no parent: nothing added";

    // The same menu object is checked again after the removals, which must therefore change it in
    // place.
    CMenu& menu = button.DropDown();
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    CMenu* popup = menu.GetSubMenu(1);
    ASSERT_NE(popup, nullptr) << "the second entry became a pop-up in its place";
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"Second");
    EXPECT_EQ(popup->GetMenuItemCount(), 2u);

    ASSERT_TRUE(button.SET_CURRENT_ITEM(30));
    ASSERT_TRUE(button.SET_NEXT_ITEM(true));
    EXPECT_EQ(button.GET_DATA(), 10) << "past the sub-items, wrapped to the first";
    ASSERT_TRUE(button.SET_CURRENT_ITEM(30));
    ASSERT_TRUE(button.SET_NEXT_ITEM(false));
    // Stepping back does land on a sub-item: the one before 30 is 21.
    EXPECT_EQ(button.GET_DATA(), 21);

    button.SET_CURRENT_ITEM(10);
    button.REMOVE_ITEM(10);
    EXPECT_EQ(button.GET_DATA(), 20) << "the next top-level item became current first";
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    ASSERT_TRUE(button.SET_CURRENT_ITEM(21));
    // Removes 20 together with 21 and 22, which leaves only 30 of the four items.
    button.REMOVE_ITEM(20);
    EXPECT_EQ(button.Items().size(), 1u) << "its sub-items went with it";
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_EQ(button.GET_DATA(), 30) << "a current sub-item gone with its parent: the first item is current";
    EXPECT_TRUE(button.SET_NEXT_ITEM(true));
    button.REMOVE_ITEM(30);
    EXPECT_EQ(button.GET_DATA(), 0) << "none left: an empty item";
    // The current item can be read even with an empty list; it then has data 0 and no caption.
    EXPECT_EQ(std::wstring(button.CurrentItem().m_caption), L"");

    button.ADD_ITEM(50, 1, 0, L"Fifth");
    ASSERT_TRUE(button.SET_FIRST_ITEM());
    EXPECT_TRUE(button.REMOVE_ALL_ITEMS());
    EXPECT_EQ(button.GET_DATA(), 0);
    EXPECT_FALSE(button.SET_FIRST_ITEM()) << "no items";
    button.ADD_ITEM(40, 1, 0, L"Later");
    // Items 10, 20, 30, 21, 22 and 50 were added before, so this seventh one gets 7; emptying the
    // list does not bring old numbers back.
    EXPECT_EQ(button.Items()[0].m_command, 7) << "the command counter is never reset";
    button.DestroyWindow();
}

TEST_F(MenuButtonTest, TextAlignmentBits)
{
    struct Case {
        UINT bits;
        UINT expected;
    };
    // DT_TOP is 0, so its row passes only if no other alignment bits are left over.
    const Case cases[] = {{DT_TOP, DT_TOP}, {DT_BOTTOM, DT_BOTTOM}, {DT_VCENTER | DT_RIGHT, DT_VCENTER | DT_RIGHT}};
    for (const Case& c : cases) {
        MButtonMenu button;
        button.SetTextAlign(c.bits);
        EXPECT_EQ(button.GetTextAlign(), c.expected) << c.bits;
    }
}

namespace {

// Counts the paints it is given.
class CountingMenuButton : public MButtonMenu {
public:
    int paints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The base class still has to handle the message: an area that is never validated keeps
        // producing WM_PAINT.
        if (message == WM_PAINT)
            ++paints;
        return MButtonMenu::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// An idle button is painted once and then left alone, whatever window it was made from: a
// push button repaints when its text is set, so drawing the caption must not set it again.
TEST_F(MenuButtonTest, AnIdleButtonIsNotRepaintedOverAndOver)
{
    const std::pair<const wchar_t*, const char*> classes[] = {{L"MButtonMenu", "its own class"},
                                                             {L"Button", "a push button"}};
    for (const auto& [windowClass, name] : classes) {
        SCOPED_TRACE(name);
        CountingMenuButton button; // registers its class
        CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, m_parent.m_hWnd,
                        reinterpret_cast<HMENU>(INT_PTR(401)), nullptr, nullptr);
        ASSERT_EQ(button.INIT(&m_parent, 401), 1);
        button.ADD_ITEM(10, 1, 0, L"First");
        button.SET_FIRST_ITEM();
        hvn::win::PumpMessages(); // the first paint
        button.Invalidate(FALSE); // as a dialog shown over it, once
        // Reset after Invalidate, so the one paint it asks for is counted and the first paint is
        // not.
        button.paints = 0;
        const DWORD start = GetTickCount();
        // The unsigned difference stays right even if the tick counter wraps to 0 in between.
        while (GetTickCount() - start < 1000) { // as a modal loop reads: one message at a time
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            else
                Sleep(5);
        }
        // 0 would mean the requested paint was lost, more than 1 that painting causes further
        // painting.
        EXPECT_EQ(button.paints, 1) << "paints in one idle second";
        button.DestroyWindow();
    }
}
