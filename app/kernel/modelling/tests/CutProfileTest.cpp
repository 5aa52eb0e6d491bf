#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/geometry/shapes/CornerArc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tests/StatusRecorder.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

struct Pt {
    int32_t x, y;
    bool operator==(const Pt&) const = default;
};

std::vector<Pt> PointsOf(const MCutProfileContour& c)
{
    std::vector<Pt> out;
    const MCutProfilePoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = MCutProfileContour::Next(p))
        out.push_back({p->x, p->y});
    return out;
}

void AddContour(MCutProfile& profile, const std::vector<Pt>& points)
{
    profile.AddContour();
    for (const Pt& p : points)
        profile.AppendPoint(p.x, p.y);
}

// The internal units at their default for the test, whatever an earlier test left.
class CutProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_units = StdBase::MInternalUnits::Get();
        StdBase::MInternalUnits::GetInstance().SetConversionFactor(StdBase::MInternalUnits::m_value_default);
    }
    void TearDown() override { StdBase::MInternalUnits::GetInstance().SetConversionFactor(m_units); }

private:
    double m_units = 0;
};

TEST(CutProfileNaming, DerivedNames)
{
    const std::wstring longBase(300, L'x');
    const struct {
        std::wstring source;
        bool inside;
        std::wstring expected;
    } cases[] = {
        {L"C:\\parts\\bracket.stl", true, L"C:\\parts\\inside_of_bracket.stl"},
        {L"C:\\parts\\bracket.stl", false, L"C:\\parts\\outside_of_bracket.stl"},
        {L"bracket", true, L"inside_of_bracket"},
        {L"", false, L"outside_of_"},
        {L"C:\\p\\a<b>|c.stl", true, L"C:\\p\\inside_of_a b  c.stl"},
        // 10 + 300 characters cut to a base of 256, the whole name then to 260.
        {L"C:\\p\\" + longBase + L".stl", true,
         (L"C:\\p\\inside_of_" + std::wstring(246, L'x') + L".stl").substr(0, 260)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutProfileResultName(c.source.c_str(), c.inside), c.expected) << c.source.size();
}

TEST(CutProfileNaming, ResultPartsReplacedAndNamedFromTheSource)
{
    MStlBase source;
    source.SetName(L"C:\\parts\\bracket.stl");
    MCutProfile profile;
    profile.sourceMesh = &source;
    profile.CreateResultParts(true, true);
    ASSERT_TRUE(profile.insidePart && profile.outsidePart);
    EXPECT_STREQ(profile.insidePart->GetName(), L"C:\\parts\\inside_of_bracket.stl");
    EXPECT_STREQ(profile.outsidePart->GetName(), L"C:\\parts\\outside_of_bracket.stl");
    // A second call drops the earlier parts (the leak check sees any left behind).
    profile.CreateResultParts(true, false);
    EXPECT_NE(profile.insidePart, nullptr);
    EXPECT_EQ(profile.outsidePart, nullptr);

    MCutProfile orphan;
    orphan.CreateResultParts(true, true);
    EXPECT_EQ(orphan.insidePart, nullptr);
    EXPECT_EQ(orphan.outsidePart, nullptr);
}

TEST(CutProfileOpenCoordinates, ResolvedAgainstTheExtent)
{
    const struct {
        int32_t value, low, high;
        double margin;
        int32_t expected;
    } cases[] = {
        {INT_MIN, 0, 100000, 10000, -10000},
        {INT_MAX, 0, 100000, 10000, 110000},
        {5, 0, 100000, 10000, 5},
        {INT_MIN, -7, 3, 2.75, -9},
        {INT_MAX, -7, 3, 2.75, 5},
        // Near the limits the widened box stops short of the sentinels instead of wrapping.
        {INT_MIN, INT_MIN + 5, 0, 10000, INT_MIN + 1},
        {INT_MAX, 0, INT_MAX - 3, 10000, INT_MAX - 1},
        // The empty box (minimum INT_MAX, maximum INT_MIN) turns the sentinels round.
        {INT_MIN, INT_MAX, INT_MIN, 10000, INT_MAX - 10000},
        {INT_MAX, INT_MAX, INT_MIN, 10000, INT_MIN + 10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveOpenCoordinate(c.value, c.low, c.high, c.margin), c.expected) << c.value << " " << c.low;
}

TEST_F(CutProfileTest, OpenCoordinatesTakeTheWorkingMeshBox)
{
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, -20, 0), mesh.AddPoint(100000, 0, 0), mesh.AddPoint(0, 30, 7));
    MCutProfile profile;
    profile.workingMesh = &mesh;
    AddContour(profile, {{INT_MIN, 5}, {INT_MAX, INT_MIN}, {3, INT_MAX}});
    profile.ResolveOpenCoordinates();
    EXPECT_EQ(PointsOf(*profile.head), (std::vector<Pt>{{-10000, 5}, {110000, -10020}, {3, 10030}}));
}

