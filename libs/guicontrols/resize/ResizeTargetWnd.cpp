#include "guicontrols/resize/ResizeTargetWnd.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Window.h"

namespace {

bool IsChildWindow(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && GetParent(window);
}

void ToParentClient(CRect& rect, HWND window)
{
    if (!IsChildWindow(window))
        return;
    const HWND parent = GetParent(window);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    rect = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
}

} // namespace

void MResizeTargetWnd::GetTargetRect(CRect& rect)
{
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    rect = r;
}

void MResizeTargetWnd::SetTargetRect(const CRect& rect)
{
    CRect r = rect;
    ToParentClient(r, m_hWnd);
    MoveWindow(m_hWnd, r.left, r.top, r.Width(), r.Height(), TRUE);
}

MResizeTargetPackWnd::MResizeTargetPackWnd() : m_pending(std::make_unique<PendingTable>()) {}

MResizeTargetPackWnd::~MResizeTargetPackWnd() = default;

MResizeTargetPackWnd::MResizeTargetPackWnd(MResizeTargetPackWnd& other)
    : m_targets(other.m_targets), m_pending(std::move(other.m_pending)), m_setCount(other.m_setCount)
{
    other.m_setCount = 0;
}

MResizeTargetPackWnd& MResizeTargetPackWnd::operator=(MResizeTargetPackWnd& other)
{
    if (this != &other) {
        m_targets = other.m_targets;
        m_pending = std::move(other.m_pending);
        m_setCount = other.m_setCount;
        other.m_setCount = 0;
    }
    return *this;
}

// A pack whose table went to another starts a fresh one rather than failing.
MResizeTargetPackWnd::PendingTable& MResizeTargetPackWnd::Table()
{
    if (!m_pending)
        m_pending = std::make_unique<PendingTable>();
    return *m_pending;
}

MResizeTargetWnd* MResizeTargetPackWnd::CreateResizeTarget(HWND window)
{
    if (!window)
        return nullptr;
    auto& target = m_targets[window];
    if (!target)
        target = std::make_shared<MResizeTargetWnd>(window);
    return target.get();
}

MResizeTargetWnd* MResizeTargetPackWnd::CreateResizePanel(HWND parent, const CRect& clientRect)
{
    const HWND panel = CreateWindowExW(WS_EX_TRANSPARENT, L"Message", nullptr, WS_CHILD, clientRect.left,
                                       clientRect.top, clientRect.Width(), clientRect.Height(), parent, nullptr,
                                       AfxGetInstanceHandle(), nullptr);
    return panel ? CreateResizeTarget(panel) : nullptr;
}

void MResizeTargetPackWnd::GetRect(CRect& rect, ResizeLogic::IResizeTarget* target)
{
    auto* window = dynamic_cast<MResizeTargetWnd*>(target);
    if (!window) {
        // Not a window: it answers for itself.
        if (target)
            target->GetTargetRect(rect);
        return;
    }
    PendingTable& table = Table();
    auto it = table.find(window->GetHwnd());
    if (it != table.end()) {
        rect = it->second.rect;
        return;
    }
    window->GetTargetRect(rect);
    table.emplace(window->GetHwnd(), Pending{rect, false});
}

void MResizeTargetPackWnd::SetRect(ResizeLogic::IResizeTarget* target, const CRect& rect)
{
    auto* window = dynamic_cast<MResizeTargetWnd*>(target);
    if (!window) {
        if (target)
            target->SetTargetRect(rect);
        return;
    }
    Table()[window->GetHwnd()] = Pending{rect, true};
    ++m_setCount;
}

bool MResizeTargetPackWnd::Flush()
{
    HDWP batch = BeginDeferWindowPos(m_setCount);
    if (!batch)
        return false;
    for (const auto& [window, pending] : Table()) {
        if (!pending.set)
            continue;
        CRect r = pending.rect;
        ValidateRect(r, window);
        batch = DeferWindowPos(batch, window, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
        if (!batch)
            return false;
    }
    return EndDeferWindowPos(batch) != FALSE;
}

void MResizeTargetPackWnd::Discard()
{
    Table().clear();
    m_setCount = 0;
}

void MResizeTargetPackWnd::ValidateRect(CRect& rect, HWND window)
{
    ToParentClient(rect, window);
}
