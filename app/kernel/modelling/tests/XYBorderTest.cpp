// The XY shadow of a mesh by coverage level: shared edges cancel, a closed box and a sheet
// give their outline, overlapping sheets a second level, one-sided and masked projections,
// holes found their outer contour or dropped, the area and width filters, the crossing
// list's order and the level border of mesh points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "kernel/modelling/MStlDataXYBorder.h"

namespace {

using Counts = std::vector<int>;

// A flat sheet of n x n squares of side s at height z, two triangles each, clockwise seen
// from above when `down`.
void AddSheet(MStlBase& m, int32_t x0, int32_t y0, int32_t z, int n, int32_t s, bool down = false)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int32_t a[3] = {x0 + i * s, y0 + j * s, z}, b[3] = {x0 + (i + 1) * s, y0 + j * s, z},
                          c[3] = {x0 + (i + 1) * s, y0 + (j + 1) * s, z}, d[3] = {x0 + i * s, y0 + (j + 1) * s, z};
            if (down) {
                m.AddTriangle(a, c, b);
                m.AddTriangle(a, d, c);
            } else {
                m.AddTriangle(a, b, c);
                m.AddTriangle(a, c, d);
            }
        }
}

// A square frame: the ring of squares around a hole of (n - 2) squares.
void AddFrame(MStlBase& m, int32_t x0, int32_t y0, int n, int32_t s)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i > 0 && j > 0 && i < n - 1 && j < n - 1)
                continue;
            const int32_t a[3] = {x0 + i * s, y0 + j * s, 0}, b[3] = {x0 + (i + 1) * s, y0 + j * s, 0},
                          c[3] = {x0 + (i + 1) * s, y0 + (j + 1) * s, 0}, d[3] = {x0 + i * s, y0 + (j + 1) * s, 0};
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, d);
        }
}

double Area(const MDoubleBorderContour* c)
{
    return c->GetArea();
}

struct Levels {
    Counts contours, outers, holes;
};

Levels ComputeAll(MStlDataXYBorder& b)
{
    EXPECT_TRUE(b.ComputeLevels());
    return {b.GetContourCounts(), b.GetOuterCounts(), b.GetHoleCounts()};
}

MDoubleBorderContour* AddRing(MDoubleBorder& b, const std::vector<std::array<double, 2>>& pts)
{
    MDoubleBorderContour* c = b.AddContour();
    for (const auto& p : pts)
        c->AddPoint(nullptr, p[0], p[1]);
    return c;
}

// Clockwise (outer) and counter-clockwise (hole) squares.
std::vector<std::array<double, 2>> Square(double x, double y, double s, bool outer)
{
    if (outer)
        return {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}};
    return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
}


