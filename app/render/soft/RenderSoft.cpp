/*
 * Turns the renderer's drawing calls into rasteriser calls in pixel coordinates. Each matrix
 * change recomputes the combined matrices, and DrawTriangle, DrawLine and their like carry their
 * points through them. The rasteriser belongs to the surface and may be replaced with its buffers,
 * so drawing code asks Rasterizer() for it, which notices a new one and hands over colours, face
 * modes and clip planes. Text is the exception: it is drawn by GDI straight on the colour buffer's
 * context.
 */
#include "render/soft/RenderSoft.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/win/gdi/GdiText.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/TextureSoft.h"
#include "render/soft/ZBuffer.h"

namespace {

// Points are column vectors here, with the translation in the fourth column, so Multiply(a, b)
// applies b first and then a.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            out.m[i][j] = sum;
        }
    return out;
}

void TransformPoint(const D3DMATRIX& m, const float in[3], float out[3])
{
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[i][0] * in[0] + m.m[i][1] * in[1] + m.m[i][2] * in[2] + m.m[i][3];
    // A w of 0 has no finite point; the coordinates are then left undivided.
    const float inverse = r[3] != 0.f ? 1.f / r[3] : 1.f;
    out[0] = r[0] * inverse, out[1] = r[1] * inverse, out[2] = r[2] * inverse;
}

// Affine matrices leave w 0 and the direction is normalised; a projective one divides.
Vec3 TransformDirection(const D3DMATRIX& m, const Vec3& d)
{
    float r[4];
    // The fourth column is left out because a direction does not move with a translation.
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[i][0] * d.x + m.m[i][1] * d.y + m.m[i][2] * d.z;
    float scale;
    if (r[3] != 0.f) {
        scale = 1.f / r[3];
    } else {
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        // Written as a negation so that a NaN length is caught as well as 0; the vector then goes
        // back unscaled.
        if (!(length > 0.f))
            return {r[0], r[1], r[2]};
        scale = 1.f / length;
    }
    return {r[0] * scale, r[1] * scale, r[2] * scale};
}

// A colour component scaled to a byte, truncated as the materials are packed.
uint32_t TruncByte(float v)
{
    // The negated test sends NaN to 0 along with negative values, before a conversion to an
    // integer that could not hold them.
    if (!(v > 0.f))
        return 0;
    return v >= 1.f ? 255u : uint32_t(v * 255.f);
}

// Differs from TruncByte in the last step: 0.5 is 127.5 on the byte scale and gives 128 here but
// 127 there.
uint32_t RoundByte(float v)
{
    if (!(v > 0.f))
        return 0;
    return v >= 1.f ? 255u : uint32_t(std::lround(v * 255.f));
}

// Red goes in the low byte and alpha in the high one, the order SetFrontColor and SetBackColor are
// given.
uint32_t PackMaterial(const IVMaterial& material)
{
    const D3DCOLORVALUE& c = material.diffuse;
    return TruncByte(c.r) | TruncByte(c.g) << 8 | TruncByte(c.b) << 16 | TruncByte(c.a) << 24;
}

} // namespace

IVRenderSoft::IVRenderSoft() : IVRender(kRenderSoftware)
{
    UpdateTransforms();
}

bool IVRenderSoft::SelectSurface(IVDisplaySurface* surface, CDC*)
{
    auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(surface);
    // A surface of another kind, or one without buffers, also drops the current selection, so
    // later drawing calls do nothing.
    if (!soft || !soft->GetRasterizer()) {
        m_softSurface = nullptr;
        m_rasterizer = nullptr;
        return false;
    }
    m_softSurface = soft;
    // Must be set before ApplyClipPlanes below: that calls Rasterizer(), which would see a
    // difference and enter SelectSurface again without end.
    m_rasterizer = soft->GetRasterizer();
    m_rasterizer->SetEdgeFlag(false);
    m_rasterizer->SetEdgeColor(0);
    // UpdateTransforms reads this to decide whether rows are turned over, so it is set first.
    m_topDown = m_rasterizer->IsTopDown();
    m_rasterizer->SetDepthCue(m_depthCue ? 0.5f : 1.f);
    // A new rasteriser (the surface remakes it with its buffers) takes the renderer's state.
    m_rasterizer->SetFrontColor(m_frontColour);
    m_rasterizer->SetBackColor(m_backColour);
    m_rasterizer->SetBackFaces(twoSided);
    m_rasterizer->SetCullBackFragments(m_cullBackFragments);
    soft->SetViewport(soft->GetWindowRect());
    UpdateTransforms();
    ApplyClipPlanes();
    return true;
}

