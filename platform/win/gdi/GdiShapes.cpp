// Curves, polygons, frames, edges and gradients: exact at pixel centres, approximate where
// Windows draws its own curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiState.h"

using namespace hvn::win::gdi;

namespace {

// Fills the pixels the test accepts inside the box with the brush, and those of them with
// a 4-neighbour outside with the pen.
template <class Inside> void Shape(Context& c, RECT box, Inside inside)
{
    // Flush comes before the raw reads and writes that follow.
    c.raster->Flush();
    const bool fill = !c.brush->null, outline = !c.pen->Null();
    const uint32_t brush = c.raster->RawOf(c.brush->colour), pen = c.raster->RawOf(c.pen->colour);
    // Pen and brush both go through the binary raster operation, as lines do: a NOT-XOR
    // shape drawn twice leaves the pixels as they were.
    const int bpp = c.raster->bpp;
    const uint32_t mask = bpp == 1 ? 1u : bpp == 8 ? 0xFFu : 0xFFFFFFu;
    const auto put = [&](int x, int y, uint32_t value) {
        // The mask applies to the Rop2 branch only; a plain copy stores the value RawOf gave and
        // skips reading the old pixel.
        c.raster->SetRaw(x, y, c.rop2 == R2_COPYPEN ? value : Rop2(c.rop2, value, c.raster->Raw(x, y)) & mask);
    };
    ForEachVisible(c, box, [&](const RECT& p) {
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x) {
                if (!inside(x, y))
                    continue;
                // The test is also asked about pixels just outside the box, so every shape passed
                // in must answer correctly there; otherwise the box's border rows would lose their
                // outline.
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                // An edge pixel without a pen falls through to the brush, so a shape with a null
                // pen is filled right to its border. Pixels that neither paints keep their alpha.
                if (edge && outline)
                    put(x, y, pen);
                else if (fill)
                    put(x, y, brush);
                else
                    continue;
                c.raster->SetAlpha(x, y, 0);
            }
    });
}

