// Regions as banded rectangle lists, clipping to them, lines and mapping modes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/win/Errors.h"
#include "platform/win/gdi/ExtPen.h"
#include "platform/win/gdi/GdiState.h"

using namespace hvn::win::gdi;

namespace {

// The kind is judged by the number of rectangles alone. It is right only for a list in canonical
// form: a plain rectangle stored as two bands would come out as COMPLEXREGION. That is why region
// lists are built through NormaliseRects or Combine before this is asked.
int KindOf(const std::vector<RECT>& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The handle is the address of the registered object seen as an Object*, the same form PaintRgn
// builds for a brush. Ownership passes to Register. Callers hold the lock and pass a list that is
// already normalised.
HRGN NewRegion(std::vector<RECT> rects)
{
    auto r = std::make_unique<Region>();
    r->rects = std::move(rects);
    return reinterpret_cast<HRGN>(static_cast<Object*>(Register(std::move(r))));
}

// One pixel of a line through the pen's binary raster operation.
void Plot(Context& c, int x, int y, uint32_t pen)
{
    // Walk may step through pixels outside the raster or the clip, so the test is made here for
    // each pixel before the raw read and write.
    if (!Visible(c, x, y))
        return;
    Raster& r = *c.raster;
    // Raster operations that invert also set bits above the pixel's depth. At 8 bits a NOT of 0x01
    // gives 0xFFFFFFFE, which the mask cuts to 0xFE.
    const uint32_t mask = r.bpp == 1 ? 1u : r.bpp == 8 ? 0xFFu : 0xFFFFFFu;
    r.SetRaw(x, y, Rop2(c.rop2, pen, r.Raw(x, y)) & mask);
    r.SetAlpha(x, y, 0);
}

// Bresenham from a to b, b itself left out.
void Walk(Context& c, POINT a, POINT b, bool last, uint32_t pen)
{
    // The alternate pen sets every other pixel, from the first on.
    const bool alternate = c.pen->style == PS_ALTERNATE;
    // The on/off state advances with each step, visible or not, so clipping part of a line does
    // not shift the dots of the alternate pen.
    bool on = true;
    int64_t x = a.x, y = a.y;
    // The differences are taken in 64 bits because two LONG coordinates can lie further apart than
    // a LONG holds. dy is kept negative, so err = dx + dy balances both axes and one loop serves
    // all eight directions.
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    while (!(x == b.x && y == b.y)) {
        if (on)
            Plot(c, int(x), int(y), pen);
        on = !alternate || !on;
        // Both tests use the same e2, so one step can move along x, y or both. From (0,0) to
        // (4,2), dx is 4, dy is -2 and err starts at 2; the walk visits (0,0), (1,1), (2,1), (3,2)
        // and stops on reaching (4,2).
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // The end pixel is set only on request, and for the alternate pen only if its turn has come
    // up.
    if (last && on)
        Plot(c, int(x), int(y), pen);
}

// Bresenham from a to b, b itself left out. A line much longer than the raster is first
// cut to a margin around it, so the walk never runs through far-away pixels.
void Line(Context& c, POINT a, POINT b)
{
    if (c.pen->Null())
        return;
    // Flush comes before the raw pixel access in Plot; InvertRgn and the shape code keep the same
    // order.
    c.raster->Flush();
    const uint32_t pen = c.raster->RawOf(c.pen->colour);
    const int64_t w = c.raster->width, h = c.raster->height;
    // For an 800 x 600 raster the reach is 4 * 1400 + 1024 = 6624 pixels. The length below is the
    // longer axis, which is the number of steps Walk takes. A line within reach is walked from its
    // true ends, so the rounding of the cut cannot move its pixels.
    const int64_t reach = 4 * (w + h) + 1024;
    const int64_t length = std::max(std::llabs(int64_t(b.x) - a.x), std::llabs(int64_t(b.y) - a.y));
    if (length <= reach) {
        Walk(c, a, b, false, pen);
        return;
    }
    // Parametric cut to [-2, w + 2] x [-2, h + 2].
    double t0 = 0, t1 = 1;
    const double x0 = a.x, y0 = a.y, ddx = double(b.x) - a.x, ddy = double(b.y) - a.y;
    // Each call cuts the line by one side of the box, as p * t <= q. A negative p means the line
    // enters across that side and raises t0; a positive p means it leaves and lowers t1. With p
    // zero the line is parallel to the side and survives only if it lies within. False means
    // nothing is left.
    auto clip = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        return t0 <= t1;
    };
    // With width 100, height 100 and a line from x = -1000 to 9000, the left side gives t0 = -998
    // / -10000 = 0.0998 and the right side t1 = 1102 / 10000 = 0.1102, so the walk covers x from
    // -2 to 102.
    if (!clip(-ddx, x0 + 2) || !clip(ddx, double(w) + 2 - x0) || !clip(-ddy, y0 + 2) || !clip(ddy, double(h) + 2 - y0))
        return;
    const POINT from{LONG(std::lround(x0 + t0 * ddx)), LONG(std::lround(y0 + t0 * ddy))};
    const POINT to{LONG(std::lround(x0 + t1 * ddx)), LONG(std::lround(y0 + t1 * ddy))};
    // The original end point stays out only when the cut kept it.
    Walk(c, from, to, t1 < 1, pen);
}

} // namespace

extern "C" {

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // The corners may come in any order: (10, 10, 0, 0) gives the same region as (0, 0, 10, 10).
    // They are sorted before NormaliseRects sees them.
    return NewRegion(NormaliseRects(
        {RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)}}));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r)
        return FALSE;
    // The list is replaced inside the existing object, so the handle stays the same.
    r->rects = NormaliseRects(
        {RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)}});
    return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* d = ToRegion(dest);
    Region* ra = ToRegion(a);
    // RGN_COPY does not use b, which may then be null or no region. Letting rb stand for ra allows
    // the one check below to serve all modes.
    Region* rb = mode == RGN_COPY ? ra : ToRegion(b);
    if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    // dest may be the same region as a or b: the combined list is complete before it replaces the
    // old one.
    d->rects = Combine(ra->rects, rb->rects, mode);
    return KindOf(d->rects);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* ra = ToRegion(a);
    Region* rb = ToRegion(b);
    if (!ra || !rb)
        return FALSE;
    // Comparing the lists one by one tests equal areas only because both are in canonical form;
    // the same area cut into other bands would compare as different.
    return ra->rects.size() == rb->rects.size() &&
           std::equal(ra->rects.begin(), ra->rects.end(), rb->rects.begin(), [](const RECT& p, const RECT& q) {
               return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
           });
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r)
        return RGN_ERROR;
    for (RECT& x : r->rects) {
        x.left += dx;
        x.right += dx;
        x.top += dy;
        x.bottom += dy;
    }
    // The shift leaves the number of rectangles alone, so the kind returned is the one the region
    // had before.
    return KindOf(r->rects);
}