// May return null, so callers test it. If the surface has lost its rasteriser, SelectSurface
// clears the selection, and the renderer stays without one until a surface is selected again.
IVZBufferBase* IVRenderSoft::Rasterizer()
{
    // The surface replaces its rasteriser with its buffers; the new one is taken up with the
    // renderer's state rather than drawing through the old one.
    if (m_softSurface && m_softSurface->GetRasterizer() != m_rasterizer)
        SelectSurface(m_softSurface, nullptr);
    return m_rasterizer;
}

int IVRenderSoft::ReleaseSurface()
{
    if (Rasterizer())
        Rasterizer()->Resolve();
    return 0;
}

void IVRenderSoft::ApplyFaceMode()
{
    if (Rasterizer())
        Rasterizer()->SetBackFaces(twoSided);
}

void IVRenderSoft::ApplyFrontMaterial()
{
    // The packed colour is kept even without a rasteriser, and SelectSurface passes it on to the
    // next one.
    m_frontColour = PackMaterial(frontMaterial);
    if (Rasterizer())
        Rasterizer()->SetFrontColor(m_frontColour);
}

void IVRenderSoft::ApplyBackMaterial()
{
    m_backColour = PackMaterial(backMaterial);
    if (Rasterizer())
        Rasterizer()->SetBackColor(m_backColour);
}

void IVRenderSoft::ApplyTransparencyAlpha()
{
    if (Rasterizer())
        Rasterizer()->SetFrontAlpha(RoundByte(frontMaterial.diffuse.a));
}

bool IVRenderSoft::SetTexture(IVTexture* texture)
{
    IVRender::SetTexture(texture);
    auto* soft = dynamic_cast<IVTextureSoft*>(texture);
    // A texture of another kind is taken out of the base class again and refused. Null is accepted
    // and means no texture.
    if (texture && !soft) {
        IVRender::SetTexture(nullptr);
        m_softTexture = nullptr;
        return false;
    }
    m_softTexture = soft;
    return true;
}

void IVRenderSoft::DrawTexturedQuad(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* p3, const float* t0,
                                    const float* t1, const float* t2, const float* t3, const Vec3* normal,
                                    IVTexture* texture)
{
    if (!p0 || !p1 || !p2 || !p3 || !SetTexture(texture))
        return;
    float s[4][3];
    ToScreen(*p0, s[0]);
    ToScreen(*p1, s[1]);
    ToScreen(*p2, s[2]);
    ToScreen(*p3, s[3]);
    // The comparison is exact, and a corner without texture coordinates does not match.
    auto is = [](const float* t, float u, float v) { return t && t[0] == u && t[1] == v; };
    const bool unit = is(t0, 0, 0) && is(t1, 1, 0) && is(t2, 1, 1) && is(t3, 0, 1);
    // Parallel to the screen only when every corner lies at the first one's depth: a quad
    // tilted about one axis keeps a corner there and must still be drawn.
    bool flat = true;
    for (int i = 1; i < 4; ++i)
        flat = flat && std::fabs(s[i][2] - s[0][2]) <= 0.1f;
    if (!(unit && flat)) {
        DrawTriangle(p0, p1, p2, normal);
        DrawTriangle(p1, p2, p3, normal);
    }
    SetTexture(nullptr);
}

