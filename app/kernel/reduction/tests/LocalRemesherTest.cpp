/*
 * Exercises LocalRemesher on small meshes whose points and triangles are looked up by exact
 * integer coordinates. A request goes to Calculate, which fills a result and optional records and
 * must leave the mesh as it was; Apply, called afterwards on the same remesher, makes the edit.
 * The tests compare the recorded triangles with the difference between mesh snapshots, count edges
 * to detect gaps and doubled edges, and check which requests are refused. QualityAccumulator is
 * tested by itself, without a mesh.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MLocalRemesher.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

// For indices from zero up the height is 0, 40, 80, 120 or 160. Point (3, 2) gives 21 + 26 = 47,
// 47 % 5 = 2, so 80. The formula must agree with the heights in the grid that Grid() adds,
// otherwise GridPoint, Lower and Upper look for coordinates that are not there.
int32_t BumpZ(int i, int j)
{
    return int32_t(((i * 7 + j * 13) % 5) * 40);
}

Corner G(int i, int j)
{
    return {i * 1000, j * 1000, BumpZ(i, j)};
}

// Looks the point up by its original coordinates, so it no longer finds a point that an applied
// edit has moved.
MStlPoint* GridPoint(MStlBase& m, int i, int j)
{
    const Corner c = G(i, j);
    return m.FindPoint(c[0], c[1], c[2]);
}

// Cell (i, j) holds (a, b, c) and (a, c, e) with a = (i, j), b = (i+1, j), c = (i+1, j+1),
// e = (i, j+1).
MStlTriangle* Lower(MStlBase& m, int i, int j)
{
    return Find(m, G(i, j), G(i + 1, j), G(i + 1, j + 1));
}

// Shares the diagonal (i, j) to (i+1, j+1) with Lower of the same cell. The corner order matters
// to the tests that pass an edge index: edge 1 runs from the second corner to the third, here from
// (i+1, j+1) to (i, j+1).
MStlTriangle* Upper(MStlBase& m, int i, int j)
{
    return Find(m, G(i, j), G(i + 1, j + 1), G(i, j + 1));
}

// Brings each triangle to its canonical form before sorting the list, so two lists of the same
// triangles compare equal whatever order they were made in. It works on its own copy; the caller's
// list keeps its order, which the cap removal check relies on.
std::vector<CornerTriangle> Sorted(std::vector<CornerTriangle> v)
{
    for (CornerTriangle& t : v)
        t = Canonical(t);
    std::sort(v.begin(), v.end());
    return v;
}

// Sets the kind and the target only. The points or the triangle, and where needed the edge index,
// are left for the caller to fill in.
LocalRemeshRequest Request(int32_t kind, Corner target = {0, 0, 0})
{
    LocalRemeshRequest r;
    r.kind = kind;
    for (int i = 0; i < 3; ++i)
        r.target[i] = target[i];
    return r;
}

// Four cells a side with two triangles each make 32 triangles, with x and y from 0 to 4000. Cells
// (1, 1) and (2, 2) therefore have neighbours on all sides.
void Grid(MStlBase& m)
{
    AddBumpyGrid(m, 4);
}

// The cap (0,0)-(1000,0)-(500,10) and two neighbours the cut runs through.
void CapAndTwoNeighbours(MStlBase& m)
{
    Add(m, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
    Add(m, {1000, 0, 0}, {0, 0, 0}, {1485, -174, 0});
    Add(m, {1485, -174, 0}, {0, 0, 0}, {500, -1000, 0});
}

// Elements on the bumpy grid: the points (i0, j0) and (i1, j1), or a triangle of cell (i0, j0).
enum Element { POINTS, LOWER, UPPER, CAP };

// One row of the parity table. The indices i1 and j1 are read only for POINTS, and not for a point
// move; for the other elements they are filler. An edge of 255 stands for no edge, and the target
// is passed on for every kind, including those whose row leaves it at zero.
struct ParityCase {
    const char* name;
    int32_t kind;
    Element element;
    int i0, j0, i1, j1;
    Corner target;
    uint8_t edge;
};

// The targets are chosen to suit the element. In the split at edge 1, Lower(2, 2) has its edge 1
// from (3000, 2000) to (3000, 3000), and the target lies halfway along it in x and y. In row 7,
// the longest edge of Lower(1, 1) is its diagonal, and (1500, 1500) is the middle of that.
const ParityCase kParityCases[] = {
    {"1 edge flip", REMESH_EDGE_FLIP, POINTS, 1, 1, 2, 2, {0, 0, 0}, 255},
    {"2 point move", REMESH_POINT_MOVE, POINTS, 2, 2, 2, 2, {2100, 1950, 300}, 255},
    {"3 triangle split into three", REMESH_TRIANGLE_SPLIT, LOWER, 2, 2, 0, 0, {2700, 2300, 90}, 255},
    {"3 triangle split at edge 1", REMESH_TRIANGLE_SPLIT, LOWER, 2, 2, 0, 0, {3000, 2500, 70}, 1},
    {"4 edge split", REMESH_EDGE_SPLIT, POINTS, 2, 2, 3, 2, {2500, 2000, 60}, 255},
    {"5 triangle collapse", REMESH_TRIANGLE_COLLAPSE, LOWER, 1, 1, 0, 0, {1700, 1300, 80}, 255},
    {"6 edge collapse", REMESH_EDGE_COLLAPSE, POINTS, 2, 2, 3, 2, {2500, 2000, 100}, 255},
    {"7 apex to longest edge", REMESH_APEX_TO_LONGEST_EDGE, LOWER, 1, 1, 0, 0, {1500, 1500, 50}, 255},
    {"8 subdivide into four", REMESH_TRIANGLE_SUBDIVIDE4, UPPER, 1, 1, 0, 0, {0, 0, 0}, 255},
    {"9 cap removal", REMESH_CAP_REMOVAL, CAP, 0, 0, 0, 0, {0, 0, 0}, 255},
    {"10 local slice", REMESH_LOCAL_SLICE, POINTS, 1, 1, 3, 2, {0, 0, 0}, 255},
};

// Fills the empty mesh first and then looks up the elements, because the request holds pointers
// into that mesh. The mesh must outlive the request.
LocalRemeshRequest BuildCase(MStlBase& m, const ParityCase& c)
{
    if (c.element == CAP)
        CapAndTwoNeighbours(m);
    else
        Grid(m);
    LocalRemeshRequest r = Request(c.kind, c.target);
    r.edgeIndex = c.edge;
    switch (c.element) {
    case POINTS:
        r.pointA = GridPoint(m, c.i0, c.j0);
        // A point move concerns one point, so the second is left null instead of naming the first
        // one twice.
        r.pointB = c.kind == REMESH_POINT_MOVE ? nullptr : GridPoint(m, c.i1, c.j1);
        break;
    case LOWER:
        r.triangleA = Lower(m, c.i0, c.j0);
        break;
    case UPPER:
        r.triangleA = Upper(m, c.i0, c.j0);
        break;
    case CAP:
        r.triangleA = Find(m, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
        break;
    }
    return r;
}

// Calculates and, when feasible, applies the request on its own remesher.
bool CalculateAndApply(MStlBase& m, const LocalRemeshRequest& r)
{
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    LocalRemeshResult result;
    std::vector<MStlTriangle*> around;
    // The short circuit keeps Apply from running after a refused calculation, so false means that
    // either step failed.
    return remesher.Calculate(r, result) && remesher.Apply(around);
}

} // namespace

// Checks for each kind that the records from Calculate agree with what Apply does to the mesh. New
// triangles can be described in two places, as replacements of a removed triangle or as new
// triangles without a source, so both are gathered before comparing.
TEST(LocalRemesher, CalculationDescribesWhatTheApplicationMakes)
{
    for (const ParityCase& c : kParityCases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        const LocalRemeshRequest request = BuildCase(m, c);
        // Catches a failed lookup here, where it would otherwise show up as a refused calculation.
        ASSERT_TRUE(request.pointA || request.triangleA);
        LocalRemesher remesher;
        remesher.SetMesh(&m);
        const auto before = Snapshot(m);
        const int32_t points = m.CountPoints();
        LocalRemeshRecords records;
        LocalRemeshResult result;
        ASSERT_TRUE(remesher.Calculate(request, result, &records));
        EXPECT_EQ(Snapshot(m), before) << "the calculation changed the mesh";
        EXPECT_EQ(m.CountPoints(), points);

        std::vector<CornerTriangle> described, removed;
        for (const auto& r : records.replacements)
            for (const RemeshTriangle& t : r->triangles)
                described.push_back(FromRecord(t));
        for (const NewTriangleRecord& n : records.newTriangles)
            described.push_back(FromRecord(n.corners));
        // The corners are copied out before Apply, while the removed triangles are still part of
        // the mesh; the records hold only pointers to them.
        for (const auto& r : records.removed)
            removed.push_back(FromTriangle(r->triangle));

        EXPECT_FALSE(described.empty());
        std::vector<MStlTriangle*> around;
        ASSERT_TRUE(remesher.Apply(around));
        const auto after = Snapshot(m);
        // Added(before, after) yields the triangles that only the later snapshot has. With the
        // arguments swapped it yields those that disappeared, which must be the recorded removed
        // ones.
        EXPECT_EQ(Added(before, after), Sorted(described));
        EXPECT_EQ(Added(after, before), Sorted(removed));
        if (request.kind == REMESH_CAP_REMOVAL) {
            // Position by position and in order.
            std::vector<CornerTriangle> made;
            for (const MStlTriangle* t : around)
                made.push_back(FromTriangle(t));
            EXPECT_EQ(made, described);
        }
        const EdgeCounts e = CountEdges(m);
        EXPECT_EQ(e.doubled, 0);
        EXPECT_EQ(e.duplicateTriangles, 0);
    }
}

// Splitting a triangle's edge obliges the neighbour across it to split as well. If it did not, its
// whole edge would face two half edges and none of the three would find a partner. The grid's
// border edges are unpaired from the start, hence the comparison with the count taken before.
TEST(LocalRemesher, SplitsKeepTheMeshConforming)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint8_t edge;
        Corner target;
    };
    const Case cases[] = {
        {"8 on a triangle with three neighbours", REMESH_TRIANGLE_SUBDIVIDE4, 255, {0, 0, 0}},
        {"3 with no edge", REMESH_TRIANGLE_SPLIT, 255, {1400, 1700, 40}},
        {"3 on edge 1", REMESH_TRIANGLE_SPLIT, 1, {1500, 2000, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        Grid(m);
        const EdgeCounts before = CountEdges(m);
        LocalRemeshRequest r = Request(c.kind, c.target);
        // This triangle lies inside the grid, so there is a neighbour at each of its three edges.
        r.triangleA = Upper(m, 1, 1);
        r.edgeIndex = c.edge;
        ASSERT_TRUE(CalculateAndApply(m, r));
        const EdgeCounts after = CountEdges(m);
        EXPECT_EQ(after.doubled, 0);
        EXPECT_EQ(after.unpaired, before.unpaired) << "a neighbour was left unsplit";
        EXPECT_EQ(after.duplicateTriangles, 0);
    }
}

// Follows an optimised position from the callback through Calculate into the remesher's stored
// request, and from there into the mesh. The callback must run once per calculation that asks for
// it, and not again in Apply.
TEST(LocalRemesher, OptimisedPositionIsStoredTruncatedAndReused)
{
    MStlBase m;
    Grid(m);
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    int calls = 0;
    remesher.SetPositionOptimiser([&calls](const LocalRemeshContext&) {
        ++calls;
        // These values tell truncation from the alternatives: 10.9 would round to 11, and -3.7
        // would become -4 under either rounding or floor, while truncation gives 10 and -3.
        return MMPoint3d<double>{10.9, -3.7, 0.2};
    });
    // The position (500, 500, 500) is there to be overwritten; finding it in the stored request
    // would mean that the optimiser's answer was ignored.
    LocalRemeshRequest r = Request(REMESH_POINT_MOVE, {500, 500, 500});
    r.pointA = GridPoint(m, 2, 2);
    r.optimisePosition = true;
    LocalRemeshResult result;
    ASSERT_TRUE(remesher.Calculate(r, result));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(remesher.GetRequest().target[0], 10);
    EXPECT_EQ(remesher.GetRequest().target[1], -3);
    EXPECT_EQ(remesher.GetRequest().target[2], 0);
    // The stored request carries the final position with the flag cleared, which is what lets
    // Apply reuse it without another search.
    EXPECT_FALSE(remesher.GetRequest().optimisePosition);
    EXPECT_EQ(result.position[0], 10.0);
    EXPECT_EQ(result.position[1], -3.0);
    std::vector<MStlTriangle*> around;
    ASSERT_TRUE(remesher.Apply(around));
    EXPECT_EQ(calls, 1) << "the application optimised again";
    ASSERT_FALSE(around.empty());
    // The point has moved from (2000, 2000) to near the grid's corner, far beyond its neighbours.
    // The move is expected to be accepted all the same, unlike the far collapses tested below.
    EXPECT_TRUE(m.FindPoint(10, -3, 0));

    // Without the flag the request's own position is used.
    r.optimisePosition = false;
    // Points (1, 3) and (2, 3) still have their original coordinates after the move, so they can
    // be looked up. The optimiser is still installed, and the unchanged call count shows that the
    // flag alone decides whether it runs.
    r.kind = REMESH_EDGE_COLLAPSE;
    r.pointA = GridPoint(m, 1, 3);
    r.pointB = GridPoint(m, 2, 3);
    r.target[0] = 1500, r.target[1] = 3000, r.target[2] = 20;
    ASSERT_TRUE(remesher.Calculate(r, result));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.position[0], 1500.0);
    EXPECT_EQ(result.position[2], 20.0);
}

// The optimiser returns 3.0e9, above the largest 32-bit signed integer, 2147483647. Such a
// position has to be refused before it is converted to integer coordinates, since that conversion
// would be undefined.
TEST(LocalRemesher, UnrepresentablePositionIsRefused)
{
    MStlBase m;
    Grid(m);
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    remesher.SetPositionOptimiser([](const LocalRemeshContext&) { return MMPoint3d<double>{3.0e9, 0, 0}; });
    LocalRemeshRequest r = Request(REMESH_POINT_MOVE);
    r.pointA = GridPoint(m, 2, 2);
    r.optimisePosition = true;
    LocalRemeshResult result;
    EXPECT_FALSE(remesher.Calculate(r, result));
}

// The requested target is far off the grid, so success depends on the search replacing it. Both
// ends of the edge have y = 2000 and their x values are 2000 and 3000, so a candidate on the edge
// must fall within the bounds checked here.
TEST(LocalRemesher, CandidateSearchPicksAFeasibleCollapse)
{
    MStlBase m;
    Grid(m);
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    remesher.SetPositionOptimiser(SearchCandidatePositions);
    LocalRemeshRequest r = Request(REMESH_EDGE_COLLAPSE, {900000, 900000, 0});
    r.pointA = GridPoint(m, 2, 2);
    r.pointB = GridPoint(m, 3, 2);
    r.optimisePosition = true;
    LocalRemeshResult result;
    ASSERT_TRUE(remesher.Calculate(r, result));
    EXPECT_GE(result.position[0], 2000.0);
    EXPECT_LE(result.position[0], 3000.0);
    EXPECT_EQ(result.position[1], 2000.0);
}

// Mode 0 keeps the minimum, 1 the maximum and 2 the mean; mode 7 shows that an unknown mode
// ignores its input and yields 0. TakeResult also resets, so a second call returns the value of an
// empty accumulator: 0 for the mean, DBL_MAX for the minimum and -DBL_MAX for the maximum.
TEST(QualityAccumulator, Modes)
{
    QualityAccumulator mean(2);
    for (double v : {0.3, 0.6, 0.9})
        mean.Add(v);
    // The sum 0.3 + 0.6 + 0.9 can pick up rounding, so the mean is compared with a tolerance. The
    // minimum and maximum return one of the inputs unchanged and can be compared exactly.
    EXPECT_DOUBLE_EQ(mean.TakeResult(), 0.6);
    EXPECT_EQ(mean.TakeResult(), 0.0);

    QualityAccumulator minimum(0);
    for (double v : {0.7, 0.2, 0.5})
        minimum.Add(v);
    EXPECT_EQ(minimum.TakeResult(), 0.2);
    EXPECT_EQ(minimum.TakeResult(), DBL_MAX);

    QualityAccumulator maximum(1);
    for (double v : {0.7, 0.2, 0.5})
        maximum.Add(v);
    EXPECT_EQ(maximum.TakeResult(), 0.7);
    EXPECT_EQ(maximum.TakeResult(), -DBL_MAX);

    QualityAccumulator none(7);
    none.Add(4.0);
    EXPECT_EQ(none.TakeResult(), 0.0);
}

// The points and the triangle in the request are valid, so a refusal in the first loop can only
// come from the kind. The second loop keeps a valid request and varies the tag given to SetMesh
// instead.
TEST(LocalRemesher, KindsOutsideTheToolkitAndMissingMeshesAreRefused)
{
    MStlBase m;
    Grid(m);
    const auto before = Snapshot(m);
    for (int32_t kind : {0, -1, 12, 100}) {
        LocalRemesher remesher;
        remesher.SetMesh(&m);
        LocalRemeshRequest r = Request(kind);
        r.triangleA = Lower(m, 1, 1);
        r.pointA = GridPoint(m, 1, 1);
        r.pointB = GridPoint(m, 2, 2);
        LocalRemeshResult result;
        // A marker value: a refused kind must leave the caller's result untouched, not reset it.
        result.error = 42.0;
        EXPECT_FALSE(remesher.Calculate(r, result)) << kind;
        EXPECT_EQ(result.error, 42.0) << kind;
        std::vector<MStlTriangle*> around;
        // Apply must also refuse when the calculation before it was refused.
        EXPECT_FALSE(remesher.Apply(around)) << kind;
    }
    for (int32_t tag : {0, 2, 11, 14, 1, 12, 13}) {
        LocalRemesher remesher;
        remesher.SetMesh(&m, tag);
        LocalRemeshRequest r = Request(REMESH_TRIANGLE_SUBDIVIDE4);
        r.triangleA = Lower(m, 1, 1);
        LocalRemeshResult result;
        const bool designates = tag == 1 || tag == 12 || tag == 13;
        EXPECT_EQ(remesher.Calculate(r, result), designates) << tag;
        // With any other tag in this list the remesher ends up holding no mesh, which is why its
        // calculation fails.
        EXPECT_EQ(remesher.GetMesh() != nullptr, designates) << tag;
    }
    EXPECT_EQ(Snapshot(m), before);
}

// ---- the calculations ----

namespace {

// Two triangles over the edge a->b: (a, b, o1) and (b, a, o2).
struct Quad {
    // The struct owns the mesh, and a and b point into it, so they are usable only as long as the
    // Quad exists. The second triangle runs over the shared edge in the opposite direction, which
    // gives both triangles a consistent orientation.
    MStlBase mesh;
    MStlPoint *a, *b;
    Quad(Corner pa, Corner pb, Corner o1, Corner o2)
    {
        Add(mesh, pa, pb, o1);
        Add(mesh, pb, pa, o2);
        a = mesh.FindPoint(pa[0], pa[1], pa[2]);
        b = mesh.FindPoint(pb[0], pb[1], pb[2]);
    }
};

// Uses a remesher that is gone on return, so nothing can be applied afterwards. The result and the
// records belong to the caller and stay readable.
bool Calculate(MStlBase& m, const LocalRemeshRequest& r, LocalRemeshResult& result, LocalRemeshRecords* records = nullptr)
{
    LocalRemesher remesher;
    remesher.SetMesh(&m);
    return remesher.Calculate(r, result, records);
}

} // namespace

// The error of a flip is the distance between the old and the new diagonal. With one corner lifted
// by 300 the directions are (1, 1, 0) and (1, -1, -0.3); their cross product has the squared
// length 0.09 + 0.09 + 4 = 4.18, giving 300 / sqrt(4.18), about 146.7. In the folded case both
// outer corners lie on the same side of the edge and the normals are about 169 degrees apart, past
// the limit of 120.
TEST(LocalRemeshCalculations, EdgeFlip)
{
    struct Case {
        const char* name;
        Corner a, b, o1, o2;
        bool feasible;
        double error;
    };
    const Case cases[] = {
        {"flat quad", {0, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}, {1000, 0, 0}, true, 0.0},
        {"one corner lifted: the distance of the diagonals", {0, 0, 0}, {1000, 1000, 0}, {0, 1000, 300},
         {1000, 0, 0}, true, 300.0 / std::sqrt(4.18)},
        {"diagonal crosses the edge at 0.995", {0, 0, 0}, {1000, 0, 0}, {995, 500, 0}, {995, -500, 0}, false, 0.0},
        {"diagonal crosses the edge at 0.5", {0, 0, 0}, {1000, 0, 0}, {500, 500, 0}, {500, -500, 0}, true, 0.0},
        {"folded beyond 120 degrees", {0, 0, 0}, {1000, 0, 0}, {500, 500, 0}, {500, 100, 20}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quad q(c.a, c.b, c.o1, c.o2);
        LocalRemeshRequest r = Request(REMESH_EDGE_FLIP);
        r.pointA = q.a;
        r.pointB = q.b;
        LocalRemeshResult result;
        LocalRemeshRecords records;
        ASSERT_EQ(Calculate(q.mesh, r, result, &records), c.feasible);
        if (!c.feasible)
            continue;
        EXPECT_NEAR(result.error, c.error, 1e-9);
        EXPECT_EQ(records.removed.size(), 2u);
        // A flip has no one-to-one relation between old and new triangles, so its two results are
        // listed as new triangles.
        EXPECT_EQ(records.newTriangles.size(), 2u);
    }
}

// A single triangle leaves the edge open, and without a second triangle there is no opposite
// corner for the new diagonal to reach.
TEST(LocalRemeshCalculations, EdgeFlipNeedsOneInnerEdge)
{
    MStlBase m;
    Add(m, {0, 0, 0}, {1000, 0, 0}, {500, 500, 0});
    MStlPoint* a = m.FindPoint(0, 0, 0);
    MStlPoint* b = m.FindPoint(1000, 0, 0);
    LocalRemeshRequest r = Request(REMESH_EDGE_FLIP);
    r.pointA = a;
    r.pointB = b;
    LocalRemeshResult result;
    EXPECT_FALSE(Calculate(m, r, result)) << "open edge";
}

// A position search reuses one set of records: recycled between calculations of different
// edits they must read as fresh ones (no triangle, link or rating left from before).
TEST(LocalRemeshCalculations, RecycledRecordsReadAsFreshOnes)
{
    struct Case {
        int32_t kind;
        uint8_t edge;
    };
    // The subdivision first: its records hold four triangles and links that the triangle
    // collapse's own record (removed, nothing replaces it) must not keep.
    const Case cases[] = {{REMESH_TRIANGLE_SUBDIVIDE4, 255}, {REMESH_TRIANGLE_COLLAPSE, 255},
                          {REMESH_TRIANGLE_SPLIT, 1}, {REMESH_TRIANGLE_SPLIT, 255}, {REMESH_TRIANGLE_COLLAPSE, 255}};
    MStlBase m;
    Grid(m);
    LocalRemeshRecords reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The position (1400, 1700) lies inside Upper(1, 1), while its edge 1 runs along y = 2000.
        // The split at edge 1 is expected to accept it too, so the target need not lie on the
        // edge.
        LocalRemeshRequest r = Request(c.kind, {1400, 1700, 40});
        r.triangleA = Upper(m, 1, 1);
        r.edgeIndex = c.edge;
        LocalRemeshResult result;
        LocalRemeshRecords fresh;
        ASSERT_TRUE(Calculate(m, r, result, &fresh));
        // The calculations leave the mesh alone, so both see the same triangles and the triangle
        // pointers of the two record sets can be compared directly.
        reused.Recycle();
        ASSERT_TRUE(Calculate(m, r, result, &reused));
        ASSERT_EQ(reused.removed.size(), fresh.removed.size());
        ASSERT_EQ(reused.replacements.size(), fresh.replacements.size());
        for (size_t i = 0; i < fresh.removed.size(); ++i) {
            const RemovedTriangleRecord& a = *fresh.removed[i];
            const RemovedTriangleRecord& b = *reused.removed[i];
            EXPECT_EQ(a.triangle, b.triangle);
            EXPECT_EQ(a.value, b.value);
            EXPECT_EQ(a.colour, b.colour);
            // The replacement records are separate objects in the two sets, so only whether one
            // exists is compared. The links are checked below, within the reused set.
            EXPECT_EQ(a.replacement == nullptr, b.replacement == nullptr) << i;
        }
        for (size_t i = 0; i < fresh.replacements.size(); ++i) {
            const ReplacementRecord& a = *fresh.replacements[i];
            const ReplacementRecord& b = *reused.replacements[i];
            EXPECT_EQ(a.value, b.value);
            EXPECT_EQ(a.triangles, b.triangles);
            ASSERT_NE(b.removed, nullptr);
            EXPECT_EQ(b.removed->replacement, &b);
        }
    }
}

// Without an edge one triangle becomes three. With an edge, the triangle and its neighbour become
// two each. The subdivision turns the triangle into four and each of the three neighbours into
// two.
TEST(LocalRemeshCalculations, RecordCountsOfSplits)
{
    struct Case {
        const char* name;
        int32_t kind;
        uint8_t edge;
        size_t removed;
        std::vector<size_t> replacementSizes;
    };
    const Case cases[] = {
        {"3 no edge", REMESH_TRIANGLE_SPLIT, 255, 1, {3}},
        {"3 edge 1", REMESH_TRIANGLE_SPLIT, 1, 2, {2, 2}},
        {"8 three neighbours", REMESH_TRIANGLE_SUBDIVIDE4, 255, 4, {4, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        Grid(m);
        LocalRemeshRequest r = Request(c.kind, {1400, 1700, 40});
        r.triangleA = Upper(m, 1, 1);
        r.edgeIndex = c.edge;
        r.aggregation = 2;
        LocalRemeshResult result;
        LocalRemeshRecords records;
        ASSERT_TRUE(Calculate(m, r, result, &records));
        EXPECT_EQ(records.removed.size(), c.removed);
        ASSERT_EQ(records.replacements.size(), c.replacementSizes.size());
        for (size_t i = 0; i < c.replacementSizes.size(); ++i) {
            EXPECT_EQ(records.replacements[i]->triangles.size(), c.replacementSizes[i]);
            EXPECT_EQ(records.replacements[i]->removed->replacement, records.replacements[i].get());
        }
        // The subdivision is expected to leave the surface where it is, so its error is exactly 0.
        // The plane of Upper(1, 1) has height 0.3 * 120 = 36 at (1400, 1700), so a split to height
        // 40 does move the surface and must report an error above 0.
        if (c.kind == REMESH_TRIANGLE_SUBDIVIDE4)
            EXPECT_EQ(result.error, 0.0);
        else
            EXPECT_GT(result.error, 0.0);
    }
}

TEST(LocalRemeshCalculations, CollapsesThatFoldAreRefused)
{
    MStlBase m;
    Grid(m);
    LocalRemeshResult result;
    LocalRemeshRequest edge = Request(REMESH_EDGE_COLLAPSE, {6000, 2000, 0});
    edge.pointA = GridPoint(m, 2, 2);
    edge.pointB = GridPoint(m, 2, 3);
    EXPECT_FALSE(Calculate(m, edge, result)) << "edge collapse far outside the ring";
    // The ends (2000, 2000, 0) and (2000, 3000, 120) have their middle at (2000, 2500, 60). Only
    // the target differs from the refused request, so the position alone decides.
    edge.target[0] = 2000, edge.target[1] = 2500, edge.target[2] = 60;
    EXPECT_TRUE(Calculate(m, edge, result)) << "edge collapse at its midpoint";

    LocalRemeshRequest tri = Request(REMESH_TRIANGLE_COLLAPSE, {-4000, 1300, 0});
    tri.triangleA = Lower(m, 1, 1);
    EXPECT_FALSE(Calculate(m, tri, result)) << "triangle collapse far outside the ring";
}

// Collapsing an edge of a tetrahedron removes two of its four triangles and leaves the other two
// back to back on the same three points. In the grid, the target is the position of a point that
// is not an end of the edge, which would merge a third point into the collapse.
TEST(LocalRemeshCalculations, EdgeCollapseThatWouldOpenOrDoubleIsRefused)
{
    MStlBase tetra;
    fixtures::AddCornerTetrahedron(tetra, 1000);
    LocalRemeshRequest r = Request(REMESH_EDGE_COLLAPSE, {500, 0, 0});
    r.pointA = tetra.FindPoint(0, 0, 0);
    r.pointB = tetra.FindPoint(1000, 0, 0);
    LocalRemeshResult result;
    EXPECT_FALSE(Calculate(tetra, r, result)) << "folds the tetrahedron flat";

    MStlBase grid;
    Grid(grid);
    r.pointA = GridPoint(grid, 2, 2);
    r.pointB = GridPoint(grid, 3, 2);
    const Corner other = G(2, 1);
    r.target[0] = other[0], r.target[1] = other[1], r.target[2] = other[2];
    EXPECT_FALSE(Calculate(grid, r, result)) << "onto a third point in use";
}

TEST(LocalRemeshCalculations, MovesAndCollapsesOntoAnotherPointAreRefused)
{
    MStlBase m;
    Grid(m);
    const auto before = Snapshot(m);
    const Corner other = G(3, 3);
    LocalRemeshRequest move = Request(REMESH_POINT_MOVE, other);
    move.pointA = GridPoint(m, 1, 1);
    LocalRemeshRequest collapse = Request(REMESH_TRIANGLE_COLLAPSE, other);
    collapse.triangleA = Lower(m, 1, 1);
    for (const LocalRemeshRequest* r : {&move, &collapse}) {
        LocalRemeshResult result;
        EXPECT_FALSE(Calculate(m, *r, result)) << r->kind;
        LocalRemesher remesher;
        remesher.SetMesh(&m);
        // The outcome is ignored on purpose, as the refusal was checked just above. This call
        // prepares the remesher so that Apply can be shown to refuse as well.
        remesher.Calculate(*r, result);
        std::vector<MStlTriangle*> around;
        EXPECT_FALSE(remesher.Apply(around)) << r->kind;
    }
    EXPECT_EQ(Snapshot(m), before);
    // Onto one of its own corners the collapse is an ordinary one.
    const Corner own = G(1, 1);
    for (int i = 0; i < 3; ++i)
        collapse.target[i] = own[i];
    LocalRemeshResult result;
    EXPECT_TRUE(Calculate(m, collapse, result));
}

// The longest edge of Lower(1, 1) is the diagonal it shares with Upper(1, 1), so the edit is
// possible and removes more than those two triangles. In the single triangle the longest edge
// measures 1000 against about 500 for the others, and nothing lies across it.
TEST(LocalRemeshCalculations, ApexToLongestEdgeNeedsAnInnerEdge)
{
    MStlBase m;
    Grid(m);
    LocalRemeshResult result;
    LocalRemeshRequest r = Request(REMESH_APEX_TO_LONGEST_EDGE, {1500, 1500, 50});
    r.triangleA = Lower(m, 1, 1);
    LocalRemeshRecords records;
    ASSERT_TRUE(Calculate(m, r, result, &records));
    EXPECT_GT(records.removed.size(), 2u);
    MStlBase single;
    Add(single, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
    r.triangleA = Find(single, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
    r.target[0] = 500, r.target[1] = 0, r.target[2] = 0;
    EXPECT_FALSE(Calculate(single, r, result)) << "longest edge on the border";
}

// The mesh is switched to keeping no fans before the edit and must still be in that state after
// it.
TEST(LocalRemesher, MeshWithoutFansIsServedAndLeftAsItWas)
{
    MStlBase m;
    Grid(m);
    LocalRemeshRequest r = Request(REMESH_EDGE_SPLIT, {2500, 2000, 60});
    r.pointA = GridPoint(m, 2, 2);
    r.pointB = GridPoint(m, 3, 2);
    m.SetKeepFans(false);
    ASSERT_TRUE(CalculateAndApply(m, r));
    EXPECT_FALSE(m.GetKeepFans());
    EXPECT_EQ(CountEdges(m).doubled, 0);
    // The grid's 32 triangles grow by two, because each of the two triangles at the split edge
    // becomes two.
    EXPECT_EQ(m.CountTriangles(), 34u);
}
