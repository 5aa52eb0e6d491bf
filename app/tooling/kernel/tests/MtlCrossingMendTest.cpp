#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>
#include "SolidChecks.h"
#include "kernel/boolean/operator/MrtOperatorMarkIntersections.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/kernel/calculation/MtlCrossingMend.h"

namespace {

// A box on points of its own (the mesh's cubes share points by place), its least corner
// moved by `poke` where given.
void AddBoxOfOwnPoints(MStlBase& mesh, const int32_t lo[3], const int32_t hi[3], const int32_t* poke = nullptr)
{
    int32_t v[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
                       {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    for (int k = 0; poke && k < 3; ++k)
        v[0][k] += poke[k];
    MStlPoint* own[8];
    for (int i = 0; i < 8; ++i)
        own[i] = mesh.AddPoint(v[i], true);
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh.AddTriangle(own[t[0]], own[t[1]], own[t[2]]);
}

// A box on points of its own, its upright edge at bottom corner `cut` (0..3 round the bottom
// from the least corner) bent through point `at`, the two faces on it fanned round that point.
void AddBoxWithBentEdge(MStlBase& mesh, const int32_t lo[3], const int32_t hi[3], int cut, const int32_t at[3])
{
    MStlPoint* p[9];
    for (int i = 0; i < 8; ++i) {
        const int32_t corner[3] = {(i + 1) % 4 < 2 ? lo[0] : hi[0], i % 4 < 2 ? lo[1] : hi[1], i < 4 ? lo[2] : hi[2]};
        p[i] = mesh.AddPoint(corner, true);
    }
    p[8] = mesh.AddPoint(at, true);
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (std::vector<int> f : faces) {
        for (size_t k = 0; k < f.size(); ++k)
            if ((f[k] == cut && f[(k + 1) % f.size()] == cut + 4) ||
                (f[k] == cut + 4 && f[(k + 1) % f.size()] == cut)) {
                f.insert(f.begin() + long(k) + 1, 8);
                break;
            }
        // Fanned from a corner off the bent edge, so that no triangle lies on one line.
        while (f[0] == cut || f[0] == cut + 4)
            std::rotate(f.begin(), f.begin() + 1, f.end());
        for (size_t k = 1; k + 1 < f.size(); ++k)
            mesh.AddTriangle(p[f[0]], p[f[k]], p[f[k + 1]]);
    }
}

// A corner moved onto a place another point holds would join them: every point in use
// stands alone.
void ExpectEveryPointAtAPlaceOfItsOwn(MStlBase& mesh)
{
    std::set<std::array<int32_t, 3>> places;
    size_t used = 0;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->fanCount > 0) {
            ++used;
            places.insert({p->x, p->y, p->z});
        }
    EXPECT_EQ(places.size(), used);
}

// The mesh's triangles by their corners' places, each from its least corner on (its turn
// kept), sorted: a mesh kept as it was gives the same list.
std::vector<std::array<int32_t, 9>> FacesByPlace(MStlBase& mesh)
{
    std::vector<std::array<int32_t, 9>> faces;
    mesh.ForEachTriangle([&faces](MStlTriangle* t) {
        std::array<std::array<int32_t, 3>, 3> c;
        for (int k = 0; k < 3; ++k)
            c[size_t(k)] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        const size_t first = size_t(std::min_element(c.begin(), c.end()) - c.begin());
        std::array<int32_t, 9> face{};
        for (size_t k = 0; k < 3; ++k)
            std::copy(c[(first + k) % 3].begin(), c[(first + k) % 3].end(), face.begin() + std::ptrdiff_t(3 * k));
        faces.push_back(face);
    });
    std::sort(faces.begin(), faces.end());
    return faces;
}

// The two overlapping cubes and a third touching the second, mended: a sound solid whose
// parts keep apart, of the three cubes' volume less their overlap.
void ExpectMendedToThreeCubes(MStlBase& mesh)
{
    const MtlCrossingMendReport report = MendCrossingFaces(mesh);
    EXPECT_EQ(report.outcome, MtlCrossingMendReport::Mended);
    EXPECT_EQ(report.openAfter, 0);
    EXPECT_EQ(report.sharedAfter, 0);
    EXPECT_EQ(CountPinchedPoints(mesh), 0u);
    EXPECT_EQ(CountCrossingTriangles(mesh, true), 0);
    EXPECT_TRUE(solidchecks::IsClosed(mesh));
    const double volume = 3e9 - 999.0 * 999;
    EXPECT_NEAR(solidchecks::SignedVolume(mesh), volume, 6e6);
}

// Two cubes overlapping by a unit, so that their faces cross, and a third touching the
// second at a corner only. The union of the mesh with itself keeps that corner, where the two parts of
// the solid touch at a point: an outside checker takes no such mesh for a solid, nor one
// whose parts got two points at the same place. The mend moves one part's corner a unit
// into that part: the parts keep apart, with no faces crossing.
TEST(CrossingMend, PartsTouchingAtACornerArePartedByAUnit)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    fixtures::AddCube(mesh, 1000, 999, 1, 1);
    fixtures::AddCube(mesh, 1000, 1999, 1001, 1001);
    ASSERT_GT(CountCrossingTriangles(mesh, true), 0);
    ASSERT_EQ(CountPinchedPoints(mesh), 1u);

    const MtlCrossingMendReport report = MendCrossingFaces(mesh);
    EXPECT_EQ(report.outcome, MtlCrossingMendReport::Mended);
    EXPECT_EQ(report.pinchedBefore, 1);
    EXPECT_EQ(report.pinchedAfter, 0);
    EXPECT_EQ(CountPinchedPoints(mesh), 0u);
    EXPECT_EQ(CountCrossingTriangles(mesh, true), 0);
    EXPECT_TRUE(solidchecks::IsClosed(mesh));
    ExpectEveryPointAtAPlaceOfItsOwn(mesh);
    // The moved corner takes less than a unit's skin over the three faces round it.
    const double volume = 3e9 - 999.0 * 999;
    EXPECT_NEAR(solidchecks::SignedVolume(mesh), volume, 3e6);
}

// The same two overlapping cubes, and a third built with points of its own beside the
// second, so that they touch along a whole edge once the union gives them common points:
// two triangles each way on that side, sheets touching along it, which an outside checker
// takes for no solid either. The union's result is refused for it unless the mend parts
// the third cube's fans at both ends of the side by a unit, as it parts a pinched point.
TEST(CrossingMend, PartsTheUnionMadeTouchingAlongASide)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    fixtures::AddCube(mesh, 1000, 999, 1, 1);
    const int32_t lo[3] = {1999, 1001, 1}, hi[3] = {2999, 2001, 1001};
    AddBoxOfOwnPoints(mesh, lo, hi);
    mesh.Update(0xffff);
    ASSERT_GT(CountCrossingTriangles(mesh, true), 0);
    ASSERT_EQ(CountPinchedPoints(mesh), 0u);

