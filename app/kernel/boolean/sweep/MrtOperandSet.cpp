/*
 * Keeps one record per operand mesh and stamps label and flag bytes on the triangles that take
 * part. Both add calls go through the same steps: find or create the mesh's record, settle the
 * label, then stamp triangle by triangle. Weights and rests attach only to a mesh already added;
 * for another mesh the call does nothing. The masks are built on each mesh's own mask list, so the
 * meshes must outlive the set.
 */
#include "kernel/boolean/sweep/MrtOperandSet.h"

#include <algorithm>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"

// One axis with a gap is enough. Boxes that only touch are no rest: with taken x from 0 to 10, a
// triangle from 10 to 15 is not separated on x, one from 11 to 15 is.
bool MrtMeshRest::IsRest(const MStlTriangle& t) const
{
    const TriangleBoxTree::TriangleBox b = TriangleBoxTree::ComputeTriangleBox(t);
    for (int axis = 0; axis < 3; ++axis) {
        if (b.v[2 * axis] > taken[2 * axis + 1] || b.v[2 * axis + 1] < taken[2 * axis])
            return true;
    }
    return false;
}

MrtOperandSet::~MrtOperandSet()
{
    // Masks leave their meshes before the set forgets them.
    for (auto& o : m_operands) {
        o->winding.reset();
        o->flags.reset();
        o->labels.reset();
    }
}

MrtOperandSet::Operand& MrtOperandSet::Enter(MStlBase* mesh, bool takePart, bool fixed)
{
    // A mesh added again keeps its serial, masks and winding bytes; only the operand's two
    // switches follow the latest call.
    if (Operand* o = Find(mesh)) {
        o->takePart = takePart;
        o->fixed = fixed;
        return *o;
    }
    auto o = std::make_unique<Operand>();
    o->mesh = mesh;
    o->serial = uint32_t(m_operands.size());
    o->takePart = takePart;
    o->fixed = fixed;
    o->labels = std::make_unique<MrtTriangleByteMask>(&mesh->GetMasks(), uint8_t(0));
    o->flags = std::make_unique<MrtTriangleByteMask>(&mesh->GetMasks(), uint8_t(0));
    o->winding = std::make_unique<MrtTriangleByteMask>(&mesh->GetMasks(), kMrtWindingUnset);
    // The map's plain pointer stays valid when the vector grows, since the record itself lives on
    // the heap.
    Operand* raw = o.get();
    m_operands.push_back(std::move(o));
    m_byMesh[mesh] = raw;
    return *raw;
}

// In a new set the first kNextLabel gives 1; after an explicit 5 the next gives 6. A lower
// explicit label leaves the highest as it is.
uint8_t MrtOperandSet::ResolveLabel(uint8_t label)
{
    if (label == kNextLabel)
        label = uint8_t(m_highest + 1);
    m_highest = std::max(m_highest, int8_t(label));
    return label;
}

void MrtOperandSet::Stamp(Operand& o, MStlTriangle* t, uint8_t label, bool takePart, bool fixed)
{
    o.labels->SetInfo(*t, label);
    uint8_t f = o.flags->GetInfo(*t);
    // Other bits survive: 0x0D stamped as fixed only becomes 0x04, then 0x06.
    f = uint8_t((f & ~(MRT_TRI_TAKE_PART | MRT_TRI_FIXED | MRT_TRI_REPLACED)) | (takePart ? MRT_TRI_TAKE_PART : 0) |
                (fixed ? MRT_TRI_FIXED : 0));
    o.flags->SetInfo(*t, f);
}

uint8_t MrtOperandSet::AddMesh(MStlBase* mesh, bool takePart, bool fixed, uint8_t label)
{
    if (!mesh)
        return 0;
    Operand& o = Enter(mesh, takePart, fixed);
    label = ResolveLabel(label);
    MStlTriangleCursor cursor(mesh);
    while (MStlTriangle* t = cursor.Take())
        Stamp(o, t, label, takePart, fixed);
    o.wholeMesh = true;
    o.surfaces.clear();
    o.label = label;
    return label;
}

uint8_t MrtOperandSet::AddSurface(MStlSurface* surface, uint8_t label, bool takePart, bool fixed)
{
    if (!surface || !surface->GetMesh())
        return 0;
    Operand& o = Enter(surface->GetMesh(), takePart, fixed);
    label = ResolveLabel(label);
    for (MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
        Stamp(o, t, label, takePart, fixed);
    // After AddMesh a surface is only restamped, not listed, and a surface added twice is listed
    // once.
    if (!o.wholeMesh && std::find(o.surfaces.begin(), o.surfaces.end(), surface) == o.surfaces.end())
        o.surfaces.push_back(surface);
    return label;
}

void MrtOperandSet::SetWeightMask(MStlBase* mesh, MrtTriangleWeightMask* weights)
{
    if (Operand* o = Find(mesh))
        o->weights = weights;
}

void MrtOperandSet::SetMeshRest(MStlBase* mesh, const MrtMeshRest* rest)
{
    if (Operand* o = Find(mesh))
        o->rest = rest;
}

MrtOperandSet::Operand* MrtOperandSet::Find(const MStlBase* mesh) const
{
    const auto it = m_byMesh.find(mesh);
    return it == m_byMesh.end() ? nullptr : it->second;
}

uint8_t MrtOperandSet::GetGroupLabel(const MStlTriangle& t) const
{
    const Operand* o = Find(t.GetMesh());
    return o ? o->labels->GetInfo(t) : 0;
}

uint8_t MrtOperandSet::GetFlags(const MStlTriangle& t) const
{
    const Operand* o = Find(t.GetMesh());
    return o ? o->flags->GetInfo(t) : 0;
}
