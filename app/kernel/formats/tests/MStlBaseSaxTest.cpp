#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>
#include "kernel/mesh/tests/MeshFixtures.h"
#include "MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFaceGroupSax.h"
#include "kernel/formats/MStlMasksSax.h"
#include "kernel/formats/MStlSaxArrays.h"
#include "platform/win/CodePage.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

using meshxml::OpenWriter;
using meshxml::Scratch;

bool WriteMesh(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& s, bool zip = false)
{
    return meshxml::WriteMeshElement(path, mesh, s, zip);
}

void ReadMesh(const std::wstring& path, MStlBase& mesh, const MeshXmlSettings& s, uint32_t threshold = 0xFFFFFFFFu)
{
    meshxml::ReadMeshElement(path, mesh, s, threshold);
}

using Tri = std::array<int32_t, 9>;

// Every triangle as its nine corner coordinates, in surface order.
std::vector<Tri> Triangles(MStlBase& m)
{
    std::vector<Tri> out;
    if (m.GetStorageState() != MStlStorageState::Standard) {
        m.GetHybrid().VisitTriangles([&](const int32_t c[9]) {
            Tri t;
            std::copy(c, c + 9, t.begin());
            out.push_back(t);
        });
        return out;
    }
    m.ForEachTriangle([&](MStlTriangle* t) {
        Tri r;
        for (int k = 0; k < 3; ++k) {
            r[3 * k] = t->points[k]->x;
            r[3 * k + 1] = t->points[k]->y;
            r[3 * k + 2] = t->points[k]->z;
        }
        out.push_back(r);
    });
    return out;
}

// A cube in the default surface and a 2 x 2 grid in a second, named surface of a
// sub-feature; a curve, a curve set with one contour and a graph with two edges.
void BuildSample(MStlBase& m)
{
    fixtures::AddCube(m, 100);
    MStlFeature* sub = m.GetSurfaceList().NewFeature();
    sub->SetName(L"Sub");
    MStlSurface* s = sub->NewSurface();
    s->SetName(L"Grid");
    s->SetVisible(false);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            MStlPoint* a = m.AddPoint(i * 10, j * 10, 500);
            MStlPoint* b = m.AddPoint((i + 1) * 10, j * 10, 500);
            MStlPoint* c = m.AddPoint((i + 1) * 10, (j + 1) * 10, 500);
            MStlPoint* e = m.AddPoint(i * 10, (j + 1) * 10, 500);
            m.AddTriangle(a, b, c, s);
            m.AddTriangle(a, c, e, s);
        }
    MStlFeatureItemCurve* curve = m.GetCurveList()->NewCurve();
    curve->SetName(L"Rim");
    curve->SetClosed(false);
    curve->AppendPoint(m.FindPoint(0, 0, 0));
    curve->AppendPoint(m.FindPoint(100, 0, 0));
    MStlFeatureItemCurveSet* set = m.GetCurveList()->NewCurveSet();
    set->SetName(L"Set");
    MStlFeatureItemCurve* inSet = set->AddCurve();
    inSet->AppendPoint(m.FindPoint(0, 100, 0));
    inSet->AppendPoint(m.FindPoint(100, 100, 0));
    inSet->AppendPoint(m.FindPoint(100, 100, 100));
    MStlGraph* g = m.GetGraphFeature()->NewGraph();
    g->SetName(L"Ribs");
    g->GetEdges().AddEdge(m.FindPoint(0, 0, 0), m.FindPoint(0, 0, 100));
    g->GetEdges().AddEdge(m.FindPoint(0, 0, 100), m.FindPoint(0, 100, 100));
}

std::vector<std::string> StartTags(const std::string& xml)
{
    std::vector<std::string> tags;
    static const std::regex start("<([A-Za-z][A-Za-z0-9]*)[ >]");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), start); it != std::sregex_iterator(); ++it)
        tags.push_back((*it)[1]);
    return tags;
}

size_t FirstOf(const std::vector<std::string>& tags, const char* tag)
{
    return size_t(std::find(tags.begin(), tags.end(), tag) - tags.begin());
}

} // namespace

