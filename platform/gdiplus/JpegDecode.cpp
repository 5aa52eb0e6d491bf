// JPEG through libjpeg: grey, YCbCr/RGB and (Adobe) CMYK pictures. A stream that ends
// early or whose entropy-coded data is damaged is refused rather than padded with grey.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/gdiplus/ImageDecode.h"
#include "platform/gdiplus/JpegErrorManager.h"

namespace hvn::gdiplus {

namespace {

using JpegError = JpegErrorManager;

// Holds no object with a destructor: a libjpeg error jumps straight out of it.
bool Decode(jpeg_decompress_struct& cinfo, JpegError& err, const uint8_t* data, size_t size,
            DecodedImage& out, std::vector<uint8_t>& row)
{
    // Fatal errors and the damage warnings land here. cinfo, out and row belong to DecodeJpeg,
    // which cleans up after a false answer.
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    // Checked right after the header, before jpeg_start_decompress and the pixel vector take
    // memory in proportion to the size.
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height))
        return false;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so both kinds come out as CMYK and the
    // loop below finishes the conversion.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const uint32_t width = cinfo.output_width, height = cinfo.output_height;
    const int components = cinfo.output_components;
    // The loop steps 1, 4 or 3 bytes per pixel, so the output must have exactly this shape.
    if (width != cinfo.image_width || height != cinfo.image_height || components != (grey ? 1 : cmyk ? 4 : 3))
        return false;
    const bool adobeInverted = cmyk && cinfo.saw_Adobe_marker;
    row.resize(size_t(width) * size_t(components));
    out.pixels.resize(size_t(width) * height);
    out.width = width;
    out.height = height;
    while (cinfo.output_scanline < height) {
        const uint32_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            return false;
        uint32_t* dst = out.pixels.data() + size_t(y) * width;
        const uint8_t* s = row.data();
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t r, g, b;
            if (grey) {
                r = g = b = s[x];
            } else if (!cmyk) {
                r = s[3 * x];
                g = s[3 * x + 1];
                b = s[3 * x + 2];
            } else {
                uint32_t c = s[4 * x], m = s[4 * x + 1], yy = s[4 * x + 2], k = s[4 * x + 3];
                // Adobe files store the inks inverted, with 255 meaning no ink. Other files are
                // flipped to the same sense, so one formula serves both.
                if (!adobeInverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Multiplies the light left by the ink and by black, rounded: c = 128 and k = 128
                // give (16384 + 127) / 255 = 64.
                r = (c * k + 127) / 255;
                g = (m * k + 127) / 255;
                b = (yy * k + 127) / 255;
            }
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    // This reads on to the end marker, so a stream cut off after its last row can still raise a
    // warning and be refused.
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out)
{
    out = DecodedImage();
    if (!data || SniffImageFormat(data, size) != ImageFormat::Jpeg)
        return false;
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    err.Install(cinfo);
    std::vector<uint8_t> row;
    const bool ok = Decode(cinfo, err, data, size, out, row);
    // Runs after success and failure alike; a zeroed cinfo that was never created is left alone.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        out = DecodedImage();
    return ok;
}

} // namespace hvn::gdiplus
