#include "visual/SpanRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace vis {

namespace {

constexpr int32_t kOne = 8192; // 19.13 fixed point
constexpr float kTolerance = 0.0001f;

// The first row at or below y: the integer part of y + 1 − 2⁻²³, so that an integral y is
// its own row. Callers clamp the result to the buffer's rows.
int32_t CeilRow(double y)
{
    const double r = std::trunc(y + 1.0 - 0x1p-23);
    return int32_t(std::clamp(r, -1.0, double(INT32_MAX / 2)));
}

// Edges far outside the buffer are followed in 64 bits, so that no row overflows.
int64_t Fixed(double x)
{
    return int64_t(std::clamp(std::trunc(x * kOne), -0x1p52, 0x1p52));
}

bool Finite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Liang–Barsky cut of a→b to [lo, hi] on axis `axis`, the other coordinates following.
bool CutAxis(double a[3], double b[3], int axis, double lo, double hi)
{
    const double d = b[axis] - a[axis];
    double t0 = 0, t1 = 1;
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-d, a[axis] - lo) || !edge(d, hi - a[axis]))
        return false;
    double na[3], nb[3];
    for (int i = 0; i < 3; ++i) {
        na[i] = a[i] + t0 * (b[i] - a[i]);
        nb[i] = a[i] + t1 * (b[i] - a[i]);
    }
    std::copy(na, na + 3, a);
    std::copy(nb, nb + 3, b);
    return true;
}

} // namespace

SpanRenderer::SpanRenderer() : m_nearest(-FLT_MAX), m_farthest(FLT_MAX)
{
    for (int i = 0; i < 256; ++i)
        m_shade[size_t(i)] = uint8_t(i);
}

bool SpanRenderer::Allocate(void* colourBuffer, int32_t width, int32_t height, int32_t layersPerPixel)
{
    m_depth.reset();
    m_layers.clear();
    m_layers.shrink_to_fit();
    m_template.clear();
    m_colour = colourBuffer;
    m_indexedBuffer = (m_flags & kIndexed) != 0;
    m_width = m_height = m_pixels = m_widthFixed = m_layersPerPixel = 0;
    m_widthF = m_heightF = 0;
    const int64_t pixels = int64_t(width) * height;
    // Rows are followed in 19.13 fixed point and pixels counted in 32 bits: larger
    // buffers cannot be addressed.
    if (width < 0 || height < 0 || layersPerPixel < 0 || pixels > INT32_MAX || int64_t(width) * kOne > INT32_MAX)
        return false;
    m_width = width;
    m_height = height;
    m_widthF = float(width);
    m_heightF = float(height);
    m_widthFixed = width * kOne;
    m_pixels = int32_t(pixels);
    m_layersPerPixel = layersPerPixel;
    m_neighbours = {-1, 1, -width, width, -width - 1, width - 1, 1 - width, width + 1};
    if (pixels == 0)
        return true;
    try {
        if (m_flags & kLayerStore) {
            m_layers.resize(size_t(pixels));
            m_template.assign(size_t(layersPerPixel), Fragment{-FLT_MAX, 0});
        } else {
            m_depth.reset(new float[size_t(pixels)]);
        }
    } catch (const std::bad_alloc&) {
        m_depth.reset();
        m_layers.clear();
        m_template.clear();
        return false;
    }
    return true;
}

void SpanRenderer::SetModeFlags(int32_t flags)
{
    const bool restore = ((flags ^ m_flags) & kLayerStore) != 0;
    m_flags = flags;
    if (restore)
        Allocate(m_colour, m_width, m_height, m_layersPerPixel);
}

void SpanRenderer::SetClipPlane(bool on, float z0, float dzdx, float dzdy)
{
    if (m_planes.empty())
        m_planes.push_back(Plane{0, 0, 0, true});
    m_planes[0].z0 = z0;
    m_planes[0].dzdx = dzdx;
    m_planes[0].dzdy = dzdy;
    m_flags = on ? (m_flags | kClipping) : (m_flags & ~kClipping);
}

