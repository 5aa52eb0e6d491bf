#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include "LayerVolumes.h"
#include "SolidChecks.h"
#include "common/progress/ProgressDelegateLego.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

namespace {

// One clockwise field triangle (0,0) (0,30) (30,0) with a record rising in x.
struct OneTriangle {
    M2dField f;
    uint32_t t = 0;
    OneTriangle()
    {
        t = f.AddTriangle(f.FindOrAddPoint(0, 0, 0, 0), f.FindOrAddPoint(0, 30, 0, 0), f.FindOrAddPoint(30, 0, 0, 0));
        M2dFieldZData r;
        r.z[0] = 0;
        r.z[1] = 0;
        r.z[2] = 300;
        f.Triangle(t).zdata.Insert(r);
    }
};

double LiveArea(const M2dField& f)
{
    double a = 0;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
        if (!f.Triangle(t).IsRemoved())
            a += std::fabs(TriangleSignedArea(f, t));
    return a;
}

// Whether triangle `inner` lies wholly in `outer`: every corner in it or on its sides, one
// strictly inside.
bool LiesWhollyIn(const M2dField& f, uint32_t inner, uint32_t outer)
{
    int inside = 0, on = 0;
    for (const uint32_t c : f.Triangle(inner).corners) {
        const int code = LocateInTriangle(f, outer, f.Point(c).numeratorX, f.Point(c).numeratorY);
        inside += code == 64;
        on += code != 0 && code != 64;
    }
    return inside > 0 && inside + on == 3;
}

} // namespace

TEST(PartingLines, ProgressTextNamesThePasses)
{
    const std::pair<std::array<bool, 3>, const char*> cases[] = {
        {{true, true, true}, "Calculating Parting Lines (lower,upper,undercuts)"},
        {{true, true, false}, "Calculating Parting Lines (lower,upper)"},
        {{true, false, true}, "Calculating Parting Lines (lower,undercuts)"},
        {{true, false, false}, "Calculating Parting Lines (lower)"},
        {{false, true, true}, "Calculating Parting Lines (upper,undercuts)"},
        {{false, true, false}, "Calculating Parting Lines (upper)"},
        {{false, false, true}, "Calculating Parting Lines (undercuts)"},
        {{false, false, false}, ""},
    };
    for (const auto& [on, text] : cases)
        EXPECT_EQ(PartingLineProgressText(on[0], on[1], on[2]), text);
}

TEST(PartingLines, PointsLocatedAgainstATriangle)
{
    OneTriangle one;
    const struct {
        int64_t x, y;
        int code;
    } cases[] = {{0, 0, 1}, {0, 30, 2}, {30, 0, 4}, {0, 10, 8}, {15, 15, 16}, {10, 0, 32}, {5, 5, 64}, {20, 20, 0},
                 {-1, 5, 0}, {0, 40, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LocateInTriangle(one.f, one.t, c.x, c.y), c.code) << c.x << "," << c.y;
}

// The box test that spares the hidden-layer search most placements may only ever say
// "outside" where the placement says so too, for triangles of either turning, thin ones
// and ones without area (whose line beyond their corners counts as a corner).
TEST(PartingLines, BoundsNeverContradictThePlacement)
{
    M2dField f;
    uint32_t state = 12345;
    const auto next = [&state](int32_t span) {
        state = state * 1103515245u + 12345u;
        return int32_t((state >> 8) % uint32_t(2 * span + 1)) - span;
    };
    size_t told = 0;
    for (int n = 0; n < 400; ++n) {
        const int32_t scale = n % 4 == 3 ? (1 << 24) : 1;
        int32_t x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = next(6);
            y[k] = next(6);
        }
        if (n % 5 == 0) { // no area: the third corner on the line of the first two
            x[2] = 2 * x[1] - x[0];
            y[2] = 2 * y[1] - y[0];
        }
        uint32_t p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = f.FindOrAddPoint(x[k] * scale, y[k] * scale, 0, 0);
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        const uint32_t t = f.AddTriangle(p[0], p[1], p[2]);
        const MtlTriangleBound b = TriangleBound(f, t);
        for (int64_t py = -14; py <= 14; ++py)
            for (int64_t px = -14; px <= 14; ++px) {
                const int64_t qx = px * scale, qy = py * scale;
                if (!b.SurelyOutside(qx, qy))
                    continue;
                ++told;
                ASSERT_EQ(LocateInTriangle(f, t, qx, qy), 0) << "triangle " << n << " at " << px << "," << py;
            }
    }
    EXPECT_GT(told, 100000u); // the bound does tell most points
}

