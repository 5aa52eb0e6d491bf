#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

namespace {

// An n x n grid of squares of side d, two triangles each, corner heights from z(i, j);
// `up` false turns every triangle over.
std::vector<MStlTriangle*> AddHeightGrid(MStlBase& m, int n, int32_t d, const std::function<int32_t(int, int)>& z,
                                         bool up = true)
{
    std::vector<MStlTriangle*> out;
    auto P = [&](int i, int j, int32_t* p) {
        p[0] = i * d;
        p[1] = j * d;
        p[2] = z(i, j);
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int32_t a[3], b[3], c[3], e[3];
            P(i, j, a);
            P(i + 1, j, b);
            P(i + 1, j + 1, c);
            P(i, j + 1, e);
            out.push_back(up ? m.AddTriangle(a, b, c) : m.AddTriangle(a, c, b));
            out.push_back(up ? m.AddTriangle(a, c, e) : m.AddTriangle(a, e, c));
        }
    return out;
}

bool AllCornersAt(const MStlTriangle* t, int32_t z)
{
    return t->points[0]->z == z && t->points[1]->z == z && t->points[2]->z == z;
}

} // namespace

TEST(MStlLeastSquarePlane, FlatFaceWithZeroDistanceIsMarkedToItsEdges)
{
    struct Case {
        bool up;
        int32_t height;
    };
    for (const Case c : {Case{true, 0}, Case{true, 12345}, Case{false, -700}}) {
        SCOPED_TRACE(c.height);
        MStlBase m;
        auto tris = AddHeightGrid(m, 5, 1000, [&](int, int) { return c.height; }, c.up);
        double plane[4];
        MStlLeastSquarePlane::MarkPlane(tris[12], plane, 0, 0.99f);
        for (MStlTriangle* t : tris)
            EXPECT_TRUE(m.GetMarking().IsMarked(t));
        const double s = c.up ? 1.0 : -1.0; // the normal points to the seed's side
        EXPECT_NEAR(plane[0], 0, 1e-12);
        EXPECT_NEAR(plane[1], 0, 1e-12);
        EXPECT_NEAR(plane[2], s, 1e-12);
        EXPECT_NEAR(plane[3], -s * c.height, 1e-6);
        // No walk state is left behind.
        for (MStlTriangle* t : tris)
            EXPECT_EQ(t->attributes[3], 0);
    }
}

TEST(MStlLeastSquarePlane, TiltedFlatFaceIsFoundExactly)
{
    MStlBase m;
    // z = x / 2 + y / 4 on a grid of 1000 units: every height is whole.
    auto tris = AddHeightGrid(m, 4, 1000, [](int i, int j) { return int32_t(500 * i + 250 * j); });
    double plane[4];
    MStlLeastSquarePlane::MarkPlane(tris[5], plane, 0, 0.9f);
    for (MStlTriangle* t : tris)
        EXPECT_TRUE(m.GetMarking().IsMarked(t));
    const double n = std::sqrt(0.25 + 0.0625 + 1);
    EXPECT_NEAR(plane[0], -0.5 / n, 1e-9);
    EXPECT_NEAR(plane[1], -0.25 / n, 1e-9);
    EXPECT_NEAR(plane[2], 1 / n, 1e-9);
    EXPECT_NEAR(plane[3], 0, 1e-6);
}

TEST(MStlLeastSquarePlane, StepUpStopsAndStepDownFollowsTheAngle)
{
    // Columns 0-3 at 0, then a step to `step` for columns 4 and later.
    for (int32_t step : {400, -400}) {
        SCOPED_TRACE(step);
        MStlBase m;
        auto tris = AddHeightGrid(m, 6, 1000, [&](int i, int) { return i >= 4 ? step : 0; });
        MStlLeastSquarePlane grower;
        grower.SetMaxDistance(100);
        grower.SetMinNormalDot(-1); // the angle never refuses
        grower.SetPointLimit(3);    // the seed's plane is kept
        grower.Grow(tris[0]);
        size_t taken = 0, upper = 0;
        for (MStlTriangle* t : tris) {
            taken += MStlGrowBorder::IsTaken(t);
            upper += MStlGrowBorder::IsTaken(t) && !AllCornersAt(t, 0);
        }
        if (step > 0) {
            EXPECT_EQ(upper, 0u);
            EXPECT_EQ(taken, 36u); // the squares of columns 0-2
        } else {
            EXPECT_EQ(taken, tris.size());
        }
        EXPECT_EQ(grower.GetFitPointCount(), 3u);
    }
}

TEST(MStlLeastSquarePlane, AngleTestStopsAtACrease)
{
    MStlBase m;
    auto tris = AddHeightGrid(m, 6, 1000, [](int i, int) { return i >= 3 ? int32_t(1000 * (i - 3)) : 0; });
    double plane[4];
    MStlLeastSquarePlane::MarkPlane(tris[0], plane, 1000000, 0.9f); // cos 45 degrees < 0.9
    for (MStlTriangle* t : tris) {
        const bool flat = t->points[0]->x <= 3000 && t->points[1]->x <= 3000 && t->points[2]->x <= 3000;
        EXPECT_EQ(m.GetMarking().IsMarked(t), flat);
    }
}

TEST(MStlLeastSquarePlane, PlaneFreezesAtThePointLimit)
{
    MStlBase m;
    auto tris = AddHeightGrid(m, 6, 1000, [](int, int) { return 0; });
    MStlLeastSquarePlane grower;
    grower.SetPointLimit(10);
    grower.Grow(tris[20]);
    EXPECT_EQ(grower.GetFitPointCount(), 10u);
    size_t taken = 0;
    for (MStlTriangle* t : tris)
        taken += MStlGrowBorder::IsTaken(t);
    EXPECT_EQ(taken, tris.size());
}

TEST(MStlLeastSquarePlane, UnmarkPlaneTouchesOnlyMarkedFlatTriangles)
{
    MStlBase m;
    auto tris = AddHeightGrid(m, 6, 1000, [](int i, int) { return i >= 3 ? int32_t(1000 * (i - 3)) : 0; });
    IStlMarkTriangles& marking = m.GetMarking();

    MStlLeastSquarePlane::UnmarkPlane(tris[0], 10, 0.9f); // unmarked seed: nothing
    for (MStlTriangle* t : tris)
        EXPECT_FALSE(marking.IsMarked(t));

    for (MStlTriangle* t : tris)
        marking.Mark(t);
    marking.Unmark(tris[2]); // a hole in the marking inside the flat area
    MStlLeastSquarePlane::UnmarkPlane(tris[0], 10, 0.9f);
    for (MStlTriangle* t : tris) {
        const bool flat = t->points[0]->x <= 3000 && t->points[1]->x <= 3000 && t->points[2]->x <= 3000;
        EXPECT_EQ(marking.IsMarked(t), !flat);
    }
}