void SpanRenderer::SetEdgeColour(Colour colour, bool on)
{
    m_edgeIndex = colour[0];
    m_edgeColour =
        int32_t(uint32_t(colour[2]) | uint32_t(colour[1]) << 8 | uint32_t(colour[0]) << 16 | uint32_t(colour[3]) << 24);
    m_flags = on ? (m_flags | kEdges) : (m_flags & ~kEdges);
}

void SpanRenderer::SetShadeColours(Colour start, Colour end)
{
    for (ShadePair* pair : {&m_front, &m_back}) {
        for (int i = 0; i < 3; ++i) {
            pair->start[i] = start[size_t(i)];
            pair->end[i] = end[size_t(i)];
        }
        pair->endFlags = uint8_t(end[3] & ~7);
    }
}

void SpanRenderer::ClearDepth()
{
    if (m_depth)
        std::fill(m_depth.get(), m_depth.get() + m_pixels, -FLT_MAX);
    for (auto& list : m_layers)
        list.reset();
    m_nearest = -FLT_MAX;
    m_farthest = FLT_MAX;
}

const SpanRenderer::Fragment* SpanRenderer::Layers(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_layers.empty())
        return nullptr;
    return m_layers[size_t(y) * size_t(m_width) + size_t(x)].get();
}

int32_t SpanRenderer::Shade(float facing) const
{
    const ShadePair& pair = facing >= 0 ? m_front : m_back;
    const double scaled = std::min(255.0, std::trunc(256.0 * std::fabs(double(facing))));
    const int32_t i = m_shade[size_t(scaled)];
    int32_t c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = pair.start[k] + ((i * (pair.end[k] - pair.start[k])) >> 8);
    if (m_flags & kIndexed)
        return c[0] & 0xFF;
    return int32_t(uint32_t(c[2] & 0xFF) | uint32_t(c[1] & 0xFF) << 8 | uint32_t(c[0] & 0xFF) << 16 |
                   uint32_t(pair.endFlags) << 24);
}

int32_t SpanRenderer::ElementColour() const
{
    const ShadePair& p = m_front;
    if (m_flags & kIndexed)
        return p.end[0] & 0xFF;
    return int32_t(uint32_t(p.end[2] & 0xFF) | uint32_t(p.end[1] & 0xFF) << 8 | uint32_t(p.end[0] & 0xFF) << 16 |
                   uint32_t(p.endFlags) << 24);
}

void SpanRenderer::Extend(float depth)
{
    m_nearest = std::max(m_nearest, depth);
    m_farthest = std::min(m_farthest, depth);
}

void SpanRenderer::PutPlain(size_t pixel, int32_t colour)
{
    // A buffer given for one pixel size is never written in the other.
    if (!m_colour || ((m_flags & kIndexed) != 0) != m_indexedBuffer)
        return;
    if (m_flags & kIndexed)
        static_cast<uint8_t*>(m_colour)[pixel] = uint8_t(colour);
    else
        static_cast<int32_t*>(m_colour)[pixel] = colour;
}

void SpanRenderer::Insert(size_t pixel, float depth, int32_t colour)
{
    if (m_layers.empty() || m_layersPerPixel == 0)
        return;
    auto& list = m_layers[pixel];
    if (!list) {
        list.reset(new Fragment[size_t(m_layersPerPixel)]);
        std::copy(m_template.begin(), m_template.end(), list.get());
    }
    Fragment* f = list.get();
    const int32_t n = m_layersPerPixel;
    for (int32_t i = 0; i < n - 1; ++i) {
        if (f[i].depth < depth) {
            std::copy_backward(f + i, f + n - 1, f + n);
            f[i] = Fragment{depth, colour};
            return;
        }
    }
    if (depth > f[n - 1].depth)
        f[n - 1] = Fragment{depth, colour};
}