TEST_F(CutProfileTest, RoundedCornersAreTheArcPointsInIntegers)
{
    MCutProfile profile;
    AddContour(profile, {{0, 0}, {50000, 0}, {100000, 0}, {100000, 100000}, {0, 100000}});
    profile.head->head->data = &profile;
    profile.RoundCorners(20000);
    ASSERT_EQ(profile.contourCount, 1u);

    // The arc at (100000, 0) as the generator gives it.
    CornerArc arc;
    arc.previous = {50000, 0, 0};
    arc.corner = {100000, 0, 0};
    arc.next = {100000, 100000, 0};
    arc.radius = 20000;
    arc.tolerance = 100;
    arc.Compute();
    const int k = arc.GetSegmentCount();
    ASSERT_GT(k, 1);

    const std::vector<Pt> points = PointsOf(*profile.head);
    // Four right-angle corners of K + 1 points each, and the point on the straight run alone.
    ASSERT_EQ(points.size(), size_t(4 * (k + 1) + 1));
    const size_t first = size_t(k + 1) + 1; // after the arc at the origin and (50000, 0)
    EXPECT_EQ(points[size_t(k + 1)], (Pt{50000, 0}));
    for (int i = 0; i <= k; ++i)
        EXPECT_EQ(points[first + size_t(i)], (Pt{int32_t(arc.GetPoint(i).x), int32_t(arc.GetPoint(i).y)})) << i;
    EXPECT_EQ(points[first], (Pt{80000, 0}));
    EXPECT_EQ(points[first + size_t(k)], (Pt{100000, 20000}));

    const MCutProfilePoint* p = profile.head->head;
    for (uint32_t i = 0; i < profile.head->pointCount; ++i, p = MCutProfileContour::Next(p))
        EXPECT_EQ(p->data, nullptr);
}

