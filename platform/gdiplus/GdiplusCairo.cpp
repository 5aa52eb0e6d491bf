// GDI+ drawing over cairo: brushes, pens, fonts, strings, Graphics on an HDC, bitmaps from
// streams.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/gdi/GdiState.h"
#include "platform/win/gdi/GlyphSource.h"

namespace Gdiplus {

namespace {

// Streams larger than this are not read.
constexpr uint64_t kMaxStreamBytes = uint64_t(1) << 30;

// Rejects NaN, infinities and magnitudes above 1e9 before they reach cairo or integer rounding.
// Exactly 1e9 passes, and an empty list counts as finite.
bool Finite(std::initializer_list<REAL> values)
{
    for (REAL v : values)
        if (!std::isfinite(v) || std::fabs(v) > 1e9f)
            return false;
    return true;
}

// The brush's type tag alone picks the cast: everything that isn't a linear gradient is read as a
// SolidBrush, so a new brush type needs its own branch here before it can be drawn.
void SetSource(cairo_t* cr, const Brush* brush)
{
    if (brush->GetType() == BrushTypeLinearGradient) {
        auto* b = static_cast<const LinearGradientBrush*>(brush);
        cairo_pattern_t* p = cairo_pattern_create_linear(b->Start().X, b->Start().Y, b->End().X, b->End().Y);
        for (auto [offset, c] : {std::pair{0.0, b->StartColor()}, std::pair{1.0, b->EndColor()}})
            cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                              c.GetA() / 255.0);
        // Beyond its end points the gradient starts over from the first colour. With a start at
        // x=0 and an end at x=100, the pixel at 150 is coloured like the one at 50.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, p);
        // cairo_set_source took its own reference, so this drops only the local one and the
        // pattern lives on in the context.
        cairo_pattern_destroy(p);
        return;
    }
    Color c;
    static_cast<const SolidBrush*>(brush)->GetColor(&c);
    cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

} // namespace

// Premultiplied copy of a target's pixels that cairo draws into, written back at the end.
struct Graphics::Canvas {
    // Borrowed. The image must outlive the canvas, and its pixel vector must keep its size,
    // because the destructor writes back premul.size() entries.
    Image* image;
    // The surface draws straight into this memory, so it must not be resized while the surface
    // exists.
    std::vector<uint32_t> premul;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    explicit Canvas(Image* target) : image(target)
    {
        premul.resize(target->m_pixels.size());
        for (size_t i = 0; i < premul.size(); ++i) {
            uint32_t p = target->m_pixels[i];
            // The top byte of this format carries no alpha. It has to be forced opaque before the
            // multiplication below, or a zero there would turn the colour black.
            if (target->m_format == PixelFormat32bppRGB)
                p |= 0xFF000000u;
            if (target->m_format != PixelFormat32bppPARGB) {
                const uint32_t a = p >> 24;
                // Scales a channel by alpha in integers: 200 at alpha 128 gives (25600 + 127) /
                // 255 = 100. The result never exceeds alpha, as cairo's premultiplied format
                // demands.
                auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
                p = a << 24 | m((p >> 16) & 0xFF) << 16 | m((p >> 8) & 0xFF) << 8 | m(p & 0xFF);
            }
            premul[i] = p;
        }
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(premul.data()),
                                                      CAIRO_FORMAT_ARGB32, int(target->m_width),
                                                      int(target->m_height), int(target->m_width * 4));
        cr = cairo_create(surface);
    }
    // Drawing reaches the image only here, so whoever reads the image's pixels must first let the
    // canvas go out of scope.
    ~Canvas()
    {
        // The context goes first because it holds a reference to the surface. The flush then
        // completes pending drawing before premul is read.
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        for (size_t i = 0; i < premul.size(); ++i) {
            uint32_t p = premul[i];
            if (image->m_format != PixelFormat32bppPARGB) {
                const uint32_t a = p >> 24;
                // Reverses the premultiplication with rounding: 100 at alpha 128 gives (25500 +
                // 64) / 128 = 199. Alpha 0 yields 0 instead of dividing by zero, and the cap keeps
                // a channel from spilling into its neighbour.
                auto un = [a](uint32_t v) { return a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0u; };
                p = a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
            }
            if (image->m_format == PixelFormat32bppRGB)
                p |= 0xFF000000u;
            image->m_pixels[i] = p;
        }
    }
};

