#include "guicontrols/buttons/MButtonFlat.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "common/strings/ResStringHooks.h"
#include "guicontrols/buttons/ButtonSupport.h"
#include "guicontrols/drawing/MControlDrawing.h"
#include "guicontrols/frame/WindowClasses.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

constexpr UINT kClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
constexpr WORD kClicked = 100;
constexpr UINT kRepaintNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;

CString WindowText(const CWnd& wnd, int most)
{
    CString text;
    wnd.GetWindowText(text);
    return text.GetLength() > most ? text.Left(most) : text;
}

} // namespace

// ---------------------------------------------------------------- flat button

bool MButtonFlat::mg_bflat = true;
bool MButtonFlat::mg_bhighlight = true;

BEGIN_MESSAGE_MAP(MButtonFlat, CWnd)
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

MButtonFlat::MButtonFlat()
{
    _REGISTER_WINDOW_CLASS();
}

MButtonFlat::~MButtonFlat()
{
    if (m_tooltip.m_hWnd)
        m_tooltip.DestroyWindow();
}

bool MButtonFlat::_REGISTER_WINDOW_CLASS()
{
    return guiclasses::Register(L"MButtonFlat", kClassStyle);
}

void MButtonFlat::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    InitRectangles();
}

void MButtonFlat::InitRectangles()
{
    GetClientRect(&m_client_rect);
    m_button_rect = m_client_rect;
}

int MButtonFlat::INIT(CWnd* parent, UINT id, int type, int layout)
{
    if (!parent || !SubclassDlgItem(id, parent))
        return 0;
    m_layout = layout;
    m_id = id;
    m_type = type;
    if (m_tooltip.Create(this)) {
        m_tooltip.AddTool(this, WindowText(*this, 80));
        m_tooltip.Activate(TRUE);
    }
    return 1;
}

BOOL MButtonFlat::SET_IMAGE_LIST(UINT bitmapId, int cx, int, UINT flags)
{
    m_image_size = buttonsupport::LoadButtonImageList(m_images, bitmapId, cx, -1, flags);
    _CALCULATE_BITMAP_TEXT_RECT();
    return m_images.GetSafeHandle() != nullptr;
}

void MButtonFlat::_CALCULATE_BITMAP_TEXT_RECT()
{
    buttonsupport::PlaceCaptionAndImage(m_hWnd, m_layout, m_button_rect, m_image_size, m_caption_rect, m_image_pos);
}

void MButtonFlat::SET_IMAGES(int highlightImage, int normalImage)
{
    m_highlight_image = highlightImage;
    m_normal_image = normalImage;
    if (m_hWnd)
        Invalidate(TRUE);
}

void MButtonFlat::SET_CHECK(bool checked)
{
    m_checked = checked;
    if (m_hWnd)
        Invalidate(TRUE);
}

void MButtonFlat::ENABLE(bool enable)
{
    const bool changed = enable != m_enabled;
    buttonsupport::ChangeEnabled(*this, m_enabled, m_hot, enable);
    if (changed && enable && m_hWnd)
        Invalidate(TRUE);
}

bool MButtonFlat::ENABLED() const
{
    return buttonsupport::EnabledWithParent(*this, m_enabled);
}

void MButtonFlat::SET_TOOLTIP_TEXT(LPCWSTR text)
{
    if (m_tooltip.m_hWnd)
        m_tooltip.UpdateTipText(text, this);
}

BOOL MButtonFlat::PreTranslateMessage(MSG* msg)
{
    if (m_tooltip.m_hWnd && msg)
        m_tooltip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

void MButtonFlat::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    HGDIOBJ previous = dc.SelectObject(static_cast<HGDIOBJ>(canvas.m_hObject));
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const bool checkedShown = m_checked && m_type == 1;
    bool pressedLook = false;
    if (!m_hot) {
        if (checkedShown) {
            buttonsupport::DrawEdge3d(dc, m_button_rect, true);
            pressedLook = true;
        }
        _DRAW_BITMAP(pressedLook, &dc, m_normal_image);
    } else {
        buttonsupport::DrawEdge3d(dc, m_button_rect, m_pressed);
        pressedLook = m_pressed || checkedShown;
        buttonsupport::DrawEdge3d(dc, m_button_rect, pressedLook);
        _DRAW_BITMAP(pressedLook, &dc, m_highlight_image);
    }
    _DRAW_TEXT(pressedLook, &dc);
    if (!mg_bflat)
        buttonsupport::DrawEdge3d(dc, m_button_rect, false);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    dc.SelectObject(previous);
}

void MButtonFlat::_DRAW_BITMAP(bool pressed, CDC* dc, int image)
{
    if (!mg_bhighlight && image == m_normal_image)
        image = m_highlight_image;
    if (m_layout == 0 || !m_images.GetSafeHandle())
        return;
    CPoint at = m_image_pos;
    if (pressed)
        at.Offset(1, 1);
    m_images.Draw(dc, image, at, ILD_TRANSPARENT);
    if (!ENABLED())
        _DRAW_BITMAP_DISABLED(dc, CRect(at, m_image_size));
}

