// The tooling mode's drawing on a recording back-end: which surfaces and borders a pass
// draws in which colour by the page's switches, when it draws nothing, and that each
// surface's stream, and the draft stage's colouring and edges, are built once and rebuilt
// exactly when what they show changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMemberOperator.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/render/RenderingContext.h"
#include "tooling/design/ToolingUndo.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "../../kernel/tests/FillFixtures.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/ToolingAngleMode.h"
#include "tooling/kernel/calculation/MtlProjectionSplit.h"
#include "model/scene/database/ViewPoint.h"

namespace {

using ToolingDesign::ToolingColours;
using ToolingDesign::ToolingModeRenderer;
using ToolingDesign::ToolingScene;

// Surfaces of one flat triangle each at height 100 × their number, bordered by a square
// whose points stand at that height.
struct Field {
    // Numbers start at 1, so Field(3) has surfaces at heights 100, 200 and 300, with the first one
    // current. The height of a drawn group therefore tells which surface it came from.
    explicit Field(int surfaces)
    {
        for (int i = 0; i < surfaces; ++i)
            Add();
        list().SelectByNumber(1);
    }
    MtlPartingSurfaceList& list() { return root.RootPartingSurfaces(); }
    MtlPartingSurface& Add()
    {
        // All surfaces put their sides in the same lower half-field, which EnsureChild makes on
        // first use.
        M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
        MtlPartingSurface& s = list().Append();
        const int32_t z = 100 * s.number;
        s.lowerSide = lower.SingleSurfaces().AddSide();
        AddTriangle(s, z);
        MtlPartingBorderContour* c = s.Border().AppendNewContour();
        const double xy[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            // The key is 100 times the surface's number plus the corner, so surface 2 uses 200 to
            // 203 and no two borders share a point element.
            MtlPartingBorderPoint p = MtlPartingBorder::NewPoint(
                list().PointElements().FindOrAdd(100 * uint32_t(s.number) + i, i), xy[i][0], xy[i][1]);
            p.data.height = z;
            s.Border().AppendPoint(p);
        }
        (void)c;
        // Done once the border has its points, since the selection's ends stand on border points.
        s.ResetSelection();
        return s;
    }
    // Gives the side a triangle of its own, apart from those it refers to in the half-field
    // through FieldRecords. The corners carry only x and y; the height is in the record, so
    // triangles of several surfaces can lie over the same corners.
    void AddTriangle(MtlPartingSurface& s, int32_t z)
    {
        M2dField& lower = *s.lowerSide->GetField();
        M2dFieldTriangle t;
        t.corners[0] = lower.FindOrAddPoint(0, 0, 0, 0);
        t.corners[1] = lower.FindOrAddPoint(0, 10, 0, 0);
        t.corners[2] = lower.FindOrAddPoint(10, 0, 0, 0);
        M2dFieldZData heights;
        heights.z[0] = heights.z[1] = heights.z[2] = z;
        heights.origin = 2;
        t.zdata.Insert(heights);
        s.lowerSide->Triangles().push_back(t);
    }
    M2dField root;
};

// A different value for each role, so the colour recorded for a group tells which role the
// renderer chose it for.
ToolingColours Colours()
{
    ToolingColours c;
    c.planeActive = 0x01;
    c.planeNormal = 0x02;
    c.lineActive = 0x03;
    c.lineNormal = 0x04;
    c.lineSelected = 0x05;
    c.draftSelectable = 0x06;
    return c;
}

// One renderer with the back-end it draws to. Drawing twice on the same Pass shows what the
// renderer keeps between frames; a new Pass starts with nothing kept.
struct Pass {
    Pass() { context.renderer = backEnd.renderer; }
    void Draw(const ToolingScene& scene)
    {
        // Cleared before each frame, so the log's counts are those of the last frame alone,
        // whereas the renderer's own build counters run on.
        backEnd.log.Clear();
        renderer.Draw(&context, scene, Colours());
    }
    // (kind, colour, height of the first vertex) of each group, in order.
    struct Group {
        char kind;
        uint32_t colour;
        float z;
        size_t vertices;
        // Heights are compared exactly, which holds because the fixtures use whole numbers that a
        // float represents without loss.
        bool operator==(const Group&) const = default;
    };
    std::vector<Group> Groups() const
    {
        std::vector<Group> out;
        // Only geometry handed over in this frame appears as a batch. A replayed stream adds to
        // streamRenders instead, so an empty result does not by itself mean an empty picture. A
        // batch without vertices gets height -1, which no surface has.
        for (const scenetest::Batch& b : backEnd.log.batches)
            out.push_back({b.kind, b.wireColour, b.vertices.empty() ? -1.f : b.vertices[0].position[2],
                           b.vertices.size()});
        return out;
    }
    // Declared before the renderer and therefore destroyed after it, so the back-end is still
    // there when the renderer goes.
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    ToolingModeRenderer renderer;
};

// The two display values work alike: 0 shows none, 1 the current surface or border, 2 those of
// every surface.
ToolingScene SceneOf(Field& field, int32_t surfaceDisplay, int32_t borderDisplay)
{
    ToolingScene scene;
    scene.stage = 1;
    scene.field = &field.root;
    scene.surfaceDisplay = surfaceDisplay;
    scene.borderDisplay = borderDisplay;
    return scene;
}

} // namespace

