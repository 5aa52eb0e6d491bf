#pragma once
// Our stand-in for the parts of GDI+ the program uses: pictures loaded from files (BMP,
// PNG, JPEG), 32-bit bitmaps with locked pixel access, and a drawing surface that
// stretches one image into another with the chosen interpolation and edge wrap.
// Every call answers a Status; nothing throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"

#include "platform/win/Export.h"
#include "platform/win/system/Guid.h"
#include "platform/win/Types.h"

struct HDC__;
using HDC = HDC__*;
using LANGID = WORD;

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;

// The enumerations hold any int: callers hand in values out of their lists, which the calls
// refuse with InvalidParameter.
enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    GdiplusNotInitialized = 18,
};

enum Unit : int { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };

enum InterpolationMode : int {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum WrapMode : int { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };

// Pixel formats: 0xAARRGGBB in memory as a 32-bit value per pixel. The RGB format has no
// alpha: it is drawn as opaque and its top byte is written as 0xFF.
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum ImageLockMode : int { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};
struct PointF {
    REAL X = 0, Y = 0;
};
struct Point {
    INT X = 0, Y = 0;
};
struct SizeF {
    REAL Width = 0, Height = 0;
};

// A straight 0xAARRGGBB colour.
class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB argb) : m_argb(argb) {}
    BYTE GetA() const { return BYTE(m_argb >> 24); }
    BYTE GetR() const { return BYTE(m_argb >> 16); }
    BYTE GetG() const { return BYTE(m_argb >> 8); }
    BYTE GetB() const { return BYTE(m_argb); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    // From a COLORREF (0x00BBGGRR), opaque.
    void SetFromCOLORREF(DWORD colour) { m_argb = MakeARGB(255, BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16)); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) { return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | b; }

private:
    ARGB m_argb = 0xFF000000u;
};

enum SmoothingMode : int {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};
enum FontStyle : int { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3, FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringFormatFlags : int { StringFormatFlagsNoWrap = 0x1000, StringFormatFlagsNoClip = 0x4000 };
enum LinearGradientMode : int {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};
enum BrushType : int { BrushTypeSolidColor = 0, BrushTypeLinearGradient = 4 };

struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    INT Stride = 0;
    Gdiplus::PixelFormat PixelFormat = 0;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};

struct GdiplusStartupInput {
    uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

using CLSID = GUID;

// What an encoder offers; strings live as long as the process.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension; // "*.BMP;*.DIB;*.RLE" style
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

// Encoder parameters: only the JPEG quality (a LONG from 0 to 100) is read.
struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};
constexpr ULONG EncoderParameterValueTypeLong = 4;
HVN_PLATFORM_API extern const GUID EncoderQuality;

// The encoders: BMP, JPEG and PNG.
HVN_PLATFORM_API Status GetImageEncodersSize(UINT* count, UINT* size);
HVN_PLATFORM_API Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);

// Counted: images can only be made between a startup and its shutdown.
HVN_PLATFORM_API Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
HVN_PLATFORM_API void GdiplusShutdown(ULONG_PTR token);

class HVN_PLATFORM_API Image {
public:
    virtual ~Image();
    // A deep copy; null when memory runs out.
    virtual Image* Clone() const;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Loads a BMP, PNG or JPEG file; check GetLastStatus (FileNotFound, UnknownImageFormat,
    // OutOfMemory for pictures over the pixel limit).
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const;
    Status GetBounds(RectF* rect, Unit* unit) const;
    Status GetLastStatus() const;
    // Writes the picture with the encoder (alpha kept in PNG and BMP for the alpha formats);
    // an unknown encoder answers FileNotFound as GDI+ does for a missing codec.
    Status Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

protected:
    Image() = default;
    friend class Graphics;
    friend class Bitmap;

    UINT m_width = 0;
    UINT m_height = 0;
    PixelFormat m_format = PixelFormat32bppARGB;
    std::vector<uint32_t> m_pixels; // 0xAARRGGBB, top row first
    bool m_locked = false;
    mutable Status m_lastStatus = Ok;
};

class HVN_PLATFORM_API Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // A new bitmap, all pixels zero (transparent black; black for the RGB format).
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // Decodes the stream from its current position to its end (at most 1 GiB); the stream
    // is read at once and not kept.
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    Bitmap* Clone() const override;

    // The pixels are locked in place: Scan0 points into the bitmap, rows top first.
    // Only 32-bit formats equal to the bitmap's own are offered.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    Status UnlockBits(BitmapData* data);
    Status GetPixel(INT x, INT y, ARGB* color) const;
    Status SetPixel(INT x, INT y, ARGB color);
};

class HVN_PLATFORM_API ImageAttributes {
public:
    ImageAttributes() = default;
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, BOOL clamp = FALSE);
    WrapMode GetWrap() const { return m_wrap; }
    ARGB GetWrapColor() const { return m_color; }

private:
    WrapMode m_wrap = WrapModeClamp;
    ARGB m_color = 0;
};

class HVN_PLATFORM_API Brush {
public:
    virtual ~Brush() = default;
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return m_type; }
    Status GetLastStatus() const
    {
        const Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }

protected:
    explicit Brush(BrushType type) : m_type(type) {}
    BrushType m_type;
    mutable Status m_lastStatus = Ok;
};

class HVN_PLATFORM_API SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& colour) : Brush(BrushTypeSolidColor), m_colour(colour) {}
    SolidBrush* Clone() const override { return new (std::nothrow) SolidBrush(m_colour); }
    Status GetColor(Color* colour) const;
    Status SetColor(const Color& colour)
    {
        m_colour = colour;
        return Ok;
    }

private:
    Color m_colour;
};

// Colours run from the first point (colour 1) to the second (colour 2) and repeat beyond.
class HVN_PLATFORM_API LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
    LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    LinearGradientBrush* Clone() const override { return new (std::nothrow) LinearGradientBrush(*this); }
    PointF Start() const { return m_p1; }
    PointF End() const { return m_p2; }
    Color StartColor() const { return m_c1; }
    Color EndColor() const { return m_c2; }

private:
    PointF m_p1, m_p2;
    Color m_c1, m_c2;
};

class HVN_PLATFORM_API Pen {
public:
    Pen(const Color& colour, REAL width = 1.0f) : m_colour(colour), m_width(width) {}
    Pen* Clone() const { return new (std::nothrow) Pen(m_colour, m_width); }
    Color GetColor() const { return m_colour; }
    REAL GetWidth() const { return m_width; }
    Status GetLastStatus() const { return Ok; }

private:
    Color m_colour;
    REAL m_width;
};

class FontCollection {
public:
    FontCollection() = default;
};

// Every family maps to the shipped family (see platform/win/GdiText.h); the name is kept.
class HVN_PLATFORM_API FontFamily {
public:
    FontFamily() = default;
    explicit FontFamily(const WCHAR* name, const FontCollection* collection = nullptr);
    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericMonospace();
    Status GetFamilyName(WCHAR* name, LANGID language = 0) const;
    bool IsMonospace() const { return m_monospace; }
    Status GetLastStatus() const { return Ok; }

private:
    std::wstring m_name = L"Microsoft Sans Serif";
    bool m_monospace = false;
};

class HVN_PLATFORM_API Font {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* collection = nullptr);
    Font* Clone() const { return new (std::nothrow) Font(*this); }
    Status GetFamily(FontFamily* family) const
    {
        if (!family)
            return InvalidParameter;
        *family = m_family;
        return Ok;
    }
    REAL GetSize() const { return m_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    bool IsMonospace() const { return m_family.IsMonospace(); }
    // The em height in pixels at 96 dpi.
    REAL PixelSize() const;
    Status GetLastStatus() const
    {
        const Status s = m_lastStatus;
        m_lastStatus = Ok;
        return s;
    }

private:
    FontFamily m_family;
    REAL m_size;
    INT m_style;
    Unit m_unit;
    mutable Status m_lastStatus = Ok;
};

class HVN_PLATFORM_API StringFormat {
public:
    explicit StringFormat(INT flags = 0, LANGID language = 0) : m_flags(flags), m_language(language) {}
    StringFormat* Clone() const { return new (std::nothrow) StringFormat(*this); }
    Status SetAlignment(StringAlignment a)
    {
        m_align = a;
        return Ok;
    }
    Status SetLineAlignment(StringAlignment a)
    {
        m_lineAlign = a;
        return Ok;
    }
    StringAlignment GetAlignment() const { return m_align; }
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    INT GetFormatFlags() const { return m_flags; }
    Status SetFormatFlags(INT flags)
    {
        m_flags = flags;
        return Ok;
    }
    Status GetLastStatus() const { return Ok; }

private:
    INT m_flags;
    [[maybe_unused]] LANGID m_language;
    StringAlignment m_align = StringAlignmentNear;
    StringAlignment m_lineAlign = StringAlignmentNear;
};

class HVN_PLATFORM_API Graphics {
public:
    // Draws into a bitmap (the image must be a Bitmap that is not locked).
    explicit Graphics(Image* target);
    // Draws into a device context's bitmap, within its clip; pixel centres lie at +0.5.
    explicit Graphics(HDC dc);
    ~Graphics();
    static Graphics* FromImage(Image* target);
    static Graphics* FromHDC(HDC dc);

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status Clear(const Color& colour);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const RectF& rect)
    {
        return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    // Wraps at the rectangle's width (unless StringFormatFlagsNoWrap), aligns by the format,
    // clips to the rectangle (unless StringFormatFlagsNoClip). length -1: to the zero.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                      const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* bounds) const;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return m_mode; }
    // The source rectangle (in the unit's pixels) stretched onto the destination
    // rectangle, composited source-over; outside the source the attributes' wrap mode
    // decides (without attributes: transparent).
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight,
                     Unit srcUnit, const ImageAttributes* attributes = nullptr);
    Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                     Unit srcUnit, const ImageAttributes* attributes = nullptr);
    Status GetLastStatus() const { return m_lastStatus; }

private:
    struct Canvas;
    friend struct Canvas;
    bool LoadFromDC();
    void StoreToDC();
    Status Paint(const char* op, const Brush* brush, const Pen* pen, const std::function<void(void*)>& path);

    Image* m_target = nullptr;
    HDC m_dc = nullptr;
    std::unique_ptr<Image> m_shadow; // the context's pixels while drawing into an HDC
    SmoothingMode m_smoothing = SmoothingModeDefault;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    InterpolationMode m_mode = InterpolationModeBilinear;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus
