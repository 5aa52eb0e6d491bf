/*
 * Moves texture settings between a plain parameter struct and a live texture, with a flag word
 * choosing the fields. Reading starts from defaults and fills in the flagged fields; applying
 * writes them back and marks the mesh as changed. A snapshot is a full read plus the image, and
 * restoring it first neutralises the current transformation, then goes through the same apply
 * step.
 */
#include "tools/advanced/textures/TextureParameters.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace Textures {

TextureParameters ReadTextureParameters(const MStlTexture* texture, uint32_t flags, bool hasRecord)
{
    TextureParameters p;
    // A null texture gives the plain defaults, including the 10 by 10 bitmap size.
    if (!texture)
        return p;
    if (flags & kParamName)
        p.name = texture->m_name;
    if (flags & kParamOffsetU)
        p.offsetU = texture->m_offset[0];
    if (flags & kParamOffsetV)
        p.offsetV = texture->m_offset[1];
    if (flags & kParamScaleU)
        p.scaleU = texture->m_scale[0];
    if (flags & kParamScaleV)
        p.scaleV = texture->m_scale[1];
    if (flags & kParamRotation)
        p.rotation = texture->m_rotation;
    if (flags & kParamTile)
        p.tile = texture->m_tile;
    if (flags & kParamKeepHeight)
        p.keepHeight = texture->m_keepHeight;
    if (flags & kParamType)
        p.type = texture->m_type;
    if (flags & kParamSelected)
        p.selected = texture->m_selected;
    if (flags & kParamVisible)
        p.visible = texture->m_visible;
    if (flags & kParamDisplacement)
        p.displacement = hasRecord;
    // Negative sizes become 0 before the cast; -1 would otherwise turn into 4294967295.
    p.bitmapWidth = uint32_t(std::max(0, texture->GetImageWidth()));
    p.bitmapHeight = uint32_t(std::max(0, texture->GetImageHeight()));
    return p;
}

bool ApplyTextureFields(MStlTexture& texture, const TextureParameters& p, uint32_t flags)
{
    if (flags & kParamName)
        texture.m_name = p.name;
    if (flags & kParamOffsetU)
        texture.m_offset[0] = p.offsetU;
    if (flags & kParamOffsetV)
        texture.m_offset[1] = p.offsetV;
    // A zero scale would make the bitmap period infinite: the texture keeps its scale.
    if (flags & kParamScaleU)
        texture.SetScale(0, p.scaleU);
    if (flags & kParamScaleV)
        texture.SetScale(1, p.scaleV);
    if (flags & kParamRotation)
        texture.SetRotation(p.rotation);
    if (flags & kParamTile)
        texture.m_tile = p.tile;
    if (flags & kParamKeepHeight)
        texture.m_keepHeight = p.keepHeight;
    if (flags & kParamType)
        texture.m_type = p.type;
    MStlBase* mesh = texture.GetMesh();
    MStlTextureFactory* factory = texture.GetFactory();
    if (flags & kParamSelected) {
        // Selecting rewrites the flag on every texture of the factory, so the others lose theirs,
        // and each one's derived state is invalidated. Without a factory only this texture
        // changes.
        if (p.selected && factory) {
            for (MStlTexture* other : factory->GetTextures()) {
                other->m_selected = other == &texture;
                other->InvalidateDerivedState();
            }
        } else {
            texture.m_selected = p.selected;
            texture.InvalidateDerivedState();
        }
    }
    if (flags & kParamVisible) {
        // The comparison must come before the assignment below, as it needs the old value; setting
        // the same visibility again marks nothing stale.
        if (texture.m_visible != p.visible && factory)
            factory->MarkPlainStale();
        texture.m_visible = p.visible;
    }
    // The 3D record flag does not count, since nothing here writes it: flags of 0x800 alone give
    // false and leave the mesh unmarked, while 0x801 gives true.
    const bool touched = (flags & (kParamAll & ~kParamDisplacement)) != 0;
    if (touched && mesh)
        mesh->GetColourTracker().MarkChanged();
    return touched;
}

TextureSnapshot TakeTextureSnapshot(const MStlTexture& texture)
{
    TextureSnapshot s;
    s.image = texture.GetImage();
    s.parameters = ReadTextureParameters(&texture, kParamAll);
    return s;
}

void RestoreTextureSnapshot(MStlTexture& texture, const TextureSnapshot& snapshot)
{
    for (int axis = 0; axis < 2; ++axis) {
        // Multiplying takes the scale back out of the period: a size of 5 at scale 2 becomes 10 at
        // scale 1. The size must be changed before the scale is reset, or the factor is lost.
        texture.m_bitmapSize[axis] *= double(texture.m_scale[axis]);
        texture.m_scale[axis] = 1;
        texture.m_offset[axis] = 0;
    }
    texture.SetRotation(0);
    // The snapshot's image was a valid one, so its size cannot be refused.
    texture.GetImage() = snapshot.image;
    // Runs last, so the saved values land on the neutral state. The snapshot was read without
    // record knowledge, so its displacement value is left out. Restoring a selected texture also
    // deselects the others of its factory.
    ApplyTextureFields(texture, snapshot.parameters, kParamAll & ~kParamDisplacement);
}

} // namespace Textures
