/*
 * Strips a mesh's feature tree of surfaces and features that hold nothing. Each pass first
 * collects its candidates and then deletes them, so that no walk stands on an item that is going
 * away. The passes repeat because one removal can empty the item above it.
 */
#include "kernel/mesh/regions/MEmptyFeatureRemover.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

size_t GetFeatureContentSize(MStlFeature& feature)
{
    return feature.Surfaces().Count() + feature.CurveSets().Count() + feature.Features().Count() +
           feature.Curves().Count() + feature.Graphs().Count();
}

MStlFeature* NextFeatureTreeItem(MStlFeature* feature, MStlFeature* root)
{
    if (!feature)
        return nullptr;
    if (feature->Features().Count())
        return feature->Features().Get(0);
    // Climbs until an ancestor has a next sibling; reaching root ends the walk, so root's own
    // siblings are never visited.
    while (feature && feature != root) {
        MStlFeature* parent = feature->GetParent();
        if (!parent)
            return nullptr;
        const auto& items = parent->Features().Items();
        auto it = std::find(items.begin(), items.end(), static_cast<MStlFeatureItem*>(feature));
        if (it != items.end() && ++it != items.end())
            return static_cast<MStlFeature*>(*it);
        feature = parent;
    }
    return nullptr;
}

MEmptyFeatureRemover::MEmptyFeatureRemover(MStlBase* mesh, std::vector<const MStlFeatureItem*> keep)
    : m_mesh(mesh), m_keep(std::move(keep))
{
}

bool MEmptyFeatureRemover::IsKept(const MStlFeatureItem* item) const
{
    return std::find(m_keep.begin(), m_keep.end(), item) != m_keep.end();
}

void MEmptyFeatureRemover::Run()
{
    if (!m_mesh)
        return;
    // Content is counted directly, so a parent outlasts its last empty child by one round. With A
    // holding B and B holding one empty surface, round one removes the surface and B, round two
    // removes A, and round three finds nothing.
    for (;;) {
        const bool surfaces = RemoveEmptySurfaces();
        const bool features = RemoveEmptyFeatures();
        if (!surfaces && !features)
            return;
    }
}

bool MEmptyFeatureRemover::RemoveEmptySurfaces()
{
    std::vector<MStlSurface*> empty;
    m_mesh->GetSurfaceList().VisitSurfaces([&](MStlSurface* s) {
        if (s->GetTriangles().GetCount() == 0 && !IsKept(s))
            empty.push_back(s);
    });
    for (MStlSurface* s : empty) {
        MStlFeature* owner = s->GetParent() ? s->GetParent() : &m_mesh->GetSurfaceList();
        // Taken off the owner's list before the delete, which would otherwise leave a dangling
        // pointer there.
        owner->Surfaces().Remove(s);
        delete s;
    }
    return !empty.empty();
}

bool MEmptyFeatureRemover::RemoveEmptyFeatures()
{
    MStlFeature* root = &m_mesh->GetSurfaceList();
    std::vector<MStlFeature*> empty;
    for (MStlFeature* f = root; f; f = NextFeatureTreeItem(f, root)) {
        if (f == root || f == m_mesh->GetCurveList() || IsKept(f) || GetFeatureContentSize(*f) != 0)
            continue;
        if (std::find(empty.begin(), empty.end(), f) == empty.end())
            empty.push_back(f);
    }
    // A listed feature has no sub-features, so deleting one cannot take another listed one with
    // it.
    for (MStlFeature* f : empty) {
        if (MStlFeature* parent = f->GetParent())
            parent->DeleteFeature(f);
    }
    return !empty.empty();
}

void MStlCleanAfterBoolean(MStlBase* mesh)
{
    if (!mesh)
        return;
    // Duplicates go first, since losing them can leave a surface without triangles for the remover
    // to find.
    mesh->RemoveDoubleTriangles(0, 2);
    MEmptyFeatureRemover(mesh).Run();
    mesh->Update(0xffff);
    mesh->RemoveUnusedPointsAndUpdate(false);
    mesh->Update(0xffff);
}
