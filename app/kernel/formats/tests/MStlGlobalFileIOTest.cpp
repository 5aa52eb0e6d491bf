/*
 * Tests the storing of a mesh or mesh group as one record inside a larger stream: a
 * length-prefixed header text that names the mode, then a body whose encoding is the low part of
 * the mode, compressed or not. WriteEmbedded and ReadEmbedded place that record between a prefix
 * word and a sentinel, so a test sees both the result code and where the stream ends up. The other
 * helpers build the same bytes by hand, to compare with the writer's output or to damage before
 * reading. A successful read stops right after the record; a bad header leaves the stream behind
 * the header, and a failed body returns it to offset 4, where the record began.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "kernel/formats/MStlQuantized.h"
#include "xmlpersist/zip/SAXCompression.h"
#include "kernel/mesh/tests/MeshFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Corner = std::array<int32_t, 3>;
using Tri = std::array<Corner, 3>;

// Read back after the mesh as a position check: the word matches only if the reader consumed
// exactly the record's own bytes, neither leaving some nor running on.
constexpr int32_t SENTINEL = 0x5A5A1234;

// Writes a prefix word, the embedded mesh and a sentinel word after it, as a host file would.
Bytes WriteEmbedded(MStlBase* mesh, uint32_t mode, int32_t* result = nullptr)
{
    MFileMemory f;
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and so cannot be
    // used in a function that returns Bytes.
    EXPECT_TRUE(f.OPEN_WRITE(65536, nullptr));
    const int32_t prefix = 77;
    // The count is in elements, not bytes: one int32_t puts four bytes in front of the record,
    // which is why the tests treat offset 4 as its start.
    f.WRITE(&prefix, 1);
    MStlGlobalFileIO io;
    io.mesh = mesh;
    io.mode = mode;
    io.stream = &f;
    const int32_t r = io.Write();
    EXPECT_EQ(io.result, r);
    if (result)
        *result = r;
    f.WRITE(&SENTINEL, 1);
    f.FLUSH();
    // Copied while the file is still open, so that the returned vector does not depend on the
    // memory file's buffer after CLOSE.
    Bytes out(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return out;
}

struct ReadOutcome {
    int32_t result;
    int64_t position; // after the read
    int32_t next;     // the word that follows
    uint32_t mode;
};

// Takes the bytes by value because OPEN_READ is given a mutable pointer; the local copy stays
// alive for the whole read and the caller's data cannot change.
ReadOutcome ReadEmbedded(Bytes bytes, MStlBase* mesh)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    int32_t prefix = 0;
    f.READ(&prefix, 1);
    MStlGlobalFileIO io;
    io.mesh = mesh;
    io.stream = &f;
    ReadOutcome out{};
    out.result = io.Read();
    EXPECT_EQ(io.result, out.result);
    // The position has to be taken before the next word is read, because that read moves the
    // stream on by four bytes.
    out.position = f.TELL();
    // A truncated stream may hold no further word, so next becomes 0, which differs from SENTINEL.
    if (f.READ(&out.next, 1) != 1)
        out.next = 0;
    out.mode = io.mode;
    return out;
}

// Puts a 16-bit length, low byte first, before the text, with no terminator. The 47 characters of
// DEFAULT_HEADER give the bytes 47, 0. The length covers the text only, so the whole record is 2 +
// size bytes.
Bytes HeaderRecord(const std::string& text)
{
    Bytes b{uint8_t(text.size()), uint8_t(text.size() >> 8)};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// The four bytes are the little-endian form of the prefix 77 that WriteEmbedded writes, so
// hand-made and written streams have the same layout.
Bytes WithPrefix(const Bytes& body)
{
    Bytes b{77, 0, 0, 0};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Reduces a mesh to its triangles' coordinates, so that two meshes compare equal whatever the
// order of their points and triangles. A multiset keeps duplicates, so a triangle lost or stored
// twice still shows.
std::multiset<Tri> Oriented(MStlBase& m)
{
    std::multiset<Tri> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        Tri tri;
        for (int k = 0; k < 3; ++k)
            tri[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        // Rotates the corners to start at the smallest one without changing their cyclic order.
        // With A smallest, (B, C, A) has first = 2 and becomes (A, B, C), while the flipped (A, C,
        // B) stays as it is. Sorting the corners instead would hide a reversed triangle.
        int first = 0;
        for (int k = 1; k < 3; ++k)
            if (tri[k] < tri[first])
                first = k;
        out.insert(Tri{tri[first], tri[(first + 1) % 3], tri[(first + 2) % 3]});
    });
    return out;
}

void BuildSample(MStlBase& m)
{
    fixtures::AddCube(m, 10000, -20000, 5000, 0);
    fixtures::AddGrid(m, 5, 1000);
}

Bytes NativeImage(MStlBase& m, bool withMarks)
{
    MFileMemory f;
    EXPECT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlFileIO io;
    io.SetStream(&f);
    io.BindMesh(&m);
    if (withMarks)
        io.Options().MarksSection = 1;
    EXPECT_EQ(io.Write(), 0);
    f.FLUSH();
    Bytes out(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();
    return out;
}

// Frames data as a compressed body: a four-byte length, low byte first, then the compressed bytes.
// The length is that of the compressed data, not of the plain data.
Bytes Packed(const Bytes& plain)
{
    unsigned char* out = nullptr;
    unsigned long length = 0;
    Compress(out, length, plain.data(), plain.size(), 0);
    Bytes b(out, out + length);
    // Compress hands back an array through its reference argument, and the caller has to release
    // it with delete[].
    delete[] out;
    Bytes framed;
    for (int i = 0; i < 4; ++i)
        framed.push_back(uint8_t(length >> (8 * i)));
    framed.insert(framed.end(), b.begin(), b.end());
    return framed;
}

const std::string DEFAULT_HEADER = "HarrowgroveGlobalStlFormat_Version_01_00_Mode1_";

} // namespace

TEST(MStlGlobalFileIO, DefaultWriteIsHeaderAndQuantisedBlock)
{
    MStlBase m;
    BuildSample(m);
    // Takes the mode from a fresh object, so the comparison with DEFAULT_HEADER also pins the
    // default to mode 1.
    const Bytes bytes = WriteEmbedded(&m, MStlGlobalFileIO().mode);
    MFileMemory q;
    ASSERT_TRUE(q.OPEN_WRITE(65536, nullptr));
    ASSERT_TRUE(WriteStlQuantized(&m, &q));
    q.FLUSH();
    Bytes expected = WithPrefix(HeaderRecord(DEFAULT_HEADER));
    expected.insert(expected.end(), q.GET_BUFFER(), q.GET_BUFFER() + q.SIZE());
    // Appends the sentinel low byte first: 0x34, 0x12, 0x5A, 0x5A.
    for (int i = 0; i < 4; ++i)
        expected.push_back(uint8_t(uint32_t(SENTINEL) >> (8 * i)));
    EXPECT_EQ(bytes, expected);
}

TEST(MStlGlobalFileIO, CompressedNativeBody)
{
    MStlBase m;
    BuildSample(m);
    // 0x103 is 259 in decimal, the form used in the header text: 256 for compression plus 3 for
    // the native encoding.
    const Bytes bytes = WriteEmbedded(&m, 0x103);
    const Bytes header = HeaderRecord("HarrowgroveGlobalStlFormat_Version_01_00_Mode259_");
    // Guards the reads below: there must be more than prefix, header and length field before
    // bytes[at] is used.
    ASSERT_GT(bytes.size(), 4 + header.size() + 4);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin() + 4));
    const size_t at = 4 + header.size();
    uint32_t n;
    std::memcpy(&n, &bytes[at], 4);
    // After the length field come exactly n compressed bytes and the four of the sentinel, so
    // nothing else may be written between them.
    ASSERT_EQ(bytes.size(), at + 4 + n + 4);
    unsigned char* plain = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(Decompress(plain, length, &bytes[at + 4], n));
    const Bytes image(plain, plain + length);
    delete[] plain;
    EXPECT_EQ(image, NativeImage(m, false));
}

TEST(MStlGlobalFileIO, EveryEncodingRoundTripsPlainAndCompressed)
{
    MStlBase m;
    BuildSample(m);
    const auto expected = Oriented(m);
    for (uint32_t encoding = 0; encoding < 4; ++encoding)
        for (uint32_t compressed : {0u, MStlGlobalFileIO::MODE_COMPRESSED}) {
            const uint32_t mode = encoding | compressed;
            SCOPED_TRACE(mode);
            int32_t written = -1;
            const Bytes bytes = WriteEmbedded(&m, mode, &written);
            EXPECT_EQ(written, 0);
            MStlBase back;
            const ReadOutcome r = ReadEmbedded(bytes, &back);
            EXPECT_EQ(r.result, 0);
            // The reading object was never told the mode, so this value must have come from the
            // header text.
            EXPECT_EQ(r.mode, mode);
            EXPECT_EQ(r.next, SENTINEL);
            EXPECT_EQ(Oriented(back), expected);
        }
}

TEST(MStlGlobalFileIO, HeaderFailures)
{
    struct Case {
        std::string header;
        int32_t result;
    };
    // Result 7 stands for text that does not fit the pattern: no digits after Mode, a different
    // letter case, a cut or an empty text. Result 1 stands for well-formed text with an unusable
    // mode: 4 is past the last encoding, 260 is the same 4 with 256 added, and 99999999999 does
    // not fit in 32 bits.
    const Case cases[] = {
        {"HarrowgroveGlobalStlFormat_Version_01_00_Mode_", 7},
        {"HarrowgroveGlobalSTLFormat_Version_01_00_Mode1_", 7},
        {"Harrowgrove", 7},
        {"", 7},
        {"HarrowgroveGlobalStlFormat_Version_01_00_Mode4_", 1},
        {"HarrowgroveGlobalStlFormat_Version_01_00_Mode260_", 1},
        {"HarrowgroveGlobalStlFormat_Version_01_00_Mode99999999999_", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Bytes body = HeaderRecord(c.header);
        body.insert(body.end(), 40, 0);
        MStlBase back;
        const ReadOutcome r = ReadEmbedded(WithPrefix(body), &back);
        EXPECT_EQ(r.result, c.result);
        // A bad header leaves the stream after it; a failed body puts it back before it.
        EXPECT_EQ(r.position, c.result == 7 ? int64_t(4 + 2 + c.header.size()) : 4);
    }
}

TEST(MStlGlobalFileIO, NativeSectionErrorsGiveEight)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    Bytes image = NativeImage(m, true);
    // The marks section: 20, count 12, twelve mark bytes, 21.
    const Bytes pattern{20, 12, 0, 0, 0};
    auto it = std::search(image.begin(), image.end(), pattern.begin(), pattern.end());
    // Five bytes can match by chance, so a hit counts only if the closing 21 stands 17 bytes on: 1
    // for the tag, 4 for the count and 12 marks. The bound is tested before that byte is read.
    while (it != image.end() && !(it + 17 < image.end() && *(it + 17) == 21))
        it = std::search(it + 1, image.end(), pattern.begin(), pattern.end());
    ASSERT_NE(it, image.end());
    *(it + 1) = 11;
    {
        // Shows first that the native reader itself answers 9 to this image, so the 8 expected
        // below is the embedding reader's own code for such an error and not the native one passed
        // through.
        MStlBase probe;
        MFileMemory f;
        ASSERT_TRUE(f.OPEN_READ(int32_t(image.size()), image.data()));
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(&probe);
        ASSERT_EQ(io.Read(), 9);
    }
    for (const bool compressed : {false, true}) {
        Bytes body = HeaderRecord(compressed ? "HarrowgroveGlobalStlFormat_Version_01_00_Mode259_"
                                             : "HarrowgroveGlobalStlFormat_Version_01_00_Mode3_");
        const Bytes payload = compressed ? Packed(image) : image;
        body.insert(body.end(), payload.begin(), payload.end());
        MStlBase back;
        const ReadOutcome r = ReadEmbedded(WithPrefix(body), &back);
        EXPECT_EQ(r.result, 8) << compressed;
        EXPECT_EQ(r.position, 4) << compressed;
    }
}

TEST(MStlGlobalFileIO, CorruptBodiesAnswerOneAndRestoreTheStream)
{
    MStlBase m;
    BuildSample(m);
    std::vector<std::pair<std::string, Bytes>> cases;
    for (uint32_t mode : {1u, 2u, 3u, 0x101u, 0x102u, 0x103u}) {
        const Bytes good = WriteEmbedded(&m, mode);
        // The length of what precedes the body. Modes from 0x100 up have three decimal digits
        // instead of one, which makes their header two characters longer than the default.
        const size_t header = 4 + 2 + DEFAULT_HEADER.size() + (mode >= 0x100 ? 2 : 0);
        // Cut inside the body (and drop the sentinel).
        for (size_t keep : {size_t(0), size_t(3), size_t(40), (good.size() - header) / 2, good.size() - header - 5})
            cases.push_back({"cut " + std::to_string(mode) + " " + std::to_string(keep),
                             Bytes(good.begin(), good.begin() + long(header + keep))});
    }
    const std::string compressedQuantised = "HarrowgroveGlobalStlFormat_Version_01_00_Mode257_";
    auto compressedBody = [&](const Bytes& payload) {
        Bytes body = HeaderRecord(compressedQuantised);
        body.insert(body.end(), payload.begin(), payload.end());
        return WithPrefix(body);
    };
    cases.push_back({"length beyond the stream", compressedBody({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3})});
    cases.push_back({"zero length", compressedBody({0, 0, 0, 0})});
    // The length 9 matches the nine bytes that follow, so the framing holds and only decompression
    // can fail.
    cases.push_back({"not a zlib stream", compressedBody({9, 0, 0, 0, 1, 100, 0, 0, 0, 1, 2, 3, 4})});
    Bytes quantised;
    {
        MFileMemory q;
        ASSERT_TRUE(q.OPEN_WRITE(65536, nullptr));
        ASSERT_TRUE(WriteStlQuantized(&m, &q));
        q.FLUSH();
        quantised.assign(q.GET_BUFFER(), q.GET_BUFFER() + q.SIZE());
    }
    // Shortened before it is packed, so length and compression are both valid and the fault
    // appears only when the unpacked data is parsed.
    quantised.resize(quantised.size() - 7);
    cases.push_back({"compressed image cut short", compressedBody(Packed(quantised))});

    for (const auto& [name, bytes] : cases) {
        MStlBase back;
        const ReadOutcome r = ReadEmbedded(bytes, &back);
        EXPECT_EQ(r.result, 1) << name;
        EXPECT_EQ(r.position, 4) << name;
    }
}

TEST(MStlGlobalFileIO, ArgumentChecks)
{
    MStlBase m;
    MFileMemory closed;
    MFileMemory reading;
    unsigned char byte = 0;
    ASSERT_TRUE(reading.OPEN_READ(1, &byte));
    MFileMemory writing;
    ASSERT_TRUE(writing.OPEN_WRITE(64, nullptr));

    MStlGlobalFileIO io;
    io.stream = &reading;
    EXPECT_EQ(io.Read(), 2);
    // The stream is open for reading, which alone would give 6 for a write. Getting 2 shows that
    // the missing mesh is checked first.
    EXPECT_EQ(io.Write(), 2);
    io.mesh = &m;
    io.stream = nullptr;
    EXPECT_EQ(io.Read(), 3);
    EXPECT_EQ(io.Write(), 3);
    io.stream = &writing;
    EXPECT_EQ(io.Read(), 5);
    io.stream = &reading;
    EXPECT_EQ(io.Write(), 6);
    io.stream = &closed;
    EXPECT_EQ(io.Read(), 5);
    EXPECT_EQ(io.Write(), 6);
    // The result field keeps the code of the latest call, here the Write on a closed stream.
    EXPECT_EQ(io.result, 6);

    // Without a mesh only the native encoding carries a group; the others refuse.
    MeshGroupNode group;
    MStlGlobalFileIO g;
    g.group = &group;
    g.stream = &writing;
    g.mode = 1;
    EXPECT_EQ(g.Write(), 2);
}

TEST(MStlGlobalFileIO, GroupTravelsInTheNativeEncoding)
{
    MeshGroupNode group;
    group.record.name = L"Root";
    MeshGroupNode::Part* part = group.AppendPart();
    part->record.name = L"Cube";
    part->mesh = std::make_unique<MStlBase>();
    fixtures::AddCube(*part->mesh, 500);
    MFileMemory f;
    ASSERT_TRUE(f.OPEN_WRITE(65536, nullptr));
    MStlGlobalFileIO out;
    out.group = &group;
    out.mode = 0x103;
    out.stream = &f;
    ASSERT_EQ(out.Write(), 0);
    f.FLUSH();
    Bytes bytes(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    f.CLOSE();

    // Reading starts from an empty group, so the part, its name and its mesh must all be created
    // by the reader.
    MeshGroupNode back;
    MFileMemory r;
    ASSERT_TRUE(r.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlGlobalFileIO in;
    in.group = &back;
    in.stream = &r;
    ASSERT_EQ(in.Read(), 0);
    ASSERT_EQ(back.parts.size(), 1u);
    EXPECT_EQ(back.parts[0]->record.name, L"Cube");
    ASSERT_TRUE(back.parts[0]->mesh);
    EXPECT_EQ(back.parts[0]->mesh->CountTriangles(), 12u);
}

TEST(MStlGlobalFileIO, OlderNativeVersionIsWritten)
{
    MStlBase m;
    fixtures::AddCube(m, 100);
    struct Case {
        uint8_t major, minor;
        std::string version;
    };
    // A requested version above 5.1 is written as 5.1, as 6.0 shows; the other three are written
    // as asked. The native header is found by text search because mode 3 leaves the body
    // uncompressed.
    for (const Case& c : {Case{4, 9, "_04_09_"}, Case{5, 0, "_05_00_"}, Case{5, 1, "_05_01_"}, Case{6, 0, "_05_01_"}}) {
        MFileMemory f;
        ASSERT_TRUE(f.OPEN_WRITE(65536, nullptr));
        MStlGlobalFileIO io;
        io.mesh = &m;
        io.mode = 3;
        io.stream = &f;
        io.nativeMajor = c.major;
        io.nativeMinor = c.minor;
        ASSERT_EQ(io.Write(), 0);
        f.FLUSH();
        const std::string text(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
        EXPECT_NE(text.find("HarrowgroveStlFormat_Version" + c.version), std::string::npos) << c.version;
    }
}
