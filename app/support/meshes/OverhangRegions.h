#pragma once
// The overhang regions of a mesh in its current placement: the connected areas of
// triangles facing down within an angle of straight down, which need support when built.
class MStlBase;

// The number of overhang regions at the angle (degrees): triangles whose normal's z is
// below -cos(angle) (strictly), joined across edges that have exactly one other triangle,
// running the edge the opposite way. Reads the mesh; each triangle's scratch byte is left
// 1 on the triangles of a counted region and 0 elsewhere. -1 for a mesh that is not in
// standard storage (its triangles cannot be walked), or for an angle that is not a number.
int CountOverhangRegions(MStlBase& mesh, float angle);
