/*
 * Cuts test meshes with the slicing operator, the sliceable item and the hatch and contour front
 * ends, and compares their outlines with one another, then does the same for the contour offset
 * and union functions. The usual reference is OperatorCut, which runs a new operator on a mesh,
 * while the object under test is kept over several heights so that state carried between layers is
 * exercised. Outlines are read into plain polylines and mostly put through Canonical; the union
 * tests that compare Read directly also fix contour order and first points. The front ends hold
 * sweeps beyond a single call, under a budget that two tests lower and restore.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <functional>
#include <set>
#include <thread>

#include "SlicerTestSupport.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "slicing/layers/M2DSliceBuildHelpers.h"
#include "slicing/operations/M2DSliceOffset.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/operations/MSliceContourUnion.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "slicing/slicer/MSliceableStlBase.h"

namespace {

using namespace slicertest;

// Reports itself as identity while it moves every point: whoever trusts the report slices
// the mesh's own coordinates.
class ClaimsIdentity : public MMTransformMatrix {
public:
    // The shift of 5000 is wider than the 1000 cube this is used on, so a cut that did apply the
    // matrix could not coincide with the unplaced one.
    ClaimsIdentity() { SetTranslation(MMPoint3d<double>(5000, 0, 0)); }
    bool IsIdentity() const override { return true; }
};

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(x, y, z));
    return t;
}

MMTransformMatrix Turned()
{
    // A quarter turn about Z and a shift.
    MMTransformMatrix t;
    // The Z shift of 89 lifts the bench part's bottom from 0 to 89, so the lowest height used with
    // it, 100, still cuts the part 11 above its bottom.
    t.SetFromFrame(MMPoint3d<double>(0, 1, 0), MMPoint3d<double>(-1, 0, 0), MMPoint3d<double>(0, 0, 1),
                   MMPoint3d<double>(1234, -567, 89));
    return t;
}

// Two separate bodies, so a layer can hold several outlines. The part spans Z 0 to 40000; the
// layer counts and heights in the cache test depend on that range.
void AddBenchPart(MStlBase& m)
{
    AddSphere(m, 20000, 48, 24, 0, 0, 20000);
    AddThickTube(m, 15000, 8000, 30000, 40, -1, 40000, 0);
}

// Runs one layer on an operator that the caller owns, so whatever the operator kept from its
// previous layer is in play. With clear false the slice's former contents stay and take part in
// the result. A failing run is only recorded, and the outlines are still returned.
Polylines RunOperator(MStlBaseOperatorCreateSlice& op, M2DSlice& slice, int32_t z, bool clear = true)
{
    op.target = &slice;
    op.layerZRange = M2DSliceZRange(z);
    EXPECT_EQ(0, op.Run(clear));
    return Canonical(Read(slice));
}

// Builds a new operator for a single cut, so no earlier layer, storage state or placement can
// influence it. That is what makes it usable as the reference for longer-lived objects.
Polylines OperatorCut(MStlBase& mesh, const MMTransform* placement, int32_t z)
{
    MStlBaseOperatorCreateSlice op;
    op.mesh = &mesh;
    op.transform = placement;
    M2DSlice slice;
    return RunOperator(op, slice, z);
}

// Cuts the same height through both front ends and expects them to agree, so a caller that
// compares the returned hatch outlines has checked the contour front end as well. Both layers are
// read into polylines before they are cleared, since the result must outlive them.
Polylines FrontEndCut(MStlBase& mesh, const MMTransform* placement, int32_t z)
{
    LIST_CONTOUR layer;
    EXPECT_TRUE(SliceToHatchLayer(z, &mesh, placement, layer));
    Polylines hatch = Canonical(Read(layer));
    CONTOUR_LAYER contours;
    EXPECT_TRUE(SliceToContourLayer(z, &mesh, placement, contours));
    EXPECT_EQ(hatch, Canonical(Read(contours)));
    ClearContourLayer(&contours);
    ClearListContour(&layer);
    return hatch;
}

// Pairs two storage states with no placement, an identity and a turned one, and compares a
// long-lived operator with new ones on an unchanged standard mesh.
TEST(SliceOperator, StoragePlacementTable)
{
    const MMTransformMatrix turned = Turned();
    const MMTransformMatrix identity;
    struct Case {
        int storage;
        const MMTransform* placement;
    };
    for (const Case& c : {Case{0, nullptr}, Case{0, &identity}, Case{0, &turned}, Case{1, nullptr},
                          Case{1, &identity}, Case{1, &turned}}) {
        MStlBase reference;
        AddBenchPart(reference);
        MStlBase mesh;
        AddBenchPart(mesh);
        // The state is switched only after the part has been added, so the mesh is filled in the
        // same way in both cases.
        mesh.GetHybrid().SetStorageState(c.storage);
        MStlBaseOperatorCreateSlice op;
        op.mesh = &mesh;
        op.transform = c.placement;
        M2DSlice slice;
        // The heights rise to 31000 and then fall to 2000 on one operator, so a sweep that could
        // only move upward would fail at 20000.
        for (int32_t z : {100, 15000, 31000, 20000, 2000}) {
            const Polylines got = RunOperator(op, slice, z);
            EXPECT_EQ(c.storage, op.GetSetUpState());
            EXPECT_EQ(OperatorCut(reference, c.placement, z), got) << c.storage << " " << z;
            // Guards the comparison above, which two empty cuts would also pass.
            EXPECT_FALSE(got.empty());
            for (const Polyline& l : got)
                EXPECT_TRUE(l.closed);
        }
    }
}

// The placement's own report decides whether points are transformed, not its matrix: the cut must
// equal the one made without a placement.
TEST(SliceOperator, IdentityReportedByThePlacementUsesTheMeshCoordinates)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    const ClaimsIdentity claims;
    const Polylines own = OperatorCut(mesh, nullptr, 500);
    EXPECT_EQ(own, OperatorCut(mesh, &claims, 500));
    const MMTransformMatrix shifted = Translation(5000, 0, 0);
    // The control: an honest matrix with the same shift gives a different cut, so the equality
    // above is not due to a comparison that ignores position.
    EXPECT_NE(own, OperatorCut(mesh, &shifted, 500));
}

// Storage state 1 yields the cube's outline and the graph edge, while state 2, on disk, yields the
// edge alone.
TEST(SliceOperator, OnDiskMeshGivesOnlyGraphEdgesAndRunsAppendWithoutClear)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 100);
    // The edge joins two opposite cube corners that already exist, so x, y and z are equal all
    // along it and the clipped ends are easy to derive.
    mesh.GetGraphFeature()->NewGraph()->GetEdges().AddEdge(mesh.FindPoint(0, 0, 0), mesh.FindPoint(100, 100, 100));
    // The layer covers Z 50 to 100. On the diagonal x = y = z, so the piece inside it runs from
    // (50, 50) to (100, 100).
    const M2DSliceVector clipped{50, 50, 100, 100};
    const MMTransformMatrix shift = Translation(1000, 0, 0);
    for (int storage : {1, 2}) {
        mesh.GetHybrid().SetStorageState(storage);
        MStlBaseOperatorCreateSlice op;
        op.mesh = &mesh;
        M2DSlice slice(M2DSliceZRange(50, 50));
        op.target = &slice;
        op.layerZRange = slice.GetZRange();
        // Asserted, not merely expected, because the checks below dereference the head of the
        // vector layer, which a failed run might leave empty.
        ASSERT_EQ(0, op.Run(true));
        EXPECT_EQ(storage, op.GetSetUpState());
        EXPECT_EQ(storage == 1 ? 1u : 0u, slice.GetContours().GetCount());
        ASSERT_EQ(1u, slice.GetVectors().GetCount());
        EXPECT_EQ(clipped, (*slice.GetVectors().GetLayer().head)[0]);
        // Placed, and without a clear after what is there.
        op.transform = &shift;
        ASSERT_EQ(0, op.Run(false));
        ASSERT_EQ(2u, slice.GetVectors().GetCount());
        // The appended block sits at the tail and carries the shift of 1000 in x only: 50 becomes
        // 1050 and 100 becomes 1100. The first block, made without a placement, stays at the head.
        EXPECT_EQ((M2DSliceVector{1050, 50, 1100, 100}), (*slice.GetVectors().GetLayer().tail)[0]);
        // A cleared free slice keeps the layer it was given.
        EXPECT_EQ(50, slice.GetHeight());
    }
    // Back in memory the operator sets up again.
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    MStlBaseOperatorCreateSlice op;
    op.mesh = &mesh;
    // The first run must see the on-disk state and the second the standard one. An operator that
    // kept its first set-up would give no contour in the second run either.
    mesh.GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    M2DSlice slice;
    op.target = &slice;
    op.layerZRange = M2DSliceZRange(50, 50);
    ASSERT_EQ(0, op.Run(true));
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    ASSERT_EQ(0, op.Run(false));
    EXPECT_EQ(int(MStlStorageState::Standard), op.GetSetUpState());
    // One contour from two runs, because the on-disk run added none; both runs added the graph
    // edge, hence two vector blocks.
    EXPECT_EQ(1u, slice.GetContours().GetCount());
    ASSERT_EQ(2u, slice.GetVectors().GetCount());
    EXPECT_EQ(clipped, (*slice.GetVectors().GetLayer().tail)[0]);
}

// A cube with a vertical beam through a corner and a short beam low down.
struct BeamMesh {
    BeamMesh()
    {
        fixtures::AddCube(mesh, 10000);
        MStlGraphEdgeList& edges = mesh.GetGraphFeature()->NewGraph()->GetEdges();
        // This beam stands on the cube's corner and reaches Z 30000, well above the cube's top at
        // 10000, so higher layers meet the beam alone.
        edges.AddEdge(mesh.AddPoint(10000, 10000, 0), mesh.AddPoint(10000, 10000, 30000));
        // Clear of the cube in x and present only from Z 1000 to 3000, so it shows whether a beam
        // is dropped once the layers have passed it.
        edges.AddEdge(mesh.AddPoint(-20000, 0, 1000), mesh.AddPoint(-20000, 0, 3000));
        MStlBaseElementInfoStlDependency* info = GetElementInfo(&mesh, true)->data;
        // A diameter of 2000 means a radius of 1000: the corner beam reaches x 10000 + 1000 =
        // 11000 and the short one -20000 - 1000 = -21000, the bounds tested below.
        info->Diameter1 = info->Diameter2 = 2000;
        info->Tolerance = 50;
    }
    MStlBase mesh;
};

// GetBeamCount tells how many beams are held for the current layer and GetBeamBuildCount how many
// were ever built, so together they show whether a beam was kept or made anew.
TEST(SliceOperator, BeamsAreKeptWhileLayersCrossThemAndUnitedWithThePart)
{
    BeamMesh b;
    MStlBaseOperatorCreateSlice op;
    op.mesh = &b.mesh;
    M2DSlice slice;
    // At 2000 both beams: the corner beam's section merges with the cube's square.
    Polylines got = RunOperator(op, slice, 2000);
    EXPECT_EQ(2u, op.GetBeamCount());
    // Three sections give two outlines: the cube's square joined with the corner beam, and the
    // short beam by itself.
    ASSERT_EQ(2u, got.size());
    for (const Polyline& l : got)
        EXPECT_TRUE(l.closed && l.outer);
    const M2DSliceBounds bounds = GetSliceBounds(slice);
    // Sections within the chord tolerance of the circles.
    EXPECT_NEAR(11000, bounds.maxX, 60);
    EXPECT_NEAR(-21000, bounds.minX, 60);
    // Upward past the short beam: it goes and is not built again.
    got = RunOperator(op, slice, 5000);
    EXPECT_EQ(1u, op.GetBeamCount());
    EXPECT_EQ(1u, got.size());
    got = RunOperator(op, slice, 20000);
    EXPECT_EQ(1u, op.GetBeamCount());
    // The cube ended at 10000, so the single outline here is the corner beam's section.
    ASSERT_EQ(1u, got.size());
    // Still the two builds of the first layer: the corner beam was carried over from 2000 to 5000
    // and 20000.
    EXPECT_EQ(2u, op.GetBeamBuildCount());
    // Above every beam none is held; going down builds them again.
    RunOperator(op, slice, 40000);
    EXPECT_EQ(0u, op.GetBeamCount());
    RunOperator(op, slice, 2500);
    EXPECT_EQ(2u, op.GetBeamCount());
    // The two first builds plus two new ones, since nothing was left to reuse after the layer at
    // 40000.
    EXPECT_EQ(4u, op.GetBeamBuildCount());
}

// Both operators go through the same heights, up to 20000 and back down to 2500, so beams are
// dropped and rebuilt on both sides, and the number held must match at each step as well as the
// outlines.
TEST(SliceOperator, BeamsOfACompactMeshEqualThoseOfTheStandardMesh)
{
    BeamMesh standard, compact;
    compact.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    MStlBaseOperatorCreateSlice a, b;
    a.mesh = &standard.mesh;
    b.mesh = &compact.mesh;
    M2DSlice sa, sb;
    for (int32_t z : {2000, 20000, 2500}) {
        const Polylines expected = RunOperator(a, sa, z);
        EXPECT_EQ(expected, RunOperator(b, sb, z)) << z;
        EXPECT_EQ(a.GetBeamCount(), b.GetBeamCount());
    }
}

TEST(SliceOperator, ClosedContoursUnderThreePointsGoBeforeTheUnion)
{
    BeamMesh b;
    MStlBaseOperatorCreateSlice op;
    op.mesh = &b.mesh;
    M2DSlice slice;
    {
        // The inner block ends the access object's life before the operator edits the same slice.
        M2DSliceContoursAccess c = slice.EditContours();
        M2DSliceContour* two = c->AddContour();
        two->AddPoint(50000, 50000);
        two->AddPoint(50100, 50000);
    }
    // Clear is false so that the two-point contour is still in the slice when the operator reaches
    // its union step.
    const Polylines got = RunOperator(op, slice, 20000, false);
    ASSERT_EQ(1u, got.size());
    // Only the corner beam remains at this height, with its rim near 11000. Had the two-point
    // contour survived, the bound would be 50100.
    EXPECT_LT(GetSliceBounds(slice).maxX, 12000);
}

// The box is in whole units and truncates toward zero, so a negative fraction moves a minimum up
// and not down; beam diameters then widen it.
TEST(SliceableItem, BoundsAreTruncatedAndWidenedByBeams)
{
    MStlBase mesh;
    AddTetrahedron(mesh, 0, false, 3);
    const MMTransformMatrix shift = Translation(-0.7, -0.7, -0.1);
    MSliceableStlBase item(&shift, &mesh);
    int32_t b[6];
    item.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // -0.7 gives 0, 3 - 0.1 = 2.9 gives 2.
    EXPECT_EQ(0, b[0]);
    // The tetrahedron's extent of 3 shifted by -0.7 gives 2.3, which is cut to 2.
    EXPECT_EQ(2, b[1]);
    EXPECT_EQ(0, b[2]);
    EXPECT_EQ(2, b[3]);
    EXPECT_EQ(0, b[4]);
    EXPECT_EQ(2, b[5]);

    MStlBase beams;
    fixtures::AddCube(beams, 1000);
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&beams, true)->data;
    info->Diameter1 = 300;
    info->Diameter2 = 501;
    MSliceableStlBase widened(nullptr, &beams);
    widened.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // No graph edge is added here, the diameters alone widen the box. The larger one counts: 501 /
    // 2 is 250 with the fraction dropped, so 0 becomes -250 and 1000 becomes 1250.
    EXPECT_EQ((std::vector<int32_t>{-250, 1250, -250, 1250, -250, 1250}), std::vector<int32_t>(b, b + 6));
}

TEST(SliceableItem, LayersTouchingTheBoundsAreSlicedAndOthersSkipped)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MSliceableStlBase item(nullptr, &mesh);
    // Tells whether the item really sliced. Slice returns true either way, so a marker point is
    // put in first: slicing clears the target, while a skipped layer leaves the point where it
    // was.
    auto touched = [&](MSliceableStlBase& it, const M2DSliceZRange& range) {
        M2DSlice slice;
        slice.EditPoints()->AddBlock()->push_back({7, 7});
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = range;
        EXPECT_TRUE(it.Slice(context));
        return slice.GetPoints().GetCount() == 0;
    };
    // Height at the top of a 100-thick layer: upper Z 0 = minZ.
    M2DSliceZRange atBottom(0, 100, 0);
    ASSERT_EQ(0, atBottom.upperZ);
    EXPECT_TRUE(touched(item, atBottom));
    M2DSliceZRange atTop(1000, 100, 2);
    // Here the height is the layer's lower Z. At 1000 it just meets the cube's top, and equality
    // still counts as touching.
    ASSERT_EQ(1000, atTop.lowerZ);
    EXPECT_TRUE(touched(item, atTop));
    // One unit beyond the limits: with its height at the top this layer ends at -1, below the
    // cube's bottom at 0, and the next one starts at 1001, above its top at 1000.
    EXPECT_FALSE(touched(item, M2DSliceZRange(-1, 100, 0)));
    EXPECT_FALSE(touched(item, M2DSliceZRange(1001, 100, 2)));

    // Placed and without points: nothing is ever sliced.
    MStlBase empty;
    const MMTransformMatrix shift = Translation(1, 2, 3);
    MSliceableStlBase none(&shift, &empty);
    int32_t b[6];
    none.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Without points the box is inverted, minimum above maximum, and the extreme values must
    // survive the shift: moving them by the placement would overflow.
    EXPECT_EQ(INT32_MAX, b[0]);
    EXPECT_EQ(INT32_MIN, b[1]);
    // Halving the extremes leaves room for the thickness of 100, so that the range itself cannot
    // overflow.
    for (int32_t z : {INT32_MIN / 2, 0, 500, INT32_MAX / 2})
        EXPECT_FALSE(touched(none, M2DSliceZRange(z, 100)));
}

// An open mesh is a fault when outlines are wanted and acceptable when the item gives vectors.
// Check reports through its own list, while Slice reports through the context and succeeds in both
// cases.
TEST(SliceableItem, MessagesAndTags)
{
    MStlBase open;
    AddThickTube(open, 5000, 3000, 10000, 24, 3);
    // Set before the items are constructed, because the type and flags are expected right after
    // construction, with no further call.
    open.GetProperties().isSupport = true;
    for (bool asVectors : {false, true}) {
        MSliceableStlBase item(nullptr, &open);
        item.asVectors = asVectors;
        EXPECT_EQ(M2DSliceVectorTypeInfo::Border, item.vectorType.type);
        EXPECT_EQ(M2DSliceVectorTypeInfo::IsSupport, item.vectorType.flags);
        std::vector<std::wstring> messages;
        // The expected result is the mode itself: Check fails for contours and passes for vectors.
        EXPECT_EQ(asVectors, item.Check(&messages));
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(100);
        EXPECT_TRUE(item.Slice(context));
        if (asVectors) {
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(context.messages.empty());
            ASSERT_GT(slice.GetVectors().GetCount(), 0u);
            // The item's type, support flag included, must reach the produced block; the contour
            // branch checks the same for contours.
            EXPECT_EQ(item.vectorType, slice.GetVectors().GetLayer().head->GetVectorType());
        } else {
            EXPECT_EQ(std::vector<std::wstring>{L"Bad edges detected."}, messages);
            EXPECT_EQ(std::vector<std::wstring>{L"Unexpected open contour detected."}, context.messages);
            ASSERT_GT(slice.GetContours().GetCount(), 0u);
            EXPECT_EQ(item.vectorType, slice.GetContours().GetLayer().head->GetVectorType());
        }
    }
    MStlBase closed;
    fixtures::AddCube(closed, 1000);
    MSliceableStlBase item(nullptr, &closed);
    EXPECT_EQ(0, item.vectorType.flags);
    std::vector<std::wstring> messages;
    EXPECT_TRUE(item.Check(&messages));
    EXPECT_TRUE(messages.empty());
}

// Thickening turns lines into closed outlines at half the width on either side, and the halving is
// done in whole units.
TEST(SliceableItem, BandOfAWidthAroundEveryLine)
{
    auto band = [](int32_t width) {
        M2DSlice slice;
        M2DSliceVectorBlock* b = slice.EditVectors()->AddBlock();
        b->push_back({0, 0, 1000, 0});
        b->push_back({1000, 0, 1000, 1000});
        ThickenSliceContours(slice, width);
        // The lines are consumed: once the outlines exist, no vector block is left in the slice.
        EXPECT_EQ(0u, slice.GetVectors().GetCount());
        return GetSliceBounds(slice);
    };
    const M2DSliceBounds five = band(5);
    // Minus half the width toward zero: 2 on each side.
    EXPECT_EQ(-2, five.minY);
    EXPECT_EQ(1002, five.maxX);
    // Widths 4 and 5 both halve to 2 and so give the same band; width 6 is the next to widen it,
    // to 3.
    EXPECT_EQ(five, band(4));
    EXPECT_EQ(band(6).minY, -3);

    // Width 0 leaves the item's slice as it is.
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    // Returns outlines and bounds together, so the width 0 case compares the complete result and
    // the ring case can use the bounds alone.
    auto cut = [&](bool thicken, int32_t width) {
        MSliceableStlBase item(nullptr, &mesh);
        item.thicken = thicken;
        item.thickenWidth = width;
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(500);
        item.Slice(context);
        return std::make_pair(Canonical(Read(slice)), GetSliceBounds(slice));
    };
    EXPECT_EQ(cut(false, 0), cut(true, 0));
    // A closed outline and its reversed twin make a ring of 10 around the square.
    const M2DSliceBounds ring = cut(true, 20).second;
    // A width of 20 puts 10 on either side of the outline, so the square from 0 to 1000 now
    // reaches from -10 to 1010.
    EXPECT_EQ(-10, ring.minX);
    EXPECT_EQ(1010, ring.maxX);
}

// A negative distance grows a clockwise outline and a positive one shrinks it: with 100, the side
// at x 0 moves to -100 or to 100.
TEST(SliceContourOffset, SignedDistanceAndCornerOptions)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = layer.AddContour();
    for (auto [x, y] : {std::pair{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}) // clockwise
        c->AddPoint(x, y);
    // A type other than that of a part's border, so the later check shows that it was copied from
    // the source contour.
    M2DSliceVectorTypeInfo hatch;
    hatch.type = M2DSliceVectorTypeInfo::Hatching;
    c->SetVectorType(hatch);
    M2DSliceContourLayer grown, shrunk, round;
    OffsetSliceContours(nullptr, layer, grown, -100);
    OffsetSliceContours(nullptr, layer, shrunk, 100);
    const OffsetSliceContoursOptions rounded{true, 10, 2.0};
    OffsetSliceContours(&rounded, layer, round, -100);
    auto bounds = [](const M2DSliceContourLayer& l) {
        M2DSliceBounds b;
        uint32_t points = 0;
        for (const M2DSliceContour* k = l.head; k; k = k->next) {
            const M2DSliceContourPoint* p = k->head;
            for (uint32_t i = 0; i < k->pointCount; ++i, p = M2DSliceContour::Next(p), ++points)
                b.Add(p->x, p->y);
        }
        return std::make_pair(b, points);
    };
    EXPECT_EQ(-100, bounds(grown).first.minX);
    EXPECT_EQ(1100, bounds(grown).first.maxY);
    EXPECT_NEAR(100, bounds(shrunk).first.minX, 1);
    EXPECT_EQ(-100, bounds(round).first.minX);
    // Round corners add arc points.
    EXPECT_GE(bounds(round).second, bounds(grown).second + 8);
    ASSERT_NE(nullptr, grown.head);
    EXPECT_EQ(c->GetVectorType(), grown.head->GetVectorType());
    // In place.
    OffsetSliceContours(nullptr, layer, layer, -100);
    EXPECT_EQ(bounds(grown), bounds(layer));
}

// An on-disk mesh is expensive to visit layer by layer, so the item cuts the complete stack at the
// first request and then serves copies from it. The directly sliced twin supplies the expected
// outlines.
TEST(SliceableCache, OnDiskMeshIsSlicedOnceIntoItsStack)
{
    MStlBase reference;
    AddBenchPart(reference);
    MStlBase mesh;
    AddBenchPart(mesh);
    mesh.GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    MSliceableStlBase item(nullptr, &mesh);
    MSliceableStlBase direct(nullptr, &reference);
    // The thickness defaults to 1000, which sets the stack's grid. Passing another one makes the
    // request miss that grid.
    auto cut = [](MSliceableStlBase& it, int32_t height, int32_t thickness = 1000) {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(height, thickness);
        EXPECT_TRUE(it.Slice(context));
        return Canonical(Read(slice));
    };
    // First request in the middle: the stack reaches from the bottom to the top.
    EXPECT_EQ(cut(direct, 20000), cut(item, 20000));
    ASSERT_NE(nullptr, item.GetCache());
    // Building the stack must put the mesh back into the state it was found in.
    EXPECT_EQ(MStlStorageState::OnDisk, mesh.GetStorageState());
    auto* cache = const_cast<SliceableCached*>(item.GetCache());
    // Heights (layer bottoms) -1000 .. 40000 every 1000: the upper Z of the lowest is the
    // part's minimum Z, the lower Z of the highest its maximum Z.
    ASSERT_EQ(42u, cache->GetStack().GetSliceCount());
    EXPECT_EQ(-1000, cache->GetStack().GetSliceZRange(0).height);
    EXPECT_EQ(40000, cache->GetStack().GetSliceZRange(41).height);
    EXPECT_EQ(cut(direct, 0), cut(item, 0));
    // The same pointer as before: a request for another layer on the grid must not rebuild the
    // stack.
    EXPECT_EQ(cache, item.GetCache());
    // Off the grid: sliced directly, still right.
    EXPECT_EQ(cut(direct, 12345), cut(item, 12345));
    EXPECT_EQ(cut(direct, 12000, 300), cut(item, 12000, 300));
    EXPECT_EQ(MStlStorageState::OnDisk, mesh.GetStorageState());

    // Requests from a parallel loop get equal copies.
    std::vector<Polylines> parallel(40);
#pragma omp parallel for schedule(dynamic)
    // The threads share the item and its cache, but each iteration has its own slice and writes
    // only its own element of the vector, so the loop needs no lock.
    for (int i = 0; i < 40; ++i) {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(1000 * i, 1000);
        item.Slice(context);
        parallel[i] = Canonical(Read(slice));
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(cut(direct, 1000 * i), parallel[i]) << i;

    // Above the top the cache goes; a lower layer builds a new one.
    cut(item, 50000);
    EXPECT_EQ(nullptr, item.GetCache());
    EXPECT_EQ(cut(direct, 3000), cut(item, 3000));
    EXPECT_NE(nullptr, item.GetCache());
}

// A cube 300000 high in layers of 1 would need some 300000 slices. The item must then give the
// right layer without keeping a stack.
TEST(SliceableCache, GridTooFineToHoldIsSlicedLayerByLayer)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 300000);
    MStlBase reference;
    fixtures::AddCube(reference, 300000);
    mesh.GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    MSliceableStlBase item(nullptr, &mesh);
    // Thickness 1 comes first so that the missing cache can be seen; the run with thickness 0 then
    // creates one on the same item.
    for (int32_t thickness : {1, 0}) {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(150000, thickness);
        EXPECT_TRUE(item.Slice(context));
        EXPECT_EQ(OperatorCut(reference, nullptr, context.layerZRange.reportedValue), Canonical(Read(slice)));
        // Thickness 0 has no grid: the one layer is the whole cache.
        EXPECT_EQ(thickness == 0, item.GetCache() != nullptr);
        EXPECT_EQ(MStlStorageState::OnDisk, mesh.GetStorageState());
    }
}

// Covers three storage states with and without a placement, at heights that go down as well as up.
TEST(SliceFrontEnds, GiveTheOperatorsContours)
{
    const MMTransformMatrix turned = Turned();
    for (int storage : {0, 1, 2}) {
        for (const MMTransform* placement : {static_cast<const MMTransform*>(nullptr),
                                             static_cast<const MMTransform*>(&turned)}) {
            MStlBase reference;
            AddBenchPart(reference);
            MStlBase mesh;
            AddBenchPart(mesh);
            mesh.GetHybrid().SetStorageState(storage);
            for (int32_t z : {20000, 100, 39000, 25000})
                EXPECT_EQ(OperatorCut(reference, placement, z), FrontEndCut(mesh, placement, z)) << storage << z;
            // Unlike the sliceable item, which returns an on-disk mesh to disk, the front ends
            // leave it loaded after the cut.
            EXPECT_NE(MStlStorageState::OnDisk, mesh.GetStorageState());
        }
    }
}

TEST(SliceFrontEnds, APlacementChangedInPlaceIsSweptAgain)
{
    // The view moves a part by changing its placement where it is: the cut must follow.
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    MMTransformMatrix placement = Translation(0, 0, 0);
    EXPECT_EQ(OperatorCut(mesh, &placement, 500), FrontEndCut(mesh, &placement, 500));
    // The object keeps its address and only its contents change, so a sweep recognised by address
    // alone would return the former cut. The shift in x makes such a stale result visible.
    placement = Translation(5000, 0, -200);
    EXPECT_EQ(OperatorCut(mesh, &placement, 500), FrontEndCut(mesh, &placement, 500));
    // The cube now spans Z -800 to 200, so the height 500 passes above it and the cut must be
    // empty.
    placement = Translation(0, 0, -800);
    EXPECT_TRUE(FrontEndCut(mesh, &placement, 500).empty());
}

TEST(SliceFrontEnds, WholeStackEqualsLevelByLevel)
{
    MStlBase mesh;
    AddBenchPart(mesh);
    MSliceableStlBase item(nullptr, &mesh);
    // The heights run from -250 to 40750 and so enclose the part's range of 0 to 40000. One item
    // serves the complete upward run, and its state is tested over consecutive layers.
    for (int32_t h = -250; h < 41000; h += 500) {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(h, 500);
        item.Slice(context);
        EXPECT_EQ(Canonical(Read(slice)), FrontEndCut(mesh, nullptr, context.layerZRange.reportedValue)) << h;
    }
}

// Restores the front ends' budget when a test ends.
class FrontEndBudget {
public:
    // Setting the budget returns the one it replaces, which the destructor puts back. This also
    // works when a failed assertion leaves the test early, so later tests do not inherit the
    // lowered budget.
    explicit FrontEndBudget(size_t bytes) : m_former(SetSliceFrontEndBudget(bytes)) {}
    ~FrontEndBudget() { SetSliceFrontEndBudget(m_former); }

private:
    size_t m_former;
};

TEST(SliceFrontEnds, ThreadsCutDifferentMeshesAtOnce)
{
    constexpr int kMeshes = 6;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    std::vector<std::vector<Polylines>> expected(kMeshes);
    for (int i = 0; i < kMeshes; ++i) {
        meshes.push_back(std::make_unique<MStlBase>());
        AddSphere(*meshes.back(), 10000 + 1000 * i, 32, 16, 0, 0, 12000);
        // Cut beforehand on one thread. The heights run from 2500 to 23500, and the smallest
        // sphere ends at 22000, so its last cut is an empty one.
        for (int32_t z = 2500; z < 24000; z += 1500)
            expected[i].push_back(OperatorCut(*meshes.back(), nullptr, z));
    }
    // With a budget of one byte every cut lets the other threads' sweeps go while they cut.
    for (size_t budget : {size_t(0), size_t(1)}) {
        // Declared inside the loop so that the former budget returns at the end of the pass; the
        // pass with 0 leaves the budget untouched.
        std::unique_ptr<FrontEndBudget> lowered;
        if (budget)
            lowered = std::make_unique<FrontEndBudget>(budget);
        std::vector<std::vector<Polylines>> got(kMeshes);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. Each thread uses its own mesh and its own row of results.
        for (int i = 0; i < kMeshes; ++i)
            threads.emplace_back([&, i] {
                for (int32_t z = 2500; z < 24000; z += 1500) {
                    LIST_CONTOUR layer;
                    SliceToHatchLayer(z, meshes[i].get(), nullptr, layer);
                    got[i].push_back(Canonical(Read(layer)));
                    ClearListContour(&layer);
                }
            });
        // Joining comes before the comparison, which reads what the threads wrote, and before the
        // budget guard is destroyed.
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(expected, got) << budget;
        if (budget)
            EXPECT_LE(GetSliceFrontEndUse().states, 1u);
    }
}

TEST(SliceFrontEnds, ManyPartsCutInTurnAreSweptOnceEachAndCutAsAlone)
{
    // A platform of more parts than a thread ever kept, cut part after part at each height.
    constexpr int kParts = 12;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    std::vector<MMTransformMatrix> placements;
    for (int i = 0; i < kParts; ++i) {
        meshes.push_back(std::make_unique<MStlBase>());
        AddSphere(*meshes.back(), 6000 + 500 * i, 24, 12, 0, 0, 8000);
        // Size and placement differ from part to part, so a sweep used for the wrong part would
        // show up in the outlines.
        placements.push_back(Translation(20000.0 * i, -3000.0 * i, 250.0 * i));
    }
    // The counter keeps rising through the process, earlier tests included, so only the difference
    // belongs to this test.
    const uint64_t madeBefore = GetSliceFrontEndUse().made;
    // Heights are the outer loop: between two cuts of one part come those of the eleven others,
    // and its sweep must survive them. The last height, 9000, lies below the one before it and
    // must not cause a new sweep either.
    for (int32_t z : {1000, 4000, 8250, 12500, 15900, 9000})
        for (int i = 0; i < kParts; ++i)
            EXPECT_EQ(OperatorCut(*meshes[i], &placements[i], z), FrontEndCut(*meshes[i], &placements[i], z))
                << i << " at " << z;
    // Each part once (fewer when a state of a freed mesh at the same address is met again).
    EXPECT_LE(GetSliceFrontEndUse().made - madeBefore, uint64_t(kParts));

    // Let go of and made again when the budget is lowered, with the same cuts.
    FrontEndBudget lowered(1);
    for (int i = 0; i < kParts; ++i)
        EXPECT_EQ(OperatorCut(*meshes[i], &placements[i], 8250), FrontEndCut(*meshes[i], &placements[i], 8250)) << i;
    // Under a budget of one byte only the sweep of the part cut last is still held.
    EXPECT_EQ(1u, GetSliceFrontEndUse().states);
}

} // namespace

namespace {

// With y pointing up, the first point order runs up, right and down, which is clockwise and marks
// material; the other order is its reverse and marks a hole. The outer flag is set to match.
void AddSquare(M2DSliceContourLayer& layer, int32_t x, int32_t y, int32_t s, bool clockwise = true)
{
    M2DSliceContour* c = layer.AddContour();
    c->outer = clockwise;
    if (clockwise)
        for (auto [dx, dy] : {std::pair{0, 0}, {0, s}, {s, s}, {s, 0}})
            c->AddPoint(x + dx, y + dy);
    else
        for (auto [dx, dy] : {std::pair{0, 0}, {s, 0}, {s, s}, {0, s}})
            c->AddPoint(x + dx, y + dy);
}

// The union by groups may split a long chain and must still end with the same outlines as uniting
// the complete layer in one go.
TEST(SliceOperator, UnionByOverlappingGroupsEqualsTheWholeUnion)
{
    M2DSliceContourLayer layer;
    // A chain of 150 overlapping squares (split into halves on the way), a square with a
    // hole, and lone squares.
    for (int i = 0; i < 150; ++i)
        AddSquare(layer, i * 700, (i % 3) * 300, 1000);
    AddSquare(layer, 0, 100000, 5000);
    // Counter-clockwise and wholly inside the square of 5000, so it remains as a separate hole
    // contour.
    AddSquare(layer, 1000, 101000, 1000, false);
    AddSquare(layer, 50000, 50000, 300);
    AddSquare(layer, 60000, 50000, 300);
    M2DSliceContourLayer whole;
    // Copied before either union runs, because both change their layer in place.
    CopyContours(layer, whole);
    UniteContours(whole);
    UniteOverlappingContours(layer);
    // One outline for the chain, two for the square and its hole, and two for the lone squares.
    // Neighbours in the chain overlap because the step of 700 is less than the side of 1000.
    EXPECT_EQ(5u, layer.GetCount());
    EXPECT_EQ(5u, whole.GetCount());
    EXPECT_EQ(Canonical(Read(whole)), Canonical(Read(layer)));
}

// Finely divided round outlines lose a little area to each simplification: united half by
// half, they must still cover what one union of them all covers, as the clean-up runs once.
TEST(SliceOperator, UnionByHalvesOfRoundOutlinesKeepsTheWholeUnionsArea)
{
    // Sums the signed areas of the contours and takes the absolute value only at the end, so
    // holes, which run the other way, are subtracted.
    const auto area = [](const M2DSliceContourLayer& l) {
        double sum = 0;
        for (const M2DSliceContour* c = l.head; c; c = c->next) {
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p)) {
                // For the last point this is the first one again, which closes the ring in the
                // sum.
                const M2DSliceContourPoint* q = M2DSliceContour::Next(p);
                // Converted to double before multiplying: x reaches about 596000 where y is 6000,
                // a product of some 3.6e9, which is more than int32 holds.
                sum += double(p->x) * q->y - double(q->x) * p->y;
            }
        }
        return std::abs(sum) / 2;
    };
    M2DSliceContourLayer layer;
    for (int i = 0; i < 150; ++i) {
        M2DSliceContour* c = layer.AddContour();
        // Centres are 4000 apart in x and at most 3000 in y, so at most 5000 in all, less than the
        // diameter of 6000: each outline overlaps the next and the row forms a single group.
        const double cx = i * 4000.0, cy = (i % 3) * 1500.0, r = 3000;
        for (int k = 0; k < 600; ++k) {
            // The negative angle makes the points run clockwise, the sense of an outer contour.
            const double a = -2 * M_PI * k / 600;
            c->AddPoint(int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a))));
        }
    }
    M2DSliceContourLayer whole;
    CopyContours(layer, whole);
    UniteContours(whole);
    UniteOverlappingContours(layer);
    ASSERT_EQ(whole.GetCount(), layer.GetCount());
    EXPECT_NEAR(area(whole), area(layer), 1e-5 * area(whole));
}

// Groups and the halves of large groups may be united on several threads: the layer must
// come out contour for contour and point for point as from one thread, whether the union
// makes its own team or runs inside a caller's parallel loop.
TEST(SliceOperator, UnionOnSeveralThreadsEqualsOneThread)
{
    M2DSliceContourLayer source;
    // Three chains of overlapping round outlines (one large enough to be split several
    // times), many small overlapping pairs, and lone squares between them.
    for (int chain = 0; chain < 3; ++chain)
        for (int i = 0; i < (chain == 0 ? 300 : 90); ++i) {
            M2DSliceContour* c = source.AddContour();
            // Neighbouring centres are at most about 3081 apart (2500 in x, 1800 in y), under the
            // diameter of 3600, so a chain holds together, while 100000 in y keeps the three
            // chains apart.
            const double cx = i * 2500.0, cy = chain * 100000.0 + (i % 3) * 900.0, r = 1800;
            for (int k = 0; k < 40; ++k) {
                const double a = -2 * M_PI * k / 40;
                c->AddPoint(int32_t(std::lround(cx + r * std::cos(a))), int32_t(std::lround(cy + r * std::sin(a))));
            }
        }
    for (int i = 0; i < 60; ++i) {
        AddSquare(source, i * 5000, -50000, 1000);
        // Overlaps the square before it by 400 in x and 500 in y, so the two become one outline.
        AddSquare(source, i * 5000 + 600, -49500, 1000);
        AddSquare(source, i * 5000 + 2500, -30000, 400);
    }
    // Unites a copy of the source with a given thread count and then restores the former count.
    // The result is not put through Canonical, so a changed contour order or first point counts as
    // a difference.
    const auto unite = [&](int threads) {
        const int before = omp_get_max_threads();
        omp_set_num_threads(threads);
        M2DSliceContourLayer layer;
        CopyContours(source, layer);
        UniteOverlappingContours(layer);
        omp_set_num_threads(before);
        return Read(layer);
    };
    const auto one = unite(1);
    // Sixty united pairs, sixty lone squares and three chains.
    EXPECT_EQ(60u + 60u + 3u, one.size());
    EXPECT_EQ(one, unite(4));
    std::vector<Polylines> inLoop(3);
#pragma omp parallel for num_threads(3)
    // The source is only read here, and each iteration unites its own copy into its own element,
    // so whatever the union does with threads happens inside a running team.
    for (int i = 0; i < 3; ++i) {
        M2DSliceContourLayer layer;
        CopyContours(source, layer);
        UniteOverlappingContours(layer);
        inLoop[i] = Read(layer);
    }
    for (const auto& r : inLoop)
        EXPECT_EQ(one, r);
}

// A clockwise ring (y up) along the given corners, every side cut into pieces of `step`.
void AddDottedRing(M2DSliceContourLayer& layer, const std::vector<std::pair<int32_t, int32_t>>& corners, int32_t step)
{
    M2DSliceContour* c = layer.AddContour();
    for (size_t k = 0; k < corners.size(); ++k) {
        const auto [x0, y0] = corners[k];
        // The modulo leads the last side back to the first corner.
        const auto [x1, y1] = corners[(k + 1) % corners.size()];
        // The larger coordinate span serves as the length, so a slanted side is divided along its
        // longer axis. Pieces are interpolated in 64 bits, since a span times t can exceed int32:
        // 90000 * 89400 is about 8e9.
        const int32_t length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        // The end corner is left to the next side, so no corner appears twice: a side of 600 with
        // step 500 gives points at 0 and 500. A step longer than the side gives its first corner
        // alone, which is how the calls with 100000 make plain rings. A side of length 0 adds
        // nothing, and nothing is divided by it.
        for (int32_t t = 0; t < length; t += step)
            c->AddPoint(x0 + int32_t(int64_t(x1 - x0) * t / length), y0 + int32_t(int64_t(y1 - y0) * t / length));
    }
}

void AddDottedRect(M2DSliceContourLayer& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step)
{
    AddDottedRing(layer, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, step);
}

// Sides of many collinear points (as beam sections have) are joined before the union and
// given back after it: one group must come out exactly as the plain union of its contours,
// same contours, same order, same first points.
TEST(SliceOperator, UnionOfCollinearSidesEqualsThePlainUnionPointForPoint)
{
    using Fill = std::function<void(M2DSliceContourLayer&)>;
    // Each entry fills a layer with contours that form one group; the name is what a failure
    // shows.
    const std::vector<std::pair<const char*, Fill>> cases = {
        {"crossing bars",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 20000, 600, 500);
             AddDottedRect(l, 9700, -10000, 10300, 10000, 700);
         }},
        {"corner on a dotted side, between and on its points",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 20000, 1000, 500);
             // The lower side of the rectangle has points at multiples of 500, so this corner at x
             // 3000 falls on a point, while the next triangle's corner at 12250 falls between two.
             AddDottedRing(l, {{5000, -2000}, {3000, 0}, {7000, -2000}}, 100000);
             AddDottedRing(l, {{12000, -2000}, {12250, 0}, {14000, -2000}}, 100000);
         }},
        {"sides lying on each other",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 20000, 1000, 500);
             // Its lower side lies on the first rectangle's upper side, with points at other
             // distances. The third rectangle shares parts of both long sides.
             AddDottedRect(l, 3000, 1000, 9000, 3000, 700);
             AddDottedRect(l, 11000, 0, 15000, 1000, 300);
         }},
        {"spike back along a side, bridge level on a side",
         [](M2DSliceContourLayer& l) {
             // The lower side runs from 20000 to 8000, turns back to 12000 and then goes on to 0,
             // so the stretch between 8000 and 12000 is covered three times.
             AddDottedRing(l, {{0, 0}, {0, 1000}, {20000, 1000}, {20000, 0}, {8000, 0}, {12000, 0}}, 500);
             AddDottedRect(l, 19000, -500, 30000, 500, 400);
             AddDottedRect(l, 29000, -4000, 31000, 5000, 600);
         }},
        {"side across the bridge of an earlier ring, and across its own middle",
         [](M2DSliceContourLayer& l) {
             // The bar comes first and lays the bridge at y 500, which crosses the tall
             // rectangle: no bridge at the rectangle's middle (y 0). The rectangle starts
             // with its right side, which passes both heights between its points.
             AddDottedRect(l, -3000, 0, 2000, 1000, 100000);
             // Going down from 10000 in steps of 650, the right side has points at 900, 250 and
             // -400, so the heights 500 and 0 both fall between points.
             AddDottedRing(l, {{5000, 10000}, {5000, -10000}, {0, -10000}, {0, 10000}}, 650);
         }},
        {"ring inside a ring, touching hole",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 20000, 20000, 900);
             AddDottedRect(l, 2000, 2000, 6000, 6000, 300);
             // These corners run counter-clockwise, so the ring is a hole, and the bar below
             // crosses both its right side at 18000 and the outer side at 20000.
             AddDottedRing(l, {{10000, 10000}, {18000, 10000}, {18000, 18000}, {10000, 18000}}, 400);
             AddDottedRect(l, 15000, 15000, 25000, 16000, 500);
         }},
        {"frame with holes, islands and a bar",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 60000, 60000, 7000);
             for (int i = 0; i < 5; ++i)
                 for (int j = 0; j < 5; ++j) {
                     // The small offsets of 37 and 53 keep the holes from sharing a smallest x,
                     // which the ordering check further down requires.
                     const int32_t x = 3000 + i * 11000 + j * 37, y = 3000 + j * 11000 + i * 53;
                     AddDottedRing(l, {{x, y}, {x + 8000, y}, {x + 8000, y + 7000}, {x, y + 7000}}, 100000);
                     if ((i + j) % 3 == 0)
                         AddDottedRect(l, x + 2000 + i, y + 2000, x + 5000, y + 4000 + j, 100000);
                 }
             AddDottedRect(l, 59000 - 1, 30500, 70000, 32500, 900);
             AddDottedRect(l, 25100, -5000, 26000, 65000, 100000);
         }},
        {"degenerate rings on a frame: one point, two points, repeated points, islands in its hole",
         [](M2DSliceContourLayer& l) {
             AddDottedRect(l, 0, 0, 20000, 20000, 900);
             AddDottedRing(l, {{2000, 2000}, {18000, 2000}, {18000, 18000}, {2000, 18000}}, 700);
             // Adds the points exactly as listed. AddDottedRing cannot serve here, because it
             // drops a corner that repeats the one before it.
             const auto add = [&](const std::vector<std::pair<int32_t, int32_t>>& points) {
                 M2DSliceContour* c = l.AddContour();
                 for (const auto& [x, y] : points)
                     c->AddPoint(x, y);
             };
             add({{3000, 500}});
             add({{5000, 300}, {6000, -300}});
             add({{9000, 5000}, {9000, 5000}, {9000, 5800}, {9400, 5800}, {9400, 5800}, {9400, 5000}, {9000, 5000}});
             add({{16000, 8000}, {16000, 8800}, {16000, 8800}, {16600, 8800}, {16600, 8000}, {16600, 8000}});
             add({{12000, -700}, {12000, -700}, {12000, 700}});
         }},
        {"staircase of many short stretches",
         [](M2DSliceContourLayer& l) {
             M2DSliceContour* c = l.AddContour();
             // Builds 150 level stretches of three points each, rising by 300 from one to the
             // next. The middle point of a stretch is collinear with its neighbours, so there are
             // many joins but each is short.
             for (int32_t k = 0; k < 150; ++k)
                 for (int32_t i = 0; i < 3; ++i)
                     c->AddPoint(k * 300 + i * 100, k * 300);
             c->AddPoint(45000, 0);
             AddDottedRing(l, {{30000, 1000}, {30000, 40000}, {30500, 40000}, {30500, 1000}}, 500);
         }},
        {"far out",
         [](M2DSliceContourLayer& l) {
             // The shapes come within 10000 of both limits: x + 90000 is INT32_MAX - 10000 and y -
             // 40000 is INT32_MIN + 10000. Arithmetic that leaves the 32-bit range would show
             // here.
             const int32_t x = INT32_MAX - 100000, y = INT32_MIN + 50000;
             AddDottedRect(l, x, y, x + 90000, y + 40000, 600);
             AddDottedRect(l, x + 40000, y - 40000, x + 41000, y + 80000, 700);
             AddDottedRect(l, x + 10000, y + 10000, x + 12000, y + 12000, 500);
             AddDottedRing(l, {{x + 20000, y + 20000}, {x + 30000, y + 20000}, {x + 30000, y + 30000}}, 100000);
         }},
    };
    std::vector<Fill> all;
    for (const auto& c : cases)
        all.push_back(c.second);
    // Random bars on a spine, so that all of them form one group.
    for (uint32_t seed = 1; seed <= 12; ++seed)
        all.push_back([seed](M2DSliceContourLayer& l) {
            // The generator starts from the seed, so a failing case can be run again. The unsigned
            // arithmetic wraps by definition, and the shift leaves 24 bits, so the result is never
            // negative and stays below n.
            uint32_t state = seed * 2654435761u;
            const auto next = [&](uint32_t n) {
                state = state * 1664525u + 1013904223u;
                return int32_t((state >> 8) % n);
            };
            AddDottedRect(l, 0, 0, 60000, 600, 250 + next(500));
            // Starts with 0, the spine's smallest x. A bar reserves both x and x - h / 2, because
            // whether it stands or lies, and so which of the two is its smallest x, is drawn only
            // afterwards.
            std::set<int32_t> used{0};
            for (int i = 0; i < 40; ++i) {
                const int32_t x = next(60000), w = 300 + next(800), h = 1000 + next(20000);
                // Distinct smallest x (see below).
                if (!used.insert(x).second || !used.insert(x - h / 2).second)
                    continue;
                // A standing bar either hangs down with its top at 0 to 299 or rises from 300 to
                // 599. Both meet the spine's band of 0 to 600, which ties the bar to the group.
                const int32_t y = next(2) ? -h + next(300) : 300 + next(300);
                if (next(2))
                    AddDottedRect(l, x, y, x + w, y + h, 200 + next(600));
                else
                    AddDottedRect(l, x - h / 2, next(600) - w / 2, x + h / 2, next(600) + w / 2, 200 + next(600));
            }
        });
    for (size_t k = 0; k < all.size(); ++k) {
        // The number shown is the index in the complete list: after the ten named cases, random
        // bars 10 is seed 1.
        SCOPED_TRACE(k < cases.size() ? cases[k].first : "random bars " + std::to_string(k));
        M2DSliceContourLayer made;
        all[k](made);
        // The random cases make at most 41 contours, the spine and 40 bars, and the frame makes
        // 36: one frame, 25 holes, 8 islands and 2 bars.
        ASSERT_LE(made.GetCount(), 64u);
        // A group is united in the order of its contours' smallest x: the layer is made in
        // that order, so that the plain union sees the same input.
        std::vector<std::pair<int32_t, M2DSliceContour*>> byX;
        for (M2DSliceContour* c = made.head; c; c = c->next) {
            int32_t minX = INT32_MAX;
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
                minX = std::min(minX, p->x);
            byX.push_back({minX, c});
        }
        std::stable_sort(byX.begin(), byX.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        M2DSliceContourLayer layer;
        for (size_t i = 0; i < byX.size(); ++i) {
            // Equal smallest x would leave the order of two contours open, and then a difference
            // in the result would prove nothing, so a tie stops the test.
            ASSERT_TRUE(i == 0 || byX[i - 1].first < byX[i].first);
            layer.AddContour()->CopyFrom(*byX[i].second);
        }
        M2DSliceContourLayer plain;
        CopyContours(layer, plain);
        UniteContours(plain);
        UniteOverlappingContours(layer);
        // Read without Canonical, so contour order and first points must match too, not only the
        // shapes.
        EXPECT_EQ(Read(plain), Read(layer));
    }
}

} // namespace
