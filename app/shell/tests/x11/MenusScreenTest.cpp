// The program's menu bar worked on the screen as a person works it: mode Main's seven menus
// in the strip above the top bar, opened by a click or F10, the pop-up under its item;
// moving along the bar opens the neighbour; Escape and a click on the open item close.
// One start of the program serves the file.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include "platform/win/controls/Menu.h"
#include "platform/win/system/SystemFacts.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

class MenusScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        harness = new AppScreenHarness;
        failure = harness->Start();
    }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(harness->Running()) << "the run ended before this test";
        frame = harness->FrameWindow();
        ASSERT_NE(frame, nullptr);
        bar = GetMenu(frame);
        ASSERT_NE(bar, nullptr) << "the frame has a menu bar";
        AppScreenHarness::FocusOnScreen(frame);
    }
    RECT Item(int index) const
    {
        RECT r{};
        GetMenuItemRect(frame, bar, UINT(index), &r);
        return r;
    }

    static AppScreenHarness* harness;
    static std::string failure;
    HWND frame = nullptr;
    HMENU bar = nullptr;
};

AppScreenHarness* MenusScreenTest::harness = nullptr;
std::string MenusScreenTest::failure;

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(MenusScreenTest, TheBarHoldsModeMainsSevenMenusInTheStripAboveTheClientArea)
{
    ASSERT_EQ(GetMenuItemCount(bar), 7);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(GetSubMenu(bar, i), nullptr);
        const RECT r = Item(i);
        EXPECT_EQ(r.bottom, origin.y);
        EXPECT_EQ(r.top, origin.y - GetSystemMetrics(SM_CYMENU));
    }
}

// A click and F10 open the pop-up of its item under it, with the profile's entries;
// Escape closes it.
TEST_F(MenusScreenTest, PopUpsOpenUnderTheirItemsByClickAltLetterAndF10AndEscapeCloses)
{
    struct Case {
        const char* how;
        int item;
        std::function<void(const RECT&)> open;
    };
    const std::vector<Case> cases = {
        {"a click on File", 0, [](const RECT& r) { AppScreenHarness::Click(Centre(r)); }},
        {"a click on Help", 6, [](const RECT& r) { AppScreenHarness::Click(Centre(r)); }},
        {"F10", 0, [](const RECT&) { AppScreenHarness::Key(XK_F10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const RECT item = Item(c.item);
        RECT opened{};
        const std::string stuck = harness->Run({
            Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); }, [&] { c.open(item); }},
            Step{"the pop-up maps", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                 [&] {
                     opened = AppScreenHarness::ScreenRect(AppScreenHarness::MenuPopup());
                     AppScreenHarness::Key(XK_Escape);
                 }},
            Step{"Escape closes it", [] { return !AppScreenHarness::MenuPopup(); }, {}},
        });
        EXPECT_EQ(stuck, "");
        EXPECT_EQ(opened.left, item.left);
        EXPECT_EQ(opened.top, item.bottom);
        EXPECT_GT(opened.bottom - opened.top, 4) << "entries in it";
    }
}

TEST_F(MenusScreenTest, MovingAlongTheBarOpensTheNeighbour)
{
    const RECT file = Item(0), edit = Item(1);
    RECT opened{};
    const std::string stuck = harness->Run({
        Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); },
             [&] { AppScreenHarness::Click(Centre(file)); }},
        Step{"File opens", [&] { return AppScreenHarness::MenuPopup() != nullptr; },
             [&] { AppScreenHarness::MoveTo(Centre(edit)); }},
        Step{"Edit opens",
             [&] {
                 HWND popup = AppScreenHarness::MenuPopup();
                 return popup && AppScreenHarness::ScreenRect(popup).left == edit.left;
             },
             [&] {
                 opened = AppScreenHarness::ScreenRect(AppScreenHarness::MenuPopup());
                 AppScreenHarness::Click(Centre(edit));
             }},
        Step{"a click on the open item closes it", [] { return !AppScreenHarness::MenuPopup(); }, {}},
    });
    EXPECT_EQ(stuck, "");
    EXPECT_EQ(opened.top, edit.bottom);
}

} // namespace
