// The render test command: made from the frame's description through the view's factory,
// closed by the next command, made again after the user closed it.
#include <gtest/gtest.h>

#include "platform/win/window/Window.h"
#include "ui/mainframe/services/RenderTestLauncher.h"

namespace {

TEST(RenderTestLauncher, TheCommandOpensAndClosesTheViewsDialog)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, L"frame", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_FALSE(ToggleRenderTest(nullptr, &frame)) << "no factory: nothing to open";
    std::vector<RenderTestDialogDescription> made;
    RenderTestFactory() = [&](const RenderTestDialogDescription& description) {
        made.push_back(description);
        return ::CreateWindowExW(0, L"Static", description.caption.c_str(), WS_POPUP, 0, 0, 50, 50, description.parent->m_hWnd,
                                 nullptr, nullptr, nullptr);
    };
    const bool open[] = {true, false, true};
    for (bool expected : open)
        EXPECT_EQ(ToggleRenderTest(nullptr, &frame), expected);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].caption, L"Render Test");
    EXPECT_EQ(made[0].style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT));
    EXPECT_EQ(made[0].parent, &frame);
    // Closed by the user: the next command makes a new one.
    frame.DestroyWindow();
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"frame", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    EXPECT_TRUE(ToggleRenderTest(nullptr, &other));
    EXPECT_EQ(made.size(), 3u);
    EXPECT_FALSE(ToggleRenderTest(nullptr, &other));
    RenderTestFactory() = nullptr;
    other.DestroyWindow();
}

} // namespace
