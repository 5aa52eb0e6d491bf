#include "guicontrols/resize/WCtrlSizing.h"

namespace {

constexpr int kGripSide = 24;
constexpr UINT kGripId = 0xFFFF;

} // namespace

BEGIN_MESSAGE_MAP(WCtrlSizing, CStatic)
ON_WM_DESTROY()
END_MESSAGE_MAP()

WCtrlSizing::~WCtrlSizing()
{
    if (m_hWnd)
        DestroyWindow();
}

bool WCtrlSizing::AlignToParentCorner()
{
    CWnd* parent = GetParent();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!parent || !GetWindowPlacement(&placement))
        return false;
    RECT client{};
    parent->GetClientRect(&client);
    RECT& r = placement.rcNormalPosition;
    placement.flags = 0;
    const int width = r.right - r.left, height = r.bottom - r.top;
    r.right = client.right;
    r.bottom = client.bottom;
    r.left = r.right - width;
    r.top = r.bottom - height;
    SetWindowPlacement(&placement);
    return true;
}

bool WCtrlSizing::Create(CWnd* parent)
{
    if (!parent || !parent->m_hWnd || m_hWnd)
        return false;
    // A failed window keeps the picture for the next try.
    if (!m_bitmap.GetSafeHandle() && !m_bitmap.LoadOEMBitmap(OBM_SIZE))
        return false;
    RECT client{};
    parent->GetClientRect(&client);
    const RECT corner{client.right - kGripSide, client.bottom - kGripSide, client.right, client.bottom};
    if (!CStatic::Create(nullptr, WS_CHILD | WS_CLIPSIBLINGS | SS_BITMAP, corner, parent, kGripId))
        return false;
    SetBitmap(m_bitmap);
    if (!AlignToParentCorner())
        return true;
    ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

void WCtrlSizing::NewParentSize()
{
    if (!m_hWnd || !AlignToParentCorner())
        return;
    ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void WCtrlSizing::OnDestroy()
{
    CStatic::OnDestroy();
    m_bitmap.DeleteObject();
}
