/*
 * Implements GDI contexts, objects, DIB transfers and window painting on rasters in memory. A
 * context points at a raster (the screen, a window's surface, a selected bitmap or its own page),
 * and drawing calls map logical to device coordinates, clip and write there. Contexts, objects and
 * surfaces live in one global state under a recursive lock, so these functions can call each other
 * while holding it. Bitmaps count the contexts that hold them, and deletion relies on that count.
 * Update areas belong to the window system, whose plain mutex is released before a message is
 * sent.
 */
#include "platform/win/gdi/RasterDC.h"

#include "platform/win/gdi/ExtPen.h"
#include "platform/win/gdi/Gdi.h"

#include "platform/win/gdi/GdiState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/Errors.h"
#include "platform/win/window/DisplayBackend.h"
#include "platform/win/window/WindowSystem.h"


namespace {

using namespace hvn::win::gdi;

// The gate for DIBs handed in by callers: uncompressed, 24 or 32 bits, plus 1 and 8 bits when
// palettes is set. INT32_MIN is refused as a height because the callers negate negative heights,
// and that value has no positive counterpart.
bool ValidDibHeader(const BITMAPINFOHEADER& h, bool palettes)
{
    const bool depth = h.biBitCount == 24 || h.biBitCount == 32 || (palettes && (h.biBitCount == 1 || h.biBitCount == 8));
    return h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT32_MIN && depth && h.biCompression == BI_RGB;
}

// The colour entries behind a header: those it counts, at most what its depth indexes.
size_t ColourTableEntries(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    // A biClrUsed of 0 stands for the full table, 2 entries at 1 bit and 256 at 8 bits. A count of
    // 300 at 8 bits is held to 256, so callers can copy into a 256-entry array.
    const size_t all = size_t(1) << h.biBitCount;
    return h.biClrUsed ? std::min<size_t>(h.biClrUsed, all) : all;
}

// Makes a context with the default drawing objects and registers it. The caller holds the lock.
// The raster is counted as selected but not owned, and FreeContext takes that count back.
Context* NewContext(DcKind kind, HWND window, Raster* raster)
{
    Gdi& g = G();
    auto* c = new Context;
    c->kind = kind;
    c->window = window;
    c->raster = raster;
    c->brush = &g.stockBrushes[WHITE_BRUSH];
    c->pen = &g.stockPens[1];
    // The font array begins at OEM_FIXED_FONT, so stock numbers are shifted by it, as in
    // GetStockObject.
    c->font = &g.stockFonts[SYSTEM_FONT - OEM_FIXED_FONT];
    raster->selectedIn++;
    g.contexts.insert(c);
    return c;
}

// Undoes NewContext; the caller holds the lock. The count is lowered before the delete because a
// printer context owns its raster, which goes away together with the context.
void FreeContext(Context* c)
{
    delete c->log;
    c->raster->selectedIn--;
    G().contexts.erase(c);
    delete c;
}

// Resizes a raster in place (contexts that hold it stay valid), keeping the pixels where
// old and new overlap; a size of 0 keeps one pixel of storage.
bool ResizeRaster(Raster& r, int width, int height)
{
    // The new storage is built aside and swapped in only once it exists, so a failed allocation
    // leaves the old pixels and size untouched.
    Raster fresh;
    if (!Allocate(fresh, std::max(width, 1), std::max(height, 1), 32, true))
        return false;
    // Copies 4 bytes a pixel, which holds because a surface arrives here either empty or already
    // at 32 bits. Going row by row lets the two strides differ.
    for (int y = 0; y < std::min(r.height, fresh.height); ++y)
        std::memcpy(fresh.Row(y), r.Row(y), size_t(std::min(r.width, fresh.width)) * 4);
    r.bytes.swap(fresh.bytes);
    r.stride = fresh.stride;
    r.bpp = 32;
    r.topDown = true;
    // The true size is kept even when storage was rounded up: a 0 x 5 client has storage for 1 x 5
    // pixels but a width of 0.
    r.width = std::max(width, 0);
    r.height = std::max(height, 0);
    return true;
}

// The window's surface, made on first use at the size of its client area.
Raster* SurfaceLocked(Gdi& g, HWND window)
{
    auto it = g.surfaces.find(window);
    if (it != g.surfaces.end())
        return it->second.get();
    RECT client;
    if (!::GetClientRect(window, &client))
        return nullptr;
    auto r = std::make_unique<Raster>();
    // An empty size tells ResizeRaster that there are no old pixels to copy.
    r->width = r->height = 0;
    if (!ResizeRaster(*r, client.right, client.bottom))
        return nullptr;
    r->stock = true; // owned by the window system
    Raster* raw = r.get();
    g.surfaces[window] = std::move(r);
    return raw;
}

} // namespace

extern "C" {

// Each successful call makes a fresh context that has to be given back with ReleaseDC. A null
// window gives one on the shared screen raster; a window's contexts all draw on its one surface.
HDC GetDC(HWND window)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    if (!window)
        return reinterpret_cast<HDC>(NewContext(DcKind::Display, nullptr, &g.screen));
    // An unknown window and a surface that cannot be made end in the same error.
    Raster* r = IsWindow(window) ? SurfaceLocked(g, window) : nullptr;
    if (!r) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HDC>(NewContext(DcKind::Window, window, r));
}

int ReleaseDC(HWND, HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // Memory and printer contexts are left to DeleteDC. The window argument is ignored, as the
    // context knows its own window.
    if (!c || c->memory() || c->kind == DcKind::Printer)
        return 0;
    if (c->kind == DcKind::Window && hvn::win::detail::Backend()) {
        // What was drawn outside painting shows on the display too.
        const RECT area = c->clipped ? BoxOf(c->clip) : RECT{0, 0, c->raster->width, c->raster->height};
        // Has to run before the context is freed, because the window and the area come from it.
        // The area is the clip's bounding box or the whole surface, not the pixels really touched.
        hvn::win::detail::DamageWindow(c->window, &area);
    }
    FreeContext(c);
    return 1;
}

