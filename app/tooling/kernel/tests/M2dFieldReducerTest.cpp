#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlSinglePartingSurface.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/fill/M2dFieldReducer.h"

namespace {

using Plane = std::function<int32_t(int32_t, int32_t)>;

int32_t FlatPlane(int32_t x, int32_t y)
{
    return 2 * x + 3 * y + 10;
}

// Mesh triangles that only their corners' identities tell apart: a shares an edge with b.
struct MeshStandIns {
    MStlPoint* corner[5];
    MStlTriangle a, b, c;
    alignas(8) char storage[5][8];
    MeshStandIns()
    {
        for (int i = 0; i < 5; ++i)
            corner[i] = reinterpret_cast<MStlPoint*>(storage[i]);
        a.points[0] = corner[0], a.points[1] = corner[1], a.points[2] = corner[2];
        b.points[0] = corner[1], b.points[1] = corner[0], b.points[2] = corner[3];
        c.points[0] = corner[4], c.points[1] = corner[3], c.points[2] = corner[2];
    }
};

// A point at the origin and its ring (clockwise around it); triangle i runs from the
// centre to ring[i] and ring[i + 1] and gets the record of source(i) at its corners.
struct Fan {
    M2dField f;
    uint32_t centre = 0;
    std::vector<uint32_t> ring;
    Fan(const std::vector<std::pair<int32_t, int32_t>>& around, const std::function<const void*(size_t)>& source,
        uint8_t origin = 0, const Plane& plane = FlatPlane)
    {
        centre = f.FindOrAddPoint(0, 0, 0, 0);
        for (const auto& [x, y] : around)
            ring.push_back(f.FindOrAddPoint(x, y, 0, 0));
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t t = f.AddTriangle(centre, ring[i], ring[(i + 1) % ring.size()]);
            AddRecord(t, source(i), origin, plane);
        }
    }
    void AddRecord(uint32_t t, const void* source, uint8_t origin, const Plane& plane)
    {
        M2dFieldZData z;
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPoint& p = f.Point(f.Triangle(t).corners[k]);
            z.z[k] = plane(int32_t(p.GetX()), int32_t(p.GetY()));
        }
        z.source = const_cast<void*>(source);
        z.origin = origin;
        f.Triangle(t).zdata.Insert(z);
    }
    // Every live record agrees with the plane at every corner.
    bool HeightsOnPlane(const Plane& plane = FlatPlane) const
    {
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = f.Triangle(t);
            if (T.IsRemoved())
                continue;
            for (uint32_t r = 0; r < T.zdata.size(); ++r)
                for (int k = 0; k < 3; ++k) {
                    const M2dFieldPoint& p = f.Point(T.corners[k]);
                    if (T.zdata[r].z[k] != plane(int32_t(p.GetX()), int32_t(p.GetY())))
                        return false;
                }
        }
        return true;
    }
};

const std::vector<std::pair<int32_t, int32_t>> kHexagon = {{10, 0}, {5, -9}, {-5, -9}, {-10, 0}, {-5, 9}, {5, 9}};
// The first three triangles lie right of x = 0, the last three left of it.
const std::vector<std::pair<int32_t, int32_t>> kAcross = {{0, 10}, {10, 5}, {10, -5}, {0, -10}, {-10, -5}, {-10, 5}};

} // namespace

