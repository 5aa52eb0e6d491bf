#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tests/MeshFixtures.h"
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
