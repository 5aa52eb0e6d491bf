/*
 * Keeps a picture in a GDI DIB section and moves it to and from encoded files and streams. Both
 * Load calls collect the encoded bytes and meet in LoadBytes, which decodes them and lets Create
 * build a 32-bit top-down section. Save goes the other way, from the section through a top-down
 * pixel array to the encoder. The cached memory context has the bitmap selected, so it must go
 * before the bitmap does.
 */
#include "platform/mfc/AtlImage.h"

#include <cstring>
#include <string>

#include "platform/gdiplus/ImageEncode.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID ImageFormatBMP = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace {

constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);

// Keeps 0 as success and puts other codes into the Win32 range of HRESULTs: 2 becomes 0x80070002.
HRESULT FromWin32(DWORD error)
{
    return error ? static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu)) : 0;
}

bool Same(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

CImage::~CImage()
{
    Destroy();
}

BOOL CImage::Create(int width, int height, int bitsPerPixel, DWORD flags)
{
    // The old picture goes before the arguments are checked, so a failed Create leaves the image
    // empty.
    Destroy();
    if (width <= 0 || height == 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bitsPerPixel);
    m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (!m_bitmap)
        return FALSE;
    m_width = width;
    m_height = height < 0 ? -height : height;
    m_topDown = height < 0;
    m_bpp = bitsPerPixel;
    // Without the flag the fourth byte is taken as unused and Save writes the pixels opaque.
    m_alpha = bitsPerPixel == 32 && (flags & createAlphaChannel);
    return TRUE;
}

void CImage::Destroy()
{
    if (m_dc) {
        // A bitmap should not be deleted while it is selected, so the former one goes back in
        // first. A context still held from GetDC becomes invalid here, whatever the use count
        // says.
        SelectObject(m_dc, m_oldBitmap);
        DeleteDC(m_dc);
        m_dc = nullptr;
        m_dcUses = 0;
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_bpp = 0;
}

int CImage::GetPitch() const
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes.
    const int stride = ((m_width * m_bpp + 31) / 32) * 4;
    return m_topDown ? stride : -stride;
}

void* CImage::GetBits()
{
    if (!m_bits)
        return nullptr;
    auto* base = static_cast<uint8_t*>(m_bits);
    // Bottom-up sections store the top row last, so with 2 rows of 12 bytes the top one starts at
    // byte 12; adding the negative pitch then leads to the next row down.
    return m_topDown ? base : base + size_t(m_height - 1) * size_t(-GetPitch());
}

HDC CImage::GetDC() const
{
    if (!m_bitmap)
        return nullptr;
    if (!m_dc) {
        m_dc = CreateCompatibleDC(nullptr);
        if (!m_dc)
            return nullptr;
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
    }
    ++m_dcUses;
    return m_dc;
}

void CImage::ReleaseDC() const
{
    if (!m_dc || --m_dcUses > 0)
        return;
    SelectObject(m_dc, m_oldBitmap);
    DeleteDC(m_dc);
    m_dc = nullptr;
}

HRESULT CImage::Save(const wchar_t* fileName, const GUID& fileType) const
{
    if (!m_bitmap || !fileName)
        return kFail;
    using hvn::gdiplus::ImageFormat;
    ImageFormat format = ImageFormat::Unknown;
    if (Same(fileType, GUID_NULL))
        format = hvn::gdiplus::FormatForFileName(fileName);
    else if (Same(fileType, ImageFormatBMP))
        format = ImageFormat::Bmp;
    else if (Same(fileType, ImageFormatJPEG))
        format = ImageFormat::Jpeg;
    else if (Same(fileType, ImageFormatPNG))
        format = ImageFormat::Png;
    if (format == ImageFormat::Unknown)
        return kFail;
    // What GDI drew (OpenGL included) reaches the pixels first.
    HDC dc = GetDC();
    if (dc)
        GetPixel(dc, 0, 0);
    if (dc)
        ReleaseDC();
    hvn::gdiplus::DecodedImage image;
    image.width = uint32_t(m_width);
    image.height = uint32_t(m_height);
    try {
        image.pixels.resize(size_t(m_width) * size_t(m_height));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    const size_t stride = size_t(((m_width * m_bpp + 31) / 32) * 4), px = size_t(m_bpp / 8);
    const auto* base = static_cast<const uint8_t*>(m_bits);
    for (int y = 0; y < m_height; ++y) {
        // The array wants the top row first, so a bottom-up section is read from its end: with 10
        // rows, y 0 comes from row 9.
        const uint8_t* row = base + size_t(m_topDown ? y : m_height - 1 - y) * stride;
        for (int x = 0; x < m_width; ++x) {
            const uint8_t* p = row + size_t(x) * px;
            const uint32_t a = m_alpha ? p[3] : 255u;
            // Packs as 0xAARRGGBB from bytes stored blue first: hex 10, 20, 30 without alpha
            // become 0xFF302010.
            image.pixels[size_t(y) * size_t(m_width) + size_t(x)] =
                a << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    std::vector<uint8_t> bytes;
    if (!hvn::gdiplus::Encode(format, image, m_alpha, bytes))
        return kFail;
    return FromWin32(hvn::gdiplus::WritePictureFile(fileName, bytes));
}

HRESULT CImage::Load(const wchar_t* fileName)
{
    if (!fileName)
        return kFail;
    const std::string path = hvn::win::ToFsPath(std::wstring_view(fileName));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return FromWin32(hvn::win::ErrnoToWin32(errno));
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Encoded input may hold up to 1 GiB; the check follows the append, so memory can pass
        // that by one buffer.
        if (bytes.size() > (size_t(1) << 30)) {
            std::fclose(f);
            return kOutOfMemory;
        }
    }
    std::fclose(f);
    return LoadBytes(bytes);
}

HRESULT CImage::Load(IStream* stream)
{
    if (!stream)
        return kFail;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(buffer, sizeof buffer, &read);
        if (FAILED(hr))
            return hr;
        if (read > sizeof buffer)
            return kFail;
        bytes.insert(bytes.end(), buffer, buffer + read);
        if (bytes.size() > (size_t(1) << 30))
            return kOutOfMemory;
        // A short read is not the end; only S_FALSE or 0 bytes is.
        if (hr == S_FALSE || read == 0)
            break;
    }
    return LoadBytes(bytes);
}

HRESULT CImage::LoadBytes(const std::vector<uint8_t>& bytes)
{
    hvn::gdiplus::DecodedImage image;
    // Decoding comes before Create, so data that cannot be decoded leaves the present picture as
    // it was.
    if (!hvn::gdiplus::DecodeImage(bytes.data(), bytes.size(), image))
        return kFail;
    // Top-down BGRA with the picture's own (straight) alpha.
    if (!Create(int(image.width), -int(image.height), 32, createAlphaChannel))
        return kOutOfMemory;
    auto* out = static_cast<uint32_t*>(m_bits);
    // At 32 bits rows have no padding and the section is top-down, so one index runs through both.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        out[i] = image.pixels[i];
    return 0;
}
