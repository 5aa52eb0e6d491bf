// Redraw requests reach the active view (and the 2D edit windows in the support module);
// a data set's box follows its flags; cameras fit boxes, data sets and platforms.
#include <gtest/gtest.h>

#include <tuple>

#include "document/tests/DocumentFixture.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/render/tests/TestPreferences.h"
#include "support/MSupport.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/tests/CountingView.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/view/CorvanView.h"

using namespace doctest_support;
using CorvanCore::IntegerBox;

namespace {

// Owns the frame, the host and a counting view, and wires them into state that outlives a single
// test: the main window pointer, the frame host and the ViewFit sources. Whatever a test puts into
// the sources is dropped again by the destructor, so tests may overwrite them freely.
class ViewFitTest : public DocumentTest {
protected:
    ViewFitTest()
    {
        MainFrameHooks::InstallFrameHost(&host);
        winApp.m_pMainWnd = &frame;
        view = new CountingView;
        view->set = Db()->GetActiveDataSet();
        frame.SetActiveView(view, FALSE);
    }
    ~ViewFitTest() override
    {
        // The frame must let go of the view before it is deleted, or it would keep a dangling
        // active view. This body runs before the members are destroyed, so host and frame still
        // exist while they are unhooked.
        frame.SetActiveView(nullptr, FALSE);
        delete view;
        winApp.m_pMainWnd = nullptr;
        // Sources may hold lambdas that capture a test's locals by reference, so none may survive
        // into the next test.
        ViewFit::GetSources() = {};
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // The cube spans from (x, y, z) to that corner plus edge on each axis: Add(10, 100, 0, 0)
    // covers x 100 to 110.
    CorvanCore::Part* Add(int32_t edge, int32_t x, int32_t y, int32_t z, bool selected = true, bool visible = true)
    {
        auto* part = new CorvanCore::Part(CubeMesh(edge, x, y, z));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        part->SetVisible(visible);
        return part;
    }
    CorvanCore::ViewPoint& Camera() { return Db()->GetActiveDataSet()->GetViewPoint(); }

    frametest::Host host;
    CMainFrame frame;
    CountingView* view = nullptr;
};

TEST_F(ViewFitTest, RedrawReachesTheEditWindowsOnlyInTheSupportModule)
{
    auto* edit = new CountingView;
    auto* volume = new CountingView;
    // The frame takes ownership of both windows. The raw pointers are kept only to read the
    // counters, and stay usable as long as the frame holds the windows.
    frame.SetToolWindow(FrameToolWindow::SupportEdit2D, std::unique_ptr<CWnd>(edit));
    frame.SetToolWindow(FrameToolWindow::VolumeEdit2D, std::unique_ptr<CWnd>(volume));
    // module, overlays only -> full and overlay requests of the active view and each 2D window
    const std::tuple<int32_t, bool, int, int, int> cases[] = {
        {0, false, 1, 0, 0}, {2, true, 0, 1, 0}, {1, false, 1, 0, 1}, {1, true, 0, 1, 1}};
    for (const auto& [module, overlays, full, overlay, edits] : cases) {
        SCOPED_TRACE(module);
        host.module = module;
        // The counts are compared exactly, so every case has to start from zero.
        view->full = view->overlays = edit->full = edit->overlays = volume->full = volume->overlays = 0;
        overlays ? ViewFit::RefreshAllViewOverlays() : ViewFit::RedrawAllViews();
        EXPECT_EQ(view->full, full);
        EXPECT_EQ(view->overlays, overlay);
        // The sum accepts either kind of request, but exactly one per window. In module 2 the 2D
        // windows must stay untouched, as in module 0.
        EXPECT_EQ(edit->full + edit->overlays, edits);
        EXPECT_EQ(volume->full + volume->overlays, edits);
    }
    // The model's requests take the same way once a frame has been created.
    host.module = 0;
    view->full = 0;
    CorvanCore::SetRedrawAllViewsHandler(&ViewFit::RedrawAllViews);
    CorvanCore::RedrawAllViews();
    // The handler is global to the model, so it is taken out before anything else can redraw
    // through it.
    CorvanCore::SetRedrawAllViewsHandler(nullptr);
    EXPECT_EQ(view->full, 1);
    // Without a main window nothing is asked of anybody.
    winApp.m_pMainWnd = nullptr;
    ViewFit::RedrawAllViews();
    // Still the one request from the model's call above, as the counter was not reset.
    EXPECT_EQ(view->full, 1);
}

TEST_F(ViewFitTest, BoxFlagsChooseWhatCounts)
{
    // Each part stretches the box along a different direction, so a wrong flag shows in one
    // coordinate: the unselected part takes x to 110, the invisible one y to 210, the supported
    // one z to 310.
    Add(10, 0, 0, 0);
    Add(10, 100, 0, 0, false);
    Add(10, 0, 200, 0, true, false);
    CorvanCore::Part* supported = Add(10, 0, 0, 300);
    MSupport* support = SupportAttachment::Create(nullptr, supported->GetStl())->support;
    ASSERT_NE(support, nullptr);
    ViewFit::Sources& sources = ViewFit::GetSources();
    int32_t kind = 0;
    // Captured by reference: the loop below changes the reported kind by assigning the variable,
    // without installing the source again.
    sources.currentMachineKind = [&] { return kind; };
    // The comma expression fills the box and then returns true, which reports that there is a box.
    // For kind 3 the box reaches down to x = -150.
    sources.machineExtraBox = [](int32_t k, IntegerBox& b) { return b = IntegerBox(-50 * k, 0, 0, 0, 0, 0), true; };
    sources.platformOutlineBox = [](IntegerBox& b) { return b = IntegerBox(0, 0, -70, 0, 0, 0), true; };
    sources.overlayLayerBox = [](IntegerBox& b) { return b = IntegerBox(0, 0, 0, 0, -90, 0), true; };
    auto* machine = new MachineLayer::MachineRP;
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    const IntegerBox machineBox = ViewFit::ComputeMachineBox(machine);
    ASSERT_TRUE(machineBox.IsNonEmpty());

    struct Case {
        uint32_t flags;
        int32_t kind;
        IntegerBox box;
    };
    // Switches off the three additional sources, so that a case can let in one at a time by
    // clearing its bit.
    const uint32_t quiet = ViewFit::kNoPlatformOutline | ViewFit::kNoOverlayLayer | ViewFit::kNoMachineExtra;
    // Boxes read min and max for x, y, z in turn. Kind 4 would bring x = -200 from the extra box,
    // yet the expected minimum stays 0: that kind gets no extra box. In the last case the platform
    // machine kind brings in the outline, y = -70, although kNoPlatformOutline is set.
    const Case cases[] = {
        {quiet, 0, {0, 110, 0, 10, 0, 310}},
        {quiet | ViewFit::kSelectedOnly, 0, {0, 10, 0, 10, 0, 310}},
        {quiet | ViewFit::kWithInvisible, 0, {0, 110, 0, 210, 0, 310}},
        {quiet & ~ViewFit::kNoPlatformOutline, 0, {0, 110, -70, 10, 0, 310}},
        {quiet & ~ViewFit::kNoOverlayLayer, 0, {0, 110, 0, 10, -90, 310}},
        {quiet & ~ViewFit::kNoMachineExtra, 3, {-150, 110, 0, 10, 0, 310}},
        {quiet & ~ViewFit::kNoMachineExtra, 4, {0, 110, 0, 10, 0, 310}},
        {quiet, ViewFit::kPlatformMachineKind, {0, 110, -70, 10, 0, 310}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        kind = c.kind;
        IntegerBox box;
        EXPECT_EQ(ViewFit::ComputeDataSetBoundingBox(Db()->GetActiveDataSet(), box, c.flags), c.box);
    }
    // The support's own box counts unless 0x80; machine items only with 0x10.
    kind = 0;
    // The support's box is set by hand, with the dirty flag cleared so that these values count as
    // current. The point at 500 lies above the part's top at 310, which makes its effect visible.
    support->box = {};
    support->boxDirty = false;
    support->box.Extend(0, 0, 500);
    support->box.Extend(0, 0, 400);
    IntegerBox withSupport, without, withMachine;
    ViewFit::ComputeDataSetBoundingBox(Db()->GetActiveDataSet(), withSupport, quiet);
    ViewFit::ComputeDataSetBoundingBox(Db()->GetActiveDataSet(), without, quiet | ViewFit::kNoSupportBoxes);
    ViewFit::ComputeDataSetBoundingBox(Db()->GetActiveDataSet(), withMachine, quiet | ViewFit::kMachineBoxes);
    EXPECT_EQ(without, IntegerBox(0, 110, 0, 10, 0, 310));
    EXPECT_GE(withSupport[5], 500) << "the support box reaches above the part";
    // The machine's size is not spelled out here, so the expected box is built from the one
    // computed before: the same flags plus kMachineBoxes must add exactly the machine's box.
    IntegerBox expected = withSupport;
    ViewFit::Unite(expected, machineBox);
    EXPECT_EQ(withMachine, expected);
}

TEST_F(ViewFitTest, FittingTakesTheSpaceDiagonalAboutTheCentre)
{
    // An empty data set without a machine leaves the camera alone.
    ViewFit::GetSources().platformOutlineBox = [](IntegerBox&) { return false; };
    Camera().SetViewWindow(1, 2, 101, 102);
    const std::vector<double> before = ViewWindow(Camera());
    ViewFit::FitViewPointToDataSet(Db()->GetActiveDataSet(), Camera(), 0);
    EXPECT_EQ(ViewWindow(Camera()), before);

    // Extents 30, 40 and 0: a window of side 50 about (15, 20), turned about (15, 20, 0).
    ViewFit::GetSources().platformOutlineBox = [](IntegerBox& b) { return b = IntegerBox(0, 30, 0, 40, 0, 0), true; };
    // The data set is still empty, so the outline alone decides. The side is sqrt(30² + 40² + 0²)
    // = 50, which puts the window at x -10 to 40 and y -5 to 45.
    ViewFit::FitViewPointToDataSet(Db()->GetActiveDataSet(), Camera(), 0);
    const std::vector<double> w = ViewWindow(Camera());
    EXPECT_DOUBLE_EQ(w[1] - w[0], 50);
    EXPECT_DOUBLE_EQ(w[3] - w[2], 50);
    EXPECT_DOUBLE_EQ((w[0] + w[1]) / 2, 15);
    EXPECT_DOUBLE_EQ((w[2] + w[3]) / 2, 20);
    EXPECT_EQ(Camera().GetCenter().x, 15);
    EXPECT_EQ(Camera().GetCenter().y, 20);

    // A box across nearly the whole 32-bit range: no overflow in the centre or the window.
    const IntegerBox wide(-2000000000, 2100000000, 2000000000, 2100000000, -5, 6);
    ViewFit::ZoomActiveViewToBox(wide);
    EXPECT_EQ(view->full, 1);
    EXPECT_EQ(Camera().GetCenter().x, 50000000);
    EXPECT_EQ(Camera().GetCenter().y, 2050000000);
    EXPECT_EQ(Camera().GetCenter().z, 0);
    const std::vector<double> zoomed = ViewWindow(Camera());
    // The diagonal with the x extent factored out: the y extent of 100,000,000 is 1/41 of it,
    // hence 1/1681, and the z extent is 11, hence 121.
    EXPECT_NEAR(zoomed[1] - zoomed[0], 4100000000.0 * std::sqrt(1 + 1.0 / 1681 + 121.0 / 4100000000.0 / 4100000000.0), 1);
    EXPECT_EQ(zoomed[4], -5);
    EXPECT_EQ(zoomed[5], 6);
}

TEST_F(ViewFitTest, PlatformFitUsesTheMachineElseTheItems)
{
    ViewFit::GetSources().platformOutlineBox = [](IntegerBox&) { return false; };
    Add(10, 0, 0, 0);
    // Turns the camera away from the default view, so that the check below can only pass if the
    // fit turned it back.
    Camera().SetAngles(1, 2, 3);
    ViewFit::ZoomActiveViewToPlatform();
    EXPECT_EQ(Camera().GetStandardView(), ViewFit::kDefaultView);
    EXPECT_EQ(Camera().GetCenter().x, 5) << "without a machine the items decide";
    EXPECT_EQ(view->full, 1);

    auto* machine = new MachineLayer::MachineRP;
    MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
    // The part is still in the data set, but the expected centre comes from the machine's box
    // alone.
    const IntegerBox platform = ViewFit::ComputeMachineBox(machine);
    ViewFit::FitViewPointToPlatform(Db()->GetActiveDataSet());
    // Converted to double before adding, so the sum of two large limits cannot overflow.
    EXPECT_DOUBLE_EQ(Camera().GetCenter().x, (double(platform[0]) + platform[1]) / 2);
    EXPECT_DOUBLE_EQ(Camera().GetCenter().z, (double(platform[4]) + platform[5]) / 2);
}

TEST_F(ViewFitTest, TheViewsFitCommandsTakeTheFrameFits)
{
    ViewFit::InstallViewHooks();
    // A reference to hooks shared by all views, which is why the test clears both entries at its
    // end.
    CorvanViewHooks& hooks = CCorvanView::Hooks();
    Add(10, 0, 0, 0);
    ViewFit::GetSources().platformOutlineBox = [](IntegerBox& b) { return b = IntegerBox(0, 1000, 0, 0, 0, 0), true; };
    // The items' boxes alone, or with the platform's outline.
    hooks.fitViewPointToDataSet(Db()->GetActiveDataSet(), true);
    EXPECT_EQ(Camera().GetCenter().x, 5);
    hooks.fitViewPointToDataSet(Db()->GetActiveDataSet(), false);
    // The part's x 0 to 10 united with the outline's 0 to 1000 gives the centre 500; without the
    // outline it was 5.
    EXPECT_EQ(Camera().GetCenter().x, 500);
    hooks.fitViewPointToBox(Db()->GetActiveDataSet(), IntegerBox(-20, 0, 0, 0, 0, 0));
    EXPECT_EQ(Camera().GetCenter().x, -10);
    hooks.fitViewPointToDataSet = nullptr;
    hooks.fitViewPointToBox = nullptr;
}

TEST_F(ViewFitTest, ResetAfterLoadWantsOnePartUnlessTold)
{
    scenetest::TestPreferences preferences;
    ViewFit::GetSources().platformOutlineBox = [](IntegerBox&) { return false; };
    Add(10, 0, 0, 0);
    CorvanCore::Part* second = Add(10, 100, 0, 0);
    // only when single, reset switch, two parts, 2D mode -> fitted (and turned unless in 2D)
    const std::tuple<bool, bool, bool, bool, bool> cases[] = {
        {true, false, true, false, false}, {true, false, false, false, true}, {true, true, true, false, true},
        {false, false, true, false, true}, {false, false, true, true, true}};
    // Only the first case leaves the camera alone: a single part is demanded, the reset switch is
    // off and there are two parts. Changing any one of these three is enough for a fit.
    for (const auto& [onlySingle, preference, two, twoD, fitted] : cases) {
        SCOPED_TRACE(testing::Message() << onlySingle << preference << two << twoD);
        preferences.values[{ViewFit::kResetChapter, ViewFit::kResetElement}] = preference;
        second->SetVisible(true);
        // The part is taken out for this round only and added again at the end of it, so removing
        // it must not destroy it.
        if (!two)
            Db()->GetActiveDataSet()->RemoveItem(second, false);
        view->twoD = twoD;
        Camera().SetAngles(1, 2, 3);
        // A marker no fit can produce: the parts lie between x 0 and 110, so a fitted centre is 5
        // or 55, never -1.
        Camera().SetCenter(MMPoint3d<double>(-1, -1, -1));
        ViewFit::ResetViewAfterLoad(onlySingle);
        // In 2D mode the centre moves but the angles stay, so the default view is expected only
        // for a fit outside it.
        EXPECT_EQ(Camera().GetStandardView() == ViewFit::kDefaultView, fitted && !twoD);
        EXPECT_EQ(Camera().GetCenter().x != -1, fitted);
        if (!two)
            Db()->GetActiveDataSet()->AddItem(second);
    }
}

} // namespace
