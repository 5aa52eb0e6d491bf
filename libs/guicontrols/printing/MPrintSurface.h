#pragma once
// An off-screen 24-bit page bitmap with an isotropic memory context: the application draws
// a piece of a page on it in logical units (100 mm of paper measure the settings' logical
// units) and blits it into a rectangle of the printer page or of a preview, through the
// halftone palette, in colour, or in grey, as the settings ask. A surface owns its bitmap
// and context and cannot be copied.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/printing/MPrintInfo.h"
#include "platform/win/gdi/RasterDC.h"

class HVN_GUI_API MPrintSurface {
public:
    // The settings must outlive the surface.
    explicit MPrintSurface(const MPrintInfo* settings);
    MPrintSurface(const MPrintSurface&) = delete;
    MPrintSurface& operator=(const MPrintSurface&) = delete;
    virtual ~MPrintSurface();

    // An area of `size` page units; a preview's bitmap is no larger than the target shows it.
    virtual bool Create(const CSize& size);
    virtual void Destroy();
    HDC GetDC() const { return m_dc; }
    // Into the rectangle of the settings' target context.
    virtual void Draw(const CRect& rect);

    const BITMAPINFOHEADER& GetHeader() const { return m_header; }
    const BYTE* GetBits() const { return m_bits; }

protected:
    virtual void _Print(const CRect& rect);
    virtual void _Preview(const CRect& rect);
    static unsigned long _ConvertMmToPointsInX(float mm, const MPrintInfo& info) { return info.ConvertMmToPointsInX(mm); }
    static unsigned long _ConvertMmToPointsInY(float mm, const MPrintInfo& info) { return info.ConvertMmToPointsInY(mm); }
    static float _ConvertPointsToMmInX(unsigned long points, const MPrintInfo& info)
    {
        return info.ConvertPointsToMmInX(points);
    }
    static float _ConvertPointsToMmInY(unsigned long points, const MPrintInfo& info)
    {
        return info.ConvertPointsToMmInY(points);
    }

private:
    void Colour(const CRect& rect);
    void Grey(const CRect& rect);
    void Halftone(const CRect& rect);

    const MPrintInfo* m_settings;
    BITMAPINFOHEADER m_header{};
    BYTE* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    HDC m_dc = nullptr;
};
