#pragma once
// Small self-drawn buttons: the flat tool button (its own window class "MButtonFlat",
// drawn off screen with an image and a one-line caption, hover edges, a checked state, an
// embossed disabled look and a tooltip; a click sends code 100 to the parent), the flat
// button that steps through images on a timer, the label with its own font and colours,
// and the owner-drawn wait button that plays a strip of frames back and forth or in a loop.
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API MButtonFlat : public CWnd {
public:
    MButtonFlat();
    ~MButtonFlat() override;

    // Subclasses the parent's item; 0 when that fails.
    int INIT(CWnd* parent, UINT id, int type = 0, int layout = 2);
    // Computes the caption rectangle and image position too: called after INIT, also for a
    // caption-only button.
    BOOL SET_IMAGE_LIST(UINT bitmapId, int cx, int unused = 0, UINT flags = ILC_COLOR16 | ILC_MASK);
    void SET_IMAGES(int highlightImage, int normalImage);
    void SET_CHECK(bool checked);
    bool GET_CHECK() const { return m_checked; }
    void ENABLE(bool enable);
    bool ENABLED() const;
    void SET_TOOLTIP_TEXT(LPCWSTR text);
    void InitRectangles();

    BOOL PreTranslateMessage(MSG* msg) override;

    const CRect& CaptionRect() const { return m_caption_rect; }
    CPoint ImagePosition() const { return m_image_pos; }
    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    int NormalImage() const { return m_normal_image; }
    int HighlightImage() const { return m_highlight_image; }

    static bool mg_bflat;
    static bool mg_bhighlight;

protected:
    void PreSubclassWindow() override;
    void _CALCULATE_BITMAP_TEXT_RECT();
    void _DRAW_BITMAP(bool pressed, CDC* dc, int image);
    void _DRAW_BITMAP_DISABLED(CDC* dc, const CRect& imageRect);
    void _DRAW_TEXT(bool pressed, CDC* dc);
    static bool _REGISTER_WINDOW_CLASS();

    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnPaint();
    void OnRButtonDown(UINT, CPoint) {}
    void OnRButtonUp(UINT, CPoint) {}
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT, CPoint) {}

    DECLARE_MESSAGE_MAP()

    int m_normal_image = 0;
    int m_highlight_image = 0;
    bool m_pressed = false;
    bool m_hot = false;
    bool m_checked = false;
    bool m_enabled = true;
    CImageList m_images;
    CRect m_client_rect, m_button_rect;
    CRect m_caption_rect;
    CPoint m_image_pos;
    CSize m_image_size;
    UINT m_id = 0;
    CToolTipCtrl m_tooltip;
    int m_layout = 2;
    int m_type = 0;
};

class HVN_GUI_API MButtonFlatCycle : public MButtonFlat {
public:
    ~MButtonFlatCycle() override;
    void START();
    void STOP();
    bool RUNNING() const { return m_timer != 0; }
    void SET_CYCLE_TIME(UINT milliseconds) { m_cycle_time = milliseconds; }
    void ADD_TO_CYCLE(int image) { m_cycle.push_back(image); }
    void REMOVE_FROM_CYCLE(int image, bool all);
    void CLEAR_CYCLE() { m_cycle.clear(); }
    void SET_CYCLE(const std::vector<int>& images) { m_cycle = images; }
    const std::vector<int>& Cycle() const { return m_cycle; }

protected:
    void OnTimer(UINT_PTR id);
    static bool _REGISTER_WINDOW_CLASS();
    DECLARE_MESSAGE_MAP()

private:
    // One step on; an empty list shows nothing new.
    void Advance();

    UINT_PTR m_timer = 0;
    UINT m_cycle_time = 500;
    size_t m_position = 0;
    std::vector<int> m_cycle;
};

class HVN_GUI_API MLabel : public CButton {
public:
    MLabel();
    // A size of -999 keeps the default font's size.
    MLabel(LPCWSTR text, int pointSize);
    MLabel(LPCWSTR text, LPCWSTR faceName);
    ~MLabel() override;

    void SetText(LPCWSTR text);
    void SetTextFromResource(UINT textId);
    void SetForegroundColor(COLORREF colour) { m_text_colour = colour; }
    void SetBackgroundColor(COLORREF colour) { m_back_colour = colour; }
    MLabel& SetFontSize(int points, bool apply = true);
    MLabel& SetFontName(LPCWSTR face, bool apply = true);
    MLabel& SetFontBold(bool bold, bool apply = true);
    MLabel& SetFontItalic(bool italic, bool apply = true);
    MLabel& SetFontUnderline(bool underline, bool apply = true);
    void SetFontOptions(int points, bool bold, bool italic, bool underline);
    bool ReconstructFont();
    const LOGFONTW& FontDescription() const { return m_log_font; }
    void DrawItem(LPDRAWITEMSTRUCT) override {}

    static constexpr COLORREF kNone = 0xFFFFFFFFu;

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Apply(bool apply);

    LOGFONTW m_log_font{};
    CFont m_font;
    COLORREF m_back_colour = kNone;
    COLORREF m_text_colour = kNone;
    CString m_pending_text; // the caption given before the label had a window
};

class HVN_GUI_API MButtonWait : public CButton {
public:
    MButtonWait();
    ~MButtonWait() override;
    // False when the bitmap is missing or the frame width is not positive.
    bool SET_IMAGE_LIST(UINT bitmapId, int frameWidth, int unused = 0);
    void SET_TIMER_LEN(UINT milliseconds) { m_period = milliseconds; }
    void SET_AUTO_REPEAT() { m_auto_repeat = true; }
    void START();
    void STOP();
    BOOL DestroyWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    int CurrentFrame() const { return m_frame; }
    bool Running() const { return m_timer != 0; }

protected:
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    int m_frame_width = 0;
    int m_frame_height = 0;
    CBitmap m_strip;
    bool m_forward = true;
    bool m_auto_repeat = false;
    bool m_tick_pending = false;
    UINT_PTR m_timer = 0;
    UINT m_period = 100;
    BYTE m_frame_count = 0;
    BYTE m_frame = 0;
};
