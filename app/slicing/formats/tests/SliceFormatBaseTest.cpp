/*
 * Tests what MSliceFormat gives to each concrete format: turning a layer record into an M2DSlice,
 * remembering file positions and copying the sections between them, and exchanging two files.
 * RecordFormat stands in for a real format by returning a preset record and giving access to its
 * file. The layer table is tested on its own. Tests that need files on disk use the SliceFiles
 * fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "slicing/formats/MSliceFormat.h"

namespace {

// A format whose every layer is the record it was given, and whose file is reachable.
class RecordFormat : public MSliceFormat {
public:
    std::vector<CONTOUR_POINT> points;
    bool closed = true;
    int32_t z = 0;

    bool ReadLayerTable(SliceLayerTable&) override { return false; }
    bool OpenRead(const MFileName& name) override { return m_file.OPEN_READ(name); }
    bool OpenWrite(const MFileName&) override { return false; }
    bool Close() override
    {
        m_file.CLOSE();
        return true;
    }
    bool ReadHeader() override { return true; }
    // Adds a copy of the preset points as one contour, a single vector of kind 1, and the height.
    // Each call appends the same content, which is what lets a second ReadSlice show whether old
    // content was dropped.
    bool ReadLayerContours(SliceLayerData& layer, bool) override
    {
        CONTOUR* c = AppendContour(&layer.contours, int32_t(points.size()), closed);
        std::copy(points.begin(), points.end(), c->points);
        const int32_t v[4] = {1, 2, 3, 4};
        AddPolyline(&layer.polylines, v, 4, 1);
        layer.value = z;
        return true;
    }
    MFile& File() { return m_file; }
};

// The test's own folder, gone with its files also when the test fails.
struct SliceFiles : ::testing::Test {
    testsupport::TempFolder temp{"slice-format-"};
    std::filesystem::path TempPath(const char* name) const { return temp.File(name); }
};

TEST(SliceFormatBase, ReadSliceReducesRepeatsAndKeepsASetHeight)
{
    RecordFormat format;
    // Eight points shrink to four: the doubled (0, 0), the tripled (10, 10) and the closing (0, 0)
    // each leave one point behind.
    format.points = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {10, 10}, {0, 10}, {0, 0}};
    format.z = 42;
    M2DSlice unset;
    ASSERT_TRUE(format.ReadSlice(unset));
    EXPECT_EQ(unset.GetHeight(), 42);
    const M2DSliceContourLayer& layer = unset.GetContours().GetLayer();
    ASSERT_EQ(layer.GetCount(), 1u);
    EXPECT_EQ(layer.head->pointCount, 4u);
    EXPECT_TRUE(layer.head->closed);
    EXPECT_TRUE(layer.head->outer);
    ASSERT_NE(unset.GetVectors().GetLayer().head, nullptr);
    EXPECT_EQ(unset.GetVectors().GetLayer().head->size(), 1u);

    // A second read replaces the content; a slice with a height keeps it.
    M2DSlice set(M2DSliceZRange(5));
    ASSERT_TRUE(format.ReadSlice(set));
    ASSERT_TRUE(format.ReadSlice(set));
    EXPECT_EQ(set.GetHeight(), 5);
    EXPECT_EQ(set.GetContours().GetLayer().GetCount(), 1u);
    EXPECT_FALSE(set.IsUnchanged());
}

TEST_F(SliceFiles, MarkedSectionsCopyLastFirst)
{
    const std::filesystem::path source = TempPath("marks-source"), target = TempPath("marks-target");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // format opens it. Head, each letter group and tail are 4 bytes long, which gives the marks 4,
    // 8, 12 and 16.
    std::ofstream(source) << "headAAAABBBBCCCCtail";
    struct Case {
        std::vector<int64_t> marks;
        std::string copied;
    };
    // Neighbouring marks bound a section, so n marks give n - 1 sections, and none or one copy
    // nothing. Bytes outside the outer marks stay out: {4, 8, 12, 16} leaves head and tail behind.
    const std::vector<Case> cases = {
        {{}, ""}, {{4}, ""}, {{4, 8, 12, 16}, "CCCCBBBBAAAA"}, {{0, 20}, "headAAAABBBBCCCCtail"}};
    for (const Case& c : cases) {
        RecordFormat format;
        ASSERT_TRUE(format.OpenRead(MFileName(source.wstring().c_str())));
        for (int64_t m : c.marks) {
            // MarkPosition records where the file stands, so each seek has to come before its
            // mark.
            ASSERT_TRUE(format.File().SEEK(m, 0));
            format.MarkPosition();
        }
        MFile out;
        ASSERT_TRUE(out.OPEN_WRITE(MFileName(target.wstring().c_str())));
        EXPECT_TRUE(format.CopyMarkedSections(out));
        // Closed before the stream below reads the target, so that all output has reached the
        // file.
        out.CLOSE();
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.copied);
    }
    // Marks that fall back, or run past the end, fail.
    RecordFormat format;
    ASSERT_TRUE(format.OpenRead(MFileName(source.wstring().c_str())));
    // The section from 8 to 4 would have a length of -4.
    for (int64_t m : {8, 4}) {
        format.File().SEEK(m, 0);
        format.MarkPosition();
    }
    MFile out;
    ASSERT_TRUE(out.OPEN_WRITE(MFileName(target.wstring().c_str())));
    EXPECT_FALSE(format.CopyMarkedSections(out));
    out.CLOSE();
}

// Sections past 4 GiB (a sparse file, no disk used) are found by their full positions.
TEST_F(SliceFiles, MarksBeyondFourGigabytes)
{
    const std::filesystem::path source = TempPath("marks-large"), target = TempPath("marks-large-out");
    // Six bytes past 2^32. Cut to 32 bits it would be 6, which lies in the zero-filled gap, so a
    // lost upper half would copy zeros and not the text.
    const int64_t far = (int64_t(1) << 32) + 6;
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Extends the empty file without writing data; the text then goes to its end, at offset
        // far.
        ASSERT_EQ(::ftruncate(fileno(f), far), 0);
        std::fseek(f, 0, SEEK_END);
        std::fputs("farend", f);
        std::fclose(f);
    }
    RecordFormat format;
    ASSERT_TRUE(format.OpenRead(MFileName(source.wstring().c_str())));
    for (int64_t m : {far, far + 3, far + 6}) {
        ASSERT_TRUE(format.File().SEEK(m, 0));
        format.MarkPosition();
    }
    EXPECT_EQ(format.GetMarks().front(), far);
    MFile out;
    ASSERT_TRUE(out.OPEN_WRITE(MFileName(target.wstring().c_str())));
    EXPECT_TRUE(format.CopyMarkedSections(out));
    out.CLOSE();
    std::ifstream in(target);
    // The sections "far" and "end" come out in reverse order.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "endfar");
    format.Close();
}

TEST(SliceFormatBase, LayerTableKeepsFileOrderOfEqualHeights)
{
    SliceLayerTable table;
    // An entry holds the position in the file, then the least and greatest x and the least and
    // greatest y.
    table.Add(20, {100, 0, 5, 0, 5});
    table.Add(10, {200, -3, 1, 0, 1});
    table.Add(20, {300, 0, 9, 2, 7});
    ASSERT_EQ(table.layers.size(), 3u);
    std::vector<int64_t> order;
    for (const auto& [z, e] : table.layers)
        order.push_back(e.position);
    // Sorted by height: 10 comes first, then both entries at 20 in the order they were added. An
    // equal height neither replaces nor merges an entry.
    EXPECT_EQ(order, (std::vector<int64_t>{200, 100, 300}));
    // The table's own limits span all entries: -3 comes from the second, 9 and 7 from the third.
    EXPECT_EQ(table.minX, -3);
    EXPECT_EQ(table.maxX, 9);
    EXPECT_EQ(table.maxY, 7);
}

TEST_F(SliceFiles, SwapFileNamesExchangesFiles)
{
    const std::filesystem::path a = TempPath("swap-a"), b = TempPath("swap-b");
    std::ofstream(a) << "a";
    // The files differ in size, so the sizes alone show that the contents changed places.
    std::ofstream(b) << "bb";
    ASSERT_TRUE(MSliceFormat::SwapFileNames(MFileName(a.wstring().c_str()), MFileName(b.wstring().c_str())));
    EXPECT_EQ(std::filesystem::file_size(a), 2u);
    EXPECT_EQ(std::filesystem::file_size(b), 1u);
}

} // namespace
