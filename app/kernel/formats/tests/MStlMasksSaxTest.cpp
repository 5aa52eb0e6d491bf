/*
 * Puts named masks on small meshes, writes the mesh as XML, reads it into a fresh mesh and checks
 * which masks and values arrive. Values are assigned by an element's position in a walk, so the
 * checks depend on the reader keeping point, triangle and edge order. Plain round trips go through
 * WriteMesh and ReadMesh. For unusual mask content, WriteFile takes a lambda that writes the
 * geometry first and then appends mask elements by hand. Find fetches a mask by id and concrete
 * type, and each test keeps its files in its own Scratch directory.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/regions/MStlGraphMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlMasksSax.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using meshxml::Scratch;

// The whole mesh element, or hand-made content, inside a "Mesh" element.
void WriteFile(const std::wstring& path, const std::function<void(MSAXWriter&)>& content)
{
    meshxml::WriteXml(path, content);
}

void WriteMesh(const std::wstring& path, MStlBase& mesh)
{
    EXPECT_TRUE(meshxml::WriteMeshElement(path, mesh));
}

// The storage value goes straight into StorageOnRead. The default of 1 serves the tests that read
// masks through points and triangles; the compact storage test passes 2.
void ReadMesh(const std::wstring& path, MStlBase& mesh, int32_t storage = 1)
{
    MeshXmlSettings settings;
    settings.StorageOnRead = storage;
    meshxml::ReadMeshElement(path, mesh, settings);
}

// Gives null both when the id is absent and when the mask under that id has another type, so
// callers must assert on the result before using it.
template <class M>
M* Find(MStlBase& m, const wchar_t* id)
{
    return dynamic_cast<M*>(m.GetNamedMaskList().Find(id));
}

// A cube with a second surface and a graph of two edges.
void BuildSample(MStlBase& m)
{
    fixtures::AddCube(m, 100);
    MStlSurface* s = m.GetSurfaceList().NewSurface();
    // This triangle lies at z = 300 while the cube ends at 100, so its three corners are new
    // points and none is shared with the cube.
    m.AddTriangle(m.AddPoint(0, 0, 300), m.AddPoint(10, 0, 300), m.AddPoint(0, 10, 300), s);
    MStlGraph* g = m.GetGraphFeature()->NewGraph();
    // FindPoint picks up existing cube corners, so the edges add no points of their own. The two
    // edges meet at (0, 0, 100).
    g->GetEdges().AddEdge(m.FindPoint(0, 0, 0), m.FindPoint(0, 0, 100));
    g->GetEdges().AddEdge(m.FindPoint(0, 0, 100), m.FindPoint(0, 100, 100));
}

// Distinct values per element, from its position in the walk.
template <class F>
void ForPoints(MStlBase& m, F&& f)
{
    // The index counts list position from 0, so it names the same point in two meshes only if both
    // lists have the same order.
    uint32_t i = 0;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        f(*p, i++);
}
template <class F>
void ForTriangles(MStlBase& m, F&& f)
{
    // The callback sees a reference and a running number in ForEachTriangle order; the same order
    // on the read mesh is what makes the numbers comparable.
    uint32_t i = 0;
    m.ForEachTriangle([&](MStlTriangle* t) { f(*t, i++); });
}

// Low byte first, four bytes per value: 0x3F800000 becomes 00 00 80 3F. Float records are made by
// passing their bit pattern.
std::string LeBytes(std::initializer_list<uint32_t> values)
{
    std::string out;
    for (uint32_t v : values)
        for (int k = 0; k < 4; ++k)
            out.push_back(char((v >> (8 * k)) & 0xFF));
    return out;
}

} // namespace

TEST(MStlMasksSax, TenKindsRoundTripThroughTheMeshElement)
{
    Scratch dir;
    MStlBase m;
    BuildSample(m);
    // Create also attaches the mask to the mesh, which is why WriteMesh can write it later without
    // being handed these pointers.
    auto* cp = MStlColorMaskPoints::Create(&m, L"cp", L"Colour points");
    auto* ct = MStlColorMaskTriangles::Create(&m, L"ct", L"Colour triangles");
    auto* ctp = MStlColorMaskTrianglePoints::Create(&m, L"ctp", L"Corners");
    auto* cs = MStlColorMaskSurfaces::Create(&m, L"cs", L"Surfaces");
    auto* st = MStlScalarMaskTriangles::Create(&m, L"st", L"Scalar triangles");
    auto* sp = MStlScalarMaskPoints::Create(&m, L"sp", L"Scalar points");
    auto* vp = MStlVectorMaskPoints::Create(&m, L"vp", L"Vectors");
    auto* ip = MStlIndexMaskPoints::Create(&m, L"ip", L"Indices");
    auto* ie = MStlIndexMaskGraphEdges::Create(&m, L"ie", L"Edge indices");
    auto* se = MStlScalarMaskGraphEdges::Create(&m, L"se", L"Edge scalars");
    // Four different dimensions, one of them negative, so a value landing on the wrong mask or
    // losing its sign makes the checks below fail.
    st->SetUnitDimension(2);
    sp->SetUnitDimension(-3);
    vp->SetUnitDimension(1);
    se->SetUnitDimension(5);
    ForPoints(m, [&](MStlPoint& p, uint32_t i) {
        // The masks start from different bases (0x100, 0x200, 1000, 77), so data read into the
        // wrong mask does not pass by accident.
        cp->SetInfo(p, 0x100 + i);
        sp->SetInfo(p, 0.5f * float(i));
        vp->SetInfo(p, MMPoint3d<float>(float(i), -float(i), 1.0f));
        ip->SetInfo(p, 1000 + i);
    });
    ForTriangles(m, [&](MStlTriangle& t, uint32_t i) {
        ct->SetInfo(t, 0x200 + i);
        MStlColorTrianglePoints c;
        // Triangle 4 gets 4, 5, 6 and triangle 5 gets 5, 6, 7. A shift by one corner or one
        // triangle therefore changes the last colour, which is the one checked after reading.
        c.colors[0] = i;
        c.colors[1] = i + 1;
        c.colors[2] = i + 2;
        ctp->SetInfo(t, c);
        st->SetInfo(t, 0.25f * float(i));
    });
    // Surface 0 is deliberately left without a colour, so the file must also carry the unset
    // state.
    cs->SetInfo(*m.GetSurfaceList().GetSurface(1), 0xABCDEFu);
    uint32_t k = 0;
    VisitStlGraphEdges(m.GetGraphFeature(), [&](MStlGraphEdge* e) {
        // Both masks must see the same k, so the increment belongs in the second call: the first
        // edge gets 77 and 1.5, the second 78 and 2.5.
        ie->SetInfo(*e, 77 + k);
        se->SetInfo(*e, 1.5f + float(k++));
    });
    WriteMesh(dir.File("m.xml"), m);
    const std::string xml = dir.Read("m.xml");
    // The element names are not the class names: the edge kinds drop "Graph" and the triangle
    // colour kind is singular. Searching for the kind tag directly followed by MaskID also fixes
    // MaskID as the first child.
    for (const char* kind : {"ColorMaskPoints", "ColorMaskTriangle", "ColorMaskTrianglePoints", "ColorMaskSurfaces",
                             "ScalarMaskTriangles", "ScalarMaskPoints", "VectorMaskPoints", "IndexMaskPoints",
                             "IndexMaskEdges", "ScalarMaskEdges"})
        EXPECT_NE(xml.find(std::string("<") + kind + "><MaskID>"), std::string::npos) << kind;
    // Three longs per record come from the corner colours, and the three floats on the next check
    // from the vector mask.
    EXPECT_NE(xml.find("<Colors><Dim>3</Dim><DataType>long</DataType>"), std::string::npos);
    EXPECT_NE(xml.find("<DataBlock><Dim>3</Dim><DataType>float</DataType>"), std::string::npos);
    EXPECT_NE(xml.find("<Millimeters>-3</Millimeters>"), std::string::npos);

    MStlBase r;
    ReadMesh(dir.File("m.xml"), r);
    auto* rcp = Find<MStlColorMaskPoints>(r, L"cp");
    auto* rct = Find<MStlColorMaskTriangles>(r, L"ct");
    auto* rctp = Find<MStlColorMaskTrianglePoints>(r, L"ctp");
    auto* rcs = Find<MStlColorMaskSurfaces>(r, L"cs");
    auto* rst = Find<MStlScalarMaskTriangles>(r, L"st");
    auto* rsp = Find<MStlScalarMaskPoints>(r, L"sp");
    auto* rvp = Find<MStlVectorMaskPoints>(r, L"vp");
    auto* rip = Find<MStlIndexMaskPoints>(r, L"ip");
    auto* rie = Find<MStlIndexMaskGraphEdges>(r, L"ie");
    auto* rse = Find<MStlScalarMaskGraphEdges>(r, L"se");
    // Everything below dereferences these pointers, so a missing mask or a wrong type has to end
    // the test here.
    ASSERT_TRUE(rcp && rct && rctp && rcs && rst && rsp && rvp && rip && rie && rse);
    EXPECT_EQ(rcp->GetLabel(), L"Colour points");
    EXPECT_EQ(rst->GetUnitDimension(), 2);
    EXPECT_EQ(rsp->GetUnitDimension(), -3);
    EXPECT_EQ(rvp->GetUnitDimension(), 1);
    EXPECT_EQ(rse->GetUnitDimension(), 5);
    // Points were written in list order, which the reader's list keeps.
    ForPoints(r, [&](MStlPoint& p, uint32_t i) {
        EXPECT_EQ(rcp->GetInfo(p), 0x100 + i);
        // Exact comparison is sound because small multiples of 0.5 and 0.25 have exact float
        // representations.
        EXPECT_EQ(rsp->GetInfo(p), 0.5f * float(i));
        // Of the three components, y is the one that carries both the index and a sign.
        EXPECT_EQ(rvp->GetInfo(p).y, -float(i));
        EXPECT_EQ(rip->GetInfo(p), 1000 + i);
    });
    ForTriangles(r, [&](MStlTriangle& t, uint32_t i) {
        EXPECT_EQ(rct->GetInfo(t), 0x200 + i);
        EXPECT_EQ(rctp->GetInfo(t).colors[2], i + 2);
        EXPECT_EQ(rst->GetInfo(t), 0.25f * float(i));
    });
    EXPECT_EQ(rcs->GetInfo(*r.GetSurfaceList().GetSurface(1)), 0xABCDEFu);
    EXPECT_EQ(rcs->GetInfo(*r.GetSurfaceList().GetSurface(0)), STL_NO_COLOR);
    // The counter restarts so that the walk over the read edges yields the same numbers as the
    // walk that set them.
    k = 0;
    VisitStlGraphEdges(r.GetGraphFeature(), [&](MStlGraphEdge* e) {
        EXPECT_EQ(rie->GetInfo(*e), 77 + k);
        EXPECT_EQ(rse->GetInfo(*e), 1.5f + float(k++));
    });
}

// The main triangle colours have an element of their own inside ColorMasks, and a mesh with no
// named masks must not produce ColorMask or DataMasks elements beside it.
TEST(MStlMasksSax, MainTriangleColoursAloneWriteNoColorMask)
{
    Scratch dir;
    MStlBase m;
    fixtures::AddCube(m, 10);
    m.GetTriangleColors().CreateMask();
    MStlTriangle* first = nullptr;
    // The walk visits the whole mesh, but the conditional keeps the first triangle it was given.
    m.ForEachTriangle([&](MStlTriangle* t) { first = first ? first : t; });
    m.GetTriangleColors().GetMask()->SetInfo(*first, 0x00112233u);
    WriteMesh(dir.File("m.xml"), m);
    const std::string xml = dir.Read("m.xml");
    EXPECT_NE(xml.find("<ColorMasks><MainTrianglesColorMask>"), std::string::npos);
    // The closing bracket matters: without it the search would also match the ColorMasks wrapper
    // that the previous check requires.
    EXPECT_EQ(xml.find("<ColorMask>"), std::string::npos);
    EXPECT_EQ(xml.find("<DataMasks>"), std::string::npos);
    MStlBase r;
    ReadMesh(dir.File("m.xml"), r);
    ASSERT_NE(r.GetTriangleColors().GetMask(), nullptr);
    uint32_t i = 0;
    r.ForEachTriangle([&](MStlTriangle* t) {
        // One triangle was coloured, so the first in the walk must have that colour and the other
        // eleven must come back unset.
        EXPECT_EQ(r.GetTriangleColors().GetMask()->GetInfo(*t), i++ == 0 ? 0x00112233u : STL_NO_COLOR);
    });
}

// Reads two colour records for a cube of twelve triangles into compact storage, where colours are
// addressed by stored position instead of by triangle object.
TEST(MStlMasksSax, CompactStorageTakesMainColoursInStoredOrderAndPadsTheRest)
{
    Scratch dir;
    MStlBase m;
    fixtures::AddCube(m, 10);
    WriteFile(dir.File("m.xml"), [&](MSAXWriter& w) {
        // The source mesh has no colour mask, so this writes geometry without main colours and the
        // element below is the one that supplies them.
        MSaxStlBase h(&m);
        h.Write(w);
        // A second colour element with only two records, read after the geometry.
        w.WriteStartTag(L"ColorMasks");
        w.WriteStartTag(L"MainTrianglesColorMask");
        w.WriteValue(L"MaskID", std::wstring(L"MainTriangleList"));
        w.WriteValue(L"Label", std::wstring(L"MainTriangleList"));
        w.WriteStartTag(L"Colors");
        // The stream is filled before the blob is passed on under Data. Two records of one
        // four-byte value make eight bytes, in agreement with Dim 1 and Count 2.
        ISAXBlobWrite* blob = w.GetBlob();
        const std::string bytes = LeBytes({0x01u, 0x02u});
        blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
        w.WriteValue(L"Dim", 1u);
        w.WriteValue(L"DataType", std::wstring(L"long"));
        w.WriteValue(L"Count", 2u);
        w.WriteValue(L"Data", blob);
        w.WriteEndTag(L"Colors");
        w.WriteEndTag(L"MainTrianglesColorMask");
        w.WriteEndTag(L"ColorMasks");
    });
    MStlBase r;
    ReadMesh(dir.File("m.xml"), r, 2);
    ASSERT_EQ(r.GetStorageState(), MStlStorageState::Compact);
    auto* mask = r.GetTriangleColors().GetMask();
    ASSERT_NE(mask, nullptr);
    // The count may exceed the number of triangles, hence a lower bound here and a loop that stops
    // at the cube's twelve.
    ASSERT_GE(mask->GetCount(), 12u);
    EXPECT_EQ(mask->GetInfoAt(0), 1u);
    EXPECT_EQ(mask->GetInfoAt(1), 2u);
    for (uint32_t i = 2; i < 12; ++i)
        EXPECT_EQ(mask->GetInfoAt(i), STL_NO_COLOR);
}

// Hand-made mask content for one kind inside "ColorMasks" / "DataMasks".
void WriteRawMask(MSAXWriter& w, const wchar_t* wrapper, const wchar_t* kind, const wchar_t* dataElement,
                  const wchar_t* type, uint32_t dim, uint32_t count, const std::string& bytes, bool unit)
{
    // The outer element is the wrapper name plus "s", so "DataMask" gives DataMasks, DataMask and
    // then the kind. The temporary string lives until the call ends, which keeps its c_str valid.
    w.WriteStartTag(std::wstring(wrapper).append(L"s").c_str());
    w.WriteStartTag(wrapper);
    w.WriteStartTag(kind);
    w.WriteValue(L"MaskID", std::wstring(L"X"));
    w.WriteValue(L"Label", std::wstring(L"Y"));
    w.WriteStartTag(dataElement);
    ISAXBlobWrite* blob = w.GetBlob();
    // The bytes are written as given and never compared with dim or count, so a caller can make
    // the three disagree.
    blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
    w.WriteValue(L"Dim", dim);
    w.WriteValue(L"DataType", std::wstring(type));
    w.WriteValue(L"Count", count);
    w.WriteValue(L"Data", blob);
    w.WriteEndTag(dataElement);
    if (unit) {
        w.WriteStartTag(L"UnitDimensions");
        w.WriteValue(L"Millimeters", std::wstring(L"4"));
        w.WriteEndTag(L"UnitDimensions");
    }
    w.WriteEndTag(kind);
    w.WriteEndTag(wrapper);
    w.WriteEndTag(std::wstring(wrapper).append(L"s").c_str());
}

// A record count that differs from the mesh's point count has two outcomes: a colour mask is not
// created at all, while a scalar mask exists with zero for each point.
TEST(MStlMasksSax, CountMismatchLeavesNoColourMaskButAnEmptyScalarMask)
{
    Scratch dir;
    MStlBase m;
    fixtures::AddCube(m, 10);
    // Twelve bytes agree with Dim 1 and Count 3, so the one thing wrong is that the cube has eight
    // points.
    const std::string three = LeBytes({1, 2, 3});
    WriteFile(dir.File("c.xml"), [&](MSAXWriter& w) {
        MSaxStlBase(&m).Write(w);
        WriteRawMask(w, L"ColorMask", L"ColorMaskPoints", L"Colors", L"long", 1, 3, three, false);
    });
    WriteFile(dir.File("s.xml"), [&](MSAXWriter& w) {
        MSaxStlBase(&m).Write(w);
        WriteRawMask(w, L"DataMask", L"ScalarMaskPoints", L"DataBlock", L"float", 1, 3, three, false);
    });
    MStlBase c, s;
    ReadMesh(dir.File("c.xml"), c);
    ReadMesh(dir.File("s.xml"), s);
    EXPECT_EQ(c.GetNamedMaskList().Find(L"X"), nullptr);
    auto* scalar = Find<MStlScalarMaskPoints>(s, L"X");
    ASSERT_NE(scalar, nullptr);
    // The integers 1, 2 and 3 taken as float bits are tiny but not zero, so a record that was
    // applied after all would show up here.
    ForPoints(s, [&](MStlPoint& p, uint32_t) { EXPECT_EQ(scalar->GetInfo(p), 0.0f); });
    EXPECT_EQ(scalar->GetUnitDimension(), 0);
}

TEST(MStlMasksSax, ShortBlobIsRefusedAndUnitDimensionDefaultsToZero)
{
    Scratch dir;
    MStlBase m;
    fixtures::AddCube(m, 10);
    const uint32_t n = uint32_t(m.CountPoints());
    // Count right, data one value short; then a good block without "UnitDimensions".
    std::string good;
    // Three floats of 1.0 per point, 12 * n bytes in all: the full block for the vector mask, and
    // the source of the shortened one.
    for (uint32_t i = 0; i < 3 * n; ++i)
        good += LeBytes({0x3F800000u});
    WriteFile(dir.File("m.xml"), [&](MSAXWriter& w) {
        MSaxStlBase(&m).Write(w);
        // For the cube's eight points this passes 28 bytes where Count 8 calls for 32.
        WriteRawMask(w, L"DataMask", L"IndexMaskPoints", L"DataBlock", L"long", 1, n, good.substr(0, 4 * n - 4),
                     false);
        // WriteRawMask always uses the id X, so this mask is spelled out with the id V and both
        // can be looked up in one mesh.
        w.WriteStartTag(L"DataMasks");
        w.WriteStartTag(L"DataMask");
        w.WriteStartTag(L"VectorMaskPoints");
        w.WriteValue(L"MaskID", std::wstring(L"V"));
        w.WriteValue(L"Label", std::wstring(L"V"));
        w.WriteStartTag(L"DataBlock");
        ISAXBlobWrite* blob = w.GetBlob();
        blob->GetStream()->WriteBuffer(good.data(), int(good.size()));
        w.WriteValue(L"Dim", 3u);
        w.WriteValue(L"DataType", std::wstring(L"float"));
        w.WriteValue(L"Count", n);
        w.WriteValue(L"Data", blob);
        w.WriteEndTag(L"DataBlock");
        w.WriteEndTag(L"VectorMaskPoints");
        w.WriteEndTag(L"DataMask");
        w.WriteEndTag(L"DataMasks");
    });
    MStlBase r;
    ReadMesh(dir.File("m.xml"), r);
    auto* index = Find<MStlIndexMaskPoints>(r, L"X");
    ASSERT_NE(index, nullptr);
    // No part of the short block may be applied: a point that had received a record would hold
    // 0x3F800000 instead of 0.
    ForPoints(r, [&](MStlPoint& p, uint32_t) { EXPECT_EQ(index->GetInfo(p), 0u); });
    auto* vectors = Find<MStlVectorMaskPoints>(r, L"V");
    ASSERT_NE(vectors, nullptr);
    EXPECT_EQ(vectors->GetUnitDimension(), 0);
    ForPoints(r, [&](MStlPoint& p, uint32_t) { EXPECT_EQ(vectors->GetInfo(p).z, 1.0f); });
}

TEST(MStlMasksSax, NameFromLabelWhenMaskIdIsEmpty)
{
    Scratch dir;
    MStlBase m;
    fixtures::AddCube(m, 10);
    auto* mask = MStlColorMaskPoints::Create(&m, L"", L"B");
    (void)mask;
    WriteMesh(dir.File("m.xml"), m);
    MStlBase r;
    ReadMesh(dir.File("m.xml"), r);
    // The lookup uses the label text, which must have become the mask's name in the read mesh
    // while still being returned as its label.
    auto* read = Find<MStlColorMaskPoints>(r, L"B");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLabel(), L"B");
}
