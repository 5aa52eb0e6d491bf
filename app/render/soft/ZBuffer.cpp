/*
 * Rasterises screen-space triangles, lines and markers into a locked colour buffer, keeping either
 * one depth or three depth-sorted fragments for a pixel. Drawing needs an attached colour buffer
 * (SetColorBuffer) and a store (Create); a frame then runs from Clear through the primitives to
 * Resolve. Triangles go through ScanTriangle, which hands row spans to a callback that cuts them
 * by the clip planes and tests each pixel, and visibility counting shares that path. Opaque
 * primitives write pixels at once, while see-through ones reach the colour buffer only in Resolve.
 * Triangles and depth rectangles also gather the depth range that depth cueing reads.
 */
#include "render/soft/ZBuffer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>

namespace {

// The lowest finite float, so that any other finite depth is nearer than an empty pixel.
constexpr float kEmpty = -FLT_MAX;
// Span and plane depth slopes that differ by less than this per column count as parallel.
constexpr double kPlaneEpsilon = 0.0001;

// The first row at or below y: an integral y is its own row. Computed in double, where
// 2⁻²³ still counts for rows in the thousands.
inline int CeilRow(double y, int height)
{
    // Clamping first keeps the conversion to int in range for vertices far outside the buffer.
    y = std::clamp(y, -2.0, double(height) + 2.0);
    // For y = 2.5 this floors just under 3.5 and gives 3; for y = 2 it floors just under 3 and
    // gives 2.
    return int(std::floor(y + 1.0 - 0x1p-23));
}

bool Finite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}

// The rows and spans of a screen triangle, clamped to the buffer; span(row, xl, xr, zl, g)
// is called for each non-empty one. False when the triangle is rejected before scanning.
template <class F> bool ScanTriangle(const float* a, const float* b, const float* c, int width, int height, F&& span)
{
    // A NaN or infinite coordinate would upset the sort and the slopes below, so the whole
    // triangle is refused.
    if (!Finite(a) || !Finite(b) || !Finite(c))
        return false;
    if ((a[0] < 0 && b[0] < 0 && c[0] < 0) || std::min({a[0], b[0], c[0]}) > float(width))
        return false;
    if ((a[1] < 0 && b[1] < 0 && c[1] < 0) || (a[1] > float(height) && b[1] > float(height) && c[1] > float(height)))
        return false;
    const float* v[3] = {a, b, c};
    // Sorting by row makes v[0] the top, v[1] the middle and v[2] the bottom vertex. The long edge
    // runs from top to bottom, and the two short edges meet at the middle one.
    std::sort(v, v + 3, [](const float* p, const float* q) { return p[1] < q[1]; });
    const double xt = v[0][0], yt = v[0][1], zt = v[0][2];
    const double xm = v[1][0], ym = v[1][1], zm = v[1][2];
    const double xb = v[2][0], yb = v[2][1], zb = v[2][2];
    if (!(yb > yt))
        return false;
    const double longHeight = 1.0 / (yb - yt);
    const double longSlope = (xb - xt) * longHeight, longDepth = (zb - zt) * longHeight;
    // Signed horizontal distance of the middle vertex from the long edge. Zero means the three
    // points lie on one line, which would make the division for g meaningless.
    const double distance = xm - (xt + (ym - yt) * longSlope);
    if (distance == 0.0 || !std::isfinite(distance))
        return false;
    // Depth per column is the same all over a plane, so one value serves every row. With vertices
    // (0,0,1), (4,2,3) and (0,4,1) the distance is 4 and g = (3 - 1) / 4 = 0.5; row 1 then spans x
    // 0 to 2, starting at depth 1.
    const double g = (zm - (zt + (ym - yt) * longDepth)) / distance;
    const bool middleRight = distance > 0;
    // A flat top or bottom gives 0 here instead of a division by zero. That half contains no rows,
    // so its zero slopes are not used.
    const double upperHeight = ym > yt ? 1.0 / (ym - yt) : 0.0, lowerHeight = yb > ym ? 1.0 / (yb - ym) : 0.0;
    const double upperSlope = (xm - xt) * upperHeight, upperDepth = (zm - zt) * upperHeight;
    const double lowerSlope = (xb - xm) * lowerHeight, lowerDepth = (zb - zm) * lowerHeight;
    const int rowMiddle = CeilRow(ym, height);
    // The end row is excluded: a triangle ending at y = 4 stops at row 3, and one starting at y =
    // 4 begins with row 4, so stacked triangles share no row.
    const int rowEnd = std::min(height, CeilRow(yb, height));
    for (int row = std::max(0, CeilRow(yt, height)); row < rowEnd; ++row) {
        const double y = row;
        const double xLong = xt + (y - yt) * longSlope, zLong = zt + (y - yt) * longDepth;
        double xShort, zShort;
        if (row < rowMiddle) {
            xShort = xt + (y - yt) * upperSlope;
            zShort = zt + (y - yt) * upperDepth;
        } else {
            xShort = xm + (y - ym) * lowerSlope;
            zShort = zm + (y - ym) * lowerDepth;
        }
        double xl = middleRight ? xLong : xShort, xr = middleRight ? xShort : xLong;
        double zl = middleRight ? zLong : zShort;
        if (xl >= width || xr < 0 || xr <= xl)
            continue;
        if (xl < 0) {
            // Moves the starting depth along to column 0. With xl = -2 and g = 0.5 the depth grows
            // by 1.
            zl -= xl * g;
            xl = 0;
        }
        xr = std::min(xr, double(width));
        span(row, xl, xr, zl, g);
    }
    return true;
}

} // namespace