// GetDC with two extras: DCX_WINDOW, accepted for frameless windows, and DCX_INTERSECTRGN, which
// narrows the clip of the new context.
HDC GetDCEx(HWND window, void* region, DWORD flags)
{
    if (flags & DCX_WINDOW) {
        RECT outer{}, client{};
        if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client))
            return nullptr;
        // A surface covers the client area alone, so a whole-window context works only where both
        // sizes agree: 200 x 100 outside and inside passes, 200 x 100 around a client of 184 x 61
        // is refused.
        if (outer.right - outer.left != client.right || outer.bottom - outer.top != client.bottom) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HDC dc = GetDC(window);
    // The value 1 is no region handle but the mark for the whole window, the same one BeginPaint
    // sends with WM_NCPAINT, so it asks for no clipping.
    if (dc && (flags & DCX_INTERSECTRGN) && region && reinterpret_cast<uintptr_t>(region) != 1) {
        RECT box{};
        if (GetRgnBox(static_cast<HRGN>(region), &box) == RGN_ERROR) {
            // The context already exists here and would stay registered if it were not released.
            ReleaseDC(window, dc);
            return nullptr;
        }
        // The region is in screen coordinates. Its bounding box is moved to the client area, and
        // that box becomes the clip.
        POINT a{box.left, box.top}, z{box.right, box.bottom};
        ScreenToClient(window, &a);
        ScreenToClient(window, &z);
        IntersectClipRect(dc, a.x, a.y, z.x, z.y);
    }
    return dc;
}

// The argument is not looked at. The new context starts on the shared default bitmap until another
// one is selected, and it has to be ended with DeleteDC.
HDC CreateCompatibleDC(HDC)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    // A countdown of forced failures: with 2 set, the next two calls fail and the third works
    // again.
    if (g.failCompatibleDCs > 0) {
        g.failCompatibleDCs--;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HDC>(NewContext(DcKind::Memory, nullptr, &g.defaultBitmap));
}

// The counterpart of CreateCompatibleDC and CreatePrinterDC; window and screen contexts are
// refused and belong to ReleaseDC or EndPaint. A bitmap still selected loses this holder and can
// then be deleted or selected elsewhere.
BOOL DeleteDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || (!c->memory() && c->kind != DcKind::Printer))
        return FALSE;
    FreeContext(c);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto r = std::make_unique<Raster>();
    // Compatible with what the context holds: a memory context with its default bitmap is
    // monochrome.
    Context* c = ToContext(dc);
    const int bpp = c && c->memory() && c->raster->Mono() ? 1 : 32;
    if (!Allocate(*r, width, height, bpp, true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    g.objects.insert(r.get());
    // The handle is the address of the Object base, the same pointer g.objects holds, so the
    // upcast has to come before the reinterpret_cast. From here the registry keeps the bitmap
    // until DeleteObject.
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(r.release()));
}

// Makes a bitmap whose pixels the caller can reach directly. It always uses its own storage, so a
// file-mapping section is refused.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    // Cleared before the checks, so that every failure leaves the caller with null and not a stale
    // pointer.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || !ValidDibHeader(info->bmiHeader, true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Counted after the argument checks, so a malformed request does not use up a forced failure.
    if (g.failDibSections > 0) {
        g.failDibSections--;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    auto r = std::make_unique<Raster>();
    // The sign of the height gives the row order and its magnitude the size: -480 makes 480 rows
    // stored top row first, 480 makes them bottom row first.
    if (!Allocate(*r, h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, h.biHeight < 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    r->dibSection = true;
    if (h.biBitCount <= 8) {
        // The colour table follows the header; missing entries are black.
        const size_t given = ColourTableEntries(h);
        for (size_t i = 0; i < given; ++i)
            r->palette[i] = info->bmiColors[i];
    }
    // Points straight into the raster's storage, so the pointer is good only until the bitmap is
    // deleted.
    if (bits)
        *bits = r->bytes.data();
    g.objects.insert(r.get());
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(r.release()));
}

// Swaps an object into the context and returns the one it replaces, which callers put back before
// they delete theirs. Regions are the exception: they are copied and answer with a region kind
// instead of a handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    Context* c = ToContext(dc);
    Object* o = ToObject(object);
    if (!c || !o)
        return nullptr;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* r = static_cast<Raster*>(o);
        // A bitmap goes into memory contexts only and into one at a time. Selecting the bitmap
        // already held is allowed, and the default bitmap may be shared by any number of contexts.
        if (!c->memory() || (r->selectedIn > 0 && r != c->raster && r != &g.defaultBitmap))
            return nullptr;
        Raster* old = c->raster;
        // Lowering first and raising second leaves the count unchanged when old and new are the
        // same raster.
        old->selectedIn--;
        r->selectedIn++;
        c->raster = r;
        // The old clip was made for the former bitmap, so the new one starts unclipped.
        c->clipped = false;
        c->clip.clear();
        return static_cast<Object*>(old);
    }
    case Kind::Brush: {
        // Brushes, pens and fonts carry no holder count; DeleteObject looks through the contexts
        // for them instead.
        Brush* old = c->brush;
        c->brush = static_cast<Brush*>(o);
        return static_cast<Object*>(old);
    }
    case Kind::Pen: {
        Pen* old = c->pen;
        c->pen = static_cast<Pen*>(o);
        return static_cast<Object*>(old);
    }
    case Kind::Region: {
        // Selecting a region clips to a copy of it; the answer is the region's kind.
        const int kind = ExtSelectClipRgn(dc, static_cast<HRGN>(object), RGN_COPY);
        return kind == RGN_ERROR ? nullptr : reinterpret_cast<HGDIOBJ>(intptr_t(kind));
    }
    case Kind::Font: {
        Font* old = c->font;
        c->font = static_cast<Font*>(o);
        return static_cast<Object*>(old);
    }
    case Kind::Palette:
        // Palettes are selected with SelectPalette only.
        return nullptr;
    }
    return nullptr;
}

// Returns the selected object without giving up the selection. Types other than these four, such
// as regions and palettes, answer null.
HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP: return static_cast<Object*>(c->raster);
    case OBJ_BRUSH: return static_cast<Object*>(c->brush);
    case OBJ_PEN: return static_cast<Object*>(c->pen);
    case OBJ_FONT: return static_cast<Object*>(c->font);
    default: return nullptr;
    }
}