TEST(ToolingModeRenderer, SurfacesAndBordersByThePagesSwitches)
{
    using Group = Pass::Group;
    // A square border has four segments of two vertices each. With every border shown, 3 · 4 · 2 =
    // 24 vertices come first in the normal colour, the current border's among them, and its range
    // and remainder are then drawn over that with 4 vertices each. In split mode the border stays
    // whole with 8 vertices, and one chord joins the ends of the range.
    struct Case {
        const char* what;
        int32_t surfaceDisplay, borderDisplay;
        bool split;
        std::vector<Group> groups;
    } cases[] = {
        {"the current surface", 1, 0, false, {{'t', 0x01, 100, 3}}},
        {"the others first", 2, 0, false, {{'t', 0x02, 200, 3}, {'t', 0x02, 300, 3}, {'t', 0x01, 100, 3}}},
        {"no surfaces", 0, 0, false, {}},
        // A range from the first point to the third: two segments selected, two back.
        {"the current border's range", 0, 1, false, {{'l', 0x05, 100, 4}, {'l', 0x03, 100, 4}}},
        {"every border first", 0, 2, false, {{'l', 0x04, 100, 24}, {'l', 0x05, 100, 4}, {'l', 0x03, 100, 4}}},
        {"the split border and its chord", 0, 1, true, {{'l', 0x03, 100, 8}, {'l', 0x00FF00FF, 100, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field field(3);
        MtlPartingSurface* current = field.list().Current();
        // Moves the range's end to contour 0, point 2, the third corner. The start stays on the
        // first corner, so the range covers two of the four segments.
        ASSERT_TRUE(current->SetSelectionPosition(current->selection.end, 0, 2));
        ToolingScene scene = SceneOf(field, c.surfaceDisplay, c.borderDisplay);
        scene.splitMode = c.split;
        Pass pass;
        pass.Draw(scene);
        EXPECT_EQ(pass.Groups(), c.groups);
    }
}

TEST(ToolingModeRenderer, NothingOfThePartingGeometryWhenItIsHeldBack)
{
    struct Case {
        const char* what;
        int32_t stage;
        bool attached, quotationHolds;
    } cases[] = {{"cavities made", 4, true, false},
                 {"no attached page", 1, false, false},
                 {"quotation data in another step", 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field field(2);
        // Surfaces and borders are both switched fully on, so an empty picture can come only from
        // the condition under test.
        ToolingScene scene = SceneOf(field, 2, 2);
        scene.stage = c.stage;
        scene.field = c.attached ? &field.root : nullptr;
        scene.quotationHolds = c.quotationHolds;
        // Counts the calls of the projection check. It must not run when the parting geometry is
        // held back, whatever the reason.
        int checks = 0;
        scene.validateProjection = [&checks] { ++checks; };
        Pass pass;
        pass.Draw(scene);
        EXPECT_TRUE(pass.backEnd.log.batches.empty());
        EXPECT_EQ(checks, 0) << "nor the projection window's check";
        EXPECT_EQ(pass.backEnd.log.streamRenders, 0);
    }
}

TEST(ToolingModeRenderer, FlatNormalsAndTheSidesOwnRecordInTheHalfField)
{
    Field field(1);
    MtlPartingSurface& s = *field.list().Current();
    M2dField& lower = *s.lowerSide->GetField();
    // A half-field triangle holding the part's record first and the side's after it.
    const uint32_t t = lower.AddTriangle(lower.FindOrAddPoint(20, 0, 0, 0), lower.FindOrAddPoint(20, 10, 0, 0),
                                         lower.FindOrAddPoint(30, 0, 0, 0));
    M2dFieldZData part, side;
    part.z[0] = part.z[1] = part.z[2] = 5;
    side.z[0] = side.z[1] = side.z[2] = 77;
    side.origin = 2;
    side.source = s.lowerSide;
    // The side's record goes in second, so its index has to be kept from Insert and handed to
    // FieldRecords. A renderer that took the triangle's first record would draw height 5 instead
    // of 77.
    lower.Triangle(t).zdata.Insert(part);
    const uint32_t record = lower.Triangle(t).zdata.Insert(side);
    s.lowerSide->FieldRecords().push_back({t, record});

    Pass pass;
    pass.Draw(SceneOf(field, 1, 0));
    ASSERT_EQ(pass.backEnd.log.batches.size(), 1u);
    const std::vector<scenetest::Vertex>& v = pass.backEnd.log.batches[0].vertices;
    // Three vertices come from the half-field triangle and three from the side's own triangle, all
    // in one batch.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].position[2], 77.f) << "the field records come first, with the side's heights";
    EXPECT_EQ(v[3].position[2], 100.f);
    for (const scenetest::Vertex& vertex : v) {
        EXPECT_FLOAT_EQ(vertex.normal[0], 0.f);
        // For corners (0, 0), (0, 10), (10, 0) the edges are (0, 10) and (10, -10), whose cross
        // product has z = 0 · (-10) - 10 · 10 = -100, hence -1 at unit length. The half-field
        // triangle winds the same way.
        EXPECT_FLOAT_EQ(vertex.normal[2], -1.f) << "(P2 - P1) x (P3 - P2), unit length";
    }
}

TEST(ToolingModeRenderer, EachSurfaceIsBuiltOnceAndRebuiltWhenItChanges)
{
    Field field(2);
    Pass pass;
    const ToolingScene scene = SceneOf(field, 2, 0);
    pass.Draw(scene);
    // The counter adds up over frames: 2 after the first, still 2 after a replay, 3 when one
    // surface changes and 5 when both are built again.
    EXPECT_EQ(pass.renderer.SurfaceFills(), 2u);

    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.SurfaceFills(), 2u) << "a frame without changes replays";
    EXPECT_EQ(pass.backEnd.log.streamRenders, 2);
    EXPECT_TRUE(pass.backEnd.log.batches.empty());

    // The current surface refilled: only its stream is built again.
    MtlPartingSurface& current = *field.list().Current();
    // Adding a triangle to the side is all that is done here; the renderer has to notice the
    // changed surface by itself while the other surface's stream is replayed.
    field.AddTriangle(current, 100);
    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.SurfaceFills(), 3u);
    EXPECT_EQ(pass.backEnd.log.streamRenders, 1);

    // The tooling data re-read: every surface again.
    ToolingModeRenderer::NoteToolingDataChanged();
    // The note is static and names no renderer or surface, so each surface's stream counts as out
    // of date at the next draw.
    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.SurfaceFills(), 5u);
    EXPECT_EQ(pass.backEnd.log.streamsMade, 2) << "fresh streams";

    // A surface gone and another made, maybe at its address: no old stream shows.
    field.list().Remove(&field.list().Surfaces().back());
    MtlPartingSurface& fresh = field.Add();
    fresh.lowerSide->Triangles().clear();
    field.AddTriangle(fresh, 999);
    pass.Draw(scene);
    bool freshHeight = false;
    for (const scenetest::Batch& b : pass.backEnd.log.batches)
        freshHeight = freshHeight || (!b.vertices.empty() && b.vertices[0].position[2] == 999.f);
    EXPECT_TRUE(freshHeight);

    // The view dropped its render caches.
    pass.renderer.Discard();
    pass.Draw(scene);
    // With the caches gone both surfaces are handed over again, one batch each, although neither
    // has changed.
    EXPECT_EQ(pass.backEnd.log.batches.size(), 2u);
}

// The automatic projection window is checked on every frame the parting geometry is drawn
// in; the split points themselves only when something they depend on changed.
TEST(ToolingModeRenderer, TheProjectionWindowIsCheckedEveryFrameItsPointsOnlyAfterAChange)
{
    // The surface is a ring: a square of side 200 with a square hole of side 40. The split needs
    // exactly this shape, one outer border and one hole.
    fillfixtures::SurfaceRig rig;
    rig.AddSquare(-100, -100, 100, 100, false);
    rig.AddSquare(-20, -20, 20, 20, true);
    rig.root.PartingSurfaces().SelectByNumber(rig.surface.number);
    MtlProjectionSplit split(&rig.surface);
    ASSERT_TRUE(split.FindSplitPoints()) << split.result;
    ToolingDesign::SplitPointsCheck check;
    bool passes = false;
    // Stands for the change count of the tooling data. The check compares it with the count of its
    // last walk to learn of edits nobody told it about.
    uint64_t generation = 1;
    const MtlPartingSurface* asked = &rig.surface;
    ToolingScene scene;
    scene.stage = 1;
    scene.field = &rig.root;
    // Neither surfaces nor borders are shown, yet the check still has to run, because it belongs
    // to the stage and not to the switches.
    scene.surfaceDisplay = 0;
    scene.borderDisplay = 0;
    // Captures by reference, so later changes to asked and generation reach the next frame without
    // setting the scene up again.
    scene.validateProjection = [&] { passes = check.Passes(split, asked, generation); };
    Pass pass;
    const auto frame = [&] {
        pass.Draw(scene);
        return passes;
    };
    EXPECT_TRUE(frame());
    EXPECT_TRUE(frame());
    EXPECT_EQ(check.Runs(), 1u) << "an unchanged frame asks nothing of the points";

    // A pick of the point corner 1 has already changes nothing either.
    ASSERT_TRUE(split.SetSplitPoint(1, split.GetSlot(1).point));
    EXPECT_TRUE(frame());
    EXPECT_EQ(check.Runs(), 1u);

    // An edit the window never heard of: only the data's change count tells.
    const int32_t runs = int32_t(check.Runs());
    rig.AddSquare(30, -20, 50, 20, true); // a second hole: no longer one ring
    // The old answer is still given because generation has not moved: the check relies on the
    // count and does not look at the surface itself. Whoever edits the data has to raise the
    // count.
    EXPECT_TRUE(frame()) << "the change not counted yet";
    ++generation;
    EXPECT_FALSE(frame());
    EXPECT_EQ(int32_t(check.Runs()), runs + 1);
    EXPECT_EQ(split.result, MtlProjectionSplit::kTwoHoles);

    // Another surface current on the page: nothing passes, and nothing is walked.
    asked = nullptr;
    EXPECT_FALSE(frame());
    EXPECT_EQ(int32_t(check.Runs()), runs + 1);
}

namespace {

// Two units of the scene to a pixel, 100 pixels square.
CorvanCore::ViewPoint TwoUnitsAPixel()
{
    // The window is 200 units wide over 100 pixels, which gives the two units to a pixel that the
    // marker sizes below are worked out from.
    CorvanCore::ViewPoint view;
    view.SetViewportRect(0, 0, 100, 100);
    view.SetViewWindow(-100, -100, 100, 100);
    view.SetDepthRange(-1000, 1000);
    return view;
}

} // namespace

// While the range shows, the parting-line mode's markers are drawn into the picture: every
// candidate in the full form, the range's two ends alone in the short one.
TEST(ToolingModeRenderer, TheRangesMarkersInTheirFullAndShortForms)
{
    using Group = Pass::Group;
    // Colours hold red in the lowest byte, then green, then blue, so 0x0019FFEC is red EC, green
    // FF, blue 19.
    constexpr uint32_t kYellow = 0x0019FFEC, kRed = 0x000000FF, kMagenta = 0x00FF00FF, kGreen = 0x0000FF00;
    constexpr size_t kMarker = 18; // six triangles
    // Four border points are candidates. With the range in red, the fourth is yellow and the
    // range's three are red; otherwise all four are yellow. In both full forms the two ends get a
    // second marker on top, magenta and then green, so six markers are drawn for four points. The
    // short form keeps only those last two.
    struct Case {
        const char* what;
        bool showRange, joined, full, red;
        std::vector<Group> groups;
    } cases[] = {
        {"full, the range red",
         true, true, true, true,
         {{'t', kYellow, 100, kMarker}, {'t', kRed, 100, 3 * kMarker}, {'t', kMagenta, 100, kMarker},
          {'t', kGreen, 100, kMarker}}},
        {"full, the range like the others (split mode, the automatic projection)",
         true, true, true, false,
         {{'t', kYellow, 100, 4 * kMarker}, {'t', kMagenta, 100, kMarker}, {'t', kGreen, 100, kMarker}}},
        {"short: the range's ends", true, true, false, true, {{'t', kMagenta, 100, kMarker}, {'t', kGreen, 100, kMarker}}},
        {"the range not shown", false, true, true, true, {}},
        {"an unjoined surface", true, false, true, true, {}},
    };
    CorvanCore::ViewPoint view = TwoUnitsAPixel();
    MMTransformMatrix matrix;
    view.GetViewMatrix(matrix);
    // Ten pixels at two units each make 20; one unit less is allowed for rounding. The size is
    // computed once, since all cases use the same view.
    const int32_t size = ToolingDesign::MarkerSize(MMTransformMatrix(), matrix);
    EXPECT_GE(size, 19) << "ten pixels of two units";
    EXPECT_LE(size, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field field(2);
        MtlPartingSurface* current = field.list().Current();
        // The range from the first point to the third, the fourth another candidate.
        ASSERT_TRUE(current->SetSelectionPosition(current->selection.end, 0, 2));
        current->joined = c.joined;
        ToolingDesign::PartingLinePicks picks;
        ToolingScene scene = SceneOf(field, 0, 0);
        scene.showRange = c.showRange;
        scene.rangePicks = &picks;
        scene.rangeMarkersFull = c.full;
        scene.rangeInRed = c.red;
        Pass pass;
        // The markers keep their size in pixels, so the renderer needs the view to turn it into
        // scene units.
        pass.context.viewPoint = &view;
        pass.Draw(scene);
        EXPECT_EQ(pass.Groups(), c.groups);
        // Nothing more to measure, and the index of the last batch but one below needs at least
        // two batches.
        if (c.groups.empty())
            continue;
        // The last point's marker stands about it, its size across and in height.
        const scenetest::Batch& last = pass.backEnd.log.batches[pass.backEnd.log.batches.size() - 2];
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const scenetest::Vertex& v : last.vertices)
            for (int d = 0; d < 3; ++d) {
                lo[d] = std::min(lo[d], v.position[d]);
                hi[d] = std::max(hi[d], v.position[d]);
            }
        // The last batch but one is the magenta marker, which stands on the range's end, here (10,
        // 10) at height 100. At size 20 it reaches from 0 to 20 in x and from 90 to 110 in height.
        const MtlPartingBorderPoint& end = *current->selection.end.point;
        EXPECT_FLOAT_EQ(lo[0], float(end.x) - size / 2.f);
        EXPECT_FLOAT_EQ(hi[0], float(end.x) + size / 2.f);
        EXPECT_FLOAT_EQ(lo[2], 100.f - size / 2.f);
        EXPECT_FLOAT_EQ(hi[2], 100.f + size / 2.f);
    }
}

