/*
 * Loads picture files into 32-bit pixel arrays, gives locked or single-pixel access to them, and
 * stretches one image onto another. The bitmap constructors here need an earlier GdiplusStartup,
 * counted in one process-wide atomic; when they fail they set m_lastStatus and leave the pixel
 * array empty, which LockBits and DrawImage then refuse. DrawImage has BuildTaps list the weighted
 * source pixels for each axis, filters rows and then columns in premultiplied floats, and blends
 * the result through Composite. LockBits raises a flag that makes SetPixel and DrawImage answer
 * ObjectBusy until UnlockBits clears it.
 */
#include "platform/gdiplus/Gdiplus.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/win/files/Paths.h"

namespace Gdiplus {

namespace {

// Startups not yet matched by a shutdown; zero makes the constructors below fail with
// GdiplusNotInitialized.
std::atomic<int> g_started{0};

bool Started()
{
    return g_started.load() > 0;
}

bool IsOwnFormat(PixelFormat f)
{
    return f == PixelFormat32bppARGB || f == PixelFormat32bppPARGB || f == PixelFormat32bppRGB;
}

// Picture files larger than this are not read at all.
constexpr long kMaxFileBytes = 1L << 30;

// The bytes are meaningful only when the answer is Ok: a short read leaves the vector at full size
// but partly filled. An empty file is Ok with no bytes, and judging the content is left to the
// caller.
Status ReadWholeFile(const WCHAR* filename, std::vector<uint8_t>& bytes)
{
    if (!filename)
        return InvalidParameter;
    const std::string path = hvn::win::ToFsPath(std::wstring_view(filename));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return errno == ENOENT || errno == ENOTDIR ? FileNotFound : errno == EACCES ? AccessDenied : Win32Error;
    Status status = Ok;
    // Stays -1 when the first seek fails, so a failed seek and a failed ftell take the same error
    // branch below.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0)
        status = Win32Error;
    else if (size > kMaxFileBytes)
        status = OutOfMemory;
    else {
        // Caught here and not by the caller, so that the fclose below still runs when memory is
        // short.
        try {
            bytes.resize(size_t(size));
            if (size && std::fread(bytes.data(), 1, size_t(size), f) != size_t(size))
                status = Win32Error;
        } catch (const std::bad_alloc&) {
            status = OutOfMemory;
        }
    }
    std::fclose(f);
    return status;
}

// --- Resampling -------------------------------------------------------------------

enum class AxisWrap { Periodic, Mirror, Clamp };

// For each destination pixel along one axis: the source pixels it reads (-1: outside
// the image under clamping) and their normalised weights.
struct AxisTaps {
    // The taps of pixel j are entries start[j] up to, but not including, start[j + 1]. Pixels with
    // 2 and 3 taps give offsets 0, 2, 5.
    std::vector<uint32_t> start; // count + 1 offsets into index/weight
    std::vector<int32_t> index;
    std::vector<float> weight;
};

// Maps a source position on an axis of n pixels to a readable one; n must be above zero because of
// the modulo. With n = 4, Periodic turns -1 into 3 and 5 into 1, while Mirror turns -1 into 0, 4
// into 3 and 5 into 2, so the edge pixel appears twice in a row.
int32_t WrapIndex(int64_t i, int64_t n, AxisWrap wrap)
{
    if (i >= 0 && i < n)
        return int32_t(i);
    switch (wrap) {
    case AxisWrap::Clamp: return -1;
    case AxisWrap::Periodic: {
        const int64_t m = i % n;
        // The remainder takes the sign of i, so negative positions need one period added.
        return int32_t(m < 0 ? m + n : m);
    }
    case AxisWrap::Mirror: {
        int64_t m = i % (2 * n);
        if (m < 0)
            m += 2 * n;
        return int32_t(m < n ? m : 2 * n - 1 - m);
    }
    }
    return -1;
}

// Weight of a source pixel at distance t: a cubic for the bicubic and high quality modes,
// otherwise a tent. Both are 1 at distance 0 and 0 at other whole distances, so an aligned copy at
// the same size keeps its pixels. The cubic is negative between 1 and 2 (-0.0625 at 1.5), which is
// why results can leave the 0..255 range until Composite clamps them.
double Kernel(InterpolationMode mode, double t)
{
    t = std::fabs(t);
    switch (mode) {
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeHighQuality: {
        constexpr double a = -0.5;
        if (t < 1)
            return ((a + 2) * t - (a + 3)) * t * t + 1;
        if (t < 2)
            return ((a * t - 5 * a) * t + 8 * a) * t - 4 * a;
        return 0;
    }
    default:
        return t < 1 ? 1 - t : 0;
    }
}

// Must match Kernel: this is the distance from which it returns 0. A smaller value would cut off
// taps that still carry weight.
double KernelRadius(InterpolationMode mode)
{
    switch (mode) {
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeHighQuality: return 2;
    default: return 1;
    }
}

// These modes stretch the kernel when shrinking, so that all source pixels under a destination
// pixel count. The other modes read a fixed neighbourhood and skip pixels in strong reductions.
bool Widens(InterpolationMode mode)
{
    return mode == InterpolationModeHighQualityBicubic || mode == InterpolationModeHighQualityBilinear ||
           mode == InterpolationModeHighQuality;
}

// Limit on the taps of one axis, which also keeps the offsets in AxisTaps::start within 32 bits.
constexpr size_t kMaxTaps = size_t(1) << 26;
// Horizontally resampled rows held at once (16 bytes each).
constexpr size_t kMaxIntermediate = size_t(1) << 25;

// Destination pixels first..first+count-1 whose centres map into the source range
// [s0, s0 + sLen) of an axis of n pixels.
bool BuildTaps(AxisTaps& taps, int64_t first, int64_t count, double d0, double dLen, double s0, double sLen,
               int64_t n, InterpolationMode mode, AxisWrap wrap)
{
    // Source pixels per destination pixel; above 1 the image shrinks. dLen must not be zero.
    const double step = sLen / dLen;
    const bool nearest = mode == InterpolationModeNearestNeighbor;
    const double widen = (Widens(mode) && step > 1) ? step : 1;
    const double reach = KernelRadius(mode) * widen;
    // Upper bound on taps per pixel, used for the limit and the reserves. Shrinking 400 pixels to
    // 100 with HighQualityBilinear gives step 4, reach 4 and a bound of 10. The test divides
    // instead of multiplying so that it can't overflow.
    const size_t perPixel = nearest ? 1 : size_t(2 * reach) + 2;
    if (perPixel > kMaxTaps / size_t(std::max<int64_t>(count, 1)))
        return false;
    taps.start.assign(1, 0);
    taps.start.reserve(size_t(count) + 1);
    taps.index.clear();
    taps.weight.clear();
    taps.index.reserve(perPixel * size_t(count));
    taps.weight.reserve(perPixel * size_t(count));
    for (int64_t j = first; j < first + count; ++j) {
        // Centre of destination pixel j in source coordinates. Stretching 8 source pixels onto 4
        // from 0 gives step 2 and centres 1.0, 3.0, 5.0 and 7.0.
        const double c = s0 + (double(j) + 0.5 - d0) * step;
        if (nearest) {
            taps.index.push_back(WrapIndex(int64_t(std::floor(c)), n, wrap));
            taps.weight.push_back(1.0f);
        } else {
            // First and last source pixels whose centres, at i + 0.5, lie within reach of c. For c
            // = 1.0 and reach 1 these are pixels 0 and 1, each at distance 0.5 and so of equal
            // weight.
            const int64_t lo = int64_t(std::ceil(c - reach - 0.5)), hi = int64_t(std::floor(c + reach - 0.5));
            const size_t begin = taps.weight.size();
            double sum = 0;
            for (int64_t i = lo; i <= hi; ++i) {
                const double w = Kernel(mode, (double(i) + 0.5 - c) / widen);
                if (w == 0)
                    continue;
                taps.index.push_back(WrapIndex(i, n, wrap));
                taps.weight.push_back(float(w));
                sum += w;
            }
            // Weights that cancel out or are absent can't be normalised, so the pixel falls back
            // to its nearest source pixel.
            if (std::fabs(sum) < 1e-9) {
                taps.index.resize(begin);
                taps.weight.resize(begin);
                taps.index.push_back(WrapIndex(int64_t(std::floor(c)), n, wrap));
                taps.weight.push_back(1.0f);
            } else {
                // Makes the weights sum to 1, so an area of one colour keeps that colour at any
                // scale.
                for (size_t k = begin; k < taps.weight.size(); ++k)
                    taps.weight[k] = float(taps.weight[k] / sum);
            }
        }
        taps.start.push_back(uint32_t(taps.weight.size()));
    }
    return true;
}

// Alpha and alpha-multiplied colour, both on a 0..255 scale. Filtering in this form keeps the
// hidden colour of transparent pixels from bleeding into their neighbours.
struct Premul {
    float a = 0, r = 0, g = 0, b = 0;
};

// The RGB format's top byte is ignored and taken as opaque. A straight 0x80FF0000 becomes a = 128,
// r = 128.
Premul ToPremul(uint32_t argb, PixelFormat format)
{
    const float a = format == PixelFormat32bppRGB ? 255.0f : float(argb >> 24);
    const float r = float((argb >> 16) & 0xFF), g = float((argb >> 8) & 0xFF), b = float(argb & 0xFF);
    if (format == PixelFormat32bppPARGB || a == 255.0f)
        return {a, r, g, b};
    return {a, r * a / 255.0f, g * a / 255.0f, b * a / 255.0f};
}

uint8_t ToByte(double v)
{
    return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Source-over of a premultiplied colour onto a stored pixel.
uint32_t Composite(uint32_t dst, PixelFormat format, double sa, double sr, double sg, double sb)
{
    // Alpha is clamped first because it is the upper limit for the colours; cubic overshoot can
    // push either out of range.
    sa = std::clamp(sa, 0.0, 255.0);
    sr = std::clamp(sr, 0.0, sa);
    sg = std::clamp(sg, 0.0, sa);
    sb = std::clamp(sb, 0.0, sa);
    const Premul d = ToPremul(dst, format);
    // Share of the stored pixel that stays visible. Source a = 128, r = 128 over opaque white
    // keeps 127/255, which gives 0xFFFF7F7F.
    const double keep = 1.0 - sa / 255.0;
    const double oa = sa + d.a * keep, orr = sr + d.r * keep, og = sg + d.g * keep, ob = sb + d.b * keep;
    if (format == PixelFormat32bppRGB)
        return 0xFF000000u | uint32_t(ToByte(orr)) << 16 | uint32_t(ToByte(og)) << 8 | ToByte(ob);
    const uint8_t a = ToByte(oa);
    // The stored pixel may hold colour above its alpha, so the sums are capped to keep the result
    // validly premultiplied.
    if (format == PixelFormat32bppPARGB)
        return uint32_t(a) << 24 | uint32_t(ToByte(std::min(orr, oa))) << 16 | uint32_t(ToByte(std::min(og, oa))) << 8 |
               ToByte(std::min(ob, oa));
    // Alpha that rounds to zero is stored as a fully zero pixel, which also keeps a zero oa out of
    // the division below.
    if (a == 0)
        return 0;
    const double f = 255.0 / oa;
    return uint32_t(a) << 24 | uint32_t(ToByte(orr * f)) << 16 | uint32_t(ToByte(og * f)) << 8 | ToByte(ob * f);
}

} // namespace

// The token is the new count and not an identity: it is nonzero, and GdiplusShutdown tests only
// for that.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    (void)output;
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2)
        return NotImplemented; // only versions 1 and 2 exist
    *token = ULONG_PTR(g_started.fetch_add(1) + 1);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token)
{
    if (token == 0)
        return;
    int started = g_started.load();
    // A failed exchange reloads the current count into started, so the test for zero is repeated
    // and simultaneous shutdowns can't take the count below zero.
    while (started > 0 && !g_started.compare_exchange_weak(started, started - 1)) {
    }
}