// Frees an object unless something still holds it. The caller can tell a refusal from success by
// the result, as a held object gives FALSE and stays valid.
BOOL DeleteObject(HGDIOBJ object)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    Object* o = ToObject(object);
    if (!o)
        return FALSE;
    // Stock objects report success but stay alive. Window surfaces and printer pages carry the
    // same mark, since their owners free them.
    if (o->stock)
        return TRUE;
    if (o->kind == Kind::Bitmap && static_cast<Raster*>(o)->selectedIn > 0)
        return FALSE;
    // Only brushes, pens, fonts and palettes are held by a context's selection; bitmaps (held
    // count above) and regions, most of what a paint deletes, need no look at every context.
    if (o->kind != Kind::Bitmap && o->kind != Kind::Region)
        for (Context* c : g.contexts)
            if (c->brush == o || c->pen == o || c->font == o || c->palette == o)
                return FALSE;
    // Leaving the set is what later tells RestoreDC that a saved pointer is dead, so it has to go
    // with the delete.
    g.objects.erase(o);
    delete o;
    return TRUE;
}

// For each kind a null buffer asks for the size needed, and a buffer that is too small gets 0 with
// nothing written.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Object* o = ToObject(object);
    if (o && o->kind == Kind::Font) {
        if (!buffer)
            return int(sizeof(LOGFONTW));
        if (size < int(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(buffer, &static_cast<Font*>(o)->log, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    if (o && o->kind == Kind::Pen) {
        if (!buffer)
            return int(sizeof(LOGPEN));
        if (size < int(sizeof(LOGPEN)))
            return 0;
        const auto* p = static_cast<Pen*>(o);
        // A LOGPEN keeps the width in the x of a POINT; y is unused and set to 0.
        const LOGPEN log{UINT(p->style), POINT{p->width, 0}, p->colour};
        std::memcpy(buffer, &log, sizeof log);
        return int(sizeof(LOGPEN));
    }
    if (o && o->kind == Kind::Palette) {
        // The number of entries, as a WORD.
        if (!buffer)
            return int(sizeof(WORD));
        if (size < int(sizeof(WORD)))
            return 0;
        const WORD count = WORD(static_cast<Palette*>(o)->entries.size());
        std::memcpy(buffer, &count, sizeof count);
        return int(sizeof(WORD));
    }
    // Kinds not handled above must be a bitmap to get an answer.
    Raster* r = ToRaster(object);
    if (!r)
        return 0;
    if (!buffer)
        return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP)))
        return 0;
    // The bits pointer is the live storage, not a copy, and the width in bytes is the raster's own
    // stride.
    BITMAP bm{0, r->width, r->height, LONG(r->stride), 1, WORD(r->bpp), r->bytes.data()};
    std::memcpy(buffer, &bm, sizeof bm);
    return int(sizeof(BITMAP));
}

// Maps the Windows stock numbers onto three arrays. The objects belong to the global state, so the
// handles stay good and need no deleting.
HGDIOBJ GetStockObject(int index)
{
    Gdi& g = G();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return static_cast<Object*>(&g.stockBrushes[index]);
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return static_cast<Object*>(&g.stockPens[index - WHITE_PEN]);
    // Index 15 lies within the font range but is not served as a font, so it falls through to
    // null.
    if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != 15)
        return static_cast<Object*>(&g.stockFonts[index - OEM_FIXED_FONT]);
    return nullptr;
}

// Keeps the low three bytes of the colour: 0x02FF8040 is stored as 0x00FF8040.
HBRUSH CreateSolidBrush(COLORREF colour)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto* b = new Brush(false, colour & 0xFFFFFFu);
    g.objects.insert(b);
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

// Copies an 8 x 8 tile out of the bitmap, so the bitmap may be changed or deleted afterwards
// without touching the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    Raster* r = ToRaster(bitmap);
    if (!r) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty bitmap has to be refused before the loop, where its size is the divisor of the
    // remainders.
    if (r->width <= 0 || r->height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    r->Flush();
    auto* b = new Brush(false, 0);
    b->patterned = true;
    b->mono = r->Mono();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Smaller bitmaps repeat: one 3 pixels wide fills the columns with 0 1 2 0 1 2 0 1. Of
            // a larger one only the top left 8 x 8 pixels are used.
            const int sx = x % r->width, sy = y % r->height;
            b->tile[y * 8 + x] = r->Get(sx, sy) & 0xFFFFFFu;
            b->tileBits[y * 8 + x] = r->Raw(sx, sy) != 0;
        }
    g.objects.insert(b);
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(b));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x of the width counts. The style is checked by CreatePen.
    return CreatePen(int(pen->lopnStyle), int(pen->lopnWidth.x), pen->lopnColor);
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new Pen(style, width, colour & 0xFFFFFFu);
    g.objects.insert(p);
    return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

// Supports the part of extended pens that maps onto simple ones: a solid brush and no custom dash
// array. The type, cap and join bits are dropped, so PS_GEOMETRIC | PS_DASH at width 3 becomes
// CreatePen(PS_DASH, 3).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD count, const DWORD* styles)
{
    const DWORD kind = style & PS_STYLE_MASK;
    if (!brush || brush->lbStyle != BS_SOLID || count != 0 || styles ||
        !(kind <= PS_INSIDEFRAME || (kind == PS_ALTERNATE && (style & PS_TYPE_MASK) == PS_COSMETIC && width == 1))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (kind != PS_ALTERNATE)
        return CreatePen(int(kind), int(width), brush->lbColor);
    // PS_ALTERNATE lies above the range CreatePen accepts, so this pen is made and registered
    // here.
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto* p = new Pen(PS_ALTERNATE, 1, brush->lbColor & 0xFFFFFFu);
    g.objects.insert(p);
    return reinterpret_cast<HPEN>(static_cast<Object*>(p));
}

DWORD GetSysColor(int index)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    // An index out of range gives 0, which is also the value of black; GetSysColorBrush answers
    // null for the same index and can tell the two apart.
    return index >= 0 && index < 31 ? g.sysColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    if (index < 0 || index >= 31)
        return nullptr;
    // These brushes belong to the global state and are shared by all callers.
    return reinterpret_cast<HBRUSH>(static_cast<Object*>(g.sysBrushes[size_t(index)].get()));
}