// While the projection-angle window shows, the direction's indicator is drawn with the
// picture, where the view shows the origin now.
TEST(ToolingModeRenderer, TheDirectionsIndicatorWhileItsWindowShowsFollowsTheView)
{
    ToolingDesign::SweepState& sweep = ToolingDesign::Sweep();
    // The state is shared by the whole program, so it is copied here, reset for the test and put
    // back at the end; tests that run later would otherwise see this origin and direction.
    const ToolingDesign::SweepState saved = sweep;
    sweep = ToolingDesign::SweepState();
    sweep.origin = MMPoint3d<double>(5, 5, 100);
    ASSERT_TRUE(sweep.angle.SetDirection(1, 0));
    Field field(1);
    CorvanCore::ViewPoint view = TwoUnitsAPixel();
    // The white strokes (circle and cross) as drawn.
    const auto white = [&](bool shown) {
        // Surfaces and borders are off, so coloured vertices can come only from the indicator.
        // Each call draws on a new Pass, which makes equal strokes a matter of the view and not of
        // a kept stream.
        ToolingScene scene = SceneOf(field, 0, 0);
        scene.showDirection = shown;
        Pass pass;
        pass.context.viewPoint = &view;
        pass.Draw(scene);
        std::vector<std::pair<float, float>> points;
        bool black = false;
        for (const scenetest::Batch& b : pass.backEnd.log.batches)
            for (const scenetest::Vertex& v : b.vertices) {
                // Vertices without a colour of their own are passed over, since their colour field
                // says nothing.
                if (!v.hasColour)
                    continue;
                if (v.colour[0] == 255 && v.colour[1] == 255 && v.colour[2] == 255)
                    points.emplace_back(v.position[0], v.position[1]);
                black = black || (v.colour[0] == 0 && v.colour[1] == 0 && v.colour[2] == 0);
            }
        EXPECT_EQ(black, shown) << "the arrow";
        return points;
    };
    EXPECT_TRUE(white(false).empty());
    const std::vector<std::pair<float, float>> first = white(true);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(white(true), first) << "an unchanged view, the same strokes";
    // The window keeps its size and moves by 50 units, which is 25 pixels. The origin has not
    // moved in the scene, so the strokes can differ only because they follow its place on the
    // screen.
    view.SetViewWindow(-50, -50, 150, 150);
    const std::vector<std::pair<float, float>> moved = white(true);
    EXPECT_FALSE(moved.empty());
    EXPECT_NE(moved, first) << "not the last view's pixels";
    sweep = saved;
}