TEST(PartingLines, PointsSplitTheTrianglesTheyLieOn)
{
    struct Case {
        const char* name;
        int mode;
        std::pair<int32_t, int32_t> at;
        uint32_t triangles;
    };
    const Case cases[] = {
        {"mode 1: a boundary point on a side splits it in two", 1, {15, 15}, 2},
        {"mode 1: a boundary point inside splits nothing", 1, {5, 5}, 1},
        {"mode 2: a field point inside splits it in three", 2, {5, 5}, 3},
        {"mode 2: a corner splits nothing", 2, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneTriangle one;
        const MtlBoundaryPoints points{c.at};
        if (c.mode == 1) {
            PrepareDataMode1(one.f, points);
        } else {
            // A field point of a second layer's triangle far up the field's list.
            const uint32_t p = one.f.FindOrAddPoint(c.at.first, c.at.second, 0, 0);
            const uint32_t q = one.f.FindOrAddPoint(100, 100, 0, 0), r = one.f.FindOrAddPoint(100, 90, 0, 0);
            const uint32_t extra = one.f.AddTriangle(p, q, r);
            if (extra != M2dField::NONE)
                one.f.Triangle(extra).zdata.Insert(M2dFieldZData{});
            PrepareDataMode2(one.f, nullptr);
            if (extra != M2dField::NONE && !one.f.Triangle(extra).IsRemoved())
                one.f.RemoveTriangle(extra);
        }
        EXPECT_EQ(one.f.GetTriangleCount(), c.triangles);
        EXPECT_DOUBLE_EQ(LiveArea(one.f), 450);
        // Each part keeps the rising layer: z = 10 x on every corner.
        for (uint32_t t = 0; t < one.f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& tri = one.f.Triangle(t);
            if (tri.IsRemoved())
                continue;
            ASSERT_EQ(tri.zdata.size(), 1u);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(tri.zdata[0].z[k], int32_t(10 * one.f.Point(tri.corners[k]).GetX()));
        }
    }
}

TEST(PartingLines, APointOfAnotherSheetLyingExactlyOnASideSplitsIt)
{
    // Points of crossings are rational: whether one lies on a side is told exactly, also
    // where it lies off the side by far less than long double can tell at its size.
    constexpr int64_t w = int64_t(1) << 58;
    struct Case {
        const char* name;
        M2dFieldPointValue at;
        uint32_t triangles; // the split one's parts and the other sheet's
    };
    const Case cases[] = {
        {"a rational point on the long side splits it in two", {46, 44, 3}, 3},
        {"a point of a huge denominator on it splits it", {15 * w + 1, 15 * w - 1, w}, 3},
        {"the same point a step of 1/w off it splits nothing", {15 * w + 1, 15 * w, w}, 2},
        {"a point on the side's line beyond its end splits nothing", {31, -1, 1}, 2},
        {"a corner splits nothing", {0, 30, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneTriangle one;
        // The other sheet: a triangle with the point as a corner, away from the first.
        const uint32_t p = one.f.FindOrAddPointValue(c.at);
        const uint32_t q = one.f.FindOrAddPoint(100, 100, 0, 0), r = one.f.FindOrAddPoint(100, 90, 0, 0);
        one.f.Triangle(one.f.AddTriangle(p, q, r)).zdata.Insert(M2dFieldZData{});
        // A flat triangle covers nothing: it goes (it is not among the triangles counted).
        one.f.Triangle(one.f.AddTriangle(q, r, one.f.FindOrAddPoint(100, 80, 0, 0))).zdata.Insert(M2dFieldZData{});
        SplitAtPointsOnSides(one.f);
        EXPECT_EQ(one.f.GetTriangleCount(), c.triangles);
        EXPECT_NEAR(LiveArea(one.f), 450 + std::fabs(TriangleSignedArea(one.f, one.f.Point(q).triangles[0])), 1e-6);
        // Each part keeps the rising layer, z = 10 x, at the new corner too (to a unit).
        for (uint32_t t = 0; t < one.f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& tri = one.f.Triangle(t);
            const auto other = [&](int k) { return one.f.Point(tri.corners[k]).GetX() == 100; };
            if (tri.IsRemoved() || other(0) || other(1) || other(2))
                continue;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(tri.zdata[0].z[k], 10 * one.f.Point(tri.corners[k]).GetX(), 1);
        }
    }
}

TEST(PartingLines, APointOnASideSplitsItOnlyWhereTheLayersAcrossItDoNotPair)
{
    // Two triangles on the side from (0, 0) to (30, 0), and another sheet's corner on it.
    struct Case {
        const char* name;
        std::vector<uint8_t> above, below; // the facing of each triangle's layers
        uint32_t triangles;                // the other sheet's one and the two, split or not
    };
    const Case cases[] = {
        {"one sheet across the side pairs", {0}, {0}, 3},
        {"a sheet folding back at the side does not", {0}, {1}, 5},
        {"layers facing both ways on one triangle only do not", {0}, {0, 1}, 5},
        {"two sheets across it, facing both ways, pair", {0, 1}, {0, 1}, 3},
        {"both ways above, one below, do not", {0, 1}, {1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField f;
        const uint32_t a = f.FindOrAddPoint(0, 0, 0, 0), b = f.FindOrAddPoint(30, 0, 0, 0);
        const auto layered = [&](uint32_t t, const std::vector<uint8_t>& facings) {
            for (const uint8_t facing : facings) {
                M2dFieldZData r;
                r.facing = facing;
                r.z[0] = r.z[1] = r.z[2] = facing ? 100 : 0;
                f.Triangle(t).zdata.Insert(r);
            }
        };
        layered(f.AddTriangle(a, b, f.FindOrAddPoint(15, 20, 0, 0)), c.above);
        layered(f.AddTriangle(b, a, f.FindOrAddPoint(15, -20, 0, 0)), c.below);
        const uint32_t p = f.FindOrAddPoint(15, 0, 0, 0);
        layered(f.AddTriangle(p, f.FindOrAddPoint(100, 100, 0, 0), f.FindOrAddPoint(100, 90, 0, 0)), {0});
        SplitAtPointsOnSides(f);
        EXPECT_EQ(f.GetTriangleCount(), c.triangles);
    }
}

TEST(PartingLines, PassesSelectTrianglesByTheirNormals)
{
    MStlBase cube;
    fixtures::AddBox(cube, 0, 0, 0, 100, 60, 40);
    struct Case {
        const char* name;
        double low, high;
        uint32_t triangles, layers;
        size_t boundary;
    };
    // The two down-facing triangles of the floor; the walls (outside [-1, 0) only by
    // their normals) are vertical and never enter; the lid's corners are the boundary.
    const Case cases[] = {
        {"lower window", -1, 0, 2, 2, 4},
        {"upper window", 0, 1, 2, 2, 4},
        {"both", -1, 1, 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dField root;
        root.AttachMesh(&cube, 0, 0);
        MtlBoundaryPoints boundary;
        SelectTriangles(root, c.low, c.high, &boundary);
        EXPECT_EQ(root.GetTriangleCount(), c.triangles);
        uint32_t layers = 0;
        for (uint32_t t = 0; t < root.GetTriangleSlotCount(); ++t)
            layers += root.Triangle(t).zdata.size();
        EXPECT_EQ(layers, c.layers);
        EXPECT_EQ(boundary.size(), c.boundary);
        ResetPass(root);
        EXPECT_EQ(root.GetTriangleCount(), 0u);
        EXPECT_EQ(root.GetPointCount(), 0u);
        EXPECT_NE(root.GetBox(), nullptr);
    }

    // A part of vertical walls only gives an empty field.
    MStlBase wall;
    for (auto [a, b] : {std::pair{0, 10}, {10, 20}}) {
        int32_t p[3] = {a, 0, 0}, q[3] = {b, 0, 0}, r[3] = {b, 0, 10};
        wall.AddTriangle(p, q, r);
    }
    M2dField root;
    root.AttachMesh(&wall, 0, 0);
    SelectTriangles(root, -1, 1, nullptr);
    EXPECT_EQ(root.GetTriangleCount(), 0u);
}

TEST(PartingLines, ChildFieldsAreMadeAnewButTheUndercutFieldStays)
{
    M2dField root;
    root.EnsureChild(FIELD_KIND_LOWER).FindOrAddPoint(1, 1, 0, 0);
    M2dField& undercut = root.EnsureChild(FIELD_KIND_UNDERCUT);
    undercut.FindOrAddPoint(2, 2, 0, 0);
    root.PartingSurfaces().Append();
    CreateChildFields(root, false, true, true);
    EXPECT_EQ(root.GetChild(FIELD_KIND_LOWER), nullptr);
    ASSERT_NE(root.GetChild(FIELD_KIND_UPPER), nullptr);
    EXPECT_EQ(root.GetChild(FIELD_KIND_UNDERCUT), &undercut);
    EXPECT_EQ(root.PartingSurfaces().size(), 0u);
    // A new calculation's undercut pass starts on an empty undercut field.
    std::vector<MStlTriangle*> hidden(3, nullptr);
    root.SetUndercutArea(5);
    ResetUndercuts(root, hidden);
    EXPECT_TRUE(hidden.empty());
    EXPECT_EQ(root.GetUndercutArea(), 0);
    EXPECT_EQ(undercut.GetPointCount(), 0u);
}

namespace {

struct Calculation {
    MStlBase part;
    M2dField root;
    MtlNearLineTable nearLine;
    std::vector<std::string> started;
    uint64_t firstRange = 0;

    bool Run(bool lower, bool upper, bool undercuts)
    {
        root.AttachMesh(&part, 0, 0);
        auto delegate = ProgressDelegateLego::Create();
        delegate->SetHandlerOnStart([this](const ProgressInfo& info) {
            if (started.empty())
                firstRange = info.GetProgressMaxValue();
            started.push_back(info.GetProgressId());
        });
        const M2dFieldBox box = *root.GetBox();
        return CalculatePartingLines(root, -1, lower, upper, undercuts, box, nearLine, delegate);
    }
    size_t Sides(int32_t kind) const
    {
        const M2dField* f = root.GetChild(kind);
        return f ? const_cast<M2dField*>(f)->SingleSurfaces().size() : 0;
    }
};

constexpr int32_t MM = 10000;

} // namespace

TEST(PartingLines, ABoxGetsOnePlaneFromTheBlockOutlineToItsOwn)
{
    {
        SCOPED_TRACE("lower only");
        Calculation c;
        fixtures::AddBox(c.part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
        ASSERT_TRUE(c.Run(true, false, false));
        ASSERT_FALSE(c.started.empty());
        EXPECT_EQ(c.started.front(), "Calculating Parting Lines (lower)");
        EXPECT_EQ(c.firstRange, 4u);
        EXPECT_EQ(c.Sides(FIELD_KIND_LOWER), 1u);
        EXPECT_EQ(c.root.GetChild(FIELD_KIND_UPPER), nullptr);
        ASSERT_EQ(c.root.PartingSurfaces().size(), 1u);
        const MtlPartingSurface& s = c.root.PartingSurfaces().Surfaces().front();
        ASSERT_NE(s.lowerSide, nullptr);
        EXPECT_EQ(s.upperSide, nullptr);
        EXPECT_TRUE(s.lowerSide->IsBoxSide());
    }
    {
        SCOPED_TRACE("all three");
        Calculation c;
        fixtures::AddBox(c.part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
        ASSERT_TRUE(c.Run(true, true, true));
        EXPECT_EQ(c.Sides(FIELD_KIND_LOWER), 1u);
        EXPECT_EQ(c.Sides(FIELD_KIND_UPPER), 1u);
        EXPECT_EQ(c.root.GetUndercutArea(), 0);
        ASSERT_EQ(c.root.PartingSurfaces().size(), 1u);
        const MtlPartingSurface& s = c.root.PartingSurfaces().Surfaces().front();
        ASSERT_NE(s.lowerSide, nullptr);
        ASSERT_NE(s.upperSide, nullptr);
        const M2dFieldBox& box = *c.root.GetBox();
        // Joined: the border runs round the block's outline and the part's outline within it.
        EXPECT_TRUE(s.joined);
        EXPECT_EQ(s.Border().contourCount, 2u);
        EXPECT_EQ(s.xMin, box.minX);
        EXPECT_EQ(s.xMax, box.maxX);
        double outline = 0; // the block's outline, corners cut
        for (size_t i = 0, n = box.outline.size(); i < n; ++i) {
            const M2dOutlinePoint &a = box.outline[i], &b = box.outline[(i + 1) % n];
            outline += double(a.x) * b.y - double(b.x) * a.y;
        }
        EXPECT_NEAR(std::fabs(s.Border().GetArea()), std::fabs(outline / 2) - 100.0 * MM * 60.0 * MM, 1.0);
    }
}

// A set-up that searches one half only still gives every point of the line, the block's
// outline too, the height of the box's edge that half sees: the half not searched leaves
// its pair at the block's floor or lid, and the sides have no level before their fill.
TEST(PartingLines, EachHalfAloneGivesTheLineTheBoxsEdge)
{
    for (const auto& [lower, edge] : {std::pair{true, 0}, {false, 40 * MM}}) {
        SCOPED_TRACE(lower ? "lower only" : "upper only");
        Calculation c;
        fixtures::AddBox(c.part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
        ASSERT_TRUE(c.Run(lower, !lower, false));
        ASSERT_EQ(c.root.PartingSurfaces().size(), 1u);
        const MtlPartingSurface& s = c.root.PartingSurfaces().Surfaces().front();
        ASSERT_EQ(s.Border().contourCount, 2u);
        for (const MtlPartingBorderContour* contour = s.Border().head; contour; contour = contour->next) {
            const MtlPartingBorderPoint* p = contour->head;
            for (uint32_t i = 0; i < contour->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
                EXPECT_EQ(p->data.height, edge) << "at " << p->x << ", " << p->y;
        }
        EXPECT_EQ(s.plane[3], edge);
    }
}

TEST(PartingLines, HiddenLowerFacesBecomeUndercuts)
{
    // Two slabs one above the other: the upper slab's floor is hidden from below, the
    // lower slab's lid from above.
    Calculation c;
    fixtures::AddBox(c.part, 0, 0, 0, 50 * MM, 50 * MM, 10 * MM);
    fixtures::AddBox(c.part, 0, 0, 20 * MM, 50 * MM, 50 * MM, 30 * MM);
    ASSERT_TRUE(c.Run(true, true, true));
    EXPECT_GT(c.root.GetUndercutArea(), 0);
    ASSERT_NE(c.root.GetChild(FIELD_KIND_UNDERCUT), nullptr);
    EXPECT_GT(c.root.GetChild(FIELD_KIND_UNDERCUT)->GetTriangleCount(), 0u);
}

namespace {

// A closed (r, z) profile (mm) swept round a square about the z axis: at radius r the ring
// (±r, ±r), faced outwards when the profile runs anticlockwise in (r, z). Profile points on
// the axis close the solid's floor and top.
void AddSquareSweep(MStlBase& m, const std::vector<std::array<int32_t, 2>>& profile)
{
    const int32_t sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
    auto at = [&](size_t i, int k, int32_t (&p)[3]) {
        p[0] = sx[k] * profile[i][0] * MM, p[1] = sy[k] * profile[i][0] * MM, p[2] = profile[i][1] * MM;
    };
    for (size_t i = 0; i < profile.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            int32_t a[3], b[3], c[3], d[3];
            at(i, k, a), at(i, (k + 1) % 4, b);
            at((i + 1) % profile.size(), (k + 1) % 4, c), at((i + 1) % profile.size(), k, d);
            m.AddTriangle(a, c, d);
            m.AddTriangle(a, b, c);
        }
}

} // namespace

// A cup 60 mm square whose rim is turned inwards: the lip's underside faces down into the
// cup, where the floor hides it from below; the plain cup hides nothing. The pocket under
// the lip (a 50 mm square less the 30 mm opening, 20 mm high) is the undercuts' solid, and
// the halves alone mould the part with it filled.
TEST(PartingLines, ALippedCupHasUndercutAreaAndAPlainCupNone)
{
    const struct {
        const char* name;
        std::vector<std::array<int32_t, 2>> profile;
        double volume; // mm³
        bool undercut;
    } cases[] = {
        {"lipped", {{0, 0}, {30, 0}, {30, 30}, {15, 30}, {15, 25}, {25, 25}, {25, 5}, {0, 5}}, 53500, true},
        {"plain", {{0, 0}, {30, 0}, {30, 30}, {25, 30}, {25, 5}, {0, 5}}, 45500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calculation calc;
        AddSquareSweep(calc.part, c.profile);
        ASSERT_TRUE(solidchecks::IsClosed(calc.part));
        ASSERT_NEAR(solidchecks::SignedVolume(calc.part) / (double(MM) * MM * MM), c.volume, 1e-6);
        ASSERT_TRUE(calc.Run(true, true, true));
        EXPECT_EQ(calc.root.GetUndercutArea() > 0, c.undercut);
        const M2dField* undercut = calc.root.GetChild(FIELD_KIND_UNDERCUT);
        ASSERT_NE(undercut, nullptr);
        EXPECT_EQ(const_cast<M2dField*>(undercut)->GetTriangleCount() > 0, c.undercut);

        ASSERT_TRUE(CreateCavities(calc.root, true, true, true, true, 0, {}, &calc.nearLine));
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
            EXPECT_TRUE(solidchecks::IsClosed(*calc.root.GetChild(kind)->GetGeneratedMesh())) << kind;
        const auto volume = [](MStlBase& m) { return solidchecks::SignedVolume(m) / (double(MM) * MM * MM); };
        const double pocket = c.undercut ? (50 * 50 - 30 * 30) * 20 : 0;
        if (c.undercut) {
            MStlBase& undercuts = *calc.root.GetChild(FIELD_KIND_UNDERCUT)->GetGeneratedMesh();
            EXPECT_TRUE(solidchecks::IsClosed(undercuts));
            EXPECT_NEAR(volume(undercuts), pocket, 1e-6);
        }
        MStlBase& moulded = *calc.root.GetGeneratedMesh();
        EXPECT_TRUE(solidchecks::IsClosed(moulded));
        EXPECT_NEAR(volume(moulded), c.volume + pocket, 1e-6);
    }
}

// The lip's underside (a 50 mm square less the 30 mm opening) is hidden from below by the
// floor, and the floor's top under it from above by the lip: 2 × 1600 mm² of hidden layers,
// each measured once when the undercuts are searched, whichever halves run with them. A
// half alone, without the undercuts, measures the hidden layers facing its own way.
TEST(PartingLines, TheUndercutAreaCountsEachHiddenLayerOnce)
{
    const struct {
        bool lower, upper, undercuts;
        double area; // mm²
    } cases[] = {
        {true, true, false, 3200}, {true, true, true, 3200}, {true, false, true, 3200},
        {false, true, true, 3200}, {false, false, true, 3200}, {true, false, false, 1600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << c.upper << c.undercuts);
        Calculation calc;
        AddSquareSweep(calc.part, {{0, 0}, {30, 0}, {30, 30}, {15, 30}, {15, 25}, {25, 25}, {25, 5}, {0, 5}});
        ASSERT_TRUE(calc.Run(c.lower, c.upper, c.undercuts));
        EXPECT_NEAR(calc.root.GetUndercutArea() / (double(MM) * MM), c.area, 1e-6);
    }
}

// Two shells overlapping: a 50 mm square slab 20 mm thick and a 30 mm square block in it
// from 10 to 30 mm. Over the block the block's floor lies under the slab's lid, and
// among the hidden layers alone it would come out lowest, facing down, as if seen from
// below. The undercut field carries both hidden layers over the block, each once.
TEST(PartingLines, TheUndercutFieldKeepsAHiddenLayerUnderAnotherFacingTheSameWay)
{
    Calculation calc;
    fixtures::AddBox(calc.part, 0, 0, 0, 50 * MM, 50 * MM, 20 * MM);
    fixtures::AddBox(calc.part, 10 * MM, 10 * MM, 10 * MM, 40 * MM, 40 * MM, 30 * MM);
    ASSERT_TRUE(calc.Run(true, true, true));
    const double mm2 = double(MM) * MM;
    EXPECT_NEAR(calc.root.GetUndercutArea() / mm2, 2 * 900, 1e-6);
    const M2dField& undercut = *calc.root.GetChild(FIELD_KIND_UNDERCUT);
    std::map<int32_t, double> layers; // area by height at the first corner
    for (uint32_t t = 0; t < undercut.GetTriangleSlotCount(); ++t)
        if (!undercut.Triangle(t).IsRemoved())
            for (uint32_t r = 0; r < undercut.Triangle(t).zdata.size(); ++r)
                layers[undercut.Triangle(t).zdata[r].z[0] / MM] += std::fabs(TriangleSignedArea(undercut, t)) / mm2;
    const std::map<int32_t, double> expected = {{10, 900}, {20, 900}};
    ASSERT_EQ(layers.size(), expected.size());
    for (const auto& [z, area] : expected)
        EXPECT_NEAR(layers[z], area, 1e-6) << z;
}

TEST(PartingLines, AllVerticalPartGivesNoSurfacesAndCancelStops)
{
    Calculation c;
    for (auto [a, b] : {std::pair{0, 10 * MM}, {10 * MM, 20 * MM}}) {
        int32_t p[3] = {a, 0, 0}, q[3] = {b, 0, 0}, r[3] = {b, 0, 10 * MM};
        c.part.AddTriangle(p, q, r);
    }
    ASSERT_TRUE(c.Run(true, true, false));
    EXPECT_EQ(c.Sides(FIELD_KIND_LOWER), 0u);
    EXPECT_EQ(c.Sides(FIELD_KIND_UPPER), 0u);
    EXPECT_EQ(c.root.PartingSurfaces().size(), 0u);
    // Its cavities would be the block's floor and lid alone, open sheets: refused, none made.
    EXPECT_FALSE(HasCavityPartingSurfaces(c.root));
    EXPECT_FALSE(CreateCavities(c.root, true, true, false, true, 0, {}, &c.nearLine));
    EXPECT_EQ(c.root.GetGeneratedMesh(), nullptr);
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
        if (const M2dField* half = c.root.GetChild(kind))
            EXPECT_EQ(half->GetGeneratedMesh(), nullptr) << kind;

    Calculation cancelled;
    fixtures::AddBox(cancelled.part, 0, 0, 0, 10 * MM, 10 * MM, 10 * MM);
    cancelled.root.AttachMesh(&cancelled.part, 0, 0);
    auto delegate = ProgressDelegateLego::Create();
    delegate->TurnCancelFlagOn();
    EXPECT_FALSE(CalculatePartingLines(cancelled.root, -1, true, true, false, *cancelled.root.GetBox(),
                                       cancelled.nearLine, delegate));
    EXPECT_FALSE(CalculatePartingLines(cancelled.root, 0, true, true, false, *cancelled.root.GetBox(),
                                       cancelled.nearLine));
    cancelled.root.ReleaseData();
    EXPECT_EQ(cancelled.root.GetChild(FIELD_KIND_LOWER), nullptr);
}

TEST(PartingLines, BordersAreRefinedToTheNodeSpacingBesideTheBlock)
{
    Calculation c;
    fixtures::AddBox(c.part, 0, 0, 0, 100 * MM, 60 * MM, 40 * MM);
    c.root.AttachMesh(&c.part, 0, 0);
    c.root.SetNodeSpacing(15 * MM);
    const M2dFieldBox box = *c.root.GetBox();
    ASSERT_TRUE(CalculatePartingLines(c.root, -1, true, true, false, box, c.nearLine));
    ASSERT_EQ(c.root.PartingSurfaces().size(), 1u);
    const MtlPartingBorder& border = c.root.PartingSurfaces().Surfaces().front().Border();
    ASSERT_EQ(border.contourCount, 2u);
    EXPECT_EQ(border.head->pointCount, 8u) << "the block's outline as it was";
    const MtlPartingBorderContour* outline = border.head->next;
    // 320 mm round the box in steps of at most 15 mm: 7 + 4 segments a long and short side.
    EXPECT_EQ(outline->pointCount, 2u * (7 + 4));
    const MtlPartingBorderPoint* p = outline->head;
    for (uint32_t i = 0; i < outline->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
        const MtlPartingBorderPoint* q = MtlPartingBorderContour::Next(p);
        EXPECT_LE(std::hypot(q->x - p->x, q->y - p->y), 15.0 * MM + 1e-6);
        EXPECT_EQ(p->data.height, 40 * MM) << "the box's top edge";
    }
}

TEST(PartingLines, OverlappingLongEdgesAreDividedExactly)
{
    // Two down-facing triangles of 90 m legs, the second moved by a third: its two legs
    // cross the first's long side; the piece they share is hidden from below, and what the
    // lower half sees is their union.
    constexpr int64_t S = 900000000;
    MStlTriangle lowerFace, hiddenFace;
    lowerFace.normal[2] = hiddenFace.normal[2] = -1;
    M2dField root;
    root.EnsureChild(FIELD_KIND_LOWER);
    auto add = [&](int64_t dx, int32_t z, MStlTriangle* source) {
        const uint32_t a = root.FindOrAddPoint(int32_t(dx), int32_t(dx), 0, 0);
        const uint32_t b = root.FindOrAddPoint(int32_t(dx), int32_t(dx + S), 0, 0);
        const uint32_t c = root.FindOrAddPoint(int32_t(dx + S), int32_t(dx), 0, 0);
        M2dFieldZData r;
        r.z[0] = r.z[1] = r.z[2] = z;
        r.source = source;
        root.Triangle(root.AddTriangle(a, b, c)).zdata.Insert(r);
    };
    add(0, 0, &lowerFace);
    add(S / 3, 10, &hiddenFace);
    PrepareDataMode2(root, nullptr);
    std::vector<void*> hidden;
    EXPECT_EQ(DivideData(root, true, false, false, &hidden), 2u);
    const double area = double(S) * S;
    EXPECT_NEAR(LiveArea(*root.GetChild(FIELD_KIND_LOWER)), area - area / 18, area * 1e-12);
    EXPECT_NEAR(root.GetUndercutArea(), area / 18, area * 1e-12);
    EXPECT_EQ(hidden, std::vector<void*>{&hiddenFace});
    // The shadow's outline: one contour round both, through the two crossings.
    ASSERT_EQ(root.GetBorder().contourCount, 1u);
    EXPECT_EQ(root.GetBorder().head->pointCount, 7u);
}

TEST(PartingLines, ACombAcrossACoveredBorderEdgeLeavesTheShadowAsItsOutline)
{
    // The lower side of triangle A (nearest) runs inside triangle B below it, and twelve
    // teeth, further away still, cross that side 24 times inside both: every crossing on
    // the side's outer face is traced while the sweep passes B and the teeth, long before
    // the side itself is walked, and the faces must neither be traced twice nor lost.
    constexpr int32_t S = 48000000, h = S / 16, w = S / 40;
    MStlTriangle a, b, tooth;
    a.normal[2] = b.normal[2] = tooth.normal[2] = -1;
    M2dField root;
    root.EnsureChild(FIELD_KIND_LOWER);
    auto add = [&](std::array<std::pair<int32_t, int32_t>, 3> p, int32_t z, MStlTriangle* source) {
        uint32_t q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = root.FindOrAddPoint(p[k].first, p[k].second, 0, 0);
        M2dFieldZData r;
        r.z[0] = r.z[1] = r.z[2] = z;
        r.source = source;
        root.Triangle(root.AddTriangle(q[0], q[1], q[2])).zdata.Insert(r);
    };
    add({{{0, 0}, {0, S}, {S, 0}}}, 0, &a);
    add({{{-S / 4, -S / 4}, {S / 2, S / 4}, {5 * S / 4, -S / 4}}}, 10, &b);
    for (int32_t k = 0; k < 12; ++k) {
        const int32_t x = S / 4 + k * (S / 24);
        add({{{x, h}, {x + w, h}, {x + w / 2, -h}}}, 20, &tooth);
    }
    PrepareDataMode2(root, nullptr);
    std::vector<void*> hidden;
    EXPECT_GT(DivideData(root, true, false, false, &hidden), 24u);
    const double s2 = double(S) * S;
    // A, and B below A's lower side; the teeth lie inside both.
    EXPECT_NEAR(LiveArea(*root.GetChild(FIELD_KIND_LOWER)), s2 / 2 + 9 * s2 / 32, s2 * 1e-12);
    EXPECT_NEAR(root.GetUndercutArea(), 3 * s2 / 8 - 9 * s2 / 32 + 3 * s2 / 160, s2 * 1e-12);
    // A's three corners, B's two lower ones and the two places where B's sides cross A's
    // lower side.
    ASSERT_EQ(root.GetBorder().contourCount, 1u);
    EXPECT_EQ(root.GetBorder().head->pointCount, 7u);
}

namespace {

using XY = std::pair<double, double>;

double Cross(const XY& o, const XY& a, const XY& b)
{
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

double PolygonArea(const std::vector<XY>& p)
{
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].first * p[(i + 1) % n].second - p[(i + 1) % n].first * p[i].second;
    return std::fabs(a) / 2;
}

// The part of convex polygon p inside convex polygon q (both clockwise).
std::vector<XY> ClipConvex(std::vector<XY> p, const std::vector<XY>& q)
{
    for (size_t i = 0, n = q.size(); i < n && !p.empty(); ++i) {
        const XY &a = q[i], &b = q[(i + 1) % n];
        std::vector<XY> out;
        for (size_t j = 0, m = p.size(); j < m; ++j) {
            const XY &s = p[j], &e = p[(j + 1) % m];
            const double cs = Cross(a, b, s), ce = Cross(a, b, e);
            if (cs <= 0)
                out.push_back(s);
            if ((cs < 0 && ce > 0) || (cs > 0 && ce < 0)) {
                const double t = cs / (cs - ce);
                out.push_back({s.first + t * (e.first - s.first), s.second + t * (e.second - s.second)});
            }
        }
        p = std::move(out);
    }
    return p;
}

// Union area of up to three convex shapes by inclusion and exclusion.
double UnionArea(const std::vector<std::vector<XY>>& t)
{
    double a = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        a += PolygonArea(t[i]);
        for (size_t j = i + 1; j < t.size(); ++j) {
            const std::vector<XY> ij = ClipConvex(t[i], t[j]);
            a -= PolygonArea(ij);
            for (size_t k = j + 1; k < t.size(); ++k)
                a += PolygonArea(ClipConvex(ij, t[k]));
        }
    }
    return a;
}

// A root field with its half-fields, fed triangles of one flat layer each.
struct OverlapField {
    M2dField root;
    std::vector<std::vector<XY>> shapes; // clockwise, as added
    OverlapField()
    {
        root.EnsureChild(FIELD_KIND_LOWER);
        root.EnsureChild(FIELD_KIND_UPPER);
    }
    void Add(XY a, XY b, XY c, int32_t z, MStlTriangle* source)
    {
        if (Cross(a, b, c) > 0)
            std::swap(b, c);
        // Beyond 32 bits, as no mesh point lies but a field point may.
        const auto point = [&](XY v) {
            constexpr double most = std::numeric_limits<int32_t>::max();
            if (std::fabs(v.first) <= most && std::fabs(v.second) <= most)
                return root.FindOrAddPoint(int32_t(v.first), int32_t(v.second), 0, 0);
            return root.FindOrAddPointValue(M2dFieldPointValue::Integral(int64_t(v.first), int64_t(v.second)));
        };
        const uint32_t t = root.AddTriangle(point(a), point(b), point(c));
        M2dFieldZData r;
        r.z[0] = r.z[1] = r.z[2] = z;
        r.source = source;
        root.Triangle(t).zdata.Insert(r);
        shapes.push_back({a, b, c});
    }
    double Area(int32_t kind) const { return LiveArea(*root.GetChild(kind)); }
};

} // namespace

TEST(PartingLines, SquaresOverlappingInASquareShareTheOverlapBetweenTheHalves)
{
    // A square facing down and one facing up, overlapping in [10, 20]^2 mm: below, the
    // whole lower square; above, the whole upper one (the overlap in both, each half with
    // its own layer), and the shadow is one outline round both.
    MStlTriangle down, up;
    down.normal[2] = -1;
    up.normal[2] = 1;
    OverlapField o;
    const double m = MM;
    o.Add({0, 0}, {0, 20 * m}, {20 * m, 20 * m}, 0, &down);
    o.Add({0, 0}, {20 * m, 20 * m}, {20 * m, 0}, 0, &down);
    o.Add({10 * m, 10 * m}, {10 * m, 30 * m}, {30 * m, 10 * m}, 100, &up);
    o.Add({10 * m, 30 * m}, {30 * m, 30 * m}, {30 * m, 10 * m}, 100, &up);
    PrepareDataMode2(o.root, nullptr);
    std::vector<void*> hidden;
    EXPECT_GT(DivideData(o.root, true, true, false, &hidden), 0u);
    EXPECT_TRUE(hidden.empty());
    const double square = 400 * m * m;
    for (const auto& [kind, z] : {std::pair{FIELD_KIND_LOWER, 0}, {FIELD_KIND_UPPER, 100}}) {
        SCOPED_TRACE(kind == FIELD_KIND_LOWER ? "lower" : "upper");
        EXPECT_NEAR(o.Area(kind), square, 1);
        const M2dField& f = *o.root.GetChild(kind);
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            if (!f.Triangle(t).IsRemoved()) {
                ASSERT_EQ(f.Triangle(t).zdata.size(), 1u);
                EXPECT_EQ(f.Triangle(t).zdata[0].z[0], z);
            }
    }
    ASSERT_EQ(o.root.GetBorder().contourCount, 1u);
    EXPECT_EQ(o.root.GetBorder().head->pointCount, 8u);
}

TEST(PartingLines, ACombAcrossACoveredBorderEdgeKeepsTheOutlineAtTheWidestCoordinates)
{
    // As above: A's lower side (nearest) runs inside B, and teeth further away cross it
    // inside both, so that its outer side's crossings wait as walls until it is walked.
    // Across the whole coordinate range the crossings' exact terms no longer fit 64 bits
    // and their places are rounded: the walls cannot take their places from the edges
    // again, yet the outline and the lower half must come out as at a small size.
    for (const double k : {1.0e6, 1.0e9}) {
        SCOPED_TRACE(k);
        MStlTriangle a, b, tooth;
        a.normal[2] = b.normal[2] = tooth.normal[2] = -1;
        OverlapField o;
        o.Add({-2.1 * k, 0}, {0, 2.1 * k}, {2.1 * k, 0}, 0, &a);
        o.Add({-2.1 * k, -2.1 * k}, {0, k}, {2.1 * k, -2.1 * k}, 10, &b);
        const std::vector<std::vector<XY>> shadow = o.shapes;
        for (int i = 0; i < 8; ++i) {
            const double x = -0.5 * k + i * k / 8, w = 0.05 * k;
            o.Add({x, -1.2 * k}, {x + w / 2, 1.2 * k}, {x + w, -1.2 * k}, 20, &tooth);
        }
        PrepareDataMode2(o.root, nullptr);
        std::vector<void*> hidden;
        EXPECT_EQ(DivideData(o.root, true, false, false, &hidden), 36u);
        EXPECT_NEAR(o.Area(FIELD_KIND_LOWER), UnionArea(shadow), UnionArea(shadow) * 1e-9);
        // A's three corners, B's two lower ones and where B's sides cross A's lower side.
        ASSERT_EQ(o.root.GetBorder().contourCount, 1u);
        EXPECT_EQ(o.root.GetBorder().head->pointCount, 7u);
    }
}

TEST(PartingLines, ThreeEdgesCrossingAtOnePointDivideTheShadowExactly)
{
    // Three faces facing down whose long sides all cross at the origin: every pair's
    // crossing is recorded there. Each face round the origin turns onto the sharpest of
    // the edges there, and a trace that left by one pair's record and comes back by
    // another's has closed: the lower half sees the union once, from the lowest layer,
    // its outline is one contour, and the two higher faces are hidden from below.
    MStlTriangle a, b, c;
    a.normal[2] = b.normal[2] = c.normal[2] = -1;
    OverlapField o;
    const double m = MM;
    o.Add({-20 * m, 0}, {20 * m, 0}, {0, -30 * m}, 0, &a);
    o.Add({-20 * m, -20 * m}, {20 * m, 20 * m}, {25 * m, -5 * m}, 10, &b);
    o.Add({-20 * m, 20 * m}, {20 * m, -20 * m}, {-25 * m, -5 * m}, 20, &c);
    const double shadow = UnionArea(o.shapes);
    PrepareDataMode2(o.root, nullptr);
    std::vector<void*> hidden;
    EXPECT_GT(DivideData(o.root, true, false, false, &hidden), 0u);
    // Crossing points are rounded to the unit grid: a few units of area a crossing.
    EXPECT_NEAR(o.Area(FIELD_KIND_LOWER), shadow, shadow * 1e-6);
    const M2dField& lower = *o.root.GetChild(FIELD_KIND_LOWER);
    for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t)
        if (!lower.Triangle(t).IsRemoved()) {
            ASSERT_EQ(lower.Triangle(t).zdata.size(), 1u);
        }
    std::sort(hidden.begin(), hidden.end());
    std::vector<void*> above{&b, &c};
    std::sort(above.begin(), above.end());
    EXPECT_EQ(hidden, above);
    EXPECT_EQ(o.root.GetBorder().contourCount, 1u);
}

// Nine faces of a threaded rod's upper pass. Corners of other turns lie strictly inside
// the sixth face, within a fraction of a unit of one line. When the sweep meets the face
// at each of them, the corner's own triangles still reach beyond it, so nothing asks for a
// split there; the other faces are split at those corners only later (a later round sweeps
// only the new triangles), and a thin triangle between them, of 18.5 units of area, then
// lies wholly inside the sixth face, crossing none of its sides. Had the face stayed whole,
// the division would fill that triangle from its own layer alone, leaving the face's layer
// a bare sliver there, which the cavities show as a crack.
TEST(PartingLines, AFaceLeftWholeAtAPointIsSplitThereOnceALaterSplitNestsATriangleInIt)
{
    const std::array<int32_t, 6> faces[] = {
        {20473, 107325, 33640, 103532, 19773, 103652}, {19528, 102367, 32080, 98732, 18827, 98695},
        {19773, 103652, 32484, 99976, 19072, 99980},   {20505, 107493, 33940, 104456, 20018, 104938},
        {20018, 104938, 32889, 101221, 19280, 101067}, {6638, 105500, 20062, 105167, 19738, 103469},
        {6510, 103474, 20053, 105121, 19352, 101449},  {6369, 101235, 19633, 102918, 18932, 99246},
        {6686, 106272, 19878, 104203, 6451, 102541},
    };
    std::vector<MStlTriangle> sources(std::size(faces));
    OverlapField o;
    for (size_t i = 0; i < std::size(faces); ++i) {
        const auto& c = faces[i];
        sources[i].normal[2] = 1;
        o.Add({c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, int32_t(10 * i), &sources[i]);
    }
    PrepareDataMode2(o.root, nullptr);
    // No triangle is left lying in another with a corner strictly inside it.
    const M2dField& root = o.root;
    for (uint32_t t = 0; t < root.GetTriangleSlotCount(); ++t)
        for (uint32_t r = 0; r < root.GetTriangleSlotCount(); ++r) {
            if (r == t || root.Triangle(t).IsRemoved() || root.Triangle(r).IsRemoved())
                continue;
            EXPECT_FALSE(LiesWhollyIn(root, r, t)) << r << " lies in " << t;
        }
}

TEST(PartingLines, AWholeTriangleLyingInAnotherIsDividedUnderBothLayers)
{
    // A face looking up lies wholly over a larger one looking down, crossing none of its
    // sides, and is handed on whole. Its neighbour beyond one side reaches out across the
    // larger face's side, so that the larger face is divided round both. From below the
    // large face is seen over the small one as well, from above the small one.
    MStlTriangle large, small, neighbour;
    large.normal[2] = -1;
    small.normal[2] = neighbour.normal[2] = 1;
    OverlapField o;
    const double m = MM;
    o.Add({0, 0}, {0, 40 * m}, {40 * m, 0}, 0, &large);
    o.Add({5 * m, 5 * m}, {5 * m, 10 * m}, {10 * m, 5 * m}, 10 * MM, &small);
    o.Add({5 * m, 10 * m}, {50 * m, 50 * m}, {10 * m, 5 * m}, 10 * MM, &neighbour);
    uint32_t inner = M2dField::NONE, outer = M2dField::NONE;
    for (uint32_t t = 0; t < o.root.GetTriangleSlotCount(); ++t) {
        if (o.root.Triangle(t).zdata[0].source == &small)
            inner = t;
        if (o.root.Triangle(t).zdata[0].source == &large)
            outer = t;
    }
    const MtlNestedTriangles nested{{inner, outer}};
    std::vector<void*> hidden;
    EXPECT_GT(DivideData(o.root, true, true, false, &hidden, {}, MtlReduction::WhileDividing, nullptr, &nested), 0u);
    std::map<std::pair<int32_t, const void*>, double> seen; // mm2 by side and source
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        const M2dField& f = *o.root.GetChild(kind);
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            if (!f.Triangle(t).IsRemoved())
                for (uint32_t r = 0; r < f.Triangle(t).zdata.size(); ++r)
                    seen[{kind, f.Triangle(t).zdata[r].source}] += std::fabs(TriangleSignedArea(f, t)) / (m * m);
    }
    EXPECT_NEAR((seen[{FIELD_KIND_LOWER, &large}]), 800, 1e-3);
    EXPECT_EQ((seen[{FIELD_KIND_LOWER, &small}]), 0);
    EXPECT_NEAR((seen[{FIELD_KIND_UPPER, &small}]), 12.5, 1e-3);
}

namespace {

// What a reduced field describes, whatever its triangles: every point that keeps a
// triangle with the heights each layer has there.
using FieldSignature = std::map<std::array<int64_t, 3>, std::set<std::pair<const void*, int32_t>>>;

FieldSignature SignatureOf(const M2dField& f)
{
    FieldSignature s;
    for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& T = f.Triangle(t);
        if (T.IsRemoved())
            continue;
        for (int k = 0; k < 3; ++k) {
            const M2dFieldPointValue v = f.Point(T.corners[k]).Value();
            for (uint32_t r = 0; r < T.zdata.size(); ++r)
                s[{v.x, v.y, v.w}].insert({T.zdata[r].source, T.zdata[r].z[k]});
        }
    }
    return s;
}

// A down-facing plate of 4 x 4 cells, two mesh triangles meeting along its diagonal; a
// smaller face hidden above it, and a face looking up over both.
struct PlateParts {
    MStlPoint corner[4];
    MStlTriangle plateA, plateB, hiddenFace, top;
    PlateParts()
    {
        const int32_t xy[4][2] = {{0, 0}, {0, 40 * MM}, {40 * MM, 40 * MM}, {40 * MM, 0}};
        for (int i = 0; i < 4; ++i) {
            corner[i].x = xy[i][0];
            corner[i].y = xy[i][1];
        }
        plateA.points[0] = plateB.points[0] = &corner[0];
        plateA.points[1] = &corner[1];
        plateA.points[2] = plateB.points[1] = &corner[2];
        plateB.points[2] = &corner[3];
        plateA.normal[2] = plateB.normal[2] = hiddenFace.normal[2] = -1;
        top.normal[2] = 1;
    }
    void AddTo(OverlapField& o, bool withTop)
    {
        const double m = MM;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const XY a{10 * m * i, 10 * m * j}, b{10 * m * i, 10 * m * (j + 1)},
                    c{10 * m * (i + 1), 10 * m * (j + 1)}, d{10 * m * (i + 1), 10 * m * j};
                o.Add(a, b, c, 0, j >= i ? &plateA : &plateB);
                o.Add(a, c, d, 0, j > i ? &plateA : &plateB);
            }
        o.Add({5 * m, 12 * m}, {20 * m, 35 * m}, {33 * m, 6 * m}, 10 * MM, &hiddenFace);
        if (withTop)
            o.Add({2 * m, 2 * m}, {2 * m, 38 * m}, {38 * m, 20 * m}, 20 * MM, &top);
    }
};

} // namespace

TEST(PartingLines, ReducingWhileDividingGivesTheResultOfReducingAfter)
{
    // Each point handed to the reduction as soon as the pieces round it are written must
    // leave the side fields describing what reducing them after the whole division does,
    // while the side fields never grow as large.
    const struct {
        const char* what;
        bool top, upper, undercut;
    } cases[] = {
        {"a plate under a hidden face", false, false, false},
        {"with a face looking up over both", true, true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        PlateParts parts;
        OverlapField o[2];
        uint32_t slots[2] = {0, 0};
        FieldSignature sides[2][3];
        uint32_t triangles[2][3] = {};
        for (int run = 0; run < 2; ++run) {
            parts.AddTo(o[run], tc.top);
            PrepareDataMode2(o[run].root, nullptr);
            std::vector<void*> hidden;
            DivideData(o[run].root, true, tc.upper, tc.undercut, &hidden, {},
                       run == 0 ? MtlReduction::WhileDividing : MtlReduction::AfterDividing);
            EXPECT_EQ(hidden, std::vector<void*>{&parts.hiddenFace});
            const int kinds[3] = {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT};
            for (int k = 0; k < 3; ++k)
                if (const M2dField* f = o[run].root.GetChild(kinds[k])) {
                    sides[run][k] = SignatureOf(*f);
                    triangles[run][k] = f->GetTriangleCount();
                }
            slots[run] = o[run].root.GetChild(FIELD_KIND_LOWER)->GetTriangleSlotCount();
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(sides[0][k], sides[1][k]) << "field " << k;
            EXPECT_EQ(triangles[0][k], triangles[1][k]) << "field " << k;
        }
        EXPECT_NEAR(o[0].Area(FIELD_KIND_LOWER), 1600.0 * MM * MM, 1);

        // The plate's inside is gone: only points on its rim remain below.
        for (const auto& [at, layers] : sides[0][0]) {
            const bool rim = at[2] == 1 && (at[0] == 0 || at[1] == 0 || at[0] == 40 * MM || at[1] == 40 * MM);
            EXPECT_TRUE(rim) << at[0] << " " << at[1] << " " << at[2];
        }
        EXPECT_LT(slots[0], slots[1]);
    }
}

TEST(PartingLines, EveryFaceAlongAnEdgeOfManyCrossingsIsFilledOnce)
{
    // The face of a hexagram's middle has only crossings for corners; the hidden face over
    // the plate crosses one cell after another, and the turns at its crossings are met by
    // several traces. Below, the shadow must be covered once, from the lowest layer.
    const struct {
        const char* what;
        void (*build)(OverlapField&, PlateParts&);
        double area; // 0: the union of the shapes
    } cases[] = {
        {"a hexagram",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             o.Add({0, 30 * m}, {26 * m, -15 * m}, {-26 * m, -15 * m}, 0, &p.plateA);
             o.Add({0, -30 * m}, {-26 * m, 15 * m}, {26 * m, 15 * m}, 10 * MM, &p.hiddenFace);
         },
         0},
        {"a face hidden over a plate of cells", [](OverlapField& o, PlateParts& p) { p.AddTo(o, false); },
         1600.0 * MM * MM},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        PlateParts parts;
        OverlapField o;
        tc.build(o, parts);
        const double area = tc.area > 0 ? tc.area : UnionArea(o.shapes);
        PrepareDataMode2(o.root, nullptr);
        std::vector<void*> hidden;
        DivideData(o.root, true, false, false, &hidden);
        EXPECT_NEAR(o.Area(FIELD_KIND_LOWER), area, area * 1e-9);
        const M2dField& lower = *o.root.GetChild(FIELD_KIND_LOWER);
        for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t)
            if (!lower.Triangle(t).IsRemoved()) {
                ASSERT_EQ(lower.Triangle(t).zdata.size(), 1u);
            }
        EXPECT_EQ(hidden, std::vector<void*>{&parts.hiddenFace});
        EXPECT_EQ(o.root.GetBorder().contourCount, 1u);
    }
}

TEST(PartingLines, TwoLayersOnTheSameCornersBehindANearerOneAreHiddenBeforeTheDivision)
{
    // Behind a square facing down, two faces facing down over the same three corners (one
    // field triangle of two layers, as a threaded rod's turns leave them where they split
    // each other) across the square's diagonal. Both are surely hidden: they leave the
    // field before the division, which then meets none of their crossings, and the
    // undercut field takes each of them whole, each counted in the undercut area.
    MStlTriangle front, nearer, farther;
    front.normal[2] = nearer.normal[2] = farther.normal[2] = -1;
    OverlapField o;
    const double m = MM;
    o.Add({0, 0}, {0, 40 * m}, {40 * m, 40 * m}, 0, &front);
    o.Add({0, 0}, {40 * m, 40 * m}, {40 * m, 0}, 0, &front);
    const XY a{10 * m, 20 * m}, b{30 * m, 20 * m}, c{20 * m, 35 * m};
    o.Add(a, b, c, 10 * MM, &nearer);
    o.Add(a, b, c, 20 * MM, &farther);
    PrepareDataMode2(o.root, nullptr);
    std::vector<void*> hidden;
    EXPECT_EQ(DivideData(o.root, true, false, true, &hidden), 0u);
    std::sort(hidden.begin(), hidden.end());
    std::vector<void*> both{&nearer, &farther};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(hidden, both);
    const double face = 150 * m * m;
    EXPECT_NEAR(o.Area(FIELD_KIND_LOWER), 1600 * m * m, 1);
    EXPECT_NEAR(o.root.GetUndercutArea(), 2 * face, 1);
    const FieldSignature undercut = SignatureOf(*o.root.GetChild(FIELD_KIND_UNDERCUT));
    ASSERT_EQ(undercut.size(), 3u);
    for (const auto& [at, layers] : undercut)
        EXPECT_EQ(layers, (std::set<std::pair<const void*, int32_t>>{{&nearer, 10 * MM}, {&farther, 20 * MM}}))
            << at[0] << " " << at[1];
}

namespace {

// A 100 x 60 x 40 mm block whose faces are spread over top-level features by facing:
// bottom, top and walls (every wall triangle has normal Z 0). `order` gives the feature
// each group goes to.
struct FeatureBlock {
    MStlBase part;
    M2dField root;
    MtlNearLineTable nearLine;
    std::vector<MStlFeature*> features;

    explicit FeatureBlock(const std::array<int, 3>& order, size_t featureCount = 3)
    {
        for (size_t i = 0; i < featureCount; ++i)
            features.push_back(part.GetSurfaceList().NewFeature());
        std::vector<MStlSurface*> surfaces;
        for (MStlFeature* f : features)
            surfaces.push_back(f->NewSurface());
        const int32_t x1 = 100 * MM, y1 = 60 * MM, z1 = 40 * MM;
        const int32_t v[8][3] = {{0, 0, 0},  {x1, 0, 0},  {x1, y1, 0},  {0, y1, 0},
                                 {0, 0, z1}, {x1, 0, z1}, {x1, y1, z1}, {0, y1, z1}};
        const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (int i = 0; i < 12; ++i) {
            const int group = i < 2 ? 0 : i < 4 ? 1 : 2;
            part.AddTriangle(v[f[i][0]], v[f[i][1]], v[f[i][2]], surfaces[size_t(order[size_t(group)])]);
        }
        root.AttachMesh(&part, 0, 0);
    }
};

} // namespace

TEST(SurfacePartingLines, TheChosenFeatureAndTheSidesItGives)
{
    const struct {
        const char* name;
        std::array<int, 3> order; // the feature of bottom, top, walls
        int32_t index;
        int chosen; // the feature taken by -2
    } cases[] = {
        {"top first", {1, 0, 2}, -2, 0},
        {"top last", {0, 2, 1}, -2, 2},
        {"walls first, then bottom, then top", {1, 2, 0}, -2, 2},
        {"index names the top", {0, 1, 2}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureBlock b(c.order);
        EXPECT_EQ(ChooseBaseFeature(b.root), b.features[size_t(c.chosen)]);
        ASSERT_TRUE(CalculatePartingLines(b.root, c.index, true, true, false, *b.root.GetBox(), b.nearLine));
        // One closed loop (the top's rim) and the box outline: two pairs of sides.
        for (int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
            M2dField* half = b.root.GetChild(kind);
            ASSERT_NE(half, nullptr);
            ASSERT_EQ(half->SingleSurfaces().size(), 2u);
            EXPECT_TRUE(half->SingleSurfaces().At(0)->IsBoxSide());
            const MtlSinglePartingSurface& own = *half->SingleSurfaces().At(1);
            EXPECT_FALSE(own.IsBoxSide());
            EXPECT_EQ(own.XMin(), 0);
            EXPECT_EQ(own.XMax(), 100 * MM);
            EXPECT_EQ(own.YMax(), 60 * MM);
        }
        ASSERT_EQ(b.root.PartingSurfaces().size(), 2u);
        const MtlPartingSurface& boxPlane = b.root.PartingSurfaces().Surfaces().front();
        const MtlPartingSurface& rimPlane = b.root.PartingSurfaces().Surfaces().back();
        ASSERT_NE(boxPlane.lowerSide, nullptr);
        EXPECT_TRUE(boxPlane.lowerSide->IsBoxSide());
        // The feature's plane runs round the top's rim at the rim's height.
        ASSERT_EQ(rimPlane.Border().contourCount, 1u);
        const MtlPartingBorderContour* rim = rimPlane.Border().head;
        ASSERT_EQ(rim->pointCount, 4u);
        const MtlPartingBorderPoint* p = rim->head;
        for (uint32_t i = 0; i < 4; ++i, p = MtlPartingBorderContour::Next(p)) {
            EXPECT_TRUE(p->x == 0 || p->x == 100 * MM) << p->x;
            EXPECT_TRUE(p->y == 0 || p->y == 60 * MM) << p->y;
            EXPECT_EQ(p->data.height, 40 * MM);
        }
        // The top alone went up: two faces, and its four walls' triangles stayed below.
        EXPECT_EQ(b.root.GetChild(FIELD_KIND_UPPER)->GetTriangleCount(), 2u);
        EXPECT_EQ(b.root.GetChild(FIELD_KIND_LOWER)->GetTriangleCount(), 10u);
        EXPECT_EQ(b.root.GetBorder().contourCount, 0u) << "the line was handed over";
        EXPECT_EQ(b.part.GetSurfaceList().Features().Count(), 3u) << "the feature tree is left as it was";
    }
}

TEST(SurfacePartingLines, ZeroAreaFeaturesAndMissingOnesGiveTheFirstOrNothing)
{
    {
        SCOPED_TRACE("only walls have area-less features: the first is taken");
        MStlBase part;
        MStlFeature* a = part.GetSurfaceList().NewFeature();
        MStlFeature* b = part.GetSurfaceList().NewFeature();
        part.AddTriangle(0, 0, 0, 10 * MM, 0, 0, 0, 0, 10 * MM, a->NewSurface());
        part.AddTriangle(0, 0, 0, 0, 10 * MM, 0, 0, 0, 10 * MM, b->NewSurface());
        M2dField root;
        root.AttachMesh(&part, 0, 0);
        EXPECT_EQ(ChooseBaseFeature(root), a);
    }
    {
        SCOPED_TRACE("an index past the features, or none at all");
        FeatureBlock b({0, 0, 0}, 1);
        EXPECT_FALSE(CalculatePartingLines(b.root, 1, true, true, false, *b.root.GetBox(), b.nearLine));
        EXPECT_FALSE(CalculatePartingLines(b.root, -3, true, true, false, *b.root.GetBox(), b.nearLine));
        MStlBase bare;
        fixtures::AddBox(bare, 0, 0, 0, MM, MM, MM);
        M2dField root;
        root.AttachMesh(&bare, 0, 0);
        EXPECT_EQ(ChooseBaseFeature(root), nullptr);
    }
}

namespace {

// What a dividing sweep reports, in order: crossings with the triangles round them, and
// the triangles it leaves behind.
struct SweepEvent {
    bool crossing;
    uint32_t on, off;
    int64_t n, m, d;
    std::vector<uint32_t> inside, onSides;
    bool operator==(const SweepEvent&) const = default;
};

struct SweepLog : MtlDividingSweepVisitor {
    std::vector<SweepEvent> events;
    void Crossing(const MtlSweptCrossing& c, const std::vector<uint32_t>& inside,
                  const std::vector<uint32_t>& onSides) override
    {
        events.push_back({true, c.on, c.off, c.n, c.m, c.d, inside, onSides});
    }
    void Passed(uint32_t t) override { events.push_back({false, t, 0, 0, 0, 0, {}, {}}); }
};

// A square grid of cells x cells squares of `size`, turned by `angle` round `origin`.
void AddGrid(OverlapField& o, int cells, double size, double angle, XY origin, int32_t z, MStlTriangle* part)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const auto at = [&](int i, int j) {
        return XY{origin.first + size * (c * i - s * j), origin.second + size * (s * i + c * j)};
    };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            o.Add(at(i, j), at(i, j + 1), at(i + 1, j + 1), z, part);
            o.Add(at(i, j), at(i + 1, j + 1), at(i + 1, j), z, part);
        }
}

// A fine grid of 40 x 40 cells under one of 26 x 26 larger cells turned across it: enough
// edges for the crossing search to run in stretches on several threads.
void AddTurnedGridOverFineOne(OverlapField& o, PlateParts& p)
{
    AddGrid(o, 40, MM, 0, {0, 0}, 0, &p.plateA);
    AddGrid(o, 26, 1.3 * MM, 0.3, {8 * MM, -2 * MM}, 10 * MM, &p.hiddenFace);
}

// Slivers crossing a long side whose slope is a quarter of a thousandth, and triangles
// whose sides lie on that side's line, pass less than a unit above or below its crossings
// (with the crossings inside or outside them) or have a corner where an edge crosses it.
// Moved right by `dx`, past 2^30, the search's cross products no longer fit 64 bits.
void AddCrossingsAtAndNearSides(OverlapField& o, PlateParts& p, double dx)
{
    const auto add = [&](XY a, XY b, XY c, int32_t z, MStlTriangle* part) {
        o.Add({a.first + dx, a.second}, {b.first + dx, b.second}, {c.first + dx, c.second}, z, part);
    };
    add({0, 0}, {400000, 100}, {400000, 40000}, 0, &p.plateA);
    for (int k = 1; k <= 9; ++k) {
        const double x = 40000 * k + 17;
        add({x, -20000}, {x + 3, 20000}, {x + 40, 20000}, 10 * k, k % 2 ? &p.plateB : &p.hiddenFace);
    }
    // On the side's line, above and below it.
    add({-4000, -1}, {800000, 200}, {400000, 30000}, 100, &p.top);
    add({-4000, -1}, {800000, 200}, {400000, -30000}, 110, &p.plateB);
    // From 0.55 to 1 unit above the crossings, holding them or not; the same below.
    add({-4000, 0}, {800000, 200}, {400000, 30000}, 120, &p.top);
    add({-4000, 0}, {800000, 200}, {400000, -30000}, 130, &p.hiddenFace);
    add({-4000, -2}, {800000, 200}, {400000, 30000}, 140, &p.plateA);
    add({-4000, -2}, {800000, 200}, {400000, -30000}, 150, &p.top);
    // Edges through the side's integral points (4000 j, j), one of them a triangle's corner.
    for (const int j : {25, 75}) {
        const double x = 4000 * j;
        add({x - 1, j - 10000.0}, {x + 1, j + 10000.0}, {x + 40, j + 10000.0}, 160 + j, &p.plateA);
    }
    add({100000, 25}, {120000, 15025}, {120000, -14975}, 300, &p.hiddenFace);
}

struct XYBox {
    int64_t minX, maxX, minY, maxY;
};

XYBox BoxOf(const M2dField& f, std::initializer_list<uint32_t> points)
{
    XYBox b{INT64_MAX, INT64_MIN, INT64_MAX, INT64_MIN};
    for (uint32_t p : points) {
        const auto x = int64_t(f.Point(p).GetX()), y = int64_t(f.Point(p).GetY());
        b = {std::min(b.minX, x), std::max(b.maxX, x), std::min(b.minY, y), std::max(b.maxY, y)};
    }
    return b;
}

__int128 Gcd128(__int128 a, __int128 b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}

// The sweep as first written: a list of every edge and triangle still in the x band,
// each edge tested against the whole list. What the indexed sweep must reproduce.
std::vector<SweepEvent> BandSweep(const M2dField& root)
{
    std::vector<SweepEvent> out;
    std::vector<XYBox> eb(root.Edges().size());
    std::vector<uint32_t> edges;
    for (uint32_t e = 0; e < eb.size(); ++e) {
        eb[e] = BoxOf(root, {root.Edge(e).first, root.Edge(e).second});
        if (!root.Edge(e).sides[0].empty() || !root.Edge(e).sides[1].empty())
            edges.push_back(e);
    }
    std::stable_sort(edges.begin(), edges.end(), [&](uint32_t a, uint32_t b) { return eb[a].minX < eb[b].minX; });
    std::vector<XYBox> tb(root.GetTriangleSlotCount());
    std::vector<uint32_t> triangles;
    for (uint32_t t = 0; t < tb.size(); ++t)
        if (!root.Triangle(t).IsRemoved()) {
            const auto& c = root.Triangle(t).corners;
            tb[t] = BoxOf(root, {c[0], c[1], c[2]});
            triangles.push_back(t);
        }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [&](uint32_t a, uint32_t b) { return tb[a].minX < tb[b].minX; });
    std::vector<uint32_t> activeEdges, activeTriangles;
    size_t next = 0;
    for (const uint32_t e : edges) {
        std::erase_if(activeEdges, [&](uint32_t a) { return eb[a].maxX < eb[e].minX; });
        for (; next < triangles.size() && tb[triangles[next]].minX <= eb[e].maxX; ++next)
            activeTriangles.push_back(triangles[next]);
        std::erase_if(activeTriangles, [&](uint32_t t) {
            if (tb[t].maxX >= eb[e].minX)
                return false;
            out.push_back({false, t, 0, 0, 0, 0, {}, {}});
            return true;
        });
        for (const uint32_t a : activeEdges) {
            if (eb[a].maxY < eb[e].minY || eb[a].minY > eb[e].maxY)
                continue;
            M2dSegmentCrossing test;
            test.SetA(root, e);
            test.SetB(root, a);
            if (!test.EdgesCross())
                continue;
            __int128 n = test.numerator, m = test.otherNumerator, d = test.denominator;
            if (n <= 0 || n >= d || m <= 0 || m >= d)
                continue;
            if (const __int128 g = Gcd128(Gcd128(n, m), d); g > 1) {
                n /= g;
                m /= g;
                d /= g;
            }
            while (d > INT64_MAX || n > INT64_MAX || m > INT64_MAX) {
                n >>= 1;
                m >>= 1;
                d >>= 1;
            }
            d = d == 0 ? 1 : d;
            const M2dFieldPointValue at = EdgePositionPoint(root, test.onEdge, int64_t(n), int64_t(d));
            const long double px = at.X(), py = at.Y();
            SweepEvent c{true, test.onEdge, test.otherEdge, int64_t(n), int64_t(m), int64_t(d), {}, {}};
            const auto bounds = [&](uint32_t t, uint32_t edge) {
                const uint32_t* k = root.Triangle(t).corners;
                const auto has = [k](uint32_t p) { return k[0] == p || k[1] == p || k[2] == p; };
                return has(root.Edge(edge).first) && has(root.Edge(edge).second);
            };
            for (const uint32_t t : activeTriangles) {
                if (px < tb[t].minX - 1 || px > tb[t].maxX + 1 || py < tb[t].minY - 1 || py > tb[t].maxY + 1)
                    continue;
                const int code = ClassifyInTriangle(root, test.onEdge, int64_t(n), int64_t(d), t);
                if (code == 64)
                    c.inside.push_back(t);
                else if (code != 0 && !bounds(t, test.onEdge) && !bounds(t, test.otherEdge))
                    c.onSides.push_back(t);
            }
            out.push_back(std::move(c));
        }
        activeEdges.push_back(e);
    }
    for (const uint32_t t : activeTriangles)
        out.push_back({false, t, 0, 0, 0, 0, {}, {}});
    for (; next < triangles.size(); ++next)
        out.push_back({false, triangles[next], 0, 0, 0, 0, {}, {}});
    return out;
}

} // namespace

TEST(PartingLines, TheIndexedSweepMeetsWhatTheBandSweepMeetsInItsOrder)
{
    const struct {
        const char* what;
        void (*build)(OverlapField&, PlateParts&);
        bool crosses;
    } cases[] = {
        {"two long faces, one moved by a third of its legs",
         [](OverlapField& o, PlateParts& p) {
             constexpr double S = 900000000;
             o.Add({0, 0}, {0, S}, {S, 0}, 0, &p.plateA);
             o.Add({S / 3, S / 3}, {S / 3, S / 3 + S}, {S / 3 + S, S / 3}, 10, &p.hiddenFace);
         },
         true},
        {"squares overlapping in a square",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             o.Add({0, 0}, {0, 20 * m}, {20 * m, 20 * m}, 0, &p.plateA);
             o.Add({0, 0}, {20 * m, 20 * m}, {20 * m, 0}, 0, &p.plateA);
             o.Add({10 * m, 10 * m}, {10 * m, 30 * m}, {30 * m, 10 * m}, 100, &p.top);
             o.Add({10 * m, 30 * m}, {30 * m, 30 * m}, {30 * m, 10 * m}, 100, &p.top);
         },
         true},
        {"coplanar faces overlapping along a common line",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             o.Add({0, 0}, {0, 20 * m}, {20 * m, 0}, 0, &p.plateA);
             o.Add({5 * m, 0}, {5 * m, 20 * m}, {25 * m, 0}, 0, &p.plateB);
             o.Add({-5 * m, 10 * m}, {30 * m, 10 * m}, {10 * m, -5 * m}, 0, &p.plateB);
         },
         true},
        {"faces touching at corners and along sides",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             o.Add({0, 0}, {0, 10 * m}, {10 * m, 0}, 0, &p.plateA);
             o.Add({10 * m, 0}, {5 * m, 5 * m}, {20 * m, 10 * m}, 10, &p.hiddenFace);
             o.Add({0, 10 * m}, {10 * m, 20 * m}, {5 * m, 5 * m}, 20, &p.plateB);
         },
         false},
        {"eight long sides crossing at one point",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             for (int k = 0; k < 8; ++k) {
                 const double a = k * M_PI / 8, c = std::cos(a) * 20 * m, s = std::sin(a) * 20 * m;
                 const double h = a + M_PI / 2;
                 o.Add({-c, -s}, {c, s}, {std::cos(h) * (6 + k) * m, std::sin(h) * (6 + k) * m}, 10 * k,
                       k % 2 ? &p.plateA : &p.hiddenFace);
             }
         },
         true},
        {"a hexagram",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             o.Add({0, 30 * m}, {26 * m, -15 * m}, {-26 * m, -15 * m}, 0, &p.plateA);
             o.Add({0, -30 * m}, {-26 * m, 15 * m}, {26 * m, 15 * m}, 10 * MM, &p.hiddenFace);
         },
         true},
        {"a plate of cells under a hidden face and one looking up", [](OverlapField& o, PlateParts& p) { p.AddTo(o, true); },
         true},
        {"a fine grid under a coarse one, with long slivers across both",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             for (int j = 0; j < 24; ++j)
                 for (int i = 0; i < 24; ++i) {
                     const XY a{m * i, m * j}, b{m * i, m * (j + 1)}, c{m * (i + 1), m * (j + 1)}, d{m * (i + 1), m * j};
                     o.Add(a, b, c, 0, &p.plateA);
                     o.Add(a, c, d, 0, &p.plateA);
                 }
             for (int j = 0; j < 3; ++j)
                 for (int i = 0; i < 3; ++i) {
                     const double s = 7.3 * m;
                     const XY a{1.1 * m + s * i, 0.7 * m + s * j}, b{a.first, a.second + s},
                         c{a.first + s, a.second + s}, d{a.first + s, a.second};
                     o.Add(a, b, c, 10 * MM, &p.hiddenFace);
                     o.Add(a, c, d, 10 * MM, &p.hiddenFace);
                 }
             for (int k = 0; k < 5; ++k)
                 o.Add({0.5 * m, (3.3 + 4 * k) * m}, {23.5 * m, (5.1 + 4 * k) * m}, {23.5 * m, (4.2 + 4 * k) * m},
                       20 * MM, &p.top);
         },
         true},
        // Many crossings along each long side, some of them on other sides' lines: where
        // sides overlap along one line, where sides pass through corners, and where a
        // triangle has no area.
        {"stacked slivers crossed by slivers, sides along common lines",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             for (int k = 0; k < 6; ++k) {
                 const double y = 0.3 * m * k;
                 o.Add({0, y}, {40 * m, y + 0.5 * m}, {40 * m, y}, 0, &p.plateA);
                 o.Add({5 * m * k, y}, {5 * m * k + 20 * m, y}, {5 * m * k + 10 * m, y - 4 * m}, 10, &p.plateB);
             }
             for (int k = 0; k < 9; ++k)
                 o.Add({4 * m * k + 1 * m, -6 * m}, {4 * m * k, 6 * m}, {4 * m * k + 0.25 * m, 6 * m}, 20,
                       k % 2 ? &p.top : &p.hiddenFace);
             // Through the slivers' corners, and flat.
             o.Add({0, -3 * m}, {20 * m, 0}, {40 * m, 3 * m}, 30, &p.top);
             o.Add({0, 1.5 * m}, {40 * m, 0}, {20 * m, 6 * m}, 40, &p.top);
         },
         true},
        {"crossings on, at and within a unit of other triangles' sides",
         [](OverlapField& o, PlateParts& p) { AddCrossingsAtAndNearSides(o, p, 0); }, true},
        {"the same beyond 2^30", [](OverlapField& o, PlateParts& p) { AddCrossingsAtAndNearSides(o, p, 1.1e9); },
         true},
        // The sweep holds the ends in 32 bits until the first that does not fit. No corner
        // lies in the other triangle (the conforming step takes mesh points, within 32 bits).
        {"thin triangles crossing near the origin and again beyond 2^31",
         [](OverlapField& o, PlateParts& p) {
             const double m = MM;
             for (const double x : {0.0, 3e9}) {
                 o.Add({x, -10 * m}, {x - m / 2, 10 * m}, {x + m / 2, 10 * m}, 0, &p.plateA);
                 o.Add({x - 10 * m, 0}, {x + 10 * m, -m / 2}, {x + 10 * m, m / 2}, 100, &p.top);
             }
         },
         true},
        // Enough edges for the search to run in stretches on several threads: every
        // stretch must start with the earlier edges and triangles still reaching it.
        {"a fine grid under a turned one", AddTurnedGridOverFineOne, true},
        // The first crossings lie in the last stretches, which a searching thread finds
        // ahead of the sweep: it waits for the triangles' grid the sweep builds for it.
        {"a fine grid crossed only at its far end",
         [](OverlapField& o, PlateParts& p) {
             AddGrid(o, 40, MM, 0, {0, 0}, 0, &p.plateA);
             AddGrid(o, 3, 1.3 * MM, 0.3, {37 * MM, 20 * MM}, 10 * MM, &p.hiddenFace);
         },
         true},
    };
    // Fine stretches on one thread cut the larger fields into more stretches than threads do.
    for (const auto& tc : cases)
        for (const auto& [threads, fine] : {std::pair{1, false}, std::pair{4, false}, std::pair{1, true}}) {
            SCOPED_TRACE(std::string(tc.what) + ", threads " + std::to_string(threads) + (fine ? ", fine" : ""));
            const ScopedProcessorCount count(threads);
            PlateParts parts;
            OverlapField o;
            tc.build(o, parts);
            PrepareDataMode2(o.root, nullptr);
            o.root.BuildEdgeList();
            const std::vector<SweepEvent> band = BandSweep(o.root);
            SweepLog indexed;
            const uint32_t crossings = SweepEdgeCrossings(o.root, indexed, {}, nullptr, true, fine);
            EXPECT_EQ(crossings, uint32_t(std::count_if(band.begin(), band.end(), [](auto& e) { return e.crossing; })));
            EXPECT_EQ(crossings > 0, tc.crosses);
            ASSERT_EQ(indexed.events.size(), band.size());
            for (size_t i = 0; i < band.size(); ++i)
                ASSERT_EQ(indexed.events[i], band[i]) << "event " << i << (band[i].crossing ? " (crossing)" : " (passed)");
            // A visitor that takes no passed triangles meets the same crossings in the same
            // order, and no pass.
            struct CrossingsOnly : SweepLog {
                bool TakesPassed() const override { return false; }
            } only;
            EXPECT_EQ(SweepEdgeCrossings(o.root, only, {}, nullptr, true, fine), crossings);
            std::vector<SweepEvent> met;
            std::copy_if(band.begin(), band.end(), std::back_inserter(met), [](auto& e) { return e.crossing; });
            EXPECT_EQ(only.events, met);
        }
}

