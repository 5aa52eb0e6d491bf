#include "ui/controlkit/dialogs/CDropContainer.h"

#include <cwchar>

#include "platform/win/gdi/Gdi.h"
#include "ui/controlkit/KitHelpers.h"

namespace {

// The colour requests as the colour handler numbers them.
constexpr UINT kCtlColorButton = 3;
constexpr UINT kCtlColorStatic = 6;

constexpr int kImageWidth = 16;
constexpr COLORREF kMagenta = RGB(255, 0, 255);

CRect RectIn(CWnd& child, CWnd& reference)
{
    CRect r;
    child.GetWindowRect(&r);
    reference.ScreenToClient(&r);
    return r;
}

} // namespace

BEGIN_MESSAGE_MAP(CDropContainer, CWnd)
ON_BN_CLICKED(CDropContainer::kButtonId, OnButtonClicked)
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CDropContainer::~CDropContainer()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDropContainer::Create(LPCWSTR caption, UINT placeholderId, CDialogXPStyle* owner, bool framed, bool hasButton,
                            bool expanded)
{
    if (!owner || !owner->m_hWnd)
        return FALSE;
    CWnd* placeholder = owner->GetDlgItem(int(placeholderId));
    if (!placeholder)
        return FALSE;
    m_owner = owner;
    m_framed = framed;
    const CRect rect = RectIn(*placeholder, *owner);
    m_full_height = rect.Height();
    m_collapsed_height = kCollapsedHeight;
    CString text;
    if (caption)
        text = caption;
    else
        placeholder->GetWindowText(text);
    // A new child goes to the bottom of the z-order, which is also the keyboard order: the
    // container takes the placeholder's place there, so the controls after it keep theirs.
    HWND before = ::GetWindow(placeholder->m_hWnd, GW_HWNDPREV);
    placeholder->DestroyWindow();
    if (!CWnd::Create(nullptr, text, WS_CHILD | WS_VISIBLE, rect, owner, placeholderId))
        return FALSE;
    ::SetWindowPos(m_hWnd, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CFont* font = owner->GetFont();
    SetFont(font);
    m_brush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    if (hasButton && m_resources_drop_icon_id) {
        m_has_button = true;
        m_button.SET_IMAGE_LIST(m_resources_drop_icon_id, kImageWidth, kMagenta);
        // The arrow alone, centred: the button has no caption of its own (the static beside
        // it carries the group's text), and a button left in caption mode draws no picture.
        m_button.SET_BUTTON_MODE(1);
        m_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_PUSHLIKE | BS_OWNERDRAW, CRect(10, 10, 34, 28),
                        this, kButtonId);
        m_button.SetFont(font);
        m_caption.Create(text, WS_CHILD | WS_VISIBLE, CRect(40, 12, rect.Width() - 5, 30), this, kCaptionId);
        m_caption.SetFont(font);
        m_button.ModifyStyle(WS_TABSTOP, 0);
        m_caption.ModifyStyle(WS_TABSTOP, 0);
        ModifyStyle(WS_TABSTOP, 0);
        m_expanded = expanded;
        UpdateButtonImage();
    } else {
        EnableWindow(FALSE);
    }
    return TRUE;
}

void CDropContainer::UpdateButtonImage()
{
    if (m_button.m_hWnd)
        m_button.SelectBitmap(m_expanded ? 1 : 0, -1, true);
}

void CDropContainer::Init()
{
    if (!m_owner)
        return;
    m_inner.clear();
    // Each pass puts the inner controls it meets right behind the container, which reverses
    // them; the second pass walks the order the first one left, so the two reversals give
    // back the dialog's keyboard order (radio groups and tab stops depend on it). Each pass
    // lists the children before it walks them, as the walk reorders them. Another container
    // of the owner is never inner, even where the two overlap: the owner stacks containers
    // itself, and one taken as inner would lie over this one's face (and its button), and
    // would hide with it.
    for (const bool collecting : {true, false}) {
        std::vector<HWND> children;
        for (CWnd* child = m_owner->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT))
            if (child->m_hWnd != m_hWnd && child->GetDlgCtrlID() != GetDlgCtrlID() &&
                !dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(child->m_hWnd)))
                children.push_back(child->m_hWnd);
        for (HWND child : children)
            if (CWnd* wnd = CWnd::FromHandle(child))
                _AddMyItem(wnd, collecting);
    }
}

