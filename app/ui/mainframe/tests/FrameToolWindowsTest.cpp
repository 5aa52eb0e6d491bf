// The frame's share of its tool windows: the slice preview's steps and the three-point
// alignment of the user coordinate system.
#include <cmath>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/mainframe/toolwindows/FrameToolWindows.h"

namespace {

using namespace FrameTools;

// Both results are checked in each row, so a layer step must leave the height at 0 and a height
// step must leave the layer at 0.
TEST(SliceSteps, LayersClampHeightsDoNot)
{
    struct Case {
        SlicePosition from;
        int direction;
        int32_t layer;
        double height;
    };
    // With the flag true the layer moves by the step and stays within 0 and the maximum: 3 + 2
    // gives 5, 9 + 2 stops at 10, 1 - 2 stops at 0, and a maximum of 0 allows no move. The row
    // with 2147483647 would overflow 32 bits if added to 5 directly, and must still end at 10.
    // With the flag false the height moves freely: 1.0 + 2 * 0.25 is 1.5, and 0.1 - 2 * 0.25 is
    // -0.4, below zero.
    const Case cases[] = {
        {{true, 3, 10, 0, 2, 1}, +1, 5, 0},       {{true, 9, 10, 0, 2, 1}, +1, 10, 0},
        {{true, 1, 10, 0, 2, 1}, -1, 0, 0},       {{true, 0, 0, 0, 1, 1}, +1, 0, 0},
        {{true, 5, 10, 0, 2147483647, 1}, +1, 10, 0},
        {{false, 0, 10, 1.0, 2, 0.25}, +1, 0, 1.5}, {{false, 0, 10, 0.1, 2, 0.25}, -1, 0, -0.4},
    };
    for (const Case& c : cases) {
        const SlicePosition to = StepSlicePosition(c.from, c.direction);
        EXPECT_EQ(to.layer, c.layer) << c.from.layer << " " << c.direction;
        EXPECT_DOUBLE_EQ(to.height, c.height);
    }
}

// Compares component by component with a small tolerance, because normalised axes carry rounding
// errors; the streamed index tells which component differs.
void ExpectNear(const Vector3& got, const Vector3& want)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST(ThreePoints, AxesFollowTheFirstEdgeAndTheNormal)
{
    // The edges from the first point are (2,0,0) and (0,4,0), and their cross product is (0,0,8).
    // Since none of these has length 1, the expected unit axes also prove that the results are
    // normalised.
    const CoordinateFrame f = FrameFromThreePoints({1, 1, 1}, {3, 1, 1}, {1, 5, 1});
    ExpectNear(f.origin, {1, 1, 1});
    ExpectNear(f.xAxis, {1, 0, 0});
    ExpectNear(f.yAxis, {0, 1, 0});
    ExpectNear(f.zAxis, {0, 0, 1});
    // c off the perpendicular: y still stands at right angles to x in the points' plane.
    const CoordinateFrame g = FrameFromThreePoints({0, 0, 0}, {0, 2, 0}, {5, 1, 0});
    // The edges are (0,2,0) and (5,1,0), with the cross product (0,0,-10), so z points down. Then
    // y is z x x, which gives (1,0,0) and drops the part of the second edge that runs along x.
    ExpectNear(g.xAxis, {0, 1, 0});
    ExpectNear(g.zAxis, {0, 0, -1});
    ExpectNear(g.yAxis, {1, 0, 0});
    // Points on one line: no normal to divide by.
    const CoordinateFrame line = FrameFromThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    // The cross product is zero here, and dividing by its length would give NaN. The check asks
    // for numbers and does not fix which axis comes out.
    for (double v : line.zAxis)
        EXPECT_FALSE(std::isnan(v));
}

// A window that also offers the coordinate system interface. The counter set tells a call that was
// skipped from one that delivered the same values again.
struct CoordinateSystemWindow : CWnd, IUserCoordinateSystemWindow {
    void SetShownCoordinateSystem(const CoordinateFrame& f, const Matrix4& t) override
    {
        frame = f, transform = t, ++set;
    }
    CoordinateFrame frame;
    Matrix4 transform{};
    int set = 0;
};

TEST(ThreePoints, TheShownSystemFollowsTheDataSetsFirstOne)
{
    frametest::RecordingServices services;
    // The frame asks these services for the first coordinate system. They live on this test's
    // stack, so they are taken out again at the end.
    FrameHandling::InstallFrameServices(&services);
    CMainFrame frame;
    CoordinateSystemWindow window;
    // From a the edges are (0,2,0) and (-1,0,0), and their cross product is (0,0,2). This gives x
    // = (0,1,0), z = (0,0,1) and y = (-1,0,0), with a as the origin.
    const double a[3] = {1, 2, 3}, b[3] = {1, 4, 3}, c[3] = {0, 2, 3};
    frame.AlignToThreePoints(&window, a, b, c);
    ASSERT_EQ(window.set, 1);
    ExpectNear(window.frame.xAxis, {0, 1, 0});
    ExpectNear(window.frame.zAxis, {0, 0, 1});
    // Without a first system the transformation is the frame's own: the origin in column 4.
    EXPECT_DOUBLE_EQ(window.transform[3], 1);
    EXPECT_DOUBLE_EQ(window.transform[7], 2);
    EXPECT_DOUBLE_EQ(window.transform[11], 3);

    // A first system shifted by (10, 0, 0) moves the result along.
    services.firstCoordinateSystem = std::array<double, 16>{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    frame.AlignToThreePoints(&window, a, b, c);
    // The first system is applied from the left: 10 + 1 gives 11. Multiplied the other way round,
    // the shift would be turned by the new axes and land in y, leaving 1 here and 12 at index 7.
    EXPECT_DOUBLE_EQ(window.transform[3], 11);
    EXPECT_DOUBLE_EQ(window.transform[0], 0);
    EXPECT_DOUBLE_EQ(window.transform[4], 1);
    // The axes stand in the columns, so index 1 is the x component of y, while 0 and 4 above
    // belong to x.
    EXPECT_DOUBLE_EQ(window.transform[1], -1) << "y = z x x";

    // A window that shows no coordinate system is left alone.
    CWnd other;
    frame.AlignToThreePoints(&other, a, b, c);
    // Still the two calls made for the first window.
    EXPECT_EQ(window.set, 2);

    // Coincident or collinear points, at any scale, give no system and leave the shown one.
    const struct {
        // The rows are two equal points, three points on a line, a line again at coordinates
        // around a million, and a tiny but proper triangle. The last one has a cross product of
        // just 1e-6 and must be accepted, so a limit on its bare size would have to be finer than
        // that.
        double a[3], b[3], c[3];
        bool spans;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, {0, 2, 3}, false},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
        {{1e6, 0, 0}, {1e6 + 1, 1e-6, 0}, {1e6 + 2, 2e-6, 0}, false},
        {{0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}, true},
    };
    for (const auto& d : cases) {
        // Read anew for each row, because an accepted row raises the count.
        const int before = window.set;
        frame.AlignToThreePoints(&window, d.a, d.b, d.c);
        EXPECT_EQ(window.set, before + (d.spans ? 1 : 0)) << d.b[0];
    }
    // Done while services still exists, so the installed pointer does not outlive it.
    FrameHandling::InstallFrameServices(nullptr);
}

} // namespace