// Changes colours in a batch, then tells the top-level windows. The inner block ends the lock
// before the broadcast, so other threads can draw while the windows handle the message.
BOOL SetSysColors(int count, const INT* indices, const COLORREF* colours)
{
    {
        Gdi& g = G();
        std::lock_guard<std::recursive_mutex> guard(g.lock);
        if (count < 0 || (count > 0 && (!indices || !colours)))
            return FALSE;
        // Indices out of range are skipped without failing the call, and the rest still take
        // effect.
        for (int i = 0; i < count; ++i)
            if (indices[i] >= 0 && indices[i] < 31) {
                g.sysColours[indices[i]] = colours[i] & 0xFFFFFFu;
                // The brush is recoloured in place, so handles handed out earlier keep working and
                // paint the new colour.
                g.sysBrushes[size_t(indices[i])]->colour = colours[i] & 0xFFFFFFu;
            }
    }
    hvn::win::detail::NotifyTopLevelWindows(WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

// Works in three modes: with null bits and a bit count of 0 it describes the bitmap, with null
// bits and a depth it computes the image size, and with bits it copies scan lines as 24 or 32 bits
// a pixel.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Raster* r = ToRaster(bitmap);
    if (!ToContext(dc) || !r || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    r->Flush();
    if (!bits) {
        if (h.biBitCount == 0) {
            h.biWidth = r->width;
            // A negative height reports top-down storage, following the DIB convention.
            h.biHeight = r->topDown ? -r->height : r->height;
            h.biPlanes = 1;
            h.biBitCount = WORD(r->bpp);
            h.biCompression = BI_RGB;
            h.biSizeImage = DWORD(r->stride * size_t(r->height));
            return 1;
        }
        if (h.biBitCount != 24 && h.biBitCount != 32)
            return 0;
        h.biSizeImage = DWORD(StrideOf(r->width, h.biBitCount) * size_t(r->height));
        return 1;
    }
    // There is no scaling, so the widths must match. Palette depths are not produced, whatever
    // depth the bitmap has.
    if (h.biWidth != r->width || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB ||
        h.biHeight == 0 || h.biHeight == INT32_MIN)
        return 0;
    const bool bottomUp = h.biHeight > 0;
    const int outHeight = bottomUp ? h.biHeight : -h.biHeight;
    if (int64_t(start) >= outHeight || int64_t(start) >= r->height)
        return 0;
    // The checks above keep start below both heights, so the subtraction cannot wrap. With 100
    // rows, start 90 and 50 lines asked, 10 are copied.
    const UINT count = std::min<UINT>(lines, UINT(std::min(outHeight, r->height)) - start);
    const size_t stride = StrideOf(r->width, h.biBitCount);
    const size_t outBytes = size_t(h.biBitCount / 8);
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT i = 0; i < count; ++i) {
        const UINT line = start + i; // scan line index in the asked orientation
        const int y = bottomUp ? r->height - 1 - int(line) : int(line);
        uint8_t* dst = out + size_t(i) * stride;
        // Clears the padding at the end of the row and, at 32 bits, the fourth byte of each pixel,
        // neither of which the loop writes.
        std::memset(dst, 0, stride);
        for (int x = 0; x < r->width; ++x) {
            const COLORREF colour = r->Get(x, y);
            dst[size_t(x) * outBytes] = GetBValue(colour);
            dst[size_t(x) * outBytes + 1] = GetGValue(colour);
            dst[size_t(x) * outBytes + 2] = GetRValue(colour);
        }
    }
    return int(count);
}

// Draws a rectangle of a DIB scaled into the destination by nearest sampling, for SRCCOPY only.
// The source size must be positive; a negative destination size mirrors the picture. Returns the
// number of source rows, also when clipping hides everything.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY || !ValidDibHeader(info->bmiHeader, true) ||
        destWidth == 0 || destHeight == 0 || srcWidth <= 0 || srcHeight <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool bottomUp = h.biHeight > 0;
    // The source rectangle has to lie wholly inside the picture, as the loops read it unchecked.
    // The sums are done in 64 bits so that large arguments cannot wrap past the test.
    if (xSrc < 0 || ySrc < 0 || int64_t(xSrc) + srcWidth > w || int64_t(ySrc) + srcHeight > ht)
        return 0;
    // 1 and 8 bits a pixel index the colour table behind the header.
    const int bpp = h.biBitCount;
    const size_t tableSize = ColourTableEntries(h);
    const RGBQUAD* table = info->bmiColors;
    const size_t stride = StrideOf(w, bpp), px = size_t(bpp / 8);
    const auto* src = static_cast<const uint8_t*>(bits);
    // For a bottom-up DIB the source origin is its lower-left corner.
    const int srcTop = bottomUp ? ht - (ySrc + srcHeight) : ySrc;
    // The destination is in logical units of the context's mapping.
    // Corner by corner, so that a negative size still mirrors.
    const POINT from = ToDevice(*c, POINT{xDest, yDest});
    const POINT to = ToDevice(*c, POINT{xDest + destWidth, yDest + destHeight});
    const int dx = from.x, dy = from.y, dw = to.x - from.x, dh = to.y - from.y;
    // The mapping can shrink the destination to nothing. That counts as drawn, and it keeps the
    // divisions by dw and dh below from dividing by zero.
    if (dw == 0 || dh == 0)
        return srcHeight;
    // The box is put in order for clipping, while dx and dw keep their sign for sampling. With dx
    // 10, dw -4 and 4 source columns the box is 6 to 10: x = 6 gives (6.5 - 10) / -4 = 0.875 and
    // column 3, x = 9 gives 0.125 and column 0.
    const int x0 = std::min(dx, dx + dw), x1 = std::max(dx, dx + dw);
    const int y0 = std::min(dy, dy + dh), y1 = std::max(dy, dy + dh);
    c->raster->Flush();
    // A palette raster looks each colour up once: pictures hold few colours, pages many pixels.
    std::unordered_map<COLORREF, uint32_t> nearest;
    const auto put = [&](int x, int y, COLORREF colour) {
        if (c->raster->bpp > 8) {
            c->raster->Put(x, y, colour);
            return;
        }
        auto found = nearest.find(colour);
        if (found == nearest.end())
            found = nearest.emplace(colour, c->raster->RawOf(colour)).first;
        c->raster->SetRaw(x, y, found->second);
    };
    // The row writes in the callback have no bounds check of their own; they rely on each box
    // handed over lying within the raster.
    ForEachVisible(*c, RECT{x0, y0, x1, y1}, [&](const RECT& b) {
        for (int y = b.top; y < b.bottom; ++y) {
            // Sample the source at the destination pixel's centre.
            const double ty = (double(y) + 0.5 - double(dy)) / double(dh);
            const int sy = srcTop + std::clamp(int(std::floor(ty * srcHeight)), 0, srcHeight - 1);
            // Here sy counts from the top, while a bottom-up DIB stores its last row first. With
            // 10 rows, ySrc 2 and srcHeight 3, srcTop is 5, and picture rows 5 to 7 are read from
            // stored rows 4 to 2.
            const uint8_t* row = src + size_t(bottomUp ? ht - 1 - sy : sy) * stride;
            if (bpp > 8 && (c->raster->bpp == 24 || c->raster->bpp == 32)) {
                // Colour to colour, straight into the row: what Put writes, a pixel's bytes
                // and a clear alpha byte, without its per-pixel conversions.
                const size_t out = size_t(c->raster->bpp / 8);
                uint8_t* d = c->raster->Row(y) + size_t(b.left) * out;
                for (int x = b.left; x < b.right; ++x, d += out) {
                    const double tx = (double(x) + 0.5 - double(dx)) / double(dw);
                    // The clamp keeps the column inside the source rectangle even if the division
                    // rounds up to the far edge.
                    const int sx = xSrc + std::clamp(int(std::floor(tx * srcWidth)), 0, srcWidth - 1);
                    const uint8_t* p = row + size_t(sx) * px;
                    // DIB and raster both store blue, green, red, so the bytes go across in order.
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                    if (out == 4)
                        d[3] = 0;
                }
                continue;
            }
            for (int x = b.left; x < b.right; ++x) {
                const double tx = (double(x) + 0.5 - double(dx)) / double(dw);
                const int sx = xSrc + std::clamp(int(std::floor(tx * srcWidth)), 0, srcWidth - 1);
                if (bpp <= 8) {
                    // At 1 bit the leftmost pixel is the highest bit of its byte: sx 10 is in byte
                    // 1, shifted down by 7 - 2 = 5.
                    const size_t index = bpp == 8 ? row[sx] : size_t((row[sx / 8] >> (7 - sx % 8)) & 1);
                    // A pixel may index past a short colour table; it is drawn black instead of
                    // reading beyond the table.
                    const RGBQUAD q = index < tableSize ? table[index] : RGBQUAD{0, 0, 0, 0};
                    put(x, y, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
                } else {
                    const uint8_t* p = row + size_t(sx) * px;
                    // RGB takes red first, while the bytes lie blue first.
                    put(x, y, RGB(p[2], p[1], p[0]));
                }
            }
        }
    });
    return srcHeight;
}

// Draws a band of scan lines unscaled by describing the band as a small DIB of its own and passing
// it to StretchDIBits. Returns the number of lines in the band when it succeeds.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (!info || !bits || lines == 0 || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        !ValidDibHeader(info->bmiHeader, true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    // The band has to lie within the picture. A top-down picture is taken only from its first
    // line.
    if (int64_t(startScan) + lines > rows || (h.biHeight < 0 && startScan != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The bits hold only the band asked for: described as a DIB of that many rows, the
    // source rectangle moves down by the band's start.
    struct {
        BITMAPINFOHEADER header;
        // Follows the header directly, as in BITMAPINFO, so the struct can be passed as one. 256
        // is the most that ColourTableEntries returns.
        RGBQUAD colours[256];
    } band;
    band.header = h;
    // Keeps the row order of the picture but counts only the rows that are present.
    band.header.biHeight = h.biHeight < 0 ? -int32_t(lines) : int32_t(lines);
    band.header.biSizeImage = 0;
    // A compact table holds only the entries the header counts.
    std::copy(info->bmiColors, info->bmiColors + ColourTableEntries(h), band.colours);
    // With startScan 40, 20 lines, ySrc 45 and height 30, the source begins at band row 5 and the
    // height is cut to 20 - 5 = 15.
    const int64_t sy = int64_t(ySrc) - int64_t(startScan);
    const int64_t w = std::min<int64_t>(int64_t(width), int64_t(h.biWidth) - xSrc);
    const int64_t ht = std::min<int64_t>(int64_t(height), int64_t(lines) - sy);
    // A band that does not meet the source rectangle has nothing to draw, yet its lines count as
    // handled, so a caller sending a picture in bands can go on.
    if (xSrc < 0 || sy < 0 || w <= 0 || ht <= 0)
        return int(lines);
    if (!StretchDIBits(dc, xDest, yDest, int(w), int(ht), xSrc, int(sy), int(w), int(ht), bits,
                       reinterpret_cast<const BITMAPINFO*>(&band), usage, SRCCOPY))
        return 0;
    return int(lines);
}

// Size comes from header and pixels from info; if the two differ, the picture is stretched to fit.
// The depth follows the context, as in CreateCompatibleBitmap.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, header->biWidth, rows);
    // Without CBM_INIT the bitmap is returned before bits and info are looked at.
    if (!bitmap || !(init & CBM_INIT))
        return bitmap;
    if (!bits || !info) {
        DeleteObject(bitmap);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = memory ? SelectObject(memory, bitmap) : nullptr;
    const bool drawn = old && StretchDIBits(memory, 0, 0, header->biWidth, rows, 0, 0, info->bmiHeader.biWidth,
                                            std::abs(info->bmiHeader.biHeight), bits, info, usage, SRCCOPY) != 0;
    // The bitmap has to leave the temporary context before the failure path below deletes it,
    // because DeleteObject refuses a bitmap that is still selected.
    if (old)
        SelectObject(memory, old);
    if (memory)
        DeleteDC(memory);
    if (!drawn) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Object* o = ToObject(brush);
    if (!c || !rect || !o || o->kind != Kind::Brush)
        return 0;
    auto* b = static_cast<Brush*>(o);
    const RECT d = ToDevice(*c, *rect);
    if (c->log) {
        Brush* saved = c->brush;
        c->brush = b; // the brush given, not the selected one
        Record(*c, "FillRect", {POINT{d.left, d.top}, POINT{d.right, d.bottom}});
        c->brush = saved;
    }
    // A null brush paints nothing but still counts as success.
    if (!b->null)
        Fill(*c, d, b->colour);
    return 1;
}

// Fills the inside with the brush and frames it with the pen. Right and bottom edges are
// exclusive, and swapped corners are accepted.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return TRUE;
    POINT a = ToDevice(*c, POINT{left, top}), z = ToDevice(*c, POINT{right, bottom});
    left = a.x, top = a.y, right = z.x, bottom = z.y;
    // Ordered a second time because the mapping to device units can flip either axis.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // While a path is being recorded the outline goes into the path only: no pixel is written and
    // nothing is logged. A figure left open is closed first.
    if (Recording(*c)) {
        // Counter-clockwise on the screen, as ellipses run.
        PathCloseFigure(*c);
        PathMoveTo(*c, POINT{left, top});
        PathLineTo(*c, POINT{left, bottom});
        PathLineTo(*c, POINT{right, bottom});
        PathLineTo(*c, POINT{right, top});
        PathCloseFigure(*c);
        return TRUE;
    }
    Record(*c, "Rectangle", {POINT{left, top}, POINT{right, bottom}});
    const bool outline = !c->pen->Null();
    // The fill stays clear of the frame: for 0, 0, 10, 10 with a pen it covers 1 to 8, and the
    // frame takes rows and columns 0 and 9. With a null pen the fill reaches the edges.
    const int inset = outline ? 1 : 0;
    if (!c->brush->null)
        Fill(*c, RECT{left + inset, top + inset, right - inset, bottom - inset}, c->brush->colour);
    if (outline) {
        const COLORREF colour = c->pen->colour;
        Fill(*c, RECT{left, top, right, top + 1}, colour);
        Fill(*c, RECT{left, bottom - 1, right, bottom}, colour);
        Fill(*c, RECT{left, top, left + 1, bottom}, colour);
        Fill(*c, RECT{right - 1, top, right, bottom}, colour);
    }
    return TRUE;
}

// Returns the colour read back after the write, which can differ from the one asked for when the
// raster stores fewer colours. A point outside the visible area is not drawn and gives
// CLR_INVALID.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return CLR_INVALID;
    const POINT p = ToDevice(*c, POINT{x, y});
    if (!Visible(*c, p.x, p.y))
        return CLR_INVALID;
    c->raster->Flush();
    Record(*c, "SetPixel", {p});
    c->raster->Put(p.x, p.y, colour & 0xFFFFFFu);
    return c->raster->Get(p.x, p.y);
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return CLR_INVALID;
    const POINT p = ToDevice(*c, POINT{x, y});
    // Clipping applies to reading too: a pixel that exists but is clipped away gives CLR_INVALID.
    if (!Visible(*c, p.x, p.y))
        return CLR_INVALID;
    c->raster->Flush();
    return c->raster->Get(p.x, p.y);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return RGN_ERROR;
    // The clip is kept in device units, so a later change of the mapping does not move it.
    return ClipWith(*c, NormaliseRects({ToDevice(*c, RECT{left, top, right, bottom})}), RGN_AND);
}

