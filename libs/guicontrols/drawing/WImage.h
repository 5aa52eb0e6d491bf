#pragma once
// A bitmap image with an optional mask (white where opaque, black where transparent),
// drawn to screens and printers, masked, and dragged over a window with its background
// saved and restored.
#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/WDC.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CString.h"

class HVN_GUI_API WImage {
public:
    WImage() = default;
    // Ends a drag still running (its contexts are released) and deletes the image.
    virtual ~WImage();
    WImage(const WImage&) = delete;
    WImage& operator=(const WImage&) = delete;

    // Each is false when the image already exists; the resource and file forms also when
    // the bitmap cannot be loaded.
    bool Create(UINT resourceId);
    bool Create(CBitmap* bitmap);
    bool Create(const CString& path);
    bool Create(WDC& picture);
    void Destroy();
    bool IsNull() const { return m_image == nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void LoadMask(UINT resourceId);

    void Draw(CDC* dc, const CPoint& point);
    // Stretched with the raster operation; a context that is not a raster display (a
    // printer) gets the image through a device-independent copy instead.
    void Draw(CDC* dc, const CRect& rect, LONG rop);
    // Opaque pixels only (as the mask says). The stored image is left as it is.
    void DrawTransparent(CDC* dc, const CPoint& point);
    void DrawTransparent(CDC* dc, const CRect& rect);

    // Dragging over a target the caller owns; positions in the target's coordinates. Calls
    // outside a drag do nothing.
    void DragStart(CDC* dc, const CPoint& point);
    void Drag(CDC* dc, const CPoint& point);
    void DragNew(CDC* dc, const CPoint& point);
    void DragEnd(CDC* dc, bool restore);
    void DragUpdateBackground(CDC* dc);
    bool IsDragging() const { return m_dragging; }

protected:
    void _Print(CDC* dc, const CRect& rect);

private:
    // The opaque pixels at the point (unstretched) or into the rectangle.
    void DrawMasked(CDC* dc, const CRect& target, bool stretch);
    CRect ImageRect(int x, int y) const { return CRect(x, y, x + m_width, y + m_height); }

    CDC* m_imageDC = nullptr;
    CBitmap* m_image = nullptr;
    HGDIOBJ m_previousImageObject = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    bool m_dragging = false;
    CDC* m_backgroundDC = nullptr;
    CBitmap m_background;
    HGDIOBJ m_previousBackgroundObject = nullptr;
    CBitmap m_mask;
};