bool SpanRenderer::ClipSpan(int32_t row, int32_t& xs, int32_t& xe, float& depth, float slope) const
{
    for (const Plane& plane : m_planes) {
        if (plane.z0 == FLT_MAX)
            return false;
        const double x = double(xs) / kOne, length = double(xe - xs) / kOne;
        const double s = depth, p = double(plane.z0) + plane.dzdx * x + plane.dzdy * double(row);
        const double m = slope, q = plane.dzdx;
        const double t = m != q ? (p - s) / (m - q) : HUGE_VAL;
        const bool startRemoved = plane.removesFront ? s > p : s < p;
        // Whether the span moves towards the kept side along its length.
        const bool turns = plane.removesFront ? m < q - kTolerance : m > q + kTolerance;
        const bool leaves = plane.removesFront ? m >= q + kTolerance : m <= q - kTolerance;
        if (startRemoved) {
            if (!turns || t > length)
                return false;
            xs += int32_t(Fixed(t));
            depth = float(s + m * t);
        } else if (leaves && t < length) {
            xe = xs + int32_t(Fixed(t));
        }
        if (xe <= xs)
            return false;
    }
    return true;
}

void SpanRenderer::Span(int32_t row, int64_t start, int64_t end, float depth, float slope, int32_t colour)
{
    if (row < 0 || row >= m_height || start >= m_widthFixed || end < 0 || end <= start)
        return;
    if (start < 0) {
        depth -= float(double(slope) * double(start) / kOne);
        start = 0;
    }
    int32_t xs = int32_t(start), xe = int32_t(std::min<int64_t>(end, m_widthFixed));
    if ((m_flags & kClipping) && !ClipSpan(row, xs, xe, depth, slope))
        return;
    const int32_t first = xs / kOne, last = std::min(m_width, xe / kOne);
    const size_t base = size_t(row) * size_t(m_width);
    const bool edges = (m_flags & kEdges) != 0;
    const bool layered = !(m_flags & (kIndexed | kTrueColour));
    float d = depth;
    for (int32_t x = first; x < last; ++x, d += slope) {
        const size_t pixel = base + size_t(x);
        const bool edge = edges && x == first;
        const int32_t c = edge ? ((m_flags & kIndexed) ? m_edgeIndex : m_edgeColour) : colour;
        if (layered) {
            Insert(pixel, d, c);
        } else if (m_depth && m_depth[pixel] <= d) {
            m_depth[pixel] = d;
            PutPlain(pixel, c);
        }
    }
}