TEST(FieldReduction, ModeOneRemovesWhatCannotChangeTheHeights)
{
    MeshStandIns m;
    auto halves = [&](size_t i) -> const void* { return i < 3 ? &m.a : &m.b; };
    std::vector<std::pair<int32_t, int32_t>> bent = kAcross;
    bent[0] = {3, 10};
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> ring;
        std::function<const void*(size_t)> source;
        uint8_t origin;
        bool removed;
        uint8_t flags; // of the centre afterwards
        uint32_t triangles; // live afterwards
    } cases[] = {
        {"flat fan of one mesh triangle", kHexagon, [&](size_t) { return &m.a; }, 0, true, 0, 4},
        {"straight common edge", kAcross, halves, 0, true, 0, 4},
        {"bent common edge", bent, halves, 0, false, 0, 6},
        {"three mesh triangles", kHexagon, [&](size_t i) -> const void* { return i < 2   ? &m.a
                                                                                 : i < 4 ? &m.b
                                                                                         : &m.c; },
         0, false, FIELD_POINT_JUNCTION, 6},
        {"no common edge", kAcross, [&](size_t i) -> const void* { return i < 3 ? &m.a : &m.c; }, 0, false, 0, 6},
        {"surface records", kHexagon, [&](size_t) { return &m.a; }, 2, false, 0, 6},
        {"origin 6", kHexagon, [&](size_t) { return &m.a; }, 6, false, 0, 6},
    };
    for (const auto& tc : cases) {
        Fan fan(tc.ring, tc.source, tc.origin);
        M2dFieldReducer reducer(fan.f);
        EXPECT_EQ(reducer.TryRemoveMode1(fan.centre), tc.removed) << tc.what;
        EXPECT_EQ(fan.f.Point(fan.centre).flags & 3, tc.flags) << tc.what;
        EXPECT_EQ(fan.f.GetTriangleCount(), tc.triangles) << tc.what;
        EXPECT_EQ(fan.f.Point(fan.centre).triangles.empty(), tc.removed) << tc.what;
        EXPECT_TRUE(fan.HeightsOnPlane()) << tc.what;
    }
}

// Crossing points on one edge lie exactly on one line, yet their doubles turn a little
// either way: the hole round a removed point must still be cut into pieces that all have
// area and turn clockwise, covering it once.
TEST(FieldReduction, ModeOneCutsARingThroughPointsOnOneLineIntoPiecesWithArea)
{
    MeshStandIns m;
    const struct {
        int64_t ax, ay, bx, by; // the line's ends
        int64_t denominator;
        std::vector<int64_t> along; // numerators of the points between its ends
    } cases[] = {
        {-1042, 667, 1424, 775, 1035559, {44231, 244270, 1013356}},
        {-1335, 883, 1346, 822, 1032312, {357808, 883070, 1005059}},
    };
    for (const auto& tc : cases) {
        const M2dFieldPointValue a = M2dFieldPointValue::Integral(tc.ax, tc.ay),
                                 b = M2dFieldPointValue::Integral(tc.bx, tc.by);
        M2dField f;
        const uint32_t centre = f.FindOrAddPoint(0, 0, 0, 0);
        // Clockwise round the centre: down the right, along the bottom, up the left, then
        // along the line from a to b through its points.
        std::vector<uint32_t> ring = {f.FindOrAddPointValue(b), f.FindOrAddPoint(900, -800, 0, 0),
                                      f.FindOrAddPoint(-900, -800, 0, 0), f.FindOrAddPointValue(a)};
        for (const int64_t k : tc.along)
            ring.push_back(f.FindOrAddPointValue(EdgePositionPoint(a, b, k, tc.denominator)));
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t t = f.AddTriangle(centre, ring[i], ring[(i + 1) % ring.size()]);
            M2dFieldZData z;
            z.source = &m.a;
            f.Triangle(t).zdata.Insert(z);
        }
        const auto areaOf = [&f](const M2dFieldTriangle& T) {
            const M2dFieldPointValue p = f.Point(T.corners[0]).Value(), q = f.Point(T.corners[1]).Value(),
                                     r = f.Point(T.corners[2]).Value();
            return ((q.X() - p.X()) * (r.Y() - p.Y()) - (q.Y() - p.Y()) * (r.X() - p.X())) / 2;
        };
        long double before = 0;
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            before += areaOf(f.Triangle(t));
        M2dFieldReducer reducer(f);
        EXPECT_TRUE(reducer.TryRemoveMode1(centre)) << tc.denominator;
        long double after = 0;
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = f.Triangle(t);
            if (T.IsRemoved())
                continue;
            EXPECT_EQ(SideOfLine(f.Point(T.corners[0]).Value(), f.Point(T.corners[1]).Value(),
                                 f.Point(T.corners[2]).Value()),
                      -1)
                << tc.denominator << ": triangle " << t;
            after += areaOf(T);
        }
        EXPECT_NEAR(double(after), double(before), 1e-6 * std::fabs(double(before))) << tc.denominator;
    }
}