// The assignment as a scan of every edge of every contour for each hole, in turn: the
// reference the sweep must agree with.
void ScanAssignHoles(MDoubleBorder& b)
{
    b.MarkOuterContours();
    std::vector<MDoubleBorderContour*> waiting;
    for (MDoubleBorderContour* c = b.head; c;) {
        MDoubleBorderContour* next = c->next;
        if (!c->outer) {
            b.UnlinkContour(c);
            waiting.push_back(c);
        }
        c = next;
    }
    struct Crossing {
        double x;
        MDoubleBorderContour* contour;
        int order;
    };
    for (MDoubleBorderContour* hole : waiting) {
        b.AppendContour(hole);
        double low = hole->head->y, high = low;
        const MDoubleBorderPoint* p = hole->head;
        for (uint32_t i = 0; i < hole->pointCount; ++i, p = MDoubleBorderContour::Next(p)) {
            low = std::min(low, p->y);
            high = std::max(high, p->y);
        }
        const double y = (low + high) / 2;
        std::vector<Crossing> crossings;
        for (MDoubleBorderContour* c = b.head; c; c = c->next) {
            const MDoubleBorderPoint* a = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, a = MDoubleBorderContour::Next(a)) {
                const MDoubleBorderPoint* e = MDoubleBorderContour::Next(a);
                if (std::min(a->y, e->y) <= y && y < std::max(a->y, e->y))
                    crossings.push_back({a->x + (y - a->y) * (e->x - a->x) / (e->y - a->y), c, int(crossings.size())});
            }
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& u, const Crossing& v) {
            return u.x != v.x ? u.x < v.x : u.order > v.order;
        });
        std::vector<MDoubleBorderContour*> stack;
        std::set<MDoubleBorderContour*> open;
        MDoubleBorderContour* holder = nullptr;
        for (const Crossing& c : crossings) {
            if (c.contour == hole) {
                holder = stack.empty() ? nullptr : stack.back();
                break;
            }
            if (open.insert(c.contour).second) {
                stack.push_back(c.contour);
            } else {
                open.erase(c.contour);
                stack.pop_back();
            }
        }
        b.UnlinkContour(hole);
        if (!holder) {
            delete hole;
            continue;
        }
        hole->previous = holder;
        hole->next = holder->next;
        if (holder->next)
            holder->next->previous = hole;
        else
            b.tail = hole;
        holder->next = hole;
        ++b.contourCount;
    }
}

std::vector<std::array<double, 3>> Listed(const MDoubleBorder& b)
{
    std::vector<std::array<double, 3>> out;
    for (const MDoubleBorderContour* c = b.head; c; c = c->next)
        out.push_back({c->GetArea(), c->head->x, c->head->y});
    return out;
}

