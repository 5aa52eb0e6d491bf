/*
 * Keeps the points of a cut twice, as view pixels and in the model plane, and converts between the
 * two with one transform. FollowView has to run with `start` set before points are placed in a
 * view, since that fixes the model plane; later calls only renew the transform for the present
 * camera. Clicks enter as pixels and are turned back into the model plane, while points given in
 * model units take the opposite way. The last part works on the data set's section planes instead
 * and draws where a clearance would put the new faces.
 */
#include "ui/mouse/construct/CutData.h"

#include <cmath>

#include "kernel/polygon2d/ContourLayer.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"

namespace {

double Squared(const MMPoint2d<double>& a, double x, double y)
{
    const double dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy;
}

// The section tools show the first five planes; the sixth is the slice preview's.
constexpr int kShownPlanes = 5;

} // namespace

MCutData::Point MCutData::ToModel(const Point& pixel) const
{
    MMPoint3d<double> out;
    // A transform that cannot be inverted hands the pixel back unchanged, so the caller gets no
    // sign of the failure.
    if (!transform.InverseTransform(out, MMPoint3d<double>(pixel.x, pixel.y, 0), false))
        return pixel;
    return Point(out.x, out.y);
}

MCutData::Point MCutData::ToPixel(const Point& model) const
{
    MMPoint3d<double> out;
    transform.Transform(out, MMPoint3d<double>(model.x, model.y, 0), false);
    return Point(out.x, out.y);
}

// The mode, the preview and the circle's radius and tolerance survive this; Reset is the call that
// also drops the mode and the preview.
void MCutData::Clear()
{
    pixelPoints.clear();
    modelPoints.clear();
    closed = false;
    circleCentreSet = false;
    firstPointSet = false;
    secondPointSet = false;
}

void MCutData::Reset()
{
    mode = MODE_NONE;
    Clear();
    previewShown = false;
    previewPoints.clear();
}

// The transform is built as model plane to scene (the inverse of `frame`), then scene to pixels
// (the view matrix). Because `frame` stays as it was at the start, turning the view later moves
// the drawn points on screen but leaves their model coordinates valid.
void MCutData::FollowView(const CorvanCore::ViewPoint& view, bool start)
{
    if (start) {
        followsView = true;
        frame = view.GetRotationMatrix();
        double a = 0, b = 0, c = 0;
        view.GetAngles(a, b, c);
        ClassifyView(a, b, c);
    }
    // Inverted on a copy, as `frame` itself must stay the scene-to-plane rotation. If the
    // inversion fails, the previous transform remains in use.
    MMTransformMatrix back = frame;
    if (!back.Invert())
        return;
    view.GetViewMatrix(transform);
    transform.PostMultiply(back, false);
}

void MCutData::AddModelPoint(double x, double y)
{
    if (closed || previewShown)
        return;
    modelPoints.emplace_back(x, y);
    pixelPoints.push_back(ToPixel(Point(x, y)));
}

void MCutData::ClosePolyline()
{
    if (closed || modelPoints.size() < 3 || pixelPoints.size() < 3)
        return;
    // Points A, B, C become A, B, C, A in both lists, so a closed triangle holds four entries.
    modelPoints.push_back(modelPoints.front());
    pixelPoints.push_back(pixelPoints.front());
    closed = true;
}

// Angles are compared without a tolerance, so a view turned by a fraction of a degree is already
// class 6. So is (-90, 0, 45), which enters the side view block but matches none of its three
// cases.
int32_t MCutData::ClassifyView(double a, double b, double c)
{
    topView = false;
    if (a == 0 && b == 0 && c == 0) {
        topView = true;
        return 0;
    }
    if (a == 0 && b == 180 && c == 0)
        return 1;
    if (a == -90 && b == 0) {
        if (c == 270)
            return 2;
        if (c == 90)
            return 3;
        if (c == 0)
            return 4;
    }
    if (a == 90 && b == 180 && c == 0)
        return 5;
    return 6;
}

void MCutData::AddPixelPoint(double x, double y)
{
    if (previewShown)
        return;
    const bool later = !pixelPoints.empty();
    // From the second point on, x and y are ignored and the constrained point is used, so the
    // caller must have set constrainedPixel, and constrainedModel for the top view, before this
    // call.
    const Point pixel = later ? constrainedPixel : Point(x, y);
    pixelPoints.push_back(pixel);
    modelPoints.push_back(later && topView ? constrainedModel : ToModel(pixel));
}

void MCutData::RemoveLastPoint()
{
    if (!pixelPoints.empty())
        pixelPoints.pop_back();
    if (!modelPoints.empty())
        modelPoints.pop_back();
}

void MCutData::SetCircleCentreFromPixel(double x, double y)
{
    // A zero radius or tolerance leaves everything as it was, including a centre set earlier.
    if (circleRadius == 0 || circleTolerance == 0)
        return;
    Clear();
    circleCentrePixel = Point(x, y);
    circleCentreModel = ToModel(circleCentrePixel);
    circleCentreSet = true;
}

void MCutData::ClearPoints()
{
    pixelPoints.clear();
    modelPoints.clear();
}

void MCutData::SetCircleCentreFromModel(double x, double y)
{
    if (closed)
        return;
    Clear();
    circleCentreModel = Point(x, y);
    circleCentrePixel = ToPixel(circleCentreModel);
    circleCentreSet = true;
}

