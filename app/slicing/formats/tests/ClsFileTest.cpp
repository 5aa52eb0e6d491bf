/*
 * Builds slice files part by part for layout versions 1 to 5 and checks what MCLSliceFileReader
 * and ClsFormat make of them. Cls writes the single parts, Layer strings them into a full layer,
 * and Cls5 adds the version 5 frame with footer and layer table. ClsImport stores the bytes as
 * main.cls and imports them into a Stack, whose slices LayerText renders as one string for
 * comparison. Layers must be appended before Footer runs, because Footer records the current end
 * of the data in the header.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "slicing/formats/ClsFileReader.h"
#include "slicing/formats/ClsFormat.h"
#include "slicing/operations/M2DSliceKernel.h"
#include "platform/win/CodePage.h"

namespace {

using namespace formattest;
using VT = M2DSliceVectorTypeInfo;
using Points = std::vector<int32_t>;

// A CLS file put together part by part for one file version.
struct Cls {
    // Chooses the layout to write. The number in the header text is Header's own argument, so the
    // two can differ.
    int version;
    Bytes b;

    Cls& Tag(const char* v5, const char* old)
    {
        b.Text(version >= 5 ? v5 : old);
        return *this;
    }
    // Older layouts have no closing tags, so nothing is written for them; where a part ends
    // follows from its counts.
    Cls& End(const char* v5)
    {
        if (version >= 5)
            b.Text(v5);
        return *this;
    }
    Cls& Header(int32_t written)
    {
        std::string text = "DIVAZOZ Odire Slice File version " + std::string(written < 10 ? "000" : "00") +
                           std::to_string(written) + ";";
        // Zero bytes pad the text to a fixed 256, so the parts after it start at a known place.
        // Version 4 and later add 256 spaces.
        text.resize(256, '\0');
        Tag("CLS", "").Tag("HEADER", "");
        b.Text(text);
        if (version >= 4)
            b.Text(std::string(256, ' '));
        return *this;
    }
    // model, region, kind and process only in version 5, the outer byte from version 4.
    Cls& Contour(const Points& xy, bool outer = true, std::vector<int32_t> attributes = {0, 0, 0, 0})
    {
        Tag("CONTOUR", "");
        if (version >= 5)
            for (int32_t a : attributes)
                b.I32(a);
        if (version >= 4)
            b.U8(outer ? 1 : 0);
        b.I32(int32_t(xy.size() / 2));
        for (int32_t v : xy)
            b.I32(v);
        return End("EO_CONTOUR");
    }
    Cls& Border(const std::vector<Points>& contours)
    {
        Tag("BORDER", "NEW_BORDER").b.I32(int32_t(contours.size()));
        for (const Points& c : contours)
            Contour(c);
        return End("EO_BORDER");
    }
    Cls& Island(const Points& xy, bool outer, std::vector<int32_t> attributes = {0, 0, 0, 0})
    {
        Tag("ISLAND", "NEW_ISLAND").b.I32(0).I32(0).I32(0).I32(0);
        Tag("BORDER", "NEW_BORDER").b.I32(1);
        Contour(xy, outer, attributes);
        return End("EO_BORDER").End("EO_ISLAND");
    }
};

const Points kSquare = {0, 0, 0, 100, 100, 100, 100, 0};               // clockwise
const Points kCounterClockwise = {0, 0, 100, 0, 100, 100, 0, 100};     // turned when an island
const Points kBeam = {10, 10, 10, 90, 90, 90, 90, 10};

// One layer of every part the version has.
void Layer(Cls& f, int32_t z, std::vector<int32_t> attributes = {3, 1, 1, 9})
{
    f.Tag("LAYER", "NEW_LAYER").b.I32(z);
    if (f.version < 5)
        f.b.I32(1).I32(1);
    f.Tag("BORDER", "NEW_BORDER").b.I32(1);
    f.Contour(kSquare, true, attributes);
    f.End("EO_BORDER");
    if (f.version >= 2)
        f.Border({kBeam});
    if (f.version >= 3) {
        f.b.Text("INC_OFFSETS").I32(1);
        f.Border({{20, 20, 20, 80, 80, 80}});
        f.b.I32(0);
        f.End("EO_INC_OFFSETS");
    }
    if (f.version < 5) {
        f.b.Text("NEW_QUADRANT").I32(0).I32(0).I32(0).I32(0);
        // Version 1 has two bare borders here, expected back with index 3 as 0 for the first and 1
        // for the second. Versions 2 to 4 have islands instead: one in the skin, none in the core.
        if (f.version == 1) {
            f.Border({{1, 1, 1, 2, 2, 2}}).Border({{3, 3, 3, 4, 4, 4}});
        } else {
            f.b.Text("NEW_SKIN").I32(1);
            f.Island(kCounterClockwise, true);
            f.b.Text("NEW_CORE").I32(0);
        }
        if (f.version == 4)
            f.b.Text("SUPPORT"), f.Border({{5, 5, 5, 6, 6, 6}});
        return;
    }
    f.b.Text("SUPPORT");
    f.Border({{5, 5, 5, 6, 6, 6}}).End("EO_SUPPORT");
    f.b.Text("ISLANDS").I32(1);
    // Kind 4 marks support without a type of its own; region 2 is the skin.
    f.Island(kCounterClockwise, false, {2, 2, 4, 8});
    f.End("EO_ISLANDS");
    f.b.Text("DATA_BLOCKS").I32(2);
    // Hatching (kind 5) of process 17: a run of three points, one of one point, one of none.
    f.b.Text("DATA_BLOCK").I32(4).I32(2).I32(5).I32(17).I32(3);
    // A run is a count followed by that many points. The first, 0,0 10,0 10,10, gives two vectors;
    // the runs of one point and of none give no vector but must still be stepped over correctly.
    f.b.I32(3).I32(0).I32(0).I32(10).I32(0).I32(10).I32(10).I32(1).I32(7).I32(7).I32(0);
    f.b.Text("EO_DATA_BLOCK");
    // Kind 8 holds separate points: a single count of 2, then 1,2 and 3,4, without runs. Region 0
    // leaves index 3 unset in the expected text.
    f.b.Text("DATA_BLOCK").I32(4).I32(0).I32(8).I32(0).I32(2).I32(1).I32(2).I32(3).I32(4).Text("EO_DATA_BLOCK");
    f.End("EO_DATA_BLOCKS").End("EO_LAYER");
}

// An index of -1 is not set and is left out, as are flags of 0, so the expected texts list just
// what the reader filled in.
std::string TypeOf(const VT& t)
{
    std::ostringstream o;
    o << hvn::win::WideToUtf8(VT::GetTypeName(t.type));
    for (int i = 0; i < VT::INDEX_COUNT; ++i)
        if (t.indices[i] != -1)
            o << " i" << i << "=" << t.indices[i];
    if (t.flags)
        o << " f" << int(t.flags);
    return o.str();
}

std::string ContoursText(const M2DSliceContourLayer& layer)
{
    std::ostringstream o;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        o << "[" << TypeOf(c->GetVectorType()) << (c->closed ? "" : " open") << (c->outer ? "" : " hole") << ":";
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            o << " " << p->x << "," << p->y;
        o << "]";
    }
    return o.str();
}

// Everything a layer of the reader fills: contours, additional contours, blocks, points.
std::string LayerText(M2DSlice& s)
{
    // The Load calls come first because the getters below return the layers they fill. ClsImport
    // has already closed its file by then, so loading an imported slice must not need that MFile
    // open.
    s.LoadContours();
    s.LoadAdditionalContours();
    s.LoadVectors();
    s.LoadPoints();
    std::ostringstream o;
    o << "h" << s.GetHeight() << " " << ContoursText(s.GetContours().GetLayer()) << " |"
      << ContoursText(s.GetAdditionalContours().GetLayer()) << " |";
    for (const M2DSliceVectorBlock* b = s.GetVectors().GetLayer().head; b; b = b->next) {
        o << "[" << TypeOf(b->GetVectorType()) << ":";
        for (const M2DSliceVector& v : *b)
            o << " " << v.x1 << "," << v.y1 << "-" << v.x2 << "," << v.y2;
        o << "]";
    }
    for (const M2DSlicePointBlock* b = s.GetPoints().GetLayer().head; b; b = b->next)
        o << "[" << TypeOf(b->GetVectorType()) << ": " << b->size() << " points]";
    return o.str();
}

struct ClsImport {
    testsupport::TempFolder folder{"cls-"};
    Stack stack;
    MFile file;
    // main.cls stays in the folder afterwards, which lets tests open it again through ClsFormat.
    // Side files have to be written before this call, since the import reads them.
    bool Read(const std::string& bytes, int32_t* version = nullptr)
    {
        folder.Write("main.cls", bytes);
        EXPECT_TRUE(file.OPEN_READ(Name(folder, "main.cls")));
        MCLSliceFileReader reader(file, &stack);
        const bool ok = reader.ReadClsFile();
        if (version)
            *version = reader.GetVersion();
        file.CLOSE();
        return ok;
    }
};

// A version 5 file's frame around its layers: header, parameter sets, layer count, the
// layers, the footer with the side files and the layer table.
struct Cls5 {
    Cls f{5, {}};
    // Offset of the two zero words in the header that hold the footer's position, high word first.
    size_t footerField = 0;
    size_t layersStart = 0;
    explicit Cls5(int32_t layerCount, int32_t parameterEntries = 2)
    {
        f.Header(5);
        footerField = f.b.data.size();
        f.b.I32(0).I32(0).Text("EO_HEADER");
        f.b.Text("PARSETS").I32(1).Text("PARSET").I32(0).I32(parameterEntries);
        // e % 11 keeps the entry ids within 0 to 10, so with 12 entries it is their number that is
        // out of range, not an id.
        for (int32_t e = 0; e < parameterEntries; ++e)
            f.b.I32(e % 11).Raw({0, 0, 0x01, 0x2C}); // 300, most significant byte first
        f.b.Text("EO_PARSET").Text("EO_PARSETS").Text("LAYERS").I32(layerCount);
        layersStart = f.b.data.size();
    }
    // Call it once, after the last layer: it closes the layer section and takes the current size
    // as the footer's position. A table row is a file index and the high and low words of an
    // offset. Index -1 means the main file; other indices refer to the names in files.
    void Footer(const std::vector<std::pair<int32_t, std::string>>& files,
                const std::vector<std::tuple<int32_t, uint32_t, uint32_t>>& table)
    {
        f.b.Text("EO_LAYERS");
        const uint32_t at = uint32_t(f.b.data.size());
        // Fills the low word of the header's offset field; the high word stays 0, which is enough
        // below 4 GiB.
        std::memcpy(&f.b.data[footerField + 4], &at, 4);
        f.b.Text("FOOTER").Text("FILE_EXTENSION_TABLE").I32(int32_t(files.size()));
        for (const auto& [index, name] : files)
            f.b.Text("FILE_INFO").I32(index).I32(int32_t(name.size())).Text(name).Text("EO_FILE_INFO");
        f.b.Text("EO_FILE_EXTENSION_TABLE").Text("LAYER_TABLE").I32(int32_t(table.size()));
        for (const auto& [index, high, low] : table)
            f.b.I32(index).U32(high).U32(low);
        f.b.Text("EO_LAYER_TABLE").Text("EO_FOOTER").Text("EO_CLS");
    }
};

TEST(ClsFile, EveryVersionImportsWithItsTypes)
{
    const std::string border = "[Border:";
    // Types: i0 model, i3 core 2D, i8 process parameters / 4; the additional contours in
    // file order with the tags of their parts.
    const std::string main5 = "[Border i0=3 i3=1 i8=2: 0,0 0,100 100,100 100,0]";
    struct Case {
        int version;
        std::string text;
    };
    const std::string beam = "[Border: 10,10 10,90 90,90 90,10]";
    // In versions 2 to 4 the closed island is turned round but keeps its first point: 0,0 100,0
    // 100,100 0,100 becomes 0,0 0,100 100,100 100,0. In version 5 its outer byte is 0, it is
    // expected open, and it is reversed end to end, from 0,100 to 0,0.
    const std::vector<Case> cases = {
        {1, "h50 [Border: 0,0 0,100 100,100 100,0] |[General i3=0 i5=0: 1,1 1,2 2,2][General i3=1 i5=0: 3,3 3,4 4,4] |"},
        {2, "h50 [Border: 0,0 0,100 100,100 100,0] |" + beam + "[General i3=0 i5=0: 0,0 0,100 100,100 100,0] |"},
        {3, "h50 [Border: 0,0 0,100 100,100 100,0] |" + beam +
                "[BorderAdditional i2=0: 20,20 20,80 80,80][General i3=0 i5=0: 0,0 0,100 100,100 100,0] |"},
        {4, "h50 [Border: 0,0 0,100 100,100 100,0] |" + beam +
                "[BorderAdditional i2=0: 20,20 20,80 80,80][General i3=0 i5=0: 0,0 0,100 100,100 100,0]"
                "[General f2: 5,5 5,6 6,6] |"},
        {5, "h50 " + main5 + " |" + beam +
                "[BorderAdditional i2=0: 20,20 20,80 80,80][General f2: 5,5 5,6 6,6]"
                "[General i0=2 i3=0 i8=2 f2 open: 0,100 100,100 100,0 0,0] |"
                "[Hatching i0=4 i3=0 i8=4: 0,0-10,0 10,0-10,10][General i0=4 i8=0: 2 points]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string bytes;
        if (c.version < 5) {
            Cls f{c.version, {}};
            f.Header(c.version);
            Layer(f, 50);
            Layer(f, 60);
            bytes = f.b.data;
        } else {
            Cls5 f(2);
            Layer(f.f, 50);
            const uint32_t second = uint32_t(f.f.b.data.size());
            Layer(f.f, 60);
            f.Footer({}, {{-1, 0, uint32_t(f.layersStart)}, {-1, 0, second}});
            bytes = f.f.b.data;
        }
        ClsImport import;
        int32_t version = 0;
        ASSERT_TRUE(import.Read(bytes, &version));
        EXPECT_EQ(version, c.version);
        ASSERT_EQ(import.stack.GetSliceCount(), 2u);
        EXPECT_EQ(LayerText(*import.stack.GetSlice(0)), c.text);
        // Older versions have no layer table, so height 60 is found there only if the first layer
        // was read to its exact end.
        EXPECT_EQ(import.stack.GetSlice(1)->GetHeight(), 60);
    }
    // A part border's rings are material or holes by their own direction.
    Cls f{3, {}};
    f.Header(3);
    f.b.Text("NEW_LAYER").I32(7).I32(0).I32(0);
    // The layer stops after the offsets, without a quadrant, and still imports. Version 3 has no
    // outer byte: the clockwise square comes out as material and the counter-clockwise ring as a
    // hole because of their point order.
    f.Border({kSquare, {20, 20, 80, 20, 80, 80, 20, 80}}).Border({}).b.Text("INC_OFFSETS").I32(0).I32(0);
    ClsImport import;
    ASSERT_TRUE(import.Read(f.b.data));
    ASSERT_EQ(import.stack.GetSliceCount(), 1u);
    EXPECT_EQ(LayerText(*import.stack.GetSlice(0)),
              "h7 [Border: 0,0 0,100 100,100 100,0][Border hole: 20,20 80,20 80,80 20,80] | |");
}

TEST(ClsFile, LayersInSideFilesAndFarOffsets)
{
    ClsImport import;
    // Main file: one layer; side file 1: two consecutive layers; side file 2: one layer
    // past 2 GiB (a sparse file), so the offset's low word has its top bit set.
    Cls5 main(4);
    Layer(main.f, 10);
    Cls side1{5, {}};
    // Four bytes ahead of the first layer make its offset 4, so reading from the start of the side
    // file would fail.
    side1.b.Text("junk");
    Layer(side1, 20);
    const uint32_t third = uint32_t(side1.b.data.size());
    Layer(side1, 30);
    Cls side2{5, {}};
    Layer(side2, 40);
    const uint64_t far = (uint64_t(1) << 31) + 16;
    // The first name carries a foreign folder, so its last part has to be looked up beside
    // main.cls. Index 1 is listed twice and other.cls is not written, so the import succeeds only
    // if the first name counts.
    main.Footer({{1, "C:\\jobs\\side1.cls"}, {2, "side2.cls"}, {1, "other.cls"}},
                {{-1, 0, uint32_t(main.layersStart)}, {1, 0, 4}, {1, 0, third}, {2, 0, uint32_t(far)}});
    import.folder.Write("side1.cls", side1.b.data);
    {
        std::ofstream out(import.folder.File("side2.cls"), std::ios::binary);
        // Seeking past the end before writing leaves a hole, so where sparse files are supported
        // the 2 GiB take hardly any disk space.
        out.seekp(std::streamoff(far));
        out << side2.b.data;
    }
    ASSERT_TRUE(import.Read(main.f.b.data));
    ASSERT_EQ(import.stack.GetSliceCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(import.stack.GetSlice(i)->GetHeight(), int32_t(10 * (i + 1)));

    // The same through the format adapter: the table, then each layer by its position.
    ClsFormat format;
    ASSERT_TRUE(format.OpenRead(Name(import.folder, "main.cls")));
    SliceLayerTable table;
    ASSERT_TRUE(format.ReadLayerTable(table));
    ASSERT_EQ(table.layers.size(), 4u);
    EXPECT_EQ(table.maxX, 100);
    ASSERT_EQ(format.GetReader()->GetParameterSets().size(), 1u);
    // The parameter bytes are 00 00 01 2C, which is 1 * 256 + 44 = 300; in the opposite byte order
    // they would give 738263040.
    EXPECT_EQ(format.GetReader()->GetParameterSets()[0].LaserSpeed, 300);
    std::vector<std::string> texts;
    for (const auto& [z, entry] : table.layers) {
        M2DSlice slice;
        ASSERT_TRUE(format.SeekLayer(entry.position));
        ASSERT_TRUE(format.ReadSlice(slice));
        texts.push_back(LayerText(slice));
    }
    // The table goes by height, so the last text belongs to height 40, the layer at the far offset
    // in side2.cls.
    EXPECT_EQ(texts.back(), LayerText(*import.stack.GetSlice(3)));
    ASSERT_TRUE(format.SeekLayer(table.layers.begin()->second.position));
    SliceLayerData record;
    InitListContour(&record);
    ASSERT_TRUE(format.ReadLayerContours(record, true));
    EXPECT_EQ(record.value, 10);
    ASSERT_GT(record.contours.count, 0);
    EXPECT_EQ(record.contours.head->kind, M2DSliceUtilities::CodeMainContour);
    EXPECT_EQ(record.maxX, 100);
    ClearListContour(&record);
    format.Close();
}

TEST(ClsFile, DamagedFilesFailTheImport)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        Cls5 f(1, 12); // one entry more than a set may have
        Layer(f.f, 10);
        f.Footer({}, {{-1, 0, uint32_t(f.layersStart)}});
        cases.push_back({"12 parameter entries", f.f.b.data});
    }
    // Model and process values no vector type index can hold.
    for (const std::vector<int32_t>& attributes : {std::vector<int32_t>{32768, 1, 1, 9}, {3, 1, 1, 4 * 32768}, {3, 1, 1, -8}}) {
        // One value per case differs from the usual {3, 1, 1, 9}. Model 32768 is one past the
        // largest int16_t. Index 8 takes process / 4, so 4 * 32768 gives 32768 again and -8 gives
        // -2.
        Cls5 f(1);
        Layer(f.f, 10, attributes);
        f.Footer({}, {{-1, 0, uint32_t(f.layersStart)}});
        cases.push_back({"attribute out of range", f.f.b.data});
    }
    for (const char* name : {"..", ".", "", "sub/"}) {
        Cls5 f(1);
        f.Footer({{1, name}}, {{1, 0, 0}});
        cases.push_back({"side file outside the folder", f.f.b.data});
    }
    {
        Cls5 f(1);
        f.Footer({}, {{3, 0, 0}});
        cases.push_back({"file index without a name", f.f.b.data});
    }
    {
        Cls5 f(1);
        f.f.b.Text("LAYER").I32(1).Text("BORDER").I32(INT32_MAX);
        f.Footer({}, {{-1, 0, uint32_t(f.layersStart)}});
        cases.push_back({"contour count beyond the file", f.f.b.data});
    }
    {
        Cls5 f(1);
        // Written by hand because Footer takes the length from the name itself and could not
        // announce 1 << 30 bytes without supplying them.
        f.f.b.Text("EO_LAYERS").Text("FOOTER").Text("FILE_EXTENSION_TABLE").I32(1).Text("FILE_INFO").I32(1).I32(1 << 30);
        cases.push_back({"name length beyond the file", f.f.b.data});
    }
    {
        Cls f{9, {}};
        f.Header(9);
        cases.push_back({"version 9", f.b.data});
    }
    {
        Cls f{3, {}};
        // The layout is that of version 3, but the header text says 0, and that number is what
        // must be refused.
        f.Header(0);
        cases.push_back({"version 0", f.b.data});
    }
    for (const Case& c : cases) {
        ClsImport import;
        EXPECT_FALSE(import.Read(c.bytes)) << c.what;
        EXPECT_EQ(import.stack.GetSliceCount(), 0u) << c.what;
    }
    // Side names that are the main file itself or a device, though a file of that name
    // holds a good layer.
    Cls side{5, {}};
    Layer(side, 10);
    // Windows reserves device names regardless of case and extension, so Con.cls and LPT9.x count
    // as devices just like nul.
    for (const char* name : {"main.cls", "Con.cls", "com1", "LPT9.x", "nul"}) {
        Cls5 f(1);
        Layer(f.f, 10);
        // For main.cls the row points at the good layer in the main file itself; for the others it
        // points at offset 0 of a side file with a good layer. That leaves the name as the reason
        // to refuse.
        f.Footer({{1, name}}, {{1, 0, std::string_view(name) == "main.cls" ? uint32_t(f.layersStart) : 0}});
        ClsImport import;
        if (std::string_view(name) != "main.cls")
            import.folder.Write(name, side.b.data);
        EXPECT_FALSE(import.Read(f.f.b.data)) << name;
        EXPECT_EQ(import.stack.GetSliceCount(), 0u) << name;
    }
    // A table switching between two side files on every layer costs a layer's reading each
    // time; it is stopped long before it has read the files as often as it lists them.
    {
        Cls big{5, {}};
        big.b.Text("LAYER").I32(1).Text("BORDER").I32(1);
        // Round brackets make 20000 copies of 7, that is 10000 points or about 80 KB per layer.
        // Reading all 400 rows would take some 32 MB from two files of that size.
        big.Contour(Points(20000, 7));
        big.b.Text("EO_BORDER");
        big.Border({}).b.Text("INC_OFFSETS").I32(0).I32(0).Text("EO_INC_OFFSETS").Text("SUPPORT").Text("BORDER").I32(0).Text("EO_BORDER").Text("EO_SUPPORT");
        big.b.Text("ISLANDS").I32(0).Text("EO_ISLANDS").Text("DATA_BLOCKS").I32(0).Text("EO_DATA_BLOCKS").Text("EO_LAYER");
        std::vector<std::tuple<int32_t, uint32_t, uint32_t>> table;
        for (int k = 0; k < 400; ++k)
            table.push_back({1 + k % 2, 0, 0});
        Cls5 f(400);
        f.Footer({{1, "a.cls"}, {2, "b.cls"}}, table);
        ClsImport import;
        import.folder.Write("a.cls", big.b.data);
        import.folder.Write("b.cls", big.b.data);
        EXPECT_FALSE(import.Read(f.f.b.data));
        // Unlike in the cases above, a slice remains after the failure: one, for 400 rows that all
        // lead to layers of height 1.
        EXPECT_EQ(import.stack.GetSliceCount(), 1u);
    }
    // Older files end only where no byte is left for another layer; a layer cut short, or
    // a version 5 table listing more layers than are read, fails the import and the scan.
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        std::string bytes;
        if (version < 5) {
            Cls f{version, {}};
            f.Header(version);
            Layer(f, 50);
            Layer(f, 60);
            // A layer of these versions ends in a four-byte number, so dropping 3 bytes leaves one
            // byte of it: bytes remain, but not a whole layer.
            bytes = f.b.data.substr(0, f.b.data.size() - 3);
        } else {
            Cls5 f(2);
            Layer(f.f, 50);
            // Two layers are announced and one is written. The second row's offset is computed
            // before Footer runs, so it points to where EO_LAYERS will stand instead of a LAYER
            // tag.
            f.Footer({}, {{-1, 0, uint32_t(f.layersStart)}, {-1, 0, uint32_t(f.f.b.data.size())}});
            bytes = f.f.b.data;
        }
        ClsImport import;
        EXPECT_FALSE(import.Read(bytes));
        ClsFormat format;
        // Opening still succeeds because the header is whole; the missing layer data shows up in
        // the scan that ReadLayerTable makes.
        ASSERT_TRUE(format.OpenRead(Name(import.folder, "main.cls")));
        SliceLayerTable table;
        EXPECT_FALSE(format.ReadLayerTable(table));
        format.Close();
    }
    // The 12 entries fail the parameter sets, not the header.
    ClsImport import;
    import.folder.Write("main.cls", cases[0].bytes);
    // cases[0] has to stay the one with 12 entries. The reader gets no Stack, as reading the
    // header does without one, and the refused set leaves the list of parameter sets empty.
    ASSERT_TRUE(import.file.OPEN_READ(Name(import.folder, "main.cls")));
    MCLSliceFileReader reader(import.file, nullptr);
    EXPECT_TRUE(reader.ReadClsHeader());
    EXPECT_TRUE(reader.GetParameterSets().empty());
}

} // namespace
