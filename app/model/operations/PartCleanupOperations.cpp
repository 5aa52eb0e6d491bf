/*
 * Implements three undoable steps on parts: giving them material colours, deleting repeated
 * triangles and colouring meshes by angle. The colour step works from its own map of parts. The
 * two mesh steps start from the undo scope, validate it in _PreOperation and reduce it to one part
 * per mesh before they touch triangles or colours, then set the file sync state of the unique
 * part.
 */
#include "model/operations/parts/PartCleanupOperations.h"

#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace {

// The wireframe angle in degrees, refreshed first when the mesh is in memory.
float WireframeAngle(MStlBase* mesh)
{
    // Only a mesh in standard storage gets its wireframe built and refreshed; in another state an
    // existing wireframe is read as it is, and without one the default angle is used.
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
        wireframe.Refresh();
        return wireframe.GetAngle();
    }
    if (const MStlDataWireFrame* wireframe = mesh->GetWireframe())
        return wireframe->GetAngle();
    return MStlDataWireFrame::DEFAULT_ANGLE;
}

void MarkDiffersFromFile(Part* part)
{
    if (UniquePart* unique = part->GetUniquePart())
        unique->SetOriginalFileSyncState(true);
}

} // namespace

OperationPartMaterial::OperationPartMaterial() : OperationUndoFile(142)
{
    m_name = LoadResourceText(35173);
}

bool OperationPartMaterial::_PreOperation()
{
    // A map holding just null parts passes this test, and the operation then changes nothing.
    return !m_parameters.materials.empty();
}

bool OperationPartMaterial::_DoOperation()
{
    for (const auto& [part, colours] : m_parameters.materials) {
        if (!part)
            continue;
        LogUtilities::LogParameters(hvn::win::FormatW(
            L"Applying material: ambient - %08X, diffuse - %08X, specular - %08X, shininess - %f, emissive - %08X "
            L"to the \"%s\" part",
            uint32_t(colours.GetAmbient()), uint32_t(colours.GetDiffuse()), uint32_t(colours.GetSpecular()),
            double(colours.GetShininess()), uint32_t(colours.GetEmissive()), part->GetName().c_str()));
        if (PartMaterial* material = GetOrCreatePartMaterial(*part))
            material->SetColors(colours);
    }
    return true;
}

// The scope comes from the map, so the parts saved are the ones recoloured. The state list is
// emptied first because each further call, before or after the operation, would otherwise add
// another entry.
bool OperationPartMaterial::SaveState(bool before)
{
    UndoScope scope;
    for (const auto& entry : m_parameters.materials)
        if (entry.first)
            scope.insert(entry.first);
    m_infos.Clear();
    m_infos.Add(new UndoStateInfoPart(16));
    return SaveScope(before, scope, m_infos);
}

bool OperationRemoveIdenticalTriangles::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationRemoveIdenticalTriangles::_DoOperation()
{
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    ResolveSharedMeshesSecondMode(parts, selected);
    // Two parts sharing a mesh would otherwise have it processed twice.
    KeepOnePartPerMesh(parts);
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        HistoryUtilities::ScopedOperationEvent event(mesh, 51);
        // The mask keeps the low byte: a mode of 258 (0x102) arrives as 2. The event object lives
        // until the end of this loop pass, so it spans the removal.
        RemoveIdenticalTriangles(*mesh, int8_t(m_parameters.sameOrientationMode & 0xFF),
                                 m_parameters.oppositeOrientationMode);
        MarkDiffersFromFile(part);
    }
    return true;
}

bool OperationAutoColorPart::_PreOperation()
{
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationAutoColorPart::_DoOperation()
{
    std::vector<Part*> selected, parts;
    CollectPartsOfUndoSet(selected, m_undoScope);
    // Each mesh once; copies outside the selection keep their colours.
    ResolveSharedMeshes(parts, selected);
    KeepOnePartPerMesh(parts);
    for (Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        AutoColorByAngle(*mesh, WireframeAngle(mesh));
        MarkMeshRevisionChanged(mesh);
        MarkDiffersFromFile(part);
    }
    return true;
}
