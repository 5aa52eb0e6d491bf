#pragma once
// Private state of the GDI stand-in shared by its sources (RasterDC.cpp, GdiBlt.cpp,
// GdiRegion.cpp, GdiText.cpp, Wgl.cpp): objects, rasters, contexts and the one lock.
// Every function here expects the caller to hold G().lock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/Printing.h"

namespace hvn::win::gdi {

enum class Kind { Bitmap, Brush, Pen, Region, Font, Palette };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
};

// Pixels in Windows DIB layout. Raw values: 0x00RRGGBB for 24 and 32 bits (the alpha byte of
// a 32-bit pixel is kept apart), a palette index for 1 and 8 bits.
struct Raster : Object {
    Raster() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int bpp = 32;
    bool topDown = true;
    bool dibSection = false;
    size_t stride = 0;
    std::vector<uint8_t> bytes;
    std::vector<RGBQUAD> palette; // 1 and 8 bits
    int selectedIn = 0;           // contexts holding it
    // Set while an OpenGL surface renders into this raster: called before GDI reads it.
    std::function<void()> flushPending;

    uint8_t* Row(int y) { return bytes.data() + size_t(topDown ? y : height - 1 - y) * stride; }
    uint32_t Raw(int x, int y);
    void SetRaw(int x, int y, uint32_t v);
    // Pixels [x0, x1) of row y set to v with a clear alpha byte, as SetRaw and SetAlpha(0)
    // pixel by pixel do: the row is written in a few block copies.
    void FillSpan(int x0, int x1, int y, uint32_t v);
    uint8_t Alpha(int x, int y) { return bpp == 32 ? Row(y)[size_t(x) * 4 + 3] : 255; }
    void SetAlpha(int x, int y, uint8_t a)
    {
        if (bpp == 32)
            Row(y)[size_t(x) * 4 + 3] = a;
    }
    COLORREF ColourOf(uint32_t raw) const;
    uint32_t RawOf(COLORREF c) const; // the nearest the raster can hold
    COLORREF Get(int x, int y) { return ColourOf(Raw(x, y)); }
    void Put(int x, int y, COLORREF c)
    {
        SetRaw(x, y, RawOf(c));
        SetAlpha(x, y, 0);
    }
    bool Mono() const { return bpp == 1; }
    void Flush()
    {
        if (flushPending)
            flushPending();
    }
};

struct Brush : Object {
    Brush(bool n, COLORREF c) : Object(Kind::Brush), null(n), colour(c) {}
    bool null;
    COLORREF colour;
    // A pattern brush repeats an 8 x 8 tile from the device origin; a tile taken from a
    // monochrome bitmap paints its 0 bits in the context's text colour and its 1 bits in
    // the background colour, as the bits mean nothing by themselves.
    bool patterned = false;
    bool mono = false;
    COLORREF tile[64] = {};
    bool tileBits[64] = {};
};

struct Pen : Object {
    Pen(int s, int w, COLORREF c) : Object(Kind::Pen), style(s), width(w), colour(c) {}
    int style;
    int width;
    COLORREF colour;
    bool Null() const { return style == PS_NULL; }
};

// Non-overlapping rectangles in bands: sorted by top, then left; every rectangle of a band
// shares its top and bottom; touching rectangles of a band are merged.
struct Region : Object {
    Region() : Object(Kind::Region) {}
    std::vector<RECT> rects;
};

struct FontFace; // made on first use by the text code

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW log{};
    std::shared_ptr<FontFace> face;
};

// The colours of a logical palette; selecting one changes no pixel of a true-colour raster.
struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

enum class DcKind { Display, Memory, Printer, Window };

struct Context;

// What SaveDC keeps of a context: its selections, clip, colours, modes and mapping.
struct SavedState {
    Brush* brush;
    Pen* pen;
    Font* font;
    Palette* palette;
    Region* selectedRegion;
    bool clipped;
    std::vector<RECT> clip;
    COLORREF textColour, bkColour;
    int bkMode, rop2, stretchMode, polyFillMode;
    UINT textAlign;
    POINT position;
    int mapMode;
    POINT windowOrg, viewportOrg;
    SIZE windowExt, viewportExt;
};

// The path of a context: recorded between BeginPath and EndPath (drawing then adds figures
// instead of pixels), kept after EndPath until the next BeginPath or AbortPath. Device
// coordinates; types are the PT_ flags of GetPath.
struct PathData {
    enum class State { Empty, Open, Closed } state = State::Empty;
    std::vector<POINT> points;
    std::vector<BYTE> types;
    size_t figureStart = 0;  // index of the move-to of the last figure
    bool figureOpen = false; // the last figure takes more segments
};

