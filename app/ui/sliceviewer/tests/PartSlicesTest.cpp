// Part and support slices: the heights of a box, layers cut on demand and dropped when the
// part moves, the abort between layers, the contour offset refused by open contours, support
// layers kept across part-only parameter changes, and the drawing passes through a recording
// back-end: placed heights, slabs alone, the part clipped above the first shown layer,
// supports drawn whole and the display cross-hatch, and a part's real supports cut layer by
// layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderState.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/tests/RecordingRenderer.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "support/MSupport.h"
#include "support/PlaneProfile.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "ui/sliceviewer/PartSlices.h"
#include "ui/sliceviewer/tests/SliceViewerFakes.h"

namespace {

using namespace SliceViewer;
using CorvanCore::IntegerBox;

TEST(PartSlicesHeights, MultiplesOfTheThicknessInTheBox)
{
    struct Case {
        IntegerBox box;
        int32_t thickness;
        std::vector<int32_t> expected;
    };
    // Heights are multiples of the thickness from the lower z up to, but not including, the upper
    // one: 1000 is left out of 0 to 1000. A lower end between two multiples rounds up, so 1 starts
    // at 250 and -300 at -250. An empty box or a thickness of 0, which could not be divided by,
    // gives no heights.
    const Case cases[] = {
        {IntegerBox(0, 1, 0, 1, 0, 1000), 250, {0, 250, 500, 750}},
        {IntegerBox(0, 1, 0, 1, 1, 1000), 250, {250, 500, 750}},
        {IntegerBox(0, 1, 0, 1, -300, 100), 250, {-250, 0}},
        {IntegerBox(), 250, {}},
        {IntegerBox(0, 1, 0, 1, 0, 1000), 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeightsInBox(c.box, c.thickness), c.expected) << c.box[4] << " " << c.box[5];
}

TEST(PartSlicesHeights, PartCutAboveTheFirstShownLayerByHeightMode)
{
    SliceViewSettings settings;
    settings.ShowAllHeights = true;
    const std::vector<int32_t> requested = {0, 100, 200};
    struct Case {
        int32_t mode;
        int64_t expected;
    };
    // With all heights shown, the cut starts from the first requested layer, here 0, so each
    // result is the mode's own offset for a thickness of 100: 99, 50 or 0.
    for (const Case c : {Case{0, 99}, Case{1, 50}, Case{2, 0}})
        EXPECT_EQ(PartClipHeight(settings, requested, SliceDisplayOffset(c.mode, 100)), c.expected) << c.mode;
    settings.ShowAllHeights = false;
    settings.ShownFromHeight = 300;
    // With a window, its lower end replaces the first requested layer: 300 + 99 = 399, although
    // 300 is not among the requested heights.
    EXPECT_EQ(PartClipHeight(settings, requested, SliceDisplayOffset(0, 100)), 399);
}

// Twelve triangles of a box; without its +y side (two triangles) the cuts are open.
CorvanCore::Part* MakeBoxPart(int32_t z0, int32_t z1, bool open = false)
{
    auto* mesh = new MStlBase();
    if (!open) {
        fixtures::AddBox(*mesh, 0, 0, z0, 1000, 1000, z1);
    } else {
        const int32_t v[8][3] = {{0, 0, z0},    {1000, 0, z0},    {1000, 1000, z0}, {0, 1000, z0},
                                 {0, 0, z1},    {1000, 0, z1},    {1000, 1000, z1}, {0, 1000, z1}};
        // Two triangles for each of five faces. The face between the corners 2, 3, 6 and 7, at y =
        // 1000, is left out, so a horizontal cut lacks that edge and stays open, while its x
        // extent is still 0 to 1000.
        const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5},
                              {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : f)
            mesh->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    }
    return new CorvanCore::Part(mesh);
}

std::vector<int32_t> Heights(M2DSliceStack& stack) { return StackHeights(stack); }

// The x extent of a layer's contours.
std::pair<int32_t, int32_t> XExtent(M2DSlice& layer)
{
    // The limits start crossed over, so the first point sets both. A layer without points returns
    // them unchanged, with the low value above the high one.
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    layer.LoadContours();
    for (const M2DSliceContour* c = layer.GetContours().GetLayer().head; c; c = c->next) {
        const M2DSliceContourPoint* p = c->head;
        // The points are walked by their count and not up to a null pointer, so the step after the
        // last point is computed but not read.
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p)) {
            lo = std::min(lo, p->x);
            hi = std::max(hi, p->x);
        }
    }
    return {lo, hi};
}