TEST(MStlBaseSax, ElementOrderAndFeatureTreeLayout)
{
    Scratch dir;
    MStlBase m;
    BuildSample(m);
    m.SetName(L"Part");
    MStlColorMaskPoints::Create(&m, L"pc", L"Point colours");
    MStlScalarMaskTriangles::Create(&m, L"st", L"Scalars");
    MStlBaseFaceGroupInfo::Replace(&m);
    MeshXmlSettings s;
    s.WriteId = true;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), m, s));
    const std::string xml = dir.Read("m.xml");
    const std::vector<std::string> tags = StartTags(xml);
    const char* order[] = {"id",        "Label",          "VerticesShared", "Vertices",
                           "MainFeature", "CurvesFeature", "GraphsFeature",  "Material",
                           "BaseAMBuildProperties", "ColorMasks", "DataMasks", "FaceIDs",
                           "IDCard",    "PositionInfo"};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_LT(FirstOf(tags, order[i]), FirstOf(tags, order[i + 1])) << order[i] << " before " << order[i + 1];
    EXPECT_EQ(FirstOf(tags, "HybridState"), tags.size());
    EXPECT_EQ(FirstOf(tags, "Wireframe"), tags.size());
    EXPECT_EQ(FirstOf(tags, "IsSupport"), tags.size());
    for (const char* piece : {"<VerticesShared>true</VerticesShared>", "<Label>NoName</Label>",
                              "<Label>Grid</Label>", "<Visibility>false</Visibility>", "<Closed>false</Closed>",
                              "<Label>Rim</Label>", "<Label>Set</Label>", "<Label>Ribs</Label>",
                              "<Shininess>20.000000</Shininess>", "<Diffuse>4290822336</Diffuse>",
                              "<IsSupposedSolid>true</IsSupposedSolid>"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece;
    // The grid surface is written inside the sub-feature: its "Feature" follows the main
    // feature's own surface.
    const size_t mainFeature = FirstOf(tags, "MainFeature");
    EXPECT_LT(mainFeature, FirstOf(tags, "Feature"));
}

TEST(MStlBaseSax, BlobNamesCarryPrefixAndEightHexDigits)
{
    const void* address = reinterpret_cast<const void*>(uintptr_t(0x12345678ABCDEF01ull));
    EXPECT_EQ(MeshXmlBlobName("vertices_ox", address), "vertices_oxABCDEF01");
    EXPECT_EQ(MeshXmlBlobName("CvxCompressedMesh_0x", reinterpret_cast<const void*>(uintptr_t(0x1F))),
              "CvxCompressedMesh_0x0000001F");
}

TEST(MStlBaseSax, BlobNamesInZipContainer)
{
    Scratch dir;
    MStlBase m;
    BuildSample(m);
    MeshXmlSettings s;
    ASSERT_TRUE(WriteMesh(dir.File("m.zip"), m, s, true));
    const std::string zip = dir.Read("m.zip");
    const std::regex named("(vertices_ox|surfaces_0x|curves_ox|graphs_0x)[0-9A-F]{8}");
    std::set<std::string> prefixes;
    for (auto it = std::sregex_iterator(zip.begin(), zip.end(), named); it != std::sregex_iterator(); ++it)
        prefixes.insert((*it)[1]);
    EXPECT_EQ(prefixes, (std::set<std::string>{"vertices_ox", "surfaces_0x", "curves_ox", "graphs_0x"}));
    s.Compression = 1;
    ASSERT_TRUE(WriteMesh(dir.File("c.zip"), m, s, true));
    EXPECT_TRUE(std::regex_search(dir.Read("c.zip"), std::regex("CvxCompressedMesh_0x[0-9A-F]{8}")));
}

struct StorageCase {
    MStlStorageState sourceState;
    int32_t storageOnRead;
    MStlStorageState expectedState;
    bool zip;
};

class MeshXmlStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(MeshXmlStorage, RoundTripKeepsGeometryAndTree)
{
    const StorageCase c = GetParam();
    Scratch dir;
    MStlBase source;
    BuildSample(source);
    const std::vector<Tri> expected = Triangles(source);
    source.GetHybrid().SetStorageState(c.sourceState);
    MeshXmlSettings s;
    s.StorageOnRead = c.storageOnRead;
    ASSERT_TRUE(WriteMesh(dir.File("m.x"), source, s, c.zip));

    MStlBase target;
    ReadMesh(dir.File("m.x"), target, s);
    EXPECT_EQ(target.GetStorageState(), c.expectedState);
    EXPECT_EQ(target.GetHybrid().GetTriangleCount(), 20u);
    target.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(Triangles(target), expected);
    EXPECT_EQ(target.GetSurfaceList().Features().Count(), 1u);
    MStlSurface* grid = target.GetSurfaceList().Features().Get(0)->Surfaces().Get(0);
    EXPECT_STREQ(grid->GetName(), L"Grid");
    EXPECT_FALSE(grid->IsVisible());
    EXPECT_EQ(grid->GetTriangles().GetCount(), 8u);
    ASSERT_EQ(target.GetCurveList()->Curves().Count(), 1u);
    MStlFeatureItemCurve* curve = target.GetCurveList()->Curves().Get(0);
    EXPECT_STREQ(curve->GetName(), L"Rim");
    EXPECT_FALSE(curve->IsClosed());
    ASSERT_EQ(curve->GetCount(), 2);
    EXPECT_EQ(curve->GetFirst()->next->point->x, 100);
    ASSERT_EQ(target.GetCurveList()->CurveSets().Count(), 1u);
    EXPECT_EQ(target.GetCurveList()->CurveSets().Get(0)->GetFirst()->GetCount(), 3);
    ASSERT_EQ(target.GetGraphFeature()->Graphs().Count(), 1u);
    MStlGraph* g = target.GetGraphFeature()->Graphs().Get(0);
    EXPECT_STREQ(g->GetName(), L"Ribs");
    EXPECT_EQ(g->GetEdgeCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    AllStorages, MeshXmlStorage,
    ::testing::Values(StorageCase{MStlStorageState::Standard, 0, MStlStorageState::Standard, false},
                      StorageCase{MStlStorageState::Standard, 1, MStlStorageState::Standard, true},
                      StorageCase{MStlStorageState::Standard, 2, MStlStorageState::Compact, false},
                      StorageCase{MStlStorageState::Standard, 3, MStlStorageState::OnDisk, true},
                      StorageCase{MStlStorageState::Standard, 4, MStlStorageState::Standard, false},
                      StorageCase{MStlStorageState::Compact, 0, MStlStorageState::Compact, true},
                      StorageCase{MStlStorageState::Compact, 1, MStlStorageState::Standard, false},
                      StorageCase{MStlStorageState::OnDisk, 0, MStlStorageState::OnDisk, false},
                      StorageCase{MStlStorageState::OnDisk, 2, MStlStorageState::Compact, true},
                      StorageCase{MStlStorageState::Compact, 3, MStlStorageState::OnDisk, false}));

// A mesh long enough that its vertices are laid out in stretches on several threads: the
// file holds them in list order, as the triangles that refer to them expect.
TEST(MStlBaseSax, LongPointListsRoundTrip)
{
    Scratch dir;
    MStlBase source;
    constexpr int kSide = 300;
    std::vector<MStlPoint*> grid;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            grid.push_back(source.AddPoint(i * 10, j * 10, (i * 7 + j * 3) % 50));
    const auto at = [&](int i, int j) { return grid[size_t(i * kSide + j)]; };
    for (int i = 0; i + 1 < kSide; ++i)
        for (int j = 0; j + 1 < kSide; ++j) {
            source.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            source.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    ASSERT_GT(source.GetPointContainer().Runs(kPointRunSize).size(), 1u);
    const std::vector<Tri> expected = Triangles(source);
    for (const bool zip : {false, true}) {
        ASSERT_TRUE(WriteMesh(dir.File(zip ? "long.zip" : "long.x"), source, MeshXmlSettings(), zip));
        MStlBase target;
        ReadMesh(dir.File(zip ? "long.zip" : "long.x"), target, MeshXmlSettings());
        EXPECT_EQ(target.CountPoints(), source.CountPoints()) << zip;
        EXPECT_EQ(Triangles(target), expected) << zip;
    }
}

struct CompressionCase {
    int32_t mode;
    bool zip;
};

class MeshXmlCompression : public ::testing::TestWithParam<CompressionCase> {};

TEST_P(MeshXmlCompression, CompressedBlockCarriesTheGeometry)
{
    Scratch dir;
    MStlBase source;
    BuildSample(source);
    const std::vector<Tri> expected = Triangles(source);
    MeshXmlSettings s;
    s.Compression = GetParam().mode;
    s.WriteWireframe = s.WriteBadEdges = true;
    ASSERT_TRUE(WriteMesh(dir.File("m.x"), source, s, GetParam().zip));
    MStlBase target;
    ReadMesh(dir.File("m.x"), target, s);
    std::vector<Tri> got = Triangles(target), want = expected;
    // The block orders triangles by region growth; compare as sets of corner rotations.
    auto canonical = [](std::vector<Tri>& v) {
        for (Tri& t : v) {
            int best = 0;
            for (int k = 1; k < 3; ++k)
                if (std::lexicographical_compare(t.begin() + 3 * k, t.begin() + 3 * k + 3, t.begin() + 3 * best,
                                                 t.begin() + 3 * best + 3))
                    best = k;
            std::rotate(t.begin(), t.begin() + 3 * best, t.end());
        }
        std::sort(v.begin(), v.end());
    };
    canonical(got);
    canonical(want);
    EXPECT_EQ(got, want);
    EXPECT_EQ(target.GetGraphFeature()->Graphs().Count(), 1u);
    EXPECT_EQ(source.GetStorageState(), MStlStorageState::Standard);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshXmlCompression,
                         ::testing::Values(CompressionCase{1, false}, CompressionCase{2, false},
                                           CompressionCase{3, false}, CompressionCase{1, true},
                                           CompressionCase{2, true}, CompressionCase{3, true}));

TEST(MStlBaseSax, CompressionWritesEmptyArraysAndRestoresStorage)
{
    Scratch dir;
    MStlBase source;
    BuildSample(source);
    source.GetHybrid().SetStorageState(MStlStorageState::Compact);
    MeshXmlSettings s;
    s.Compression = 1;
    s.WriteWireframe = s.WriteBadEdges = true;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    EXPECT_EQ(source.GetStorageState(), MStlStorageState::Compact);
    const std::string xml = dir.Read("m.xml");
    EXPECT_NE(xml.find("<Dim>3</Dim><DataType>long</DataType><Count>0</Count>"), std::string::npos);
    EXPECT_EQ(xml.find("<Wireframe>"), std::string::npos);
    EXPECT_EQ(xml.find("<BadEdges>"), std::string::npos);
    EXPECT_EQ(xml.find("<HybridState>"), std::string::npos);
}

TEST(MStlBaseSax, SkipGeometryKeepsTheTreeWithoutData)
{
    Scratch dir;
    MStlBase source;
    BuildSample(source);
    MStlBaseFaceGroupInfo::Replace(&source);
    MeshXmlSettings s;
    s.SkipGeometry = true;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    const std::string xml = dir.Read("m.xml");
    EXPECT_NE(xml.find("<Vertices></Vertices>"), std::string::npos);
    EXPECT_NE(xml.find("<Triangles></Triangles>"), std::string::npos);
    EXPECT_NE(xml.find("<Edges></Edges>"), std::string::npos);
    EXPECT_EQ(xml.find("<FaceIDs>"), std::string::npos);
    EXPECT_NE(xml.find("<Points>"), std::string::npos);
    MStlBase target;
    ReadMesh(dir.File("m.xml"), target, s);
    EXPECT_EQ(target.CountTriangles(), 0u);
    EXPECT_EQ(target.GetSurfaceList().CountSurfaces(true), 2);
    EXPECT_EQ(target.GetCurveList()->Curves().Count(), 1u);
}

TEST(MStlBaseSax, VertexCountAboveThresholdGoesOnDisk)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 10);
    MeshXmlSettings s;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    const uint32_t n = uint32_t(source.CountPoints());
    MStlBase equal, above;
    ReadMesh(dir.File("m.xml"), equal, s, n);
    ReadMesh(dir.File("m.xml"), above, s, n - 1);
    EXPECT_EQ(equal.GetStorageState(), MStlStorageState::Standard);
    EXPECT_EQ(above.GetStorageState(), MStlStorageState::OnDisk);
    EXPECT_EQ(above.GetHybrid().GetTriangleCount(), 12u);
    EXPECT_EQ(above.GetHybrid().GetPointCount(), n);
}

TEST(MStlBaseSax, MaterialBuildPropertiesAndLabelRoundTrip)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 10);
    source.SetName(L"Bracket \u00e9");
    MStlDisplayAttributes a = source.GetDisplayAttributes();
    a.colour = 0xFF102030u;
    a.materialValue = 12.5f;
    source.SetDisplayAttributes(a);
    source.GetProperties().isSupport = true;
    source.GetProperties().isSupposedSolid = false;
    MeshXmlSettings s;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    MStlBase target;
    ReadMesh(dir.File("m.xml"), target, s);
    EXPECT_STREQ(target.GetName(), L"Bracket \u00e9");
    EXPECT_EQ(target.GetDisplayAttributes().colour, 0xFF102030u);
    EXPECT_EQ(target.GetDisplayAttributes().materialValue, 12.5f);
    EXPECT_TRUE(target.GetProperties().isSupport);
    EXPECT_FALSE(target.GetProperties().isSupposedSolid);
}

