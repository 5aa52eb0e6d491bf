/*
 * Draws parts for off-screen pictures, adds the orientation axes in a corner and works out a
 * plane's depth in view coordinates. A part can meet PartPreviewRenderer in a 3D context and again
 * in a 2D one; its material's mode, the storage state of its mesh and the dimension switch decide
 * which of the two draws it. ScopedPreviewRenderer puts that renderer into the application's
 * shared renderers while it lives, so nested scopes must end in the reverse order of their start.
 */
#include "reports/pictures/PreviewRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/BoxOverlays.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace Corvan {

namespace {

CorvanCore::Renderers* ModelRenderers()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetRenderers() : nullptr;
}

} // namespace

void PartPreviewRenderer::Render(CorvanCore::IRenderingContext* context, CorvanCore::IDataItem* item)
{
    auto* part = dynamic_cast<CorvanCore::Part*>(item);
    if (!context || !part || !part->IsVisible() || !part->GetStl())
        return;
    const bool onDisk = part->GetStl()->GetStorageState() == MStlStorageState::OnDisk;
    CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
    // Read from the material on every call, so a mode set for the length of one picture takes
    // effect here at once.
    const int32_t mode = material ? material->GetViewMode() : 0;
    if (context->Is3D()) {
        if (onDisk || mode == CorvanCore::PartMaterial::NotSet || mode == CorvanCore::PartMaterial::Box)
            return;
        PartRenderer::Render(context, item);
        return;
    }
    CorvanCore::Renderers* renderers = ModelRenderers();
    // With the dimensions shown, a shaded part is drawn in both passes: its mesh in 3D, then the
    // box over it in 2D.
    const bool dimensions = renderers && renderers->IsShowPartDimensions();
    if (!dimensions && mode != CorvanCore::PartMaterial::Box && !onDisk)
        return;
    CorvanCore::IntegerBox box;
    part->GetBoundingBox(box, false, MMTransformMatrix());
    // A part without a material still gets its box, in a default-constructed colour; an empty box
    // draws nothing.
    if (box.IsNonEmpty())
        CorvanCore::DrawDimensionBox(context, box, material ? material->GetColor() : MColor(), dimensions);
}

ScopedPreviewRenderer::ScopedPreviewRenderer()
{
    if (CorvanCore::Renderers* renderers = ModelRenderers()) {
        // The model's own renderer is made first, so that there is one to come back.
        renderers->GetPartRenderer();
        m_previous = renderers->SetPartRenderer(std::make_unique<PartPreviewRenderer>());
        m_installed = true;
    }
}

ScopedPreviewRenderer::~ScopedPreviewRenderer()
{
    // The flag is tested, not m_previous, because a scope that found no application has nothing to
    // give back and must not put a null renderer in place.
    if (!m_installed)
        return;
    if (CorvanCore::Renderers* renderers = ModelRenderers())
        renderers->SetPartRenderer(std::move(m_previous));
}

} // namespace Corvan

namespace reports {

namespace {

// The axis colours: X red, Y green, Z blue.
constexpr COLORREF kAxisColours[3] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};

} // namespace

AxesPlacement PlaceOrientationAxes(const int32_t viewport[4])
{
    const double right = double(viewport[0]) + viewport[2];
    const double bottom = double(viewport[1]) + viewport[3];
    AxesPlacement placement;
    // A viewport of 0, 0, 800, 600 gives a size of 60 and an origin of (718, 518): the 1.2 leaves
    // room for the labels at 1.1 axis lengths, and 10 pixels stay free at the edge.
    placement.size = std::min(right, bottom) / 10.0;
    placement.originX = right - 10 - 1.2 * placement.size;
    placement.originY = bottom - 10 - 1.2 * placement.size;
    return placement;
}

void DrawOrientationAxes(const double angles[3], CorvanCore::IRenderingContext* context)
{
    if (!context || context->Is3D() || !context->GetDC() || !context->GetViewPoint())
        return;
    HDC dc = context->GetDC()->GetSafeHdc();
    if (!dc)
        return;
    int32_t viewport[4];
    context->GetViewPoint()->GetViewportRect(viewport);
    const AxesPlacement place = PlaceOrientationAxes(viewport);
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // A negative height asks GDI for the height of the characters, not of the whole text cell.
    font.lfHeight = -15;
    HFONT labels = ::CreateFontIndirectW(&font);
    HGDIOBJ previousFont = labels ? ::SelectObject(dc, labels) : nullptr;
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousText = ::GetTextColor(dc);
    MMTransformMatrix rotation;
    rotation.RotateZYX(angles[0], angles[1], angles[2]);
    static const wchar_t* const kNames[3] = {L"X", L"Y", L"Z"};
    HGDIOBJ previousPen = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        MMPoint3d<double> unit(axis == 0, axis == 1, axis == 2), turned;
        rotation.Transform(turned, unit, true);
        const double tipX = place.originX + place.size * turned.x;
        // Device y grows downwards while the rotated y points up, hence the minus.
        const double tipY = place.originY - place.size * turned.y;
        HPEN pen = ::CreatePen(PS_SOLID, 1, kAxisColours[axis]);
        HGDIOBJ was = pen ? ::SelectObject(dc, pen) : nullptr;
        // The pen that was in the device context before the first axis is kept for all three, and
        // goes back in before each deletion because GDI does not delete a selected pen.
        if (!previousPen)
            previousPen = was;
        ::MoveToEx(dc, int(std::lround(place.originX)), int(std::lround(place.originY)), nullptr);
        ::LineTo(dc, int(std::lround(tipX)), int(std::lround(tipY)));
        if (pen) {
            ::SelectObject(dc, previousPen);
            ::DeleteObject(pen);
        }
        // The label a tenth of the axis further out.
        const double labelX = place.originX + 1.1 * place.size * turned.x;
        // TextOutW places the top of the text, so the 7 pixels subtracted below centre the 15
        // pixel letters on this height.
        const double labelY = place.originY - 1.1 * place.size * turned.y;
        ::SetTextColor(dc, kAxisColours[axis]);
        ::TextOutW(dc, int(std::lround(labelX)), int(std::lround(labelY)) - 7, kNames[axis], 1);
    }
    ::SetTextColor(dc, previousText);
    ::SetBkMode(dc, previousMode);
    if (labels) {
        ::SelectObject(dc, previousFont);
        ::DeleteObject(labels);
    }
}

void ProjectOntoViewPlane(const ViewProjection& view, const float point[3], const float direction[3], float& first,
                          float& second, float& third)
{
    const auto dot = [](const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // The direction is taken as the normal of a plane through the point; e1, e2 and w are its
    // components along the view's axes.
    const float e1 = dot(direction, view.r1);
    const float e2 = dot(direction, view.r2);
    const float w = dot(direction, view.r3);
    if (w == 0.0f) {
        first = 0;
        third = 0;
        second = FLT_MAX;
        return;
    }
    // The plane's depth at view position (x, y) is third * x + first * y + second. With an
    // unturned view, point (2, 0, 3) and direction (1, 0, 1) give third -1, first 0 and second 5,
    // so the depth at x = 2 is 3 again.
    first = -e2 / w;
    third = -e1 / w;
    second = (e2 * (dot(point, view.r2) + view.ty) + e1 * (dot(point, view.r1) + view.tx) +
              w * (dot(point, view.r3) + view.tz)) /
             w;
}

} // namespace reports