void CDropContainer::_AddMyItem(CWnd* child, bool collecting)
{
    CRect mine, theirs, overlap;
    GetWindowRect(&mine);
    child->GetWindowRect(&theirs);
    const bool inside = overlap.IntersectRect(&mine, &theirs) != FALSE;
    ScreenToClient(&theirs);
    if (inside) {
        if (collecting)
            m_inner.push_back(CInnerControl{UINT(child->GetDlgCtrlID()), theirs.top,
                                            (child->GetStyle() & WS_VISIBLE) != 0});
        child->SetWindowPos(this, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    if (collecting && theirs.top > mine.Height()) {
        CFreeControlInfo& entry = m_owner->FreeControlEntry(UINT(child->GetDlgCtrlID()));
        entry.m_id = UINT(child->GetDlgCtrlID());
        ++entry.m_count;
    }
}

bool CDropContainer::IsControlMy(UINT id) const
{
    for (const CInnerControl& inner : m_inner)
        if (inner.m_id == id)
            return true;
    return false;
}

UINT CDropContainer::HitTestForHelp(CPoint screenPoint) const
{
    if (!m_owner)
        return 0;
    for (const CInnerControl& inner : m_inner) {
        HWND control = ::GetDlgItem(m_owner->m_hWnd, int(inner.m_id));
        RECT r;
        if (control && ::GetWindowRect(control, &r) && ::PtInRect(&r, screenPoint))
            return inner.m_id;
    }
    return 0;
}

void CDropContainer::SetOwnerHeightBy(int delta)
{
    if (!m_owner || !m_owner->IsChangeableSize() || delta == 0)
        return;
    CRect r;
    m_owner->GetWindowRect(&r);
    m_owner->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + delta, SWP_NOMOVE | SWP_NOZORDER);
}

void CDropContainer::Drop()
{
    if (m_hWnd)
        EnableWindow(FALSE);
    m_expanded = true;
    if (!m_has_button || !m_hWnd)
        return;
    UpdateButtonImage();
    const CRect me = RectIn(*this, *m_owner);
    SetWindowPos(nullptr, 0, 0, me.Width(), m_full_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const CInnerControl& inner : m_inner) {
        CWnd* control = m_owner->GetDlgItem(int(inner.m_id));
        if (!control)
            continue;
        control->ShowWindow(inner.m_visible ? SW_SHOW : SW_HIDE);
        const CRect r = RectIn(*control, *m_owner);
        control->MoveWindow(r.left, me.top + inner.m_offset, r.Width(), r.Height(), TRUE);
    }
    m_owner->_OnDropped();
    SetOwnerHeightBy(m_full_height - m_collapsed_height);
}

void CDropContainer::Undrop()
{
    m_expanded = false;
    if (m_has_button)
        UpdateButtonImage();
    if (!m_hWnd)
        return;
    const CRect me = RectIn(*this, *m_owner);
    SetWindowPos(nullptr, 0, 0, me.Width(), m_collapsed_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (CInnerControl& inner : m_inner) {
        CWnd* control = m_owner->GetDlgItem(int(inner.m_id));
        if (!control)
            continue;
        inner.m_visible = (control->GetStyle() & WS_VISIBLE) != 0;
        control->ShowWindow(SW_HIDE);
    }
    m_owner->_OnDropped();
    SetOwnerHeightBy(-(m_full_height - m_collapsed_height));
}

void CDropContainer::OnButtonClicked()
{
    if (m_expanded)
        Undrop();
    else
        Drop();
}

void CDropContainer::OnMouseMove(UINT flags, CPoint point)
{
    if (m_has_button && m_hWnd) {
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(point))
            EnableWindow(TRUE);
        else if (m_expanded)
            EnableWindow(FALSE);
    }
    CWnd::OnMouseMove(flags, point);
}

void CDropContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_vert_size && m_expanded && m_owner) {
        const CRect me = RectIn(*this, *m_owner);
        for (CInnerControl& inner : m_inner)
            if (CWnd* control = m_owner->GetDlgItem(int(inner.m_id)))
                inner.m_offset = RectIn(*control, *m_owner).top - me.top;
    }
}