// The slices are built on a reference to the part, so part is declared first: members are
// destroyed in reverse order, and the slices go before the part they refer to.
class PartSlicesTest : public ::testing::Test {
protected:
    void Make(int32_t z0, int32_t z1, bool open = false, int32_t offset = 0)
    {
        part.reset(MakeBoxPart(z0, z1, open));
        slices = std::make_unique<PartSlices>(*part);
        // The three values are the part's slice thickness, the support thickness and the contour
        // offset. Part slices depend on the first and the last; support slices depend on the
        // second.
        slices->SetSliceParameters({250, 250, offset});
        all.ShowAllHeights = true;
    }
    std::unique_ptr<CorvanCore::Part> part;
    std::unique_ptr<PartSlices> slices;
    SliceViewSettings all;
};

TEST_F(PartSlicesTest, LayersAreCutOnceAndDroppedWhenThePartMoves)
{
    Make(0, 1000);
    EXPECT_EQ(slices->CollectHeights(all, false), (std::vector<int32_t>{0, 250, 500, 750}));
    slices->Prepare(all);
    ASSERT_EQ(Heights(slices->GetStack()), (std::vector<int32_t>{0, 250, 500, 750}));
    // The pointer is kept to tell a kept layer from one cut again: the same address after the next
    // Prepare means that the layer was not remade.
    M2DSlice* first = slices->GetStack().FindSlice(250);
    EXPECT_EQ(XExtent(*first), std::make_pair(0, 1000));
    slices->Prepare(all);
    EXPECT_EQ(slices->GetStack().FindSlice(250), first) << "made layers are kept";
    slices->SetSliceParameters({250, 500, 0});
    EXPECT_EQ(slices->GetStack().FindSlice(250), first) << "only the support thickness changed";
    slices->SetSliceParameters({250, 500, 100});
    EXPECT_TRUE(Heights(slices->GetStack()).empty()) << "a new contour offset drops the layers";
    slices->SetSliceParameters({250, 250, 0});
    slices->Prepare(all);
    EXPECT_TRUE(slices->CreatePicker(all));

    // Shown heights only: the layers whose placed height lies in the window.
    SliceViewSettings window;
    // Layers are placed at their middle, 125 above their height for a thickness of 250. So 250 and
    // 500 lie at 375 and 625, inside 300 to 700, while 0 and 750 lie at 125 and 875, outside.
    // Compared without the offset, 250 would have been missed.
    window.ShownFromHeight = 300;
    window.ShownToHeight = 700;
    Make(0, 1000);
    slices->Prepare(window);
    EXPECT_EQ(Heights(slices->GetStack()), (std::vector<int32_t>{250, 500}));

    MMTransformMatrix lift;
    lift.SetTranslation(MMPoint3d<double>(0, 0, 100));
    part->SetTransformation(lift);
    slices->Invalidate(0);
    EXPECT_TRUE(Heights(slices->GetStack()).empty()) << "a moved part drops its layers";
    // The box now runs from 100 to 1100, so 0 drops out and 1000 comes in. The heights stay
    // multiples of 250 and do not shift with the part.
    EXPECT_EQ(slices->CollectHeights(all, false), (std::vector<int32_t>{250, 500, 750, 1000}));
    slices->Prepare(all);
    EXPECT_EQ(Heights(slices->GetStack()).size(), 4u);

    // A mesh freed and replaced by one at the same address is a new mesh all the same.
    MStlBase* mesh = part->GetStl();
    // Destroying the mesh and building a new one in the same memory keeps the address, so
    // comparing pointers could not notice the change. The new box is 2000 wide, and the x extent
    // below shows that it was really cut.
    mesh->~MStlBase();
    new (mesh) MStlBase();
    fixtures::AddBox(*mesh, 0, 0, 0, 2000, 1000, 1000);
    slices->Invalidate(0);
    EXPECT_TRUE(Heights(slices->GetStack()).empty()) << "a replaced mesh drops the layers";
    slices->Prepare(all);
    ASSERT_TRUE(slices->GetStack().FindSlice(500));
    EXPECT_EQ(XExtent(*slices->GetStack().FindSlice(500)), std::make_pair(0, 2000));
    // This time the mesh object stays and just gains triangles, so the check must notice a changed
    // content as well as a changed object.
    fixtures::AddBox(*mesh, 2000, 0, 0, 3000, 1000, 1000);
    slices->Invalidate(0);
    EXPECT_TRUE(Heights(slices->GetStack()).empty()) << "and so are its later edits";
}

