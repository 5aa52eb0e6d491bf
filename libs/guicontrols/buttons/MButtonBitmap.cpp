/*
 * Draws owner-drawn buttons with pictures. MButtonBitmap paints frame, image and caption in
 * DrawItem from its style, mode and the checked and hot flags, which the mouse handlers change
 * before they invalidate. MButtonBitmapCycle changes the image of such a button on a timer.
 * CPicButton draws its own frame and hands its contents to DrawStateW, which calls back into
 * DrawContents. CPicBtnArray turns the push buttons of a parent window into CPicButton objects,
 * owns them and lends them its image list.
 */
#include "guicontrols/buttons/MButtonBitmap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "guicontrols/buttons/ButtonSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Input.h"

namespace {

// A context given as a handle, for the length of a call.
class WrappedDC : public CDC {
public:
    explicit WrappedDC(HDC dc) { Attach(dc); }
    // The handle belongs to the caller. Without the detach the CDC destructor would delete it.
    ~WrappedDC() override { Detach(); }
};

COLORREF Lighten(COLORREF c, double f)
{
    // Moves a channel the share f of its way to 255: 192 with f = 0.6 gives 255 - 63 * 0.4 =
    // 229.8, rounded to 230. An f of 0 leaves the colour and 1 gives white.
    auto channel = [f](int v) { return int(std::lround(255.0 - (255.0 - v) * (1.0 - f))); };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

} // namespace

// ---------------------------------------------------------------- bitmap button

BEGIN_MESSAGE_MAP(MButtonBitmap, CButton)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

MButtonBitmap::MButtonBitmap() = default;
MButtonBitmap::~MButtonBitmap() = default;

BOOL MButtonBitmap::SET_IMAGE_LIST(UINT bitmapId, int cx, COLORREF mask)
{
    m_images.DeleteImageList();
    return m_images.Create(bitmapId, cx, 0, mask);
}

BOOL MButtonBitmap::SET_IMAGE_LIST_EX(UINT bitmapId, int cx)
{
    // The height of -1 takes the bitmap's own, and a cell width of 0 in the result means that
    // loading failed.
    return buttonsupport::LoadButtonImageList(m_images, bitmapId, cx, -1, ILC_COLOR16 | ILC_MASK).cx > 0;
}

BOOL MButtonBitmap::INIT(UINT bitmapId, int cx, COLORREF mask, int image, UINT mode)
{
    const BOOL loaded = SET_IMAGE_LIST(bitmapId, cx, mask);
    m_mode = mode;
    // Image and mode are stored even when loading failed; the result reports the failure, and
    // drawing then finds no list and leaves the image out.
    SelectBitmap(image, -1, true);
    return loaded;
}

BOOL MButtonBitmap::INIT_PNG(LPCWSTR name, int cx, int cy, int image, UINT mode, LPCWSTR type)
{
    // Kept for drawing as well: _DrawImagePNG takes the image size from m_cell and not from the
    // strip.
    m_cell = CSize(cx, cy);
    buttonsupport::LoadPngStrip(m_png, name, type, m_cell);
    m_mode = mode;
    SelectBitmap(image, -1, true);
    return m_png != nullptr;
}

void MButtonBitmap::SelectBitmap(int image, int disabledImage, bool redraw)
{
    // Choosing the pair already shown causes no repaint, so a cycle with a single image does not
    // redraw at each tick.
    if (image == m_current_image && disabledImage == m_disabled_image)
        return;
    m_current_image = image;
    m_disabled_image = disabledImage;
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

void MButtonBitmap::SetCheck(bool checked)
{
    // Style 0 has no checked state, and the call is ignored.
    if (m_style == 0 || checked == m_checked)
        return;
    m_checked = checked;
    if (m_hWnd)
        Invalidate(TRUE);
}

void MButtonBitmap::USE_BACKGROUND(bool use, bool redraw)
{
    m_use_background = use;
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

void MButtonBitmap::SET_BACKGROUND(COLORREF colour, bool redraw)
{
    m_background = colour;
    USE_BACKGROUND(true, redraw);
}

void MButtonBitmap::InitTheme(CWnd* window)
{
    // Without a live window m_theme stays empty, and DrawItem tries again at its next full paint.
    if (!window || !::IsWindow(window->m_hWnd))
        return;
    m_theme = std::make_unique<CTheme>();
    m_theme->Init(window->m_hWnd);
    m_theme_active = m_theme->IsThemed();
}

int MButtonBitmap::Margin() const
{
    return m_hWnd && (GetStyle() & BS_FLAT) ? 0 : 4;
}

CPoint MButtonBitmap::_PLACE_BITMAP(const CRect& r, CSize image, CSize text) const
{
    const int m = Margin(), W = r.Width(), H = r.Height(), bw = image.cx, bh = image.cy;
    (void)text;
    switch (m_mode) {
    // In a rectangle of 100 x 40 with a 16 x 16 image and a margin of 4, mode 1 gives (42, 12),
    // mode 2 (4, 12), mode 3 (80, 12), mode 4 (42, 4) and mode 5 (42, 20). Other modes have no
    // image place.
    case 1: return CPoint((W - bw) / 2, (H - bh) / 2);
    case 2: return CPoint(r.left + m, (H - bh) / 2);
    case 3: return CPoint(r.right - bw - m, (H - bh) / 2);
    case 4: return CPoint((W - bw) / 2, r.top + m);
    case 5: return CPoint((W - bw) / 2, r.bottom - bh - m);
    default: return CPoint(0, 0);
    }
}

CPoint MButtonBitmap::_PLACE_TEXT(const CRect& r, CSize image, CSize text) const
{
    const int m = Margin(), W = r.Width(), H = r.Height(), bw = image.cx, tw = text.cx, th = text.cy;
    switch (m_mode) {
    case 0: return CPoint((W - tw) / 2, (H - th) / 2);
    // Centres the text in what the image and one margin leave: with W 100, margin 4, image 16 and
    // text 40 the free 40 pixels are halved, and the text starts at 16 + 20 = 36. In mode 3 it
    // starts at 4 + 20 = 24.
    case 2: return CPoint(bw + (W - m - bw - tw) / 2, (H - th) / 2);
    case 3: return CPoint(m + (W - m - bw - tw) / 2, (H - th) / 2);
    case 4: return CPoint((W - tw) / 2, r.bottom - th - m);
    case 5: return CPoint((W - tw) / 2, r.top + m);
    default: return CPoint(0, 0);
    }
}

void MButtonBitmap::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || !m_hWnd || !IsWindowVisible())
        return;
    WrappedDC dc(dis->hDC);
    CRect r(dis->rcItem);
    const CRect whole = r;
    const UINT s = dis->itemState;
    int o = 0;
    // A field and not a local, because _DrawImagePNG also reads it to decide on the background.
    m_frame_state = 0;
    if (s & ODS_SELECTED) {
        m_frame_state = DFCS_PUSHED;
        o = 1;
    }
    const UINT d = (s & ODS_DISABLED) ? DSS_DISABLED : 0;
    const bool defaultMark = (s & ODS_DEFAULT) != 0;
    // Leaves the outermost pixel for the black default outline drawn around the whole rectangle
    // below.
    if (defaultMark)
        r.DeflateRect(1, 1);
    CSize size(0, 0);
    // Style 3 is the bare PNG picture: no frame, caption or focus mark, and no shift when pressed.
    if (m_style == 3) {
        if (m_use_background)
            dc.FillSolidRect(&r, m_background);
        _DrawImagePNG(&dc, size, r, d, 0);
        return;
    }
    // A checked button looks held down: pushed frame, with image and text shifted by one pixel,
    // the same as while it is pressed.
    if (m_checked && !(s & ODS_SELECTED)) {
        o = 1;
        m_frame_state = DFCS_PUSHED;
    }
    // A request that concerns just the focus skips frame, image and text and goes on to the focus
    // rectangle.
    if (dis->itemAction != ODA_FOCUS) {
        if (defaultMark) {
            HGDIOBJ pen = SelectObject(dc.m_hDC, GetStockObject(BLACK_PEN));
            // The null brush keeps Rectangle from filling the inside.
            HGDIOBJ brush = SelectObject(dc.m_hDC, GetStockObject(NULL_BRUSH));
            dc.Rectangle(&whole);
            SelectObject(dc.m_hDC, brush);
            SelectObject(dc.m_hDC, pen);
        }
        // A push face either way: the frame kind's zero value is the check box's square.
        m_frame_state |= DFCS_BUTTONPUSH | ((GetStyle() & BS_FLAT) ? DFCS_FLAT : 0);
        // Made at the first full paint, when the parent window is there to be asked.
        if (!m_theme)
            InitTheme(GetParent());
        if (m_draw_frame && m_theme_active && m_theme) {
            int state;
            // The order of the tests decides: under the mouse a checked button gets state 2 unless
            // it is pressed, while away from the mouse it gets 3. Disabled comes before focus, so
            // a button with both gets 4.
            if (m_hot)
                state = (s & ODS_SELECTED) ? 3 : 2;
            else if (m_checked || (s & ODS_SELECTED))
                state = 3;
            else if (s & ODS_DISABLED)
                state = 4;
            else if (s & ODS_FOCUS)
                state = 5;
            else
                state = 1;
            m_theme->DrawThemeBackground(dc.m_hDC, &r, 1, state, nullptr);
        } else if (m_draw_frame || (m_style == 2 && m_checked) || m_hot) {
            // Reached without an active theme or without m_draw_frame. A button that draws no
            // frame still gets one here while the mouse is over it, or when it is a checked button
            // of style 2.
            if (m_style == 4) {
                _DrawThinFrame(&dc, r, m_frame_state);
            } else {
                CRect frame = r;
                DrawFrameControl(dc.m_hDC, &frame, DFC_BUTTON, m_frame_state);
            }
        } else {
            dc.FillSolidRect(&r, (m_style == 3 || m_style == 4) ? m_background : GetSysColor(COLOR_BTNFACE));
            if (m_style == 4)
                _DrawThinFrame(&dc, r, m_frame_state);
        }
        if (m_style == 4) {
            // The rectangle begins one pixel in, so the pattern leaves the top and left lines of
            // the thin frame visible. The thicker frame of the other styles needs two pixels there
            // and one at the right and bottom.
            if (m_frame_state & DFCS_PUSHED)
                _DrawDitheredBackground(&dc, CRect(r.left + 1, r.top + 1, r.right, r.bottom));
        } else if (m_checked) {
            _DrawDitheredBackground(&dc, CRect(r.left + 2, r.top + 2, r.right - 1, r.bottom - 1));
        }
        // The image must come before the text: it fills in size, from which _PLACE_TEXT works out
        // the room left. If no image is drawn, size stays 0 x 0 and the text is placed without it.
        _DrawImage(&dc, size, r, d, o);
        _DrawText(&dc, size, r, d, o);
    }
    if ((s & ODS_FOCUS) && m_draw_frame) {
        // The inset is a quarter of the shorter side but at most 3, so small buttons keep a
        // visible rectangle: a height of 10 gives 2, a height of 24 gives 3.
        const int k = std::min(std::min(r.Width(), r.Height()) / 4, 3);
        CRect focus = r;
        focus.DeflateRect(k, k);
        DrawFocusRect(dc.m_hDC, &focus);
    }
}

void MButtonBitmap::_DrawThinFrame(CDC* dc, const CRect& rect, UINT frameState)
{
    buttonsupport::DrawEdge3d(*dc, rect, (frameState & DFCS_PUSHED) != 0);
}

void MButtonBitmap::_DrawDitheredBackground(CDC* dc, const CRect& rect)
{
    // The halftone brush in the face and highlight colours: every other pixel of each.
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Neighbours differ in the parity of x + y, which gives a chessboard. Each pixel is a call of
    // its own, so the cost grows with the button's area.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            dc->SetPixelV(x, y, ((x + y) & 1) ? light : face);
}

void MButtonBitmap::_DrawImage(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset)
{
    if (m_current_image == -1 || m_mode == 0)
        return;
    // A loaded PNG strip takes precedence over the image list.
    if (m_png)
        _DrawImagePNG(dc, size, rect, disabled, offset);
    else
        _DrawImageBMP(dc, size, rect, disabled, offset);
}

void MButtonBitmap::_DrawImageBMP(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset)
{
    if (!m_images.GetSafeHandle())
        return;
    IMAGEINFO info{};
    // Fails for an index outside the list; size then stays as it was and nothing is drawn.
    if (!ImageList_GetImageInfo(m_images.GetSafeHandle(), m_current_image, &info))
        return;
    size = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
    CPoint at = _PLACE_BITMAP(rect, size, CaptionExtent(dc));
    at.Offset(offset, offset);
    const CRect imageRect(at, size);
    // Fills the image's own rectangle, not the whole button, and must come first because the image
    // is drawn transparently over it.
    if (m_use_background)
        dc->FillSolidRect(&imageRect, m_background);
    // A disabled button uses its separate image if one was chosen; with -1 the embossed form is
    // made from the normal image.
    if (!disabled)
        m_images.Draw(dc, m_current_image, at, ILD_TRANSPARENT);
    else if (m_disabled_image == -1)
        _DrawDisabledButton(dc, imageRect);
    else
        m_images.Draw(dc, m_disabled_image, at, ILD_TRANSPARENT);
}

void MButtonBitmap::_DrawDisabledButton(CDC* dc, const CRect& imageRect)
{
    // The image's silhouette from its picture on the face colour, laid over the button.
    const int w = imageRect.Width(), h = imageRect.Height();
    HDC mem = CreateCompatibleDC(dc->m_hDC);
    HBITMAP picture = CreateCompatibleBitmap(dc->m_hDC, w, h);
    // Either object may be missing, so the one that was made is freed and the disabled image is
    // left out.
    if (!mem || !picture) {
        if (mem)
            DeleteDC(mem);
        if (picture)
            DeleteObject(picture);
        return;
    }
    HGDIOBJ previous = SelectObject(mem, picture);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    HBRUSH faceBrush = CreateSolidBrush(face);
    RECT all{0, 0, w, h};
    // The transparent draw leaves the pixels around the image untouched. They must hold the face
    // colour, which is passed to DrawEmbossed too.
    FillRect(mem, &all, faceBrush);
    DeleteObject(faceBrush);
    ImageList_Draw(m_images.GetSafeHandle(), m_current_image, mem, 0, 0, ILD_TRANSPARENT);
    MControlDrawing::DrawEmbossed(dc->m_hDC, imageRect, mem, CPoint(0, 0), face, GetSysColor(COLOR_BTNHIGHLIGHT),
                                  GetSysColor(COLOR_BTNSHADOW));
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    SelectObject(mem, previous);
    DeleteObject(picture);
    DeleteDC(mem);
}

void MButtonBitmap::_DrawImagePNG(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset)
{
    if (!m_png)
        return;
    size = m_cell;
    CPoint at = _PLACE_BITMAP(rect, size, CaptionExtent(dc));
    at.Offset(offset, offset);
    // Style 4 fills behind the image whenever it is not pushed, whatever m_use_background says.
    // When pushed it does not, so that the dithered pattern shows through the PNG.
    if ((m_use_background && m_style != 4) || (m_style == 4 && !(m_frame_state & DFCS_PUSHED))) {
        const CRect imageRect(at, size);
        dc->FillSolidRect(&imageRect, m_background);
    }
    int cell = m_current_image, alpha = 255;
    // Without a disabled image the normal cell is blended at 100 of 255, about 39 percent.
    if (disabled && m_disabled_image == -1)
        alpha = 100;
    else if (disabled)
        cell = m_disabled_image;
    buttonsupport::BlendCell(dc->m_hDC, m_png.get(), m_cell, cell, at, alpha);
}

CSize MButtonBitmap::CaptionExtent(CDC* dc) const
{
    CString text;
    GetWindowText(text);
    SIZE extent{};
    // Measures in the font selected in dc, so the context must be the one the caption is drawn
    // with.
    GetTextExtentPoint32W(dc->m_hDC, text, text.GetLength(), &extent);
    return CSize(extent.cx, extent.cy);
}

void MButtonBitmap::_DrawText(CDC* dc, CSize& size, const CRect& rect, UINT disabled, int offset)
{
    if (m_mode == 1)
        return;
    CString text;
    GetWindowText(text);
    CPoint at = _PLACE_TEXT(rect, size, CaptionExtent(dc));
    at.Offset(offset, offset);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    // The disabled argument is already DSS_DISABLED or 0 and joins the flags directly.
    // DST_PREFIXTEXT turns an & into an underline.
    DrawStateW(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)),
               WPARAM(text.GetLength()), at.x, at.y, 0, 0, DST_PREFIXTEXT | disabled);
    dc->SetBkMode(previousMode);
}

