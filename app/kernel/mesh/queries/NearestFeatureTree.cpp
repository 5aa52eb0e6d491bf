/*
 * Flattens the border contours and the unused points of a mesh into three entry lists, then builds
 * a box tree over each. The trees refer to the entries by address, so the lists must be complete
 * before the trees are made and must not grow afterwards. GetNearestFeatureTree keeps the result
 * with the mesh and replaces the whole object when it is stale, which leaves trees still held by a
 * caller unchanged.
 */
#include "kernel/mesh/queries/NearestFeatureTree.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace MeshQueries {

namespace {

constexpr unsigned kLeafSize = 16;

BoxTreeCore::Box BoxOf(const NearestFeatureTree::Entry* e)
{
    BoxTreeCore::Box box;
    for (int k = 0; k < 3; ++k) {
        // A segment's ends come in either order, so each axis is sorted on its own; a point gives
        // a box without extent.
        box.v[2 * k] = std::min(e->a[k], e->b[k]);
        box.v[2 * k + 1] = std::max(e->a[k], e->b[k]);
    }
    return box;
}

NearestFeatureTree::Entry EntryOf(MStlPoint* first, MStlPoint* second, size_t order)
{
    // A point entry takes its own coordinates for both ends, so a and b can be read without
    // testing second.
    const MStlPoint* other = second ? second : first;
    return {first, second, {first->x, first->y, first->z}, {other->x, other->y, other->z}, uint32_t(order)};
}

std::unique_ptr<NearestFeatureTree::Tree> TreeOf(const std::vector<NearestFeatureTree::Entry>& entries)
{
    std::vector<const NearestFeatureTree::Entry*> items;
    items.reserve(entries.size());
    for (const auto& e : entries)
        items.push_back(&e);
    return std::make_unique<NearestFeatureTree::Tree>(items.begin(), items.end(), &BoxOf, true, true, kLeafSize);
}

} // namespace

NearestFeatureTree::NearestFeatureTree(MStlBase& mesh) : m_meshPoints(mesh.GetPointContainer().GetCount())
{
    for (MStlSurfaceBorderContour* c = mesh.GetSurfaceBorder(true).GetFirst(); c; c = c->next) {
        MStlContourPoint* first = c->GetFirst();
        MStlContourPoint* r = first;
        // The count ends the walk even if the last point's next leads back to the first. The
        // list's size before each push is the new entry's index, which becomes its order.
        for (int32_t k = 0; r && k < c->GetCount(); ++k, r = r->next)
            m_borderPoints.push_back(EntryOf(r->point, nullptr, m_borderPoints.size()));
        r = first;
        for (int32_t k = 0; r && k < c->GetSegmentCount(); ++k) {
            // Past the last point the segment returns to the first: four points with four segments
            // give 0-1, 1-2, 2-3, 3-0, while a count of three stops before the closing one.
            MStlContourPoint* n = r->next ? r->next : first;
            m_segments.push_back(EntryOf(r->point, n->point, m_segments.size()));
            r = n;
        }
    }
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->fanCount == 0)
            m_free.push_back(EntryOf(p, nullptr, m_free.size()));
    m_borderPointTree = TreeOf(m_borderPoints);
    m_segmentTree = TreeOf(m_segments);
    m_freeTree = TreeOf(m_free);
}

NearestFeatureTreeProperty::NearestFeatureTreeProperty(MStlBase* mesh) : IStlDependency(mesh)
{
    for (MStlChangeKind kind : {TrackGeometry, TrackTopology, TrackPoints})
        slot.AddSlot(&mesh->GetTracker(kind), L"NearestFeatureTree");
}

std::shared_ptr<const NearestFeatureTree> GetNearestFeatureTree(MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    NearestFeatureTreeProperty* property = MStlDependency<NearestFeatureTreeProperty>::GetOrCreate(mesh)->data;
    // The point count too: a point added without a tracker's word still makes the trees old.
    if (!property->slot.CheckEntriesUpToDate() || !property->tree ||
        property->tree->CountMeshPoints() != mesh->GetPointContainer().GetCount()) {
        property->tree = std::make_shared<NearestFeatureTree>(*mesh);
        property->slot.ValidateAll();
    }
    return property->tree;
}

} // namespace MeshQueries