IVShadeColor IVShadeColor::FromPacked(uint32_t rgba)
{
    IVShadeColor c;
    c.red = rgba & 0xFF;
    c.green = rgba >> 8 & 0xFF;
    c.blue = rgba >> 16 & 0xFF;
    // The mask drops the low three alpha bits, so 255 becomes 248.
    c.alpha = rgba >> 24 & 0xF8;
    c.darkRed = c.red >> 2;
    c.darkGreen = c.green >> 2;
    c.darkBlue = c.blue >> 2;
    return c;
}

// Brightness by facing, built once on first use. Entry 0 is 33 (0.13 × 256 cut down), entry 128 is
// 88 and entry 255 is 254, so the values fit a byte.
const uint8_t* IVZBufferBase::ShadingTable()
{
    static const auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double f = double(i) / 256.0;
            t[size_t(i)] = uint8_t(int((0.87 * f * f + 0.13) * 256.0));
        }
        return t;
    }();
    return table.data();
}

// The range starts inverted so that the first depth drawn replaces both ends.
IVZBufferBase::IVZBufferBase() : m_zMin(FLT_MAX), m_zMax(-FLT_MAX) {}

// The native value is fixed with the buffer attached at the time of the call, so attach the buffer
// first.
void IVZBufferBase::SetEdgeColor(uint32_t rgba)
{
    m_edgeColour = m_buffer ? m_buffer->ToNative(rgba) : rgba;
}

// Keeps a plain pointer without taking ownership, so the buffer must outlive its use here. The
// stride is in bytes.
void IVZBufferBase::SetColorBuffer(IVColorBuffer* buffer, int stride, bool topDown)
{
    m_buffer = buffer;
    m_stride = stride;
    m_topDown = topDown;
    // The native front colour depends on the buffer's pixel format and has to be derived again.
    SetFrontColor(m_frontPacked);
}

void IVZBufferBase::SetFrontColor(uint32_t rgba)
{
    m_front = IVShadeColor::FromPacked(rgba);
    // Repacked from the split colour so that the kept value carries the masked alpha too.
    m_frontPacked = Pack(m_front.red, m_front.green, m_front.blue, m_front.alpha);
    m_colour = m_buffer ? m_buffer->ToNative(m_frontPacked) : m_frontPacked;
}

// Stays in split form; FacetColor converts to the native format when a back facet is shaded.
void IVZBufferBase::SetBackColor(uint32_t rgba)
{
    m_back = IVShadeColor::FromPacked(rgba);
}

// Values above 255 are capped, and SetFrontColor then drops the low three bits: 100 becomes 96.
void IVZBufferBase::SetFrontAlpha(uint32_t alpha)
{
    SetFrontColor((m_frontPacked & 0xFFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24));
}

