// A part's mesh into its field: points, Z records, the box and the tree.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"

namespace {

// The arrays are taken by value so callers can write corners as brace lists; AddTriangle gets
// pointers into them, valid for the length of the call. The order a, b, c is the winding, from
// which the field derives the facing.
MStlTriangle* Tri(MStlBase& m, std::array<int32_t, 3> a, std::array<int32_t, 3> b, std::array<int32_t, 3> c)
{
    return m.AddTriangle(a.data(), b.data(), c.data());
}

} // namespace

TEST(M2dFieldMesh, VerticalTrianglesAddNothing)
{
    MStlBase m;
    M2dField f;
    // In x-y the corners are (0, 0), (10, 0), (10, 0): two coincide, so the projection has no
    // area. NONE must also mean that no corner was registered, hence the point count of 0.
    MStlTriangle* wall = Tri(m, {0, 0, 0}, {10, 0, 0}, {10, 0, 10});
    EXPECT_EQ(f.AddMeshTriangle(wall, true), M2dField::NONE);
    EXPECT_EQ(f.GetTriangleCount(), 0u);
    EXPECT_EQ(f.GetPointCount(), 0u);
}

TEST(M2dFieldMesh, LayersOfOneProjectionAreOrderedLowestFirst)
{
    // One pair of layers over the same three places, with what the first Z record must hold after
    // both were added. Facing 0 is down, 1 is up.
    struct Case {
        const char* name;
        int32_t zFirst, zSecond;
        bool firstUp, secondUp;
        int32_t expectFirstZ;
        uint8_t expectFirstFacing;
    };
    // In the first row the upper layer comes first with height sum 150, then the lower one with
    // sum 30, which has to end up at index 0. The two equal rows differ only in the order of
    // arrival and must give the same result.
    const Case cases[] = {
        {"higher first", 50, 10, true, false, 10, 0},
        {"lower first", 10, 50, false, true, 10, 0},
        // At an equal height the down-facing part record goes first, whichever came first.
        {"equal, down second", 20, 20, true, false, 20, 0},
        {"equal, down first", 20, 20, false, true, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        M2dField f;
        auto add = [&](int32_t z, bool up) {
            // Counter-clockwise in x-y faces up.
            return up ? Tri(m, {0, 0, z}, {100, 0, z}, {0, 100, z}) : Tri(m, {0, 0, z}, {0, 100, z}, {100, 0, z});
        };
        const uint32_t t1 = f.AddMeshTriangle(add(c.zFirst, c.firstUp), true);
        const uint32_t t2 = f.AddMeshTriangle(add(c.zSecond, c.secondUp), true);
        ASSERT_NE(t1, M2dField::NONE);
        // The two layers have opposite windings in the mesh, yet they share one field triangle and
        // three points; only the number of Z records grows.
        EXPECT_EQ(t1, t2);
        EXPECT_EQ(f.GetTriangleCount(), 1u);
        EXPECT_EQ(f.GetPointCount(), 3u);
        const M2dFieldTriangle& t = f.Triangle(t1);
        ASSERT_EQ(t.zdata.size(), 2u);
        EXPECT_EQ(t.zdata[0].z[0], c.expectFirstZ);
        EXPECT_EQ(t.zdata[0].facing, c.expectFirstFacing);
        EXPECT_LE(t.zdata[0].Sum(), t.zdata[1].Sum());
        // Clockwise in x-y.
        const M2dFieldPoint& a = f.Point(t.corners[0]);
        const M2dFieldPoint& b = f.Point(t.corners[1]);
        const M2dFieldPoint& d = f.Point(t.corners[2]);
        // Twice the signed area, negative for clockwise corners. For corners (100, 0), (0, 0), (0,
        // 100) it is (-100) * 100 - 0 * (-100) = -10000.
        EXPECT_LT((b.GetX() - a.GetX()) * (d.GetY() - a.GetY()) - (b.GetY() - a.GetY()) * (d.GetX() - a.GetX()), 0);
    }
}

TEST(M2dFieldMesh, HeightsFollowTheCornersOfTheClockwiseTriangle)
{
    MStlBase m;
    M2dField f;
    // Faces up: the first two vertices swap, their heights with them.
    const uint32_t t = f.AddMeshTriangle(Tri(m, {0, 0, 1}, {100, 0, 2}, {0, 100, 3}), true);
    ASSERT_NE(t, M2dField::NONE);
    const M2dFieldTriangle& tri = f.Triangle(t);
    for (int k = 0; k < 3; ++k) {
        const M2dFieldPoint& p = f.Point(tri.corners[k]);
        // The mesh gives each place its own height: 1 at (0, 0), 2 at (100, 0), 3 at (0, 100).
        // Looking the height up by position keeps the check independent of which corner the field
        // triangle starts at.
        const int32_t expected = p.GetX() == 100 ? 2 : p.GetY() == 100 ? 3 : 1;
        EXPECT_EQ(tri.zdata[0].z[k], expected);
    }
    EXPECT_EQ(tri.zdata[0].facing, 1);
    EXPECT_EQ(tri.zdata[0].origin, 0);
}

// Layers over the same three places meet the field triangle the first made, whichever
// corner their own triangle starts at: each height stays at its own corner.
TEST(M2dFieldMesh, LayersOnAnExistingTriangleKeepEachHeightAtItsCorner)
{
    // Counter-clockwise places. With the height formula below they add 0, 100 and 300 to a layer's
    // base, so heights stored at the wrong corners cannot pass for right ones.
    const std::array<std::array<int32_t, 2>, 3> corners = {{{0, 0}, {100, 0}, {0, 100}}};
    MStlBase m;
    M2dField f;
    std::vector<int32_t> bases;
    for (int layer = 0; layer < 6; ++layer) {
        // Every start corner, facing up (counter-clockwise) and down.
        const int first = layer % 3;
        const bool up = layer < 3;
        const int32_t base = 1000 * (layer + 1);
        bases.push_back(base);
        std::array<std::array<int32_t, 3>, 3> v;
        for (int k = 0; k < 3; ++k) {
            // Going up, the index runs forward from the start corner; going down, it runs
            // backward, and the 3 keeps it from turning negative. Layer 4 has first = 1 and faces
            // down: indices 1, 0, 2, so places (100, 0), (0, 0), (0, 100) with heights 5100, 5000,
            // 5300.
            const auto& c = corners[(first + (up ? k : 3 - k)) % 3];
            v[k] = {c[0], c[1], base + c[0] + 3 * c[1]};
        }
        ASSERT_NE(f.AddMeshTriangle(Tri(m, v[0], v[1], v[2]), true), M2dField::NONE);
    }
    ASSERT_EQ(f.GetTriangleCount(), 1u);
    uint32_t t = 0;
    // Slots of removed triangles stay in the numbering, so the live one need not be slot 0. The
    // loop ends because the count was just asserted to be 1.
    while (f.Triangle(t).IsRemoved())
        ++t;
    const M2dFieldTriangle& tri = f.Triangle(t);
    ASSERT_EQ(tri.zdata.size(), bases.size());
    for (uint32_t r = 0; r < tri.zdata.size(); ++r) {
        // Undoes the height formula at corner 0 to learn which layer the record came from. If a
        // record of layer 0 had 1100 at (0, 0), this would give 1100, which is no base. The loop
        // below then holds the other corners to the same base.
        const int32_t base = tri.zdata[r].z[0] - int32_t(f.Point(tri.corners[0]).GetX()) -
                             3 * int32_t(f.Point(tri.corners[0]).GetY());
        EXPECT_NE(std::find(bases.begin(), bases.end(), base), bases.end()) << r;
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& p = f.Point(tri.corners[k]);
            EXPECT_EQ(tri.zdata[r].z[k], base + int32_t(p.GetX()) + 3 * int32_t(p.GetY())) << r << " " << k;
        }
    }
}

