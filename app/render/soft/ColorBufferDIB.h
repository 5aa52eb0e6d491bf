#pragma once
// The software colour buffer: a 32-bit DIB section selected into a memory context of its
// own, bottom-up unless asked otherwise; rows of the picture are counted from the top.
#include <vector>

#include "platform/win/gdi/DrawDib.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "render/ColorBuffer.h"

class IVColorBufferDIB : public IVColorBuffer {
public:
    explicit IVColorBufferDIB(bool topDown = false) : m_topDown(topDown) {}
    ~IVColorBufferDIB() override { Release(); }
    IVColorBufferDIB(const IVColorBufferDIB&) = delete;
    IVColorBufferDIB& operator=(const IVColorBufferDIB&) = delete;

    bool Lock() override { return true; }
    void Unlock() override {}
    uint32_t* GetBits() override { return m_bits; }
    HDC GetHDC() override;
    // Red and blue exchanged.
    uint32_t ToNative(uint32_t rgba) const override
    {
        return (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
    }
    void Fill(COLORREF colour) override;
    // Darkens by one step of each nonzero channel every height / (largest channel) + 4 rows
    // of pixel memory, from its first row.
    void FillGradient(COLORREF colour) override;
    void BlitTo(IVColorBuffer* target, const RECT& rect) override;
    void Present(CDC* dc) override;
    // False, with no pixels, when the DIB section or its context cannot be made.
    bool Create(int width, int height) override;
    void Release() override;
    std::unique_ptr<IVColorBufferCopy> CreateCopy() override;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    bool IsTopDown() const { return m_topDown; }
    const BITMAPINFO& GetInfo() const { return m_info; }
    // The pixel of picture row y (0 at the top), in native order; null outside.
    uint32_t* PixelAt(int x, int y);

private:
    // Draws picture rectangle `source` of the pixels onto `dest` of the context.
    void Stretch(HDC dc, const RECT& dest, const RECT& source) const;

    bool m_topDown;
    int m_width = 0, m_height = 0, m_stride = 0;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    HDC m_dc = nullptr;
    HDRAWDIB m_drawing = nullptr; // opened with the buffer
    uint32_t* m_bits = nullptr;
    BITMAPINFO m_info{};
    friend class IVColorBufferCopy_DIB;
};

// A captured picture drawn 1:1 from (srcX, srcY) onto the context; only SRCCOPY is drawn.
void DrawCapturedPicture(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop, const BITMAPINFO& info,
                         const std::vector<uint32_t>& pixels);

// The pixels of a DIB buffer as they were at the last capture.
class IVColorBufferCopy_DIB : public IVColorBufferCopy {
public:
    explicit IVColorBufferCopy_DIB(IVColorBufferDIB& buffer) : m_buffer(buffer) {}
    void Capture() override;
    // 1:1 from the picture at (srcX, srcY); only SRCCOPY is drawn.
    void BitBltTo(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, DWORD rop) override;

private:
    IVColorBufferDIB& m_buffer;
    BITMAPINFO m_info{};
    std::vector<uint32_t> m_pixels;
};
