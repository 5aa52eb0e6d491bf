/*
 * Turns pointer moves and clicks into a preview and into finished cone supports. PickAt finds what
 * lies under the pointer; Click and Hover then decide from the dialog's parameters and
 * m_waitingForFirst whether that point is an upper contact or a lower end. The preview is kept in
 * scene coordinates for drawing, while the ends handed to CommitConeSupport are in the mesh
 * coordinates of the part that carries the upper contact. Parameters are cached by ReadParameters
 * until ResetPlacement, so drawing and clicking use the same values. AfterCommit brings the
 * selection, the surface list and the views into line with a new cone.
 */
#include "support/editing/cones/ConeSupportMode.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/ConeOutline.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/MSupportSurface.h"
#include "support/editing/cones/ConeSupportDialog.h"
#include "support/editing/pages/SupportSurfaceListPage.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {

using PartPickDetails = MMousePick::PickDataItem<CorvanCore::Part>;

// A scene point in the part's mesh coordinates.
void ToMesh(const CorvanCore::Part& part, const double scene[3], double mesh[3])
{
    MMPoint3d<double> local{scene[0], scene[1], scene[2]};
    // The result is written into the first argument; the second is the point to convert. ToScene
    // is the way back.
    part.GetTransformation().InverseTransform(local, MMPoint3d<double>{scene[0], scene[1], scene[2]}, false);
    mesh[0] = local.x;
    mesh[1] = local.y;
    mesh[2] = local.z;
}

MMPoint3d<double> ToScene(const CorvanCore::Part& part, const double mesh[3])
{
    MMPoint3d<double> scene{mesh[0], mesh[1], mesh[2]};
    part.GetTransformation().Transform(scene, MMPoint3d<double>{mesh[0], mesh[1], mesh[2]}, false);
    return scene;
}

void RefreshOverlays()
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

MMPoint3d<double> Minus(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Length(const MMPoint3d<double>& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Corvan::OutlinePoint Pixel(POINT p)
{
    return {double(p.x), double(p.y)};
}

void Segment(HDC dc, POINT a, POINT b)
{
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
}

// The tilt in a framed white box above and left of the lower end's pixel.
void DrawConeAngleLabel(HDC dc, double degrees, POINT at)
{
    // For a text of 40 by 16 pixels and an end at (200, 100), the box runs from (151, 75) to (197,
    // 97) and the text starts at (154, 78), leaving 3 pixels of padding.
    const std::wstring text = ConeTiltLabel(degrees);
    LOGFONTW log{};
    // A negative height asks for the character height. Adding 36, half of 72, rounds to the
    // nearest pixel: at 96 dpi 996 / 72 gives 13, at 120 dpi 1236 / 72 gives 17.
    log.lfHeight = -((10 * ::GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72); // 10 points
    wcscpy(log.lfFaceName, L"Arial");
    HFONT font = ::CreateFontIndirectW(&log);
    // The old objects are kept so that they can be selected again at the end; a font must be out
    // of the device context before it is deleted.
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    ::Rectangle(dc, at.x - size.cx - 9, at.y - size.cy - 9, at.x - 3, at.y - 3);
    ::TextOutW(dc, at.x - size.cx - 6, at.y - size.cy - 6, text.c_str(), int(text.size()));
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
}

} // namespace

// The angle between the axis, taken from the lower to the upper end, and the z direction. Upper
// (0, 0, 10) and lower (10, 0, 0) give an axis of (-10, 0, 10), a cosine of 0.7071 and thus 45
// degrees. An upper end lying below the lower one gives more than 90.
double ConeTiltDegrees(const MMPoint3d<double>& upper, const MMPoint3d<double>& lower)
{
    const MMPoint3d<double> axis = Minus(upper, lower);
    const double length = Length(axis);
    // A zero-length axis counts as upright.
    if (length < std::ldexp(1.0, -26))
        return 0.0;
    // Rounding can push the quotient slightly past 1, for which acos would return NaN.
    const double c = std::clamp(axis.z / length, -1.0, 1.0);
    return std::acos(c) * 180.0 / std::numbers::pi;
}

std::wstring ConeTiltLabel(double degrees)
{
    char digits[64];
    // The buffer is ample for angles from 0 to 180. No terminator is written, so the text is built
    // from the range up to result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::fixed, 2);
    std::wstring text(digits, result.ptr);
    text += L'\u00B0';
    return text;
}

// The flag sizeByAngle alone decides. With a part contact of 0.5 mm, an angle of 30 degrees and
// ends 10 mm apart, the radius is 0.5 + 10 * 0.5 = 5.5 mm, expressed in internal units.
double ConePreviewLowerRadius(const SupportGeneration::ConePlacementParameters& parameters,
                              const MMPoint3d<double>& upper, const MMPoint3d<double>& lower)
{
    const double perMm = double(MUnit::GetISU());
    // Only the contact is scaled: the end points are already in internal units, and so is the
    // distance between them.
    if (parameters.sizeByAngle > 0)
        return perMm * parameters.contactPart +
               Length(Minus(lower, upper)) * std::sin(parameters.angle * std::numbers::pi / 180.0);
    return perMm * parameters.contactPlatform;
}

MMouseConeSupportPlace::MMouseConeSupportPlace(CWnd* owner) : MMousePick(owner, kUpperCursor)
{
    // The preview follows the pointer with no button held.
    SetTrackOnlyWhileDown(false);
    m_lowerCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kLowerCursor));
}