TEST(FieldReduction, BothModesKeepAPointWhoseHoleHasNoCutWithArea)
{
    // The ring folds back: its last three points lie on one line, the middle one beyond
    // the last. Either way of cutting it has a piece without area or one turning the
    // wrong way, so the point stays with its triangles as they were.
    MeshStandIns m;
    const std::vector<std::pair<int32_t, int32_t>> folded = {{-3, 10}, {10, -10}, {-10, -10}, {0, -10}};
    for (const int mode : {1, 2}) {
        Fan fan(folded, [&](size_t) { return &m.a; });
        M2dFieldReducer reducer(fan.f);
        const bool emptied = mode == 1 ? reducer.TryRemoveMode1(fan.centre) : reducer.ProcessMode2(fan.centre);
        EXPECT_FALSE(emptied) << mode;
        EXPECT_EQ(fan.f.Point(fan.centre).triangles.size(), folded.size()) << mode;
        EXPECT_EQ(fan.f.GetTriangleCount(), folded.size()) << mode;
        for (const uint32_t t : fan.f.Point(fan.centre).triangles)
            EXPECT_EQ(fan.f.Triangle(t).zdata.size(), 1u) << mode;
        EXPECT_TRUE(fan.HeightsOnPlane()) << mode;
    }
}

TEST(FieldReduction, ModeOneSkipsMarkedPointsAndTheFieldsEdge)
{
    MeshStandIns m;
    Fan fan(kHexagon, [&](size_t) { return &m.a; });
    M2dFieldReducer reducer(fan.f);
    fan.f.Point(fan.centre).flags |= FIELD_POINT_JUNCTION;
    // The ring's points lie on the field's edge: none can go; the marked centre is skipped.
    EXPECT_EQ(reducer.ReduceMode1(false), 0u);
    EXPECT_EQ(fan.f.GetTriangleCount(), 6u);
    EXPECT_EQ(reducer.ReduceMode1(true), 1u);
    EXPECT_EQ(fan.f.GetTriangleCount(), 4u);
}

TEST(FieldReduction, ModeTwoRemovesLevelByLevel)
{
    MeshStandIns m;
    const Plane upper = [](int32_t x, int32_t y) { return 1000 + x - y; };
    Fan fan(kHexagon, [&](size_t) { return &m.a; });
    for (uint32_t t = 0; t < 6; ++t)
        fan.AddRecord(t, &m.b, 0, upper);
    M2dFieldReducer reducer(fan.f);
    EXPECT_EQ(reducer.ReduceMode2(), 1u);
    EXPECT_TRUE(fan.f.Point(fan.centre).triangles.empty());
    // Both levels over the same four new triangles.
    EXPECT_EQ(fan.f.GetTriangleCount(), 4u);
    for (uint32_t t = 0; t < fan.f.GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& T = fan.f.Triangle(t);
        if (T.IsRemoved())
            continue;
        ASSERT_EQ(T.zdata.size(), 2u);
        EXPECT_EQ(T.zdata[0].source, &m.a);
        EXPECT_EQ(T.zdata[1].source, &m.b);
        EXPECT_EQ(T.flags, 0);
    }

    // A level of three mesh triangles stays; the other level goes.
    Fan mixed(kHexagon, [&](size_t i) -> const void* { return i < 2 ? &m.a : i < 4 ? &m.b : &m.c; });
    for (uint32_t t = 0; t < 6; ++t)
        mixed.AddRecord(t, &m.b, 0, upper);
    M2dFieldReducer second(mixed.f);
    EXPECT_FALSE(second.ProcessMode2(mixed.centre));
    EXPECT_EQ(mixed.f.Point(mixed.centre).triangles.size(), 6u);
    for (const uint32_t t : mixed.f.Point(mixed.centre).triangles)
        EXPECT_EQ(mixed.f.Triangle(t).zdata.size(), 1u);
    EXPECT_EQ(mixed.f.GetTriangleCount(), 6u + 4u);
}

