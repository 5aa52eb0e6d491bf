#pragma once
// Our stand-in for the parts of GDI+ the program uses: pictures loaded from files (BMP,
// PNG, JPEG), 32-bit bitmaps with locked pixel access, and a drawing surface that
// stretches one image into another with the chosen interpolation and edge wrap.
// Every call answers a Status; nothing throws.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Guid.h"
#include "platform/win/Types.h"

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;

enum Status {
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

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };

enum InterpolationMode {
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

enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };

// Pixel formats: 0xAARRGGBB in memory as a 32-bit value per pixel. The RGB format has no
// alpha: it is drawn as opaque and its top byte is written as 0xFF.
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};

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

class HVN_PLATFORM_API Graphics {
public:
    // Draws into a bitmap (the image must be a Bitmap that is not locked).
    explicit Graphics(Image* target);
    static Graphics* FromImage(Image* target);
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
    Image* m_target = nullptr;
    InterpolationMode m_mode = InterpolationModeBilinear;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus
