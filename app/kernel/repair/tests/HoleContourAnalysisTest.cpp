#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/HoleContourAnalysis.h"

namespace {

constexpr int32_t kMm = 10000;

using P3 = std::array<int32_t, 3>;

// A closed contour through the given mesh points, in order.
MStlSurfaceBorderContour* AddContour(MStlSurfaceBorder& border, MStlBase& mesh, const std::vector<P3>& points)
{
    MStlSurfaceBorderContour* c = border.AddContour();
    for (const P3& p : points)
        c->AppendPoint(mesh.AddPoint(p[0], p[1], p[2]));
    c->SetClosed(true);
    return c;
}

std::vector<P3> Square(int32_t half, int32_t z, bool clockwise = false)
{
    std::vector<P3> s = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    if (clockwise)
        std::reverse(s.begin(), s.end());
    return s;
}

// A flat square plate in z = 0 with a square hole, normals +Z, as a ring of 8 triangles.
void AddFramedHole(MStlBase& mesh, int32_t outer, int32_t inner)
{
    const P3 o[4] = {{-outer, -outer, 0}, {outer, -outer, 0}, {outer, outer, 0}, {-outer, outer, 0}};
    const P3 i[4] = {{-inner, -inner, 0}, {inner, -inner, 0}, {inner, inner, 0}, {-inner, inner, 0}};
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        mesh.AddTriangle(o[k].data(), o[n].data(), i[n].data());
        mesh.AddTriangle(o[k].data(), i[n].data(), i[k].data());
    }
}