// --- Image ------------------------------------------------------------------------

Image::~Image() = default;

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromFile(filename, useEmbeddedColorManagement);
}

UINT Image::GetWidth() const
{
    return m_width;
}

UINT Image::GetHeight() const
{
    return m_height;
}

PixelFormat Image::GetPixelFormat() const
{
    return m_format;
}

// The origin is fixed at 0,0. Success leaves m_lastStatus alone, so an earlier failure stays
// readable.
Status Image::GetBounds(RectF* rect, Unit* unit) const
{
    if (!rect || !unit)
        return m_lastStatus = InvalidParameter;
    *rect = RectF{0, 0, REAL(m_width), REAL(m_height)};
    *unit = UnitPixel;
    return Ok;
}

// Reading clears the status: a second call answers Ok even after a failed load, so callers must
// keep the first answer. Graphics::GetLastStatus does not clear.
Status Image::GetLastStatus() const
{
    const Status s = m_lastStatus;
    m_lastStatus = Ok;
    return s;
}

// --- Bitmap -----------------------------------------------------------------------

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    if (!Started()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    std::vector<uint8_t> bytes;
    m_lastStatus = ReadWholeFile(filename, bytes);
    if (m_lastStatus != Ok)
        return;
    // Checked before decoding so that unrecognised data answers UnknownImageFormat, while a
    // recognised picture that won't decode answers GenericError.
    if (hvn::gdiplus::SniffImageFormat(bytes.data(), bytes.size()) == hvn::gdiplus::ImageFormat::Unknown) {
        m_lastStatus = UnknownImageFormat;
        return;
    }
    hvn::gdiplus::DecodedImage decoded;
    bool ok = false;
    try {
        ok = hvn::gdiplus::DecodeImage(bytes.data(), bytes.size(), decoded);
    } catch (const std::bad_alloc&) {
        m_lastStatus = OutOfMemory;
        return;
    }
    if (!ok) {
        m_lastStatus = GenericError;
        return;
    }
    // Filled in only after a successful decode, so a failed load stays 0 by 0 with no pixels.
    m_width = decoded.width;
    m_height = decoded.height;
    m_pixels = std::move(decoded.pixels);
    m_format = PixelFormat32bppARGB;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    if (!Started()) {
        m_lastStatus = GdiplusNotInitialized;
        return;
    }
    if (width <= 0 || height <= 0 || !IsOwnFormat(format)) {
        m_lastStatus = InvalidParameter;
        return;
    }
    // Tested on 64-bit values before the pixel count is multiplied out and allocated.
    if (!hvn::gdiplus::ImageSizeAllowed(uint64_t(width), uint64_t(height))) {
        m_lastStatus = OutOfMemory;
        return;
    }
    try {
        // The RGB format starts with its top byte at 0xFF, as SetPixel, UnlockBits and Composite
        // also keep it.
        m_pixels.assign(size_t(width) * size_t(height), format == PixelFormat32bppRGB ? 0xFF000000u : 0u);
    } catch (const std::bad_alloc&) {
        m_lastStatus = OutOfMemory;
        return;
    }
    m_width = UINT(width);
    m_height = UINT(height);
    m_format = format;
}

