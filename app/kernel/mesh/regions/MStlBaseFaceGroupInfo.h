#pragma once
// Face groups: an unsigned 32-bit group identifier per triangle of a mesh, with the largest
// identifier ever set. Triangles made from another triangle of the same mesh take its
// identifier. The mesh owns the information (a dependency, deleted with the mesh).
#include <cstdint>
#include "kernel/mesh/tracking/MChangeTracker.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;

class MStlBaseFaceGroupInfo : public MStlCallback, public IStlDependency {
public:
    explicit MStlBaseFaceGroupInfo(MStlBase* mesh);
    ~MStlBaseFaceGroupInfo() override;
    void Notify(int event, void* data) override;

    // The mesh's information, or null.
    static MStlBaseFaceGroupInfo* Find(MStlBase* mesh);
    // A new, empty information; the previous one is deleted.
    static MStlBaseFaceGroupInfo* Replace(MStlBase* mesh);
    static void Remove(MStlBase* mesh);

    uint32_t Get(const MStlTriangle& t) const { return m_ids.GetInfo(t); }
    // Raises MaxID (unsigned) and invalidates the cached values when the value changes.
    void Set(MStlTriangle& t, uint32_t id);
    uint32_t GetMaxID() const { return m_maxID; }
    void SetMaxID(uint32_t id) { m_maxID = id; }
    MCacheSlot& GetCachedGroups() { return m_groupsSlot; }
    MCacheSlot& GetCachedBorder() { return m_borderSlot; }
    MStlBase* GetInfoMesh() const { return m_mesh; }

private:
    MStlBase* m_mesh;
    MDataMask<MStlTriangle, uint32_t> m_ids;
    uint32_t m_maxID = 0;
    MCacheSlot m_groupsSlot;
    MCacheSlot m_borderSlot;
};