// --- images from streams, copies ----------------------------------------------------

Image* Image::Clone() const
{
    // The 1x1 size is a placeholder: pixels, dimensions, format and status are all overwritten
    // below. The caller owns the result, and null means memory ran out.
    auto* copy = new (std::nothrow) Bitmap(1, 1, PixelFormat32bppARGB);
    if (!copy)
        return nullptr;
    try {
        // The pixel copy is the allocating step, so it runs before the other fields are set and a
        // failure only has to delete the new object.
        copy->m_pixels = m_pixels;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_format = m_format;
    copy->m_lastStatus = m_lastStatus;
    return copy;
}

Bitmap* Bitmap::Clone() const
{
    // The downcast holds because Image::Clone creates a Bitmap whatever the source is.
    return static_cast<Bitmap*>(Image::Clone());
}

// Reads the stream from its current position to the end, then decodes it. Failures handled here
// are left in m_lastStatus, so callers must check the status and not just the pointer.
Bitmap::Bitmap(IStream* stream, BOOL)
{
    if (!stream) {
        m_lastStatus = InvalidParameter;
        return;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    while (true) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(buffer, sizeof buffer, &read);
        if (FAILED(hr)) {
            m_lastStatus = Win32Error;
            return;
        }
        // A stream that claims more than it was given room for would make the insert below read
        // past the buffer.
        if (read > sizeof buffer) {
            m_lastStatus = GenericError;
            return;
        }
        // Tested before the insert, so the vector never grows beyond the limit. A stream of
        // exactly the limit is still accepted.
        if (bytes.size() + read > kMaxStreamBytes) {
            m_lastStatus = OutOfMemory;
            return;
        }
        bytes.insert(bytes.end(), buffer, buffer + read);
        // The end is tested after the insert, so bytes delivered together with S_FALSE are kept.
        if (hr == S_FALSE || read == 0)
            break;
    }
    // Sniffing first separates the two failures: data of no known format gives UnknownImageFormat,
    // while a known format that won't decode gives GenericError.
    if (hvn::gdiplus::SniffImageFormat(bytes.data(), bytes.size()) == hvn::gdiplus::ImageFormat::Unknown) {
        m_lastStatus = UnknownImageFormat;
        return;
    }
    hvn::gdiplus::DecodedImage decoded;
    try {
        if (!hvn::gdiplus::DecodeImage(bytes.data(), bytes.size(), decoded)) {
            m_lastStatus = GenericError;
            return;
        }
    } catch (const std::bad_alloc&) {
        m_lastStatus = OutOfMemory;
        return;
    }
    // The image's own fields change only once decoding has succeeded.
    m_width = decoded.width;
    m_height = decoded.height;
    m_pixels = std::move(decoded.pixels);
    m_format = PixelFormat32bppARGB;
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    // Null means only that the allocation failed. A bad stream still returns an object, which the
    // caller owns and whose status tells the error.
    return new (std::nothrow) Bitmap(stream, useEmbeddedColorManagement);
}

// --- brushes, fonts -------------------------------------------------------------------

Status SolidBrush::GetColor(Color* colour) const
{
    if (!colour)
        return m_lastStatus = InvalidParameter;
    *colour = m_colour;
    return Ok;
}

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : Brush(BrushTypeLinearGradient), m_p1(p1), m_p2(p2), m_c1(c1), m_c2(c2)
{
    // Coinciding points give the gradient no direction. The object is built anyway and carries the
    // error in its status.
    if (!Finite({p1.X, p1.Y, p2.X, p2.Y}) || (p1.X == p2.X && p1.Y == p2.Y))
        m_lastStatus = InvalidParameter;
}

// Turns the mode into two points on the rectangle's edge. For x=10, y=20, width 100, height 50,
// vertical runs (10,20) to (10,70), forward diagonal (10,20) to (110,70), and backward diagonal
// (110,20) to (10,70). Other modes run left to right.
LinearGradientBrush::LinearGradientBrush(const RectF& r, const Color& c1, const Color& c2, LinearGradientMode mode)
    : Brush(BrushTypeLinearGradient), m_c1(c1), m_c2(c2)
{
    m_p1 = PointF{r.X, r.Y};
    switch (mode) {
    case LinearGradientModeVertical: m_p2 = PointF{r.X, r.Y + r.Height}; break;
    case LinearGradientModeForwardDiagonal: m_p2 = PointF{r.X + r.Width, r.Y + r.Height}; break;
    case LinearGradientModeBackwardDiagonal:
        m_p1 = PointF{r.X + r.Width, r.Y};
        m_p2 = PointF{r.X, r.Y + r.Height};
        break;
    default: m_p2 = PointF{r.X + r.Width, r.Y}; break;
    }
    if (!Finite({r.X, r.Y, r.Width, r.Height}) || r.Width <= 0 || r.Height <= 0)
        m_lastStatus = InvalidParameter;
}

// A null or empty name leaves m_name at its default. The name is kept as given; only a lower-cased
// copy is compared, so the match ignores case.
FontFamily::FontFamily(const WCHAR* name, const FontCollection*)
{
    if (name && *name)
        m_name = name;
    std::wstring lower = m_name;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(wint_t(c)));
    // This flag is all that measuring and drawing take from the family when they build a
    // GlyphSource. A fixed-pitch font missing from this list is therefore laid out as
    // proportional.
    m_monospace = lower == L"courier new" || lower == L"courier" || lower == L"consolas" ||
                  lower == L"lucida console" || lower == L"dejavu sans mono";
}

