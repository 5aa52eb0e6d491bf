/*
 * Checks the SLC slice format from both sides: layers go through the writer and back through the
 * reader, written bytes are compared at fixed offsets, and hand-built files go to the reader
 * alone. Header builds the start of such a file. Write produces a whole one with the format itself
 * and leaves it in the folder as w.slc, so a test can inspect the returned bytes and also read the
 * file. Expected turns a source layer into the form the reader gives back. Layer coordinates are
 * 10000 to the millimetre, so 0.1 in a millimetre file is 1000 in a layer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "LayerRecordSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/SlcFormat.h"

namespace {

using formattest::Bytes;
using testsupport::TempFolder;
using namespace layertest;

// Copies through memcpy because a field behind the one-byte table count may be unaligned, where
// reading through a cast pointer would be undefined. The caller keeps offset + sizeof(T) within
// bytes.
template <class T>
T At(const std::string& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

Bytes Header(const std::string& text = "-SLCVER 2.0 -UNIT MM -TYPE PART ")
{
    Bytes b;
    b.Text(text).Raw({13, 10, 26});
    b.data.append(256, ' ');
    // One sampling entry: a count byte and four floats, 17 bytes in all. DamagedFilesFail cuts
    // exactly these 17 bytes off again, so the two must change together.
    b.U8(1).F32(0).F32(0.1f).F32(0).F32(0);
    return b;
}

// Layers given in the order WriteLayer is called.
std::string Write(const TempFolder& folder, const std::vector<Layer>& layers)
{
    const std::wstring path = folder.WFile("w.slc");
    SlcFormat format;
    EXPECT_TRUE(format.OpenWrite(MFileName(path.c_str())));
    for (const Layer& l : layers) {
        Record r(l);
        EXPECT_TRUE(format.WriteLayer(r.list, 0, true));
    }
    // The file is ended in this order, and its bytes are fetched after Close, when nothing can
    // still sit in a write buffer.
    EXPECT_TRUE(format.FinishWrite());
    EXPECT_TRUE(format.WriteFooter());
    EXPECT_TRUE(format.Close());
    return folder.Read("w.slc");
}

// What a written layer reads back as: closed contours with their first point repeated,
// the run segments as runs of kind 0 of the segments that touch.
Layer Expected(const Layer& l)
{
    Layer e{l.z, {}, {}};
    for (std::vector<int32_t> c : l.contours) {
        // The braces copy both values before the insert, so growth of the vector cannot spoil
        // them. A contour must have at least one point here.
        c.insert(c.end(), {c[0], c[1]});
        e.contours.push_back(c);
    }
    for (const Run& r : l.runs)
        for (size_t k = 0; k + 3 < r.values.size(); k += 4) {
            const std::vector<int32_t> segment(r.values.begin() + long(k), r.values.begin() + long(k) + 4);
            std::vector<int32_t>* last = e.runs.empty() ? nullptr : &e.runs.back().values;
            // Joins a segment that starts where the previous one ended, even across two source
            // runs, and keeps the shared point twice. The fixture named runs gives one run of
            // eight values, since (5000, 0) meets (5000, 0), and a second of four, since (-12345,
            // 7) touches nothing; its kind 7 comes back as 0.
            if (last && (*last)[last->size() - 2] == segment[0] && last->back() == segment[1])
                last->insert(last->end(), segment.begin(), segment.end());
            else
                e.runs.push_back({0, segment});
        }
    return e;
}

TEST(SlcFormat, WrittenLayersReadBackEqualLastWrittenFirst)
{
    struct Case {
        const char* what;
        std::vector<Layer> layers; // in WriteLayer order
    };
    const Layer square{3000, {{0, 0, 20000, 0, 20000, 20000, 0, 20000}}, {}};
    const Layer holed{2000, {{0, 0, 40000, 0, 40000, 40000}, {10000, 10000, 10000, 20000, 20000, 20000}}, {}};
    const Layer runs{1000, {}, {{0, {0, 0, 5000, 0, 5000, 0, 5000, 5000}}, {7, {-12345, 7, 1, 2}}}};
    const Case cases[] = {
        {"one contour", {square}},
        {"contours and runs over three layers", {square, holed, runs}},
        {"runs only", {runs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        Write(folder, c.layers);
        const ReadResult r = ReadAll<SlcFormat>(folder.WFile("w.slc"));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.layers.size(), c.layers.size());
        // Heights ascend in the table; the file holds them in reverse writing order, which
        // these fixtures' descending heights make the same.
        for (size_t k = 0; k < c.layers.size(); ++k)
            EXPECT_EQ(r.layers[k], Expected(c.layers[c.layers.size() - 1 - k])) << k;
        // A single directory entry shows that no helper file stays behind beside w.slc.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

TEST(SlcFormat, HeaderSamplingTableAndTerminator)
{
    TempFolder folder;
    // File order 1000, 2000, 3000, 4500: written last first.
    std::vector<Layer> layers;
    for (int32_t z : {4500, 3000, 2000, 1000})
        layers.push_back({z, {}, {{0, {0, 0, 10000, 5000}}}});
    layers[3].runs[0].values = {-20000, 0, 10000, 5000};
    const std::string bytes = Write(folder, layers);
    // The extents cover all layers: x = -2 comes from the lowest one alone. The upper height is
    // 0.6, not 0.45, because the last spacing of 0.15 is added to the highest layer.
    const std::string header = "-SLCVER 2.0 -UNIT MM -TYPE WEB -PACKAGE HARROWGROVE X-SUITE -EXTENTS "
                               "-2.000000,1.000000 0.000000,0.500000 0.100000,0.600000 \r\n\x1a";
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size(), 256), std::string(256, ' '));
    size_t at = header.size() + 256;
    ASSERT_EQ(uint8_t(bytes[at]), 2);
    // Two entries of start height, spacing and two zeros. Steps of 0.1 from 0.1 reach 1000, 2000
    // and 3000; from 0.3 on a step of 0.15 reaches 4500.
    const float table[8] = {0.1f, 0.1f, 0, 0, 0.3f, 0.15f, 0, 0};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(At<float>(bytes, at + 1 + 4 * size_t(k)), table[k]) << k;
    at += 1 + 32;
    // The first layer block in the file is the last written one.
    EXPECT_FLOAT_EQ(At<float>(bytes, at), 0.1f);
    EXPECT_EQ(At<uint32_t>(bytes, at + 4), 1u);
    // The file ends with the upper height of the extents and a count with all bits set, in place
    // of another layer block.
    EXPECT_FLOAT_EQ(At<float>(bytes, bytes.size() - 8), 0.6f);
    EXPECT_EQ(At<uint32_t>(bytes, bytes.size() - 4), 0xFFFFFFFFu);

    // Under two layers the table holds its count only.
    const std::string one = Write(folder, {layers[0]});
    EXPECT_EQ(uint8_t(one[one.find("\r\n\x1a") + 3 + 256]), 0);
    const ReadResult r = ReadAll<SlcFormat>(folder.WFile("w.slc"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.layers.size(), 1u);
}

TEST(SlcFormat, UnitsBlocksAndBoundaries)
{
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::pair<float, std::vector<std::vector<float>>>> blocks; // Z, boundaries
        std::vector<Layer> layers;
    };
    // A unit of 1 becomes 10000 in millimetres and 1 × 25.4 × 10000 = 254000 in inches. A boundary
    // whose last vertex repeats its first is expected as a contour, an open one as a run of kind
    // 0.
    const Case cases[] = {
        {"millimetres", "-SLCVER 2.0 -UNIT MM ", {{1, {{1, 0, 1, 1}}}}, {{10000, {}, {{0, {10000, 0, 10000, 10000}}}}}},
        {"INCH anywhere", "-SLCVER 2.0 -TYPE someinchpart ", {{1, {{1, 0, 1, 1}}}},
         {{254000, {}, {{0, {254000, 0, 254000, 254000}}}}}},
        {"B = 0 gives no entry", "", {{0.1f, {}}, {0.2f, {{0, 0, 1, 0, 1, 1, 0, 0}}}},
         {{2000, {{0, 0, 10000, 0, 10000, 10000, 0, 0}}, {}}}},
        {"equal heights in file order", "", {{0.1f, {{0, 0, 1, 0}}}, {0.1f, {{0, 0, 2, 0}}}},
         {{1000, {}, {{0, {0, 0, 10000, 0}}}}, {1000, {}, {{0, {0, 0, 20000, 0}}}}}},
        {"boundaries of no or one vertex add nothing", "", {{0.1f, {{}, {5, 5}, {0, 0, 1, 0}}}},
         {{1000, {}, {{0, {0, 0, 10000, 0}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // An empty header text selects the default one, which is in millimetres.
        Bytes b = c.header.empty() ? Header() : Header(c.header);
        for (const auto& [z, boundaries] : c.blocks) {
            b.F32(z).U32(uint32_t(boundaries.size()));
            for (const std::vector<float>& v : boundaries) {
                // Two floats make one vertex, so {5, 5} is written with a count of 1 and {} with
                // 0.
                b.U32(uint32_t(v.size() / 2)).U32(0);
                for (float x : v)
                    b.F32(x);
            }
        }
        b.F32(1).U32(0xFFFFFFFFu);
        folder.Write("u.slc", b.data);
        const ReadResult r = ReadAll<SlcFormat>(folder.WFile("u.slc"));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.layers, c.layers);
    }
}

TEST(SlcFormat, DamagedFilesFail)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const auto make = [](auto&& f) {
        Bytes b = Header();
        f(b);
        return b.data;
    };
    // Counts are chosen to upset size arithmetic: 0x40000000 vertices of 8 bytes are 2^33 bytes,
    // which a 32-bit product would wrap to 0. The cases with 2^31 boundaries and with height 1e30
    // end in a proper terminator, so they have to fail on the value itself and not on a missing
    // end.
    const Case cases[] = {
        {"no header end", "-SLCVER 2.0 -UNIT MM " + std::string(300, ' ')},
        {"cut reserved block", "-SLCVER 2.0\r\n\x1a" + std::string(100, ' ')},
        {"sampling table beyond the file", make([](Bytes& b) { b.data.resize(b.data.size() - 17); b.U8(200); })},
        {"boundary count beyond the file", make([](Bytes& b) { b.F32(0).U32(1000000).U32(0).U32(0); })},
        {"boundary count of 2^31", make([](Bytes& b) { b.F32(0).U32(0x80000000u).F32(0).U32(0xFFFFFFFFu); })},
        {"vertex count beyond the file", make([](Bytes& b) { b.F32(0).U32(1).U32(0x40000000u).U32(0); })},
        {"no terminator", make([](Bytes& b) { b.F32(0).U32(1).U32(2).U32(0).F32(0).F32(0).F32(1).F32(1); })},
        {"height beyond 32 bits", make([](Bytes& b) { b.F32(1e30f).U32(1).U32(0).U32(0).F32(1).U32(0xFFFFFFFFu); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("d.slc", c.bytes);
        const ReadResult r = ReadAll<SlcFormat>(folder.WFile("d.slc"));
        EXPECT_FALSE(r.ok);
    }
}

} // namespace
