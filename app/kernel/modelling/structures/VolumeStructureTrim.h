#pragma once
// Trims around the volume structures: a generated structure cut down to the part it belongs
// to, graphs included, and a mesh cut down to a horizontal slab.
#include <cstdint>

#include <boost/shared_ptr.hpp>

class IProgressDelegate;
class MStlBase;

// Keeps the parts of A's triangles inside B (the exact trim) and then the pieces of A's
// graphs inside B; pieces on B's surface stay when `surfaceFlag` is set. Returns the
// boolean's result code (0 done); A's graphs are trimmed only when the trim is done. Null
// meshes give the no-operands code. The boolean reports to `progress` when given and stops
// with the cancelled code (2) once it answers cancelled, A's graphs then untouched.
int TrimMeshByMesh(MStlBase* a, MStlBase* b, bool surfaceFlag,
                   const boost::shared_ptr<IProgressDelegate>& progress = {});

struct SlabCut {
    int32_t lowZ = 0;
    int32_t highZ = 0;
    MStlBase* mesh = nullptr;
};

// Cuts the mesh in place above low z and below high z, the cut faces closed by the plane
// cut. False when either cut failed or left its faces open, or there is no mesh.
bool CutMeshToSlab(const SlabCut& slab);
