#pragma once
// The small picture kit of dialogs and tool pages: 8-bit palette bitmaps loaded from
// bitmap resources (plain or RLE8), single palette entries recoloured to blend a picture
// into its dialog, drawn one to one through a memory context (a DIB section, or a device
// bitmap made at each drawing) or straight from the pixels; printers get halftoned
// transfers, and on older systems an intermediate bitmap of grey or colour.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "visual/DynObjects.h"

namespace vis {

// A 256-entry logical palette with its GDI palette.
class IVPalette {
public:
    IVPalette();
    IVPalette(const IVPalette&) = delete;
    IVPalette& operator=(const IVPalette&) = delete;
    virtual ~IVPalette();

    // Entries 0..n-1 from first to last (n at least 2), flags of first on all.
    void SetGradient(PALETTEENTRY first, PALETTEENTRY last, int n);
    void SetFromColourTable(const RGBQUAD* table);
    // The entries as a DIB colour table.
    std::vector<RGBQUAD> GetColourTable() const;
    void CopyFrom(const IVPalette& other);
    // Turns colour into the index colour of the nearest entry (tried from the search start
    // on); the squared distance, 0 for an exact match.
    float FindNearestIndex(PALETTEENTRY& colour) const;
    // Sets one entry, raising the entry count to cover it.
    void SetEntry(uint8_t index, PALETTEENTRY colour);

    const PALETTEENTRY& Entry(int index) const { return m_entries[size_t(index)]; }
    uint16_t Count() const { return m_count; }
    uint16_t Version() const { return m_version; }
    uint8_t searchStart = 0;
    HPALETTE Handle() const { return m_handle; }

private:
    void Publish(unsigned start, unsigned count);

    HPALETTE m_handle = nullptr;
    uint16_t m_version = 0x300;
    uint16_t m_count = 256;
    PALETTEENTRY m_entries[256] = {};
};

class HCNTIVPalette : public HCNT, public IVPalette {};

// The palette handle of bitmaps: made on first need.
class MHPalette : public MHBase<HCNTIVPalette> {
public:
    void Create() { Adopt(new HCNTIVPalette); }
    IVPalette& GetOrCreate()
    {
        if (!*this)
            Create();
        return *Get();
    }
};

// Pixels row after row, owned or lent.
template <typename T>
class MImage {
public:
    MImage() = default;
    MImage(const MImage&) = delete;
    MImage& operator=(const MImage&) = delete;
    virtual ~MImage() { Reset(); }

    void Attach(T* data, uint32_t stride, uint32_t rows)
    {
        Reset();
        m_sizes[0] = stride;
        m_sizes[1] = rows;
        m_sizes[2] = 0;
        Recount();
        m_data = data;
        m_owns = false;
    }
    bool Allocate(uint32_t stride, uint32_t rows)
    {
        if (m_data && m_sizes[0] == stride && m_sizes[1] == rows && m_sizes[2] == 0)
            return true;
        Reset();
        m_sizes[0] = stride;
        m_sizes[1] = rows;
        Recount();
        if (m_total == 0xFFFFFFFFu) {
            Reset();
            return false;
        }
        m_data = new (std::nothrow) T[m_total]();
        if (!m_data) {
            Reset();
            return false;
        }
        m_owns = true;
        return true;
    }
    void Reset()
    {
        if (m_owns)
            delete[] m_data;
        m_data = nullptr;
        m_used = 0;
        m_sizes[0] = m_sizes[1] = m_sizes[2] = 0;
        m_total = 0;
        m_owns = true;
    }

    T* Data() const { return m_data; }
    uint32_t Stride() const { return m_sizes[0]; }
    uint32_t Rows() const { return m_sizes[1]; }
    uint32_t TotalSize() const { return m_total; }
    uint32_t UsedSizes() const { return m_used; }
    const char* Orientation() const { return m_orientation; }

private:
    // All bits set when the product leaves 32 bits.
    void Recount()
    {
        m_used = 0;
        while (m_used < 3 && m_sizes[m_used] != 0)
            ++m_used;
        uint64_t total = m_used ? 1 : 0;
        for (uint32_t i = 0; i < m_used; ++i) {
            total *= m_sizes[i];
            if (total > 0xFFFFFFFFull) {
                total = 0xFFFFFFFFull;
                break;
            }
        }
        m_total = uint32_t(total);
    }