int SelectClipRgn(HDC dc, void* region)
{
    return ExtSelectClipRgn(dc, static_cast<HRGN>(region), RGN_COPY);
}

int GetClipBox(HDC dc, LPRECT rect)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || !rect)
        return RGN_ERROR;
    const RECT b = Bounds(*c);
    // The box is found in device units and mapped back corner by corner; the minimum and maximum
    // below put it in order where the mapping flips an axis.
    const POINT a = ToLogical(*c, POINT{b.left, b.top}), z = ToLogical(*c, POINT{b.right, b.bottom});
    *rect = RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    // Emptiness is judged on the device box, before any rounding by the mapping back.
    if (b.left >= b.right || b.top >= b.bottom)
        return NULLREGION;
    // An unclipped context counts as one rectangle, and so does a clip list with a single entry.
    return !c->clipped || c->clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    // Neither child flag is given, so WS_CLIPCHILDREN on the window decides whether its children
    // are invalidated as well.
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND window, const RECT* rect)
{
    return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

// Marks the update state of a window under the window-system mutex, then paints at once if
// RDW_UPDATENOW asks for it. When both are given, RDW_INVALIDATE wins over RDW_VALIDATE.
BOOL RedrawWindow(HWND window, const RECT* rect, void* region, UINT flags)
{
    using namespace hvn::win::detail;
    if (region) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        // The block ends the lock before UpdateWindow is called, which takes the same mutex;
        // std::mutex must not be locked twice by one thread.
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // An explicit RDW_ALLCHILDREN wins, then RDW_NOCHILDREN; with neither, children are
        // included unless the window clips them out.
        const bool children =
            (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
        if (flags & RDW_INVALIDATE) {
            // A window with redrawing switched off does not get its frame queued.
            if ((flags & RDW_FRAME) && !w->noRedraw) {
                w->frame = true;
                sys.dirty.insert(reinterpret_cast<uintptr_t>(window));
            }
            // Children with WS_CLIPCHILDREN on the window are left out unless all are asked for.
            InvalidateLocked(sys, *w, rect, (flags & RDW_ERASE) != 0, children);
        } else if (flags & RDW_VALIDATE) {
            if (flags & RDW_NOFRAME)
                w->frame = false;
            ValidateLocked(sys, *w, rect);
        }
    }
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(window);
        if (!(flags & RDW_NOCHILDREN)) {
            // The handles are collected first and painted afterwards, since a paint handler may
            // create or destroy windows. UpdateWindow looks each handle up again and returns FALSE
            // for one that is gone.
            std::vector<HWND> children;
            EnumChildWindows(
                window,
                [](HWND hwnd, LPARAM list) {
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&children));
            for (HWND c : children)
                UpdateWindow(c);
        }
    }
    return TRUE;
}