    ExpectMendedToThreeCubes(mesh);
}

// As above, but the edge the second and third cubes touch along is bent through a point in
// both: there the two sides they touch along meet, and each cube's triangles there lie on
// both sides of them. Parted as two fans each, a cube would be torn open along the sides;
// each cube's triangles there must go together, as one fan across the shared sides. The bend
// lies a unit towards the least place, so that the parting meets it before the sides' ends.
TEST(CrossingMend, PartsTheUnionMadeTouchingAlongSidesInARow)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 1000);
    const int32_t bend[3] = {1998, 1001, 501};
    const int32_t lo2[3] = {999, 1, 1}, hi2[3] = {1999, 1001, 1001};
    AddBoxWithBentEdge(mesh, lo2, hi2, 2, bend);
    const int32_t lo3[3] = {1999, 1001, 1}, hi3[3] = {2999, 2001, 1001};
    AddBoxWithBentEdge(mesh, lo3, hi3, 0, bend);
    mesh.Update(0xffff);
    ASSERT_TRUE(solidchecks::IsClosed(mesh));
    ASSERT_GT(CountCrossingTriangles(mesh, true), 0);

    ExpectMendedToThreeCubes(mesh);
}

// A cube and, a unit beside it, a second one whose first corner was rounded onto or into
// the first cube's face: the few triangles round that corner cross the face, which is
// what the union's rounding leaves of small triangles nearly in one plane. Moving the
// corner back by a unit or two parts them, with every triangle turned as it was and every
// point on a place of its own. A row of such pairs has more such corners than a few: each
// is found among the faces near it alone, and all are moved.
TEST(CrossingMend, MovesACornerRoundedIntoAFaceBesideIt)
{
    struct Case {
        std::array<int32_t, 3> poke;
        int pairs;
    };
    const Case cases[] = {{{-1, 0, 0}, 1}, {{-2, 0, 0}, 1}, {{-2, -2, -2}, 1}, {{-1, 0, 0}, 24}};
    for (const Case& c : cases) {
        const auto& poke = c.poke;
        SCOPED_TRACE(testing::Message() << "poke " << poke[0] << "," << poke[1] << "," << poke[2] << " pairs "
                                        << c.pairs);
        MStlBase mesh;
        for (int32_t pair = 0; pair < c.pairs; ++pair) {
            fixtures::AddCube(mesh, 1000, 0, 3000 * pair, 0);
            const int32_t lo[3] = {1001, 3000 * pair + 1, 1}, hi[3] = {2001, 3000 * pair + 1001, 1001};
            AddBoxOfOwnPoints(mesh, lo, hi, poke.data());
        }
        mesh.Update(0xffff);
        ASSERT_GT(CountCrossingTriangles(mesh, true), 0);
        const double volume = solidchecks::SignedVolume(mesh);

        EXPECT_GE(MoveCrossingCorners(mesh), c.pairs);
        EXPECT_EQ(CountCrossingTriangles(mesh, true), 0);
        EXPECT_EQ(CountPinchedPoints(mesh), 0u);
        EXPECT_TRUE(solidchecks::IsClosed(mesh));
        ExpectEveryPointAtAPlaceOfItsOwn(mesh);
        // Turned as it was: the volume moves by no more than the corner's few units
        // over the faces round it.
        EXPECT_NEAR(solidchecks::SignedVolume(mesh), volume, 3 * 1000.0 * 1000 * c.pairs);
    }
}