TEST(MStlBaseSax, FaceIdsRoundTripByTriangleTable)
{
    Scratch dir;
    MStlBase source;
    BuildSample(source);
    MStlBaseFaceGroupInfo* info = MStlBaseFaceGroupInfo::Replace(&source);
    uint32_t k = 0;
    source.ForEachTriangle([&](MStlTriangle* t) { info->Set(*t, 7 * ++k); });
    MeshXmlSettings s;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    MStlBase target;
    ReadMesh(dir.File("m.xml"), target, s);
    MStlBaseFaceGroupInfo* read = MStlBaseFaceGroupInfo::Find(&target);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetMaxID(), 7 * k);
    k = 0;
    target.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(read->Get(*t), 7 * ++k); });
}

TEST(MStlBaseSax, MarkedTrianglesRoundTrip)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 10);
    uint8_t v = 0;
    source.ForEachTriangle([&](MStlTriangle* t) { source.GetMarking().SetMarks(t, v++); });
    {
        MSAXWriter w;
        ASSERT_TRUE(OpenWriter(w, dir.File("m.xml"), false));
        w.WriteStartTag(L"MarkedTriangles");
        MStlMarkTrianglesSax(&source.GetMarking(), &source).Write(w);
        w.WriteEndTag(L"MarkedTriangles");
        ASSERT_TRUE(w.Close());
    }
    struct MarksRoot : ISAXPersist {
        MStlMarkTrianglesSax* sax = nullptr;
        bool HandleTag(const std::wstring& tag, MSAXReader& r) override
        {
            if (tag == L"MarkedTriangles") {
                sax = new MStlMarkTrianglesSax();
                r.PushTagHandlerHelper(sax);
            }
            return true;
        }
    } root;
    MStlBase target;
    fixtures::AddCube(target, 10);
    MSAXReader reader;
    reader.Parse(dir.File("m.xml").c_str(), &root);
    ASSERT_NE(root.sax, nullptr);
    root.sax->Apply(&target.GetMarking(), &target);
    reader.InitHelpersAfterLoading();
    v = 0;
    target.ForEachTriangle([&](MStlTriangle* t) { EXPECT_EQ(target.GetMarking().GetMarks(t), v++); });
}