void MCutData::SetStraightPoint(double x, double y)
{
    // A third call changes nothing; RemoveStraightPoint has to free a place first.
    if (secondPointSet)
        return;
    const Point pixel = firstPointSet ? constrainedPixel : Point(x, y);
    if (!firstPointSet) {
        straightFirstPixel = pixel;
        straightFirstModel = ToModel(pixel);
        firstPointSet = true;
    } else {
        straightSecondPixel = pixel;
        straightSecondModel = ToModel(pixel);
        secondPointSet = true;
    }
}

// Measured from the model point through the present transform, so the result follows the camera
// after a zoom or pan.
double MCutData::DistanceToStraightPoint(double x, double y) const
{
    if (secondPointSet)
        return Squared(ToPixel(straightSecondModel), x, y);
    if (firstPointSet)
        return Squared(ToPixel(straightFirstModel), x, y);
    // Larger than the drawing mode's take-back limit of 32, so a click with no point set never
    // counts as a click on one.
    return 100;
}

void MCutData::RemoveStraightPoint()
{
    if (secondPointSet)
        secondPointSet = false;
    else
        firstPointSet = false;
    pixelPoints.clear();
    modelPoints.clear();
}

// With a clearance of 200, direction 0 gives {-200}, direction 1 {200} and direction 2 {100,
// -100}. The halves are taken as doubles, so 5 splits into 2.5 and -2.5; direction -1 yields no
// offset.
std::vector<double> MCutData::SectionClearanceOffsets() const
{
    if (!sectionClearanceOn || sectionClearance == 0)
        return {};
    const double d = sectionClearance;
    // The gap comes off the half behind the plane (0), the one in front (1) or half off each.
    switch (sectionClearanceDirection) {
    case 0:
        return {-d};
    case 1:
        return {d};
    case 2:
        return {d / 2, -d / 2};
    default:
        return {};
    }
}

void MCutData::DrawSectionClearance(CorvanCore::IRenderingContext& context, CorvanCore::DataSet& set) const
{
    const std::vector<double> offsets = SectionClearanceOffsets();
    CDC* dc = context.GetDC();
    const CorvanCore::ViewPoint* viewPoint = context.GetViewPoint();
    CorvanCore::SectionData* sections = CorvanCore::GetOrCreateSectionData(set);
    if (offsets.empty() || !dc || !viewPoint || !sections)
        return;
    std::vector<CorvanCore::MStlSectionInfo*> infos;
    CorvanCore::CollectSliceableSectionInfos(set, infos);
    MMTransformMatrix view;
    viewPoint->GetViewMatrix(view);
    const HDC hdc = dc->GetSafeHdc();
    // Stock objects need no deleting, but the previous pen, brush and background mode must be put
    // back at the end, as the device context belongs to the caller.
    const HGDIOBJ pen = ::SelectObject(hdc, ::GetStockObject(WHITE_PEN));
    const HGDIOBJ brush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    const int background = ::SetBkMode(hdc, TRANSPARENT);
    std::vector<POINT> polygon;
    for (int plane = 0; plane < kShownPlanes; ++plane) {
        const CorvanCore::SectionParameters& section = sections->sections[plane];
        if (!section.Enable)
            continue;
        // The normal the run cuts with: turned round for a flipped plane.
        const double sign = section.FlipFront ? -1.0 : 1.0;
        // Flipping turns the offsets round too: -200 on a flipped plane moves the outline 200
        // along the stored normal.
        MMPoint3d<double> normal(sign * section.NormalVector.x, sign * section.NormalVector.y,
                                 sign * section.NormalVector.z);
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        // A normal too short to divide by is left as it is, which avoids dividing by zero.
        if (length >= 1.49e-8)
            normal = MMPoint3d<double>(normal.x / length, normal.y / length, normal.z / length);
        for (const double s : offsets) {
            for (CorvanCore::MStlSectionInfo* info : infos) {
                const bool placed = info->GetStl() != nullptr;
                const MMTransformMatrix placement = info->GetTransformation();
                const auto screen = [&](double x, double y, double z) {
                    MMPoint3d<double> p(x, y, z);
                    if (placed)
                        placement.Transform(p, p, false);
                    // The shift comes after the placement and before the view matrix, so the
                    // offset is a length in scene units that neither the part's placement nor the
                    // zoom alters beforehand.
                    p = MMPoint3d<double>(p.x + s * normal.x, p.y + s * normal.y, p.z + s * normal.z);
                    view.Transform(p, p, false);
                    return POINT{LONG(TruncateContourCoordinate(p.x)), LONG(TruncateContourCoordinate(p.y))};
                };
                for (const MSliceContour* c = info->GetSectionContours(plane, true).head; c; c = c->next) {
                    polygon.clear();
                    const MSliceContourPoint* p = c->head;
                    // Bounded by the stored count as well as by the end of the list, whichever
                    // comes first.
                    for (uint32_t k = 0; k < c->pointCount && p; ++k, p = MSliceContour::Next(p))
                        polygon.push_back(screen(p->data.x, p->data.y, p->data.z));
                    // GDI needs at least two vertices and joins the last to the first itself, so
                    // the first point is not repeated.
                    if (polygon.size() >= 2)
                        ::Polygon(hdc, polygon.data(), int(polygon.size()));
                }
                for (const CorvanCore::MStlSectionInfo::Segment& segment : info->GetSectionSegments(plane)) {
                    // A polygon of two vertices is drawn as a plain line.
                    const POINT line[2] = {screen(segment.first[0], segment.first[1], segment.first[2]),
                                           screen(segment.second[0], segment.second[1], segment.second[2])};
                    ::Polygon(hdc, line, 2);
                }
            }
        }
    }
    ::SetBkMode(hdc, background);
    ::SelectObject(hdc, brush);
    ::SelectObject(hdc, pen);
}
