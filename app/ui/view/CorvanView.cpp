#include "ui/view/CorvanView.h"

#include <algorithm>

#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CString.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "ui/view/TabCtrlView.h"

namespace {
constexpr UINT kNoPictureText = 15;
} // namespace

IMPLEMENT_DYNCREATE(CCorvanView, CView)

BEGIN_MESSAGE_MAP(CCorvanView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCorvanView::CCorvanView() : m_tabs(std::make_unique<CTabCtrlView>()) {}

CCorvanView::~CCorvanView()
{
    // The composer refers to the surface.
    m_composer.reset();
    m_surface.reset();
}

void CCorvanView::RemoveCommandBlocker(ICommandBlocker* blocker)
{
    const auto found = std::find(m_blockers.begin(), m_blockers.end(), blocker);
    if (found != m_blockers.end())
        m_blockers.erase(found);
}

bool CCorvanView::IsCommandBlocked(UINT id) const
{
    return std::any_of(m_blockers.begin(), m_blockers.end(),
                       [id](const ICommandBlocker* blocker) { return blocker->IsBlocked(id); });
}

bool CCorvanView::IsRenderingEnabled() const
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    return m_redrawEnabled;
}

CorvanCore::DataSet* CCorvanView::GetDataSet()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

void CCorvanView::InvalidateClient()
{
    if (m_hWnd)
        InvalidateRect(nullptr, FALSE);
}

void CCorvanView::RequestRedraw()
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (m_fullRedrawPending)
        return;
    // A full redraw always brings the overlays with it.
    m_fullRedrawPending = true;
    m_overlayRedrawPending = true;
    InvalidateClient();
}

void CCorvanView::RequestOverlayRedraw()
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (m_overlayRedrawPending)
        return;
    m_overlayRedrawPending = true;
    InvalidateClient();
}

bool CCorvanView::EnableRedraw(bool on)
{
    std::lock_guard<std::mutex> lock(m_viewLock);
    if (on == m_redrawEnabled)
        return on;
    if (on && (m_fullRedrawPending || m_overlayRedrawPending))
        InvalidateClient();
    const bool previous = m_redrawEnabled;
    m_redrawEnabled = on;
    return previous;
}

void CCorvanView::SetDisplaySurface(std::unique_ptr<IVDisplaySurface> surface)
{
    m_composer.reset();
    m_surface = std::move(surface);
    if (m_surface) {
        CClientDC dc(this);
        m_composer = std::make_unique<ViewComposer>(m_surface.get(), &dc);
        std::lock_guard<std::mutex> lock(m_viewLock);
        m_fullRedrawPending = m_overlayRedrawPending = true;
        InvalidateClient();
    }
}

int CCorvanView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    RECT client{};
    GetClientRect(&client);
    m_tabs->Create(RECT{0, 0, client.right, kTabStripHeight}, this);
    return 0;
}

void CCorvanView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (m_tabs->m_hWnd)
        m_tabs->MoveWindow(0, 0, cx, kTabStripHeight);
}

void CCorvanView::OnPaint()
{
    if (!m_surface || IsRenderDeviceLost()) {
        // Nothing to draw on: ask once for the back-end objects again. The paint is taken
        // (a window left invalid would be painted over and over until they come); the new
        // surface invalidates the window, and the pending redraw draws on it.
        CPaintDC dc(this);
        MSG waiting{};
        if (!::PeekMessageW(&waiting, m_hWnd, WM_VIEW_RENDER_RETRY, WM_VIEW_RENDER_RETRY, PM_NOREMOVE))
            PostMessage(WM_VIEW_RENDER_RETRY, 1, 0);
        RequestRedraw();
        return;
    }
    if (!GetDataSet()) {
        CView::OnPaint();
        return;
    }
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    if (m_surface->IsUsable())
        PaintFrame(dc);
    else
        PaintUnusable(dc, client);
}

void CCorvanView::PaintFrame(CDC& dc)
{
    bool full, overlay, enabled;
    {
        std::lock_guard<std::mutex> lock(m_viewLock);
        full = m_fullRedrawPending;
        overlay = m_overlayRedrawPending;
        enabled = m_redrawEnabled;
        // Behind a closed gate the requests stay pending, so that opening it draws them.
        if (enabled)
            m_fullRedrawPending = m_overlayRedrawPending = false;
    }
    RECT client{};
    GetClientRect(&client);
    if (client.right > client.left && client.bottom > client.top) {
        RECT area = client;
        if (m_tabs->m_hWnd && (m_tabs->GetStyle() & WS_VISIBLE))
            area.top += kTabStripHeight;
        const int width = area.right - area.left, height = area.bottom - area.top;
        if (width > 0 && height > 0)
            GetViewPoint().SetViewportRect(area.left, area.top, width, height);
    }
    ComposedPaint passes = m_passes;
    if (m_densityColumns)
        passes.overlay = [this, area = client](CDC* memory) {
            if (m_passes.overlay)
                m_passes.overlay(memory);
            const auto& source = NestingDensitySource();
            PaintNestingDensity(memory->GetSafeHdc(), area, *m_densityColumns, source ? source() : std::nullopt);
        };
    if (!PaintComposed(*m_composer, &dc, enabled && full, enabled && overlay, m_background, passes) && enabled) {
        // Another view was drawing: what this paint took waits for the next one.
        std::lock_guard<std::mutex> lock(m_viewLock);
        m_fullRedrawPending = m_fullRedrawPending || full;
        m_overlayRedrawPending = m_overlayRedrawPending || overlay;
    }
}

void CCorvanView::ShowNestingDensity(bool on)
{
    if (on == m_densityColumns.has_value())
        return;
    if (on)
        m_densityColumns.emplace();
    else
        m_densityColumns.reset();
    RequestOverlayRedraw();
}

void CCorvanView::PaintUnusable(CDC& dc, const RECT& client)
{
    dc.FillSolidRect(&client, m_background);
    CString text;
    text.LoadString(kNoPictureText);
    RECT measure = client;
    const int textHeight =
        ::DrawTextW(dc.GetSafeHdc(), text.GetString(), -1, &measure, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    const int bottom = (client.bottom - client.top) / 2 - 2;
    RECT band{client.left, bottom - textHeight, client.right, bottom};
    const double sum = (GetRValue(m_background) + GetGValue(m_background) + GetBValue(m_background)) / 255.0;
    const int previousMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF previousColour = dc.SetTextColor(sum < 1.5 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    ::DrawTextW(dc.GetSafeHdc(), text.GetString(), -1, &band, DT_CENTER | DT_WORDBREAK);
    dc.SetTextColor(previousColour);
    dc.SetBkMode(previousMode);
}