TEST(XYBorder, ClosedBoxAndSheetsGiveTheirOutline)
{
    struct Case {
        const char* name;
        void (*build)(MStlBase&);
        bool oneSided;
        Counts contours;
        double area; // of level 0's first contour; negative: not checked
    };
    const Case cases[] = {
        {"flat box", [](MStlBase& m) { solid_test::AddBox(m, 0, 0, 0, 30000, 20000, 5000); }, false, {1, 0},
         6e8},
        {"flat box, one side", [](MStlBase& m) { solid_test::AddBox(m, 0, 0, 0, 30000, 20000, 5000); }, true, {1, 0},
         6e8},
        {"triangulated sheet", [](MStlBase& m) { AddSheet(m, 0, 0, 0, 4, 1000); }, false, {1, 0}, 16e6},
        {"sheet facing up, one side", [](MStlBase& m) { AddSheet(m, 0, 0, 0, 4, 1000); }, true, {0}, 0},
        {"sheet facing down, one side", [](MStlBase& m) { AddSheet(m, 0, 0, 0, 4, 1000, true); }, true, {1, 0},
         16e6},
        {"nothing", [](MStlBase&) {}, false, {0}, 0},
        // Top and bottom meet along the silhouette: one layer, not two.
        {"sphere", [](MStlBase& m) { solid_test::AddSphere(m, 0, 0, 0, 20000, 24, 12); }, false, {1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        MStlDataXYBorder b(&mesh);
        b.SetOneSided(c.oneSided);
        const Levels l = ComputeAll(b);
        EXPECT_EQ(l.contours, c.contours);
        EXPECT_EQ(l.holes, Counts(c.contours.size(), 0));
        if (c.area != 0) {
            MStlBorder level0;
            MStlBase points;
            ASSERT_TRUE(b.GetLevelBorder(0, 0, level0, &points));
            ASSERT_EQ(level0.contourCount, 1u);
            if (c.area > 0) {
                EXPECT_DOUBLE_EQ(level0.head->GetArea(), c.area);
            }
            EXPECT_EQ(level0.head->outer, 1);
        }
    }
}

TEST(XYBorder, OverlappingSheetsMakeASecondLevel)
{
    // Two sheets at different heights overlapping in a 2 x 3 mm rectangle, and a frame
    // whose hole is left uncovered.
    MStlBase mesh;
    AddSheet(mesh, 0, 0, 0, 5, 1000);
    AddSheet(mesh, 3000, 2000, 7000, 5, 1000, true);
    MStlDataXYBorder b(&mesh);
    const Levels l = ComputeAll(b);
    EXPECT_EQ(l.contours, (Counts{1, 1, 0}));
    EXPECT_EQ(l.outers, (Counts{1, 1, 0}));
    MStlBorder out;
    MStlBase points;
    ASSERT_TRUE(b.GetLevelBorder(2500, 1, out, &points));
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_DOUBLE_EQ(out.head->GetArea(), 2000.0 * 3000);
    ASSERT_TRUE(b.GetLevelBorder(2500, 0, out, &points));
    EXPECT_DOUBLE_EQ(out.head->GetArea(), 25e6 * 2 - 6e6);
    // Every border point carries the mesh point at its place and the height.
    const MStlBorderPoint* p = out.head->head;
    for (uint32_t i = 0; i < out.head->pointCount; ++i, p = MStlBorderContour::Next(p)) {
        ASSERT_NE(p->data.point, nullptr);
        EXPECT_EQ(p->data.point->x, int32_t(p->x));
        EXPECT_EQ(p->data.point->z, 2500);
    }
    EXPECT_FALSE(b.GetLevelBorder(0, 3, out, &points));
    EXPECT_EQ(out.contourCount, 0u);
    EXPECT_FALSE(b.GetLevelBorder(std::nan(""), 0, out, &points));
}

TEST(XYBorder, FrameHasItsHoleAfterItAndMaskedTrianglesOnly)
{
    MStlBase mesh;
    AddFrame(mesh, 0, 0, 5, 1000);
    AddSheet(mesh, 20000, 0, 0, 2, 1000);
    MStlDataXYBorder b(&mesh);
    Levels l = ComputeAll(b);
    EXPECT_EQ(l.contours, (Counts{3, 0}));
    EXPECT_EQ(l.outers, (Counts{2, 0}));
    EXPECT_EQ(l.holes, (Counts{1, 0}));
    b.ExtractLevel(0);
    b.AssignHoles();
    ASSERT_EQ(b.contourCount, 3u);
    for (const MDoubleBorderContour* c = b.head; c; c = c->next)
        if (!c->outer) {
            ASSERT_NE(c->previous, nullptr);
            EXPECT_DOUBLE_EQ(Area(c->previous), 25e6);
            EXPECT_DOUBLE_EQ(Area(c), -9e6);
        }

    // Only triangles whose mask entry is 1: the small sheet alone.
    MStlDataXYBorder::TriangleMask mask(&mesh.GetMasks(), uint8_t(0));
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        if (t->points[0]->x >= 20000)
            mask.GetInfo(*t) = 1;
    });
    b.SetTriangleMask(&mask);
    l = ComputeAll(b);
    EXPECT_EQ(l.contours, (Counts{1, 0}));
}

TEST(XYBorder, HolesGoBehindTheirContourOrAreDropped)
{
    // An outer square with a hole holding an island with a hole of its own; a hole out in
    // the open; a hole of a second outer square.
    MStlDataXYBorder b(nullptr);
    AddRing(b, Square(200, 0, 10, false));  // in the open: dropped
    AddRing(b, Square(2, 2, 96, false));    // hole of the big square
    AddRing(b, Square(40, 40, 4, false));   // hole of the island
    AddRing(b, Square(0, 0, 100, true));    // the big square
    AddRing(b, Square(30, 30, 30, true));   // island in the hole
    AddRing(b, Square(120, 0, 50, true));   // second square
    AddRing(b, Square(130, 10, 10, false)); // its hole
    b.AssignHoles();
    std::vector<double> areas;
    for (const MDoubleBorderContour* c = b.head; c; c = c->next)
        areas.push_back(Area(c));
    EXPECT_EQ(areas, (std::vector<double>{1e4, -96.0 * 96, 900, -16, 2500, -100}));

    // Only a hole: nothing holds it.
    MStlDataXYBorder alone(nullptr);
    AddRing(alone, Square(0, 0, 10, false));
    alone.AssignHoles();
    EXPECT_EQ(alone.contourCount, 0u);
}

