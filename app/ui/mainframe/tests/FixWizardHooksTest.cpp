// The frame's side of the fix wizard: its command, its close, the refresh after the hole
// tools, the unit change and the marking modes' way to the Holes page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "platform/mfc/CDocView.h"
#include "ui/guiframework/FrameRelays.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/tests/FixUtilitiesDouble.h"
#include "ui/mainframe/tests/FixWizardSideDouble.h"
#include "ui/mainframe/tests/FrameTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using PageKind = ToolPages::IFixToolPage::Kind;

// Stands in for one page of the fix tools and writes the calls that change or refresh it into a
// log shared by the fixture's pages, so a test can check the order across pages as well as within
// one.
class LoggingFixPage : public ToolPages::IFixToolPage {
public:
    LoggingFixPage(Kind kind, std::string name, Strings& log) : kind(kind), name(std::move(name)), log(log) {}
    Kind GetKind() const override { return kind; }
    int32_t GetChosenTool() const override { return tool; }
    void SetChosenTool(int32_t t) override
    {
        tool = t;
        log.push_back(name + " tool " + std::to_string(t));
    }
    void SetMarkingButton(int32_t position, bool checked) override
    {
        log.push_back(name + " button " + std::to_string(position) + (checked ? "+" : "-"));
    }
    void ReadControls() override { log.push_back(name + " read"); }
    void ShowData() override { log.push_back(name + " show"); }
    void ReloadFromProfile() override { log.push_back(name + " reload"); }
    // The constructor's parameters bear the same names as these fields; in its initializer list
    // the name outside the brackets is the field and the one inside is the parameter.
    Kind kind;
    std::string name;
    Strings& log;
    // Starts nonzero, so a page has a chosen tool to lose and the "tool 0" entry of the close test
    // stands for a real change.
    int32_t tool = 1;
};

// Lets a test set the two answers the frame asks for, whether the wizard runs and which profile is
// current; the repairs stay the base class's no-ops.
class WizardFixUtilities : public FixUtilitiesDouble {
public:
    bool IsFixWizardRunning() const override { return open; }
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return profile; }
    bool open = false;
    MStlBaseOperatorFixerProfile* profile = nullptr;
};

// Handed to the frame as a plain CWnd, so its settings are reached through the second base; reads
// counts how often that happened.
struct FillHoleOptionsWindow : CWnd, ISettingsReader {
    void ReadSettings() override { ++reads; }
    int reads = 0;
};

class FixWizardFrame : public ::testing::Test {
protected:
    // The members are built before this body runs, so the frame already exists when the host, the
    // services and the page callbacks are installed.
    FixWizardFrame()
    {
        MainFrameHooks::InstallFrameHost(&host);
        FrameHandling::InstallFrameServices(&services);
        DocumentHooks::InstallFixUtilities(&fix);
        // The list holds a null between triangle and hole, so whatever walks the pages has to step
        // over a gap.
        ToolPages::GetToolPageAccess().fixPages = [this] {
            return std::vector<ToolPages::IFixToolPage*>{&automatic, &basic, &triangle, nullptr, &hole, &point};
        };
    }
    ~FixWizardFrame() override
    {
        // Assigning an empty value drops both callbacks, which capture this fixture or its test
        // and must not outlive it. The members, the frame among them, are destroyed after this
        // body.
        ToolPages::GetToolPageAccess() = {};
        DocumentHooks::InstallFixUtilities(nullptr);
        FrameHandling::InstallFrameServices(nullptr);
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // Asks the frame for a command's state as the menu update would. The flag starts as FALSE, so
    // a true result means that a handler enabled the command, and an unhandled id fails the
    // expectation.
    bool Enabled(unsigned id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_bEnabled = FALSE;
        EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
        return ui.m_bEnabled != FALSE;
    }
    void Command(unsigned id) { EXPECT_TRUE(frame.OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr)) << id; }
    // Hands over the entries and leaves the log empty, so the next check sees just what happened
    // since this one.
    Strings TakeLog() { return std::exchange(log, {}); }
    Strings TakeWizardCalls() { return std::exchange(wizard.calls, {}); }

    frametest::HelpApp app;
    frametest::Host host;
    frametest::RecordingServices services;
    WizardFixUtilities fix;
    FixWizardSideDouble wizard;
    Strings log;
    // Declared after log, because the pages keep a reference to it and members are destroyed in
    // reverse order.
    LoggingFixPage automatic{PageKind::Automatic, "automatic", log}, basic{PageKind::Basic, "basic", log},
        triangle{PageKind::Triangle, "triangle", log}, hole{PageKind::Hole, "hole", log},
        point{PageKind::Point, "point", log};
    CMainFrame frame;
};

