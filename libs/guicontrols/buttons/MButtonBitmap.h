#pragma once
// Owner-drawn push buttons with an image and a caption. MButtonBitmap: push, check, toggle,
// flat-image and thin-frame styles, six placements of image and caption, images from a
// bitmap strip or a PNG strip with alpha, the system's visual style when it is active, a
// hot look under the mouse and a derived disabled look. MButtonBitmapCycle steps through
// images on a timer. CPicButton is a lighter picture button with a 3D or gradient face;
// CPicBtnArray turns a dialog's push buttons into picture buttons from a toolbar resource
// whose button ids are the dialog's control ids.
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/skin/CTheme.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/Collections.h"

class HVN_GUI_API MButtonBitmap : public CButton {
public:
    MButtonBitmap();
    ~MButtonBitmap() override;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    virtual BOOL SET_IMAGE_LIST(UINT bitmapId, int cx, COLORREF mask);
    virtual BOOL SET_IMAGE_LIST_EX(UINT bitmapId, int cx);

    BOOL INIT(UINT bitmapId, int cx, COLORREF mask, int image, UINT mode);
    BOOL INIT_PNG(LPCWSTR name, int cx, int cy, int image, UINT mode, LPCWSTR type = L"PNG");
    void SelectBitmap(int image, int disabledImage, bool redraw = true);
    void SELECT_BITMAP(int image, int disabledImage, bool redraw = true) { SelectBitmap(image, disabledImage, redraw); }
    int GetCurrentBitmap() const { return m_current_image; }
    void SetStyle(UINT style) { m_style = style; }
    void SET_BUTTON_MODE(UINT mode) { m_mode = mode; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }
    void SetDrawFrameRect(bool draw) { m_draw_frame = draw; }
    void USE_BACKGROUND(bool use, bool redraw = true);
    void SET_BACKGROUND(COLORREF colour, bool redraw = true);
    void InitTheme(CWnd* window);
    bool _DRAW_TEXT() const { return m_mode != 1; }
    bool _DRAW_BITMAP() const { return m_current_image != -1 && m_mode != 0; }
    UINT FrameState() const { return m_frame_state; }

protected:
    virtual void _DrawImage(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset);
    virtual void _DrawText(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset);
    virtual void _DrawThinFrame(CDC* dc, const CRect& rect, UINT frameState);
    virtual void _DrawDitheredBackground(CDC* dc, const CRect& rect);

    // Placement of an image or a caption of the size in the rectangle by the layout mode.
    CPoint _PLACE_BITMAP(const CRect& rect, CSize image, CSize text) const;
    CPoint _PLACE_TEXT(const CRect& rect, CSize image, CSize text) const;
    void _DrawImagePNG(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset);
    void _DrawImageBMP(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset);
    void _DrawDisabledButton(CDC* dc, const CRect& imageRect);

    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CTheme> m_theme;
    CImageList m_images;
    std::unique_ptr<CGuiImage> m_png;
    CSize m_cell;
    COLORREF m_background = 0;
    bool m_use_background = false;
    int m_current_image = 0;
    int m_disabled_image = 0;
    UINT m_mode = 0;
    UINT m_style = 0;
    UINT m_frame_state = 0;
    bool m_checked = false;
    bool m_theme_active = false;
    bool m_hot = false;
    bool m_draw_frame = true;

private:
    int Margin() const;
    CSize CaptionExtent(CDC* dc) const;
};

class MButtonBitmapCycle : public MButtonBitmap {
public:
    ~MButtonBitmapCycle() override;
    // The images to step through and the period; the timer runs from now on.
    void SET_CYCLE(const std::vector<int>& images, UINT period);
    void STOP();

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    UINT_PTR m_timer = 0;
    UINT m_period = 0;
    UINT m_position = 0;
    std::vector<int> m_cycle;
};

class HVN_GUI_API CPicButton : public CButton {
    DECLARE_DYNAMIC(CPicButton)
public:
    CPicButton();
    ~CPicButton() override;

    void Init(CImageList* list, int image, int gradient);
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void DrawContents(CDC* dc, CRect rect);

    bool m_system_disabled_look = true;

protected:
    void DrawFrame(CDC* dc, CRect rect);
    void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    int m_gradient = 0;
    CImageList* m_list = nullptr;
    int m_image = -1;
    int m_focused = 0, m_pressed = 0, m_disabled = 0;
    int m_default = 0;
};

class HVN_GUI_API CPicBtnArray : public CObArray {
public:
    CPicBtnArray();
    ~CPicBtnArray();
    CPicBtnArray(const CPicBtnArray&) = delete;
    CPicBtnArray& operator=(const CPicBtnArray&) = delete;

    // Converts the parent's push buttons; only those listed in the toolbar resource unless
    // `all` is true.
    void Create(CWnd* parent, UINT toolbarId, bool all, COLORREF mask, int gradient);
    CImageList& Images() { return m_images; }

protected:
    CPicButton* AddBtn(HWND button);

private:
    CImageList m_images;
};
