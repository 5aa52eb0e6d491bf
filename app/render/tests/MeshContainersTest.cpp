// Mesh triangle containers: what a recording stream receives (which triangles, which
// normals, which colours) in standard and compact storage, and when the OpenGL and software
// back-ends make them refill.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "SoftTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "render/mesh/MeshContainers.h"

namespace {

// Small meshes, mostly triangles with legs of length L, are filled into a recording stream, and
// the tests check the positions, normals and colours that arrive. Most tests call Fill directly;
// the others go through Draw on a running back-end and count how often it asks for a fill. Where
// both storages are covered, the mesh is built and edited in standard storage first and only then
// switched to Compact.
constexpr int32_t L = 100000;

// Clear does nothing and vertices pile up over successive fills, so the tests take a fresh
// Recording for each fill they examine. The brackets count rises with any Begin call, whether for
// triangles, lines or points.
template <class V> struct Recording : IIVVertexStream<V> {
    int brackets = 0;
    std::vector<V> vertices;
    bool HasData() override { return false; }
    void Clear() override {}
    void Render() override {}
    void BeginTriangles() override { ++brackets; }
    void BeginLines() override { ++brackets; }
    void BeginPoints() override { ++brackets; }
    void End() override {}
    void AddTriangle(const V& a, const V& b, const V& c) override { vertices.insert(vertices.end(), {a, b, c}); }
    void AddLine(const V& a, const V& b) override { vertices.insert(vertices.end(), {a, b}); }
    void AddPoint(const V& a) override { vertices.push_back(a); }
};

// A flat triangle (normal (0, 0, 1)) and one turned `degrees` about their shared x-axis edge.
struct Hinge {
    MStlBase mesh;
    MStlTriangle* flat;
    MStlTriangle* bent;
    explicit Hinge(double degrees = 29)
    {
        const double a = degrees * M_PI / 180.0;
        flat = mesh.AddTriangle(0, 0, 0, L, 0, 0, 0, L, 0);
        // The shared edge runs from L back to 0, opposite to the flat triangle, so both faces wind
        // the same way and this normal is (0, sin a, cos a). At 29 degrees the free corner lies at
        // (0, -87462, 48481).
        bent = mesh.AddTriangle(L, 0, 0, 0, 0, 0, 0, int32_t(std::lround(-L * std::cos(a))),
            int32_t(std::lround(L * std::sin(a))));
    }
};

// Searches just the one triangle that starts at index from, because corners shared by several
// triangles occur once for each of them. Positions are compared exactly and only at z = 0. The
// result is null when no corner matches, and it points into vs, so it is valid only until that
// vector grows.
template <class V> const V* VertexAt(const std::vector<V>& vs, size_t from, float x, float y)
{
    for (size_t i = from; i < from + 3 && i < vs.size(); ++i)
        if (vs[i].position[0] == x && vs[i].position[1] == y && vs[i].position[2] == 0)
            return &vs[i];
    return nullptr;
}

class Counting : public IVVertexContainerSTLDataTriangles {
public:
    using IVVertexContainerSTLDataTriangles::IVVertexContainerSTLDataTriangles;
    // Counts calls and then fills as usual, so that a test can tell a Draw that refilled from one
    // that reused its stream.
    int fills = 0;
    void Fill(IIVVertexStream<IVVertexPN>& s) override
    {
        ++fills;
        IVVertexContainerSTLDataTriangles::Fill(s);
    }
};

TEST(MeshContainers, TrianglesDrawnAndTheirNormalsByStorageAndMode)
{
    const struct {
        bool compact, smooth, dynamic;
    } cases[] = {{false, false, false}, {false, true, false}, {false, true, true}, {true, false, false},
        {true, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "compact " << c.compact << " smooth " << c.smooth << " dynamic " << c.dynamic);
        Hinge h;
        MStlBase& mesh = h.mesh;
        // A third, hidden triangle: never drawn in standard storage.
        MStlTriangle* hidden = mesh.AddTriangle(0, 0, 0, 0, L, 0, -L, 0, 0);
        hidden->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
        if (c.compact) {
            hidden->attributes[1] |= STL_TRI_VISIBLE; // compact triangles have no such flag
            // The switch comes after the flag is set again, since the compact form is made from
            // the triangles as they stand at this point.
            mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
        }
        IVVertexContainerSTLDataTriangles triangles(&mesh);
        triangles.SetSmooth(c.smooth);
        triangles.SetDynamic(c.dynamic);
        Recording<IVVertexPN> s;
        triangles.Fill(s);
        EXPECT_EQ(s.brackets, 1);
        // Two visible triangles give 6 vertices; compact storage draws the third as well, which
        // gives 9.
        ASSERT_EQ(s.vertices.size(), c.compact ? 9u : 6u);
        // The flat triangle comes first; its corner at the origin.
        const IVVertexPN* origin = VertexAt(s.vertices, 0, 0, 0);
        // Only the flat and the hidden triangle meet at (0, L), and both face +z, so smoothing
        // leaves this corner's normal upright.
        const IVVertexPN* lone = VertexAt(s.vertices, 0, 0, L);
        ASSERT_TRUE(origin && lone);
        EXPECT_NEAR(lone->normal[2], 1.f, 0.01f);
        if (c.smooth) {
            EXPECT_GT(origin->normal[1], 0.1f) << "leans toward the bent face (hidden faces count in the fan)";
            // The blended normal stays shorter than unit length. A plain mean of (0, 0, 1) twice
            // and (0, 0.48, 0.87) would be about (0, 0.16, 0.96), with length 0.97.
            EXPECT_LT(std::hypot(origin->normal[1], origin->normal[2]), 0.99f);
        } else {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(origin->normal[k], lone->normal[k]);
        }
        // The cache needs both flags; smoothing alone works its normals out for the fill and keeps
        // nothing.
        EXPECT_EQ(triangles.GetCache() != nullptr, c.smooth && c.dynamic);
        if (c.compact) {
            EXPECT_FALSE(mesh.GetHybrid().GetCompact().HasFans()) << "fans built for the fill are freed";
        }
    }
}

TEST(MeshContainers, TrianglesAt31DegreesKeepTheirOwnNormals)
{
    for (bool dynamic : {false, true}) {
        // Together with the 29 degrees of the test above, this pins the limit for blending between
        // the two angles. Were the faces still blended, y at the origin would be near sin 31° / 2
        // = 0.26 instead of 0.
        Hinge h(31);
        IVVertexContainerSTLDataTriangles triangles(&h.mesh);
        triangles.SetSmooth(true);
        triangles.SetDynamic(dynamic);
        Recording<IVVertexPN> s;
        triangles.Fill(s);
        ASSERT_EQ(s.vertices.size(), 6u);
        EXPECT_NEAR(VertexAt(s.vertices, 0, 0, 0)->normal[1], 0.f, 1e-6f);
        EXPECT_NEAR(VertexAt(s.vertices, 0, 0, 0)->normal[2], 1.f, 0.01f);
    }
}

TEST(MeshContainers, AnEmptyMeshMakesNoBracket)
{
    MStlBase mesh;
    IVVertexContainerSTLDataTriangles triangles(&mesh);
    Recording<IVVertexPN> s;
    triangles.Fill(s);
    EXPECT_EQ(s.brackets, 0);
}

TEST(MeshContainers, TriangleColoursAndTheDefault)
{
    // The top bit of a value means no colour, whatever the lower bytes hold, so 0x80FFFFFF gives
    // the default and not white. Otherwise red is the lowest byte, so 0x00FF0000 arrives as blue.
    // With mask false, no colour is set on the mesh at all.
    const struct {
        bool mask;
        uint32_t value;
        uint8_t rgba[4];
    } cases[] = {
        {false, 0, {51, 102, 153, 255}},
        {true, 0x80000000u, {51, 102, 153, 255}},
        {true, 0x80FFFFFFu, {51, 102, 153, 255}},
        {true, 0x00FF0000u, {0, 0, 255, 255}}, // an unset alpha is opaque, not 0x02
        {true, 0x000000FFu, {255, 0, 0, 255}},
    };
    for (bool compact : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.value << " compact " << compact);
            Hinge h;
            if (c.mask)
                SetTriangleColor(h.mesh, h.flat, c.value);
            if (compact)
                h.mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
            IVVertexContainerSTLDataTrianglesColored coloured(&h.mesh);
            // The components scale to 51, 102 and 153, and the negative alpha comes out as 255.
            const float grey[4] = {0.2f, 0.4f, 0.6f, -1.f};
            coloured.SetDefaultColour(grey);
            Recording<IVVertexPNC> s;
            coloured.Fill(s);
            ASSERT_EQ(s.vertices.size(), 6u);
            // The flat triangle is drawn first, so the first three vertices are the ones that
            // carry the colour under test.
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(s.vertices[v].colour[k], c.rgba[k]) << v << " " << k;
        }
}