TEST(M2dFieldMesh, AClosedPartGivesItsDistinctPointsAndOneRecordPerNonVerticalTriangle)
{
    MStlBase m;
    fixtures::AddTorus(m, {0, 0, 0}, 400000, 100000, 24, 12);
    fixtures::AddBox(m, 600000, 0, 0, 700000, 50000, 30000);
    M2dField f;
    f.AddMeshTriangles(m);
    // The reference for the point count and for the sorted order: a set of pairs drops duplicates
    // and runs by x, then by y.
    std::set<std::pair<int32_t, int32_t>> xy;
    size_t records = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (MStlPoint* p : t->points)
            xy.insert({p->x, p->y});
        // Widened to 64 bits before multiplying, since a box face of 100000 by 50000 already gives
        // 5,000,000,000, beyond int32_t. Zero means the triangle is vertical and must leave no
        // record.
        const int64_t cross = (int64_t(t->points[1]->x) - t->points[0]->x) * (t->points[2]->y - t->points[0]->y) -
                              (int64_t(t->points[1]->y) - t->points[0]->y) * (t->points[2]->x - t->points[0]->x);
        records += cross != 0;
    });
    // The set also took in the corners of vertical triangles, which add no points themselves. The
    // counts still agree because on these shapes those places are corners of non-vertical
    // triangles too.
    EXPECT_EQ(f.GetPointCount(), xy.size());
    size_t fieldRecords = 0;
    // Records are summed instead of counting triangles, because layers with the same projection
    // share one field triangle and differ only in their Z records.
    for (const M2dFieldTriangle& t : f.Triangles())
        fieldRecords += t.zdata.size();
    EXPECT_EQ(fieldRecords, records);
    // The sorted order runs through every point once, ascending.
    const std::vector<uint32_t> order = f.SortedPoints();
    ASSERT_EQ(order.size(), xy.size());
    auto it = xy.begin();
    for (const uint32_t i : order) {
        // Numerators can be compared with mesh coordinates directly, since points from a mesh are
        // integral and have denominator 1.
        EXPECT_EQ(f.Point(i).numeratorX, it->first);
        EXPECT_EQ(f.Point(i).numeratorY, it->second);
        ++it;
    }
}