const FontFamily* FontFamily::GenericSansSerif()
{
    // Built on the first call and shared from then on. Callers must not delete the returned
    // pointer.
    static const FontFamily family(L"Microsoft Sans Serif");
    return &family;
}

const FontFamily* FontFamily::GenericMonospace()
{
    static const FontFamily family(L"Courier New");
    return &family;
}

Status FontFamily::GetFamilyName(WCHAR* name, LANGID) const
{
    if (!name)
        return InvalidParameter;
    // Writes at most 31 characters plus the terminator, so the caller's buffer needs room for 32.
    // Longer names are cut.
    const size_t n = std::min<size_t>(m_name.size(), 31);
    std::copy_n(m_name.data(), n, name);
    name[n] = 0;
    return Ok;
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? *family : *FontFamily::GenericSansSerif()), m_size(emSize), m_style(style), m_unit(unit)
{
    if (!family || !std::isfinite(emSize) || emSize <= 0 || emSize > 10000)
        m_lastStatus = InvalidParameter;
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection* collection)
    : m_family(familyName, collection), m_size(emSize), m_style(style), m_unit(unit)
{
    if (!std::isfinite(emSize) || emSize <= 0 || emSize > 10000)
        m_lastStatus = InvalidParameter;
}

// Converts to pixels at a fixed 96 per inch: 12 points become 16 pixels, 300 document units 96,
// and 25.4 millimetres 96. Units not listed count as pixels already.
REAL Font::PixelSize() const
{
    switch (m_unit) {
    case UnitPoint: return m_size * 96.0f / 72.0f;
    case UnitInch: return m_size * 96.0f;
    case UnitDocument: return m_size * 96.0f / 300.0f;
    case UnitMillimeter: return m_size * 96.0f / 25.4f;
    default: return m_size;
    }
}

// --- Graphics ---------------------------------------------------------------------------

Graphics::Graphics(HDC dc) : m_dc(dc)
{
    // The handle is only checked here; pixels are fetched anew by each Paint. An unknown handle
    // leaves an object with an error status.
    std::lock_guard<std::recursive_mutex> guard(hvn::win::gdi::G().lock);
    if (!hvn::win::gdi::ToContext(dc))
        m_lastStatus = InvalidParameter;
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC dc)
{
    return new (std::nothrow) Graphics(dc);
}