TEST(MeshContainers, BlendedCornersMixTheirFacesColoursCachedOrNot)
{
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic);
        // At 10 degrees the two faces are well within the blending limit, so their shared corners
        // mix.
        Hinge h(10);
        SetTriangleColor(h.mesh, h.flat, 0x0000FFu);
        SetTriangleColor(h.mesh, h.bent, 0xFF0000u);
        IVVertexContainerSTLDataTrianglesColored coloured(&h.mesh);
        coloured.SetSmooth(true);
        coloured.SetBlendColours(true);
        coloured.SetDynamic(dynamic);
        const float white[4] = {1.f, 1.f, 1.f, 1.f};
        coloured.SetDefaultColour(white);
        Recording<IVVertexPNC> s;
        coloured.Fill(s);
        ASSERT_EQ(s.vertices.size(), 6u);
        const IVVertexPNC* origin = VertexAt(s.vertices, 0, 0, 0);
        const IVVertexPNC* lone = VertexAt(s.vertices, 0, 0, L);
        ASSERT_TRUE(origin && lone);
        // One red and one blue face meet here: (255 + 0) / 2 = 127.5, rounded up to 128. The lone
        // corner belongs to the red face only and stays pure red.
        EXPECT_EQ(origin->colour[0], 128);
        EXPECT_EQ(origin->colour[1], 0);
        EXPECT_EQ(origin->colour[2], 128);
        EXPECT_EQ(origin->colour[3], 255);
        EXPECT_EQ(lone->colour[0], 255);
        EXPECT_EQ(lone->colour[2], 0);
        EXPECT_EQ(coloured.GetColourCache() != nullptr, dynamic);

        // An uncoloured neighbour counts with the default colour in both paths.
        SetTriangleColor(h.mesh, h.bent, STL_NO_COLOR);
        // The same container is filled again, so in the dynamic round the changed colour must also
        // get past the cache built by the first fill. Red with the white default gives 255, 128,
        // 128.
        Recording<IVVertexPNC> again;
        coloured.Fill(again);
        origin = VertexAt(again.vertices, 0, 0, 0);
        EXPECT_EQ(origin->colour[0], 255);
        EXPECT_EQ(origin->colour[1], 128);
        EXPECT_EQ(origin->colour[2], 128);
    }
}