// m_parameters and m_upper keep their old contents; the flags and the null part are what mark them
// as not current. Click relies on this when it reuses the parameters after an angled cone.
void MMouseConeSupportPlace::ResetPlacement()
{
    m_waitingForFirst = true;
    m_part = nullptr;
    m_triangle = nullptr;
    m_parametersRead = false;
    m_preview.upperValid = m_preview.lowerValid = false;
}

int MMouseConeSupportPlace::CurrentCursorId() const
{
    return m_waitingForFirst ? kUpperCursor : kLowerCursor;
}

void MMouseConeSupportPlace::UpdateCursor(UINT flags, const POINT* point)
{
    // When the lower cursor could not be loaded, the base class chooses the cursor in this state
    // too.
    if (!m_waitingForFirst && m_lowerCursor) {
        ::SetCursor(m_lowerCursor);
        return;
    }
    MMousePick::UpdateCursor(flags, point);
}

void MMouseConeSupportPlace::OnActivate(bool active)
{
    MMousePick::OnActivate(active);
    // Redrawn on leaving as well as on entering, so that no preview remains on the views.
    RefreshOverlays();
}

// The drop runs along the z axis of the part's mesh, with x and y kept, and ends at the height
// DropToSupportBase returns. Click computes the committed lower end from the same inputs, so the
// two have to change together or the preview will differ from the cone made.
MMPoint3d<double> MMouseConeSupportPlace::DropBelow(CorvanCore::Part& part, const double point[3]) const
{
    double upper[3];
    ToMesh(part, point, upper);
    MSupport* support = SupportGeneration::GetPartSupport(&part);
    // A part without a support yet uses the default platform height.
    const double platform = support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
    const double lower[3] = {upper[0], upper[1], SupportGeneration::DropToSupportBase(part.GetStl(), upper, platform)};
    return ToScene(part, lower);
}

bool MMouseConeSupportPlace::ReadParameters()
{
    // A successful read is kept until ResetPlacement clears the flag. A failed one, or a dialog
    // that does not exist, leaves the flag false, so the next move, click or redraw tries again.
    if (!m_parametersRead) {
        CDlgConeSupport* dialog = CDlgConeSupport::GetInstance();
        m_parametersRead = dialog && dialog->FillPlacementParameters(m_parameters);
    }
    return m_parametersRead;
}

