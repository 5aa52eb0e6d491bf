/*
 * Tests the triangle trees and the collision and clearance checks built on them, using generated
 * boxes and spheres whose contacts can be worked out by hand. The low-level tests cover triangle
 * pairs, segment distances and turned boxes; the tree tests then look at node structure, caching
 * and queries, comparing the box query with a plain scan. The clearance tests mark triangles of
 * two placed meshes, and the collision set reports pairs of whole meshes in standard or compact
 * storage. Results are gathered in ordered sets where the order of discovery must not matter,
 * which also lets runs with one and several threads be compared directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <omp.h>

#include "kernel/mesh/queries/CompactCollisionSet.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/queries/TriangleClearance.h"
#include "kernel/geometry/trees/BoxOverlap.h"
#include "WithThreads.h"

using namespace MeshQueries;

namespace {

// A closed box from (x, y, z) of the sizes.
MStlBase* Block(int32_t sx, int32_t sy, int32_t sz, int32_t x = 0, int32_t y = 0, int32_t z = 0,
                MStlBase* into = nullptr)
{
    // With `into` null the caller owns the new mesh. Otherwise the same pointer comes back and
    // still belongs to whoever passed it, so it must not be wrapped in a second owner.
    MStlBase* m = into ? into : new MStlBase();
    const int32_t v[8][3] = {{x, y, z},           {x + sx, y, z},           {x + sx, y + sy, z},
                             {x, y + sy, z},      {x, y, z + sz},           {x + sx, y, z + sz},
                             {x + sx, y + sy, z + sz}, {x, y + sy, z + sz}};
    // Two triangles per face, wound so that their normals point outwards: {0, 2, 1} at the low z
    // side has its normal along -z.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

// A UV sphere of radius r: 2 * rings * segments triangles.
MStlBase* Sphere(int32_t r, int rings, int segments)
{
    auto* m = new MStlBase();
    // Rounding to integers closes the surface: column j = segments lands on the same coordinates
    // as column 0, and all points of a pole ring fall on one point.
    const auto point = [&](int i, int j, int32_t out[3]) {
        const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
        out[0] = int32_t(std::lround(r * std::sin(theta) * std::cos(phi)));
        out[1] = int32_t(std::lround(r * std::sin(theta) * std::sin(phi)));
        out[2] = int32_t(std::lround(r * std::cos(theta)));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            int32_t a[3], b[3], c[3], d[3];
            point(i, j, a), point(i + 1, j, b), point(i + 1, j + 1, c), point(i, j + 1, d);
            // In the first ring a and d are both the pole, and in the last ring b and c are, so
            // one of the two triangles would have no area and is left out. A sphere of 40 rings
            // and 80 segments thus adds 2 * 39 * 80 = 6240 triangles.
            if (i > 0)
                m->AddTriangle(a, b, d);
            if (i + 1 < rings)
                m->AddTriangle(b, c, d);
        }
    return m;
}

MMTransformMatrix Moved(double x, double y, double z)
{
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(x, y, z));
    return t;
}

// A pair check of a and b with their own markings, b placed by `placeB`.
ClearanceRequest PairRequest(MStlBase* a, IStlMarkTriangles* ma, MStlBase* b, IStlMarkTriangles* mb,
                             const MMTransformMatrix& placeB, double clearance)
{
    // transformA keeps its default, so only b is moved unless the caller sets it afterwards. The
    // request holds plain pointers, and the meshes and markings must outlive the check.
    ClearanceRequest request;
    request.meshA = a;
    request.meshB = b;
    request.markingA = ma;
    request.markingB = mb;
    request.transformB = placeB;
    request.clearance = clearance;
    return request;
}

// Gathers the reported triangle pairs. The set drops repeats and hides the order of arrival, so a
// sequential and a parallel search can be compared with a plain equality.
struct Collect : CollisionPredicate {
    explicit Collect(bool parallel) : parallel(parallel) {}
    void operator()(MStlTriangle* a, MStlTriangle* b) override { pairs.emplace(a, b); }
    bool IsParallel() const override { return parallel; }
    bool parallel;
    std::set<std::pair<MStlTriangle*, MStlTriangle*>> pairs;
};

// TrianglesIntersect takes the normals from its caller. They are scaled to unit length here, so
// both triangles need a nonzero area; a degenerate one would divide by zero.
bool Intersect(const double a[3][3], const double b[3][3])
{
    const auto normal = [](const double t[3][3], double n[3]) {
        const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
        const double v[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
        n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k)
            n[k] /= l;
    };
    double na[3], nb[3];
    normal(a, na);
    normal(b, nb);
    return TrianglesIntersect(a, na, b, nb);
}

} // namespace

TEST(TriangleTest, SeparatingAxesWithTouchTolerance)
{
    const double t = TRIANGLE_TOUCH_TOLERANCE;
    const double base[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct Case {
        const char* what;
        double other[3][3];
        bool intersects;
    };
    // The gaps are multiples of the tolerance t, to pin the decision on both sides of it: t / 2
    // counts as contact, 2 * t does not. In the last case each triangle straddles the plane of the
    // other, so neither normal separates them. Only the cross product of the slanted edge of the
    // base and the vertical edge, the direction (1, 1, 0), shows the gap of about 0.0014.
    const Case cases[] = {
        {"crossing", {{2, 2, -5}, {2, 2, 5}, {3, 8, 5}}, true},
        {"coplanar overlap", {{1, 1, 0}, {11, 1, 0}, {1, 11, 0}}, true},
        {"same triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, true},
        {"coplanar apart beyond t", {{10 + 4 * t, 0, 0}, {20, 0, 0}, {10 + 4 * t, 10, 0}}, false},
        {"coplanar touching", {{10, 0, 0}, {20, 0, 0}, {10, 10, 0}}, true},
        {"above within t", {{0, 0, t / 2}, {10, 0, t / 2}, {0, 10, 1}}, true},
        {"above beyond t", {{0, 0, 2 * t}, {10, 0, 2 * t}, {0, 10, 1}}, false},
        {"parallel plane", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}, false},
        {"edge against edge, apart", {{5 + 1e-3, 5 + 1e-3, -1}, {20, 20, -1}, {5 + 1e-3, 5 + 1e-3, 1}}, false},
    };
    for (const Case& c : cases) {
        // Both orders are asked, since the answer must not depend on which triangle supplies the
        // first normal.
        EXPECT_EQ(Intersect(base, c.other), c.intersects) << c.what;
        EXPECT_EQ(Intersect(c.other, base), c.intersects) << c.what << " (swapped)";
    }
}

TEST(TriangleTest, DistancesOfSegmentsAndTriangles)
{
    const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
    const double q0[3] = {5, 3, 4}, q1[3] = {5, 3, 10};
    // The result is a squared distance. The nearest points are (5, 0, 0) and (5, 3, 4), which
    // gives 3 * 3 + 4 * 4 = 25.
    EXPECT_DOUBLE_EQ(SegmentDistance2(p0, p1, q0, q1), 25.0);
    const double a[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const double above[3][3] = {{1, 1, 3}, {2, 1, 3}, {1, 2, 3}};
    const double crossing[3][3] = {{1, 1, -1}, {2, 1, 1}, {1, 2, 1}};
    EXPECT_DOUBLE_EQ(TriangleDistance2(a, above), 9.0);
    // The edge from (1, 1, -1) to (2, 1, 1) passes z = 0 at (1.5, 1, 0), inside the base triangle,
    // so the distance is zero although no corners or edges touch.
    EXPECT_DOUBLE_EQ(TriangleDistance2(a, crossing), 0.0);
}

TEST(BoxOverlapTest, RotatedBoxes)
{
    const double a[6] = {0, 10, 0, 10, 0, 10};
    const double b[6] = {-1, 1, -1, 1, 0, 10};
    MMTransformMatrix turn;
    turn.SetRotationZYX(0, 0, 45);
    struct Case {
        double x, y;
        bool overlap;
    };
    // A unit square turned by 45 degrees reaches sqrt(2) from its centre.
    const Case cases[] = {{-1.3, 5, true}, {-1.5, 5, false}, {11.4, 5, true}, {5, 5, true}, {-1.3, -1.3, false}};
    // At x = -1.3 the turned corner reaches about 0.11 and overlaps; at -1.5 it stops near -0.09.
    // In the last case the upright bounds of the turned box still overlap box a on both axes, but
    // its flat side, 1 from the centre, faces a corner about 1.84 away. Only an axis of the turned
    // box separates them.
    for (const Case& c : cases) {
        MMTransformMatrix t = turn;
        // The turn has to apply before the shift. In the other order the offset itself would be
        // turned and the centre would not end up at (c.x, c.y).
        t.PreMultiply(Moved(c.x, c.y, 0));
        EXPECT_EQ(BoxesOverlapUnderTransform(t, a, b), c.overlap) << c.x << " " << c.y;
    }
}

TEST(M3DTriangleTreeTest, LeavesStraddlingAndTheCache)
{
    // At most 30 triangles: one leaf.
    std::unique_ptr<MStlBase> small(Block(10, 10, 10));
    auto tree = GetTriangleTree(small.get());
    ASSERT_TRUE(tree && tree->GetRoot());
    EXPECT_TRUE(tree->GetRoot()->IsLeaf());
    EXPECT_EQ(tree->CountTriangles(), 12u);

    // Forty thin triangles through one point straddle the middle on every axis: a leaf
    // after three splits that keep them all together, whatever their number.
    std::unique_ptr<MStlBase> star(new MStlBase());
    for (int k = 0; k < 40; ++k) {
        const double a = 2 * M_PI * k / 40;
        const int32_t p[3] = {int32_t(1000 * std::cos(a)), int32_t(1000 * std::sin(a)), -1000};
        const int32_t q[3] = {-p[0], -p[1], 1000};
        const int32_t r[3] = {-p[0] + 1, -p[1], 1000};
        star->AddTriangle(p, q, r);
    }
    auto starTree = GetTriangleTree(star.get());
    const M3DTriangleTree::Node* node = starTree->GetRoot();
    // Only children[0] has to be followed, because the loop requires the second child to be null
    // at each level.
    int depth = 0;
    while (!node->IsLeaf()) {
        ASSERT_EQ(node->children[1], nullptr) << "a single straddling child";
        node = node->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(node->Count(), 40u);
    // One bit per axis: 1 + 2 + 4 means that x, y and z have all been tried, which matches the
    // three levels counted above. Without such a stop, a group that cannot be divided would be
    // split for ever.
    EXPECT_EQ(node->exhausted, 7);

    // A large mesh splits; every node's triangles lie inside its box.
    std::unique_ptr<MStlBase> ball(Sphere(100000, 40, 80));
    auto ballTree = GetTriangleTree(ball.get());
    EXPECT_GT(ballTree->CountNodes(), 10u);
    std::vector<const M3DTriangleTree::Node*> stack{ballTree->GetRoot()};
    while (!stack.empty()) {
        const M3DTriangleTree::Node* n = stack.back();
        stack.pop_back();
        // A leaf holds at most 30 triangles unless a straddling run used up every axis
        // (the fans round the poles).
        if (n->IsLeaf() && n->exhausted != 7) {
            EXPECT_LE(n->Count(), 30u);
        }
        // A node covers the half-open range first..last of the tree's own triangle order. Boxes
        // are stored as low and high per axis, so axis a uses the entries 2 * a and 2 * a + 1.
        for (uint32_t i = n->first; i < n->last; ++i) {
            int32_t b[6];
            ballTree->GetTriangleBox(i, b);
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(b[2 * a], n->box[2 * a]);
                EXPECT_LE(b[2 * a + 1], n->box[2 * a + 1]);
            }
        }
        // Children are filled from the front, so the first null ends the list.
        for (int c = 0; c < 3 && n->children[c]; ++c)
            stack.push_back(n->children[c]);
    }

    // Reused until the mesh changes, then rebuilt once.
    EXPECT_EQ(GetTriangleTree(ball.get()), ballTree);
    EXPECT_EQ(ballTree->GetBuildCount(), 1u);
    // Moving the mesh makes the tree stale. The next request rebuilds it inside the same object,
    // which is why ballTree, fetched before the move, shows the new count; the request after that
    // finds it up to date.
    ball->Translate(5, 0, 0);
    GetTriangleTree(ball.get());
    GetTriangleTree(ball.get());
    EXPECT_EQ(ballTree->GetBuildCount(), 2u);

    // The cached tree dies with its mesh.
    MStlBase* gone = ball.release();
    EXPECT_TRUE(HasCachedTriangleTree(gone));
    delete gone;
    EXPECT_EQ(MStlDependency<M3DTriangleTreeProperty>::CountFor(gone), 0u);
}

// The box query gives exactly the triangles whose padded boxes meet the box, against a scan.
TEST(M3DTriangleTreeTest, BoxQueryAgainstAScan)
{
    std::unique_ptr<MStlBase> sphere(Sphere(100000, 40, 80));
    auto tree = GetTriangleTree(sphere.get());
    ASSERT_TRUE(tree);
    const int32_t boxes[][6] = {
        {-200000, 200000, -200000, 200000, -200000, 200000}, // everything
        {-10, 10, -10, 10, -10, 10},                         // the empty middle
        {90000, 110000, -5000, 5000, -5000, 5000},           // a patch of the surface
        {0, 0, 0, 0, 99990, 100010},                         // the pole, one point wide
        {300000, 400000, 0, 1, 0, 1},                        // far away
    };
    for (const auto& q : boxes) {
        std::vector<uint32_t> found;
        tree->CollectInBox(q, found);
        std::set<uint32_t> got(found.begin(), found.end()), want;
        // Equal sizes mean that no triangle was reported twice; the set alone would hide repeats.
        EXPECT_EQ(got.size(), found.size());
        for (uint32_t i = 0; i < tree->CountTriangles(); ++i) {
            int32_t b[6];
            tree->GetTriangleBox(i, b);
            // Touching counts as meeting, hence <= and >= on each axis. The query that is a single
            // point wide in x and y depends on this to find the triangles at the pole.
            if (b[0] <= q[1] && b[1] >= q[0] && b[2] <= q[3] && b[3] >= q[2] && b[4] <= q[5] && b[5] >= q[4])
                want.insert(i);
        }
        EXPECT_EQ(got, want);
    }
}

TEST(M3DTriangleTreeTest, ParallelEqualsSequential)
{
    std::unique_ptr<MStlBase> a(Sphere(100000, 30, 60)), b(Sphere(80000, 24, 48));
    auto treeA = GetTriangleTree(a.get());
    auto treeB = GetTriangleTree(b.get());
    const MMTransformMatrix placeA = Moved(1000, 0, 0);
    // The centres end up about 120700 apart, less than the radii 100000 + 80000 and more than
    // their difference, so the two surfaces cross.
    MMTransformMatrix placeB = Moved(120000, 20000, 0);
    placeB.PreMultiply(MMTransformMatrix()); // a plain placement
    Collect sequential(false), parallel(true);
    EXPECT_TRUE(IntersectTrees(placeA, &sequential, *treeA, *treeB, placeB));
    EXPECT_TRUE(IntersectTrees(placeA, &parallel, *treeA, *treeB, placeB));
    EXPECT_FALSE(sequential.pairs.empty());
    EXPECT_EQ(sequential.pairs, parallel.pairs);
    // Without a predicate the call only answers whether anything meets. The second placement puts
    // the centres 499000 apart, far beyond the sum of the radii.
    EXPECT_TRUE(IntersectTrees(placeA, nullptr, *treeA, *treeB, placeB));
    EXPECT_FALSE(IntersectTrees(placeA, nullptr, *treeA, *treeB, Moved(500000, 0, 0)));

    // Two copies of one mesh placed alike: every triangle meets its copy.
    Collect same(false);
    // One tree is used for both sides. Neighbouring triangles touch as well and are reported, so
    // only the pairs of a triangle with itself are counted.
    IntersectTrees(placeA, &same, *treeA, *treeA, placeA);
    std::set<MStlTriangle*> met;
    for (const auto& [x, y] : same.pairs)
        if (x == y)
            met.insert(x);
    EXPECT_EQ(met.size(), size_t(treeA->CountTriangles()));
}

TEST(ClearanceTest, CubesHalfAUnitApart)
{
    std::unique_ptr<MStlBase> a(Block(10000, 10000, 10000)), b(Block(10000, 10000, 10000));
    struct Case {
        double clearance;
        bool marked;
    };
    const Case cases[] = {{0.25, false}, {1.0, true}};
    for (const Case& c : cases) {
        // Fresh markings for each case, so that marks from one clearance cannot leak into the
        // next.
        MStlMarkTrianglesDefault ma(a.get()), mb(b.get());
        ClearanceCheckPair(PairRequest(a.get(), &ma, b.get(), &mb, Moved(10000.5, 0, 0), c.clearance));
        int countA = 0, countB = 0;
        bool facingA = true, facingB = true;
        a->ForEachTriangle([&](MStlTriangle* t) {
            // Corners are in the mesh's own coordinates, so the facing side of a is x = 10000 and
            // that of b is x = 0, whatever the placement. Triangles of the adjoining sides also
            // reach the gap of 0.5 and may be marked, so only the facing ones are checked one by
            // one.
            const bool onFace = t->points[0]->x == 10000 && t->points[1]->x == 10000 && t->points[2]->x == 10000;
            countA += ma.IsMarked(t);
            if (onFace)
                facingA = facingA && ma.IsMarked(t);
        });
        b->ForEachTriangle([&](MStlTriangle* t) {
            const bool onFace = t->points[0]->x == 0 && t->points[1]->x == 0 && t->points[2]->x == 0;
            countB += mb.IsMarked(t);
            if (onFace)
                facingB = facingB && mb.IsMarked(t);
        });
        EXPECT_EQ(countA > 0, c.marked) << c.clearance;
        EXPECT_EQ(countB > 0, c.marked) << c.clearance;
        if (c.marked) {
            EXPECT_TRUE(facingA && facingB);
        }
    }

}

TEST(ClearanceTest, FlattenedPlacementIsReportedNotGuessed)
{
    std::unique_ptr<MStlBase> a(Block(10000, 10000, 10000)), b(Block(10000, 10000, 10000));
    MMTransformMatrix flat;
    // Scaling z by zero leaves a matrix without an inverse. Each side is flattened in turn,
    // because the check has to refuse either one.
    flat.SetScale(1.0, 1.0, 0.0);
    struct Case {
        bool flatA, flatB, ok;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        MStlMarkTrianglesDefault ma(a.get()), mb(b.get());
        ClearanceRequest request =
            PairRequest(a.get(), &ma, b.get(), &mb, c.flatB ? flat : Moved(10000.5, 0, 0), 1.0);
        request.transformA = c.flatA ? flat : MMTransformMatrix();
        EXPECT_EQ(ClearanceCheckPair(request), c.ok) << c.flatA << c.flatB;
    }
}

namespace {

// The marked triangles of a marking, as their corners.
std::set<std::vector<int32_t>> MarkedCorners(MStlBase& mesh, const IStlMarkTriangles& marks)
{
    // The nine corner coordinates identify a triangle without its address. They are the mesh's own
    // coordinates, before any placement.
    std::set<std::vector<int32_t>> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (marks.IsMarked(t))
            out.insert({t->points[0]->x, t->points[0]->y, t->points[0]->z, t->points[1]->x, t->points[1]->y,
                        t->points[1]->z, t->points[2]->x, t->points[2]->y, t->points[2]->z});
    });
    return out;
}

} // namespace

TEST(ClearanceTest, IntersectingPartsMarkTheTrianglesThatMeet)
{
    std::unique_ptr<MStlBase> a(Block(10000, 10000, 10000)), b(Block(10000, 10000, 10000));
    MStlMarkTrianglesDefault ma(a.get()), mb(b.get());
    // B covers 5000..15000 on each axis. No corner of A exceeds 10000, so a coordinate sum of
    // 30000 means that all three corners lie on that high side. Three sides of two triangles each
    // give the 6 expected below, and B meets A with its three low sides in the same way.
    ASSERT_TRUE(ClearanceCheckPair(PairRequest(a.get(), &ma, b.get(), &mb, Moved(5000, 5000, 5000), 0.0)));
    // B overlaps A's upper corner: A's faces at the high sides cross B, those at 0 stay clear.
    for (const auto& corners : MarkedCorners(*a, ma))
        EXPECT_TRUE(corners[0] + corners[3] + corners[6] == 30000 || corners[1] + corners[4] + corners[7] == 30000 ||
                    corners[2] + corners[5] + corners[8] == 30000);
    EXPECT_EQ(MarkedCorners(*a, ma).size(), 6u);
    EXPECT_EQ(MarkedCorners(*b, mb).size(), 6u);
}

TEST(ClearanceTest, ThreadCountChangesNothing)
{
    std::unique_ptr<MStlBase> a(Sphere(100000, 30, 60)), b(Sphere(80000, 24, 48));
    std::set<std::vector<int32_t>> marked[2];
    for (int k = 0; k < 2; ++k)
        WithThreads(k == 0 ? 1 : 4, [&] {
            MStlMarkTrianglesDefault ma(a.get()), mb(b.get());
            // The radii add up to 180000, so a shift of 185000 leaves a gap of about 5000, within
            // the clearance of 10000. A failed ASSERT leaves only this lambda; the set then stays
            // empty and the comparisons after the loop still run.
            ASSERT_TRUE(ClearanceCheckPair(PairRequest(a.get(), &ma, b.get(), &mb, Moved(185000, 0, 0), 10000.0)));
            marked[k] = MarkedCorners(*a, ma);
            for (const auto& c : MarkedCorners(*b, mb))
                marked[k].insert(c);
        });
    EXPECT_FALSE(marked[0].empty());
    EXPECT_EQ(marked[0], marked[1]);
}

TEST(ClearanceTreeTest, SmallMeshesAndStraddlingRunsEndInLeaves)
{
    // Ten triangles apart from each other fit one leaf; the eleventh splits it.
    MStlBase row;
    // The triangles and the tree are made anew in each round because the mesh has grown. With k =
    // 9 there are ten triangles and the root is still a leaf; k = 10 brings the eleventh.
    for (int32_t k = 0; k < 11; ++k) {
        row.AddTriangle(1000 * k, 0, 0, 1000 * k + 500, 0, 0, 1000 * k, 500, 0);
        const ClearanceTriangles triangles(row);
        const ClearanceTree tree(triangles);
        ASSERT_NE(tree.GetRoot(), nullptr);
        EXPECT_EQ(tree.GetRoot()->IsLeaf(), k < 10) << k + 1;
    }

    // Forty triangles that all cross the middle of the box on every axis stay together.
    MStlBase fan;
    for (int k = 0; k < 40; ++k)
        fan.AddTriangle(-1000 - k, -1000, -1000, 1000, 1000 + k, 1000, -1000, 1000, 1000 - k);
    const ClearanceTriangles crossing(fan);
    const ClearanceTree straddling(crossing);
    const BoxTreeCore::Node* node = straddling.GetRoot();
    ASSERT_NE(node, nullptr);
    int depth = 0;
    while (!node->IsLeaf()) {
        ASSERT_EQ(node->m_children[1], nullptr) << "one group only";
        node = node->m_children[0];
        ++depth;
    }
    // The nodes here also hold a half-open range, m_begin..m_end, and all forty triangles have to
    // arrive in the one leaf.
    EXPECT_EQ(node->m_end - node->m_begin, 40u);
    EXPECT_LE(depth, 3);

    const ClearanceTriangles none(*std::make_unique<MStlBase>());
    // An empty mesh gives a null root, so code that walks the tree has to test for it first.
    EXPECT_EQ(ClearanceTree(none).GetRoot(), nullptr);
}

TEST(CompactCollisionSetTest, PairsLargestFirstWithTheClearance)
{
    std::unique_ptr<MStlBase> large(Sphere(100000, 30, 60)), middle(Sphere(50000, 20, 40)), small(Block(10000, 10000, 10000));
    // The large sphere in compact storage, the others standard.
    large->GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(large->GetStorageState(), MStlStorageState::Compact);
    for (const int threads : {1, 4})
        WithThreads(threads, [&] {
            CompactCollisionSet set;
            // AddMesh and AddCompactMesh share one numbering and return the index that the pairs
            // later use.
            EXPECT_EQ(set.AddMesh(small.get(), Moved(95000, 0, 0)), 0);
            EXPECT_EQ(set.AddMesh(middle.get(), Moved(400000, 0, 0)), 1);
            EXPECT_EQ(set.AddCompactMesh(&large->GetHybrid().GetCompact(), MMTransformMatrix()), 2);
            // The return value is not a success flag: it is false here although nothing failed,
            // and true for an empty set. Errors are reported by Failed().
            EXPECT_FALSE(set.Run());
            EXPECT_FALSE(set.Failed());
            // The small block spans x from 95000 to 105000 and cuts the large sphere's surface at
            // 100000, while the middle sphere starts at 350000. The pair names the large sphere
            // first, though it was added last.
            EXPECT_EQ(set.pairs, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
        });
    // The search must leave the mesh in compact storage rather than expand it for good.
    EXPECT_EQ(large->GetStorageState(), MStlStorageState::Compact);

    // The clearance counts: two cubes half a unit apart, either storage.
    std::unique_ptr<MStlBase> a(Block(10000, 10000, 10000)), b(Block(10000, 10000, 10000));
    b->GetHybrid().SetStorageState(MStlStorageState::Compact);
    struct Case {
        double clearance;
        size_t pairs;
    } cases[] = {{0.0, 0}, {0.25, 0}, {1.0, 1}};
    // With a gap of 0.5, clearances of 0 and 0.25 find nothing and 1.0 finds the pair.
    for (const Case& c : cases) {
        CompactCollisionSet set;
        set.clearance = c.clearance;
        set.AddMesh(a.get(), MMTransformMatrix());
        set.AddCompactMesh(&b->GetHybrid().GetCompact(), Moved(10000.5, 0, 0));
        set.Run();
        EXPECT_EQ(set.pairs.size(), c.pairs) << c.clearance;
    }
}

TEST(CompactCollisionSetTest, FewItemsAndFlatPlacements)
{
    CompactCollisionSet empty;
    EXPECT_TRUE(empty.Run());
    EXPECT_TRUE(empty.pairs.empty());

    std::unique_ptr<MStlBase> a(Block(10000, 10000, 10000)), b(Block(10000, 10000, 10000));
    CompactCollisionSet one;
    one.AddMesh(a.get(), MMTransformMatrix());
    // One mesh has no partner, so there are no pairs, yet the result differs from that of the
    // empty set above.
    EXPECT_FALSE(one.Run());
    EXPECT_TRUE(one.pairs.empty());

    // A placement without an inverse cannot be searched: reported, not guessed.
    MMTransformMatrix flat;
    flat.SetScale(1.0, 1.0, 0.0);
    CompactCollisionSet flattened;
    flattened.AddMesh(a.get(), flat);
    flattened.AddMesh(b.get(), flat);
    flattened.Run();
    EXPECT_TRUE(flattened.Failed());
}

// Every triangle within the margin of the line, in the mesh's list order, and no other
// far beyond it.
TEST(M3DTriangleTreeTest, NearLineInListOrder)
{
    std::unique_ptr<MStlBase> mesh(Sphere(50000, 20, 24));
    // This tree is made directly, without the cache, so Build() has to be called before the first
    // query.
    M3DTriangleTree tree{M3DTriangleTree::Handle(mesh.get())};
    tree.Build();
    std::vector<MStlTriangle*> listed;
    for (auto it = tree.GetHandle().TrianglesBegin(); it != tree.GetHandle().TrianglesEnd(); ++it)
        listed.push_back(*it);
    const double o[3] = {1000, -2000, 0}, d[3] = {0.2, 0.1, 1};
    // Distance of the centroid to the line, against the margin with the triangles' size.
    const auto distance = [&](const MStlTriangle* t) {
        double c[3] = {0, 0, 0};
        for (const MStlPoint* p : t->points) {
            c[0] += p->x / 3.0;
            c[1] += p->y / 3.0;
            c[2] += p->z / 3.0;
        }
        const double v[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
        const double x[3] = {v[1] * d[2] - v[2] * d[1], v[2] * d[0] - v[0] * d[2], v[0] * d[1] - v[1] * d[0]};
        // The length of the cross product of v and d is the distance times the length of d. The
        // direction is not a unit vector, its length being about 1.025, so it has to be divided
        // out.
        return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    };
    for (double margin : {1.0, 5000.0, 20000.0}) {
        std::vector<uint32_t> found;
        tree.CollectNearLineInListOrder(o, d, margin, found);
        std::vector<MStlTriangle*> got;
        for (uint32_t i : found)
            got.push_back(tree.GetTriangle(i));
        std::vector<size_t> positions;
        // A triangle's position in the mesh's own list is looked up, since the found indices refer
        // to the tree's order and say nothing about list order.
        for (MStlTriangle* t : got)
            positions.push_back(size_t(std::find(listed.begin(), listed.end(), t) - listed.begin()));
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << margin;
        for (MStlTriangle* t : listed) {
            const bool in = std::find(got.begin(), got.end(), t) != got.end();
            // The centroid lies inside its triangle, so a centroid within the margin proves that
            // the triangle is too and has to be found. The reverse does not hold: a triangle may
            // reach into the margin while its centroid stays outside.
            if (distance(t) <= margin) {
                EXPECT_TRUE(in) << margin;
            }
            if (distance(t) > margin + 80000) { // beyond the margin by more than a box diagonal
                EXPECT_FALSE(in) << margin;
            }
        }
    }
}