bool SpanRenderer::DrawTriangle(const float normal[3], const float a[3], const float b[3], const float c[3])
{
    if (!Finite(normal) || !Finite(a) || !Finite(b) || !Finite(c))
        return false;
    const float facing = normal[2];
    if (!(m_flags & (kLayerStore | kNoCulling)) && facing < 0)
        return false;
    if ((a[0] < 0 && b[0] < 0 && c[0] < 0) || (a[0] > m_widthF && b[0] > m_widthF && c[0] > m_widthF) ||
        (a[1] < 0 && b[1] < 0 && c[1] < 0) || (a[1] > m_heightF && b[1] > m_heightF && c[1] > m_heightF) ||
        (a[1] == b[1] && b[1] == c[1]))
        return false;
    if (facing == 0)
        return false;
    const float back = facing < 0 ? 0.1f : 0.0f;
    const float* v[3] = {a, b, c};
    std::sort(v, v + 3, [](const float* p, const float* q) { return p[1] < q[1]; });
    struct Vertex {
        double x, y, z;
    };
    const Vertex t{v[0][0], v[0][1], double(v[0][2] - back)};
    const Vertex m{v[1][0], v[1][1], double(v[1][2] - back)};
    const Vertex bt{v[2][0], v[2][1], double(v[2][2] - back)};
    const double longHeight = bt.y - t.y;
    const double longSlope = (bt.x - t.x) / longHeight, longDepth = (bt.z - t.z) / longHeight;
    const double distance = m.x - (t.x + (m.y - t.y) * longSlope);
    if (distance == 0 || !std::isfinite(distance))
        return false;
    const float slope = float((m.z - (t.z + (m.y - t.y) * longDepth)) / distance);
    const int32_t colour = Shade(facing);

    // An edge followed row by row: x in fixed point advanced by the truncated slope.
    struct Edge {
        int64_t x = 0, step = 0;
        double z = 0, dz = 0;
        void Advance()
        {
            x = std::clamp<int64_t>(x + step, -(int64_t(1) << 52), int64_t(1) << 52);
            z += dz;
        }
    };
    auto start = [](const Vertex& from, const Vertex& to, int32_t row) {
        Edge e;
        const double h = to.y - from.y;
        const double s = h != 0 ? (to.x - from.x) / h : 0, dz = h != 0 ? (to.z - from.z) / h : 0;
        Vertex f = from;
        if (f.y < 0) { // cut at the top of the buffer
            f.x += -f.y * s;
            f.z += -f.y * dz;
            f.y = 0;
        }
        e.x = Fixed((double(row) - f.y) * s + f.x);
        e.step = Fixed(s);
        e.z = f.z + (double(row) - f.y) * dz;
        e.dz = dz;
        return e;
    };
    const int32_t rowTop = std::max(0, CeilRow(t.y)), rowMiddle = std::max(0, CeilRow(m.y));
    const int32_t rowEnd = std::min(m_height, CeilRow(bt.y));
    const bool middleRight = distance > 0;
    Edge longEdge = start(t, bt, rowTop);
    auto half = [&](const Vertex& from, const Vertex& to, int32_t r0, int32_t r1) {
        r1 = std::min(r1, rowEnd);
        if (r0 >= r1)
            return;
        Edge shortEdge = start(from, to, r0);
        for (int32_t row = r0; row < r1; ++row) {
            const Edge& left = middleRight ? longEdge : shortEdge;
            const Edge& right = middleRight ? shortEdge : longEdge;
            Span(row, left.x, right.x, float(left.z), slope, colour);
            longEdge.Advance();
            shortEdge.Advance();
        }
    };
    half(t, m, rowTop, rowMiddle);
    half(m, bt, std::max(rowTop, rowMiddle), rowEnd);
    Extend(float(t.z));
    Extend(float(m.z));
    Extend(float(bt.z));
    return true;
}

bool SpanRenderer::Removed(const Plane& plane, float x, float y, float depth) const
{
    if (plane.z0 == FLT_MAX)
        return true;
    const float p = plane.z0 + plane.dzdx * x + plane.dzdy * y;
    return plane.removesFront ? depth > p : depth < p;
}

void SpanRenderer::LinePixel(int32_t x, int32_t y, float depth, int32_t colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const size_t pixel = size_t(y) * size_t(m_width) + size_t(x);
    if (!(m_flags & (kIndexed | kTrueColour))) {
        Insert(pixel, depth, colour);
        return;
    }
    if (!m_depth)
        return;
    if (m_depth[pixel] <= depth) {
        m_depth[pixel] = depth;
        PutPlain(pixel, colour);
        return;
    }
    // A line lying on a surface of nearly its own depth stays visible where the surface
    // falls away beside it.
    for (int32_t offset : m_neighbours) {
        const int64_t n = int64_t(pixel) + offset;
        if (n >= 0 && n < m_pixels && m_depth[size_t(n)] < depth) {
            PutPlain(pixel, colour);
            return;
        }
    }
}

