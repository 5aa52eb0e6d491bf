#pragma once
// Triangles on the same three points as another: copies (the same corners in the same
// cyclic order) and opposite pairs (the corners in reversed order). Copies are found by
// hashing each triangle's corner set, so a point shared by very many triangles costs no
// more than any other.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct MStlTriangle;
class MStlBase;

// Modes per kind: 0 leave them, 1 keep the first met and drop the others, 2 drop every
// triangle of the group; any other value counts as 0.
int NormaliseDoubleTriangleMode(int mode);

// Of `order` (the triangles searched, in the order that decides which copy is first),
// those to remove, in that order. Corners are compared by identity: merge coincident
// points first. Only triangles of `order` are compared with each other.
// With `opposite`, it also receives, of each corner set that has both orientations, the
// first triangle of each (the earlier one first), listed in the order of the later one: the
// opposite pairs left once the other copies of each orientation are gone.
using OppositePair = std::pair<MStlTriangle*, MStlTriangle*>;
std::vector<MStlTriangle*> FindDoubleTriangles(const std::vector<MStlTriangle*>& order, int sameOrientationMode,
                                               int oppositeOrientationMode,
                                               std::vector<OppositePair>* opposite = nullptr);

// Merges the mesh's coincident points, then collects the triangles searched through
// `collect` and removes the copies as the modes say. Both modes 0: the mesh is untouched.
// Without `update` the caller brings the mesh's derived data up to date (as when it goes on
// editing). With `opposite`, the opposite pairs left among the triangles searched (as
// FindDoubleTriangles gives them). The number of triangles removed.
uint32_t RemoveDoubleTrianglesOf(MStlBase& mesh, int sameOrientationMode, int oppositeOrientationMode,
                                 const std::function<void(std::vector<MStlTriangle*>&)>& collect,
                                 bool update = true, std::vector<OppositePair>* opposite = nullptr);
