#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TrappedVolumes.h"
#include "MeshFixtures.h"

namespace {

constexpr int32_t kMm = 10000;

// The square ring in the plane z between the rectangle (x0, y0)-(x1, y1) and the hole
// (hx0, hy0)-(hx1, hy1), facing up or down.
void AddRing(MStlBase& m, int32_t z, const int32_t outer[4], const int32_t hole[4], bool up)
{
    const int32_t o[4][3] = {{outer[0], outer[1], z},
                             {outer[2], outer[1], z},
                             {outer[2], outer[3], z},
                             {outer[0], outer[3], z}};
    const int32_t h[4][3] = {{hole[0], hole[1], z},
                             {hole[2], hole[1], z},
                             {hole[2], hole[3], z},
                             {hole[0], hole[3], z}};
    for (int i = 0; i < 4; ++i) {
        const int n = (i + 1) % 4;
        if (up) {
            m.AddTriangle(o[i], o[n], h[n]);
            m.AddTriangle(o[i], h[n], h[i]);
        } else {
            m.AddTriangle(o[i], h[n], o[n]);
            m.AddTriangle(o[i], h[i], h[n]);
        }
    }
}

// A box without its top face.
void AddOpenBox(MStlBase& m, const int32_t lo[3], const int32_t hi[3], bool inward)
{
    MStlBase box;
    fixtures::AddBox(box, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], inward);
    box.ForEachTriangle([&](MStlTriangle* t) {
        if (t->points[0]->z == hi[2] && t->points[1]->z == hi[2] && t->points[2]->z == hi[2])
            return;
        m.AddTriangle(&t->points[0]->x, &t->points[1]->x, &t->points[2]->x);
    });
}

// The 40 mm cube with a 20 mm cavity that a 4 mm shaft through the top wall drains.
void AddDrainedCube(MStlBase& m)
{
    const int32_t lo[3] = {0, 0, 0}, hi[3] = {40 * kMm, 40 * kMm, 40 * kMm};
    const int32_t clo[3] = {10 * kMm, 10 * kMm, 10 * kMm}, chi[3] = {30 * kMm, 30 * kMm, 30 * kMm};
    const int32_t hole[4] = {18 * kMm, 18 * kMm, 22 * kMm, 22 * kMm};
    AddOpenBox(m, lo, hi, false);
    AddOpenBox(m, clo, chi, true);
    const int32_t outer[4] = {lo[0], lo[1], hi[0], hi[1]}, cavity[4] = {clo[0], clo[1], chi[0], chi[1]};
    AddRing(m, hi[2], outer, hole, true);
    AddRing(m, chi[2], cavity, hole, false);
    // The shaft's four walls.
    const int32_t c[4][2] = {{hole[0], hole[1]}, {hole[2], hole[1]}, {hole[2], hole[3]}, {hole[0], hole[3]}};
    for (int i = 0; i < 4; ++i) {
        const int n = (i + 1) % 4;
        const int32_t a[3] = {c[i][0], c[i][1], chi[2]}, b[3] = {c[n][0], c[n][1], chi[2]};
        const int32_t d[3] = {c[n][0], c[n][1], hi[2]}, e[3] = {c[i][0], c[i][1], hi[2]};
        m.AddTriangle(a, d, b);
        m.AddTriangle(a, e, d);
    }
}

std::vector<MeshQueries::TrappedVolume> Find(MStlBase& mesh, int32_t step, double minimalMm3 = 0,
                                             MeshQueries::TrappedVolumeGrid* grid = nullptr)
{
    MeshQueries::TrappedVolumeRequest request;
    request.step = step;
    request.minimalVolume = minimalMm3 * double(kMm) * kMm * kMm;
    std::vector<MeshQueries::TrappedVolume> found;
    EXPECT_EQ(MeshQueries::FindTrappedVolumes(mesh, request, found, grid), MeshQueries::TrappedVolumeStatus::Done);
    return found;
}

double Mm3(double volume)
{
    return volume / (double(kMm) * kMm * kMm);
}

} // namespace

