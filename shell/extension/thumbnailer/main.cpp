// corvan-thumbnailer -s <size> <project> <png>: the desktop's thumbnailer for project files
// (share/thumbnailers/corvan.thumbnailer). It writes the project's stored preview as a
// size x size PNG, or nothing and a non-zero exit. File managers run it on whatever lands
// in a folder, often sandboxed: it reads no settings, no HOME and no registry.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/CodePage.h"
#include "shellext/PluginCorvan.h"

namespace {

int Usage()
{
    std::fputs("usage: corvan-thumbnailer -s <size> <project file> <output PNG>\n", stderr);
    return 2;
}

int Fail(const char* path, const char* why)
{
    std::fprintf(stderr, "corvan-thumbnailer: %s: %s\n", path, why);
    return 1;
}

// The bitmap's pixels as 0xAARRGGBB, top row first; its rows are bottom-up BGRA.
bool ThumbnailPixels(HBITMAP bitmap, int32_t size, hvn::gdiplus::DecodedImage& image)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> rows(size_t(size) * size_t(size) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = dc ? GetDIBits(dc, bitmap, 0, UINT(size), rows.data(), &info, DIB_RGB_COLORS) : 0;
    if (dc)
        DeleteDC(dc);
    if (lines != size)
        return false;
    image.width = uint32_t(size);
    image.height = uint32_t(size);
    image.pixels.resize(size_t(size) * size_t(size));
    for (int32_t y = 0; y < size; ++y) {
        const uint8_t* row = rows.data() + size_t(size - 1 - y) * size_t(size) * 4;
        uint32_t* out = image.pixels.data() + size_t(y) * size_t(size);
        for (int32_t x = 0; x < size; ++x, row += 4)
            out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0)
        return Usage();
    char* end = nullptr;
    errno = 0;
    const long size = std::strtol(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || size <= 0 || size > 0x7FFF)
        return Fail(argv[2], "the size is not a number of pixels from 1 to 32767");
    const char* input = argv[3];
    const char* output = argv[4];

    const std::wstring path = hvn::win::Utf8ToWide(input);
    std::unique_ptr<HvnShellExtension::IPlugin> plugin = CreateCorvanPlugin();
    auto* thumbnails = dynamic_cast<HvnShellExtension::IThumbnail*>(plugin.get());
    if (!thumbnails)
        return Fail(input, "no thumbnails for this file type");
    plugin->SetFiles({path});
    const SIZE wanted{int32_t(size), int32_t(size)};
    thumbnails->SetSize(&wanted);
    HBITMAP bitmap = thumbnails->GetThumbnail(path);
    if (!bitmap)
        return Fail(input, "no readable project file with a preview picture");
    hvn::gdiplus::DecodedImage image;
    const bool drawn = ThumbnailPixels(bitmap, int32_t(size), image);
    DeleteObject(bitmap);
    std::vector<uint8_t> png;
    if (!drawn || !hvn::gdiplus::EncodePng(image, false, png))
        return Fail(input, "the preview could not be turned into a PNG picture");
    // Through a temporary beside the output and a rename: no half-written thumbnail.
    if (hvn::gdiplus::WritePictureFile(hvn::win::Utf8ToWide(output), png) != 0)
        return Fail(output, "cannot write the thumbnail there");
    return 0;
}
