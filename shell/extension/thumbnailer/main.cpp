// corvan-thumbnailer -s <size> <project> <png>: the desktop's thumbnailer for project files
// (share/thumbnailers/corvan.thumbnailer). It writes the project's stored preview as a
// size x size PNG, or nothing and a non-zero exit. File managers run it on whatever lands
// in a folder, often sandboxed: it reads no settings, no HOME and no registry.
//
// It goes the shell's way: the shell extension library beside this program, its router
// from the class object, IPersistFile::Load, IExtractImage::GetLocation and Extract.
#include <dlfcn.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "platform/com/ComServer.h"
#include "platform/com/ShellExtensions.h"
#include "platform/com/ShellLink.h"
#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/CodePage.h"
#include "platform/win/gdi/RasterDC.h"

namespace {

constexpr long kMaxThumbnailSide = 4096;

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

const CLSID kThumbnailRouter = {0x79CA7880, 0x17DF, 0x479E, {0x84, 0x59, 0x77, 0x16, 0xFB, 0x78, 0xCC, 0xAA}};

// The folder of this program, from the kernel's link to it (not from argv[0]).
std::string ThumbnailerFolder()
{
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size())
        return std::string();
    path.resize(size_t(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

// The router's thumbnail of the file, or null; why not in `why`.
HBITMAP ExtractThumbnail(const std::wstring& path, int32_t size, const char*& why)
{
    const std::string folder = ThumbnailerFolder();
    void* library = folder.empty() ? nullptr : ::dlopen((folder + "libCorvanShell.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getClassObject =
        library ? reinterpret_cast<GetClassObjectFn>(::dlsym(library, "DllGetClassObject")) : nullptr;
    why = "the shell extension library libCorvanShell.so is not beside the program";
    if (!getClassObject)
        return nullptr;
    IClassFactory* factory = nullptr;
    IPersistFile* file = nullptr;
    IExtractImage* extract = nullptr;
    HBITMAP bitmap = nullptr;
    why = "the shell extension library does not serve thumbnails";
    if (SUCCEEDED(getClassObject(kThumbnailRouter, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract)))) {
        why = "no readable project file with a preview picture";
        const SIZE wanted{size, size};
        DWORD flags = 0;
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
            SUCCEEDED(extract->GetLocation(nullptr, 0, nullptr, &wanted, 32, &flags)) &&
            FAILED(extract->Extract(&bitmap)))
            bitmap = nullptr;
    }
    if (extract)
        extract->Release();
    if (file)
        file->Release();
    if (factory)
        factory->Release();
    // The library stays loaded: the bitmap belongs to the platform, not to it, but nothing
    // is gained by unloading it just before the program ends.
    return bitmap;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0)
        return Usage();
    char* end = nullptr;
    errno = 0;
    const long size = std::strtol(argv[2], &end, 10);
    // Desktops ask for 128 to 1024 pixels (twice that on dense screens); a larger square
    // would only make a run that files can trigger take hundreds of megabytes.
    if (errno != 0 || end == argv[2] || *end != '\0' || size <= 0 || size > kMaxThumbnailSide)
        return Fail(argv[2], "the size is not a number of pixels from 1 to 4096");
    const char* input = argv[3];
    const char* output = argv[4];

    const std::wstring path = hvn::win::Utf8ToWide(input);
    const char* why = "";
    HBITMAP bitmap = ExtractThumbnail(path, int32_t(size), why);
    if (!bitmap)
        return Fail(input, why);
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
