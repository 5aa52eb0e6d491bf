#pragma once
// Plain layer records that slicing, slice files, machine formats and supports exchange:
// closed or open integer contours in malloc'ed point arrays and integer polylines, with
// the functions over them (bounds, copies, contours from segment soups, duplicates,
// orientation, outer/hole classification by scan lines, conversion to and from integer
// borders), plus the small exact-fraction, single-precision and integer-plane helpers the
// same users share. Point arrays and polyline data are malloc'ed and freed; the records
// themselves are new'ed and deleted.
#include <cstdint>
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/elements/MStlElements.h"

struct CONTOUR_LAYER;

struct CONTOUR_POINT {
    int32_t x;
    int32_t y;
};

struct CONTOUR {
    uint8_t outer = 7;     // 1 outer boundary of material, 0 hole
    uint8_t clockwise = 7; // 1 when the signed area test is >= 0
    uint8_t closed = 7;
    uint8_t kind = 0;      // the producer's type letter; 'g' is left out of bounds
    int32_t tag = 0;       // the producer's group byte (low byte)
    int32_t count = 0;
    CONTOUR_POINT* points = nullptr;
    CONTOUR* next = nullptr;
    CONTOUR_LAYER* layer = nullptr;
};

inline constexpr int32_t CONTOUR_BOUND_NONE_MAX = INT32_MIN;
inline constexpr int32_t CONTOUR_BOUND_NONE_MIN = INT32_MAX;

// The bounds every layer record starts with; empty: maxima at the lowest value, minima at
// the highest.
struct CONTOUR_BOUNDS {
    int32_t maxX = CONTOUR_BOUND_NONE_MAX;
    int32_t maxY = CONTOUR_BOUND_NONE_MAX;
    int32_t minX = CONTOUR_BOUND_NONE_MIN;
    int32_t minY = CONTOUR_BOUND_NONE_MIN;
};

struct CONTOUR_LAYER : CONTOUR_BOUNDS {
    int32_t count = 0;
    CONTOUR* head = nullptr;
    CONTOUR* tail = nullptr;
};

struct POLYLINE {
    int16_t value = 0;   // the producer's class of the line
    int32_t count = 0;   // ints, two per point
    int32_t* data = nullptr;
    POLYLINE* next = nullptr;
};

struct POLYLINE_LIST : CONTOUR_BOUNDS {
    int32_t count = 0;
    POLYLINE* head = nullptr;
    POLYLINE* tail = nullptr; // appends stay constant time
};

struct LIST_CONTOUR : CONTOUR_BOUNDS {
    int32_t value = 0; // the producer's layer value
    CONTOUR_LAYER contours;
    POLYLINE_LIST polylines;
};

using MIntBorderPoint = M3dBorderPoint<int32_t, void*>;
using MIntBorderContour = M3dBorderContour<int32_t, void*, MIntBorderPoint>;
using MIntBorder = M3dBorder<int32_t, void*, MIntBorderContour>;

