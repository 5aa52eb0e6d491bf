/*
 * Draws the alignment tool's markings onto a 2D view with GDI: the axes of the coordinate systems
 * and the entities of the current constraint. Both entry points take the same path: they return
 * early on a 3D context or one without a device context or view point, fetch the view matrix,
 * compute places in model units and turn them into pixels just before drawing. They read the
 * coordinate system manager and the data set's alignment data afresh at each call and change
 * neither. Pens, brushes, colours and background mode set on the shared device context are put
 * back before returning.
 */
#include "alignment/ui/AlignmentOverlay.h"

#include <algorithm>
#include <cmath>

#include "alignment/model/AlignEntities.h"
#include "alignment/model/AlignmentData.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/mfc/CWnd.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace Alignment {

namespace {

constexpr COLORREF kAxisColours[3] = {RGB(220, 0, 0), RGB(0, 170, 0), RGB(0, 0, 220)};
constexpr COLORREF kNameColour = RGB(40, 40, 40);
constexpr COLORREF kEntityColour = RGB(220, 220, 0);

// The false flag transforms a place, so translation counts; directions elsewhere pass true.
// Rounding to the nearest pixel happens only here, so the arithmetic before it keeps full
// precision.
POINT Pixel(const MMTransformMatrix& toView, const MMPoint3d<double>& world)
{
    MMPoint3d<double> out;
    toView.Transform(out, world, false);
    return {LONG(std::lround(out.x)), LONG(std::lround(out.y))};
}

// The view's smaller extent in world units.
double ViewExtent(const CorvanCore::ViewPoint& view)
{
    double w[6];
    view.GetViewWindow(w);
    // Taking the absolute differences makes the order of the window's edges irrelevant. A window
    // from 0 to 600 by 300 to 0 gives 300.
    return std::min(std::fabs(w[1] - w[0]), std::fabs(w[3] - w[2]));
}

// Null while no application exists; the caller must test it.
CorvanCore::Database* AppDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

} // namespace

