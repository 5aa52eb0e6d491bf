/*
 * Checks the diameters that a mesh keeps for its graph edges: two defaults for the whole mesh and,
 * optionally, a pair for a single edge held in a mask. The tests put a small graph on a cube, set
 * values through the mesh's element info, and follow them into the extended bounding box, compact
 * storage, the native file and XML. Element info is created on request and found again through the
 * mesh. Edge values carry no coordinates of their own, so XML reading needs a mesh with the same
 * graph.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <map>
#include "MeshXmlTestSupport.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/tests/MeshFixtures.h"

using meshxml::Scratch;

namespace {

using Ends = std::pair<std::vector<int32_t>, std::vector<int32_t>>;

// A cube of side 100 and a graph of three edges along its bottom.
std::vector<MStlGraphEdge*> BuildBeams(MStlBase& mesh)
{
    // The cube comes first because the graph edges connect its corners, which FindPoint must be
    // able to find. The edges are returned in the order a to b, b to c, c to a, and the tests pick
    // them by that index.
    fixtures::AddCube(mesh, 100);
    MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
    MStlPoint* a = mesh.FindPoint(0, 0, 0);
    MStlPoint* b = mesh.FindPoint(100, 0, 0);
    MStlPoint* c = mesh.FindPoint(100, 100, 0);
    std::vector<MStlGraphEdge*> edges;
    edges.push_back(g->GetEdges().AddEdge(a, b));
    edges.push_back(g->GetEdges().AddEdge(b, c));
    edges.push_back(g->GetEdges().AddEdge(c, a));
    return edges;
}

// Passing false creates nothing, so the result is null for a mesh that has no element info yet.
MStlBaseElementInfoStlDependency* InfoOf(MStlBase& mesh)
{
    return GetElementInfo(&mesh, false)->data;
}

// Every graph edge's pair, keyed by its end points.
std::map<Ends, MStlGraphEdgeThickness> Thicknesses(MStlBase& mesh)
{
    // Coordinates serve as the key because the edges of a mesh read back are other objects. The
    // order of the two ends is part of the key, since the first and second diameter belong to
    // different ends. Without element info each edge gets a default pair.
    std::map<Ends, MStlGraphEdgeThickness> out;
    MStlBaseElementInfo* info = InfoOf(mesh);
    VisitStlGraphEdges(mesh.GetGraphFeature(), [&](MStlGraphEdge* e) {
        out[{{e->first->x, e->first->y, e->first->z}, {e->second->x, e->second->y, e->second->z}}] =
            info ? info->GetThickness(*e) : MStlGraphEdgeThickness{};
    });
    return out;
}

// Only edge 1 gets a pair of its own, so the other two must answer with the defaults 40 and 60.
// The tolerance differs from its default of 500, which shows where it is saved and where it is
// not.
void Populate(MStlBase& mesh, const std::vector<MStlGraphEdge*>& edges)
{
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&mesh, true)->data;
    info->Diameter1 = 40;
    info->Diameter2 = 60;
    info->Tolerance = 123;
    info->SetThickness(*edges[1], {5, 6});
}

} // namespace

// Asking to create a second time returns the same object, so values set earlier are not lost. The
// mask stays null until an edge gets its own pair.
TEST(MStlBaseElementInfo, DefaultsAndRegistry)
{
    MStlBase mesh;
    EXPECT_EQ(InfoOf(mesh), nullptr);
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&mesh, true)->data;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(GetElementInfo(&mesh, true)->data, info);
    EXPECT_EQ(info->Diameter1, 0);
    EXPECT_EQ(info->Diameter2, 0);
    EXPECT_EQ(info->Tolerance, 500); // 0.05 mm
    EXPECT_EQ(info->GetEdgeThicknessMask(), nullptr);
}

TEST(MStlBaseElementInfo, DiametersWidenTheExtendedBoxByHalfTowardZero)
{
    MStlBase mesh;
    auto edges = BuildBeams(mesh);
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&mesh, true)->data;
    info->Diameter1 = 7;
    info->Diameter2 = -7;
    // One edge, from a start box that no point is in yet: 7 widens by 3, -7 by -3.
    int32_t box[6] = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    // Only edge 1, from (100, 0, 0) to (100, 100, 0), remains.
    mesh.GetGraphFeature()->Graphs().Get(0)->GetEdges().RemoveEdge(edges[0]);
    mesh.GetGraphFeature()->Graphs().Get(0)->GetEdges().RemoveEdge(edges[2]);
    // In x the first end gives 100 - 3 = 97 and 100 + 3 = 103. At the second end a radius of -3
    // swaps the sides: its lower bound in y is 103 and its upper bound 97, so the y range becomes
    // -3 to 97.
    info->ExtendBoundingBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5], nullptr);
    // First end (100, 0, 0) with r = 3, second end (100, 100, 0) with r = -3.
    EXPECT_EQ(box[0], 97);
    EXPECT_EQ(box[1], 103);
    EXPECT_EQ(box[2], -3);
    EXPECT_EQ(box[3], 97);
    EXPECT_EQ(box[4], -3);
    EXPECT_EQ(box[5], 3);

    // Through the mesh: the cube's box widened by the first end's radius, and an edge's
    // own pair replaces the defaults.
    info->SetThickness(*edges[1], {21, 0});
    // Marks the box as changed, so that the next query works it out again with the pair just set.
    mesh.GetTracker(TrackBoundingBox).MarkChanged();
    int32_t plain[6], extended[6];
    mesh.GetProperties().GetBoundingBox(plain, extended, nullptr);
    EXPECT_EQ(plain[1], 100);
    // 21 halves to 10, which widens x from 100 to 110 and y and z from 0 to -10. The top in z
    // stays at the cube's 100, far above the beam.
    EXPECT_EQ(extended[1], 110);
    EXPECT_EQ(extended[2], -10);
    EXPECT_EQ(extended[4], -10);
    EXPECT_EQ(extended[5], 100);
}

// Edge 0 alone has a pair, with 40 at its first end and 0 at its second. The box must therefore
// grow by 20 at x = 0 and not at x = 100; a pair taken from the wrong edge or end would move
// another side.
TEST(MStlBaseElementInfo, CompactMeshesUseEachEdgesOwnEntry)
{
    MStlBase mesh;
    auto edges = BuildBeams(mesh);
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&mesh, true)->data;
    info->SetThickness(*edges[0], {40, 0}); // (0, 0, 0) to (100, 0, 0)
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    ASSERT_EQ(mesh.GetStorageState(), MStlStorageState::Compact);
    int32_t plain[6], extended[6];
    mesh.GetTracker(TrackBoundingBox).MarkChanged();
    mesh.GetProperties().GetBoundingBox(plain, extended, nullptr);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(extended[0], -20);
    EXPECT_EQ(extended[1], 100);
    mesh.GetHybrid().SetStorageState(MStlStorageState::Standard);
    EXPECT_EQ(Thicknesses(mesh).size(), 3u);
    // The edge is looked up again by its end points and not taken from the vector, which was
    // filled before the storage was switched to compact and back.
    EXPECT_EQ(info->GetThickness(*mesh.GetGraphFeature()->FindEdge(mesh.FindPoint(0, 0, 0), mesh.FindPoint(100, 0, 0))),
              (MStlGraphEdgeThickness{40, 0}));
}

// The tolerance of 123 set by Populate is not part of the native file, so the mesh read back shows
// the default 500.
TEST(MStlBaseElementInfo, NativeFileCarriesDiametersAndEdgesButNotTheTolerance)
{
    MStlBase mesh;
    auto edges = BuildBeams(mesh);
    Populate(mesh, edges);
    const meshxml::Bytes bytes = meshxml::WriteNative(mesh);

    MStlBase back;
    ASSERT_EQ(meshxml::ReadNative(bytes, back), 0);
    MStlBaseElementInfoStlDependency* info = InfoOf(back);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Diameter1, 40);
    EXPECT_EQ(info->Diameter2, 60);
    EXPECT_EQ(info->Tolerance, 500);
    ASSERT_NE(info->GetEdgeThicknessMask(), nullptr);
    // After reading, every edge holds its pair explicitly.
    const auto expected = Thicknesses(mesh);
    EXPECT_EQ(Thicknesses(back), expected);
    VisitStlGraphEdges(back.GetGraphFeature(), [&](MStlGraphEdge* e) {
        // In the source mesh only edge 1 had its own entry; here a first value of -1 would mean
        // that an edge still has none.
        EXPECT_NE(info->GetEdgeThicknessMask()->GetInfo(*e).first, -1);
    });
}

// Without any pair of its own a mesh writes no edge values, and reading leaves the mask null. The
// second half feeds a section that ends too early.
TEST(MStlBaseElementInfo, NativeSectionWithoutMaskAndShortSections)
{
    MStlBase mesh;
    BuildBeams(mesh);
    GetElementInfo(&mesh, true)->data->Diameter1 = 9;
    MStlBase back;
    ASSERT_EQ(meshxml::ReadNative(meshxml::WriteNative(mesh), back), 0);
    ASSERT_NE(InfoOf(back), nullptr);
    EXPECT_EQ(InfoOf(back)->Diameter1, 9);
    EXPECT_EQ(InfoOf(back)->GetEdgeThicknessMask(), nullptr);

    // Edge values promised for three edges, two given.
    const int32_t values[] = {1, 2, 0, 0, 3, 4, 5, 6};
    MFileMemory f;
    // The layout is two 4-byte diameters, one byte announcing edge values, then the pairs. Three
    // edges need 24 bytes of pairs, but only 16 are given; elements 2 and 3 of the array are not
    // copied.
    std::vector<uint8_t> bytes(4 + 4 + 1 + 16);
    std::memcpy(bytes.data(), values, 8);
    bytes[8] = 1;
    std::memcpy(bytes.data() + 9, values + 4, 16);
    ASSERT_TRUE(f.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    MStlFileIO io;
    io.SetStream(&f);
    MStlBaseElementInfoStlDependency* info = GetElementInfo(&back, true)->data;
    EXPECT_FALSE(info->ReadFromFile(io));
    // The diameters come before the edge values, so they have already been replaced (9 became 1)
    // when the read fails.
    EXPECT_EQ(info->Diameter1, 1);
    EXPECT_EQ(info->GetEdgeThicknessMask(), nullptr); // nothing read for too few bytes
}

TEST(MStlBaseElementInfo, XmlRoundTripPlainAndZip)
{
    for (bool zip : {false, true}) {
        SCOPED_TRACE(zip);
        Scratch dir;
        MStlBase mesh;
        auto edges = BuildBeams(mesh);
        Populate(mesh, edges);
        meshxml::WriteXml(dir.File("e.xml"), [&](MSAXWriter& w) { meshxml::WriteDependencies(w, mesh); }, zip);

        MStlBase back;
        // The XML written here holds the dependencies but not the mesh, so the same cube and graph
        // must exist before the edge values can be assigned.
        BuildBeams(back);
        meshxml::ReadDependencies(dir.File("e.xml"), back);
        MStlBaseElementInfoStlDependency* info = InfoOf(back);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Diameter1, 40);
        EXPECT_EQ(info->Diameter2, 60);
        // Unlike the native file, XML keeps the tolerance.
        EXPECT_EQ(info->Tolerance, 123);
        EXPECT_EQ(Thicknesses(back), Thicknesses(mesh));
    }
}

// The edge values form a plain sequence without naming their edges, so writer and reader must
// number the edges alike. Both sides here fill the table in the same reversed order.
TEST(MStlBaseElementInfo, XmlEdgesFollowTheGraphEdgeTableOfTheMeshElement)
{
    Scratch dir;
    MStlBase mesh;
    auto edges = BuildBeams(mesh);
    Populate(mesh, edges);
    // The mesh element registers edges as it writes and reads graphs; here in reverse.
    auto withTable = [](MStlBase& m, const std::function<void()>& f) {
        MStlIndexing& ix = m.GetIndexing();
        // The table has to exist for as long as the function passed in runs; it is filled before
        // that call and ended after it.
        ix.BeginStlGraphEdgeTable();
        MStlIndexScope scope = ix.Scope();
        std::vector<MStlGraphEdge*> list;
        VisitStlGraphEdges(m.GetGraphFeature(), [&](MStlGraphEdge* e) { list.push_back(e); });
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            ix.GetGraphEdgeTable()->Append(*it);
        f();
        ix.EndStlGraphEdgeTable(scope);
    };
    withTable(mesh, [&] {
        meshxml::WriteXml(dir.File("e.xml"), [&](MSAXWriter& w) { meshxml::WriteDependencies(w, mesh); });
    });
    MStlBase back;
    BuildBeams(back);
    withTable(back, [&] { meshxml::ReadDependencies(dir.File("e.xml"), back); });
    EXPECT_EQ(Thicknesses(back), Thicknesses(mesh));
}

// Three edges need exactly three pairs, so blocks of two and of four are both refused as a whole
// and no mask is made. Diameter1 sits in an unrelated element and is ignored, while Diameter2 in
// its proper place is still read.
TEST(MStlBaseElementInfo, XmlRefusesBlocksOfTheWrongSizeAndMisplacedDiameters)
{
    Scratch dir;
    for (int pairs : {2, 4}) {
        SCOPED_TRACE(pairs);
        meshxml::WriteXml(dir.File("bad.xml"), [&](MSAXWriter& w) {
            w.WriteStartTag(L"ElementInfo");
            w.WriteStartTag(L"Other");
            w.WriteValue(L"Diameter1", std::wstring(L"77"));
            w.WriteEndTag(L"Other");
            w.WriteStartTag(L"DefaultEdgeThickness");
            w.WriteValue(L"Diameter2", std::wstring(L"8"));
            w.WriteEndTag(L"DefaultEdgeThickness");
            ISAXBlobWrite* blob = w.GetBlob();
            // Two integers of 4 bytes per pair make 16 or 32 bytes, where the three edges call for
            // 24.
            const std::vector<int32_t> values(size_t(pairs) * 2, 11);
            blob->GetStream()->WriteBuffer(reinterpret_cast<const char*>(values.data()), int(values.size() * 4));
            w.WriteValue(L"EdgesThickness", blob);
            w.WriteEndTag(L"ElementInfo");
        });
        MStlBase mesh;
        BuildBeams(mesh);
        meshxml::ReadDependencies(dir.File("bad.xml"), mesh);
        MStlBaseElementInfoStlDependency* info = InfoOf(mesh);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Diameter1, 0);
        EXPECT_EQ(info->Diameter2, 8);
        EXPECT_EQ(info->GetEdgeThicknessMask(), nullptr);
    }
}