// The sweep takes each stretch's crossings while later stretches are still searched: a
// visitor that fails, or a cancel heard while it works, must stop the searching threads
// too (none left waiting), the failure raised on the calling thread.
TEST(PartingLines, ASweepStopsItsSearchWhenItsVisitorFailsOrIsCancelled)
{
    struct Stopping : SweepLog {
        size_t at = 0;
        bool fail = false;
        boost::shared_ptr<ProgressDelegateLego> delegate;
        void Crossing(const MtlSweptCrossing& c, const std::vector<uint32_t>& inside,
                      const std::vector<uint32_t>& onSides) override
        {
            SweepLog::Crossing(c, inside, onSides);
            if (events.size() < at)
                return;
            if (fail)
                throw std::bad_alloc();
            delegate->TurnCancelFlagOn();
        }
    };
    for (const int threads : {1, 4})
        for (const bool fail : {true, false}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads << (fail ? ", failing" : ", cancelled"));
            const ScopedProcessorCount count(threads);
            PlateParts parts;
            OverlapField o;
            AddTurnedGridOverFineOne(o, parts);
            PrepareDataMode2(o.root, nullptr);
            o.root.BuildEdgeList();
            SweepLog all;
            const uint32_t total = SweepEdgeCrossings(o.root, all);
            ASSERT_GT(total, 100u);
            Stopping v;
            v.at = all.events.size() / 4;
            v.fail = fail;
            v.delegate = ProgressDelegateLego::Create();
            bool cancelled = false;
            if (fail) {
                EXPECT_THROW(SweepEdgeCrossings(o.root, v, v.delegate, &cancelled), std::bad_alloc);
            } else {
                EXPECT_LT(SweepEdgeCrossings(o.root, v, v.delegate, &cancelled), total);
                EXPECT_TRUE(cancelled);
            }
            EXPECT_LT(v.events.size(), all.events.size());
        }
}

