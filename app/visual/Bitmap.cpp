#include "visual/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "common/strings/ResStringHooks.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/modules/Resource.h"

namespace vis {

namespace {

constexpr size_t kHeaderAndTable = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
constexpr uint32_t kRle8 = 1;

struct LogPalette256 {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
};

} // namespace

IVPalette::IVPalette()
{
    LogPalette256 logical{m_version, m_count, {}};
    m_handle = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
}

IVPalette::~IVPalette()
{
    if (m_handle)
        DeleteObject(m_handle);
}

void IVPalette::Publish(unsigned start, unsigned count)
{
    if (m_handle)
        SetPaletteEntries(m_handle, start, count, m_entries + start);
}

void IVPalette::SetGradient(PALETTEENTRY first, PALETTEENTRY last, int n)
{
    n = std::clamp(n, 2, 256);
    auto step = [&](BYTE a, BYTE b, int i) { return BYTE(int(a) + ((int(b) - int(a)) * i) / (n - 1)); };
    for (int i = 0; i < n; ++i)
        m_entries[i] = PALETTEENTRY{step(first.peRed, last.peRed, i), step(first.peGreen, last.peGreen, i),
                                    step(first.peBlue, last.peBlue, i), first.peFlags};
    m_count = std::max<uint16_t>(m_count, uint16_t(n));
    Publish(0, unsigned(n));
}

void IVPalette::SetFromColourTable(const RGBQUAD* table)
{
    for (int i = 0; i < 256; ++i)
        m_entries[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    m_count = 256;
    Publish(0, 256);
}

std::vector<RGBQUAD> IVPalette::GetColourTable() const
{
    std::vector<RGBQUAD> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = RGBQUAD{m_entries[i].peBlue, m_entries[i].peGreen, m_entries[i].peRed, 0};
    return table;
}

void IVPalette::CopyFrom(const IVPalette& other)
{
    m_version = other.m_version;
    m_count = other.m_count;
    std::copy(std::begin(other.m_entries), std::end(other.m_entries), std::begin(m_entries));
    searchStart = other.searchStart;
    Publish(0, 256);
}

void IVPalette::SetEntry(uint8_t index, PALETTEENTRY colour)
{
    m_entries[index] = colour;
    m_count = std::max<uint16_t>(m_count, index);
    Publish(index, 1);
}

float IVPalette::FindNearestIndex(PALETTEENTRY& colour) const
{
    if (colour.peFlags == 2)
        return 0.0f;
    float best = std::numeric_limits<float>::max();
    int bestIndex = 0;
    for (int n = 0; n < 256; ++n) {
        const int i = (searchStart + n) & 0xFF;
        // Signed differences: black is far from white.
        const int dr = int(m_entries[i].peRed) - int(colour.peRed);
        const int dg = int(m_entries[i].peGreen) - int(colour.peGreen);
        const int db = int(m_entries[i].peBlue) - int(colour.peBlue);
        if (dr == 0 && dg == 0 && db == 0) {
            colour = PALETTEENTRY{BYTE(i), 0, 0, 2};
            return 0.0f;
        }
        const float distance = float(dr * dr + dg * dg + db * db);
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    colour = PALETTEENTRY{BYTE(bestIndex), 0, 0, 2};
    return best;
}

Rle8Status DecodeRle8(const uint8_t* source, size_t size, uint8_t* pixels, size_t stride, size_t rows)
{
    const size_t total = stride * rows;
    if (stride == 0 || rows == 0)
        return size == 0 ? Rle8Status::Ok : Rle8Status::Overrun;
    size_t at = 0;     // next pixel written
    size_t column = 0; // at's column, kept as the decoder counts it
    size_t read = 0;
    // The buffer starts zero-filled, so skipped and unwritten pixels need only be passed.
    auto fill = [&](size_t n) {
        if (n > total - at)
            return false;
        std::memset(pixels + at, 0, n);
        at += n;
        return true;
    };
    while (size - read >= 2) {
        const uint8_t n = source[read];
        const uint8_t v = source[read + 1];
        read += 2;
        if (n > 0) {
            if (n > total - at)
                return Rle8Status::Overrun;
            std::memset(pixels + at, v, n);
            at += n;
            column = (column + n) % stride;
        } else if (v == 0) {
            if (column != 0 && !fill(stride - column))
                return Rle8Status::Overrun;
            column = 0;
        } else if (v == 1) {
            fill(total - at);
            return Rle8Status::Ok;
        } else if (v == 2) {
            if (size - read < 2)
                break;
            const size_t dx = source[read];
            const size_t dy = source[read + 1];
            read += 2;
            if (!fill(dy * stride + dx))
                return Rle8Status::Overrun;
            column = (column + dx) % stride;
        } else {
            const size_t k = std::min<size_t>(v, size - read);
            if (k > total - at)
                return Rle8Status::Overrun;
            std::memcpy(pixels + at, source + read, k);
            at += k;
            read += k;
            column = (column + k) % stride;
            // The pad byte of an odd run may be missing at the very end of the data.
            if ((read & 1) && read < size)
                ++read;
            if (k < v)
                break;
        }
    }
    return Rle8Status::Ok;
}

namespace {

bool SystemIsNt()
{
    // The high bit of the version word is clear on the NT line.
    return (GetVersion() & 0x80000000u) == 0;
}

HDC Output(const CDC* dc)
{
    return dc ? dc->m_hDC : nullptr;
}

HDC Attribute(const CDC* dc)
{
    return dc ? (dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC) : nullptr;
}

void ShowProviderMessage(unsigned id)
{
    // Without a provider the message is empty, but still shown.
    std::wstring text;
    HvnResLoadStringEx(text, id);
    MessageBoxW(nullptr, text.c_str(), L"", MB_OK);
}

// Row bytes of a DIB: planes x bits x width rounded up to whole 32-bit words.
uint64_t StrideOf(const BITMAPINFOHEADER& h)
{
    return ((uint64_t(h.biPlanes) * h.biBitCount * uint64_t(h.biWidth) + 31) / 8) & ~uint64_t(3);
}

uint64_t RowsOf(const BITMAPINFOHEADER& h)
{
    return uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
}

} // namespace

IVBitmap::IVBitmap() = default;

IVBitmap::~IVBitmap()
{
    Reset();
    m_palette.Release();
}

void IVBitmap::DropMemoryDC()
{
    if (!m_memoryDC)
        return;
    if (m_oldObject)
        SelectObject(m_memoryDC->m_hDC, m_oldObject);
    if (m_memoryOldPalette)
        SelectPalette(m_memoryDC->m_hDC, m_memoryOldPalette, FALSE);
    DeleteDC(m_memoryDC->Detach());
    m_memoryDC.reset();
}

void IVBitmap::Reset()
{
    m_info = BitmapInfo256{};
    DropMemoryDC();
    m_oldObject = nullptr;
    m_memoryOldPalette = nullptr;
    m_targetOldPalette = nullptr;
    m_image.Reset();
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_storage = kNone;
    m_format = 0;
    m_method = 0;
    m_width = 0;
    useStretchMode = true;
    stretchMode = COLORONCOLOR;
}

bool IVBitmap::LoadBitmapResource(unsigned id)
{
    HMODULE module = reinterpret_cast<HMODULE>(AfxGetResourceHandle());
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    return LoadFromBytes(static_cast<const uint8_t*>(bytes), SizeofResource(module, found));
}

bool IVBitmap::LoadFromBytes(const uint8_t* bytes, size_t size)
{
    // The resource must hold an 8-bit header, a full colour table and the pixels it
    // announces; anything shorter or different is refused before the bitmap changes.
    if (!bytes || size < kHeaderAndTable)
        return false;
    BitmapInfo256 info;
    std::memcpy(&info, bytes, kHeaderAndTable);
    const BITMAPINFOHEADER& h = info.header;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 8 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == std::numeric_limits<int32_t>::min())
        return false;
    const uint64_t rows = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
    const uint64_t rowBytes = ((uint64_t(h.biPlanes) * h.biBitCount * uint64_t(h.biWidth) + 31) / 32) * 4;
    const uint64_t pixelBytes = h.biSizeImage ? h.biSizeImage : rowBytes * rows;
    if (pixelBytes > size - kHeaderAndTable)
        return false;
    const uint8_t* pixels = bytes + kHeaderAndTable;

    MHPalette palette;
    palette.Create();
    palette->SetFromColourTable(info.colours);
    m_palette.Assign(palette);
    if (!Create8Bit(h.biWidth, h.biHeight))
        return false;
    uint8_t* target = m_image.Data();
    const size_t total = m_image.TotalSize();
    if (h.biCompression == BI_RGB) {
        std::memcpy(target, pixels, std::min<uint64_t>(pixelBytes, total));
    } else if (h.biCompression == kRle8) {
        if (DecodeRle8(pixels, size_t(pixelBytes), target, m_image.Stride(), m_image.Rows()) != Rle8Status::Ok) {
            Reset();
            return false;
        }
    }
    return true;
}

bool IVBitmap::Create8Bit(int width, int height)
{
    m_palette.GetOrCreate();
    if (!Create(width, height, 8, 1, *m_palette, nullptr))
        return false;
    m_format = 1;
    return true;
}

bool IVBitmap::Create(int width, int height, int bitsPerPixel, int planes, const IVPalette& palette, CDC* dc)
{
    // The palette may be this bitmap's own: its entries are taken before anything changes.
    const std::vector<RGBQUAD> table = palette.GetColourTable();
    Reset();
    if (width <= 0 || height == 0 || height == std::numeric_limits<int>::min() || width > 0x7FFFFFF8 ||
        bitsPerPixel <= 0 || bitsPerPixel > 32 || planes <= 0 || planes > 32)
        return false;
    m_width = width;
    BITMAPINFOHEADER& h = m_info.header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = (width + 3) & ~3;
    h.biHeight = height;
    h.biPlanes = WORD(planes);
    h.biBitCount = WORD(bitsPerPixel);
    h.biCompression = BI_RGB;
    std::copy(table.begin(), table.end(), m_info.colours);
    IVPalette& own = m_palette.GetOrCreate();
    if (&own != &palette)
        own.CopyFrom(palette);
    m_format = planes * bitsPerPixel <= 8 ? 4 : 5;
    return CreateStorage(planes == 1 ? kSection : kDeviceBitmap, dc);
}

bool IVBitmap::MakeMemoryDC(CDC* dc)
{
    HDC memory = CreateCompatibleDC(Output(dc));
    if (!memory)
        return false;
    m_memoryDC = std::make_unique<CDC>();
    m_memoryDC->Attach(memory);
    return true;
}

bool IVBitmap::CreateStorage(uint16_t kind, CDC* dc)
{
    const BITMAPINFOHEADER& h = m_info.header;
    const uint64_t stride = StrideOf(h);
    const uint64_t rows = RowsOf(h);
    if (stride > 0xFFFFFFFFu || rows > 0xFFFFFFFFu)
        return false;
    // Storage made before (by a creator) gives way to the kind asked for.
    DropMemoryDC();
    m_oldObject = nullptr;
    m_memoryOldPalette = nullptr;
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_image.Reset();
    m_storage = kind;
    switch (kind) {
    case kSection: {
        m_method = kStretchBlt;
        if (!MakeMemoryDC(dc))
            return false;
        HDC screen = dc ? nullptr : GetDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(dc ? Output(dc) : screen, reinterpret_cast<const BITMAPINFO*>(&m_info),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
        if (screen)
            ReleaseDC(nullptr, screen);
        if (!m_bitmap)
            return false;
        m_image.Attach(static_cast<uint8_t*>(bits), uint32_t(stride), uint32_t(rows));
        return true;
    }
    case kOwnBuffer:
        m_method = kStretchDib;
        return m_image.Allocate(uint32_t(stride), uint32_t(rows));
    case kBufferAndDC:
        m_method = kStretchBlt;
        return MakeMemoryDC(dc) && m_image.Allocate(uint32_t(stride), uint32_t(rows));
    case kDeviceBitmap:
        m_method = kStretchBlt;
        return MakeMemoryDC(dc);
    default:
        return true;
    }
}

void IVBitmap::SelectBitmap()
{
    HGDIOBJ old = SelectObject(m_memoryDC->m_hDC, m_bitmap);
    if (!m_oldObject)
        m_oldObject = old;
}

CDC* IVBitmap::BeginDraw(CDC* dc)
{
    m_forceBackground = false;
    if ((m_storage != kSection && m_storage != kBufferAndDC && m_storage != kDeviceBitmap) || !m_memoryDC)
        return nullptr;
    HDC memory = m_memoryDC->m_hDC;
    if (m_palette) {
        HPALETTE old = SelectPalette(memory, m_palette->Handle(), FALSE);
        if (!m_memoryOldPalette)
            m_memoryOldPalette = old;
    }
    m_oldBk = SetBkColor(memory, RGB(255, 255, 255));
    m_oldText = SetTextColor(memory, RGB(0, 0, 0));
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&m_info);
    if (m_storage == kBufferAndDC || m_storage == kDeviceBitmap) {
        // The device bitmap of the previous drawing, should EndDraw not have come.
        if (m_bitmap && !m_oldObject)
            DeleteObject(m_bitmap);
        if (m_oldObject)
            return m_memoryDC.get();
        m_bitmap = nullptr;
        if (m_storage == kBufferAndDC && dc && dc->IsPrinting()) {
            void* bits = nullptr;
            m_bitmap = CreateDIBSection(Output(dc), info, DIB_RGB_COLORS, &bits, nullptr, 0);
            // The section's rows count one plane whatever the header says; the image's
            // count them all, so a picture of several planes fills only what fits.
            const BITMAPINFOHEADER& h = m_info.header;
            const size_t sectionBytes = size_t((int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4) *
                                        size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
            if (m_bitmap && bits && m_image.Data())
                std::memcpy(bits, m_image.Data(), std::min(sectionBytes, size_t(m_image.TotalSize())));
        } else if (m_storage == kBufferAndDC) {
            m_bitmap = CreateDIBitmap(Output(dc), &m_info.header, CBM_INIT, m_image.Data(), info, DIB_RGB_COLORS);
        } else {
            m_bitmap = CreateDIBitmap(Output(dc), &m_info.header, 0, nullptr, info, DIB_RGB_COLORS);
        }
        if (!m_bitmap)
            return nullptr;
    }
    SelectBitmap();
    return m_memoryDC.get();
}

void IVBitmap::RealizeInto(CDC* dc)
{
    if (!m_palette)
        return;
    HPALETTE old = SelectPalette(Output(dc), m_palette->Handle(), m_forceBackground);
    if (!m_targetOldPalette)
        m_targetOldPalette = old;
    RealizePalette(Output(dc));
}

void IVBitmap::Draw(CDC* dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight)
{
    if (!dc)
        return;
    if (dc->IsPrinting()) {
        DrawForPrinter(dc, x, y, width, height, sourceWidth, sourceHeight);
        return;
    }
    int oldMode = 0;
    if (useStretchMode)
        oldMode = SetStretchBltMode(Output(dc), stretchMode);
    RealizeInto(dc);
    Blit(Output(dc), x, y, width, height, sourceWidth, sourceHeight);
    if (useStretchMode)
        SetStretchBltMode(Output(dc), oldMode);
}

void IVBitmap::Blit(HDC dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight)
{
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&m_info);
    if (m_method == kStretchDib && m_image.Data())
        StretchDIBits(dc, x, y, width, height, 0, 0, sourceWidth, sourceHeight, m_image.Data(), info, DIB_RGB_COLORS,
                      SRCCOPY);
    else if (m_method == kStretchBlt && m_memoryDC)
        StretchBlt(dc, x, y, width, height, m_memoryDC->m_hDC, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    else if (m_method == kSetDibits && m_image.Data() && sourceWidth > 0 && sourceHeight > 0)
        SetDIBitsToDevice(dc, x, y, DWORD(sourceWidth), DWORD(sourceHeight), 0, 0, 0, UINT(sourceHeight),
                          m_image.Data(), info, DIB_RGB_COLORS);
}

int IVBitmap::ClassifyDevice(const CDC* dc)
{
    if (!dc)
        return 1;
    HDC attribute = Attribute(dc);
    int kind = GetDeviceCaps(attribute, PLANES) == 1 && GetDeviceCaps(attribute, BITSPIXEL) == 1 ? 8 : 0;
    if (Output(dc) != attribute)
        kind |= 4;
    else if (dc->IsPrinting())
        kind |= 2;
    return (kind & 6) ? kind : 1;
}

void IVBitmap::DrawForPrinter(CDC* dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight)
{
    if (!dc)
        return;
    const int deviceClass = ClassifyDevice(dc);
    // Only systems before the NT line need the intermediate bitmap.
    if (!SystemIsNt() && deviceClass != 4) {
        DrawThroughIntermediate(dc, deviceClass, x, y, width, height, sourceWidth, sourceHeight);
        return;
    }
    HDC output = Output(dc);
    if (deviceClass == 4) {
        RealizeInto(dc);
        Blit(output, x, y, width, height, sourceWidth, sourceHeight);
        return;
    }
    const int oldMode = SetStretchBltMode(output, HALFTONE);
    const uint16_t method = m_method;
    // The DIB bits rather than the memory context: the driver halftones them itself.
    if (m_storage == kSection)
        m_method = kStretchDib;
    HPALETTE halftone = CreateHalftonePalette(Attribute(dc));
    HPALETTE old = halftone ? SelectPalette(output, halftone, FALSE) : nullptr;
    if (halftone)
        RealizePalette(output);
    Blit(output, x, y, width, height, sourceWidth, sourceHeight);
    if (halftone) {
        SelectPalette(output, old, TRUE);
        DeleteObject(halftone);
    }
    m_method = method;
    SetStretchBltMode(output, oldMode);
}

void IVBitmap::DrawThroughIntermediate(CDC* dc, int deviceClass, int x, int y, int width, int height,
                                       int sourceWidth, int sourceHeight)
{
    HDC output = Output(dc);
    HDC attribute = Attribute(dc);
    bool flip = m_info.header.biHeight < 0;
    if ((height < 0) != (sourceHeight < 0))
        flip = !flip;
    const bool stretches = (GetDeviceCaps(attribute, RASTERCAPS) & RC_STRETCHDIB) != 0;
    const uint16_t transfer = stretches ? kStretchDib : kSetDibits;
    const PALETTEENTRY black{0, 0, 0, 0}, white{255, 255, 255, 0};
    auto deviceSize = [&](int& w, int& h) {
        POINT corner{width, height};
        POINT origin{0, 0};
        LPtoDP(attribute, &corner, 1);
        LPtoDP(attribute, &origin, 1);
        w = std::abs(corner.x - origin.x);
        h = std::abs(corner.y - origin.y);
    };
    IVPalette ramp;
    int bits = 8;
    int w = sourceWidth, h = sourceHeight;
    if (deviceClass == 12) {
        ramp.SetGradient(black, white, 256);
        deviceSize(w, h);
    } else if (deviceClass == 10) {
        if (stretches) {
            ramp.SetGradient(black, white, 256);
        } else {
            // Sixteen greys; held in 8 bits a pixel, as the platform has no 4-bit pictures.
            ramp.SetGradient(black, white, 16);
            deviceSize(w, h);
        }
    } else if (deviceClass == 2) {
        if (!stretches) {
            ShowProviderMessage(6);
            return;
        }
        bits = std::min(int(m_info.header.biPlanes) * int(m_info.header.biBitCount), 24);
        if (bits <= 8 && m_palette)
            ramp.CopyFrom(*m_palette);
    } else {
        return;
    }
    w = std::abs(w);
    h = std::abs(h);
    IVBitmap intermediate;
    if (w == 0 || h == 0 || !intermediate.Create(w, h, bits, 1, ramp, dc)) {
        ShowProviderMessage(7);
        return;
    }
    intermediate.SetDrawMethod(transfer);
    if (CDC* memory = intermediate.BeginDraw(dc)) {
        const int oldMemoryMode = SetStretchBltMode(memory->m_hDC, HALFTONE);
        // Mirrored rectangles here run from their first row up to, not including, the
        // opposite edge: the flipped copy starts at row h to cover rows 0 to h - 1.
        Blit(memory->m_hDC, 0, flip ? h : 0, w, flip ? -h : h, sourceWidth, sourceHeight);
        SetStretchBltMode(memory->m_hDC, oldMemoryMode);
        const int oldMode = SetStretchBltMode(output, HALFTONE);
        intermediate.Blit(output, x, flip ? y - std::abs(height) + 1 : y, width, std::abs(height), w, h);
        SetStretchBltMode(output, oldMode);
    }
    intermediate.EndDraw(dc);
}

void IVBitmap::EndDraw(CDC* dc)
{
    if (m_targetOldPalette && dc)
        SelectPalette(Output(dc), m_targetOldPalette, TRUE);
    m_targetOldPalette = nullptr;
    if (!m_memoryDC)
        return;
    HDC memory = m_memoryDC->m_hDC;
    SetBkColor(memory, m_oldBk);
    SetTextColor(memory, m_oldText);
    if (m_memoryOldPalette)
        SelectPalette(memory, m_memoryOldPalette, FALSE);
    m_memoryOldPalette = nullptr;
    if (m_oldObject)
        SelectObject(memory, m_oldObject);
    m_oldObject = nullptr;
    if ((m_storage == kBufferAndDC || m_storage == kDeviceBitmap) && m_bitmap) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
}

bool IVBitmap::SetPixelPaletteColour(PALETTEENTRY colour, int x, int y)
{
    if (m_format != 1 || !m_image.Data() || x < 0 || y < 0 || uint32_t(x) >= m_image.Stride() ||
        uint32_t(y) >= m_image.Rows())
        return false;
    const uint8_t index = m_image.Data()[size_t(y) * m_image.Stride() + size_t(x)];
    m_palette.GetOrCreate().SetEntry(index, colour);
    UpdateColourTable();
    return true;
}

void IVBitmap::UpdateColourTable()
{
    const std::vector<RGBQUAD> table = m_palette.GetOrCreate().GetColourTable();
    std::copy(table.begin(), table.end(), m_info.colours);
    if (m_storage != kSection || !m_memoryDC || !m_bitmap)
        return;
    HDC memory = m_memoryDC->m_hDC;
    const bool selected = m_oldObject != nullptr;
    HGDIOBJ old = selected ? nullptr : SelectObject(memory, m_bitmap);
    SetDIBColorTable(memory, 0, 256, table.data());
    if (!selected)
        SelectObject(memory, old);
}

} // namespace vis