// Reports the update area without validating it. The answer is the state found at the start, even
// when erasing runs window code in between.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    using namespace hvn::win::detail;
    bool invalid;
    bool wantsErase;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, window);
        invalid = w && w->invalid;
        wantsErase = invalid && w->erase;
        // With no update area the rectangle is set to empty, so the caller never reads leftovers.
        if (rect)
            *rect = invalid ? w->update : RECT{0, 0, 0, 0};
    }
    if (erase && wantsErase) {
        // Erasing now: the window's background is painted and the erase request taken.
        HDC dc = GetDC(window);
        if (dc) {
            {
                // The request is cleared before the message goes out, and the mutex is free again
                // while the window procedure runs. The window is looked up anew because the lock
                // was dropped in between.
                WindowSystem& sys = System();
                std::lock_guard<std::mutex> lock(sys.mutex);
                if (auto w = FindLocked(sys, window))
                    w->erase = false;
            }
            SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(window, dc);
        }
    }
    return invalid ? TRUE : FALSE;
}

// Sends WM_PAINT directly when an update area or a frame is pending and UpdateLockedLocked does
// not object. A window with nothing to paint still gives TRUE; FALSE means the window is unknown.
BOOL UpdateWindow(HWND window)
{
    using namespace hvn::win::detail;
    bool invalid;
    {
        WindowSystem& sys = System();
        std::lock_guard<std::mutex> lock(sys.mutex);
        auto w = FindLocked(sys, window);
        if (!w)
            return FALSE;
        invalid = (w->invalid || w->frame) && !UpdateLockedLocked(sys, *w);
    }
    // Sent after the mutex is released, because painting enters BeginPaint and other calls that
    // need the window system.
    if (invalid)
        SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

// Takes the pending update, has the frame painted, makes a context clipped to the update area and
// asks the window to erase its background. EndPaint has to follow to free the context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!paint)
        return nullptr;
    // Zeroed first, so after a failure the hdc is null and EndPaint refuses it.
    std::memset(paint, 0, sizeof *paint);
    RECT area;
    bool erase = false, frame = false;
    if (!hvn::win::detail::TakeUpdate(window, area, erase, frame))
        return nullptr;
    if (frame) {
        // The 1 stands for the whole frame. The handler may destroy the window, hence the check
        // that follows.
        SendMessageW(window, WM_NCPAINT, 1, 0);
        if (!IsWindow(window))
            return nullptr;
    }
    HDC dc;
    {
        Gdi& g = G();
        std::lock_guard<std::recursive_mutex> guard(g.lock);
        Raster* r = SurfaceLocked(g, window);
        if (!r)
            return nullptr;
        Context* c = NewContext(DcKind::Window, window, r);
        c->clipped = true;
        // The update area is cut to the surface: 10, 10, 500, 500 on a surface of 300 x 200 leaves
        // 10, 10, 300, 200.
        c->clip = Combine(NormaliseRects({area}), NormaliseRects({RECT{0, 0, r->width, r->height}}), RGN_AND);
        dc = reinterpret_cast<HDC>(c);
    }
    paint->hdc = dc;
    paint->rcPaint = area;
    // Erased by the window when it answers nonzero; otherwise the painter has to.
    paint->fErase = erase && SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE : FALSE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = paint ? ToContext(paint->hdc) : nullptr;
    if (!c || c->memory())
        return FALSE;
    // The update was already taken in BeginPaint, so ending the paint only has to free the
    // context.
    FreeContext(c);
    return TRUE;
}

} // extern "C"

