// The 2D selection mode scripted on a part's support: clicks, small and large boxes, their
// undo steps and log lines.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Edit2DTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "model/operations/commands/DocumentOperations.h"
#include "support/PlaneProfile.h"
#include "support/SupportStlSet.h"
#include "support/editing/edit2d/SelectMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/tests/MouseTestSupport.h"

namespace {

class SelectModeScript : public edit2dtest::SurfaceScene {
protected:
    // Members are initialised in declaration order, so m_logs exists before the level is read into
    // m_traceMask. The destructor puts that level back.
    SelectModeScript() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        // Bit 8 is added to whatever was set, since the tests compare the lines that the selection
        // mode logs.
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8);
        // 1 pixel is 1000 units; pixel (0, 0) is the model origin.
        MMTransformMatrix view;
        // The mode has no view to take a transformation from, so it gets one here. It maps units
        // to pixels: 30000 units become pixel 30, and a click at pixel 30 is logged as 30000.
        view.SetScale(0.001, 0.001, 1);
        mode.SetTransformation(view);
        mode.SetSupport(support);
        // Both walls run from x -20000 to 20000, one along y 0 and one along y 30000, so on screen
        // they are level lines at pixel rows 0 and 30, from column -20 to 20.
        for (const int32_t y : {0, 30000}) {
            auto wall = std::make_unique<SupportPlane>();
            MakePlaneLine(*wall, -20000, y, 40000, 0);
            wall->type = 22;
            surface->planes.Append(std::move(wall));
        }
        // Lines() is called for its effect: it takes what has been logged so far, so the first
        // drag of a test finds just its own line.
        Lines();
    }
    ~SelectModeScript() override { MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask); }
    void Drag(POINT from, POINT to)
    {
        mode.OnLButtonDown(1, from);
        // A plain click sends no move, so press and release alone have to be enough for the mode
        // to act.
        if (from.x != to.x || from.y != to.y)
            mode.OnMove(1, to);
        mode.OnLButtonUp(0, to);
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> out;
        for (const SupportPlane* wall : HandWalls())
            out.push_back((wall->flags & PLANE_SELECTED) != 0);
        return out;
    }

    MLogManager m_logs;
    LONG m_traceMask;
    MMouse2DSelect mode{nullptr};
};

TEST_F(SelectModeScript, ClicksSmallBoxesAndBoxesEachRecordAStep)
{
    // The cases build on each other, each starting from the selection the one before left. Clicks
    // toggle, while a box only adds: the 3 x 40 box finds the second wall selected and leaves it
    // so. In the 3 x 3 drag the centre (10.5, 30.5) is cut to pixel (10, 30), hence the logged
    // 10000 and 30000. The last click is 3 pixels from the second wall and still reaches it.
    const struct {
        const char* name;
        POINT from, to;
        const char* line;
        std::vector<bool> selected;
    } cases[] = {
        {"a click on the first wall", {0, 0}, {0, 0}, "Selection point: [0, 0]", {true, false}},
        {"a 3 x 3 drag: a click at its centre", {9, 29}, {12, 32}, "Selection point: [10000, 30000]", {true, true}},
        {"a click on the first wall again", {5, 0}, {5, 0}, "Selection point: [5000, 0]", {false, true}},
        {"a 3 x 40 drag: a box", {-1, -10}, {2, 30}, "Selection Box: left:-1000, top:-10000, right:2000, bottom:30000",
         {true, true}},
        {"a box around nothing", {-5, 10}, {5, 20}, "Selection Box: left:-5000, top:10000, right:5000, bottom:20000",
         {true, true}},
        {"a click in the empty space between the walls", {0, 15}, {0, 15}, "Selection point: [0, 15000]",
         {true, true}},
        {"a click just beside the second wall", {0, 27}, {0, 27}, "Selection point: [0, 27000]", {true, false}},
    };
    size_t steps = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(c.from, c.to);
        // Exactly one more step for each drag, also for the box and the click that change no
        // selection.
        ASSERT_EQ(Steps(), ++steps);
        EXPECT_EQ(LastKind(), MMouse2DSelect::kSingleKind);
        EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(mode.GetDrawFlags(), 0u);
    }
    // A click where there is no wall at all still records its step.
    surface->planes.Clear();
    Drag(POINT{0, 0}, POINT{0, 0});
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastKind(), MMouse2DSelect::kSingleKind);
}

TEST_F(SelectModeScript, ChainsTakeTheirOwnKindAndNothingHappensWithoutASupport)
{
    // Tool kind 1 picks chains. The second wall lies 30000 units away and does not touch the
    // first, so the chain is the clicked wall alone.
    mode.SetToolKind(1);
    Drag(POINT{0, 0}, POINT{0, 0});
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), MMouse2DSelect::kChainKind);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));

    // Only the mode lets go of the support; the walls still exist, so Selected() can show that the
    // click on the second wall changed nothing.
    mode.SetSupport(nullptr);
    Drag(POINT{0, 30}, POINT{0, 30});
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
}

