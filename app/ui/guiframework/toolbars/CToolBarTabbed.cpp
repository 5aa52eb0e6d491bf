/*
 * Shows an optional fixed toolbar with a strip of tabs to its right and the selected tab's toolbar
 * below them. Each tab holds a raw pointer to a bar that this window owns and deletes; the fixed
 * bar sits in its own smart pointer. Edits to tabs or bars only mark the layout stale through
 * Changed, and the next paint or click recalculates it. That pass stores the rectangles that
 * painting uses for the frames and tab selection uses to place the new bar.
 */
#include "ui/guiframework/toolbars/CToolBarTabbed.h"

#include <algorithm>

#include "guicontrols/drawing/MControlDrawing.h"
#include "platform/mfc/CToolBar.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"

CToolBarTabbed::CToolBarTabbed()
{
    m_tabs.SetDrawActive(true);
}

CToolBarTabbed::~CToolBarTabbed()
{
    // The bars go while this window still exists. The WM_DESTROY sent by DestroyWindow runs
    // RemoveAll again, which then finds nothing to delete.
    RemoveAll();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CToolBarTabbed::Create(CWnd* parent, UINT id)
{
    CRect area(0, 0, 0, 0);
    if (parent)
        parent->GetClientRect(&area);
    // WS_CLIPCHILDREN keeps the background gradient from being painted over the bars, which are
    // child windows.
    return CWnd::Create(nullptr, L"CToolBarTabbed window", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, parent, id);
}

// The profile's toolbar records carry no colour or stretch of their own: the bars keep the
// skin's face and their own width.
CToolBarEx* CToolBarTabbed::CreateBar(int imageKind, const MGuiProfileToolbar*)
{
    auto bar = std::make_unique<CToolBarEx>(m_registry, imageKind);
    if (!bar->Create(this, UINT(GetSafeHwnd() ? GetDlgCtrlID() : 0)))
        return nullptr;
    CWnd* owner = GetOwner();
    // The bar posts its commands to its owner, so this window's own owner is set there and the
    // commands bypass the tab window.
    bar->SetOwner(owner ? owner : GetParent());
    // Ownership passes to the caller: a smart pointer for the fixed bar, the tab list for the
    // others.
    return bar.release();
}

// True means the bar was created and the tab added; the result of Fill is not reported. The first
// tab is selected at once, later ones start hidden.
bool CToolBarTabbed::AddTab(const std::wstring& name, CToolBar& source, UINT groupId, int imageKind,
                            const MGuiProfileToolbar* record)
{
    CToolBarEx* bar = CreateBar(imageKind, record);
    if (!bar)
        return false;
    bar->Fill(source, groupId);
    m_tabs.Add(name, name, bar);
    Changed();
    if (m_tabs.GetCount() > 1)
        bar->ShowWindow(SW_HIDE);
    else
        SelectTab(name);
    return true;
}

// A second call appends another group to the existing bar, so imageKind and record count only when
// the bar is first made.
bool CToolBarTabbed::SetFixedBar(CToolBar& source, UINT groupId, int imageKind, const MGuiProfileToolbar* record)
{
    if (!m_fixed) {
        CToolBarEx* bar = CreateBar(imageKind, record);
        if (!bar)
            return false;
        m_fixed.reset(bar);
    }
    const bool filled = m_fixed->Fill(source, groupId);
    Changed();
    return filled;
}

bool CToolBarTabbed::RemoveFixedBar()
{
    if (!m_fixed)
        return false;
    m_fixed.reset();
    Changed();
    return true;
}

bool CToolBarTabbed::RemoveAll()
{
    RemoveFixedBar();
    // The list does not free its bars, so they are deleted before the entries that point to them
    // are dropped.
    for (size_t i = 0; i < m_tabs.GetCount(); ++i)
        delete m_tabs.GetObjectAt(i);
    m_tabs.RemoveAll();
    Changed();
    return true;
}

bool CToolBarTabbed::RemoveTab(const std::wstring& name)
{
    const int index = m_tabs.FindTabIndex(name);
    if (index < 0)
        return false;
    delete m_tabs.GetObjectAt(size_t(index));
    m_tabs.Remove(size_t(index));
    Changed();
    return true;
}

CToolBarEx* CToolBarTabbed::GetTabBar(const std::wstring& name) const
{
    const int index = m_tabs.FindTabIndex(name);
    return index < 0 ? nullptr : m_tabs.GetObjectAt(size_t(index));
}

CToolBarEx* CToolBarTabbed::GetCurrentBar() const
{
    const int current = m_tabs.GetActive();
    return current < 0 ? nullptr : m_tabs.GetObjectAt(size_t(current));
}

// An empty name stands for the fixed bar. The result is null if there is no fixed bar or no tab of
// that name.
CToolBarEx* CToolBarTabbed::BarFor(const std::wstring& name) const
{
    return name.empty() ? m_fixed.get() : GetTabBar(name);
}

// Returns true only if the selection moved to a tab with a bar; choosing the current tab again
// returns false and changes nothing.
bool CToolBarTabbed::SelectTab(const std::wstring& name)
{
    const int current = m_tabs.GetActive();
    if (current >= 0 && m_tabs.GetEntry(size_t(current)).key == name)
        return false;
    // The old bar has to be hidden before the selection moves, because GetCurrentBar follows the
    // active index.
    if (CToolBarEx* previous = GetCurrentBar())
        previous->ShowWindow(SW_HIDE);
    m_tabs.SelectTab(name);
    CToolBarEx* bar = GetCurrentBar();
    Changed();
    if (!bar)
        return false;
    // The last layout's rectangle puts the bar in place before it appears. It is empty if that
    // layout had no current bar, and then the next layout places it.
    if (!m_currentRect.IsRectEmpty())
        bar->MoveWindow(&m_currentRect, FALSE);
    bar->ShowWindow(SW_SHOW);
    return true;
}

void CToolBarTabbed::ShowTab(const std::wstring& name, bool show)
{
    const int index = m_tabs.FindTabIndex(name);
    if (index < 0)
        return;
    // Visibility is updated first so that the search below passes over the tab being hidden.
    m_tabs.SetTabVisible(size_t(index), show);
    if (show) {
        SelectTab(name);
    } else if (index == m_tabs.GetActive()) {
        m_tabs.GetObjectAt(size_t(index))->ShowWindow(SW_HIDE);
        // Hiding the active tab clears the selection, then picks the first visible tab from the
        // start, not the neighbour: with A, B and C visible, hiding B selects A. If none is left,
        // no bar is current.
        m_tabs.SetCurrent(-1);
        for (size_t i = 0; i < m_tabs.GetCount(); ++i)
            if (m_tabs.GetEntry(i).visible) {
                SelectTab(m_tabs.GetEntry(i).key);
                break;
            }
    }
    Changed();
}

bool CToolBarTabbed::IsTabVisible(const std::wstring& name) const
{
    const int index = m_tabs.FindTabIndex(name);
    return index >= 0 && m_tabs.GetEntry(size_t(index)).visible;
}

bool CToolBarTabbed::MakeAutoHide(const std::wstring& name, uint32_t first, uint32_t last)
{
    CToolBarEx* bar = BarFor(name);
    // Marking the layout stale before the bar changes is enough, since nothing is measured until
    // the next paint or click.
    Changed();
    return bar && bar->MakeAutoHide(first, last);
}

bool CToolBarTabbed::SetDropDown(const std::wstring& name, uint32_t command)
{
    CToolBarEx* bar = BarFor(name);
    Changed();
    return bar && bar->SetDropDown(command);
}

bool CToolBarTabbed::RemoveItem(const std::wstring& name, uint32_t id)
{
    CToolBarEx* bar = BarFor(name);
    Changed();
    return bar && bar->RemoveItem(id);
}

// The fixed bar is asked first, so its item wins if both bars have the command. Bars of unselected
// tabs are not asked. On success the rectangle is converted to screen coordinates.
bool CToolBarTabbed::GetCommandRect(uint32_t command, RECT& rect) const
{
    for (CToolBarEx* bar : {m_fixed.get(), GetCurrentBar()}) {
        if (!bar || !bar->SendMessage(CToolBarEx::kItemRectMessage, command, reinterpret_cast<LPARAM>(&rect)))
            continue;
        POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ::MapWindowPoints(bar->GetSafeHwnd(), nullptr, corners, 2);
        rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return true;
    }
    return false;
}

void CToolBarTabbed::SetFixedBarShown(bool shown)
{
    m_fixedShown = shown;
    Changed();
}

void CToolBarTabbed::Changed()
{
    m_layoutValid = false;
    if (GetSafeHwnd())
        Invalidate();
}

void CToolBarTabbed::RecalcLayout()
{
    m_layoutValid = true;
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&client);
    CSize fixedSize(0, 0);
    if (m_fixed) {
        fixedSize = MinimumTrackSize(*m_fixed);
        // A hidden fixed bar gives up its width but keeps its height, which still sets the height
        // of the tab strip.
        if (!m_fixedShown)
            fixedSize.cx = 0;
        CRect place(0, 0, fixedSize.cx, fixedSize.cy);
        // With tabs, one pixel is left for the frame OnPaint draws around the bar. A docked window
        // without visible tabs leaves room for the gripper instead.
        if (m_floating || m_tabs.CountVisibleTabs() > 0) {
            if (m_tabs.GetCount() > 0)
                place.OffsetRect(1, 1);
        } else if (m_vertical) {
            place.OffsetRect(0, kGripper);
        } else {
            place.OffsetRect(kGripper, 0);
        }
        m_fixed->MoveWindow(&place, FALSE);
        m_fixed->ShowWindow(m_fixedShown ? SW_SHOW : SW_HIDE);
        m_fixedRect = place;
    } else {
        m_fixedRect = CRect(0, 0, 0, 0);
    }
    const LONG stripLeft = m_fixedShown && m_fixed ? m_fixedRect.right + 3 : 0;
    // For a shown fixed bar of 100 by 26 in a client 300 wide, the bar ends at x 101 and y 27, the
    // strip spans x 104 to 299 down to y 27, and the current bar starts at y 28.
    const RECT strip{stripLeft, 0, client.right - 1, fixedSize.cy + 1};
    m_tabs.LayoutTabs(strip);
    if (CToolBarEx* bar = GetCurrentBar()) {
        const CSize size = MinimumTrackSize(*bar);
        m_currentRect = CRect(1, strip.bottom + 1, client.right - 1, strip.bottom + 1 + size.cy);
        bar->MoveWindow(&m_currentRect, FALSE);
    } else {
        m_currentRect = CRect(0, 0, 0, 0);
    }
}