namespace {

// A torus of radii R, r (mm) standing on its rim: its axis along x, u steps round the
// axis and v round the tube.
void AddStandingTorus(MStlBase& m, double R, double r, int u, int v)
{
    auto at = [&](int i, int j, int32_t (&p)[3]) {
        const double a = 2 * M_PI * (i % u) / u, b = 2 * M_PI * (j % v) / v;
        p[0] = int32_t(std::lround(r * MM * std::sin(b)));
        p[1] = int32_t(std::lround((R + r * std::cos(b)) * MM * std::sin(a)));
        p[2] = int32_t(std::lround((R + r * std::cos(b)) * MM * std::cos(a)));
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            int32_t a[3], b[3], c[3], d[3];
            at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
            m.AddTriangle(a, d, c);
            m.AddTriangle(a, c, b);
        }
}

// A rod standing on its end with a V thread round it: radius r, thread depth `depth` and
// pitch `pitch`, `around` steps round and `rings` up its height, capped at both ends, where
// the thread fades into the round rim. Its flanks, turn over turn, hide each other.
void AddThreadedRod(MStlBase& m, double r, double depth, double pitch, double height, int around, int rings)
{
    auto point = [&](int i, int j) {
        const double a = 2 * M_PI * (i % around) / around, z = height * j / rings;
        double t = std::fmod(z / pitch - a / (2 * M_PI), 1.0);
        if (t < 0)
            t += 1;
        const double fade = std::min(1.0, std::min(z, height - z) / pitch);
        const double rr = r + fade * depth * (1 - std::fabs(2 * t - 1));
        return m.AddPoint(int32_t(std::lround(rr * std::cos(a))), int32_t(std::lround(rr * std::sin(a))),
                          int32_t(std::lround(z)));
    };
    MStlPoint* bottom = m.AddPoint(0, 0, 0);
    MStlPoint* lid = m.AddPoint(0, 0, int32_t(std::lround(height)));
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < rings; ++j) {
            MStlPoint *a = point(i, j), *b = point(i + 1, j), *c = point(i + 1, j + 1), *d = point(i, j + 1);
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, d);
        }
        m.AddTriangle(bottom, point(i + 1, 0), point(i, 0));
        m.AddTriangle(lid, point(i, rings), point(i + 1, rings));
    }
}

