// What other tools ask of the view: the smooth-shading switch into every part, the support
// surface list and the support mode kept in step, the distance mode's set-up and the render
// benchmark.
#include <array>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "document/CorvanDoc.h"
#include "model/scene/items/Material.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "measure/Measurements.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/view/RenderTest.h"

namespace {

namespace Modes = CorvanCore::MouseModes;

// Records what the view asks of the mouse modes. The inherited stack holds the activated modes,
// the latest last; the tests set it up or read it directly.
struct ModeLog : viewtest::ModeStack {
    int cancels = 0;
    std::vector<CorvanCore::DistanceModeSetUp> setUps;
    // Press and moves share one list so that their order is kept: a drag of 100 moves gives 101
    // entries. The release goes into ends and does not disturb that count.
    std::vector<std::pair<int, POINT>> drags; // the press first
    void CancelActiveAction() override { ++cancels; }
    void SetUpDistanceMode(const CorvanCore::DistanceModeSetUp& setUp) override { setUps.push_back(setUp); }
    void BeginModeDrag(int index, POINT point) override { drags.emplace_back(index, point); }
    void DragModeTo(int index, POINT point) override { drags.emplace_back(index, point); }
    void EndModeDrag(int index, POINT point) override { ends.emplace_back(index, point); }
    std::vector<std::pair<int, POINT>> ends;
};

// Counts how often the rendering data is thrown away and then passes the call on, so the part
// otherwise behaves as usual.
struct CountingPart : CorvanCore::Part {
    using Part::Part;
    int discards = 0;
    void DiscardRenderingData() override
    {
        ++discards;
        Part::DiscardRenderingData();
    }
};

class ViewServices : public ::testing::Test {
protected:
    // Declared before the rig because members are built in order and destroyed in reverse: the
    // mode manager is there before the rig's view is made and is still there when the view goes.
    ModeLog mouse;
    viewtest::ViewRig rig;

    // Painting and validating leave nothing to redraw, so an invalidated view later in a test is
    // the work of the call being tested.
    void SetUp() override
    {
        rig.Paint();
        rig.Validate();
    }
    // The hooks outlive a test, and their lambdas refer to locals of the test body; they are
    // replaced by empty ones before the next test could call them.
    void TearDown() override { CCorvanView::Hooks() = CorvanViewHooks{}; }

    // Puts a part with a one-triangle mesh into the set. That single triangle is also what the
    // render test reports as its triangle count.
    CountingPart* AddPart(CorvanCore::DataSet* set, bool selected)
    {
        auto* mesh = new MStlBase();
        const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
        mesh->AddTriangle(a, b, c);
        auto* part = new CountingPart(mesh);
        rig.app.GetDatabase()->MoveItemToDataSet(set, part, false);
        part->SetSelected(selected);
        return part;
    }
};

TEST_F(ViewServices, TheSmoothShadingSwitchReachesThePartsOfEveryDataSet)
{
    CorvanCore::Database* db = rig.app.GetDatabase();
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    // One part is in the main data set and one in an added set that is never activated, so a
    // switch that reached the main set alone would fail.
    CountingPart* parts[] = {AddPart(db->GetMainDataSet(), false), AddPart(platform, false)};
    // Both values are tried because one of them may already be the material's state, and that pass
    // alone would prove nothing.
    for (const bool smooth : {true, false}) {
        rig.preferences.SetValue(L"Visualisation/General", L"enable_smooth_shading", smooth);
        rig.Paint();
        rig.Validate();
        rig.view->ApplyMaterialPreference();
        for (CountingPart* part : parts)
            EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*part)->GetSmoothShading(), smooth);
        EXPECT_TRUE(rig.Invalidated());
    }
    // Two switches must give exactly two discards: fewer would leave old shading in the rendering
    // data, more would rebuild it needlessly.
    for (CountingPart* part : parts)
        EXPECT_EQ(part->discards, 2);
}

