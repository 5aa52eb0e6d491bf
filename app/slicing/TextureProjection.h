#pragma once
// Texture coordinates of a texture's triangles by projection onto their best-fit plane or
// onto the cylinder fitted to them, the texture sized so that its bitmap keeps its
// proportions inside the projected extent; and removing and selecting textures.
// Standard storage; coordinates and angles in single precision.
#include <cstdint>
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/transforms/MMTransform.h"

class MStlBase;
class MStlTexture;

// One projection of one texture.
struct TextureProjection {
    MStlBase* mesh = nullptr;       // not owned
    MStlTexture* texture = nullptr; // not owned
    // The fitted cylinder in internal units (cylindrical kind).
    MMCylinder cylinder;
    // Mesh points into projection coordinates (x', y', z').
    MMTransformMatrix frame;
    // min x', max x', min y', max y', min z', max z'; the cylindrical kind keeps the unrolled
    // coordinate in the first pair and z' in the second.
    int32_t bounds[6] = {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1};
    // The angle where the unrolled cylinder is cut; kNoSeam for none.
    static constexpr float kNoSeam = 3.4028235e38f;
    float seam = kNoSeam;
};

// Kind 0: the plane's normal (turned toward the triangle normals) is rotated onto +z and
// u, v are x', y' from their minima. Nothing without a mesh or triangles.
void ProjectPlanar(TextureProjection& job);
// Kind 1: u is the angle around the fitted axis (cut at the widest gap between the
// triangles' angle ranges) times the radius, v the height along the axis. Nothing without
// a mesh or triangles, or when no cylinder fits.
void ProjectCylindrical(TextureProjection& job);

// Detaches the texture from its triangles and deletes it. Null does nothing.
void RemoveTexture(MStlTexture* texture, MStlBase& mesh);
// Deletes the given texture when it has no triangles (true), else every texture of the mesh
// without triangles, last to first; whether one went (true without a texture factory).
bool RemoveEmptyTextures(MStlTexture* texture, MStlBase& mesh);
// With `all`: the texture becomes the only selected one of the mesh; without: only this
// texture is deselected.
void SelectTexture(MStlBase& mesh, MStlTexture* texture, bool all);
