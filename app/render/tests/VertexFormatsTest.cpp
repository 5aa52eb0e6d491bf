// The seven formats' layout and codes, the Direct3D form of a vertex as a stream writes it,
// and the back-end names.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/Render.h"
#include "render/VertexFormats.h"

using namespace rendertest;

namespace {

TEST(VertexFormats, SizesOffsetsAndCodes)
{
    struct Case {
        size_t size;
        DWORD fvf;
        bool normal, colour, texture;
    };
    // The rows are built from the format list in its own order and matched to the expected ones by
    // index, so a format added to the list needs its row below at the same place.
    const Case cases[] = {
#define IV_CASE(V) {sizeof(V), V::kFvf, V::kHasNormal, V::kHasColour, V::kHasTexture},
        IV_FOR_EACH_VERTEX_FORMAT(IV_CASE)
#undef IV_CASE
    };
    // The codes are plain numbers, checked apart from the constants: 0x152 is position 0x002,
    // normal 0x010, diffuse 0x040 and one texture 0x100, and its size is 12 + 12 + 4 + 8 = 36.
    const Case expected[] = {{12, 0x002, false, false, false}, {24, 0x012, true, false, false},
                             {28, 0x052, true, true, false},   {36, 0x152, true, true, true},
                             {32, 0x112, true, false, true},   {16, 0x042, false, true, false},
                             {20, 0x102, false, false, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].size, expected[i].size);
        EXPECT_EQ(cases[i].fvf, expected[i].fvf);
        EXPECT_EQ(cases[i].normal, expected[i].normal);
        EXPECT_EQ(cases[i].colour, expected[i].colour);
        EXPECT_EQ(cases[i].texture, expected[i].texture);
        // The code names exactly the components the size holds.
        const DWORD f = cases[i].fvf;
        EXPECT_EQ(12 + (f & D3DFVF_NORMAL ? 12 : 0) + (f & D3DFVF_DIFFUSE ? 4 : 0) + (f & D3DFVF_TEX1 ? 8 : 0),
                  cases[i].size);
    }
    // Direct3D reads the components in this fixed order without gaps, so each offset must be the
    // sum of the sizes before it: 12 + 12 = 24, and 24 + 4 = 28.
    EXPECT_EQ(offsetof(IVVertexPNCT, normal), 12u);
    EXPECT_EQ(offsetof(IVVertexPNCT, colour), 24u);
    EXPECT_EQ(offsetof(IVVertexPNCT, texture), 28u);
}

TEST(VertexFormats, TriangleReachesDirect3DReorderedWithNormalNegatedAndRedBlueExchanged)
{
    FakeD3D9 fake;
    RecordingRender render;
    IVVertexStreamStaticD3D9<IVVertexPNC, false> stream(&render);
    const IVVertexPNC a{{1, 2, 3}, {0, 0, 1}, {10, 20, 30, 40}};
    IVVertexPNC b = a, c = a;
    // Only x differs between the corners, so it alone shows where each one ended up.
    b.position[0] = 4;
    c.position[0] = 5;
    stream.BeginTriangles();
    stream.AddTriangle(a, b, c);
    stream.End();
    ASSERT_EQ(stream.Chunks().size(), 1u);
    const auto written = BufferVertices<IVVertexPNC>(stream.Chunks()[0]->buffer, 3);
    // The second and third corners change places, which reverses the winding.
    const float order[] = {1, 5, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].position[0], order[i]);
        // Depth keeps its sign; of the two vectors only the normal is negated.
        EXPECT_EQ(written[i].position[2], 3.f);
        EXPECT_EQ(written[i].normal[2], -1.f);
        // Red 10 and blue 30 are exchanged because a Direct3D colour lies in memory as blue,
        // green, red, alpha; green and alpha keep their places.
        const uint8_t colour[] = {30, 20, 10, 40};
        EXPECT_EQ(std::memcmp(written[i].colour, colour, 4), 0);
    }
    // The caller's vertices stay as they were.
    EXPECT_EQ(a.normal[2], 1.f);
    EXPECT_EQ(a.colour[0], 10);
}

TEST(VertexFormats, LinesAndPointsKeepTheirOrder)
{
    FakeD3D9 fake;
    RecordingRender render;
    IVVertexStreamStaticD3D9<IVVertexP, false> lines(&render), points(&render);
    lines.BeginLines();
    lines.AddLine(P(1), P(2));
    lines.End();
    points.BeginPoints();
    points.AddPoint(P(3));
    points.AddPoint(P(4));
    points.End();
    // The exchange of corners belongs to triangles: a line must come back as 1, 2 and the points
    // as 3, 4.
    const auto l = BufferVertices<IVVertexP>(lines.Chunks()[0]->buffer, 2);
    const auto p = BufferVertices<IVVertexP>(points.Chunks()[0]->buffer, 2);
    EXPECT_EQ(l[0].position[0], 1.f);
    EXPECT_EQ(l[1].position[0], 2.f);
    EXPECT_EQ(p[0].position[0], 3.f);
    EXPECT_EQ(p[1].position[0], 4.f);
}

TEST(RenderTypes, NamesCompareExactly)
{
    // 1 is the answer for a name that matches nothing, which covers the empty name, a difference
    // in case and a single trailing space.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"Direct3D Hal", 7},           {L"Direct3D9 Hal", 8},
        {L"Direct3D9 Hal (Redirectable)", 9}, {L"Direct3D Ref", 6},
        {L"OpenGL Generic", 3},         {L"OpenGL Accelerated (VA)", 4},
        {L"OpenGL Accelerated (VBO)", 5}, {L"Software DirectDraw", 2},
        {L"", 1},                       {L"opengl generic", 1},
        {L"Direct3D9 Hal ", 1},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(RenderBackEndTypeFromName(name), id) << std::string(name, name + wcslen(name));
}

} // namespace