// Copies the context's raster into the shadow bitmap and makes that the target. Paint calls it
// before each drawing on a DC, so whatever plain GDI drew in between is included.
bool Graphics::LoadFromDC()
{
    using namespace hvn::win::gdi;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    // The handle is looked up again each time, since the context may have gone since the last
    // drawing.
    Context* c = ToContext(m_dc);
    if (!c)
        return false;
    Raster& r = *c->raster;
    r.Flush();
    // The shadow is kept between drawings and replaced only when the raster's size has changed.
    if (!m_shadow || m_shadow->m_width != UINT(r.width) || m_shadow->m_height != UINT(r.height)) {
        auto* b = new (std::nothrow) Bitmap(r.width, r.height, PixelFormat32bppRGB);
        if (!b || b->GetLastStatus() != Ok) {
            delete b;
            return false;
        }
        m_shadow.reset(b);
    }
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const COLORREF v = r.Get(x, y);
            // COLORREF holds red in its low byte and ARGB holds blue there, so the channels are
            // taken apart and repacked, opaque.
            m_shadow->m_pixels[size_t(y) * size_t(r.width) + size_t(x)] =
                Color::MakeARGB(255, GetRValue(v), GetGValue(v), GetBValue(v));
        }
    // A borrowed pointer that must be set on every load, because the reset above may have freed
    // the bitmap it pointed to.
    m_target = m_shadow.get();
    return true;
}

void Graphics::StoreToDC()
{
    using namespace hvn::win::gdi;
    std::lock_guard<std::recursive_mutex> guard(G().lock);
    Context* c = ToContext(m_dc);
    // The lock is released between loading and storing, so the context may be gone or resized by
    // now. The shadow's indices would then no longer fit the raster, and nothing is stored.
    if (!c || !m_shadow || m_shadow->m_width != UINT(c->raster->width) || m_shadow->m_height != UINT(c->raster->height))
        return;
    Raster& r = *c->raster;
    // Only what the context may draw: its clip.
    ForEachVisible(*c, RECT{0, 0, r.width, r.height}, [&](const RECT& p) {
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x) {
                const uint32_t v = m_shadow->m_pixels[size_t(y) * size_t(r.width) + size_t(x)];
                r.Put(x, y, RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v)));
            }
    });
}

// Takes effect on later shapes, when Paint maps it to cairo: AntiAlias and HighQuality smooth the
// edges, the others leave them hard.
Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias)
        return m_lastStatus = InvalidParameter;
    m_smoothing = mode;
    return Ok;
}