void CDropContainer::OnWindowPosChanging(WINDOWPOS* pos)
{
    if (pos && !(pos->flags & SWP_NOSIZE)) {
        if (m_vert_size && pos->cy != m_collapsed_height)
            m_full_height = pos->cy;
        if (!m_expanded)
            pos->cy = m_collapsed_height;
    }
    CWnd::OnWindowPosChanging(pos);
}

void CDropContainer::ChangedSizeParent(int, int)
{
    if (!m_hWnd || !m_owner || !m_follows_width)
        return;
    CRect window;
    m_owner->GetWindowRect(&window);
    const CRect me = RectIn(*this, *m_owner);
    const int height = m_expanded ? me.Height() : m_collapsed_height;
    SetWindowPos(nullptr, 0, 0, window.Width() - me.left - me.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDropContainer::_UpdateMyControls()
{
    if (!m_expanded || !m_owner)
        return;
    const CRect me = RectIn(*this, *m_owner);
    for (const CInnerControl& inner : m_inner) {
        CWnd* control = m_owner->GetDlgItem(int(inner.m_id));
        if (!control)
            continue;
        ::SetClassLongPtrW(control->m_hWnd, GCLP_HBRBACKGROUND, 0);
        const CRect r = RectIn(*control, *m_owner);
        control->MoveWindow(r.left, me.top + inner.m_offset, r.Width(), r.Height(), TRUE);
        control->ShowWindow(inner.m_visible ? SW_SHOW : SW_HIDE);
    }
}

void CDropContainer::SetHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    if (m_hWnd)
        ShowWindow(hidden ? SW_HIDE : SW_SHOW);
    if (m_owner) {
        for (const CInnerControl& inner : m_inner)
            if (CWnd* control = m_owner->GetDlgItem(int(inner.m_id)))
                control->ShowWindow(hidden || !inner.m_visible ? SW_HIDE : SW_SHOW);
        m_owner->_OnDropped();
    }
    if (hidden) {
        m_hidden_height = m_expanded ? m_full_height : m_collapsed_height;
        SetOwnerHeightBy(-m_hidden_height);
    } else {
        SetOwnerHeightBy(m_hidden_height);
    }
}

// ---------------------------------------------------------------- painting

void CDropContainer::PrepareGradient(HDC reference)
{
    CRect client;
    GetClientRect(&client);
    m_gradient.SetDimensions(client.Size());
    const COLORREF top = ::GetSysColor(COLOR_BTNHIGHLIGHT), bottom = ::GetSysColor(COLOR_BTNFACE);
    m_gradient.PrepareVertical(CDC::FromHandle(reference), GetRValue(top), GetGValue(top), GetBValue(top),
                               GetRValue(bottom), GetGValue(bottom), GetBValue(bottom));
}

BOOL CDropContainer::OnEraseBkgnd(CDC* dc)
{
    if (CDialogXPStyle::m_is_using_gradient && dc) {
        HDC target = dc->GetSafeHdc();
        PrepareGradient(target);
        CRect client;
        GetClientRect(&client);
        if (m_framed) {
            m_gradient.Draw(dc, 1, 1, 1, 1, client.Width() - 2, client.Height() - 1, SRCCOPY);
            HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_APPWORKSPACE));
            HGDIOBJ oldPen = ::SelectObject(target, pen);
            HGDIOBJ oldBrush = ::SelectObject(target, ::GetStockObject(HOLLOW_BRUSH));
            ::RoundRect(target, client.left, client.top, client.right, client.bottom, 6, 6);
            ::SelectObject(target, oldBrush);
            ::SelectObject(target, oldPen);
            ::DeleteObject(pen);
        } else {
            m_gradient.Draw(dc, 0, 0, 0, 0, client.Width(), client.Height(), SRCCOPY);
        }
    }
    return CWnd::OnEraseBkgnd(dc);
}

