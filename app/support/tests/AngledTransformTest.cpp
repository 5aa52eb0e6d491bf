/*
 * Checks the angled zone, a height range between Bottom and Top in which geometry is sheared
 * sideways, on its own and on a box mesh. Zone builds the transformations; the tests then cover
 * clearing and draft detection, the cutting and shifting done by AngulateMesh, the correction of
 * vertical offsets along the slope, and the conversion of computed coordinates to integers. Mesh
 * tests compare the points read before and after the call, since AngulateMesh changes the mesh in
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>
#include "SupportTestSupport.h"
#include "support/profile/AngledTransform.h"

namespace {

// With the reference height at Top, points at Top and above stay put and the shift grows downward
// to its full value at Bottom. The y shift keeps its default.
AngledTransformation Zone(double top, double bottom, double shiftX, double draftX = 0.0)
{
    AngledTransformation t;
    t.Active = true;
    t.Top = top;
    t.Bottom = bottom;
    t.ReferenceHeight = top;
    t.Shift[0] = shiftX;
    t.DraftShift[0] = draftX;
    return t;
}

std::vector<std::vector<int32_t>> Points(MStlBase& mesh)
{
    std::vector<std::vector<int32_t>> out;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        out.push_back({p->x, p->y, p->z});
    return out;
}

TEST(AngledTransform, ClearAndDraft)
{
    // Sets fields beyond those HasDraft looks at, so that comparing with a default-made value
    // shows the whole transformation is reset.
    AngledTransformation t = Zone(10, 5, 3, 2);
    t.ScaleCenter[1] = 7;
    EXPECT_TRUE(HasDraft(t));
    ClearAngledTransformation(t);
    EXPECT_EQ(t, AngledTransformation{});
    struct Case {
        bool active;
        double shift, draftX, draftY;
        bool draft;
    };
    // A plain shift is no draft, a draft along y alone is one, and an inactive zone has none even
    // with both draft shifts set.
    for (const Case& c : {Case{true, 5, 0, 0, false}, Case{true, 0, 0, 1, true}, Case{false, 0, 1, 1, false}}) {
        AngledTransformation z = Zone(10, 5, c.shift, c.draftX);
        z.Active = c.active;
        z.DraftShift[1] = c.draftY;
        EXPECT_EQ(HasDraft(z), c.draft) << c.active << c.shift << c.draftX << c.draftY;
    }
}

TEST(AngledTransform, InactiveLeavesTheMeshAlone)
{
    auto mesh = supporttest::MakeBox();
    const auto before = Points(*mesh);
    const size_t triangles = supporttest::Triangles(*mesh).size();
    // The box is 5 to 15 mm high, so a zone from 8 to 12 mm would cut and move it; only the
    // cleared Active flag keeps it unchanged.
    AngledTransformation t = Zone(120000, 80000, 10000);
    t.Active = false;
    AngulateMesh(*mesh, t);
    EXPECT_EQ(Points(*mesh), before);
    EXPECT_EQ(supporttest::Triangles(*mesh).size(), triangles);
}

TEST(AngledTransform, MeshBendsAtBothHeights)
{
    auto mesh = supporttest::MakeBox();
    std::set<int32_t> xs, zs;
    for (const auto& p : Points(*mesh)) {
        xs.insert(p[0]);
        zs.insert(p[2]);
    }
    // With exactly two heights, the first and last entries of the set are the box's bottom and top
    // faces.
    ASSERT_EQ(zs.size(), 2u);
    const int32_t low = *zs.begin(), high = *zs.rbegin();
    // For a box from 50000 to 150000 this puts Bottom at 75000 and Top at 125000, both strictly
    // inside, so each needs a cut through the side walls.
    const int32_t top = low + (high - low) * 3 / 4, bottom = low + (high - low) / 4;
    const size_t triangles = supporttest::Triangles(*mesh).size();
    AngulateMesh(*mesh, Zone(top, bottom, 10000));
    EXPECT_GT(supporttest::Triangles(*mesh).size(), triangles);
    std::set<int32_t> heights;
    const int32_t minX = *xs.begin(), maxX = *xs.rbegin();
    for (const auto& p : Points(*mesh)) {
        heights.insert(p[2]);
        // Full shift at and below Bottom, none at and above Top (the reference). The box's
        // corners keep their x but for the shift; points the cut put on the faces lie
        // between the box's sides.
        const int32_t shift = p[2] <= bottom ? 10000 : 0;
        if (p[2] == low || p[2] == high) {
            EXPECT_TRUE(xs.count(p[0] - shift)) << p[0] << " at " << p[2];
        } else {
            EXPECT_GE(p[0] - shift, minX) << p[2];
            EXPECT_LE(p[0] - shift, maxX) << p[2];
        }
    }
    // New points appear at the two cuts and nowhere between them, which is why the loop above can
    // choose between full shift and none without interpolating.
    EXPECT_EQ(heights, (std::set<int32_t>{low, bottom, top, high}));
    // Sheared walls face a new direction, so their normals must still have unit length after the
    // points have moved.
    for (MStlTriangle* t : supporttest::Triangles(*mesh))
        EXPECT_NEAR(std::sqrt(t->normal[0] * t->normal[0] + t->normal[1] * t->normal[1] + t->normal[2] * t->normal[2]),
                    1.0, 1e-5);
}

TEST(AngledTransform, VerticalOffsetAlongTheSlope)
{
    // A shift of the zone's height: the wall leans at 45 degrees, so a vertical length
    // inside the zone covers sqrt(2) times as much along it.
    const AngledTransformation lean = Zone(100, 0, 100);
    AngledTransformation upright = Zone(100, 0, 0);
    AngledTransformation inactive = lean;
    inactive.Active = false;
    // The share of a length inside the zone that is lost to the slope, about 0.293.
    const double k = 1.0 - 1.0 / std::sqrt(2.0);
    struct Case {
        const char* name;
        const AngledTransformation* t;
        double offset, h, expected;
    };
    // Only the part of the offset inside the zone is shortened. From 20, all 10 lie inside, giving
    // about 7.07; from 95, just the 5 up to Top do, giving about 8.54. Starting at a limit and
    // heading outward changes nothing.
    const Case cases[] = {
        {"above the zone", &lean, 10, 100, 10},
        {"below the zone", &lean, -10, 0, -10},
        {"upright zone", &upright, 10, 20, 10},
        {"up inside", &lean, 10, 20, 10 - 10 * k},
        {"down inside", &lean, -10, 20, -10 + 10 * k},
        {"leaving the zone at Top", &lean, 10, 95, 10 - 5 * k},
        // An inactive zone has no slope.
        {"inactive", &inactive, 10, 20, 10},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngledVerticalOffset(*c.t, c.offset, 30, 40, c.h), c.expected, 1e-12) << c.name;
}

TEST(AngledTransform, PointCoordinatesTruncateAndSaturate)
{
    MStlPoint p;
    // Truncation goes toward zero, so -2.9 becomes -2 and not -3. 1e12 does not fit 32 bits, and
    // converting it without a clamp would be undefined in C++.
    SetPointCoordinates(&p, 2.9, -2.9, 1e12);
    EXPECT_EQ(std::vector<int32_t>({p.x, p.y, p.z}), std::vector<int32_t>({2, -2, INT32_MAX}));
    // NaN fails every range comparison, so clamping alone would not catch it; it has to come out
    // as 0.
    SetPointCoordinates(&p, std::nan(""), 0, -1e12);
    EXPECT_EQ(std::vector<int32_t>({p.x, p.y, p.z}), std::vector<int32_t>({0, 0, INT32_MIN}));
}

} // namespace