void IVRenderSoft::DrawTexturedRect(const Vec3* origin, const Vec3* axisU, const Vec3* axisV, IVTexture* texture,
                                    float, float, float, float, bool)
{
    if (!origin || !axisU || !axisV || !SetTexture(texture))
        return;
    if (m_softTexture && m_softSurface) {
        float a[3], b[3];
        // The two points are opposite corners of the rectangle. For origin (0, 0), axisU (10, 0)
        // and axisV (0, 5) they start as (0, 5) and (10, 0). ToPixels is used, so rows are not
        // turned over for the memory order.
        ToPixels({origin->x + axisV->x, origin->y + axisV->y, origin->z + axisV->z}, a);
        ToPixels({origin->x + axisU->x, origin->y + axisU->y, origin->z + axisU->z}, b);
        m_softTexture->DrawInto(m_softSurface, a[0], b[0], a[1], b[1]);
    }
    SetTexture(nullptr);
}

bool IVRenderSoft::SetClipPlane(unsigned index, float a, float b, float c, float d)
{
    const bool done = IVRender::SetClipPlane(index, a, b, c, d);
    // The rasteriser's planes are rebuilt as a whole from the base class's list, whatever the call
    // changed.
    ApplyClipPlanes();
    return done;
}

bool IVRenderSoft::EnableClipPlane(unsigned index, bool on)
{
    const bool done = IVRender::EnableClipPlane(index, on);
    ApplyClipPlanes();
    return done;
}

void IVRenderSoft::SetWorldMatrix(const float m[16])
{
    IVRender::SetWorldMatrix(m);
    // Clip planes are not applied again, because m_plane is made from the view and projection
    // without the world matrix.
    UpdateTransforms();
}

void IVRenderSoft::SetViewMatrix(const float m[16])
{
    IVRender::SetViewMatrix(m);
    // ApplyClipPlanes works with m_plane, so the matrices must be recomputed before it.
    UpdateTransforms();
    ApplyClipPlanes();
}

void IVRenderSoft::SetProjectionMatrix(const float m[16])
{
    IVRender::SetProjectionMatrix(m);
    UpdateTransforms();
    ApplyClipPlanes();
}

void IVRenderSoft::UpdateTransforms()
{
    D3DMATRIX rows{};
    for (int i = 0; i < 4; ++i)
        rows.m[i][i] = 1.f;
    if (!m_topDown) {
        const IVColorBufferDIB* buffer = m_softSurface ? m_softSurface->GetColorBuffer() : nullptr;
        // In a bottom-up buffer memory row 0 is the bottom of the picture. For 100 rows this maps
        // y to 99 - y, so 0 becomes 99 and 99 becomes 0.
        rows.m[1][1] = -1.f;
        rows.m[1][3] = float((buffer ? buffer->GetHeight() : 0) - 1);
    }
    // Each product uses the one before it: m_eye takes a point to eye space, m_pixel on to picture
    // pixels and m_full on to memory rows.
    m_eye = Multiply(view, world);
    m_pixel = Multiply(projection, m_eye);
    m_full = Multiply(rows, m_pixel);
    m_plane = Multiply(rows, Multiply(projection, view));
}

void IVRenderSoft::ToPixels(const Vec3& p, float out[3]) const
{
    const float in[3] = {p.x, p.y, p.z};
    TransformPoint(m_pixel, in, out);
}

// Unlike ToPixels, gives y as a memory row, which is what the rasteriser is fed.
void IVRenderSoft::ToScreen(const Vec3& p, float out[3]) const
{
    const float in[3] = {p.x, p.y, p.z};
    TransformPoint(m_full, in, out);
}

