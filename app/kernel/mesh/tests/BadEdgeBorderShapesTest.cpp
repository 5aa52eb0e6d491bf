// The border of bad edges against a count taken from the triangles themselves, on the
// shapes where rings meet: every bad edge in one ring exactly once, whatever touches.
#include <gtest/gtest.h>
#ifdef _OPENMP
#include <omp.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// An edge used by one triangle is bad once; where more triangles meet on an edge, those left
// without a partner running the other way are. Counted per undirected edge.
int BadEdgesFromTriangles(MStlBase& m)
{
    std::map<std::pair<MStlPoint*, MStlPoint*>, std::pair<int, int>> runs;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            MStlPoint* p = t->points[k];
            MStlPoint* q = t->points[(k + 1) % 3];
            auto& r = runs[{std::min(p, q), std::max(p, q)}];
            (p < q ? r.first : r.second) += 1;
        }
    });
    int bad = 0;
    for (const auto& [edge, r] : runs)
        bad += std::abs(r.first - r.second);
    return bad;
}

bool HasDirectedEdge(MStlBase& m, MStlPoint* p, MStlPoint* q)
{
    bool found = false;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            found = found || (t->points[k] == p && t->points[(k + 1) % 3] == q);
    });
    return found;
}

// Removes the triangles whose centre `gone` picks.
void RemoveWhere(MStlBase& m, const std::function<bool(double x, double y, double z)>& gone)
{
    std::vector<MStlTriangle*> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        double c[3] = {0, 0, 0};
        for (const MStlPoint* p : t->points) {
            c[0] += p->x / 3.0;
            c[1] += p->y / 3.0;
            c[2] += p->z / 3.0;
        }
        if (gone(c[0], c[1], c[2]))
            out.push_back(t);
    });
    for (MStlTriangle* t : out)
        m.RemoveTriangle(t);
}

struct Shape {
    const char* name;
    std::function<void(MStlBase&)> build;
    int contours;
    // The compact's neighbour query leaves every triangle of an edge with three or more
    // without a neighbour: its count differs there.
    bool compactAlike = true;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"one hole",
         [](MStlBase& m) {
             fixtures::AddSphere(m, {0, 0, 0}, 1000, 8, 6);
             m.RemoveTriangle(fixtures::Triangles(m)[9]);
         },
         1},
        // Squares (1,1), (2,2) and (3,3) of a 6 x 6 grid: a chain of holes, each touching the
        // next at a corner, inside the rim.
        {"holes touching at corners",
         [](MStlBase& m) {
             fixtures::AddGrid(m, 6);
             RemoveWhere(m, [](double x, double y, double) { return int(x) / 10 == int(y) / 10 && x > 10 && x < 40; });
         },
         4},
        // Every other triangle round the inner point (20, 20): three holes meeting there.
        {"three holes at one point",
         [](MStlBase& m) {
             fixtures::AddGrid(m, 4);
             std::vector<std::pair<double, MStlTriangle*>> fan;
             MStlPoint* centre = m.FindPoint(20, 20, 0);
             for (uint32_t i = 0; i < centre->fanCount; ++i) {
                 MStlTriangle* t = centre->fan[i];
                 const double x = (t->points[0]->x + t->points[1]->x + t->points[2]->x) / 3.0 - 20;
                 const double y = (t->points[0]->y + t->points[1]->y + t->points[2]->y) / 3.0 - 20;
                 fan.emplace_back(std::atan2(y, x), t);
             }
             std::sort(fan.begin(), fan.end());
             for (size_t i = 0; i < fan.size(); i += 2)
                 m.RemoveTriangle(fan[i].second);
         },
         4},
        // Squares (0,0) and (1,1) of a 2 x 2 grid: two pieces that meet only at (10, 10).
        {"bow-tie point",
         [](MStlBase& m) {
             fixtures::AddGrid(m, 2);
             RemoveWhere(m, [](double x, double y, double) { return (x < 10) != (y < 10); });
         },
         2},
        {"open rim",
         [](MStlBase& m) {
             fixtures::AddTube(m, {0, 0, 0}, {0, 0, 1}, 1000, 2000, 8);
         },
         2},
        // A closed cube with a third triangle on one of its edges.
        {"non-manifold fin",
         [](MStlBase& m) {
             fixtures::AddCube(m, 10);
             const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {5, -10, -10};
             m.AddTriangle(a, b, c);
         },
         1, false},
        {"holes in two shells",
         [](MStlBase& m) {
             fixtures::AddCube(m, 10);
             fixtures::AddCube(m, 10, 100);
             RemoveWhere(m, [](double x, double, double z) { return z < 1 && (x < 4 || (x > 100 && x < 104)); });
         },
         2},
        {"closed", [](MStlBase& m) { fixtures::AddCube(m, 10); }, 0},
    };
    return shapes;
}

// Without and with the shell search's side table, which the border reads when it is there.
class BadEdgeShapes : public testing::TestWithParam<bool> {};

