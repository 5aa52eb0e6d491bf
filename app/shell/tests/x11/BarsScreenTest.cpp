// The frame's bars in the running program, worked by the pointer as a person works them: a
// click on a flow step opens its sub-toolbar and ticks the step, a second click closes it;
// every enabled button of the view bar, the top bar and the sub-toolbars sends its own
// command; the view bar's buttons stand in one column left of the view, all on the screen;
// the navigation buttons put their mouse modes on top; and the bars stay enabled while their
// buttons grey.
#include <gtest/gtest.h>

#include "AppScreenHarness.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "platform/win/window/Window.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/toolpages/smallpages/TopBar.h"
#include "model/scene/core/IMouseManager.h"

using app_screen::AppScreenHarness;
using app_screen::Centre;

namespace bars_screen {
namespace {

constexpr struct {
    UINT id;
    const char* name;
} kSteps[] = {{FixedToolbars::kPlatformStep, "platform"},
              {FixedToolbars::kPartsStep, "parts"},
              {FixedToolbars::kPositionStep, "position"},
              {FixedToolbars::kVerifyStep, "verify"},
              {FixedToolbars::kReportStep, "report"}};

// A button of a bar as a person sees it: its command, where it lies on the screen and
// whether it takes clicks.
struct Shown {
    UINT command;
    RECT screen;
    bool enabled;
};

std::vector<Shown> ButtonsOf(CToolBar& bar)
{
    std::vector<Shown> out;
    const int count = int(bar.SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        bar.SendMessage(TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&b));
        if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN) || b.idCommand <= 0)
            continue;
        CRect r;
        bar.SendMessage(TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        bar.ClientToScreen(&r);
        out.push_back({UINT(b.idCommand), r, (b.fsState & TBSTATE_ENABLED) != 0});
    }
    return out;
}

bool Checked(CToolBar& bar, UINT command)
{
    return (bar.SendMessage(TB_GETSTATE, WPARAM(command)) & TBSTATE_CHECKED) != 0;
}

int ActiveMode()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    return mouse ? mouse->GetActiveModeIndex() : -1;
}

class BarsScreenTest : public app_screen::SharedRunTest {
protected:
    void SetUp() override
    {
        SharedRunTest::SetUp();
        if (HasFatalFailure())
            return;
        flow = FixedToolbars::FindFlowToolbar(*harness->Frame());
        ASSERT_NE(flow, nullptr);
        for (CControlBar* bar : harness->Frame()->GetControlBars())
            if (bar->GetDlgCtrlID() == int(FixedToolbars::kViewToolbarId))
                view = dynamic_cast<CSimpleToolbar*>(bar);
        ASSERT_NE(view, nullptr) << "the view bar";
        // The idle passes have set every button's state.
        harness->PumpUntil([] { return false; }, 1);
    }

    CFlowToolbar* flow = nullptr;
    CSimpleToolbar* view = nullptr;
};

TEST_F(BarsScreenTest, AStepClickOpensItsSubToolbarTicksTheStepAndASecondClickClosesIt)
{
    int clicked = 0;
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        CSimpleToolbar* sub = flow->GetSubToolbar(step.id);
        ASSERT_NE(sub, nullptr);
        ASSERT_GE(flow->CommandToIndex(step.id), 0);
        if (!(flow->SendMessage(TB_GETSTATE, WPARAM(step.id)) & TBSTATE_ENABLED))
            continue; // greyed with the scene as it is: its update rule is the frame's test
        ++clicked;
        // Where the step lies now: the bar lays its row out again as sub-toolbars open.
        const auto at = [&] {
            CRect r;
            flow->SendMessage(TB_GETITEMRECT, WPARAM(flow->CommandToIndex(step.id)), reinterpret_cast<LPARAM>(&r));
            flow->ClientToScreen(&r);
            return Centre(r);
        };
        const std::string stuck = harness->Run({
            {"closed", [&] { return !sub->IsWindowVisible(); }, [&] { AppScreenHarness::Click(at()); }},
            {"opened and ticked", [&] { return sub->IsWindowVisible() && Checked(*flow, step.id); },
             [&] { AppScreenHarness::Click(at()); }},
            {"closed and unticked", [&] { return !sub->IsWindowVisible() && !Checked(*flow, step.id); }, {}},
        }, 5);
        EXPECT_EQ(stuck, "") << "open " << sub->IsWindowVisible() << ", ticked " << Checked(*flow, step.id);
    }
    EXPECT_GE(clicked, 3) << "with a part loaded the platform, parts and position steps work";
}