void IVRenderSoft::ApplyClipPlanes()
{
    if (!Rasterizer())
        return;
    // The list is emptied first, so planes that were disabled since the last call do not stay
    // behind.
    Rasterizer()->ClearClipPlanes();
    const float p00 = projection.m[0][0], p22 = projection.m[2][2];
    // A normal needs the inverse transpose, not the matrix itself. When x and y are scaled by s
    // and z by t, multiplying the transformed z by (s / t) squared gives the same direction. With
    // s = 2 and t = 0.5, normal (1, 1, 1) becomes (2, 2, 0.5), then (2, 2, 8), which is parallel
    // to (0.5, 0.5, 2).
    const float scale = p22 != 0.f ? p00 / p22 : 1.f;
    float a, b, c, d;
    for (unsigned i = 0; GetClipPlane(i, &a, &b, &c, &d); ++i) {
        if (!IsClipPlaneEnabled(i))
            continue;
        Vec3 n = TransformDirection(m_plane, {a, b, c});
        float q[3] = {0.f, 0.f, 0.f};
        const float fa = std::fabs(a), fb = std::fabs(b), fc = std::fabs(c);
        // Finds a point of the plane on the axis where the normal is largest, which avoids
        // dividing by a tiny component. The plane (0, 0, 2, -10) gives z = 10 / 2 = 5.
        if (fc >= fa && fc >= fb && c != 0.f)
            q[2] = -d / c;
        else if (fb >= fa && b != 0.f)
            q[1] = -d / b;
        else if (a != 0.f)
            q[0] = -d / a;
        else
            continue; // no plane
        float qs[3];
        TransformPoint(m_plane, q, qs);
        n.z *= scale * scale;
        const float dd = -(qs[0] * n.x + qs[1] * n.y + qs[2] * n.z);
        // A plane along the view direction has no depth slope; a tiny one on the same side
        // keeps the same half-space.
        const float nz = n.z != 0.f ? n.z : 1e-7f;
        if (!std::isfinite(nz) || !std::isfinite(dd) || !std::isfinite(n.x) || !std::isfinite(n.y))
            continue;
        // The plane equation is solved for depth: z = -dd / nz - x * n.x / nz - y * n.y / nz. A
        // normal (0, 0, 1) through depth 5 has dd = -5 and gives 5, 0, 0. Dividing by a negative
        // nz turns the inequality round, so the last argument tells which side is kept.
        Rasterizer()->AddClipPlane(-dd / nz, -n.x / nz, -n.y / nz, nz < 0.f);
    }
}

void IVRenderSoft::DrawTriangleColored(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* normal,
                                       uint32_t rgba)
{
    if (Rasterizer())
        Rasterizer()->SetFrontColor(rgba);
    DrawTriangle(p0, p1, p2, normal);
}

void IVRenderSoft::DrawTriangle(const Vec3* p0, const Vec3* p1, const Vec3* p2, const Vec3* normal)
{
    IVZBufferBase* raster = Rasterizer();
    if (!raster || !p0 || !p1 || !p2)
        return;
    Vec3 n;
    if (normal) {
        // The normal is taken to eye space only, without the projection that the corners go
        // through.
        n = TransformDirection(m_eye, *normal);
        // Half of a closed part faces away: those need no transformed corners.
        if (raster->Culls(&n))
            return;
    }
    float a[3], b[3], c[3];
    ToScreen(*p0, a);
    ToScreen(*p1, b);
    ToScreen(*p2, c);
    raster->DrawTriangle(a, b, c, normal ? &n : nullptr);
}

void IVRenderSoft::DrawLineColored(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t rgba)
{
    if (Rasterizer())
        Rasterizer()->SetFrontColor(rgba);
    DrawLine(x0, y0, z0, x1, y1, z1);
}

void IVRenderSoft::DrawLine(float x0, float y0, float z0, float x1, float y1, float z1)
{
    if (!Rasterizer())
        return;
    float a[3], b[3];
    ToScreen({x0, y0, z0}, a);
    ToScreen({x1, y1, z1}, b);
    // Moves the line by the smallest possible step towards larger depth, the side DrawLine2D uses
    // for its near plane, so it does not tie with a face at the same depth.
    a[2] = std::nextafter(a[2], FLT_MAX);
    b[2] = std::nextafter(b[2], FLT_MAX);
    Rasterizer()->DrawLine(a, b);
}

void IVRenderSoft::DrawMarker(float x, float y, float z, float nx, float ny, float nz)
{
    if (!Rasterizer())
        return;
    float p[3];
    ToScreen({x, y, z}, p);
    // This normal goes through the full matrix, including the turning of rows, to match the point
    // it is drawn at.
    const Vec3 n = TransformDirection(m_full, {nx, ny, nz});
    Rasterizer()->DrawCross(p, 0, &n);
}