TEST(MeshContainers, SmoothOrDynamicChangesRefillOnceOnOpenGL)
{
    gltest::GlRig rig(kRenderOpenGLBufferObjects);
    ASSERT_NE(rig.render, nullptr);
    Hinge h;
    // Declared after the rig, so it is destroyed first and its stream goes while the back-end is
    // still running.
    Counting triangles(&h.mesh);
    triangles.Draw(rig.render);
    triangles.Draw(rig.render);
    EXPECT_EQ(triangles.fills, 1);
    // Each step starts from the state the previous one left, so the order matters. A changed flag
    // costs one refill, after which the stream is reused (1); setting the same values again costs
    // none (0); a dynamic container fills on every draw (2).
    const struct {
        bool smooth, dynamic;
        int fillsAfterTwoDraws;
    } steps[] = {{true, false, 1}, {true, false, 0}, {true, true, 2}, {true, true, 2}, {false, true, 2},
        {false, false, 1}, {false, false, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.smooth << step.dynamic);
        triangles.fills = 0;
        triangles.SetSmooth(step.smooth);
        triangles.SetDynamic(step.dynamic);
        triangles.Draw(rig.render);
        triangles.Draw(rig.render);
        EXPECT_EQ(triangles.fills, step.fillsAfterTwoDraws);
        // Sharing follows the smooth flag alone, dynamic or not.
        EXPECT_EQ(triangles.IsShared(), step.smooth);
    }
}

