#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlRawTriangleImport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "StlFileTestSupport.h"

namespace {

using Facet = std::array<float, 9>;

// A temporary file holding the given bytes.
struct TempFile : stlfile::TempFile {
    explicit TempFile(const std::string& bytes) { Write(bytes); }
};

std::string BinaryStl(const std::vector<Facet>& facets)
{
    return stlfile::BinaryStl("", uint32_t(facets.size()), facets);
}

// Keeps what the importer announces and delivers.
class Recorder : public IStlRawTriangleTarget {
public:
    void Begin(const StlRawTriangleInfo& i) override { info = i; }
    bool Add(const StlRawTriangle& t) override
    {
        triangles.push_back(t);
        return true;
    }
    void End() override {}
    StlRawTriangleInfo info;
    std::vector<StlRawTriangle> triangles;
};

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Result {
    StlRawTriangleInfo info;
    std::vector<StlRawTriangle> triangles;
    bool outOfRange = false;
};

Result Import(const std::string& bytes, int32_t mode, bool boxWanted, std::array<float, 3> target = {0, 0, 0})
{
    TempFile file(bytes);
    auto recorder = std::make_shared<Recorder>();
    MStlRawTriangleImporter importer;
    importer.SetTarget(recorder);
    importer.SetFileName(file.wpath);
    StlImportPlacement placement;
    placement.mode = mode;
    placement.boxWanted = boxWanted;
    for (int i = 0; i < 3; ++i)
        placement.target[i] = target[i];
    importer.SetPlacement(placement);
    EXPECT_TRUE(importer.Run());
    return {recorder->info, recorder->triangles, importer.GetPlacement().outOfRange};
}

// Two unit-size facets spanning x 0..4, y 0..2, z 0..2 (mm).
const std::vector<Facet> kPart = {{0, 0, 0, 4, 0, 0, 0, 2, 0}, {0, 0, 2, 4, 0, 2, 0, 2, 2}};

} // namespace

TEST(MStlRawTriangleImport, CentringMovesTheBoxCentreToTheTarget)
{
    const Result r = Import(BinaryStl(kPart), 1, false, {10, 0, -1});
    ASSERT_EQ(r.triangles.size(), 2u);
    EXPECT_FALSE(r.outOfRange);
    EXPECT_TRUE(r.info.boxValid);
    // Centre (2, 1, 1) goes to (10, 0, -1): offset (8, -1, -2) mm at 10000 units per mm.
    EXPECT_EQ(r.info.boxMin[0], 80000);
    EXPECT_EQ(r.info.boxMax[0], 120000);
    EXPECT_EQ(r.info.boxMin[1], -10000);
    EXPECT_EQ(r.info.boxMax[1], 10000);
    EXPECT_EQ(r.info.boxMin[2], -20000);
    EXPECT_EQ(r.info.boxMax[2], 0);
    EXPECT_EQ(r.triangles[0].corners[0], 80000);
    EXPECT_EQ(r.triangles[0].corners[3], 120000);
    EXPECT_EQ(r.triangles[1].corners[2], 0);
}

TEST(MStlRawTriangleImport, RecordsTheImportSkipsStayOutOfTheBox)
{
    // A far, non-finite record would push the part out of range and off centre if it counted.
    for (float bad : {kInf, -kInf, kNaN}) {
        SCOPED_TRACE(bad);
        std::vector<Facet> facets = kPart;
        facets.push_back({bad, 1e30f, 0, 1, 1, 1, 2, 2, 2});
        const Result r = Import(BinaryStl(facets), 2, true);
        EXPECT_EQ(r.triangles.size(), 2u);
        EXPECT_FALSE(r.outOfRange);
        EXPECT_EQ(r.info.boxMin[0], 0);
        EXPECT_EQ(r.info.boxMax[0], 40000);
        EXPECT_EQ(r.info.boxMax[1], 20000);
        EXPECT_EQ(r.triangles[0].corners[3], 40000); // in range: no offset
    }
}

TEST(MStlRawTriangleImport, CentreOnlyWhenOutOfRange)
{
    // The high limit is 214748.3646 mm at 10000 units per mm.
    struct Case {
        float farX;
        bool out;
        int32_t firstX;
    } cases[] = {
        {200000, false, 0},
        {300000, true, -1500000000}, // centre 150000 moves to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farX);
        const Result r = Import(BinaryStl({{0, 0, 0, c.farX, 0, 0, 0, 1, 0}}), 2, false);
        EXPECT_EQ(r.outOfRange, c.out);
        ASSERT_EQ(r.triangles.size(), 1u);
        EXPECT_EQ(r.triangles[0].corners[0], c.firstX);
    }
}

TEST(MStlRawTriangleImport, WithoutUsableRecordsTheBoxIsTheTarget)
{
    for (const std::string& bytes : {BinaryStl({}), BinaryStl({{kNaN, 0, 0, 1, 1, 1, 2, 2, 2}})}) {
        const Result r = Import(bytes, 1, false, {1, 2, 3});
        EXPECT_TRUE(r.triangles.empty());
        EXPECT_FALSE(r.outOfRange);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.info.boxMin[i], 10000 * (i + 1));
            EXPECT_EQ(r.info.boxMax[i], 10000 * (i + 1));
        }
    }
}

