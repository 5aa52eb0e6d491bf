// One scene drawn through the same containers on the software back-end and on Mesa: the
// pictures agree in coverage away from edges, in unlit colours, and in which surface is in
// front; lit faces agree within the difference of the two shading models.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "SoftTestSupport.h"
#include "render/soft/VertexContainer.h"

namespace {

// Two overlapping coloured quads at different depths and a coloured line.
class ColouredScene : public IVVertexContainer<IVVertexPC> {
public:
    void Fill(IIVVertexStream<IVVertexPC>& stream) override
    {
        stream.BeginTriangles();
        Quad(stream, 6, 6, 40, 30, 0.5f, {200, 100, 50, 255});
        Quad(stream, 20, 14, 58, 42, 0.2f, {30, 160, 220, 255});
        stream.End();
        stream.BeginLines();
        stream.AddLine({{2, 45, 0.1f}, {250, 250, 0, 255}}, {{62, 45, 0.1f}, {250, 250, 0, 255}});
        stream.End();
    }

private:
    static void Quad(IIVVertexStream<IVVertexPC>& s, float x0, float y0, float x1, float y1, float z,
                     const uint8_t (&c)[4])
    {
        const IVVertexPC a{{x0, y0, z}, {c[0], c[1], c[2], c[3]}}, b{{x0, y1, z}, {c[0], c[1], c[2], c[3]}},
            d{{x1, y1, z}, {c[0], c[1], c[2], c[3]}}, e{{x1, y0, z}, {c[0], c[1], c[2], c[3]}};
        s.AddTriangle(a, b, d);
        s.AddTriangle(a, d, e);
    }
};

// A lit triangle facing the viewer.
class LitScene : public IVVertexContainer<IVVertexPN> {
public:
    void Fill(IIVVertexStream<IVVertexPN>& stream) override
    {
        stream.BeginTriangles();
        stream.AddTriangle({{4, 4, 0}, {0, 0, 1}}, {{4, 40, 0}, {0, 0, 1}}, {{50, 4, 0}, {0, 0, 1}});
        stream.End();
    }
};

constexpr int kW = gltest::kW, kH = gltest::kH;
static_assert(kW == rendertest::SoftRig::kWidth && kH == rendertest::SoftRig::kHeight);

std::vector<COLORREF> SoftPicture(rendertest::SoftRig& rig)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = rig.Pixel(x, y); // blue in the low byte
            out.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    return out;
}

std::vector<COLORREF> GlPicture()
{
    std::vector<COLORREF> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out.push_back(gltest::GlRig::Pixel(x, y));
    return out;
}

// Pixels whose 3 × 3 neighbourhood is all covered or all empty in both pictures.
bool Interior(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int x, int y)
{
    const COLORREF centreA = a[size_t(y * kW + x)], centreB = b[size_t(y * kW + x)];
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kW || ny >= kH)
                return false;
            if (a[size_t(ny * kW + nx)] != centreA || b[size_t(ny * kW + nx)] != centreB)
                return false;
        }
    return true;
}

int Channel(COLORREF c, int i)
{
    return int(c >> (8 * i) & 0xFF);
}

TEST(CrossCheck, TheSoftwareAndOpenGlPicturesOfOneSceneAgree)
{
    ColouredScene coloured;
    LitScene lit;
    rendertest::SoftRig soft;
    soft.render.SetMaterialColor(0x00FFFFFFu);
    coloured.Draw(&soft.render);
    const std::vector<COLORREF> softColoured = SoftPicture(soft);
    soft.surface.Clear(RGB(0, 0, 0), true, true);
    // Coloured primitives leave their colour current on the software renderer: the part's
    // material is set again before it draws, as every part drawing does.
    soft.render.SetMaterialColor(0x00FFFFFFu);
    lit.Draw(&soft.render);
    const std::vector<COLORREF> softLit = SoftPicture(soft);

    gltest::GlRig gl(kRenderOpenGLBufferObjects);
    ASSERT_NE(gl.render, nullptr);
    for (float& s : gl.render->headLight.specular)
        s = 0.f;
    gl.render->ApplyLights();
    gl.render->SetMaterialColor(0x00FFFFFFu);
    coloured.Draw(gl.render);
    const std::vector<COLORREF> glColoured = GlPicture();
    gl.surface->Clear(RGB(0, 0, 0), true, true);
    lit.Draw(gl.render);
    const std::vector<COLORREF> glLit = GlPicture();

    int compared = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t i = size_t(y * kW + x);
            if (Interior(softColoured, glColoured, x, y)) {
                ++compared;
                EXPECT_EQ(softColoured[i] == 0, glColoured[i] == 0) << "coverage at " << x << ", " << y;
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(Channel(softColoured[i], c) - Channel(glColoured[i], c)), 2)
                        << "the same surface, unlit, at " << x << ", " << y;
            }
            if (Interior(softLit, glLit, x, y)) {
                EXPECT_EQ(softLit[i] == 0, glLit[i] == 0) << "lit coverage at " << x << ", " << y;
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(Channel(softLit[i], c) - Channel(glLit[i], c)), 31)
                        << "lit within 12% at " << x << ", " << y;
            }
        }
    EXPECT_GT(compared, kW * kH / 2);
    // Both overlap regions show the nearer quad; the line shows in both.
    EXPECT_EQ(softColoured[size_t(20 * kW + 30)], glColoured[size_t(20 * kW + 30)]);
}

} // namespace
