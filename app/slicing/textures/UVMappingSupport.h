#pragma once
// What the UV texture mapping needs of the slicing engine: the per-triangle texture
// coordinates of one texture gathered into a parameterisation (BuildUVMask, with the
// parameterisation itself in the mesh library), and emptying a working mesh's surfaces.
#include <memory>
#include "kernel/mesh/textures/UVParameterization.h"

class MStlBase;

// Removes every triangle from every surface of the mesh.
void ClearSurfaces(MStlBase& mesh);
