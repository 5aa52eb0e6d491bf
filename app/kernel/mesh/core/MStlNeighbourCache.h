#pragma once
// Per-mesh answers to "which triangle lies across this edge", kept per triangle edge in
// data masks once built, refreshed lazily after points changed.
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

class MStlBase;

class MStlNeighbourCache {
public:
    explicit MStlNeighbourCache(MStlBase* mesh);
    MStlNeighbourCache(const MStlNeighbourCache&) = delete;
    MStlNeighbourCache& operator=(const MStlNeighbourCache&) = delete;
    ~MStlNeighbourCache();

    // Creates the per-edge masks (nothing cached yet).
    void Build();
    bool IsBuilt() const { return m_built; }
    void ReleaseMasks();
    void Refresh();
    // The triangle across edge k of t (null: open or ambiguous edge), also stored in `answer`.
    MStlTriangle* FindNeighbour(MStlTriangle* t, int k, MStlTriangle** answer = nullptr);
    // The same query in the form (result, triangle, edge).
    void GetNeighbour(MStlTriangle** result, MStlTriangle* t, int i) { FindNeighbour(t, i, result); }
    void RefreshPoint(MStlPoint* p);
    // True when no partner was found.
    bool PickByPosition();
    bool PickBySurface();

    bool IsAmbiguous() const { return m_ambiguous; }
    bool GetPickBySurface() const { return m_pickBySurface; }
    void SetPickBySurface(bool v) { m_pickBySurface = v; }
    MStlTriangle* GetAnswer() const { return m_answer ? *m_answer : nullptr; }
    MStlEdgeQuery& GetQuery() { return m_query; }
    MCacheSlot& GetSlot() { return m_slot; }
    bool IsEdgeCached(const MStlTriangle* t, int k) const { return m_built && m_bits[k]->GetInfo(*t); }

    float wireframeAngle = 0.0f;
    float wireframeCosine = 1.0f;

private:
    MStlBase* m_mesh;
    MCacheSlot m_slot;
    bool m_built = false;
    bool m_pickBySurface = true;
    bool m_ambiguous = false;
    MStlTriangle* m_queryTriangle = nullptr;
    MStlTriangle* m_ownAnswer = nullptr;
    MStlTriangle** m_answer = &m_ownAnswer;
    MDataMaskBits<MStlTriangle>* m_bits[3] = {nullptr, nullptr, nullptr};
    MDataMask<MStlTriangle, MStlTriangle*>* m_partners[3] = {nullptr, nullptr, nullptr};
    MStlEdgeQuery m_query;
};
