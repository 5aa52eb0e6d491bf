#pragma once
// One texture's user-visible parameters as the textures page, the texture dialog and the
// texture controller exchange them, read from and written into an MStlTexture field by
// field under a flag word, and the snapshot that lets an edit be undone or cancelled.
#include <cstdint>
#include <string>

#include "kernel/mesh/textures/MStlTextureImage.h"

class MStlTexture;

namespace Textures {

enum ParameterFlags : uint32_t {
    kParamName = 0x001,
    kParamOffsetU = 0x002,
    kParamOffsetV = 0x004,
    kParamScaleU = 0x008,
    kParamScaleV = 0x010,
    kParamRotation = 0x020,
    kParamTile = 0x040,
    kParamKeepHeight = 0x080,
    kParamType = 0x100,
    kParamSelected = 0x200,
    kParamVisible = 0x400,
    kParamDisplacement = 0x800,
    kParamAll = 0xFFFF,
    // A new texture takes every default but its name (from the file) and a 3D record.
    kParamCreate = 0xF7FE,
};

struct TextureParameters {
    std::wstring name;
    float offsetU = 0;
    float offsetV = 0;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    float rotation = 0; // degrees
    bool tile = true;
    bool keepHeight = true;
    int32_t type = 0; // 0 planar, 1 cylindrical projection
    bool selected = true;
    bool visible = true;
    bool displacement = false; // a 3D texture record exists
    // Read only, always read.
    uint32_t bitmapWidth = 10;
    uint32_t bitmapHeight = 10;
};

// Defaults with the flagged fields taken from the texture (the bitmap size always);
// displacement is the caller's, who knows the 3D records. Defaults for null.
TextureParameters ReadTextureParameters(const MStlTexture* texture, uint32_t flags, bool hasRecord = false);

// Copies the flagged fields (not type's re-projection nor the 3D record, which need the
// controller). Selected is exclusive within the mesh when set; clearing it touches only
// this texture. True when any field was touched.
bool ApplyTextureFields(MStlTexture& texture, const TextureParameters& parameters, uint32_t flags);

struct TextureSnapshot {
    MStlTextureImage image;
    TextureParameters parameters;
};

TextureSnapshot TakeTextureSnapshot(const MStlTexture& texture);
// Undoes the transformation first so that the saved scales apply to the unscaled bitmap
// period, then puts back the bitmap and every parameter.
void RestoreTextureSnapshot(MStlTexture& texture, const TextureSnapshot& snapshot);

} // namespace Textures
