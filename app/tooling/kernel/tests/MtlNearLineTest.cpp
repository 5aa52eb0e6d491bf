#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"
#include "tooling/kernel/calculation/MtlNearLine.h"

namespace {

// A side whose one contour is the square 0..100 and small part triangles above its bottom
// edge, one per case, each 20 apart so that only the bottom segment is near them.
struct NearLineRig {
    M2dField field;
    MtlSinglePartingSurface side{&field};
    std::vector<MStlTriangle> mesh = std::vector<MStlTriangle>(16);
    size_t used = 0;

    NearLineRig()
    {
        MtlSingleBorderContour* c = side.AddContour();
        for (auto [x, y] : {std::array<int32_t, 2>{0, 0}, {0, 100}, {100, 100}, {100, 0}})
            c->AddPoint({field.FindOrAddPoint(x, y, 0, 0), MtlSinglePartingBorderElement::NO_HEIGHT}, x, y);
    }
    // A triangle at (x, 1), (x + 5, 1), (x, top); `records` part records of `origin` on a
    // mesh triangle with normal z `nz`.
    uint32_t Add(int32_t x, int32_t top, int records, uint8_t origin, float nz)
    {
        const uint32_t t = field.AddTriangle(field.FindOrAddPoint(x, 1, 0, 0), field.FindOrAddPoint(x, top, 0, 0),
                                             field.FindOrAddPoint(x + 5, 1, 0, 0));
        MStlTriangle& m = mesh.at(used++);
        m.normal[2] = nz;
        for (int k = 0; k < records; ++k) {
            M2dFieldZData r;
            r.z[0] = 10 * k + 1;
            r.z[1] = 10 * k + 2;
            r.z[2] = 10 * k + 3;
            r.origin = origin;
            r.source = &m;
            field.Triangle(t).zdata.Insert(r);
        }
        return t;
    }
};

} // namespace

TEST(NearLine, SearchSideListsSteepPartTrianglesAlongTheContour)
{
    NearLineRig rig;
    struct Case {
        const char* name;
        int32_t top;
        int records;
        uint8_t origin;
        float nz;
        bool listed;
    };
    const Case cases[] = {
        {"steep part triangle", 2, 1, 0, 0.1f, true},
        {"origin 1 is a part record too", 2, 1, 1, 0.1f, true},
        {"a fold: two records", 2, 2, 0, 0.1f, false},
        {"a surface record", 2, 1, 2, 0.1f, false},
        {"too flat for the angle", 2, 1, 0, 0.9f, false},
        {"a corner exactly at the distance", 3, 1, 0, 0.1f, false},
        {"a corner beyond the distance", 40, 1, 0, 0.1f, false},
    };
    std::vector<uint32_t> expected;
    int32_t x = 20;
    for (const Case& c : cases) {
        const uint32_t t = rig.Add(x, c.top, c.records, c.origin, c.nz);
        if (c.listed)
            expected.push_back(t);
        x += 10;
    }
    std::vector<MtlNearLineRecord> records;
    SearchSide(rig.side, 3, 30, records); // sin 30 degrees: steep below |nz| 0.5
    std::vector<uint32_t> listed;
    for (const MtlNearLineRecord& r : records) {
        listed.push_back(r.triangle);
        EXPECT_EQ(r.heights[0], 1);
        EXPECT_EQ(r.heights[1], 2);
        EXPECT_EQ(r.heights[2], 3);
        for (const void* n : r.nearest)
            EXPECT_EQ(n, nullptr);
    }
    EXPECT_EQ(listed, expected);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::find(listed.begin(), listed.end(), uint32_t(i)) != listed.end(), cases[i].listed)
            << cases[i].name;

    // Searching again forgets the listed triangles' origins; without contours, or with a
    // distance of 0, nothing is found.
    SearchSide(rig.side, 0, 0, records);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(rig.field.Triangle(expected[1]).zdata[0].origin, 0);
    SearchSide(rig.side, 3, 30, records);
    EXPECT_EQ(records.size(), expected.size());
    rig.side.DeleteAllContours();
    SearchSide(rig.side, 3, 30, records);
    EXPECT_TRUE(records.empty());
}

TEST(NearLine, EveryPointGetsTheStartOfItsNearestSegment)
{
    NearLineRig rig;
    const uint32_t nearBottom = rig.field.FindOrAddPoint(50, 2, 0, 0);
    const uint32_t nearRight = rig.field.FindOrAddPoint(99, 60, 0, 0);
    const uint32_t inside = rig.field.FindOrAddPoint(50, 50, 0, 0);
    const auto s = FindNearLineTriangles(rig.field, rig.side, 3, 0.5f);
    const MtlSingleBorderPoint* head = rig.side.head->head;
    EXPECT_EQ(s.nearest[nearBottom], head->previous); // the segment (100, 0) -> (0, 0)
    EXPECT_EQ(s.nearest[nearRight], head->next->next); // (100, 100) -> (100, 0)
    EXPECT_EQ(s.nearest[inside], nullptr);
}