// Records an accepted upper contact twice, in mesh coordinates for the commit and in scene
// coordinates for the preview. A refused pick changes nothing, so an earlier contact survives it.
bool MMouseConeSupportPlace::PickUpper(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3],
                                       const double normal[3])
{
    // The order matters: on a miss the point and normal are null too, and the short circuit keeps
    // them from being read.
    if (!part || !triangle || !SupportGeneration::FacesDownForCone(normal))
        return false;
    m_part = part;
    m_triangle = triangle;
    ToMesh(*part, point, m_upper);
    m_preview.upper = MMPoint3d<double>{point[0], point[1], point[2]};
    m_preview.plumb = DropBelow(*part, point);
    m_preview.upperValid = true;
    m_preview.lowerValid = false;
    return true;
}

void MMouseConeSupportPlace::Click(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3],
                                   const double normal[3])
{
    if (!ReadParameters())
        return;
    // Vertical placement finishes with one click, and the settings are saved only when a surface
    // was made.
    if (m_parameters.vertical) {
        if (PickUpper(part, triangle, point, normal)) {
            MSupport* support = SupportGeneration::GetPartSupport(part);
            const double platform = support ? support->platformHeight : MSupport::kDefaultPlatformHeight;
            double lower[3] = {m_upper[0], m_upper[1], 0.0};
            // Needs m_upper as just set by PickUpper, in the part's mesh coordinates.
            lower[2] = SupportGeneration::DropToSupportBase(part->GetStl(), m_upper, platform);
            if (MSupportSurface* made = SupportGeneration::CommitConeSupport(part, triangle, m_upper, lower, m_parameters)) {
                AfterCommit(part, made);
                if (CDlgConeSupport* dialog = CDlgConeSupport::GetInstance())
                    dialog->SaveSettings();
            }
        }
        // Reached after a miss as well, so the next click always starts a new cone.
        m_waitingForFirst = true;
        m_triangle = nullptr;
        return;
    }
    if (m_waitingForFirst) {
        // A click that misses or hits a face not turned down far enough leaves the mode waiting
        // for the upper contact.
        if (PickUpper(part, triangle, point, normal))
            m_waitingForFirst = false;
        return;
    }
    // The lower end: a point on any part or on the machine, in the upper part's coordinates.
    if (!triangle || !m_part)
        return;
    double lower[3];
    // The picked point may belong to another part or to the machine, but both ends of the cone
    // have to be in one coordinate system.
    ToMesh(*m_part, point, lower);
    // Copied because ResetPlacement clears m_part, and AfterCommit still needs the part.
    CorvanCore::Part* upperPart = m_part;
    MSupportSurface* made = SupportGeneration::CommitConeSupport(upperPart, m_triangle, m_upper, lower, m_parameters);
    ResetPlacement();
    // ResetPlacement asks for a new read; the values in m_parameters are still good, so the next
    // cone starts with the same ones.
    m_parametersRead = true;
    if (made)
        AfterCommit(upperPart, made);
    if (CDlgConeSupport* dialog = CDlgConeSupport::GetInstance())
        dialog->SaveSettings();
}

void MMouseConeSupportPlace::Hover(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3],
                                   const double normal[3])
{
    if (!ReadParameters())
        return;
    // The null tests come first here too, as the normal has no meaning without a triangle.
    const bool upperFits = part && triangle && SupportGeneration::FacesDownForCone(normal);
    if (m_parameters.vertical) {
        // Cleared first, so the preview disappears once the pointer leaves a suitable face.
        m_preview.upperValid = m_preview.lowerValid = false;
        if (upperFits) {
            m_preview.upper = MMPoint3d<double>{point[0], point[1], point[2]};
            m_preview.lower = DropBelow(*part, point);
            m_preview.plumb = m_preview.lower;
            m_preview.upperValid = m_preview.lowerValid = true;
        }
    } else if (m_waitingForFirst) {
        m_preview.upperValid = false;
        if (upperFits) {
            m_preview.upper = MMPoint3d<double>{point[0], point[1], point[2]};
            // Only a placeholder, since lowerValid stays false until the second contact is being
            // chosen.
            m_preview.lower = m_preview.upper;
            m_preview.plumb = DropBelow(*part, point);
            m_preview.upperValid = true;
            m_preview.lowerValid = false;
        }
    } else {
        // The upper contact is left alone in this phase: off any triangle its circle is still
        // drawn, without the rest of the cone.
        m_preview.lowerValid = false;
        if (triangle) {
            m_preview.lower = MMPoint3d<double>{point[0], point[1], point[2]};
            m_preview.lowerValid = true;
        }
    }
}