// Both ids must behave alike: greyed with 0 selected parts, enabled with 2, and one "run" for one
// command.
TEST_F(FixWizardFrame, BothCommandsRunTheWizardWhenPartsAreSelected)
{
    for (unsigned id : {38243u, 38209u}) {
        services.facts[FrameHandling::Fact::SelectedParts] = 0;
        EXPECT_FALSE(Enabled(id)) << id;
        services.facts[FrameHandling::Fact::SelectedParts] = 2;
        EXPECT_TRUE(Enabled(id)) << id;
        Command(id);
        EXPECT_EQ(TakeWizardCalls(), Strings{"run"}) << id;
    }
    // Without the wizard's side installed the command does nothing.
    FixWizardHooks::InstallFixWizardSide(nullptr);
    // Command still expects the frame to handle the id, so a missing side means an empty action
    // and not an unhandled command.
    Command(38243);
    FixWizardHooks::InstallFixWizardSide(&wizard);
    EXPECT_TRUE(TakeWizardCalls().empty());
}

TEST_F(FixWizardFrame, ClosingTheWizardGivesThePagesBackTheirValues)
{
    auto options = std::make_unique<FillHoleOptionsWindow>();
    options->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    // The frame takes ownership in the next statement; this plain pointer is kept to read the
    // counter afterwards.
    FillHoleOptionsWindow* optionsWindow = options.get();
    frame.SetToolWindow(FrameToolWindow::FillHoleOptions, std::move(options));
    ToolPages::GetToolPageAccess().activeFixPage = [this] { return &triangle; };

    // The record has forgotten the wizard before the frame hears of its close.
    fix.open = false;
    frame.OnFixWizardClosed();
    // The active page, triangle, first loses its tool and is redrawn. Then the pages follow in
    // list order: automatic is read and reloaded, triangle read and shown, hole read, shown and
    // reloaded. Basic and point leave no entry.
    EXPECT_EQ(TakeLog(), (Strings{"triangle tool 0", "triangle show", // the chosen tool goes
                                  "automatic read", "automatic reload", "triangle read", "triangle show",
                                  "hole read", "hole show", "hole reload"}));
    EXPECT_EQ(optionsWindow->reads, 1);
    EXPECT_TRUE(TakeWizardCalls().empty());
}

TEST_F(FixWizardFrame, TheHoleToolsRefreshTheOpenWizardsHolesPage)
{
    const struct {
        bool open;
        Strings wizardCalls;
    } cases[] = {{false, {}}, {true, {"refresh 6"}}};
    // The hole page is reloaded in both cases; the wizard is told to refresh its page, under key
    // 6, just when it is open.
    for (const auto& c : cases) {
        fix.open = c.open;
        frame.RefreshFixPages();
        EXPECT_EQ(TakeLog(), Strings{"hole reload"}) << c.open;
        EXPECT_EQ(TakeWizardCalls(), c.wizardCalls) << c.open;
    }
}

// With the wizard closed both calls must end without reaching its side. With it open they arrive
// in call order, first the units and then the activation of page 6.
TEST_F(FixWizardFrame, OnlyAnOpenWizardHearsOfUnitsAndTheMarkingModes)
{
    const struct {
        bool open;
        Strings wizardCalls;
    } cases[] = {{false, {}}, {true, {"units", "activate 6"}}};
    for (const auto& c : cases) {
        fix.open = c.open;
        frame.OnUnitsChanged();
        frame.ActivateFixWizardHolesPage();
        EXPECT_EQ(TakeWizardCalls(), c.wizardCalls) << c.open;
    }
}

TEST_F(FixWizardFrame, TheFillHoleOptionsAreMadeOnceAndReadTheProfileAtEveryShow)
{
    int made = 0;
    FillHoleOptionsWindow* window = nullptr;
    // The factory counts its calls and keeps the address of the window it made, while ownership
    // passes to the caller.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::FillHoleOptions, [&](CMainFrame&) {
        ++made;
        auto options = std::make_unique<FillHoleOptionsWindow>();
        options->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        window = options.get();
        return std::unique_ptr<CWnd>(std::move(options));
    });
    // The command is enabled even without a profile; running it then must not even make the
    // window.
    EXPECT_TRUE(Enabled(33597));
    Command(33597);
    EXPECT_EQ(made, 0) << "no current fix profile, nothing to show";

    MStlBaseOperatorFixerProfile profile;
    fix.profile = &profile;
    // The second pass must reuse the first window: made stays 1 while reads goes from 1 to 2.
    for (int shown = 1; shown <= 2; ++shown) {
        Command(33597);
        EXPECT_EQ(made, 1);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->reads, shown);
        EXPECT_TRUE(window->IsWindowVisible());
        // Hidden again, so that the next pass proves the command shows an existing window and not
        // just a new one.
        window->ShowWindow(SW_HIDE);
    }
    // The registration is static and the factory refers to made and window, so it is taken out
    // before those locals end.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::FillHoleOptions, nullptr);
}

// The order counts: the window is shown first, then the overlays of the view are refreshed.
TEST_F(FixWizardFrame, TheIgesPointsWindowShowsOverTheScene)
{
    Command(33875);
    EXPECT_EQ(services.calls, (std::vector<frametest::Call>{frametest::Shown(FrameHandling::Window::IgesPoint, true),
                                                           frametest::Ran(FrameHandling::Action::RefreshViewOverlays)}));
}

} // namespace