namespace {

// Factories for the tooling windows that count what they make; gone with the object.
struct CountingFactories {
    // Factories are registered on the class, not on one frame, so they would stay in force for
    // later tests unless removed. The loop goes through this->slots because the parameter of the
    // same name has been moved from. The lambdas capture this, so the object has to stay where it
    // is while they are registered.
    explicit CountingFactories(std::vector<FrameToolWindow> slots) : slots(std::move(slots))
    {
        for (FrameToolWindow slot : this->slots)
            CMainFrame::RegisterToolWindowFactory(slot, [this, slot](CMainFrame&) {
                ++made[slot];
                auto window = std::make_unique<CWnd>();
                // Created without WS_VISIBLE; a window that turns up visible was shown by the
                // frame.
                window->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0);
                return window;
            });
    }
    ~CountingFactories()
    {
        // The stored lambdas point at this object and its counter, so they must go before it does.
        for (FrameToolWindow slot : slots)
            CMainFrame::RegisterToolWindowFactory(slot, nullptr);
    }
    std::vector<FrameToolWindow> slots;
    std::map<FrameToolWindow, int> made;
};

TEST(ToolingDialogs, EachSetOpensOnceAndClosesByItsOwnKind)
{
    using W = FrameToolWindow;
    CountingFactories factories({W::SupportEdit2D, W::VolumeEdit2D, W::PartingPlanesHorizontal,
                                 W::PartingPlanesProjectionAngle, W::AutomaticProjection});
    CMainFrame frame;
    // True just when each listed slot holds a window; the loop stops at the first empty one.
    auto open = [&](std::initializer_list<W> slots) {
        for (W slot : slots)
            if (!frame.GetToolWindow(slot))
                return false;
        return true;
    };
    // Four calls end with one support editor and one volume editor, so a slot that already holds a
    // window is not filled again. None of these kinds makes the horizontal parting-plane dialog.
    for (int32_t kind : {2, 3, 0, 0})
        frame.OpenToolingDialogs(kind);
    EXPECT_EQ(factories.made[W::SupportEdit2D], 1);
    EXPECT_EQ(factories.made[W::VolumeEdit2D], 1);
    EXPECT_FALSE(frame.GetToolWindow(W::PartingPlanesHorizontal));
    // Opening and closing number their kinds differently: 1 and 5 together open the parting-plane
    // set, while closing with 1 takes the editors away.
    for (int32_t kind : {1, 5})
        frame.OpenToolingDialogs(kind);
    EXPECT_EQ(factories.made[W::AutomaticProjection], 1);
    EXPECT_TRUE(open({W::PartingPlanesHorizontal, W::PartingPlanesProjectionAngle, W::AutomaticProjection}));

    // Kind 0 closes nothing; kind 1 the editors only, kind 2 the parting-plane dialogs.
    frame.SetToolWindow(W::ToolingEdit2D, std::make_unique<CWnd>());
    frame.CloseToolingDialogs(0);
    EXPECT_TRUE(open({W::SupportEdit2D, W::VolumeEdit2D}));
    frame.CloseToolingDialogs(1);
    EXPECT_FALSE(frame.GetToolWindow(W::SupportEdit2D) || frame.GetToolWindow(W::VolumeEdit2D) ||
                 frame.GetToolWindow(W::ToolingEdit2D));
    EXPECT_TRUE(open({W::PartingPlanesHorizontal}));
    frame.CloseToolingDialogs(2);
    EXPECT_FALSE(frame.GetToolWindow(W::PartingPlanesHorizontal) || frame.GetToolWindow(W::AutomaticProjection));
    // Closed sets open again.
    frame.OpenToolingDialogs(0);
    // The closed slot was empty, so kind 0 called the factory a second time.
    EXPECT_EQ(factories.made[W::SupportEdit2D], 2);
}

