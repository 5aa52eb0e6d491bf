/*
 * Gives a dockable dialog bar its own caption, painted and hit-tested in the non-client area, and
 * the docked size that goes with it. WM_NCCALCSIZE frees the strip above the client area,
 * OnNcPaint fills it, and PaintTitleStrip stores the button rectangles that ButtonAt tests, so hit
 * testing follows the last paint. A button goes from state 0 to 1 on hover and 2 on a press; the
 * release acts, and a timer resets the state once the cursor has left. Folding sets the flag first
 * and asks the frame for a layout, which reads the size through CalcDynamicLayout.
 */
#include "ui/controlkit/docking/CDialogBarEx.h"

#include <algorithm>
#include <cmath>

#include "common/strings/ResStringHooks.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Animation.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockContextEx.h"

IMPLEMENT_DYNAMIC(CDialogBarEx, CDialogBar)

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kImageWidth = 9;
constexpr int kMinimizedHeight = 45;
// The hit test looks this far right and down of the cursor, whatever the caption height.
constexpr int kHitOffsetX = 2;
constexpr int kHitOffsetY = 23;

std::wstring Text(UINT id, const wchar_t* fallback)
{
    std::wstring text;
    return HvnResLoadStringEx(text, id) && !text.empty() ? text : std::wstring(fallback);
}

void ActivateMainWindow()
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::SetActiveWindow(main->m_hWnd);
}

CFrameWnd* FrameOf(CControlBar* bar)
{
    return bar ? bar->GetDockingFrame() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- drawing helpers

void DrawCaptionButton(CDC* dc, CImageList* images, const CRect& rect, int state, int base, bool active, bool enabled)
{
    if (!dc)
        return;
    const bool hasImages = images && images->GetSafeHandle();
    if (!enabled) {
        if (hasImages)
            images->Draw(dc, base + 1, rect.TopLeft(), ILD_TRANSPARENT | ILD_BLEND50);
        return;
    }
    if (state == 1)
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    else if (state == 2)
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // The images run in two sets of five, active caption first. Close has base -1 and takes image
    // 0 or 5, the pin's 0 gives 1 or 6 and, pushed in, its 1 gives 2 or 7, maximise with 2 gives 3
    // or 8, and minimise with 3 gives 4 or 9.
    if (hasImages)
        images->Draw(dc, active ? base + 1 : base + 6, rect.TopLeft(), ILD_TRANSPARENT);
}

// Measures with the font selected in the DC, so the caller has to select the caption font first
// and draw with the same one.
std::wstring FitCaptionTitle(HDC dc, const std::wstring& title, int width)
{
    auto extent = [dc](const std::wstring& text) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        return int(size.cx);
    };
    if (extent(title) <= width)
        return title;
    std::wstring cut = title;
    // Each pass measures with the dots, as they take room too. The loop stops at one character, so
    // in a very narrow strip the result can still exceed the width.
    while (cut.size() > 1 && extent(cut + L"...") > width)
        cut.pop_back();
    return cut + L"...";
}

// ---------------------------------------------------------------- CDialogBarEx

BEGIN_MESSAGE_MAP(CDialogBarEx, CDialogBar)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
ON_WM_NCMOUSEMOVE()
ON_WM_NCLBUTTONDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CDialogBarEx::CDialogBarEx() : m_background(::GetSysColor(COLOR_BTNFACE))
{
    m_close.m_base = -1;
    m_close.m_tip = Text(kTipClose, L"Close");
    m_pin.m_base = 0;
    m_pin.m_tip = Text(kTipPushpin, L"Pushpin");
    m_minmax.m_base = 3;
    m_minmax.m_tip = Text(kTipMinimize, L"Minimize");
}

CDialogBarEx::~CDialogBarEx()
{
    // The pointer is static and outlives the bar; left alone, GetLastActiveBar would hand out a
    // destroyed object.
    if (mp_last_active_bar == this)
        mp_last_active_bar = nullptr;
    // The window goes while this class is still whole, so the messages sent during its destruction
    // reach these handlers; in a base destructor they would no longer.
    if (m_hWnd)
        DestroyWindow();
}