TEST_F(CutProfileTest, RoundingKeepsEveryContourInOrder)
{
    MCutProfile profile;
    AddContour(profile, {{0, 0}, {10, 0}, {20, 0}});     // all on one line: no corner turns
    AddContour(profile, {{0, 0}, {100000, 0}, {0, 100000}});
    profile.RoundCorners(1000);
    ASSERT_EQ(profile.contourCount, 2u);
    EXPECT_EQ(PointsOf(*profile.head), (std::vector<Pt>{{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_GT(profile.tail->pointCount, 3u);
}

TEST(CutProfilePoints, AppendGoesToTheLastContour)
{
    MCutProfile profile;
    profile.AppendPoint(1, 2);
    ASSERT_EQ(profile.contourCount, 1u);
    profile.AddContour();
    profile.AppendPoint(3, 4);
    profile.AppendPoint(5, 6);
    EXPECT_EQ(PointsOf(*profile.head), (std::vector<Pt>{{1, 2}}));
    EXPECT_EQ(PointsOf(*profile.tail), (std::vector<Pt>{{3, 4}, {5, 6}}));
    EXPECT_EQ(profile.tail->head->data, nullptr);
}

// A box of two surfaces, bottom half of its faces flagged inside, the rest outside.
struct FlaggedBox {
    MStlBase mesh;
    MStlSurface* first = nullptr;
    MStlSurface* second = nullptr;
    uint32_t inside = 0, outside = 0;

    FlaggedBox()
    {
        first = mesh.GetSurfaceList().AddSurface();
        second = mesh.GetSurfaceList().AddSurface();
        first->SetName(L"first");
        second->SetName(L"second");
        modellingtest::AddSquaredBox(
            mesh, 1000, 2, [](int, int, int) { return false; },
            [this](int face, int, int) { return face < 3 ? first : second; });
        mesh.ForEachTriangle([this](MStlTriangle* t) {
            const bool low = t->points[0]->z + t->points[1]->z + t->points[2]->z < 1500;
            t->attributes[3] = low ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE | CUT_TRIANGLE_CLOSING;
            ++(low ? inside : outside);
        });
    }
};

TEST_F(CutProfileTest, TrianglesGoToThePartOfTheirFlag)
{
    FlaggedBox box;
    box.mesh.SetName(L"box.stl");
    MCutProfile profile;
    profile.workingMesh = profile.sourceMesh = &box.mesh;
    profile.CreateResultParts(true, true);
    StatusRecorder status;
    profile.DistributeTriangles();
    EXPECT_FALSE(profile.cancelled);

    const struct {
        MStlBase* part;
        uint32_t triangles;
    } parts[] = {{profile.insidePart, box.inside}, {profile.outsidePart, box.outside}};
    for (const auto& p : parts) {
        ASSERT_NE(p.part, nullptr);
        EXPECT_EQ(p.part->CountTriangles(), p.triangles);
        // Both working surfaces, in their order, with their names.
        MStlSurfaceList& surfaces = p.part->GetSurfaceList();
        ASSERT_EQ(surfaces.GetCount(), 2u);
        EXPECT_STREQ(surfaces.GetSurface(0)->GetName(), L"first");
        EXPECT_STREQ(surfaces.GetSurface(1)->GetName(), L"second");
        // Corners shared through the part's point index, the cut's marks left behind.
        std::set<const MStlPoint*> used;
        p.part->ForEachTriangle([&](MStlTriangle* t) {
            EXPECT_EQ(t->attributes[3] & CUT_TRIANGLE_FLAGS, 0);
            used.insert(t->points, t->points + 3);
        });
        EXPECT_EQ(size_t(p.part->CountPoints()), used.size());
    }
    EXPECT_EQ(profile.insidePart->GetSurfaceList().GetSurface(0)->GetTriangles().GetCount() +
                  profile.outsidePart->GetSurfaceList().GetSurface(0)->GetTriangles().GetCount(),
              box.first->GetTriangles().GetCount());
    ASSERT_EQ(status.ranges.size(), 1u);
    EXPECT_EQ(status.ranges[0].to, double(box.inside + box.outside + 2 * 2));
    EXPECT_TRUE(status.ranges[0].ended);
    // The two parts together make up the closed box again.
    EXPECT_NEAR(modellingtest::Volume(*profile.insidePart) + modellingtest::Volume(*profile.outsidePart), 1e9, 1);
}

TEST_F(CutProfileTest, DistributionStopsWhenCancelled)
{
    const struct {
        uint64_t abortAt;
        bool anyCopied;
    } cases[] = {{1, false}, {10, true}};
    for (const auto& c : cases) {
        FlaggedBox box;
        MCutProfile profile;
        profile.workingMesh = profile.sourceMesh = &box.mesh;
        profile.CreateResultParts(true, false);
        StatusRecorder status;
        status.abortAt = c.abortAt;
        profile.DistributeTriangles();
        EXPECT_TRUE(profile.cancelled);
        EXPECT_LT(profile.insidePart->CountTriangles(), box.inside);
        EXPECT_EQ(profile.insidePart->CountTriangles() > 0, c.anyCopied);
        EXPECT_TRUE(status.ranges.at(0).ended);

        // A cancelled profile does not start again.
        status.abortAt = UINT64_MAX;
        const uint32_t before = profile.insidePart->CountTriangles();
        profile.DistributeTriangles();
        EXPECT_EQ(profile.insidePart->CountTriangles(), before);
    }
}

TEST(CutProfileOwnership, WorkingMeshDeletedOnlyWhenOwned)
{
    MStlBase kept;
    kept.AddTriangle(kept.AddPoint(0, 0, 0), kept.AddPoint(1, 0, 0), kept.AddPoint(0, 1, 0));
    {
        MCutProfile profile;
        profile.workingMesh = profile.sourceMesh = &kept;
        profile.CreateResultParts(true, true);
    }
    EXPECT_EQ(kept.CountTriangles(), 1u);
    // Owned: the leak check would report the copy if the profile left it behind.
    MCutProfile owner;
    owner.workingMesh = kept.CreateEmpty();
    owner.ownsWorkingMesh = true;
}

} // namespace

namespace {

MStlTriangle* AddTriangleAt(MStlBase& mesh, Pt a, Pt b, Pt c)
{
    return mesh.AddTriangle(mesh.AddPoint(a.x, a.y, 0), mesh.AddPoint(b.x, b.y, 0), mesh.AddPoint(c.x, c.y, 0));
}

TEST(CutProfileClassify, PointsAgainstTheContours)
{
    MCutProfile square; // with a square hole
    AddContour(square, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    AddContour(square, {{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    MCutProfile slanted;
    AddContour(slanted, {{0, 0}, {0, 90}, {90, 0}});
    MCutProfile diamond;
    AddContour(diamond, {{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    MCutProfile empty;
    const double third = 1.0 / 3.0;
    const struct {
        const MCutProfile* profile;
        double x, y;
        int expected;
    } cases[] = {
        {&square, 0, 0, 0},          // a contour point
        {&square, 50, 0, 0},         // on a horizontal edge
        {&square, 0, 50, 0},         // on a vertical edge
        {&square, 100 * third, 0, 0}, // a third on an edge
        {&square, 10, 10, 1},
        {&square, 50, 50, 2},  // in the hole
        {&square, 40, 50, 0},  // on the hole
        {&square, 150, 50, 2},
        {&square, -1, 50, 2},
        {&square, 10, 100.5, 2},
        {&slanted, 30, 60, 0}, // on the slanted edge
        {&slanted, 30, 59, 1},
        {&slanted, 30, 60 + third, 2},
        {&slanted, 30 - third, 60, 1},
        // The ray through a corner counts its two edges once by the half-open rule.
        {&diamond, 5, 0, 1},
        {&diamond, 15, 0, 2},
        {&diamond, -20, 0, 2},
        {&empty, 0, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.profile->ClassifyPoint(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(CutProfileClassify, TriangleByFirstCornerOffTheContoursOrItsCentroid)
{
    MCutProfile l; // an L: the notch at (50..100, 50..100) is outside
    AddContour(l, {{0, 0}, {0, 100}, {50, 100}, {50, 50}, {100, 50}, {100, 0}});
    MStlBase mesh;
    const struct {
        Pt a, b, c;
        uint8_t expected;
    } cases[] = {
        {{0, 0}, {10, 10}, {200, 200}, CUT_TRIANGLE_INSIDE},
        {{0, 0}, {200, 200}, {10, 10}, CUT_TRIANGLE_OUTSIDE},
        {{0, 0}, {100, 0}, {0, 100}, CUT_TRIANGLE_INSIDE},    // all on the contour, centroid inside
        {{100, 50}, {50, 100}, {50, 50}, CUT_TRIANGLE_OUTSIDE}, // all on the contour, centroid in the notch
    };
    for (const auto& c : cases) {
        MStlTriangle* t = AddTriangleAt(mesh, c.a, c.b, c.c);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(l.ClassifyTriangle(t), c.expected) << c.a.x << " " << c.b.x << " " << c.c.x;
    }
}

TEST(CutProfileClassify, TriangleOnEdgeIsTheOnlyOneWithThatDirectedSide)
{
    MStlBase mesh;
    mesh.SetKeepFans(true);
    MStlPoint* a = mesh.AddPoint(0, 0, 0);
    MStlPoint* b = mesh.AddPoint(10, 0, 0);
    MStlPoint* c = mesh.AddPoint(0, 10, 0);
    MStlPoint* d = mesh.AddPoint(0, -10, 0);
    MStlPoint* e = mesh.AddPoint(0, 0, 10);
    MStlTriangle* abc = mesh.AddTriangle(a, b, c);
    MStlTriangle* bad = mesh.AddTriangle(b, a, d);
    MStlPoint* third = nullptr;
    EXPECT_EQ(FindTriangleOnEdge(a, b, &third), abc);
    EXPECT_EQ(third, c);
    EXPECT_EQ(FindTriangleOnEdge(b, a, &third), bad);
    EXPECT_EQ(third, d);
    EXPECT_EQ(FindTriangleOnEdge(c, b), nullptr);
    // A second triangle with the same directed side: not manifold, no answer.
    ASSERT_NE(mesh.AddTriangle(a, b, e), nullptr);
    EXPECT_EQ(FindTriangleOnEdge(a, b), nullptr);
}

TEST(CutProfileClassify, FloodFillsTheShellAndStopsAtFlaggedTriangles)
{
    MCutProfile profile;
    AddContour(profile, {{-10, -10}, {-10, 2000}, {2000, 2000}, {2000, -10}});
    MStlBase cube;
    modellingtest::AddSquaredBox(cube, 1000, 3, [](int, int, int) { return false; });
    MStlTriangle* seed = nullptr;
    cube.ForEachTriangle([&](MStlTriangle* t) {
        t->attributes[3] = 0;
        seed = seed ? seed : t;
    });
    seed->attributes[3] = profile.ClassifyTriangle(seed);
    profile.FloodClassification(seed);
    cube.ForEachTriangle([](MStlTriangle* t) { EXPECT_EQ(t->attributes[3], CUT_TRIANGLE_INSIDE); });

    // A band of crossed triangles across a grid keeps the flood on its own side.
    MStlBase grid;
    fixtures::AddGrid(grid, 6);
    MStlTriangle* start = nullptr;
    grid.ForEachTriangle([&](MStlTriangle* t) {
        const int32_t x = t->points[0]->x + t->points[1]->x + t->points[2]->x;
        t->attributes[3] = x > 60 && x < 120 ? 0x01 : 0; // the column from x 20 to 40
        if (x < 60 && !start)
            start = t;
    });
    ASSERT_NE(start, nullptr);
    start->attributes[3] = CUT_TRIANGLE_OUTSIDE;
    profile.FloodClassification(start);
    grid.ForEachTriangle([](MStlTriangle* t) {
        const int32_t x = t->points[0]->x + t->points[1]->x + t->points[2]->x;
        const uint8_t expected = x < 60 ? CUT_TRIANGLE_OUTSIDE : x < 120 ? 0x01 : 0;
        EXPECT_EQ(t->attributes[3], expected) << x;
    });
}

} // namespace

namespace {

struct EdgeRow {
    int32_t x, y;
    int64_t dx, dy;
    bool operator==(const EdgeRow&) const = default;
};

TEST(CutProfileEdges, OrientedEdgesWithTheirSurfaces)
{
    MStlBase mesh;
    const size_t surfacesBefore = mesh.GetSurfaceList().GetCount();
    MCutProfile profile;
    profile.workingMesh = &mesh;
    // Anticlockwise, with a repeated point and a payload on the second point.
    AddContour(profile, {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}});
    profile.head->head->next->data = &profile;
    ASSERT_EQ(profile.BuildEdges(), 0);
    ASSERT_NE(profile.edges, nullptr);

    std::vector<EdgeRow> rows;
    std::vector<MStlSurface*> surfaces;
    for (auto* n = profile.edges->head; n; n = n->next) {
        rows.push_back({n->value.startX, n->value.startY, n->value.deltaX, n->value.deltaY});
        surfaces.push_back(n->value.surface);
        EXPECT_EQ(n->value.segments.count, 0u);
        // Clockwise: the square's centre lies on the right of every edge.
        const int64_t side = int64_t(n->value.deltaX) * (50 - n->value.startY) -
                             int64_t(n->value.deltaY) * (50 - n->value.startX);
        EXPECT_LT(side, 0);
    }
    ASSERT_EQ(rows.size(), 4u);
    // A closed walk round the square.
    for (size_t i = 0; i < rows.size(); ++i) {
        const EdgeRow& a = rows[i];
        const EdgeRow& b = rows[(i + 1) % rows.size()];
        EXPECT_EQ(a.x + a.dx, b.x);
        EXPECT_EQ(a.y + a.dy, b.y);
    }
    EXPECT_EQ(rows, (std::vector<EdgeRow>{{0, 0, 0, 100}, {0, 100, 100, 0}, {100, 100, 0, -100}, {100, 0, -100, 0}}));
    // One new surface in the mesh, from the marked point's edge on.
    ASSERT_EQ(mesh.GetSurfaceList().GetCount(), surfacesBefore + 1);
    MStlSurface* added = mesh.GetSurfaceList().GetSurface(surfacesBefore);
    EXPECT_EQ(surfaces, (std::vector<MStlSurface*>{nullptr, nullptr, nullptr, added}));

    // A second build replaces the list (the leak check sees the old one).
    profile.BuildEdges();
    EXPECT_EQ(profile.edges->count, 4u);
}

} // namespace