namespace {

// The draft stage draws the part's visible triangles, then their three edges each as one
// unlit group of lines in the part's colour, in the triangles' order; a part with nothing
// visible draws no edges at all.
TEST(ToolingModeRenderer, TheDraftStageOutlinesEveryVisibleTriangle)
{
    auto* mesh = new MStlBase();
    // Each triangle gets its own three points at its own height, so no edges are shared and the
    // height tells the triangles apart.
    const auto add = [mesh](float z) {
        mesh->AddTriangle(mesh->AddPoint(0, 0, z, true), mesh->AddPoint(10, 0, z, true),
                          mesh->AddPoint(0, 10, z, true));
    };
    add(1), add(2), add(3);
    CorvanCore::Part part(mesh);
    std::vector<MStlTriangle*> triangles;
    mesh->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    ASSERT_EQ(triangles.size(), 3u);
    // The middle one is hidden, so the expected heights 1 and 3 show both that it is skipped and
    // that the order of the others is kept. This happens before the first draw, when there is
    // nothing kept to invalidate.
    triangles[1]->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    ToolingScene scene;
    scene.stage = ToolingModeRenderer::kDraftStage;
    scene.part = &part;
    scene.materialColour = 0x00BFBFBF;
    Pass pass;
    pass.Draw(scene);
    const std::vector<scenetest::Batch>& batches = pass.backEnd.log.batches;
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].kind, 't');
    EXPECT_EQ(batches[0].vertices.size(), 6u) << "the hidden triangle is left out";
    const scenetest::Batch& edges = batches[1];
    EXPECT_EQ(edges.kind, 'l');
    EXPECT_EQ(edges.wireColour, scene.materialColour);
    ASSERT_EQ(edges.vertices.size(), 12u);
    const float corners[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    for (size_t i = 0; i < 12; ++i) {
        // Turns the running vertex number into a corner: within a triangle the numbers 0 to 5 give
        // corners 0, 1, 1, 2, 2, 0, which are the edges 0-1, 1-2 and 2-0 in turn. Every six
        // vertices start the next visible triangle.
        const size_t triangle = i / 6, corner = (i % 6 + 1) / 2 % 3;
        SCOPED_TRACE(i);
        EXPECT_EQ(edges.vertices[i].position[0], corners[corner][0]);
        EXPECT_EQ(edges.vertices[i].position[1], corners[corner][1]);
        EXPECT_EQ(edges.vertices[i].position[2], triangle == 0 ? 1.f : 3.f);
    }

    for (MStlTriangle* t : triangles)
        t->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    // Writing the attribute bits directly tells nobody, so the change is marked on the tracker the
    // renderer watches; otherwise it would go on replaying the edges it keeps.
    mesh->GetTracker(TrackVisibility).MarkChanged();
    pass.Draw(scene);
    for (const scenetest::Batch& b : pass.backEnd.log.batches)
        EXPECT_NE(b.kind, 'l');
}

