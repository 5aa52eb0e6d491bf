/*
 * Checks the removal of a cap, a triangle with one very wide corner, by a cut from that corner
 * through the longest edge and on into the triangles behind it until the cut can close. Small
 * meshes go through the direct edit, through the calculator that only records the change, or
 * through the remesher variant that applies it. Results are compared by corner positions, point
 * counts and edge counts. No doubled edge, and as many unpaired edges as the outline has, show
 * that the cut left no gap or T-junction.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "kernel/reduction/MCapRemover.h"
#include "kernel/reduction/tests/RemeshTestSupport.h"

namespace {

using namespace remesh_test;

const double kCapCosine = std::cos(2.792526803190927); // 160 degrees

// The cap (0,0)-(1000,0)-(500,10) facing +z; its longest edge runs 0 -> 1000.
MStlTriangle* AddCap(MStlBase& m)
{
    return Add(m, {0, 0, 0}, {1000, 0, 0}, {500, 10, 0});
}

// Keeps corner positions rather than triangle pointers, so the state before stays comparable after
// the edit has replaced triangles.
struct CapRun {
    bool result = false;
    std::vector<CornerTriangle> before, after;
    int32_t pointsBefore = 0, pointsAfter = 0;
};

// Runs the direct edit with the cap as its only work. After a successful run the cap has been
// replaced, so callers look at the snapshots and not at the pointer.
CapRun RunEdit(MStlBase& m, MStlTriangle* cap)
{
    CapRun r;
    r.before = Snapshot(m);
    r.pointsBefore = m.CountPoints();
    CapWorkSet set{cap};
    MCapRemover remover(&set, kCapCosine, 0.0);
    r.result = remover.Run();
    r.after = Snapshot(m);
    r.pointsAfter = m.CountPoints();
    return r;
}

// Exposes the calculator's point making.
class ProbeCalculator : public MCapRemoverCalculator {
public:
    using MCapRemoverCalculator::CreateSplitPoint;
    using MCapRemoverCalculator::MCapRemoverCalculator;
};

} // namespace

TEST(CapRemover, OppositeCornerOfLongestEdge)
{
    struct Case {
        const char* name;
        MMPoint3d<double> p[3];
        int apex;
    };
    // Corner k lies opposite the edge from k + 1 to k + 2. In the third case edges 1-2 and 2-0
    // both measure about 20.6 against 10, and the earlier one gives apex 0. Three coincident
    // corners do not follow the all-equal case: the answer there is 1, not 2.
    const Case cases[] = {
        {"edge 0-1 longest", {{0, 0, 0}, {1000, 0, 0}, {500, 10, 0}}, 2},
        {"edge 2-0 longest", {{0, 0, 0}, {500, 10, 0}, {1000, 0, 0}}, 1},
        {"edges 1-2 and 2-0 tie: the first wins", {{0, 0, 0}, {10, 0, 0}, {5, 20, 0}}, 0},
        {"all three equal: edge 0-1", {{0, 0, 0}, {10, 0, 0}, {5, 8.660254037844386, 0}}, 2},
        {"three coincident corners", {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OppositeCornerOfLongestEdge(c.p), c.apex) << c.name;
}

// The order comes from corner positions, not addresses: x decides between high and low (5 against
// 0), y between higherY and high (3 against 0). A set therefore cannot hold two triangles on the
// same corners; of low and twin, the one listed first stays.
TEST(CapRemover, WorkSetRunsGreatestFirstAndEqualCornersAreOneElement)
{
    MStlBase m;
    MStlTriangle* low = Add(m, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* high = Add(m, {5, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* higherY = Add(m, {5, 3, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* twin = Add(m, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}); // a second triangle on low's corners
    ASSERT_NE(twin, low);
    CapWorkSet set{low, high, twin, higherY};
    ASSERT_EQ(set.size(), 3u);
    auto it = set.begin();
    EXPECT_EQ(*it++, higherY);
    EXPECT_EQ(*it++, high);
    EXPECT_EQ(*it, low);
}

// With no triangle across the longest edge the cut has nowhere to go on, so even the cap itself
// must stay whole.
TEST(CapRemover, LongestEdgeOnABorderChangesNothing)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    const CapRun r = RunEdit(m, cap);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.after, r.before);
    EXPECT_EQ(r.pointsAfter, r.pointsBefore);
}

// The foot of the apex is q = (500, 0). W lies 1 unit off the cutting plane, so the cut ends in W
// instead of making a second point close to it. Cap and neighbour are each halved through q, which
// gives four triangles and one new point.
TEST(CapRemover, FarCornerOnTheCutClosesInTheNeighbour)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    Add(m, {1000, 0, 0}, {0, 0, 0}, {501, -800, 0}); // W within 2.0 of the plane x = 500
    const CapRun r = RunEdit(m, cap);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.pointsAfter, r.pointsBefore + 1);
    const Corner q{500, 0, 0}, w{501, -800, 0}, a{1000, 0, 0}, b{0, 0, 0};
    std::vector<CornerTriangle> expected = {
        Canonical({{b, q, Corner{500, 10, 0}}}), Canonical({{Corner{500, 10, 0}, q, a}}),
        Canonical({{q, w, a}}), Canonical({{q, b, w}})};
    // Snapshot returns its triangles in sorted order, so the expected list needs the same order
    // for a direct comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(r.after, expected);
    EXPECT_EQ(CountEdges(m).doubled, 0);
    EXPECT_EQ(CountEdges(m).unpaired, 4);
}

TEST(CapRemover, SteepFarCornerCarriesTheCutOn)
{
    // W sees the foot at 10 degrees from A and 170 from B: closing there would leave a cap.
    MStlBase m;
    // From the foot (500, 0) the direction to W is (985, -174), 10 degrees off the edge. A cut
    // ending in W would give the triangle foot-b-w 170 degrees at the foot, beyond the 160 degree
    // limit. The cut goes on across b-w to z, which lies on the plane x = 500.
    MStlTriangle* cap = AddCap(m);
    const Corner a{1000, 0, 0}, b{0, 0, 0}, w{1485, -174, 0}, z{500, -1000, 0};
    Add(m, a, b, w);
    Add(m, w, b, z);
    const CapRun r = RunEdit(m, cap);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.pointsAfter, r.pointsBefore + 2); // the foot and the crossing of edge b-w
    // The cap gives two triangles, the neighbour with two split edges three, and the last one two.
    EXPECT_EQ(r.after.size(), 7u);
    EXPECT_FALSE(Find(m, w, b, z)); // the third triangle was cut as well
    EXPECT_EQ(CountEdges(m).doubled, 0);
    EXPECT_EQ(CountEdges(m).unpaired, 5);
}

TEST(CapRemover, FootOnAnExistingPointChangesNothing)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    Add(m, {1000, 0, 0}, {0, 0, 0}, {500, -800, 0});
    // The point belongs to no triangle, yet its position alone is enough to refuse the foot. As
    // this is the first point of the cut, nothing has been split yet.
    m.AddPoint(500, 0, 0);
    const CapRun r = RunEdit(m, cap);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.after, r.before);
    EXPECT_EQ(r.pointsAfter, r.pointsBefore);
}

TEST(CapRemover, CutStoppedAtARefusedPointSplitsTheEdgeBehindIt)
{
    // The crossing of edge b-w truncates onto a point that exists: the cut stops in the
    // neighbour and the edge it came through is split, so the mesh stays conforming.
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    const Corner a{1000, 0, 0}, b{0, 0, 0}, w{1485, -174, 0}, z{500, -1000, 0};
    Add(m, a, b, w);
    Add(m, w, b, z);
    const MMPoint3d<double> bw{1485.0, -174.0, 0.0};
    // b is the origin, so the crossing with x = 500 is at t = 500 / 1485, y = -58.6. The cast
    // drops the fraction, and the blocking point has to sit at -58 to be hit.
    const double t = 500.0 / bw.x;
    m.AddPoint(500, int32_t(bw.y * t), 0);
    const CapRun r = RunEdit(m, cap);
    // False means that the cut was not completed, not that the mesh is unchanged, so the edges are
    // checked here instead of a snapshot.
    EXPECT_FALSE(r.result);
    const EdgeCounts e = CountEdges(m);
    EXPECT_EQ(e.doubled, 0);
    EXPECT_EQ(e.unpaired, 5); // the outline of the three triangles, nothing inside
}

TEST(CapRemover, WalkRoundAClosedRingEnds)
{
    // A closed band of thin triangles: the cut goes round and meets its own cut.
    MStlBase m;
    fixtures::AddTorus(m, {0, 0, 0}, 20000.0, 3000.0, 24, 6);
    std::vector<MStlTriangle*> all = fixtures::Triangles(m);
    CapWorkSet set{all.front()};
    // With a limit this close to 1, any angle above about 0.08 degrees counts as a cap, so the
    // walk finds no acceptable place to close and keeps going round the band. Both record lists
    // may be null.
    MCapRemoverCalculator calculator(&set, nullptr, nullptr, 3, 0.999999);
    calculator.Run(); // ends, whatever it answers
    SUCCEED();
}

// Entry i of one list belongs to entry i of the other, the cap first and then the triangles in the
// order the cut reaches them. The links point at entries the other list holds, so both lists must
// live as long as the links are followed.
TEST(CapRemoverCalculator, RecordsWithoutTouchingTheMesh)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    MStlTriangle* n = Add(m, {1000, 0, 0}, {0, 0, 0}, {501, -800, 0});
    const auto before = Snapshot(m);
    const int32_t points = m.CountPoints();
    CapWorkSet set{cap};
    RemovedTriangleRecords removed;
    ReplacementRecords replacements;
    MCapRemoverCalculator calculator(&set, &removed, &replacements, 3, kCapCosine);
    EXPECT_TRUE(calculator.Run());
    EXPECT_EQ(Snapshot(m), before);
    EXPECT_EQ(m.CountPoints(), points);
    ASSERT_EQ(removed.size(), 2u);
    ASSERT_EQ(replacements.size(), 2u);
    EXPECT_EQ(removed[0]->triangle, cap);
    EXPECT_EQ(removed[1]->triangle, n);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(removed[i]->replacement, replacements[i].get());
        EXPECT_EQ(replacements[i]->removed, removed[i].get());
        EXPECT_EQ(replacements[i]->triangles.size(), 2u);
        EXPECT_EQ(removed[i]->colour, 0x80FFFFFFu);
    }
}

// The calls depend on their order, because the calculator remembers positions it has handed out:
// the first makes (10, 5, 1) and the second truncates to the same place. Positions are compared
// after truncation, so 1000.4 meets the cap's corner at 1000. 3.0e9 is beyond the int32 maximum of
// 2147483647.
TEST(CapRemoverCalculator, RefusesPositionsTheEditWouldRefuse)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    CapWorkSet set{cap};
    ProbeCalculator calculator(&set, nullptr, nullptr, 3, kCapCosine);
    EXPECT_TRUE(calculator.CreateSplitPoint({10.2, 5.7, 1.0}));
    EXPECT_FALSE(calculator.CreateSplitPoint({10.9, 5.1, 1.9})) << "truncates onto a point made earlier";
    EXPECT_FALSE(calculator.CreateSplitPoint({1000.4, 0.0, 0.0})) << "a mesh point";
    EXPECT_FALSE(calculator.CreateSplitPoint({3.0e9, 0.0, 0.0})) << "no int32 position";
    EXPECT_FALSE(calculator.CreateSplitPoint({std::nan(""), 0.0, 0.0}));
    EXPECT_TRUE(calculator.CreateSplitPoint({-10.9, 5.1, 1.9})) << "truncation is toward zero";
}

TEST(CapRemoverForRemesher, AppliesWhatTheCalculatorRecorded)
{
    struct Case {
        const char* name;
        std::vector<std::array<Corner, 3>> neighbours;
    };
    const Case cases[] = {
        {"closes in the neighbour", {{{{1000, 0, 0}, {0, 0, 0}, {501, -800, 0}}}}},
        {"carried into a second neighbour",
         {{{{1000, 0, 0}, {0, 0, 0}, {1485, -174, 0}}}, {{{1485, -174, 0}, {0, 0, 0}, {500, -1000, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        MStlTriangle* cap = AddCap(m);
        for (const auto& t : c.neighbours)
            Add(m, t[0], t[1], t[2]);
        CapWorkSet set{cap};
        RemovedTriangleRecords removed;
        ReplacementRecords replacements;
        MCapRemoverCalculator calculator(&set, &removed, &replacements, 3, kCapCosine);
        ASSERT_TRUE(calculator.Run());
        std::vector<CornerTriangle> recorded;
        for (const auto& r : replacements)
            for (const RemeshTriangle& t : r->triangles)
                recorded.push_back(FromRecord(t));

        // The calculator left the mesh as it was, so the same cap can be worked on again.
        CapWorkSet again{cap};
        std::vector<MStlTriangle*> output;
        MCapRemoverForRemesher remover(&again, &output, kCapCosine);
        EXPECT_TRUE(remover.Run());
        std::vector<CornerTriangle> made;
        for (const MStlTriangle* t : output)
            made.push_back(FromTriangle(t));
        // Neither list is sorted: the edit must create the triangles in the very order in which
        // they were recorded.
        EXPECT_EQ(made, recorded);
        // Each triangle of these meshes is touched by the cut, so the output is the whole mesh:
        // four triangles in the first case, seven in the second.
        EXPECT_EQ(m.CountTriangles(), made.size());
    }
}

TEST(CapRemoverForRemesher, SourceCornersKeepTheirTexturePairsAndTheFootIsInterpolated)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    Add(m, {1000, 0, 0}, {0, 0, 0}, {501, -800, 0});
    MStlTexture* texture = m.GetTextureFactory().CreateTexture();
    // u = x / 1000 + 0.25, v = y / 1000 - 0.5 at every corner.
    auto uvOf = [](const MStlPoint* p, float& u, float& v) {
        // The pair is linear in x and y, so correct interpolation at the foot gives the formula's
        // own value there: (500, 0) has u = 0.75, v = -0.5. The foot gets a tolerance for
        // rounding; old corners must match exactly, since their pairs are carried over and not
        // computed again.
        u = float(p->x / 1000.0 + 0.25);
        v = float(p->y / 1000.0 - 0.5);
    };
    m.ForEachTriangle([&](MStlTriangle* t) {
        float uv[6];
        for (int k = 0; k < 3; ++k)
            uvOf(t->points[k], uv[k], uv[k + 3]);
        texture->AddTriangle(t, uv, true);
    });
    CapWorkSet set{cap};
    std::vector<MStlTriangle*> output;
    MCapRemoverForRemesher remover(&set, &output, kCapCosine);
    ASSERT_TRUE(remover.Run());
    ASSERT_EQ(output.size(), 4u);
    for (const MStlTriangle* t : output) {
        float uv[6];
        ASSERT_TRUE(texture->GetTriangleUV(uv, t, true));
        for (int k = 0; k < 3; ++k) {
            float u, v;
            uvOf(t->points[k], u, v);
            // The apex also has x = 500, so y is needed to tell the foot from it.
            const bool foot = t->points[k]->x == 500 && t->points[k]->y == 0;
            if (foot) {
                EXPECT_NEAR(uv[k], u, 1e-4);
                EXPECT_NEAR(uv[k + 3], v, 1e-4);
            } else {
                EXPECT_EQ(uv[k], u);
                EXPECT_EQ(uv[k + 3], v);
            }
        }
    }
}

TEST(CapRemoverForRemesher, DeletedTrianglesLeaveTheOutputList)
{
    MStlBase m;
    MStlTriangle* cap = AddCap(m);
    MStlTriangle* other = Add(m, {0, 0, 5}, {10, 0, 5}, {0, 10, 5});
    MStlTriangle* third = Add(m, {0, 0, 9}, {10, 0, 9}, {0, 10, 9});
    CapWorkSet set{cap};
    std::vector<MStlTriangle*> output{other, third};
    MCapRemoverForRemesher remover(&set, &output, kCapCosine);
    // Run is never called: while the remover exists, deleting a triangle from the mesh also takes
    // it out of the output list, which would otherwise keep a dangling pointer.
    m.RemoveTriangle(other);
    EXPECT_EQ(output, std::vector<MStlTriangle*>{third});
}
