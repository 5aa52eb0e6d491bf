/*
 * Lets the user pick the four split points of the automatic projection by clicking nodes on the
 * parting surface's border. Moving the mouse looks up the nearest border node on screen and keeps
 * it in m_hovered, which DrawOverlay marks with a dot. Releasing the button looks it up again,
 * stores it in the shared split under the current corner and has the projection window check the
 * points. Nodes are passed as pointers into the surface, so they hold only as long as its contours
 * do.
 */
#include "tooling/design/modes/AutoProjectionMode.h"

#include "document/CorvanDoc.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "tooling/design/dialogs/PartingPlaneWindows.h"
#include "tooling/design/modes/PartingLineMode.h"
#include "tooling/design/modes/ToolingPlaneModes.h"
#include "tooling/design/pages/PartingPlanesPage.h"
#include "tooling/model/ToolingGlobal.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"

namespace ToolingDesign {

namespace {

// Compared with a strict less-than: a node 4 by 1 pixels away (17) is in reach, one 4 by 2 pixels
// away (20) is not.
constexpr int64_t kNodeReach = 20; // squared pixels

MMTransformMatrix PartToWorld()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    MToolingGlobal* tooling = document ? document->GetToolingGlobal() : nullptr;
    CorvanCore::Part* part = tooling ? tooling->GetMainPart() : nullptr;
    // With no document, tooling or main part, a default-constructed matrix is used.
    return part ? part->GetTransformation() : MMTransformMatrix();
}

} // namespace

MtlProjectionSplit& AutomaticProjection()
{
    // One split for the whole run, built on first use and shared by all callers.
    static MtlProjectionSplit split;
    return split;
}

MtlPartingSurface* AutomaticProjectionSurface()
{
    CToolPageMouldPartingPlanes* page = CToolPageMouldPartingPlanes::Instance();
    MtlPartingSurface* current = page ? page->State().Current() : nullptr;
    // Given only when the page's current surface is the one the split works on, so that picked
    // nodes belong to the split's own surface.
    return current && current == AutomaticProjection().Surface() ? current : nullptr;
}

std::optional<NearestNode> FindNearestNode(MtlPartingSurface& surface, const MMTransformMatrix& partToWorld,
                                           const MMTransformMatrix& view, POINT cursor)
{
    std::optional<NearestNode> best;
    // Serves as both the reach and the best distance so far; of two equally near nodes the first
    // one found is kept.
    int64_t bestDistance = kNodeReach;
    for (MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        // The point count ends the walk even if the links run in a ring, and the null test ends it
        // if they stop early.
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = p->next) {
            const MMPoint3d<double> s = MMouseTooling3D::PartPointToScreen(partToWorld, view, *p);
            const POINT at{LONG(s.x), LONG(s.y)};
            // Widened to 64 bits before squaring: an offset of 100000 pixels squares to
            // 10000000000, too large for 32 bits.
            const int64_t dx = int64_t(at.x) - cursor.x, dy = int64_t(at.y) - cursor.y;
            const int64_t d = dx * dx + dy * dy;
            if (d < bestDistance) {
                bestDistance = d;
                best = NearestNode{p, at};
            }
        }
    }
    return best;
}

MMousePartingPlaneAutoProjection::MMousePartingPlaneAutoProjection(CWnd* owner) : MMOUSE(owner, kDefaultCursor)
{
    // The nearest node is marked while hovering, before any button is pressed.
    SetTrackOnlyWhileDown(false);
}

// The mask keeps the result within 0 to 3, so it can index the four cursors directly; a kind of 6
// gives corner 2.
int MMousePartingPlaneAutoProjection::Corner() { return PlaneModes().GetKindModeKind() & 3; }

void MMousePartingPlaneAutoProjection::UpdateCursor(UINT flags, const POINT* point)
{
    // Loaded once and shared by all instances. A cursor that failed to load stays null, and the
    // base class then chooses the cursor.
    static HCURSOR cursors[4] = {};
    static bool loaded = false;
    if (!loaded) {
        for (int i = 0; i < 4; ++i)
            cursors[i] = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kCornerCursors[i]));
        loaded = true;
    }
    if (point && cursors[Corner()])
        ::SetCursor(cursors[Corner()]);
    else
        MMOUSE::UpdateCursor(flags, point);
}

std::optional<NearestNode> MMousePartingPlaneAutoProjection::Nearest(POINT point)
{
    MtlPartingSurface* surface = AutomaticProjectionSurface();
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!surface || !view || !view->GetDataSet())
        return std::nullopt;
    return FindNearestNode(*surface, PartToWorld(), view->GetViewTransformation(), point);
}

void MMousePartingPlaneAutoProjection::Track(POINT point, bool always)
{
    std::optional<NearestNode> now = Nearest(point);
    // The second test reads m_hovered only when both hold a node, as the first has already caught
    // the case where just one does.
    const bool changed = now.has_value() != m_hovered.has_value() || (now && now->node != m_hovered->node);
    m_hovered = now;
    if (!changed && !always)
        return;
    if (CorvanCore::DataSetView* view = GetOwnerView())
        view->RequestOverlayRedraw();
    // Paints at once instead of waiting for the queue to empty, so the marker keeps up with the
    // mouse.
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
        owner->UpdateWindow();
}

void MMousePartingPlaneAutoProjection::OnLButtonDown(UINT, POINT point) { Track(point, true); }

void MMousePartingPlaneAutoProjection::OnMove(UINT, POINT point) { Track(point, false); }

void MMousePartingPlaneAutoProjection::OnLButtonUp(UINT, POINT point)
{
    // Found again where the button comes up: what was hovered may be gone since.
    m_hovered = Nearest(point);
    if (!m_hovered)
        return;
    // Corner is read at release, so the node goes to the corner that is current at that moment.
    AutomaticProjection().SetSplitPoint(Corner(), m_hovered->node);
    ViewFit::RefreshAllViewOverlays();
    // The window tells what the check of the four points says now.
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        if (auto* window = dynamic_cast<CDlgPartingPlaneAutomaticProjection*>(
                frame->GetToolWindow(FrameToolWindow::AutomaticProjection)))
            window->Validate();
}

void MMousePartingPlaneAutoProjection::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || !m_hovered)
        return;
    HDC h = dc->m_hDC;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HBRUSH brush = ::CreateSolidBrush(RGB(128, 128, 128));
    // The previous pen and brush are selected back before the new ones are deleted, since GDI
    // objects must not be deleted while selected into a device context.
    HGDIOBJ oldPen = ::SelectObject(h, pen);
    HGDIOBJ oldBrush = ::SelectObject(h, brush);
    // Ellipse leaves out the right and bottom edges, so minus 4 to plus 5 gives a dot nine pixels
    // wide centred on the node: for x = 100 it covers 96 to 104.
    const POINT& at = m_hovered->at;
    ::Ellipse(h, at.x - 4, at.y - 4, at.x + 5, at.y + 5);
    ::SelectObject(h, oldBrush);
    ::SelectObject(h, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
}

} // namespace ToolingDesign