void CToolBarTabbed::PaintGripper(CDC& dc, const CRect& client) const
{
    CRect band = client;
    if (m_vertical)
        band.bottom = band.top + kGripper;
    else
        band.right = band.left + kGripper;
    PaintPressedGradient(dc, band, !m_vertical);
    // Grip dots every 4 pixels along the band, centred, 3 pixels in from its edge.
    static constexpr COLORREF kDot[3][3] = {{RGB(214, 207, 198), RGB(179, 176, 171), RGB(239, 235, 231)},
                                            {RGB(179, 176, 163), RGB(141, 136, 122), RGB(255, 255, 255)},
                                            {RGB(231, 231, 231), RGB(255, 255, 255), RGB(255, 255, 255)}};
    const int length = m_vertical ? band.Width() : band.Height();
    if (length < 1)
        return;
    // Each dot is 3 pixels plus a gap of one. A length of 26 gives 6 dots starting at 1, the last
    // covering 21 to 23; lengths below 5 give none.
    const int count = (length - 1) / 4, start = (length - count * 4) / 2;
    for (int i = 0; i < count; ++i) {
        const int along = start + 4 * i;
        const int x = m_vertical ? band.left + along : band.left + 3;
        const int y = m_vertical ? band.top + 3 : band.top + along;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                dc.SetPixelV(x + column, y + row, kDot[row][column]);
    }
}