// The largest part of a part triangle's shadow that no layer of it covers in the side
// fields: each place of a face is seen from one half or hidden, so its layer lies there in
// one of them.
double LargestBareShadow(const M2dField& root, MStlBase& part)
{
    std::map<const void*, double> covered;
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT})
        if (const M2dField* f = root.GetChild(kind))
            for (uint32_t t = 0; t < f->GetTriangleSlotCount(); ++t)
                if (!f->Triangle(t).IsRemoved())
                    for (uint32_t r = 0; r < f->Triangle(t).zdata.size(); ++r)
                        covered[f->Triangle(t).zdata[r].source] += std::fabs(TriangleSignedArea(*f, t));
    double worst = 0;
    part.ForEachTriangle([&](MStlTriangle* m) {
        const MStlPoint &a = *m->points[0], &b = *m->points[1], &c = *m->points[2];
        const double shadow =
            std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
        worst = std::max(worst, shadow - covered[m]);
    });
    return worst;
}

} // namespace

// Under a finely threaded rod's many layers the sweeps leave a few triangles lying wholly in
// others: a later round's splits nest one of a point's triangles in a triangle left whole at
// that point in an earlier round. Every such pair is listed for the division, and no other.
TEST(PartingLines, TheSweepsListEveryTriangleTheyLeaveLyingInAnother)
{
    const struct {
        int around;
        double low, high;
    } cases[] = {{180, 0, 1}, {360, 0, 1}, {360, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.around) + (c.low < 0 ? " lower" : " upper"));
        MStlBase part;
        AddThreadedRod(part, 10 * MM, 1 * MM, 2.5 * MM, 12.5 * MM, c.around, 17);
        M2dField root;
        root.AttachMesh(&part, 0, 0);
        MtlBoundaryPoints boundary;
        SelectTriangles(root, c.low, c.high, &boundary);
        root.SnapAndOrient();
        MtlNestedTriangles nested;
        PrepareDataMode2(root, &boundary, &nested);
        std::vector<uint32_t> live;
        for (uint32_t t = 0; t < root.GetTriangleSlotCount(); ++t)
            if (!root.Triangle(t).IsRemoved())
                live.push_back(t);
        std::vector<MtlTriangleBound> bound(root.GetTriangleSlotCount());
        for (const uint32_t t : live)
            bound[t] = TriangleBound(root, t);
        std::sort(live.begin(), live.end(), [&](uint32_t a, uint32_t b) { return bound[a].minX < bound[b].minX; });
        MtlNestedTriangles expected;
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = 0; j < live.size() && bound[live[j]].minX <= bound[live[i]].maxX; ++j) {
                const uint32_t outer = live[i], inner = live[j];
                const MtlTriangleBound &o = bound[outer], &n = bound[inner];
                if (inner == outer || n.minX < o.minX || n.maxX > o.maxX || n.minY < o.minY || n.maxY > o.maxY)
                    continue;
                if (LiesWhollyIn(root, inner, outer))
                    expected.emplace_back(inner, outer);
            }
        std::sort(expected.begin(), expected.end());
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(nested, expected);
    }
}