int CDialogBarEx::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialogBar::OnCreate(cs) == -1)
        return -1;
    // Both double-click handlers cast the context to this type before they toggle docking. A
    // context that is already there is kept, and if it is a plain one the toggle does not happen.
    if (!m_pDockContext)
        m_pDockContext = new controlkit::CDockContextEx(this);
    // Id 0 stands for no images. The id is read as the window is created, so SetImageList has to
    // come before that; magenta pixels of the bitmap become transparent.
    if (m_resource_image_list)
        for (CCaptionButtonInfo* button : {&m_close, &m_pin, &m_minmax})
            button->m_images.Create(m_resource_image_list, kImageWidth, 0, kMagenta);
    return 0;
}

LRESULT CDialogBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // lParam points to a RECT or to an NCCALCSIZE_PARAMS, and both begin with the window
    // rectangle, so one cast serves. The base goes first and the caption is taken off what it
    // leaves.
    case WM_NCCALCSIZE: {
        const LRESULT result = CDialogBar::WindowProc(message, wParam, lParam);
        // The caption strip lies above the client area while docked.
        if (IsDocked() && lParam)
            reinterpret_cast<RECT*>(lParam)->top += m_caption_height;
        return result;
    }
    case WM_NCLBUTTONUP:
        OnNcLButtonUp(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_NCLBUTTONDBLCLK:
        OnNcLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    default:
        return CDialogBar::WindowProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- units and sizes

int CDialogBarEx::ConvertDialogHeightToPixels(int units)
{
    // A dialog template would divide by 8 here, so these layout units are half as high as template
    // units. With a base height of 16 one unit is one pixel; with 20, 170 units give 212.5, which
    // MulDiv rounds to 213.
    return ::MulDiv(units, HIWORD(::GetDialogBaseUnits()), 16);
}

int CDialogBarEx::ConvertPixelsToDialogHeight(int pixels)
{
    return ::MulDiv(pixels, 16, HIWORD(::GetDialogBaseUnits()));
}

int CDialogBarEx::ConvertDialogWidthToPixels(int units)
{
    return ::MulDiv(units, LOWORD(::GetDialogBaseUnits()), 8);
}

int CDialogBarEx::ConvertPixelsToDialogWidth(int pixels)
{
    return ::MulDiv(pixels, 8, LOWORD(::GetDialogBaseUnits()));
}

void CDialogBarEx::SetDockedWidth(int pixels)
{
    m_docked_width = ConvertPixelsToDialogWidth(pixels);
}

int CDialogBarEx::GetHeight() const
{
    return ConvertDialogHeightToPixels(m_docked_height);
}

int CDialogBarEx::GetWidth() const
{
    return ConvertDialogWidthToPixels(m_docked_width);
}

CSize CDialogBarEx::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    const int width = stretch && horizontal ? kStretchedLength : GetWidth();
    const int height = stretch && !horizontal ? kStretchedLength : GetHeight();
    return CSize(width, height);
}

