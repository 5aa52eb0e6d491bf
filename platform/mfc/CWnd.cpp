#include "platform/mfc/CWnd.h"

namespace {
constexpr wchar_t kClassName[] = L"HvnFrameworkWnd";

thread_local CWnd* t_creating = nullptr;
} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    DestroyWindow();
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        {WM_PAINT, AfxSig_vv, &CWnd::OnPaint},
        {0, AfxSig_end, nullptr},
    };
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CWnd::FindEntry(UINT message) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
            if (e->nMessage == message)
                return e;
    return nullptr;
}

BOOL CWnd::Create(LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (m_hWnd)
        return FALSE;
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CWnd::Procedure;
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
        return true;
    }();
    (void)registered;
    t_creating = this;
    if (!parent)
        style &= ~static_cast<DWORD>(WS_CHILD); // without a parent the window is a top-level one
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HWND hwnd = CreateWindowExW(0, kClassName, windowName, style, rect.left, rect.top, width, height,
                                parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                nullptr, this);
    t_creating = nullptr;
    if (!hwnd)
        return FALSE;
    m_hWnd = hwnd;
    hvn::win::SetClientSize(hwnd, width, height);
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hwnd = m_hWnd;
    hvn::win::ReleaseClientSurface(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    return ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    return IsWindow(hwnd) ? reinterpret_cast<CWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void CWnd::GetClientRect(LPRECT rect) const
{
    if (rect && !::GetClientRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const AFX_MSGMAP_ENTRY* e = FindEntry(message)) {
        (this->*(e->pfn))();
        return 0;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWnd::OnPaint()
{
    CPaintDC dc(this);
}

LRESULT CWnd::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self && message == WM_NCCREATE && t_creating) {
        self = t_creating;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
    }
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->WindowProc(message, wParam, lParam);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC)
        EndPaint(m_hWnd, &m_ps);
}

int CPaintDC::IntersectClipRect(LPCRECT rect)
{
    return rect ? ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

void CPaintDC::FillRect(LPCRECT rect, HBRUSH brush)
{
    ::FillRect(m_hDC, rect, brush);
}

HGDIOBJ CPaintDC::SelectStockObject(int index)
{
    return SelectObject(m_hDC, GetStockObject(index));
}

BOOL CPaintDC::Rectangle(LPCRECT rect)
{
    return rect ? ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}