// A cube and, a unit beside it, a slab whose first corner was rounded into the cube's face,
// and apart from them a cube built inside another. Every union takes the inner cube for an
// inner part of the mesh and drops it, changing the volume by far more than slivers can
// hold: no round is kept, and only moving the built mesh's own corners can part the
// crossing faces. The slab's corner parts them by going back out of the face, sweeping the
// slab's end over the step: a slab a hundred units wide sweeps a few thousand cubic units,
// and the mesh is mended; one a thousand wide would sweep hundreds of thousands, which the
// meshes built to fill the mould block beside it would not follow, and the mesh is kept as
// it was built. The cube's corner nearest the slab's can part them too, slid a unit or two
// so that what the cube gains over two of its faces it loses under the third: the solid
// keeps its volume, but its neighbours are crossed on two sides and left apart on the
// third, and that move sweeps more still.
TEST(CrossingMend, WhereNoUnionIsKeptTheBuiltCornersMoveWithinTheSweptBound)
{
    struct Case {
        int32_t width;
        bool mended;
    };
    const Case cases[] = {{100, true}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slab width " << c.width);
        MStlBase mesh;
        fixtures::AddCube(mesh, 1000);
        const int32_t lo[3] = {1001, 1, 1}, hi[3] = {1011, 1 + c.width, 1 + c.width}, poke[3] = {-2, 0, 0};
        AddBoxOfOwnPoints(mesh, lo, hi, poke);
        fixtures::AddCube(mesh, 1000, 0, 3000, 0);
        fixtures::AddCube(mesh, 500, 250, 3250, 250);
        mesh.Update(0xffff);
        ASSERT_GT(CountCrossingTriangles(mesh, true), 0);
        const auto built = FacesByPlace(mesh);
        const double volume = solidchecks::SignedVolume(mesh);

        const MtlCrossingMendReport report = MendCrossingFaces(mesh);
        if (c.mended) {
            EXPECT_EQ(report.outcome, MtlCrossingMendReport::Mended);
            EXPECT_EQ(report.crossingsAfter, 0);
            EXPECT_EQ(CountCrossingTriangles(mesh, true), 0);
            EXPECT_EQ(CountPinchedPoints(mesh), 0u);
            EXPECT_TRUE(solidchecks::IsClosed(mesh));
            ExpectEveryPointAtAPlaceOfItsOwn(mesh);
            // The built mesh moved, not a union's result: the inner cube is still there.
            EXPECT_EQ(mesh.CountTriangles(), built.size());
            EXPECT_GT(std::fabs(solidchecks::SignedVolume(mesh) - volume), 0);
            EXPECT_LE(std::fabs(solidchecks::SignedVolume(mesh) - volume), 3e4);
        } else {
            EXPECT_EQ(report.outcome, MtlCrossingMendReport::Kept);
            EXPECT_EQ(report.crossingsAfter, report.crossingsBefore);
            EXPECT_EQ(FacesByPlace(mesh), built);
        }
    }
}

} // namespace
