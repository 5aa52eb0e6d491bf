/*
 * Checks that the bad-edge contours of a mesh come through changes of storage state.
 * RecordedContours reads them through the compact's ranges and StandardContours through the linked
 * contour points; both return plain coordinates, so a list taken in one state can be compared with
 * a list taken in the other. The tests build small meshes, switch them with SetStorageState, and
 * compare counts, direction, starting point and order. The readers ask for the border with false,
 * and some tests first compute the contours or query the properties.
 */
#include <gtest/gtest.h>
#include <array>
#include <set>
#include <utility>
#include <vector>
#include "MeshFixtures.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

using Xyz = std::array<int32_t, 3>;

// The recorded points of every bad-edge contour, as coordinates, contour by contour.
std::vector<std::vector<Xyz>> RecordedContours(MStlBase& m)
{
    // A contour's points are reached in steps here: the contour's address finds a range, the range
    // gives positions in the contour index, and each index names a compact point.
    MStlCompactHybrid& c = m.GetHybrid().GetCompact();
    std::vector<std::vector<Xyz>> out;
    for (MStlSurfaceBorderContour* k = m.GetSurfaceBorder(false).GetFirst(); k; k = k->next) {
        const MStlCompactContourRange* r = c.FindContour(k);
        EXPECT_NE(r, nullptr);
        // EXPECT_NE does not stop the test, so this check keeps the loop below from using a null
        // range. The contour is then missing from the result.
        if (!r)
            continue;
        out.emplace_back();
        for (uint32_t i = 0; i < r->count; ++i) {
            const MStlCompactPoint& p = c.GetPoint(uint32_t(c.GetContourIndex(r->start + i)));
            out.back().push_back(Xyz{p.x, p.y, p.z});
        }
    }
    return out;
}

std::vector<std::vector<Xyz>> StandardContours(MStlBase& m)
{
    std::vector<std::vector<Xyz>> out;
    for (MStlSurfaceBorderContour* k = m.GetSurfaceBorder(false).GetFirst(); k; k = k->next) {
        out.emplace_back();
        MStlContourPoint* r = k->GetFirst();
        // The count ends the walk, not a null link, so an emptied contour gives an empty list and
        // r is never read.
        for (int32_t i = 0; i < k->GetCount(); ++i, r = r->next)
            out.back().push_back(Xyz{r->point->x, r->point->y, r->point->z});
    }
    return out;
}

// Every consecutive pair of a contour (closing pair included) is a triangle edge in the
// triangles' own direction, and it has no neighbour.
void ExpectBorderDirection(MStlBase& m, const std::vector<Xyz>& contour)
{
    MStlCompactHybrid& c = m.GetHybrid().GetCompact();
    // The key is the pair of coordinates, not of point indices, so points that coincide count as
    // the same corner.
    std::set<std::pair<Xyz, Xyz>> directed;
    for (uint32_t t = 0; t < c.GetTriangleCount(); ++t)
        for (int e = 0; e < 3; ++e) {
            const MStlCompactPoint& a = c.GetPoint(c.GetTriangle(t).corners[e]);
            const MStlCompactPoint& b = c.GetPoint(c.GetTriangle(t).corners[(e + 1) % 3]);
            directed.insert({Xyz{a.x, a.y, a.z}, Xyz{b.x, b.y, b.z}});
        }
    for (size_t i = 0; i < contour.size(); ++i) {
        const Xyz& a = contour[i];
        // The modulo adds the closing pair: with 3 points, i = 2 pairs point 2 with point 0.
        const Xyz& b = contour[(i + 1) % contour.size()];
        EXPECT_TRUE(directed.count({a, b})) << i;
        // If the reversed pair were present, another triangle would lie across the edge, and the
        // edge would not be a border.
        EXPECT_FALSE(directed.count({b, a})) << "inner edge " << i;
    }
}

