#pragma once
// The drawing routines' own scratch context: a memory context compatible with a reference
// (the screen when none is given) that holds one bitmap for the length of a scope, puts the
// previous one back and goes; an owned bitmap goes with it.
#include "platform/win/gdi/RasterDC.h"

class ScopedMemoryDC {
public:
    enum Ownership { kBorrowed, kOwned };

    ScopedMemoryDC(HGDIOBJ bitmap, Ownership ownership, HDC reference = nullptr)
        : m_bitmap(bitmap), m_owned(ownership == kOwned)
    {
        HDC screen = reference ? nullptr : ::GetDC(nullptr);
        m_dc = ::CreateCompatibleDC(reference ? reference : screen);
        if (screen)
            ::ReleaseDC(nullptr, screen);
        if (m_dc && m_bitmap)
            m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    ~ScopedMemoryDC()
    {
        if (m_dc) {
            if (m_previous)
                ::SelectObject(m_dc, m_previous);
            ::DeleteDC(m_dc);
        }
        if (m_owned && m_bitmap)
            ::DeleteObject(m_bitmap);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;

    bool Ok() const { return m_dc && m_bitmap && m_previous; }
    operator HDC() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_bitmap;
    HGDIOBJ m_previous = nullptr;
    bool m_owned;
};

// A bitmap of the screen's format.
inline HBITMAP ScreenCompatibleBitmap(int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

// The description of a bottom-up BI_RGB device-independent bitmap.
inline BITMAPINFO DibInfo(int width, int height, WORD bitsPerPixel)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = bitsPerPixel;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}
