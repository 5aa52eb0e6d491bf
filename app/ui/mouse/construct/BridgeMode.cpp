/*
 * Builds a bridge from two clicks on border edges, holding a first edge and a hovered edge between
 * mouse events. Moves and clicks both choose edges through PickEdge, so the preview obeys the same
 * rules as the click; a click may also load a compact mesh first. An edge keeps raw mesh points
 * for the operation and world positions for drawing. Because those points belong to the mesh, the
 * mode listens for undo and data set changes while active and drops both edges when one arrives.
 */
#include "ui/mouse/construct/BridgeMode.h"

#include <memory>
#include <vector>

#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationCreateBridge.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/construct/ConstructOverlay.h"

namespace {

constexpr int kWithoutFirstCursor = 200;
constexpr int kWithFirstCursor = 201;
constexpr int32_t kPartChangedByTool = 17;
constexpr int32_t kToolStateCleared = 24;
constexpr COLORREF kFirstEdgeColour = 0x00FF00;

// Compares positions exactly, not pointers, so two distinct mesh points at the same place count as
// one corner.
bool SameCoordinates(const MStlPoint* p, const MStlPoint* q)
{
    return p->x == q->x && p->y == q->y && p->z == q->z;
}

// The line stays open unless the caller repeats the first point at the end.
void DrawPath(HDC dc, COLORREF colour, const std::vector<POINT>& points)
{
    HandleSupport::PenScope pen(dc, 2, colour);
    ::Polyline(dc, points.data(), int(points.size()));
}

} // namespace

MMouseCreateBridge::MMouseCreateBridge(CWnd* owner) : MMouseMarkBase(owner, -1)
{
    // The hover preview runs between clicks, so moves must arrive with no button held.
    SetTrackOnlyWhileDown(false);
}

MMouseCreateBridge::~MMouseCreateBridge()
{
    // m_active is true exactly while the mode is joined as a listener; leaving here keeps the
    // notifiers from holding a pointer to a destroyed object.
    if (m_active)
        ConstructOverlay::Listen(*this, false);
}

int MMouseCreateBridge::GetCursorId() const
{
    return m_first.IsComplete() ? kWithFirstCursor : kWithoutFirstCursor;
}

void MMouseCreateBridge::UpdateCursor(UINT, const POINT*)
{
    ConstructOverlay::ShowCursor(GetCursorId());
}

MMouseCreateBridge::Edge MMouseCreateBridge::PickEdge(POINT point)
{
    Edge edge;
    MSPicker* picker = _GetPicker();
    if (!picker)
        return edge;
    // Only selected parts may offer an edge. Every failed test below returns the still empty edge,
    // which callers recognise by IsComplete().
    picker->selectedOnly = true;
    MStlPoint* a = nullptr;
    MStlPoint* b = nullptr;
    CorvanCore::IPickable* item = nullptr;
    if (!PickQueries::FindNearestBorderSegment(point.x, point.y, *picker, a, b, item))
        return edge;
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    if (!part || !a || !b)
        return edge;
    if (m_first.IsComplete()) {
        // A bridge needs a second edge of the same part that shares no corner with the first.
        if (part != m_first.part)
            return edge;
        // With a first edge from (0,0,0) to (1,0,0), a candidate from (1,0,0) to (1,1,0) is
        // refused because they meet at (1,0,0). The first edge itself is refused the same way.
        for (const MStlPoint* p : {a, b})
            if (SameCoordinates(p, m_first.a) || SameCoordinates(p, m_first.b))
                return edge;
    }
    edge.part = part;
    edge.a = a;
    edge.b = b;
    // World positions are taken once here, so drawing the overlay need not touch the mesh points
    // again.
    edge.worldA = ConstructOverlay::World(*part, *a);
    edge.worldB = ConstructOverlay::World(*part, *b);
    return edge;
}

MMouseCreateBridge::Edge MMouseCreateBridge::PickEdgeInMemory(POINT point)
{
    Edge edge = PickEdge(point);
    // Loading is tried only for a first edge: the second must lie on the same part, whose borders
    // could already be picked.
    if (edge.IsComplete() || m_first.IsComplete())
        return edge;
    // Borders of a compact mesh are not picked: the part under the pointer comes first.
    MSPicker* picker = _GetPicker();
    MSPicker::MIntersection* hit = picker ? PickQueries::QuerySurface(point.x, point.y, *picker) : nullptr;
    auto* part = hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || mesh->GetStorageState() != MStlStorageState::Compact)
        return edge;
    // The user may be asked here, which is why only a click comes this way and OnMove calls
    // PickEdge directly. On failure the empty edge goes back and the click does nothing.
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
        return edge;
    // The first pick ran before the mesh was in standard storage, so it has to be repeated.
    return PickEdge(point);
}