    T* m_data = nullptr;
    uint32_t m_used = 0;
    uint32_t m_sizes[3] = {};
    char m_orientation[4] = {'R', 'B', 'P', 0};
    uint32_t m_total = 0;
    bool m_owns = true;
};

enum class Rle8Status { Ok, Overrun };

// Decodes RLE8 bytes into rows of stride bytes (a column counter wrapping at stride).
// Runs that would write past the rows fail with Overrun; decoding stops at the end of
// the bytes or at the end-of-bitmap code, the rest of the pixels left zero.
Rle8Status DecodeRle8(const uint8_t* source, size_t size, uint8_t* pixels, size_t stride, size_t rows);

struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

class IVBitmap {
public:
    enum Storage : uint16_t { kNone = 0, kSection = 1, kOwnBuffer = 2, kBufferAndDC = 3, kDeviceBitmap = 4 };
    enum Method : uint16_t { kStretchDib = 1, kStretchBlt = 2, kSetDibits = 3 };

    IVBitmap();
    IVBitmap(const IVBitmap&) = delete;
    IVBitmap& operator=(const IVBitmap&) = delete;
    virtual ~IVBitmap();

    // An 8-bit RT_BITMAP resource of the current resource module.
    bool LoadBitmapResource(unsigned id);
    // The same from the resource's bytes (header, 256 colours, pixels).
    bool LoadFromBytes(const uint8_t* bytes, size_t size);
    bool Create8Bit(int width, int height);
    // Any bit and plane count, the bitmap's palette a copy of the given one: a DIB section
    // for one plane, a device bitmap made at each drawing for more.
    bool Create(int width, int height, int bitsPerPixel, int planes, const IVPalette& palette, CDC* dc);
    // The memory context to draw with, or null (nothing to draw, or storage without one).
    CDC* BeginDraw(CDC* dc);
    // The source rectangle (0, 0, sourceWidth, sourceHeight) into (x, y, width, height);
    // printing contexts go through DrawForPrinter.
    void Draw(CDC* dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight);
    void DrawForPrinter(CDC* dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight);
    void EndDraw(CDC* dc);
    // Recolours the palette entry the pixel (x, y) uses; false for other than 8-bit bitmaps
    // and pixels outside the picture.
    bool SetPixelPaletteColour(PALETTEENTRY colour, int x, int y);
    void UpdateColourTable();
    void Reset();

    // 1 no context; else 8 for one plane of one bit, with 4 when the output and attribute
    // contexts differ or else 2 when printing; 1 for a plain screen context.
    static int ClassifyDevice(const CDC* dc);

    const BitmapInfo256& Info() const { return m_info; }
    int Width() const { return m_width; }
    uint16_t StorageKind() const { return m_storage; }
    uint16_t PixelFormat() const { return m_format; }
    uint16_t DrawMethod() const { return m_method; }
    void SetDrawMethod(uint16_t method) { m_method = method; }
    const MImage<uint8_t>& Image() const { return m_image; }
    MHPalette& Palette() { return m_palette; }
    // Sets the storage kind and makes the storage (own buffer: no context).
    bool CreateStorage(uint16_t kind, CDC* dc);

    bool useStretchMode = true;
    int stretchMode = COLORONCOLOR;

private:
    void Blit(HDC dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight);
    void RealizeInto(CDC* dc);
    bool MakeMemoryDC(CDC* dc);
    void SelectBitmap();
    void DropMemoryDC();
    void DrawThroughIntermediate(CDC* dc, int deviceClass, int x, int y, int width, int height, int sourceWidth,
                                 int sourceHeight);

    BitmapInfo256 m_info{};
    uint16_t m_storage = kNone;
    uint16_t m_format = 0;
    uint16_t m_method = 0;
    int m_width = 0;
    bool m_forceBackground = false;
    MImage<uint8_t> m_image;
    MHPalette m_palette;
    HPALETTE m_memoryOldPalette = nullptr;
    HPALETTE m_targetOldPalette = nullptr;
    COLORREF m_oldBk = 0;
    COLORREF m_oldText = 0;
    std::unique_ptr<CDC> m_memoryDC;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldObject = nullptr;
};

class IVBitmapPAL : public IVBitmap {};

} // namespace vis