// Pockets of assorted parts: each line builds a part and names the pockets the detection
// must find (volumes in cubic millimetres, within the tolerance).
TEST(TrappedVolumes, FindsTheClosedPocketsOfParts)
{
    struct Case {
        const char* name;
        std::function<void(MStlBase&)> build;
        int32_t step;
        double minimalMm3;
        std::vector<double> volumesMm3;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"hollow cube",
         [](MStlBase& m) {
             fixtures::AddCube(m, 40 * kMm);
             fixtures::AddCube(m, 20 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, true);
         },
         kMm,
         0,
         {8000},
         0},
        {"solid cube", [](MStlBase& m) { fixtures::AddCube(m, 40 * kMm); }, kMm, 0, {}, 0},
        {"drained cavity", AddDrainedCube, kMm, 0, {}, 0},
        {"two cavities, larger first",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 60 * kMm, 30 * kMm, 30 * kMm);
             fixtures::AddCube(m, 10 * kMm, 5 * kMm, 10 * kMm, 10 * kMm, true);
             fixtures::AddCube(m, 20 * kMm, 35 * kMm, 5 * kMm, 5 * kMm, true);
         },
         kMm,
         0,
         {8000, 1000},
         0},
        {"minimal volume drops the small one",
         [](MStlBase& m) {
             fixtures::AddBox(m, 0, 0, 0, 60 * kMm, 30 * kMm, 30 * kMm);
             fixtures::AddCube(m, 10 * kMm, 5 * kMm, 10 * kMm, 10 * kMm, true);
             fixtures::AddCube(m, 20 * kMm, 35 * kMm, 5 * kMm, 5 * kMm, true);
         },
         kMm,
         1000.5,
         {8000},
         0},
        // A wall far thinner than a cell still holds: the way between two centres crosses it.
        {"wall of a fifth of a cell",
         [](MStlBase& m) {
             fixtures::AddCube(m, 20 * kMm + 4000);
             fixtures::AddCube(m, 20 * kMm, 2000, 2000, 2000, true);
         },
         kMm,
         0,
         {8000},
         0},
        // Round, tilted faces; the cells approximate the sphere's volume.
        {"hollow sphere, thin wall",
         [](MStlBase& m) {
             fixtures::AddSphere(m, {0, 0, 0}, 20.3 * kMm, 64, 32);
             fixtures::AddSphere(m, {0, 0, 0}, 20 * kMm, 64, 32, true);
         },
         kMm / 2,
         0,
         {4.0 / 3.0 * M_PI * 8000},
         0.03},
        // The outer skin misses its top: rows through the gap do not pair up, yet the closed
        // inner skin keeps its pocket.
        {"open outer skin",
         [](MStlBase& m) {
             const int32_t lo[3] = {0, 0, 0}, hi[3] = {40 * kMm, 40 * kMm, 40 * kMm};
             AddOpenBox(m, lo, hi, false);
             fixtures::AddCube(m, 20 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, true);
         },
         kMm,
         0,
         {8000},
         0},
        // A face given twice (a mesh with duplicate triangles) is one wall, not two.
        {"solid cube, side given twice",
         [](MStlBase& m) {
             fixtures::AddCube(m, 20 * kMm);
             MStlBase twice;
             fixtures::AddCube(twice, 20 * kMm);
             twice.ForEachTriangle([&](MStlTriangle* t) {
                 if (t->points[0]->x == 0 && t->points[1]->x == 0 && t->points[2]->x == 0)
                     m.AddTriangle(&t->points[1]->x, &t->points[2]->x, &t->points[0]->x);
             });
         },
         kMm,
         0,
         {},
         0},
        {"empty mesh", [](MStlBase&) {}, kMm, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        const auto found = Find(mesh, c.step, c.minimalMm3);
        ASSERT_EQ(found.size(), c.volumesMm3.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(Mm3(found[i].volume), c.volumesMm3[i], c.volumesMm3[i] * c.tolerance);
            EXPECT_DOUBLE_EQ(found[i].volume, double(found[i].cells) * c.step * double(c.step) * c.step);
        }
    }
}

TEST(TrappedVolumes, PocketBoxLayersAndGrid)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 40 * kMm);
    fixtures::AddBox(mesh, 10 * kMm, 12 * kMm, 5 * kMm, 30 * kMm, 28 * kMm, 35 * kMm, true);
    MeshQueries::TrappedVolumeGrid grid;
    const auto found = Find(mesh, kMm, 0, &grid);
    ASSERT_EQ(found.size(), 1u);
    const int32_t box[6] = {10 * kMm, 30 * kMm, 12 * kMm, 28 * kMm, 5 * kMm, 35 * kMm};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(found[0].box[k], box[k]) << k;
    EXPECT_EQ(found[0].layers, 30);
    EXPECT_EQ(found[0].cells, 20 * 16 * 30);
    // One empty layer beyond the part on each side.
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(grid.counts[a], 43);
        EXPECT_NEAR(grid.centre[a], -kMm / 2, 1);
    }
    EXPECT_EQ(grid.step, kMm);
    EXPECT_GE(grid.bytes, 43u * 43 * 43);
    EXPECT_EQ(grid.unpairedRows, 0);
}

// Much empty space around a round part: the drain holds its front, not the cells behind
// it, so the detection needs about a byte a cell.
TEST(TrappedVolumes, TheDrainNeedsLittleMoreThanTheGrid)
{
    MStlBase mesh;
    fixtures::AddSphere(mesh, {0, 0, 0}, 20 * kMm, 32, 16);
    MeshQueries::TrappedVolumeGrid grid;
    EXPECT_TRUE(Find(mesh, kMm / 2, 0, &grid).empty());
    const uint64_t cells = uint64_t(grid.counts[0]) * grid.counts[1] * grid.counts[2];
    EXPECT_LT(grid.bytes, cells + cells / 4);
}

TEST(TrappedVolumes, RefusesBadRequestsAndStopsWhenCancelled)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 40 * kMm);
    fixtures::AddCube(mesh, 20 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, true);
    std::vector<MeshQueries::TrappedVolume> found(1);
    MeshQueries::TrappedVolumeRequest request;
    request.step = 0;
    EXPECT_EQ(MeshQueries::FindTrappedVolumes(mesh, request, found), MeshQueries::TrappedVolumeStatus::BadStep);
    EXPECT_TRUE(found.empty());
    request.step = 1; // 400003 cells a side
    EXPECT_EQ(MeshQueries::FindTrappedVolumes(mesh, request, found), MeshQueries::TrappedVolumeStatus::GridTooLarge);
    request.step = kMm / 5;
    int calls = 0;
    request.progress = [&calls](double) { return ++calls < 2; };
    EXPECT_EQ(MeshQueries::FindTrappedVolumes(mesh, request, found), MeshQueries::TrappedVolumeStatus::Cancelled);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(calls, 2);
}

// The detection on a mesh runs over the mesh's cached triangle tree: after an edit it
// sees the mesh as it is now, not as the tree first saw it.
TEST(TrappedVolumes, SeesTheMeshAsEditedSinceTheLastDetection)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 40 * kMm);
    EXPECT_TRUE(Find(mesh, kMm).empty());
    fixtures::AddCube(mesh, 20 * kMm, 10 * kMm, 10 * kMm, 10 * kMm, true);
    const auto found = Find(mesh, kMm);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].cells, 20 * 20 * 20);
}