int GetRgnBox(HRGN region, LPRECT rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r || !rect)
        return RGN_ERROR;
    *rect = BoxOf(r->rects);
    // An empty region is a success here, reported as NULLREGION. InvalidateRgn relies on telling
    // that apart from RGN_ERROR.
    return KindOf(r->rects);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r)
        return FALSE;
    // Left and top edges belong to a rectangle, right and bottom do not: one from 0 to 10 contains
    // x = 9 but not x = 10. Rectangles that touch therefore share no point.
    for (const RECT& a : r->rects)
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
            return TRUE;
    return FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r || !rect)
        return FALSE;
    // The rectangle is turned into a one-off region and intersected; whatever is left over means
    // they overlap.
    return Combine(r->rects, NormaliseRects({*rect}), RGN_AND).empty() ? FALSE : TRUE;
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r)
        return 0;
    // The size is summed in 64 bits so that a long list cannot wrap around before the limit check.
    // Three rectangles need 32 + 3 * 16 = 80 bytes.
    const uint64_t needed = sizeof(RGNDATAHEADER) + uint64_t(r->rects.size()) * sizeof(RECT);
    if (needed > std::numeric_limits<DWORD>::max())
        return 0;
    // The needed size is returned without writing a byte both for a null buffer and for one that
    // is too short, so a caller must compare the result with the size it gave.
    if (!data || size < needed)
        return DWORD(needed);
    // The header is built locally and copied bytewise, so the caller's buffer needs no particular
    // alignment. The rectangles follow it directly.
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(r->rects.size());
    h.nRgnSize = DWORD(r->rects.size() * sizeof(RECT));
    h.rcBound = BoxOf(r->rects);
    auto* out = reinterpret_cast<uint8_t*>(data);
    std::memcpy(out, &h, sizeof h);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!r->rects.empty())
        std::memcpy(out + sizeof h, r->rects.data(), r->rects.size() * sizeof(RECT));
    return DWORD(needed);
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    // This check comes first because the header is read next, and because the count check
    // subtracts the header size from size, which would wrap for anything shorter.
    if (!data || size < sizeof(RGNDATAHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The header is copied out once, and all later decisions use this copy. A transform with
    // rotation or shear is refused, since its result could not be held as upright rectangles.
    RGNDATAHEADER h;
    std::memcpy(&h, data, sizeof h);
    // The count must fit in what was given after the header.
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES ||
        uint64_t(h.nCount) * sizeof(RECT) > uint64_t(size) - sizeof(RGNDATAHEADER) ||
        (transform && (transform->eM12 != 0.0f || transform->eM21 != 0.0f))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<RECT> rects(h.nCount);
    if (h.nCount)
        std::memcpy(rects.data(), reinterpret_cast<const uint8_t*>(data) + sizeof h, size_t(h.nCount) * sizeof(RECT));
    if (transform) {
        auto map = [](double v) {
            // Halves round upwards, so 2.5 becomes 3 and -2.5 becomes -2. The clamp keeps the
            // conversion to LONG within range.
            return LONG(std::clamp(std::floor(v + 0.5), double(INT32_MIN), double(INT32_MAX)));
        };
        for (RECT& r : rects) {
            const LONG l = map(r.left * double(transform->eM11) + transform->eDx);
            const LONG rr = map(r.right * double(transform->eM11) + transform->eDx);
            const LONG t = map(r.top * double(transform->eM22) + transform->eDy);
            const LONG b = map(r.bottom * double(transform->eM22) + transform->eDy);
            // A negative scale swaps the edges, so they are sorted again. With eM11 = -1 and no
            // offset, 10 to 20 maps to -10 and -20 and is stored as -20 to -10.
            r = RECT{std::min(l, rr), std::min(t, b), std::max(l, rr), std::max(t, b)};
        }
    }
    // The lock is taken only now: the work so far touched nothing but the arguments and local
    // data. The rectangles may arrive overlapping or unordered, so they go through NormaliseRects.
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    try {
        return NewRegion(NormaliseRects(std::move(rects)));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Region* r = ToRegion(region);
    Object* o = ToObject(brush);
    if (!c || !r || !o || o->kind != Kind::Brush)
        return FALSE;
    auto* b = static_cast<Brush*>(o);
    if (c->log) {
        // Record is given the context and not the brush, so the brush of this call stands in as
        // the current one while the record is made and is then put back.
        Brush* saved = c->brush;
        c->brush = b;
        const RECT box = BoxOf(r->rects);
        Record(*c, "FillRgn", {POINT{box.left, box.top}, POINT{box.right, box.bottom}});
        c->brush = saved;
    }
    // A null brush paints nothing, yet the call still succeeds.
    if (!b->null)
        for (const RECT& a : r->rects)
            Fill(*c, ToDevice(*c, a), b->colour);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // FillRgn takes the same lock again while it is held here, which works because the mutex is
    // recursive.
    return c ? FillRgn(dc, region, reinterpret_cast<HBRUSH>(static_cast<Object*>(c->brush))) : FALSE;
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Region* r = ToRegion(region);
    if (!c || !r)
        return FALSE;
    c->raster->Flush();
    Raster& ras = *c->raster;
    const uint32_t mask = ras.bpp == 1 ? 1u : ras.bpp == 8 ? 0xFFu : 0xFFFFFFu;
    // Inverting twice restores a pixel, so this depends on the region's rectangles not
    // overlapping: a pixel covered by two of them would end up unchanged.
    for (const RECT& a : r->rects)
        ForEachVisible(*c, ToDevice(*c, a), [&](const RECT& p) {
            for (int y = p.top; y < p.bottom; ++y)
                for (int x = p.left; x < p.right; ++x)
                    ras.SetRaw(x, y, ~ras.Raw(x, y) & mask);
        });
    return TRUE;
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return RGN_ERROR;
    // A null region is valid only with RGN_COPY and removes the clip altogether. The flag matters,
    // not just the list: a context that is clipped to an empty list shows nothing, while an
    // unclipped one is open.
    if (!region) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        c->clipped = false;
        c->clip.clear();
        c->selectedRegion = nullptr;
        return SIMPLEREGION;
    }
    Region* r = ToRegion(region);
    if (!r || mode < RGN_AND || mode > RGN_COPY)
        return RGN_ERROR;
    // The region's rectangles are passed on unmapped, as device coordinates. ExcludeClipRect
    // differs in that it takes logical coordinates and maps them first.
    return ClipWith(*c, r->rects, mode);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return RGN_ERROR;
    return ClipWith(*c, NormaliseRects({ToDevice(*c, RECT{left, top, right, bottom})}), RGN_DIFF);
}

int GetClipRgn(HDC dc, HRGN region)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Region* r = ToRegion(region);
    // Three results must be kept apart: -1 for a bad handle, 0 for a context without a clip, in
    // which case the region is left as it was, and 1 when the clip was copied. The copy does not
    // follow later changes of the clip.
    if (!c || !r)
        return -1;
    if (!c->clipped)
        return 0;
    r->rects = c->clip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    const POINT p = ToDevice(*c, POINT{x, y});
    return Visible(*c, p.x, p.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !rect)
        return FALSE;
    bool any = false;
    // The callback runs once for each visible piece of the rectangle, so a single call is enough
    // to prove that some of it shows.
    ForEachVisible(*c, ToDevice(*c, *rect), [&](const RECT&) { any = true; });
    return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase)
{
    RECT update{};
    const BOOL invalid = GetUpdateRect(window, &update, erase);
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Region* r = ToRegion(region);
    if (!r || !IsWindow(window))
        return RGN_ERROR;
    // The region ends up as one rectangle at most, or empty when nothing is invalid, because the
    // update area comes from GetUpdateRect.
    r->rects = invalid ? NormaliseRects({update}) : std::vector<RECT>{};
    return KindOf(r->rects);
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase)
{
    // No region means the whole client area. A region that is merely empty must not be taken for
    // that, so it returns below without invalidating anything.
    if (!region)
        return InvalidateRect(window, nullptr, erase);
    RECT box;
    if (GetRgnBox(region, &box) == RGN_ERROR)
        return FALSE;
    if (box.left >= box.right || box.top >= box.bottom)
        return TRUE;
    // The window keeps one update rectangle: the region's bounding box.
    return InvalidateRect(window, &box, erase);
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    // The old position is handed out before it is overwritten. It is kept in logical units, so a
    // later change of mapping also moves the device point LineTo starts from.
    if (previous)
        *previous = c->position;
    c->position = POINT{x, y};
    if (Recording(*c))
        PathMoveTo(*c, ToDevice(*c, c->position));
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    const POINT from = ToDevice(*c, c->position), to = ToDevice(*c, POINT{x, y});
    if (Recording(*c)) {
        // While a path is being recorded no pixel is drawn, but the position still moves just as
        // it does for a drawn line.
        PathLineTo(*c, to); // from the current position when no figure is open
        c->position = POINT{x, y};
        return TRUE;
    }
    Record(*c, "LineTo", {from, to});
    Line(*c, from, to);
    c->position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !points || count < 2)
        return FALSE;
    std::vector<POINT> device;
    for (int i = 0; i < count; ++i)
        device.push_back(ToDevice(*c, points[i]));
    if (Recording(*c)) {
        // The first point starts a figure of its own. Neither branch reads or moves the current
        // position.
        PathMoveTo(*c, device[0]);
        for (size_t i = 1; i < device.size(); ++i)
            PathLineTo(*c, device[i]);
        return TRUE;
    }
    Record(*c, "Polyline", device);
    // Each segment leaves out its end, which is the start of the next one. Joints are thus plotted
    // once, which matters for raster operations such as XOR, and the very last point stays unset.
    for (int i = 1; i < count; ++i)
        Line(*c, device[size_t(i) - 1], device[size_t(i)]);
    return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !points || !counts || polylines == 0)
        return FALSE;
    std::vector<POINT> device;
    for (DWORD i = 0; i < polylines; ++i)
        for (DWORD k = 0; k < counts[i]; ++k)
            device.push_back(ToDevice(*c, points[device.size()]));
    if (Recording(*c)) {
        size_t at = 0;
        for (DWORD i = 0; i < polylines; ++i) {
            for (DWORD k = 0; k < counts[i]; ++k, ++at)
                if (k == 0)
                    PathMoveTo(*c, device[at]);
                else
                    PathLineTo(*c, device[at]);
        }
        return TRUE;
    }
    Record(*c, "PolyPolyline", device);
    // The record just made holds all points in one flat list; the counts added here tell where
    // each polyline ends.
    if (c->log)
        c->log->back().counts.assign(counts, counts + polylines);
    // start is the index of the current polyline's first point. Pairs are formed only within one
    // polyline, so no line joins it to the next, and a count of 0 or 1 draws nothing.
    size_t start = 0;
    for (DWORD i = 0; i < polylines; ++i) {
        for (DWORD k = 1; k < counts[i]; ++k)
            Line(*c, device[start + k - 1], device[start + k]);
        start += counts[i];
    }
    return TRUE;
}

