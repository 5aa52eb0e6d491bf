/*
 * Keeps the shared GDI state and the primitives that drawing code builds on: pixel access, handle
 * lookup, clipping, coordinate mapping, region arithmetic and raster ops. A handle is turned into
 * a pointer by comparing it with known addresses, and a rectangle is then mapped to device space,
 * cut against the context's clip and written row by row into its raster. Clips and regions share
 * one form, the banded rectangle list; NormaliseRects makes it from arbitrary rectangles, and
 * Combine keeps it while joining two lists. ForEachVisible, Visible and BoxOf stop early or skip
 * work because of that order, so an unsorted list gives them wrong answers.
 */
#include "platform/win/gdi/GdiState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "platform/gdiplus/ImageDecode.h"

namespace hvn::win::gdi {

// Runs inside the initialisation of the static in G(), so nothing called from here may call G()
// itself: re-entering that initialisation is undefined behaviour.
Gdi::Gdi()
{
    // The remaining fields keep the Raster defaults of 32 bits and top-down rows, so one pixel
    // makes a 4-byte row.
    screen.width = screen.height = 1;
    screen.stride = 4;
    screen.bytes.assign(4, 0);
    screen.stock = true;
    Allocate(defaultBitmap, 1, 1, 1, true);
    defaultBitmap.stock = true;
    for (auto& b : stockBrushes)
        b.stock = true;
    for (auto& p : stockPens)
        p.stock = true;
    auto stockFont = [this](int index, LONG height, LONG weight, BYTE pitch, const wchar_t* face) {
        // Stock font indices start at OEM_FIXED_FONT, so that index lands in slot 0 and
        // DEFAULT_GUI_FONT in slot 7, the last.
        Font& f = stockFonts[index - OEM_FIXED_FONT];
        f.stock = true;
        f.log.lfHeight = height;
        f.log.lfWeight = weight;
        f.log.lfPitchAndFamily = pitch;
        f.log.lfCharSet = ANSI_CHARSET;
        // At most 31 characters are copied; the 32nd stays zero from the initialisation of log, so
        // the name is terminated even when it is cut.
        std::wcsncpy(f.log.lfFaceName, face, 31);
    };
    // Every slot first gets the general face, including indices in the range that the calls below
    // don't name. Those calls then overwrite four slots, so they have to come after the loop.
    for (int i = OEM_FIXED_FONT; i <= DEFAULT_GUI_FONT; ++i)
        stockFont(i, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, L"MS Shell Dlg");
    stockFont(OEM_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Terminal");
    stockFont(ANSI_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Courier");
    stockFont(SYSTEM_FIXED_FONT, 15, FW_NORMAL, FIXED_PITCH | FF_MODERN, L"Fixedsys");
    stockFont(SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, L"System");
    // The array has no initialiser, and the COLOR_ indices have a gap at 25 that no assignment
    // below covers; the fill gives that entry a defined value.
    std::fill(std::begin(sysColours), std::end(sysColours), RGB(0, 0, 0));
    sysColours[COLOR_SCROLLBAR] = RGB(200, 200, 200);
    sysColours[COLOR_BACKGROUND] = RGB(0, 0, 0);
    sysColours[COLOR_ACTIVECAPTION] = RGB(153, 180, 209);
    sysColours[COLOR_INACTIVECAPTION] = RGB(191, 205, 219);
    sysColours[COLOR_MENU] = RGB(240, 240, 240);
    sysColours[COLOR_WINDOW] = RGB(255, 255, 255);
    sysColours[COLOR_WINDOWFRAME] = RGB(100, 100, 100);
    sysColours[COLOR_MENUTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_CAPTIONTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_ACTIVEBORDER] = RGB(180, 180, 180);
    sysColours[COLOR_INACTIVEBORDER] = RGB(244, 247, 252);
    sysColours[COLOR_APPWORKSPACE] = RGB(171, 171, 171);
    sysColours[COLOR_HIGHLIGHT] = RGB(0, 120, 215);
    sysColours[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    sysColours[COLOR_BTNFACE] = RGB(240, 240, 240);
    sysColours[COLOR_BTNSHADOW] = RGB(160, 160, 160);
    sysColours[COLOR_GRAYTEXT] = RGB(109, 109, 109);
    sysColours[COLOR_BTNTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
    sysColours[COLOR_3DDKSHADOW] = RGB(105, 105, 105);
    sysColours[COLOR_3DLIGHT] = RGB(227, 227, 227);
    sysColours[COLOR_INFOTEXT] = RGB(0, 0, 0);
    sysColours[COLOR_INFOBK] = RGB(255, 255, 225);
    sysColours[COLOR_HOTLIGHT] = RGB(0, 102, 204);
    sysColours[COLOR_GRADIENTACTIVECAPTION] = RGB(185, 209, 234);
    sysColours[COLOR_GRADIENTINACTIVECAPTION] = RGB(215, 228, 242);
    sysColours[COLOR_MENUHILIGHT] = RGB(0, 120, 215);
    sysColours[COLOR_MENUBAR] = RGB(240, 240, 240);
    for (int i = 0; i < 31; ++i) {
        // The brush takes a copy of the colour, so a later write to sysColours doesn't reach the
        // brush. The loop must also follow the assignments above.
        sysBrushes.push_back(std::make_unique<Brush>(false, sysColours[i]));
        sysBrushes.back()->stock = true;
    }
}

Gdi& G()
{
    static Gdi* gdi = new Gdi; // lives past static destruction: handles may be used late
    return *gdi;
}

// Coordinates aren't checked, so the caller must have clipped them. Row already accounts for
// bottom-up storage.
uint32_t Raster::Raw(int x, int y)
{
    const uint8_t* row = Row(y);
    switch (bpp) {
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8: return row[x];
    default: {
        // DIB pixels are stored blue, green, red, so the first byte becomes the low byte of
        // 0x00RRGGBB. The fourth byte of a 32-bit pixel is left out; Alpha reads it.
        const uint8_t* p = row + size_t(x) * size_t(bpp / 8);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    }
}

// Writes only the bits that belong to the raw value and ignores higher ones in v. On a 32-bit
// raster the alpha byte keeps its old value, which is why Put follows this with SetAlpha.
void Raster::SetRaw(int x, int y, uint32_t v)
{
    uint8_t* row = Row(y);
    switch (bpp) {
    case 1: {
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = uint8_t((v & 1u) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 8: row[x] = uint8_t(v); break;
    default: {
        uint8_t* p = row + size_t(x) * size_t(bpp / 8);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    }
}

// An empty or reversed span writes nothing, but x0, x1 and y are otherwise trusted to lie inside
// the raster.
void Raster::FillSpan(int x0, int x1, int y, uint32_t v)
{
    if (x0 >= x1)
        return;
    if (bpp == 1) {
        for (int x = x0; x < x1; ++x)
            SetRaw(x, y, v);
        return;
    }
    uint8_t* row = Row(y);
    if (bpp == 8) {
        std::memset(row + x0, int(uint8_t(v)), size_t(x1 - x0));
        return;
    }
    const size_t bytesPerPixel = size_t(bpp / 8);
    uint8_t* p = row + size_t(x0) * bytesPerPixel;
    const size_t total = size_t(x1 - x0) * bytesPerPixel;
    // The fourth byte is zero, so a 32-bit fill clears alpha; for 24 bits only the first three
    // bytes are copied.
    const uint8_t pixel[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
    std::memcpy(p, pixel, bytesPerPixel);
    // Each copy doubles the pixels already written.
    for (size_t done = bytesPerPixel; done < total;) {
        // The copy is never longer than what is already written, so source and target don't
        // overlap, as memcpy requires. Five 32-bit pixels take copies of 4, 8 and 4 bytes after
        // the first pixel.
        const size_t n = std::min(done, total - done);
        std::memcpy(p + done, p, n);
        done += n;
    }
}

COLORREF Raster::ColourOf(uint32_t raw) const
{
    if (bpp <= 8) {
        // A pixel may hold an index beyond a short palette; it reads as black instead of running
        // past the end.
        if (raw >= palette.size())
            return RGB(0, 0, 0);
        const RGBQUAD& q = palette[raw];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // COLORREF keeps red in the low byte while raw values keep it in the third, so the channels
    // swap places: 0x00FF8000 becomes red 255, green 128, blue 0.
    return RGB(raw >> 16, raw >> 8, raw);
}

// For palette rasters this scans all entries, so loops should convert a colour once, as Fill does.
// An empty palette gives index 0.
uint32_t Raster::RawOf(COLORREF c) const
{
    if (bpp > 8)
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    // The nearest palette entry (the first of equals).
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = int(palette[i].rgbRed) - GetRValue(c), dg = int(palette[i].rgbGreen) - GetGValue(c),
                  db = int(palette[i].rgbBlue) - GetBValue(c);
        const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        // The strict comparison keeps the first of equal entries. With a black and white palette,
        // grey 128 has distance 49152 to black and 48387 to white, so it maps to index 1.
        if (d < bestDistance) {
            bestDistance = d;
            best = uint32_t(i);
        }
    }
    return best;
}

// The pointer is only compared with the registered contexts, not dereferenced, so a stale or
// foreign handle gives null.
Context* ToContext(HDC dc)
{
    auto* c = reinterpret_cast<Context*>(dc);
    return c && G().contexts.count(c) ? c : nullptr;
}

// Registered objects are in the set, but the built-in ones are members of Gdi and have to be
// matched by address. No field of the object is read before a match, which lets ToRaster and
// ToRegion check the kind afterwards.
Object* ToObject(HGDIOBJ h)
{
    auto* o = static_cast<Object*>(h);
    if (!o)
        return nullptr;
    Gdi& g = G();
    if (g.objects.count(o) || o == &g.screen || o == &g.defaultBitmap)
        return o;
    for (auto& b : g.stockBrushes)
        if (o == &b)
            return o;
    for (auto& p : g.stockPens)
        if (o == &p)
            return o;
    for (auto& f : g.stockFonts)
        if (o == &f)
            return o;
    for (auto& b : g.sysBrushes)
        if (o == b.get())
            return o;
    return nullptr;
}

Raster* ToRaster(HGDIOBJ h)
{
    Object* o = ToObject(h);
    return o && o->kind == Kind::Bitmap ? static_cast<Raster*>(o) : nullptr;
}

Region* ToRegion(HGDIOBJ h)
{
    Object* o = ToObject(h);
    return o && o->kind == Kind::Region ? static_cast<Region*>(o) : nullptr;
}

// Rows are padded to whole 32-bit units, as DIBs require: 10 pixels of 24 bits need 30 bytes and
// get 32, and 33 pixels of 1 bit get 8.
size_t StrideOf(int width, int bpp)
{
    return ((size_t(width) * size_t(bpp) + 31) / 32) * 4;
}

// A refused size or depth leaves the raster untouched. On success the pixels are zero and the
// palette is reset: black and white for 1 bit, 256 black entries for 8 bits, none for deeper
// rasters.
bool Allocate(Raster& r, int width, int height, int bpp, bool topDown)
{
    if (width <= 0 || height <= 0 || (bpp != 1 && bpp != 8 && bpp != 24 && bpp != 32) ||
        !hvn::gdiplus::ImageSizeAllowed(uint64_t(width), uint64_t(height)))
        return false;
    r.width = width;
    r.height = height;
    r.bpp = bpp;
    r.topDown = topDown;
    r.stride = StrideOf(width, bpp);
    try {
        r.bytes.assign(r.stride * size_t(height), 0);
        r.palette.clear();
        if (bpp == 1)
            r.palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        else if (bpp == 8)
            r.palette.assign(256, RGBQUAD{0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like a refused size, so callers have one failure to
        // handle and no exception to expect from the allocation.
        return false;
    }
    return true;
}

RECT Bounds(Context& c)
{
    RECT b{0, 0, c.raster->width, c.raster->height};
    if (c.clipped) {
        const RECT box = BoxOf(c.clip);
        b.left = std::max(b.left, box.left);
        b.top = std::max(b.top, box.top);
        b.right = std::min(b.right, box.right);
        b.bottom = std::min(b.bottom, box.bottom);
        // A clip that misses the raster would give a reversed rectangle; callers get an all-zero
        // one instead.
        if (b.left >= b.right || b.top >= b.bottom)
            b = RECT{0, 0, 0, 0};
    }
    return b;
}

// The callback may run several times, once for each clip rectangle that r meets, or not at all.
// The pieces don't overlap, so a raster op such as XOR touches each pixel once.
void ForEachVisible(Context& c, RECT r, const std::function<void(const RECT&)>& f)
{
    auto piece = [&](const RECT& area) {
        RECT p{std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
               std::min(r.bottom, area.bottom)};
        p.left = std::max<LONG>(p.left, 0);
        p.top = std::max<LONG>(p.top, 0);
        p.right = std::min<LONG>(p.right, c.raster->width);
        p.bottom = std::min<LONG>(p.bottom, c.raster->height);
        if (p.left < p.right && p.top < p.bottom)
            f(p);
    };
    if (!c.clipped) {
        piece(RECT{0, 0, c.raster->width, c.raster->height});
        return;
    }
    for (const RECT& area : c.clip) {
        // Clip rectangles are sorted by top, so none after this one can reach r.
        if (area.top >= r.bottom)
            break;
        piece(area);
    }
}

bool Visible(Context& c, int x, int y)
{
    if (x < 0 || y < 0 || x >= c.raster->width || y >= c.raster->height)
        return false;
    if (!c.clipped)
        return true;
    for (const RECT& area : c.clip) {
        // The same order ends the search: later rectangles start at this top or lower.
        if (area.top > y)
            break;
        if (y < area.bottom && x >= area.left && x < area.right)
            return true;
    }
    return false;
}

// The rectangles must already be banded, since Combine relies on it.
int ClipWith(Context& c, const std::vector<RECT>& rects, int mode)
{
    const std::vector<RECT> whole{RECT{0, 0, c.raster->width, c.raster->height}};
    // Copy is handled here because Combine answers its first operand for RGN_COPY, which would be
    // the old clip. With no clip set, the whole raster stands in, so RGN_DIFF cuts a hole in the
    // full area.
    const std::vector<RECT> next = mode == RGN_COPY ? rects : Combine(c.clipped ? c.clip : whole, rects, mode);
    c.clip = Combine(next, whole, RGN_AND);
    // Stays set even when the result is empty: an empty list with this flag hides everything,
    // while a cleared flag means no clipping.
    c.clipped = true;
    return c.clip.empty() ? NULLREGION : c.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void Fill(Context& c, RECT r, COLORREF colour)
{
    // Pending OpenGL output has to arrive before the fill, or a later flush could land on top of
    // it.
    c.raster->Flush();
    const uint32_t raw = c.raster->RawOf(colour);
    ForEachVisible(c, r, [&](const RECT& p) {
        for (int y = p.top; y < p.bottom; ++y)
            c.raster->FillSpan(p.left, p.right, y, raw);
    });
}

namespace {

// Scale of a mapping mode: device units per logical unit as (numerator, denominator) pairs.
void Extents(const Context& c, double& sx, double& sy)
{
    switch (c.mapMode) {
    // Metric and English modes assume 96 pixels per inch: 254 units of a tenth of a millimetre
    // make 96 pixels. The y scale is negative because logical y grows upwards in these modes and
    // device y downwards.
    case MM_LOMETRIC: sx = 96.0 / 254.0, sy = -96.0 / 254.0; return;
    case MM_HIMETRIC: sx = 96.0 / 2540.0, sy = -96.0 / 2540.0; return;
    case MM_LOENGLISH: sx = 96.0 / 100.0, sy = -96.0 / 100.0; return;
    case MM_HIENGLISH: sx = 96.0 / 1000.0, sy = -96.0 / 1000.0; return;
    case MM_TWIPS: sx = 96.0 / 1440.0, sy = -96.0 / 1440.0; return;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        sx = double(c.viewportExt.cx) / double(c.windowExt.cx ? c.windowExt.cx : 1);
        // A zero window extent counts as 1, which avoids a division by zero.
        sy = double(c.viewportExt.cy) / double(c.windowExt.cy ? c.windowExt.cy : 1);
        return;
    default: sx = sy = 1.0;
    }
}

// Halves round towards positive infinity: 2.5 gives 3 and -2.5 gives -2. The clamp comes before
// the cast because converting an out-of-range double to LONG is undefined.
LONG Round(double v)
{
    return LONG(std::clamp(std::floor(v + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// MM_TEXT stays in integers as its scale is 1. With MM_LOENGLISH and zero origins, (100, 100)
// becomes (96, -96).
POINT ToDevice(const Context& c, POINT p)
{
    if (c.mapMode == MM_TEXT)
        return POINT{p.x - c.windowOrg.x + c.viewportOrg.x, p.y - c.windowOrg.y + c.viewportOrg.y};
    double sx, sy;
    Extents(c, sx, sy);
    return POINT{Round((double(p.x) - c.windowOrg.x) * sx + c.viewportOrg.x),
                 Round((double(p.y) - c.windowOrg.y) * sy + c.viewportOrg.y)};
}

// Undoes ToDevice by swapping the origins and dividing by the scale. Rounding happens in both
// directions, so a round trip through a scaled mode may not return the exact point.
POINT ToLogical(const Context& c, POINT p)
{
    if (c.mapMode == MM_TEXT)
        return POINT{p.x - c.viewportOrg.x + c.windowOrg.x, p.y - c.viewportOrg.y + c.windowOrg.y};
    double sx, sy;
    Extents(c, sx, sy);
    return POINT{Round((double(p.x) - c.viewportOrg.x) / sx + c.windowOrg.x),
                 Round((double(p.y) - c.viewportOrg.y) / sy + c.windowOrg.y)};
}

RECT ToDevice(const Context& c, RECT r)
{
    const POINT a = ToDevice(c, POINT{r.left, r.top}), b = ToDevice(c, POINT{r.right, r.bottom});
    // A negative scale swaps top and bottom, so the corners are sorted again to give a rectangle
    // that the clipping code doesn't take for empty.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {

struct Band {
    LONG top, bottom;
    size_t begin, end; // rectangles of the band
};

// Groups neighbours with an equal top, so the list must be sorted by top; each band refers to its
// rectangles by index range.
std::vector<Band> BandsOf(const std::vector<RECT>& rects)
{
    std::vector<Band> bands;
    for (size_t i = 0; i < rects.size();) {
        size_t j = i;
        while (j < rects.size() && rects[j].top == rects[i].top)
            ++j;
        bands.push_back(Band{rects[i].top, rects[i].bottom, i, j});
        i = j;
    }
    return bands;
}

using Spans = std::vector<std::pair<LONG, LONG>>;

bool Op(int mode, bool a, bool b)
{
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    // Any other mode keeps the first operand.
    default: return a;
    }
}

// Boolean of two sorted, disjoint span lists.
Spans CombineSpans(const Spans& a, const Spans& b, int mode)
{
    // Membership in either list can change only at a span edge, so cutting at all edges leaves
    // pieces that are wholly inside or outside, and testing x0 decides the whole piece. For [0,
    // 10) and [5, 15) the cuts are 0, 5, 10 and 15; RGN_XOR keeps [0, 5) and [10, 15).
    std::vector<LONG> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (auto& s : a)
        xs.push_back(s.first), xs.push_back(s.second);
    for (auto& s : b)
        xs.push_back(s.first), xs.push_back(s.second);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const LONG x0 = xs[k], x1 = xs[k + 1];
        while (ia < a.size() && a[ia].second <= x0)
            ++ia;
        while (ib < b.size() && b[ib].second <= x0)
            ++ib;
        const bool inA = ia < a.size() && a[ia].first <= x0;
        const bool inB = ib < b.size() && b[ib].first <= x0;
        if (Op(mode, inA, inB)) {
            // Adjoining pieces grow into one span, so RGN_OR of the same two spans gives [0, 15)
            // and not three parts.
            if (!out.empty() && out.back().second == x0)
                out.back().second = x1;
            else
                out.emplace_back(x0, x1);
        }
    }
    return out;
}

// Appends a band, merging it with the previous one when they touch with equal spans.
void Emit(std::vector<RECT>& out, size_t& lastBand, LONG top, LONG bottom, const Spans& spans)
{
    if (spans.empty() || top >= bottom)
        return;
    if (lastBand < out.size() && out.back().bottom == top && out.size() - lastBand == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < spans.size() && same; ++i)
            same = out[lastBand + i].left == spans[i].first && out[lastBand + i].right == spans[i].second;
        if (same) {
            // Extending the band keeps the list minimal: span [0, 10) over rows 0 to 5 and then 5
            // to 9 stays one rectangle. ClipWith depends on this when it answers SIMPLEREGION for
            // a single rectangle.
            for (size_t i = lastBand; i < out.size(); ++i)
                out[i].bottom = bottom;
            return;
        }
    }
    lastBand = out.size();
    for (auto& s : spans)
        out.push_back(RECT{s.first, top, s.second, bottom});
}

} // namespace

// Sweeps down over all band edges of both lists and combines the spans active in each strip; both
// lists must be banded. Taking {5, 5, 15, 15} from {0, 0, 10, 10} cuts at 0, 5, 10 and 15 and
// leaves {0, 0, 10, 5} and {0, 5, 5, 10}.
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode)
{
    if (mode == RGN_COPY)
        return a;
    const std::vector<Band> ba = BandsOf(a), bb = BandsOf(b);
    std::vector<LONG> ys;
    ys.reserve(2 * (ba.size() + bb.size()));
    for (auto& x : ba)
        ys.push_back(x.top), ys.push_back(x.bottom);
    for (auto& x : bb)
        ys.push_back(x.top), ys.push_back(x.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    size_t lastBand = SIZE_MAX, ia = 0, ib = 0;
    Spans sa, sb;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const LONG y0 = ys[k], y1 = ys[k + 1];
        // The strips only move down, so a finished band is never needed again and each index runs
        // through its list once.
        while (ia < ba.size() && ba[ia].bottom <= y0)
            ++ia;
        while (ib < bb.size() && bb[ib].bottom <= y0)
            ++ib;
        sa.clear();
        sb.clear();
        // The current band may begin below this strip; its spans then stay empty, which is how
        // gaps between bands are handled.
        if (ia < ba.size() && ba[ia].top <= y0)
            for (size_t i = ba[ia].begin; i < ba[ia].end; ++i)
                sa.emplace_back(a[i].left, a[i].right);
        if (ib < bb.size() && bb[ib].top <= y0)
            for (size_t i = bb[ib].begin; i < bb[ib].end; ++i)
                sb.emplace_back(b[i].left, b[i].right);
        Emit(out, lastBand, y0, y1, CombineSpans(sa, sb, mode));
    }
    return out;
}

// Accepts overlapping rectangles in any order and drops empty ones. {0, 0, 10, 10} and {5, 5, 15,
// 15} become three bands: 0 to 10 across, then 0 to 15, then 5 to 15.
std::vector<RECT> NormaliseRects(std::vector<RECT> rects)
{
    rects.erase(std::remove_if(rects.begin(), rects.end(),
                               [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }),
                rects.end());
    if (rects.empty())
        return {};
    // Sweep over the distinct edges in y with the rectangles active in each band.
    std::vector<LONG> ys;
    ys.reserve(rects.size() * 2);
    for (auto& r : rects)
        ys.push_back(r.top), ys.push_back(r.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Sorting by top lets one index feed rectangles into the active set as the sweep reaches them.
    std::sort(rects.begin(), rects.end(), [](const RECT& p, const RECT& q) { return p.top < q.top; });
    std::vector<RECT> out, active;
    size_t next = 0, lastBand = SIZE_MAX;
    Spans spans, merged;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const LONG y0 = ys[k], y1 = ys[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(), [&](const RECT& r) { return r.bottom <= y0; }),
                     active.end());
        while (next < rects.size() && rects[next].top <= y0)
            active.push_back(rects[next++]);
        spans.clear();
        for (auto& r : active)
            spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        merged.clear();
        for (auto& s : spans) {
            // Touching spans join as well as overlapping ones. The maximum matters when a span
            // lies inside the previous one: [5, 8) after [0, 20) must not shorten it.
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        Emit(out, lastBand, y0, y1, merged);
    }
    return out;
}

// The top comes from the first rectangle alone, since a banded list starts with its highest band;
// left, right and bottom can come from any rectangle.
RECT BoxOf(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    RECT box = rects.front();
    for (auto& r : rects) {
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

// Copies the context's drawing attributes at the time of the call, so later selections don't alter
// earlier records. Pen, brush and font must be selected when a log is set.
void Record(Context& c, const char* op, std::vector<POINT> points, DWORD rop, std::wstring text)
{
    if (!c.log)
        return;
    hvn::win::DrawRecord r;
    r.op = op;
    r.points = std::move(points);
    // CLR_INVALID marks a null pen or brush, so it can't be mistaken for one that paints black.
    r.pen = c.pen->Null() ? CLR_INVALID : c.pen->colour;
    r.penWidth = c.pen->width;
    r.brush = c.brush->null ? CLR_INVALID : c.brush->colour;
    r.textColour = c.textColour;
    r.bkColour = c.bkColour;
    r.bkMode = c.bkMode;
    r.rop2 = c.rop2;
    r.rop = rop;
    r.text = std::move(text);
    // The length is capped at 32 because a face name that fills the whole array has no terminator.
    r.fontFace = std::wstring(c.font->log.lfFaceName, wcsnlen(c.font->log.lfFaceName, 32));
    r.fontHeight = c.font->log.lfHeight;
    c.log->push_back(std::move(r));
}

// Works on all 32 bits at once. Code 0xCC has bits 2, 3, 6 and 7 set, exactly those with source
// bit 1, so the result is s. Complements can set bits above the pixel's depth, as 0x55 gives ~d;
// SetRaw drops them when storing.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    // Bit i of the code is the result for pattern bit (i >> 2), source bit (i >> 1) & 1 and
    // destination bit i & 1.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

uint32_t Rop2(int mode, uint32_t pen, uint32_t d)
{
    // R2 codes are one more than a truth table: bit 3 for pen 1 on destination 1, bit 2 for
    // pen 1 on 0, bit 1 for pen 0 on 1, bit 0 for pen 0 on 0.
    const uint32_t code = uint32_t(mode - 1) & 15u;
    uint32_t r = 0;
    if (code & 8)
        r |= pen & d;
    if (code & 4)
        r |= pen & ~d;
    if (code & 2)
        r |= ~pen & d;
    if (code & 1)
        r |= ~pen & ~d;
    return r;
}

} // namespace hvn::win::gdi
