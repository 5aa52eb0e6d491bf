/*
 * Turns single mesh triangles, from the full or the compact mesh, into coloured vertices and adds
 * them to an overlay batch, and converts colours between RGB and HSV. Full triangles can take
 * smoothed normals from AverageVertexNormal; compact ones use their stored normal at all corners.
 */
#include "model/scene/render/TriangleOverlays.h"

#include "kernel/mesh/storage/MStlCompact.h"

#include <algorithm>
#include <cmath>

#include "kernel/mesh/elements/MStlElements.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

uint8_t Byte(float c)
{
    // Rounds to the nearest byte: 0.5 becomes 128. The negated test also sends NaN to 0, and the
    // limits are checked before the cast, which is undefined outside the byte range.
    const float v = c * 255.f + 0.5f;
    return !(v > 0.f) ? 0 : v >= 255.f ? 255 : uint8_t(v);
}

} // namespace

void AverageVertexNormal(const MStlPoint* vertex, const float normal[3], float out[3])
{
    static const double kCos30 = std::cos(3.14159265358979323846 / 6);
    double sum[3] = {0, 0, 0};
    for (uint32_t i = 0; vertex && i < vertex->fanCount; ++i) {
        const float* n = vertex->fan[i]->normal;
        // For unit normals the product is the cosine of the angle between them, so only faces
        // within 30 degrees of `normal` count. At a cube's edge the neighbour gives 0 and is left
        // out, which keeps the edge sharp.
        if (double(n[0]) * normal[0] + double(n[1]) * normal[1] + double(n[2]) * normal[2] > kCos30)
            for (int k = 0; k < 3; ++k)
                sum[k] += n[k];
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // A null vertex or one without matching faces leaves a zero sum; a scale of 1 then returns a
    // zero normal instead of dividing by zero.
    const double scale = length < 1.4901161e-8 ? 1.0 : 1.0 / length;
    for (int k = 0; k < 3; ++k)
        out[k] = float(sum[k] * scale);
}

void DrawOverlayTriangle(OverlayBatch& batch, const MStlTriangle* triangle, const float colour[4], bool smooth)
{
    if (!triangle || !triangle->IsVisible())
        return;
    IVVertexPNC v[3];
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = triangle->points[k];
        v[k].position[0] = float(p->x);
        v[k].position[1] = float(p->y);
        v[k].position[2] = float(p->z);
        if (smooth)
            AverageVertexNormal(p, triangle->normal, v[k].normal);
        else
            std::copy(triangle->normal, triangle->normal + 3, v[k].normal);
        for (int c = 0; c < 4; ++c)
            v[k].colour[c] = Byte(colour[c]);
    }
    batch.AddTriangle(v[0], v[1], v[2]);
}

void DrawOverlayCompactTriangle(OverlayBatch& batch, const MStlCompact& compact, const MStlCompactTriangle& triangle,
                                const float colour[4])
{
    IVVertexPNC v[3];
    for (int k = 0; k < 3; ++k) {
        // One corner out of range drops the whole triangle, since the batch is only touched after
        // the loop.
        if (triangle.corners[k] >= compact.GetPointCount())
            return;
        const MStlCompactPoint& p = compact.GetPoint(triangle.corners[k]);
        v[k].position[0] = float(p.x);
        v[k].position[1] = float(p.y);
        v[k].position[2] = float(p.z);
        for (int c = 0; c < 3; ++c)
            v[k].normal[c] = float(triangle.NormalByte(c)) / 127.f;
        for (int c = 0; c < 4; ++c)
            v[k].colour[c] = Byte(colour[c]);
    }
    batch.AddTriangle(v[0], v[1], v[2]);
}

void RgbToHsv(const float rgb[3], float hsv[3])
{
    const float mx = std::max({rgb[0], rgb[1], rgb[2]}), mn = std::min({rgb[0], rgb[1], rgb[2]});
    const float d = mx - mn;
    float h = 0;
    if (d > 0) {
        if (mx == rgb[0])
            h = (rgb[1] - rgb[2]) / d;
        else if (mx == rgb[1])
            h = 2 + (rgb[2] - rgb[0]) / d;
        else
            h = 4 + (rgb[0] - rgb[1]) / d;
        // Brings the hue from sixths of the circle to 0 to 1. For (1, 0, 0.5) it is -0.5 / 6,
        // about -0.083, and wraps to 0.917. Greys keep hue 0.
        h /= 6;
        if (h < 0)
            h += 1;
    }
    hsv[0] = h;
    hsv[1] = mx > 0 ? d / mx : 0;
    hsv[2] = mx;
}

void HsvToRgb(const float hsv[3], float rgb[3])
{
    // Any hue is wrapped first: 1.25 becomes 0.25, so h is 1.5, sector 1 and f 0.5.
    const float h = (hsv[0] - std::floor(hsv[0])) * 6, s = hsv[1], v = hsv[2];
    // A tiny negative hue can round to exactly 6 after wrapping; the limit of 5 keeps the table
    // index valid.
    const int sector = h >= 0 ? std::min(5, int(h)) : 0; // NaN falls to the first
    const float f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    std::copy(table[sector], table[sector] + 3, rgb);
}

} // namespace CorvanCore