// Null means that the object itself could not be allocated. A failed load still returns an object,
// whose status must be checked; the caller owns it.
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return new (std::nothrow) Bitmap(filename, useEmbeddedColorManagement);
}

// Hands out a pointer into m_pixels without copying or converting, one lock at a time. Each
// refusal comes before the flag is set, so a failed call needs no UnlockBits.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!data || m_pixels.empty())
        return m_lastStatus = InvalidParameter;
    if (m_locked)
        return m_lastStatus = WrongState;
    if (flags & ImageLockModeUserInputBuf)
        return m_lastStatus = NotImplemented;
    if (format != m_format)
        return m_lastStatus = NotImplemented;
    Rect r{0, 0, INT(m_width), INT(m_height)};
    if (rect)
        r = *rect;
    // The sums are made in 64 bits so that a large X plus Width can't wrap round and pass.
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || int64_t(r.X) + r.Width > int64_t(m_width) ||
        int64_t(r.Y) + r.Height > int64_t(m_height))
        return m_lastStatus = InvalidParameter;
    data->Width = UINT(r.Width);
    data->Height = UINT(r.Height);
    // The stride is that of the whole bitmap, since Scan0 points into it. In a bitmap 100 pixels
    // wide, a rectangle at (5, 2) has stride 400 and starts at pixel 205.
    data->Stride = INT(m_width * 4);
    data->PixelFormat = m_format;
    data->Scan0 = m_pixels.data() + size_t(r.Y) * m_width + size_t(r.X);
    // Carries the flags over to UnlockBits, which must therefore get the same BitmapData back.
    data->Reserved = flags;
    m_locked = true;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data)
{
    if (!data || !m_locked)
        return m_lastStatus = WrongState;
    m_locked = false;
    // A writer may have left anything in the unused top byte, so it is set to 0xFF again, over the
    // whole bitmap and not just the locked rectangle.
    if (m_format == PixelFormat32bppRGB && (data->Reserved & ImageLockModeWrite))
        for (uint32_t& p : m_pixels)
            p |= 0xFF000000u;
    return Ok;
}

