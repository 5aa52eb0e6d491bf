/*
 * Finds, or makes on request, the feature or surface of the target mesh that stands for one of the
 * source mesh. MapFeature climbs the parent chain until it meets an image, an earlier result or
 * the root surface list, then builds the missing levels on the way back. MapSurface hangs a new
 * surface below what that gives.
 */
#include "kernel/mesh/features/MStlSurfaceMap.h"

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"

MStlSurfaceMap::MStlSurfaceMap(MStlBase* source, MStlBase* target) : m_source(source), m_target(target) {}

MStlFeature* MStlSurfaceMap::GetImage(const MStlFeatureItem* sourceList) const
{
    const auto it = m_images.find(sourceList);
    return it == m_images.end() ? nullptr : it->second;
}

MStlFeature* MStlSurfaceMap::MapFeature(MStlFeature* source, bool create)
{
    if (!source)
        return nullptr;
    if (MStlFeature* image = GetImage(source))
        return image;
    const auto it = m_features.find(source);
    if (it != m_features.end())
        return it->second;
    if (source == &m_source->GetSurfaceList())
        return &m_target->GetSurfaceList();
    if (!create)
        return nullptr;
    MStlFeature* parent = MapFeature(source->GetParent(), true);
    if (!parent)
        parent = &m_target->GetSurfaceList();
    MStlFeature* made = parent->NewFeature();
    // This fallback is not stored, so a later call for the same source tries NewFeature again.
    if (!made)
        return parent;
    if (source->HasOwnName())
        made->SetName(source->GetName());
    m_features[source] = made;
    return made;
}

MStlSurface* MStlSurfaceMap::MapSurface(MStlSurface* source, bool create)
{
    if (!source)
        return nullptr;
    const auto it = m_surfaces.find(source);
    if (it != m_surfaces.end())
        return it->second;
    if (!create)
        return nullptr;
    MStlFeature* home = GetImage(source);
    if (!home)
        home = MapFeature(source->GetParent(), true);
    MStlSurface* made = home ? home->NewSurface(source) : nullptr;
    if (!made)
        made = m_target->GetDefaultSurface();
    else if (source->HasOwnName())
        made->SetName(source->GetName());
    // The default surface is stored too, but keeps its own name; later calls for this source then
    // return it directly.
    m_surfaces[source] = made;
    return made;
}