// An edge two drawn triangles share is drawn once; next to a hidden triangle the drawn one
// keeps it.
TEST(ToolingModeRenderer, TheDraftStageDrawsASharedEdgeOnce)
{
    // Two triangles with one common edge have 3 + 3 - 1 = 5 lines. With the second hidden the
    // first keeps all 3 of its own, the common edge included.
    struct Case {
        const char* what;
        bool secondVisible;
        size_t lines;
    } cases[] = {{"both drawn", true, 5}, {"the second hidden", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mesh = new MStlBase();
        const auto at = [mesh](float x, float y) { return mesh->AddPoint(x, y, 1, true); };
        MStlPoint* a = at(0, 0);
        MStlPoint* b = at(10, 0);
        MStlPoint* d = at(0, 10);
        mesh->AddTriangle(a, b, d);
        // Runs through the common edge as d to b, while the first triangle runs b to d, so the
        // edge has to be recognised whatever its direction.
        mesh->AddTriangle(at(10, 10), d, b);
        CorvanCore::Part part(mesh);
        if (!c.secondVisible) {
            MStlTriangle* second = nullptr;
            mesh->ForEachTriangle([&](MStlTriangle* t) {
                // The second triangle is recognised by its first corner, because a is the first
                // corner of the other one.
                if (t->points[0] != a)
                    second = t;
            });
            ASSERT_NE(second, nullptr);
            second->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
        }
        ToolingScene scene;
        scene.stage = ToolingModeRenderer::kDraftStage;
        scene.part = &part;
        Pass pass;
        pass.Draw(scene);
        const auto groups = pass.Groups();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[1].kind, 'l');
        EXPECT_EQ(groups[1].vertices, 2 * c.lines);
    }
}

