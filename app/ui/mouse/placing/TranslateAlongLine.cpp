/*
 * Moves the selected parts along an edge picked on a triangle mesh, either by dragging the line's
 * image in sub-mode 0 or by translation handles framed on it in sub-mode 1. Moves without a button
 * pick the edge and the face under the pointer, and the release turns that pick into m_picked,
 * which both sub-modes share. In sub-mode 0 a press on the hovered line starts a drag, OnMove
 * applies the whole offset since the press, and the release shifts the line after the parts. In
 * sub-mode 1 the release also derives m_axes for the handles, and m_base holds the place from
 * which their offset is counted.
 */
#include "ui/mouse/placing/TranslateAlongLine.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "kernel/geometry/VectorMath.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/LineOverlay.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/ToolDialogServices.h"
#include "ui/mouse/placing/PlacingSupport.h"

namespace {

// The distance must be strictly below this for the pointer to count as on the line.
constexpr double kLineHitPixels = 4.0;
constexpr double kDegenerateImage = 2.220446e-15;
constexpr int kInteractiveTranslate = 58;

MMPoint3d<double> Flat(const MMPoint3d<double>& window)
{
    return {window.x, window.y, 0};
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// The two sub-modes work through separate transformers: the handles own one, and m_ownTransformer
// serves the direct drag of sub-mode 0.
MMouseTranslateAlongLine::MMouseTranslateAlongLine(CWnd* owner)
    : MMouseLineTool(owner, kInteractiveTranslate),
      m_handles(std::make_unique<ManagerInteractiveTranslate>(
          std::make_unique<InteractiveTranslatorSelectedPartsAndSlices>(true))),
      m_ownTransformer(std::make_unique<InteractiveTranslatorSelectedPartsAndSlices>(false))
{
    SetSubMode(0);
}

MMouseTranslateAlongLine::~MMouseTranslateAlongLine() = default;

// Null without an owner view or without a data set in it; the callers then leave the handles
// alone.
const CorvanCore::ViewPoint* MMouseTranslateAlongLine::View() const
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    return set ? &set->GetViewPoint() : nullptr;
}

// Projects both window points onto the line's image and scales the world vector by the difference
// of their parameters. With a line from (0,0,0) to (1000,0,0) imaged from x 100 to x 200, a press
// at x 125 and the pointer at x 150 give 0.25 and 0.5, so the offset is 250 along X.
MMPoint3d<int32_t> MMouseTranslateAlongLine::OffsetAlong(const MMLine& line, const MMTransformMatrix& toWindow,
                                                         POINT press, POINT pointer)
{
    const MMPoint3d<double> s1 = Placing::ToWindow(toWindow, line.A), s2 = Placing::ToWindow(toWindow, line.B);
    const MMPoint3d<double> image = s2 - s1;
    if (std::fabs(image.x) < kDegenerateImage && std::fabs(image.y) < kDegenerateImage &&
        std::fabs(image.z) < kDegenerateImage)
        return {0, 0, 0};
    // The parameters along the image in the window plane: the pointer has no depth, so a
    // line running into the view must not count its depth against it.
    const double tp = SegmentParameter(MMPoint3d<double>(pointer.x, pointer.y, 0), Flat(s1), Flat(s2));
    const double tq = SegmentParameter(MMPoint3d<double>(press.x, press.y, 0), Flat(s1), Flat(s2));
    const MMPoint3d<double> move = (line.B - line.A) * (tp - tq);
    return {int32_t(std::trunc(move.x)), int32_t(std::trunc(move.y)), int32_t(std::trunc(move.z))};
}

// Handles only a change of the edge under the pointer; while the same edge stays there nothing is
// touched or redrawn.
void MMouseTranslateAlongLine::UpdateHover(POINT point)
{
    MMLine edge;
    const int32_t found = PickTriangleEdge(edge, point);
    if (found == PICK_NEW) {
        MMPlane plane;
        float corners[12];
        // The face is picked with the edge because the release in sub-mode 1 takes the second
        // handle axis from its normal. An edge without a face under the pointer is dropped again
        // below.
        const int32_t onPlane = PickPlane(plane, corners, point, nullptr);
        SetLine(edge);
        if (onPlane == PICK_NEW || onPlane == PICK_SAME) {
            SetModeState(GetModeState() | DRAW_LINE);
            SetPlane(plane, corners);
        }
        if (onPlane == PICK_NOTHING) {
            SetModeState(0);
            ResetPicks();
        }
        InvalidateOwnerView();
    } else if (found == PICK_NOTHING) {
        SetModeState(0);
        ResetPicks();
        InvalidateOwnerView();
    }
}

void MMouseTranslateAlongLine::OnMove(UINT flags, POINT point)
{
    if (!LinesSnapping())
        return;
    const MMTransformMatrix toWindow = Placing::ViewTransformation(*this);
    if (IsSubMode(1)) {
        // The handles are not asked while the companion mode is dragging, so that one drag cannot
        // light up a handle on its way.
        if (!CompanionDragging()) {
            const CorvanCore::ViewPoint* view = View();
            const bool onHandle = view && m_handles->OnMouseMove(*view, point, flags);
            if (onHandle)
                SetModeState(0);
            ShowActiveCursor(onHandle);
        }
        // Windows can send a move message without any movement, so a move at the press point
        // itself does not count as a drag.
        if (!SamePoint(point, CompanionPress())) {
            if (!(flags & MK_LBUTTON)) {
                UpdateHover(point);
                RefreshOverlays();
            } else {
                MoveCompanion(flags, point);
            }
        }
        return;
    }
    // Worked out anew at each move; it stays 0 during a drag, when m_dragging alone matters.
    m_hovering = 0;
    if (!SamePoint(point, CompanionPress()) && !m_dragging)
        MoveCompanion(flags, point);
    // Back at the press point the offset is zero: the parts return rather than stay put.
    if (m_dragging && !IsZeroLine(m_picked)) {
        // The offset is counted from the press rather than from the last move, so truncation and
        // snapping do not add up over a long drag.
        MMPoint3d<int32_t> offset = OffsetAlong(m_picked, toWindow, m_press, point);
        if (auto* dialog = ToolDialogs::TranslateDialog())
            offset = RoundToStep(offset, dialog->GetInteractiveTranslateSnapStep());
        m_lastOffset = offset;
        m_ownTransformer->ApplyOffset(offset);
        if (auto* dialog = ToolDialogs::TranslateDialog())
            dialog->UpdateTranslateOffset();
        CorvanCore::RedrawAllViews();
        return;
    }
    // The result is what the next press reads to decide between dragging the parts and passing the
    // press on.
    if (!m_dragging && !IsZeroLine(m_picked)) {
        const MMPoint3d<double> s1 = Placing::ToWindow(toWindow, m_picked.A), s2 = Placing::ToWindow(toWindow, m_picked.B);
        m_hovering = PickQueries::WindowSegmentDistance(MMPoint3d<double>(point.x, point.y, 0), s1, s2) < kLineHitPixels;
    }
    UpdateHover(point);
    ShowActiveCursor(m_hovering != 0);
    RefreshOverlays();
}

void MMouseTranslateAlongLine::OnLButtonDown(UINT flags, POINT point)
{
    if (IsSubMode(1)) {
        IInteractiveObjectTransformer* transformer = m_handles->GetTransformer();
        // Read before the handles get the press, so that the release can tell how far the drag has
        // carried the reference point.
        m_hasPressReference = transformer && transformer->GetReferencePoint(m_pressReference);
        if (const CorvanCore::ViewPoint* view = View())
            m_handles->OnLButtonDown(*view, point);
    } else {
        // The press does no hit test of its own: it relies on the hover found by the last move.
        m_dragging = m_hovering;
        m_press = point;
        if (m_dragging) {
            m_lastOffset = MMPoint3d<int32_t>(0, 0, 0);
            m_ownTransformer->BeginDrag();
            if (auto* dialog = ToolDialogs::TranslateDialog())
                dialog->ResetTranslatePositions();
            // The companion must not see a press that drags the parts, or it would start a drag of
            // its own.
            return;
        }
    }
    if (!ActiveCursorShown())
        PressCompanion(flags, point);
}

void MMouseTranslateAlongLine::OnLButtonUp(UINT flags, POINT point)
{
    // Noted before the release is passed on, since that may end the companion's drag, and the
    // branches below must still know that there was one.
    const bool companionDrag = CompanionDragging();
    if (!ActiveCursorShown() && Companion()) {
        if (!ReleaseCompanionDrag(flags, point) && !m_dragging && ClickThroughEmptySpace(flags, point))
            ForgetLine();
    }
    if (IsSubMode(1)) {
        MMLine line;
        const bool handleDrag = ActiveCursorShown();
        // A new line is taken only from a plain click: the end of a handle drag or of a companion
        // drag leaves the picked line as it was.
        if (!handleDrag && !companionDrag && GetLine(line)) {
            m_picked = m_base = line;
            m_axes[0] = {1, 0, 0};
            m_axes[1] = {0, 1, 0};
            m_axes[2] = {0, 0, 1};
            MMPlane plane;
            if (GetPlane(plane)) {
                // X runs along the line, Y along the face normal, and Z is their cross product. A
                // line along (1,0,0) on a face with normal (0,0,1) gives Z = (0,-1,0). Without a
                // face the world axes set above stay.
                m_axes[0] = LineDirection(line);
                m_axes[1] = plane.normal;
                m_axes[2] = Cross(m_axes[0], m_axes[1]);
            }
            FrameHandles();
        }
        m_handles->OnLButtonUp(point);
        if (handleDrag) {
            // The line and the frame follow the parts by the drag's move of their reference.
            m_base = m_picked;
            MMPoint3d<int32_t> reference;
            IInteractiveObjectTransformer* transformer = m_handles->GetTransformer();
            if (m_hasPressReference && transformer && transformer->GetReferencePoint(reference))
                MoveLineAndFrame(MMPoint3d<double>(reference.x - m_pressReference.x, reference.y - m_pressReference.y,
                                                   reference.z - m_pressReference.z));
            // The moved line becomes the base, so that offsets of the next drag count from here.
            m_base = m_picked;
        }
        InvalidateOwnerView();
        return;
    }
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->ResetTranslatePositions();
    if (m_dragging) {
        // The parts have already been moved by the last applied offset; the line follows by the
        // same amount to stay on its edge.
        const MMPoint3d<double> moved(m_lastOffset.x, m_lastOffset.y, m_lastOffset.z);
        m_picked.A += moved;
        m_picked.B += moved;
    } else if (!companionDrag) {
        MMLine line;
        if (GetLine(line))
            m_picked = line;
    }
    InvalidateOwnerView();
    if (m_dragging && m_ownTransformer->HasObjects())
        m_ownTransformer->EndDrag(0);
    // Cleared last, because the steps above still ask whether this release ends a drag.
    m_dragging = 0;
}

// Gives false in other sub-modes and when the transformer has no reference point.
bool MMouseTranslateAlongLine::GetTranslateAlongLinePosition(MMPoint3d<double>& position)
{
    IInteractiveObjectTransformer* transformer =
        IsSubMode(0) ? m_ownTransformer.get() : IsSubMode(1) ? m_handles->GetTransformer() : nullptr;
    MMPoint3d<int32_t> reference;
    if (!transformer || !transformer->GetReferencePoint(reference))
        return false;
    // Internal units are divided by the size of a user unit: at 1000 per unit a reference of 2500
    // reads 2.5. A size of zero or less leaves the value unscaled.
    const double perUnit = StdBase::MInternalUnits::GetUserUnits();
    position = MMPoint3d<double>(reference.x, reference.y, reference.z) * (perUnit > 0 ? 1.0 / perUnit : 1.0);
    return true;
}

void MMouseTranslateAlongLine::MoveLineAndFrame(const MMPoint3d<double>& offset)
{
    // Sub-mode 0 moves its line itself when the drag ends; only the handles' frame follows
    // the dialog's offset.
    if (!IsSubMode(1) || IsZeroLine(m_picked))
        return;
    m_picked = MMLine(m_base.A + offset, m_base.B + offset);
    FrameHandles();
    RefreshOverlays();
}

// Must run after each change of m_picked or m_axes, or the handles stay at the old place. Without
// a line they get a default frame.
void MMouseTranslateAlongLine::FrameHandles()
{
    MMTransformMatrix frame;
    if (!IsZeroLine(m_picked))
        frame.SetFromFrame(m_axes[0], m_axes[1], m_axes[2], (m_picked.A + m_picked.B) * 0.5);
    m_handles->SetHandleFrame(frame);
}

// The axes may keep their old values, since FrameHandles does not read them while the line is
// zero.
void MMouseTranslateAlongLine::ForgetLine()
{
    m_picked = MMLine();
    FrameHandles();
}

void MMouseTranslateAlongLine::OnActivate(bool active)
{
    if (active) {
        ResetPicks();
        if (IsSubMode(1))
            m_handles->Show();
        SetEnabled(true);
    } else {
        m_dragging = m_hovering = 0;
        // A covered mode keeps its line and handles for its return. The flag stops a nested
        // deactivation, set off by the steps inside, from running them again.
        if (!IsCovered() && !m_deactivating) {
            m_deactivating = true;
            ForgetLine();
            if (IsSubMode(1))
                m_handles->Hide();
            m_deactivating = false;
        }
        SetEnabled(false);
    }
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->ShowDialog(active || IsCovered());
    // The mark holds for one change of activation and is cleared only after the dialog's
    // visibility has been decided by it.
    SetCovered(false);
}

void MMouseTranslateAlongLine::HideDialog()
{
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->ShowDialog(false);
}

void MMouseTranslateAlongLine::DrawLine(CDC& dc)
{
    MMLine line;
    if (GetLine(line))
        if (CorvanCore::DataSetView* view = GetOwnerView())
            DrawLineSegment(*view, line, dc, 2);
}

void MMouseTranslateAlongLine::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    MMousePick::DrawOverlay(context);
    DrawCompanion(context);
    // The handles need just the context and a view point, so they are drawn before the test for a
    // device context that the line depends on.
    if (context && IsSubMode(1))
        if (const CorvanCore::ViewPoint* viewPoint = View())
            m_handles->Draw(*context, *viewPoint);
    CDC* dc = context ? context->GetDC() : nullptr;
    CorvanCore::DataSetView* view = GetOwnerView();
    if (!dc || !view || IsZeroLine(m_picked))
        return;
    DrawLineSegment(*view, m_picked, *dc, IsSubMode(0) && m_hovering ? 4 : 2);
}

void MMouseTranslateAlongLine::OnSelectionChanged()
{
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->UpdateInteractiveTranslateControls();
    // With nothing left to move, a line in sub-mode 0 would offer a drag without effect.
    if (IsSubMode(0) && !m_ownTransformer->HasObjects())
        ForgetLine();
    RefreshOverlays();
}

void MMouseTranslateAlongLine::OnDataSetChanged()
{
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->OnCancel();
}

void MMouseTranslateAlongLine::OnDocumentReset()
{
    if (auto* dialog = ToolDialogs::TranslateDialog())
        dialog->UpdateInteractiveTranslateControls();
    ForgetLine();
    RefreshOverlays();
}
