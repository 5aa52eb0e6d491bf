#pragma once
// The rating of a mesh triangle by a quality code from 1 to 32, 1 good and 0 bad. Codes
// that need the triangle's neighbourhood are measured here:
//
// 17 edge consistency: share of edges with exactly one neighbour running them the other way
// 18 share of edges with another triangle on them (not border edges)
// 19 agreement of the normal with the neighbours' across the edges
// 21 share of edges with at most two triangles
// 22, 23, 24 creases around the corners: ridges, valleys, both
// 26 1 when the triangle carries no mark, else 0
// 27, 28, 29 the smallest area of the 1-, 2- and 3-ring against the triangle's own
// 30, 31, 32 the same with the longest edges
//
// Every other code is the corner-only measure of kernel/geometry (TriangleGeometricQuality;
// code 25 rates 0 there). A neighbour across an edge is the one triangle running that edge
// the other way (none on a border or a non-manifold edge). The measures read the mesh and
// keep nothing, so several threads may rate triangles of one mesh at once.
#include "kernel/mesh/elements/MStlElements.h"

double TriangleQuality(const MStlTriangle* t, int code);

double MeasureEdgeConsistency(const MStlTriangle* t);
double MeasureEdgeNeighbours(const MStlTriangle* t);
double MeasureNormalAgreement(const MStlTriangle* t);
double MeasureEdgeManifold(const MStlTriangle* t);
// Code 22, 23 or 24.
double MeasureFanCrease(const MStlTriangle* t, int code);
// The penalty of a neighbour n of p under crease code 22, 23 or 24 (1 for no crease, 0.5 for
// a right angle, 0 for a fold flat onto itself).
double FanCreasePenalty(const MStlTriangle* n, const MStlTriangle* p, int code);
// Ring depth 1, 2 or 3.
double MeasureAreaRatio(const MStlTriangle* t, int depth);
double MeasureEdgeRatio(const MStlTriangle* t, int depth);

// The reference value of a code for the target-shape optimiser: false outside 1..32 and
// for codes 18 and 25 (the values then stay as they are); false also for 5, 11, 12 and 16,
// whose values are lengths (value 1, second 0); true otherwise, with code 4's sqrt(3)/2,
// 9's 60, 10's 180 and 60, and 1 and 0 for the rest.
bool MeasureReference(int code, double& value, double& second);