// Either pointer may be null. Before anything has widened the range it reads FLT_MAX and -FLT_MAX.
void IVZBufferBase::GetDepthRange(float* nearest, float* farthest) const
{
    if (nearest)
        *nearest = m_zMin;
    if (farthest)
        *farthest = m_zMax;
}

void IVZBufferBase::ClearClipPlanes()
{
    m_clipActive = false;
    m_planeConstant.clear();
    m_planeDx.clear();
    m_planeDy.clear();
    m_planeSides.clear();
}

void IVZBufferBase::AddClipPlane(float constant, float dx, float dy, bool keepFarther)
{
    const size_t i = m_planeConstant.size();
    m_planeConstant.push_back(constant);
    m_planeDx.push_back(dx);
    m_planeDy.push_back(dy);
    // Each word holds the side bits of 32 planes. Plane 32 finds one word present, adds a second
    // and uses its bit 0.
    if (m_planeSides.size() <= i / 32)
        m_planeSides.push_back(0);
    if (keepFarther)
        m_planeSides[i / 32] |= 1u << (i % 32);
    m_clipActive = true;
}

// Trims the span plane by plane, each plane seeing what the earlier ones left. A true result can
// still leave a span that covers no whole column, so callers compare the truncated ends.
bool IVZBufferBase::CutSpan(Span& span, int row) const
{
    for (size_t i = 0; i < m_planeConstant.size(); ++i) {
        const bool below = (m_planeSides[i / 32] >> (i % 32)) & 1u;
        const double length = span.x1 - span.x0;
        const double zp = m_planeConstant[i] + span.x0 * m_planeDx[i] + double(row) * m_planeDy[i];
        const double r = span.g - m_planeDx[i];
        // Columns from the span's start to where it meets the plane. When r is 0 this is infinite
        // or NaN, and the epsilon tests below keep it from being used.
        const double u = (zp - span.z) / r;
        const bool inside = below ? span.z <= zp : span.z >= zp;
        if (inside) {
            const bool leaves = below ? r >= kPlaneEpsilon : r <= -kPlaneEpsilon;
            // Starting on the kept side, the span can only lose its end. A span 0 to 10 with z = 0
            // and g = 1 against a flat plane at depth 4, keeping depths at or below it, ends at 4.
            if (leaves && u > 0 && u < length)
                span.x1 = span.x0 + u;
        } else {
            const bool enters = below ? r < -kPlaneEpsilon : r > kPlaneEpsilon;
            if (!enters || !(u >= 0 && u <= length))
                return false;
            // The start and its depth must move together, or the later planes and the pixel loop
            // would work from a wrong depth.
            span.x0 += u;
            span.z += u * span.g;
        }
    }
    return true;
}

bool IVZBufferBase::KeepsPoint(double x, double row, double z) const
{
    for (size_t i = 0; i < m_planeConstant.size(); ++i) {
        const bool below = (m_planeSides[i / 32] >> (i % 32)) & 1u;
        const double zp = m_planeConstant[i] + x * m_planeDx[i] + row * m_planeDy[i];
        if (below ? z > zp : z < zp)
            return false;
    }
    return true;
}