namespace {

// A joined surface whose border is the square 0..100, its bottom segment running from
// (100, 0) at height 0 to (0, 0) at height 100, and one steep part triangle above that
// segment in each half-field, at (20, 1), (20, 2), (25, 1), with equal corner heights.
struct JoinedRig {
    M2dField root;
    M2dField lower{&root, FIELD_KIND_LOWER}, upper{&root, FIELD_KIND_UPPER};
    MtlSinglePartingSurface lowerSide{&lower}, upperSide{&upper};
    MPartingBorderPointElements elements; // outlives the border standing on it
    MtlPartingSurface surface{&root};
    MStlTriangle wall;
    MtlPartingBorderPoint* bottomStart = nullptr;

    JoinedRig(int32_t lowerHeight, int32_t upperHeight)
    {
        wall.normal[2] = 0.1f;
        surface.lowerSide = &lowerSide;
        surface.upperSide = &upperSide;
        const int32_t xy[4][3] = {{0, 0, 100}, {0, 100, 50}, {100, 100, 50}, {100, 0, 0}};
        for (uint32_t i = 0; i < 4; ++i) {
            MtlPartingBorderPoint* p =
                surface.Border().AppendPoint(MtlPartingBorder::NewPoint(elements.FindOrAdd(i, i), xy[i][0], xy[i][1]));
            p->data.height = xy[i][2];
            if (i == 3)
                bottomStart = p;
        }
        AddWall(lower, lowerHeight);
        AddWall(upper, upperHeight);
    }
    void AddWall(M2dField& f, int32_t h)
    {
        const uint32_t t = f.AddTriangle(f.FindOrAddPoint(20, 1, 0, 0), f.FindOrAddPoint(20, 2, 0, 0),
                                         f.FindOrAddPoint(25, 1, 0, 0));
        M2dFieldZData r;
        r.z[0] = r.z[1] = r.z[2] = h;
        r.source = &wall;
        f.Triangle(t).zdata.Insert(r);
    }
    std::array<int32_t, 3> Heights(const M2dField& f) const
    {
        const M2dFieldZData& z = f.Triangle(0).zdata[0];
        return {z.z[0], z.z[1], z.z[2]};
    }
};

} // namespace

TEST(NearLine, JoinedSearchKeepsTheNearestSegmentOfEveryCorner)
{
    JoinedRig rig(90, 90);
    MtlSurfaceNearLine records;
    SetNearLineSearch(rig.surface, 3, 30, records);
    EXPECT_FLOAT_EQ(rig.surface.searchDistance, 3);
    EXPECT_FLOAT_EQ(rig.surface.searchAngle, 30);
    for (const auto& side : records.sides) {
        ASSERT_EQ(side.size(), 1u);
        for (const void* n : side[0].nearest)
            EXPECT_EQ(n, rig.bottomStart);
    }
    // Distance and angle 0 leave the records as they were; a surface that is not joined
    // searches its sides' own contours (none here).
    SearchSurface(rig.surface, 0, 0, records);
    EXPECT_EQ(records.sides[0].size(), 1u);
    rig.surface.joined = false;
    SetNearLineSearch(rig.surface, 3, 30, records);
    EXPECT_TRUE(records.sides[0].empty());
    EXPECT_TRUE(records.sides[1].empty());
}

TEST(NearLine, PullingMovesHeightsOntoTheSurfaceOnly)
{
    // Along the bottom segment the border gives 80 at x = 20 and 75 at x = 25; the plane
    // (0, 0, 1, 50) gives 50 everywhere. The lower side is only ever lowered, the upper
    // side only raised.
    struct Case {
        const char* name;
        int32_t fillType;
        int32_t lowerStart, upperStart;
        std::array<int32_t, 3> lower, upper;
    };
    const Case cases[] = {
        {"border heights lower the lower side", -1, 90, 90, {80, 80, 75}, {90, 90, 90}},
        {"border heights raise the upper side", 0, 10, 10, {10, 10, 10}, {80, 80, 75}},
        {"a horizontal fill uses the plane", 4, 90, 10, {50, 50, 50}, {50, 50, 50}},
        {"the plane never pushes away from the surface", 6, 10, 90, {10, 10, 10}, {90, 90, 90}},
    };
    for (const Case& c : cases) {
        JoinedRig rig(c.lowerStart, c.upperStart);
        rig.surface.appliedFillType = c.fillType;
        rig.surface.plane[2] = 1;
        rig.surface.plane[3] = 50;
        MtlSurfaceNearLine records;
        SetNearLineSearch(rig.surface, 3, 30, records);
        PullNearLineHeights(rig.surface, records);
        EXPECT_EQ(rig.Heights(rig.lower), c.lower) << c.name;
        EXPECT_EQ(rig.Heights(rig.upper), c.upper) << c.name;
        ForgetNearLine(rig.surface, records);
        EXPECT_TRUE(records.sides[0].empty() && records.sides[1].empty()) << c.name;
    }
}
