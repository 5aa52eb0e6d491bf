// Bit-block transfers with ternary raster operations, alpha blending, colours and modes of
// a context, device capabilities.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/win/Errors.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/system/SystemFacts.h"

using namespace hvn::win::gdi;

namespace {

// Bit n of the code is the result for n = 4P + 2S + D. Shifting by 2 lays the entries with S = 1
// over those with S = 0, and 0x33 keeps the S = 0 positions; any difference means the source
// matters. 0xCC (SRCCOPY) leaves 0x33, so it needs a source; 0xF0 (PATCOPY) leaves 0.
bool NeedsSource(uint8_t code)
{
    return (((code >> 2) ^ code) & 0x33) != 0;
}

// The same test for P, whose two halves of the table lie 4 bits apart: 0xF0 leaves 0x0F and needs
// the brush, 0xCC leaves 0.
bool NeedsPattern(uint8_t code)
{
    return (((code >> 4) ^ code) & 0x0F) != 0;
}

// The bits of a raw value that hold colour. Operations that invert set all 32 bits, so their
// result has to be cut down to what a pixel of this depth can hold.
uint32_t MaskOf(const Raster& r)
{
    return r.bpp == 1 ? 1u : r.bpp == 8 ? 0xFFu : 0xFFFFFFu;
}

// Converts source raw values into the destination's raw values (see Gdi.h for the
// monochrome rules).
struct SourceConverter {
    // Both rasters are borrowed: they must outlive the converter, including the snapshot that Blit
    // may pass as the source.
    Raster* src;
    Raster* dst;
    uint32_t monoZero = 0, monoOne = 0; // mono into colour
    uint32_t srcBackground = 0;         // colour into mono
    bool direct = false;

    // Resolves the colours once per transfer, so the per-pixel operator has no text or background
    // colour to look up.
    SourceConverter(Raster* source, COLORREF sourceBackground, Context& d) : src(source), dst(d.raster)
    {
        if (src->Mono() && !dst->Mono()) {
            monoZero = dst->RawOf(d.textColour);
            monoOne = dst->RawOf(d.bkColour);
        }
        srcBackground = src->RawOf(sourceBackground);
        // Raw values can pass unchanged when they mean the same on both sides: both monochrome,
        // both deeper than 8 bits, or both 8-bit with the same colours in their palettes. The
        // sizes are compared first, as std::equal with three iterators would otherwise run past a
        // shorter second palette.
        direct = (src->Mono() && dst->Mono()) || (src->bpp > 8 && dst->bpp > 8) ||
                 (src->bpp == 8 && dst->bpp == 8 && src->palette.size() == dst->palette.size() &&
                  std::equal(src->palette.begin(), src->palette.end(), dst->palette.begin(),
                             [](const RGBQUAD& a, const RGBQUAD& b) {
                                 return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                             }));
    }
    uint32_t operator()(uint32_t raw) const
    {
        if (direct)
            return raw;
        // The order of the tests counts: monochrome to monochrome has already left as direct, so
        // here a monochrome source means a colour destination.
        if (src->Mono())
            return raw ? monoOne : monoZero;
        if (dst->Mono())
            return raw == srcBackground ? 1u : 0u;
        // Differing palettes or depths go by way of the actual colour.
        return dst->RawOf(src->ColourOf(raw));
    }
};

// The two rectangles of a transfer in device pixels, with flips reduced to two flags. SourceX and
// SourceY divide by dw and dh and clamp to sw - 1 and sh - 1, so all four extents must be above 0
// before they are called; Blit and AlphaBlend return early otherwise.
struct Mapping {
    int dx0, dy0, dw, dh; // destination, normalised (dw, dh > 0)
    int sx0, sy0, sw, sh; // source, normalised
    bool mirrorX, mirrorY;