TEST(M2dFieldMesh, AttachMeshWidensTheBoxByItsShape)
{
    // The margin that AttachMesh puts around the part on each side, ten millimetres in internal
    // units.
    const int32_t tenMm = int32_t(StdBase::MInternalUnits::Get() * 10);
    // A box shape with the corner cut and segment count AttachMesh must derive from it. For a
    // square case the cut is not read from the row: it is half the side.
    struct Case {
        uint8_t shape;
        int32_t cut, segments;
        bool square;
    };
    const Case cases[] = {{MOULD_BOX, 0, 0, false},
                          {MOULD_ROUNDED_BOX, tenMm / 2, 50, false},
                          {MOULD_CUT_BOX, tenMm / 2, 1, false},
                          {MOULD_CYLINDER, 0, 50, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape));
        MStlBase m;
        fixtures::AddBox(m, 0, 0, 0, 200000, 100000, 50000);
        M2dField f;
        f.AttachMesh(nullptr, 1, 2); // nothing for a null mesh
        EXPECT_EQ(f.GetMesh(), nullptr);
        // The shape has to be set before attaching, because the extents, cuts and segments are
        // worked out from it during AttachMesh.
        f.GetBox()->shape = c.shape;
        f.AttachMesh(&m, 3.0f, 1000.0f);
        const M2dFieldBox& b = *f.GetBox();
        EXPECT_EQ(f.GetMesh(), &m);
        EXPECT_EQ(b.minZ, -tenMm);
        EXPECT_EQ(b.maxZ, 50000 + tenMm);
        EXPECT_EQ(b.segments, c.segments);
        if (c.square) {
            // The square takes the longer side of the part, 200000 in x, plus the margin at both
            // ends. It is centred on the part, whose middle in y is 50000, so minY lies at 50000 -
            // half, further out than the plain margin would reach.
            const int32_t half = (200000 + 2 * tenMm) / 2;
            EXPECT_EQ(b.maxX - b.minX, 2 * half);
            EXPECT_EQ(b.maxY - b.minY, 2 * half);
            EXPECT_EQ(b.minY, 50000 - half);
            EXPECT_EQ(b.cutX, half);
            EXPECT_EQ(b.cutY, half);
        } else {
            EXPECT_EQ(b.minX, -tenMm);
            EXPECT_EQ(b.maxX, 200000 + tenMm);
            EXPECT_EQ(b.minY, -tenMm);
            EXPECT_EQ(b.maxY, 100000 + tenMm);
            EXPECT_EQ(b.cutX, c.cut);
            EXPECT_EQ(b.cutY, c.cut);
        }
        // The grid covers the bare part, without the margin that the box has.
        EXPECT_EQ(f.GetGrid()->maxX, 200000);
        EXPECT_EQ(f.GetGrid()->maxY, 100000);
        EXPECT_EQ(f.GetFilters()->distance, 3.0f);
        EXPECT_EQ(f.GetFilters()->angle, 1000.0f);
        EXPECT_TRUE(b.outline.empty()); // AttachMesh leaves the outline alone
    }
}

TEST(M2dFieldMesh, TheTreeSharesTheRootsStateAndHandsOutGeneratedMeshesOnce)
{
    M2dField root;
    EXPECT_NE(root.GetBox(), nullptr);
    EXPECT_EQ(root.GetBox()->shape, MOULD_CUT_BOX);
    EXPECT_EQ(root.GetFilters()->distance, 1.0f);
    EXPECT_FALSE(root.HasModifiedDraftedCavity());
    EXPECT_FALSE(root.HasDraftedCavity());
    EXPECT_EQ(root.TakeGeneratedMesh(0), nullptr);

    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    // A second request for the same kind returns the existing child, so references taken earlier
    // stay the ones in use.
    EXPECT_EQ(&root.EnsureChild(FIELD_KIND_LOWER), &lower);
    // A child has no box of its own, while grid and filters are the very objects of the root,
    // compared here by address. A change made through one field is seen through the other.
    EXPECT_EQ(lower.GetBox(), nullptr);
    EXPECT_EQ(lower.GetGrid(), root.GetGrid());
    EXPECT_EQ(lower.GetFilters(), root.GetFilters());
    EXPECT_EQ(&lower.Root(), &root);
    // Not every kind can hang below every field: the root refuses the drafted upper kind, while
    // the lower field accepts the drafted lower one next.
    EXPECT_THROW(root.EnsureChild(FIELD_KIND_DRAFTED_UPPER), std::invalid_argument);
    M2dField& drafted = lower.EnsureChild(FIELD_KIND_DRAFTED_LOWER);
    // Although it was requested through the lower field, the drafted field names the root as its
    // parent. Code that walks up with GetParent therefore does not pass through the lower field
    // here.
    EXPECT_EQ(drafted.GetParent(), &root);
    EXPECT_TRUE(root.HasDraftedCavity());
    EXPECT_FALSE(root.HasModifiedDraftedCavity());
    // Having a drafted field and having a modified one are separate questions; the root answers
    // the second from the flag set on its descendant.
    drafted.SetModified(true);
    EXPECT_TRUE(root.HasModifiedDraftedCavity());

    // Lower takes the drafted field's mesh.
    MStlBase* mesh = new MStlBase;
    drafted.SetGeneratedMesh(mesh, true);
    // Index 0 asked at the root reaches the mesh stored in the drafted lower field. The pointer
    // now belongs to the unique_ptr, so the next request has to give null, or two owners would
    // delete the same mesh.
    std::unique_ptr<MStlBase> taken = root.TakeGeneratedMesh(0);
    EXPECT_EQ(taken.get(), mesh);
    EXPECT_EQ(root.TakeGeneratedMesh(0), nullptr);
    root.SetGeneratedMesh(new MStlBase, true);
    // Index 3 hands out the mesh stored at the root itself. The temporary unique_ptr frees it at
    // the end of the statement.
    EXPECT_NE(root.TakeGeneratedMesh(3), nullptr);
    EXPECT_EQ(root.TakeGeneratedMesh(3), nullptr);
    EXPECT_EQ(root.TakeGeneratedMesh(2), nullptr); // no undercut field
}

TEST(M2dFieldMesh, NodeSpacingIsAtLeastATenthOfAMillimetre)
{
    const int32_t tenth = int32_t(StdBase::MInternalUnits::Get() * 0.1);
    M2dField f;
    f.SetNodeSpacing(tenth / 2); // 0.05 mm
    // Half a tenth is raised to the minimum, and so is a negative value below. Larger values pass
    // unchanged, as 7 * tenth shows. The minimum applies to what is set: a released field reads 0.
    EXPECT_EQ(f.GetNodeSpacing(), tenth);
    f.SetNodeSpacing(-5);
    EXPECT_EQ(f.GetNodeSpacing(), tenth);
    f.SetNodeSpacing(7 * tenth);
    EXPECT_EQ(f.GetNodeSpacing(), 7 * tenth);
}

