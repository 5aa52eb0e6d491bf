#pragma once
// Exact removal of zero-area triangles (three collinear corners) without opening gaps: every
// other triangle whose edge passes strictly through a corner of a zero-area triangle is first
// split at that corner, then the zero-area triangles leave the mesh. A closed mesh stays
// closed. All tests are exact on the mesh's integer points; no point is created.
#include <cstdint>

class MStlBase;
struct MStlPoint;

struct MrtZeroTrianglesResult {
    uint32_t removed = 0; // zero-area triangles taken out
    uint32_t split = 0;   // triangles replaced by pieces
};

// A null mesh, or one without zero-area triangles, is left untouched. The pieces of a split
// triangle stay in its surface and take its attributes. Throws std::bad_alloc.
MrtZeroTrianglesResult RemoveZeroTrianglesExact(MStlBase* mesh);

// Whether r lies strictly inside the segment from a to b (exact; the ends excluded).
bool MrtIsStrictlyInsideSegment(const MStlPoint* r, const MStlPoint* a, const MStlPoint* b);
