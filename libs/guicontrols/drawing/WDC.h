#pragma once
// Off-screen pictures. WDC is the double buffer windows paint into and copy to the screen
// in one blit; it can grab pixels from a context, hand out its pixels as 24-bit rows and
// save itself as a BMP file. CBmpDC (a monochrome stamp) and CMemDC (a flicker-free paint
// context over a target's clip box) are the library's own helpers.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxGdi.h"

class HVN_GUI_API WDC {
public:
    // A picture compatible with the screen, or with the reference context.
    WDC(LONG width, LONG height);
    WDC(CDC* reference, LONG width, LONG height);
    virtual ~WDC();
    WDC(const WDC&) = delete;
    WDC& operator=(const WDC&) = delete;

    CDC* GetDC() { return &m_dc; }
    LONG GetWidth() const { return m_width; }
    LONG GetHeight() const { return m_height; }

    // The whole picture to the point; a null target is the screen.
    void Draw(CDC* target, CPoint point);
    // Width x height pixels of the source from the rectangle's top-left corner.
    bool Grab(CDC* source, const CRect& rect);
    // A new[] array of 24-bit rows, bottom row first, each padded to 4 bytes; the caller
    // frees it with delete[]. False (the pointer untouched) for a picture of 8 bits or
    // fewer a pixel; false with a null pointer when the rows cannot be read.
    bool GetImage(BYTE** image);
    // A 24-bit BMP file with the given resolution. Nothing is written unless the pixels
    // could be read, and the file appears whole or not at all.
    bool Save(const wchar_t* path, LONG& xPixelsPerMeter, LONG& yPixelsPerMeter);

    // The size of a 24-bit row of the width (padded to 4 bytes).
    static size_t RowBytes(LONG width) { return ((size_t(width) * 24 + 31) / 32) * 4; }

private:
    void Make(HDC reference);
    // More than 8 bits a pixel: what can be handed out as 24-bit rows.
    bool HasColourPixels() const;
    // The 40-byte header as GetDIBits completed it and the rows; false when they cannot be read.
    bool ReadRows(BITMAPINFO& info, std::vector<BYTE>& rows, LONG xPixelsPerMeter, LONG yPixelsPerMeter);

    HGDIOBJ m_previous = nullptr;
    LONG m_height;
    LONG m_width;
    CDC m_dc;
    CBitmap m_bitmap;
};

// A monochrome memory context of a size, to stamp an image in two colours: 0 bits take
// the target's text colour, 1 bits its background colour.
class CBmpDC : public CDC {
public:
    CBmpDC(CDC* reference, LONG width, LONG height) : m_width(width), m_height(height)
    {
        CreateCompatibleDC(reference);
        m_bitmap.CreateBitmap(width, height, 1, 1, nullptr);
        SelectBitmap(m_bitmap.m_hObject);
    }
    ~CBmpDC() override
    {
        RestoreBitmap();
        m_bitmap.DeleteObject();
        DeleteDC();
    }
    void Draw(CDC* target, int x, int y)
    {
        if (target)
            target->BitBlt(x, y, m_width, m_height, this, 0, 0, SRCCOPY);
    }
    void Fill(COLORREF colour) { FillSolidRect(0, 0, m_width, m_height, colour); }
    LONG GetWidth() const { return m_width; }
    LONG GetHeight() const { return m_height; }
    HGDIOBJ SelectBitmap(HGDIOBJ bitmap)
    {
        m_previous = ::SelectObject(m_hDC, bitmap);
        return m_previous;
    }
    HGDIOBJ RestoreBitmap()
    {
        if (!m_previous)
            return nullptr;
        HGDIOBJ replaced = ::SelectObject(m_hDC, m_previous);
        m_previous = nullptr;
        return replaced;
    }

private:
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
    LONG m_width, m_height;
};

// Paints off screen over the target's clip box (in the target's logical coordinates) and
// copies itself back when it ends; a printing target is drawn on directly.
class CMemDC : public CDC {
public:
    explicit CMemDC(CDC* target) : m_target(target)
    {
        if (!target)
            return;
        if (target->IsPrinting()) {
            m_hDC = target->m_hDC;
            m_hAttribDC = target->m_hAttribDC;
            m_bPrinting = target->m_bPrinting;
            return;
        }
        m_offScreen = true;
        target->GetClipBox(&m_rect);
        CreateCompatibleDC(target);
        m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
        m_previous = SelectObject(m_bitmap.m_hObject);
        SetWindowOrg(m_rect.left, m_rect.top);
    }
    ~CMemDC() override
    {
        if (m_offScreen) {
            m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                             SRCCOPY);
            if (m_previous)
                SelectObject(m_previous);
            m_bitmap.DeleteObject();
            DeleteDC();
        } else {
            // Borrowed from the printer context: not ours to delete.
            m_hDC = m_hAttribDC = nullptr;
        }
    }
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    CBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
    CDC* m_target;
    CRect m_rect;
    bool m_offScreen = false;
};