// A torus standing on its rim hides its hole's faces from both halves. Where the part's
// profile lies in the plane of a view (its meridians at the top and the bottom), the tube's
// outer and inner faces have corners at the same XY places, and the projection meets the
// same field triangles again from the other layer, starting at another corner. The
// cavities must still close, and with the moulded part fill the block. So must a rod with
// a fine thread: round it many steps, field points of the division come closer than a unit
// and meet on one mesh point, where walls stand on one line beside slivers of layer; and
// finer still, the upper cavity's outline touches itself at a point, where two of its walls
// meet on one vertical line from both sides.
TEST(PartingLines, AStandingTorusOrAThreadedRodGetsClosedCavitiesThatFillTheBlockWithTheMouldedPart)
{
    const struct {
        const char* name;
        int around;
        bool rod;
    } cases[] = {{"torus", 15, false},
                 {"torus", 16, false},
                 {"torus", 48, false},
                 {"threaded rod", 180, true},
                 {"threaded rod", 360, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.around));
        Calculation calc;
        if (c.rod)
            AddThreadedRod(calc.part, 10 * MM, 1 * MM, 2.5 * MM, 12.5 * MM, c.around, 17);
        else
            AddStandingTorus(calc.part, 50, 20, c.around, c.around / 2);
        ASSERT_TRUE(solidchecks::IsClosed(calc.part));
        ASSERT_GT(solidchecks::SignedVolume(calc.part), 0);
        ASSERT_TRUE(calc.Run(true, true, true));
        // Not a unit of any face is left bare: a sliver of it would be a crack in a cavity.
        EXPECT_LT(LargestBareShadow(calc.root, calc.part), 1);
        ASSERT_TRUE(CreateCavities(calc.root, true, true, true, true, 0, {}, &calc.nearLine));
        double sum = 0;
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
            MStlBase& cavity = *calc.root.GetChild(kind)->GetGeneratedMesh();
            EXPECT_TRUE(solidchecks::IsClosed(cavity)) << kind;
            EXPECT_EQ(solidchecks::CountDuplicateFaces(cavity), 0u) << kind;
            EXPECT_GT(solidchecks::SignedVolume(cavity), 0) << kind;
            sum += solidchecks::SignedVolume(cavity);
        }
        // The pockets between hidden layers may touch each other along an edge, but each is
        // closed and outward.
        if (M2dField* u = calc.root.GetChild(FIELD_KIND_UNDERCUT); u && u->GetTriangleCount() > 0) {
            MStlBase& pockets = *u->GetGeneratedMesh();
            EXPECT_TRUE(solidchecks::IsClosedWhereSolidsTouch(pockets));
            EXPECT_EQ(solidchecks::CountDuplicateFaces(pockets), 0u);
            EXPECT_GT(solidchecks::SignedVolume(pockets), 0);
        }
        MStlBase& moulded = *calc.root.GetGeneratedMesh();
        EXPECT_TRUE(solidchecks::IsClosed(moulded));
        // Less its undercut cavity, the moulded part is the part.
        if (M2dField* u = calc.root.GetChild(FIELD_KIND_UNDERCUT); u && u->GetTriangleCount() > 0)
            EXPECT_EQ(layervolumes::CheckMouldedIsPartAndUndercuts(calc.root, calc.part, moulded, *u->GetGeneratedMesh()),
                      "");
        sum += solidchecks::SignedVolume(moulded);
        const M2dFieldBox& box = *calc.root.GetBox();
        double outline = 0;
        for (size_t k = 0; k < box.outline.size(); ++k) {
            const M2dOutlinePoint &a = box.outline[k], &b = box.outline[(k + 1) % box.outline.size()];
            outline += (double(a.x) * b.y - double(b.x) * a.y) / 2;
        }
        EXPECT_NEAR(sum, std::fabs(outline) * (double(box.maxZ) - box.minZ), 1e-9 * sum);
    }
}