namespace hvn::win {

// Resizes the window so that its client area gets the size asked for. Negative sizes count as 0,
// and the position and stacking order stay as they are.
BOOL SetClientSize(HWND window, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    // The frame the window's styles give (its current client may be squeezed to nothing).
    RECT want{0, 0, std::max(width, 0), std::max(height, 0)};
    AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    if (!SetWindowPos(window, nullptr, 0, 0, want.right - want.left, want.bottom - want.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    {
        Gdi& g = G();
        std::lock_guard<std::recursive_mutex> guard(g.lock);
        // Makes sure a surface exists even if nothing was drawn yet, so GetClientSurface finds one
        // afterwards.
        if (!SurfaceLocked(g, window))
            return FALSE;
    }
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

// Gives the window's surface as a bitmap handle, or null if none has been made yet. The window
// keeps ownership, and the handle ends with ReleaseClientSurface.
HBITMAP GetClientSurface(HWND window)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto it = g.surfaces.find(window);
    if (it == g.surfaces.end())
        return nullptr;
    Raster* r = it->second.get();
    g.objects.insert(r); // readable through GetDIBits / GetObjectW; DeleteObject ignores it
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(r));
}

// Makes a context with a white 32-bit page of its own. The page lives and dies with the context,
// so DeleteDC frees both.
HDC CreatePrinterDC(int width, int height, int dpi, PrinterTraits traits)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto page = std::make_unique<Raster>();
    if (dpi <= 0 || !Allocate(*page, width, height, 32, true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Marked as stock so that DeleteObject on the handle from GetCurrentObject does not free a
    // page the context owns.
    page->stock = true;
    // White with the alpha byte clear, a row at a time.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = page->Row(y);
        for (int x = 0; x < width; ++x, row += 4)
            row[0] = row[1] = row[2] = 0xFF, row[3] = 0;
    }
    Context* c = NewContext(DcKind::Printer, nullptr, page.get());
    c->printerDpi = dpi;
    c->printerTraits = traits;
    // Moving the pointer does not move the page, so the raster address given to NewContext stays
    // right.
    c->ownRaster = std::move(page);
    return reinterpret_cast<HDC>(c);
}

HDC CreateRecordingDC(int width, int height)
{
    HDC dc = CreatePrinterDC(width, height, 96);
    if (!dc)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // Built as a printer context for its own page, then turned into a memory context, which lets
    // bitmaps be selected into it; DeleteDC still ends it.
    c->kind = DcKind::Memory;
    // The presence of a log switches recording on. FreeContext deletes it.
    c->log = new std::vector<DrawRecord>;
    return dc;
}

std::vector<DrawRecord> RecordedPrimitives(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    // A copy, so the caller can read it without the lock while drawing goes on.
    return c && c->log ? *c->log : std::vector<DrawRecord>{};
}

void ClearRecordedPrimitives(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (c && c->log)
        c->log->clear();
}

} // namespace hvn::win

namespace hvn::win::detail {

void FollowClientSize(HWND window, int width, int height)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    // A window without a surface needs nothing here, as SurfaceLocked takes the current client
    // size on first use.
    auto it = g.surfaces.find(window);
    if (it != g.surfaces.end())
        ResizeRaster(*it->second, width, height);
}

void DropSurface(HWND window)
{
    hvn::win::ReleaseClientSurface(window);
}

} // namespace hvn::win::detail

namespace hvn::win {

// Drops the surface together with the contexts still drawing on it, so handles not yet released
// become invalid. Calling it for a window without a surface does nothing.
void ReleaseClientSurface(HWND window)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    auto it = g.surfaces.find(window);
    if (it == g.surfaces.end())
        return;
    Raster* r = it->second.get();
    for (auto c = g.contexts.begin(); c != g.contexts.end();) {
        if ((*c)->raster == r) {
            // Deleted without FreeContext because the raster goes too and its holder count no
            // longer matters. Erasing returns the next iterator, so the loop steps forward itself
            // only in the other branch.
            delete *c;
            c = g.contexts.erase(c);
        } else {
            ++c;
        }
    }
    // The surface may have been registered by GetClientSurface. It has to leave the object set
    // before the next line frees it, or the set would keep a dangling pointer.
    g.objects.erase(r);
    g.surfaces.erase(it);
}

} // namespace hvn::win

