#pragma once
// Lettering that follows a textured region of a part: the text is laid out in the texture's
// coordinate plane (u, v in internal units), fitted into the region the textured triangles
// cover there, extruded between two depths and carried back onto the curved surface, each
// point (u, v, h) going to the surface point at (u, v) moved by h along the surface normal.
#include <cstdint>
#include <memory>
#include <string>
#include "kernel/mesh/textures/UVParameterization.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/polygon2d/ContourLayer.h"

class MStlBase;
class MStlTexture;

// The text settings (font, segment length, height, reference height) are the base's.
struct TextureLabel : TextOutlineSettings {
    TextureLabel();
    ~TextureLabel();
    TextureLabel(const TextureLabel&) = delete;
    TextureLabel& operator=(const TextureLabel&) = delete;

    // The texture whose triangles form the region, and the mesh that receives the solid
    // (both the caller's; the whole target mesh is moved and wrapped, so it starts empty).
    MStlTexture* texture = nullptr;
    MStlBase* targetMesh = nullptr;
    std::wstring text;
    // Along the surface normal, internal units; low <= high.
    int32_t depthLow = 0;
    int32_t depthHigh = 0;
    // The move that centres the text in the region (computed).
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool expandToFit = true;
    bool shrinkToFit = false;
    // Scale the segment length with the text while fitting.
    bool scaleSegmentLength = false;
    // The region in u, v.
    MIntBorder region;
    // Replaced by depthHigh - depthLow when the solid is built.
    int32_t extrusionHeight = 10000;
    // A 3D copy of the textured triangles and the same triangles flattened into u, v.
    std::unique_ptr<MStlBase> regionMesh;
    std::unique_ptr<MStlBase> uvMesh;
    // The copy of the texture inside the region mesh (the region mesh's).
    MStlTexture* regionTexture = nullptr;
    // The fitted text in u, v, centred on the region and clipped to it: what the solid is
    // raised from.
    MIntBorder textOutline;
};

// The five steps in order. False when the solid could not be raised from a text that has
// contours (depths equal, or a height beyond the coordinates); an empty region gives an
// empty text, an empty solid and true.
bool BuildTextureLabel(TextureLabel& label);
bool PrepareLabelMeshes(TextureLabel& label);
void BuildLabelRegion(TextureLabel& label);
void FitLabelText(TextureLabel& label);
// The fitted text raised by depthHigh - depthLow into the target mesh, which then moves by
// depthLow along z. False as BuildTextureLabel.
bool BuildLabelSolid(TextureLabel& label);
void MapLabelOntoSurface(TextureLabel& label);

// The texture's triangles (the first link of each triangle's chain that is the texture's)
// with their coordinates, over the texture's mesh; null without a texture or mesh.
std::shared_ptr<StlUVParameterization> BuildUVParameterization(MStlTexture* texture);

// The integer box of every point of the border: an empty border gives low (INT_MAX,
// INT_MAX) and high (INT_MIN, INT_MIN). size = high - low and centre = (low + high) / 2 per
// axis (integer division), each when asked.
void GetBorderBox(const MIntBorder& border, int32_t high[2], int32_t low[2], int64_t* size = nullptr,
                  int64_t* centre = nullptr);