TEST(MStlRawTriangleImport, NoScanWithoutPlacementMode)
{
    // The box flag alone, with mode 0, asks for nothing.
    const Result r = Import(BinaryStl(kPart), 0, true);
    EXPECT_TRUE(r.info.boxValid);
    EXPECT_EQ(r.info.boxMax[0], 0);
    EXPECT_EQ(r.triangles[0].corners[3], 40000);
}

TEST(MStlRawTriangleImport, EmbeddedStlIsScannedFromItsOwnStart)
{
    const std::string prefix(30, '\x7f');
    TempFile file(prefix + BinaryStl(kPart));
    MFile in;
    ASSERT_TRUE(in.OPEN_READ(MFileName(file.wpath.c_str())));
    ASSERT_TRUE(in.SEEK(int64_t(prefix.size()), 0));
    auto recorder = std::make_shared<Recorder>();
    MStlRawTriangleImporter importer;
    importer.SetTarget(recorder);
    importer.SetFile(&in);
    StlImportPlacement placement;
    placement.mode = 1;
    importer.SetPlacement(placement);
    ASSERT_TRUE(importer.Run());
    ASSERT_EQ(recorder->triangles.size(), 2u);
    EXPECT_EQ(recorder->info.boxMin[0], -20000);
    EXPECT_EQ(recorder->info.boxMax[0], 20000);
    EXPECT_EQ(recorder->info.boxMin[2], -10000);
}

namespace {

// A strip of w x h quads with shared corners, as a facet list.
std::vector<Facet> Strip(int w, int h)
{
    std::vector<Facet> facets;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float x0 = float(i), x1 = float(i + 1), y0 = float(j), y1 = float(j + 1);
            facets.push_back({x0, y0, 0, x1, y0, 0, x1, y1, 0});
            facets.push_back({x0, y0, 0, x1, y1, 0, x0, y1, 0});
        }
    return facets;
}

} // namespace

TEST(MStlRawTriangleImport, BulkImportLeavesWhatAddingOneByOneLeaves)
{
    // Small and big point lists, and one announced big that turns out small.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        std::vector<Facet> facets = Strip(variant == 0 ? 20 : 130, variant == 0 ? 10 : 130);
        if (variant == 2)
            for (size_t i = 200; i < facets.size(); ++i)
                facets[i][0] = kNaN;
        TempFile file(BinaryStl(facets));
        MStlBase imported;
        MFile in;
        ASSERT_TRUE(in.OPEN_READ(MFileName(file.wpath.c_str())));
        ASSERT_EQ(imported.ReadStl(in, 0, 0), 1);

        MStlBase reference;
        reference.GetPointContainer().SetIndexMode(0, false);
        for (const Facet& f : facets) {
            if (!std::isfinite(f[0]))
                continue;
            int32_t c[9];
            for (int i = 0; i < 9; ++i)
                c[i] = int32_t(std::lround(f[size_t(i)] * 10000.0));
            reference.AddTriangle(reference.AddPoint(c[0], c[1], c[2]), reference.AddPoint(c[3], c[4], c[5]),
                                  reference.AddPoint(c[6], c[7], c[8]));
        }
        reference.GetPointContainer().SetIndexMode(1, true);
        EXPECT_TRUE(imported.GetKeepFans());
        EXPECT_EQ(fixtures::Layout(imported), fixtures::Layout(reference));
    }
}

TEST(MStlRawTriangleImport, FileEndingEarlyGivesEveryWholeRecordInOrder)
{
    // Whole records around the sizes the file is read in, with and without a cut record
    // after them; the header announces more than the file holds.
    for (size_t whole : {size_t(0), size_t(1), size_t(39), size_t(40), size_t(41), size_t(4095), size_t(4096),
                         size_t(4097), size_t(8200)})
        for (size_t cut : {size_t(0), size_t(23)}) {
            SCOPED_TRACE(std::to_string(whole) + " whole records, cut " + std::to_string(cut));
            std::vector<Facet> facets;
            for (size_t i = 0; i <= whole; ++i) {
                const float x = float(i) * 0.5f;
                facets.push_back({x, 0, 0, x, 1, 0, x, 0, 1});
            }
            std::string bytes = stlfile::BinaryStl("", uint32_t(whole + 5), facets);
            bytes.resize(84 + 50 * whole + cut);
            const Result r = Import(bytes, 0, false);
            ASSERT_EQ(r.triangles.size(), whole);
            for (size_t i = 0; i < whole; ++i) {
                const int32_t x = int32_t(std::lround(double(i) * 0.5 * 10000.0));
                ASSERT_EQ(r.triangles[i].corners[0], x) << i;
                ASSERT_EQ(r.triangles[i].corners[6], x) << i;
                ASSERT_EQ(r.triangles[i].corners[4], 10000) << i;
            }
        }
}