TEST(MeshContainers, NothingIsSmoothOrCachedOnTheSoftwareBackEnd)
{
    rendertest::SoftRig rig;
    Hinge h;
    Counting triangles(&h.mesh);
    triangles.SetSmooth(true);
    triangles.SetDynamic(true);
    triangles.Draw(&rig.render);
    triangles.Draw(&rig.render);
    // No stream is kept here, so both draws fill, and the two flags set above produce no cache.
    EXPECT_EQ(triangles.fills, 2);
    EXPECT_EQ(triangles.GetCache(), nullptr);
    EXPECT_EQ(triangles.GetStream(), nullptr);
}

TEST(MeshContainers, WireframeContoursAsLinesClosedOrOpenByStorage)
{
    // A lone triangle: its border is one closed contour of three points.
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, L, 0, 0, 0, L, 0);
    IVVertexContainerSTLDataWireframe wire(&mesh);
    Recording<IVVertexP> none;
    wire.Fill(none);
    EXPECT_EQ(none.brackets, 0) << "no wireframe object, nothing drawn";

    mesh.EnsureWireframe();
    Recording<IVVertexP> closed;
    wire.Fill(closed);
    EXPECT_EQ(closed.brackets, 1);
    // Three points joined in a ring make three lines of two vertices each.
    ASSERT_EQ(closed.vertices.size(), 6u);
    for (size_t i = 0; i + 2 < 6; i += 2) // consecutive lines join
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(closed.vertices[i + 1].position[k], closed.vertices[i + 2].position[k]);

    MStlSurfaceBorderContour* contour = mesh.GetWireframe()->GetFirst();
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->GetCount(), 3);
    // Opening the contour drops the line from the last point back to the first, leaving two lines
    // and 4 vertices.
    contour->SetClosed(false);
    Recording<IVVertexP> open;
    wire.Fill(open);
    EXPECT_EQ(open.vertices.size(), 4u);

    // The contour is still open when the storage changes, which is what makes the 6 vertices below
    // telling.
    mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
    Recording<IVVertexP> compact;
    wire.Fill(compact);
    EXPECT_EQ(compact.brackets, 1);
    EXPECT_EQ(compact.vertices.size(), 6u) << "compact runs are always drawn closed";
}

TEST(MeshContainers, GraphEdgesInEdgeOrderInBothStorages)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, L, 0, 0, 0, L, 0);
    MStlPoint* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = mesh.AddPoint(10 * (i + 1), 5, 0, true);
    MStlGraph* g = mesh.GetGraphFeature()->NewGraph();
    g->GetEdges().AddEdge(p[0], p[1]);
    g->GetEdges().AddEdge(p[1], p[2]);
    g->GetEdges().AddEdge(p[2], p[0]);
    IVVertexContainerSTLDataGraphs graphs(&mesh);
    // Standard storage has to come first, since the switch to Compact is made on the same mesh and
    // the second round must give the same order.
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        if (compact)
            mesh.GetHybrid().SetStorageState(MStlStorageState::Compact);
        Recording<IVVertexP> s;
        graphs.Fill(s);
        EXPECT_EQ(s.brackets, 1);
        ASSERT_EQ(s.vertices.size(), 6u);
        // Edges enter their list at the front.
        const float xs[6] = {30, 10, 20, 30, 10, 20};
        // The edges went in as 10-20, 20-30 and 30-10, so they come out newest first, each still
        // running from its first point to its second.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s.vertices[i].position[0], xs[i]) << i;
    }
    // The triangle container, by contrast, opens no bracket for an empty mesh.
    MStlBase empty;
    IVVertexContainerSTLDataGraphs nothing(&empty);
    Recording<IVVertexP> s;
    nothing.Fill(s);
    EXPECT_EQ(s.brackets, 1) << "the line containers always make their bracket";
    EXPECT_TRUE(s.vertices.empty());
}

} // namespace
