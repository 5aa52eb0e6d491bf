/*
 * Keeps one group identifier per triangle and hands it on when a triangle is made from another.
 * The triangle-created event leads to Set, which also invalidates the cached groups and border.
 */
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"

namespace {
using FaceGroupDependency = MStlDependency<MStlBaseFaceGroupInfo>;
}

MStlBaseFaceGroupInfo::MStlBaseFaceGroupInfo(MStlBase* mesh)
    : IStlDependency(mesh), m_mesh(mesh), m_ids(&mesh->GetMasks(), 0u),
      m_groupsSlot(&mesh->GetTracker(TrackTopology), L"Face groups"),
      m_borderSlot(&mesh->GetTracker(TrackTopology), L"Face group border")
{
    Attach(mesh);
    Subscribe(STL_EVENT_TRIANGLE_CREATED);
}

MStlBaseFaceGroupInfo::~MStlBaseFaceGroupInfo()
{
    m_groupsSlot.UnregisterCacheSlot();
    m_borderSlot.UnregisterCacheSlot();
}

void MStlBaseFaceGroupInfo::Notify(int event, void* data)
{
    if (event != STL_EVENT_TRIANGLE_CREATED || !data)
        return;
    const auto* r = static_cast<MStlEventTriangleCreated*>(data);
    // A source on another mesh carries that mesh's own numbering, so nothing is taken over from
    // it.
    if (!r->triangle || !r->source || r->triangle->GetMesh() != m_mesh || r->source->GetMesh() != m_mesh)
        return;
    Set(*r->triangle, Get(*r->source));
}

void MStlBaseFaceGroupInfo::Set(MStlTriangle& t, uint32_t id)
{
    uint32_t& v = m_ids.GetInfo(t);
    if (v == id)
        return;
    // Set never lowers the maximum: 9 followed by 2 on the same triangle leaves it at 9.
    if (id > m_maxID)
        m_maxID = id;
    v = id;
    m_groupsSlot.Invalidate();
    m_borderSlot.Invalidate();
}

MStlBaseFaceGroupInfo* MStlBaseFaceGroupInfo::Find(MStlBase* mesh)
{
    return mesh ? FaceGroupDependency::FindData(mesh) : nullptr;
}

MStlBaseFaceGroupInfo* MStlBaseFaceGroupInfo::Replace(MStlBase* mesh)
{
    // Removing first keeps Find from meeting two informations on one mesh.
    Remove(mesh);
    return FaceGroupDependency::Create(mesh)->data;
}

void MStlBaseFaceGroupInfo::Remove(MStlBase* mesh)
{
    if (mesh)
        FaceGroupDependency::DetachAll(mesh);
}
