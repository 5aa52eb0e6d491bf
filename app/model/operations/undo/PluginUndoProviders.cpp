/*
 * Appends two blocks to an undo stream and reads them back: support records, and a compensation
 * status per distinct mesh. Both savers reduce the undo scope to one part per mesh and write a
 * count, then a reference with its data; both restorers read the same fields in the same order and
 * look each reference up in the application's database. The record infos passed in decide whether
 * a block exists at all, so save and restore have to be given matching infos. The support block
 * also depends on hooks held in one shared object, filled from elsewhere before the first save or
 * restore.
 */
#include "model/operations/undo/PluginUndoProviders.h"

#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"

using namespace CorvanCore;

namespace {

// The part an undo reference names while it still lives in the application's database.
Part* FindLiveUndoPart(UndoReference reference)
{
    Application* app = Application::Instance();
    const UndoPersistItems* registry = app && app->GetDatabase() ? app->GetDatabase()->GetUndoPersistItems() : nullptr;
    auto* part = dynamic_cast<Part*>(registry ? registry->Find(reference) : nullptr);
    // The cast gives null for a reference to something other than a part, and a non-null part
    // implies a registry, so the liveness call needs no check of its own.
    return part && registry->IsLive(part) ? part : nullptr;
}

} // namespace

namespace SupportGeneration {

namespace {

bool CarriesSupportRecords(const UndoStateInfo& infos)
{
    const auto* unique = infos.Find<UndoStateInfoUniquePart>();
    // Mask 1, 2 or 3 passes, while 4 gives 4 & 3 = 0 and the block is left out entirely, without
    // even a count.
    return unique && (unique->GetMask() & 0x03) != 0;
}

} // namespace

SupportUndoHooks& GetSupportUndoHooks()
{
    static SupportUndoHooks hooks;
    return hooks;
}

void SupportUndoProvider::SaveUndo(UndoStreamOut& stream, const UndoStateInfo& infos, const UndoScope& scope)
{
    const SupportUndoHooks& hooks = GetSupportUndoHooks();
    if (!CarriesSupportRecords(infos) || !hooks.hasSupport || !hooks.write)
        return;
    std::vector<Part*> parts, distinct;
    CollectPartsOfUndoSet(parts, scope);
    CollectDistinctMeshes(distinct, parts);
    stream.WriteDword(uint32_t(distinct.size()));
    for (Part* part : distinct) {
        MStlBase* mesh = part->GetStl();
        const bool has = mesh && hooks.hasSupport(mesh);
        stream.WriteReference(part);
        // Written for meshes without a support too, so that restoring can take away one added
        // since the save.
        stream.WriteWord(has ? 1 : 0);
        if (has && !hooks.write(*stream.GetFile(), *mesh))
            stream.Fail();
    }
}

void SupportUndoProvider::RestoreUndo(UndoStreamIn& stream, const UndoStateInfo& infos)
{
    const SupportUndoHooks& hooks = GetSupportUndoHooks();
    if (!CarriesSupportRecords(infos) || !hooks.read || !hooks.skip)
        return;
    uint32_t count = 0;
    // Each record holds at least its reference and its has-support value.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 6))
        return;
    const auto& refresh = GetKindScopeServices().refreshSupportRenderer;
    for (uint32_t i = 0; i < count; ++i) {
        UndoReference reference = 0;
        uint16_t has = 0;
        if (!stream.ReadDword(reference) || !stream.ReadWord(has))
            return;
        Part* part = FindLiveUndoPart(reference);
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh) {
            // The support record has no use without a mesh, but the stream must move past it or
            // the next reference would be read from its middle.
            if (has == 1 && !hooks.skip(*stream.GetFile())) {
                stream.Fail();
                return;
            }
            continue;
        }
        if (has == 1) {
            // A damaged record takes no support with it and leaves the stream at the next.
            if (!hooks.read(*stream.GetFile(), *mesh))
                stream.Fail();
        } else if (hooks.removeSupport) {
            hooks.removeSupport(mesh);
        }
        // Runs after a read, a failed read and a removal alike, since the mesh's support may have
        // changed in each case.
        if (refresh)
            refresh(mesh);
    }
}

} // namespace SupportGeneration

namespace ZCompensation {

Status GetStatus(const Part& part)
{
    return CorvanCore::GetZCompensationStatus(&part);
}

void SetStatus(Part& part, Status status)
{
    // A part without a unique part is left unchanged.
    if (part.GetUniquePart())
        CorvanCore::SetZCompensationStatus(&part, status);
}

void ZCompensateUndoProvider::SaveUndo(UndoStreamOut& stream, const UndoStateInfo& infos, const UndoScope& scope)
{
    if (!infos.Find<UndoStateInfoUniquePart>())
        return;
    std::vector<Part*> parts, distinct;
    CollectPartsOfUndoSet(parts, scope);
    CollectDistinctMeshes(distinct, parts);
    stream.WriteDword(uint32_t(distinct.size()));
    for (Part* part : distinct) {
        stream.WriteReference(part);
        stream.WriteDword(uint32_t(GetStatus(*part)));
    }
}

void ZCompensateUndoProvider::RestoreUndo(UndoStreamIn& stream, const UndoStateInfo& infos)
{
    if (!infos.Find<UndoStateInfoUniquePart>())
        return;
    uint32_t count = 0;
    // Each record takes 4 + 4 bytes, so a count of 3 needs 24; a count the stream cannot hold ends
    // the restore before any status changes.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 8))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        UndoReference reference = 0;
        uint32_t status = 0;
        if (!stream.ReadDword(reference) || !stream.ReadValue(status))
            return;
        // Both fields are already consumed here, so a reference that finds no part does not shift
        // the following records.
        if (Part* part = FindLiveUndoPart(reference))
            SetStatus(*part, Status(status));
    }
}

ZCompensationParameters::ZCompensationParameters()
{
    angleCorrectionFactors.reserve(7);
    // For k = 2 the angle is 30 degrees and 1 - 0.5 = 0.5; for k = 4 it is 60 degrees and 1 -
    // 0.866 = 0.134.
    angleCorrectionFactors = {1.0f, 0.74f, 0.5f, 0.293f, 0.134f, 0.034f, 0.0f};
}

} // namespace ZCompensation
