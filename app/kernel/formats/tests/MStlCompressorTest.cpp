/*
 * Checks the compressor's block format byte by byte and that a block decodes to the same
 * triangles. Encode runs the compressor on a stream open for writing and Decode on one open for
 * reading, so the stream's mode picks the direction. Decoded meshes are compared triangle by
 * triangle, either exactly as stored or with the starting corner normalised where the format may
 * rotate it. Blocks can also be split into their records, which lets a test state the record kinds
 * a shape leads to. Damaged blocks are built by hand from a seed record and a few raw bytes.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using fixtures::Corner;
using stlfile::Bytes;
using Tri = fixtures::CornerTriangle;

Bytes Encode(MStlBase& mesh)
{
    return stlfile::WriteMemory([&](MFile& f) {
        // The compressor lives inside the lambda, so it is gone before the stream is. On its way
        // out it hands the stream its former byte order, which needs a stream that still exists.
        MStlCompressor c;
        c.SetMesh(&mesh);
        c.AttachStream(&f);
        EXPECT_TRUE(c.IsWriteMode());
        EXPECT_TRUE(c.Run());
    });
}

// Decodes into the mesh; `consumed` gets the stream position afterwards.
bool Decode(Bytes bytes, MStlBase& mesh, int64_t* consumed = nullptr)
{
    return stlfile::ReadMemory(
        std::move(bytes),
        [&](MFile& f) {
            MStlCompressor c;
            c.SetMesh(&mesh);
            c.AttachStream(&f);
            EXPECT_TRUE(c.IsReadMode());
            return c.Run();
        },
        consumed);
}

// Appends the value low byte first. The cast to unsigned keeps the shift well defined for
// negatives: -1000 is 0xFFFFFC18 and gives 18 FC FF FF.
void PutI32(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

Bytes Seed(const Corner& a, const Corner& b, const Corner& c)
{
    // A seed record is its code 0x01 and nine absolute coordinates of four bytes, 37 bytes in all.
    // Tests that look at the record after it therefore start at index 37.
    Bytes out{0x01};
    for (const Corner* p : {&a, &b, &c})
        for (int32_t v : *p)
            PutI32(out, v);
    return out;
}

std::vector<Tri> Triangles(MStlBase& m)
{
    return fixtures::CornerTriangles(m);
}

// Oriented triangles regardless of their first corner.
std::multiset<Tri> Oriented(MStlBase& m)
{
    std::multiset<Tri> out;
    for (Tri t : Triangles(m)) {
        // Rotates the smallest corner to the front but never swaps two corners, so the winding
        // survives. With A < C < B, {C, A, B} becomes {A, B, C}, while the flipped {B, A, C}
        // becomes {A, C, B} and stays different.
        int first = 0;
        for (int k = 1; k < 3; ++k)
            if (t[k] < t[first])
                first = k;
        out.insert(Tri{t[first], t[(first + 1) % 3], t[(first + 2) % 3]});
    }
    return out;
}

// Record cases of a block, by walking its self-delimiting records.
std::vector<int> Cases(const Bytes& b)
{
    std::vector<int> cases;
    for (size_t i = 0; i < b.size();) {
        const uint8_t code = b[i];
        // The end byte has to be tested before the mask, since 0xFF & 7 would otherwise pass for a
        // record of case 7.
        if (code == 0xFF)
            break;
        const int kase = code & 7;
        cases.push_back(kase);
        // Case 1 is the 37-byte seed, and cases 5 and 6 carry a four-byte border position. Case 2
        // holds three offsets whose width sits in bits 3 and 4: 0x0A has 1 there, so two bytes
        // each and 1 + 3 * 2 = 7 bytes. The other cases are a lone code byte. A wrong length here
        // would make payload bytes count as codes.
        i += kase == 1 ? 37 : kase == 2 ? 1 + 3 * (((code >> 3) & 3) + 1) : kase == 5 || kase == 6 ? 5 : 1;
    }
    return cases;
}

const Corner A{0, 0, 0}, B{10000, 0, 0}, C{0, 10000, 0}, D{0, 0, 10000};

// Each shared edge runs in opposite directions in its two triangles, such as A-B in the first and
// B-A in the second, so the surface is closed and consistently oriented.
void AddTetrahedron(MStlBase& m)
{
    m.AddTriangle(A.data(), B.data(), C.data());
    m.AddTriangle(B.data(), A.data(), D.data());
    m.AddTriangle(C.data(), B.data(), D.data());
    m.AddTriangle(A.data(), C.data(), D.data());
}

// An n x n grid with some squares left out, so that regions split and merge again.
void AddGridWithHoles(MStlBase& m, int n)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if ((i % 4 == 2 && j % 3 == 1) || (i + 2 * j) % 11 == 5)
                continue;
            // The height depends on the grid corner alone, so neighbouring squares compute
            // identical coordinates for a shared corner and join there. The modulo keeps the
            // surface uneven without breaking that.
            const int32_t a[3] = {i * 10, j * 10, (i * j) % 7}, b[3] = {(i + 1) * 10, j * 10, ((i + 1) * j) % 7};
            const int32_t c[3] = {(i + 1) * 10, (j + 1) * 10, ((i + 1) * (j + 1)) % 7};
            const int32_t e[3] = {i * 10, (j + 1) * 10, (i * (j + 1)) % 7};
            if ((i + j) % 2) {
                m.AddTriangle(a, b, c);
                m.AddTriangle(a, c, e);
            } else {
                m.AddTriangle(a, b, e);
                m.AddTriangle(b, c, e);
            }
        }
}

// A closed torus of n x k quads, each split in two along alternating diagonals.
void AddTorus(MStlBase& m, int n, int k)
{
    auto at = [&](int i, int j) {
        // The indices wrap before the angle is computed. Corner n thus repeats corner 0 exactly,
        // where an angle of a full turn could round to another integer and leave a seam.
        const double u = 2 * 3.14159265358979 * (i % n) / n, v = 2 * 3.14159265358979 * (j % k) / k;
        const double r = 3000 + 1000 * std::cos(v);
        return Corner{int32_t(std::lround(r * std::cos(u))), int32_t(std::lround(r * std::sin(u))),
                      int32_t(std::lround(1000 * std::sin(v)))};
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            const Corner a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), e = at(i, j + 1);
            if ((i + j) % 2) {
                m.AddTriangle(a.data(), b.data(), c.data());
                m.AddTriangle(a.data(), c.data(), e.data());
            } else {
                m.AddTriangle(a.data(), b.data(), e.data());
                m.AddTriangle(b.data(), c.data(), e.data());
            }
        }
}

} // namespace

TEST(MStlCompressor, TetrahedronBlock)
{
    MStlBase m;
    AddTetrahedron(m);
    Bytes expected = Seed(A, B, C);
    // The seed is followed by D as a new point. Its offset from A is (0, 0, 10000), and 10000 is
    // 0x2710, so two bytes per axis are needed and the last pair is 10 27. Codes 3 and 7 add the
    // remaining two triangles without new points.
    for (uint8_t b : {0x0A, 0x00, 0x00, 0x00, 0x00, 0x10, 0x27, 0x03, 0x07, 0xFF})
        expected.push_back(b);
    const Bytes block = Encode(m);
    EXPECT_EQ(block, expected);

    MStlBase back;
    int64_t consumed = 0;
    ASSERT_TRUE(Decode(block, back, &consumed));
    EXPECT_EQ(consumed, int64_t(block.size()));
    EXPECT_EQ(back.CountPoints(), 4);
    // The third triangle went in as {C, B, D} and comes back as {B, D, C}: same orientation, other
    // starting corner. This is why other tests compare through Oriented.
    EXPECT_EQ(Triangles(back), (std::vector<Tri>{{A, B, C}, {B, A, D}, {B, D, C}, {A, C, D}}));
}

TEST(MStlCompressor, NewPointOffsetsAndSigns)
{
    struct Case {
        Corner offset;
        uint8_t code;
        Bytes data;
    };
    // Offsets are magnitudes, with the signs in the code byte: bit 7 for x, bit 6 for y, bit 5 for
    // z. The largest magnitude sets the width for all three axes, so 300 forces two bytes on the 2
    // beside it. For (-5, -6, -7) one byte is enough and the code is 0xE0 | 2 = 0xE2.
    const Case cases[] = {
        {{300, 2, 0}, 0x0A, {0x2C, 0x01, 0x02, 0x00, 0x00, 0x00}},
        {{-300, 2, 0}, 0x8A, {0x2C, 0x01, 0x02, 0x00, 0x00, 0x00}},
        {{300, -2, 0}, 0x4A, {0x2C, 0x01, 0x02, 0x00, 0x00, 0x00}},
        {{2, 0, -300}, 0x2A, {0x02, 0x00, 0x00, 0x00, 0x2C, 0x01}},
        {{-5, -6, -7}, 0xE2, {0x05, 0x06, 0x07}},
        {{0x10000, 0, 1}, 0x12, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        // 2^24 away: R's absolute coordinates, no sign bits.
        {{-(1 << 24), 5, 0}, 0x1A, {}},
    };
    const Corner a{-1000, 2000, 3000}, b{-1000 + 50, 2000, 3000}, c{-1000, 2000 + 50, 3000};
    for (const Case& k : cases) {
        const Corner r{a[0] + k.offset[0], a[1] + k.offset[1], a[2] + k.offset[2]};
        MStlBase m;
        m.AddTriangle(a.data(), b.data(), c.data());
        // This triangle shares edge a-b with the seed, which makes r the first new point, and its
        // offset is taken from a.
        m.AddTriangle(b.data(), a.data(), r.data());
        const Bytes block = Encode(m);
        ASSERT_GT(block.size(), 38u);
        EXPECT_EQ(block[37], k.code) << k.offset[0];
        Bytes data = k.data;
        if (data.empty())
            for (int32_t v : r)
                PutI32(data, v);
        EXPECT_EQ(Bytes(block.begin() + 38, block.begin() + 38 + long(data.size())), data) << k.offset[0];
        MStlBase back;
        ASSERT_TRUE(Decode(block, back));
        EXPECT_EQ(Oriented(back), Oriented(m));
    }
}

TEST(MStlCompressor, RegionsSharingOnePointComeBackWithSixPoints)
{
    MStlBase m;
    const Corner e{20000, 0, 0}, f{20000, 10000, 0};
    m.AddTriangle(A.data(), B.data(), C.data());
    m.AddTriangle(B.data(), e.data(), f.data());
    ASSERT_EQ(m.CountPoints(), 5);
    const Bytes block = Encode(m);
    // The triangles meet in B but share no edge, so the second needs a seed of its own. Each seed
    // is followed by three skips, one per open border edge. B is written in both seeds, which
    // turns five points into six.
    EXPECT_EQ(Cases(block), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0}));
    MStlBase back;
    ASSERT_TRUE(Decode(block, back));
    EXPECT_EQ(back.CountPoints(), 6);
    EXPECT_EQ(Triangles(back), Triangles(m));
}

TEST(MStlCompressor, EmptyMeshIsTheEndByte)
{
    MStlBase m;
    EXPECT_EQ(Encode(m), Bytes{0xFF});
    MStlBase back;
    EXPECT_TRUE(Decode(Bytes{0xFF}, back));
    EXPECT_EQ(back.CountTriangles(), 0u);
}

TEST(MStlCompressor, RoundTripsKeepOrientedTriangles)
{
    struct Shape {
        const char* name;
        void (*build)(MStlBase&);
    };
    const Shape shapes[] = {
        {"cube", [](MStlBase& m) { fixtures::AddCube(m, 1000, -3, 7, 1 << 30); }},
        {"grid", [](MStlBase& m) { fixtures::AddGrid(m, 12, 7); }},
        {"holes", [](MStlBase& m) { AddGridWithHoles(m, 24); }},
        {"torus", [](MStlBase& m) { AddTorus(m, 24, 12); }},
        {"mixed", [](MStlBase& m) {
             AddGridWithHoles(m, 9);
             fixtures::AddCube(m, 100, 0, 0, 500);
             AddTetrahedron(m);
         }},
    };
    std::set<int> seen;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        MStlBase m;
        s.build(m);
        const Bytes block = Encode(m);
        for (int k : Cases(block))
            seen.insert(k);
        MStlBase back;
        int64_t consumed = 0;
        ASSERT_TRUE(Decode(block, back, &consumed));
        // The decoder must stop right behind the end byte, so that whatever follows the block in a
        // larger stream can still be read.
        EXPECT_EQ(consumed, int64_t(block.size()));
        EXPECT_EQ(Oriented(back), Oriented(m));
        // Encoding the decoded mesh again gives the same block.
        EXPECT_EQ(Encode(back), block);
    }
    // Guards the shapes themselves: together they have to produce each of the eight record cases,
    // or the round trips would leave part of the format untried.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(MStlCompressor, AddsToWhatTheMeshHolds)
{
    MStlBase m;
    AddTetrahedron(m);
    const Bytes block = Encode(m);
    MStlBase back;
    fixtures::AddCube(back, 5, 100000);
    ASSERT_TRUE(Decode(block, back));
    // The 12 triangles of the cube stay and the 4 of the tetrahedron are added.
    EXPECT_EQ(back.CountTriangles(), 16u);
}

TEST(MStlCompressor, CorruptBlocksFailCleanly)
{
    MStlBase tetra;
    AddTetrahedron(tetra);
    const Bytes good = Encode(tetra);
    const Bytes seed = Seed(A, B, C);
    auto with = [&](std::initializer_list<uint8_t> tail) {
        Bytes b = seed;
        b.insert(b.end(), tail);
        return b;
    };
    std::vector<std::pair<const char*, Bytes>> cases = {
        {"record without a region", {0x03, 0xFF}},
        {"skip without a region", {0x00, 0xFF}},
        {"growth after the region closed", with({0x07, 0x02, 1, 1, 1, 0xFF})},
        {"next-next on three nodes", with({0x03, 0xFF})},
        {"previous on three nodes", with({0x04, 0xFF})},
        {"close on four nodes", with({0x02, 1, 1, 1, 0x07, 0xFF})},
        {"border position beyond the last node", with({0x02, 1, 1, 1, 0x05, 9, 0, 0, 0, 0xFF})},
        {"huge border position", with({0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"split onto the edge itself", with({0x02, 1, 1, 1, 0x05, 1, 0, 0, 0, 0xFF})},
        {"merge within the current contour", with({0x02, 1, 1, 1, 0x06, 2, 0, 0, 0, 0xFF})},
        {"offset beyond the coordinate range",
         [] {
             // The seed lies at the top of the coordinate range, so an x offset of 9 from
             // INT32_MAX - 1 no longer fits in 32 bits. The decoder has to refuse it instead of
             // wrapping round.
             Bytes b = Seed({INT32_MAX - 1, 0, 0}, {INT32_MAX, 0, 0}, {INT32_MAX, 1, 0});
             b.insert(b.end(), {0x02, 0x09, 0x00, 0x00, 0xFF});
             return b;
         }()},
        {"unknown case", {0xFE}},
    };
    // Every cut of a good block ends early.
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + long(n))});
    for (const auto& [name, bytes] : cases) {
        MStlBase back;
        EXPECT_FALSE(Decode(bytes, back)) << name << " " << bytes.size();
        // A failed decode may leave triangles behind, but none with a missing corner, so the mesh
        // can still be walked.
        back.ForEachTriangle([](MStlTriangle* t) {
            ASSERT_TRUE(t->points[0] && t->points[1] && t->points[2]);
        });
    }
}

TEST(MStlCompressor, StreamByteOrderAndModes)
{
    MStlBase m;
    AddTetrahedron(m);
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(1024, nullptr));
    // An order other than the machine's is set first, so that both the switch on attaching and the
    // return to 0 after the inner scope can be seen.
    f.SET_FILESWAP(0);
    {
        MStlCompressor c;
        c.SetMesh(&m);
        c.AttachStream(&f);
        EXPECT_EQ(f.GET_FILESWAP(), MSwap::MACHINE_ORDER);
        EXPECT_TRUE(c.IsWriteMode());
        EXPECT_TRUE(c.Run());
    }
    EXPECT_EQ(f.GET_FILESWAP(), 0);
    f.FLUSH();
    Bytes block(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    // Little-endian whatever order the stream had.
    EXPECT_EQ(block[13], 0x10);
    EXPECT_EQ(block[14], 0x27);

    // A stream that is not open: neither mode, nothing happens.
    MFileMemory closed;
    MStlBase untouched;
    MStlCompressor c;
    c.SetMesh(&untouched);
    c.AttachStream(&closed);
    EXPECT_FALSE(c.IsWriteMode());
    EXPECT_FALSE(c.IsReadMode());
    EXPECT_TRUE(c.Run());
    EXPECT_EQ(untouched.CountTriangles(), 0u);

    // Attaching another stream gives the first its order back.
    MFileMemory first, second;
    ASSERT_TRUE(first.OPEN_READ(int32_t(block.size()), block.data()));
    first.SET_FILESWAP(3);
    c.AttachStream(&first);
    EXPECT_EQ(first.GET_FILESWAP(), MSwap::MACHINE_ORDER);
    c.AttachStream(&second);
    EXPECT_EQ(first.GET_FILESWAP(), 3);
    c.AttachStream(nullptr); // before the streams go: the compressor outlives them here
}
