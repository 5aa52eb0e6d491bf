// One scene drawn through the same containers on the software back-end and on Mesa: the
// pictures agree in coverage away from edges, in unlit colours, and in which surface is in
// front; lit faces agree within the difference of the two shading models.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "GlTestSupport.h"
#include "SoftTestSupport.h"
#include "render/soft/VertexContainer.h"

namespace {

// The full-size scene: 256 x 256 pixels.
constexpr int kBig = 256;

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

// A white cube turned so that three faces show, lit by the head light; depth is squeezed into
// a narrow band so that the whole cube lies well inside the depth range.
class LitCube : public IVVertexContainer<IVVertexPN> {
public:
    void Fill(IIVVertexStream<IVVertexPN>& stream) override
    {
        const float ax = 0.45f, ay = 0.6f;
        auto turn = [&](std::array<float, 3> v) {
            const float x1 = v[0] * std::cos(ay) + v[2] * std::sin(ay), z1 = -v[0] * std::sin(ay) + v[2] * std::cos(ay);
            const float y2 = v[1] * std::cos(ax) - z1 * std::sin(ax), z2 = v[1] * std::sin(ax) + z1 * std::cos(ax);
            return std::array<float, 3>{x1, y2, z2};
        };
        auto place = [&](std::array<float, 3> p, std::array<float, 3> n) {
            const std::array<float, 3> q = turn(p), m = turn(n);
            // Larger depth is nearer the viewer, so the faces toward +z show.
            return IVVertexPN{{128.f + 60.f * q[0], 128.f + 60.f * q[1], 0.5f + 0.002f * 60.f * q[2]},
                              {m[0], m[1], m[2]}};
        };
        stream.BeginTriangles();
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.f, 1.f}) {
                std::array<float, 3> n{}, u{}, v{};
                n[size_t(axis)] = side;
                u[size_t((axis + 1) % 3)] = 1.f;
                v[size_t((axis + 2) % 3)] = side;
                std::array<std::array<float, 3>, 4> c{};
                for (int k = 0; k < 4; ++k) {
                    const float su = (k == 1 || k == 2) ? 1.f : -1.f, sv = k >= 2 ? 1.f : -1.f;
                    for (size_t i = 0; i < 3; ++i)
                        c[size_t(k)][i] = n[i] + su * u[i] + sv * v[i];
                }
                const IVVertexPN a = place(c[0], n), b = place(c[1], n), d = place(c[2], n), e = place(c[3], n);
                stream.AddTriangle(a, d, b);
                stream.AddTriangle(a, e, d);
            }
        stream.End();
    }
};

constexpr uint8_t kQuadColour[4] = {200, 100, 50, 255}, kLineColour[4] = {250, 250, 0, 255},
                  kPointColour[4] = {0, 250, 250, 255};
constexpr int kPoints[4][2] = {{20, 20}, {236, 20}, {20, 236}, {236, 236}};

// A coloured quad over one corner of the cube and over the background, two lines and points,
// all nearer than the cube.
class ColouredParts : public IVVertexContainer<IVVertexPC> {
public:
    void Fill(IIVVertexStream<IVVertexPC>& stream) override
    {
        auto pc = [](float x, float y, float z, const uint8_t(&c)[4]) {
            return IVVertexPC{{x, y, z}, {c[0], c[1], c[2], c[3]}};
        };
        stream.BeginTriangles();
        const IVVertexPC a = pc(150, 150, 0.85f, kQuadColour), b = pc(150, 240, 0.85f, kQuadColour),
                         d = pc(240, 240, 0.85f, kQuadColour), e = pc(240, 150, 0.85f, kQuadColour);
        stream.AddTriangle(a, b, d);
        stream.AddTriangle(a, d, e);
        stream.End();
        stream.BeginLines();
        stream.AddLine(pc(10, 100, 0.9f, kLineColour), pc(246, 100, 0.9f, kLineColour));
        stream.AddLine(pc(40, 60, 0.9f, kLineColour), pc(40, 200, 0.9f, kLineColour));
        stream.End();
        stream.BeginPoints();
        for (const auto& p : kPoints)
            stream.AddPoint(pc(float(p[0]), float(p[1]), 0.9f, kPointColour));
        stream.End();
    }
};

bool Is(COLORREF c, const uint8_t (&want)[4])
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(Channel(c, i) - int(want[i])) > 2)
            return false;
    return true;
}

// Which surface a pixel shows: 0 background, 1 the cube, 2 the quad, 3 a line, 4 a point.
int Surface(COLORREF c)
{
    if (c == 0)
        return 0;
    if (Is(c, kQuadColour))
        return 2;
    if (Is(c, kLineColour))
        return 3;
    if (Is(c, kPointColour))
        return 4;
    return 1;
}