RECT Box(Context& c, int left, int top, int right, int bottom)
{
    // The corners are sorted first, so callers may give them in either order. Callers that care
    // which corner came first, such as GradientFill, must compare the originals themselves.
    return ToDevice(c, RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

uint8_t Channel(COLOR16 v)
{
    // Colours in a TRIVERTEX have 16 bits with the significant part on top: 0xFF00 gives 255 and
    // 0x8000 gives 128.
    return uint8_t(v >> 8);
}

} // namespace

extern "C" {

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    const RECT b = Box(*c, left, top, right, bottom);
    if (Recording(*c)) {
        PathEllipse(*c, b);
        return TRUE;
    }
    Record(*c, "Ellipse", {POINT{b.left, b.top}, POINT{b.right, b.bottom}});
    const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    const double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
    // An empty box is a success with nothing drawn. It has to leave here because both radii are
    // divisors in the test below.
    if (rx <= 0 || ry <= 0)
        return TRUE;
    Shape(*c, b, [&](int x, int y) {
        // The half moves the test to the pixel's centre. In a 4 x 4 box the corner pixel (0,0)
        // gives 0.75² + 0.75² = 1.125 and stays out, while (1,0) gives 0.0625 + 0.5625 = 0.625 and
        // is in.
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    });
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    const RECT b = Box(*c, left, top, right, bottom);
    Record(*c, "RoundRect", {POINT{b.left, b.top}, POINT{b.right, b.bottom}});
    // The radii are limited to half the box, so opposite corners can meet but not overlap. At the
    // limit on both axes the shape becomes an ellipse.
    const double rx = std::min(std::abs(width) / 2.0, (b.right - b.left) / 2.0);
    const double ry = std::min(std::abs(height) / 2.0, (b.bottom - b.top) / 2.0);
    Shape(*c, b, [&](int x, int y) {
        // Shape asks about neighbours outside the box as well. Without this test a radius of zero
        // would accept them all and the rectangle would get no outline.
        if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
            return false;
        if (rx <= 0 || ry <= 0)
            return true;
        // Distance into the corner's quarter ellipse, when the pixel lies in a corner.
        const double px = x + 0.5, py = y + 0.5;
        // The centre is pulled to the nearest point between the corner centres. In a box from 0 to
        // 20 with rx = 5, px = 2.5 gives ex = 5 and dx = -0.5, while px = 10.5 gives dx = 0. Away
        // from the corners at least one distance is zero, so the pixel is accepted.
        const double ex = px < b.left + rx ? b.left + rx : px > b.right - rx ? b.right - rx : px;
        const double ey = py < b.top + ry ? b.top + ry : py > b.bottom - ry ? b.bottom - ry : py;
        const double dx = (px - ex) / rx, dy = (py - ey) / ry;
        return dx * dx + dy * dy <= 1.0;
    });
    return TRUE;
}

int SetPolyFillMode(HDC dc, int mode)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = c->polyFillMode;
    c->polyFillMode = mode;
    return old;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !points || count < 2)
        return FALSE;
    std::vector<POINT> p;
    p.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        p.push_back(ToDevice(*c, points[i]));
    if (Recording(*c)) {
        PathCloseFigure(*c);
        PathMoveTo(*c, p[0]);
        for (size_t i = 1; i < p.size(); ++i)
            PathLineTo(*c, p[i]);
        PathCloseFigure(*c);
        return TRUE;
    }
    Record(*c, "Polygon", p);
    c->raster->Flush();
    if (!c->brush->null) {
        // Scan lines through pixel centres; crossings sorted with their winding.
        LONG top = p[0].y, bottom = p[0].y;
        for (const POINT& q : p) {
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
        // Rows outside the raster are dropped before the scan, so a polygon reaching far beyond it
        // costs no more than the raster's height.
        top = std::max<LONG>(top, 0);
        bottom = std::min<LONG>(bottom, c->raster->height);
        std::vector<std::pair<double, int>> crossings;
        for (LONG y = top; y < bottom; ++y) {
            const double sy = y + 0.5;
            crossings.clear();
            for (size_t i = 0; i < p.size(); ++i) {
                const POINT a = p[i], b = p[(i + 1) % p.size()];
                // An edge counts when its ends lie on different sides of the scan line. Vertices
                // have whole coordinates and the line runs at y + 0.5, so none lies on it, and
                // horizontal edges drop out here before the division by b.y - a.y.
                if ((a.y <= sy) == (b.y <= sy))
                    continue;
                const double x = a.x + (sy - a.y) * double(b.x - a.x) / double(b.y - a.y);
                crossings.emplace_back(x, b.y > a.y ? 1 : -1);
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                // The span runs from crossing i to the next one. WINDING fills while the sum of
                // directions is not zero; ALTERNATE fills every second span, starting with the
                // first. They differ where a figure overlaps itself in the same direction.
                const bool in = c->polyFillMode == WINDING ? winding != 0 : (i % 2) == 0;
                if (!in)
                    continue;
                // A pixel belongs to the span when its centre is at or after the left crossing and
                // before the right one: crossings at 2.5 and 5.5 give pixels 2, 3 and 4.
                // Neighbouring spans therefore never share a pixel.
                const LONG x0 = LONG(std::ceil(crossings[i].first - 0.5));
                const LONG x1 = LONG(std::ceil(crossings[i + 1].first - 0.5));
                Fill(*c, RECT{x0, y, x1, y + 1}, c->brush->colour);
            }
        }
    }
    // The outline closes the figure; keep the current position.
    std::vector<POINT> closed(points, points + count);
    closed.push_back(points[0]);
    // The polygon is already recorded, so the log is detached while Polyline draws the outline;
    // otherwise the same figure would be logged twice. Polyline maps the points itself, which is
    // why it gets the caller's logical ones and not p.
    std::vector<hvn::win::DrawRecord>* log = c->log;
    c->log = nullptr;
    Polyline(dc, closed.data(), int(closed.size()));
    c->log = log;
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Object* o = ToObject(brush);
    if (!c || !rect || !o || o->kind != Kind::Brush)
        return 0;
    const RECT r = ToDevice(*c, *rect);
    auto* b = static_cast<Brush*>(o);
    // A null brush or an empty rectangle counts as success with nothing to draw.
    if (b->null || r.right <= r.left || r.bottom <= r.top)
        return 1;
    // The strips are laid out after mapping, so the frame is one device pixel thick whatever the
    // scale, and lies wholly inside the rectangle.
    Fill(*c, RECT{r.left, r.top, r.right, r.top + 1}, b->colour);
    Fill(*c, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b->colour);
    Fill(*c, RECT{r.left, r.top, r.left + 1, r.bottom}, b->colour);
    Fill(*c, RECT{r.right - 1, r.top, r.right, r.bottom}, b->colour);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !rect)
        return FALSE;
    const RECT r = ToDevice(*c, *rect);
    // PatBlt maps its arguments, but r is already in device units, so the mapping is switched to
    // identity for the call. The fields are set directly: going back through SetMapMode would
    // reset the extents of an MM_ISOTROPIC context to 1 x 1.
    const int mode = c->mapMode;
    const POINT wo = c->windowOrg, vo = c->viewportOrg;
    c->mapMode = MM_TEXT;
    c->windowOrg = c->viewportOrg = POINT{0, 0};
    const BOOL ok = PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    c->mapMode = mode;
    c->windowOrg = wo;
    c->viewportOrg = vo;
    return ok;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !rect)
        return FALSE;
    const RECT r = ToDevice(*c, *rect);
    Record(*c, "DrawFocusRect", {POINT{r.left, r.top}, POINT{r.right, r.bottom}});
    c->raster->Flush();
    Raster& ras = *c->raster;
    const uint32_t mask = ras.bpp == 1 ? 1u : ras.bpp == 8 ? 0xFFu : 0xFFFFFFu;
    // Every second pixel in checkerboard order is inverted. Since the pattern hangs on device
    // coordinates and not on the rectangle's corner, drawing the same rectangle again hits the
    // same pixels and removes it.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && Visible(*c, x, y))
            ras.SetRaw(x, y, ~ras.Raw(x, y) & mask);
    };
    // Only the part over the raster is walked.
    const int xFrom = std::max<int>(r.left, 0), xTo = std::min<int>(r.right, ras.width);
    // The columns leave out the first and last row, which the loop over x has already done:
    // inverting a corner twice would erase it.
    const int yFrom = std::max<int>(r.top + 1, 0), yTo = std::min<int>(r.bottom - 1, ras.height);
    for (int x = xFrom; x < xTo; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both rows are the same, and a second pass would undo the
        // first. The test on the columns below guards a width of one in the same way.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = yFrom; y < yTo; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !rect)
        return FALSE;
    Gdi& g = G();
    // The work is done on a copy that shrinks ring by ring; the caller's rectangle changes only
    // with BF_ADJUST.
    RECT r = *rect;
    // Outer then inner line: (top-left colour, bottom-right colour) of each.
    struct Ring {
        UINT raised, sunken;
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    } rings[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW, COLOR_3DHILIGHT},
                 {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
    for (const Ring& ring : rings) {
        // A ring that is not asked for takes no room either: the rectangle is not inset, and the
        // next ring starts at the same edge.
        if (!(edge & (ring.raised | ring.sunken)))
            continue;
        // When both bits of a ring are set, raised wins. BF_MONO likewise comes before BF_FLAT.
        const bool raised = edge & ring.raised;
        COLORREF tl = g.sysColours[raised ? ring.raisedTL : ring.sunkenTL];
        COLORREF br = g.sysColours[raised ? ring.raisedBR : ring.sunkenBR];
        if (flags & BF_MONO)
            tl = br = g.sysColours[COLOR_WINDOWFRAME];
        else if (flags & BF_FLAT)
            tl = br = g.sysColours[COLOR_3DSHADOW];
        const RECT d = ToDevice(*c, r);
        if (flags & BF_TOP)
            Fill(*c, RECT{d.left, d.top, d.right, d.top + 1}, tl);
        if (flags & BF_LEFT)
            Fill(*c, RECT{d.left, d.top, d.left + 1, d.bottom}, tl);
        // Bottom and right are drawn after top and left, so the corner pixels they share take the
        // bottom-right colour.
        if (flags & BF_BOTTOM)
            Fill(*c, RECT{d.left, d.bottom - 1, d.right, d.bottom}, br);
        if (flags & BF_RIGHT)
            Fill(*c, RECT{d.right - 1, d.top, d.right, d.bottom}, br);
        // Only sides that were drawn move inwards. With both rings and all four sides, a rectangle
        // from 0 to 20 ends up as 2 to 18, which is what BF_MIDDLE fills and BF_ADJUST returns.
        r.left += (flags & BF_LEFT) ? 1 : 0;
        r.top += (flags & BF_TOP) ? 1 : 0;
        r.right -= (flags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
    }
    if (flags & BF_MIDDLE)
        Fill(*c, ToDevice(*c, r), g.sysColours[(flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE]);
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

} // extern "C"

namespace {

// Each pixel whose centre lies inside the triangle (edges included) takes the colour
// interpolated from its corners by barycentric weights at that centre.
BOOL FillGradientTriangles(Context& c, const TRIVERTEX* vertices, ULONG vertexCount, const GRADIENT_TRIANGLE* triangles,
                           ULONG count)
{
    // All indices are checked before the first pixel is set, so a bad one leaves the raster
    // unchanged.
    for (ULONG i = 0; i < count; ++i)
        if (triangles[i].Vertex1 >= vertexCount || triangles[i].Vertex2 >= vertexCount ||
            triangles[i].Vertex3 >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    c.raster->Flush();
    for (ULONG i = 0; i < count; ++i) {
        const TRIVERTEX* v[3] = {&vertices[triangles[i].Vertex1], &vertices[triangles[i].Vertex2],
                                 &vertices[triangles[i].Vertex3]};
        POINT p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = ToDevice(c, POINT{v[k]->x, v[k]->y});
        // This is twice the signed area. Its sign depends on the order of the corners and cancels
        // in the weights, so either order works. Zero means the corners lie on one line; skipping
        // it also avoids the division.
        const double area = double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[2].x - p[0].x) * (p[1].y - p[0].y);
        if (area == 0)
            continue;
        const RECT box{std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                       std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})};
        ForEachVisible(c, box, [&](const RECT& r) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    double w[3];
                    for (int k = 0; k < 3; ++k) {
                        const POINT& a = p[(k + 1) % 3];
                        const POINT& b = p[(k + 2) % 3];
                        const double cx = x + 0.5 - a.x, cy = y + 0.5 - a.y;
                        // Each corner's weight comes from the edge opposite it. For (0,0), (4,0),
                        // (0,4) the area value is 16, and the centre of pixel (0,0) gives 12/16,
                        // 2/16 and 2/16: weights of 0.75, 0.125 and 0.125, which add up to 1.
                        w[k] = (double(b.x - a.x) * cy - cx * (b.y - a.y)) / area;
                    }
                    // The small tolerance keeps centres that lie exactly on an edge when rounding
                    // pushes their weight just below zero. The clamp on the mixed value covers the
                    // same slight overshoot.
                    if (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9)
                        continue;
                    auto mix = [&](COLOR16 TRIVERTEX::*channel) {
                        const double value =
                            w[0] * Channel(v[0]->*channel) + w[1] * Channel(v[1]->*channel) + w[2] * Channel(v[2]->*channel);
                        return uint8_t(std::clamp(std::lround(value), 0L, 255L));
                    };
                    c.raster->Put(x, y, RGB(mix(&TRIVERTEX::Red), mix(&TRIVERTEX::Green), mix(&TRIVERTEX::Blue)));
                }
        });
    }
    return TRUE;
}

} // namespace