// An open print job of a printer context: the pages ended so far.
struct PrintJobState {
    std::wstring document;
    std::wstring output; // the document's own output file; empty: the printer's output
    bool inPage = false;
    std::vector<hvn::win::PrintedPage> pages;
};

struct Context {
    DcKind kind = DcKind::Display;
    HWND window = nullptr;
    Raster* raster = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    Region* selectedRegion = nullptr; // the region object last selected (for GetCurrentObject)
    Palette* palette = nullptr;       // the logical palette selected (null: the default one)
    bool clipped = false;
    std::vector<RECT> clip; // device coordinates, a banded region
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = 0;
    POINT position{0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    int pixelFormat = 0;
    int printerDpi = 96;
    hvn::win::PrinterTraits printerTraits;
    std::wstring printerDevice;              // the name CreateDCW was given
    std::unique_ptr<PrintJobState> printJob; // between StartDocW and EndDoc
    std::vector<hvn::win::DrawRecord>* log = nullptr; // recording contexts only (owned)
    std::unique_ptr<Raster> ownRaster; // a printer's page
    std::vector<SavedState> saved;     // SaveDC's stack
    PathData path;
    bool memory() const { return kind == DcKind::Memory; }
};

struct Gdi {
    std::recursive_mutex lock;
    std::set<Object*> objects;
    std::set<Context*> contexts;
    std::map<HWND, std::unique_ptr<Raster>> surfaces;
    Raster screen;        // what a null window's context draws into
    Raster defaultBitmap; // 1 x 1 monochrome, the memory context's first bitmap
    Brush stockBrushes[6] = {{false, RGB(255, 255, 255)}, {false, RGB(192, 192, 192)}, {false, RGB(128, 128, 128)},
                             {false, RGB(64, 64, 64)},     {false, RGB(0, 0, 0)},       {true, 0}};
    Pen stockPens[3] = {{PS_SOLID, 1, RGB(255, 255, 255)}, {PS_SOLID, 1, RGB(0, 0, 0)}, {PS_NULL, 1, 0}};
    Font stockFonts[8]; // OEM_FIXED_FONT .. DEFAULT_GUI_FONT
    COLORREF sysColours[31];
    std::vector<std::unique_ptr<Brush>> sysBrushes;
    // Failures tests ask for (CreateDIBSection, CreateCompatibleDC).
    int failDibSections = 0;
    int failCompatibleDCs = 0;

    Gdi();
};

Gdi& G();

Context* ToContext(HDC dc);
Object* ToObject(HGDIOBJ h);
Raster* ToRaster(HGDIOBJ h);
Region* ToRegion(HGDIOBJ h);
size_t StrideOf(int width, int bpp);
bool Allocate(Raster& r, int width, int height, int bpp, bool topDown);
// Registers a new object; the handle is the object's address.
template <class T> T* Register(std::unique_ptr<T> o)
{
    G().objects.insert(o.get());
    return o.release();
}

// The drawable part of the raster (bounding box of the clip).
RECT Bounds(Context& c);
// Calls f with each visible piece of r (device coordinates).
void ForEachVisible(Context& c, RECT r, const std::function<void(const RECT&)>& f);
bool Visible(Context& c, int x, int y);
// Combines the clip (the whole raster when there is none) with rects by mode; the result
// stays inside the raster. Answers the region kind.
int ClipWith(Context& c, const std::vector<RECT>& rects, int mode);
void Fill(Context& c, RECT r, COLORREF colour);

// Logical to device coordinates of the context's mapping mode.
POINT ToDevice(const Context& c, POINT p);
POINT ToLogical(const Context& c, POINT p);
RECT ToDevice(const Context& c, RECT r);

// Regions.
std::vector<RECT> NormaliseRects(std::vector<RECT> rects);
std::vector<RECT> Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
RECT BoxOf(const std::vector<RECT>& rects);

// Appends a primitive to a recording context's log (nothing for other contexts).
void Record(Context& c, const char* op, std::vector<POINT> points, DWORD rop = 0, std::wstring text = {});

// Paths (device coordinates). Recording answers whether the context has an open path,
// and then drawing adds to it rather than to the raster.
inline bool Recording(const Context& c)
{
    return c.path.state == PathData::State::Open;
}
void PathMoveTo(Context& c, POINT p);
// A figure is started at the current position when none is open.
void PathLineTo(Context& c, POINT p);
void PathBezierTo(Context& c, POINT c1, POINT c2, POINT end);
void PathCloseFigure(Context& c);
// The closed ellipse of the box as four Bézier quarters, counter-clockwise on the screen
// from the middle of the right side.
void PathEllipse(Context& c, RECT box);

// Raster ops on raw values.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
uint32_t Rop2(int mode, uint32_t pen, uint32_t d);

} // namespace hvn::win::gdi
