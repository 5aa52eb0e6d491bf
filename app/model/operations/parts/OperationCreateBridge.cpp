/*
 * Closes a gap in a part's mesh with two triangles over four picked points, split along the edge
 * from b to d. The picked points are turned into list numbers before the part gets its own mesh,
 * and the operation looks them up again in the mesh it will edit. The numbers of the two new
 * triangles are kept, and undo finds and removes them by these, so the calls must run in that
 * order.
 */
#include "model/operations/parts/OperationCreateBridge.h"

#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/regions/MStlMemberOperator.h"
#include "model/operations/assemblies/AssemblyHelpers.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"

namespace CorvanCore {

namespace {

constexpr uint32_t kCreateBridgeName = 41009;
constexpr int32_t kCreateBridgeEvent = 71;

} // namespace

void OperationCreateBridge::GetName(std::wstring& name)
{
    name = LoadResourceText(kCreateBridgeName);
}

bool OperationCreateBridge::_PreOperation()
{
    const OperationCreateBridgeParameters& p = m_parameters;
    m_part = p.part;
    m_mesh = m_part ? m_part->GetStl() : nullptr;
    if (!m_mesh || !p.a || !p.b || !p.c || !p.d)
        return false;
    {
        // The numbers must be taken before the next step, which can leave the part with another
        // mesh where the picked pointers would not belong.
        MStlPointIndexingScope numbering(m_mesh);
        MStlPoint* const picked[4] = {p.a, p.b, p.c, p.d};
        for (int i = 0; i < 4; ++i)
            m_points[i] = picked[i]->GetListIndex();
    }
    m_part = Operations::GiveOwnMeshBeforeEdit(m_part);
    m_mesh = m_part->GetStl();
    return m_mesh != nullptr;
}

bool OperationCreateBridge::_DoOperation()
{
    if (!m_part || !m_mesh)
        return false;
    MStlPoint* points[4] = {};
    {
        // The table is needed only for the lookup and is gone before triangles are added.
        MStlPointTableScope table(m_mesh);
        for (int i = 0; i < 4; ++i)
            points[i] = table.At(m_points[i]);
    }
    // Every corner found, and no two the same point.
    for (int i = 0; i < 4; ++i) {
        if (!points[i])
            return false;
        for (int j = 0; j < i; ++j)
            if (points[j] == points[i])
                return false;
    }
    MStlPoint *a = points[0], *b = points[1], *c = points[2], *d = points[3];

    HistoryUtilities::ScopedOperationEvent event(m_mesh, kCreateBridgeEvent);
    LogUtilities::LogParameters(
        hvn::win::FormatW(L"Create Bridge: [%d %d %d] [%d %d %d] [%d %d %d] [%d %d %d], part: %s", a->x, a->y, a->z,
                          b->x, b->y, b->z, c->x, c->y, c->z, d->x, d->y, d->z, m_part->GetName().c_str()));
    MRuzIvoerOperator* repair = MRuzIvoerOperator::Get(m_mesh);
    MStlTriangle* first = AddTriangleOrientedByNeighbours(a, b, d, repair);
    // The second triangle is tried only once the first exists; both share the edge b-d.
    MStlTriangle* second = first ? AddTriangleOrientedByNeighbours(b, c, d, repair) : nullptr;
    if (!first || !second) {
        // A half-built bridge is taken back, so failure leaves neither triangle nor event behind.
        if (first)
            m_mesh->RemoveTriangle(first);
        event.Discard();
        return false;
    }
    if (m_parameters.mark)
        if (StlMarking* marking = m_part->GetMarking()) {
            marking->Mark(first);
            marking->Mark(second);
        }
    // Numbered only after both triangles are in the mesh, so that the stored numbers count them.
    MStlTriangleIndexingScope numbering(m_mesh);
    m_triangles[0] = first->GetListIndex();
    m_triangles[1] = second->GetListIndex();
    return true;
}

bool OperationCreateBridge::RestoreStateBefore()
{
    if (!m_mesh)
        return false;
    MStlTriangle* found[2] = {};
    {
        // The numbers lead back to the same triangles only while the list has the order it had
        // after the operation.
        MStlTriangleIndexingScope numbering(m_mesh);
        m_mesh->ForEachTriangle([&](MStlTriangle* t) {
            for (int i = 0; i < 2; ++i)
                if (m_triangles[i] >= 0 && t->GetListIndex() == m_triangles[i])
                    found[i] = t;
        });
    }
    // Both must be found before either is removed, so a failed undo leaves the mesh as it was.
    // Removal also waits until the walk over the triangles has ended.
    if (!found[0] || !found[1])
        return false;
    m_mesh->RemoveTriangle(found[0]);
    m_mesh->RemoveTriangle(found[1]);
    return true;
}

} // namespace CorvanCore