TEST(ToolingDialogs, TheWizardPutsTheWindowsItHidBack)
{
    using W = FrameToolWindow;
    CountingFactories factories({W::VolumeRemovalWizard});
    CMainFrame frame;
    // The frame owns the window; the returned pointer is for looking at it and stays good as long
    // as the frame keeps that window in its slot.
    auto own = [&](W slot, bool visible) {
        auto window = std::make_unique<CWnd>();
        window->CreateEx(0, L"STATIC", L"", WS_POPUP | (visible ? WS_VISIBLE : 0), CRect(0, 0, 10, 10), nullptr, 0);
        CWnd* kept = window.get();
        frame.SetToolWindow(slot, std::move(window));
        return kept;
    };
    // One window starts visible and one hidden, to tell restoring the earlier state from simply
    // showing everything at the end.
    CWnd* coordinates = own(W::UserCoordinateSystem, true);
    CWnd* fillHole = own(W::FillHoleOptions, false);
    frame.OpenToolingDialogs(4);
    CWnd* wizard = frame.GetToolWindow(W::VolumeRemovalWizard);
    ASSERT_TRUE(wizard);
    // The factory makes it hidden, so opening the wizard must also show it.
    EXPECT_TRUE(wizard->IsWindowVisible());
    EXPECT_FALSE(coordinates->IsWindowVisible());
    // By now the coordinate window is already hidden. If the second call took a fresh note of what
    // is visible, it would miss that window and closing could not bring it back.
    frame.OpenToolingDialogs(4);
    EXPECT_EQ(factories.made[W::VolumeRemovalWizard], 1) << "one wizard";
    EXPECT_FALSE(coordinates->IsWindowVisible()) << "what it hid stays remembered";
    // The wizard opens with kind 4 but closes with kind 5.
    frame.CloseToolingDialogs(5);
    EXPECT_FALSE(frame.GetToolWindow(W::VolumeRemovalWizard));
    EXPECT_TRUE(coordinates->IsWindowVisible());
    EXPECT_FALSE(fillHole->IsWindowVisible()) << "hidden before, hidden after";
}