COLORREF CDropContainer::GetColorOfPoint(CPoint& point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return kOutside;
    // Read through a bitmap of the client size, so the picture matches what was painted. Every
    // control asks at every paint: the bitmap the last erase or query made serves while the
    // size holds (its dimensions are those it was made with).
    if (!m_gradient.GetDC() || m_gradient.GetDimensions().cx != client.Width() ||
        m_gradient.GetDimensions().cy != client.Height()) {
        HDC screen = ::GetDC(nullptr);
        PrepareGradient(screen);
        ::ReleaseDC(nullptr, screen);
    }
    CDC* picture = m_gradient.GetDC();
    return picture ? picture->GetPixel(point.x, point.y) : ::GetSysColor(COLOR_BTNFACE);
}

HBRUSH CDropContainer::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (!CDialogXPStyle::m_is_using_gradient || !wnd || !wnd->m_hWnd)
        return CWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd->m_hWnd == m_hWnd)
        return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
    const bool edit = controlkit::IsWindowClass(wnd->m_hWnd, L"EDIT");
    if (edit && !(wnd->GetStyle() & ES_READONLY))
        return CWnd::OnCtlColor(dc, wnd, ctlColor);
    const bool caption = wnd->m_hWnd == m_caption.m_hWnd;
    const bool isStatic = caption || controlkit::IsWindowClass(wnd->m_hWnd, L"STATIC");
    // A control the container collected may stand outside it once the owner's layout has
    // moved or folded it; there the container has no picture to lend, and the control stands
    // on the dialog's own background.
    CRect where;
    wnd->GetWindowRect(&where);
    ScreenToClient(&where);
    CRect client, common;
    GetClientRect(&client);
    if (!caption && (!common.IntersectRect(&client, &where) || common != where))
        return CWnd::OnCtlColor(dc, wnd, ctlColor);
    // The colour of the container where the control stands.
    auto sampled = [&]() -> HBRUSH {
        CRect r;
        wnd->GetWindowRect(&r);
        ScreenToClient(&r);
        CPoint at = r.Height() >= 30 ? CPoint(r.left, r.top + 10) : r.CenterPoint();
        m_brush.DeleteObject();
        m_brush.CreateSolidBrush(GetColorOfPoint(at));
        return m_brush;
    };
    HBRUSH result = nullptr;
    if (!isStatic) {
        if (ctlColor != kCtlColorStatic && ctlColor != kCtlColorButton)
            return CWnd::OnCtlColor(dc, wnd, ctlColor);
        result = sampled();
    } else if (wnd->GetStyle() & (SS_CENTER | SS_RIGHT)) {
        result = sampled();
    } else {
        result = static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
        CRect r;
        wnd->GetWindowRect(&r);
        ScreenToClient(&r);
        if (dc) {
            PrepareGradient(dc->GetSafeHdc());
            m_gradient.Draw(dc, 0, 0, r.left, r.top, r.Width(), r.Height(), SRCCOPY);
        }
    }
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    return result;
}

LRESULT CDropContainer::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The inner controls lie behind the container, which is enabled while the pointer is
    // over it (for its button): over one of them, the point is theirs.
    if (message == WM_NCHITTEST && m_owner) {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (const CInnerControl& inner : m_inner) {
            HWND control = ::GetDlgItem(m_owner->m_hWnd, int(inner.m_id));
            RECT r;
            if (control && ::IsWindowVisible(control) && ::GetWindowRect(control, &r) && ::PtInRect(&r, at))
                return HTTRANSPARENT;
        }
    }
    constexpr WORD kHideBoth = 0x1 | 0x2; // hide focus, hide accelerators
    if (message == WM_UPDATEUISTATE && (HIWORD(wParam) & kHideBoth) == kHideBoth) {
        if (CWnd* parent = GetParent())
            parent->InvalidateRect(nullptr, TRUE);
        return 1;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
