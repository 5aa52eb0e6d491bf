// The view's side of the render back-end: its surface and composer made on the preferred
// back-end (falling back to OpenGL where Direct3D is missing, to the one before, then to
// software, and storing what really runs), switches on request, for transparency and after
// display changes, and the render data the items cached for the old back-end thrown away.
#include "document/CorvanDoc.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"
#include "render/DisplaySurface.h"
#include "render/RenderFactory.h"
#include "render/soft/DisplaySurfaceSoft.h"
#include "render/soft/RenderSoft.h"
#include "ui/view/CorvanView.h"
#include "ui/view/ViewCommandSupport.h"

namespace {

constexpr wchar_t kRendererChapter[] = L"Visualisation/Renderer";
constexpr UINT kAskOpenGLChange = 14;
constexpr UINT kAskTransparency = 36062;
constexpr UINT kAskSoftwareLight = 36077;
constexpr int32_t kBackEndChanged = 30;
// The Direct3D option that turns vertex buffers off.
constexpr uint32_t kNoVertexBuffers = 4;

// Which back-end ran before transparency forced the software one; 1: none did.
int g_typeBeforeTransparency = kRenderSoftware;

int PreferredType()
{
    const int current = GetRenderBackEndType();
    return CorvanCore::GetPreference<int32_t>(kRendererChapter, L"type", current ? current : kRenderSoftware);
}

void StorePreferredType(int type)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kRendererChapter, L"type", int32_t(type));
}

void SetVertexBufferOption()
{
    const bool useBuffers = CorvanCore::GetPreference<bool>(kRendererChapter, L"direct3d_use_vertex_buffers", true);
    SetRenderOption(!useBuffers, kNoVertexBuffers);
}

bool IsDirect3D(int type)
{
    return type == kRenderDirect3D7Hardware || type == kRenderDirect3D9Hardware;
}

bool IsAnyDirect3D(int type)
{
    return type == kRenderDirect3D7Reference || type == kRenderDirect3D7Hardware ||
           type == kRenderDirect3D9Hardware || type == kRenderDirect3D9Redirectable;
}

// Where Direct3D is missing from the system, a Direct3D preference means "hardware drawing":
// the OpenGL kinds give it, the most capable first, before the view settles for software.
IVRender* SelectHardwareInsteadOfDirect3D(int preferred)
{
    if (!IsAnyDirect3D(preferred) || CanRunRenderBackEnd(preferred))
        return nullptr;
    for (const int type : {kRenderOpenGLBufferObjects, kRenderOpenGLVertexArrays, kRenderOpenGLGeneric})
        if (IVRender* render = SelectRenderBackEnd(type))
            return render;
    return nullptr;
}

// The software types share their renderer's data: changing between them keeps it.
bool BetweenSoftwareTypes(int a, int b)
{
    return (a == kRenderSoftware && b == kRenderSoftwareDirectDraw) ||
           (a == kRenderSoftwareDirectDraw && b == kRenderSoftware);
}

