#pragma once
// A picture and a slider for backgrounds that are not a plain colour (gradient dialogs and
// pages): the picture leaves out one colour so the background shows through its surround,
// the slider draws the parent's pixels behind its channel, tick marks and thumb.
#include <memory>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

// The paint context of CTransparentImage.
class CTransparentDC : public CPaintDC {
public:
    using CPaintDC::CPaintDC;
};

class CTransparentImage : public CStatic {
public:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    explicit CTransparentImage(COLORREF transparent = kWhite) : m_transparent(transparent) {}
    COLORREF GetTransparentColour() const { return m_transparent; }
    void SetTransparentColour(COLORREF colour) { m_transparent = colour; }

protected:
    // The bitmap's top-left part one to one (no stretching), its pixels of the transparent
    // colour left as the parent painted them; nothing without a bitmap.
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_transparent;
};

class CTransparentSliderCtrl : public CSliderCtrl {
public:
    CTransparentSliderCtrl();
    ~CTransparentSliderCtrl() override;

    // The rectangle's pixels of the context become the background, replacing the one
    // before. A dialog calls it after rendering its gradient, with the slider's rectangle
    // in the gradient's coordinates.
    void SetBackground(const RECT& rect, CDC* dc);
    bool HasBackground() const { return m_background != nullptr; }

protected:
    void OnCustomDraw(NMHDR* header, LRESULT* result);
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    // Under the channel, before channel, ticks and thumb are drawn: the background where the
    // control's own erase left anything but pure white. Taken from the parent at the first
    // paint and kept.
    void DrawBackground(HDC dc);

    std::unique_ptr<CBitmap> m_background;
};