void MButtonFlat::_DRAW_BITMAP_DISABLED(CDC* dc, const CRect& imageRect)
{
    MControlDrawing::DrawEmbossed(dc->m_hDC, imageRect, dc->m_hDC, imageRect.TopLeft(), GetSysColor(COLOR_BTNFACE),
                                  GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void MButtonFlat::_DRAW_TEXT(bool pressed, CDC* dc)
{
    if (m_layout == 1)
        return;
    CRect r = m_caption_rect;
    if (pressed)
        r.OffsetRect(1, 2);
    r.right += 3;
    buttonsupport::DrawCaption(*this, *dc, r, WindowText(*this, 80),
                               DT_MODIFYSTRING | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, ENABLED());
}

void MButtonFlat::OnMouseMove(UINT, CPoint point)
{
    if (m_client_rect.PtInRect(point)) {
        if (!m_hot) {
            SetCapture();
            m_hot = true;
            Invalidate(TRUE);
            if (m_tooltip.m_hWnd)
                m_tooltip.Activate(TRUE);
        }
    } else {
        ReleaseCapture();
        m_hot = false;
        Invalidate(TRUE);
        m_pressed = false;
    }
}

void MButtonFlat::OnLButtonDown(UINT, CPoint point)
{
    if (!m_hot) {
        SetCapture();
        m_hot = true;
        Invalidate(TRUE);
    }
    SetFocus();
    if (m_button_rect.PtInRect(point))
        m_pressed = !m_pressed;
    RedrawWindow(nullptr, nullptr, kRepaintNow);
}

void MButtonFlat::OnLButtonUp(UINT, CPoint point)
{
    if (m_button_rect.PtInRect(point)) {
        m_pressed = false;
        m_checked = !m_checked;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(m_id, kClicked), reinterpret_cast<LPARAM>(m_hWnd));
        m_hot = false;
        ReleaseCapture();
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

// ---------------------------------------------------------------- cycling flat button

BEGIN_MESSAGE_MAP(MButtonFlatCycle, MButtonFlat)
ON_WM_TIMER()
END_MESSAGE_MAP()

MButtonFlatCycle::~MButtonFlatCycle()
{
    STOP();
}

bool MButtonFlatCycle::_REGISTER_WINDOW_CLASS()
{
    return guiclasses::Register(L"MButtonFlatCycle", kClassStyle);
}

void MButtonFlatCycle::START()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = m_hWnd ? buttonsupport::StartTimer(m_hWnd, m_cycle_time) : 0;
    Advance();
}

void MButtonFlatCycle::STOP()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void MButtonFlatCycle::REMOVE_FROM_CYCLE(int image, bool all)
{
    if (all) {
        m_cycle.erase(std::remove(m_cycle.begin(), m_cycle.end(), image), m_cycle.end());
        return;
    }
    auto it = std::find(m_cycle.begin(), m_cycle.end(), image);
    if (it != m_cycle.end())
        m_cycle.erase(it);
}

void MButtonFlatCycle::OnTimer(UINT_PTR)
{
    Advance();
}

void MButtonFlatCycle::Advance()
{
    if (m_cycle.empty())
        return;
    if (++m_position >= m_cycle.size())
        m_position = 0;
    SET_IMAGES(m_cycle[m_position], m_cycle[m_position]);
}

// ---------------------------------------------------------------- label

BEGIN_MESSAGE_MAP(MLabel, CButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

MLabel::MLabel()
{
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof m_log_font, &m_log_font);
    m_font.CreateFontIndirect(&m_log_font);
}

MLabel::MLabel(LPCWSTR text, int pointSize) : MLabel()
{
    if (pointSize != -999)
        SetFontSize(pointSize);
    m_pending_text = text ? text : L"";
}

MLabel::MLabel(LPCWSTR text, LPCWSTR faceName) : MLabel()
{
    if (faceName)
        SetFontName(faceName);
    m_pending_text = text ? text : L"";
}

MLabel::~MLabel() = default;

void MLabel::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // A caption given before the window existed reaches it now.
    if (!m_pending_text.IsEmpty())
        SetWindowText(m_pending_text);
    m_pending_text.Empty();
}

void MLabel::SetText(LPCWSTR text)
{
    if (!m_hWnd) {
        m_pending_text = text ? text : L"";
        return;
    }
    SetWindowText(text ? text : L"");
    Invalidate(TRUE);
}

void MLabel::SetTextFromResource(UINT textId)
{
    std::wstring text;
    if (!HvnResLoadStringEx(text, textId))
        text.clear();
    SetText(text.c_str());
}

void MLabel::Apply(bool apply)
{
    if (apply)
        ReconstructFont();
}

MLabel& MLabel::SetFontSize(int points, bool apply)
{
    HDC screen = ::GetDC(nullptr);
    m_log_font.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    Apply(apply);
    return *this;
}

MLabel& MLabel::SetFontName(LPCWSTR face, bool apply)
{
    // The face name field holds 31 characters and the terminator; a longer name is cut.
    const size_t room = sizeof m_log_font.lfFaceName / sizeof m_log_font.lfFaceName[0] - 1;
    std::wstring name = face ? face : L"";
    if (name.size() > room)
        name.resize(room);
    std::fill(std::begin(m_log_font.lfFaceName), std::end(m_log_font.lfFaceName), L'\0');
    std::copy(name.begin(), name.end(), m_log_font.lfFaceName);
    Apply(apply);
    return *this;
}

MLabel& MLabel::SetFontBold(bool bold, bool apply)
{
    m_log_font.lfWeight = bold ? 700 : 400;
    Apply(apply);
    return *this;
}

MLabel& MLabel::SetFontItalic(bool italic, bool apply)
{
    m_log_font.lfItalic = italic ? 1 : 0;
    Apply(apply);
    return *this;
}

MLabel& MLabel::SetFontUnderline(bool underline, bool apply)
{
    m_log_font.lfUnderline = underline ? 1 : 0;
    Apply(apply);
    return *this;
}

void MLabel::SetFontOptions(int points, bool bold, bool italic, bool underline)
{
    SetFontSize(points, false);
    SetFontBold(bold, false);
    SetFontItalic(italic, false);
    SetFontUnderline(underline, false);
    ReconstructFont();
}

bool MLabel::ReconstructFont()
{
    m_font.DeleteObject();
    const bool made = m_font.CreateFontIndirect(&m_log_font) != FALSE;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, kRepaintNow);
    return made;
}

void MLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    if (m_back_colour != kNone)
        dc.FillSolidRect(&r, m_back_colour);
    r.DeflateRect(2, 2);
    HGDIOBJ previousFont = m_font.m_hObject ? SelectObject(dc.m_hDC, m_font.m_hObject) : nullptr;
    dc.SetBkColor(m_back_colour != kNone ? m_back_colour : GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(m_text_colour != kNone ? m_text_colour : GetSysColor(COLOR_BTNTEXT));
    CString text;
    GetWindowText(text);
    std::wstring buffer(static_cast<const wchar_t*>(text));
    const int length = int(buffer.size());
    buffer.resize(buffer.size() + 5, L'\0');
    DrawTextExW(dc.m_hDC, buffer.data(), length, &r, DT_MODIFYSTRING | DT_END_ELLIPSIS | DT_NOPREFIX | DT_WORDBREAK,
                nullptr);
    if (previousFont)
        SelectObject(dc.m_hDC, previousFont);
}

// ---------------------------------------------------------------- wait button

BEGIN_MESSAGE_MAP(MButtonWait, CButton)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

MButtonWait::MButtonWait() = default;

MButtonWait::~MButtonWait()
{
    STOP();
}

bool MButtonWait::SET_IMAGE_LIST(UINT bitmapId, int frameWidth, int)
{
    if (frameWidth <= 0)
        return false;
    m_strip.DeleteObject();
    if (!m_strip.LoadBitmap(bitmapId))
        return false;
    BITMAP info{};
    m_strip.GetBitmap(&info);
    m_frame_width = frameWidth;
    m_frame_height = info.bmHeight;
    m_frame_count = BYTE(std::min(info.bmWidth / frameWidth, 255));
    m_frame = 0;
    m_forward = true;
    return m_frame_count > 0;
}

void MButtonWait::START()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = m_hWnd ? buttonsupport::StartTimer(m_hWnd, m_period) : 0;
}

void MButtonWait::STOP()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

BOOL MButtonWait::DestroyWindow()
{
    STOP();
    return CButton::DestroyWindow();
}

void MButtonWait::OnTimer(UINT_PTR id)
{
    m_tick_pending = true;
    Invalidate(TRUE);
    CButton::OnTimer(id);
}

void MButtonWait::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis)
        return;
    const CRect r(dis->rcItem);
    if (m_strip.m_hObject && m_frame_count > 0) {
        HDC source = CreateCompatibleDC(dis->hDC);
        HGDIOBJ previous = SelectObject(source, m_strip.m_hObject);
        BitBlt(dis->hDC, r.left + (r.Width() - m_frame_width) / 2, r.top + (r.Height() - m_frame_height) / 2,
               m_frame_width, m_frame_height, source, m_frame * m_frame_width, 0, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
    }
    if (!m_tick_pending)
        return;
    m_tick_pending = false;
    if (m_frame_count < 2) { // a single frame has nowhere to go
        m_frame = 0;
        return;
    }
    if (m_forward) {
        if (m_frame + 1 == m_frame_count) {
            if (m_auto_repeat) {
                m_frame = 0;
            } else {
                m_frame = BYTE(m_frame_count - 2);
                m_forward = false;
            }
        } else {
            ++m_frame;
        }
    } else if (m_frame == 0) {
        m_forward = true;
    } else {
        --m_frame;
    }
}
