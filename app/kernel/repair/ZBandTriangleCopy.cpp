/*
 * Copies the triangles of one mesh that reach into a z band to another mesh, together with their
 * derived attributes and texture coordinates. The source's textures are duplicated in the target
 * first, and the cloner's map then leads from each source texture to the copy that receives the
 * coordinates. Triangles are taken whole, not clipped at the band.
 */
#include "kernel/repair/fixes/ZBandTriangleCopy.h"

#include <map>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace {

MStlTexture* NewTargetTexture(MStlBase& target, MStlTexture& source, std::map<MStlTexture*, MStlTexture*>& map)
{
    MStlTexture* copy = target.GetTextureFactory().CreateTexture();
    copy->CopyFrom(source);
    // Replaces an earlier entry for the same source, so later lookups find the newest copy.
    map[&source] = copy;
    return copy;
}

} // namespace

void CopyTrianglesInZBand(const ZBandCopyRequest& request)
{
    MStlBase* source = request.source;
    MStlBase* target = request.target;
    if (!source || !target || source == target)
        return;
    MStlClonerHolder holder(source, target);
    std::map<MStlTexture*, MStlTexture*>& textureOf = holder.cloner->GetItemMap().TextureMap();

    MStlTextureFactory* sourceTextures = source->FindTextureFactory();
    std::vector<MStlTexture*> textures;
    if (sourceTextures)
        textures = sourceTextures->GetTextures();
    // A fresh set of target textures on every call, entered in the cloner's map.
    for (MStlTexture* t : textures)
        NewTargetTexture(*target, *t, textureOf);

    const int32_t zMin = request.zMin, zMax = request.zMax;
    source->ForEachTriangle([&](MStlTriangle* t) {
        const int32_t z0 = t->points[0]->z, z1 = t->points[1]->z, z2 = t->points[2]->z;
        // Skips a triangle only when all its corners lie beyond the same limit. With a band of 8
        // to 12, corners at 5, 5 and 20 are kept though none lies inside, and so is a triangle
        // that only touches 8.
        if ((z0 < zMin && z1 < zMin && z2 < zMin) || (z0 > zMax && z1 > zMax && z2 > zMax))
            return;
        MStlPoint* corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = target->AddPoint(t->points[k]->x, t->points[k]->y, t->points[k]->z);
        MStlTriangle* copy = target->AddTriangle(corners[0], corners[1], corners[2]);
        if (!copy)
            return;
        CopyDerivedTriangleAttributes(t, copy);
        NotifyTriangleDerived(target, copy, t);
        for (MStlTexture* texture : textures) {
            float uv[6];
            // Read with the wrap rule and the mapping applied; the target texture stores
            // them back through its own (equal) mapping.
            if (!texture->GetTriangleUV(uv, t, true))
                continue;
            auto it = textureOf.find(texture);
            // A missing or null entry gets a new copy here, which the map keeps for the triangles
            // that follow.
            MStlTexture* into = it != textureOf.end() && it->second ? it->second
                                                                   : NewTargetTexture(*target, *texture, textureOf);
            into->AddTriangle(copy, uv, true);
        }
    });
}
