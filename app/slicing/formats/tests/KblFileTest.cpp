/*
 * Tests reading and writing of kbl files, which hold an XML-like header followed by nested binary
 * records. Each record starts with a 16-bit type and a 32-bit length; a layer holds its height and
 * then groups, and a group holds attributes and one data record. The helpers build these from the
 * inside out, because a length has to be known before its content is appended. Header values and
 * scan parameters end up in the target stack's properties, geometry in the slice. The writer test
 * compares exact bytes first and then loads the same file again.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "slicing/formats/M2DSliceIO_kbl.h"
#include "slicing/formats/SliceFileFormats.h"
#include "slicing/properties/PersistentProperties.h"

using namespace formattest;

namespace {

// An empty `zunit` leaves the unit out altogether, and `parts` takes any further header lines.
// There is no Material line, which a test below relies on.
std::string KblHeader(const std::string& zunit = "<Zunit>10000</Zunit>", const std::string& parts = "")
{
    return "<Header type=\"Kerbel Buildfile\" version=\"1.0\">\r\n<Layers>1</Layers>\r\n" + zunit +
           "\r\n<LayerThickness>300</LayerThickness>\r\n<Machine>M1</Machine>\r\n" + parts + "</Header>\r\n";
}

// Six bytes in front of every record; `length` leaves these six out.
Bytes& Head(Bytes& b, uint16_t type, uint32_t length) { return b.U16(type).U32(length); }

// A group record around one data record, its length leaving out the inner head as written.
Bytes Group(uint16_t groupType, uint16_t dataType, const std::vector<float>& values, const Bytes& attributes = Bytes())
{
    Bytes inner = attributes;
    Head(inner, dataType, uint32_t(values.size() * 4));
    for (float v : values)
        inner.F32(v);
    Bytes b;
    // For three points the inner bytes are 6 + 24 = 30 and the length says 24. Attributes do
    // count: one of ten bytes makes it 34.
    Head(b, groupType, uint32_t(inner.data.size() - 6)).Text(inner.data);
    return b;
}

Bytes LayerRecord(int32_t height, const std::vector<Bytes>& records)
{
    Bytes body;
    // The height comes first and takes ten bytes, so a layer without groups has length 10. Unlike
    // a group, the layer counts all inner heads.
    Head(body, 12, 4).I32(height);
    for (const Bytes& r : records)
        body.Text(r.data);
    Bytes b;
    Head(b, 1, uint32_t(body.data.size())).Text(body.data);
    return b;
}

Bytes Attribute(uint16_t type, float value)
{
    Bytes b;
    Head(b, type, 4).F32(value);
    return b;
}

// Null when the property is missing or has another type, so tests can check for its presence.
IndexedProperties<PersistentProperties>* List(PersistentProperties& p, const wchar_t* name)
{
    auto* list = dynamic_cast<PersistentProperty<IndexedProperties<PersistentProperties>>*>(p.Find(name));
    return list ? &list->GetValue() : nullptr;
}

// Passes the stack as target in both steps, since the header and the scan sets store their results
// in its properties.
class KblReader : public ReaderTest<M2DSliceIO_kbl> {
protected:
    bool Open(const std::string& bytes) { return ReaderTest::Open(bytes, &stack); }
    bool NextLayer() { return Layer(true, &stack); }
    Stack stack;
};

TEST_F(KblReader, HeaderValuesAndParts)
{
    ASSERT_TRUE(Open(KblHeader("<Zunit>1000</Zunit>", "<Part name=\"a\" id=\"4\"/>\r\n<Part name=\"b\"/>\r\n"
                                                      "<Bounds xmin=\"1.5\" ymax=\"2\"/>\r\n")));
    PersistentProperties& p = stack.GetProperties();
    // Taken over unscaled: 300 stays 300 although the unit is 1000.
    EXPECT_EQ(p.GetTyped<int32_t>(L"SliceThickness", 0), 300);
    EXPECT_EQ(p.GetTyped<int32_t>(L"ZUnit", 0), 1000);
    EXPECT_EQ(p.GetTyped<std::wstring>(L"Machine", L"?"), L"M1");
    // An absent Material is stored as an empty text; otherwise the default "?" would come back.
    EXPECT_EQ(p.GetTyped<std::wstring>(L"Material", L"?"), L"");
    auto* parts = List(p, L"PartNames");
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetSets().size(), 2u);
    EXPECT_EQ(parts->GetSets()[1]->GetTyped<int32_t>(L"PartID", 0), 4) << "the previous part's id";
    EXPECT_EQ(parts->GetSets()[1]->GetTyped<std::wstring>(L"PartName", L""), L"b");
    EXPECT_EQ(reader.GetHeaderReader().values.at(L"xmin"), L"1.5");
}

TEST_F(KblReader, RefusedHeaders)
{
    // In turn: a lower-case tag, a header that does not end, a closing tag that does not match,
    // and an end that comes after a megabyte of spaces.
    const std::string cases[] = {
        "<header type=\"Kerbel Buildfile\" version=\"1.0\">\r\n</Header>\r\n",
        "<Header type=\"Kerbel Buildfile\" version=\"1.0\">\r\n<Layers>1</Layers>\r\n",
        "<Header type=\"Kerbel Buildfile\" version=\"1.0\">\r\n<Layers>1</Lay></Header>\r\n",
        "<Header type=\"Kerbel Buildfile\" version=\"1.0\">" + std::string(1 << 20, ' ') + "</Header>\r\n",
    };
    for (const std::string& c : cases) {
        // A new reader and stack for each case, so no properties from an earlier one can satisfy
        // the last check.
        M2DSliceIO_kbl r;
        Stack target;
        folder.Write("b.kbl", c);
        ASSERT_TRUE(r.GetFile().OPEN_READ(Name(folder, "b.kbl")));
        EXPECT_FALSE(r.ReadHeaderStep(&target)) << c.substr(0, 60);
        EXPECT_NE(List(target.GetProperties(), L"PartNames"), nullptr) << "properties are set in any case";
    }
}

TEST_F(KblReader, GroupsScanSetsAndAttributes)
{
    // Type 7 carries the speed and type 11 the model, which shows up as m3 in the text below.
    Bytes attributes = Attribute(7, 500);
    Head(attributes, 11, 4).I32(3);
    Head(attributes, 99, 2).U16(0); // unknown: passed over by its length
    Bytes file;
    file.Text(KblHeader("<Zunit>1000</Zunit>"));
    // Data of type 3 is a chain, so three points give two vectors; type 5 holds separate pairs of
    // points. The last group has no values and adds no block.
    file.Text(LayerRecord(50, {Group(2, 3, {0, 0, 1, 0, 1, 1}), Group(4, 5, {0, 0, 2, 2}, attributes),
                         Group(4, 5, {3, 3, 4, 4}, Attribute(7, 500)), Group(2, 3, {})})
                  .data);
    file.Text(LayerRecord(60, {}).data);
    ASSERT_TRUE(Open(file.data));
    ASSERT_TRUE(NextLayer());
    // Height 50 at 1000 units is 0.05, which is 500 internally. The third block also has model 3
    // although its group names none: the value carries over from the group before.
    EXPECT_EQ(SliceText(slice), "h500\n"
                                "Bt1/m0/p0: 0,0-10000,0 10000,0-10000,10000\n"
                                "Bt6/m3/p0: 0,0-20000,20000\n"
                                "Bt6/m3/p1: 30000,30000-40000,40000\n");
    ASSERT_EQ(reader.GetScanSets().size(), 2u) << "the last two groups share a set";
    EXPECT_EQ(reader.GetScanSets()[1].speed, 500);
    auto* scan = List(stack.GetProperties(), L"ScanParametersGeneric");
    ASSERT_NE(scan, nullptr);
    ASSERT_EQ(scan->GetSets().size(), 2u);
    EXPECT_EQ(scan->GetSets()[1]->GetTyped<float>(L"LaserSpeed", 0), 500);
    ASSERT_TRUE(NextLayer());
    EXPECT_EQ(SliceText(slice), "h600\n");
    // Two layers were written, so the third read finds the end of the file.
    EXPECT_FALSE(NextLayer());
}

TEST_F(KblReader, NoUnitNoLayersAndDamagedRecords)
{
    Bytes file;
    file.Text(KblHeader("")).Text(LayerRecord(1, {}).data);
    // The header is accepted without a unit; it is reading a layer that fails.
    ASSERT_TRUE(Open(file.data));
    EXPECT_FALSE(NextLayer()) << "no Zunit";
    reader.GetFile().CLOSE();
    M2DSliceIO_kbl other;
    Bytes bad;
    bad.Text(KblHeader());
    // Both the layer's length and the data length promise more than the file holds, so neither may
    // be used unchecked for reading or reserving memory.
    Head(bad, 1, 100);
    Head(bad, 2, 8);
    Head(bad, 3, 4000000000u); // beyond the file
    bad.F32(1).F32(1);
    folder.Write("c.kbl", bad.data);
    ASSERT_TRUE(other.GetFile().OPEN_READ(Name(folder, "c.kbl")));
    // The target may be null: the header is still read, with no stack to receive its properties.
    ASSERT_TRUE(other.ReadHeaderStep(nullptr));
    M2DSlice s;
    EXPECT_TRUE(other.ReadLayer(s, nullptr, true)) << "a failed group is not reported";
    EXPECT_EQ(s.GetVectors().GetLayer().GetCount(), 0u);
    // The damaged layer used up the file, so nothing is left for another read.
    EXPECT_FALSE(other.ReadLayer(s, nullptr, true));
}

TEST(KblWriter, HeaderLinesLayerRecordsAndRoundTrip)
{
    // Has to come before I2DSliceIO::Create, which looks formats up by number.
    RegisterSliceFileFormats();
    testsupport::TempFolder folder{"kblw-"};
    Stack source;
    source.SetSliceThickness(1000);
    M2DSlice& s = *source.GetOrCreateSlice(1000);
    AddContour(s, {{0, 0}, {250000, 0}, {250000, 10000}}, true, true);
    AddBlock(s, {{0, 0, 10000, 10000}}, Type(6));
    // A slice with no geometry still has to appear as a layer record.
    source.GetOrCreateSlice(2000);
    auto writer = I2DSliceIO::Create(44);
    ASSERT_TRUE(writer->WriteSlices(source, Name(folder, "w.kbl")));
    const std::string bytes = folder.Read("w.kbl");
    // Bounds are in file units, 250000 / 10000 = 25, while Zmin, Zmax and the thickness stay whole
    // numbers to be read with Zunit 10000. The stack names no machine, material or part, so
    // placeholders are written.
    const std::string head =
        "<Header type=\"Kerbel Buildfile\" version=\"1.0\">\r\n<Origin>Corvan 16</Origin>\r\n<Layers>2</Layers>\r\n"
        "<Bounds xmin=\"0\" ymin=\"0\" xmax=\"25\" ymax=\"1\"></Bounds>\r\n<Zunit>10000</Zunit>\r\n<Zmin>1000</Zmin>\r\n"
        "<Zmax>2000</Zmax>\r\n<LayerThickness>1000</LayerThickness>\r\n<Machine>Unknown</Machine>\r\n"
        "<Material>Unknown</Material>\r\n<Part name=\"no_name\" id=\"1\"></Part>\r\n"
        "<VectorAttribute name=\"LaserPower\" id=\"6\"></VectorAttribute>\r\n"
        "<VectorAttribute name=\"Speed\" id=\"7\"></VectorAttribute>\r\n"
        "<VectorAttribute name=\"Focus\" id=\"8\"></VectorAttribute>\r\n"
        "<VectorAttribute name=\"PartId\" id=\"11\"></VectorAttribute>\r\n</Header>\r\n";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    Bytes layers;
    // Ten bytes of height, then two heads and 32 bytes for the contour, two heads and 16 bytes for
    // the block: 82 in all.
    Head(layers, 1, 10 + 12 + 32 + 12 + 16);
    Head(layers, 12, 4).I32(1000);
    // The closed contour repeats its first point, so its closing edge is in the file.
    Head(layers, 2, 32);
    Head(layers, 3, 32).F32(0).F32(0).F32(25).F32(0).F32(25).F32(1).F32(0).F32(0);
    Head(layers, 4, 16);
    Head(layers, 5, 16).F32(0).F32(0).F32(1).F32(1);
    Head(layers, 1, 10);
    Head(layers, 12, 4).I32(2000);
    EXPECT_EQ(bytes.substr(head.size()), layers.data);

    Stack target;
    // Written through format 44 and loaded through 45.
    ASSERT_TRUE(LoadSlicesFromFile(I2DSliceIO::Create(45).get(), target, Name(folder, "w.kbl")));
    // The contour comes back as a block of three vectors, the last being the closing edge, and the
    // model -1 it was given returns as 0.
    EXPECT_EQ(StackText(target),
              "h1000\nBt1/m0/p0: 0,0-250000,0 250000,0-250000,10000 250000,10000-0,0\nBt6/m0/p0: 0,0-10000,10000\nh2000\n");
    PersistentProperties& p = target.GetProperties();
    EXPECT_EQ(p.GetTyped<int32_t>(L"SliceThickness", 0), 1000);
    EXPECT_EQ(p.GetTyped<int32_t>(L"ZUnit", 0), 10000);
    EXPECT_EQ(p.GetTyped<std::wstring>(L"Material", L""), L"Unknown");
    ASSERT_EQ(List(p, L"PartNames")->GetSets().size(), 1u);
    EXPECT_EQ(List(p, L"PartNames")->GetSets()[0]->GetTyped<std::wstring>(L"PartName", L""), L"no_name");
    // No speed or other attribute was written, yet the groups still refer to a set, so one has to
    // exist.
    ASSERT_EQ(List(p, L"ScanParametersGeneric")->GetSets().size(), 1u) << "one all-zero set";
}

} // namespace
