/*
 * Fills caches of triangle contexts with their box trees and keeps ordered sets of records that
 * refer to contexts and plane boxes. The tree holds pointers into the cache's own array, so array
 * and tree are replaced together. A set owns none of the contexts, boxes or caches it is given: it
 * keeps their addresses, and they must outlive it. Single records and added caches are stored
 * apart and come together here just in the count.
 */
#include "support/ObstacleSets.h"

#include <algorithm>
#include <functional>
#include "kernel/mesh/core/MStlBase.h"

namespace {

bool PointerLess(const void* a, const void* b)
{
    return std::less<const void*>()(a, b);
}

} // namespace

BoxTreeCore::Box ObstacleBox(const TriangleContext* c)
{
    BoxTreeCore::Box b;
    b.v[0] = c->xmin, b.v[1] = c->xmax, b.v[2] = c->ymin, b.v[3] = c->ymax, b.v[4] = c->zmin, b.v[5] = c->zmax;
    return b;
}

void ObstacleCache::Clear()
{
    m_tree.reset();
    std::vector<TriangleContext>().swap(m_contexts);
    m_bounds = BoxTreeCore::Box();
    mesh.reset();
}

bool ObstacleCache::Fill(std::vector<TriangleContext> contexts, const std::function<bool()>& stop)
{
    m_tree.reset();
    m_contexts = std::move(contexts);
    m_bounds = BoxTreeCore::Box();
    std::vector<const TriangleContext*> items;
    items.reserve(m_contexts.size());
    for (const TriangleContext& c : m_contexts) {
        // The address is taken after the move into m_contexts; growing that vector later would
        // leave the tree with dangling pointers.
        items.push_back(&c);
        int32_t* v = m_bounds.v;
        v[0] = std::min(v[0], c.xmin), v[1] = std::max(v[1], c.xmax);
        v[2] = std::min(v[2], c.ymin), v[3] = std::max(v[3], c.ymax);
        v[4] = std::min(v[4], c.zmin), v[5] = std::max(v[5], c.zmax);
    }
    // The contexts hold their boxes: the tree reads them there instead of keeping copies.
    m_tree = stop ? std::make_unique<BoxTree<TriangleContext>>(items.begin(), items.end(), ObstacleBox, true, false,
                                                               16, stop)
                  : std::make_unique<BoxTree<TriangleContext>>(items.begin(), items.end(), ObstacleBox, true, false, 16);
    if (!m_tree->Stopped())
        return true;
    // Drops the derived mesh too, so a stopped cache keeps nothing half built.
    Clear();
    return false;
}

bool ObstacleSet::Less::operator()(const Entry& a, const Entry& b) const
{
    // X minimum leads, so walking the set goes along x: (0, 5) comes before (0, 9), and that
    // before (1, 2).
    if (a.xmin != b.xmin)
        return a.xmin < b.xmin;
    if (a.xmax != b.xmax)
        return a.xmax < b.xmax;
    if (a.ref != b.ref)
        return PointerLess(a.ref, b.ref);
    return PointerLess(a.surface, b.surface);
}

ObstacleSet::Entry MakeObstacleEntry(TriangleContext* c)
{
    return ObstacleSet::Entry{c->xmin, c->xmax, c->triangle, c->surface, c, nullptr};
}

ObstacleSet::Entry MakeObstacleEntry(PlaneQueryBox* b)
{
    return ObstacleSet::Entry{b->xmin, b->xmax, b->plane, b->surface, nullptr, b};
}

bool ObstacleSet::Insert(TriangleContext* context)
{
    // On a duplicate the record already present stays and the result is false, as for null.
    return context && m_entries.insert(MakeObstacleEntry(context)).second;
}

bool ObstacleSet::Insert(PlaneQueryBox* box)
{
    return box && m_entries.insert(MakeObstacleEntry(box)).second;
}

bool ObstacleSet::AddCache(const ObstacleCache* cache)
{
    // Compared by address: two caches with equal contents would both be added.
    if (!cache || cache->Empty() || std::find(m_caches.begin(), m_caches.end(), cache) != m_caches.end())
        return false;
    m_caches.push_back(cache);
    return true;
}

size_t ObstacleSet::Size() const
{
    size_t n = m_entries.size();
    for (const ObstacleCache* c : m_caches)
        n += c->Count();
    return n;
}

std::vector<PlaneQueryBox*> ObstacleSet::PlaneBoxes() const
{
    std::vector<PlaneQueryBox*> out;
    for (const Entry& e : m_entries)
        if (e.plane)
            out.push_back(e.plane);
    return out;
}