// Answers a straight colour whatever the storage format. A bitmap that failed to load has width 0,
// so the range test refuses every position.
Status Bitmap::GetPixel(INT x, INT y, ARGB* color) const
{
    if (!color || x < 0 || y < 0 || UINT(x) >= m_width || UINT(y) >= m_height)
        return m_lastStatus = InvalidParameter;
    uint32_t p = m_pixels[size_t(y) * m_width + size_t(x)];
    if (m_format == PixelFormat32bppPARGB) {
        const uint32_t a = p >> 24;
        if (a == 0)
            p = 0;
        else if (a != 255) {
            // Undoes the premultiplication; a / 2 rounds to nearest and the cap catches colour
            // stored above its alpha. With a = 128, c = 64 gives 16384 / 128 = 128.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            p = a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
        }
    }
    *color = p;
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, ARGB color)
{
    if (x < 0 || y < 0 || UINT(x) >= m_width || UINT(y) >= m_height)
        return m_lastStatus = InvalidParameter;
    if (m_locked)
        return m_lastStatus = ObjectBusy;
    uint32_t p = color;
    if (m_format == PixelFormat32bppRGB)
        p |= 0xFF000000u;
    else if (m_format == PixelFormat32bppPARGB) {
        // The colour comes in straight and is multiplied by its alpha, which loses detail at low
        // alpha: a channel of 100 at alpha 1 is stored as 0 and reads back as 0.
        const Premul q = ToPremul(color, PixelFormat32bppARGB);
        p = uint32_t(color >> 24) << 24 | uint32_t(ToByte(q.r)) << 16 | uint32_t(ToByte(q.g)) << 8 | ToByte(q.b);
    }
    m_pixels[size_t(y) * m_width + size_t(x)] = p;
    return Ok;
}