// A part whose layers cross everywhere divides for long: a cancel while the first pass
// divides stops it there, before its reduction and before any later pass.
TEST(PartingLines, ACancelWhileDividingStopsTheCalculation)
{
    // Cancelled as the division starts, or before it while the hidden layers are sought
    // (the torus's hole hides layers from both halves): nothing after it runs.
    const struct {
        const char* at;
        int dividing; // "Dividing data" steps started
    } cases[] = {
        {"Dividing data", 1},
        {"Calculating Parting Lines (lower,upper,undercuts)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Calculation calc;
        AddStandingTorus(calc.part, 50, 20, 64, 32);
        calc.root.AttachMesh(&calc.part, 0, 0);
        std::vector<std::string> started;
        auto delegate = ProgressDelegateLego::Create();
        delegate->SetHandlerOnStart([&](const ProgressInfo& info) {
            started.push_back(info.GetProgressId());
            if (info.GetProgressId() == c.at)
                delegate->TurnCancelFlagOn();
        });
        EXPECT_FALSE(
            CalculatePartingLines(calc.root, -1, true, true, true, *calc.root.GetBox(), calc.nearLine, delegate));
        EXPECT_EQ(std::count(started.begin(), started.end(), c.at), 1);
        EXPECT_EQ(std::count(started.begin(), started.end(), "Dividing data"), c.dividing);
        for (const char* later : {"Reducing data mode 1", "Creating field border", "linking parting planes"})
            EXPECT_EQ(std::count(started.begin(), started.end(), later), 0) << later;
        calc.root.ReleaseData();
        EXPECT_EQ(calc.root.GetChild(FIELD_KIND_LOWER), nullptr);
    }
}

namespace {

// A closed torus of ring radius R and tube radius r round an axis in the YZ plane tilted
// `tilt` from Z (pi/2: standing, its axis along Y), moved by `at`.
void AddTiltedTorus(MStlBase& m, double R, double r, int n, int k, double tilt, const std::array<double, 3>& at)
{
    const double c = std::cos(tilt), s = std::sin(tilt);
    auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % n) / n, v = 2 * M_PI * (j % k) / k;
        const double x = (R + r * std::cos(v)) * std::cos(u), y = (R + r * std::cos(v)) * std::sin(u),
                     z = r * std::sin(v);
        return m.AddPoint(int32_t(std::lround(at[0] + x)), int32_t(std::lround(at[1] + c * y - s * z)),
                          int32_t(std::lround(at[2] + s * y + c * z)));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            MStlPoint *a = point(i, j), *b = point(i + 1, j), *d = point(i + 1, j + 1), *e = point(i, j + 1);
            m.AddTriangle(a, b, d);
            m.AddTriangle(a, d, e);
        }
}

// What the division's three side fields describe, whatever their triangles (each point
// that keeps a triangle, with the height of each layer there, the layers' mesh triangles
// by position), and the undercut area to a thousandth of a square millimetre, folded into
// one number.
uint64_t DividedFieldsHash(const M2dField& root, MStlBase& part)
{
    std::map<const void*, int64_t> index;
    for (MStlTriangle* t : fixtures::Triangles(part))
        index.emplace(t, int64_t(index.size()));
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) { h = (h ^ uint64_t(v)) * 1099511628211ull; };
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER, FIELD_KIND_UNDERCUT}) {
        const M2dField* f = root.GetChild(kind);
        mix(f ? 1 : -1);
        if (!f)
            continue;

        for (const auto& [at, layers] : SignatureOf(*f)) {
            mix(at[0]), mix(at[1]), mix(at[2]);
            std::vector<std::pair<int64_t, int32_t>> named;
            for (const auto& [source, z] : layers) {
                const auto it = index.find(source);
                named.emplace_back(it == index.end() ? -1 : it->second, z);
            }
            std::sort(named.begin(), named.end());

            for (const auto& [i, z] : named)
                mix(i), mix(z);
        }
    }
    mix(std::llround(root.GetUndercutArea() / (MM * MM) * 1000));
    return h;
}

// How far (units) a half's layer lies behind the nearest layer facing its way, at the middle
// of each of its triangles, at worst: 0 when each half shows only the layers seen.
double WorstHiddenDepthShown(const M2dField& root, MStlBase& part)
{
    const std::vector<MStlTriangle*> all = fixtures::Triangles(part);
    double worst = 0;
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        const M2dField& f = *root.GetChild(kind);
        const int sign = kind == FIELD_KIND_LOWER ? 1 : -1;
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t) {
            const M2dFieldTriangle& T = f.Triangle(t);
            if (T.IsRemoved() || T.zdata.empty())
                continue;
            long double cx = 0, cy = 0;
            for (int k = 0; k < 3; ++k) {
                cx += f.Point(T.corners[k]).Value().X() / 3;
                cy += f.Point(T.corners[k]).Value().Y() / 3;
            }
            const long double shown = sign * (T.zdata[0].z[0] + T.zdata[0].z[1] + T.zdata[0].z[2]) / 3.0L;
            long double nearest = shown;
            for (const MStlTriangle* m : all) {
                if (!(sign * m->normal[2] < 0))
                    continue;
                long double x[3], y[3], z[3];
                for (int k = 0; k < 3; ++k)
                    x[k] = m->points[k]->x, y[k] = m->points[k]->y, z[k] = m->points[k]->z;
                const long double a = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
                if (a == 0)
                    continue;
                const long double w1 = ((cx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (cy - y[0])) / a;
                const long double w2 = ((x[1] - x[0]) * (cy - y[0]) - (cx - x[0]) * (y[1] - y[0])) / a;
                if (w1 >= 0 && w2 >= 0 && w1 + w2 <= 1)
                    nearest = std::min(nearest, sign * (z[0] + (z[1] - z[0]) * w1 + (z[2] - z[0]) * w2));
            }
            worst = std::max(worst, double(shown - nearest));
        }
    }
    return worst;
}

} // namespace