bool Confirmed(UINT text)
{
    return AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

int CCorvanView::GetTypeBeforeTransparency()
{
    return g_typeBeforeTransparency;
}

bool CCorvanView::IsTransparencyWanted()
{
    return m_transparencyMode || (Hooks().supportTransparency && Hooks().supportTransparency(GetDataSet()));
}

void CCorvanView::TurnTransparencyOff()
{
    m_transparencyMode = false;
    if (Hooks().clearSupportTransparency)
        Hooks().clearSupportTransparency(GetDataSet());
}

void CCorvanView::SendDocumentNotification(int32_t code)
{
    PostDocumentNotification(code, dynamic_cast<CCorvanDoc*>(GetDocument()), nullptr);
}

void CCorvanView::AfterBackEndChange()
{
    if (Hooks().backEndChanged)
        Hooks().backEndChanged(GetRenderBackEndType());
    // Only the software back-end draws see-through parts and supports.
    if (GetRenderBackEndType() != kRenderSoftware) {
        m_supportToggle = false;
        TurnTransparencyOff();
    }
    SendDocumentNotification(kBackEndChanged);
}

void CCorvanView::NotifyTransparencyModeChanged()
{
    if (auto* document = dynamic_cast<CCorvanDoc*>(GetDocument())) {
        TransparencyModeChanged notification;
        document->Notify(&notification);
    }
}

void CCorvanView::RebuildComposer()
{
    m_composer.reset();
    if (!m_surface || !m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    CClientDC dc(this);
    // A surface that cannot take the window's size leaves the view without a composer: the
    // paint then asks for the back-end objects again.
    if (m_surface->SetWindowRect(client, true, dc.GetSafeHdc()))
        m_composer = std::make_unique<ViewComposer>(m_surface.get(), &dc);
}

void CCorvanView::UpdateRenderSurface()
{
    const int current = GetRenderBackEndType();
    const int preferred = PreferredType();
    if (current != preferred || !m_surface) {
        // Another window (the support editor's 2D view) may have started a back-end before
        // this view asks for its own: the items' data made on it goes before it does.
        if (current && current != preferred && !BetweenSoftwareTypes(current, preferred))
            DiscardAllRenderingData();
        m_composer.reset();
        m_surface.reset();
        IVRender* render = SelectRenderBackEnd(preferred);
        if (!render)
            render = SelectHardwareInsteadOfDirect3D(preferred);
        if (!render && current)
            render = SelectRenderBackEnd(current);
        if (!render)
            render = SelectRenderBackEnd(kRenderSoftware);
        m_surface.reset(render ? ::CreateDisplaySurface(render, m_hWnd) : nullptr);
        const int now = GetRenderBackEndType();
        if (auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(m_surface.get()))
            soft->SetKind(IsTransparencyWanted() ? kSurfaceKindSoftSeeThrough : kSurfaceKindSoft);
        if (now)
            StorePreferredType(now);
    }
    {
        std::lock_guard<std::mutex> lock(m_viewLock);
        m_fullRedrawPending = m_overlayRedrawPending = true;
        InvalidateClient();
    }
    RebuildComposer();
}

int CCorvanView::SwitchRenderBackEnd(int type, bool force)
{
    const int old = GetRenderBackEndType();
    if (!force && type == old)
        return old;
    // Without force the surface's update drops the items' data as it leaves the old type.
    if (force && !BetweenSoftwareTypes(type, old))
        DiscardAllRenderingData();
    if (IsDirect3D(type))
        SetVertexBufferOption();
    if (force) {
        m_composer.reset();
        m_surface.reset();
        ShutdownRenderBackEnd();
    }
    StorePreferredType(type);
    UpdateRenderSurface();
    AfterBackEndChange();
    return old;
}

void CCorvanView::ApplyTransparencyMode(bool noConfirmation)
{
    if (IsTransparencyWanted() && GetRenderBackEndType() != kRenderSoftware) {
        if (!noConfirmation && !Confirmed(kAskTransparency)) {
            TurnTransparencyOff();
            return;
        }
        g_typeBeforeTransparency = GetRenderBackEndType();
        SwitchRenderBackEnd(kRenderSoftware, false);
        NotifyTransparencyModeChanged();
    }
    if (GetRenderBackEndType() != kRenderSoftware)
        return;
    if (!IsTransparencyWanted() && g_typeBeforeTransparency != kRenderSoftware) {
        const int back = g_typeBeforeTransparency;
        g_typeBeforeTransparency = kRenderSoftware;
        SwitchRenderBackEnd(back, false);
        NotifyTransparencyModeChanged();
        return;
    }
    auto* soft = dynamic_cast<IVDisplaySurfaceSoft*>(m_surface.get());
    const int kind = IsTransparencyWanted() ? kSurfaceKindSoftSeeThrough : kSurfaceKindSoft;
    if (soft && soft->GetKind() != kind) {
        soft->SetKind(kind);
        RequestRedraw();
        RebuildComposer();
    }
}

void CCorvanView::SetTransparencyMode(bool on, bool noConfirmation)
{
    // Nothing can be see-through without parts.
    m_transparencyMode = on && viewcommands::AnyDataSetHasParts();
    ApplyTransparencyMode(noConfirmation);
    ApplyTransparencyToParts();
    if (m_transparencyMode && viewcommands::ModeActive(CorvanCore::MouseModes::MarkWindow))
        LeaveMode();
    RequestRedraw();
}

void CCorvanView::SetTransparency(float value)
{
    if (m_transparency == value)
        return;
    m_transparency = value;
    ApplyTransparencyToParts();
    RequestRedraw();
}

void CCorvanView::ApplyTransparencyToParts()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return;
    for (CorvanCore::DataSet* set : CorvanCore::AllDataSets(*database))
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
            ApplyTransparencyTo(*part);
}

void CCorvanView::ApplyTransparencyTo(CorvanCore::Part& part)
{
    if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part)) {
        material->SetTransparency(m_transparency);
        material->SetTransparent(m_transparencyMode);
    }
}

bool CCorvanView::IsTransparent()
{
    return IsTransparencyWanted();
}

void CCorvanView::ClearTransparency()
{
    TurnTransparencyOff();
}

void CCorvanView::DiscardAllRenderingData()
{
    for (const auto& listener : Hooks().renderingDataDiscarded)
        if (listener)
            listener();
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (!database)
        return;
    std::vector<CorvanCore::IDataItem*> items;
    database->GetAllItems(items);
    for (CorvanCore::IDataItem* item : items)
        item->DiscardRenderingData();
}

LRESULT CCorvanView::OnRenderRetryMessage(WPARAM force, LPARAM)
{
    const int current = GetRenderBackEndType();
    int chosen = PreferredType();
    const bool betweenOpenGLs = (current == kRenderOpenGLGeneric && chosen == kRenderOpenGLVertexArrays) ||
                                (current == kRenderOpenGLVertexArrays && chosen == kRenderOpenGLGeneric);
    if (betweenOpenGLs && !Confirmed(kAskOpenGLChange))
        chosen = current;
    SwitchRenderBackEnd(chosen, force != 0);
    m_retryFailed = !m_surface || !m_composer || IsRenderDeviceLost();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 0;
}

LRESULT CCorvanView::OnDisplayChangeMessage(WPARAM, LPARAM)
{
    const int old = GetRenderBackEndType();
    m_retryFailed = false;
    // The same back-end made again on the changed display; without one running yet, the
    // preferred one.
    SwitchRenderBackEnd(old ? old : PreferredType(), true);
    return 0;
}

void CCorvanView::OnSupportToggle()
{
    m_supportToggle = !m_supportToggle;
    if (m_supportToggle && GetRenderBackEndType() != kRenderSoftware) {
        if (!Confirmed(kAskSoftwareLight)) {
            m_supportToggle = false;
            return;
        }
        SwitchRenderBackEnd(kRenderSoftware, false);
    }
    if (auto* soft = dynamic_cast<IVRenderSoft*>(GetCurrentRenderFactoryStub() ? GetCurrentRenderFactoryStub()->GetRender() : nullptr))
        soft->SetLightMode(m_supportToggle, 0.025f);
    RequestRedraw();
}