// Read by DrawString only. The two single-bit hints give hard glyph edges and every other value
// gives smooth ones.
Status Graphics::SetTextRenderingHint(TextRenderingHint hint)
{
    if (hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
        return m_lastStatus = InvalidParameter;
    m_textHint = hint;
    return Ok;
}

// The one route by which shapes and text reach the pixels: load the DC if there is one, let the
// callback build a path, fill or stroke it, store the result and log it. With both a brush and a
// pen, the brush wins.
Status Graphics::Paint(const char* op, const Brush* brush, const Pen* pen, const std::function<void(void*)>& path)
{
    // The order matters: for a DC, m_target is set by LoadFromDC, so it can only be tested
    // afterwards.
    if ((!brush && !pen) || (m_dc && !LoadFromDC()) || !m_target || m_target->m_pixels.empty())
        return m_lastStatus = InvalidParameter;
    if (m_target->m_locked)
        return m_lastStatus = ObjectBusy;
    {
        // The enclosing block ends the canvas's life, and with it writes the pixels back, before
        // StoreToDC reads them.
        Canvas canvas(m_target);
        cairo_t* cr = canvas.cr;
        const bool smooth = m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality;
        cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        // Runs before the source is set, so a colour chosen by the callback is replaced below,
        // while its operator, clip and path carry over to the fill or stroke.
        path(cr);
        if (brush) {
            SetSource(cr, brush);
            cairo_fill(cr);
        } else {
            const Color c = pen->GetColor();
            cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
            // Thin pens are raised to one pixel: widths of 0 and 0.4 both draw as 1.
            cairo_set_line_width(cr, std::max<double>(pen->GetWidth(), 1.0));
            cairo_stroke(cr);
        }
    }
    if (m_dc) {
        StoreToDC();
        // A recording context logs the GDI+ primitive with its colour.
        using namespace hvn::win::gdi;
        std::lock_guard<std::recursive_mutex> guard(G().lock);
        if (Context* c = ToContext(m_dc); c && c->log) {
            // Record and the edits to the log's last entry stay under one lock, so that no other
            // thread's entry can slip in between.
            Record(*c, op, {});
            Color colour;
            if (brush && brush->GetType() == BrushTypeSolidColor)
                static_cast<const SolidBrush*>(brush)->GetColor(&colour);
            else if (pen)
                colour = pen->GetColor();
            // A half-transparent red, 0x80FF0000, is logged with brush RGB(255, 0, 0) and rop 128.
            // A gradient brush logs a default Color.
            const ARGB v = colour.GetValue();
            c->log->back().brush = RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
            c->log->back().rop = v >> 24; // the alpha
        }
    }
    return Ok;
}

Status Graphics::Clear(const Color& colour)
{
    SolidBrush b(colour);
    return Paint("Clear", &b, nullptr, [this](void* p) {
        auto* cr = static_cast<cairo_t*>(p);
        // Replaces the pixels, alpha included. The default operator would blend, and clearing to a
        // transparent colour would then change nothing.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The size is read inside the callback because loading the DC may just have given m_target
        // another bitmap.
        cairo_rectangle(cr, 0, 0, m_target->m_width, m_target->m_height);
    });
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h)
{
    if (!brush || !Finite({x, y, w, h}))
        return m_lastStatus = InvalidParameter;
    return Paint("FillRectangle", brush, nullptr, [=](void* p) { cairo_rectangle(static_cast<cairo_t*>(p), x, y, w, h); });
}

namespace {

// Adds a unit circle stretched to the box. Width and height must be above zero, since a zero scale
// can't be inverted and puts the cairo context in an error state; both callers check this.
void Ellipse(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    // Restoring keeps the path but drops the scaling, so a pen strokes it with an even width
    // rather than a stretched one.
    cairo_restore(cr);
}

} // namespace

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h)
{
    if (!brush || !Finite({x, y, w, h}) || w <= 0 || h <= 0)
        return m_lastStatus = InvalidParameter;
    return Paint("FillEllipse", brush, nullptr, [=](void* p) { Ellipse(static_cast<cairo_t*>(p), x, y, w, h); });
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL w, REAL h)
{
    if (!pen || !Finite({x, y, w, h}))
        return m_lastStatus = InvalidParameter;
    // The half pixel centres the stroke on a pixel: a one-pixel edge at x=10 is centred on 10.5
    // and covers exactly column 10. Without it the edge would straddle two columns.
    return Paint("DrawRectangle", nullptr, pen, [=](void* p) { cairo_rectangle(static_cast<cairo_t*>(p), x + 0.5, y + 0.5, w, h); });
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL w, REAL h)
{
    if (!pen || !Finite({x, y, w, h}) || w <= 0 || h <= 0)
        return m_lastStatus = InvalidParameter;
    return Paint("DrawEllipse", nullptr, pen, [=](void* p) { Ellipse(static_cast<cairo_t*>(p), x + 0.5, y + 0.5, w, h); });
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!pen || !Finite({x1, y1, x2, y2}))
        return m_lastStatus = InvalidParameter;
    return Paint("DrawLine", nullptr, pen, [=](void* p) {
        auto* cr = static_cast<cairo_t*>(p);
        cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
        cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    });
}

