#include "guicontrols/resize/MDlgResize.h"

#include "platform/win/window/Window.h"

BEGIN_MESSAGE_MAP(MDlgResize, CDialog)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
END_MESSAGE_MAP()

MDlgResize::MDlgResize(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

MDlgResize::MDlgResize(LPCWSTR templateName, CWnd* parent) : CDialog(templateName, parent) {}

MDlgResize::~MDlgResize() = default;

void MDlgResize::ADD_RESIZABLE_ID(int controlId)
{
    ++m_resizableCount;
    Entry entry;
    entry.id = controlId;
    entry.resizable = true;
    m_entries.push_back(entry);
}

int MDlgResize::OnCreate(LPCREATESTRUCT cs)
{
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    CRect window;
    GetWindowRect(&window);
    m_minTrackWidth = m_maxTrackWidth = window.Width();
    m_minVSize = m_maxVSize = window.Height();
    return 0;
}

void MDlgResize::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CDialog::OnGetMinMaxInfo(info);
    if (!info || m_minTrackWidth <= 0 || m_maxTrackWidth <= 0)
        return;
    info->ptMinTrackSize.x = m_minTrackWidth;
    info->ptMaxTrackSize.x = m_maxTrackWidth;
    info->ptMinTrackSize.y = m_minVSize;
    if (m_vlock)
        info->ptMaxTrackSize.y = m_maxVSize;
}

BOOL MDlgResize::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_initialised)
        return TRUE;
    GetClientRect(&m_initialClient);
    for (Entry& entry : m_entries) {
        const HWND control = ::GetDlgItem(m_hWnd, entry.id);
        if (!control)
            continue;
        ::GetWindowRect(control, &entry.rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&entry.rect), 2);
    }
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        bool known = false;
        for (const Entry& entry : m_entries)
            known = known || entry.id == id;
        if (known)
            continue;
        Entry entry;
        entry.id = id;
        ::GetWindowRect(child, &entry.rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&entry.rect), 2);
        m_entries.push_back(entry);
    }
    for (Entry& entry : m_entries) {
        entry.share = entry.resizable ? 1 : 0;
        entry.above = 0;
        for (const Entry& other : m_entries)
            if (other.resizable && other.id != entry.id && other.rect.bottom < entry.rect.top)
                ++entry.above;
    }
    m_initialised = true;
    return TRUE;
}

void MDlgResize::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (cx == 0 || cy == 0 || !m_initialised || m_resizableCount == 0 || m_vlock)
        return;
    const int n = m_resizableCount;
    const int change = cy - m_initialClient.Height();
    const float step = static_cast<float>(change) / static_cast<float>(n);
    std::vector<float> offsets(static_cast<size_t>(n) + 1, 0.0f);
    for (int k = 1; k < n; ++k)
        offsets[k] = offsets[k - 1] + step;
    offsets[n] = static_cast<float>(change);
    // Past the table (an identifier added twice counts twice) the whole change applies.
    auto offset = [&](int index) { return static_cast<int>(offsets[std::min(index, n)]); };
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        const HWND control = ::GetDlgItem(m_hWnd, entry.id);
        if (!control || !batch)
            continue;
        const int down = offset(entry.above);
        const int grow = offset(entry.share);
        batch = ::DeferWindowPos(batch, control, nullptr, entry.rect.left, entry.rect.top + down,
                                 entry.rect.right - entry.rect.left, entry.rect.bottom - entry.rect.top + grow,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch)
        ::EndDeferWindowPos(batch);
}