// When nothing is picked, part and triangle come back null while scene and normal are left as they
// were, so callers initialise those. A picked point can still come without a triangle, which
// callers take as a miss.
void MMouseConeSupportPlace::PickAt(POINT point, bool upper, CorvanCore::Part*& part, MStlTriangle*& triangle,
                                    double scene[3], double normal[3])
{
    part = nullptr;
    triangle = nullptr;
    PartPickDetails partsOnly;
    MMPoint3d<double> at;
    // Passing the details limits the pick to parts; a null pointer lets the machine count as well.
    if (PickPoint(at, point, upper ? static_cast<PickDetails*>(&partsOnly) : nullptr) == PICK_NOTHING)
        return;
    MMPlane plane;
    float corners[12] = {};
    // The triangle comes from this call, and the face normal is read from elements 9 to 11 of the
    // array it fills.
    PickPlane(plane, corners, point, &triangle);
    scene[0] = at.x;
    scene[1] = at.y;
    scene[2] = at.z;
    for (int k = 0; k < 3; ++k)
        normal[k] = corners[9 + k];
    part = dynamic_cast<CorvanCore::Part*>(partsOnly.item);
}

void MMouseConeSupportPlace::OnLButtonUp(UINT, POINT point)
{
    // Must precede the pick, because the vertical flag decides what may be picked.
    if (!ReadParameters())
        return;
    // The upper contact is on parts only; the lower end of an angled cone on anything picked.
    CorvanCore::Part* part = nullptr;
    MStlTriangle* triangle = nullptr;
    double scene[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    PickAt(point, m_parameters.vertical || m_waitingForFirst, part, triangle, scene, normal);
    // A miss is still passed on, as vertical placement resets its state on it. Click receives null
    // pointers and must not read them.
    if (!triangle)
        return Click(nullptr, nullptr, nullptr, nullptr);
    Click(part, triangle, scene, normal);
    // Click may have switched between upper and lower contact, so the cursor is updated at once
    // and not on the next move.
    UpdateCursor(0, &point);
    RefreshOverlays();
}

void MMouseConeSupportPlace::OnMove(UINT, POINT point)
{
    // While the dialog's values do not read, nothing follows the pointer.
    if (ReadParameters()) {
        CorvanCore::Part* part = nullptr;
        MStlTriangle* triangle = nullptr;
        double scene[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        PickAt(point, m_parameters.vertical || m_waitingForFirst, part, triangle, scene, normal);
        Hover(part, triangle, scene, normal);
    }
    RefreshOverlays();
}

void MMouseConeSupportPlace::AfterCommit(CorvanCore::Part* part, MSupportSurface* surface)
{
    // The preview showed the cone that now exists; it stays off until the next move.
    m_preview.upperValid = m_preview.lowerValid = false;
    // The new cone alone selected, in the list too.
    MSupport* support = SupportGeneration::GetPartSupport(part);
    if (support)
        for (const auto& each : support->Surfaces())
            each->selected = each.get() == surface;
    if (CToolPageSupportSurfaceList* list = CToolPageSupportSurfaceList::Instance(); list && list->m_hWnd) {
        // Reloaded before the selection, so that the row for the new surface exists when it is
        // selected. Rows count from 1 and surface indices from 0: index 0 is row 1.
        list->Reload();
        // The list shows the first part's support, which need not be the cone's.
        if (support && list->ValidSupport() == support)
            list->SetSurfaceSelected(surface->index + 1, true);
    }
    if (CorvanSupportParametersManager* manager = GetSupportParametersManager())
        manager->RefreshPostProcessingPage();
    CorvanCore::RedrawAllViews();
}

void MMouseConeSupportPlace::DrawOverlay(CorvanCore::IRenderingContext* context)
{
    CDC* dc = context ? context->GetDC() : nullptr;
    if (dc)
        DrawPreview(dc->GetSafeHdc(), ViewTransformation());
}

// Draws the upper circle alone until a lower end is valid, then the whole cone. Without readable
// parameters or an upper contact nothing is drawn, but the device context is still restored and
// the pen deleted.
void MMouseConeSupportPlace::DrawPreview(HDC dc, const MMTransformMatrix& view)
{
    HPEN pen = CreateSnapPen();
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    const MMPoint3d<double> up(0, 0, 1);
    const Preview& p = m_preview;
    if (ReadParameters() && p.upperValid) {
        const double r1 = double(MUnit::GetISU()) * m_parameters.contactPart;
        // Both circles lie in horizontal scene planes, whatever the tilt of the axis.
        const std::vector<MMPoint3d<double>> top = CirclePoints(p.upper, up, r1);
        DrawScenePolyline(dc, view, top, false);
        if (p.lowerValid) {
            const double r2 = ConePreviewLowerRadius(m_parameters, p.upper, p.lower);
            const std::vector<MMPoint3d<double>> bottom = CirclePoints(p.lower, up, r2);
            DrawScenePolyline(dc, view, bottom, false);
            for (const auto* circle : {&top, &bottom}) {
                // For an empty circle this wraps round, which does no harm because n is used only
                // after the size test below.
                const size_t n = circle->size() - 1; // the closing point repeats the first
                if (circle->size() < 5)
                    continue;
                // Two crossing diameters: with 33 points n is 32, and the lines join points 0 and
                // 16, then 8 and 24. With fewer than 5 points n / 4 would be 0 and both lines
                // would start at the same point.
                Segment(dc, ToWindow(view, (*circle)[0]), ToWindow(view, (*circle)[n / 2]));
                Segment(dc, ToWindow(view, (*circle)[n / 4]), ToWindow(view, (*circle)[3 * n / 4]));
            }
            const POINT a = ToWindow(view, p.upper), b = ToWindow(view, p.lower);
            Segment(dc, a, b);
            // The flanks are found in window pixels, from the projected upper circle and both
            // projected centres. When no tangents exist the call returns false and the flanks are
            // left out.
            std::vector<Corvan::OutlinePoint> outline;
            outline.reserve(top.size());
            for (const auto& point : top)
                outline.push_back(Pixel(ToWindow(view, point)));
            Corvan::OutlinePoint first[2], second[2];
            if (Corvan::ConeOutlineTangents(first, Pixel(a), Pixel(b), second, outline, r2, r1))
                for (int k = 0; k < 2; ++k)
                    Segment(dc, POINT{LONG(std::lround(first[k].x)), LONG(std::lround(first[k].y))},
                            POINT{LONG(std::lround(second[k].x)), LONG(std::lround(second[k].y))});
            if (p.upper.x != p.lower.x || p.upper.y != p.lower.y) {
                // An angled cone: the plumb line from the upper contact and the tilt.
                const int oldMode = ::SetBkMode(dc, TRANSPARENT);
                // A dashed pen has to be one pixel wide, as GDI draws wider ones solid. The
                // transparent mode keeps the gaps from being filled with the background colour.
                HPEN dashed = ::CreatePen(PS_DASH, 1, RGB(255, 255, 255));
                HGDIOBJ before = ::SelectObject(dc, dashed);
                Segment(dc, a, ToWindow(view, p.plumb));
                ::SelectObject(dc, before);
                ::DeleteObject(dashed);
                ::SetBkMode(dc, oldMode);
                DrawConeAngleLabel(dc, ConeTiltDegrees(p.upper, p.lower), b);
            }
        }
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void RegisterConeSupportMode(bool install)
{
    // The factory hands over its window, and the caller owns the mode it gets back. Registering an
    // empty function takes the mode out again.
    if (install)
        RegisterMouseMode(MMouseConeSupportPlace::kModeIndex, [](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<MMouseConeSupportPlace>(owner);
        });
    else
        RegisterMouseMode(MMouseConeSupportPlace::kModeIndex, {});
}