TEST_F(ViewServices, TheSurfaceListShowsTheCurrentSurfaceOfTheOneSelectedPart)
{
    // The first case meets the three conditions: one part selected, a current surface, support
    // generation on. Each of the others breaks exactly one of them. The second of two surfaces is
    // told as entry 2, not as its zero-based index 1.
    struct Case {
        const char* what;
        int selected;
        bool current;
        bool supportMode;
        int entry; // -1: the list is not told
    } cases[] = {
        {"the second surface is current", 1, true, true, 2},
        {"outside support generation", 1, true, false, -1},
        {"no current surface", 1, false, true, -1},
        {"two parts selected", 2, true, true, -1},
        {"none selected", 0, true, true, -1},
    };
    CorvanCore::DataSet* set = rig.view->GetDataSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count selects from the front: 1 selects the first part, 2 both, 0 neither. The
        // support is attached to parts[0], so with one part selected it is the one that has
        // surfaces.
        std::vector<CountingPart*> parts{AddPart(set, c.selected > 0), AddPart(set, c.selected > 1)};
        MSupport* support = SupportAttachment::Create(nullptr, parts[0]->GetStl())->support;
        support->NewSurface(1);
        MSupportSurface* second = support->NewSurface(1);
        support->currentSurface = c.current ? second : nullptr;
        // Starts at -1 in each case, so it still reads -1 if the view never calls the hook.
        int entry = -1;
        CCorvanView::Hooks().selectSupportSurfaceEntry = [&entry](int32_t e) { entry = e; };
        CCorvanView::Hooks().supportGenerationMode = [&c] { return c.supportMode; };
        rig.Paint();
        rig.Validate();
        rig.view->RefreshSupportSurfaceList();
        EXPECT_EQ(entry, c.entry);
        // The view is redrawn in each case, even when the list is told nothing.
        EXPECT_TRUE(rig.Invalidated());
        // The attachment is taken off while the mesh is still reachable through its part. The
        // parts then leave the set, or the selected ones would add up from case to case.
        SupportAttachment::Remove(parts[0]->GetStl(), nullptr);
        for (CountingPart* part : parts)
            rig.app.GetDatabase()->RemoveItem(part, false);
    }
}

TEST_F(ViewServices, TheSupportModeEndsOutsideSupportGenerationOrWhileTheSurfaceIsNotReady)
{
    // Outside support generation the mode is left without a cancel, even with state 1. Inside it,
    // state 0 cancels the running action once and leaves the mode; state 1 or no state keeps it.
    // The last case shows that a mode other than Support is not touched.
    struct Case {
        int active;
        bool supportMode;
        std::optional<int> state;
        bool left;
        int cancels;
    } cases[] = {
        {Modes::Support, false, 1, true, 0},
        {Modes::Support, true, 0, true, 1},
        {Modes::Support, true, 1, false, 0},
        {Modes::Support, true, std::nullopt, false, 0},
        {Modes::Select, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Select lies under the tested mode, so a mode that was left shows as a stack of one and a
        // kept one as a stack of two.
        mouse.stack = {Modes::Select, c.active};
        mouse.cancels = 0;
        CCorvanView::Hooks().supportGenerationMode = [&c] { return c.supportMode; };
        // Cleared first so that a case without a state runs with no hook at all, not with the one
        // of the case before.
        CCorvanView::Hooks().firstPartSupportState = nullptr;
        if (c.state)
            CCorvanView::Hooks().firstPartSupportState = [&c] { return *c.state; };
        rig.view->CheckSupportMode();
        EXPECT_EQ(mouse.stack.size(), c.left ? 1u : 2u) << c.active << c.supportMode;
        EXPECT_EQ(mouse.cancels, c.cancels);
    }
}

TEST_F(ViewServices, DistanceMeasuringSetsUpItsModeWithTheSwitchesAndTheDocumentsManager)
{
    CCorvanDoc document;
    document.AddView(rig.view);
    std::vector<int> pages;
    CCorvanView::Hooks().showMeasurementPage = [&pages](int kind) { pages.push_back(kind); };
    // The hook reads this variable when it is called, so the loop can change the answer between
    // the two commands.
    std::optional<std::array<bool, 3>> switches;
    CCorvanView::Hooks().distanceSnapping = [&switches] { return switches; };
    AddPart(rig.view->GetDataSet(), false);
    for (const UINT id : {38093u, 38092u}) {
        // 38093 runs with no switches to report and 38092 with the middle one off. Without
        // switches the mode must get all three snapping flags on.
        switches = id == 38092 ? std::optional(std::array<bool, 3>{true, false, true}) : std::nullopt;
        EXPECT_TRUE(rig.view->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr));
    }
    EXPECT_EQ(pages, (std::vector<int>{0, 7}));
    // The second command activates the mode again although it is already on top, and so its new
    // set-up is handed over as well.
    EXPECT_EQ(mouse.stack, (std::vector<int>{Modes::Distance, Modes::Distance}));
    ASSERT_EQ(mouse.setUps.size(), 2u);
    const bool snapping[2][3] = {{true, true, true}, {true, false, true}};
    for (size_t i = 0; i < 2; ++i) {
        const CorvanCore::DistanceModeSetUp& setUp = mouse.setUps[i];
        // The third value follows the measurement page shown: 0 for the first command, 7 for the
        // second.
        EXPECT_EQ(std::vector<int32_t>(setUp.values, setUp.values + 3), (std::vector<int32_t>{1, 1, i ? 7 : 0}));
        EXPECT_EQ(std::vector<bool>(setUp.snapping, setUp.snapping + 3),
                  std::vector<bool>(snapping[i], snapping[i] + 3));
        EXPECT_EQ(setUp.measurements, &document.GetMeasurementsManager());
    }
    // The document is a local and goes before the fixture's view, so the view is detached while
    // both still exist.
    document.RemoveView(rig.view);
}

