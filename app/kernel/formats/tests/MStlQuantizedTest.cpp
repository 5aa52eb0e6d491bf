/*
 * Checks a compact binary mesh block by writing it to memory, inspecting or damaging the bytes,
 * and reading it back. The block holds the box minimum and maximum as six 32-bit values, a point
 * count at byte 24, the points as offsets from the minimum, a triangle count, and three point
 * numbers per triangle. The byte widths of offsets and point numbers are not stored; they follow
 * from the largest box extent and the point count, so writer and reader must derive them alike.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlQuantized.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using fixtures::Corner;
using stlfile::Bytes;
using Tri = fixtures::CornerTriangle;

Bytes Write(MStlBase& mesh)
{
    return stlfile::WriteMemory([&](MFile& f) { EXPECT_TRUE(WriteStlQuantized(&mesh, &f)); });
}

// The bytes are taken by value and moved on, so callers keep their own copy. When consumed is
// given, it receives how far the reader got.
bool Read(Bytes bytes, MStlBase& mesh, int64_t* consumed = nullptr)
{
    return stlfile::ReadMemory(std::move(bytes), [&](MFile& f) { return ReadStlQuantized(&mesh, &f); }, consumed);
}

uint32_t U32At(const Bytes& b, size_t at)
{
    // Copying avoids an unaligned read, as counts can start at any byte offset once points take
    // one or three bytes per coordinate.
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Low byte first. A negative coordinate is cast by the caller and keeps its two's complement bits:
// -5 gives FB FF FF FF.
void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

std::vector<Tri> Triangles(MStlBase& m)
{
    return fixtures::CornerTriangles(m);
}

// A fan of `n` points around the origin at distance `span`: n - 1 points on the rim.
void AddFan(MStlBase& m, int n, int32_t span)
{
    // Rim points are (span, i, 0), so the box is span wide and n - 2 high. As long as n - 2 does
    // not exceed span, span alone sets the coordinate width. The n - 1 rim points give n - 2
    // triangles.
    std::vector<MStlPoint*> rim;
    MStlPoint* centre = m.AddPoint(0, 0, 0, true);
    for (int i = 0; i < n - 1; ++i)
        rim.push_back(m.AddPoint(span, i, 0, true));
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        m.AddTriangle(centre, rim[i], rim[i + 1]);
}

} // namespace

TEST(MStlQuantized, Widths)
{
    struct Case {
        int points;
        int32_t span;
        uint32_t w1, w2;
    };
    // The pairs sit on either side of each limit: 255 fits one byte and 256 needs two, 0xFFFF two
    // and 0x10000 three. Point numbers widen at 256 points, although the highest number would then
    // be 255.
    for (const Case c : {Case{4, 255, 1, 1}, Case{4, 256, 2, 1}, Case{255, 300, 2, 1}, Case{256, 300, 2, 2},
                         Case{4, 0xFFFF, 2, 1}, Case{4, 0x10000, 3, 1}, Case{4, 0x1000000, 4, 1}}) {
        MStlBase m;
        AddFan(m, c.points, c.span);
        const Bytes b = Write(m);
        ASSERT_GE(b.size(), 32u);
        const uint32_t points = U32At(b, 24);
        EXPECT_EQ(points, uint32_t(c.points));
        // For 4 points with span 255 this is 28 + 4 * 3 = 40; two triangles then bring the block
        // to 44 + 6 = 50 bytes.
        const size_t triangleField = 28 + size_t(points) * 3 * c.w1;
        ASSERT_GE(b.size(), triangleField + 4);
        const uint32_t triangles = U32At(b, triangleField);
        EXPECT_EQ(triangles, uint32_t(c.points - 2));
        EXPECT_EQ(b.size(), triangleField + 4 + size_t(triangles) * 3 * c.w2) << c.points << " " << c.span;
        EXPECT_EQ(QuantizedCoordinateWidth(uint32_t(c.span)), c.w1);
        EXPECT_EQ(QuantizedIndexWidth(uint32_t(c.points)), c.w2);
    }
    // Spans beyond 2^31 are unsigned: four bytes.
    EXPECT_EQ(QuantizedCoordinateWidth(0x80000001u), 4u);
}

TEST(MStlQuantized, BlockLayout)
{
    MStlBase m;
    // The box runs from (-5, 10, 100) to (-4, 12, 103), so no extent exceeds 3 and each offset
    // takes one byte. Corner b, for example, is stored as 1, 2, 0.
    const int32_t a[3] = {-5, 10, 100}, b[3] = {-4, 12, 100}, c[3] = {-5, 11, 103};
    m.AddTriangle(a, b, c);
    const Bytes block = Write(m);
    Bytes expected;
    for (int32_t v : {-5, 10, 100, -4, 12, 103})
        PutU32(expected, uint32_t(v));
    PutU32(expected, 3);
    // Points in the mesh's point list order, offsets from the minimum.
    std::vector<MStlPoint*> order;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
        order.push_back(p);
        expected.insert(expected.end(), {uint8_t(p->x + 5), uint8_t(p->y - 10), uint8_t(p->z - 100)});
    }
    PutU32(expected, 1);
    MStlTriangle* t = m.GetSurfaceList().GetSurface(0)->GetTriangles().GetHead();
    // A corner is stored as its point's place in the list walked above, which need not be the
    // order in which the corners were added.
    for (MStlPoint* p : t->points)
        expected.push_back(uint8_t(std::find(order.begin(), order.end(), p) - order.begin()));
    EXPECT_EQ(block, expected);
}

TEST(MStlQuantized, RoundTripKeepsCornersOrderAndSharing)
{
    MStlBase m;
    fixtures::AddCube(m, 1000, INT32_MIN, -7, INT32_MAX - 1000); // a box spanning more than 2^31
    fixtures::AddGrid(m, 6, 300);
    MStlSurface* second = m.GetSurfaceList().AddSurface();
    const int32_t a[3] = {1, 2, 3}, b[3] = {40, 2, 3}, c[3] = {1, 50, 3};
    m.AddTriangle(a, b, c, second);
    const Bytes block = Write(m);
    // Twelve bytes per point means four per coordinate, forced by the huge extent; three per
    // triangle means one-byte point numbers.
    EXPECT_EQ(block.size(), 28 + size_t(m.CountPoints()) * 12 + 4 + m.CountTriangles() * 3);

    MStlBase back;
    int64_t consumed = 0;
    ASSERT_TRUE(Read(block, back, &consumed));
    EXPECT_EQ(consumed, int64_t(block.size()));
    EXPECT_EQ(back.CountPoints(), m.CountPoints());
    EXPECT_EQ(Triangles(back), Triangles(m));
    // The block has no place for surfaces, so the triangles of both source surfaces arrive in a
    // single one.
    EXPECT_EQ(back.GetSurfaceList().CountSurfaces(true), 1);
    EXPECT_EQ(back.GetBoundingBoxMinX(), double(INT32_MIN));
    EXPECT_EQ(back.GetBoundingBoxMaxZ(), double(INT32_MAX));
}

TEST(MStlQuantized, SharedPointStaysShared)
{
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0}, e[3] = {20, 0, 0}, f[3] = {20, 10, 0};
    m.AddTriangle(a, b, c);
    m.AddTriangle(b, e, f);
    MStlBase back;
    ASSERT_TRUE(Read(Write(m), back));
    // Six corners but five points: the two triangles must still refer to one common point after
    // reading.
    EXPECT_EQ(back.CountPoints(), 5);
    EXPECT_EQ(Triangles(back), Triangles(m));
}

TEST(MStlQuantized, EmptyMesh)
{
    MStlBase m;
    const Bytes block = Write(m);
    // Six box values and two zero counts: 24 + 4 + 4.
    ASSERT_EQ(block.size(), 32u);
    EXPECT_EQ(U32At(block, 24), 0u);
    EXPECT_EQ(U32At(block, 28), 0u);
    MStlBase back;
    // The target starts with a cube to show that a successful read replaces the earlier content,
    // even with nothing.
    fixtures::AddCube(back, 10);
    ASSERT_TRUE(Read(block, back));
    EXPECT_EQ(back.CountTriangles(), 0u);
    EXPECT_EQ(back.CountPoints(), 0);
}

TEST(MStlQuantized, RepeatedCornerAddsNoTriangle)
{
    Bytes b;
    for (int32_t v : {0, 0, 0, 9, 9, 9})
        PutU32(b, uint32_t(v));
    PutU32(b, 4);
    b.insert(b.end(), {0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 9});
    PutU32(b, 2);
    // The first triangle names point 1 twice and is dropped without failing the read; the second,
    // 0, 2, 3, is kept.
    b.insert(b.end(), {0, 1, 1, 0, 2, 3});
    MStlBase back;
    ASSERT_TRUE(Read(b, back));
    ASSERT_EQ(back.CountTriangles(), 1u);
    EXPECT_EQ(Triangles(back)[0], (Tri{Corner{0, 0, 0}, Corner{0, 9, 0}, Corner{0, 0, 9}}));
}

TEST(MStlQuantized, CorruptAndTruncatedBlocksFail)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    const Bytes good = Write(m);
    std::vector<std::pair<const char*, Bytes>> cases;
    Bytes badCorner = good;
    badCorner[good.size() - 1] = 8; // the last triangle names point 8 of 8
    cases.push_back({"corner number out of range", badCorner});
    Bytes hugePoints = good;
    hugePoints[24] = hugePoints[25] = hugePoints[26] = hugePoints[27] = 0xFF;
    cases.push_back({"more points than bytes", hugePoints});
    Bytes hugeTriangles = good;
    // The cube's extent of 100 gives one-byte offsets, so its 8 points take 24 bytes and the
    // triangle count starts at 52. Setting its top byte turns 12 into 0x4000000C.
    const size_t at = 28 + 8 * 3;
    hugeTriangles[at + 3] = 0x40;
    cases.push_back({"more triangles than bytes", hugeTriangles});
    Bytes beyond;
    for (int32_t v : {INT32_MAX - 1, 0, 0, INT32_MAX, 0x10000, 0})
        PutU32(beyond, uint32_t(v));
    PutU32(beyond, 1);
    // The y extent of 0x10000 makes offsets three bytes wide, so the first x offset is 0xFFFF.
    // Added to a minimum of INT32_MAX - 1 it leaves the 32-bit range, although the width rule
    // allows it.
    beyond.insert(beyond.end(), {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0});
    PutU32(beyond, 0);
    cases.push_back({"offset beyond the box's coordinate range", beyond});
    // Tries each proper prefix, from no bytes at all to one byte short of the whole block.
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + long(n))});
    for (const auto& [name, bytes] : cases) {
        MStlBase back;
        EXPECT_FALSE(Read(bytes, back)) << name << " " << bytes.size();
        // A failed read may leave some triangles behind, but never more than the block described.
        EXPECT_LE(back.CountTriangles(), 12u);
    }
    // The bad corner comes last: the triangles before it stay.
    MStlBase partial;
    EXPECT_FALSE(Read(badCorner, partial));
    // Triangles are added as they are read and are not taken back on failure, so callers cannot
    // expect an empty mesh after a false result.
    EXPECT_EQ(partial.CountTriangles(), 11u);
}

TEST(MStlQuantized, FailedWriteIsReported)
{
    MStlBase m;
    fixtures::AddGrid(m, 30);
    unsigned char small[64];
    MFileMemory f;
    // The grid's 1800 triangles cannot fit in 64 bytes, so the write runs out of room and has to
    // say so through its return value, leaving the mesh's triangles as they were.
    ASSERT_TRUE(f.OPEN_WRITE(int32_t(sizeof small), small));
    EXPECT_FALSE(WriteStlQuantized(&m, &f));
    EXPECT_EQ(m.CountTriangles(), 1800u);
}
