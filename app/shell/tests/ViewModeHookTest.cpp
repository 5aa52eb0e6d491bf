// The view's rules by program mode (support generation, tooling) see the mode the program is in.
#include <gtest/gtest.h>

#include "shell/ApplicationHooks.h"
#include "shell/CorvanApp.h"
#include "ui/view/CorvanView.h"

TEST(ViewModeHook, TheViewReadsTheProgramsModeWhileTheHooksAreIn)
{
    CCorvanApp app;
    bool startingUp = false;
    Corvan::InstallApplicationHooks(&startingUp);
    const auto& mode = CCorvanView::Hooks().applicationMode;
    ASSERT_TRUE(mode) << "nothing fills the view's mode hook at start-up";
    EXPECT_EQ(mode(), 0);
    app.SetApplicationMode(9);
    EXPECT_EQ(mode(), 9);
    Corvan::RemoveApplicationHooks();
    EXPECT_FALSE(CCorvanView::Hooks().applicationMode);
}