// The mouse log shows the path of the drag, the rig counts the scenes drawn, and the last entry of
// the result list shows what was measured.
TEST_F(ViewServices, TheRenderTestDrawsAHundredFramesOfARotationDragAndKeepsOneResult)
{
    AddPart(rig.view->GetDataSet(), false);
    CPreferencesRP root;
    ASSERT_TRUE(root.SetValue(L"View/Mode", L"show_flipped_triangles", false));
    int fits = 0;
    CCorvanView::Hooks().fitViewPointToDataSet = [&fits](CorvanCore::DataSet*, bool) { ++fits; };
    // The result list is shared beyond this test: its length is noted here, checked to grow by
    // one, and cut back at the end.
    const size_t before = RenderTestResults().size();
    // The paint in SetUp has already drawn a scene, so counting starts again from zero.
    rig.scenes = 0;
    ::SetCapture(rig.view->m_hWnd);
    rig.view->RunRenderTest();

    EXPECT_EQ(fits, 1);
    EXPECT_EQ(rig.scenes, 100);
    // One press and 100 moves. Each move goes with one scene drawn, which makes the 100 above; the
    // press draws none.
    ASSERT_EQ(mouse.drags.size(), 101u);
    for (const auto& [mode, point] : mouse.drags)
        EXPECT_EQ(mode, Modes::Rotation);
    EXPECT_EQ(mouse.drags.front().second.x, viewtest::kW / 2);
    EXPECT_EQ(mouse.drags.front().second.y, viewtest::kH / 2);
    // The drag runs 1000 pixels right and down from the middle of the view, well past its edge,
    // which averages 10 pixels a move.
    EXPECT_EQ(mouse.drags.back().second.x, viewtest::kW / 2 + 1000);
    EXPECT_EQ(mouse.drags.back().second.y, viewtest::kH / 2 + 1000);
    ASSERT_EQ(mouse.ends.size(), 1u) << "the drag is let go where it ended";
    EXPECT_EQ(mouse.ends.front().second.x, mouse.drags.back().second.x);
    // The capture was taken just before the run, so an empty one here shows that the run let it
    // go.
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(rig.view->IsFrameRateShown());
    EXPECT_TRUE(rig.Invalidated());

    ASSERT_EQ(RenderTestResults().size(), before + 1);
    const RenderTestResult& result = RenderTestResults().back();
    EXPECT_EQ(result.renderer, L"Software");
    EXPECT_EQ(result.triangles, 1);
    EXPECT_TRUE(result.renderCopy);
    EXPECT_FALSE(result.flippedTriangles) << "the preference's, not the default";
    EXPECT_GT(result.workingSet, 0.0f);
    EXPECT_GT(result.availablePhysical, 0.0f);
    RenderTestResults().resize(before);
}

} // namespace
