#pragma once
// Distance, projection and intersection predicates for points, lines and
// segments. A 2D line or segment is four consecutive doubles x0, y0, x1, y1.
// Tolerances are the caller's.
#include "kernel/geometry/MMPoint.h"

// Distance of p from the line through the origin along d.
double DistanceToDirection2D(const MMPoint2d<double>& d, const MMPoint2d<double>& p);
// Distance of p from the line through o along d.
double DistanceToLine2D(const MMPoint2d<double>& p, const MMPoint2d<double>& d, const MMPoint2d<double>& o);
double DistanceToLine3D(const MMPoint3d<double>& p, const MMPoint3d<double>& d, const MMPoint3d<double>& o);
// Distance of x from the line through q with the unit direction d:
// sqrt(|x - q|^2 - ((x - q).d)^2), 0 when the squared value is below 2^-26.
double PointLineDistance(const MMPoint3d<double>& x, const MMPoint3d<double>& q, const MMPoint3d<double>& d);
// ((p - o).d) / |d|^2, 0 for a (near) zero direction.
double ProjectionParameter(const MMPoint3d<double>& p, const MMPoint3d<double>& d, const MMPoint3d<double>& o);
// The foot of p on the line o + t d; true when 0 <= t <= 1. The outputs are
// filled in every case.
bool FootOnSegment(const MMPoint3d<double>& p, const MMPoint3d<double>& o, const MMPoint3d<double>& d, double& t,
                   MMPoint3d<double>& foot, double& distance);
double CosAngle2D(const MMPoint2d<double>& u, const MMPoint2d<double>& v);
// The same for the vectors a - b and c - d.
double CosAngle2D(const MMPoint2d<double>& a, const MMPoint2d<double>& b, const MMPoint2d<double>& c,
                  const MMPoint2d<double>& d);
// Intersection of two infinite lines; false (out untouched) when nearly parallel.
bool LineIntersection2D(const double l1[4], const double l2[4], double tolerance, MMPoint2d<double>& out);
// Coefficients of a x + b y + c = 0 through the line's two points.
void LineEquation2D(const double l[4], double tolerance, double& a, double& b, double& c);
// Index 0: the box of a0a1; index 1: that of b0b1.
void SegmentBoxes2D(const MMPoint2d<double>& a0, const MMPoint2d<double>& a1, const MMPoint2d<double>& b0,
                    const MMPoint2d<double>& b1, double minX[2], double maxX[2], double minY[2], double maxY[2]);
bool SegmentsIntersect2D(const MMPoint2d<double>& a0, const MMPoint2d<double>& a1, const MMPoint2d<double>& b0,
                         const MMPoint2d<double>& b1, double tolerance);