extern "C" {

// Builds 256 entries: a 6 x 6 x 6 colour cube in steps of 51, then greys. Cube entries lie at r *
// 36 + g * 6 + b, so pure red (5, 0, 0) is entry 180. A null context is accepted, an invalid one
// is not.
HPALETTE CreateHalftonePalette(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    if (dc && !ToContext(dc))
        return nullptr;
    auto palette = std::make_unique<Palette>();
    palette->entries.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette->entries.push_back(PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0});
    // The greys between the cube's steps.
    for (int i = 1; palette->entries.size() < 256; ++i) {
        // The cube takes 216 entries, so i runs from 1 to 40 and the greys from 255 / 41 = 6 up to
        // 10200 / 41 = 248. Black and white are already in the cube.
        const BYTE v = BYTE(i * 255 / 41);
        palette->entries.push_back(PALETTEENTRY{v, v, v, 0});
    }
    return reinterpret_cast<HPALETTE>(static_cast<Object*>(Register(std::move(palette))));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Object* o = ToObject(palette);
    if (!o || o->kind != Kind::Palette)
        return 0;
    const auto& all = static_cast<Palette*>(o)->entries;
    // A null array asks for the number of entries, whatever start and count say.
    if (!entries)
        return UINT(all.size());
    if (start >= all.size())
        return 0;
    // Cut to what is left: from 256 entries, start 250 and count 10 give 6. The check above keeps
    // the subtraction from wrapping.
    const UINT n = std::min<UINT>(count, UINT(all.size()) - start);
    std::copy_n(all.begin() + start, n, entries);
    return n;
}

// Copies 1 to 1024 entries into a new palette, so the caller's structure may go away afterwards.
HPALETTE CreatePalette(const LOGPALETTE* logical)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    if (!logical || logical->palVersion != 0x300 || logical->palNumEntries == 0 || logical->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto palette = std::make_unique<Palette>();
    palette->entries.assign(logical->palPalEntry, logical->palPalEntry + logical->palNumEntries);
    return reinterpret_cast<HPALETTE>(static_cast<Object*>(Register(std::move(palette))));
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Object* o = ToObject(palette);
    if (!o || o->kind != Kind::Palette || !entries)
        return 0;
    auto& all = static_cast<Palette*>(o)->entries;
    if (start >= all.size())
        return 0;
    const UINT n = std::min<UINT>(count, UINT(all.size()) - start);
    // Changes the palette in place, so contexts that have it selected see the new entries. Its
    // size stays fixed.
    std::copy_n(entries, n, all.begin() + start);
    return n;
}

// Replaces colours in the table of the DIB section selected into a memory context. The pixels keep
// their indices, so the picture changes colour without being redrawn. Bitmaps above 8 bits have no
// table and give 0.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c || c->kind != DcKind::Memory || !colours || !c->raster || !c->raster->dibSection || c->raster->bpp > 8)
        return 0;
    auto& table = c->raster->palette;
    if (start >= table.size())
        return 0;
    const UINT n = std::min<UINT>(count, UINT(table.size()) - start);
    std::copy_n(colours, n, table.begin() + start);
    return n;
}

// Selects a palette and returns the former one. Null is returned on failure and also when the
// default palette was in effect, so the result alone does not tell the two apart.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    Object* o = ToObject(palette);
    // Null puts the default palette back.
    if (!c || (palette && (!o || o->kind != Kind::Palette)))
        return nullptr;
    Palette* old = c->palette;
    c->palette = palette ? static_cast<Palette*>(o) : nullptr;
    return reinterpret_cast<HPALETTE>(old ? static_cast<Object*>(old) : nullptr);
}

UINT RealizePalette(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // No entries are remapped, so a valid context answers 0 and an invalid one the error value.
    return ToContext(dc) ? 0 : UINT(-1);
}

} // extern "C"

extern "C" {

// Pushes the drawing state and returns its level, counted from 1. The selected bitmap is not part
// of it, so RestoreDC leaves the bitmap alone.
int SaveDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(dc);
    if (!c)
        return 0;
    c->saved.push_back(SavedState{c->brush, c->pen, c->font, c->palette, c->selectedRegion, c->clipped, c->clip,
                                  c->textColour, c->bkColour, c->bkMode, c->rop2, c->stretchMode, c->polyFillMode,
                                  c->textAlign, c->position, c->mapMode, c->windowOrg, c->viewportOrg, c->windowExt,
                                  c->viewportExt});
    return int(c->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    Gdi& g = G();
    std::lock_guard<std::recursive_mutex> guard(g.lock);
    Context* c = ToContext(dc);
    if (!c || c->saved.empty())
        return FALSE;
    const int depth = int(c->saved.size());
    // Negative numbers count back from the newest save and positive ones are levels: at depth 3,
    // -1 gives index 2 and 1 gives index 0. Zero gives -1 and is refused.
    const int index = saved < 0 ? depth + saved : saved - 1;
    if (index < 0 || index >= depth)
        return FALSE;
    // Copied out because the resize below destroys this level along with the newer ones.
    const SavedState s = c->saved[size_t(index)];
    c->saved.resize(size_t(index));
    // An object deleted since the save is not selected again.
    const auto live = [&g](Object* o) { return o && (o->stock || g.objects.count(o)); };
    // If the saved brush, pen or font is gone, the current one stays, so the context is never left
    // without one.
    if (live(s.brush))
        c->brush = s.brush;
    if (live(s.pen))
        c->pen = s.pen;
    if (live(s.font))
        c->font = s.font;
    // Palette and region may be absent, so a dead one falls back to null, the default.
    c->palette = live(s.palette) ? s.palette : nullptr;
    c->selectedRegion = live(s.selectedRegion) ? s.selectedRegion : nullptr;
    c->clipped = s.clipped;
    c->clip = s.clip;
    c->textColour = s.textColour;
    c->bkColour = s.bkColour;
    c->bkMode = s.bkMode;
    c->rop2 = s.rop2;
    c->stretchMode = s.stretchMode;
    c->polyFillMode = s.polyFillMode;
    c->textAlign = s.textAlign;
    c->position = s.position;
    c->mapMode = s.mapMode;
    c->windowOrg = s.windowOrg;
    c->viewportOrg = s.viewportOrg;
    c->windowExt = s.windowExt;
    c->viewportExt = s.viewportExt;
    return TRUE;
}

} // extern "C"