TEST_P(BadEdgeShapes, EveryBadEdgeOnceInOneRing)
{
    // Where the scan starts a ring decides which rings meet a touching point first: the same
    // shape in a few triangle orders.
    for (const Shape& shape : Shapes())
        for (unsigned order = 0; order < 6; ++order) {
            SCOPED_TRACE(std::string(shape.name) + ", order " + std::to_string(order));
            MStlBase built;
            shape.build(built);
            std::vector<fixtures::CornerTriangle> triangles = fixtures::CornerTriangles(built);
            if (order) {
                std::mt19937 rng(order);
                std::shuffle(triangles.begin(), triangles.end(), rng);
                for (fixtures::CornerTriangle& t : triangles)
                    std::rotate(t.begin(), t.begin() + rng() % 3, t.end());
            }
            MStlBase m;
            for (const fixtures::CornerTriangle& t : triangles)
                m.AddTriangle(t[0].data(), t[1].data(), t[2].data());
            if (GetParam())
                MStlShellManager::Get(&m)->Update();
            const int expected = BadEdgesFromTriangles(m);
            MStlSurfaceBorderBadEdges& border = m.GetSurfaceBorder(true);
            std::set<std::pair<MStlPoint*, MStlPoint*>> segments;
            int held = 0;
            for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
                EXPECT_TRUE(c->IsClosed());
                std::set<MStlPoint*> points;
                const MStlContourPoint* r = c->GetFirst();
                for (int i = 0; i < c->GetCount(); ++i, r = r->next) {
                    EXPECT_TRUE(points.insert(r->point).second) << "a ring passes a point twice";
                    // The rings run against their triangles, as the missing ones would.
                    EXPECT_TRUE(HasDirectedEdge(m, r->next->point, r->point));
                    EXPECT_TRUE(segments.insert({r->point, r->next->point}).second) << "an edge in two rings";
                    ++held;
                }
            }
            EXPECT_EQ(held, expected);
            EXPECT_EQ(border.GetCount(), shape.contours);
            EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), expected);
            EXPECT_EQ(m.GetProperties().GetBadContourCount(), shape.contours);
            // A part kept compact traces its border from the compact triangles.
            if (!shape.compactAlike)
                continue;
            MStlBase compact;
            for (const fixtures::CornerTriangle& t : triangles)
                compact.AddTriangle(t[0].data(), t[1].data(), t[2].data());
            compact.GetHybrid().SetStorageState(MStlStorageState::Compact);
            EXPECT_EQ(compact.GetProperties().GetBadEdgeCount(), expected) << "compact";
            EXPECT_EQ(compact.GetProperties().GetBadContourCount(), shape.contours) << "compact";
        }
}

INSTANTIATE_TEST_SUITE_P(SideTable, BadEdgeShapes, testing::Bool());

// A grid large enough for the sides to be sorted on all threads, with squares left out and,
// where asked, a flap standing on one of its edges: the same rings in the same order as on
// one thread.
TEST(BadEdgeBorder, AllThreadsTraceWhatOneThreadDoes)
{
#ifdef _OPENMP
    constexpr int kSide = 140;
    auto build = [](MStlBase& m, bool flap) {
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                if ((i * 7 + j * 3) % 41 == 0 || (i > 60 && i < 64 && j > 60 && j < 70))
                    continue;
                const int32_t d = 10;
                const int32_t a[3] = {i * d, j * d, 0}, b[3] = {(i + 1) * d, j * d, 0};
                const int32_t c[3] = {(i + 1) * d, (j + 1) * d, 0}, e[3] = {i * d, (j + 1) * d, 0};
                m.AddTriangle(a, b, c);
                if ((i + j) % 97 != 5)
                    m.AddTriangle(a, c, e);
            }
        if (flap) {
            const int32_t a[3] = {200, 200, 0}, b[3] = {210, 200, 0}, c[3] = {205, 200, 10};
            m.AddTriangle(a, b, c);
        }
    };
    const int threads = omp_get_max_threads();
    for (const bool flap : {false, true}) {
        SCOPED_TRACE(flap ? "with a flap" : "plain");
        MStlBase serial, parallel;
        build(serial, flap);
        build(parallel, flap);
        ASSERT_GT(serial.CountTriangles(), uint64_t(1) << 15);
        omp_set_num_threads(1);
        const std::vector<std::vector<int32_t>> expected = fixtures::BadEdgeContours(serial);
        omp_set_num_threads(std::max(threads, 4));
        const std::vector<std::vector<int32_t>> traced = fixtures::BadEdgeContours(parallel);
        omp_set_num_threads(threads);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(traced, expected);
        EXPECT_EQ(parallel.GetProperties().GetBadEdgeCount(), BadEdgesFromTriangles(parallel));
    }
#else
    GTEST_SKIP() << "built without OpenMP";
#endif
}

} // namespace
