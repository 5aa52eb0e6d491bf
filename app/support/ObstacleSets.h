#pragma once
// The geometry support walls are cut against: the part's triangles (one record per
// triangle and surface), the part with its near-vertical faces offset, a cross-section
// cap above the part's lowest point, and the planes' query boxes, gathered in obstacle
// sets; the sweep hands every overlapping (plane, triangle) pair to the triangle cut.
//
// The sweep gives the pairs and the order of each plane's segments that a merge of all
// records by x minimum gives, but finds each plane's triangles through box trees over
// the caches, which outlive rebuilds: a rebuild costs what its planes meet, not the part.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "support/profile/PlaneSegments.h"

class MStlBase;
class MSupport;

BoxTreeCore::Box ObstacleBox(const TriangleContext* context);

// Triangle contexts in one array that never moves once filled, with a box tree over them.
class ObstacleCache {
public:
    ObstacleCache() = default;
    ObstacleCache(const ObstacleCache&) = delete;
    ObstacleCache& operator=(const ObstacleCache&) = delete;

    size_t Count() const { return m_contexts.size(); }
    bool Empty() const { return m_contexts.empty(); }
    const TriangleContext& At(size_t i) const { return m_contexts[i]; }
    size_t IndexOf(const TriangleContext* c) const { return size_t(c - m_contexts.data()); }
    void Clear();
    // Takes the contexts (in their final order) and builds the tree. A build `stop` cuts
    // short leaves the cache empty: false then.
    bool Fill(std::vector<TriangleContext> contexts, const std::function<bool()>& stop = {});
    // Calls visit(const TriangleContext*) for every context whose box meets the box.
    template <class F>
    void Query(const BoxTreeCore::Box& box, F&& visit) const
    {
        if (m_tree)
            m_tree->Query(m_tree->GetRoot(), box, visit);
    }
    // The union of the contexts' boxes.
    const BoxTreeCore::Box& Bounds() const { return m_bounds; }

    // Derived geometry the contexts point into (the offset part, the cap).
    std::unique_ptr<MStlBase> mesh;

private:
    std::vector<TriangleContext> m_contexts;
    std::unique_ptr<BoxTree<TriangleContext>> m_tree;
    BoxTreeCore::Box m_bounds;
};

// An ordered set of records: triangle contexts and plane query boxes, by x minimum, x
// maximum, triangle or plane, surface; a record equal in all four to one present is not
// added. Whole caches may be added: their records count as inserted, once per cache.
class ObstacleSet {
public:
    struct Entry {
        int32_t xmin, xmax;
        const void* ref;
        const void* surface;
        TriangleContext* triangle;
        PlaneQueryBox* plane;
    };
    struct Less {
        bool operator()(const Entry& a, const Entry& b) const;
    };

    bool Insert(TriangleContext* context);
    bool Insert(PlaneQueryBox* box);
    bool AddCache(const ObstacleCache* cache);
    // Records held (those of added caches included).
    size_t Size() const;
    const std::set<Entry, Less>& Entries() const { return m_entries; }
    const std::vector<const ObstacleCache*>& Caches() const { return m_caches; }
    std::vector<PlaneQueryBox*> PlaneBoxes() const;

private:
    std::set<Entry, Less> m_entries;
    std::vector<const ObstacleCache*> m_caches;
};

ObstacleSet::Entry MakeObstacleEntry(TriangleContext* context);
ObstacleSet::Entry MakeObstacleEntry(PlaneQueryBox* box);

// Another part's triangles that meet the box, as walls meet them: as part triangles on no
// surface, whatever support that part has. Null when none does, or the mesh is not in
// standard storage.
std::unique_ptr<ObstacleCache> MakeNeighbourObstacles(MStlBase& mesh, const BoxTreeCore::Box& reach);

// The caches a support keeps between rebuilds.
struct SupportObstacles {
    ObstacleCache part;
    // The part's triangles and surfaces the part cache was made from.
    MCacheSlotSet partSlots;
    // The part as the offset and cap caches saw it: an edit of the part drops both.
    MCacheSlotSet derivedSlots;
    uint64_t partSignature = 0;
    // One offset part per distance, and the cap per height.
    std::map<int32_t, std::unique_ptr<ObstacleCache>> offsets;
    std::map<int32_t, std::unique_ptr<ObstacleCache>> caps;
};