// Stands in for the extrude dialog. The direction starts at (0,0,0), so the default (0,0,1) can be
// told from a dialog that was not touched.
struct ExtrudeDialog : CWnd, IExtrudeWindow {
    void SetDirection(float x, float y, float z) override { direction = {x, y, z}; }
    bool HasOwnDirection() const override { return own; }
    void UseDefaultDirection() override { direction = {0, 0, 1}; }
    void RefreshControls() override { ++refreshed; }
    std::array<float, 3> direction{};
    bool own = false;
    int refreshed = 0;
};

TEST(HiddenToolDialogs, MadeHiddenOnceAndTheExtrudeDirectionKeepsTheDefaultUnlessOwn)
{
    int made = 0;
    ExtrudeDialog* dialog = nullptr;
    // The lambda captures this test's locals by reference, so it must be unregistered before they
    // go out of scope.
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Extrude, [&](CMainFrame&) {
        ++made;
        auto window = std::make_unique<ExtrudeDialog>();
        // Created visible on purpose: the hidden state checked below then has to come from the
        // frame.
        window->CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0);
        // Noted before ownership passes to the frame, which gives the test access to the dialog's
        // own members.
        dialog = window.get();
        return window;
    });
    CMainFrame frame;
    EXPECT_EQ(frame.GetSmoothDialog(), nullptr) << "no factory";
    CWnd* first = frame.GetExtrudeDialog();
    ASSERT_EQ(first, dialog);
    EXPECT_FALSE(first->IsWindowVisible());
    // Shown by hand, so that a second request which hid the dialog again would be noticed.
    first->ShowWindow(SW_SHOW);
    EXPECT_EQ(frame.GetExtrudeDialog(), first);
    EXPECT_TRUE(first->IsWindowVisible()) << "an existing dialog is left as it is";
    EXPECT_EQ(made, 1);

    frame.SetExtrudeDirection(1, 0, 0);
    // Without a direction of its own the dialog gets the default, and the (1,0,0) passed in is
    // dropped.
    EXPECT_EQ(dialog->direction, (std::array<float, 3>{0, 0, 1}));
    dialog->own = true;
    frame.SetExtrudeDirection(1, 0, 0);
    EXPECT_EQ(dialog->direction, (std::array<float, 3>{1, 0, 0}));
    // The controls are refreshed once per call, whichever direction was used.
    EXPECT_EQ(dialog->refreshed, 2);
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::Extrude, nullptr);
}

} // namespace

namespace {

// Without a services double the frame reaches the windows their modules registered: the
// command shows the window (made on first use), its tick follows it, closing the tool
// windows destroys it, and an unregistered window stays out of reach.
TEST(RegisteredFrameWindows, TheTriangleAngleCommandShowsTheRegisteredWindow)
{
    using FrameHandling::Window;
    frametest::HelpApp app;
    frametest::Host host;
    MainFrameHooks::InstallFrameHost(&host);
    // Null makes the frame use its built-in services, which ask the callbacks registered below.
    FrameHandling::InstallFrameServices(nullptr);
    // A selected part on a machine, as the owners would answer.
    const FrameHandling::Fact facts[] = {FrameHandling::Fact::PartsPresent, FrameHandling::Fact::SelectedParts,
                                         FrameHandling::Fact::ActiveMachine};
    // The command depends on these facts, so each is answered with 1.
    for (const FrameHandling::Fact fact : facts)
        FrameHandling::RegisterFrameFact(fact, [] { return int64_t(1); });
    // The test owns the window; the callback hands out a plain pointer to it.
    std::unique_ptr<CWnd> made;
    int shows = 0;
    // Called with false it is a mere question: it returns what there is, possibly null, and
    // creates nothing. Called with true it makes the window once and shows it. The counter shows
    // tells the two uses apart.
    FrameHandling::RegisterFrameWindow(Window::TriangleAngle, [&](bool show) -> CWnd* {
        if (show && !made) {
            made = std::make_unique<CWnd>();
            EXPECT_TRUE(made->CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        }
        if (show && made) {
            ++shows;
            made->ShowWindow(SW_SHOW);
        }
        return made.get();
    });
    {
        // The inner scope destroys the frame while the callbacks it may use are still registered.
        CMainFrame frame;
        FrameHandling::IFrameServices& services = FrameHandling::Services();
        // Asking whether the window exists must not bring it into being.
        EXPECT_FALSE(services.WindowExists(Window::TriangleAngle));
        EXPECT_TRUE(frame.OnCmdMsg(41501, int(CN_COMMAND), nullptr, nullptr));
        ASSERT_NE(made, nullptr);
        // The command showed it once, and the existence query before it did not count as showing.
        EXPECT_EQ(shows, 1);
        EXPECT_TRUE(services.IsWindowVisible(Window::TriangleAngle));
        // Hiding keeps the window: it is out of sight but still exists, unlike after
        // CloseToolWindows.
        services.ShowWindow(Window::TriangleAngle, false);
        EXPECT_FALSE(made->IsWindowVisible());
        EXPECT_TRUE(services.WindowExists(Window::TriangleAngle));
        frame.CloseToolWindows();
        // The callback still returns the same non-null object here, so existence cannot rest on
        // that pointer alone.
        EXPECT_FALSE(services.WindowExists(Window::TriangleAngle)) << "closing the tool windows destroys it";
        EXPECT_FALSE(services.IsWindowVisible(Window::OriginalPosition)) << "nothing registered";
        // There is no expectation on this line; the call just has to return without effect when
        // nothing is registered for the window.
        services.ShowWindow(Window::OriginalPosition, true);
    }
    // The callback refers to made and shows, so it is removed before they are gone.
    FrameHandling::RegisterFrameWindow(Window::TriangleAngle, nullptr);
    for (const FrameHandling::Fact fact : facts)
        FrameHandling::RegisterFrameFact(fact, nullptr);
    MainFrameHooks::InstallFrameHost(nullptr);
}

} // namespace

// View's tooling-page command: greyed until the page allows it and the work is valid, then it
// shows the registered page and, pressed again, hides it the owner's way (the tool-sheet
// manager takes a docked page out of its box), never by hiding the page inside the box.
TEST(RegisteredFrameWindows, TheToolingPageCommandHidesThePageTheOwnersWay)
{
    using FrameHandling::Fact;
    using FrameHandling::Window;
    frametest::HelpApp app;
    frametest::Host host;
    MainFrameHooks::InstallFrameHost(&host);
    FrameHandling::InstallFrameServices(nullptr);
    // Captured by reference, so changing these variables changes the answers without registering
    // again.
    int64_t allows = 0, valid = 1;
    FrameHandling::RegisterFrameFact(Fact::ToolingPageAllows, [&] { return allows; });
    FrameHandling::RegisterFrameFact(Fact::ToolingValid, [&] { return valid; });
    CWnd box;
    CWnd page;
    ASSERT_TRUE(box.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    // The page is a child with its own visible style, but Windows reports it as visible just while
    // the box is shown as well. The box starts hidden, so the page does too.
    ASSERT_TRUE(page.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &box, 0));
    // The page is returned for queries too; showing it means showing its box.
    FrameHandling::RegisterFrameWindow(Window::ToolingPage, [&](bool show) -> CWnd* {
        if (show)
            box.ShowWindow(SW_SHOW);
        return &page;
    });
    int hides = 0;
    FrameHandling::RegisterFrameWindowHide(Window::ToolingPage, [&] {
        ++hides;
        box.ShowWindow(SW_HIDE);
    });
    {
        CMainFrame frame;
        // The flag starts as TRUE, so a greyed result must have been set by the update handler.
        // The check on OnCmdMsg makes sure that the update was handled at all.
        const auto enabled = [&frame] {
            CCmdUI ui;
            ui.m_nID = 33692;
            ui.m_bEnabled = TRUE;
            EXPECT_TRUE(frame.OnCmdMsg(33692, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
            return ui.m_bEnabled != FALSE;
        };
        EXPECT_FALSE(enabled()) << "the page refuses";
        // The two conditions are refused one at a time, so each is shown to grey the command by
        // itself.
        allows = 1;
        valid = 0;
        EXPECT_FALSE(enabled()) << "no valid tooling work";
        valid = 1;
        EXPECT_TRUE(enabled());
        EXPECT_TRUE(frame.OnCmdMsg(33692, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(page.IsWindowVisible());
        // The same command works as a toggle: the page is visible now, so this press hides it.
        EXPECT_TRUE(frame.OnCmdMsg(33692, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_EQ(hides, 1);
        EXPECT_FALSE(box.IsWindowVisible()) << "the box goes with its page";
        // The style bit belongs to the page alone and does not change when its parent is hidden,
        // so it tells hiding the box from hiding the page.
        EXPECT_TRUE((page.GetStyle() & WS_VISIBLE) != 0) << "the page itself stays in its box";
        // Without the hide callback the next press shows the box again, and with it the page,
        // whose style was left visible. The press after that has to fall back on hiding the page
        // itself, so hides stays at 1.
        FrameHandling::RegisterFrameWindowHide(Window::ToolingPage, nullptr);
        EXPECT_TRUE(frame.OnCmdMsg(33692, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_TRUE(frame.OnCmdMsg(33692, int(CN_COMMAND), nullptr, nullptr));
        EXPECT_EQ(hides, 1);
        EXPECT_FALSE(page.IsWindowVisible()) << "without its owner's way the page itself is hidden";
    }
    // These callbacks refer to locals of this test; the hide callback was already removed above.
    FrameHandling::RegisterFrameWindow(Window::ToolingPage, nullptr);
    FrameHandling::RegisterFrameFact(Fact::ToolingPageAllows, nullptr);
    FrameHandling::RegisterFrameFact(Fact::ToolingValid, nullptr);
    MainFrameHooks::InstallFrameHost(nullptr);
}