TEST(M2dFieldMesh, SnappingMovesFractionsToIntegersAndDropsCollinearTriangles)
{
    M2dField f;
    // Integral triangle, clockwise: unchanged by snapping.
    const uint32_t a = f.FindOrAddPointValue(M2dFieldPointValue::Integral(0, 0));
    const uint32_t b = f.FindOrAddPointValue(M2dFieldPointValue::Integral(0, 10));
    const uint32_t c = f.FindOrAddPointValue(M2dFieldPointValue::Integral(10, 0));
    f.GetOrCreateTriangle(a, b, c, false);
    // A counter-clockwise triangle over a fraction: turned round.
    const uint32_t d = f.FindOrAddPointValue({41, 1, 2}); // (20.5, 0.5) -> (20, 0)
    const uint32_t e = f.FindOrAddPointValue(M2dFieldPointValue::Integral(30, 0));
    const uint32_t g = f.FindOrAddPointValue(M2dFieldPointValue::Double(25.9, 10.2)); // -> (25, 10)
    // After snapping the corners are (20, 0), (30, 0), (25, 10) with cross product 10 * 10 - 0 * 5
    // = 100. That is counter-clockwise, so SnapAndOrient has to reverse it.
    const uint32_t ccw = f.GetOrCreateTriangle(d, e, g, false);
    // Heights 1, 2, 3 belong to d, e, g in that order. The 2 at (30, 0) is followed through the
    // turn further down.
    M2dFieldZData z;
    z.z[0] = 1;
    z.z[1] = 2;
    z.z[2] = 3;
    f.Triangle(ccw).zdata.Insert(z);
    // One that becomes collinear: (40, 0), (45.5, 0.7) -> (45, 0), (50, 0).
    const uint32_t h = f.FindOrAddPointValue(M2dFieldPointValue::Integral(40, 0));
    // This point gets no triangle, so it stands for the unused points that must disappear.
    const uint32_t i = f.FindOrAddPointValue({91, 7, 2}); // (45.5, 3.5) -> (45, 3)
    const uint32_t j = f.FindOrAddPointValue(M2dFieldPointValue::Integral(50, 0));
    const uint32_t k = f.FindOrAddPointValue(M2dFieldPointValue::Double(45.2, 0.9)); // -> (45, 0)
    // Before snapping the cross product is 5.2 * 0 - 0.9 * 10 = -9, a valid thin triangle.
    // Afterwards all three corners have y = 0 and the area is gone.
    f.GetOrCreateTriangle(h, k, j, false);
    (void)i;
    f.SnapAndOrient();
    EXPECT_EQ(f.GetTriangleCount(), 2u);
    // Ten points went in and the corners of the two surviving triangles remain. The integral
    // points (40, 0) and (50, 0) go as well, because their only triangle was dropped.
    EXPECT_EQ(f.GetPointCount(), 6u); // the unused fraction is gone, as are the moved ones
    for (const M2dFieldPoint& p : f.Points())
        EXPECT_EQ(p.denominator, 1);
    // Points are looked up by position again, since the numbers from before SnapAndOrient no
    // longer need to fit after points were moved and removed.
    const uint32_t p00 = f.FindPoint(0, 0), p010 = f.FindPoint(0, 10), p100 = f.FindPoint(10, 0);
    EXPECT_TRUE(f.HasTriangle(p00, p010, p100));
    const uint32_t p20 = f.FindPoint(20, 0), p30 = f.FindPoint(30, 0), p25 = f.FindPoint(25, 10);
    ASSERT_NE(p25, M2dField::NONE);
    EXPECT_TRUE(f.HasTriangle(p30, p20, p25)); // turned clockwise
    for (const M2dFieldTriangle& t : f.Triangles())
        if (t.corners[2] == p25 || t.corners[0] == p25 || t.corners[1] == p25) {
            // The turned triangle may start at any corner, so the index of (30, 0) is searched
            // before its height is read.
            const int r = t.corners[0] == p30 ? 0 : t.corners[1] == p30 ? 1 : 2;
            EXPECT_EQ(t.zdata[0].z[r], 2); // the height went with its corner
        }
    EXPECT_EQ(f.FindPoint(45, 0), M2dField::NONE);
}

