#pragma once
// What the UV texture mapping needs of the slicing engine: the per-triangle texture
// coordinates of one texture gathered into a parameterisation (flag and (u, v) masks),
// a fresh parameterisation of a mesh, and emptying a working mesh's surfaces.
#include <memory>
#include "kernel/mesh/textures/UVParameterization.h"

class MStlBase;
class MStlTexture;

// For every triangle carrying the texture: its flag set and its three (u, v) pairs as
// MStlTexture::GetTriangleUV gives them (`raw` passed on). Null when the texture has no
// mesh; standard storage only (else nothing is flagged).
std::shared_ptr<StlUVParameterization> BuildUVMask(MStlTexture& texture, bool raw);

// A parameterisation of the mesh with nothing flagged.
std::shared_ptr<StlUVParameterization> MakeUVParameterisation(MStlBase& mesh);

// Removes every triangle from every surface of the mesh.
void ClearSurfaces(MStlBase& mesh);
