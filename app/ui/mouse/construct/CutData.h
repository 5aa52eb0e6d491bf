#pragma once
// The working record of the cut tool as far as its drawing mode edits it: the kind of cut
// line, the points placed in view pixels and in the model plane, the circle centre and the
// two points of a straight cut. The cut dialog owns it and hands it to the mode; the
// options of the dialog pages and the preview object join it with the cut tools.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

class MCutData {
public:
    using Point = MMPoint2d<double>;
    enum : int32_t { MODE_NONE = -1, MODE_POLYLINE = 0, MODE_CIRCLE = 1, MODE_STRAIGHT = 2, MODE_SECTION = 3 };

    MCutData() = default;
    MCutData(const MCutData&) = delete;
    MCutData& operator=(const MCutData&) = delete;
    virtual ~MCutData() = default;

    // Both point lists emptied; closed, circle centre and straight points cleared.
    void Clear();
    // Appends the pixel point (the constrained one after the first) and its model point;
    // nothing while a preview shows.
    void AddPixelPoint(double x, double y);
    void RemoveLastPoint();
    // Appends the model point and its pixel point; nothing while closed or previewed.
    void AddModelPoint(double x, double y);
    // At least three points and not closed: the first point again at the end of both
    // lists, and the polyline closed (a second call adds nothing).
    void ClosePolyline();
    // The view class from the view's angles in degrees (stored order), compared exactly:
    // 0 the top view (which sets topView), 1 the bottom, 2 to 5 the four side views,
    // 6 any other.
    int32_t ClassifyView(double a, double b, double c);
    // Only with a radius and a tolerance: `Clear`, then the centre.
    void SetCircleCentreFromPixel(double x, double y);
    // The first call sets the first point, the next the second; nothing once both are set.
    void SetStraightPoint(double x, double y);
    // Squared pixels to the second point when set, else to the first; 100 without either.
    double DistanceToStraightPoint(double x, double y) const;
    // The second point when set, else the first; both point lists emptied.
    void RemoveStraightPoint();

    // Model plane to view pixels (forward) and back (inverse).
    MMTransformMatrix transform;
    std::vector<Point> pixelPoints;
    std::vector<Point> modelPoints; // always as many as pixel points
    // The pointer after the drawing constraints, taken for the second and later points.
    Point constrainedPixel{0, 0};
    Point constrainedModel{0, 0};
    bool topView = false;
    bool closed = false;
    // Set when drawing starts; the mode's cursor update clears it at the first mouse event.
    bool drawing = false;
    Point circleCentrePixel{0, 0};
    Point circleCentreModel{0, 0};
    bool circleCentreSet = false;
    int32_t circleTolerance = 0; // internal units
    int32_t circleRadius = 0;
    Point straightFirstPixel{0, 0};
    Point straightFirstModel{0, 0};
    Point straightSecondPixel{0, 0};
    Point straightSecondModel{0, 0};
    bool firstPointSet = false;
    bool secondPointSet = false;
    int32_t mode = MODE_NONE;
    bool previewShown = false;
    // The section page's choice: 0 and 1 cut straight along the planes, 2 along picked
    // contours; 0 no feature, 1 a notch, 2 pins joining the halves.
    int32_t sectionType = 0;
    int32_t advancedFeature = 0;
    // What the run logs as its parameters (the dialog's operation log).
    std::wstring logText;

private:
    Point ToModel(const Point& pixel) const;
    Point ToPixel(const Point& model) const;
};