TEST(M2dFieldMesh, RemovedTrianglesLeaveTheirPointsAndEdgesAndTheirSlotIsReused)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = f.FindOrAddPoint(10, 0, 0, 0), d = f.FindOrAddPoint(10, 10, 0, 0);
    // Built while there are no triangles yet, so the edges checked below come from the list being
    // kept up to date as triangles are made and removed.
    f.BuildEdgeList();
    const uint32_t t1 = f.GetOrCreateTriangle(a, b, c, true);
    const uint32_t t2 = f.GetOrCreateTriangle(b, d, c, true);
    // A triangle that names a point twice is refused with NONE and takes no slot.
    EXPECT_EQ(f.GetOrCreateTriangle(a, a, c, true), M2dField::NONE);
    EXPECT_EQ(f.GetOrCreateTriangle(b, c, a, true), t1); // found from another corner
    const uint32_t bc = f.FindEdge(c, b);
    ASSERT_NE(bc, M2dField::NONE);
    // Both sides are added up so the check does not depend on which triangle lies on which side of
    // the edge.
    EXPECT_EQ(f.Edge(bc).sides[0].size() + f.Edge(bc).sides[1].size(), 2u);
    // Two triangles have six sides, and the shared one between b and c is stored once: 6 - 1 = 5.
    EXPECT_EQ(f.Edges().size(), 5u);
    f.RemoveTriangle(t1);
    EXPECT_EQ(f.GetTriangleCount(), 1u);
    // Removing a triangle clears it from the fans of its corners but leaves the points in place.
    // Points without triangles go only when RemoveUnusedPoints is called.
    EXPECT_TRUE(f.Point(a).triangles.empty());
    EXPECT_EQ(f.Edge(bc).sides[0].size() + f.Edge(bc).sides[1].size(), 1u);
    EXPECT_EQ(f.GetOrCreateTriangle(a, b, c, true), t1); // the slot again
    f.RemoveTriangle(t2);
    f.RemoveUnusedPoints();
    // Only d lost its last triangle, so a, b and c remain. The freed slot of t2 is gone by now as
    // well, which leaves one slot.
    EXPECT_EQ(f.GetPointCount(), 3u);
    EXPECT_EQ(f.FindPoint(10, 10), M2dField::NONE);
    EXPECT_EQ(f.GetTriangleSlotCount(), 1u);
}

// Points a division left without triangles go while it still writes the field: the others
// keep their order and every triangle its slot, and what was dropped can be made again.
TEST(M2dFieldMesh, UnusedPointsAreDroppedOnlyAsAllowedAndTheRestKeepTheirOrderAndSlots)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t kept = f.FindOrAddPoint(30, 30, 0, 0); // no triangle, but not let go
    const uint32_t c = f.FindOrAddPoint(10, 0, 0, 0), d = f.FindOrAddPoint(10, 10, 0, 0);
    const uint32_t e = f.FindOrAddPoint(20, 0, 0, 0), g = f.FindOrAddPoint(20, 10, 0, 0);
    const uint32_t t1 = f.AddTriangle(a, b, c), t2 = f.AddTriangle(b, d, c), t3 = f.AddTriangle(c, d, e);
    const uint32_t t4 = f.AddTriangle(d, g, e);
    f.RemoveTriangle(t1); // a is left without triangles, its slot free
    std::vector<uint32_t> newNumber;
    f.BuildEdgeList();
    // With an edge list present the call returns false and changes nothing, even though the
    // callback would let every point go. The list has to be freed first.
    EXPECT_FALSE(f.DropUnusedPoints([](uint32_t) { return true; }, newNumber)) << "edges hold point numbers";
    EXPECT_EQ(f.GetPointCount(), 7u);
    f.FreeEdgeList();
    // The callback says which points may go; a point is dropped only if it also has no triangle.
    // Both a and kept have none, but kept is held back here.
    ASSERT_TRUE(f.DropUnusedPoints([kept](uint32_t p) { return p != kept; }, newNumber));
    // Indexed by old number. Point 0 is dropped, so each later one moves down by one: b from 1 to
    // 0, kept from 2 to 1, and so on to g from 6 to 5.
    const std::vector<uint32_t> expected = {M2dField::NONE, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(newNumber, expected);
    ASSERT_EQ(f.GetPointCount(), 6u);
    const struct {
        uint32_t old;
        int64_t x, y;
    } moved[] = {{b, 0, 10}, {kept, 30, 30}, {c, 10, 0}, {d, 10, 10}, {e, 20, 0}, {g, 20, 10}};
    for (const auto& m : moved) {
        SCOPED_TRACE(m.old);
        const uint32_t now = newNumber[m.old];
        EXPECT_EQ(f.Point(now).Value(), M2dFieldPointValue::Integral(m.x, m.y));
        EXPECT_EQ(f.FindPoint(int32_t(m.x), int32_t(m.y)), now); // the index follows
        // The fan and the corners refer to each other, so both have to be renumbered; a fan
        // triangle that does not name the point's new number would betray a half-done change.
        for (const uint32_t t : f.Point(now).triangles)
            EXPECT_TRUE(std::count(std::begin(f.Triangle(t).corners), std::end(f.Triangle(t).corners), now));
    }
    EXPECT_EQ(f.FindPoint(0, 0), M2dField::NONE);
    const uint32_t corners[][3] = {{newNumber[b], newNumber[d], newNumber[c]},
                                   {newNumber[c], newNumber[d], newNumber[e]},
                                   {newNumber[d], newNumber[g], newNumber[e]}};
    int k = 0;
    for (const uint32_t t : {t2, t3, t4}) {
        const auto& tri = f.Triangle(t);
        // Compared in exact order, start corner included: only the numbers inside the corners
        // change, while t2, t3 and t4 remain valid names for their triangles.
        EXPECT_EQ(std::vector<uint32_t>(tri.corners, tri.corners + 3),
                  std::vector<uint32_t>(corners[k], corners[k] + 3));
        ++k;
    }
    // The dropped place comes back as a new point at the end, into the free slot.
    const uint32_t again = f.FindOrAddPoint(0, 0, 0, 0);
    EXPECT_EQ(again, 6u);
    EXPECT_EQ(f.AddTriangle(again, newNumber[b], newNumber[c]), t1);
    EXPECT_EQ(f.GetTriangleCount(), 4u);
}