// The arc of the box's ellipse counter-clockwise from the radial through `start` to the
// one through `end` (the same radial: the whole ellipse), as a polyline of pixel-sized
// steps. With `fromPosition` a line joins the current position to the arc first, and the
// position ends at the arc's end.
static BOOL DrawArc(HDC dc, const char* op, int left, int top, int right, int bottom, POINT start, POINT end,
                    bool fromPosition)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    const POINT tl = ToDevice(*c, POINT{left, top}), br = ToDevice(*c, POINT{right, bottom});
    const POINT s = ToDevice(*c, start), e = ToDevice(*c, end);
    if (!Recording(*c))
        Record(*c, op, {tl, br, s, e});
    const double cx = (tl.x + br.x) / 2.0, cy = (tl.y + br.y) / 2.0;
    const double rx = std::abs(br.x - tl.x) / 2.0, ry = std::abs(br.y - tl.y) / 2.0;
    const double pi = 3.14159265358979323846;
    // Device y grows downwards, so the y differences are taken the other way round to make angles
    // grow counter-clockwise on screen.
    double a0 = std::atan2(cy - s.y, s.x - cx), a1 = std::atan2(cy - e.y, e.x - cx);
    // The sweep ends up above 0 and at most a full turn. From top to right, a0 is pi/2 and a1 is
    // 0, which becomes 2 pi, a sweep of three quarters; equal angles give the whole ellipse.
    if (a1 <= a0)
        a1 += 2 * pi;
    // Two steps a pixel of the larger radius, counted in double: huge ellipses would overflow
    // an int. The cap keeps chords under two pixels up to radii of some 20000 pixels, past
    // any surface, and bounds the work of larger ones.
    constexpr double kMostSteps = 65536;
    // A full circle of radius 10 has an arc length of 62.8 pixels, so it takes 63 * 2 = 126 steps.
    // The clamp is applied while the value is still a double, before the conversion to int.
    const int steps = int(std::clamp(std::ceil((a1 - a0) * std::max(rx, ry)) * 2, 4.0, kMostSteps));
    auto at = [&](double a) {
        return POINT{LONG(std::lround(cx + rx * std::cos(a))), LONG(std::lround(cy - ry * std::sin(a)))};
    };
    POINT previous = at(a0);
    const bool recording = Recording(*c);
    // Into a path the arc goes as the same chords, joined to the figure by ArcTo.
    if (recording && fromPosition)
        PathLineTo(*c, previous);
    else if (recording)
        PathMoveTo(*c, previous);
    else if (fromPosition)
        Line(*c, ToDevice(*c, c->position), previous);
    for (int i = 1; i <= steps; ++i) {
        const POINT next = at(a0 + (a1 - a0) * i / steps);
        // Steps of about half a pixel often round to the same pixel. Skipping those keeps repeated
        // points out of the path.
        if (next.x != previous.x || next.y != previous.y) {
            if (recording)
                PathLineTo(*c, next);
            else
                Line(*c, previous, next);
        }
        previous = next;
    }
    if (fromPosition)
        c->position = ToLogical(*c, previous);
    return TRUE;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return DrawArc(dc, "Arc", left, top, right, bottom, POINT{xStart, yStart}, POINT{xEnd, yEnd}, false);
}

BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return DrawArc(dc, "ArcTo", left, top, right, bottom, POINT{xStart, yStart}, POINT{xEnd, yEnd}, true);
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !point)
        return FALSE;
    *point = c->position;
    return TRUE;
}

int SetMapMode(HDC dc, int mode)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    // The result 0 can only mean failure, since the valid modes start at MM_TEXT, which is 1.
    const int old = c->mapMode;
    c->mapMode = mode;
    // Coming from a mode with fixed scale, the extents start afresh at 1 to 1. Coming from
    // MM_ANISOTROPIC, they are kept.
    if (mode == MM_ISOTROPIC && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
        c->windowExt = SIZE{1, 1};
        c->viewportExt = SIZE{1, 1};
    }
    return old;
}

int GetMapMode(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    return c ? c->mapMode : 0;
}

} // extern "C"

namespace {

// MM_ISOTROPIC keeps one scale on both axes: the viewport extent shrinks on the axis that
// would scale more, keeping its sign.
void Isotropic(Context& c)
{
    // Both window extents are divisors below, so a zero leaves the context untouched.
    if (c.mapMode != MM_ISOTROPIC || c.windowExt.cx == 0 || c.windowExt.cy == 0)
        return;
    const double sx = std::fabs(double(c.viewportExt.cx) / c.windowExt.cx);
    const double sy = std::fabs(double(c.viewportExt.cy) / c.windowExt.cy);
    // With a window of 100 x 100 and a viewport of 200 x 50 the scales are 2 and 0.5, so the
    // viewport width shrinks to 0.5 * 100 = 50 and both axes scale by 0.5.
    if (sx > sy) {
        const double cx = sy * std::fabs(double(c.windowExt.cx));
        c.viewportExt.cx = LONG(std::lround(c.viewportExt.cx < 0 ? -cx : cx));
    } else if (sy > sx) {
        const double cy = sx * std::fabs(double(c.windowExt.cy));
        c.viewportExt.cy = LONG(std::lround(c.viewportExt.cy < 0 ? -cy : cy));
    }
}

// The extents and origins: member of the context, value, previous value out.
template <class T> BOOL SetValue(HDC dc, T Context::*field, T value, T* previous, bool extent)
{
    // The pointer to member lets one body serve all four setters. In modes with a fixed scale a
    // new extent is ignored, but the call still succeeds and reports the current value.
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    if (previous)
        *previous = c->*field;
    if (!extent) {
        c->*field = value;
    } else if (c->mapMode == MM_ISOTROPIC || c->mapMode == MM_ANISOTROPIC) {
        // Extents count only in the scalable modes.
        c->*field = value;
        // The viewport is adjusted at once against the window extent then in force, so order
        // matters. From 1 x 1, setting the window to 200 x 100 and then the viewport to 200 x 100
        // keeps both; the viewport first is cut to 100 x 100, and then to 100 x 50 by the window.
        Isotropic(*c);
    }
    return TRUE;
}

BOOL GetExtent(HDC dc, SIZE Context::*field, LPSIZE size)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !size)
        return FALSE;
    *size = c->*field;
    return TRUE;
}