extern "C" {

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !vertices || !mesh ||
        (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V && mode != GRADIENT_FILL_TRIANGLE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (mode == GRADIENT_FILL_TRIANGLE)
        return FillGradientTriangles(*c, vertices, vertexCount, static_cast<const GRADIENT_TRIANGLE*>(mesh), meshCount);
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    c->raster->Flush();
    for (ULONG i = 0; i < meshCount; ++i) {
        // Indices are checked rectangle by rectangle, so those before a bad one have already been
        // drawn when the call fails.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const TRIVERTEX& a = vertices[rects[i].UpperLeft];
        const TRIVERTEX& b = vertices[rects[i].LowerRight];
        const RECT r = Box(*c, a.x, a.y, b.x, b.y);
        const bool across = mode == GRADIENT_FILL_RECT_H;
        const double span = across ? double(r.right - r.left) : double(r.bottom - r.top);
        // The colour at each pixel centre between the two vertices' colours. It changes only
        // along the gradient: worked out once per column (or row), not per pixel.
        const bool flipped = across ? b.x < a.x : b.y < a.y;
        std::vector<COLORREF> colours(size_t(std::max(0.0, span)));
        for (size_t k = 0; k < colours.size(); ++k) {
            // Dividing by span - 1 gives the first and last pixel the exact vertex colours: five
            // columns take t = 0, 0.25, 0.5, 0.75 and 1. A span of one pixel uses the first colour
            // and avoids dividing by zero.
            double t = span > 1 ? double(k) / (span - 1) : 0.0;
            // Box has sorted the corners, so when the first vertex lies on the right or at the
            // bottom the run is reversed to keep its colour on its own side.
            if (flipped)
                t = 1 - t;
            auto mix = [t](COLOR16 u, COLOR16 v) {
                return uint8_t(std::lround(Channel(u) + (double(Channel(v)) - Channel(u)) * t));
            };
            colours[k] = RGB(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
        }
        ForEachVisible(*c, r, [&](const RECT& p) {
            for (int y = p.top; y < p.bottom; ++y)
                for (int x = p.left; x < p.right; ++x) {
                    // The index counts from the rectangle's own edge and not from the visible
                    // piece, so clipping hides part of the gradient without shifting its colours.
                    const long k = across ? long(x) - r.left : long(y) - r.top;
                    if (k >= 0 && size_t(k) < colours.size())
                        c->raster->Put(x, y, colours[size_t(k)]);
                }
        });
    }
    return TRUE;
}

} // extern "C"
