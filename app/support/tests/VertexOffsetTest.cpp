// Vertex offsets along weighted normals: flat plates move by the distance, corners by at
// most 1.8 times it, open plates thicken into closed shells with sides on their border only,
// history and name survive.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "support/VertexOffset.h"
#include "support/tests/SupportTestSupport.h"

namespace {

using supporttest::IsClosed;

// An n x n grid of squares of side w at z = 0, facing up.
void AddPlate(MStlBase& m, int n, int32_t w)
{
    // The two triangles of a square share the diagonal from its lower left to its upper right
    // corner. Both run counter-clockwise seen from above, so their normals point to +z. The plate
    // has 2 * n * n triangles, which makes 18 for n = 3 and 5000 for n = 50.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            m.AddTriangle(w * i, w * j, 0, w * (i + 1), w * j, 0, w * (i + 1), w * (j + 1), 0);
            m.AddTriangle(w * i, w * j, 0, w * (i + 1), w * (j + 1), 0, w * i, w * (j + 1), 0);
        }
    m.RecalculateNormals(false);
}

// Gathers the distinct z values of all triangle corners. Comparing the whole set, say with {250},
// therefore shows that no corner was left at another height, not merely that one arrived.
std::set<int32_t> Heights(MStlBase& m)
{
    std::set<int32_t> z;
    m.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            z.insert(p->z);
    });
    return z;
}

TEST(VertexOffset, FlatPlateMovesByTheDistanceAndKeepsItsHistory)
{
    MStlBase plate;
    AddPlate(plate, 3, 1000);
    plate.GetHistory().AddMilestone();
    VertexOffsetSettings s;
    s.mesh = &plate;
    s.outer = {0, 0, 250};
    ApplyOffsetInPlace(s);
    EXPECT_EQ(Heights(plate), std::set<int32_t>{250});
    EXPECT_EQ(plate.CountTriangles(), 18u);
    EXPECT_EQ(plate.GetHistory().GetCount(), 1u);
}

TEST(VertexOffset, BoxCornersMoveAtMostOneAndFourFifthsTheDistance)
{
    MStlBase box;
    fixtures::AddBox(box, 0, 0, 0, 10000, 10000, 10000);
    box.RecalculateNormals(false);
    VertexOffsetSettings s;
    s.mesh = &box;
    const int32_t d = 1000;
    s.outer = {d, d, d};
    double longest = 0;
    box.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points) {
            // The result is measured against p after the call, so this relies on OffsetPoint
            // returning the new position and leaving the corner itself where it was.
            const auto q = OffsetPoint(*p, s, t, false);
            const double dx = q[0] - p->x, dy = q[1] - p->y, dz = q[2] - p->z;
            longest = std::max(longest, std::sqrt(dx * dx + dy * dy + dz * dz));
            // Outward: away from the box's middle.
            EXPECT_GT(std::fabs(q[0] - 5000.0), std::fabs(p->x - 5000.0));
        }
    });
    // Pushing three perpendicular faces out by 1000 each takes their corner about 1732 away (1000
    // * sqrt 3), under the limit of 1802; the extra 2 leaves room for rounding. The lower bound
    // below shows that corners go farther than a flat face would.
    EXPECT_LE(longest, 1.8 * d + 2);
    EXPECT_GT(longest, d);
}

TEST(VertexOffset, OpenPlateThickensIntoAClosedShell)
{
    struct Case {
        std::string name;
        bool twoSided;
        std::set<int32_t> heights;
    };
    const Case cases[] = {{"inner side stays", false, {0, 300}}, {"both sides move", true, {-200, 300}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase plate;
        AddPlate(plate, 2, 1000);
        plate.SetName(L"Wall");
        plate.GetHistory().AddMilestone();
        VertexOffsetSettings s;
        s.mesh = &plate;
        s.outer = {300, 300, 300};
        // Set in both cases on purpose: the one-sided case expects {0, 300}, so it also checks
        // that the inner distance has no effect without twoSided.
        s.inner = {-200, -200, -200};
        s.twoSided = c.twoSided;
        ApplyThickeningInPlace(s);
        EXPECT_TRUE(IsClosed(plate));
        // Both faces (8 triangles each) and two side triangles per border edge (8 of them).
        EXPECT_EQ(plate.CountTriangles(), 8u + 8u + 2u * 8u);
        EXPECT_EQ(Heights(plate), c.heights);
        EXPECT_EQ(std::wstring(plate.GetName()), L"Wall");
        EXPECT_EQ(plate.GetHistory().GetCount(), 1u);
        // Outward: the top face looks up.
        bool upward = false;
        plate.ForEachTriangle([&](MStlTriangle* t) {
            // Side triangles have corners on both levels, so asking for all three at 300 picks out
            // the top face alone.
            upward = upward || (t->points[0]->z == 300 && t->points[1]->z == 300 && t->points[2]->z == 300 &&
                                t->normal[2] > 0);
        });
        EXPECT_TRUE(upward);
    }
}

TEST(VertexOffset, AStopAskedWithinOneMeshLeavesItUntouched)
{
    // 5000 triangles: the pass asks at its start, after 4096 of them and once more before the
    // mesh is replaced.
    const struct {
        const char* name;
        bool (*apply)(const VertexOffsetSettings&);
        std::set<int32_t> heights;
    } passes[] = {{"offset", ApplyOffsetInPlace, {300}}, {"thickening", ApplyThickeningInPlace, {0, 300}}};
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        // The number of the call that answers true. 0 never matches, since told already holds an
        // entry when it is compared, so that round runs to the end.
        for (const int stopAt : {1, 2, 3, 0}) {
            MStlBase plate;
            AddPlate(plate, 50, 1000);
            VertexOffsetSettings s;
            s.mesh = &plate;
            s.outer = {300, 300, 300};
            std::vector<double> told;
            s.stop = [&](double done) {
                told.push_back(done);
                return int(told.size()) == stopAt;
            };
            const bool applied = pass.apply(s);
            EXPECT_EQ(applied, stopAt == 0) << stopAt;
            // A stopped pass must not ask again, so the calls end exactly at stopAt.
            EXPECT_EQ(told.size(), stopAt == 0 ? 3u : size_t(stopAt));
            // Ends the test here on failure, because front() on an empty vector is undefined.
            ASSERT_FALSE(told.empty());
            EXPECT_EQ(told.front(), 0.0);
            // The argument is the share of the work done, here 0.8192.
            if (told.size() > 1)
                EXPECT_NEAR(told[1], 4096.0 / 5000.0, 1e-12);
            if (told.size() > 2)
                EXPECT_EQ(told[2], 1.0);
            EXPECT_EQ(Heights(plate), applied ? pass.heights : std::set<int32_t>{0}) << stopAt;
            if (!applied)
                EXPECT_EQ(plate.CountTriangles(), 5000u);
        }
    }
}

} // namespace