TEST_F(BarsScreenTest, EveryEnabledButtonOfTheViewBarAndTheSubToolbarsSendsItsOwnCommand)
{
    app_screen::CommandRecorder recorder;
    const auto clickAll = [&](CToolBar& bar, const std::string& where) {
        int enabled = 0;
        for (const Shown& b : ButtonsOf(bar)) {
            // The top bar's spring only keeps its right-hand buttons at the edge.
            if (!b.enabled || b.command == CTopBar::kSpring)
                continue;
            ++enabled;
            SCOPED_TRACE(where + " " + std::to_string(b.command));
            recorder.heard.clear();
            CMainFrame::TemporaryCommandTarget recording(&recorder);
            AppScreenHarness::Click(Centre(b.screen));
            EXPECT_TRUE(harness->PumpUntil([&] { return !recorder.heard.empty(); }, 5));
            EXPECT_EQ(recorder.heard, std::vector<UINT>{b.command});
            // A button that pressed itself in lets go with its click.
            harness->Settle();
        }
        return enabled;
    };
    EXPECT_GE(clickAll(*view, "view bar"), 10) << "navigation, standard views and the view switches";
    CTopBar* top = nullptr;
    for (CControlBar* bar : harness->Frame()->GetControlBars())
        if (auto* t = dynamic_cast<CTopBar*>(bar))
            top = t;
    ASSERT_NE(top, nullptr) << "the top bar";
    EXPECT_GE(clickAll(*top, "top bar"), 5) << "the project's files, select, options and help";
    for (const auto& step : kSteps) {
        CSimpleToolbar* sub = flow->GetSubToolbar(step.id);
        ASSERT_NE(sub, nullptr);
        if (!(flow->SendMessage(TB_GETSTATE, WPARAM(step.id)) & TBSTATE_ENABLED))
            continue;
        flow->ShowSubToolbar(step.id, true);
        ASSERT_TRUE(harness->PumpUntil([&] { return sub->IsWindowVisible() != FALSE; }, 5)) << step.name;
        harness->PumpUntil([] { return false; }, 1); // its buttons' states
        clickAll(*sub, std::string(step.name) + " step");
        flow->ShowSubToolbar(step.id, false);
        harness->PumpUntil([&] { return sub->IsWindowVisible() == FALSE; }, 5);
    }
}

TEST_F(BarsScreenTest, TheViewBarStandsInOneColumnLeftOfTheViewAllOnTheScreen)
{
    const std::vector<Shown> buttons = ButtonsOf(*view);
    ASSERT_GE(buttons.size(), 19u);
    CWnd* active = harness->Frame()->GetActiveView();
    ASSERT_NE(active, nullptr);
    const RECT scene = AppScreenHarness::ScreenRect(active->m_hWnd);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const RECT& r = buttons[i].screen;
        SCOPED_TRACE(buttons[i].command);
        EXPECT_EQ(r.left, buttons[0].screen.left) << "one column";
        if (i > 0)
            EXPECT_GE(r.top, buttons[i - 1].screen.bottom) << "below the one before";
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, 1024) << "on the screen";
        EXPECT_LE(r.right, scene.left) << "left of the view";
    }
}

TEST_F(BarsScreenTest, TheNavigationButtonsPutTheirModesOnTopAndEscapeGoesBackToSelecting)
{
    const struct {
        UINT command;
        int mode;
        const char* name;
    } rows[] = {{32810, 12, "rotate"}, {32811, 13, "pan"}, {32812, 16, "zoom window"}};
    CWnd* active = harness->Frame()->GetActiveView();
    ASSERT_NE(active, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RECT at{};
        for (const Shown& b : ButtonsOf(*view))
            if (b.command == row.command)
                at = b.screen;
        ASSERT_GT(at.right, at.left);
        const std::string stuck = harness->Run({
            {"the view's keys", [&] { return true; },
             [&] {
                 // Escape toggles the select mode: pressed only to bring it back.
                 active->SetFocus();
                 if (ActiveMode() != 11)
                     AppScreenHarness::Key(XK_Escape);
             }},
            {"select mode", [] { return ActiveMode() == 11; }, [&] { AppScreenHarness::Click(Centre(at)); }},
            {"the mode on top", [&] { return ActiveMode() == row.mode; },
             [&] {
                 // Escape goes to the view that holds the mode.
                 active->SetFocus();
                 AppScreenHarness::Key(XK_Escape);
             }},
            {"back to select", [] { return ActiveMode() == 11; }, {}},
        });
        EXPECT_EQ(stuck, "") << "mode " << ActiveMode();
    }
}

TEST_F(BarsScreenTest, TheBarsStayEnabledWhileTheirButtonsGrey)
{
    // The flow bar's last button, Build, is greyed without its work; the bar takes clicks.
    ASSERT_FALSE(flow->SendMessage(TB_GETSTATE, WPARAM(FixedToolbars::kBuildCommand)) & TBSTATE_ENABLED);
    EXPECT_TRUE(flow->IsWindowEnabled());
    EXPECT_TRUE(view->IsWindowEnabled());
    for (const auto& step : kSteps)
        if (CSimpleToolbar* sub = flow->GetSubToolbar(step.id))
            EXPECT_TRUE(sub->IsWindowEnabled()) << step.name;
}

} // namespace
} // namespace bars_screen