CSize CDialogBarEx::CalcDynamicLayout(int length, DWORD mode)
{
    if (!(mode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CDialogBar::CalcDynamicLayout(length, mode);
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again without moving the window. A bar
    // that has just docked or come loose gains or loses its caption strip there, and without this
    // the client area would keep its old top.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    CSize size = CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
    // Also true for a bar that has no dock bar yet. The width ignores stretching, and the caption
    // is added to the height: 170 pixels with the default caption of 21 give 191. The folded
    // height replaces that sum, as it already counts the caption.
    if (IsDocked() || !IsFloating()) {
        size.cx = GetDockedWidth();
        size.cy += m_caption_height;
        if (m_minimized)
            size.cy = MinimizedHeight();
    }
    return size;
}

int CDialogBarEx::MinimizedHeight() const
{
    return kMinimizedHeight;
}

CDockBarEx* CDialogBarEx::GetDockBarEx() const
{
    return dynamic_cast<CDockBarEx*>(m_pDockBar);
}

// ---------------------------------------------------------------- states

void CDialogBarEx::SetMinimized(bool minimized)
{
    // Set before anything is measured: CalcDynamicLayout answers the folded height for a docked
    // bar as long as this flag is true, and the room-making below needs the open one.
    m_minimized = minimized;
    m_minmax.m_base = minimized ? 2 : 3;
    m_minmax.m_tip = minimized ? Text(kTipMaximize, L"Maximize") : Text(kTipMinimize, L"Minimize");
    if (IsFloating())
        return;
    if (minimized) {
        _SmoothResize(GetHeight(), MinimizedHeight());
    } else {
        _SmoothResize(MinimizedHeight(), GetHeight());
        // Neighbours give up height before the frame lays out, so the layout below already finds
        // the new sizes.
        if (CDockBarEx* dockBar = GetDockBarEx())
            dockBar->MaximizeDialogBar(this);
    }
    RepaintCaption();
    if (CFrameWnd* frame = FrameOf(this))
        frame->RecalcLayout();
}

void CDialogBarEx::CalculateMinMaxState()
{
    // A pushpinned bar cannot be folded, an open one can, and a folded one may open only if its
    // column can find the room. Without a CDockBarEx to ask, a folded bar has the button disabled.
    if (m_pushpinned)
        m_minmax_enabled = false;
    else if (!m_minimized)
        m_minmax_enabled = true;
    else {
        CDockBarEx* dockBar = GetDockBarEx();
        m_minmax_enabled = dockBar && dockBar->CanMaximizeDialogBar(this);
    }
    m_minmax.m_enabled = m_minmax_enabled;
    RepaintCaption();
}

void CDialogBarEx::ActivateWindow(bool active)
{
    m_active = active;
    if (active)
        mp_last_active_bar = this;
    RepaintCaption();
}

// Draws only an animation; the bar gets its real size from the layout its caller asks for next.
void CDialogBarEx::_SmoothResize(int from, int to)
{
    if (!m_hWnd)
        return;
    CRect bar;
    GetWindowRect(&bar);
    if (to >= from) {
        const CRect strip(bar.left, bar.top, bar.right, bar.top + 20);
        // The outline ends where the layout will put the bar: from a folded 45 to a height of 170
        // it adds 21 + 125, and 45 + 146 is the 191 pixels CalcDynamicLayout returns.
        const CRect restored(bar.left, bar.top, bar.right, bar.bottom + m_caption_height + to - from);
        ::DrawAnimatedRects(m_hWnd, IDANI_CAPTION, &strip, &restored);
        return;
    }
    // Shrinking outlines walk from the bar towards a flat strip just above it, each drawn and
    // erased again on the screen.
    const CRect target(bar.left, bar.top - 3, bar.right, bar.top - 3);
    const CPoint start = bar.CenterPoint(), end = target.CenterPoint();
    const int steps = std::max(std::abs(end.x - start.x), std::abs(end.y - start.y));
    HDC screen = ::GetDC(nullptr);
    // R2_NOT inverts what is on the screen, so the same rectangle drawn a second time brings the
    // pixels back.
    const int oldMode = ::SetROP2(screen, R2_NOT);
    HPEN pen = ::CreatePen(PS_SOLID, 2, 0);
    HGDIOBJ oldPen = ::SelectObject(screen, pen);
    HGDIOBJ oldBrush = ::SelectObject(screen, ::GetStockObject(HOLLOW_BRUSH));
    auto outline = [&](double t) {
        const int cx = start.x + int(std::lround((end.x - start.x) * t));
        const int cy = start.y + int(std::lround((end.y - start.y) * t));
        const int w = bar.Width(), h = int(std::lround(bar.Height() * (1.0 - t)));
        for (int twice = 0; twice < 2; ++twice)
            ::Rectangle(screen, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2 + 1);
    };
    const int count = steps > 0 ? steps : 100;
    for (int i = 0; i < count; i += 10)
        outline(double(i) / count);
    outline(1.0);
    ::SelectObject(screen, oldBrush);
    ::SelectObject(screen, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(screen, oldMode);
    ::ReleaseDC(nullptr, screen);
}

// ---------------------------------------------------------------- caption

void CDialogBarEx::RepaintCaption()
{
    if (m_hWnd)
        SendMessage(WM_NCPAINT, 1, 0);
}

void CDialogBarEx::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* dc = CDC::FromHandle(::BeginPaint(m_hWnd, &ps));
    CRect client;
    GetClientRect(&client);
    client.OffsetRect(1, 0);
    const COLORREF grey = RGB(128, 128, 128), white = RGB(255, 255, 255);
    const int top = (m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0;
    const bool threeD = (m_dwStyle & CBRS_BORDER_3D) != 0;
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        dc->FillSolidRect(0, top, 1, client.Height() - top, grey);
        if (threeD)
            dc->FillSolidRect(1, top, 1, client.Height() - top, white);
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        dc->FillSolidRect(client.right - 1, top, 1, client.Height() - top, grey);
        if (threeD)
            dc->FillSolidRect(client.right - 2, top, 1, client.Height() - top, white);
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        dc->FillSolidRect(0, client.bottom - 1, client.Width(), 1, grey);
        if (threeD)
            dc->FillSolidRect(0, client.bottom - 2, client.Width(), 1, white);
    }
    ::EndPaint(m_hWnd, &ps);
    RepaintCaption();
}

void CDialogBarEx::OnNcPaint()
{
    if (!m_hWnd)
        return;
    CRect window;
    GetWindowRect(&window);
    // A window DC has its origin at the window's corner, so from here on the rectangle is in those
    // coordinates, as are the button rectangles.
    window.OffsetRect(-window.left, -window.top);
    if (window.IsRectEmpty())
        return;
    HDC target = ::GetDCEx(m_hWnd, nullptr, DCX_WINDOW);
    HDC memory = ::CreateCompatibleDC(target);
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, window.Width(), window.Height());
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    CDC* dc = CDC::FromHandle(memory);
    dc->FillSolidRect(&window, m_background);
    PaintCaption(*dc, window);
    // Everything but the client area goes to the window.
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRect screen;
    GetWindowRect(&screen);
    client.OffsetRect(-screen.left, -screen.top);
    ::ExcludeClipRect(target, client.left, client.top, client.right, client.bottom);
    ::BitBlt(target, 0, 0, window.Width(), window.Height(), memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(m_hWnd, target);
}

void CDialogBarEx::PaintCaption(CDC& dc, const CRect& window)
{
    if (!IsDocked())
        return;
    // The gripper wins over the title strip and is on by default. While it is drawn the button
    // rectangles are not updated; until a title strip has been painted they are empty, and
    // ButtonAt finds nothing.
    if (m_draw_gripper)
        PaintGripper(dc, window);
    else if (m_caption_look == kCaptionLook)
        PaintTitleStrip(dc, window);
}

void CDialogBarEx::PaintGripper(CDC& dc, const CRect& window)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    auto lighter = [](int channel, int num, int den) { return std::min(255, channel + (255 - channel) * num / den); };
    const int r = GetRValue(face), g = GetGValue(face), b = GetBValue(face);
    const COLORREF light = RGB(lighter(r, 7, 19), lighter(g, 7, 22), lighter(b, 14, 39));
    const COLORREF middle = RGB((r + GetRValue(light)) / 2, (g + GetGValue(light)) / 2, (b + GetBValue(light)) / 2);
    const int height = m_caption_height;
    // Up to 16 rows at either end carry a gradient, with plain middle colour between them when the
    // caption is higher than 32. At the default 21 the bands overlap, rows 0 to 15 and 5 to 20,
    // and the lower one is drawn last.
    CRect band(window.left, 0, window.right, std::min(16, height));
    MControlDrawing::GradientFillRect(dc.GetSafeHdc(), band, light, middle, 30, MControlDrawing::eTopToBottom);
    if (height > 32)
        dc.FillSolidRect(window.left, 16, window.Width(), height - 32, middle);
    CRect bottom(window.left, std::max(0, height - 16), window.right, height);
    MControlDrawing::GradientFillRect(dc.GetSafeHdc(), bottom, middle, face, 30, MControlDrawing::eTopToBottom);
    static const COLORREF dots[3][3] = {
        {RGB(214, 207, 198), RGB(179, 176, 171), RGB(239, 235, 231)},
        {RGB(179, 176, 163), RGB(141, 136, 122), RGB(255, 255, 255)},
        {RGB(231, 231, 231), RGB(255, 255, 255), RGB(255, 255, 255)},
    };
    const int count = (window.Width() - 1) / 4;
    const int left = (window.Width() - count * 4) / 2;
    for (int i = 0; i < count; ++i)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                dc.SetPixel(left + i * 4 + col, 3 + row, dots[row][col]);
}

void CDialogBarEx::PaintTitleStrip(CDC& dc, const CRect& window)
{
    const CRect strip(window.left + 2, 3, window.right - 3, m_caption_height - 1);
    if (m_active) {
        MControlDrawing::GradientFillRect(dc.GetSafeHdc(), strip, ::GetSysColor(COLOR_ACTIVECAPTION), RGB(165, 201, 239), 60,
                           MControlDrawing::eLeftToRight);
    } else {
        dc.FillSolidRect(&strip, RGB(200, 200, 200));
        const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        dc.FillSolidRect(strip.left + 1, strip.top, strip.Width() - 2, 1, shadow);
        dc.FillSolidRect(strip.left + 1, strip.bottom - 1, strip.Width() - 2, 1, shadow);
        dc.FillSolidRect(strip.left, strip.top + 1, 1, strip.Height() - 2, shadow);
        dc.FillSolidRect(strip.right - 1, strip.top + 1, 1, strip.Height() - 2, shadow);
    }
    CString text;
    GetWindowText(text);
    LOGFONTW font{};
    HFONT barFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    if (!barFont)
        barFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    ::GetObjectW(barFont, sizeof font, &font);
    font.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirectW(&font);
    HGDIOBJ oldFont = ::SelectObject(dc.GetSafeHdc(), bold);
    // The bold font is already selected here, so the title is measured as it is drawn.
    m_painted_title = FitCaptionTitle(dc.GetSafeHdc(), std::wstring(text.GetString()), strip.Width() - 30);
    dc.SetBkMode(TRANSPARENT);
    if (m_active)
        dc.SetTextColor(RGB(255, 255, 255));
    ::TextOutW(dc.GetSafeHdc(), strip.left + 4, 5, m_painted_title.c_str(), int(m_painted_title.size()));
    ::SelectObject(dc.GetSafeHdc(), oldFont);
    ::DeleteObject(bold);

    const int top = strip.top + 6;
    // Placed from the right edge: close covers 20 to 7 pixels from it, minimise 34 to 21 and the
    // pin 48 to 35, one pixel apart. These are window coordinates, recomputed at each paint of the
    // strip.
    m_close_rect = CRect(strip.right - 7 - kButtonSize, top, strip.right - 7, top + kButtonSize);
    m_minmax_rect = m_close_rect;
    m_minmax_rect.OffsetRect(-14, 0);
    m_pin_rect = m_minmax_rect;
    m_pin_rect.OffsetRect(-14, 0);
    m_close.m_enabled = mg_allow_dragging;
    m_minmax.m_enabled = m_minmax_enabled;
    m_pin.m_base = m_pushpinned ? 1 : 0;
    DrawCaptionButton(&dc, &m_close.m_images, m_close_rect, m_close_state, m_close.m_base, m_active,
                      m_close.m_enabled);
    DrawCaptionButton(&dc, &m_minmax.m_images, m_minmax_rect, m_minmax_state, m_minmax.m_base, m_active,
                      m_minmax.m_enabled);
    if (!m_minimized)
        DrawCaptionButton(&dc, &m_pin.m_images, m_pin_rect, m_pin_state, m_pin.m_base, m_active, m_pin.m_enabled);
}

LRESULT CDialogBarEx::ButtonAt(CPoint screen) const
{
    // The rectangles are in window coordinates, while ClientToScreen adds the client area's origin
    // and so puts them further right and down. Moving the probe too makes up for that: with a
    // client area 2 right of and 23 below the window's corner the match is exact.
    const CPoint probe(screen.x + kHitOffsetX, screen.y + kHitOffsetY);
    auto inside = [&](CRect r) {
        ClientToScreen(&r);
        return r.PtInRect(probe) != FALSE;
    };
    if (inside(m_close_rect))
        return HTCLOSE;
    if (inside(m_minmax_rect))
        return kHitMinMax;
    if (!m_minimized && inside(m_pin_rect))
        return kHitPin;
    return 0;
}

LRESULT CDialogBarEx::OnNcHitTest(CPoint point)
{
    // Asked before the caption test, because the buttons lie inside the strip that would otherwise
    // answer HTCAPTION. The code returned comes back as the hit argument of the non-client mouse
    // handlers.
    if (const LRESULT button = ButtonAt(point))
        return button;
    CRect window;
    GetWindowRect(&window);
    if (window.right - point.x < 2 && window.bottom - point.y < 10)
        return HTBOTTOMRIGHT;
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // The strip above the client area is the caption a press drags by.
    if (IsDocked() && point.y < client.top && window.PtInRect(point))
        return HTCAPTION;
    return CDialogBar::OnNcHitTest(point);
}

void CDialogBarEx::OnNcMouseMove(UINT hit, CPoint point)
{
    auto hover = [&](int& state, UINT_PTR timer, bool enabled) {
        // A button that is already hot or pressed is left alone, so a move does not undo a press
        // or restart the timer.
        if (state != 0 || !enabled)
            return;
        state = 1;
        SetTimer(timer, kTimerPeriod, nullptr);
        RepaintCaption();
    };
    if (hit == HTCLOSE)
        hover(m_close_state, kCloseTimer, true);
    else if (hit == kHitMinMax)
        hover(m_minmax_state, kMinMaxTimer, m_minmax_enabled);
    else if (hit == kHitPin)
        hover(m_pin_state, kPinTimer, true);
    DefWindowProc(WM_NCMOUSEMOVE, hit, MAKELPARAM(point.x, point.y));
}

void CDialogBarEx::OnTimer(UINT_PTR id)
{
    int* state = nullptr;
    LRESULT code = 0;
    switch (id) {
    case kCloseTimer:
        state = &m_close_state;
        code = HTCLOSE;
        break;
    case kMinMaxTimer:
        state = &m_minmax_state;
        code = kHitMinMax;
        break;
    case kPinTimer:
        state = &m_pin_state;
        code = kHitPin;
        break;
    default:
        CDialogBar::OnTimer(id);
        return;
    }
    if (*state == 0)
        return;
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    // A press dragged off its button is dropped at a tick of the timer, and the release then does
    // nothing because it needs state 2.
    if (ButtonAt(cursor) == code)
        return;
    *state = 0;
    KillTimer(id);
    RepaintCaption();
}

void CDialogBarEx::OnNcLButtonDown(UINT hit, CPoint point)
{
    ActivateMainWindow();
    if (hit == HTCLOSE) {
        m_close_state = 2;
        RepaintCaption();
        return;
    }
    if (hit == kHitMinMax) {
        if (m_minmax_enabled) {
            m_minmax_state = 2;
            RepaintCaption();
        }
        return;
    }
    if (hit == kHitPin) {
        m_pin_state = 2;
        RepaintCaption();
        return;
    }
    if (hit == HTCAPTION && CanDrag() && m_pDockContext) {
        m_pDockContext->StartDrag(point);
        return;
    }
    DefWindowProc(WM_NCLBUTTONDOWN, hit, MAKELPARAM(point.x, point.y));
}

void CDialogBarEx::OnNcLButtonUp(UINT, CPoint point)
{
    switch (ButtonAt(point)) {
    case HTCLOSE:
        // State 2 shows that the press began on this button, so a release that merely ends here is
        // ignored.
        if (m_close_state != 2)
            return;
        if (mg_allow_dragging) {
            m_close_state = 0;
            KillTimer(kCloseTimer);
            if (CFrameWnd* frame = FrameOf(this))
                frame->ShowControlBar(this, FALSE, FALSE);
            UpdateAllDialogBars();
        } else {
            RepaintCaption();
        }
        return;
    case kHitMinMax:
        if (m_minmax_state == 2)
            SetMinimized(!m_minimized);
        return;
    case kHitPin:
        if (m_pin_state != 2)
            return;
        m_pushpinned = !m_pushpinned;
        RepaintCaption();
        // An auto-resizable bar is left out of the height fitting in CDockBarEx while pushpinned,
        // so the toggle calls for a layout. For other bars the hook, empty in this class, is told
        // instead.
        if (IsAutoResizable()) {
            if (CFrameWnd* frame = FrameOf(this))
                frame->RecalcLayout();
        } else {
            UpdateAllDialogBars();
        }
        return;
    default:
        return;
    }
}

void CDialogBarEx::OnNcLButtonDblClk(UINT hit, CPoint)
{
    ActivateMainWindow();
    // A double click on a button does not count as one on the caption and leaves the docking
    // alone.
    if (hit == HTCLOSE || hit == kHitMinMax || hit == kHitPin)
        return;
    if (CanDrag())
        if (auto* context = dynamic_cast<controlkit::CDockContextEx*>(m_pDockContext))
            context->ToggleDocking();
}

void CDialogBarEx::OnLButtonDown(UINT flags, CPoint point)
{
    if (CanDrag() && m_pDockContext) {
        // StartDrag is given screen coordinates, as in the non-client handler, whose point is in
        // them already.
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    CDialogBar::OnLButtonDown(flags, point);
}

void CDialogBarEx::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (CanDrag())
        if (auto* context = dynamic_cast<controlkit::CDockContextEx*>(m_pDockContext)) {
            context->ToggleDocking();
            return;
        }
    CDialogBar::OnLButtonDblClk(flags, point);
}
