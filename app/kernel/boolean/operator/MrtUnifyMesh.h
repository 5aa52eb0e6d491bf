#pragma once
// The union of a mesh with itself through the exact boolean: self-intersections are cut,
// inner parts and inner walls leave, and the outer hull stays in the mesh.
#include <cstddef>
#include <functional>

class MStlBase;

// Exact copies of triangles first leave (a reversed copy: the one that runs against its
// neighbours) and collinear triangles are moved apart (the boolean rejects them); the union replaces
// the mesh's content, duplicate triangles are tidied away and the derived data recomputed.
// When rounding the result's new points onto the grid left crossing triangles, the union
// runs again on the result, a bounded number of times.
// Returns the boolean's result code (0 done; see MrtOperatorBoolean), also written to
// `result` when given. A null mesh gives the no-operands code and nothing else.
// `countCrossings`, when given, counts a result's crossing triangles instead of the exact
// marker over the whole mesh (a caller with a quicker way to the same count).
// `passes` bounds the unions (1: the first alone, no count asked). `roundingWork`, when not
// 0, bounds the pieces each union's mending of its rounded pieces tries; a union stopped
// there leaves the mesh as it was given and gives kUnifyRoundingStopped.
constexpr int kUnifyRoundingStopped = 20;
int UnifyMesh(MStlBase* mesh, int* result = nullptr, const std::function<int(MStlBase&)>& countCrossings = {},
              int passes = 4, size_t roundingWork = 0);
