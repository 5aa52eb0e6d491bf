#pragma once
// The hand repairs that start from the 3D view: user points (points of a mesh that no
// triangle needs, kept by their keep flag) added and free points removed on the single part
// to fix, and shells flagged as noise, shown and hidden.
#include <cstdint>
#include <vector>

struct MStlTriangle;

namespace CorvanCore {
class Part;
}

namespace Corvan::Fix {

// The point in scene coordinates onto the one part to fix, as one undoable step. Refused
// (false, nothing recorded) without exactly one part, when the mesh cannot be brought into
// memory, or when the part's placement cannot be inverted (the point would land elsewhere).
bool AddUserPoint(const int32_t point[3]);
// The points no triangle uses, off the one part to fix; user points only with force > 0.
bool RemoveFreePoints(int32_t force);
// The noise flag of the shell holding the triangle; its triangles marked with it or
// unmarked. False only for a missing triangle.
bool SetShellNoiseFlag(MStlTriangle* picked, bool flag);
// The listed shells shown (flag set) or hidden through the triangles' visibility bit, in
// one walk of the mesh; false for a null part.
bool SetShellsFlagBit(CorvanCore::Part* part, const std::vector<uint32_t>& shells, bool flag);
bool SetAllShellsFlagBit(CorvanCore::Part* part);

} // namespace Corvan::Fix
