#pragma once
// The slider strip shown below a slider edit's box: the minimum and maximum texts at its
// ends, a bar filled up to the thumb, the thumb dragged or the bar clicked to set a fraction
// from 0 to 1 that goes to the owner.
#include "dyndialog/DynDialogExport.h"
#include "dyndialog/topics/HandlerDepth.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

namespace MControls {

class HVN_DYNDIALOG_API ITrackSliderControl {
public:
    virtual void OnSliderPosChanged(double position) = 0;
    virtual void OnSliderReleaseButton() = 0;
    virtual void OnSliderMouseWheel(UINT flags, short delta, CPoint point) = 0;

protected:
    ~ITrackSliderControl() = default;
};

class HVN_DYNDIALOG_API CWndTrackSlider : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"WndTrackSlider";

    explicit CWndTrackSlider(ITrackSliderControl* owner) : m_owner(owner) {}
    ~CWndTrackSlider() override = default;
    CWndTrackSlider(const CWndTrackSlider&) = delete;
    CWndTrackSlider& operator=(const CWndTrackSlider&) = delete;

    // A hidden child of the page; the owner shows, moves and destroys it.
    bool Create(CWnd* page, UINT id);
    // Destroys the window and frees it, once the handler that may be running in it has
    // returned (the owner may close it from a call the strip makes).
    static void DestroyAndDelete(CWndTrackSlider* window);

    CString m_leftText;
    CString m_rightText;
    double m_position = 0;
    COLORREF m_lineColour = 0;
    COLORREF m_frameFillColour = 0;
    COLORREF m_accentColour = 0;
    COLORREF m_barColour = 0;
    const RECT& GetBarRect() const { return m_bar; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    void OnPaint();
    LRESULT OnSetFont(WPARAM font, LPARAM);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int ThumbX() const;
    void SetPositionAt(int x);

    HFONT m_font = nullptr;
    RECT m_bar{};
    ITrackSliderControl* m_owner;
    friend class HandlerDepth;
    HandlerDepth m_handlers;
};

} // namespace MControls
