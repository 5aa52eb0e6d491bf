/*
 * Loads a picture file through GDI+ and stores it as a square, opaque bitmap with its bottom row
 * first. The longer edge of the picture selects the side of the square, the picture is stretched
 * onto a canvas of that size, and the canvas is copied row by row. The original proportions
 * survive only in widthOverHeight. A failure returns false before any pixel of the image is
 * written.
 */
#include "kernel/mesh/textures/MStlTextureImageImport.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/gdiplus/Gdiplus.h"

int32_t TextureSideForPictureSize(int64_t n)
{
    // Ascending limits, first match wins: 47 gives 32, 48 gives 64, and 768 or more gives 1024.
    static const struct {
        int64_t below;
        int32_t side;
    } kSteps[] = {{3, 2}, {7, 4}, {12, 8}, {24, 16}, {48, 32}, {96, 64}, {192, 128}, {384, 256}, {768, 512}};
    for (const auto& step : kSteps)
        if (n < step.below)
            return step.side;
    return 1024;
}

namespace {

// GDI+ for the length of one load.
class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        m_ok = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (m_ok)
            Gdiplus::GdiplusShutdown(m_token);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool Ok() const { return m_ok; }

private:
    ULONG_PTR m_token = 0;
    bool m_ok = false;
};

} // namespace

bool LoadTextureImage(MStlTextureImage& image, const wchar_t* path)
{
    if (!path)
        return false;
    // Declared ahead of the picture and the canvas so that it is destroyed after them; GDI+
    // objects must be gone before shutdown.
    GdiplusSession session;
    if (!session.Ok())
        return false;
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(path));
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok)
        return false;
    const uint32_t w = picture->GetWidth(), h = picture->GetHeight();
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit = Gdiplus::UnitPixel;
    if (w == 0 || h == 0 || picture->GetBounds(&bounds, &unit) != Gdiplus::Ok)
        return false;

    const int64_t n = std::max<int64_t>(w, h);
    const int32_t side = n > 1 ? TextureSideForPictureSize(n) : 1;
    // A bitmap without alpha, black to begin with: transparent parts of the picture
    // end up blended onto black.
    Gdiplus::Bitmap canvas(side, side, Gdiplus::PixelFormat32bppRGB);
    if (canvas.GetLastStatus() != Gdiplus::Ok)
        return false;
    {
        // The block ends the Graphics object before the canvas is locked for reading.
        Gdiplus::Graphics graphics(&canvas);
        Gdiplus::ImageAttributes attributes;
        if (graphics.GetLastStatus() != Gdiplus::Ok ||
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic) != Gdiplus::Ok ||
            attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY, 0xFF000000) != Gdiplus::Ok)
            return false;
        if (graphics.DrawImage(picture.get(), Gdiplus::RectF{0, 0, Gdiplus::REAL(side), Gdiplus::REAL(side)}, bounds.X,
                               bounds.Y, bounds.Width, bounds.Height, unit, &attributes) != Gdiplus::Ok)
            return false;
    }

    Gdiplus::BitmapData data;
    if (canvas.LockBits(nullptr, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return false;
    try {
        image.Resize(side, side);
    } catch (const std::bad_alloc&) {
        canvas.UnlockBits(&data);
        return false;
    }
    // Must follow Resize, which sets the ratio to 1 for a new square size. A 300 x 100 picture
    // gets side 256 and ratio 3.
    image.widthOverHeight = float(w) / float(h);
    // Bottom row first, fully opaque.
    const auto* scan0 = static_cast<const uint8_t*>(data.Scan0);
    for (int32_t y = 0; y < side; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(scan0 + size_t(y) * size_t(data.Stride));
        // With side 4, source row 0 lands in row 3. The top byte is unused in this pixel format,
        // so alpha is set explicitly.
        uint32_t* dst = image.pixels.data() + size_t(side - 1 - y) * size_t(side);
        for (int32_t x = 0; x < side; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    canvas.UnlockBits(&data);
    return true;
}