TEST(MStlCompactBorder, ContourCountsOfSimpleMeshes)
{
    // The points column is compared with the bad-edge count, because a closed contour has as many
    // edges as points. The 3x3 sheet has 4 sides of 3 edges, hence 12.
    struct Case {
        const char* name;
        void (*build)(MStlBase&);
        int contours;
        int points;
    } cases[] = {
        {"one triangle", [](MStlBase& m) {
             const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
             m.AddTriangle(a, b, c);
         }, 1, 3},
        {"closed cube", [](MStlBase& m) { fixtures::AddCube(m, 10); }, 0, 0},
        {"3x3 sheet", [](MStlBase& m) { fixtures::AddGrid(m, 3); }, 1, 12},
        {"two cubes and a sheet", [](MStlBase& m) {
             // The cubes are closed and add nothing, so the 2x2 sheet between them gives all 4 * 2
             // = 8 edges.
             fixtures::AddCube(m, 10, 100);
             fixtures::AddGrid(m, 2);
             fixtures::AddCube(m, 10, 200);
         }, 1, 8},
        {"two triangles apart", [](MStlBase& m) {
             // The two triangles share no point, so their 3 + 3 edges form two separate contours.
             const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
             const int32_t d[3] = {50, 0, 0}, e[3] = {60, 0, 0}, f[3] = {50, 10, 0};
             m.AddTriangle(a, b, c);
             m.AddTriangle(d, e, f);
         }, 2, 6},
    };
    for (const Case& k : cases) {
        MStlBase m;
        k.build(m);
        m.GetHybrid().SetStorageState(MStlStorageState::Compact);
        EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), k.points) << k.name;
        EXPECT_EQ(m.GetProperties().GetBadContourCount(), k.contours) << k.name;
        for (const auto& contour : RecordedContours(m))
            ExpectBorderDirection(m, contour);
    }
}

TEST(MStlCompactBorder, ContourStartsAtTheFirstBorderEdgeInTriangleOrder)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    m.AddTriangle(a, b, c);
    m.GetHybrid().SetStorageState(MStlStorageState::Compact);
    // No property has been queried in this test, so the contours are computed explicitly before
    // they are read.
    m.GetHybrid().GetCompact().ComputeBorderContours();
    const auto contours = RecordedContours(m);
    // An ASSERT, because contours[0] is read below.
    ASSERT_EQ(contours.size(), 1u);
    const MStlCompactHybrid& h = m.GetHybrid().GetCompact();
    std::vector<Xyz> corners;
    for (uint32_t k : h.GetTriangle(0).corners) {
        const MStlCompactPoint& p = h.GetPoint(k);
        corners.push_back(Xyz{p.x, p.y, p.z});
    }
    // Vector equality fixes the starting point too: the same loop begun at the second corner would
    // fail.
    EXPECT_EQ(contours[0], corners);
}

TEST(MStlCompactBorder, NonManifoldNeighbourhoodsEndTheWalk)
{
    // Three triangles on one edge, and two sheets touching at one corner.
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    const int32_t c1[3] = {0, 10, 0}, c2[3] = {0, -10, 0}, c3[3] = {0, 0, 10};
    // The edge between a and b is used once from a to b here and twice from b to a by the next two
    // triangles, so it has no single pair of sides.
    m.AddTriangle(a, b, c1);
    m.AddTriangle(b, a, c2);
    m.AddTriangle(b, a, c3);
    // Both triangles built from these points use b, so they meet each other, and the three above,
    // at that corner only.
    const int32_t d[3] = {20, 0, 0}, e[3] = {20, 10, 0}, f[3] = {30, 0, 0}, g[3] = {30, -10, 0};
    m.AddTriangle(b, d, e);
    m.AddTriangle(b, g, f);
    m.GetHybrid().SetStorageState(MStlStorageState::Compact);
    m.GetHybrid().GetCompact().ComputeBorderContours();
    const auto contours = RecordedContours(m);
    EXPECT_FALSE(contours.empty());
    size_t points = 0;
    for (const auto& k : contours)
        points += k.size();
    // Five triangles have 15 directed edges, so the limit is 15 plus one point per contour. A walk
    // that kept circling through the shared edge or corner would pass it.
    EXPECT_LE(points, size_t(3 * m.GetHybrid().GetCompact().GetTriangleCount() + contours.size()));
}

TEST(MStlCompactBorder, BadEdgeContoursMoveIntoTheCompactAndBack)
{
    MStlBase m;
    fixtures::AddGrid(m, 2);
    const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
    m.AddTriangle(a, b, c);
    // The reference is held across both state changes below, so the border object itself has to
    // stay in place.
    MStlSurfaceBorderBadEdges& border = m.GetSurfaceBorder(true);
    // One contour for the sheet and one for the separate triangle.
    ASSERT_EQ(border.GetCount(), 2);
    const MStlSurfaceBorderContour* first = border.GetFirst();
    // Coordinates are kept instead of point addresses, so the later comparisons do not depend on
    // which objects hold the points.
    const auto before = StandardContours(m);

    m.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(border.GetCount(), 2);
    EXPECT_EQ(border.GetFirst(), first) << "the contour objects stay";
    EXPECT_EQ(first->GetCount(), 0) << "emptied: the compact holds their points";
    // This compares the order of the contours, the starting point of each and the order of its
    // points, not just the set of points.
    EXPECT_EQ(RecordedContours(m), before);
    // The 2x2 sheet has 8 border edges and the lone triangle 3.
    EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), 8 + 3);

    m.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(border.GetFirst(), first);
    EXPECT_EQ(StandardContours(m), before);
}

} // namespace

namespace {

TEST(MStlCompactBorder, BadEdgesSurviveEveryPathOfStates)
{
    // Each path starts from a newly built mesh and ends in state 0. The longer ones enter a state
    // twice, so data left over from the first visit would show.
    const std::vector<std::vector<int>> paths = {
        {1, 0}, {2, 0}, {1, 2, 0}, {2, 1, 0}, {1, 2, 1, 0}, {2, 1, 2, 0}, {1, 0, 1, 0},
    };
    for (const auto& path : paths) {
        MStlBase m;
        fixtures::AddGrid(m, 2);
        // The count is taken once before the first switch, so the later checks have a known
        // starting value.
        ASSERT_EQ(m.GetProperties().GetBadEdgeCount(), 8);
        for (int state : path) {
            m.GetHybrid().SetStorageState(state);
            // The counts are not asked for while the mesh is on disk; the next state in the path
            // shows whether they came through.
            if (state != int(MStlStorageState::OnDisk)) {
                EXPECT_EQ(m.GetProperties().GetBadEdgeCount(), 8) << state;
                EXPECT_EQ(m.GetProperties().GetBadContourCount(), 1) << state;
            }
        }
        MStlSurfaceBorderBadEdges& b = m.GetSurfaceBorder(true);
        ASSERT_EQ(b.GetCount(), 1);
        // The contour object holds its own points again, which the counts above do not show.
        EXPECT_EQ(b.GetFirst()->GetCount(), 8);
    }
}

} // namespace

namespace {

TEST(MStlCompactBorder, BadEdgeContoursTravelThroughTheStore)
{
    const std::vector<std::vector<int>> paths = {{2, 0}, {1, 2, 0}, {2, 1, 0}, {1, 2, 1, 0}};
    for (const auto& path : paths) {
        MStlBase m;
        fixtures::AddGrid(m, 2);
        const int32_t a[3] = {100, 0, 0}, b[3] = {110, 0, 0}, c[3] = {100, 10, 0};
        m.AddTriangle(a, b, c);
        MStlSurfaceBorderBadEdges& border = m.GetSurfaceBorder(true);
        // Only the address is kept, to show at the end that the same contour object is still first
        // in the border.
        const MStlSurfaceBorderContour* first = border.GetFirst();
        const auto before = StandardContours(m);
        for (int state : path) {
            m.GetHybrid().SetStorageState(state);
            // Compact ranges are read only in this state; the coordinates are compared with the
            // standard form again after the whole path.
            if (state == int(MStlStorageState::Compact)) {
                EXPECT_EQ(RecordedContours(m), before);
            }
        }
        EXPECT_EQ(border.GetFirst(), first);
        EXPECT_EQ(StandardContours(m), before);
    }
}

} // namespace