void IVRenderSoft::DrawPointColored(float x, float y, float z, uint32_t rgba)
{
    if (Rasterizer())
        Rasterizer()->SetFrontColor(rgba);
    DrawPoint(x, y, z);
}

void IVRenderSoft::DrawPoint(float x, float y, float z)
{
    if (!Rasterizer())
        return;
    float p[3];
    ToScreen({x, y, z}, p);
    Rasterizer()->DrawPoint(p, 0);
}

void IVRenderSoft::DrawText(const wchar_t* text, float x, float y, const LOGFONTW* font, const Vec3* colour, bool)
{
    IVColorBufferDIB* buffer = m_softSurface ? m_softSurface->GetColorBuffer() : nullptr;
    // The test for finite values matters because std::clamp below would let NaN through to the
    // conversion to int.
    if (!text || !*text || !font || !buffer || !m_softSurface->GetWidth() || !m_softSurface->GetHeight() ||
        !std::isfinite(x) || !std::isfinite(y))
        return;
    HDC dc = buffer->GetHDC();
    if (!dc)
        return;
    const float width = float(m_softSurface->GetWidth()), height = float(m_softSurface->GetHeight());
    // Positions run from -1 to 1 with y upwards. On 800 by 600, x = 0 gives 400 and y = 1 gives
    // 600 - (300 + 300) = 0, the top row. The clamp keeps huge values within the range of int.
    const float px = std::clamp(width / 2 + x * width / 2, -1e6f, 1e6f);
    const float py = std::clamp(height - (height / 2 + y * height / 2), -1e6f, 1e6f);
    HFONT handle = CreateFontIndirectW(font);
    if (!handle)
        return;
    HGDIOBJ previous = SelectObject(dc, handle);
    const COLORREF ink = colour ? RGB(RoundByte(colour->x), RoundByte(colour->y), RoundByte(colour->z)) : 0;
    const COLORREF previousInk = SetTextColor(dc, ink);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    // The empty box only marks the top-left corner of the text; DT_NOCLIP lets the text run past
    // it.
    RECT box{int(px), int(py), int(px), int(py)};
    DrawTextW(dc, text, -1, &box, DT_NOCLIP | DT_LEFT | DT_TOP | DT_SINGLELINE);
    // The context belongs to the buffer and outlives this call, so its state is put back. The font
    // must be out of the context before it is deleted.
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousInk);
    SelectObject(dc, previous);
    DeleteObject(handle);
}

void IVRenderSoft::DrawLine2D(float x1, float y1, float x2, float y2, const Vec3* colour, bool nearPlane)
{
    if (!Rasterizer() || !m_softSurface)
        return;
    const float width = float(m_softSurface->GetWidth()), height = float(m_softSurface->GetHeight());
    // Depths this large put the line in front of or behind ordinary geometry, so it serves as an
    // overlay or a backdrop.
    const float z = nearPlane ? 1e10f : -1e10f;
    // The points skip the matrices: on 800 by 600, (-1, -1) becomes (0, 0) and (1, 1) becomes
    // (800, 600).
    const float a[3] = {width / 2 + x1 * width / 2, height / 2 + y1 * height / 2, z};
    const float b[3] = {width / 2 + x2 * width / 2, height / 2 + y2 * height / 2, z};
    const uint32_t rgba = colour ? TruncByte(colour->x) | TruncByte(colour->y) << 8 | TruncByte(colour->z) << 16 : 0;
    Rasterizer()->SetFrontColor(rgba);
    Rasterizer()->DrawLine(a, b);
}

bool IVRenderSoft::GetCullBackFragments() const
{
    return m_cullBackFragments;
}

void IVRenderSoft::SetCullBackFragments(bool on)
{
    // Kept here as well, so that SelectSurface can give the setting to a new rasteriser.
    m_cullBackFragments = on;
    if (Rasterizer())
        Rasterizer()->SetCullBackFragments(on);
}