namespace {

// Lines and widths run in parallel, one width per line, in pixels. The line height is ascent plus
// descent with no extra gap.
struct TextLayout {
    std::vector<std::wstring> lines;
    std::vector<int> widths;
    int ascent = 0, lineHeight = 0, widest = 0;
};

int RunWidth(hvn::win::gdi::GlyphSource& glyphs, std::wstring_view s)
{
    int w = 0;
    for (wchar_t c : s)
        w += glyphs.Advance(char32_t(c));
    return w;
}

// Splits the text at newlines, then breaks each paragraph at spaces if wrapping is on.
// MeasureString and DrawString both use it, so measured and drawn lines break at the same places.
TextLayout LayOut(hvn::win::gdi::GlyphSource& glyphs, const std::wstring& text, double width, bool wrap)
{
    TextLayout t;
    t.ascent = glyphs.Ascent();
    t.lineHeight = glyphs.Ascent() + glyphs.Descent();
    size_t start = 0;
    // The <= gives empty text one empty line, and text ending in a newline a last empty line:
    // "a\n" makes two.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring para = text.substr(start, end - start);
        if (!para.empty() && para.back() == L'\r')
            para.pop_back();
        // A width of zero or less means no limit, which is what the DrawString overload taking a
        // point relies on.
        if (!wrap || width <= 0) {
            t.lines.push_back(para);
        } else {
            // Widths grow word by word, so a long paragraph costs one pass.
            std::wstring line;
            int lineWidth = 0;
            const int space = glyphs.Advance(U' ');
            size_t i = 0;
            while (i < para.size()) {
                size_t j = para.find(L' ', i);
                j = j == std::wstring::npos ? para.size() : j;
                const std::wstring_view word = std::wstring_view(para).substr(i, j - i);
                const int wordWidth = RunWidth(glyphs, word);
                // With width 100, a line of 60, a space of 5 and a word of 40, the sum of 105
                // starts a new line. A word wider than the limit is not split: it gets a line to
                // itself and overhangs.
                if (!line.empty() && lineWidth + space + wordWidth > width) {
                    t.lines.push_back(line);
                    line = word;
                    lineWidth = wordWidth;
                } else {
                    if (!line.empty()) {
                        line += L' ';
                        lineWidth += space;
                    }
                    line += word;
                    lineWidth += wordWidth;
                }
                // Skips the one space that ended the word. Of two spaces in a row, the second
                // yields an empty word, which keeps the gap inside a line; at the start of a line
                // it adds nothing.
                i = j + 1;
            }
            // Adds the unfinished last line, and for an empty paragraph the blank line it stands
            // for.
            t.lines.push_back(line);
        }
        start = end + 1;
    }
    for (const std::wstring& l : t.lines) {
        t.widths.push_back(RunWidth(glyphs, l));
        t.widest = std::max(t.widest, t.widths.back());
    }
    return t;
}

// Places a length along one axis. With start 10, room 100 and size 40, near gives 10, centre 40
// and far 70. Without room, start is an anchor point instead: centre gives -10 and far -30.
double Align(StringAlignment a, double start, double room, double size)
{
    if (room <= 0)
        return a == StringAlignmentCenter ? start - size / 2 : a == StringAlignmentFar ? start - size : start;
    return a == StringAlignmentCenter ? start + (room - size) / 2 : a == StringAlignmentFar ? start + room - size : start;
}

} // namespace

