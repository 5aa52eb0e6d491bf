/*
 * Draws the tabs held in a container and passes clicks on to the controller. Create connects the
 * controller's four signals; the handlers for list, active tab and caption update the container,
 * lay it out again and ask for a repaint. A click does not mark a tab by itself: it goes to the
 * controller, whose signal comes back to OnActiveTab. Signals sent before Create do not reach the
 * strip.
 */
#include "ui/view/TabCtrlView.h"

#include "document/DocumentHooks.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"

namespace {
// While the application reports this mode, clicks on the strip are ignored.
constexpr int32_t kAlignmentMode = 3;
} // namespace

bool CCorvanTabContainer::IsCaptionItalic(size_t index) const
{
    const CorvanTabPtr& tab = GetObjectAt(index);
    return tab && !tab->IsCaptionUpright();
}

BEGIN_MESSAGE_MAP(CTabCtrlView, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTabCtrlView::CTabCtrlView()
    : m_controller(std::make_unique<TabViewController>(this)), m_container(std::make_unique<CCorvanTabContainer>())
{
}

CTabCtrlView::~CTabCtrlView()
{
    // Destroying the window sends WM_DESTROY, whose handler disconnects again; that is harmless,
    // since Disconnect sets each connection number to 0. The window is destroyed here, while the
    // object is still a CTabCtrlView and its own handlers run.
    Disconnect();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTabCtrlView::Create(const RECT& rect, CWnd* parent)
{
    const LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS);
    if (!CWnd::Create(className, L"TabCtrlView", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 0))
        return FALSE;
    TabViewController& controller = *m_controller;
    // Connected only once the window exists, because the handlers call Invalidate without testing
    // the handle. When creation fails all four numbers stay 0.
    m_listConnection = controller.tabListChanged.Connect([this](const auto& tabs) { OnTabList(tabs); });
    m_activeConnection = controller.activeTabChanged.Connect([this](const auto& key) { OnActiveTab(key); });
    m_captionConnection = controller.tabCaptionChanged.Connect([this](const auto& key) { OnTabCaption(key); });
    m_visibilityConnection = controller.visibilityChanged.Connect([this](bool visible) { OnVisibility(visible); });
    return TRUE;
}

void CTabCtrlView::Disconnect()
{
    if (!m_controller)
        return;
    m_controller->tabListChanged.Disconnect(m_listConnection);
    m_controller->activeTabChanged.Disconnect(m_activeConnection);
    m_controller->tabCaptionChanged.Disconnect(m_captionConnection);
    m_controller->visibilityChanged.Disconnect(m_visibilityConnection);
}

void CTabCtrlView::Relayout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    m_container->Layout(client);
}

void CTabCtrlView::SkinReloaded()
{
    Relayout();
    if (m_hWnd)
        Invalidate();
}

BOOL CTabCtrlView::OnEraseBkgnd(CDC* dc)
{
    RECT client{};
    GetClientRect(&client);
    CSkinner& skin = _GetSkinner();
    // The last row is the strip's frame line towards the view.
    RECT face = client;
    // In a strip 24 high the face fills rows 0 to 22 and the line takes row 23. An empty client
    // area gives an empty face instead of one with negative height.
    face.bottom = client.bottom > client.top ? client.bottom - 1 : client.top;
    dc->FillSolidRect(&face, skin.GetColor3DFace());
    CPen* previous = dc->SelectObject(skin.GetPen3DShadow());
    dc->MoveTo(client.left, client.bottom - 1);
    dc->LineTo(client.right, client.bottom - 1);
    // The pen belongs to the skin, so it must not stay selected in the device context.
    dc->SelectObject(previous);
    return TRUE;
}

void CTabCtrlView::OnPaint()
{
    // Constructing the paint context triggers OnEraseBkgnd when an erase is due, so the face and
    // frame line lie beneath the tabs.
    CPaintDC dc(this);
    m_container->Paint(&dc, _GetSkinner());
}

void CTabCtrlView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimised or collapsed strip keeps the layout it had.
    if (cx != 0 && cy != 0)
        m_container->Layout(RECT{0, 0, cx, cy});
}

void CTabCtrlView::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    if (DocumentHooks::GetCommandHost().GetApplicationMode() == kAlignmentMode)
        return;
    const std::wstring key = m_container->HitTest(point);
    if (key.empty())
        return;
    // With a source the controller deactivates the old tab and activates the clicked one. Without
    // a source it only announces the key, and whoever listens to the signal does the rest.
    if (m_controller->HasSource())
        m_controller->SelectTabByKey(key);
    else
        m_controller->ActivateTab(key);
}

void CTabCtrlView::OnDestroy()
{
    Disconnect();
    CWnd::OnDestroy();
}

void CTabCtrlView::OnTabList(const std::vector<CorvanTabPtr>& tabs)
{
    // The new container is filled before it replaces the old one. It starts without an active tab,
    // so the controller's activeTabChanged has to follow the list. A null tab gets an empty
    // caption.
    auto container = std::make_unique<CCorvanTabContainer>();
    for (const CorvanTabPtr& tab : tabs)
        container->Add(tab ? tab->GetCaption() : std::wstring(), TabKey(tab.get()), tab);
    m_container = std::move(container);
    Relayout();
    Invalidate();
}

void CTabCtrlView::OnActiveTab(const std::wstring& key)
{
    m_container->SetActive(key);
    Relayout();
    Invalidate();
}

void CTabCtrlView::OnTabCaption(const std::wstring& key)
{
    const int index = m_container->FindIndex(key);
    if (index < 0)
        return;
    // Changes the caption in place, so the container and its active tab stay as they are.
    const CorvanTabPtr& tab = m_container->GetObjectAt(size_t(index));
    m_container->SetCaption(size_t(index), tab ? tab->GetCaption() : std::wstring());
    Relayout();
    Invalidate();
}

void CTabCtrlView::OnVisibility(bool visible)
{
    // The window's own flag: a strip inside a hidden view still follows the controller.
    if (!m_hWnd || ((GetStyle() & WS_VISIBLE) != 0) == visible)
        return;
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // Repaints at once instead of waiting for the next paint message.
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}