    // The source pixel for a destination pixel, sampled at the pixel's centre.
    int SourceX(int x) const
    {
        // With 2 source pixels over 4 destination pixels, the centres 0.5, 1.5, 2.5 and 3.5 scale
        // to 0.25, 0.75, 1.25 and 1.75, giving source pixels 0, 0, 1, 1, or 1, 1, 0, 0 when
        // mirrored.
        int i = int(std::floor((double(x - dx0) + 0.5) * double(sw) / double(dw)));
        i = std::clamp(i, 0, sw - 1);
        return sx0 + (mirrorX ? sw - 1 - i : i);
    }
    int SourceY(int y) const
    {
        int i = int(std::floor((double(y - dy0) + 0.5) * double(sh) / double(dh)));
        i = std::clamp(i, 0, sh - 1);
        return sy0 + (mirrorY ? sh - 1 - i : i);
    }
};

// Normalises the rectangles; a negative extent on one side only mirrors.
Mapping MapRects(Context& d, int x, int y, int w, int h, Context* s, int xs, int ys, int ws, int hs)
{
    Mapping m{};
    // Corners are converted rather than sizes, so the context's origin, scale and axis direction
    // are all taken in. A width of -10 at x = 20 under plain mapping gives the corners 20 and 10,
    // hence dx0 = 10, dw = 10 and a flip.
    const POINT a = ToDevice(d, POINT{x, y}), b = ToDevice(d, POINT{x + w, y + h});
    m.dx0 = std::min(a.x, b.x);
    m.dy0 = std::min(a.y, b.y);
    m.dw = std::abs(b.x - a.x);
    m.dh = std::abs(b.y - a.y);
    const bool destFlipX = b.x < a.x, destFlipY = b.y < a.y;
    // Without a source its extent copies the destination's and nothing is mirrored.
    if (!s) {
        m.sw = m.dw;
        m.sh = m.dh;
        return m;
    }
    const POINT c = ToDevice(*s, POINT{xs, ys}), e = ToDevice(*s, POINT{xs + ws, ys + hs});
    m.sx0 = std::min(c.x, e.x);
    m.sy0 = std::min(c.y, e.y);
    m.sw = std::abs(e.x - c.x);
    m.sh = std::abs(e.y - c.y);
    // Flips on both sides cancel out; just one of them mirrors the picture.
    m.mirrorX = destFlipX != (e.x < c.x);
    m.mirrorY = destFlipY != (e.y < c.y);
    return m;
}

// The common body of BitBlt, StretchBlt and PatBlt. The lock is held from the handle lookups to
// the last pixel, so the contexts and rasters found here stay valid throughout. An empty rectangle
// counts as success.
bool Blit(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop, bool stretch)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* d = ToContext(dest);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The truth table sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    const uint8_t code = uint8_t(rop >> 16);
    Context* s = nullptr;
    // The source handle is looked at only if the operation reads it, so BitBlt with BLACKNESS
    // works with a null source. From here on, a null s means that no source takes part.
    if (NeedsSource(code)) {
        s = ToContext(src);
        if (!s) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
    }
    // The source takes the destination's logical size. The device sizes can still differ when the
    // two contexts are mapped differently, and the transfer then scales.
    if (!stretch) {
        ws = w;
        hs = h;
    }
    Mapping m = MapRects(*d, x, y, w, h, s, xs, ys, ws, hs);
    // Logged before the empty check, so empty transfers appear in the log too. The name follows
    // the operation, not the caller: BitBlt with BLACKNESS is logged as PatBlt.
    Record(*d, !s ? "PatBlt" : stretch ? "StretchBlt" : "BitBlt",
           {POINT{m.dx0, m.dy0}, POINT{m.dx0 + m.dw, m.dy0 + m.dh}}, rop);
    if (m.dw == 0 || m.dh == 0 || (s && (m.sw == 0 || m.sh == 0)))
        return true;
    Raster* dr = d->raster;
    dr->Flush();
    const uint32_t mask = MaskOf(*dr);
    // A null brush counts as raw value 0 in the operation.
    const uint32_t pattern = (!NeedsPattern(code) || d->brush->null) ? 0u : dr->RawOf(d->brush->colour);
    // A pattern brush's tile in the destination's pixels, indexed by device position.
    const bool tiled = NeedsPattern(code) && !d->brush->null && d->brush->patterned;
    // The 8 x 8 tile, row by row, converted once here. In a monochrome tile set bits take the
    // background colour and clear bits the text colour.
    uint32_t tile[64] = {};
    if (tiled)
        for (int i = 0; i < 64; ++i)
            tile[i] = dr->RawOf(!d->brush->mono ? d->brush->tile[i]
                                : d->brush->tileBits[i] ? d->bkColour
                                                        : d->textColour);
    // Pixels whose source lies outside the source raster are left alone.
    RECT area{m.dx0, m.dy0, m.dx0 + m.dw, m.dy0 + m.dh};
    std::vector<uint8_t> copy;
    Raster snapshot;
    Raster* sr = nullptr;
    if (s) {
        s->raster->Flush();
        sr = s->raster;
        // Read in place, a move one pixel to the right would fetch pixel 1 after pixel 0 had been
        // written over it, and so smear pixel 0 along the row.
        if (sr == dr) { // overlapping moves read the picture as it was
            snapshot.width = sr->width;
            snapshot.height = sr->height;
            snapshot.bpp = sr->bpp;
            snapshot.topDown = sr->topDown;
            snapshot.stride = sr->stride;
            snapshot.bytes = sr->bytes;
            snapshot.palette = sr->palette;
            sr = &snapshot;
        }
    }
    // True when source and destination pixels pair up by a plain offset, which the row path below
    // relies on.
    const bool identity = s && m.sw == m.dw && m.sh == m.dh && !m.mirrorX && !m.mirrorY;
    // Built after sr is settled, so that it reads from the snapshot when there is one.
    std::optional<SourceConverter> convert;
    if (s)
        convert.emplace(sr, s->bkColour, *d);
    ForEachVisible(*d, area, [&](const RECT& p) {
        for (int yy = p.top; yy < p.bottom; ++yy) {
            int sy = 0;
            if (s) {
                sy = m.SourceY(yy);
                if (sy < 0 || sy >= sr->height)
                    continue;
            }
            // The common case of 32-bit rasters one to one: whole rows at a time.
            if (identity && !tiled && sr->bpp == 32 && dr->bpp == 32) {
                // Cuts the row to the source's columns. If sx0 is -3, left moves up by 3 and
                // reading starts at column 0. If sx0 is 90 in a source 100 wide, a piece of 20
                // pixels ends after 10.
                const int sx0 = m.sx0 + (p.left - m.dx0);
                int left = p.left, right = p.right;
                if (sx0 < 0)
                    left -= sx0;
                if (sx0 + (right - p.left) > sr->width)
                    right = p.left + (sr->width - sx0);
                if (left >= right)
                    continue;
                auto* out = reinterpret_cast<uint32_t*>(dr->Row(yy)) + left;
                const auto* in = reinterpret_cast<const uint32_t*>(sr->Row(sy)) + (sx0 + (left - p.left));
                const size_t n = size_t(right - left);
                // In the cases for copy, and, or and exclusive or, continue goes on to the next
                // row; other codes break out of the switch and fall to the pixel loop. The copy
                // carries the fourth byte along, while the other three clear it, in line with the
                // pixel loop, which keeps alpha for 0xCC alone.
                switch (code) {
                case 0xCC: std::memcpy(out, in, n * 4); continue;
                case 0x88:
                    for (size_t i = 0; i < n; ++i)
                        out[i] = (out[i] & in[i]) & 0x00FFFFFFu;
                    continue;
                case 0xEE:
                    for (size_t i = 0; i < n; ++i)
                        out[i] = (out[i] | in[i]) & 0x00FFFFFFu;
                    continue;
                case 0x66:
                    for (size_t i = 0; i < n; ++i)
                        out[i] = (out[i] ^ in[i]) & 0x00FFFFFFu;
                    continue;
                default: break;
                }
            }
            for (int xx = p.left; xx < p.right; ++xx) {
                // Stays 0 for operations without a source, whose result does not depend on it.
                uint32_t sv = 0;
                uint8_t alpha = 0;
                if (s) {
                    const int sx = m.SourceX(xx);
                    if (sx < 0 || sx >= sr->width)
                        continue;
                    sv = (*convert)(sr->Raw(sx, sy));
                    if (code == 0xCC)
                        alpha = sr->bpp == 32 ? sr->Alpha(sx, sy) : 0;
                }
                const uint32_t dv = dr->Raw(xx, yy);
                // The tile is anchored to the device origin, not to the rectangle, so neighbouring
                // fills join without a seam. Pixel (10, 3) takes entry 3 * 8 + 2 = 26.
                const uint32_t pv = tiled ? tile[(yy & 7) * 8 + (xx & 7)] : pattern;
                dr->SetRaw(xx, yy, Rop3(code, pv, sv, dv) & mask);
                dr->SetAlpha(xx, yy, alpha);
            }
        }
    });
    return true;
}