// Narrows the parameter interval t0 to t1 plane by plane and moves the end points only at the end.
// On false both points are unchanged.
bool IVZBufferBase::CutSegment(double a[3], double b[3]) const
{
    double t0 = 0.0, t1 = 1.0;
    for (size_t i = 0; i < m_planeConstant.size(); ++i) {
        const bool below = (m_planeSides[i / 32] >> (i % 32)) & 1u;
        // Signed distance to the plane along depth, positive on the kept side.
        auto side = [&](const double* p) {
            const double zp = m_planeConstant[i] + p[0] * m_planeDx[i] + p[1] * m_planeDy[i];
            return below ? zp - p[2] : p[2] - zp;
        };
        const double sa = side(a), sb = side(b);
        if (sa < 0 && sb < 0)
            return false;
        if (sa < 0 || sb < 0) {
            // The side distance is linear along the segment, so it is zero at this t: sa = -1 and
            // sb = 3 give 0.25. The signs differ here, so the divisor cannot be zero.
            const double t = sa / (sa - sb);
            if (sa < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1)
        return false;
    // Both cuts are computed from the original end points, so neither may be overwritten before
    // the other is ready.
    double cut0[3], cut1[3];
    for (int k = 0; k < 3; ++k) {
        cut0[k] = a[k] + (b[k] - a[k]) * t0;
        cut1[k] = a[k] + (b[k] - a[k]) * t1;
    }
    std::copy(cut0, cut0 + 3, a);
    std::copy(cut1, cut1 + 3, b);
    return true;
}

// Without a normal nothing is culled; an edge-on or non-finite normal is culled in either mode.
// Back facets are dropped when back faces are off, except that see-through mode keeps them unless
// m_cullBackFragments is set.
bool IVZBufferBase::Culled(const Vec3* normal) const
{
    if (!normal)
        return false;
    if (normal->z == 0.f || !std::isfinite(normal->z))
        return true;
    const bool cullBack = !m_backFaces && (!m_fragmentMode || m_cullBackFragments);
    return cullBack && normal->z < 0.f;
}

uint32_t IVZBufferBase::FacetColor(const Vec3* normal) const
{
    if (!normal)
        return m_colour;
    const float nz = normal->z;
    // A normal facing straight on gives 256, which is capped to the last table entry.
    const int index = std::min(255, int(std::min(std::fabs(nz), 1.f) * 256.f));
    const uint32_t f = ShadingTable()[index];
    const bool back = nz < 0;
    // See-through back facets take the front colour's channels but the back colour's alpha.
    const IVShadeColor& c = back && !m_fragmentMode ? m_back : m_front;
    // Blends from the dark quarter towards the full channel. For full 200 and dark 50, table value
    // 254 gives 50 + 148 = 198 and table value 33 gives 50 + 19 = 69.
    auto shade = [f](uint32_t dark, uint32_t full) { return dark + ((f * (full - dark)) >> 8); };
    const uint32_t alpha = back ? m_back.alpha : m_front.alpha;
    const uint32_t packed = Pack(shade(c.darkRed, c.red), shade(c.darkGreen, c.green), shade(c.darkBlue, c.blue), alpha);
    return m_buffer ? m_buffer->ToNative(packed) : packed;
}

// The old store goes first, so a failed Create leaves an empty buffer with zero size. The pixel
// count is checked in 64 bits because the int product could overflow.
template <class T> bool IVZBufferRenamed<T>::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0 || int64_t(width) * int64_t(height) > int64_t(1) << 31)
        return false;
    const size_t pixels = size_t(width) * size_t(height);
    m_store.reset(new (std::nothrow) Cell[pixels]);
    if (!m_store)
        return false;
    m_width = width;
    m_height = height;
    m_widthF = float(width);
    m_heightF = float(height);
    m_pixels = pixels;
    const long w = width;
    // Store index distances to the eight surrounding pixels, which hold only for pixels that do
    // not lie on the border.
    const long offsets[8] = {-1, 1, -w, w, -w - 1, w - 1, 1 - w, w + 1};
    std::copy(offsets, offsets + 8, m_neighbours);
    // New cells are uninitialised, so they must be cleared before any depth test reads them.
    Clear(m_backgroundPacked);
    return true;
}

template <class T> void IVZBufferRenamed<T>::Release()
{
    m_store.reset();
    m_width = m_height = 0;
    m_widthF = m_heightF = 0.f;
    m_pixels = 0;
}

// Empties the depth store and resets the range, but leaves the colour buffer's pixels alone. The
// background is remembered even when there is no store yet.
template <class T> void IVZBufferRenamed<T>::Clear(uint32_t background)
{
    m_backgroundPacked = background & 0xFFFFFFu;
    m_background = m_buffer ? m_buffer->ToNative(m_backgroundPacked) : m_backgroundPacked;
    m_zMin = FLT_MAX;
    m_zMax = -FLT_MAX;
    if (!m_store)
        return;
    if constexpr (kFragments) {
        const Fragment empty{kEmpty, m_background | 0xFF000000u};
        for (size_t i = 0; i < m_pixels; ++i)
            m_store[i][0] = m_store[i][1] = m_store[i][2] = empty;
    } else {
        std::fill_n(m_store.get(), m_pixels, kEmpty);
    }
}

