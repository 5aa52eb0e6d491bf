#pragma once
// Copies every triangle of a mesh that reaches into a band of heights into another mesh,
// whole (nothing is cut), with its colour, attribute bytes and texture coordinates. The
// target gains one new texture per source texture on every call, also for textures that
// cover no copied triangle, so callers copy into a fresh mesh.
#include <cstdint>

class MStlBase;

struct ZBandCopyRequest {
    int32_t zMin = 0; // both bounds inclusive, internal length units
    int32_t zMax = 0;
    MStlBase* source = nullptr;
    MStlBase* target = nullptr;
};

// Skips triangles wholly below zMin or wholly above zMax. Nothing for a missing mesh or
// a target that is the source.
void CopyTrianglesInZBand(const ZBandCopyRequest& request);
