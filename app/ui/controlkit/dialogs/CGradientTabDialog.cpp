#include "ui/controlkit/dialogs/CGradientTabDialog.h"

#include <algorithm>

#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/KitHelpers.h"

namespace {

constexpr UINT kCtlColorButton = 3;
constexpr UINT kCtlColorStatic = 6;
constexpr DWORD kFlatButton = 0x8000;
constexpr COLORREF kNoHost = RGB(255, 0, 0);

CRect RectIn(HWND child, HWND parent)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

BEGIN_MESSAGE_MAP(CGradientTabDialog, CDialog)
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CGradientTabDialog::CGradientTabDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CGradientTabDialog::~CGradientTabDialog() = default;

INT_PTR CGradientTabDialog::DoModal()
{
    m_modal = true;
    const INT_PTR result = CDialog::DoModal();
    m_modal = false;
    return result;
}

BOOL CGradientTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_first_control = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    if (CDialogXPStyle::m_is_flat_buttons) {
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            const DWORD style = DWORD(::GetWindowLongW(child, GWL_STYLE));
            if (controlkit::TakesFlatLook(style, true))
                ::SetWindowLongW(child, GWL_STYLE, LONG(style | kFlatButton));
        }
    }
    return TRUE;
}

// Both keep what the user typed: the host decides what OK or Cancel means for the page.
void CGradientTabDialog::OnOK()
{
    UpdateData(TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, IDOK, 0);
}

void CGradientTabDialog::OnCancel()
{
    UpdateData(TRUE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

BOOL CGradientTabDialog::DestroyWindow()
{
    m_control_brush.DeleteObject();
    return CDialog::DestroyWindow();
}

void CGradientTabDialog::PrepareGradient(HDC reference)
{
    const COLORREF top = ::GetSysColor(COLOR_BTNHIGHLIGHT), bottom = ::GetSysColor(COLOR_BTNFACE);
    m_gradient.PrepareVertical(CDC::FromHandle(reference), GetRValue(top), GetGValue(top), GetBValue(top),
                               GetRValue(bottom), GetGValue(bottom), GetBValue(bottom));
}

HBRUSH CGradientTabDialog::SolidBrush(COLORREF colour)
{
    m_control_brush.DeleteObject();
    m_control_brush.CreateSolidBrush(colour);
    return m_control_brush;
}

COLORREF CGradientTabDialog::GetColorOfPoint(CPoint& point)
{
    if (m_transparent) {
        CWnd* parent = GetParent();
        auto* host = dynamic_cast<CCalculatorPointsColor*>(parent);
        if (!host)
            return kNoHost;
        CPoint there = point;
        ::MapWindowPoints(m_hWnd, parent->m_hWnd, reinterpret_cast<POINT*>(&there), 1);
        return host->GetColorOfPoint(there);
    }
    CRect client;
    GetClientRect(&client);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max(1, client.Width()), std::max(1, client.Height()));
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    PrepareGradient(memory);
    m_gradient.Draw(CDC::FromHandle(memory), 0, 0, 0, 0, client.Width(), client.Height(), SRCCOPY);
    const COLORREF colour = ::GetPixel(memory, point.x, point.y);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

BOOL CGradientTabDialog::OnEraseBkgnd(CDC* dc)
{
    if (m_transparent)
        return TRUE;
    if (dc) {
        CRect client;
        GetClientRect(&client);
        PrepareGradient(dc->GetSafeHdc());
        m_gradient.Draw(dc, 0, 0, 0, 0, client.Width(), client.Height(), SRCCOPY);
    }
    return CDialog::OnEraseBkgnd(dc);
}

void CGradientTabDialog::OnPaint()
{
    if (!m_transparent) {
        CDialog::OnPaint();
        return;
    }
    ValidateRect(nullptr);
    CWnd* parent = GetParent();
    if (!parent || m_updating_parent)
        return;
    // The host paints what lies under the page; the page itself draws nothing.
    m_updating_parent = true;
    const CRect under = RectIn(m_hWnd, parent->m_hWnd);
    parent->InvalidateRect(&under, TRUE);
    parent->UpdateWindow();
    m_updating_parent = false;
}

void CGradientTabDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (CDialogXPStyle::m_is_using_gradient) {
        CRect client;
        GetClientRect(&client);
        m_gradient.SetDimensions(client.Size());
    }
}

HBRUSH CGradientTabDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (!CDialogXPStyle::m_is_using_gradient || !wnd || !wnd->m_hWnd)
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (wnd->m_hWnd == m_hWnd)
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    if (controlkit::IsWindowClass(wnd->m_hWnd, L"EDIT"))
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor != kCtlColorStatic && ctlColor != kCtlColorButton)
        return CDialog::OnCtlColor(dc, wnd, ctlColor);

    const CRect r = RectIn(wnd->m_hWnd, m_hWnd);
    CPoint at = r.Height() >= 30 ? CPoint(r.left, r.top + 10) : r.CenterPoint();
    HBRUSH result = nullptr;
    if (!m_transparent) {
        result = SolidBrush(GetColorOfPoint(at));
    } else {
        const bool isStatic = controlkit::IsWindowClass(wnd->m_hWnd, L"STATIC");
        const bool icon = (wnd->GetStyle() & 0x3) == 0x3;
        CWnd* parent = GetParent();
        if (!isStatic || icon) {
            auto* host = dynamic_cast<CCalculatorPointsColor*>(parent);
            if (!host)
                return CDialog::OnCtlColor(dc, wnd, ctlColor);
            ::MapWindowPoints(m_hWnd, parent->m_hWnd, reinterpret_cast<POINT*>(&at), 1);
            result = SolidBrush(host->GetColorOfPoint(at));
        } else {
            // The host's gradient runs over the host's client area, not the page's: draw it
            // at the host's size so the static matches what the host shows around it.
            CRect area;
            GetClientRect(&area);
            CRect from = r;
            if (parent) {
                parent->GetClientRect(&area);
                from = RectIn(wnd->m_hWnd, parent->m_hWnd);
            }
            if (dc) {
                const CSize own = m_gradient.GetDimensions();
                m_gradient.SetDimensions(area.Size());
                PrepareGradient(dc->GetSafeHdc());
                m_gradient.Draw(dc, 0, 0, from.left, from.top, from.Width(), from.Height(), SRCCOPY);
                m_gradient.SetDimensions(own);
            }
            wnd->ModifyStyleEx(0, WS_EX_TRANSPARENT);
            result = static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
        }
    }
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    return result;
}

void CGradientTabDialog::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    if (!show || !m_first_control)
        return;
    if (m_modal)
        PostMessage(WM_NEXTDLGCTL, WPARAM(m_first_control), TRUE);
    OnPageShown();
}

void CGradientTabDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    if (m_first_control && controlkit::IsWindowClass(m_first_control, L"EDIT")) {
        ::SetFocus(m_first_control);
        ::SendMessageW(m_first_control, EM_SETSEL, 0, -1);
    }
}