// a * b / 255 rounded to the nearest, without a division.
uint8_t Mul(unsigned a, unsigned b)
{
    // Both factors must be at most 255. For 255 and 128, t is 32768, and (32768 + 128) >> 8 gives
    // 128; for 255 and 255 the result is 255 again, so full alpha loses nothing.
    const unsigned t = a * b + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace

extern "C" {

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, false) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, true) ? TRUE : FALSE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    // There is no source to read, so SRCCOPY and its like are refused, while PATCOPY, DSTINVERT,
    // BLACKNESS and WHITENESS pass.
    if (NeedsSource(uint8_t(rop >> 16))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Blit(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop, false) ? TRUE : FALSE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* d = ToContext(dest);
    Context* s = ToContext(src);
    // Negative sizes are refused here, unlike in StretchBlt, but the contexts' mappings can still
    // mirror the picture.
    if (!d || !s || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    // Only 32-bit rasters have a byte per pixel for alpha.
    if (perPixel && s->raster->bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Mapping m = MapRects(*d, x, y, width, height, s, xSrc, ySrc, srcWidth, srcHeight);
    // The source rectangle must lie wholly inside its raster. The loops below depend on this, as
    // they do not check source coordinates again.
    if (m.sx0 < 0 || m.sy0 < 0 || m.sx0 + m.sw > s->raster->width || m.sy0 + m.sh > s->raster->height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The log's rop field holds the constant alpha in its low byte and the format in the next: 128
    // with AC_SRC_ALPHA gives 0x0180.
    Record(*d, "AlphaBlend", {POINT{m.dx0, m.dy0}, POINT{m.dx0 + m.dw, m.dy0 + m.dh}},
           DWORD(blend.SourceConstantAlpha) | DWORD(blend.AlphaFormat) << 8);
    if (m.dw == 0 || m.dh == 0 || m.sw == 0 || m.sh == 0)
        return TRUE;
    Raster* dr = d->raster;
    Raster* sr = s->raster;
    dr->Flush();
    sr->Flush();
    const unsigned constant = blend.SourceConstantAlpha;
    if (sr->bpp == 32 && dr->bpp == 32 && m.sw == m.dw && m.sh == m.dh && !m.mirrorX && !m.mirrorY && sr != dr) {
        // One to one between 32-bit rasters: straight over the bytes.
        ForEachVisible(*d, RECT{m.dx0, m.dy0, m.dx0 + m.dw, m.dy0 + m.dh}, [&](const RECT& p) {
            for (int yy = p.top; yy < p.bottom; ++yy) {
                // Pixels are four bytes: blue, green, red, then alpha.
                const uint8_t* in = sr->Row(m.sy0 + (yy - m.dy0)) + size_t(m.sx0 + (p.left - m.dx0)) * 4;
                uint8_t* out = dr->Row(yy) + size_t(p.left) * 4;
                for (int xx = p.left; xx < p.right; ++xx, in += 4, out += 4) {
                    // The weight that the source takes from the destination. With constant 128 and
                    // no pixel alpha, a source channel of 200 over 100 gives 100 + 50 = 150.
                    const unsigned sa = perPixel ? Mul(in[3], constant) : constant;
                    // The colours are scaled by the constant alone, since pixel alpha is already
                    // in them. The cap is needed for a colour brighter than its alpha allows: 255
                    // with alpha 0 over 200 would add up to 455.
                    for (int k = 0; k < 3; ++k)
                        out[k] = uint8_t(std::min(255u, unsigned(Mul(in[k], constant)) + Mul(out[k], 255 - sa)));
                    out[3] = uint8_t(std::min(255u, sa + Mul(out[3], 255 - sa)));
                }
            }
        });
        return TRUE;
    }
    // The general path for stretching, mirroring and other depths: the same arithmetic, but
    // through colours, so that palettes and monochrome rasters are converted on the way in and
    // out.
    ForEachVisible(*d, RECT{m.dx0, m.dy0, m.dx0 + m.dw, m.dy0 + m.dh}, [&](const RECT& p) {
        for (int yy = p.top; yy < p.bottom; ++yy) {
            const int sy = m.SourceY(yy);
            for (int xx = p.left; xx < p.right; ++xx) {
                const int sx = m.SourceX(xx);
                const COLORREF sc = sr->Get(sx, sy), dc = dr->Get(xx, yy);
                const unsigned sa = perPixel ? Mul(sr->Alpha(sx, sy), constant) : constant;
                // Source colours of a per-pixel blend are premultiplied already.
                auto channel = [&](unsigned sv, unsigned dv) {
                    const unsigned scaled = Mul(sv, constant);
                    return uint8_t(std::min(255u, scaled + Mul(dv, 255 - sa)));
                };
                const COLORREF out = RGB(channel(GetRValue(sc), GetRValue(dc)), channel(GetGValue(sc), GetGValue(dc)),
                                         channel(GetBValue(sc), GetBValue(dc)));
                // Read before the pixel is written, as the new alpha builds on the old one.
                const uint8_t da = dr->Alpha(xx, yy);
                dr->SetRaw(xx, yy, dr->RawOf(out));
                dr->SetAlpha(xx, yy, uint8_t(std::min(255u, sa + Mul(da, 255 - sa))));
            }
        }
    });
    return TRUE;
}

BOOL GdiAlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, BLENDFUNCTION blend)
{
    return AlphaBlend(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, blend);
}

BOOL GdiFlush()
{
    return TRUE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    auto r = std::make_unique<Raster>();
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) || !Allocate(*r, width, height, int(bitsPerPixel), true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bits) {
        // Device-dependent rows are padded to 16 bits.
        const size_t inStride = ((size_t(width) * bitsPerPixel + 15) / 16) * 2;
        // A 1-bit row of 17 pixels takes (17 + 15) / 16 = 2 words, or 4 bytes. Input and raster
        // rows may be padded differently, so the shorter length is copied and neither row is
        // overrun.
        const auto* in = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(r->Row(y), in + size_t(y) * inStride, std::min(inStride, r->stride));
    }
    // Registering takes over ownership of the raster. The cast to Object comes first so that the
    // handle holds the address of that base, whatever kind of object it is.
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(Register(std::move(r))));
}