TEST(FieldReduction, ModeTwoKeepsASidesTakenTrianglesInTheField)
{
    // A field triangle holding only a side's record goes back to the side when it is
    // removed whole; one the reduction empties has had its record taken into the cut, so
    // the side must not get it back. Over a lower sheet, the side's level is the second
    // of the point's two and the sheet's triangles keep their own records.
    MeshStandIns m;
    for (const bool underSheet : {false, true}) {
        M2dField owner;
        MtlSinglePartingSurface side(&owner);
        Fan fan(kHexagon, [&](size_t) { return &side; }, 2,
                [](int32_t x, int32_t y) { return 100000 + 2 * x + 3 * y; });
        if (underSheet)
            for (uint32_t t = 0; t < kHexagon.size(); ++t)
                fan.AddRecord(t, &m.a, 0, FlatPlane);
        M2dFieldReducer reducer(fan.f);
        EXPECT_TRUE(reducer.ProcessMode2(fan.centre)) << underSheet;
        EXPECT_TRUE(side.Triangles().empty()) << underSheet;
        EXPECT_EQ(fan.f.GetTriangleCount(), kHexagon.size() - 2) << underSheet;
        for (uint32_t t = 0; t < fan.f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = fan.f.Triangle(t);
            if (T.IsRemoved())
                continue;
            ASSERT_EQ(T.zdata.size(), underSheet ? 2u : 1u) << underSheet;
            EXPECT_EQ(T.zdata[T.zdata.size() - 1].source, &side) << underSheet;
        }
    }
}

TEST(FieldReduction, ModeTwoTakesEveryLevelOfAFanOverTheSameTriangles)
{
    // Three sheets over one fan, each on its own plane: every level leaves the same hole,
    // which must be cut into the same triangles for each with that sheet's heights. The
    // wide fan has more triangles at a level than a walk step looks through one by one.
    MeshStandIns m;
    const Plane planes[3] = {FlatPlane, [](int32_t x, int32_t y) { return 100000 + x - y; },
                             [](int32_t x, int32_t y) { return 200000 + x + 2 * y; }};
    const void* sources[3] = {&m.a, &m.b, &m.c};
    std::vector<std::pair<int32_t, int32_t>> wide;
    for (int i = 0; i < 24; ++i) {
        const double a = -2 * std::numbers::pi * i / 24; // clockwise
        wide.emplace_back(int32_t(std::lround(1000 * std::cos(a))), int32_t(std::lround(1000 * std::sin(a))));
    }
    for (const auto& ring : {kHexagon, wide}) {
        Fan fan(ring, [&](size_t) { return sources[0]; });
        for (uint32_t t = 0; t < ring.size(); ++t)
            for (int s = 1; s < 3; ++s)
                fan.AddRecord(t, sources[s], 0, planes[s]);
        M2dFieldReducer reducer(fan.f);
        EXPECT_TRUE(reducer.ProcessMode2(fan.centre)) << ring.size();
        EXPECT_EQ(fan.f.GetTriangleCount(), ring.size() - 2) << ring.size();
        long double area = 0;
        for (uint32_t t = 0; t < fan.f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = fan.f.Triangle(t);
            if (T.IsRemoved())
                continue;
            area += std::fabs(TriangleSignedArea(fan.f, t));
            ASSERT_EQ(T.zdata.size(), 3u) << ring.size();
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(T.zdata[uint32_t(s)].source, sources[s]) << ring.size();
                for (int k = 0; k < 3; ++k) {
                    const M2dFieldPoint& p = fan.f.Point(T.corners[k]);
                    EXPECT_EQ(T.zdata[uint32_t(s)].z[k], planes[s](int32_t(p.GetX()), int32_t(p.GetY())))
                        << ring.size();
                }
            }
        }
        // The new triangles cover the ring's polygon once.
        long double polygon = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& [x0, y0] = ring[i];
            const auto& [x1, y1] = ring[(i + 1) % ring.size()];
            polygon += (long double)x0 * y1 - (long double)x1 * y0;
        }
        EXPECT_NEAR(double(area), double(std::fabs(polygon) / 2), 1e-6) << ring.size();
    }
}

