/*
 * Checks the writer and reader of compressed mesh blocks against each other and against blocks put
 * together by hand. A mesh goes through Encode to bytes and through Decode into a second mesh, and
 * the two are compared by corner coordinates, since their point objects differ. Mode 1 drops the
 * surfaces, mode 2 keeps triangles in their surfaces, and mode 3 keeps their order there as well.
 * The hand-made blocks fix the record layout, in which the low three bits of a code choose the
 * case and 0xFF ends the block. ExpectSound checks meshes after a read, failed reads included.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Corner = std::array<int32_t, 3>;
using Tri = std::array<Corner, 3>;

// A mode other than 2 or 3 sets neither flag, which is how mode 1 is chosen.
Bytes Encode(MStlBase& mesh, int mode)
{
    MStlMemoryStreamOut out;
    MStlCompressedStreamerOut<MSAXStreamBinaryOut> writer(&mesh, &out);
    EXPECT_TRUE(writer.Write(mode == 2, mode == 3));
    return out.bytes;
}

bool Decode(MStlBase& mesh, const Bytes& block)
{
    MStlMemoryStreamIn in(block.data(), block.size());
    MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader(&mesh, &in);
    return reader.Read();
}

// Corners keep their order, so a triangle that comes back rotated, (b, c, a) for (a, b, c), counts
// as different.
Tri Coordinates(const MStlTriangle* t)
{
    Tri r;
    for (int k = 0; k < 3; ++k)
        r[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
    return r;
}

std::vector<Tri> TrianglesOf(MStlSurface* s)
{
    std::vector<Tri> v;
    for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
        v.push_back(Coordinates(t));
    return v;
}

std::vector<Tri> AllTriangles(MStlBase& m)
{
    std::vector<Tri> v;
    m.ForEachTriangle([&](MStlTriangle* t) { v.push_back(Coordinates(t)); });
    return v;
}

// Takes the order of the triangles out of a comparison, for modes that may change it. The corners
// inside a triangle are not sorted and must still match.
std::vector<Tri> Sorted(std::vector<Tri> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<MStlSurface*> Surfaces(MStlBase& m)
{
    std::vector<MStlSurface*> v;
    m.GetSurfaceList().VisitSurfaces([&](MStlSurface* s) { v.push_back(s); });
    return v;
}

// Every triangle has three distinct corners; no scratch state is left behind.
void ExpectSound(MStlBase& m)
{
    m.ForEachTriangle([](MStlTriangle* t) {
        // A fatal failure here returns from the lambda alone; the walk goes on with the next
        // triangle.
        ASSERT_TRUE(t->points[0] && t->points[1] && t->points[2]);
        EXPECT_FALSE(t->points[0] == t->points[1] || t->points[1] == t->points[2] || t->points[0] == t->points[2]);
        // This attribute and the state of the points have to be 0 again after writing as well as
        // reading, whether or not the read succeeded.
        EXPECT_EQ(t->attributes[3], 0);
    });
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        EXPECT_EQ(p->state, 0);
}

// Lays out 18 bytes, little-endian: version at 0, ids at 4, surfaces at 5, pib at 6, tib at 10 and
// sib at 14. The tests that look at block[4], block[5] and block[14] rely on these offsets.
Bytes Header(int32_t version, uint8_t ids, uint8_t surfaces, uint32_t pib, uint32_t tib, uint32_t sib)
{
    Bytes b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put(uint32_t(version), 4);
    b.push_back(ids);
    b.push_back(surfaces);
    put(pib, 4);
    put(tib, 4);
    put(sib, 4);
    return b;
}

void Append(Bytes& b, std::initializer_list<uint8_t> more) { b.insert(b.end(), more); }

// Negative coordinates go out in two's complement: -10 becomes F6 FF FF FF.
void AppendPoint(Bytes& b, int32_t x, int32_t y, int32_t z)
{
    for (int32_t v : {x, y, z})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The two triangles on an edge run it in opposite directions, a to b in the first and b to a in
// the second, so one seed can grow over the whole surface.
void AddTetrahedron(MStlBase& m)
{
    MStlPoint* a = m.AddPoint(0, 0, 0);
    MStlPoint* b = m.AddPoint(10000, 0, 0);
    MStlPoint* c = m.AddPoint(0, 10000, 0);
    MStlPoint* d = m.AddPoint(0, 0, 10000);
    m.AddTriangle(a, b, c);
    m.AddTriangle(b, a, d);
    m.AddTriangle(c, b, d);
    m.AddTriangle(a, c, d);
}

// Three surfaces in the main feature and one in a sub-feature; a grid spread over them, a
// fin on one grid edge (three triangles on it), a triangle glued to the grid with the
// grid's orientation (a flipped edge), a cube, and two distinct points at one place.
void AddSurfaces(MStlBase& m)
{
    // A mesh that receives a mode 2 or mode 3 block needs the same surfaces beforehand, so the
    // tests call this for the reading mesh too.
    MStlSurfaceList& list = m.GetSurfaceList();
    list.AddSurface();
    list.AddSurface();
    list.AddSurface();
    list.NewFeature()->NewSurface();
}

void BuildMixed(MStlBase& m)
{
    AddSurfaces(m);
    // Indices up to s[3] are used below, so AddSurfaces has to supply four surfaces.
    const std::vector<MStlSurface*> s = Surfaces(m);
    const int n = 6;
    const int32_t d = 1000;
    // 7 by 7 points give 36 squares and 72 triangles.
    std::vector<MStlPoint*> grid((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            grid[j * (n + 1) + i] = m.AddPoint(i * d, j * d, 0);
    auto at = [&](int i, int j) { return grid[j * (n + 1) + i]; };
    int k = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i, ++k) {
            // The two triangles of a square go to different surfaces, so surface borders run
            // through the connected grid, along each diagonal.
            m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), s[k % 4]);
            m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), s[(k + 1) % 4]);
        }
    // Fin standing on the edge (2,2)-(3,2): a third triangle on that edge.
    MStlPoint* top = m.AddPoint(2500, 2000, 1500);
    m.AddTriangle(at(2, 2), at(3, 2), top, s[1]);
    // Flipped: runs the edge (0,0)-(1,0) the same way as the grid's own triangle.
    MStlPoint* below = m.AddPoint(500, -1000, 0);
    m.AddTriangle(at(0, 0), at(1, 0), below, s[2]);
    // A second point at the coordinates of grid corner (6,6), distinct from it.
    MStlPoint* twin = m.AddPoint(n * d, n * d, 0, true);
    MStlPoint* away = m.AddPoint(n * d + 700, n * d + 300, 0);
    m.AddTriangle(twin, away, m.AddPoint(n * d, n * d + 900, 0), s[3]);
    fixtures::AddCube(m, 3000, 20000, 0, 0);
}

// ---- byte layout ----

TEST(CompressedMeshBlock, TetrahedronModeOneIsByteExact)
{
    MStlBase mesh;
    AddTetrahedron(mesh);
    const Bytes block = Encode(mesh, 1);
    Bytes expected = Header(200, 0, 0, 1, 1, 0);
    Append(expected, {0x01});
    AppendPoint(expected, 0, 0, 0);
    AppendPoint(expected, 10000, 0, 0);
    AppendPoint(expected, 0, 10000, 0);
    // 0x8A is case 2 with a new point. Bits 3 and 4 hold the width less one, here 1, so three
    // two-byte offsets follow: 0, 0 and 0x2710 = 10000, measured from a. The top bits place the
    // new point at corner 2, which gives (b, a, d). 0x03 adds the third triangle without further
    // data, and 0x87 closes the last contour of three.
    Append(expected, {0x8A, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27, 0x03, 0x87, 0xFF});
    EXPECT_EQ(block, expected);
    ExpectSound(mesh);

    MStlBase read;
    ASSERT_TRUE(Decode(read, block));
    EXPECT_EQ(read.CountPoints(), 4);
    // The lists are not sorted, so the records must also follow the order in which the triangles
    // were added.
    EXPECT_EQ(AllTriangles(read), AllTriangles(mesh));
    ExpectSound(read);
}

TEST(CompressedMeshBlock, TwoRegionsShareAPointByIndex)
{
    MStlBase mesh;
    MStlPoint* c = mesh.AddPoint(0, 10, 0);
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0), mesh.AddPoint(10, 0, 0), c);
    mesh.AddTriangle(c, mesh.AddPoint(-10, 10, 0), mesh.AddPoint(-10, 20, 0));
    const Bytes block = Encode(mesh, 1);
    Bytes expected = Header(200, 0, 0, 1, 1, 0);
    Append(expected, {0x01});
    AppendPoint(expected, 0, 0, 0);
    AppendPoint(expected, 10, 0, 0);
    AppendPoint(expected, 0, 10, 0);
    // A skip is the single byte 0x00. Each edge of the first triangle needs one, as the two
    // triangles share a point but no edge. 0x81 is then a seed whose first corner is known: index
    // 2, the third point written, stands in place of 12 coordinate bytes.
    Append(expected, {0x00, 0x00, 0x00, 0x81, 0x02});
    AppendPoint(expected, -10, 10, 0);
    AppendPoint(expected, -10, 20, 0);
    Append(expected, {0x00, 0x00, 0x00, 0xFF});
    EXPECT_EQ(block, expected);

    MStlBase read;
    ASSERT_TRUE(Decode(read, block));
    EXPECT_EQ(read.CountPoints(), 5);
    EXPECT_EQ(AllTriangles(read), AllTriangles(mesh));
}

TEST(CompressedMeshBlock, EmptyMeshGivesHeaderCountsAndEnd)
{
    MStlBase mesh;
    mesh.GetSurfaceList().AddSurface();
    Bytes expected = Header(200, 0, 0, 1, 1, 0);
    expected.push_back(0xFF);
    EXPECT_EQ(Encode(mesh, 1), expected);

    Bytes withIds = Header(200, 1, 0, 1, 1, 0);
    // With ids set, the header is followed by the number of surfaces and the triangle count of
    // each, here one surface with 0 triangles.
    Append(withIds, {1, 0, 0, 0, 0, 0, 0, 0, 0xFF});
    EXPECT_EQ(Encode(mesh, 3), withIds);

    MStlBase read;
    read.GetSurfaceList().AddSurface();
    EXPECT_TRUE(Decode(read, withIds));
    EXPECT_EQ(read.CountPoints(), 0);
    EXPECT_EQ(read.CountTriangles(), 0u);
}

// The third point of the second triangle sits at an offset from the seed's corner 0.
TEST(CompressedMeshBlock, OffsetWidthsAndWrapping)
{
    struct Case {
        int32_t ax, dx;
        uint32_t width;
    };
    // An offset is a sign bit and a magnitude, so one byte reaches from -127 to 127 and -128
    // already takes two. Three bytes end at 8388607. From -2000000000 to 2000000000 the difference
    // 4000000000 wraps to -294967296, and adding that wraps back to the right coordinate.
    const Case cases[] = {
        {0, 127, 1},        {0, 128, 2},        {0, -127, 1},           {0, -128, 2},
        {0, 32767, 2},      {0, 32768, 3},      {0, 8388608, 4},        {0, INT32_MAX, 4},
        {0, INT32_MIN, 4},  {-2000000000, 2000000000, 4}, {2000000000, -2000000000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << " -> " << c.dx);
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(c.ax, 0, 0);
        MStlPoint* b = mesh.AddPoint(c.ax, 0, 5);
        mesh.AddTriangle(a, b, mesh.AddPoint(c.ax, 5, 0));
        MStlPoint* r = mesh.AddPoint(c.dx, 0, 0);
        // Runs the shared edge from b to a, against the first triangle, so r is written by growth
        // and not by a second seed.
        mesh.AddTriangle(b, a, r);
        const Bytes block = Encode(mesh, 1);
        // The seed takes one code byte and 36 bytes of coordinates; the record under test starts
        // right after it.
        const size_t record = CompressedMeshHeader::SIZE + 1 + 36;
        ASSERT_GT(block.size(), record + 1);
        EXPECT_EQ(block[record] & 7, 2);
        EXPECT_EQ(((block[record] >> 3) & 3u) + 1, c.width);
        // The three offsets share one width. Here x decides it, and y and z, both 0, take as many
        // bytes.
        EXPECT_EQ(block.size(), record + 1 + 3 * c.width + 5); // then four skips and the end
        MStlBase read;
        ASSERT_TRUE(Decode(read, block));
        EXPECT_EQ(AllTriangles(read), AllTriangles(mesh));
    }
    // INT32_MIN has no positive counterpart in 32 bits, so it gets the pattern that would
    // otherwise mean minus zero.
    EXPECT_EQ(compressedblock::EncodeOffset(INT32_MIN, 4), 0x80000000u);
    EXPECT_EQ(compressedblock::DecodeOffset(0x80000000u, 4), INT32_MIN);
    EXPECT_EQ(compressedblock::DecodeOffset(0x81u, 1), -1);
    EXPECT_EQ(compressedblock::DecodeOffset(0x7Fu, 1), 127);
}

TEST(CompressedMeshBlock, OlderVersionHasNoCornerBitsAndKnownBitSix)
{
    Bytes block = Header(199, 0, 0, 1, 1, 0);
    Append(block, {0x01});
    AppendPoint(block, 0, 0, 0);
    AppendPoint(block, 10000, 0, 0);
    AppendPoint(block, 0, 10000, 0);
    // Case 2, new point, two-byte offsets (0, 0, 10000) from A; with 0x80 set, which is
    // no corner number in this version.
    Append(block, {0x8A, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27});
    // Case 2 with bit 6: the known point C.
    Append(block, {0x42, 0x02, 0xFF});
    MStlBase read;
    MStlMemoryStreamIn in(block.data(), block.size());
    MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader(&read, &in);
    ASSERT_TRUE(reader.Read());
    // Version 200 marks a known point in case 2 with 0x20 instead, as CountSeeds shows.
    EXPECT_EQ(reader.GetKnownPointBit(), 0x40);
    // Three points come from the seed and one is D. C is used again by index and adds none.
    EXPECT_EQ(read.CountPoints(), 4);
    const std::vector<Tri> t = AllTriangles(read);
    ASSERT_EQ(t.size(), 3u);
    const Corner A{0, 0, 0}, B{10000, 0, 0}, C{0, 10000, 0}, D{0, 0, 10000};
    EXPECT_EQ(t[1], (Tri{D, B, A})); // corner 0 is the new point, then N, then P
    // D became the current point with the record before, so it is P now, while N is still B.
    EXPECT_EQ(t[2], (Tri{C, B, D}));
}

// ---- modes ----

TEST(CompressedMeshBlock, ModeOnePutsEverythingInTheDefaultSurface)
{
    MStlBase mesh;
    BuildMixed(mesh);
    const Bytes block = Encode(mesh, 1);
    ExpectSound(mesh);
    MStlBase read;
    ASSERT_TRUE(Decode(read, block));
    EXPECT_EQ(read.CountPoints(), mesh.CountPoints());
    // The surfaces no longer group the triangles, so their order may change and only sorted lists
    // have to agree.
    EXPECT_EQ(Sorted(AllTriangles(read)), Sorted(AllTriangles(mesh)));
    EXPECT_EQ(read.GetSurfaceList().CountSurfaces(true), 1);
    ExpectSound(read);
}

TEST(CompressedMeshBlock, ModeTwoKeepsSurfacesWhenThereAreMoreThanTwo)
{
    MStlBase mesh;
    BuildMixed(mesh);
    const Bytes block = Encode(mesh, 2);
    EXPECT_EQ(block[5], 1);
    EXPECT_EQ(block[14], 1); // SurfaceIndexBytes
    MStlBase read;
    // Triangles carry only a surface index, so the surfaces have to exist before the read.
    AddSurfaces(read);
    ASSERT_TRUE(Decode(read, block));
    EXPECT_EQ(read.CountPoints(), mesh.CountPoints());
    const std::vector<MStlSurface*> a = Surfaces(mesh), b = Surfaces(read);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(Sorted(TrianglesOf(b[i])), Sorted(TrianglesOf(a[i]))) << "surface " << i;
    ExpectSound(read);
}

TEST(CompressedMeshBlock, ModeTwoWithTwoSurfacesActsAsModeOne)
{
    MStlBase mesh;
    MStlSurface* first = mesh.GetSurfaceList().AddSurface();
    MStlSurface* second = mesh.GetSurfaceList().AddSurface();
    fixtures::AddCube(mesh, 100);
    MStlPoint* a = mesh.AddPoint(500, 0, 0);
    mesh.AddTriangle(a, mesh.AddPoint(600, 0, 0), mesh.AddPoint(500, 100, 0), second);
    (void)first;
    const Bytes block = Encode(mesh, 2);
    EXPECT_EQ(block[14], 0);
    MStlBase read;
    read.GetSurfaceList().AddSurface();
    read.GetSurfaceList().AddSurface();
    ASSERT_TRUE(Decode(read, block));
    const std::vector<MStlSurface*> b = Surfaces(read);
    // The 12 triangles of the cube and the single one: with two surfaces no surface index is
    // written, and the triangle from the second surface ends up in the first.
    EXPECT_EQ(b[0]->GetTriangles().GetCount(), 13u);
    EXPECT_EQ(b[1]->GetTriangles().GetCount(), 0u);
}

TEST(CompressedMeshBlock, ModeThreeKeepsEveryTriangleAtItsPlace)
{
    MStlBase mesh;
    BuildMixed(mesh);
    const Bytes block = Encode(mesh, 3);
    EXPECT_EQ(block[4], 1);
    MStlBase read;
    AddSurfaces(read);
    ASSERT_TRUE(Decode(read, block));
    EXPECT_EQ(read.CountPoints(), mesh.CountPoints());
    const std::vector<MStlSurface*> a = Surfaces(mesh), b = Surfaces(read);
    ASSERT_EQ(a.size(), b.size());
    // Left unsorted, because mode 3 has to put each triangle back at its old position in the list.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(TrianglesOf(b[i]), TrianglesOf(a[i])) << "surface " << i;
    ExpectSound(read);
    // Written again, the copy gives the same block.
    EXPECT_EQ(Encode(read, 3), block);
}

// Seed records of a mode-1 block with one-byte point indices.
int CountSeeds(const Bytes& b)
{
    int seeds = 0;
    size_t i = CompressedMeshHeader::SIZE;
    // 0xFF has to be tested before the low bits, which would otherwise read as case 7.
    while (i < b.size() && b[i] != 0xFF) {
        const uint8_t code = b[i++];
        switch (code & 7) {
        case 1:
            ++seeds;
            // A known corner takes one index byte, a new one 3 * 4 = 12 bytes of coordinates. In
            // modes 2 and 3 an index also follows the code, which this walk does not step over.
            for (uint8_t bit : {0x80, 0x10, 0x20})
                i += (code & bit) ? 1 : 12;
            break;
        case 2:
            // A known point takes an index byte, a new one three offsets of 1 to 4 bytes each:
            // 0x8A gives 3 * (1 + 1) = 6.
            i += (code & 0x20) ? 1 : 3 * (((code >> 3) & 3u) + 1);
            break;
        case 5:
        case 6:
            i += 1;
            break;
        default:
            break;
        }
    }
    return seeds;
}

TEST(CompressedMeshBlock, NonManifoldAndFlippedEdgesStopTheGrowth)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
        int seeds;
    };
    // Points: A B C D E; A-B is the shared edge.
    const Case cases[] = {
        {"consistent pair", {{0, 1, 2}, {1, 0, 3}}, 1},
        {"flipped pair", {{0, 1, 2}, {0, 1, 3}}, 2},
        {"three on one edge", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        MStlPoint* p[5] = {mesh.AddPoint(0, 0, 0), mesh.AddPoint(100, 0, 0), mesh.AddPoint(50, 80, 0),
                           mesh.AddPoint(50, -80, 0), mesh.AddPoint(50, 0, 90)};
        for (const auto& t : c.triangles)
            mesh.AddTriangle(p[t[0]], p[t[1]], p[t[2]]);
        const Bytes block = Encode(mesh, 1);
        EXPECT_EQ(CountSeeds(block), c.seeds);
        MStlBase read;
        ASSERT_TRUE(Decode(read, block));
        EXPECT_EQ(AllTriangles(read), AllTriangles(mesh));
        // Points without a triangle are not written. In the first two cases E is unused, so the
        // reader ends up with 4 points, not 5.
        std::set<MStlPoint*> used;
        mesh.ForEachTriangle([&](MStlTriangle* t) { used.insert(t->points, t->points + 3); });
        EXPECT_EQ(size_t(read.CountPoints()), used.size());
    }
}

// A torus of u x v quads with every `holeEvery`-th triangle left out: one-triangle holes
// all over. Triangles go round the given surfaces, or into the default one.
void BuildHoledTorus(MStlBase& m, int u, int v, int holeEvery, const std::vector<MStlSurface*>& surfaces = {})
{
    std::vector<MStlPoint*> grid(size_t(u) * v);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const double a = 2 * M_PI * i / u, b = 2 * M_PI * j / v;
            const double R = 5000000, r = 2000000;
            grid[size_t(i) * v + j] = m.AddPoint(int32_t(std::lround((R + r * std::cos(b)) * std::cos(a))),
                                                 int32_t(std::lround((R + r * std::cos(b)) * std::sin(a))),
                                                 int32_t(std::lround(r * std::sin(b))), true);
        }
    // The remainders join the last row and column to the first, which closes the torus; only the
    // left-out triangles give it borders.
    auto at = [&](int i, int j) { return grid[size_t(i % u) * v + j % v]; };
    int n = 0;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j)
            for (int t = 0; t < 2; ++t, ++n) {
                // With holeEvery 49 the triangles 24, 73, 122 and so on are left out. n counts
                // them too, so the surface picked for the others does not shift.
                if (n % holeEvery == holeEvery / 2)
                    continue;
                MStlSurface* s = surfaces.empty() ? nullptr : surfaces[size_t(n) % surfaces.size()];
                if (t == 0)
                    m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), s);
                else
                    m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), s);
            }
}

// Each hole stays a contour of the region that surrounds it, and every tour of the border
// skips over all of them: without a limit the skips grow with triangles times holes.
TEST(CompressedMeshBlock, ManyHolesKeepTheBlockLinearAndTheMeshWhole)
{
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        MStlBase mesh;
        AddSurfaces(mesh);
        // 160 * 160 * 2 = 51200 triangles less 1045 holes leave 50155, dealt out over four
        // surfaces.
        BuildHoledTorus(mesh, 160, 160, 49, Surfaces(mesh));
        const uint32_t triangles = mesh.CountTriangles();
        const Bytes block = Encode(mesh, mode);
        // A skip costs one byte, so unbounded skips would show up here: 9 bytes a triangle allow
        // about 451000 bytes for the block.
        EXPECT_LT(double(block.size()) / triangles, 9.0);
        MStlBase read;
        AddSurfaces(read);
        ASSERT_TRUE(Decode(read, block));
        ExpectSound(read);
        EXPECT_EQ(read.CountPoints(), mesh.CountPoints());
        if (mode == 1) {
            EXPECT_EQ(Sorted(AllTriangles(read)), Sorted(AllTriangles(mesh)));
            continue;
        }
        const std::vector<MStlSurface*> a = Surfaces(mesh), b = Surfaces(read);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            if (mode == 3)
                EXPECT_EQ(TrianglesOf(b[i]), TrianglesOf(a[i])) << "surface " << i;
            else
                EXPECT_EQ(Sorted(TrianglesOf(b[i])), Sorted(TrianglesOf(a[i]))) << "surface " << i;
        }
    }
}

// ---- corrupt blocks ----

Bytes TetraSeedAndNewPoint(int32_t version = 200)
{
    // The points read so far are A, B, C and D with indices 0 to 3. No end record is added, so a
    // caller can append its own records first.
    Bytes b = Header(version, 0, 0, 1, 1, 0);
    Append(b, {0x01});
    AppendPoint(b, 0, 0, 0);
    AppendPoint(b, 10000, 0, 0);
    AppendPoint(b, 0, 10000, 0);
    Append(b, {0x8A, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27}); // border A D B C, current D
    return b;
}

TEST(CompressedMeshBlock, CorruptBlocksAnswerFalse)
{
    struct Case {
        const char* name;
        Bytes block;
    };
    std::vector<Case> cases;
    {
        Bytes b = TetraSeedAndNewPoint();
        // Only the indices 0 to 3 exist at this point.
        Append(b, {0x05, 0x09, 0xFF});
        cases.push_back({"point index outside the table", b});
    }
    {
        Bytes b = Header(200, 0, 0, 1, 1, 0);
        // 0x81 takes its first corner by index, but as the first record of the block it has no
        // earlier point to name.
        Append(b, {0x81, 0x00});
        AppendPoint(b, 1, 0, 0);
        AppendPoint(b, 0, 1, 0);
        b.push_back(0xFF);
        cases.push_back({"seed naming a point not yet read", b});
    }
    {
        Bytes b = TetraSeedAndNewPoint();
        Append(b, {0x05, 0x03, 0xFF}); // D is the current point itself
        cases.push_back({"case 5 point on no later node", b});
    }
    {
        Bytes b = TetraSeedAndNewPoint();
        // A lies on the same contour as the current point D, and no other contour exists.
        Append(b, {0x06, 0x00, 0xFF});
        cases.push_back({"case 6 point on no other contour", b});
    }
    {
        Bytes b = Header(200, 0, 0, 1, 1, 0);
        Append(b, {0x00, 0xFF});
        cases.push_back({"skip without current node", b});
    }
    {
        Bytes b = Header(200, 0, 0, 1, 1, 0);
        Append(b, {0x03, 0xFF});
        cases.push_back({"growth without current node", b});
    }
    {
        Bytes b = TetraSeedAndNewPoint();
        // 0x03 and 0x87 finish the tetrahedron, so no contour is left for the records after them.
        Append(b, {0x03, 0x87, 0x00, 0x00, 0x00, 0x00, 0x03, 0xFF});
        cases.push_back({"growth after the region closed", b});
    }
    {
        Bytes b = TetraSeedAndNewPoint();
        // A close fills a contour of three. A record such as 0x03 would have to come first to
        // bring the four points down to three.
        Append(b, {0x07, 0xFF});
        cases.push_back({"close on a contour of four", b});
    }
    {
        Bytes b = Header(201, 0, 0, 1, 1, 0);
        b.push_back(0xFF);
        cases.push_back({"version above 200", b});
    }
    {
        Bytes b = Header(200, 0, 0, 0, 1, 0);
        b.push_back(0xFF);
        cases.push_back({"point index width 0", b});
    }
    {
        Bytes b = Header(200, 0, 0, 1, 1, 5);
        b.push_back(0xFF);
        cases.push_back({"surface index width 5", b});
    }
    {
        Bytes b = Header(200, 0, 1, 1, 1, 1);
        // The byte after the code is the surface index. The reading mesh has one surface, so 7
        // names none.
        Append(b, {0x01, 0x07});
        AppendPoint(b, 0, 0, 0);
        AppendPoint(b, 1, 0, 0);
        AppendPoint(b, 0, 1, 0);
        b.push_back(0xFF);
        cases.push_back({"surface index outside the table", b});
    }
    {
        Bytes b = Header(200, 1, 0, 1, 1, 0);
        // One surface with two placeholders. Both seeds carry triangle index 0, so the second
        // would fill the same one.
        Append(b, {1, 0, 0, 0, 2, 0, 0, 0});
        Append(b, {0x01, 0x00});
        AppendPoint(b, 0, 0, 0);
        AppendPoint(b, 1, 0, 0);
        AppendPoint(b, 0, 1, 0);
        Append(b, {0x01, 0x00, 0x80, 0x10, 0x20, 0x00, 0x01, 0x02, 0xFF});
        cases.push_back({"placeholder filled twice", b});
    }
    {
        Bytes b = Header(200, 1, 0, 1, 1, 0);
        // Two triangles are promised and one seed comes, so the end record is reached with a
        // placeholder still open.
        Append(b, {1, 0, 0, 0, 2, 0, 0, 0});
        Append(b, {0x01, 0x00});
        AppendPoint(b, 0, 0, 0);
        AppendPoint(b, 1, 0, 0);
        AppendPoint(b, 0, 1, 0);
        Append(b, {0x00, 0x00, 0x00, 0xFF});
        cases.push_back({"placeholder never filled", b});
    }
    {
        Bytes b = Header(200, 1, 0, 1, 1, 0);
        // The table asks for 4294967295 triangles while three bytes follow it. A triangle takes at
        // least one byte, so the count can be refused from the sizes alone.
        Append(b, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0xFF});
        cases.push_back({"more placeholders than the blob can fill", b});
    }
    {
        Bytes b = Header(200, 1, 0, 1, 1, 0);
        // The table names two surfaces; the reading mesh has one.
        Append(b, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
        cases.push_back({"surface count mismatch", b});
    }
    {
        Bytes b = Header(200, 0, 0, 1, 1, 0);
        Append(b, {0x81, 0x00, 0xFF});
        cases.push_back({"seed repeating a corner", b});
    }
    {
        Bytes b = TetraSeedAndNewPoint();
        // Three good triangles, then the data stops. Without 0xFF the read has failed, however
        // good the records were.
        Append(b, {0x03});
        cases.push_back({"no end record", b});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase read;
        read.GetSurfaceList().AddSurface();
        EXPECT_FALSE(Decode(read, c.block));
        // A failed read is not required to leave the mesh empty, only to leave whole triangles and
        // cleared scratch fields.
        ExpectSound(read);
    }
}

TEST(CompressedMeshBlock, RefusedVersionAndSurfaceCountLeaveTheMeshAlone)
{
    MStlBase mesh;
    fixtures::AddCube(mesh, 10);
    Bytes b = Header(201, 0, 0, 1, 1, 0);
    b.push_back(0xFF);
    // The version has to be refused before the mesh is touched, so the cube keeps its 12
    // triangles.
    EXPECT_FALSE(Decode(mesh, b));
    EXPECT_EQ(mesh.CountTriangles(), 12u);

    MStlBase source;
    BuildMixed(source);
    const Bytes block = Encode(source, 3);
    MStlBase read;
    read.GetSurfaceList().AddSurface();
    // Four surfaces in the block against one in the mesh stop a mode 3 read before any point or
    // triangle is added.
    EXPECT_FALSE(Decode(read, block));
    EXPECT_EQ(read.CountTriangles(), 0u);
    EXPECT_EQ(read.CountPoints(), 0);
}

// Every prefix of a valid block and every single-byte change of it: false or a mesh whose
// triangles all have their corners, and nothing outside the tables is touched (ASan).
TEST(CompressedMeshBlock, TruncatedAndMutatedBlocksStaySound)
{
    MStlBase source;
    BuildMixed(source);
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        const Bytes block = Encode(source, mode);
        // n stops short of the full size and the last byte of a block is its end record, so every
        // prefix has to fail. Each goes in as a vector of its own length, which lets ASan notice a
        // read past the end.
        for (size_t n = 0; n < block.size(); ++n) {
            MStlBase read;
            AddSurfaces(read);
            EXPECT_FALSE(Decode(read, Bytes(block.begin(), block.begin() + n))) << n;
            ExpectSound(read);
        }
        // A fixed seed for each mode repeats the same 300 changes on every run.
        std::mt19937 random(20240 + mode);
        for (int i = 0; i < 300; ++i) {
            Bytes b = block;
            const size_t at = random() % b.size();
            b[at] = uint8_t(random());
            MStlBase read;
            AddSurfaces(read);
            // The answer is not checked, because a block with a changed coordinate byte can still
            // be valid.
            Decode(read, b);
            ExpectSound(read);
        }
    }
}

TEST(CompressedMeshBlock, PointLookupComesBackAfterReading)
{
    MStlBase source;
    BuildMixed(source);
    const Bytes block = Encode(source, 1);
    MStlBase read;
    const int mode = read.GetPointContainer().GetMode();
    ASSERT_TRUE(Decode(read, block));
    // Whatever the read does to the lookup mode has to be undone by the time it returns.
    EXPECT_EQ(read.GetPointContainer().GetMode(), mode);
    EXPECT_TRUE(read.GetKeepFans());
    // The twin points stay two points.
    EXPECT_EQ(read.CountPoints(), source.CountPoints());
    // Grid corner (6, 6) and its twin both lie at 6 * 1000 = 6000 in x and y. Finding a point
    // there shows that lookup by coordinates works for points that came from a block.
    EXPECT_NE(read.FindPoint(6000, 6000, 0), nullptr);
}

} // namespace
