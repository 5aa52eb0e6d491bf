#pragma once
// The working record of the cut tool: the kind of cut line, the points placed in view
// pixels and in the model plane, the circle centre and the two points of a straight cut,
// and the options the dialog's pages copy in. The cut dialog owns it and hands it to the
// drawing mode. The model plane is the view's own plane when drawing started: `frame`
// turns scene coordinates into it (the cut runs along that view's direction), `transform`
// takes its points on to the view's pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace CorvanCore {
class DataSet;
class IRenderingContext;
class ViewPoint;
} // namespace CorvanCore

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
    // No cut prepared: mode -1, the points cleared and the preview gone.
    void Reset();
    // The pixel transform from the view's camera now; `start` also takes the view's plane
    // as the model plane (and classifies the view).
    void FollowView(const CorvanCore::ViewPoint& view, bool start);
    // Appends the pixel point (the constrained one after the first) and its model point;
    // nothing while a preview shows.
    void AddPixelPoint(double x, double y);
    void RemoveLastPoint();
    // Both point lists emptied, nothing else.
    void ClearPoints();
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
    // Nothing while closed: `Clear`, then the centre at the model point.
    void SetCircleCentreFromModel(double x, double y);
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
    // The closed outline the preview shows, in the model plane.
    std::vector<Point> previewPoints;

    // Scene to model plane (a rotation about the view's centre); `followsView` once drawing
    // took it from a view, whose camera then keeps the pixel transform current.
    MMTransformMatrix frame;
    bool followsView = false;
    // The profile in the model plane (the polyline or the tooth line), and the same with its
    // corners rounded (`BuildRoundedProfile` in the cut tools fills it).
    std::vector<Point> profilePoints;
    std::vector<Point> roundedProfilePoints;
    // Polyline page, lengths in internal units.
    bool zCutOn = false;
    int32_t zLevel = 0;
    int32_t coordinateDisplay = 0;
    bool polylineClearanceOn = false;
    int32_t polylineClearance = 0;
    int32_t polylineClearanceDirection = 0;
    bool polylineRoundingOn = false;
    int32_t polylineRoundingRadius = 0;
    // Circle page.
    int32_t notchWidth = 0;
    int32_t notchHeight = 0;
    float notchAngle = 0; // degrees
    int32_t circleClearance = 0;
    int32_t circleZLevel = 0;
    bool circleZCutOn = false;
    bool circleClearanceOn = false;
    bool notchOn = false;
    bool circleCoordinateDisplay = false;
    // Straight page: top length, offset, interval, height, base length.
    int32_t toothLengths[5] = {0, 0, 0, 0, 0};
    int32_t teethClearance = 0;
    int32_t teethRoundingRadius = 0;
    bool teethOn = false;
    bool teethClearanceOn = false;
    bool teethRoundingOn = false;
    int32_t teethClearanceDirection = 0;
    // The section page's choice: 0 and 1 cut straight along the planes, 2 along picked
    // contours; 0 no feature, 1 a notch, 2 pins joining the halves.
    int32_t sectionType = 0;
    int32_t advancedFeature = 0;
    // The notch joining the halves (internal units): how far the tongue stands out of the cut
    // face, how far inside the face's outline it stays, how much wider and (the further length)
    // deeper its groove is; the tongue points down the plane's normal in the negative direction.
    // Offset inner and straight cut are the container's other two notch options.
    int32_t sectionNotchHeight = 0;
    int32_t notchOffset = 0;
    int32_t notchSideClearance = 0;
    int32_t notchFurtherLength = 0;
    bool negativeDirection = true;
    bool offsetInner = false;
    bool straightCut = true;
    // The pins joining the halves (internal units): radius, length, chord tolerance of the
    // round, spacing of the two pins, extra hole depth past each pin end, extra hole radius,
    // and how much shorter the pin is than its nominal length.
    int32_t pinRadius = 0;
    int32_t pinHeight = 0;
    int32_t pinTolerance = 0;
    int32_t pinDiameter = 0;
    int32_t pinFrontClearance = 0;
    int32_t pinSideClearance = 0;
    int32_t pinTotalClearance = 0;
    // A gap between the section halves (internal units): taken from the lower half (0), the
    // upper (1) or half from each (2); direction -1 when off.
    bool sectionClearanceOn = false;
    int32_t sectionClearanceDirection = -1;
    int32_t sectionClearance = 0;
    // What the run logs as its parameters (the dialog's operation log).
    std::wstring logText;

    Point ToModel(const Point& pixel) const;
    Point ToPixel(const Point& model) const;

    // Where the gap between the section halves puts the halves' new faces: offsets (internal
    // units) along each plane's cutting normal, as the run moves the plane; none without a gap.
    std::vector<double> SectionClearanceOffsets() const;
    // The data set's section contours of the switched-on planes moved to those offsets, drawn
    // over the view as thin white outlines, so the gap shows before the run.
    void DrawSectionClearance(CorvanCore::IRenderingContext& context, CorvanCore::DataSet& set) const;
};
