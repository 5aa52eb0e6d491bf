#pragma once
// Where placed meshes come closer than a clearance: the triangles of each mesh within the
// clearance of the other are marked, searching a clearance tree over the other mesh (built
// for each direction) with every triangle of the first mapped into its frame. A part's
// clearance to itself is the wall-thickness analysis' on the inverted mesh, in the
// modelling kernel.
#include "kernel/geometry/transforms/MMTransform.h"

class IStlMarkTriangles;
class MStlBase;

struct ClearanceRequest {
    MStlBase* meshA = nullptr;
    MStlBase* meshB = nullptr;
    // Null: the mesh's own marking.
    IStlMarkTriangles* markingA = nullptr;
    IStlMarkTriangles* markingB = nullptr;
    MMTransformMatrix transformA;
    MMTransformMatrix transformB;
    // In internal length units.
    double clearance = 0.0;
};

// Marks in A's marking every triangle of A within the clearance of B, and the other way
// round; without B there is nothing to mark. False when a placement cannot be inverted or
// a corner cannot be mapped: the check stops and the markings may hold only part of the
// result.
bool ClearanceCheckPair(const ClearanceRequest& request);

// Squared distance between two triangles given by their corners; 0 when they touch or
// cross.
double TriangleDistance2(const double a[3][3], const double b[3][3]);
// Squared distance between the segments p0-p1 and q0-q1.
double SegmentDistance2(const double p0[3], const double p1[3], const double q0[3], const double q1[3]);