TEST(PartingLines, DividingPartsOfManyLayersKeepsItsResult)
{
    // Parts whose outlines cross in many places under several layers: what the division's
    // side fields describe, and the undercut area, must stay what they have been, however
    // the division cuts them into triangles.
    struct Torus {
        double R, r;
        int n, k;
        double tilt, x;
    };
    enum Kind { kTori, kHollowBall, kThreadedRod };
    const struct {
        const char* name;
        Kind kind;
        std::vector<Torus> tori;
        uint64_t hash;
        double undercutVolume; // mm³
        bool pocketsTouch;     // along an edge, so that four triangles meet there
    } cases[] = {
        {"a standing torus", kTori, {{30, 8, 40, 18, M_PI / 2, 0}}, 0xc591ecc0391157afull, 27949.637, false},
        {"a tilted torus", kTori, {{30, 8, 36, 16, 0.6, 0}}, 0x89cf776be57b18acull, 0.21686, false},
        {"two linked tori", kTori, {{30, 6, 32, 14, M_PI / 2, 0}, {30, 6, 30, 12, 0.2, 30}}, 0x77b6f6e0bb9d342bull,
         22190.859, true},
        {"a hollow ball", kHollowBall, {}, 0xfa0cf3c6aeaa856eull, 32564.415, false},
        {"a threaded rod", kThreadedRod, {}, 0x6c97ba144c58d36aull, 170.853, true},
    };
    // On one processor the hidden-layer search judges its crossings on the calling thread,
    // on more on a thread of its own while the sweep goes on: the same result either way.
    for (const bool oneProcessor : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(oneProcessor ? "one processor" : "every processor");
            std::optional<ScopedProcessorCount> count;
            if (oneProcessor)
                count.emplace(1);
            MStlBase part;
            for (const Torus& t : c.tori)
                AddTiltedTorus(part, t.R * MM, t.r * MM, t.n, t.k, t.tilt, {t.x * MM, 0, 0});
            if (c.kind == kHollowBall) {
                fixtures::AddSphere(part, {0, 0, 0}, 30 * MM, 28, 14);
                fixtures::AddSphere(part, {3 * MM, 2 * MM, 1 * MM}, 20 * MM, 24, 12, true);
            }
            if (c.kind == kThreadedRod)
                AddThreadedRod(part, 10 * MM, 1 * MM, 2.5 * MM, 12.5 * MM, 24, 20);
            M2dField root;
            MtlNearLineTable nearLine;
            root.AttachMesh(&part, 0, 0);
            const M2dFieldBox box = *root.GetBox();
            ASSERT_TRUE(CalculatePartingLines(root, -1, true, true, true, box, nearLine));
            const uint64_t hash = DividedFieldsHash(root, part);
            EXPECT_EQ(hash, c.hash) << std::hex << hash;
            // The hidden layers are a share of the part: once the pieces the division cut them
            // into are merged again, the undercut field holds no more triangles than the part
            // (the rod's had more than the part while its pieces stayed apart).
            EXPECT_LE(root.GetChild(FIELD_KIND_UNDERCUT)->GetTriangleCount(), part.CountTriangles());
            if (c.kind == kHollowBall) {
                // The hollow lies wholly inside the ball: neither half may show a layer of it.
                const std::vector<MStlTriangle*> all = fixtures::Triangles(part);
                const std::set<const void*> ball(all.begin(), all.begin() + 28 * 26);
                for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
                    for (const auto& [at, layers] : SignatureOf(*root.GetChild(kind)))
                        for (const auto& [source, z] : layers)
                            EXPECT_TRUE(ball.count(source)) << "field " << kind << " at " << at[0] << " " << at[1];
            }
            // The rod's flanks, turn over turn, lie wholly in each other's shadows: neither half
            // may show a flank behind another (heights are rounded to a unit at new corners).
            if (c.kind == kThreadedRod)
                EXPECT_LE(WorstHiddenDepthShown(root, part), 20);
            // However the division cuts the hidden layers, the undercut cavity is the same closed
            // solid: the pockets between the layers.
            ASSERT_TRUE(CreateCavities(root, true, true, true, false, 0, {}, &nearLine));
            MStlBase& undercuts = *root.GetChild(FIELD_KIND_UNDERCUT)->GetGeneratedMesh();
            EXPECT_TRUE(c.pocketsTouch ? solidchecks::IsClosedWhereSolidsTouch(undercuts) : solidchecks::IsClosed(undercuts));
            EXPECT_NEAR(solidchecks::SignedVolume(undercuts) / (double(MM) * MM * MM), c.undercutVolume,
                        1e-3 * c.undercutVolume);
        }
    }
}

// A division that reduces its fields as it writes them leaves most points it made without
// triangles (on a threaded rod, some forty for each one in use): they go while it runs, so
// the fields hold about as many points as their triangles use.
TEST(PartingLines, DividingARodOfManyLayersKeepsFewPointsWithoutTriangles)
{
    Calculation calc;
    AddThreadedRod(calc.part, 10 * MM, 1 * MM, 2.5 * MM, 12.5 * MM, 180, 17);
    ASSERT_TRUE(calc.Run(true, true, true));
    // The undercut field's last reduction, after both halves, takes more points than the
    // halves' own: those stay.
    const struct {
        int32_t kind;
        double most; // points without triangles for each one in use
    } fields[] = {{FIELD_KIND_LOWER, 1}, {FIELD_KIND_UPPER, 1}, {FIELD_KIND_UNDERCUT, 2}};
    for (const auto& c : fields) {
        SCOPED_TRACE(c.kind);
        const M2dField& f = *calc.root.GetChild(c.kind);
        size_t unused = 0;
        for (const M2dFieldPoint& p : f.Points())
            unused += p.triangles.empty();
        const size_t used = f.GetPointCount() - unused;
        ASSERT_GT(used, 1000u); // enough for the points to have been dropped
        EXPECT_LE(double(unused), c.most * double(used));
        for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
            if (!f.Triangle(t).IsRemoved())
                for (const uint32_t p : f.Triangle(t).corners)
                    ASSERT_LT(p, f.GetPointCount());
    }
}

TEST(PartingLines, ALayerPokingThroughANearerOneIsNotTakenAsHidden)
{
    // One mesh of two solids running into each other. A box 24 mm square whose floor is
    // pushed up into a point 6 mm high at its middle, and a small tetrahedron whose floor,
    // 4 mm up, reaches the raised floor 4 mm out from the middle, each way. From below the
    // tetrahedron's floor is behind the box's at each of its corners and at each place its
    // sides cross the box floor's edges, yet it shows round the middle, so the lower half
    // must keep it.
    MStlBase part;
    const auto at = [&](double x, double y, double z) {
        return part.AddPoint(int32_t(std::lround(x * MM)), int32_t(std::lround(y * MM)), int32_t(std::lround(z * MM)));
    };
    MStlPoint* floor[4] = {at(-12, -12, 0), at(12, -12, 0), at(12, 12, 0), at(-12, 12, 0)};
    MStlPoint* lid[4] = {at(-12, -12, 8), at(12, -12, 8), at(12, 12, 8), at(-12, 12, 8)};
    MStlPoint* peak = at(0, 0, 6);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        part.AddTriangle(peak, floor[j], floor[i]);
        part.AddTriangle(floor[i], floor[j], lid[j]);
        part.AddTriangle(floor[i], lid[j], lid[i]);
    }
    part.AddTriangle(lid[0], lid[1], lid[2]);
    part.AddTriangle(lid[0], lid[2], lid[3]);
    MStlPoint* base[3] = {at(-10, -4.5, 4), at(10, -4.5, 4), at(0, 10, 4)};
    MStlPoint* top = at(1, -2, 4.5);
    const MStlTriangle* poking = part.AddTriangle(base[0], base[2], base[1]);
    for (int i = 0; i < 3; ++i)
        part.AddTriangle(base[i], base[(i + 1) % 3], top);
    ASSERT_LT(poking->normal[2], 0);
    for (const bool undercuts : {false, true}) {
        SCOPED_TRACE(undercuts ? "with undercuts" : "lower half alone");
        M2dField root;
        MtlNearLineTable nearLine;
        root.AttachMesh(&part, 0, 0);
        const M2dFieldBox box = *root.GetBox();
        ASSERT_TRUE(CalculatePartingLines(root, -1, true, undercuts, undercuts, box, nearLine));
        bool shown = false;
        for (const auto& [where, layers] : SignatureOf(*root.GetChild(FIELD_KIND_LOWER)))
            for (const auto& [source, z] : layers)
                shown = shown || source == poking;
        EXPECT_TRUE(shown);
    }
}

// Where three edges cross at one point that lies on a side of a fourth triangle, none of
// whose corners is there, the faces between the two edges that are not that side still lie
// in that triangle: a piece of a down face left whole at two corners of other layers inside
// it (the threaded rod's symmetric diagonals make such points), whose side passes through
// the crossing of two of those layers' edges. Divided as the sweeps left it, every layer
// covers its whole shadow below.
TEST(PartingLines, ALayerWhoseSideMeetsTwoOtherEdgesAtOnePointCoversTheFacesThere)
{
    using Corners = std::array<XY, 3>;
    // The part face's corners and the corner K of another turn it was split at (inside it).
    // The three edges cross halfway from K to Q.
    const XY P{-71963, 82667}, Q{-73234, 82023}, R{-72224, 82967}, K{-72212, 82953};
    const Corners turns[] = {{{{-72199, 82938}, {-73247, 82038}, K}},
                             {{{-72186, 82923}, {-73260, 82053}, {-72199, 82938}}},
                             {{{-72173, 82908}, {-72186, 82923}, {-72002, 82712}}}};
    const struct {
        const char* name;
        std::vector<Corners> face;
        double mirror; // 1, or -1 for the field mirrored in x
    } cases[] = {
        {"the piece KPQ alone", {{K, P, Q}}, 1},
        {"the same mirrored", {{K, P, Q}}, -1},
        // The faces at B on the far side of K-Q lie in KQR, those on the near side in KPQ only.
        {"the face split at K", {{K, P, Q}, {K, Q, R}, {K, R, P}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapField o;
        o.root.EnsureChild(FIELD_KIND_UNDERCUT);
        std::vector<MStlTriangle> sources(4);
        const auto add = [&](const Corners& t, int32_t z, MStlTriangle& source) {
            source.normal[2] = -1;
            const auto at = [&](const XY& p) { return XY{c.mirror * p.first, p.second}; };
            o.Add(at(t[0]), at(t[1]), at(t[2]), z, &source);
        };
        for (const Corners& t : c.face)
            add(t, 271000, sources[0]);
        for (int k = 0; k < 3; ++k)
            add(turns[k], 196000 - 75000 * k, sources[size_t(k) + 1]);
        std::map<const void*, double> shadow, covered;
        for (uint32_t t = 0; t < o.root.GetTriangleSlotCount(); ++t)
            shadow[o.root.Triangle(t).zdata[0].source] += std::fabs(TriangleSignedArea(o.root, t));
        std::vector<void*> hidden;
        DivideData(o.root, true, false, true, &hidden);
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UNDERCUT}) {
            const M2dField& f = *o.root.GetChild(kind);
            for (uint32_t t = 0; t < f.GetTriangleSlotCount(); ++t)
                if (!f.Triangle(t).IsRemoved())
                    for (uint32_t r = 0; r < f.Triangle(t).zdata.size(); ++r)
                        covered[f.Triangle(t).zdata[r].source] += std::fabs(TriangleSignedArea(f, t));
        }
        // The corners made at crossings are cut to whole units, which moves the pieces' areas
        // by a few unit²; the sliver between the two edges is some 6855.
        for (size_t k = 0; k < sources.size(); ++k)
            EXPECT_NEAR(covered[&sources[k]], shadow[&sources[k]], 20) << "layer " << k;
    }
}

// A part face left whole at a row of other turns' corners just inside one of its sides,
// whose stars lie on the far side only once the surely hidden triangles have gone (the
// 800k threaded rod's lower field): the face of the part face beside that side wraps round
// each of those corners, so it is not convex.
// Its pieces must cover it once, none turned over onto the other turns' wedges.
TEST(PartingLines, AFaceWrappingRoundCornersOfOtherLayersIsCoveredOnce)
{
    using Corners = std::array<XY, 3>;
    const Corners face{{{-51347, -91895}, {-50030, -92570}, {-50297, -93065}}};
    // Each turn's corner inside the face, 0.2 to 0.5 units from its side from (-50030,
    // -92570), and the far ends of the corner's two outermost edges.
    const Corners turns[] = {
        {{{-50287, -93046}, {-51612, -92369}, {-51392, -91975}}},
        {{{-50276, -93026}, {-51601, -92349}, {-51381, -91956}}},
        {{{-50255, -92986}, {-51579, -92310}, {-51359, -91916}}},
        {{{-50234, -92947}, {-50341, -93145}, {-51337, -91877}}},
        {{{-50223, -92927}, {-51546, -92251}, {-51326, -91857}}},
    };
    const struct {
        const char* name;
        std::vector<int> turns;
    } cases[] = {
        {"three corners", {0, 1, 3}},
        {"four corners in a row", {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapField o;
        o.root.EnsureChild(FIELD_KIND_UNDERCUT);
        MStlTriangle part, thread;
        part.normal[2] = thread.normal[2] = -1;
        o.Add(face[0], face[1], face[2], 24000, &part);
        for (const int k : c.turns)
            o.Add(turns[k][0], turns[k][1], turns[k][2], 25000, &thread);
        const double shadow = std::fabs(TriangleSignedArea(o.root, 0));
        std::vector<void*> hidden;
        DivideData(o.root, true, false, true, &hidden, {}, MtlReduction::AfterDividing);
        // The part face is the lowest layer wherever it lies: below, its pieces cover its
        // shadow once (their signed areas add up to as much as their sizes).
        const M2dField& lower = *o.root.GetChild(FIELD_KIND_LOWER);
        double sizes = 0, signedSum = 0;
        for (uint32_t t = 0; t < lower.GetTriangleSlotCount(); ++t)
            if (!lower.Triangle(t).IsRemoved())
                for (uint32_t r = 0; r < lower.Triangle(t).zdata.size(); ++r)
                    if (lower.Triangle(t).zdata[r].source == &part) {
                        const double a = TriangleSignedArea(lower, t);
                        sizes += std::fabs(a);
                        signedSum += a;
                    }
        EXPECT_NEAR(sizes, shadow, 1e-6 * shadow);
        EXPECT_NEAR(std::fabs(signedSum), shadow, 1e-6 * shadow);
    }
}