void MButtonBitmap::OnLButtonUp(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // The toggle precedes the base call, which sends the click to the parent, so a click handler
    // sees the new checked state. A release outside the button changes nothing.
    if (m_style == 2 && client.PtInRect(point)) {
        m_checked = !m_checked;
        Invalidate(TRUE);
    }
    CButton::OnLButtonUp(flags, point);
}

void MButtonBitmap::OnMouseMove(UINT flags, CPoint point)
{
    // Leave tracking ends once it has reported, so it is requested anew at the first move after
    // each leave. Later moves cause neither a repaint nor a request.
    if (!m_hot) {
        m_hot = true;
        Invalidate(FALSE);
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    CButton::OnMouseMove(flags, point);
}

void MButtonBitmap::OnMouseLeave()
{
    m_hot = false;
    Invalidate(FALSE);
}

LRESULT MButtonBitmap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_THEMECHANGED) {
        if (m_theme) {
            CWnd* parent = GetParent();
            // Uses the parent as InitTheme did. A theme not made yet needs no update, as the first
            // paint creates it.
            m_theme->ThemeChanged(parent ? parent->m_hWnd : m_hWnd);
            m_theme_active = m_theme->IsThemed();
        }
        Invalidate(TRUE);
        return 0;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- cycling bitmap button

BEGIN_MESSAGE_MAP(MButtonBitmapCycle, MButtonBitmap)
ON_WM_TIMER()
END_MESSAGE_MAP()

MButtonBitmapCycle::~MButtonBitmapCycle()
{
    STOP();
}

void MButtonBitmapCycle::SET_CYCLE(const std::vector<int>& images, UINT period)
{
    m_cycle = images;
    m_period = period;
    m_position = 0;
    // Uses the old identifier and so must run before m_timer is overwritten.
    STOP();
    // Without a window no timer is started, and the cycle needs another call once the window
    // exists. The first image appears with the first tick, not here.
    if (m_hWnd)
        m_timer = buttonsupport::StartTimer(m_hWnd, m_period);
}

void MButtonBitmapCycle::STOP()
{
    // KillTimer needs the window. The identifier is cleared in either case, which makes a second
    // call harmless.
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void MButtonBitmapCycle::OnTimer(UINT_PTR)
{
    STOP();
    m_timer = buttonsupport::StartTimer(m_hWnd, m_period);
    if (m_cycle.empty())
        return;
    // The position is moved on after use and brought back here: with images 4, 5, 6 the ticks show
    // 4, 5, 6 and then 4 again. The test also covers a list that has become shorter.
    if (m_position >= m_cycle.size())
        m_position = 0;
    SelectBitmap(m_cycle[m_position++], -1, true);
}

// ---------------------------------------------------------------- picture button

IMPLEMENT_DYNAMIC(CPicButton, CButton)

BEGIN_MESSAGE_MAP(CPicButton, CButton)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CPicButton::CPicButton() = default;
CPicButton::~CPicButton() = default;

void CPicButton::Init(CImageList* list, int image, int gradient)
{
    // Without the owner-draw type no draw requests arrive. It replaces the whole button type,
    // including that of a default button, which is why DrawItem asks the parent for the default
    // id.
    if (m_hWnd)
        ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The list is borrowed: it must outlive the button or be replaced by another Init.
    m_list = list;
    m_image = image;
    m_gradient = gradient;
}

void CPicButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    // Turns the second press of a quick pair into an ordinary press, so fast clicking counts each
    // time.
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

namespace {

BOOL DrawContentsCallback(HDC dc, LPARAM lData, WPARAM, int cx, int cy)
{
    WrappedDC wrapped(dc);
    // DrawStateW passes the button through lData and gives the picture an origin of its own, hence
    // the rectangle from 0, 0.
    reinterpret_cast<CPicButton*>(lData)->DrawContents(&wrapped, CRect(0, 0, cx, cy));
    return TRUE;
}

} // namespace

void CPicButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    // Kept in fields because DrawFrame and DrawContents read them, and the callback carries
    // nothing but the object.
    m_focused = (dis->itemState & ODS_FOCUS) ? 1 : 0;
    m_pressed = (dis->itemState & ODS_SELECTED) ? 1 : 0;
    m_disabled = (dis->itemState & ODS_DISABLED) ? 1 : 0;
    m_default = 0;
    if (CWnd* parent = GetParent()) {
        const LRESULT id = parent->SendMessage(DM_GETDEFID);
        // The high word says whether the low word holds an id. A parent that does not know the
        // message answers 0, and the button is not the default.
        m_default = HIWORD(id) == DC_HASDEFID && LOWORD(id) == UINT(GetDlgCtrlID()) ? 1 : 0;
    }
    WrappedDC dc(dis->hDC);
    const CRect r(dis->rcItem);
    DrawFrame(&dc, r);
    // The disabled look is applied in one of two places: here to image and caption together when
    // m_system_disabled_look is set, otherwise in DrawContents to the caption.
    DrawStateW(dc.m_hDC, nullptr, &DrawContentsCallback, reinterpret_cast<LPARAM>(this), 0, r.left, r.top, r.Width(),
               r.Height(), DST_COMPLEX | (m_disabled && m_system_disabled_look ? DSS_DISABLED : 0));
    if (m_focused) {
        CRect focus = r;
        focus.DeflateRect(4, 4);
        DrawFocusRect(dc.m_hDC, &focus);
    }
}

void CPicButton::DrawFrame(CDC* dc, CRect rect)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = Lighten(face, m_disabled ? 0.45 : 0.6);
    const bool rich = dc->GetDeviceCaps(BITSPIXEL) >= 16;
    // The black outline takes one pixel on each side, and everything after it is drawn inside.
    if (m_focused || m_default) {
        HGDIOBJ brush = SelectObject(dc->m_hDC, GetStockObject(NULL_BRUSH));
        HGDIOBJ pen = SelectObject(dc->m_hDC, GetStockObject(BLACK_PEN));
        dc->Rectangle(&rect);
        SelectObject(dc->m_hDC, pen);
        SelectObject(dc->m_hDC, brush);
        rect.DeflateRect(1, 1);
    }
    if (m_pressed) {
        // Below 16 bits per pixel the system frame replaces the single shadow line.
        if (rich) {
            dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        } else {
            CRect frame = rect;
            DrawFrameControl(dc->m_hDC, &frame, DFC_BUTTON, DFCS_FLAT | DFCS_BUTTONPUSH);
        }
        rect.DeflateRect(1, 1);
    } else if (!rich) {
        CRect frame = rect;
        DrawFrameControl(dc->m_hDC, &frame, DFC_BUTTON, 0x2000 /* DFCS_ADJUSTRECT */ | DFCS_BUTTONPUSH);
        rect.DeflateRect(2, 2);
        dc->FillSolidRect(&rect, face);
        return;
    } else {
        // Two rings of one pixel each; the second is drawn inside the first.
        dc->Draw3dRect(&rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        rect.DeflateRect(1, 1);
        dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        rect.DeflateRect(1, 1);
    }
    if (!rich || !m_gradient) {
        dc->FillSolidRect(&rect, face);
        return;
    }
    const int h = rect.Height();
    for (int i = 0; i < h; ++i) {
        // Goes from face at the top almost to light at the bottom: with face 192, light 230 and h
        // 20, row 10 gets 192 + 38 * 10 / 20 = 211 and row 19 gets 228. An empty rectangle never
        // enters the loop, so h is not 0 in the division.
        auto mix = [&](int f, int l) { return f + (l - f) * i / h; };
        dc->FillSolidRect(rect.left, rect.top + i, rect.Width(), 1,
                          RGB(mix(GetRValue(face), GetRValue(light)), mix(GetGValue(face), GetGValue(light)),
                              mix(GetBValue(face), GetBValue(light))));
    }
}

void CPicButton::DrawContents(CDC* dc, CRect rect)
{
    rect.DeflateRect(5, 5);
    // The contents move with the press by one pixel, while the frame stays.
    if (m_pressed)
        rect.OffsetRect(1, 1);
    const COLORREF previousText = dc->SetTextColor(GetSysColor(m_disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    CString text;
    GetWindowText(text);
    SIZE t{};
    GetTextExtentPoint32W(dc->m_hDC, text, text.GetLength(), &t);
    int iw = 0, ih = 0;
    if (m_list && m_list->GetSafeHandle() && m_image >= 0)
        ImageList_GetIconSize(m_list->GetSafeHandle(), &iw, &ih);
    // Space is needed only between an image and a caption that both exist.
    const int gap = iw > 0 && t.cx > 0 ? 4 : 0;
    const int W = rect.Width(), H = rect.Height();
    const DWORD style = m_hWnd ? GetStyle() : 0;
    CPoint image, caption;
    if (style & BS_TOP) {
        // Image and caption are centred as one block: with H 40, an image of 16 and text of 13 the
        // block starts 5 down and the caption follows at 21.
        image = CPoint(rect.left + (W - iw) / 2, rect.top + (H - t.cy - ih) / 2);
        caption = CPoint(rect.left + (W - t.cx) / 2, image.y + ih);
    } else {
        // With W 90, image 16, text 40 and gap 4, the remaining 30 are halved: the image starts at
        // 15 and the caption at 35.
        image.x = rect.left + ((style & BS_LEFT) ? 0 : (W - t.cx - iw - gap) / 2);
        caption.x = image.x + iw + gap;
        image.y = rect.top + (H - ih) / 2;
        caption.y = rect.top + (H - t.cy) / 2;
    }
    // A width above 0 also proves that m_list is set, because only a valid list could supply it.
    if (iw > 0)
        m_list->DrawEx(dc, m_image, image, CSize(iw, ih), CLR_NONE, GetSysColor(COLOR_BTNFACE),
                       m_disabled ? ILD_BLEND50 : ILD_NORMAL);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    DrawStateW(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)),
               WPARAM(text.GetLength()), caption.x, caption.y, W, H,
               DST_PREFIXTEXT | (m_disabled && !m_system_disabled_look ? DSS_DISABLED : 0));
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousText);
}