void DrawCoordinateSystems(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    CorvanCore::Database* database = AppDatabase();
    if (!context || context->Is3D() || !set || !database || !context->GetDC() || !context->GetViewPoint())
        return;
    // The preference counts as on when it was never stored. A data set without parts shows no axes
    // either.
    if (CorvanCore::DataSet::CountParts(set, false) == 0 ||
        !PreferenceValue<bool>(L"View/Rotation", L"show_axes_global", true))
        return;
    // Systems exist only where the manager was made; drawing makes none.
    Corvan::CoordinateSystemManager* manager = nullptr;
    for (CorvanCore::IDataItem* item : database->GetMainDataSet()->GetItems())
        if ((manager = dynamic_cast<Corvan::CoordinateSystemManager*>(item)))
            break;
    std::vector<Corvan::CoordinateSystem*> systems;
    Corvan::CoordinateSystem* active = manager ? manager->GetActiveSystem() : nullptr;
    if (manager) {
        systems.push_back(&manager->GetWorldSystem());
        // User systems belong to the main data set, so another data set's view shows the world
        // system alone.
        if (set == database->GetMainDataSet())
            for (Corvan::CoordinateSystem* system : manager->GetSystems())
                systems.push_back(system);
    }
    if (systems.empty())
        return;
    CDC& dc = *context->GetDC();
    CorvanCore::ViewPoint& view = *context->GetViewPoint();
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    // Drawing takes place in the active system's coordinates. Inverting the active frame gives the
    // matrix that brings the other frames into them; a frame that cannot be inverted ends the pass
    // before anything on the device context was changed.
    MMTransformMatrix toWorld = active->frame;
    if (!toWorld.Invert())
        return;
    // A sixth of the smaller extent keeps the axes the same size on screen at every zoom: a window
    // 600 by 300 units gives axes of 50 units.
    const double length = ViewExtent(view) / 6.0;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    for (Corvan::CoordinateSystem* system : systems) {
        if (!system->visible)
            continue;
        MMTransformMatrix frame = system->frame;
        // Expresses the system relative to the active one. For the active system itself the
        // product is the identity, so it is drawn at the coordinate origin with its axes along x,
        // y and z.
        frame.PreMultiply(toWorld);
        MMPoint3d<double> origin;
        frame.Transform(origin, {0, 0, 0}, false);
        const POINT o = Pixel(toView, origin);
        for (int axis = 0; axis < 3; ++axis) {
            MMPoint3d<double> direction;
            MMPoint3d<double> unit{axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
            // The true flag leaves the translation out, giving the axis as a pure direction that
            // can be added to the origin.
            frame.Transform(direction, unit, true);
            const POINT end = Pixel(toView, {origin.x + length * direction.x, origin.y + length * direction.y,
                                            origin.z + length * direction.z});
            // The active system stands out by its two-pixel lines.
            CPen pen(PS_SOLID, system == active ? 2 : 1, kAxisColours[axis]);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(o.x, o.y);
            dc.LineTo(end.x, end.y);
            // The pen must leave the device context before it is destroyed at the end of this
            // pass, because GDI does not delete a selected object.
            dc.SelectObject(old);
            const COLORREF oldText = dc.SetTextColor(kAxisColours[axis]);
            const wchar_t letter[2] = {wchar_t(L'x' + axis), 0};
            ::TextOutW(dc.GetSafeHdc(), end.x + 2, end.y - 2, letter, 1);
            dc.SetTextColor(oldText);
        }
        if (manager->showNames) {
            const COLORREF oldText = dc.SetTextColor(kNameColour);
            ::TextOutW(dc.GetSafeHdc(), o.x + 4, o.y + 12, system->name.c_str(), int(system->name.size()));
            dc.SetTextColor(oldText);
        }
    }
    dc.SetBkMode(oldMode);
}

// Reads the constraint being assembled and draws its moving and fixed entity alike. Without
// alignment data or a current constraint nothing is drawn.
void DrawPendingEntities(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set)
{
    const MAlignData* data = GetAlignData(set);
    if (!context || context->Is3D() || !data || !data->GetCurrent() || !context->GetDC() || !context->GetViewPoint())
        return;
    CDC& dc = *context->GetDC();
    CorvanCore::ViewPoint& view = *context->GetViewPoint();
    MMTransformMatrix toView;
    view.GetViewMatrix(toView);
    const double extent = ViewExtent(view);
    CPen pen(PS_SOLID, 1, kEntityColour);
    CPen* oldPen = dc.SelectObject(&pen);
    // The hollow brush keeps the circles below from covering the parts behind them.
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    const auto at = [&](const MMPoint3d<double>& p) { return Pixel(toView, p); };
    const auto along = [](const MMPoint3d<double>& p, const MMPoint3d<double>& d, double s) {
        return MMPoint3d<double>{p.x + s * d.x, p.y + s * d.y, p.z + s * d.z};
    };
    for (const MAlignEntityBase* base : {data->GetCurrent()->moving.get(), data->GetCurrent()->fixed.get()}) {
        const MAlignEntity* e = AsPicked(base);
        // Entities that AsPicked does not give back have no picked geometry to show and are passed
        // over.
        if (!e)
            continue;
        const POINT p = at(e->point);
        switch (e->kind) {
        case 2: {
            // The segment runs from the point along the direction for the entity's own length.
            const POINT q = at(along(e->point, e->direction, e->length));
            dc.MoveTo(p.x, p.y);
            dc.LineTo(q.x, q.y);
            break;
        }
        case 4:
            // Three outline points are drawn as a closed triangle; any other number falls back to
            // a circle and a normal.
            if (e->outline.size() == 3) {
                const POINT a = at(e->outline[0]), b = at(e->outline[1]), c = at(e->outline[2]);
                dc.MoveTo(a.x, a.y);
                dc.LineTo(b.x, b.y);
                dc.LineTo(c.x, c.y);
                dc.LineTo(a.x, a.y);
            } else {
                // A plane without an outline: its point and its normal.
                const POINT q = at(along(e->point, e->direction, extent / 24));
                ::Ellipse(dc.GetSafeHdc(), p.x - 4, p.y - 4, p.x + 4, p.y + 4);
                dc.MoveTo(p.x, p.y);
                dc.LineTo(q.x, q.y);
            }
            break;
        case 3:
        case 6: {
            // Kind 6 brings its own length. Kind 3 has its direction shown at a fixed share of the
            // view: 10 units when the smaller extent is 240.
            const POINT q = at(along(e->point, e->direction, e->kind == 6 ? e->length : extent / 24));
            ::Ellipse(dc.GetSafeHdc(), p.x - 4, p.y - 4, p.x + 4, p.y + 4);
            dc.MoveTo(p.x, p.y);
            dc.LineTo(q.x, q.y);
            break;
        }
        default:
            ::Ellipse(dc.GetSafeHdc(), p.x - 4, p.y - 4, p.x + 4, p.y + 4);
            break;
        }
    }
    // The old brush and pen go back before the local pen is destroyed.
    if (oldBrush)
        dc.SelectObject(static_cast<CBrush*>(oldBrush));
    dc.SelectObject(oldPen);
}

} // namespace Alignment
