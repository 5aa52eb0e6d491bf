// Pictures from anywhere: each decoder on the raw bytes, then the loaded bitmap stretched
// as texture import does (bicubic, mirrored edges) into a small square.
#include <cstdint>
#include "FuzzSupport.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        // Small pictures keep every run quick; the limit itself is what is exercised.
        hvn::gdiplus::SetMaxImagePixels(1 << 20);
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    hvn::gdiplus::DecodedImage image;
    hvn::gdiplus::DecodeBmp(data, size, image);
    // The relief tool's reader rules take other paths through the same decoder.
    const hvn::gdiplus::BmpReadRules rules{true, true, true};
    hvn::gdiplus::DecodeBmpWithRules(data, size, rules, image);
    hvn::gdiplus::DecodePng(data, size, image);
    hvn::gdiplus::DecodeJpeg(data, size, image);
    if (!once || !fuzz::WriteInput(data, size))
        return 0;
    const std::wstring name = hvn::win::Utf8ToWide(fuzz::InputPath());
    Gdiplus::Bitmap picture(name.c_str());
    if (picture.GetLastStatus() != Gdiplus::Ok)
        return 0;
    const INT side = size > 0 ? 1 + data[size - 1] % 16 : 4;
    Gdiplus::Bitmap canvas(side, side, Gdiplus::PixelFormat32bppRGB);
    Gdiplus::Graphics graphics(&canvas);
    graphics.SetInterpolationMode(size % 2 ? Gdiplus::InterpolationModeHighQualityBicubic
                                           : Gdiplus::InterpolationModeBilinear);
    Gdiplus::ImageAttributes attributes;
    attributes.SetWrapMode(Gdiplus::WrapMode(size % 5), 0xFF000000);
    graphics.DrawImage(&picture, Gdiplus::RectF{0, 0, Gdiplus::REAL(side), Gdiplus::REAL(side)}, 0, 0,
                       Gdiplus::REAL(picture.GetWidth()), Gdiplus::REAL(picture.GetHeight()), Gdiplus::UnitPixel,
                       &attributes);
    return 0;
}