Status Graphics::MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* bounds) const
{
    // A length of -1 means the text ends at its null terminator; zero or more takes exactly that
    // many characters. Errors are only returned here, not kept in m_lastStatus as DrawString does.
    if (!text || !font || !bounds || length < -1 || !Finite({layout.X, layout.Y, layout.Width, layout.Height}))
        return InvalidParameter;
    const std::wstring s = length < 0 ? std::wstring(text) : std::wstring(text, size_t(length));
    const bool bold = font->GetStyle() & FontStyleBold, italic = font->GetStyle() & FontStyleItalic;
    hvn::win::gdi::GlyphSource glyphs(int(std::lround(font->PixelSize())), bold, italic, font->IsMonospace());
    if (!glyphs.Valid())
        return GenericError;
    // No format means wrapping is on. The bounds keep the layout's corner and ignore alignment,
    // and they may be larger than the layout.
    const bool wrap = !format || !(format->GetFormatFlags() & StringFormatFlagsNoWrap);
    const TextLayout t = LayOut(glyphs, s, layout.Width, wrap);
    *bounds = RectF{layout.X, layout.Y, REAL(t.widest), REAL(t.lineHeight * int(t.lines.size()))};
    return Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    // The empty rectangle turns off wrapping and clipping, and the point becomes the top left
    // corner of the text.
    return DrawString(text, length, font, RectF{origin.X, origin.Y, 0, 0}, nullptr, brush);
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    if (!text || !font || !brush || length < -1 || !Finite({layout.X, layout.Y, layout.Width, layout.Height}))
        return m_lastStatus = InvalidParameter;
    const std::wstring s = length < 0 ? std::wstring(text) : std::wstring(text, size_t(length));
    const bool bold = font->GetStyle() & FontStyleBold, italic = font->GetStyle() & FontStyleItalic;
    hvn::win::gdi::GlyphSource glyphs(int(std::lround(font->PixelSize())), bold, italic, font->IsMonospace());
    if (!glyphs.Valid())
        return m_lastStatus = GenericError;
    const bool wrap = !format || !(format->GetFormatFlags() & StringFormatFlagsNoWrap);
    const bool clip = format ? !(format->GetFormatFlags() & StringFormatFlagsNoClip) : true;
    const TextLayout t = LayOut(glyphs, s, layout.Width, wrap);
    const StringAlignment h = format ? format->GetAlignment() : StringAlignmentNear;
    const StringAlignment v = format ? format->GetLineAlignment() : StringAlignmentNear;
    // The block of lines is aligned vertically as a whole, while each line is aligned horizontally
    // on its own below.
    const double top = Align(v, layout.Y, layout.Height, double(t.lineHeight) * double(t.lines.size()));
    const bool smooth = m_textHint != TextRenderingHintSingleBitPerPixel &&
                        m_textHint != TextRenderingHintSingleBitPerPixelGridFit;
    // Capturing by reference works because Paint runs the callback before it returns.
    return Paint("DrawString", brush, nullptr, [&](void* p) {
        auto* cr = static_cast<cairo_t*>(p);
        const int w = int(m_target->m_width), hgt = int(m_target->m_height);
        // The glyphs' coverage as a mask over the whole target.
        std::vector<uint8_t>* mask = new std::vector<uint8_t>(size_t(w) * size_t(hgt), 0);
        // cairo wants rows of this format padded to its own alignment, so the mask is indexed by
        // stride and not by width.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        mask->assign(size_t(stride) * size_t(hgt), 0);
        for (size_t i = 0; i < t.lines.size(); ++i) {
            double x = Align(h, layout.X, layout.Width, t.widths[i]);
            // The top is rounded once and whole line heights are added, which keeps the line
            // spacing even.
            const int baseline = int(std::lround(top)) + int(i) * t.lineHeight + t.ascent;
            for (wchar_t ch : t.lines[i]) {
                const hvn::win::gdi::Glyph g = glyphs.Render(char32_t(ch));
                const int gx = int(std::lround(x)) + g.left, gy = baseline - g.top;
                for (int yy = 0; yy < g.height; ++yy)
                    for (int xx = 0; xx < g.width; ++xx) {
                        const int px = gx + xx, py = gy + yy;
                        // Glyphs may hang over the target's edges, and writing those pixels would
                        // land outside the mask or in another row.
                        if (px < 0 || py < 0 || px >= w || py >= hgt)
                            continue;
                        uint8_t cov = g.coverage[size_t(yy) * size_t(g.width) + size_t(xx)];
                        if (!smooth)
                            cov = cov >= 128 ? 255 : 0;
                        uint8_t& m = (*mask)[size_t(py) * size_t(stride) + size_t(px)];
                        // Neighbouring glyph boxes can overlap. Taking the maximum stops the empty
                        // part of one from erasing the other.
                        m = std::max(m, cov);
                    }
                x += g.advance;
            }
        }
        cairo_surface_t* ms = cairo_image_surface_create_for_data(mask->data(), CAIRO_FORMAT_A8, w, hgt, stride);
        static const cairo_user_data_key_t key{};
        // Hands the vector to the surface, which deletes it once its last reference is gone. The
        // pixels must live that long, so they can't be a local of this callback.
        cairo_surface_set_user_data(ms, &key, mask, [](void* d) { delete static_cast<std::vector<uint8_t>*>(d); });
        if (clip && layout.Width > 0 && layout.Height > 0) {
            cairo_rectangle(cr, layout.X, layout.Y, layout.Width, layout.Height);
            // The clip needs no undoing, because the cairo context belongs to this one Paint call.
            cairo_clip(cr);
        }
        // The caller fills: a path covering the target, masked by the glyphs.
        cairo_push_group(cr);
        cairo_rectangle(cr, 0, 0, w, hgt);
        SetSource(cr, brush);
        cairo_fill(cr);
        // The painted brush becomes the source, so the mask multiplies its colour and alpha by the
        // glyph coverage. Gradients thus work for text as they do for shapes.
        cairo_pop_group_to_source(cr);
        cairo_mask_surface(cr, ms, 0, 0);
        cairo_surface_destroy(ms);
        cairo_new_path(cr); // nothing left for the fill that follows
    });
}

} // namespace Gdiplus