TEST_F(PartSlicesTest, AbortStopsBetweenLayersAndTheNextPrepareCompletes)
{
    Make(0, 1000);
    int asked = 0;
    // The answer turns true at the third question. Prepare asks before each layer, so 0 and 250
    // are cut and it stops before 500. What has been cut stays, and the next Prepare adds the
    // missing layers.
    slices->isAborted = [&asked] { return ++asked > 2; };
    slices->Prepare(all);
    EXPECT_EQ(Heights(slices->GetStack()), (std::vector<int32_t>{0, 250}));
    slices->isAborted = [] { return false; };
    slices->Prepare(all);
    EXPECT_EQ(Heights(slices->GetStack()), (std::vector<int32_t>{0, 250, 500, 750}));
}

TEST_F(PartSlicesTest, FilledAndSlabLayersOutsideTheShownRangeAreDropped)
{
    Make(0, 1000);
    SliceViewSettings window;
    // Part slices asked for both forms build both, as the checks for 750 in the solid and the slab
    // form show. Moving the window gives back the built forms but not the cut contours, so the
    // stack still holds 250, 500 and 750.
    window.ShowSolid = window.Show3D = true;
    auto prepared = [&](const SliceRepresentation& form) { return slicetest::PreparedHeights(form, slices->GetStack()); };
    window.ShownFromHeight = 300;
    window.ShownToHeight = 700;
    slices->Prepare(window);
    EXPECT_EQ(prepared(slices->GetSolid()), (std::vector<int32_t>{250, 500}));
    window.ShownFromHeight = 700;
    window.ShownToHeight = 1000;
    slices->Prepare(window);
    EXPECT_EQ(prepared(slices->GetSolid()), (std::vector<int32_t>{750}));
    EXPECT_EQ(prepared(slices->Get3D()), (std::vector<int32_t>{750}));
    EXPECT_EQ(Heights(slices->GetStack()).size(), 3u) << "the cut layers themselves stay";
}

TEST_F(PartSlicesTest, ContourOffsetSkipsLayersWithOpenContours)
{
    for (bool open : {false, true}) {
        // Both rounds ask for an offset of 100. The closed outline grows by it on each side, to
        // -100 and 1100, but an open one has no inside to measure from and must come through
        // unchanged.
        Make(0, 1000, open, 100);
        slices->Prepare(all);
        M2DSlice* layer = slices->GetStack().FindSlice(500);
        ASSERT_TRUE(layer);
        const auto extent = XExtent(*layer);
        // The cut outline runs clockwise: minus the offset moves it outwards.
        if (open)
            EXPECT_EQ(extent, std::make_pair(0, 1000)) << "left as it was cut";
        else
            EXPECT_EQ(extent, std::make_pair(-100, 1100));
    }
}

// Supports whose box the test sets; each cut adds a square at the height.
class FakeSupports : public SupportSource {
public:
    // Handed out anew at each GetBox, so a test can change it while the slices are in use. Left
    // alone, it is an empty box, which gives no heights.
    IntegerBox box;
    // Counts the SliceAt calls, so a test can tell layers that were kept from layers that were cut
    // again with the same result.
    int cuts = 0;
    IntegerBox GetBox() override { return box; }
    void SliceAt(int32_t, M2DSlice& layer) override
    {
        ++cuts;
        M2DSliceContoursAccess contours = layer.EditContours();
        M2DSliceContour* c = contours->AddContour();
        for (auto [x, y] : {std::pair{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}})
            c->AddPoint(x, y);
        c->closed = true;
    }
};