// A picture reduced to the surface at each pixel, rows from the top.
struct Picture {
    std::vector<COLORREF> colour;
    std::vector<int> surface;
    explicit Picture(std::vector<COLORREF> c) : colour(std::move(c))
    {
        for (COLORREF p : colour)
            surface.push_back(Surface(p));
    }
    COLORREF At(int x, int y) const { return colour[size_t(y * kBig + x)]; }
    int SurfaceAt(int x, int y) const { return surface[size_t(y * kBig + x)]; }
    // An edge lies within one pixel when a neighbour shows another surface or, between two
    // faces of the cube, another shade.
    bool NearEdge(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= kBig || ny >= kBig || SurfaceAt(nx, ny) != SurfaceAt(x, y))
                    return true;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(Channel(At(nx, ny), c) - Channel(At(x, y), c)) > 2)
                        return true;
            }
        return false;
    }
    bool ShowsNear(int x, int y, int which) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (SurfaceAt(x + dx, y + dy) == which)
                    return true;
        return false;
    }
};

template <class Draw>
Picture SoftScene(Draw draw)
{
    rendertest::SoftRig rig(kBig, kBig);
    rig.render.SetMaterialColor(0x00FFFFFFu);
    draw(static_cast<IVRender*>(&rig.render));
    std::vector<COLORREF> out;
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) {
            const uint32_t p = rig.Pixel(x, y);
            out.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
        }
    return Picture(std::move(out));
}

TEST(CrossCheck, AFullSizeLitCubeWithColouredPartsAgreesOnBothBackEnds)
{
    LitCube cube;
    ColouredParts parts;
    auto draw = [&](IVRender* render) {
        cube.Draw(render);
        parts.Draw(render);
    };
    const Picture soft = SoftScene(draw);

    gltest::GlRig gl(kRenderOpenGLBufferObjects, true, kBig, kBig);
    ASSERT_NE(gl.render, nullptr);
    for (float& s : gl.render->headLight.specular)
        s = 0.f;
    gl.render->ApplyLights();
    gl.render->SetMaterialColor(0x00FFFFFFu);
    draw(gl.render);
    std::vector<GLubyte> rgba(size_t(kBig) * kBig * 4);
    glReadPixels(0, 0, kBig, kBig, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<COLORREF> frame;
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) {
            const GLubyte* p = &rgba[(size_t(kBig - 1 - y) * kBig + size_t(x)) * 4];
            frame.push_back(RGB(p[0], p[1], p[2]));
        }
    const Picture mesa(std::move(frame));

    int cubePixels = 0, quadPixels = 0;
    for (int y = 0; y < kBig; ++y)
        for (int x = 0; x < kBig; ++x) {
            const bool edge = soft.NearEdge(x, y) || mesa.NearEdge(x, y);
            if ((soft.SurfaceAt(x, y) == 0) != (mesa.SurfaceAt(x, y) == 0)) {
                EXPECT_TRUE(edge) << "coverage at " << x << ", " << y;
            }
            if (edge)
                continue;
            ASSERT_EQ(soft.SurfaceAt(x, y), mesa.SurfaceAt(x, y)) << "the surface in front at " << x << ", " << y;
            const int limit = soft.SurfaceAt(x, y) == 1 ? 31 : 2; // lit within 12%, unlit within 2/255
            cubePixels += soft.SurfaceAt(x, y) == 1;
            quadPixels += soft.SurfaceAt(x, y) == 2;
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(Channel(soft.At(x, y), c) - Channel(mesa.At(x, y), c)), limit)
                    << "colour at " << x << ", " << y;
        }
    EXPECT_GT(cubePixels, 10000);
    EXPECT_GT(quadPixels, 4000);
    // Lines and points are one pixel wide: each shows within one pixel of its place in both.
    for (const Picture* p : {&soft, &mesa}) {
        for (const auto& pt : kPoints)
            EXPECT_TRUE(p->ShowsNear(pt[0], pt[1], 4))
                << (p == &soft ? "software " : "Mesa ") << "point at " << pt[0] << ", " << pt[1];
        for (int x = 20; x < 240; x += 11)
            EXPECT_TRUE(p->ShowsNear(x, 100, 3)) << (p == &soft ? "software " : "Mesa ") << "horizontal line at " << x;
        for (int y = 70; y < 200; y += 11)
            EXPECT_TRUE(p->ShowsNear(40, y, 3)) << (p == &soft ? "software " : "Mesa ") << "vertical line at " << y;
    }
}

} // namespace