// An open box (no lid) of side s: the rim at the top is a real hole.
void AddOpenBox(MStlBase& mesh, int32_t s)
{
    const int32_t v[8][3] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                             {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int f[10][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6},
                          {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh.AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
}

bool IsHole(HoleContourAnalysis& a)
{
    return a.facingOk && !a.selfIntersecting;
}

} // namespace

TEST(HoleContourAnalysis, SelfIntersectionOfFlatOutlines)
{
    struct Case {
        const char* name;
        std::vector<P3> points;
        bool crossing;
    };
    const int32_t s = 10 * kMm;
    const std::vector<Case> cases = {
        {"square", Square(s, 0), false},
        {"figure eight", {{0, 0, 0}, {s, s, 0}, {s, 0, 0}, {0, s, 0}}, true},
        // Tilted out of every axis plane: the plane's frame must flatten it first.
        {"tilted figure eight", {{0, 0, 0}, {s, s, s}, {s, 0, 0}, {0, s, s}}, true},
        {"tilted square", {{0, 0, 0}, {s, 0, 0}, {s, s, s}, {0, s, s}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        MStlSurfaceBorder border(&mesh);
        HoleContourAnalysis a;
        a.contour = AddContour(border, mesh, c.points);
        a.flags = HoleContourAnalysis::TEST_SELF_INTERSECTION;
        a.Run();
        EXPECT_EQ(a.selfIntersecting, c.crossing);
        // The frame is orthonormal and turns the normal onto its third axis.
        const double* u = a.frameU;
        const double* v = a.frameV;
        EXPECT_NEAR(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], 0.0, 1e-12);
        EXPECT_NEAR(u[1] * v[2] - u[2] * v[1], a.frameN[0], 1e-12);
        EXPECT_NEAR(u[2] * v[0] - u[0] * v[2], a.frameN[1], 1e-12);
        EXPECT_NEAR(u[0] * v[1] - u[1] * v[0], a.frameN[2], 1e-12);
    }
}

TEST(HoleContourAnalysis, FacingDecidesHoleOrRim)
{
    {
        SCOPED_TRACE("open box: the rim is a hole");
        MStlBase mesh;
        AddOpenBox(mesh, 20 * kMm);
        MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
        ASSERT_EQ(border.GetCount(), 1);
        HoleContourAnalysis a;
        a.contour = border.GetFirst();
        a.flags = HoleContourAnalysis::TEST_SELF_INTERSECTION | HoleContourAnalysis::TEST_FACING;
        a.Run();
        EXPECT_TRUE(IsHole(a));
    }
    {
        // A flat plate (+Z) around a square hole: its inner contour has the triangles
        // outside, a hole; its outer rim has them inside, in the plane: a sheet's rim, which
        // a flat fill would double. Either way round the contour runs.
        SCOPED_TRACE("flat plate with a hole");
        MStlBase mesh;
        AddFramedHole(mesh, 20 * kMm, 5 * kMm);
        MStlSurfaceBorder border(&mesh);
        for (bool clockwise : {false, true}) {
            SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
            HoleContourAnalysis inner, outer;
            inner.contour = AddContour(border, mesh, Square(5 * kMm, 0, clockwise));
            outer.contour = AddContour(border, mesh, Square(20 * kMm, 0, clockwise));
            for (HoleContourAnalysis* a : {&inner, &outer}) {
                a->flags = HoleContourAnalysis::TEST_SELF_INTERSECTION | HoleContourAnalysis::TEST_FACING;
                a->Run();
                EXPECT_FALSE(a->selfIntersecting);
            }
            EXPECT_TRUE(inner.facingOk);
            EXPECT_FALSE(outer.facingOk);
        }
        for (MStlSurfaceBorderContour* c = mesh.GetSurfaceBorder(true).GetFirst(); c; c = c->next) {
            HoleContourAnalysis a;
            a.contour = c;
            a.flags = HoleContourAnalysis::TEST_FACING;
            a.Run();
            const bool outerRim = std::abs(c->GetFirst()->point->x) == 20 * kMm;
            EXPECT_EQ(a.facingOk, !outerRim) << "the mesh's own border";
        }
    }
    {
        SCOPED_TRACE("collinear contour has no area");
        MStlBase mesh;
        MStlSurfaceBorder border(&mesh);
        HoleContourAnalysis a;
        a.contour = AddContour(border, mesh, {{0, 0, 0}, {kMm, 0, 0}, {2 * kMm, 0, 0}});
        a.flags = HoleContourAnalysis::TEST_FACING;
        a.Run();
        EXPECT_FALSE(a.facingOk);
    }
}

TEST(HoleContourAnalysis, NestedContoursInPlane)
{
    MStlBase mesh;
    MStlSurfaceBorder border(&mesh);
    MStlSurfaceBorderContour* outer = AddContour(border, mesh, Square(30 * kMm, 0));
    MStlSurfaceBorderContour* middle = AddContour(border, mesh, Square(20 * kMm, 0, true));
    MStlSurfaceBorderContour* inner = AddContour(border, mesh, Square(10 * kMm, 5000));
    MStlSurfaceBorderContour* lifted = AddContour(border, mesh, Square(5 * kMm, 2 * kMm));
    MStlSurfaceBorderContour* beside = AddContour(border, mesh, {{100 * kMm, 0, 0}, {110 * kMm, 0, 0}, {110 * kMm, 10 * kMm, 0}});
    using V = std::vector<MStlSurfaceBorderContour*>;
    struct Case {
        const char* name;
        MStlSurfaceBorderContour* analysed;
        V expected;
    };
    // The search goes on from every contour it found: from the inner square it reaches the
    // middle one, and from there the outer one. The lifted square lies inside all but
    // 2 mm off the plane; the triangle beside overlaps no box.
    const std::vector<Case> cases = {
        {"outer", outer, {middle, inner}},
        {"middle", middle, {outer, inner}},
        {"inner", inner, {outer, middle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (MStlSurfaceBorderContour* d = border.GetFirst(); d; d = d->next)
            d->SetHighlighted(false);
        HoleContourAnalysis a;
        a.border = &border;
        a.mesh = &mesh;
        a.contour = c.analysed;
        a.flags = HoleContourAnalysis::COLLECT_NESTED;
        a.Run();
        V found = a.nestedContours;
        V expected = c.expected;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        for (MStlSurfaceBorderContour* d : c.expected)
            EXPECT_TRUE(d->IsHighlighted());
        EXPECT_FALSE(lifted->IsHighlighted());
        EXPECT_FALSE(beside->IsHighlighted());
    }
    {
        SCOPED_TRACE("without a mesh the search is skipped");
        HoleContourAnalysis a;
        a.border = &border;
        a.contour = outer;
        a.flags = HoleContourAnalysis::COLLECT_NESTED;
        a.Run();
        EXPECT_TRUE(a.nestedContours.empty());
    }
}

TEST(HoleContourAnalysis, MarksTheSingleTriangleOnEachEdge)
{
    MStlBase mesh;
    AddOpenBox(mesh, 20 * kMm);
    MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
    ASSERT_EQ(border.GetCount(), 1);
    MStlSurfaceBorderContour* rim = border.GetFirst();
    auto countMarked = [&] {
        int n = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) { n += t->IsMarked() ? 1 : 0; });
        return n;
    };
    HoleContourAnalysis a;
    a.contour = rim;
    a.flags = HoleContourAnalysis::MARK_EDGE_TRIANGLES;
    rim->SetHighlighted(true);
    a.Run();
    EXPECT_EQ(countMarked(), 4); // one wall triangle on each top edge
    rim->SetHighlighted(false);
    a.Run();
    EXPECT_EQ(countMarked(), 0);
}
