#include "model/operations/undo/PluginUndoProviders.h"

#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"

using namespace CorvanCore;

namespace ZCompensation {

Status GetStatus(const Part& part)
{
    return CorvanCore::GetZCompensationStatus(&part);
}

void SetStatus(Part& part, Status status)
{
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
    if (!stream.ReadValue(count) || !stream.CanHold(count, 8))
        return;
    Application* app = Application::Instance();
    const UndoPersistItems* registry = app && app->GetDatabase() ? app->GetDatabase()->GetUndoPersistItems() : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        UndoReference reference = 0;
        uint32_t status = 0;
        if (!stream.ReadDword(reference) || !stream.ReadValue(status))
            return;
        IUndoPersist* object = registry ? registry->Find(reference) : nullptr;
        if (auto* part = dynamic_cast<Part*>(object); part && registry->IsLive(part))
            SetStatus(*part, Status(status));
    }
}

ZCompensationParameters::ZCompensationParameters()
{
    angleCorrectionFactors.reserve(7);
    angleCorrectionFactors = {1.0f, 0.74f, 0.5f, 0.293f, 0.134f, 0.034f, 0.0f};
}

} // namespace ZCompensation
