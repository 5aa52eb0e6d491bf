#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/holes/BorderContourProximity.h"

namespace {

TEST(BorderContourProximity, PointSegmentDistance)
{
    struct Case {
        const char* what;
        double p[3], s[3], e[3];
        double distance;
    };
    const Case cases[] = {
        {"degenerate segment: distance to its point", {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, 5},
        {"before the start", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, 5},
        {"beyond the end", {13, 0, 4}, {0, 0, 0}, {10, 0, 0}, 5},
        {"over the segment: perpendicular", {4, 0, 7}, {0, 0, 0}, {10, 0, 0}, 7},
        {"on the segment", {4, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0},
        {"slanted segment", {0, 10, 0}, {0, 0, 0}, {10, 10, 0}, std::sqrt(50.0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PointSegmentDistance(c.p, c.s, c.e), c.distance, 1e-9) << c.what;
}

TEST(BorderContourProximity, OrientationDeterminantRoundsEachProduct)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    const double above[3] = {5, 5, 2}, below[3] = {5, 5, -2}, inPlane[3] = {7, -3, 0};
    EXPECT_GT(OrientationDeterminant(a, b, c, above), 0.0f);
    EXPECT_LT(OrientationDeterminant(a, b, c, below), 0.0f);
    EXPECT_EQ(OrientationDeterminant(a, b, c, inPlane), 0.0f);
    // Normal (1, 0, 1); the products 2^24 + 1 and -2^24 are each rounded to float before
    // they are added, so they cancel.
    const double u[3] = {0, 1, 0}, v[3] = {-1, 0, 1}, d[3] = {16777217, 0, -16777216};
    EXPECT_EQ(OrientationDeterminant(a, u, v, d), 0.0f);
}

// Border contours over mesh points, in the plane z = 0.
struct Rings {
    MStlBase mesh;
    MStlBorder border;
    MStlBorderContour* Add(const std::vector<std::array<int32_t, 2>>& corners)
    {
        MStlBorderContour* c = border.AddContour();
        for (const auto& xy : corners) {
            MStlBorderPointData data;
            data.point = mesh.AddPoint(xy[0], xy[1], 0);
            c->AddPoint(data, xy[0], xy[1]);
        }
        return c;
    }
};

TEST(BorderContourProximity, NearestContourKeepsTheEarlierOfEqualOnes)
{
    Rings r;
    MStlBorderContour* left = r.Add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MStlBorderContour* right = r.Add({{30, 0}, {40, 0}, {40, 10}, {30, 10}});
    MStlBorderContour* far = r.Add({{100, 0}, {110, 0}, {110, 10}});
    const double middle[3] = {20, 5, 0}, nearRight[3] = {27, 5, 0}, nearFar[3] = {120, 5, 0};
    EXPECT_EQ(FindNearestContour(left, nullptr, middle), left);
    EXPECT_EQ(FindNearestContour(right, nullptr, middle), right);
    EXPECT_EQ(FindNearestContour(left, nullptr, nearRight), right);
    EXPECT_EQ(FindNearestContour(left, nullptr, nearFar), far);
    // The list ends before `far`; an empty list gives its first.
    EXPECT_EQ(FindNearestContour(left, far, nearFar), right);
    EXPECT_EQ(FindNearestContour(far, far, middle), far);
    EXPECT_TRUE(ContourDistanceGreater(left, right, nearRight));
    EXPECT_FALSE(ContourDistanceGreater(left, right, middle));
}

TEST(BorderContourProximity, NearestEdgeAndSections)
{
    Rings r;
    // Square ring; the point lies just outside the closing edge (last node back to the head).
    MStlBorderContour* square = r.Add({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const double nearClosing[3] = {-1, 5, 0};

    NearestBorderEdge ring;
    ring.point[0] = -1, ring.point[1] = 5;
    NearestEdgeOfRing(ring, square->head);
    EXPECT_DOUBLE_EQ(ring.distance, 1.0);
    EXPECT_EQ(ring.to, square->head);

    // One owner all round: one section from the head to the head, which leaves out the
    // closing edge.
    const BorderEdgeOwner single = [](const MStlBorderPoint*) -> const void* { return nullptr; };
    const BorderSectionRange whole = FindNearestSection(*square, nearClosing, single);
    EXPECT_EQ(whole.start, square->head);
    EXPECT_EQ(whole.end, square->head);
    EXPECT_TRUE(whole.endWrapped);
    NearestBorderEdge range;
    range.point[0] = -1, range.point[1] = 5;
    NearestEdgeOfRange(range, whole);
    EXPECT_DOUBLE_EQ(range.distance, std::sqrt(1.0 + 25.0));

    // Two owners: the edges leaving nodes 0 and 1 (bottom, right) and those leaving 2 and 3
    // (top, left).
    std::map<const MStlBorderPoint*, int> ownerOf;
    MStlBorderPoint* node = square->head;
    static int owners[2];
    for (int k = 0; k < 4; ++k, node = MStlBorderContour::Next(node))
        ownerOf[node] = k < 2 ? 0 : 1;
    const BorderEdgeOwner two = [&](const MStlBorderPoint* n) -> const void* { return &owners[ownerOf[n]]; };
    const BorderSectionRange topLeft = FindNearestSection(*square, nearClosing, two);
    EXPECT_EQ(topLeft.start, MStlBorderContour::Next(MStlBorderContour::Next(square->head)));
    const double below[3] = {5, -3, 0};
    const BorderSectionRange bottomRight = FindNearestSection(*square, below, two);
    EXPECT_EQ(bottomRight.start, square->head);
    EXPECT_TRUE(SectionDistanceGreater(topLeft, bottomRight, below));
    // Equally near both sections (the corner between them): the earlier, from the head.
    const double corner[3] = {20, 20, 0};
    EXPECT_EQ(FindNearestSection(*square, corner, two).start, square->head);
}

} // namespace