// What the 3D view's tools do with the support the picker found under the cursor.
TEST_F(SelectModeScript, PicksInTheViewToggleWallsAndMeshesAndTakeTheSurface)
{
    InstallSupportMeshSelection(true);
    MSupportSurface* other = support->NewSurface(1);
    // The second surface gets a triangle of its own, so that each surface can be told by the
    // triangles it owns.
    other->triangles.push_back(supporttest::DownFacing(*part->GetStl()).back());
    support->currentSurface = surface;
    SupportPlane* wall = surface->planes.First();
    surface->meshes.AddItem()->raw = supporttest::MakeBox(20, 0, 2);
    SupportStlItem& item = *surface->meshes.items.front();
    // Builds by hand what the picker would report: slot 0 holds a wall, slot 1 a support mesh.
    // Whether the surface is current is worked out at each call, because the tools change the
    // current surface.
    const auto pickOf = [&](MSupportSurface* hit, void* wallHit, void* meshHit) {
        PickQueries::SupportPick pick;
        pick.surface = hit;
        pick.item = part;
        pick.elements[0] = wallHit;
        pick.elements[1] = meshHit;
        pick.isCurrentSurface = hit == support->currentSurface;
        return pick;
    };
    const POINT at{10, 20};

    // Tool 2 on a wall: it toggles in one step of the single kind.
    mode.SetSubMode(MMouse2DSelect::kViewItemTool);
    EXPECT_TRUE(mode.ApplyViewPick(pickOf(surface, wall, nullptr), false, at));
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), MMouse2DSelect::kSingleKind);
    // Tool 3: the chain's kind.
    mode.SetSubMode(MMouse2DSelect::kViewChainTool);
    // The wall was selected by the tool before, so the chain tool toggles it off again; this is
    // the second step.
    EXPECT_TRUE(mode.ApplyViewPick(pickOf(surface, wall, nullptr), false, at));
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false}));
    EXPECT_EQ(LastKind(), MMouse2DSelect::kChainKind);

    // A support mesh: the undoable selection operation, undone to the state before.
    mode.SetSubMode(MMouse2DSelect::kViewItemTool);
    EXPECT_TRUE(mode.ApplyViewPick(pickOf(surface, nullptr, item.CurrentMesh()), false, at));
    EXPECT_TRUE(SupportGeneration::GetPartSupport(part)->currentSurface->meshes.items.front()->selected);
    ASSERT_EQ(Steps(), 3u);
    EXPECT_EQ(LastKind(), Operations::kOperationSelectSupportKind);
    ASSERT_TRUE(manager.Undo());
    // The support is fetched through the part again after undo and after redo, instead of relying
    // on a pointer taken before them.
    MSupport* now = SupportGeneration::GetPartSupport(part);
    EXPECT_FALSE(now->currentSurface->meshes.items.front()->selected);
    ASSERT_TRUE(manager.Redo());
    now = SupportGeneration::GetPartSupport(part);
    EXPECT_TRUE(now->currentSurface->meshes.items.front()->selected);

    // Tool 4 on the other surface: it becomes current, nothing is selected, no step.
    MSupportSurface* nowOther = now->Surface(1);
    mode.SetSubMode(MMouse2DSelect::kViewSurfaceTool);
    // Counted afresh here, so that the checks below show that taking a surface adds nothing to the
    // undo list.
    const size_t steps = Steps();
    EXPECT_TRUE(mode.ApplyViewPick(pickOf(nowOther, nullptr, nullptr), false, at));
    EXPECT_EQ(now->currentSurface, nowOther);
    EXPECT_EQ(Steps(), steps);

    // Beside every support: the surface owning the part's triangle under the cursor.
    MSPicker::MIntersection onPart;
    onPart.item = part;
    // The pick names no support surface, only a triangle of the part. Surface 1 is current at this
    // point, so surface 0 can become current only by being found as this triangle's owner.
    onPart.elements[0] = now->Surface(0)->triangles.front();
    PickQueries::SupportPick beside;
    beside.surfaceHit = &onPart;
    EXPECT_TRUE(mode.ApplyViewPick(beside, false, at));
    EXPECT_EQ(now->currentSurface, now->Surface(0));
    EXPECT_FALSE(mode.ApplyViewPick(PickQueries::SupportPick(), false, at)) << "nothing under the cursor";
    EXPECT_EQ(Steps(), steps);
    InstallSupportMeshSelection(false);
}