// A point with a wide fan, its triangles found from the narrow fans of the other corners
// and taken apart from either end of the fan.
TEST(M2dFieldMesh, AWideFanFindsItsTrianglesAndKeepsItsOrderWhenTakenApart)
{
    M2dField f;
    const uint32_t o = f.FindOrAddPoint(0, 0, 0, 0);
    std::vector<uint32_t> ring, fan;
    for (int i = 0; i <= 40; ++i)
        ring.push_back(f.FindOrAddPoint(100, 10 * i, 0, 0));
    // The point o ends up in 40 triangles, while a ring point is in at most two of them.
    for (int i = 0; i < 40; ++i)
        fan.push_back(f.GetOrCreateTriangle(o, ring[i], ring[i + 1], true));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(f.GetOrCreateTriangle(ring[i], ring[i + 1], o, true), fan[i]);
    // A triangle on the same edge but another third corner is not the one asked for.
    const uint32_t x = f.FindOrAddPoint(200, 5, 0, 0);
    const uint32_t beside = f.GetOrCreateTriangle(ring[1], ring[0], x, true);
    // The reverse of fan[0], sharing the edge from ring[1] to ring[0] with the triangle just made.
    // Neither of them matches, so a new one is created in the last slot: winding counts in the
    // search.
    const uint32_t made = f.GetOrCreateTriangle(o, ring[1], ring[0], true);
    EXPECT_NE(made, beside);
    EXPECT_EQ(made, f.GetTriangleSlotCount() - 1);
    // Held twice: the one first in the first corner's fan.
    const uint32_t again = f.AddTriangle(ring[5], ring[6], o);
    EXPECT_EQ(f.GetOrCreateTriangle(o, ring[5], ring[6], true), fan[5]);
    f.RemoveTriangle(fan[5]);
    EXPECT_EQ(f.GetOrCreateTriangle(o, ring[5], ring[6], true), again);
    // Taken apart front first, back first and from the middle: the rest keep their order.
    std::vector<uint32_t> left(f.Point(o).triangles);
    for (const int i : {0, 39, 20, 1, 38, 21}) {
        f.RemoveTriangle(fan[i]);
        left.erase(std::find(left.begin(), left.end(), fan[i]));
        EXPECT_EQ(f.Point(o).triangles, left);
    }
}

// Many triangles removed at once leave the field as removing each in turn does: the same
// fans in the same order, and the freed slots taken again in the same order.
TEST(M2dFieldMesh, RemovingTrianglesAtOnceLeavesWhatRemovingEachLeaves)
{
    M2dField one, all;
    std::vector<uint32_t> ring;
    // Both fields are built by the same calls, so point and triangle numbers agree. Point 0 is the
    // centre, 1 to 31 the ring; triangles 0 to 29 form the fan and 30 is the extra one.
    for (M2dField* f : {&one, &all}) {
        f->FindOrAddPoint(0, 0, 0, 0);
        for (int i = 0; i <= 30; ++i)
            f->FindOrAddPoint(100, 10 * i, 0, 0);
        for (uint32_t i = 1; i <= 30; ++i)
            f->AddTriangle(0, i, i + 1);
        f->AddTriangle(1, 3, 2); // another over the ring
        f->BuildEdgeList();
    }
    // Triangle 7 is listed twice on purpose of the check: a repeated entry must not count or free
    // its slot a second time. The list therefore names six distinct triangles.
    const std::vector<uint32_t> gone = {0, 29, 7, 30, 7, 12, 1};
    for (const uint32_t t : gone)
        one.RemoveTriangle(t);
    all.RemoveTriangles(gone);
    for (uint32_t p = 0; p < one.GetPointCount(); ++p)
        EXPECT_EQ(one.Point(p).triangles, all.Point(p).triangles) << p;
    EXPECT_EQ(one.GetTriangleCount(), all.GetTriangleCount());
    // Six adds, one for each freed slot. Repeating the same corners is fine because AddTriangle
    // does not search, and the returned numbers reveal the order in which slots are reused.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(one.AddTriangle(0, 5, 6), all.AddTriangle(0, 5, 6));
}

TEST(M2dFieldMesh, SplittingAnEdgeInterpolatesTheHeights)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(0, 10, 0, 0);
    const uint32_t c = f.FindOrAddPoint(10, 0, 0, 0), p = f.FindOrAddPoint(0, 5, 0, 0);
    const uint32_t t = f.GetOrCreateTriangle(a, b, c, false);
    M2dFieldZData z;
    z.z[0] = 0;
    z.z[1] = 101;
    z.z[2] = 7;
    f.Triangle(t).zdata.Insert(z);
    // p is halfway between a and b, so its height is 0 + 0.5 * 101 = 50.5, stored as 50. The old
    // slot t keeps the half at a with p in place of b; the half at b gets another slot, which the
    // loop below finds by its first corner.
    f.SplitEdgeAt(a, p, b, 0.5);
    EXPECT_EQ(f.GetTriangleCount(), 2u);
    EXPECT_TRUE(f.HasTriangle(a, p, c));
    EXPECT_TRUE(f.HasTriangle(p, b, c));
    EXPECT_EQ(f.Triangle(t).zdata[0].z[1], 50); // 50.5 truncated
    for (const M2dFieldTriangle& u : f.Triangles())
        if (u.corners[0] == p) {
            EXPECT_EQ(u.zdata[0].z[0], 50);
            EXPECT_EQ(u.zdata[0].z[1], 101);
            EXPECT_EQ(u.zdata[0].z[2], 7);
        }
}

