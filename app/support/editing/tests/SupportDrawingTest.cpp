/*
 * Draws the supports of small box parts into a recording back end and counts the triangles and
 * lines that come out. The fill functions are also called directly with a counting stream, which
 * shows what a surface yields without the drawing pass around it. In a pass the geometry goes into
 * streams kept by a renderer for each mesh, and an unchanged stream is not written again. A count
 * of batches therefore depends on earlier passes, and several tests clear the log and drop the
 * renderers before each case. Display flags and the highlight reach the pass through the data
 * set's view parameters.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "../../../model/scene/render/tests/RecordingRenderer.h"
#include "../../tests/SupportTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/AngledTransformation.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/surface/SupportGusset.h"
#include "support/editing/view/SupportDrawing.h"
#include "support/editing/view/SupportRenderCache.h"
#include "support/items/ViewParameters.h"

using SupportGeneration::SupportFill;
using SupportGeneration::ViewParameters;

namespace {

// Counts what a fill writes.
class CountingStream : public IIVVertexStream<IVVertexPN> {
public:
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override { ++groups; }
    void BeginLines() override {}
    void BeginPoints() override {}
    void End() override {}
    void AddTriangle(const IVVertexPN& a, const IVVertexPN&, const IVVertexPN&) override
    {
        ++triangles;
        // Only the first corner of each triangle is kept, which is enough to find where a wall's
        // foot lies.
        firstZ.push_back(a.position[2]);
        firstX.push_back(a.position[0]);
    }
    void AddLine(const IVVertexPN&, const IVVertexPN&) override { ++lines; }
    void AddPoint(const IVVertexPN&) override {}

    int groups = 0;
    int triangles = 0;
    int lines = 0;
    std::vector<float> firstZ;
    std::vector<float> firstX;
};

// The ends of the lines a fill writes, in order.
class PositionStream : public CountingStream {
public:
    void AddLine(const IVVertexPN& a, const IVVertexPN& b) override
    {
        // Two entries for each line, so line n has its ends at 2n and 2n + 1. The line counter of
        // the base class stays at 0 here.
        ends.push_back({a.position[0], a.position[1], a.position[2]});
        ends.push_back({b.position[0], b.position[1], b.position[2]});
    }
    std::vector<std::array<float, 3>> ends;
};

// A wall span from x1 to x2 of the plane, 1 to 5 mm high; `marks` 0x08 flags it.
void AddWall(SupportPlane& plane, float x1, float x2, uint32_t marks = 0)
{
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{marks, x1, x2, 10000.0f, 10000.0f, 50000.0f, 50000.0f};
    InsertSpanOrdered(span, nullptr, plane.profile);
}

class SupportDrawing : public ::testing::Test {
protected:
    SupportDrawing()
    {
        context.renderer = backEnd.renderer;
        db.ActivateDataSet(db.GetMainDataSet());
    }
    // Renderers live outside the fixture and are kept by mesh, so they are dropped here, before
    // the members with the parts and the back end go.
    ~SupportDrawing() override { SupportGeneration::DropAllSupportRenderers(); }

    // A part whose support has a current surface of type 1 with a solid and a flagged wall,
    // a shown type-13 surface with a wall and a structure mesh, and a hidden type-1 surface
    // with a wall.
    CorvanCore::Part* SupportedPart(bool selected, MSupport** made = nullptr)
    {
        auto* part = new CorvanCore::Part(supporttest::MakeBox().release());
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        part->SetSelected(selected);
        MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        // The order of creation fixes the indices that later tests use: 0 is the shown type-13
        // surface, 1 the hidden one and 2 the current one.
        MSupportSurface* volume = support->NewSurface(13);
        // Being selected is what makes this surface shown without being current; the hidden one
        // below is neither.
        volume->selected = true;
        AddWall(*supporttest::AddPlane(*volume, 1, 0, 0, 100000, 0), 0.0f, 1.0f);
        volume->meshes.AddItem()->raw = supporttest::MakeBox(20, 0, 2);
        MSupportSurface* hidden = support->NewSurface(1);
        AddWall(*supporttest::AddPlane(*hidden, 1, 0, 50000, 100000, 0), 0.0f, 1.0f);
        MSupportSurface* current = support->NewSurface(1);
        SupportPlane* plane = supporttest::AddPlane(*current, 1, 0, 20000, 100000, 0);
        AddWall(*plane, 0.0f, 0.5f);
        AddWall(*plane, 0.5f, 1.0f, 0x08);
        support->currentSurface = current;
        if (made)
            *made = support;
        return part;
    }
    // Triangle groups with something in them.
    int DrawnGroups() const
    {
        int n = 0;
        // Empty batches are left out, because a fill opens its group even when it has nothing to
        // write. The comparison adds 1 or 0.
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 't' && !b.vertices.empty();
        return n;
    }
    void Pass(int32_t module, bool showAll = false, bool fast = false)
    {
        SupportGeneration::SupportPassSettings settings;
        settings.module = module;
        settings.showAllSurfaces = showAll;
        settings.fast = fast;
        SupportGeneration::DrawSupportsPass(&context, nullptr, settings);
    }

    CorvanCore::Application app;
    CorvanCore::Database& db = *app.GetDatabase();
    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
};

} // namespace

TEST_F(SupportDrawing, FillsWriteTheSurfacesTheirModeChooses)
{
    MSupport* support = nullptr;
    SupportedPart(true, &support);
    // A wall span is two triangles and a box mesh twelve. Leaving out the "shown only" switch adds
    // the hidden surface's wall to the others, which gives 12 + 2, and the current surface's solid
    // wall makes it 16 in all.
    struct Case {
        const char* name;
        SupportFill fill;
        int triangles;
    } cases[] = {
        {"current surface, solid walls", {SupportFill::CurrentOnly, false, false}, 2},
        {"current surface, flagged walls", {SupportFill::CurrentOnly, false, true}, 2},
        // Type 13: no wall quads, only its mesh.
        {"shown others", {SupportFill::OthersOnly, true, false}, 12},
        {"shown others, flagged", {SupportFill::OthersOnly, true, true}, 0},
        {"all others", {SupportFill::OthersOnly, false, false}, 12 + 2},
        {"everything", {SupportFill::All, false, false}, 12 + 2 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingStream stream;
        EXPECT_EQ(SupportGeneration::FillSupportGeometry(stream, *support, c.fill), uint64_t(c.triangles));
        // One group even in the case that writes no triangle.
        EXPECT_EQ(stream.groups, 1);
        EXPECT_EQ(stream.triangles, c.triangles);
    }
    // A wall quad spans its lower and upper heights.
    CountingStream current;
    SupportGeneration::FillSupportGeometry(current, *support, {SupportFill::CurrentOnly, false, false});
    // Both triangles of the quad start at a foot corner, so the two recorded heights are the lower
    // one, 1 mm.
    EXPECT_EQ(current.firstZ, (std::vector<float>{10000.0f, 10000.0f}));
}

TEST_F(SupportDrawing, ModulesChooseTheParts)
{
    SupportedPart(true);
    SupportedPart(false);
    // Module 0 takes both parts, with a solid and a flagged group each. Module 1 takes only the
    // selected part, and showing all surfaces does not raise its 3 groups: the hidden wall joins
    // the group of the others.
    struct Case {
        int32_t module;
        bool showAll;
        int groups;
    } cases[] = {
        // Every part: solid and flagged walls of each.
        {0, false, 4},
        // The selected part: current, current flagged, others (no flagged others).
        {1, false, 3},
        {1, true, 3},
        // Other modules draw no supports.
        {2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        backEnd.log.Clear();
        // Without this, streams kept from the case before could be drawn again without a batch,
        // and the count would come out too low.
        SupportGeneration::DropAllSupportRenderers();
        Pass(c.module, c.showAll);
        EXPECT_EQ(DrawnGroups(), c.groups);
    }
}

TEST_F(SupportDrawing, FastFramesDrawTheKeptWallsOfTheModulesPartsAndNothingWrittenAfresh)
{
    SupportedPart(true);
    SupportedPart(false);
    for (const int32_t module : {0, 1}) {
        SCOPED_TRACE(module);
        backEnd.log.Clear();
        SupportGeneration::DropAllSupportRenderers();
        Pass(module, false, true);
        // Solid and flagged walls of each part the module draws, from the kept streams.
        EXPECT_EQ(DrawnGroups(), module == 0 ? 4 : 2);
        for (const scenetest::Batch& b : backEnd.log.batches)
            EXPECT_FALSE(b.dynamic);
        // Drawn again without writing anything.
        const size_t written = backEnd.log.batches.size();
        Pass(module, false, true);
        EXPECT_EQ(backEnd.log.batches.size(), written);
        EXPECT_GT(backEnd.log.streamRenders, 0);
    }
}

TEST_F(SupportDrawing, ABackEndWhoseStreamsKeepNothingGetsTheWallsWrittenEveryFrame)
{
    SupportedPart(false);
    // Nothing survives a frame in this back end, so all walls have to be written each time. Two
    // full passes and a fast one then give three times the groups of the first.
    backEnd.log.streamsKeepNothing = true;
    Pass(0);
    const int first = DrawnGroups();
    ASSERT_GT(first, 0);
    Pass(0);
    Pass(0, false, true);
    EXPECT_EQ(DrawnGroups(), 3 * first);
}

TEST_F(SupportDrawing, HiddenSupportsDrawNothingAndTransparentOnesHalfAlpha)
{
    SupportedPart(true);
    ViewParameters view;
    view.displayFlags |= ViewParameters::Hidden;
    SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
    Pass(0);
    Pass(1);
    EXPECT_EQ(DrawnGroups(), 0);
    // A hidden support is skipped early enough that not even a renderer is made for it.
    EXPECT_EQ(SupportGeneration::CountSupportRenderers(), 0u);

    view.displayFlags = ViewParameters::kDefaultFlags | ViewParameters::Transparent;
    SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
    Pass(0);
    EXPECT_GT(DrawnGroups(), 0);
    // Read from the material left in the renderer after the pass, with a tolerance for how the
    // colour is stored.
    EXPECT_NEAR(backEnd.renderer->frontMaterial.diffuse.a, 0.5f, 0.01f);
    // Element 3 is the alpha: 0.5 with the Transparent flag and 1 without it, for the same colour
    // name.
    EXPECT_EQ(SupportGeneration::SupportColour(L"normal_support", view)[3], 0.5f);
    view.displayFlags = ViewParameters::kDefaultFlags;
    EXPECT_EQ(SupportGeneration::SupportColour(L"normal_support", view)[3], 1.0f);
}

TEST_F(SupportDrawing, TheCacheIsWrittenAgainOnlyAfterTheMeshChanged)
{
    CorvanCore::Part* part = SupportedPart(false);
    Pass(0);
    // With false the renderer is only looked up and a missing one gives null; the call with true
    // further down makes one.
    SupportGeneration::SupportRenderer* renderer = SupportGeneration::GetSupportRenderer(part->GetStl(), false);
    ASSERT_NE(renderer, nullptr);
    // Solid walls, flagged walls, the graphs and the projected support.
    EXPECT_EQ(renderer->GetFillCount(), 4u);
    Pass(0);
    Pass(0);
    EXPECT_EQ(renderer->GetFillCount(), 4u) << "unchanged frames reuse the streams";
    // Changing the geometry tracker outdates all four streams at once, so the next pass brings the
    // count from 4 to 8, one more fill for each.
    part->GetStl()->GetTracker(TrackGeometry).MarkChanged();
    Pass(0);
    EXPECT_EQ(renderer->GetFillCount(), 8u);

    // A support edit drops the renderer; the next frame makes another.
    SupportGeneration::DropSupportRenderer(part->GetStl());
    EXPECT_EQ(SupportGeneration::GetSupportRenderer(part->GetStl(), false), nullptr);
    Pass(0);
    EXPECT_NE(SupportGeneration::GetSupportRenderer(part->GetStl(), false), nullptr);
    // A mesh that goes takes its renderer along.
    std::unique_ptr<MStlBase> mesh = supporttest::MakeBox();
    ASSERT_NE(SupportGeneration::GetSupportRenderer(mesh.get(), true), nullptr);
    // One renderer belongs to the part and one to the mesh that was never in the scene. Destroying
    // that mesh has to remove its entry, as the entry is found by the mesh and would otherwise
    // outlive it.
    EXPECT_EQ(SupportGeneration::CountSupportRenderers(), 2u);
    mesh.reset();
    EXPECT_EQ(SupportGeneration::CountSupportRenderers(), 1u);
}

TEST_F(SupportDrawing, StructureMeshGraphsAreDrawnAsLinesOfTheSurfacesTheModuleShows)
{
    MSupport* support = nullptr;
    SupportedPart(true, &support);
    const auto addGraph = [](MStlBase& mesh, int edges) {
        MStlGraph* graph = mesh.GetGraphFeature()->NewGraph();
        for (int i = 0; i < edges; ++i) {
            // Each edge is a vertical line of its own, 1000 units from the next, so two edges come
            // out as two lines with no shared points.
            const int32_t a[3] = {i * 1000, 0, 0}, b[3] = {i * 1000, 0, 5000};
            graph->GetEdges().AddEdge(mesh.AddPoint(a, true), mesh.AddPoint(b, true));
        }
    };
    // The shown volume surface's mesh carries two edges, the hidden surface's one.
    addGraph(*support->Surface(0)->meshes.items.front()->raw, 2);
    support->Surface(1)->meshes.AddItem()->raw = supporttest::MakeBox(0, 50, 2);
    addGraph(*support->Surface(1)->meshes.items.front()->raw, 1);
    ViewParameters view;
    // The projected support and the surface outline are lines too; with both switched off, the
    // graphs alone are left to count.
    view.displayFlags = ViewParameters::kDefaultFlags & ~(ViewParameters::ShowProjectedSupport | ViewParameters::ShowSurface);
    SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
    const auto graphLines = [&] {
        size_t n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 'l' ? b.vertices.size() / 2 : 0;
        return n;
    };
    // The order matters, because the renderers are kept between cases. The second case repeats the
    // first and so writes nothing. With all surfaces shown in module 1, the two shown edges are
    // written twice, once among all 3 and once over them, which makes 5.
    struct Case {
        const char* name;
        int32_t module;
        bool showAll;
        size_t lines;
    } cases[] = {
        {"every surface's outside the support module", 0, false, 3},
        {"an unchanged frame writes none", 0, false, 0},
        {"the shown surfaces' in the support module", 1, false, 2},
        {"every surface's, then the shown ones' over them", 1, true, 3 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backEnd.log.Clear();
        Pass(c.module, c.showAll);
        EXPECT_EQ(graphLines(), c.lines);
    }
}

TEST_F(SupportDrawing, TheCurrentSurfaceIsOutlinedOrHighlighted)
{
    MSupport* support = nullptr;
    CorvanCore::Part* part = SupportedPart(true, &support);
    // The current surface gets the box's downward triangles; without triangles it would have
    // neither a border to outline nor an area to fill.
    for (MStlTriangle* t : supporttest::DownFacing(*part->GetStl()))
        support->currentSurface->triangles.push_back(t);
    // Without the projected support, whose lines would count too.
    constexpr uint32_t kOutlineFlags = ViewParameters::kDefaultFlags & ~ViewParameters::ShowProjectedSupport;
    auto lineGroups = [&] {
        int n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 'l' && !b.vertices.empty();
        return n;
    };
    auto surfaceGroups = [&] {
        int n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            // The surface's triangles face down; walls have level normals.
            n += b.kind == 't' && b.vertices.size() == 3 * support->currentSurface->TriangleCount() &&
                 b.vertices.front().normal[2] < 0;
        return n;
    };
    // In the support module the flags choose between outline, fill and nothing. The standard
    // module shows the surface only when it is highlighted, and then filled even though the
    // outline flag is set.
    struct Case {
        const char* name;
        int32_t module;
        bool highlight;
        uint32_t flags;
        int lines, highlights;
    } cases[] = {
        {"outline in the support module", 1, false, kOutlineFlags, 1, 0},
        {"filled in the support module", 1, false, kOutlineFlags & ~ViewParameters::SurfaceAsOutline, 0, 1},
        {"not shown", 1, false, kOutlineFlags & ~ViewParameters::ShowSurface, 0, 0},
        {"nothing in the standard module", 0, false, kOutlineFlags, 0, 0},
        {"highlighted in every module", 0, true, kOutlineFlags, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewParameters view;
        view.displayFlags = c.flags;
        view.highlightSurface = c.highlight;
        SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
        backEnd.log.Clear();
        Pass(c.module);
        EXPECT_EQ(lineGroups(), c.lines);
        EXPECT_EQ(surfaceGroups(), c.highlights);
    }
}

TEST_F(SupportDrawing, TheProjectedSupportDrawsFeetAndVerticals)
{
    SupportedPart(true);
    // Counts vertices, two to a line; the current surface has no triangles in this test, so no
    // outline adds to them.
    auto lineVertices = [&] {
        size_t n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == 'l')
                n += b.vertices.size();
        return n;
    };
    // Five lines make the 10 vertices: two from the hidden wall, two from the solid wall and one
    // from the flagged wall. The second case expects no line at all, so the walls of the current
    // surface are not projected there either.
    struct Case {
        const char* name;
        int32_t module;
        bool showAll;
        uint32_t flags;
        size_t vertices;
    } cases[] = {
        // The hidden surface's wall: foot and vertical; the current one's solid wall the same,
        // its flagged wall only its vertical; the type-13 surface none.
        {"every surface in the standard module", 0, false, ViewParameters::kDefaultFlags, 2 * 5},
        {"the shown surfaces in the support module", 1, false, ViewParameters::kDefaultFlags, 0},
        {"every surface when all are shown", 1, true, ViewParameters::kDefaultFlags, 2 * 5},
        {"switched off", 0, false, ViewParameters::kDefaultFlags & ~ViewParameters::ShowProjectedSupport, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewParameters view;
        view.displayFlags = c.flags;
        SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
        backEnd.log.Clear();
        Pass(c.module, c.showAll);
        EXPECT_EQ(lineVertices(), c.vertices);
    }
}

TEST_F(SupportDrawing, SelectedElementsOfTheCurrentSurfaceAreHighlighted)
{
    MSupport* support = nullptr;
    CorvanCore::Part* part = SupportedPart(true, &support);
    MSupportSurface& current = *support->currentSurface;
    SupportPlane& wall = *current.planes.First();
    // A gusset from its top at 5 mm on the line's start, leaning back one to one.
    auto made = std::make_unique<SupportGusset>();
    MakePlaneLine(*made, 0, 0, 100000, 0);
    made->topHeight = 50000.0f;
    made->tanAngle = 1.0f;
    AddWall(*made, 0.0f, 0.5f);
    // The reference is taken before the pointer is moved into the list. The move passes on
    // ownership, while the gusset itself stays at the same address.
    SupportGusset& gusset = *made;
    current.gussets.push_back(std::move(made));
    current.meshes.thicknessItem = std::make_unique<SupportStlItem>();
    current.meshes.thicknessItem->raw = supporttest::MakeBox(20, 0, 2);
    current.meshes.AddItem()->raw = supporttest::MakeBox(20, 0, 2);
    const auto select = [&](bool wallOn, bool gussetOn, bool thickness, bool item) {
        // The wall keeps its other flags and only its selection bit changes. The casts are needed
        // because the bit operations work on int.
        wall.flags = uint16_t(wallOn ? wall.flags | PLANE_SELECTED : wall.flags & ~PLANE_SELECTED);
        gusset.flags = uint16_t(gussetOn ? PLANE_SELECTED : 0);
        current.meshes.thicknessItem->selected = thickness;
        current.meshes.items.front()->selected = item;
    };
    // The type decides which selected elements count. A wall's two spans give 4 triangles and the
    // gusset's single span 2. In the last case wall and gusset are both selected, but type 16
    // drops the wall and only the gusset's 2 remain.
    struct Case {
        const char* name;
        uint8_t type;
        bool wall, gusset, thickness, item;
        int triangles;
    } cases[] = {
        {"nothing selected", 1, false, false, false, false, 0},
        // Both spans, the flagged one too.
        {"a selected wall", 1, true, false, false, false, 4},
        {"a selected gusset", 1, false, true, false, false, 2},
        {"the thickness mesh", 1, false, false, true, false, 12},
        {"mesh items only for types 14 and 15", 1, false, false, false, true, 0},
        {"a selected mesh item of type 14", 14, false, false, false, true, 12},
        {"no walls for types 13 to 16", 16, true, true, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type of the same surface is changed in place, so it has to be set back to 1 before
        // the checks after the loop.
        current.supportType = c.type;
        select(c.wall, c.gusset, c.thickness, c.item);
        CountingStream stream;
        EXPECT_EQ(SupportGeneration::FillSelectedElements(stream, current), uint64_t(c.triangles));
        EXPECT_EQ(stream.triangles, c.triangles);
    }
    // The gusset's foot at 1 mm lies 4 mm back along its line from its top.
    current.supportType = 1;
    select(false, true, false, false);
    CountingStream leaning;
    SupportGeneration::FillSelectedElements(leaning, current);
    ASSERT_EQ(leaning.firstX.size(), 2u);
    // The foot is 50000 - 10000 = 40000 below the top, and with a slope of 1 it lies as far back
    // along the line: 0 - 40000.
    EXPECT_FLOAT_EQ(leaning.firstX[0], -40000.0f);
    // Its projected support: one leaning line where its span ends, beside the wall's foot
    // and vertical of each of the surface's two wall spans (the flagged one only its vertical).
    CountingStream projected;
    // The gusset adds one line; the solid span adds a foot and a vertical, the flagged span a
    // vertical. The flagged setting of the fill does not leave the flagged span out here.
    EXPECT_EQ(SupportGeneration::FillProjectedSupport(projected, *support, {SupportFill::CurrentOnly, false, false}),
              1u + 3u);
    EXPECT_EQ(projected.lines, 4);
    // A gusset of no slope has no wall to draw.
    gusset.tanAngle = 0.0f;
    CountingStream flat;
    // With a slope of 0 the gusset yields nothing even though it is selected, and in the
    // projection its single line is missing too, which leaves the 3 lines of the wall.
    EXPECT_EQ(SupportGeneration::FillSelectedElements(flat, current), 0u);
    EXPECT_EQ(SupportGeneration::FillProjectedSupport(flat, *support, {SupportFill::CurrentOnly, false, false}), 3u);
    gusset.tanAngle = 1.0f;

    // The support module draws them over the part's surfaces; the standard module does not.
    select(true, false, false, false);
    ViewParameters view;
    view.displayFlags = ViewParameters::kDefaultFlags & ~ViewParameters::ShowSurface;
    SupportGeneration::SetViewParameters(&view, db.GetMainDataSet());
    const auto selectedGroups = [&] {
        int n = 0;
        for (const scenetest::Batch& b : backEnd.log.batches)
            n += b.kind == 't' && b.vertices.size() == 4 * 3;
        return n;
    };
    for (int32_t module : {1, 0}) {
        SCOPED_TRACE(module);
        backEnd.log.Clear();
        // The selection was changed directly, without an edit that would drop the renderers, so
        // they are dropped by hand to have everything written again.
        SupportGeneration::DropAllSupportRenderers();
        Pass(module);
        EXPECT_EQ(selectedGroups(), module == 1 ? 1 : 0);
    }
    (void)part;
}

TEST_F(SupportDrawing, AngledWallsLeanAsTheyGoDownAndTheirProjectionFollows)
{
    MSupport* support = nullptr;
    SupportedPart(true, &support);
    MSupportSurface& current = *support->currentSurface;
    SupportPlane& wall = *current.planes.First();
    // Only selected walls are written by FillSelectedElements, which the cases use to read the
    // wall's corners.
    wall.flags |= PLANE_SELECTED;
    // From the top at 5 mm down to 1 mm the wall moves 2 mm in +x.
    AngledTransformation angled;
    angled.Active = true;
    // With the reference height at the top, the top edge stays where it is and the whole shift
    // shows at the foot.
    angled.Top = angled.ReferenceHeight = 50000.0;
    angled.Bottom = 10000.0;
    angled.Shift[0] = 20000.0;
    struct Case {
        const char* name;
        bool own; // on the wall, else on its surface
        bool active;
        float foot; // x of the first span's foot at its start
    } cases[] = {
        {"upright without angulation", false, false, 0.0f},
        {"the surface's angulation", false, true, 20000.0f},
        {"the wall's own angulation", true, true, 20000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        angled.Active = c.active;
        // Only one of the two sources holds the angulation in each case: the surface gets an
        // inactive one when the wall has its own, and the wall's is removed when the surface is to
        // decide. Otherwise one could hide that the other has no effect.
        current.angulation = c.own ? AngledTransformation() : angled;
        if (c.own)
            SetAngledTransformation(wall, angled);
        else
            wall.angled.reset();
        CountingStream walls;
        ASSERT_EQ(SupportGeneration::FillSelectedElements(walls, current), 4u);
        // Triangles (foot at u1, top at u1, foot at u2) and (foot at u2, top at u1, top at u2).
        EXPECT_FLOAT_EQ(walls.firstX[0], c.foot);
        // The second triangle begins at the foot of the span's far end, half way along the line of
        // 100000, moved by the same shift as the near end.
        EXPECT_FLOAT_EQ(walls.firstX[1], 50000.0f + c.foot);

        PositionStream projected;
        SupportGeneration::FillProjectedSupport(projected, *support, {SupportFill::CurrentOnly, false, false});
        // The first span's foot line, then its vertical at u2 from the foot to the top.
        ASSERT_GE(projected.ends.size(), 4u);
        // Entries 0 and 1 are the foot line, 2 and 3 the vertical. Both feet move with the
        // angulation, while the vertical's top stays at 50000, so the vertical leans exactly as
        // the wall does.
        EXPECT_FLOAT_EQ(projected.ends[0][0], c.foot);
        EXPECT_FLOAT_EQ(projected.ends[2][0], 50000.0f + c.foot);
        EXPECT_FLOAT_EQ(projected.ends[3][0], 50000.0f);
    }
}
