// Where windows show is chosen once, at start-up: headless unless a display opens and
// headless was not asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/window/Display.h"
#include "platform/win/window/Window.h"

namespace {

TEST(DisplayChoice, StaysHeadlessWhenAskedOrWhenNoDisplayOpens)
{
    const struct {
        const char* headless; // CORVAN_HEADLESS, null for unset
        const char* display;  // the display asked for
    } cases[] = {{"1", nullptr}, {"1", ":0"}, {nullptr, "unix:/nonexistent/corvan-test:97"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "$DISPLAY");
        if (c.headless)
            setenv("CORVAN_HEADLESS", c.headless, 1);
        else
            unsetenv("CORVAN_HEADLESS");
        EXPECT_EQ(hvn::win::StartDisplay(c.display), hvn::win::DisplayKind::Headless);
        EXPECT_EQ(hvn::win::CurrentDisplay(), hvn::win::DisplayKind::Headless);
    }
    unsetenv("CORVAN_HEADLESS");
    // Headless windows have no display window, and ending no display changes nothing.
    HWND hwnd = CreateWindowExW(0, L"Message", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(hvn::win::DisplayWindowOf(hwnd), 0u);
    hvn::win::EndDisplay();
    EXPECT_EQ(hvn::win::CurrentDisplay(), hvn::win::DisplayKind::Headless);
    DestroyWindow(hwnd);
}

} // namespace