// --- ImageAttributes ----------------------------------------------------------------

Status ImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, BOOL)
{
    if (wrap < WrapModeTile || wrap > WrapModeClamp)
        return InvalidParameter;
    // DrawImage uses the colour only under WrapModeClamp. Fresh attributes hold transparent, but
    // calling this without a colour sets opaque black.
    m_wrap = wrap;
    m_color = color;
    return Ok;
}

// --- Graphics -----------------------------------------------------------------------

Graphics::Graphics(Image* target) : m_target(target)
{
    // The target is kept as a plain pointer and must outlive this object. A bad target still
    // yields an object, and DrawImage tests it again.
    if (!target || target->m_pixels.empty())
        m_lastStatus = InvalidParameter;
}

Graphics* Graphics::FromImage(Image* target)
{
    return new (std::nothrow) Graphics(target);
}

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return m_lastStatus = InvalidParameter;
    m_mode = mode;
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                           Unit srcUnit, const ImageAttributes* attributes)
{
    return DrawImage(image, RectF{REAL(dest.X), REAL(dest.Y), REAL(dest.Width), REAL(dest.Height)}, REAL(srcX),
                     REAL(srcY), REAL(srcWidth), REAL(srcHeight), srcUnit, attributes);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit, const ImageAttributes* attributes)
{
    // On a device context: draw into its pixels, then hand them back.
    struct Store {
        // Null until the load succeeds; from then on every return below, errors included, stores
        // back through the destructor.
        Graphics* g;
        ~Store()
        {
            if (g)
                g->StoreToDC();
        }
    } store{nullptr};
    if (m_dc) {
        if (!LoadFromDC())
            return m_lastStatus = InvalidParameter;
        store.g = this;
    }
    if (!m_target || m_target->m_pixels.empty() || !image || image->m_pixels.empty())
        return m_lastStatus = InvalidParameter;
    // These three units are all treated as one source pixel per unit.
    if (srcUnit != UnitPixel && srcUnit != UnitWorld && srcUnit != UnitDisplay)
        return m_lastStatus = NotImplemented;
    // NaN would pass the size tests below, and the bound keeps the later conversions of the
    // rectangle edges to integers in range.
    for (const REAL v : {dest.X, dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight})
        if (!std::isfinite(v) || std::fabs(v) > 1e9f)
            return m_lastStatus = InvalidParameter;
    if (dest.Width <= 0 || dest.Height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return m_lastStatus = InvalidParameter;
    if (m_target->m_locked || image->m_locked)
        return m_lastStatus = ObjectBusy;

    const WrapMode wrap = attributes ? attributes->GetWrap() : WrapModeClamp;
    const Premul outside = attributes ? ToPremul(attributes->GetWrapColor(), PixelFormat32bppARGB) : Premul{};
    // Each axis wraps on its own: WrapModeTileFlipX mirrors across and repeats downwards.
    const AxisWrap wrapX = wrap == WrapModeClamp ? AxisWrap::Clamp
                           : (wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY) ? AxisWrap::Mirror
                                                                                        : AxisWrap::Periodic;
    const AxisWrap wrapY = wrap == WrapModeClamp ? AxisWrap::Clamp
                           : (wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY) ? AxisWrap::Mirror
                                                                                        : AxisWrap::Periodic;

    // Target pixels whose centres lie in the destination rectangle.
    const int64_t tw = m_target->m_width, th = m_target->m_height;
    // A pixel belongs when its centre is at or past the left edge and before the right one, so
    // adjoining rectangles don't share pixels. X = 1.5 with width 2 covers pixels 1 and 2. The max
    // and min clip to the target.
    const int64_t x0 = std::max<int64_t>(0, int64_t(std::ceil(double(dest.X) - 0.5)));
    const int64_t x1 = std::min<int64_t>(tw, int64_t(std::ceil(double(dest.X) + dest.Width - 0.5)));
    const int64_t y0 = std::max<int64_t>(0, int64_t(std::ceil(double(dest.Y) - 0.5)));
    const int64_t y1 = std::min<int64_t>(th, int64_t(std::ceil(double(dest.Y) + dest.Height - 0.5)));
    // Covering no pixel centre, or lying wholly off the target, counts as success.
    if (x1 <= x0 || y1 <= y0)
        return m_lastStatus = Ok;
    const int64_t cols = x1 - x0, rows = y1 - y0;
    const int64_t sw = image->m_width, sh = image->m_height;
    const PixelFormat sf = image->m_format;

    try {
        AxisTaps tx, ty;
        // Takes the clipped pixel range but the unclipped rectangle, so clipping changes neither
        // scale nor alignment.
        if (!BuildTaps(tx, x0, cols, dest.X, dest.Width, srcX, srcWidth, sw, m_mode, wrapX) ||
            !BuildTaps(ty, y0, rows, dest.Y, dest.Height, srcY, srcHeight, sh, m_mode, wrapY))
            return m_lastStatus = OutOfMemory;

        // Horizontal pass over the source rows the vertical taps read, each kept once.
        constexpr int32_t kUnused = -1;
        // Maps a source row to its place in across. Taps reading rows 7, 8, 8, 9 give these slots
        // 0, 1 and 2, so memory follows the rows used and not the image height.
        std::vector<int32_t> slotOf(size_t(sh), kUnused);
        size_t usedRows = 0;
        for (const int32_t i : ty.index)
            if (i >= 0 && slotOf[size_t(i)] == kUnused)
                slotOf[size_t(i)] = int32_t(usedRows++);
        if (usedRows > kMaxIntermediate / size_t(cols))
            return m_lastStatus = OutOfMemory;
        std::vector<Premul> across(usedRows * size_t(cols));
        std::vector<Premul> line(static_cast<size_t>(sw));
        for (int64_t y = 0; y < sh; ++y) {
            if (slotOf[size_t(y)] == kUnused)
                continue;
            const uint32_t* src = image->m_pixels.data() + size_t(y) * size_t(sw);
            for (int64_t x = 0; x < sw; ++x)
                line[size_t(x)] = ToPremul(src[x], sf);
            Premul* out = across.data() + size_t(slotOf[size_t(y)]) * size_t(cols);
            for (int64_t j = 0; j < cols; ++j) {
                double a = 0, r = 0, g = 0, b = 0;
                for (uint32_t k = tx.start[size_t(j)]; k < tx.start[size_t(j) + 1]; ++k) {
                    const int32_t i = tx.index[k];
                    const Premul& p = i >= 0 ? line[size_t(i)] : outside;
                    const double w = tx.weight[k];
                    a += w * p.a;
                    r += w * p.r;
                    g += w * p.g;
                    b += w * p.b;
                }
                // Left unclamped, since overshoot here can still be evened out by the vertical
                // weights.
                out[j] = {float(a), float(r), float(g), float(b)};
            }
        }

        // Vertical pass, composited into the target.
        std::vector<double> acc(size_t(cols) * 4);
        for (int64_t row = 0; row < rows; ++row) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (uint32_t k = ty.start[size_t(row)]; k < ty.start[size_t(row) + 1]; ++k) {
                const int32_t i = ty.index[k];
                const double w = ty.weight[k];
                // A null row lies outside the source under clamping, and the outside colour stands
                // in for all its columns.
                const Premul* in = i >= 0 ? across.data() + size_t(slotOf[size_t(i)]) * size_t(cols) : nullptr;
                for (int64_t j = 0; j < cols; ++j) {
                    const Premul& p = in ? in[j] : outside;
                    double* s = acc.data() + 4 * size_t(j);
                    s[0] += w * p.a;
                    s[1] += w * p.r;
                    s[2] += w * p.g;
                    s[3] += w * p.b;
                }
            }
            uint32_t* dst = m_target->m_pixels.data() + size_t(y0 + row) * size_t(tw) + size_t(x0);
            for (int64_t j = 0; j < cols; ++j) {
                const double* s = acc.data() + 4 * size_t(j);
                dst[j] = Composite(dst[j], m_target->m_format, s[0], s[1], s[2], s[3]);
            }
        }
    } catch (const std::bad_alloc&) {
        return m_lastStatus = OutOfMemory;
    }
    return m_lastStatus = Ok;
}

} // namespace Gdiplus