BOOL MapPoints(HDC dc, LPPOINT points, int count, POINT (*map)(const Context&, POINT))
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || (!points && count > 0))
        return FALSE;
    // The points are replaced in place. A null array is accepted as long as the count is not
    // positive, since nothing is then read.
    for (int i = 0; i < count; ++i)
        points[i] = map(*c, points[i]);
    return TRUE;
}

} // namespace

extern "C" {

BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous)
{
    // A zero extent is refused before the context is touched, because Isotropic divides by the
    // window extent.
    return x && y ? SetValue(dc, &Context::windowExt, SIZE{x, y}, previous, true) : FALSE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous)
{
    return x && y ? SetValue(dc, &Context::viewportExt, SIZE{x, y}, previous, true) : FALSE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetValue(dc, &Context::windowOrg, POINT{x, y}, previous, false);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetValue(dc, &Context::viewportOrg, POINT{x, y}, previous, false);
}

BOOL GetWindowExtEx(HDC dc, LPSIZE size)
{
    return GetExtent(dc, &Context::windowExt, size);
}

BOOL GetViewportExtEx(HDC dc, LPSIZE size)
{
    return GetExtent(dc, &Context::viewportExt, size);
}

BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
    // The lambda picks the POINT overload of ToDevice, which also exists for RECT, and converts to
    // the plain function pointer that MapPoints takes.
    return MapPoints(dc, points, count, [](const Context& c, POINT p) { return ToDevice(c, p); });
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
    return MapPoints(dc, points, count, [](const Context& c, POINT p) { return ToLogical(c, p); });
}

} // extern "C"