void MMouseCreateBridge::Reset()
{
    m_first = Edge{};
    m_hover = Edge{};
    // Posted even when no edge was held; OnMove therefore checks for a held edge before it calls
    // Reset.
    CorvanCore::PostDocumentNotification(kToolStateCleared, nullptr);
}

void MMouseCreateBridge::OnLButtonDown(UINT flags, POINT point)
{
    // The list itself is not used; collecting it only decides whether the click may go on.
    std::vector<CorvanCore::Part*> parts;
    if (!CollectMarkableParts(parts))
        return;
    const Edge edge = PickEdgeInMemory(point);
    if (!edge.IsComplete())
        return;
    if (m_first.IsComplete()) {
        auto operation = std::make_unique<CorvanCore::OperationCreateBridge>();
        const MStlBaseOperatorFixerProfile* profile = DocumentHooks::GetFixUtilities().GetCurrentFixProfile();
        // The order is the first edge's two corners, the second edge's two, the part, then whether
        // new triangles get marked. Without a current fix profile that flag is false.
        operation->GetParameters() = {m_first.a, m_first.b, edge.a, edge.b, edge.part,
                                      profile && profile->holes.markNewTriangles};
        std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
        ExecuteOperation(run);
        // Both edges are dropped once the operation has run, so the next click starts a new bridge
        // rather than reusing mesh points from before the change.
        m_first = Edge{};
        m_hover = Edge{};
        CorvanCore::PostDocumentNotification(kPartChangedByTool, edge.part);
        InvalidateOwnerView();
    } else {
        m_first = edge;
    }
    // Picks again at the same spot, as the rules have just changed. After a first click the edge
    // under the pointer is the first edge itself, which is now refused, so the hover moves to
    // another edge or becomes empty.
    OnMove(flags, point);
    UpdateCursor(flags, &point);
}

void MMouseCreateBridge::OnMove(UINT, POINT point)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set || CorvanCore::DataSet::CountParts(set, true) == 0) {
        // Told once, not at every move without a selection.
        if (m_first.IsComplete() || m_hover.IsComplete())
            Reset();
        return;
    }
    const Edge edge = PickEdge(point);
    // Redraws only on a change. Two empty edges compare equal because their null points match, so
    // moving over bare background costs no refresh.
    if (edge.IsComplete() == m_hover.IsComplete() && edge.SamePoints(m_hover))
        return;
    m_hover = edge;
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void MMouseCreateBridge::OnCancel()
{
    // Cancelling works in two stages: with a first edge held it is dropped and the tool stays,
    // without one the tool is left.
    if (!m_first.IsComplete()) {
        Leave();
        return;
    }
    if (m_active)
        Reset();
    UpdateCursor(0, nullptr);
}

void MMouseCreateBridge::OnActivate(bool active)
{
    // A repeated call must stop here, or the listener would be added or removed twice.
    if (active == m_active)
        return;
    ConstructOverlay::Listen(*this, active);
    // The first edge survives the camera modes, not another tool.
    if (!active && IsSuspendedByTool())
        Reset();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    m_active = active;
    MMouseMarkBase::OnActivate(active);
}

void MMouseCreateBridge::OnNotify(INotification* notification)
{
    // An undo or redo may take away the mesh points a half-done pick holds.
    if (dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification) ||
        dynamic_cast<CorvanCore::Notifications::BeforeUndo*>(notification))
        Reset();
}

void MMouseCreateBridge::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || (!m_first.IsComplete() && !m_hover.IsComplete()))
        return;
    const MMTransformMatrix view = ViewTransformation();
    // All points go through the one view matrix fetched for this drawing.
    const auto pixel = [&view](const MMPoint3d<double>& p) { return ConstructOverlay::ToPixel(view, p); };
    if (m_first.IsComplete())
        DrawPath(dc->GetSafeHdc(), kFirstEdgeColour, {pixel(m_first.worldA), pixel(m_first.worldB)});
    if (!m_hover.IsComplete())
        return;
    // Five points close the four-sided outline: first B, hover A, hover B, first A and back to
    // first B. Its sides are the two edges and the two lines joining them.
    if (m_first.IsComplete())
        DrawPath(dc->GetSafeHdc(), ConstructOverlay::PreviewColour(),
                 {pixel(m_first.worldB), pixel(m_hover.worldA), pixel(m_hover.worldB), pixel(m_first.worldA),
                  pixel(m_first.worldB)});
    else
        DrawPath(dc->GetSafeHdc(), ConstructOverlay::PreviewColour(), {pixel(m_hover.worldA), pixel(m_hover.worldB)});
}