// Defines a setter and getter pair for one field of a context. The setter returns the old value,
// so a caller can put it back as DrawStateW does; values are stored without a range check. For a
// handle that is no context both answer `bad`.
#define CONTEXT_VALUE(SetName, GetName, Type, field, bad)   \
    Type SetName(HDC dc, Type value)                        \
    {                                                       \
        std::lock_guard<std::recursive_mutex> g(G().lock);  \
        Context* c = ToContext(dc);                         \
        if (!c)                                             \
            return bad;                                     \
        Type old = c->field;                                \
        c->field = value;                                   \
        return old;                                         \
    }                                                       \
    Type GetName(HDC dc)                                    \
    {                                                       \
        std::lock_guard<std::recursive_mutex> g(G().lock);  \
        Context* c = ToContext(dc);                         \
        return c ? c->field : bad;                          \
    }

// The failure values lie outside the defined ones: CLR_INVALID is no colour, and the mode
// constants start at 1.
CONTEXT_VALUE(SetTextColor, GetTextColor, COLORREF, textColour, CLR_INVALID)
CONTEXT_VALUE(SetBkColor, GetBkColor, COLORREF, bkColour, CLR_INVALID)
CONTEXT_VALUE(SetBkMode, GetBkMode, int, bkMode, 0)
CONTEXT_VALUE(SetROP2, GetROP2, int, rop2, 0)
CONTEXT_VALUE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0)