TEST(XYBorder, SweptHoleAssignmentAgreesWithTheScan)
{
    // Cells of a grid, each empty, a square, a square with a hole, a square with a hole
    // holding an island with a hole, or a hole alone; listed in a shuffled order. Cells
    // share rows, so a hole's line meets many other contours, some at their corners.
    std::mt19937 random(7);
    std::vector<std::vector<std::array<double, 2>>> rings;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j) {
            const double x = i * 100, y = j * 100;
            switch (random() % 5) {
            case 1:
                rings.push_back(Square(x, y, 80, true));
                break;
            case 2:
                rings.push_back(Square(x, y, 80, true));
                rings.push_back(Square(x + 10, y + 10, 60, false));
                break;
            case 3:
                rings.push_back(Square(x, y, 80, true));
                rings.push_back(Square(x + 10, y + 10, 60, false));
                rings.push_back(Square(x + 20, y + 20, 40, true));
                rings.push_back(Square(x + 30, y + 30, 20, false));
                break;
            case 4:
                rings.push_back(Square(x + 20, y, 40, false));
                break;
            default:
                break;
            }
        }
    std::shuffle(rings.begin(), rings.end(), random);
    MStlDataXYBorder swept(nullptr);
    MDoubleBorder scanned;
    for (const auto& r : rings) {
        AddRing(swept, r);
        AddRing(scanned, r);
    }
    swept.AssignHoles();
    ScanAssignHoles(scanned);
    EXPECT_EQ(Listed(swept), Listed(scanned));
    EXPECT_LT(swept.contourCount, rings.size());
}

TEST(XYBorder, SmallAndThinGroupsAreDropped)
{
    struct Case {
        const char* name;
        double area, width;
        size_t left;
    };
    // A 100 x 100 square with a 90 x 90 hole (net 1900, perimeter 760, width 5) and a
    // 20 x 20 square (net 400, perimeter 80, width 10).
    const Case cases[] = {
        {"zero keeps all", 0, 0, 3},
        {"area below both", 399, 0, 3},
        {"area between", 401, 0, 2},
        {"area above both", 1901, 0, 0},
        {"width below both", 0, 4.9, 3},
        {"width between", 0, 5.1, 1},
        {"width above both", 0, 10.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlDataXYBorder b(nullptr);
        AddRing(b, Square(0, 0, 100, true));
        AddRing(b, Square(5, 5, 90, false));
        AddRing(b, Square(200, 0, 20, true));
        b.SetMinimumArea(c.area);
        b.SetMinimumWidth(c.width);
        b.AssignHoles();
        b.RemoveSmallGroups();
        b.RemoveThinGroups();
        EXPECT_EQ(b.contourCount, c.left);
    }
}

TEST(XYBorder, CrossingListKeepsEqualValuesNewestFirst)
{
    MIntersectionValueList list;
    int dummy[4];
    auto* c = reinterpret_cast<MDoubleBorderContour*>(dummy);
    const double values[] = {5, 1, 5, 3, 5, 1};
    for (int i = 0; i < 6; ++i)
        list.Insert({values[i], c, i});
    std::vector<int> order;
    for (auto* n = list.head; n; n = n->next)
        order.push_back(n->value.index);
    EXPECT_EQ(order, (std::vector<int>{5, 1, 3, 4, 2, 0}));
    EXPECT_EQ(list.count, 6);
    list.Reset();
    EXPECT_EQ(list.count, 0);
    list.Insert({2, c, 9});
    EXPECT_EQ(list.head->value.index, 9);
}

} // namespace
