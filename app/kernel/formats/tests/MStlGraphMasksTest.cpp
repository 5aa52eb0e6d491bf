/*
 * Tests masks that hold one value per graph edge: their XML form, their reading back, and copying
 * and cloning in memory. The values are stored without any edge identifier, so they belong to
 * edges purely by list order, and source and target meshes are built alike by EdgeMesh. A test
 * writes a mask through its persister or by hand with WriteRawMask, and ReadMaskFile then parses
 * the file into another mesh, where FindMask looks the result up by ID. Unusable input ends in one
 * of two ways: no mask at all, or a mask whose values stay at their defaults.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/regions/MStlGraphMasks.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using meshxml::Scratch;

// A mesh whose one graph lists `n` edges over a row of points.
struct EdgeMesh {
    MStlBase mesh;
    std::vector<MStlGraphEdge*> listed; // in list order
    explicit EdgeMesh(int n)
    {
        // The graph comes from the mesh's own graph feature and is not deleted here; the edge
        // pointers in listed are usable only as long as mesh exists.
        MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
        MStlPoint* prev = mesh.AddPoint(0, 0, 0);
        // Makes n edges from n + 1 points, each edge starting where the previous one ended. For n
        // = 3 the points lie at x = 0, 10, 20 and 30.
        for (int i = 1; i <= n; ++i) {
            MStlPoint* p = mesh.AddPoint(10 * i, 0, 0);
            g->GetEdges().AddEdge(prev, p);
            prev = p;
        }
        // Collected by walking the list rather than while adding, because the stored values follow
        // list order. The tests then need not assume that AddEdge appends at the end.
        for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next())
            listed.push_back(e);
    }
};

// Writes the kind element around `content` inside a "DataMask".
void WriteMaskFile(const std::wstring& path, const wchar_t* kind, const std::function<void(MSAXWriter&)>& content)
{
    meshxml::WriteElementXml(path, L"DataMask", [&](MSAXWriter& w) {
        w.WriteStartTag(kind);
        content(w);
        w.WriteEndTag(kind);
    });
}

// Hand-made mask content, for layouts the persisters would never write.
void WriteRawMask(MSAXWriter& w, const wchar_t* dataType, uint32_t count, const std::string& bytes,
                  const wchar_t* id = L"M")
{
    w.WriteValue(L"MaskID", std::wstring(id));
    w.WriteValue(L"Label", std::wstring(L"L"));
    w.WriteStartTag(L"DataBlock");
    ISAXBlobWrite* blob = w.GetBlob();
    // The blob is filled here but enters the XML only when it is passed to WriteValue under Data,
    // after Dim, DataType and Count.
    blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
    w.WriteValue(L"Dim", 1u);
    w.WriteValue(L"DataType", std::wstring(dataType));
    w.WriteValue(L"Count", count);
    w.WriteValue(L"Data", blob);
    w.WriteEndTag(L"DataBlock");
}

// Spells out the expected storage: four bytes for each float, lowest first, whatever the host's
// byte order. 1.5f has the bits 0x3FC00000 and gives 00 00 C0 3F.
std::string FloatBytes(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values) {
        // Copying the bits with memcpy avoids the undefined behaviour of reading a float through
        // an integer pointer.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int k = 0; k < 4; ++k)
            out.push_back(char((bits >> (8 * k)) & 0xFF));
    }
    return out;
}

// Pushes a reading persister for each kind element; also captures the raw "Data" blob.
struct Root : ISAXPersist {
    MStlBase* mesh;
    explicit Root(MStlBase* m) : mesh(m) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"ScalarMaskEdges") {
            // The handler is created with the mesh only and no mask, unlike a writer, because the
            // mask's ID and label are still to be read from the file.
            r.PushTagHandlerHelper(new MSaxStlScalarMaskGraphEdges(mesh));
            return true;
        }
        if (tag == L"IndexMaskEdges") {
            r.PushTagHandlerHelper(new MSaxStlIndexMaskGraphEdges(mesh));
            return true;
        }
        // The two enclosing elements are accepted without a handler of their own, so that the
        // parse reaches the kind element within them. Other tags are refused at this level.
        return tag == L"P" || tag == L"DataMask";
    }
};

struct BlobCapture : ISAXPersist {
    std::string data;
    // Accepts the other tags unread, so that the parse gets down to Data whatever encloses it. A
    // blob that is missing or cannot be read returns false and leaves data empty.
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"Data") {
            ISAXBlobRead* blob = nullptr;
            if (!r.ReadValue(blob) || !blob)
                return false;
            MSAXStreamBinaryIn* s = blob->GetStream();
            // The string is sized first because ReadBuffer writes straight into its storage.
            data.assign(size_t(s->GetSize()), '\0');
            s->ReadBuffer(data.data(), int(data.size()));
        }
        return true;
    }
};

// Loading takes two steps on the same reader: Parse, then InitHelpersAfterLoading. The tests look
// for the mask only after both.
void ReadMaskFile(const std::wstring& path, MStlBase& mesh)
{
    Root root(&mesh);
    MSAXReader reader;
    reader.Parse(path.c_str(), &root);
    reader.InitHelpersAfterLoading();
}

std::vector<std::string> StartTags(const std::string& xml)
{
    std::vector<std::string> tags;
    // A letter must follow the opening bracket, which leaves out closing tags and the XML
    // declaration, and a space or closing bracket must end the name. The names come out in
    // document order, repeats included.
    static const std::regex start("<([A-Za-z][A-Za-z0-9]*)[ >]");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), start); it != std::sregex_iterator(); ++it)
        tags.push_back((*it)[1]);
    return tags;
}

template <class M>
M* FindMask(MStlBase& mesh, const wchar_t* id)
{
    // Gives null both when the ID is not found and when the mask found is of another kind, so a
    // non-null result confirms ID and type together.
    return dynamic_cast<M*>(mesh.GetNamedMaskList().Find(id));
}

} // namespace

TEST(MStlGraphMasks, ScalarMaskWritesLayoutAndReadsBack)
{
    Scratch dir;
    EdgeMesh source(3);
    auto* mask = MStlScalarMaskGraphEdges::Create(&source.mesh, L"Thick", L"Thickness");
    mask->SetUnitDimension(2);
    // These values are exact in binary, so the round trip can be compared with == and needs no
    // tolerance.
    const float values[3] = {1.5f, 2.0f, 0.25f};
    for (int i = 0; i < 3; ++i)
        mask->SetInfo(*source.listed[size_t(i)], values[i]);
    MSaxStlScalarMaskGraphEdges writer(&source.mesh, mask);
    WriteMaskFile(dir.File("s.xml"), writer.GetKindElement().c_str(), [&](MSAXWriter& w) { writer.Write(w); });
    EXPECT_EQ(writer.GetCount(), 3u);

    const std::string xml = dir.Read("s.xml");
    const std::vector<std::string> expected = {"P",     "DataMask", "ScalarMaskEdges", "MaskID",         "Label",
                                               "DataBlock", "Dim",  "DataType",        "Count",          "Data",
                                               "UnitDimensions", "Millimeters"};
    std::vector<std::string> tags = StartTags(xml);
    // The element around the encoded blob is dropped from the comparison, so the list pins the
    // mask's own elements and their order but not how a blob is wrapped.
    tags.erase(std::remove(tags.begin(), tags.end(), "HvnBase64Data"), tags.end());
    EXPECT_EQ(tags, expected);
    for (const char* piece : {"<MaskID>Thick</MaskID>", "<Label>Thickness</Label>", "<Dim>1</Dim>",
                              "<DataType>float</DataType>", "<Count>3</Count>", "<Millimeters>2</Millimeters>"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece;

    // Checks the raw bytes apart from the mask reader. A writer and a reader that shared a wrong
    // byte order would still pass the round trip below.
    BlobCapture capture;
    {
        MSAXReader reader;
        reader.Parse(dir.File("s.xml").c_str(), &capture);
    }
    EXPECT_EQ(capture.data, FloatBytes({1.5f, 2.0f, 0.25f}));

    EdgeMesh target(3);
    ReadMaskFile(dir.File("s.xml"), target.mesh);
    auto* read = FindMask<MStlScalarMaskGraphEdges>(target.mesh, L"Thick");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLabel(), L"Thickness");
    EXPECT_EQ(read->GetUnitDimension(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read->GetInfo(*target.listed[size_t(i)]), values[i]);
}

TEST(MStlGraphMasks, EdgeCountMismatchKeepsDefaults)
{
    Scratch dir;
    EdgeMesh source(3);
    auto* mask = MStlScalarMaskGraphEdges::Create(&source.mesh, L"Thick", L"Thickness");
    for (MStlGraphEdge* e : source.listed)
        mask->SetInfo(*e, 7.0f);
    MSaxStlScalarMaskGraphEdges writer(&source.mesh, mask);
    WriteMaskFile(dir.File("s.xml"), L"ScalarMaskEdges", [&](MSAXWriter& w) { writer.Write(w); });

    // Three stored values meet four edges. None of them is used, not even for the first three
    // edges: the mask exists, but each edge reads 0 instead of 7.
    EdgeMesh target(4);
    ReadMaskFile(dir.File("s.xml"), target.mesh);
    auto* read = FindMask<MStlScalarMaskGraphEdges>(target.mesh, L"Thick");
    ASSERT_NE(read, nullptr);
    for (MStlGraphEdge* e : target.listed)
        EXPECT_EQ(read->GetInfo(*e), 0.0f);
}

TEST(MStlGraphMasks, IndexMaskHasNoUnitAndReadsBack)
{
    Scratch dir;
    EdgeMesh source(2);
    auto* mask = MStlIndexMaskGraphEdges::Create(&source.mesh, L"Beam", L"Beam number");
    // 4294967294 shows a detour through another type: as a float it would round to 4294967296, and
    // as a signed 32-bit number it would turn into -2.
    mask->SetInfo(*source.listed[0], 0xFFFFFFFEu);
    mask->SetInfo(*source.listed[1], 5u);
    MSaxStlIndexMaskGraphEdges writer(&source.mesh, mask);
    WriteMaskFile(dir.File("i.xml"), writer.GetKindElement().c_str(), [&](MSAXWriter& w) { writer.Write(w); });
    const std::string xml = dir.Read("i.xml");
    EXPECT_NE(xml.find("<IndexMaskEdges>"), std::string::npos);
    EXPECT_NE(xml.find("<DataType>long</DataType>"), std::string::npos);
    EXPECT_EQ(xml.find("UnitDimensions"), std::string::npos);

    EdgeMesh target(2);
    ReadMaskFile(dir.File("i.xml"), target.mesh);
    auto* read = FindMask<MStlIndexMaskGraphEdges>(target.mesh, L"Beam");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetInfo(*target.listed[0]), 0xFFFFFFFEu);
    EXPECT_EQ(read->GetInfo(*target.listed[1]), 5u);
}

TEST(MStlGraphMasks, BadLayoutsAreRejected)
{
    const struct {
        const char* name;
        const wchar_t* kind;
        const wchar_t* dataType;
        uint32_t count;
        std::string bytes;
        const wchar_t* id;
        // A wrong data type or an empty ID yields no mask. Short data still yields one, with
        // default values: a count of 3 needs 12 bytes and only 8 are given.
        bool maskExpected;
    } cases[] = {
        {"long in a scalar mask", L"ScalarMaskEdges", L"long", 3, FloatBytes({1, 2, 3}), L"M", false},
        {"float in an index mask", L"IndexMaskEdges", L"float", 3, FloatBytes({1, 2, 3}), L"M", false},
        {"short Data", L"ScalarMaskEdges", L"float", 3, FloatBytes({1, 2}), L"M", true},
        {"no mask ID", L"ScalarMaskEdges", L"float", 3, FloatBytes({1, 2, 3}), L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        WriteMaskFile(dir.File("bad.xml"), c.kind,
                      [&](MSAXWriter& w) { WriteRawMask(w, c.dataType, c.count, c.bytes, c.id); });
        // Three edges match the count in each case, so the planted fault is the only reason for a
        // rejection.
        EdgeMesh target(3);
        ReadMaskFile(dir.File("bad.xml"), target.mesh);
        IAmANamedStlMask* m = target.mesh.GetNamedMaskList().Find(c.id);
        EXPECT_EQ(m != nullptr, c.maskExpected);
        if (auto* s = dynamic_cast<MStlScalarMaskGraphEdges*>(m)) {
            // The stored values start at 1, so a reader that filled the edges it had data for
            // before giving up would be caught here.
            for (MStlGraphEdge* e : target.listed)
                EXPECT_EQ(s->GetInfo(*e), 0.0f);
        }
    }
}

TEST(MStlGraphMasks, CopyToAndClone)
{
    EdgeMesh m(2);
    auto* a = MStlScalarMaskGraphEdges::Create(&m.mesh, L"A", L"first");
    auto* b = MStlScalarMaskGraphEdges::Create(&m.mesh, L"B", L"second");
    auto* i = MStlIndexMaskGraphEdges::Create(&m.mesh, L"I", L"index");
    a->SetUnitDimension(3);
    a->SetInfo(*m.listed[1], 4.5f);
    // CopyTo carries over the label, the unit and the edge values, while the target keeps its own
    // ID, by which the mesh finds it. Between a scalar and an index mask it returns false in both
    // directions.
    EXPECT_TRUE(a->CopyTo(b));
    EXPECT_EQ(b->GetLabel(), L"first");
    EXPECT_EQ(b->GetMaskId(), L"B");
    EXPECT_EQ(b->GetUnitDimension(), 3);
    EXPECT_EQ(b->GetInfo(*m.listed[1]), 4.5f);
    EXPECT_FALSE(a->CopyTo(i));
    EXPECT_FALSE(i->CopyTo(a));
    // The clone is not entered in the mesh's list, so the caller owns it. Being declared after m,
    // it is destroyed before the mesh whose edges it describes.
    std::unique_ptr<IAmANamedStlMask> clone(a->Clone(L"C"));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(m.mesh.GetNamedMaskList().Find(L"C"), nullptr);
    EXPECT_EQ(static_cast<MStlScalarMaskGraphEdges*>(clone.get())->GetInfo(*m.listed[1]), 4.5f);
}

TEST(MStlGraphMasks, WriteDataGivesFourBytesPerEdge)
{
    EdgeMesh m(2);
    auto* mask = MStlScalarMaskGraphEdges::Create(&m.mesh, L"A", L"first");
    MSaxStlScalarMaskGraphEdges writer(&m.mesh, mask);
    struct Sink : MSAXStreamBinaryOut {
        using MSAXStreamBinaryOut::WriteBuffer;
        int bytes = 0;
        // Adds the length to the total, then returns that length through the comma operator, so
        // that each call reports its whole buffer as written.
        int WriteBuffer(const char*, int length) override { return bytes += length, length; }
    } sink;
    writer.WriteData(sink);
    // Two edges at four bytes each. The persister is called without any XML writer, so the total
    // holds the values alone, with no count or other framing.
    EXPECT_EQ(sink.bytes, 8);
    EXPECT_EQ(writer.GetCount(), 2u);
}