DWORD GetObjectType(HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // Contexts are tried first, because they are told apart by memory() and not by an object kind.
    if (Context* c = ToContext(static_cast<HDC>(object)))
        return c->memory() ? OBJ_MEMDC : OBJ_DC;
    Object* o = ToObject(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Region: return OBJ_REGION;
    case Kind::Font: return OBJ_FONT;
    case Kind::Palette: return OBJ_PAL;
    }
    return 0;
}

HWND WindowFromDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    return c && c->kind == DcKind::Window ? c->window : nullptr;
}

int GetDeviceCaps(HDC dc, int index)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return 0;
    // A printer context answers from its own page and traits, any other from the system facts and
    // screen metrics.
    const bool printer = c->kind == DcKind::Printer;
    // Display and memory contexts report the screen of the system facts.
    const hvn::win::SystemFacts facts = hvn::win::GetSystemFacts();
    const int dpi = printer ? c->printerDpi : hvn::win::ScreenDpi();
    const int width = printer ? c->raster->width : GetSystemMetrics(SM_CXSCREEN);
    const int height = printer ? c->raster->height : GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
    case PHYSICALWIDTH: return width;
    case VERTRES:
    case PHYSICALHEIGHT: return height;
    // Millimetres from pixels: 1920 pixels at 96 dpi are 1920 * 25.4 / 96 = 508.
    case HORZSIZE: return int(std::lround(width * 25.4 / dpi));
    case VERTSIZE: return int(std::lround(height * 25.4 / dpi));
    case BITSPIXEL: return printer ? (c->printerTraits.monochrome ? 1 : 24) : facts.bitsPerPixel;
    case PLANES: return printer ? 1 : facts.planes;
    // A device without a palette reports -1, and so does a printer.
    case NUMCOLORS: return printer || !(facts.rasterCaps & RC_PALETTE) ? -1 : facts.paletteSize;
    case SIZEPALETTE: return printer ? 0 : facts.paletteSize;
    case RASTERCAPS:
        // A printer lacks RC_STRETCHDIB only when its traits say so and does not report
        // RC_PALETTE; a display always has the first and takes the second from the system facts.
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP |
               (printer && !c->printerTraits.stretchesDibs ? 0 : RC_STRETCHDIB) |
               (printer ? 0 : (facts.rasterCaps & RC_PALETTE));
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    // HORZRES and PHYSICALWIDTH are the same here, as are the heights, so the page has no
    // unprintable margin to offset.
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

} // extern "C"

namespace hvn::win {

void FailNextDibSections(int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // Replaces what is left of an earlier count instead of adding to it; 0 or a negative count
    // switches the failures off.
    G().failDibSections = std::max(count, 0);
}

void FailNextCompatibleDCs(int count)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // A counter of its own, so the two kinds of failure can be set up side by side.
    G().failCompatibleDCs = std::max(count, 0);
}

} // namespace hvn::win