bool SpanRenderer::DrawLine(const float a[3], const float b[3])
{
    if (!Finite(a) || !Finite(b) || m_width < 3 || m_height < 3)
        return false;
    double p[3] = {a[0], a[1], a[2]}, q[3] = {b[0], b[1], b[2]};
    if (!CutAxis(p, q, 0, 1, m_width - 2) || !CutAxis(p, q, 1, 1, m_height - 2))
        return false;
    if (p[1] > q[1])
        std::swap(p, q);
    if (m_flags & kClipping) {
        for (const Plane& plane : m_planes) {
            if (plane.z0 == FLT_MAX)
                return false;
            auto side = [&](const double* v) { return v[2] - (plane.z0 + plane.dzdx * v[0] + plane.dzdy * v[1]); };
            const double fp = side(p), fq = side(q);
            const bool rp = plane.removesFront ? fp > 0 : fp < 0, rq = plane.removesFront ? fq > 0 : fq < 0;
            if (rp && rq)
                return false;
            if (rp == rq)
                continue;
            if (fp == fq)
                return false;
            const double t = fp / (fp - fq);
            double* moved = rp ? p : q;
            for (int i = 0; i < 3; ++i)
                moved[i] = p[i] + t * (q[i] - p[i]);
        }
    }
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    if (std::fabs(dx) < 0.001 && std::fabs(dy) < 0.001)
        return false;
    const int32_t colour = ElementColour();
    const double z0 = p[2] + depthBias;
    if (std::fabs(dx) >= std::fabs(dy)) {
        // One horizontal run a row, from where the line enters the row to where it leaves.
        const double dxdy = dy != 0 ? dx / dy : 0, dzdx = dz / dx;
        const int32_t r0 = int32_t(p[1]), r1 = int32_t(q[1]);
        for (int32_t row = r0; row <= r1; ++row) {
            const double ya = std::max(p[1], double(row)), yb = std::min(q[1], double(row + 1));
            const double xa = dy != 0 ? p[0] + (ya - p[1]) * dxdy : p[0];
            const double xb = dy != 0 ? p[0] + (yb - p[1]) * dxdy : q[0];
            int64_t fa = Fixed(xa), fb = Fixed(xb);
            if (fa > fb)
                std::swap(fa, fb);
            for (int32_t x = int32_t(fa / kOne); x <= int32_t(fb / kOne); ++x)
                LinePixel(x, row, float(z0 + (double(x) - p[0]) * dzdx), colour);
        }
    } else {
        // Row by row; the error term carries the column's fraction in 13 bits.
        const int32_t step = int32_t(Fixed(std::fabs(dx / dy)));
        const int32_t direction = dx < 0 ? -1 : 1;
        const double dzdy = dz / dy;
        int32_t x = int32_t(p[0]);
        const double fraction = p[0] - std::floor(p[0]);
        int32_t error = int32_t(Fixed(direction > 0 ? fraction : 1.0 - fraction)) - kOne;
        double z = z0;
        for (int32_t row = int32_t(p[1]); row <= int32_t(q[1]); ++row, z += dzdy) {
            LinePixel(x, row, float(z), colour);
            error += step;
            if (error >= 0) {
                x += direction;
                error -= kOne;
            }
        }
    }
    Extend(float(p[2]));
    Extend(float(q[2]));
    return true;
}

bool SpanRenderer::DrawPoint(const float pt[3], int32_t size)
{
    if (!Finite(pt))
        return false;
    if (m_flags & kClipping)
        for (const Plane& plane : m_planes)
            if (Removed(plane, pt[0], pt[1], pt[2]))
                return false;
    if (pt[0] < 0 || pt[1] < 0 || pt[0] >= m_widthF || pt[1] >= m_heightF)
        return false;
    const int32_t x = int32_t(pt[0]), y = int32_t(pt[1]);
    const float depth = pt[2] + depthBias;
    const int32_t colour = ElementColour();
    size = std::max(0, size);
    const bool layered = !(m_flags & (kIndexed | kTrueColour));
    auto put = [&](int32_t px, int32_t py, bool strict) {
        const size_t pixel = size_t(py) * size_t(m_width) + size_t(px);
        if (layered)
            Insert(pixel, depth, colour);
        else if (m_depth && (strict ? depth > m_depth[pixel] : depth >= m_depth[pixel]))
            PutPlain(pixel, colour);
    };
    // The centre once, by the column's rule (the one that decides it in a plain buffer): a
    // second visit would give a layered pixel the same fragment twice.
    for (int64_t px = std::max<int64_t>(0, int64_t(x) - size); px <= std::min<int64_t>(m_width - 1, int64_t(x) + size);
         ++px)
        if (px != x)
            put(int32_t(px), y, true);
    for (int64_t py = std::max<int64_t>(0, int64_t(y) - size); py <= std::min<int64_t>(m_height - 1, int64_t(y) + size);
         ++py)
        put(x, int32_t(py), false);
    return true;
}

} // namespace vis
