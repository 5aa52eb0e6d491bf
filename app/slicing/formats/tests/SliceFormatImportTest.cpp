/*
 * Tests how a numeric format code leads to a reader and what the import leaves in the caller's
 * stack. Small builders produce one valid file per format, and WrittenBy lets two formats write
 * their own. The main test sends these bytes through ReadSliceFileByFormat for known and unknown
 * codes and compares the result, the layer heights and the file parameters. The remaining tests
 * look at CreateSliceFormat directly and at a layer whose reading fails halfway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "LayerRecordSupport.h"
#include "ZuvTestSupport.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/DXFFormat.h"
#include "slicing/formats/SCDBFormat.h"
#include "slicing/formats/SliceFormatImport.h"

namespace {

using formattest::Bytes;
using formattest::Stack;
using testsupport::TempFolder;

const std::string kMarker("\x01\x02\x01\x02\x03\x04\x7f", 7);

// Layers 60 (a square of side 1), 50 (side 2), 50 again (side 3), in file order.
std::string CliFile()
{
    Bytes b;
    // With units of 0.01 mm a file value of 1 is 100 units, so heights 0.6 and 0.5 become 60 and
    // 50, and the sides become 100, 200 and 300.
    b.Text("$$HEADERSTART\n$$BINARY\n$$UNITS/0.01\n$$VERSION/200\n$$LAYERS/3\n$$HEADEREND");
    for (auto [z, side] : {std::pair{0.6f, 1.0f}, {0.5f, 2.0f}, {0.5f, 3.0f}}) {
        // The 5 is the number of points below; the first is repeated to close the square.
        b.U16(127).F32(z).U16(130).I32(1).I32(0).I32(5);
        for (float v : {0.0f, 0.0f, side, 0.0f, side, side, 0.0f, side, 0.0f, 0.0f})
            b.F32(v);
    }
    return b.data;
}
std::string SslFile()
{
    // The same heights as CliFile, written in millimetres: 0.006 is 60 and 0.0001 is 1, so its
    // shapes have sides 1, 2 and 3.
    return "Slice V0\nUNITS(MM)\nSLICES()\n"
           "Z 0.006 0.001\n0 0\n0.0001 0\n0.0001 0.0001\nC\n"
           "Z 0.005 0.001\n0 0\n0.0002 0\n0.0002 0.0002\nC\n"
           "Z 0.005 0.001\n0 0\n0.0003 0\n0.0003 0.0003\nC\nEND\n";
}
std::string SliFile()
{
    Bytes b;
    b.Text("!SLICE= -VER 3.822 -RES 100 -HX 5 -HY 5 -ZS 10 -SLA 250\r\n\x1a" + kMarker);
    // Height 5 at resolution 100 is 500. Sixteen words are four vectors, each starting where the
    // last one ended.
    b.U8(0).U16(5).U8(1).U16(16);
    for (uint16_t v : {0, 0, 10, 0, 10, 0, 10, 10, 10, 10, 0, 10, 0, 10, 0, 0})
        b.U16(v);
    return b.data;
}
std::string SlcFile()
{
    Bytes b;
    // The 256 spaces are the reserved block, and the zero byte is an empty sampling table. The
    // layer at 0.5 mm becomes 5000.
    b.Text("-SLCVER 2.0 -UNIT MM\r\n\x1a").Text(std::string(256, ' ')).U8(0);
    b.F32(0.5f).U32(1).U32(4).U32(0);
    for (float v : {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f})
        b.F32(v);
    b.F32(0.6f).U32(0xFFFFFFFFu);
    return b.data;
}
// One layer at 0.5 with a closed square.
std::string FsFile()
{
    Bytes b;
    // Texts carry their length in front: 6 for the name here and 13 for the end text. A change to
    // either needs a new length byte.
    b.U8(6).Text("F&S2.1").U16(1);
    b.data.append(66, '\0');
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.5f})
        b.F32(v);
    b.data.append(33, '\0');
    b.Text("XX").U8(1).U16(0).U16(4);
    for (float v : {0.0f, 0.0f, 4.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f})
        b.F32(v);
    b.U8(13).Text("F&S_EndOfFile");
    return b.data;
}
std::string ClsFile(bool withLayer)
{
    std::string header = "DIVAZOZ Odire Slice File version 0003;";
    // The header fills 256 bytes whatever the length of its text; the records start right after
    // it.
    header.resize(256, '\0');
    Bytes b;
    b.Text(header);
    if (withLayer) {
        // The first number is the height and reaches the slice unscaled, as 7. Without this record
        // the file is a bare header, and its import is expected to fail.
        b.Text("NEW_LAYER").I32(7).I32(0).I32(0).Text("NEW_BORDER").I32(1).I32(4);
        for (int32_t v : {0, 0, 0, 100, 100, 100, 100, 0})
            b.I32(v);
        b.Text("NEW_BORDER").I32(0).Text("INC_OFFSETS").I32(0).I32(0);
    }
    return b.data;
}
std::string ZuvFile(bool withLayer)
{
    using namespace zuvtest;
    // The length of 14 keeps the closing zero byte, which a plain C string would lose.
    const std::string id("ZUV-Layerfile\0", 14);
    // Defines set 2 with scan parameter 8, the pair that the polyline refers to; the two must stay
    // the same.
    const std::string sets = ParameterSet(2, ScanParameter(8));
    return withLayer ? File({{50, Polyline({5, 5, 6, 6}, Reference(2, 8))}}, id, sets, 1000) : File({}, id, sets, 1000);
}
std::string WrittenBy(MSliceFormat& format, const TempFolder& folder, const std::string& name)
{
    const std::wstring path = folder.WFile(name);
    layertest::Record r(layertest::Layer{0, {{0, 0, 10, 0, 10, 10}}, {}});
    // A record built by hand gets its bounds worked out before it is handed to a writer.
    UpdateListContourBounds(&r.list);
    format.OpenWrite(MFileName(path.c_str()));
    // Finds the concrete class, because WriteLayer is called on the derived formats and not
    // through the base reference.
    if (auto* dxf = dynamic_cast<DXFFormat*>(&format))
        dxf->WriteLayer(r.list, 0, false);
    else if (auto* scdb = dynamic_cast<SCDBFormat*>(&format))
        scdb->WriteLayer(r.list, 0, false);
    // Has to come before Read, so that the whole file is on disk.
    format.Close();
    return folder.Read(name);
}

TEST(SliceFormatImport, EveryCodeTakesItsRoute)
{
    TempFolder folder;
    DXFFormat dxf;
    SCDBFormat scdb;
    const std::string dxfBytes = WrittenBy(dxf, folder, "w.dxf");
    const std::string scdbBytes = WrittenBy(scdb, folder, "w.001");
    // What should have happened to the stack's file parameters: left alone, replaced from the
    // file, or reset to defaults with just the path and code filled in.
    enum Parameters { Untouched, FromFile, PathAndCode };
    struct Case {
        int16_t code;
        std::string bytes;
        bool ok;
        std::vector<int32_t> heights; // besides the stack's own layer at 12345
        Parameters parameters;
        // The stack's own layer at 12345 beforehand (the CLS and ZUV routes judge the
        // stack's layers, and the ZUV import empties it).
        bool prefilled = true;
    };
    // Codes 7, 100 and -1 receive a perfectly valid file and still fail, which shows that the code
    // decides and the content is not consulted. Codes 15 and 33 have formats but bring in no
    // layers here, even from files those formats wrote themselves.
    const Case cases[] = {
        {0, CliFile(), true, {50, 60}, FromFile},
        {8, CliFile(), true, {50, 60}, FromFile},
        {9, CliFile(), true, {50, 60}, FromFile},
        {35, CliFile(), true, {50, 60}, FromFile},
        {36, CliFile(), true, {50, 60}, FromFile},
        {5, SslFile(), true, {50, 60}, FromFile},
        {3, SliFile(), true, {500}, Untouched},
        {4, SlcFile(), true, {5000}, Untouched},
        {6, FsFile(), true, {5000}, FromFile},
        {15, dxfBytes, false, {}, Untouched},
        {33, scdbBytes, false, {}, Untouched},
        {16, ClsFile(true), true, {7}, PathAndCode},
        {16, ClsFile(false), false, {}, Untouched, false},
        {42, ZuvFile(false), false, {}, Untouched, false},
        {42, ZuvFile(true), true, {500}, PathAndCode, false},
        {7, CliFile(), false, {}, Untouched},
        {100, CliFile(), false, {}, Untouched},
        {-1, CliFile(), false, {}, Untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Every case uses the same file name, so its extension cannot influence the route.
        folder.Write("in.bin", c.bytes);
        Stack stack;
        if (c.prefilled)
            stack.GetOrCreateSlice(12345);
        // Marker values that no route is expected to produce: if they survive, the parameters were
        // not touched.
        stack.GetFileParameters().formatCode = 999;
        stack.GetFileParameters().sliceThickness = 1234;
        const SliceImportRequest request{folder.WFile("in.bin"), &stack, -1};
        EXPECT_EQ(ReadSliceFileByFormat(request, c.code), c.ok);
        std::vector<int32_t> heights;
        for (uint32_t k = 0; k < stack.GetSliceCount(); ++k)
            if (stack.GetSlice(k)->GetHeight() != 12345)
                heights.push_back(stack.GetSlice(k)->GetHeight());
        EXPECT_EQ(heights, c.heights);
        if (c.prefilled) {
            EXPECT_NE(stack.FindSlice(12345), nullptr) << "the stack is not emptied";
        }
        const MSliceFileParameters& p = stack.GetFileParameters();
        switch (c.parameters) {
        case Untouched:
            EXPECT_EQ(p.formatCode, 999);
            EXPECT_EQ(p.sliceThickness, 1234);
            break;
        case FromFile:
            EXPECT_NE(p.formatCode, 999);
            break;
        case PathAndCode:
            EXPECT_EQ(p.formatCode, uint16_t(c.code));
            EXPECT_EQ(std::wstring(p.fileName.GET()), MFileName(folder.WFile("in.bin").c_str()).GET());
            // The marker 1234 has to be gone, which tells a reset apart from merely setting the
            // path and code.
            EXPECT_EQ(p.sliceThickness, MSliceFileParameters().sliceThickness);
            break;
        }
        // Equal heights: the later layer wins (the square of side 3).
        if (c.heights == std::vector<int32_t>{50, 60}) {
            M2DSlice* at50 = stack.FindSlice(50);
            ASSERT_NE(at50, nullptr);
            // Two file layers share height 50, but the stack holds one slice there. The leading
            // space makes the match start at a whole coordinate. Code 5 gives 3 where the others
            // give 300, because SslFile uses smaller shapes.
            EXPECT_NE(formattest::SliceText(*at50, false).find(c.code == 5 ? " 3,3" : " 300,300"), std::string::npos)
                << formattest::SliceText(*at50, false);
        }
    }
}

TEST(SliceFormatImport, FactoryAndBufferSizes)
{
    for (int16_t code : {0, 3, 4, 5, 6, 8, 9, 15, 16, 33, 35, 36})
        EXPECT_NE(CreateSliceFormat(code), nullptr) << code;
    // Code 42 has no format object, although ReadSliceFileByFormat imports it: that route does not
    // depend on this factory.
    for (int16_t code : {1, 2, 7, 42, 46, -1})
        EXPECT_EQ(CreateSliceFormat(code), nullptr) << code;
    // Zero and negative sizes fall back to 262144 bytes; a positive size is kept as given.
    for (auto [size, kept] : {std::pair{0, 262144u}, {-1, 262144u}, {-7, 262144u}, {4096, 4096u}})
        EXPECT_EQ(CreateSliceFormat(5, size)->GetBufferSize(), kept) << size;
}

// A layer that reads only partly: its height unread.
class HalfReadFormat : public DXFFormat {
public:
    bool OpenRead(const MFileName&) override { return true; }
    bool SeekLayer(int64_t) override { return true; }
    bool ReadLayerTable(SliceLayerTable& table) override
    {
        table.Add(700, SliceLayerEntry{});
        return true;
    }
    // Adds two vectors and then reports failure without setting layer.value, so the height from
    // the table is the one usable height.
    bool ReadLayerContours(SliceLayerData& layer, bool) override
    {
        const int32_t square[] = {0, 0, 5, 0, 5, 0, 5, 5};
        AddPolyline(&layer.polylines, square, 8, 1);
        return false;
    }
};

TEST(SliceFormatImport, ALayerReadPartlyKeepsTheScannedHeight)
{
    Stack stack;
    HalfReadFormat format;
    // The failed layer does not fail the import: the slice is still created with height 700 from
    // the table, and the two vectors added before the failure are kept.
    ASSERT_TRUE(ReadSliceFileThroughFormat({L"unused", &stack, -1}, format));
    ASSERT_EQ(stack.GetSliceCount(), 1u);
    EXPECT_EQ(stack.GetSlice(0)->GetHeight(), 700);
    EXPECT_EQ(formattest::SliceText(*stack.GetSlice(0), false), "h700\nB: 0,0-5,0 5,0-5,5\n");
}

} // namespace