// The edges are gathered once and replayed while nothing they show changes; each change
// the mesh tells and a dropped cache gathers them again, and a see-through part draws none.
TEST(ToolingModeRenderer, TheDraftEdgesAreGatheredOnceUntilTheMeshChanges)
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(mesh->AddPoint(0, 0, 1, true), mesh->AddPoint(10, 0, 1, true), mesh->AddPoint(0, 10, 1, true));
    CorvanCore::Part part(mesh);
    ToolingScene scene;
    scene.stage = ToolingModeRenderer::kDraftStage;
    scene.part = &part;
    Pass pass;
    pass.Draw(scene);
    ASSERT_EQ(pass.renderer.DraftEdgeBuilds(), 1u);
    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.DraftEdgeBuilds(), 1u);
    // The colouring and the edges are two separate streams, so a frame without changes replays two
    // and hands over no batch.
    EXPECT_EQ(pass.backEnd.log.streamRenders, 2) << "the kept colouring and edges replayed";
    EXPECT_TRUE(pass.Groups().empty());

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"geometry", [&] { mesh->GetTracker(TrackGeometry).MarkChanged(); }},
        {"points", [&] { mesh->GetTracker(TrackPoints).MarkChanged(); }},
        {"triangles", [&] { mesh->GetTracker(TrackTopology).MarkChanged(); }},
        {"visibility", [&] { mesh->GetTracker(TrackVisibility).MarkChanged(); }},
        {"the view's caches dropped", [&] { pass.renderer.Discard(); }},
    };
    // Carried through the loop and raised by one for each change, so a change that built the edges
    // twice or not at all would fail its own row.
    uint64_t builds = pass.renderer.DraftEdgeBuilds();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        pass.Draw(scene);
        EXPECT_EQ(pass.renderer.DraftEdgeBuilds(), ++builds);
        const auto groups = pass.Groups();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(groups[1].kind, 'l');
        EXPECT_EQ(groups[1].vertices, 6u);
    }

    scene.transparent = true;
    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.DraftEdgeBuilds(), builds);
    // Turning transparent only leaves the edges out. The colouring does not depend on it and is
    // replayed, and the edges are not gathered again.
    EXPECT_EQ(pass.backEnd.log.streamRenders, 1) << "the colouring alone";
}

} // namespace