// A true result leaves the buffer locked and must be matched by one End. On false nothing stays
// locked, so callers simply return.
template <class T> bool IVZBufferRenamed<T>::Begin()
{
    if (!m_buffer || !m_store || m_stride < 4 * m_width || !m_buffer->Lock())
        return false;
    m_bits = m_buffer->GetBits();
    if (!m_bits) {
        m_buffer->Unlock();
        return false;
    }
    return true;
}

template <class T> void IVZBufferRenamed<T>::End()
{
    m_buffer->Unlock();
    m_bits = nullptr;
}

// Keeps the three nearest fragments in order, nearest first. Adding depth 7 to 9, 5, 2 gives 9, 7,
// 5 and loses the 2. A fragment of equal depth goes behind the one already there, and one no
// nearer than all three is dropped.
template <class T> void IVZBufferRenamed<T>::Insert(Fragment* cell, float z, uint32_t colour)
{
    for (int k = 0; k < 3; ++k) {
        if (!(cell[k].z < z))
            continue;
        // Slots behind an empty one are empty as well, so shifting is needed only when a real
        // fragment is displaced.
        if (k < 2 && cell[k].z != kEmpty)
            for (int j = 2; j > k; --j)
                cell[j] = cell[j - 1];
        cell[k] = {z, colour};
        return;
    }
}

template <class T> void IVZBufferRenamed<T>::Plot(size_t index, float z, uint32_t colour)
{
    if constexpr (kFragments) {
        Insert(m_store[index], z, colour);
    } else {
        // Equal depth passes, so the later of two opaque primitives at the same depth wins.
        if (m_store[index] <= z) {
            m_store[index] = z;
            // The store is packed by width while pixel rows follow the stride, so the index is
            // split again. With width 100 and 104 pixels per stride, index 250 is row 2, column
            // 50, and lands on pixel 258.
            m_bits[(index / size_t(m_width)) * size_t(m_stride / 4) + index % size_t(m_width)] = colour & 0xFFFFFFu;
        }
    }
}

// Null outside the buffer, without a store, and for the opaque type.
template <class T> auto IVZBufferRenamed<T>::FragmentsAt(int x, int row) const -> const Fragment*
{
    if constexpr (kFragments) {
        if (!m_store || x < 0 || row < 0 || x >= m_width || row >= m_height)
            return nullptr;
        return m_store[size_t(row) * size_t(m_width) + size_t(x)];
    } else {
        return nullptr;
    }
}

// An empty pixel inside the buffer reads as -FLT_MAX, unlike the FLT_MAX given outside.
template <class T> float IVZBufferRenamed<T>::ReadDepth(unsigned x, unsigned y)
{
    if (!m_store || x >= unsigned(m_width) || y >= unsigned(m_height))
        return FLT_MAX;
    const unsigned row = m_topDown ? y : unsigned(m_height) - 1 - y;
    const size_t index = size_t(row) * size_t(m_width) + x;
    if constexpr (kFragments)
        return m_store[index][0].z;
    else
        return m_store[index];
}

template <class T> void IVZBufferRenamed<T>::FillDepthRect(float depth, int x0, int y0, int x1, int y1)
{
    if (!m_store || !std::isfinite(depth))
        return;
    const int left = std::clamp(std::min(x0, x1), 0, m_width), right = std::clamp(std::max(x0, x1), 0, m_width);
    const int top = std::clamp(std::min(y0, y1), 0, m_height), bottom = std::clamp(std::max(y0, y1), 0, m_height);
    m_zMin = std::min(m_zMin, depth);
    m_zMax = std::max(m_zMax, depth);
    // See-through mode adds the pixel's present colour as a fully opaque fragment, so it must lock
    // the colour buffer. Opaque mode overwrites the stored depth without a depth test and needs no
    // lock.
    if constexpr (kFragments) {
        if (!Begin())
            return;
        for (int row = top; row < bottom; ++row)
            for (int x = left; x < right; ++x)
                Insert(m_store[size_t(row) * size_t(m_width) + size_t(x)], depth,
                       m_bits[size_t(row) * size_t(m_stride / 4) + size_t(x)] | 0xFF000000u);
        End();
    } else {
        for (int row = top; row < bottom; ++row)
            std::fill(m_store.get() + size_t(row) * size_t(m_width) + size_t(left),
                      m_store.get() + size_t(row) * size_t(m_width) + size_t(right), depth);
    }
}