TEST(M2dFieldMesh, ZRecordsRemoveAndSort)
{
    M2dFieldZList list;
    // All three heights are equal, so records sort by 3 * z, and ties are decided by facing and
    // origin alone.
    auto rec = [](int32_t z, uint8_t facing, uint8_t origin) {
        M2dFieldZData r;
        r.z[0] = r.z[1] = r.z[2] = z;
        r.facing = facing;
        r.origin = origin;
        return r;
    };
    list.Insert(rec(5, 1, 0));
    list.Insert(rec(1, 1, 0));
    list.Insert(rec(5, 0, 0)); // goes before the equal up-facing one
    list.Insert(rec(5, 0, 2)); // a surface record goes after
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].z[0], 1);
    EXPECT_EQ(list[1].facing, 0);
    EXPECT_EQ(list[1].origin, 0);
    EXPECT_EQ(list[3].origin, 2);
    M2dFieldZList copy = list;
    // Disturbs the order through the element access, which does not sort by itself; Sort has to
    // bring the lowest record back to the front.
    std::swap(copy[0], copy[3]);
    copy.Sort();
    EXPECT_EQ(copy[0].z[0], 1);
    // An index past the end is ignored.
    list.Remove(9); // nothing
    EXPECT_EQ(list.size(), 4u);
    for (int i = 0; i < 4; ++i)
        list.Remove(0);
    EXPECT_TRUE(list.empty());
}

