#pragma once
// The process's one skin: colours, pens and fonts derived from the system colours and the
// stock GUI font, button frames drawn with them, and the windows that paint with it told
// when it was reloaded. The skin lives exactly while a skinnable object lives: the first
// one makes it, the last one to go deletes it. User-interface thread only.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxGdi.h"

class CSkinner;

// A window that paints with the skin; constructing one registers it, destroying it
// unregisters it.
class HVN_GUI_API ISkinnable {
public:
    ISkinnable();
    virtual ~ISkinnable();
    ISkinnable(const ISkinnable&) = delete;
    ISkinnable& operator=(const ISkinnable&) = delete;

protected:
    friend class CSkinner;
    // The skin, which exists while this object does.
    CSkinner& _GetSkinner();
    // The skin's colours, pens and fonts were rebuilt.
    virtual void SkinReloaded() = 0;
};

class HVN_GUI_API CSkinner {
public:
    virtual ~CSkinner();
    CSkinner(const CSkinner&) = delete;
    CSkinner& operator=(const CSkinner&) = delete;

    // The application passes WM_SYSCOLORCHANGE on here: the skin reloads and then tells the
    // objects registered at that moment, in the order they registered (one destroyed on
    // the way is skipped, one made on the way is not told). Nothing without a skin.
    static void OnSysColorChange();

    COLORREF GetColor3DHighlight() const { return m_colors[k3DHighlight]; }
    COLORREF GetColor3DLight() const { return m_colors[k3DLight]; }
    COLORREF GetColor3DFace() const { return m_colors[k3DFace]; }
    COLORREF GetColor3DDarkFace() const { return m_colors[k3DDarkFace]; }
    COLORREF GetColor3DShadow() const { return m_colors[k3DShadow]; }
    COLORREF GetColor3DDarkShadow() const { return m_colors[k3DDarkShadow]; }
    COLORREF GetColorWindow() const { return m_colors[kWindow]; }
    COLORREF GetColorWindowText() const { return m_colors[kWindowText]; }
    COLORREF GetColorGrayedText() const { return m_colors[kGrayedText]; }
    COLORREF GetColorHighlight() const { return m_colors[kHighlight]; }
    COLORREF GetColorHighlightMenu() const { return m_colors[kHighlightMenu]; }
    COLORREF GetColorHighlightText() const { return m_colors[kHighlightText]; }
    // With the flag both ends are the light colour (a flat gradient).
    COLORREF GetColorGradientDark(bool flat) const { return flat ? GetColor3DLight() : GetColor3DFace(); }
    COLORREF GetColorGradientLight(bool flat) const { return flat ? GetColor3DLight() : GetColor3DHighlight(); }

    // The objects keep their addresses for the skin's life; their handles change with every
    // reload.
    CPen* GetPenHighlight() { return &m_pens[0]; }
    CPen* GetPen3DHighlight() { return &m_pens[1]; }
    CPen* GetPen3DFace() { return &m_pens[2]; }
    CPen* GetPen3DDarkFace() { return &m_pens[3]; }
    CPen* GetPen3DShadow() { return &m_pens[4]; }
    CPen* GetPen3DDarkShadow() { return &m_pens[5]; }
    CFont* GetSmallFont() { return &m_smallFont; }
    CFont* GetNormalFont() { return &m_normalFont; }
    CFont* GetFatFont() { return &m_fatFont; }

    // Each channel c + (255 - c) * factor, kept to 0..255 and truncated.
    COLORREF ModifyColor(COLORREF colour, float factor) const;
    // Pressed: the rectangle's left and top move 2 inward and a sunken edge is drawn on it;
    // hot: a raised one-pixel frame; neither: nothing.
    void DrawButton(CDC* dc, CRect& rect, bool pressed, bool hot);
    // The frame, then a downward triangle in the current pen, centred vertically.
    void DrawButtonDropDownArrow(CDC* dc, CRect& rect, bool pressed, bool hot);
    // A tab with rounded top corners of the corner size (5 when not given), face colour 0
    // meaning the 3D face; the caller's clip region is the same afterwards.
    void DrawTabLikeButton(CDC* dc, const CRect& rect, int corner, bool selected, bool hot, COLORREF face);
    void DrawTabLikeButton(CDC* dc, const CRect& rect, bool selected, bool hot, COLORREF face)
    {
        DrawTabLikeButton(dc, rect, 5, selected, hot, face);
    }
    // The source picture embossed as a disabled image into the target rectangle.
    void DrawDisabledButton(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect);

protected:
    friend class ISkinnable;
    CSkinner();
    static bool _Register(ISkinnable* object);
    static void _Unregister(ISkinnable* object);
    static CSkinner* _GetSkinner() { return mgp_skinner; }
    void _ReloadSystemColors();

    static CSkinner* mgp_skinner;

private:
    enum Colour {
        k3DHighlight,
        k3DLight,
        k3DFace,
        k3DDarkFace,
        k3DShadow,
        k3DDarkShadow,
        kWindow,
        kWindowText,
        kGrayedText,
        kHighlight,
        kHighlightMenu,
        kHighlightText,
        kColourCount
    };

    // In the order they registered.
    std::vector<ISkinnable*> m_registered;
    COLORREF m_colors[kColourCount] = {};
    CPen m_pens[6];
    CFont m_smallFont;
    CFont m_normalFont;
    CFont m_fatFont;
};