// A window that is a 3D view of the scene's data set, looking along +y at 1 pixel per 1000
// units, the world origin at pixel (200, 200).
class FrontView : public CWnd, public CorvanCore::DataSetView {
public:
    explicit FrontView(CorvanCore::DataSet* set) : m_set(set)
    {
        CreateEx(0, L"Message", L"view", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 400, nullptr, 0);
        MMTransformMatrix turn;
        turn.RotateXYZ(90, 0, 0);
        double m[16] = {0};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                m[row * 4 + c] = 0.001 * turn.At(row, c);
        // Elements 3 and 7 are the shifts in x and y, which put the world origin at pixel (200,
        // 200); the scaled rotation fills the upper left three by three.
        m[3] = m[7] = 200;
        m[15] = 1;
        m_view.SetMatrix(m);
    }
    // The window goes while the object is still a whole FrontView, not later in the base class
    // destructor.
    ~FrontView() override { DestroyWindow(); }
    CorvanCore::DataSet* GetDataSet() override { return m_set; }
    MMTransformMatrix GetViewTransformation() const override { return m_view; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}
    POINT PixelOf(double x, double y, double z) const
    {
        MMPoint3d<double> w;
        m_view.Transform(w, MMPoint3d<double>(x, y, z), false);
        // The conversion cuts off fractions. World x 100000 becomes 100 + 200, so pixel column
        // 300.
        return POINT{LONG(w.x), LONG(w.y)};
    }

private:
    CorvanCore::DataSet* m_set;
    MMTransformMatrix m_view;
};

TEST_F(SelectModeScript, AClickInTheViewPicksTheWallUnderTheCursor)
{
    // A wall facing the view, below the part so that nothing hides it.
    const double low = part->GetStl()->GetBoundingBoxMinZ() - 50000.0;
    surface->planes.Clear();
    SupportPlane* wall = supporttest::AddPlane(*surface, 22, -40000, 0, 80000, 0);
    // The span covers the whole line, 40000 units high from low. As low is 50000 under the part, a
    // gap of 10000 remains between the wall's top and the part.
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, float(low), float(low), float(low + 40000.0), float(low + 40000.0)};
    InsertSpanOrdered(span, nullptr, wall->profile);
    FrontView view(db.GetMainDataSet());
    MMouse2DSelect picking(&view);
    picking.SetSubMode(MMouse2DSelect::kViewItemTool);
    const int before = redraws;

    // The wall covers columns 160 to 240 and this point is in column 300, level with the middle of
    // the wall. Unlike a miss in the 2D mode, a miss in the view records no step.
    const POINT beside = view.PixelOf(100000, 0, low + 20000.0);
    picking.OnLButtonDown(MK_LBUTTON, beside);
    picking.OnLButtonUp(0, beside);
    EXPECT_EQ(Steps(), 0u) << "nothing under the cursor";
    EXPECT_EQ(redraws, before);

    const POINT on = view.PixelOf(0, 0, low + 20000.0);
    picking.OnLButtonDown(MK_LBUTTON, on);
    picking.OnLButtonUp(0, on);
    ASSERT_EQ(Selected(), (std::vector<bool>{true}));
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), MMouse2DSelect::kSingleKind);
    EXPECT_GT(redraws, before) << "the views show the selection";
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // A click in the view logs the pixel itself, not model units, followed by the name of the
    // part.
    EXPECT_EQ(lines.back(), "Selection point: [" + std::to_string(on.x) + ", " + std::to_string(on.y) +
                                "], Stl picked: p");
}

TEST(SupportSelectTools, TheToolStateFollowsTheActiveModeAndItsTool)
{
    mousetest::TestView view;
    RegisterSelectMode(true);
    auto manager = std::make_unique<MMouseManager>();
    // Creating the mode does not make it the active one, so the tool state is still 0 afterwards.
    ASSERT_NE(dynamic_cast<MMouse2DSelect*>(manager->GetOrCreateMode(&view, MMouse2DSelect::kModeIndex)), nullptr);
    EXPECT_EQ(GetSelectToolState(), 0) << "not active";
    // Tools 0 and 1 report the same states as the view's item and chain tools, so a state does not
    // tell which of the two tool numbers was started.
    const struct {
        int tool, state;
    } cases[] = {{MMouse2DSelect::kViewItemTool, 1}, {MMouse2DSelect::kViewChainTool, 2},
                 {MMouse2DSelect::kViewSurfaceTool, 3}, {0, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(StartSupportSelection(c.tool));
        EXPECT_EQ(manager->GetActiveModeIndex(), MMouse2DSelect::kModeIndex);
        EXPECT_EQ(GetSelectToolState(), c.state);
    }
    // The manager, and with it the mode it created, goes before the mode is unregistered.
    manager.reset();
    RegisterSelectMode(false);
}

} // namespace