TEST(M2dFieldMesh, ZRecordsInsertedAtOnceLieAsInsertedOneByOne)
{
    // Each record: its height, facing and origin; `extra` tells equal records apart.
    using Rec = std::array<int, 3>;
    const std::vector<std::vector<Rec>> cases = {
        {{5, 1, 0}, {1, 1, 0}, {5, 0, 0}, {5, 0, 2}},
        {{3, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {3, 1, 2}, {3, 0, 0}, {3, 0, 10}},
        {{9, 1, 0}, {8, 0, 0}, {7, 1, 1}, {6, 0, 1}, {-4, 0, 0}, {9, 0, 0}, {8, 1, 0}, {-4, 1, 0}},
        {{2, 0, 0}, {1, 1, 0}},
        {{4, 0, 0}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<M2dFieldZData> records;
        for (const Rec& r : cases[c]) {
            M2dFieldZData z;
            z.z[0] = z.z[1] = z.z[2] = r[0];
            z.facing = uint8_t(r[1]);
            z.origin = uint8_t(r[2]);
            // The tag is the record's place in the input. For the first case the tags must come
            // out as 1, 2, 0, 3: the lowest record, then the down-facing part record, then the two
            // others in order of arrival.
            z.extra[0] = uint8_t(records.size());
            records.push_back(z);
        }
        M2dFieldZList one, all;
        for (const M2dFieldZData& z : records)
            one.Insert(z);
        all.InsertAll(records.data(), uint32_t(records.size()));
        // An assertion rather than an expectation, because the loop after it indexes both lists up
        // to this size.
        ASSERT_EQ(all.size(), one.size()) << "case " << c;
        for (uint32_t k = 0; k < one.size(); ++k)
            EXPECT_EQ(all[k].extra[0], one[k].extra[0]) << "case " << c << " record " << k;
        // Into a list that holds records already: the same as one by one.
        all.InsertAll(records.data(), uint32_t(records.size()));
        for (const M2dFieldZData& z : records)
            one.Insert(z);
        ASSERT_EQ(all.size(), one.size()) << "case " << c;
        for (uint32_t k = 0; k < one.size(); ++k)
            EXPECT_EQ(all[k].extra[0], one[k].extra[0]) << "case " << c << " again, record " << k;
    }
}

TEST(M2dFieldMesh, ZRecordsKeepTheirOrderThroughLongRunsOfChanges)
{
    // A plain vector kept by the same rule is the reference; the list grows, shrinks down
    // to one record and back, is copied and moved, and takes in its own records.
    auto place = [](std::vector<M2dFieldZData>& v, const M2dFieldZData& r) {
        const bool first = r.IsPartRecord() && r.facing == 0;
        size_t at = 0;
        while (at < v.size() && !(v[at].Sum() > r.Sum() || (v[at].Sum() == r.Sum() && first)))
            ++at;
        v.insert(v.begin() + ptrdiff_t(at), r);
        return uint32_t(at);
    };
    uint32_t seed = 12345;
    // A small generator with a fixed start, so each run takes the same steps. The unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which repeat after short
    // periods in this kind of generator.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    M2dFieldZList list;
    std::vector<M2dFieldZData> model;
    uint8_t tag = 0;
    for (int step = 0; step < 4000; ++step) {
        // Mostly around one or two records, now and then runs up to about twenty.
        const uint32_t limit = step % 500 < 100 ? 24 : 3;
        const uint32_t op = next(10);
        // At the limit, an op below 5 falls through to the removal branch. This is how the list
        // shrinks again when the limit drops from 24 to 3.
        if (op < 5 && model.size() < limit) {
            M2dFieldZData r;
            if (!model.empty() && op == 0) {
                const uint32_t k = next(uint32_t(model.size()));
                // Copied first for the model, because the list is then given a reference into its
                // own storage, which the insertion may move. The early continue leaves the full
                // comparison to a later step.
                const M2dFieldZData own = list[k];
                ASSERT_EQ(list.Insert(list[k]), place(model, own)) << "step " << step;
                continue;
            }
            // Five possible heights with the others at 0, so the sum is 0 to 4 and ties are
            // frequent.
            r.z[0] = int32_t(next(5));
            r.z[1] = r.z[2] = 0;
            r.facing = uint8_t(next(2));
            r.origin = uint8_t(next(3));
            // The tag wraps after 255. List and model carry the same tags, so a repeated value
            // cannot make a correct list fail.
            r.extra[0] = ++tag;
            ASSERT_EQ(list.Insert(r), place(model, r)) << "step " << step;
        } else if (op < 9 && !model.empty()) {
            const uint32_t k = next(uint32_t(model.size()));
            list.Remove(k);
            model.erase(model.begin() + k);
        } else if (op == 9) {
            M2dFieldZList copy = list;
            list = M2dFieldZList{};
            ASSERT_TRUE(list.empty());
            list = std::move(copy);
            // Moving must leave the source as an empty list, a promise of this type that the test
            // holds it to.
            ASSERT_TRUE(copy.empty());
        }
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        for (uint32_t k = 0; k < model.size(); ++k)
            ASSERT_EQ(list[k].extra[0], model[k].extra[0]) << "step " << step << " record " << k;
    }
}

// A list holds the most records it may however they come; one more is refused with the
// list left as it was, never counted into the bit that says where its records are.
TEST(M2dFieldMesh, ZRecordsPastTheMostAListHoldsAreRefused)
{
    const uint32_t most = M2dFieldZList::kMaxRecords;
    std::vector<M2dFieldZData> records(most + 1);
    // Rising heights put record k at index k, and the spare last record is higher than all before
    // it.
    for (uint32_t k = 0; k < records.size(); ++k)
        records[k].z[0] = int32_t(k);
    M2dFieldZList full;
    full.InsertAll(records.data(), most);
    ASSERT_EQ(full.size(), most);
    // The refusal has to come before anything is changed; size and last record are checked
    // afterwards to show it.
    EXPECT_THROW(full.Insert(records[most]), std::length_error);
    ASSERT_EQ(full.size(), most);
    EXPECT_EQ(full[most - 1].z[0], int32_t(most - 1));
    const M2dFieldZList copy = full;
    EXPECT_EQ(copy.size(), most);
    full.Remove(0);
    // Removing the lowest record makes room for one. The new record is the highest, so it lands at
    // the last index, most - 1.
    EXPECT_EQ(full.Insert(records[most]), most - 1);
    EXPECT_EQ(full[most - 1].z[0], int32_t(most));
    M2dFieldZList none;
    EXPECT_THROW(none.InsertAll(records.data(), most + 1), std::length_error);
    EXPECT_TRUE(none.empty());
}

TEST(M2dFieldMesh, ConvertingToDoublesKeepsOnePointPerPosition)
{
    M2dField f;
    const uint32_t a = f.FindOrAddPointValue({1, 0, 2}); // (0.5, 0)
    const uint32_t b = f.FindOrAddPointValue(M2dFieldPointValue::Integral(0, 10));
    const uint32_t c = f.FindOrAddPointValue(M2dFieldPointValue::Integral(10, 0));
    f.GetOrCreateTriangle(a, b, c, false);
    // Fractions and integral points alike become doubles, marked by denominator 0. The point is
    // then found by its double value, so the lookup has to follow the conversion.
    f.ConvertPointsToDouble();
    EXPECT_EQ(f.GetPointCount(), 3u);
    for (const M2dFieldPoint& p : f.Points())
        EXPECT_EQ(p.denominator, 0);
    EXPECT_NE(f.FindPointValue(M2dFieldPointValue::Double(0.5, 0)), M2dField::NONE);
    EXPECT_EQ(f.GetTriangleCount(), 1u);
}

TEST(M2dFieldMesh, NegativeWeightsAreRefused)
{
    M2dField f;
    // The third number is the common denominator. It is checked before the point is stored, so the
    // field stays empty after the exception.
    EXPECT_THROW(f.FindOrAddPointValue({1, 2, -1}), std::invalid_argument);
    EXPECT_EQ(f.GetPointCount(), 0u);
}

TEST(M2dFieldMesh, ReleasingDataKeepsOnlyTheIdentity)
{
    MStlBase m;
    fixtures::AddBox(m, 0, 0, 0, 1000, 1000, 1000);
    M2dField root;
    root.AttachMesh(&m, 1, 2);
    root.AddMeshTriangles(m);
    root.BuildEdgeList();
    root.SetNodeSpacing(50000);
    M2dField& lower = root.EnsureChild(FIELD_KIND_LOWER);
    lower.FindOrAddPoint(1, 2, 0, 0);
    // The copy gets its own points, triangles and box with equal values, but not the children.
    M2dField copy(root);
    EXPECT_EQ(copy.GetPointCount(), root.GetPointCount());
    EXPECT_NE(copy.GetBox(), root.GetBox());
    EXPECT_EQ(copy.GetBox()->maxX, root.GetBox()->maxX);
    EXPECT_EQ(copy.GetChild(FIELD_KIND_LOWER), nullptr);
    root.ReleaseData();
    EXPECT_EQ(root.GetPointCount(), 0u);
    EXPECT_EQ(root.GetTriangleCount(), 0u);
    EXPECT_FALSE(root.HasEdgeList());
    EXPECT_EQ(root.GetMesh(), nullptr);
    EXPECT_EQ(root.GetChild(FIELD_KIND_LOWER), nullptr);
    EXPECT_EQ(root.GetNodeSpacing(), 0);
    // The box object survives with the shape a new root has and zero extents, and the spacing is
    // back to 0. Mesh, edge list and children are gone, while the kind remains.
    EXPECT_EQ(root.GetBox()->shape, MOULD_CUT_BOX);
    EXPECT_EQ(root.GetBox()->maxX, 0);
    EXPECT_EQ(root.GetKind(), FIELD_KIND_ROOT);
    EXPECT_EQ(copy.GetTriangleCount(), 2u); // the copy keeps its own: top and bottom over one square
}
