#pragma once
// A part's clearance to itself: where one region of a mesh comes within the clearance of
// another region of the same mesh across the outside. Turned inside out, the gap between
// the regions is a wall to the wall-thickness analysis, which measures it.
class IStlMarkTriangles;
class MStlBase;

// Marks (in `marking`, or the mesh's own marking when null) every triangle within the
// clearance of another region of the mesh: the analysis runs on the inverted mesh with the
// band [clearance, clearance + 1] and the angle limits 120 and 70 degrees. The mesh is as
// it was afterwards on every path. False without a mesh, for a clearance that is negative
// or not finite, or when the analysis fails or throws (the marking may then hold part of
// the result).
bool MarkPartSelfClearance(MStlBase* mesh, IStlMarkTriangles* marking, double clearance);
