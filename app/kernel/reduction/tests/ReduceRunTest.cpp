#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "ReduceTestSupport.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/tests/RecordingProgress.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

using namespace reduce_test;

namespace {

constexpr uint32_t kRed = 0x000000FFu, kBlue = 0x00FF0000u;

// An N x N grid of squares of side d, folded upright by 90 degrees along x = fold, coloured
// red below y = seam and blue above, and split into two surfaces along x = border. The
// triangles from column `inside` on are the container's: a surface of its own inside a
// feature of the root, marked, the rest in a surface of the root.
struct FoldedGrid {
    static constexpr int N = 200;
    static constexpr int32_t d = 1000;
    int inside;
    int32_t fold = N / 2 * d, seam = N / 2 * d;
    MStlBase mesh;
    MStlFeature* feature = nullptr;
    MStlSurface* in = nullptr;
    MStlSurface* out = nullptr;

    explicit FoldedGrid(int insideFrom) : inside(insideFrom)
    {
        feature = mesh.GetSurfaceList().NewFeature();
        in = feature->NewSurface();
        out = mesh.GetSurfaceList().AddSurface();
        auto at = [&](int i, int j) { return At(i, j); };
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), e = at(i, j + 1);
                MStlSurface* s = i >= inside ? in : out;
                for (MStlTriangle* t : {mesh.AddTriangle(a.data(), b.data(), c.data(), s),
                                        mesh.AddTriangle(a.data(), c.data(), e.data(), s)}) {
                    t->SetColor(j < N / 2 ? kRed : kBlue);
                    if (i >= inside)
                        t->Mark();
                }
            }
    }
    // The grid column a point stands on (0 to N along the flat part, then up the fold).
    int Column(const MStlPoint* p) const { return p->z == 0 && p->x < fold ? p->x / d : N / 2 + p->z / d; }
    P3 At(int i, int j) const { return i <= N / 2 ? P3{i * d, j * d, 0} : P3{fold, j * d, (i - N / 2) * d}; }
};

template <class C>
boost::any InputOf(FoldedGrid& g);
template <>
boost::any InputOf<MStlBaseContainer>(FoldedGrid& g)
{
    return MakeReduceInput(&g.mesh);
}
template <>
boost::any InputOf<MStlSurfaceContainer>(FoldedGrid& g)
{
    return MStlSurfaceContainer(g.mesh, g.in);
}
template <>
boost::any InputOf<MStlFeatureContainer>(FoldedGrid& g)
{
    return MStlFeatureContainer(g.feature);
}
template <>
boost::any InputOf<MStlMarkedTrianglesContainer>(FoldedGrid& g)
{
    return MakeReduceInput(MStlMarkedTrianglesContainer(&g.mesh));
}

template <class C>
void ReduceFoldedGrid(int insideFrom, bool expectInPlace)
{
    SCOPED_TRACE(typeid(C).name());
    FoldedGrid g(insideFrom);
    const bool whole = std::is_same_v<C, MStlBaseContainer>;
    auto outside = [&](MStlTriangle* t) { return !whole && t->owner->GetItem() == g.out; };
    // Points on the container's edge may slide along it; the outside beyond them stays.
    auto away = [&](MStlTriangle* t) {
        return outside(t) && g.Column(t->points[0]) < g.inside && g.Column(t->points[1]) < g.inside &&
               g.Column(t->points[2]) < g.inside;
    };
    const auto before = Shape(g.mesh, away);
    const size_t outsideBefore = Shape(g.mesh, outside).size();
    const size_t trianglesBefore = g.mesh.CountTriangles();

    auto set = MakeParams(InputOf<C>(g), 300.0, 3);
    SetFlag(*set, ReduceParamNames::kColorBorder, true);
    SetFlag(*set, ReduceParamNames::kSurfaceBorder, true);
    MStlBaseOperatorReduceEx<C> op(*set);
    EXPECT_TRUE(op.Run());
    EXPECT_EQ(op.IsInPlace(), expectInPlace);

    EXPECT_EQ(Shape(g.mesh, away), before);
    const Topology topology = Inspect(g.mesh);
    EXPECT_EQ(topology.overusedEdges, 0u);
    EXPECT_EQ(topology.duplicateFaces, 0u);
    EXPECT_EQ(topology.degenerate, 0u);
    EXPECT_EQ(size_t(g.mesh.CountPoints()), topology.points);
    // Most of the container's triangles went.
    size_t inside = 0;
    g.mesh.ForEachTriangle([&](MStlTriangle* t) { inside += outside(t) ? 0 : 1; });
    const size_t insideBefore = trianglesBefore - outsideBefore;
    EXPECT_LT(inside * 5, insideBefore) << inside << " of " << insideBefore;

    // Nothing crosses the fold, the colour seam or the surface border.
    g.mesh.ForEachTriangle([&](MStlTriangle* t) {
        bool flat = true, upright = true;
        for (const MStlPoint* p : t->points) {
            flat = flat && p->z == 0 && p->x <= g.fold;
            upright = upright && p->x == g.fold;
            if (*t->GetColor() == kRed)
                EXPECT_LE(p->y, g.seam);
            else
                EXPECT_GE(p->y, g.seam);
            if (t->owner->GetItem() == g.out)
                EXPECT_LE(g.Column(p), g.inside);
            else
                EXPECT_GE(g.Column(p), g.inside);
        }
        EXPECT_TRUE(flat || upright);
    });
    // The grid's corners and the ends of the protected lines are still there.
    constexpr int N = FoldedGrid::N;
    for (const P3& p : {g.At(0, 0), g.At(0, N), g.At(N, 0), g.At(N, N), g.At(0, N / 2), g.At(N / 2, 0), g.At(N / 2, N / 2),
                        g.At(g.inside, 0), g.At(g.inside, N), g.At(g.inside, N / 2)})
        EXPECT_NE(g.mesh.FindPoint(p[0], p[1], p[2]), nullptr) << p[0] << " " << p[1] << " " << p[2];
}

} // namespace

// Large containers are reduced in place, small ones with new points.
TEST(ReduceRun, FoldedGridWholeMesh)
{
    ReduceFoldedGrid<MStlBaseContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridSurfaceInPlace)
{
    ReduceFoldedGrid<MStlSurfaceContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridFeatureInPlace)
{
    ReduceFoldedGrid<MStlFeatureContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridMarkedInPlace)
{
    ReduceFoldedGrid<MStlMarkedTrianglesContainer>(FoldedGrid::N / 4, true);
}
TEST(ReduceRun, FoldedGridSurfaceWithNewPoints)
{
    ReduceFoldedGrid<MStlSurfaceContainer>(FoldedGrid::N * 5 / 8, false);
}
TEST(ReduceRun, FoldedGridFeatureWithNewPoints)
{
    ReduceFoldedGrid<MStlFeatureContainer>(FoldedGrid::N * 5 / 8, false);
}
TEST(ReduceRun, FoldedGridMarkedWithNewPoints)
{
    ReduceFoldedGrid<MStlMarkedTrianglesContainer>(FoldedGrid::N * 5 / 8, false);
}