namespace {

std::string Le32(std::initializer_list<int32_t> values)
{
    std::string out;
    for (int32_t v : values)
        for (int k = 0; k < 4; ++k)
            out.push_back(char((uint32_t(v) >> (8 * k)) & 0xFF));
    return out;
}

void WriteArray(MSAXWriter& w, const wchar_t* element, uint32_t dim, uint32_t count, const std::string& bytes)
{
    w.WriteStartTag(element);
    ISAXBlobWrite* blob = w.GetBlob();
    blob->GetStream()->WriteBuffer(bytes.data(), int(bytes.size()));
    w.WriteValue(L"Dim", dim);
    w.WriteValue(L"DataType", std::wstring(L"long"));
    w.WriteValue(L"Count", count);
    w.WriteValue(L"Data", blob);
    w.WriteEndTag(element);
}

struct CorruptCase {
    const char* name;
    uint32_t vertexCount;
    std::string vertices;
    uint32_t triangleCount;
    std::string triangles;
    uint32_t edgeCount;
    std::string edges;
    uint32_t points, triangleResult, edgeResult;
};

// Three points (0,0,0) (10,0,0) (0,10,0) unless the case says otherwise.
const std::string kPoints = Le32({0, 0, 0, 10, 0, 0, 0, 10, 0});
// The sound triangle n times over: more triangles than the reader takes at once.
std::string ManySound(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += Le32({0, 1, 2});
    return out;
}

} // namespace

class MeshXmlCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(MeshXmlCorrupt, BlobsAreBoundByTablesAndLength)
{
    const CorruptCase& c = GetParam();
    Scratch dir;
    for (bool zip : {false, true}) {
        MSAXWriter w;
        ASSERT_TRUE(OpenWriter(w, dir.File("m.x"), zip));
        w.WriteStartTag(L"Mesh");
        WriteArray(w, L"Vertices", 3, c.vertexCount, c.vertices);
        w.WriteStartTag(L"MainFeature");
        w.WriteStartTag(L"Surface");
        WriteArray(w, L"Triangles", 3, c.triangleCount, c.triangles);
        w.WriteEndTag(L"Surface");
        w.WriteEndTag(L"MainFeature");
        w.WriteStartTag(L"GraphsFeature");
        w.WriteStartTag(L"Graph");
        WriteArray(w, L"Edges", 2, c.edgeCount, c.edges);
        w.WriteEndTag(L"Graph");
        w.WriteEndTag(L"GraphsFeature");
        w.WriteEndTag(L"Mesh");
        ASSERT_TRUE(w.Close());
        MStlBase m;
        ReadMesh(dir.File("m.x"), m, MeshXmlSettings());
        EXPECT_EQ(uint32_t(m.CountPoints()), c.points) << c.name;
        EXPECT_EQ(m.CountTriangles(), c.triangleResult) << c.name;
        EXPECT_EQ(uint32_t(m.GetGraphFeature()->CountGraphEdges()), c.edgeResult) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshXmlCorrupt,
    ::testing::Values(CorruptCase{"sound", 3, kPoints, 1, Le32({0, 1, 2}), 1, Le32({0, 2}), 3, 1, 1},
                      CorruptCase{"vertex blob short", 4, kPoints, 1, Le32({0, 1, 2}), 0, "", 0, 0, 0},
                      CorruptCase{"huge vertex count", 0xFFFFFFFFu, kPoints, 0, "", 0, "", 0, 0, 0},
                      CorruptCase{"corner outside", 3, kPoints, 2, Le32({0, 1, 2, 0, 1, 3}), 0, "", 3, 1, 0},
                      CorruptCase{"corner outside after many", 3, kPoints, 1201, ManySound(1200) + Le32({0, 1, 3}), 0,
                                  "", 3, 1200, 0},
                      CorruptCase{"negative corner", 3, kPoints, 1, Le32({-1, 1, 2}), 0, "", 3, 0, 0},
                      CorruptCase{"triangle blob short", 3, kPoints, 2, Le32({0, 1, 2}), 0, "", 3, 0, 0},
                      CorruptCase{"degenerate skipped", 3, kPoints, 2, Le32({0, 0, 2, 0, 1, 2}), 0, "", 3, 1, 0},
                      CorruptCase{"edge end outside", 3, kPoints, 0, "", 2, Le32({0, 1, 1, 7}), 3, 0, 0},
                      CorruptCase{"edge blob short", 3, kPoints, 0, "", 2, Le32({0, 1, 1}), 3, 0, 0},
                      CorruptCase{"edge on one point dropped", 3, kPoints, 0, "", 2, Le32({1, 1, 0, 2}), 3, 0, 1}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(MStlBaseSax, CorruptCompressedBlockStopsTheElement)
{
    Scratch dir;
    MStlBase source;
    fixtures::AddCube(source, 10);
    MeshXmlSettings s;
    s.Compression = 1;
    ASSERT_TRUE(WriteMesh(dir.File("m.xml"), source, s));
    // A block cut to its header: the read fails, later children are refused.
    {
        MSAXWriter w;
        ASSERT_TRUE(OpenWriter(w, dir.File("bad.xml"), false));
        w.WriteStartTag(L"Mesh");
        w.WriteStartTag(L"Vertices");
        w.WriteEndTag(L"Vertices");
        ISAXBlobWrite* blob = w.GetBlob();
        const std::string header = Le32({200}) + std::string("\0\0", 2) + Le32({1, 1, 0});
        blob->GetStream()->WriteBuffer(header.data(), int(header.size()));
        w.WriteValue(L"CvxCompressedMesh", blob);
        w.WriteValue(L"Label", std::wstring(L"after"));
        w.WriteEndTag(L"Mesh");
        ASSERT_TRUE(w.Close());
    }
    MStlBase m;
    ReadMesh(dir.File("bad.xml"), m, s);
    EXPECT_STREQ(m.GetName(), L"");
    EXPECT_EQ(m.CountTriangles(), 0u);
}