namespace {

// The draft colouring is worked out once and its kept stream replayed while nothing it shows
// changes: a second frame hands no coloured triangle to the back-end. Each kind of change
// works it out again, in the colours the change gives.
TEST(ToolingModeRenderer, TheDraftColouringIsBuiltOnceUntilWhatItShowsChanges)
{
    auto* mesh = new MStlBase();
    // A wall standing in the pull (a candidate) and a floor.
    mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(10, 0, 0, true), mesh->AddPoint(0, 0, 10, true));
    mesh->AddTriangle(mesh->AddPoint(20, 0, 0, true), mesh->AddPoint(30, 0, 0, true),
                      mesh->AddPoint(20, 10, 0, true));
    CorvanCore::Part part(mesh);
    std::vector<MStlTriangle*> triangles;
    mesh->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
    ASSERT_EQ(triangles.size(), 2u);
    // Told apart by the normal, so the test does not depend on the order in which the mesh visits
    // its triangles.
    MStlTriangle* wall = std::fabs(triangles[0]->normal[2]) < 0.5f ? triangles[0] : triangles[1];
    MStlTriangle* floor = wall == triangles[0] ? triangles[1] : triangles[0];
    MToolingDraft draft;
    ToolingScene scene;
    scene.stage = ToolingModeRenderer::kDraftStage;
    scene.part = &part;
    scene.draft = &draft;
    scene.materialColour = 0x00BFBFBF;
    Pass pass;
    // The colour the last frame gave a triangle, by its first corner; 0 when none was given.
    const auto colourOf = [&](const MStlTriangle* t) -> uint32_t {
        for (const scenetest::Batch& b : pass.backEnd.log.batches)
            if (b.kind == 't')
                for (size_t i = 0; i + 2 < b.vertices.size(); i += 3)
                    if (b.vertices[i].position[0] == float(t->points[0]->x) &&
                        b.vertices[i].position[2] == float(t->points[0]->z))
                        return uint32_t(b.vertices[i].colour[0]) | uint32_t(b.vertices[i].colour[1]) << 8 |
                               uint32_t(b.vertices[i].colour[2]) << 16;
        return 0;
    };
    pass.Draw(scene);
    ASSERT_EQ(pass.renderer.DraftColouringBuilds(), 1u);
    EXPECT_EQ(colourOf(wall), Colours().draftSelectable);
    EXPECT_EQ(colourOf(floor), scene.materialColour);
    pass.Draw(scene);
    EXPECT_EQ(pass.renderer.DraftColouringBuilds(), 1u);
    EXPECT_TRUE(pass.backEnd.log.batches.empty()) << "nothing handed over again";
    EXPECT_EQ(pass.backEnd.log.streamRenders, 2) << "the kept colouring and edges replayed";

