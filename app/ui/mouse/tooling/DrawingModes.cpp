/*
 * Collects pointer positions into a drawing measurement, and moves a label by the pointer's steps.
 * For a drawing, the press starts a point list, moves extend or adjust it, and the release turns
 * it into a measurement in the view's data set. Until then DrawOverlay shows the same list as a
 * live preview, with the same brush. The label mode keeps only the last pointer position and
 * passes each difference on to the label.
 */
#include "ui/mouse/tooling/DrawingModes.h"

#include "document/LabelData.h"
#include "measure/Measurements.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr int kDrawingCursor = 209;
constexpr int kLabelDragCursor = 605;

// An unknown sub-mode counts as a rectangle, which matches the fallback in DrawOverlay, so preview
// and result have the same shape.
Measure::MeasurementKind DrawingKindOf(int subMode)
{
    switch (subMode) {
    case DrawingSubMode::Ellipse:
        return Measure::MeasurementKind::DrawingEllipse;
    case DrawingSubMode::Freehand:
        return Measure::MeasurementKind::DrawingFreehand;
    default:
        return Measure::MeasurementKind::DrawingRectangle;
    }
}

// The drawing page's brush, which new drawings and the stroke being drawn take; a width
// below one pixel (a damaged preference file) draws one pixel wide.
struct DrawingBrush {
    int32_t size;
    MColor colour;
};
// The preferences are read at each call: the preview follows a change at its next redraw, and the
// finished drawing takes the values in force at the release.
DrawingBrush CurrentDrawingBrush()
{
    const int32_t size = CorvanCore::GetPreference<int32_t>(L"Measurements", L"brush_size", 4);
    return {size < 1 ? 1 : size,
            CorvanCore::GetPreference<MColor>(L"Measurements", L"brush_color", MColor(1.0f, 1.0f, 0.0f, 1.0f))};
}

} // namespace

MMouseDrawing::MMouseDrawing(CWnd* owner) : MMOUSE(owner, kDrawingCursor) {}

void MMouseDrawing::OnLButtonDown(UINT, POINT point)
{
    // A press without a move leaves its single point behind, so the list is emptied before a new
    // stroke.
    m_points.clear();
    m_points.push_back(point);
    // Capture keeps moves and the release coming when the pointer leaves the window. OnLButtonUp
    // gives it up on every path.
    if (CWnd* owner = GetOwner())
        ::SetCapture(owner->m_hWnd);
}

void MMouseDrawing::OnMove(UINT flags, POINT point)
{
    // A stroke must begin with a press in this mode; a button already held down when the pointer
    // arrives draws nothing.
    if (!(flags & MK_LBUTTON) || m_points.empty())
        return;
    // A box keeps its start corner and follows the pointer with the other one.
    if (GetSubMode() != DrawingSubMode::Freehand && m_points.size() >= 2)
        m_points[1] = point;
    else
        m_points.push_back(point);
    ToolingModes::RefreshOverlays();
}

void MMouseDrawing::OnLButtonUp(UINT, POINT)
{
    CorvanCore::DataSetView* view = GetOwnerView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    // A click without movement has only one point and leaves no measurement and no undo step.
    if (IsLeftDown() && m_points.size() >= 2 && set) {
        CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
        CorvanCore::RegisterUndoableAction(kUndoKind, scope);
        auto* drawing = new Measure::RPMeasurement(DrawingKindOf(GetSubMode()));
        for (const POINT& p : m_points)
            drawing->screenPoints.push_back({int32_t(p.x), int32_t(p.y)});
        // The points are window positions, so the view point is stored with them to tell which
        // view they belong to.
        drawing->viewPoint = view->GetViewPoint();
        const DrawingBrush brush = CurrentDrawingBrush();
        drawing->brushSize = brush.size;
        drawing->brushColor = {brush.colour.red, brush.colour.green, brush.colour.blue};
        ToolingModes::AddMeasurement(drawing, *set);
        // Emptied before the refresh, so that DrawOverlay stops drawing the live stroke once the
        // measurement has taken its place.
        m_points.clear();
        ToolingModes::RefreshOverlays();
        scope.End(true);
    }
    ::ReleaseCapture();
}

void MMouseDrawing::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (!dc || m_points.size() < 2)
        return;
    const HDC hdc = dc->GetSafeHdc();
    const DrawingBrush brush = CurrentDrawingBrush();
    HandleSupport::PenScope pen(hdc, brush.size, ButtonColour(brush.colour));
    // The hollow brush leaves the inside of a box unfilled, so the model stays visible. It is a
    // stock object and needs no deletion, but the old brush must go back into the caller's
    // context.
    const HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    const POINT a = m_points[0], b = m_points[1];
    if (GetSubMode() == DrawingSubMode::Freehand) {
        ::Polyline(hdc, m_points.data(), int(m_points.size()));
    } else {
        // Box outlines are combined with the pixels below by XOR, while a freehand stroke uses the
        // context's current mode. The old mode is put back afterwards.
        const int old = ::SetROP2(hdc, R2_XORPEN);
        if (GetSubMode() == DrawingSubMode::Ellipse)
            ::Ellipse(hdc, a.x, a.y, b.x, b.y);
        else
            ::Rectangle(hdc, a.x, a.y, b.x, b.y);
        ::SetROP2(hdc, old);
    }
    ::SelectObject(hdc, oldBrush);
}

MMouseLabel::MMouseLabel(CWnd* owner) : MMouseMarkBase(owner, 0)
{
    m_dragCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLabelDragCursor));
}

MMouseLabel::~MMouseLabel() = default;

void MMouseLabel::OnLButtonDown(UINT, POINT point)
{
    // The first move is measured from here; without this the label would jump by the distance from
    // an earlier position.
    m_last = point;
}

void MMouseLabel::OnMove(UINT, POINT point)
{
    // Windows can send a move message without a change of position; this avoids a needless redraw.
    if (point.x == m_last.x && point.y == m_last.y)
        return;
    // A move from (100, 50) to (103, 48) shifts the label by (3, -2). Without a label the position
    // is still followed.
    if (m_label)
        m_label->MoveBy(double(point.x - m_last.x), double(point.y - m_last.y));
    m_last = point;
    ToolingModes::RefreshOverlays();
}

void MMouseLabel::UpdateCursor(UINT, const POINT* point)
{
    ::SetCursor(point ? m_dragCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}