// Every coordinate of a record decodes as the one-value conversion gives it, in each of the
// nine places, at several offsets, units and scales: rounding at halves, signed zeros, the
// ends of the integer range, values that round past them, tiny, huge and non-finite ones.
TEST(MStlRawTriangleImport, BlockDecodingMatchesTheConversionOfEachCoordinate)
{
    const std::vector<float> values = {0.0f,         -0.0f,         0.5f,          -0.5f,        1.5f,
                                       -2.5f,        0.49999997f,   -0.49999997f,  1e-30f,       -1e-45f,
                                       214748.36f,   -214748.36f,   214748.38f,    -214748.38f,  2147483520.0f,
                                       -2147483648.0f, 2147483648.0f, -2147483904.0f, 3.4e38f,    kInf,
                                       -kInf,        kNaN,          123.45678f,    -98765.4321f, 7.0000005f};
    struct Setting {
        double offset[3];
        double units, scale;
    };
    const Setting settings[] = {{{0, 0, 0}, 1, 1},
                                {{0, 0, 0}, 10000, 1},
                                {{0.25, -3.5, 1e6}, 10000, 1},
                                {{-0.125, 7, -2.5}, 10000, 0.001f},
                                {{1e-3f, 0, 0}, 1000, 25.4f}};
    // Each value once in each of the nine places of a record, the other places holding
    // halves of either sign (so that records stay usable unless the value under test fails).
    const size_t count = values.size() * 9;
    std::vector<unsigned char> records(50 * count, 0);
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 9; ++c) {
            const float filler = float(int(c) - 4) * 0.5f + float(i % 5);
            const float v = c == i % 9 ? values[i / 9] : filler;
            std::memcpy(&records[50 * i + 12 + 4 * c], &v, 4);
        }
        const uint16_t colour = uint16_t(i * 2654435761u);
        std::memcpy(&records[50 * i + 48], &colour, 2);
    }
    size_t usableCount = 0;
    for (const Setting& s : settings) {
        std::vector<StlRawTriangle> decoded(count);
        std::unique_ptr<bool[]> usable(new bool[count]);
        DecodeBinaryStlRecords(records.data(), count, s.offset, s.units, s.scale, decoded.data(), usable.get());
        for (size_t i = 0; i < count; ++i) {
            bool ok = true;
            int32_t corners[9] = {};
            for (size_t c = 0; c < 9; ++c) {
                float v;
                std::memcpy(&v, &records[50 * i + 12 + 4 * c], 4);
                ok &= StlFileToInternal((double(v) + s.offset[c % 3]) * s.units * s.scale, corners[c]);
            }
            ASSERT_EQ(usable[i], ok) << "record " << i << " units " << s.units << " scale " << s.scale;
            uint16_t colour;
            std::memcpy(&colour, &records[50 * i + 48], 2);
            EXPECT_EQ(decoded[i].colour, UnpackStlFacetColor(colour));
            usableCount += ok;
            if (ok) {
                for (size_t c = 0; c < 9; ++c)
                    EXPECT_EQ(decoded[i].corners[c], corners[c]) << "record " << i << " place " << c;
            }
        }
    }
    // Most records convert, some do not.
    EXPECT_GT(usableCount, count * 2);
    EXPECT_LT(usableCount, count * 5);
}

// A file that shrinks after its size was taken (another program rewriting it) ends the
// records early: every record still whole in the file comes, in order, then nothing. The
// cuts lie past the first block (read as reading starts), on a block's end, inside one and
// inside a record.
TEST(MStlRawTriangleImport, FileShrinkingWhileReadGivesTheRecordsLeft)
{
    std::vector<Facet> facets;
    for (size_t i = 0; i < 10000; ++i) {
        const float x = float(i) * 0.5f;
        facets.push_back({x, 0, 0, x, 1, 0, x, 0, 1});
    }
    const std::string bytes = BinaryStl(facets);
    for (size_t left : {size_t(4096), size_t(4137), size_t(8191), size_t(8192)}) {
        SCOPED_TRACE(std::to_string(left) + " records left");
        TempFile file(bytes);
        MStlRawTriangleSourceBinaryStlFile source(file.wpath);
        StlRawTriangleInfo info;
        source.Begin(info);
        ASSERT_EQ(info.count, 10000);
        ASSERT_EQ(truncate(file.path.c_str(), off_t(84 + 50 * left + 17)), 0);
        size_t got = 0;
        StlRawTriangle t;
        while (source.Next(t)) {
            ASSERT_LT(got, left);
            ASSERT_EQ(t.corners[0], int32_t(std::lround(double(got) * 0.5 * 10000.0))) << got;
            ASSERT_EQ(t.corners[4], 10000) << got;
            ++got;
        }
        EXPECT_EQ(got, left);
        EXPECT_FALSE(source.Next(t));
        source.End();
    }
}
