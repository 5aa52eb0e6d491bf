/*
 * Checks the figures a mesh works out about itself, such as its box, areas, volume and counts,
 * against small shapes whose answers can be computed by hand. The properties object belongs to its
 * mesh and keeps results between calls, so a test that writes into triangles directly has to
 * report the change before it reads a figure again. The larger cases do the same work twice on
 * different threads and compare the results exactly.
 */
#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <cstring>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "MeshFixtures.h"
#include "WithThreads.h"

TEST(MStlBaseProperties, EmptyBox)
{
    MStlBase m;
    int32_t b[6], e[6];
    m.GetProperties().GetBoundingBox(b, e, nullptr);
    // The six values alternate minimum and maximum per axis, so a step of 2 lands on the minima.
    // With no points a minimum stays above its maximum, which tells an empty box from one around
    // the origin.
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(b[i], INT_MAX);
        EXPECT_EQ(b[i + 1], INT_MIN);
        EXPECT_EQ(e[i], INT_MAX);
    }
}

TEST(MStlBaseProperties, TransformedBoxTruncates)
{
    MStlBase m;
    const int32_t a[3] = {-7, 29, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 5};
    m.AddTriangle(a, b, c);
    MMTransformMatrix t;
    // Scaling turns x = -7 into -0.7 and y = 29 into 2.9. Truncation toward zero gives 0 and 2,
    // where rounding would give -1 and 3.
    t.SetScale(0.1, 0.1, 1);
    int32_t box[6];
    m.GetProperties().GetBoundingBox(box, nullptr, &t);
    EXPECT_EQ(box[0], 0);  // -0.7
    EXPECT_EQ(box[1], 1);
    EXPECT_EQ(box[3], 2);  // 2.9
    EXPECT_EQ(box[5], 5);
    // Untransformed, cached.
    EXPECT_EQ(m.GetBoundingBoxMinX(), -7);
}

TEST(MStlBaseProperties, AreasInUnits)
{
    MStlBase m;
    // A side of u internal units is one millimetre, so the two triangles make a square of 1 mm².
    // In square inches that is 1 / (25.4 * 25.4) = 1 / 645.16.
    const int32_t u = int32_t(StdBase::MInternalUnits::Get());
    const int32_t a[3] = {0, 0, 0}, b[3] = {u, 0, 0}, c[3] = {u, u, 0}, d[3] = {0, u, 0};
    m.AddTriangle(a, b, c);
    m.AddTriangle(a, c, d);
    MStlBaseProperties& p = m.GetProperties();
    EXPECT_DOUBLE_EQ(p.GetMeshSurfaceArea(UnitInternal), double(u) * u);
    EXPECT_DOUBLE_EQ(p.GetMeshSurfaceArea(UnitMillimetre), 1.0);
    EXPECT_DOUBLE_EQ(p.GetMeshSurfaceArea(UnitInch), 1.0 / 645.16);
    EXPECT_EQ(p.GetMeshSurfaceArea(17), 0.0);
    MStlBaseStatistics s;
    p.CalculateStatisticsInUnit(nullptr, s, UnitMillimetre);
    EXPECT_DOUBLE_EQ(s.projectedArea, 1.0);
    EXPECT_DOUBLE_EQ(s.sideArea, 0.0);
}

TEST(MStlBaseProperties, CubeVolumeAnywhere)
{
    for (int32_t z : {0, 1000, -555}) {
        MStlBase m;
        fixtures::AddCube(m, 20, 3, -4, z);
        // The volume is 20 * 20 * 20 = 8000 and the area 6 * 400 = 2400. At z = -555 the cube lies
        // wholly below zero and must still give the same positive volume.
        EXPECT_DOUBLE_EQ(m.GetProperties().GetStatistics().volume, 8000.0);
        EXPECT_DOUBLE_EQ(m.GetProperties().GetStatistics().area, 2400.0);
        MMTransformMatrix t;
        t.SetTranslation(MMPoint3d<double>(100, 200, 300));
        MStlBaseStatistics s;
        m.GetProperties().CalculateStatisticsInUnit(&t, s, UnitInternal);
        EXPECT_DOUBLE_EQ(s.volume, 8000.0);
    }
}

// A mesh of several blocks of triangles is summed block by block on all threads: the figures
// are those of the mesh and the same on one thread as on four.
TEST(MStlBaseProperties, ManyTrianglesSumTheSameOnAnyThreadCount)
{
    MStlBase m;
    for (int i = 0; i < 1000; ++i)
        fixtures::AddCube(m, 20, (i % 10) * 50, (i / 10 % 10) * 50, (i / 100) * 50 - 7);
    ASSERT_EQ(m.CountTriangles(), 12000u);
    // Every run measures a copy of its own, so the second run cannot return figures that the first
    // one left cached in m.
    const auto figures = [&m](int threads) {
        return WithThreads(threads, [&m] {
            MStlBase copy;
            copy.CopyFrom(m);
            return copy.GetProperties().GetStatistics();
        });
    };
    const MStlBaseStatistics one = figures(1), four = figures(4);
    EXPECT_DOUBLE_EQ(one.volume, 8000.0 * 1000);
    EXPECT_DOUBLE_EQ(one.area, 2400.0 * 1000);
    // Compared without tolerance: floating-point sums depend on the order of adding, so the blocks
    // must be combined in the same order whatever thread finishes first.
    EXPECT_EQ(one.volume, four.volume);
    EXPECT_EQ(one.area, four.area);
    EXPECT_EQ(one.projectedArea, four.projectedArea);
    EXPECT_EQ(one.sideArea, four.sideArea);
}