// ---- layers and polylines ----
void InitListContour(LIST_CONTOUR* list);
void InitContourLayer(CONTOUR_LAYER* layer);
void InitPolylineList(POLYLINE_LIST* list);
// Frees every contour; a layer without contours is left exactly as it is.
void ClearContourLayer(CONTOUR_LAYER* layer);
void ClearPolylineList(POLYLINE_LIST* list);
void ClearListContour(LIST_CONTOUR* list);
// Deep copies into an empty target; false when memory ran out (the copy so far stays).
bool CopyListContour(LIST_CONTOUR* target, const LIST_CONTOUR* source);
bool CopyContourLayer(CONTOUR_LAYER* target, const CONTOUR_LAYER* source);
// Appends the source's contours to the target; the source is left empty.
void MoveContours(CONTOUR_LAYER* source, CONTOUR_LAYER* target);
// A copy of the contour linked in front; null when memory ran out.
CONTOUR* AddContourCopy(CONTOUR_LAYER* layer, const CONTOUR* contour);
void PrependContour(CONTOUR_LAYER* layer, CONTOUR* contour);
void UpdateContourLayerBounds(CONTOUR_LAYER* layer);
void UpdatePolylineListBounds(POLYLINE_LIST* list);
void UpdateListContourBounds(LIST_CONTOUR* list);
// A copy of `count` ints (two per point) as a new polyline; nothing below 4 ints.
bool AddPolyline(POLYLINE_LIST* list, const int32_t* ints, int32_t count, int16_t value);
void AppendPolyline(POLYLINE_LIST* list, POLYLINE* polyline);
// Segments of 4 ints (x0, y0, x1, y1): closed connected runs become contours, every other
// run one polyline. False when a contour could not be made.
bool AddSegments(int32_t count, const int32_t* ints, LIST_CONTOUR* list, int16_t value);
// n segments (4n ints) as one contour of n + 1 points at the layer's tail, closed when the
// last point is the first. False on a bad count or when memory ran out.
bool AddSegmentChain(int32_t count, CONTOUR_LAYER* layer, const int32_t* ints);
void RemoveSinglePointContours(CONTOUR_LAYER* layer);
void RemoveDuplicatePoints(CONTOUR_LAYER* layer);
// A new array of `count` points keeping the first min(count, old) points.
bool ResizeContour(int32_t count, CONTOUR* contour);
void ReverseContour(CONTOUR* contour);
// Exact: the trapezoid sum over all edges (the closing one included) is >= 0. True for
// null and for contours of at most two points.
bool IsClockwise(const CONTOUR* contour);
void ComputeOrientations(CONTOUR_LAYER* layer);
// Edges of the contour (closing edge included) that the segment crosses, by boxes and the
// rounded intersection of the two lines.
int32_t CountSegmentCrossings(const CONTOUR* contour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Outer/hole classification of the closed contours by vertical (resp. horizontal) scan
// lines read from both ends.
bool ClassifyContoursVertical(CONTOUR_LAYER* layer);
bool ClassifyContoursHorizontal(CONTOUR_LAYER* layer);
bool BorderToContourLayer(const MIntBorder& border, CONTOUR_LAYER* layer);
// Outer contours come out clockwise and holes counter-clockwise.
void ContourLayerToBorder(MIntBorder& border, const CONTOUR_LAYER* layer);
// The target's contents replaced by the contours of a border with double coordinates (the
// slicer's contours), in order and also where a contour has no points: each point's x and y
// truncated toward zero (saturated to 32 bits), no payload; a point with a NaN coordinate has
// no place and is left out. A contour takes the source's outer flag and keeps the other flags
// a new contour has.
template <class DoubleBorder>
void ConvertToIntegerContours(const DoubleBorder& source, MIntBorder& target);
int32_t TruncateContourCoordinate(double v);

// A new contour of `count` uninitialised points at the layer's end; null when memory ran
// out or the count is negative.
CONTOUR* AppendContour(CONTOUR_LAYER* layer, int32_t count, bool closed);

template <class DoubleBorder>
void ConvertToIntegerContours(const DoubleBorder& source, MIntBorder& target)
{
    target.DeleteAllContours();
    for (const auto* c = source.head; c; c = c->next) {
        MIntBorderContour* out = target.AddContour();
        out->outer = c->outer;
        const auto* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next) {
            int32_t x = 0, y = 0;
            if (TruncateToInt32(double(p->x), x) && TruncateToInt32(double(p->y), y))
                out->AddPoint(nullptr, x, y);
        }
    }
}

// ---- exact fractions ----
// Greatest common divisor of |a| and |b|; gcd(x, 0) = |x|.
uint64_t Gcd64(int64_t a, int64_t b);
// a/b against c/d without multiplying: -1, 0 or 1 (b = 0 counts as infinite).
int CompareFractions(uint64_t a, uint64_t b, uint64_t c, uint64_t d);

// ---- single-precision 2D helpers ----
struct MFloatPoint2 {
    float x;
    float y;
};
float PointDistance(MFloatPoint2 a, MFloatPoint2 b);
// P within the x and the y range of A and B, bounds included.
bool PointBetween(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b);
// Slope and intercept of y over x (yOfX) or x over y, whichever has a slope of magnitude
// below 1 (y over x when neither has), and the direction angle atan2(dy, dx).
void LineCoefficients(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float& slope, float& intercept, bool& yOfX,
                      float& angle);
// Intersection of the lines through (x0, y0)-(x1, y1) and (x2, y2)-(x3, y3) rounded half
// away from zero; (0, 0) for parallel lines.
CONTOUR_POINT LineIntersection(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                               int32_t y3);
MFloatPoint2 PerpendicularFoot(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b);
float PointSegmentDistance(MFloatPoint2 p, MFloatPoint2 a, MFloatPoint2 b);

// ---- integer plane helpers: planes a x + b y + c z = d ----
struct MIntPlane {
    double a = 0, b = 0, c = 0, d = 0;
};
// Through `point` with the normal n1 - n0.
MIntPlane PlaneThroughPointWithNormal(const int32_t point[3], const int32_t n0[3], const int32_t n1[3]);
// The points equally far from p and q.
MIntPlane BisectorPlane(const int32_t p[3], const int32_t q[3]);
// Through three points, normal (q - p) x (r - p).
MIntPlane PlaneThroughPoints(const int32_t p[3], const int32_t q[3], const int32_t r[3]);
// By Cramer's rule, each coordinate rounded half away from zero (a zero determinant
// counts as 1).
void IntersectThreePlanes(const MIntPlane& p, const MIntPlane& q, const MIntPlane& r, int32_t out[3]);