template <class T> void IVZBufferRenamed<T>::DrawTriangle(const float* a, const float* b, const float* c,
                                                          const Vec3* normal)
{
    // Begin stands last in the condition so that no early return leaves the buffer locked.
    if (!a || !b || !c || Culled(normal) || !Begin())
        return;
    const uint32_t colour = FacetColor(normal);
    const uint32_t edge = m_edgeColour;
    const bool edgeFlag = m_edgeFlag;
    const size_t pitch = size_t(m_stride / 4);
    const bool drawn = ScanTriangle(a, b, c, m_width, m_height, [&](int row, double xl, double xr, double zl, double g) {
        Span span{xl, xr, zl, g};
        if (m_clipActive && !CutSpan(span, row))
            return;
        // Both ends are cut down and the end column is excluded: 2.7 to 5.2 covers columns 2, 3
        // and 4. A neighbour sharing the edge at 5.2 starts with column 5, so there is neither gap
        // nor overlap.
        const int c0 = int(span.x0), c1 = int(span.x1);
        if (c1 <= c0)
            return;
        float z = float(span.z);
        const float step = float(span.g);
        const size_t base = size_t(row) * size_t(m_width);
        if constexpr (kFragments) {
            Cell* cells = m_store.get() + base;
            for (int x = c0; x < c1; ++x, z += step)
                Insert(cells[x], z, edgeFlag && x == c0 ? edge : colour);
        } else {
            float* depth = m_store.get() + base;
            uint32_t* pixels = m_bits + size_t(row) * pitch;
            const uint32_t fill = colour & 0xFFFFFFu;
            int x = c0;
            // The span's first column takes the edge colour. It is handled ahead of the loop,
            // which then needs no edge test per pixel.
            if (edgeFlag) {
                if (depth[x] <= z) {
                    depth[x] = z;
                    pixels[x] = edge & 0xFFFFFFu;
                }
                ++x;
                z += step;
            }
            for (; x < c1; ++x, z += step)
                if (depth[x] <= z) {
                    depth[x] = z;
                    pixels[x] = fill;
                }
        }
    });
    End();
    if (drawn) {
        // The range grows by the vertex depths, not by the pixels written, so a scanned triangle
        // that is wholly hidden still counts.
        m_zMin = std::min({m_zMin, a[2], b[2], c[2]});
        m_zMax = std::max({m_zMax, a[2], b[2], c[2]});
    }
}

// The pixel must lie at least one inside the border, since the opaque case reads all eight
// neighbours.
template <class T> void IVZBufferRenamed<T>::PlotLine(int x, int row, float z, uint32_t colour)
{
    const size_t index = size_t(row) * size_t(m_width) + size_t(x);
    if constexpr (kFragments) {
        Insert(m_store[index], z, colour);
    } else {
        uint32_t& pixel = m_bits[size_t(row) * size_t(m_stride / 4) + size_t(x)];
        float& depth = m_store[index];
        if (depth <= z) {
            depth = z;
            pixel = colour & 0xFFFFFFu;
            return;
        }
        // A line beside a nearer surface still shows where it touches something it lies on.
        for (long offset : m_neighbours)
            if (z >= m_store[size_t(long(index) + offset)]) {
                // Only the colour changes; the nearer surface keeps its depth, so later primitives
                // are still tested against it.
                pixel = colour & 0xFFFFFFu;
                return;
            }
    }
}