TEST(MStlBaseProperties, CountsAndHidden)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MStlBaseProperties& p = m.GetProperties();
    EXPECT_EQ(p.GetTriangleCount(), 12);
    EXPECT_EQ(p.GetSurfaceCount(), 1);
    EXPECT_EQ(p.GetHiddenTriangleCount(), 0);
    int k = 0;
    m.ForEachTriangle([&](MStlTriangle* t) {
        if (k++ < 3)
            t->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
    });
    // Clearing the bit directly informs nobody. Without this call the count of 0 read above could
    // still be returned from the cache.
    m.GetTracker(TrackVisibility).MarkChanged();
    EXPECT_EQ(p.GetHiddenTriangleCount(), 3);
    // The cube loses one of its 12 triangles, but its 8 corners remain in the point list.
    m.RemoveTriangle(m.GetDefaultSurface()->GetTriangles().GetTail());
    EXPECT_EQ(p.GetTriangleCount(), 11);
    EXPECT_EQ(p.GetPointCount(), 8);
}

TEST(MStlBaseProperties, DownFacing)
{
    MStlBase m;
    fixtures::AddCube(m, 10, 0, 0, 5);
    double h, a, v;
    m.GetProperties().CalculateDownFacingStatistics(nullptr, h, a, v, 0, 45.0f, UnitInternal);
    EXPECT_DOUBLE_EQ(a, 100.0);       // the bottom face
    EXPECT_DOUBLE_EQ(v, 500.0);       // its prism down to z = 0
    EXPECT_DOUBLE_EQ(h, 5.0);
}

TEST(MStlBaseProperties, CopyEventCarriesFlags)
{
    MStlBase a, b;
    a.GetProperties().isSupport = true;
    a.GetProperties().isSupposedSolid = false;
    MStlEventMesh record{&b};
    // The event is sent by hand with b as the mesh in its record, so the flags must travel with
    // the event itself and not with copied triangles.
    a.Notify(STL_EVENT_COPIED, &record);
    EXPECT_TRUE(b.GetProperties().isSupport);
    EXPECT_FALSE(b.GetProperties().isSupposedSolid);
}

// Turning a mesh inside out with its normals and box worked out by a caller's threads gives
// the mesh OpenMP gives, bit for bit: corners, normals, how many came out zero, and the box.
TEST(MStlBaseProperties, InvertingOnACallersThreadsIsInvertingOnOpenMP)
{
    struct Case {
        const char* name;
        int slices, stacks; // a sphere; 0 for a single cube
        int flat;           // triangles without area added
        bool split;         // large enough to be shared out
    };
    const Case cases[] = {
        {"cube", 0, 0, 0, false},
        {"small sphere with flat triangles", 40, 20, 3, false},
        {"large sphere with flat triangles", 300, 150, 5, true},
    };
    const auto build = [](MStlBase& m, const Case& c) {
        if (c.slices)
            fixtures::AddSphere(m, {0, 0, 0}, 1e6, c.slices, c.stacks);
        else
            fixtures::AddCube(m, 20, 3, -5, 7);
        // Three different points on one line parallel to x: the triangle is accepted but has no
        // area, hence a zero normal. At y = 2000000 it lies outside the sphere of radius 1000000.
        for (int i = 0; i < c.flat; ++i) {
            const int32_t a[3] = {i * 10, 2000000, 0}, b[3] = {i * 10 + 5, 2000000, 0}, d[3] = {i * 10 + 9, 2000000, 0};
            m.AddTriangle(a, b, d);
        }
    };
    const auto normals = [](MStlBase& m) {
        std::vector<std::array<uint32_t, 3>> out;
        m.ForEachTriangle([&out](MStlTriangle* t) {
            std::array<uint32_t, 3> bits;
            // The raw bits are compared rather than the floats, so 0.0 and -0.0 count as
            // different.
            std::memcpy(bits.data(), t->normal, sizeof bits);
            out.push_back(bits);
        });
        return out;
    };
    const auto box = [](MStlBase& m) {
        return std::array<double, 6>{m.GetBoundingBoxMinX(), m.GetBoundingBoxMaxX(), m.GetBoundingBoxMinY(),
                                     m.GetBoundingBoxMaxY(), m.GetBoundingBoxMinZ(), m.GetBoundingBoxMaxZ()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase plain, run;
        build(plain, c);
        build(run, c);
        size_t shared = 0;
        const PartsRunner runner = BackwardsOnTwoThreads(&shared);
        plain.InvertNormals();
        run.InvertNormals(runner);
        // Proves that the runner was really used for the large sphere and left alone for the small
        // meshes; otherwise the comparisons below could pass without testing it.
        EXPECT_EQ(shared > 0, c.split);
        EXPECT_EQ(fixtures::CornerTriangles(run), fixtures::CornerTriangles(plain));
        EXPECT_EQ(normals(run), normals(plain));
        EXPECT_EQ(box(run), box(plain));
        EXPECT_EQ(run.CalculateAllNormals(runner), uint32_t(c.flat));
        EXPECT_EQ(plain.CalculateAllNormals(), uint32_t(c.flat));
    }
}
