// The toolbar visibility commands over a recorded toolbar.
#include <gtest/gtest.h>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CCmdTarget.h"
#include "ui/tooldialogs/commands/ToolbarCommands.h"
#include "ToolDialogsTestSupport.h"

namespace {

// Keeps the visible state in memory and counts the calls that set it, so a test can tell a
// needless call from none.
struct RecordedToolbar {
    bool visible = false;
    int shows = 0;
    ToolbarVisibility Get()
    {
        // Both functions capture this, so what Get returns must not outlive the toolbar.
        return {[this] { return visible; }, [this](bool on) {
                    visible = on;
                    ++shows;
                }};
    }
};

// Starts disabled and with a check of 7, which is neither of the expected values 0 and 1, so an
// update that forgets to set the check is noticed.
CCmdUI FreshUi()
{
    CCmdUI ui;
    ui.m_bEnabled = FALSE;
    ui.m_nCheck = 7;
    return ui;
}

TEST(ToolbarCommands, ToggleShowsAHiddenToolbarAndHidesAVisibleOne)
{
    RecordedToolbar bar;
    ToggleToolbar(bar.Get());
    EXPECT_TRUE(bar.visible);
    CCmdUI ui = FreshUi();
    UpdateToolbarCommand(ui, bar.Get());
    EXPECT_TRUE(ui.m_bEnabled);
    EXPECT_EQ(ui.m_nCheck, 1);
    ToggleToolbar(bar.Get());
    EXPECT_FALSE(bar.visible);
    ToggleToolbar(ToolbarVisibility{}); // no toolbar: nothing happens
}

TEST(ToolbarCommands, AConditionalToolbarHidesAtTheUpdateAfterItsConditionFails)
{
    // The second row hides a visible toolbar. In the last row the condition holds but the hidden
    // toolbar stays hidden: the command is enabled, not checked.
    struct Case {
        bool visible, condition;
        bool enabled, visibleAfter;
        int check;
    } cases[] = {
        {true, true, true, true, 1},
        {true, false, false, false, 0},
        {false, false, false, false, 0},
        {false, true, true, false, 0},
    };
    for (const Case& c : cases) {
        RecordedToolbar bar;
        bar.visible = c.visible;
        CCmdUI ui = FreshUi();
        UpdateConditionalToolbarCommand(ui, bar.Get(), c.condition);
        EXPECT_EQ(ui.m_bEnabled != FALSE, c.enabled);
        EXPECT_EQ(bar.visible, c.visibleAfter);
        EXPECT_EQ(ui.m_nCheck, c.check);
        // The setter runs just for the second row; hiding an already hidden toolbar again would
        // count as a call.
        EXPECT_EQ(bar.shows, c.visible && !c.condition ? 1 : 0);
    }
}

TEST(ToolbarCommands, TheConditionsReadTheDatabase)
{
    CorvanCore::Application application;
    OperationManager operations;
    EXPECT_FALSE(ActiveDataSetHasParts());
    EXPECT_FALSE(HasAddedPlatforms());
    // The part is unselected, so its presence in the active data set is enough for the condition.
    tooldialogstest::AddTrianglePart(*application.GetDatabase(), false);
    EXPECT_TRUE(ActiveDataSetHasParts());
}

} // namespace
