#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "LayerRecordSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/SCDBFormat.h"

namespace {

using testsupport::TempFolder;
using namespace layertest;

uint32_t Be(const std::string& b, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
int32_t I(const std::string& b, size_t at) { return int32_t(Be(b, at)); }
float F(const std::string& b, size_t at) { return std::bit_cast<float>(Be(b, at)); }
double D(const std::string& b, size_t at) { return std::bit_cast<double>(uint64_t(Be(b, at)) << 32 | Be(b, at + 4)); }

bool Write(const TempFolder& folder, const std::string& name, const std::vector<Layer>& layers, int32_t thickness = 1000)
{
    SCDBFormat format;
    MSliceFileParameters p;
    p.sliceThickness = thickness;
    format.SetParameters(p);
    const std::wstring path = folder.WFile(name);
    EXPECT_TRUE(format.OpenWrite(MFileName(path.c_str())));
    bool ok = true;
    for (const Layer& l : layers) {
        Record r(l);
        UpdateListContourBounds(&r.list);
        ok = format.WriteLayer(r.list, 0, false) && ok;
    }
    EXPECT_TRUE(format.Close());
    return ok;
}

TEST(SCDBFormat, GoldenLayerRecords)
{
    TempFolder folder;
    // An empty layer: the fixed part and the end marker, four blocks.
    ASSERT_TRUE(Write(folder, "empty.007", {Layer{5000, {}, {}}}));
    const std::string e = folder.Read("empty.007");
    ASSERT_EQ(e.size(), 1024u + 128u);
    const std::vector<int32_t> head = {2, 1, 0, 0, 0, 0, 0, 0, 36, 32, 4, 1};
    for (size_t k = 0; k < head.size(); ++k)
        EXPECT_EQ(I(e, 4 * k), head[k]) << k;
    EXPECT_EQ(I(e, 1024), 10);
    EXPECT_EQ(I(e, 1028), 4);
    EXPECT_EQ(I(e, 1032), 7);
    EXPECT_EQ(e.substr(1044, 12), "empty.007   ");
    EXPECT_EQ(I(e, 1024 + 64), 7);
    EXPECT_EQ(I(e, 1024 + 68), 0);
    EXPECT_FLOAT_EQ(F(e, 1024 + 72), 0.5f);
    EXPECT_FLOAT_EQ(F(e, 1024 + 80), 0.1f);
    EXPECT_EQ(I(e, 1024 + 96), -1);
    EXPECT_EQ(I(e, 1024 + 100), -1);
    // The empty box's x and y are 0.
    EXPECT_EQ(D(e, 64), 0.0);
    EXPECT_EQ(D(e, 64 + 16), 0.5);

    // A triangle and a two-segment run; the header carries the last layer's box and Z.
    ASSERT_TRUE(Write(folder, "t.12", {Layer{1000, {}, {}},
                                       Layer{20000, {{0, 0, 10000, 0, 0, 30000}}, {{3, {0, 0, 5000, 0, 5000, 0, 5000, 5000}}, {2, {1, 1, 2, 2}}}}}));
    const std::string t = folder.Read("t.12");
    const size_t second = 1024 + 128;
    ASSERT_EQ(t.size(), second + 96 + 96 + 96 + 32);
    EXPECT_EQ(I(t, second + 4), 10);
    EXPECT_EQ(I(t, second + 8), 12);
    EXPECT_EQ(I(t, second + 68), 2);
    const size_t triangle = second + 96;
    const std::vector<int32_t> sub = {10, 2, 48, 1, 2};
    for (size_t k = 0; k < sub.size(); ++k)
        EXPECT_EQ(I(t, triangle + 4 * k), sub[k]) << k;
    EXPECT_EQ(t.substr(triangle + 20, 12), "gl1         ");
    const float points[] = {0, 0, 2, 1, 0, 2, 0, 3, 2, 0, 0, 2};
    for (size_t k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(F(t, triangle + 32 + 4 * k), points[k]) << k;
    EXPECT_EQ(t.substr(triangle + 80, 16), std::string(16, '\0'));
    const size_t run = triangle + 96;
    EXPECT_EQ(I(t, run + 4), 2);
    EXPECT_EQ(I(t, run + 8), 36);
    EXPECT_EQ(t.substr(run + 20, 12), "gl2         ");
    EXPECT_EQ(I(t, 32), 32 + 10);
    EXPECT_EQ(I(t, 40), 10);
    const double box[] = {0, 0, 2, 1, 3, 2, 0.5, 1.5, 2};
    for (size_t k = 0; k < 9; ++k)
        EXPECT_DOUBLE_EQ(D(t, 64 + 8 * k), box[k]) << k;
    EXPECT_EQ(I(t, 136), 1);
    EXPECT_EQ(I(t, 140), 1);
    const double doubles[] = {0.01, 0.0001, 1e-6, 0.1, 2, 2, 0.1, 0};
    for (size_t k = 0; k < 8; ++k)
        EXPECT_DOUBLE_EQ(D(t, 256 + 8 * k), doubles[k]) << k;
}

TEST(SCDBFormat, LayerNumberFromTheExtension)
{
    TempFolder folder;
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case& c : {Case{"a.007", true}, Case{"a.abc", false}, Case{"a", false}, Case{"a.-1", false}, Case{"a.7x", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(folder, c.name, {Layer{0, {{0, 0, 1, 0, 1, 1}}, {}}}), c.ok);
        if (!c.ok) {
            EXPECT_EQ(folder.Read(c.name).size(), 1024u);
        }
    }
}

TEST(SCDBFormat, IndexedLayerFileReadsBack)
{
    TempFolder folder;
    ASSERT_TRUE(Write(folder, "part.3", {Layer{20000, {{0, 0, 10000, 0, 0, 30000}}, {{3, {0, 0, 5000, 0, 5000, 0, 5000, 5000}}}}}));
    struct Case {
        const char* what;
        std::string index;
        bool ok;
    };
    const Case cases[] = {
        {"bare name", "header\n$m 0 0 2 1 3 2 part.3\n", true},
        {"a folder in the name", "$m 0 0 2 1 3 2 ../part.3\n", false},
        {"a NUL inside the name", std::string("$m 0 0 2 1 3 2 part.3\0x\n", 24), false},
        {"the index file itself", "$m 0 0 2 1 3 2 index.txt\n", false},
        {"a word past 256 characters", "$m 0 0 2 1 3 2 " + std::string(300, 'x') + "\n", false},
        {"not a number", "$m 0 0 two 1 3 2 part.3\n", false},
        {"no $m", "0 0 2 1 3 2 part.3\n", false},
        {"missing file", "$m 0 0 2 1 3 2 part.4\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("index.txt", c.index);
        SCDBFormat format;
        ASSERT_TRUE(format.OpenRead(MFileName(folder.WFile("index.txt").c_str())));
        SliceLayerTable table;
        EXPECT_FALSE(format.ReadLayerTable(table));
        Record r;
        EXPECT_EQ(format.ReadLayerContours(r.list, true), c.ok);
        if (c.ok) {
            EXPECT_EQ(r.Plain(), (Layer{20000, {{0, 0, 10000, 0, 0, 30000}}, {{1, {0, 0, 5000, 0, 5000, 0, 5000, 5000}}}}));
        }
    }
}

} // namespace
