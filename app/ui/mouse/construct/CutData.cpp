#include "ui/mouse/construct/CutData.h"

#include "model/scene/database/ViewPoint.h"

namespace {

double Squared(const MMPoint2d<double>& a, double x, double y)
{
    const double dx = a.x - x, dy = a.y - y;
    return dx * dx + dy * dy;
}

} // namespace

MCutData::Point MCutData::ToModel(const Point& pixel) const
{
    MMPoint3d<double> out;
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

void MCutData::FollowView(const CorvanCore::ViewPoint& view, bool start)
{
    if (start) {
        followsView = true;
        frame = view.GetRotationMatrix();
        double a = 0, b = 0, c = 0;
        view.GetAngles(a, b, c);
        ClassifyView(a, b, c);
    }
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
    modelPoints.push_back(modelPoints.front());
    pixelPoints.push_back(pixelPoints.front());
    closed = true;
}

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

double MCutData::DistanceToStraightPoint(double x, double y) const
{
    if (secondPointSet)
        return Squared(ToPixel(straightSecondModel), x, y);
    if (firstPointSet)
        return Squared(ToPixel(straightFirstModel), x, y);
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