TEST(SupportSlicesTest, HeightsByTheSupportThicknessAndLayersKeptForPartChanges)
{
    std::unique_ptr<CorvanCore::Part> part(MakeBoxPart(0, 1000));
    auto fake = std::make_unique<FakeSupports>();
    // The reference is taken before the pointer is moved into the slices. It stays valid as long
    // as they do, and lets the test change the box and read the count.
    FakeSupports& supports = *fake;
    supports.box = IntegerBox(0, 3000, 0, 3000, 0, 400);
    SupportSlices slices(std::move(fake), *part);
    slices.SetSliceParameters({250, 100, 0});
    SliceViewSettings all;
    all.ShowAllHeights = true;
    EXPECT_EQ(slices.CollectHeights(all, false), (std::vector<int32_t>{0, 100, 200, 300}));
    slices.Prepare(all);
    EXPECT_EQ(supports.cuts, 4);

    // Changes the part's thickness and the contour offset together. Neither matters to supports,
    // so the count of cuts must stay at 4.
    slices.SetSliceParameters({500, 100, 30});
    slices.Prepare(all);
    EXPECT_EQ(supports.cuts, 4) << "only the part's thickness changed";
    slices.SetSliceParameters({500, 200, 30});
    EXPECT_TRUE(Heights(slices.GetStack()).empty());

    // A moved part carries the supports' box along: new heights, the old layers dropped.
    slices.Prepare(all);
    ASSERT_EQ(Heights(slices.GetStack()), (std::vector<int32_t>{0, 200}));
    MMTransformMatrix lift;
    // Lifts the supports' box to 100 to 500, where the multiples of 200 are 200 and 400. No
    // Invalidate is called here: collecting the heights is enough to notice the move.
    lift.SetTranslation(MMPoint3d<double>(0, 0, 100));
    part->SetTransformation(lift);
    EXPECT_EQ(slices.CollectHeights(all, false), (std::vector<int32_t>{200, 400}));
    EXPECT_TRUE(Heights(slices.GetStack()).empty()) << "a lifted part drops the support layers";
    slices.Prepare(all);
    // The z shift is the same 100 as before and x is new. The cuts stay valid because a sideways
    // move does not change the heights at which the supports are cut; just the placed box moves,
    // to x = 500.
    lift.SetTranslation(MMPoint3d<double>(500, 0, 100));
    part->SetTransformation(lift);
    EXPECT_EQ(slices.CollectHeights(all, false), (std::vector<int32_t>{200, 400}));
    EXPECT_EQ(Heights(slices.GetStack()), (std::vector<int32_t>{200, 400})) << "a move along x keeps them";
    EXPECT_EQ(slices.GetPlacedBox()[0], 500);

    supports.box = IntegerBox();
    EXPECT_TRUE(slices.CollectHeights(all, false).empty());
    EXPECT_FALSE(slices.CreatePicker(all));
}

class DrawnPartSlices : public PartSlicesTest {
protected:
    DrawnPartSlices()
    {
        context.renderer = backEnd.renderer;
        // The context keeps a plain pointer to planes, so both live in the fixture. The destructor
        // body frees the plane state while the recording back-end still exists.
        CorvanCore::InitClipPlaneState(planes, backEnd.renderer);
        context.clipPlanes = &planes;
        // These have to agree with Make(0, 1000), which cuts with the same parameters at the same
        // four heights, because Render takes its heights and settings from the manager and its
        // layers from the slices.
        manager.parameters = {250, 250, 0};
        manager.heights = {0, 250, 500, 750};
        manager.settings.ShowAllHeights = true;
    }
    ~DrawnPartSlices() override { CorvanCore::FreeClipPlaneState(planes); }
    // The vertices of the batches of one kind.
    std::vector<scenetest::Vertex> Vertices(char kind) const
    {
        std::vector<scenetest::Vertex> out;
        for (const scenetest::Batch& b : backEnd.log.batches)
            if (b.kind == kind)
                out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        return out;
    }
    bool Called(const std::string& call) const
    {
        return std::find(backEnd.log.calls.begin(), backEnd.log.calls.end(), call) != backEnd.log.calls.end();
    }

    scenetest::RecordingBackEnd backEnd;
    CorvanCore::FixedRenderingContext context;
    CorvanCore::ClipPlaneState planes;
    slicetest::FakeSliceManager manager;
};