TEST(FieldReduction, ModeTwoMergesASheetAlongItsStraightBorderOnlyWhenAsked)
{
    MeshStandIns m;
    const std::vector<std::pair<int32_t, int32_t>> half = {{-10, 0}, {-5, 9}, {5, 9}, {10, 0}};
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> ring; // triangle i: centre, ring[i], ring[i + 1]
        std::vector<size_t> left; // the triangles taken away again
        bool merge;
        bool twoSources;
        bool removed;
        uint32_t triangles; // live afterwards
    } cases[] = {
        {"half-turn on a straight border", half, {}, true, false, true, 2},
        {"not asked", half, {}, false, false, false, 3},
        {"bent border", {{-10, 0}, {-5, 9}, {5, 9}, {10, 1}}, {}, true, false, false, 3},
        {"less than a half-turn", {{-10, 0}, {-5, 9}, {5, 9}}, {}, true, false, false, 2},
        {"a gap in the fan", {{-10, 0}, {-5, 9}, {5, 9}, {10, 0}}, {1}, true, false, false, 2},
        {"two sheets meeting there", half, {}, true, true, false, 3},
    };
    for (const auto& tc : cases) {
        Fan fan({}, [&](size_t) { return &m.a; });
        std::vector<uint32_t> ring, triangles;
        for (const auto& [x, y] : tc.ring)
            ring.push_back(fan.f.FindOrAddPoint(x, y, 0, 0));
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
            triangles.push_back(fan.f.AddTriangle(fan.centre, ring[i], ring[i + 1]));
            fan.AddRecord(triangles.back(), tc.twoSources && i == 0 ? &m.c : &m.a, 0, FlatPlane);
        }
        for (const size_t i : tc.left)
            fan.f.RemoveTriangle(triangles[i]);
        long double area = 0;
        for (const uint32_t t : triangles)
            if (!fan.f.Triangle(t).IsRemoved())
                area += std::fabs(TriangleSignedArea(fan.f, t));
        M2dFieldReducer reducer(fan.f);
        reducer.SetMergeStraightBorders(tc.merge);
        EXPECT_EQ(reducer.ProcessMode2(fan.centre), tc.removed) << tc.what;
        EXPECT_EQ(fan.f.GetTriangleCount(), tc.triangles) << tc.what;
        EXPECT_TRUE(fan.HeightsOnPlane()) << tc.what;
        // The sheet covers what it covered.
        long double after = 0;
        for (uint32_t t = 0; t < fan.f.GetTriangleSlotCount(); ++t)
            if (!fan.f.Triangle(t).IsRemoved())
                after += std::fabs(TriangleSignedArea(fan.f, t)) * fan.f.Triangle(t).zdata.size();
        EXPECT_NEAR(double(after), double(area), 1e-9) << tc.what;
    }
}

TEST(FieldReduction, PointOnAPartingLineGoesWhenItsFanRunsBetweenItsNeighbours)
{
    MeshStandIns m;
    // The upper half of a fan round the origin, from (-10, 0) to (10, 0).
    const std::vector<std::pair<int32_t, int32_t>> half = {{-10, 0}, {-5, 9}, {5, 9}, {10, 0}};
    for (const bool rightNeighbours : {true, false}) {
        Fan fan({}, [&](size_t) { return &m.a; });
        std::vector<uint32_t> ring;
        for (const auto& [x, y] : half)
            ring.push_back(fan.f.FindOrAddPoint(x, y, 0, 0));
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            fan.AddRecord(fan.f.AddTriangle(fan.centre, ring[i], ring[i + 1]), &m.a, 0, FlatPlane);
        M2dFieldPointRemoval removal(&fan.f);
        const uint32_t next = rightNeighbours ? ring[3] : ring[2];
        EXPECT_EQ(removal.Prepare(fan.centre, next, ring[0]), rightNeighbours);
        if (!rightNeighbours)
            continue;
        EXPECT_EQ(removal.ContourCount(), 1u);
        removal.Complete();
        EXPECT_TRUE(fan.f.Point(fan.centre).triangles.empty());
        EXPECT_EQ(fan.f.GetTriangleCount(), 2u);
        EXPECT_TRUE(fan.HeightsOnPlane());
    }
    // Without a field there is nothing to do.
    M2dFieldPointRemoval none(nullptr);
    EXPECT_TRUE(none.Prepare(0, 1, 2));
}
