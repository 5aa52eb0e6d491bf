/*
 * Checks MStlSubdivider on small meshes whose results can be counted or worked out by hand. A test
 * builds a mesh, sets marks or options, calls Run, which edits the mesh in place, and compares
 * triangle counts, point positions, volume or edge pairing with the expected values. Marks sit in
 * attributes[3] of a triangle and have to be set before Run. A notifier, where one is attached,
 * records the replaced and the new triangles as the run goes. Points have whole coordinates, so a
 * midpoint can be looked up exactly where an edge halves evenly.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

// Records what a run reports. Created triangles are stored as corner values, with the mark read
// during the call, so later edits of the mesh do not alter the record. Removed ones are kept as
// bare pointers, which the tests only count and do not follow.
struct RecordingNotifier : MStlSubdivideNotifier {
    std::vector<MStlTriangle*> removed;
    std::vector<CornerTriangle> created;
    std::vector<uint8_t> createdMarks;
    void TriangleRemoved(MStlTriangle* t) override { removed.push_back(t); }
    void TriangleCreated(MStlTriangle* t) override
    {
        created.push_back(FromTriangle(t));
        createdMarks.push_back(SubdivideMark(t));
    }
};

std::set<Corner> PointSet(MStlBase& m)
{
    // Points at equal positions would merge here, so the set compares places, not point objects.
    std::set<Corner> out;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        out.insert({p->x, p->y, p->z});
    return out;
}

bool HasPoint(MStlBase& m, Corner c)
{
    return m.FindPoint(c[0], c[1], c[2]) != nullptr;
}

// The regular octahedron with corners s along each axis, outward.
void AddOctahedron(MStlBase& m, int32_t s)
{
    const Corner px{s, 0, 0}, nx{-s, 0, 0}, py{0, s, 0}, ny{0, -s, 0}, pz{0, 0, s}, nz{0, 0, -s};
    const Corner ring[4] = {px, py, nx, ny};
    // Each step adds the upper face over one side of the ring and the lower face under it. The
    // lower one takes the side reversed, so that both face outward and their shared edge pairs up.
    for (int i = 0; i < 4; ++i) {
        Add(m, ring[i], ring[(i + 1) % 4], pz);
        Add(m, ring[(i + 1) % 4], ring[i], nz);
    }
}

// A subdivider with creases and interior-only mode off and a smoothing factor of 0: old points
// stay where they are and new ones fall on the edge midpoints. Callers can still change its
// options before Run.
MStlSubdivider Pure(MStlBase& m, bool markedOnly = false)
{
    return MStlSubdivider(&m, markedOnly, false, false, 30.0, 0.0);
}

struct ClosedCase {
    std::string name;
    // A plain function pointer is enough as long as the lambdas in the table capture nothing.
    void (*build)(MStlBase&);
};

TEST(Subdivide, PureSplitTurnsClosedMeshIntoFourTimesAsManyTriangles)
{
    const ClosedCase cases[] = {
        {"cube", [](MStlBase& m) { fixtures::AddCube(m, 4000); }},
        {"sphere",
         [](MStlBase& m) {
             fixtures::AddSphere(m, {0, 0, 0}, 50000, 12, 8);
         }},
        {"torus",
         [](MStlBase& m) {
             fixtures::AddTorus(m, {0, 0, 0}, 60000, 20000, 16, 8);
         }},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        c.build(m);
        const uint32_t before = m.CountTriangles();
        // Points and volume are taken now because the run overwrites the mesh they describe.
        const std::set<Corner> oldPoints = PointSet(m);
        const double volume = SignedVolume(m);
        RecordingNotifier notifier;
        MStlSubdivider op = Pure(m);
        op.notifier = &notifier;
        EXPECT_TRUE(op.Run());
        EXPECT_EQ(m.CountTriangles(), 4 * before);
        // Every triangle is replaced and none kept: a cube of 12 reports 12 removed and 48
        // created.
        EXPECT_EQ(notifier.removed.size(), before);
        EXPECT_EQ(notifier.created.size(), 4 * before);
        const EdgeCounts e = CountEdges(m);
        EXPECT_EQ(e.unpaired, 0);
        EXPECT_EQ(e.doubled, 0);
        EXPECT_EQ(e.duplicateTriangles, 0);
        const std::set<Corner> now = PointSet(m);
        // std::includes needs both ranges sorted, which std::set gives.
        EXPECT_TRUE(std::includes(now.begin(), now.end(), oldPoints.begin(), oldPoints.end()));
        // Rounding midpoints to whole units can shift the volume a little, hence the tolerance of
        // 0.1 percent.
        EXPECT_NEAR(SignedVolume(m), volume, std::abs(volume) * 1e-3);
        // Each split starts with its middle triangle: no corner of it is an old point.
        for (const Corner& k : notifier.created.front())
            EXPECT_FALSE(oldPoints.count(k));
        for (uint8_t mark : notifier.createdMarks)
            EXPECT_EQ(mark, SUBDIVIDE_MARK_CREATED);
    }
}

TEST(Subdivide, IterationsZeroChangeNothing)
{
    MStlBase m;
    fixtures::AddSphere(m, {0, 0, 0}, 50000, 8, 6);
    const auto before = Snapshot(m);
    // Creases are on and the factor is 1.0, so a smoothing step would show in the snapshot even if
    // nothing were split.
    MStlSubdivider op(&m, false, true, false, 30.0, 1.0);
    op.iterations = 0;
    op.Run();
    EXPECT_EQ(Snapshot(m), before);
}

TEST(Subdivide, TwoIterationsSplitTwice)
{
    MStlBase m;
    fixtures::AddCube(m, 8000);
    MStlSubdivider op = Pure(m);
    op.iterations = 2;
    op.Run();
    // Each pass multiplies the count by four: 12, 48, 192.
    EXPECT_EQ(m.CountTriangles(), 12u * 16u);
    EXPECT_EQ(CountEdges(m).unpaired, 0);
}

TEST(Subdivide, MarkedOnlyHalvesUnmarkedNeighbours)
{
    MStlBase m;
    fixtures::AddCube(m, 4000);
    MStlTriangle* marked = fixtures::Triangles(m)[2];
    // Copied now because the run removes the marked triangle, while its corners are needed for the
    // midpoint checks at the end.
    const CornerTriangle source = FromTriangle(marked);
    for (MStlTriangle* t : fixtures::Triangles(m))
        t->attributes[3] = t == marked ? SUBDIVIDE_MARK_SELECTED : SUBDIVIDE_MARK_NONE;
    const double volume = SignedVolume(m);
    RecordingNotifier notifier;
    MStlSubdivider op = Pure(m, true);
    op.notifier = &notifier;
    op.Run();
    // The marked one into four, its three neighbours into two each.
    EXPECT_EQ(m.CountTriangles(), 12u - 4u + 4u + 6u);
    // The marked triangle and the three halved neighbours; the other eight must not be reported.
    EXPECT_EQ(notifier.removed.size(), 4u);
    // Marks of 5 and above fall together in the last slot, which keeps the index inside the array.
    int marks[6] = {0, 0, 0, 0, 0, 0};
    for (MStlTriangle* t : fixtures::Triangles(m))
        ++marks[std::min<int>(SubdivideMark(t), 5)];
    EXPECT_EQ(marks[SUBDIVIDE_MARK_CREATED], 4);
    EXPECT_EQ(marks[SUBDIVIDE_MARK_NEIGHBOUR_HALF], 6);
    EXPECT_EQ(marks[SUBDIVIDE_MARK_NONE], 8);
    const EdgeCounts e = CountEdges(m);
    EXPECT_EQ(e.unpaired, 0);
    EXPECT_EQ(e.doubled, 0);
    // Edges of 4000 halve to whole units, so no allowance for rounding is needed.
    EXPECT_DOUBLE_EQ(SignedVolume(m), volume);
    for (int k = 0; k < 3; ++k) {
        const Corner a = source[k], b = source[(k + 1) % 3];
        EXPECT_TRUE(HasPoint(m, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}));
    }
}

TEST(Subdivide, UnmarkedMeshStaysAsItIs)
{
    MStlBase m;
    fixtures::AddCube(m, 4000);
    for (MStlTriangle* t : fixtures::Triangles(m))
        t->attributes[3] = SUBDIVIDE_MARK_EXCLUDED;
    // No triangle is selected, so in marked-only mode the run must leave the mesh exactly as this
    // snapshot has it.
    const auto before = Snapshot(m);
    MStlSubdivider op = Pure(m, true);
    op.Run();
    EXPECT_EQ(Snapshot(m), before);
}

TEST(Subdivide, InteriorOnlyKeepsBorderPointsAndBorderMidpoints)
{
    MStlBase m;
    AddBumpyGrid(m, 3);
    std::vector<std::pair<Corner, Corner>> border;
    for (const CornerTriangle& t : fixtures::CornerTriangles(m))
        for (int k = 0; k < 3; ++k) {
            // An edge is on the border when both ends lie on the same outer side, with x or y at 0
            // or 3000. Diagonals and inner edges fail this, as their ends do not share such a
            // coordinate.
            const Corner a = t[k], b = t[(k + 1) % 3];
            auto onSide = [](const Corner& p, const Corner& q, int axis) {
                return p[axis] == q[axis] && (p[axis] == 0 || p[axis] == 3000);
            };
            if (onSide(a, b, 0) || onSide(a, b, 1))
                border.push_back({a, b});
        }
    // Three edges on each of the four sides; a border edge belongs to one triangle and so is found
    // once.
    ASSERT_EQ(border.size(), 12u);
    MStlSubdivider op(&m, false, false, true, 30.0, 1.0);
    op.Run();
    EXPECT_EQ(m.CountTriangles(), 18u * 4u);
    for (const auto& [a, b] : border) {
        EXPECT_TRUE(HasPoint(m, a));
        // The bumps are multiples of 40: every midpoint is whole.
        EXPECT_TRUE(HasPoint(m, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}));
    }
    // The interior points were smoothed away from their places.
    int kept = 0;
    // Looks up the four inner grid points at their starting places. The check below is met as soon
    // as one of them has moved.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            kept += HasPoint(m, {i * 1000, j * 1000, int32_t(((i * 7 + j * 13) % 5) * 40)});
    EXPECT_LT(kept, 4);
    EXPECT_EQ(CountEdges(m).doubled, 0);
}

TEST(Subdivide, LoopPositionsOnTheOctahedron)
{
    struct Case {
        // Blends from the unsmoothed place to the full Loop position: at 0.5 the corner is 8000 +
        // 0.5 * (5000 - 8000) = 6500 and the edge point 4000 + 0.5 * (3000 - 4000) = 3500 on both
        // axes.
        double factor;
        Corner corner, edgePoint;
    };
    // Corner (8000, 0, 0): four neighbours summing to 0, b = 3/32, Loop position 5000.
    // Edge (8000,0,0)-(0,8000,0): (3a + 3b + c + d) / 8 with c + d = 0.
    const Case cases[] = {
        {1.0, {5000, 0, 0}, {3000, 3000, 0}},
        {0.5, {6500, 0, 0}, {3500, 3500, 0}},
        {0.0, {8000, 0, 0}, {4000, 4000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        MStlBase m;
        AddOctahedron(m, 8000);
        MStlSubdivider op(&m, false, false, false, 30.0, c.factor);
        op.Run();
        // Eight faces give 32 triangles, and six corners plus one point on each of the 12 edges
        // give 18 points.
        EXPECT_EQ(m.CountTriangles(), 32u);
        EXPECT_EQ(m.CountPoints(), 18);
        EXPECT_TRUE(HasPoint(m, c.corner));
        EXPECT_TRUE(HasPoint(m, c.edgePoint));
        const EdgeCounts e = CountEdges(m);
        EXPECT_EQ(e.unpaired, 0);
        EXPECT_EQ(e.duplicateTriangles, 0);
        EXPECT_GT(SignedVolume(m), 0);
    }
}

// A roof: two planes at right angles meeting along a ridge on the x axis at x = 0, 1000,
// 3000, 4000.
void AddRoof(MStlBase& m)
{
    // The uneven spacing makes the crease rule visible: with a and b equally far from v, (6v + a +
    // b) / 8 is v again and a ridge point would not move.
    const int32_t xs[4] = {0, 1000, 3000, 4000};
    for (int i = 0; i < 3; ++i) {
        const Corner l0{xs[i], -1000, -1000}, l1{xs[i + 1], -1000, -1000};
        const Corner r0{xs[i], 0, 0}, r1{xs[i + 1], 0, 0};
        const Corner u0{xs[i], 1000, -1000}, u1{xs[i + 1], 1000, -1000};
        // Two triangles on each slope, all facing up and away from the ridge. The ridge edge runs
        // from r1 to r0 on one side and from r0 to r1 on the other.
        Add(m, l0, l1, r1);
        Add(m, l0, r1, r0);
        Add(m, r0, r1, u1);
        Add(m, r0, u1, u0);
    }
}

TEST(Subdivide, CreasesHoldRidgesAndCorners)
{
    {
        SCOPED_TRACE("ridge");
        MStlBase m;
        AddRoof(m);
        MStlSubdivider op(&m, false, true, false, 30.0, 1.0);
        op.Run();
        // Points on two creases: (6v + a + b) / 8 along the ridge.
        EXPECT_TRUE(HasPoint(m, {1125, 0, 0}));
        // (6 * 3000 + 1000 + 4000) / 8 = 2875; the point before it comes from (6 * 1000 + 0 +
        // 3000) / 8 = 1125.
        EXPECT_TRUE(HasPoint(m, {2875, 0, 0}));
        EXPECT_FALSE(HasPoint(m, {1000, 0, 0}));
        // The crease edge between them keeps its midpoint.
        EXPECT_TRUE(HasPoint(m, {2000, 0, 0}));
        EXPECT_EQ(CountEdges(m).doubled, 0);
    }
    {
        SCOPED_TRACE("cube");
        MStlBase m;
        fixtures::AddCube(m, 8000);
        MStlSubdivider op(&m, false, true, false, 30.0, 1.0);
        op.Run();
        EXPECT_EQ(m.CountTriangles(), 48u);
        // Three creases meet at a cube corner, which must stay in place, unlike a ridge point with
        // two.
        for (int32_t x : {0, 8000})
            for (int32_t y : {0, 8000})
                for (int32_t z : {0, 8000})
                    EXPECT_TRUE(HasPoint(m, {x, y, z}));
        // Crease edges stay at their midpoints, face points in their faces: the box is kept.
        for (const Corner& p : PointSet(m)) {
            const bool onFace = std::any_of(p.begin(), p.end(), [](int32_t v) { return v == 0 || v == 8000; });
            EXPECT_TRUE(onFace);
        }
        EXPECT_TRUE(HasPoint(m, {4000, 0, 0}));
        EXPECT_EQ(CountEdges(m).unpaired, 0);
        // With the factor at 1.0, an exact volume shows that the creases kept smoothing from
        // rounding off the box.
        EXPECT_DOUBLE_EQ(SignedVolume(m), 8000.0 * 8000.0 * 8000.0);
    }
}

// A triangle with edge lengths l0 = |P1 - P0|, l1 = |P2 - P1|, l2 = |P0 - P2| (times 1000).
std::array<Corner, 3> TriangleWithEdges(double l0, double l1, double l2)
{
    // Scales lengths such as 11.5 up so that rounding to whole units hardly changes the shape.
    const double s = 1000;
    // P0 at the origin, P1 along x, P2 by the law of cosines at P0 (between l0 and l2).
    const double cosP0 = (l0 * l0 + l2 * l2 - l1 * l1) / (2 * l0 * l2);
    // For lengths 10, 7 and 8 the cosine is (100 + 64 - 49) / 160 = 0.71875, which puts P2 at
    // (5750, 5562) after scaling. The lengths must form a real triangle, or the root gets a
    // negative argument.
    const double x = l2 * cosP0, y = l2 * std::sqrt(1 - cosP0 * cosP0);
    return {Corner{0, 0, 0}, Corner{int32_t(std::lround(l0 * s)), 0, 0},
            Corner{int32_t(std::lround(x * s)), int32_t(std::lround(y * s)), 0}};
}

Corner Mid(const Corner& a, const Corner& b)
{
    // Dividing by 2.0 keeps the half that integer division would drop, and std::lround takes it
    // away from zero: 0 and 11 give 6. The piece is looked up by exact position, so this rounding
    // must agree with the subdivider's.
    return {int32_t(std::lround((a[0] + b[0]) / 2.0)), int32_t(std::lround((a[1] + b[1]) / 2.0)),
            int32_t(std::lround((a[2] + b[2]) / 2.0))};
}

TEST(Subdivide, AdaptiveSplitsByShape)
{
    struct Case {
        std::string name;
        double l0, l1, l2;
        uint32_t pieces;
        // A triangle the split must make, as corner names: 0-2 corners, 3-5 midpoints of
        // edges 0-2.
        std::array<int, 3> expected;
    };
    // Against the ratio of 1.2 set below: 11.5 / 10 = 1.15 is similar; 10.5 / 10 = 1.05 but 10 / 6
    // = 1.67 leaves one short edge; 10, 4, 7.5 is obtuse since 100 > 16 + 56.25; 10, 7, 8 is acute
    // since 100 < 49 + 64.
    const Case cases[] = {
        {"similar", 10, 11, 11.5, 4, {3, 4, 5}},
        {"two long, one short", 10, 10.5, 6, 3, {3, 1, 4}},
        {"obtuse, dissimilar", 10, 4, 7.5, 2, {1, 2, 3}},
        {"acute, dissimilar", 10, 7, 8, 4, {0, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        const auto p = TriangleWithEdges(c.l0, c.l1, c.l2);
        Add(m, p[0], p[1], p[2]);
        MStlSubdivider op = Pure(m);
        op.adaptive = true;
        op.similarityRatio = 1.2;
        op.Run();
        EXPECT_EQ(m.CountTriangles(), c.pieces);
        // The order must match the numbering used in expected: {3, 1, 4} is the piece at corner 1,
        // cut off between the midpoints of the two long edges.
        const Corner named[6] = {p[0], p[1], p[2], Mid(p[0], p[1]), Mid(p[1], p[2]), Mid(p[2], p[0])};
        EXPECT_NE(Find(m, named[c.expected[0]], named[c.expected[1]], named[c.expected[2]]), nullptr);
        // All corners start at z = 0, where every term of the volume is 0; a piece lifted out of
        // the plane could show here.
        EXPECT_NEAR(SignedVolume(m), 0, 1e-9);
        // Split flags are gone after the pass.
        for (MStlTriangle* t : fixtures::Triangles(m))
            EXPECT_EQ(t->attributes[3] & SUBDIVIDE_EDGE_BITS, 0);
    }
}

TEST(Subdivide, AdaptiveKeepsClosedMeshesConforming)
{
    MStlBase m;
    // Long thin triangles along the ring, squarer ones around the tube.
    fixtures::AddTorus(m, {0, 0, 0}, 80000, 10000, 12, 10);
    const uint32_t before = m.CountTriangles();
    MStlSubdivider op = Pure(m);
    op.adaptive = true;
    op.similarityRatio = 1.2;
    op.Run();
    EXPECT_GT(m.CountTriangles(), before);
    // Fewer than four times as many means that at least one triangle got fewer than four pieces,
    // so neighbours split in different ways and the edge checks below have something to catch.
    EXPECT_LT(m.CountTriangles(), 4 * before);
    const EdgeCounts e = CountEdges(m);
    EXPECT_EQ(e.unpaired, 0);
    EXPECT_EQ(e.doubled, 0);
    EXPECT_EQ(e.duplicateTriangles, 0);
}

TEST(Subdivide, EdgeOfOneUnitIsNotSplit)
{
    MStlBase m;
    // The midpoint of the unit edge would be at x = 0.5, which rounds onto one of its ends. The
    // triangle must then stay whole, its long edges included.
    Add(m, {0, 0, 0}, {1, 0, 0}, {0, 1000, 0});
    const auto before = Snapshot(m);
    RecordingNotifier notifier;
    MStlSubdivider op = Pure(m);
    op.notifier = &notifier;
    op.Run();
    EXPECT_EQ(Snapshot(m), before);
    EXPECT_TRUE(notifier.removed.empty());
    EXPECT_EQ(m.CountPoints(), 3);
}

TEST(Subdivide, TrianglesThatCannotSplitAreHalvedBesideSplitNeighbours)
{
    // A tetrahedron with one edge of one unit: the two faces on it cannot split, the other
    // two can, and the faces that stay must take the new points of the edges they share.
    for (const bool adaptive : {false, true}) {
        MStlBase m;
        // Edge ab has the one unit. Face acb shares ac with adc and cb with bcd, so it has to take
        // the points that those faces put on the shared edges; abd is in the same position with ad
        // and bd.
        const Corner a{0, 0, 0}, b{1, 0, 0}, c{0, 1000, 0}, d{0, 0, 1000};
        Add(m, a, c, b);
        Add(m, a, b, d);
        Add(m, a, d, c);
        Add(m, b, c, d);
        MStlSubdivider op = Pure(m);
        op.adaptive = adaptive;
        op.Run();
        EXPECT_GT(m.CountTriangles(), 4u) << adaptive;
        const EdgeCounts e = CountEdges(m);
        EXPECT_EQ(e.unpaired, 0) << adaptive;
        EXPECT_EQ(e.doubled, 0) << adaptive;
        EXPECT_EQ(e.duplicateTriangles, 0) << adaptive;
    }
}

TEST(Subdivide, LengthSelectionSplitsOnlyLongEdgedTriangles)
{
    struct Case {
        std::string name;
        int32_t legX, legY;
        uint32_t pieces;
    };
    // Thresholds: longest edge above 10000, shortest above 1000.
    const Case cases[] = {
        {"long", 20000, 20000, 4},
        {"short", 5000, 5000, 1},
        {"one short edge", 20000, 1000, 1},
    };
    // The long case has a hypotenuse of about 28284. The short one reaches only about 7071 and
    // misses the first threshold. Legs of 20000 and 1000 pass the first, but 1000 is not above
    // 1000, so the limit itself does not split.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        Add(m, {0, 0, 0}, {c.legX, 0, 0}, {0, c.legY, 0});
        MStlSubdivider op = Pure(m);
        op.lengthSelection = true;
        op.Run();
        EXPECT_EQ(m.CountTriangles(), c.pieces);
        // Pure passed false, so it is the run that switches marked-only mode on when it selects by
        // length.
        EXPECT_TRUE(op.markedOnly);
    }
}


TEST(Subdivide, NewTrianglesGoToTheSourceSurfaceOrTheTarget)
{
    for (const bool target : {false, true}) {
        SCOPED_TRACE(target ? "target surface" : "source surfaces");
        MStlBase m;
        MStlSurface* halves[2] = {m.GetSurfaceList().AddSurface(), m.GetSurfaceList().AddSurface()};
        MStlSurface* into = m.GetSurfaceList().AddSurface();
        // A helper cube supplies the corners, so that its triangles can be added to m with a
        // chosen surface each.
        MStlBase cube;
        fixtures::AddCube(cube, 4000);
        // The first 6 of the 12 triangles go to one surface and the rest to the other. Split into
        // four they make 24 on each, or 48 together on the target, which leaves the sources empty.
        int k = 0;
        for (const CornerTriangle& t : fixtures::CornerTriangles(cube))
            Add(m, t[0], t[1], t[2], halves[k++ < 6 ? 0 : 1]);
        MStlSubdivider op = Pure(m);
        if (target)
            op.targetSurface = into;
        op.Run();
        EXPECT_EQ(halves[0]->GetTriangles().GetCount(), target ? 0u : 24u);
        EXPECT_EQ(halves[1]->GetTriangles().GetCount(), target ? 0u : 24u);
        EXPECT_EQ(into->GetTriangles().GetCount(), target ? 48u : 0u);
        EXPECT_EQ(CountEdges(m).unpaired, 0);
    }
}

TEST(Subdivide, EdgePointOnAnExistingPointIsThatPoint)
{
    MStlBase m;
    MStlTriangle* split = Add(m, {0, 0, 0}, {2000, 0, 0}, {0, 2000, 0});
    // A triangle apart whose corner stands on the midpoint of the first one's edge 0.
    Add(m, {1000, 0, 0}, {500, -1000, 0}, {1500, -1000, 0});
    for (MStlTriangle* t : fixtures::Triangles(m))
        t->attributes[3] = t == split ? SUBDIVIDE_MARK_SELECTED : SUBDIVIDE_MARK_NONE;
    MStlSubdivider op = Pure(m, true);
    op.Run();
    // Four pieces and the other triangle, which touches the split one at a point but shares no
    // edge with it and so is not halved.
    EXPECT_EQ(m.CountTriangles(), 5u);
    // Three corners, three midpoints and the two remaining corners of the other triangle. A second
    // point made at (1000, 0, 0) would bring the count to 9.
    EXPECT_EQ(m.CountPoints(), 8);
    MStlPoint* shared = m.FindPoint(1000, 0, 0);
    ASSERT_NE(shared, nullptr);
    // Three of the split triangle's four and the one apart.
    EXPECT_EQ(shared->fanCount, 4u);
}

} // namespace