TEST_F(DrawnPartSlices, LinesAtPlacedHeightsSlabsAloneAndThePartClipped)
{
    Make(0, 1000);
    slices->Prepare(manager.settings);
    slices->Render(context, manager);
    // Every segment of each layer at its height plus the offset of the thickness.
    const int32_t offset = SliceDisplayOffset(250);
    size_t segments = 0, slab = 0;
    for (int32_t h : manager.heights) {
        M2DSlice* layer = slices->GetStack().FindSlice(h);
        ASSERT_TRUE(layer);
        // A closed contour of n points has n segments and an open one n - 1: four points give 4 or
        // 3. A segment is drawn as two vertices, hence the doubling below.
        for (const M2DSliceContour* c = layer->GetContours().GetLayer().head; c; c = c->next)
            segments += c->closed ? c->pointCount : c->pointCount - 1;
        // The expected number of slab triangles comes from the same two functions applied to the
        // cut layers, so it follows the mesh and is not a fixed number. It is used further down,
        // times three vertices.
        slab += BuildSliceSlab(TriangulateContours(layer->GetContours().GetLayer()), h, 250).size();
    }
    ASSERT_GT(segments, 0u);
    EXPECT_EQ(Vertices('l').size(), segments * 2);
    EXPECT_EQ(slices->GetDrawnHeights().size(), 4u);
    // Taking the offset away must leave a multiple of the thickness, which catches an offset that
    // was forgotten or added twice.
    for (int32_t z : slices->GetDrawnHeights())
        EXPECT_EQ((z - offset) % 250, 0) << z;
    EXPECT_TRUE(Vertices('t').empty());

    // Borders off and no hatch: nothing of the part slices' lines.
    backEnd.log.Clear();
    manager.settings.ShowBorders = false;
    slices->Render(context, manager);
    EXPECT_TRUE(Vertices('l').empty());

    // Slabs only, even with the filled form asked for too.
    backEnd.log.Clear();
    manager.settings.Show3D = manager.settings.ShowSolid = true;
    slices->Prepare(manager.settings);
    slices->Render(context, manager);
    EXPECT_TRUE(Vertices('l').empty());
    EXPECT_EQ(Vertices('t').size(), slab * 3);

    // The part drawn, cut above the first requested layer: plane 5 on for the drawing only.
    backEnd.log.Clear();
    manager.settings.Show3D = manager.settings.ShowSolid = false;
    // Drawing the part needs the clip plane, but other drawing must not inherit it. The calls show
    // plane 5 set and enabled during Render, and the state afterwards shows it released again.
    manager.settings.PartDisplay = 2;
    slices->Render(context, manager);
    EXPECT_TRUE(Called("clip-set 5"));
    EXPECT_TRUE(Called("clip-enable 5 1"));
    EXPECT_FALSE(planes.IsSet(5)) << "the scope gives the planes back";

    // New slice parameters drop the layers, not the part's box: the part is still drawn.
    backEnd.log.Clear();
    // There is no Prepare after this, so the stack is empty when Render runs. The clip call still
    // has to come, as the part is drawn from its box and not from its layers.
    slices->SetSliceParameters({500, 250, 0});
    slices->Render(context, manager);
    EXPECT_TRUE(Called("clip-set 5"));
}

TEST_F(DrawnPartSlices, SupportsDrawWholeAndTheHatchIsTheHatchersTwoPasses)
{
    std::unique_ptr<CorvanCore::Part> owner(MakeBoxPart(0, 1000));
    auto fake = std::make_unique<FakeSupports>();
    // With a thickness of 250 the height 250 is left out, so there is one layer, at 0. Its square
    // gives the 4 segments expected below.
    fake->box = IntegerBox(0, 3000, 0, 3000, 0, 250);
    SupportSlices supports(std::move(fake), *owner);
    supports.SetSliceParameters({250, 250, 0});
    manager.heights = supports.CollectHeights(manager.settings, false);
    supports.Prepare(manager.settings);
    manager.settings.ShowBorders = false;
    supports.Render(context, manager);
    EXPECT_EQ(Vertices('l').size(), 4u * 2) << "contours drawn with the borders off";

    M2DSlice* layer = supports.GetStack().FindSlice(0);
    ASSERT_TRUE(layer);
    HatchLines lines;
    std::vector<DisplayHatch::Line> hatch = MakeDisplayHatch(*layer, lines);
    std::vector<std::vector<int32_t>> got;
    for (const auto& l : hatch)
        got.push_back({l.x1, l.y1, l.x2, l.y2});
    const std::vector<std::vector<int32_t>> expected = {
        {0, 0, 0, 3000},    {1000, 0, 1000, 3000}, {2000, 0, 2000, 3000}, // lines of constant x
        {0, 3000, 3000, 3000}, {0, 2000, 3000, 2000}, {0, 1000, 3000, 1000}, // and of constant y
    };
    EXPECT_EQ(got, expected);

    backEnd.log.Clear();
    manager.settings.ShowHatching = true;
    supports.Render(context, manager);
    // Four contour edges and six hatch lines make ten segments, 20 vertices. The borders are still
    // off, so this also shows that hatching does not depend on them.
    EXPECT_EQ(Vertices('l').size(), (4u + 6) * 2);
}

