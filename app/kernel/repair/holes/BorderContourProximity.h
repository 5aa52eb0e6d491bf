#pragma once
// Which border contour of a region, and which section of it, lies nearest to a point: the
// picking of hole borders compares the picked point with the contours of the picked
// element. Distances are Euclidean in mesh coordinates; the query point is in doubles.
#include <cstdint>
#include <functional>
#include "kernel/mesh/regions/MStlBorder.h"

// ((b - a) x (c - a)) . (d - a), each of the three products rounded to float and summed in
// float: positive when d lies on the side of plane abc that its normal points to.
float OrientationDeterminant(const double a[3], const double b[3], const double c[3], const double d[3]);

// Distance from p to the segment s-e (to s when the segment is shorter than 2^-26).
double PointSegmentDistance(const double p[3], const double s[3], const double e[3]);

// A run of edges of one contour: from `start` up to the edge that ends one node before
// `end` (when `endWrapped` is set), as the section walk delimits it.
struct BorderSectionRange {
    MStlBorderPoint* start = nullptr;
    bool startWrapped = false;
    MStlBorderPoint* end = nullptr;
    bool endWrapped = false;
    uint8_t flags[2] = {0, 0}; // flags[0] set: the whole contour is one section
};

// The best edge so far for one query point.
struct NearestBorderEdge {
    double distance = 8.9884e307;
    double point[3] = {0, 0, 0};
    MStlBorderPoint* from = nullptr;
    MStlBorderPoint* to = nullptr;
};

// Every edge of the ring from `first` once; a strictly nearer edge replaces the record's,
// so the first of equal edges stays.
void NearestEdgeOfRing(NearestBorderEdge& nearest, MStlBorderPoint* first);
// The same over the edges of a range.
void NearestEdgeOfRange(NearestBorderEdge& nearest, const BorderSectionRange& range);

bool ContourDistanceGreater(MStlBorderContour* a, MStlBorderContour* b, const double p[3]);
bool SectionDistanceGreater(const BorderSectionRange& a, const BorderSectionRange& b, const double p[3]);

// The contour from `first` up to (not including) `end` nearest to p; ties keep the earlier.
// `first` itself when it is `end`.
MStlBorderContour* FindNearestContour(MStlBorderContour* first, MStlBorderContour* end, const double p[3]);

// What lies beyond the edge that leaves a node (the neighbouring sub-contour); edges with
// the same owner in a row form one section.
using BorderEdgeOwner = std::function<const void*(const MStlBorderPoint*)>;

// The section holding `node`: its first node (found backwards while the owner stays) and,
// as end, the node after the first node of the next section. A contour of one owner gives
// its head as both ends.
BorderSectionRange SectionHolding(const MStlBorderContour& contour, MStlBorderPoint* node,
                                  const BorderEdgeOwner& owner);

// The section of the contour nearest to p, sections walked from the contour's head; ties
// keep the earlier. An empty range for an empty contour.
BorderSectionRange FindNearestSection(const MStlBorderContour& contour, const double p[3],
                                      const BorderEdgeOwner& owner);