    MRuzIvoerOperator* fixer = MRuzIvoerOperator::Get(mesh);
    ASSERT_NE(fixer, nullptr);
    // Colour 0 leaves the colour unchecked for that row, as colourOf gives 0 for a triangle it
    // does not find; the number of builds is checked all the same.
    struct Change {
        const char* what;
        std::function<void()> make;
        const MStlTriangle* triangle; // and its colour after the change
        uint32_t colour;
    };
    const uint32_t green = 0x0000FF00, red = 0x000000FF;
    // The rows build on each other, so their order matters: each one starts from the marks,
    // classes and flags the rows before have left. Where a row expects the colour the triangle had
    // already, the build count alone shows that the change was noticed.
    const std::vector<Change> changes = {
        {"a mark", [&] { part.GetMarking()->Mark(floor); }, floor, green},
        {"the mark taken back by the undo's marks", [&] { part.GetMarking()->Unmark(floor); }, floor,
         scene.materialColour},
        {"the mark range", [&] { draft.SetMarkRange(0.5f); }, wall, Colours().draftSelectable},
        {"the undercut display off", [&] { draft.flagB = 0; }, wall, Colours().draftSelectable},
        {"a class", [&] {
             // Replaces the class bits and leaves the rest of the byte alone. With the undercut
             // display off the wall falls back to the material colour, and the next row turns the
             // display on and gets red for the same class.
             wall->attributes[1] = uint8_t((wall->attributes[1] & ~STL_TRI_ATTR_BITS) | 7);
             mesh->GetTracker(TrackTriangleKinds).MarkChanged();
         }, wall, scene.materialColour},
        {"the undercut display on", [&] { draft.flagB = 1; }, wall, red},
        {"the selectable display off", [&] {
             // The class is taken away first, because the wall is red as long as it stands.
             // Without a class the wall would be selectable again, so the material colour shows
             // that flagA is respected.
             wall->attributes[1] = uint8_t(wall->attributes[1] & ~STL_TRI_ATTR_BITS);
             mesh->GetTracker(TrackTriangleKinds).MarkChanged();
             draft.flagA = 0;
         }, wall, scene.materialColour},
        {"a draft writer", [&] { draft.NoteChanged(); }, wall, scene.materialColour},
        {"the tooling read back by an undo", [&] {
             ToolingDesign::ShowRestoredTooling(part, ToolingUndoRecord::Tree);
         }, floor, scene.materialColour},
        {"the points", [&] { mesh->GetTracker(TrackPoints).MarkChanged(); }, floor, scene.materialColour},
        {"the visibility", [&] { mesh->GetTracker(TrackVisibility).MarkChanged(); }, floor, scene.materialColour},
        {"the fixer's overlay", [&] { fixer->AddPreviewTriangle(floor); }, floor, 0},
        {"the overlay emptied", [&] { fixer->FreePreviewTriangles(); }, floor, scene.materialColour},
        {"the part's colour", [&] { scene.materialColour = 0x00102030; }, floor, 0x00102030},
        {"the view's caches dropped", [&] { pass.renderer.Discard(); }, floor, 0x00102030},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Read anew for each row, with one more build expected. The second draw of the row must
        // then add none, which shows that the change was taken in and does not trigger a build on
        // every frame.
        const uint64_t builds = pass.renderer.DraftColouringBuilds() + 1;
        change.make();
        pass.Draw(scene);
        EXPECT_EQ(pass.renderer.DraftColouringBuilds(), builds);
        if (change.colour)
            EXPECT_EQ(colourOf(change.triangle), change.colour);
        pass.Draw(scene);
        EXPECT_EQ(pass.renderer.DraftColouringBuilds(), builds) << "and kept again";
    }
}

} // namespace