TEST_F(DrawnPartSlices, APartsSupportsShowTheirCrossSectionsLayerByLayer)
{
    // A box hovering at 1000 to 2000 over the platform at 0, its bottom supported by one
    // wall under its middle and a closed pillar.
    std::unique_ptr<CorvanCore::Part> owner(MakeBoxPart(1000, 2000));
    MStlBase* mesh = owner->GetStl();
    MSupport* support = SupportAttachment::Create(nullptr, mesh)->support;
    support->platformHeight = 0;
    MSupportSurface* surface = support->NewSurface(0);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        // A negative z in the normal picks the triangles that face down, here the bottom of the
        // hovering box, which is what the surface supports. Its box is computed once the list is
        // complete.
        if (t->normal[2] < 0)
            surface->triangles.push_back(t);
    });
    surface->ComputeBox();
    auto wall = std::make_unique<SupportPlane>();
    MakePlaneLine(*wall, 0, 500, 1000, 0);
    ProfileSpan* span = TakeSpan();
    *span = ProfileSpan{0, 0.0f, 1.0f, 0.0f, 0.0f, 1000.0f, 1000.0f};
    InsertSpanAfter(span, nullptr, wall->profile);
    // The wall's line and profile are filled in first, because after the move the local pointer is
    // empty.
    surface->planes.Append(std::move(wall));
    SupportStlItem* pillar = surface->meshes.AddItem();
    pillar->raw = std::make_unique<MStlBase>();
    fixtures::AddBox(*pillar->raw, 100, 100, 0, 300, 300, 1000);

    {
        // The inner block ends the life of the support slices, whose source is made from the
        // support itself, before the attachment that holds the support is removed from the mesh.
        SupportSlices supports(MakeSupportSource(*support), *owner);
        supports.SetSliceParameters({250, 250, 0});
        manager.heights = supports.CollectHeights(manager.settings, false);
        ASSERT_EQ(manager.heights, (std::vector<int32_t>{0, 250, 500, 750}));
        supports.Prepare(manager.settings);
        size_t lines = 0;
        // Height 0, level with the foot of the pillar, is collected but not checked, and the
        // heights given to the manager for drawing are cut down to the same three.
        for (int32_t h : {250, 500, 750}) {
            M2DSlice* layer = supports.GetStack().FindSlice(h);
            ASSERT_TRUE(layer) << h;
            const M2DSliceVectorBlock* block = layer->GetVectors().GetLayer().head;
            ASSERT_TRUE(block) << h;
            ASSERT_EQ(block->size(), 1u) << h;
            // The wall has no thickness, so it appears as a single open vector along y = 500, kept
            // apart from the contours. The pillar is a solid and gives one closed contour.
            EXPECT_EQ((*block)[0], (M2DSliceVector{0, 500, 1000, 500})) << h;
            const M2DSliceContour* c = layer->GetContours().GetLayer().head;
            ASSERT_TRUE(c) << h;
            EXPECT_TRUE(c->closed);
            EXPECT_EQ(c->next, nullptr);
            // One segment for the wall and one for each point of the closed pillar outline; the
            // drawing uses two vertices for each.
            lines += 1 + c->pointCount;
        }
        manager.heights = {250, 500, 750};
        supports.Render(context, manager);
        EXPECT_EQ(Vertices('l').size(), lines * 2) << "the wall and the pillar drawn at every layer";
    }
    SupportAttachment::Remove(mesh, nullptr);
    ShutdownSupports();
}

} // namespace
