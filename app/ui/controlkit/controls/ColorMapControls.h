#pragma once
// Colour legends beside the values they stand for: a vertical bar from a bottom colour to
// a top colour (or, in the hue variant, once forward around the hue circle) with tick marks
// and value labels such as "1.500 mm". Owners set the public fields, then call
// RebuildBitmap and invalidate; a resize rebuilds by itself.
#include <cstdint>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CString.h"

class CStaticColorMap : public CStatic {
public:
    CStaticColorMap();
    ~CStaticColorMap() override;

    // A new bar of the bar rectangle's size: gradient, then ticks. False, and no bar, when
    // the bitmap cannot be made (a bar without area among the reasons).
    bool RebuildBitmap();
    // The whole control into the context, in client coordinates: the bar, its outline, the
    // label area in the button face colour and, when shown, the labels.
    void Draw(HDC dc);

    const RECT& GetBarRect() const { return m_bar; }
    bool HasBar() const { return m_bitmap != nullptr; }
    // Row y of the bar counted from its top, as the value at that height is placed.
    int ValueToRow(float value) const;
    // The bar's pixel (x, y from the top) as a colour value; CLR_INVALID without a bar.
    COLORREF BarPixel(int x, int y) const;

    COLORREF topColour = RGB(255, 255, 255);
    COLORREF bottomColour = RGB(0, 0, 0);
    bool symmetric = false;
    float minimum = 0.0f;
    float maximum = 10.0f;
    float labelStep = 1.0f;
    float valueRange = 10.0f;
    CString unitText;
    bool showLabels = true;

protected:
    // Every pixel of the bar, rows counted from the bottom.
    virtual void FillGradient();
    int BarHeight() const { return m_bar.bottom - m_bar.top; }
    int BarWidth() const { return m_bar.right - m_bar.left; }
    // Row i from the bottom of the bar, every pixel one colour.
    void FillRow(int i, COLORREF colour);

    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void DrawTicks();
    void DeleteBar();
    void DrawLabels(HDC dc);

    RECT m_bar{0, 0, 0, 0};
    HBITMAP m_bitmap = nullptr;
    uint32_t* m_pixels = nullptr;
    BITMAPINFO m_info{};
};

class CStaticColorMapHue : public CStaticColorMap {
public:
    // Bottom hue 0, top hue 254/255, both at full saturation and lightness 127/255: the bar
    // runs once around the hue circle.
    void SetFullHueRange();

    // False: pure hues only, whatever the saturation and lightness of the two colours.
    bool blendSaturationLightness = false;

protected:
    void FillGradient() override;
};