template <class T> void IVZBufferRenamed<T>::DrawLine(const float* p0, const float* p1)
{
    // Below three pixels in either direction no pixel has a full ring of neighbours, so there is
    // nowhere to draw.
    if (!p0 || !p1 || !Finite(p0) || !Finite(p1) || m_width < 3 || m_height < 3)
        return;
    // Lines stay one pixel inside the border so that every pixel has its eight neighbours.
    double a[3] = {p0[0], p0[1], p0[2]}, b[3] = {p1[0], p1[1], p1[2]};
    // Cuts the line to the inset rectangle by narrowing t0 to t1 for x, then y. An axis without
    // extent is only checked for lying inside, which avoids a division by zero.
    double t0 = 0.0, t1 = 1.0;
    const double lo[2] = {1.0, 1.0}, hi[2] = {double(m_width - 2), double(m_height - 2)};
    for (int k = 0; k < 2; ++k) {
        const double d = b[k] - a[k];
        if (d == 0.0) {
            if (a[k] < lo[k] || a[k] > hi[k])
                return;
            continue;
        }
        double ta = (lo[k] - a[k]) / d, tb = (hi[k] - a[k]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return;
    double c0[3], c1[3];
    for (int k = 0; k < 3; ++k) {
        c0[k] = a[k] + (b[k] - a[k]) * t0;
        c1[k] = a[k] + (b[k] - a[k]) * t1;
    }
    if (c0[1] > c1[1])
        std::swap(c0, c1);
    if (m_clipActive && !CutSegment(c0, c1))
        return;
    const double dx = c1[0] - c0[0], dy = c1[1] - c0[1], dz = c1[2] - c0[2];
    if (std::fabs(dx) < 0.001 && std::fabs(dy) < 0.001)
        return;
    if (!Begin())
        return;
    const uint32_t colour = m_colour;
    // Steps along the longer extent, the other coordinate in 13-bit fixed point.
    const int steps = std::max(1, int(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
    const bool steep = std::fabs(dy) >= std::fabs(dx);
    const double major0 = steep ? c0[1] : c0[0], majorStep = (steep ? dy : dx) / steps;
    // One pixel is 8192 units, and adding 4096 before the shift rounds to the nearest. From
    // (10,20) to (18,22) there are 8 steps of 2048 units; step 3 is at row 20.75 and gives 21.
    const int64_t minor0 = std::llround((steep ? c0[0] : c0[1]) * 8192.0);
    const int64_t minorStep = std::llround((steep ? dx : dy) / steps * 8192.0);
    const int limitX = m_width - 2, limitY = m_height - 2;
    float z = float(c0[2]);
    const float zStep = float(dz / steps);
    for (int i = 0; i <= steps; ++i, z += zStep) {
        const int major = int(std::lround(major0 + majorStep * i));
        const int minor = int((minor0 + minorStep * i + 4096) >> 13);
        // Rounding may land just outside the inset rectangle, and the clamp restores the border
        // distance that PlotLine relies on.
        const int x = std::clamp(steep ? minor : major, 1, limitX);
        const int row = std::clamp(steep ? major : minor, 1, limitY);
        PlotLine(x, row, z, colour);
    }
    End();
}

template <class T> void IVZBufferRenamed<T>::DrawCross(const float* centre, int halfSize, const Vec3* normal)
{
    if (!centre || !Finite(centre) || (normal && normal->z < 0.f) || halfSize < 0)
        return;
    if (centre[0] < 0 || centre[1] < 0 || centre[0] >= m_widthF || centre[1] >= m_heightF)
        return;
    const int column = int(centre[0]), row = int(centre[1]);
    // Only the centre is tested against the clip planes; the arms are kept or dropped with it.
    if (m_clipActive && !KeepsPoint(column, row, centre[2]))
        return;
    if (!Begin())
        return;
    const float z = centre[2];
    const uint32_t colour = kFragments ? 0u : (normal ? FacetColor(normal) : m_colour);
    const int x0 = std::max(0, column - halfSize), x1 = std::min(m_width - 1, column + halfSize);
    const int y0 = std::max(0, row - halfSize), y1 = std::min(m_height - 1, row + halfSize);
    for (int x = x0; x <= x1; ++x)
        Plot(size_t(row) * size_t(m_width) + size_t(x), z, colour);
    for (int y = y0; y <= y1; ++y)
        if (y != row)
            Plot(size_t(y) * size_t(m_width) + size_t(column), z, colour);
    End();
}

// See-through mode rebuilds every pixel from the fragments and the background. Depth cueing
// instead darkens the pixels in place, so a second call in the same frame would darken them again.
template <class T> void IVZBufferRenamed<T>::Resolve()
{
    if (!Begin())
        return;
    const size_t pitch = size_t(m_stride / 4);
    if constexpr (kFragments) {
        const uint32_t background = m_background & 0xFFFFFFu;
        for (int row = 0; row < m_height; ++row) {
            uint32_t* pixels = m_bits + size_t(row) * pitch;
            const Cell* cells = m_store.get() + size_t(row) * size_t(m_width);
            for (int x = 0; x < m_width; ++x) {
                const Fragment* f = cells[x];
                uint32_t out = background;
                // Blends from the farthest fragment to the nearest, each over the result so far.
                for (int k = 2; k >= 0; --k) {
                    if (f[k].z == kEmpty)
                        continue;
                    const uint32_t alpha = f[k].colour >> 24;
                    uint32_t blended = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t src = f[k].colour >> shift & 0xFF, dst = out >> shift & 0xFF;
                        // Adding 127 rounds the division to the nearest: alpha 128 with 200 over
                        // 100 gives 150. Alpha 255 yields the source channel exactly.
                        blended |= ((alpha * src + (255 - alpha) * dst + 127) / 255) << shift;
                    }
                    out = blended;
                }
                pixels[x] = out;
            }
        }
    } else if (m_depthCue != 1.f && m_zMin < m_zMax) {
        const double a = m_depthCue, range = double(m_zMax) - double(m_zMin);
        for (int row = 0; row < m_height; ++row) {
            uint32_t* pixels = m_bits + size_t(row) * pitch;
            const float* depth = m_store.get() + size_t(row) * size_t(m_width);
            for (int x = 0; x < m_width; ++x) {
                if (depth[x] == kEmpty)
                    continue;
                // The factor runs from the cue value at the smallest depth to 1 at the largest.
                // With cue 0.5 a depth halfway gives 0.75, and a channel of 200 becomes 150. Lines
                // and markers do not widen the range, so the clamp catches depths outside it.
                const double factor = std::clamp(a + (1.0 - a) * (double(depth[x]) - m_zMin) / range, 0.0, 1.0);
                uint32_t out = pixels[x] & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= uint32_t(double(pixels[x] >> shift & 0xFF) * factor) << shift;
                pixels[x] = out;
            }
        }
    }
    End();
}

// Reads only the depth store, so the colour buffer is not locked. Unlike drawing, it needs a
// normal and returns 0 without one.
template <class T> int IVZBufferRenamed<T>::CountVisiblePixels(const Vec3* a, const Vec3* b, const Vec3* c,
                                                               const Vec3* normal, int firstColumn, int lastColumn,
                                                               unsigned row0, unsigned row1, unsigned limit)
{
    if (!a || !b || !c || !normal || !m_store || Culled(normal) || limit == 0)
        return 0;
    float p[3][3] = {{a->x, a->y, a->z}, {b->x, b->y, b->z}, {c->x, c->y, c->z}};
    int64_t top = row0, bottom = row1;
    if (!m_topDown) {
        for (auto& v : p)
            v[1] = float(m_height - 1) - v[1];
        // Mirroring swaps the ends of the row range: in a buffer of 100 rows, picture rows 10 to
        // 19 become memory rows 80 to 89. Both ends are included.
        top = int64_t(m_height) - 1 - int64_t(row1);
        bottom = int64_t(m_height) - 1 - int64_t(row0);
    }
    unsigned count = 0;
    ScanTriangle(p[0], p[1], p[2], m_width, m_height, [&](int row, double xl, double xr, double zl, double g) {
        // This return skips one span only; ScanTriangle still walks the remaining rows.
        if (count >= limit || row < top || row > bottom)
            return;
        Span span{xl, xr, zl, g};
        if (m_clipActive && !CutSpan(span, row))
            return;
        const int c0 = int(span.x0), c1 = int(span.x1);
        float z = float(span.z);
        const float step = float(span.g);
        const size_t base = size_t(row) * size_t(m_width);
        for (int x = c0; x < c1 && count < limit; ++x, z += step) {
            if (x < firstColumn || x > lastColumn)
                continue;
            float stored;
            if constexpr (kFragments)
                stored = m_store[base + size_t(x)][0].z;
            else
                stored = m_store[base + size_t(x)];
            // The 0.1 tolerance lets a triangle match its own stored depth despite small rounding
            // differences. In see-through mode only the nearest fragment is compared.
            if (stored <= z + 0.1f)
                ++count;
        }
    });
    return int(count);
}

// The member templates are defined in a source file, so these two instantiations are the ones
// other code can link to.
template class IVZBufferRenamed<uint32_t>;
template class IVZBufferRenamed<IVColorRGBA>;