void CToolBarTabbed::OnPaint()
{
    // Layout comes before any drawing because it moves the bars and sets the rectangles framed
    // below.
    if (!m_layoutValid)
        RecalcLayout();
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CSkinner& skin = _GetSkinner();
    using namespace MControlDrawing;
    // Without visible tabs the window looks like a plain toolbar: a gradient across its short side
    // and, unless floating, a gripper.
    if (m_tabs.CountVisibleTabs() == 0) {
        GradientFillRect(dc.GetSafeHdc(), client, skin.GetColor3DHighlight(), skin.GetColor3DFace(), 30,
                         m_vertical ? eLeftToRight : eTopToBottom);
        if (!m_floating)
            PaintGripper(dc, client);
        return;
    }
    dc.FillSolidRect(client.left, client.top, client.Width(), 1, skin.GetColor3DDarkShadow());
    CRect rest = client;
    rest.top += 1;
    GradientFillRect(dc.GetSafeHdc(), rest, skin.GetColor3DFace(), skin.GetColor3DShadow(), 30, eTopToBottom);
    if (m_fixed && m_fixedShown) {
        CRect frame = m_fixedRect;
        // The frame lies one pixel outside the bar, since the bar's window covers its own area.
        // Shadow at top left and highlight at bottom right make it look sunken.
        frame.InflateRect(1, 1);
        dc.Draw3dRect(&frame, skin.GetColor3DShadow(), skin.GetColor3DHighlight());
    }
    if (!m_currentRect.IsRectEmpty()) {
        CRect frame = m_currentRect;
        frame.InflateRect(1, 1);
        dc.Draw3dRect(&frame, skin.GetColor3DShadow(), skin.GetColor3DHighlight());
    }
    m_tabs.PaintTabs(&dc, skin, true);
}

LRESULT CToolBarTabbed::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        Changed();
        break;
    case WM_LBUTTONUP: {
        // Hit testing relies on the tab positions from LayoutTabs, and a click can arrive after a
        // change but before the repaint.
        if (!m_layoutValid)
            RecalcLayout();
        std::wstring name;
        if (m_tabs.HitTestTab(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, name))
            SelectTab(name);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The height is asked from the bars afresh, so it does not depend on a valid layout. A
        // missing bar counts as 0.
        const LONG fixed = m_fixed ? MinimumTrackSize(*m_fixed).cy : 0;
        CToolBarEx* bar = GetCurrentBar();
        info->ptMinTrackSize.y = fixed + (bar ? MinimumTrackSize(*bar).cy : 0);
        return 0;
    }
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children, so the bars are deleted while their
        // windows still exist.
        RemoveAll();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CToolBarTabbed::SkinReloaded()
{
    ReloadPressedGradient();
    Invalidate();
}