// ---------------------------------------------------------------- picture button array

CPicBtnArray::CPicBtnArray() = default;

CPicBtnArray::~CPicBtnArray()
{
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        auto* button = static_cast<CPicButton*>(GetAt(i));
        // The CWnd destructor destroys a window that is still attached. Unsubclassing first gives
        // the window its former procedure back and lets it live on in its parent.
        if (button && button->m_hWnd)
            button->UnsubclassWindow();
        delete button;
    }
    RemoveAll();
}

CPicButton* CPicBtnArray::AddBtn(HWND handle)
{
    auto* button = new CPicButton;
    // On success the array owns the object; on failure it is freed here and the array stays
    // unchanged.
    if (!button->SubclassWindow(handle)) {
        delete button;
        return nullptr;
    }
    Add(button);
    return button;
}

void CPicBtnArray::Create(CWnd* parent, UINT toolbarId, bool all, COLORREF mask, int gradient)
{
    if (!parent || !parent->m_hWnd)
        return;
    std::vector<WORD> ids;
    if (toolbarId != 0) {
        const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(toolbarId), RT_TOOLBAR);
        HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(toolbarId), RT_TOOLBAR) : nullptr;
        const auto* bytes = found ? static_cast<const uint8_t*>(LockResource(LoadResource(module, found))) : nullptr;
        const DWORD size = found ? SizeofResource(module, found) : 0;
        // Reads a 16-bit value with the low byte first. It does no range check, so the size tests
        // below must come before each use.
        auto word = [&](size_t at) { return WORD(bytes[at] | (bytes[at + 1] << 8)); };
        if (bytes && size >= 8) {
            const WORD width = word(2), count = word(6);
            // Every id the resource claims must be there.
            if (size >= 8 + size_t(count) * 2) {
                for (WORD i = 0; i < count; ++i)
                    ids.push_back(word(8 + size_t(i) * 2));
                m_images.DeleteImageList();
                m_images.Create(toolbarId, width, 0, mask);
            }
        }
    }
    for (HWND child = ::GetWindow(parent->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const WORD id = WORD(::GetDlgCtrlID(child));
        const auto at = std::find(ids.begin(), ids.end(), id);
        // The place of the control's id in ids becomes its image index: with ids 101, 102, 103 the
        // control 102 gets image 1. An id not found gives -1, and such a button is taken only when
        // all is set, then without an image.
        const int image = at == ids.end() ? -1 : int(at - ids.begin());
        if (image < 0 && !all)
            continue;
        CPicButton* button = nullptr;
        // A window can be attached to one CWnd object. If that is a CPicButton, for example from
        // an earlier call, it is initialised again; another class leaves button null and the
        // control alone.
        if (CWnd* existing = CWnd::FromHandlePermanent(child)) {
            button = dynamic_cast<CPicButton*>(existing);
        } else {
            wchar_t className[32] = {0};
            ::GetClassNameW(child, className, 32);
            const LONG type = LONG(::GetWindowLongW(child, GWL_STYLE)) & 0xF;
            // The BUTTON class also covers check boxes, radio buttons and group boxes, so the type
            // in the low four style bits is tested too.
            if (CString(className).CompareNoCase(L"BUTTON") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
                button = AddBtn(child);
        }
        if (button)
            button->Init(m_images.GetSafeHandle() ? &m_images : nullptr, image, gradient);
    }
}
