/*
 * Decides whether a platform can be exported, by a collision test over its parts and an envelope
 * test over the box that encloses them. Both gather the parts afresh from the data set and keep no
 * state between calls, so neither depends on the other having run. A failed test reports through
 * Warn and returns false; a null platform counts as one without parts and passes both.
 */
#include "machines/editions/pages/platform/PlatformChecks.h"

#include <utility>
#include <vector>

#include "model/operations/commands/DocumentOperations.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"

namespace Corvan::Editions {

namespace {

std::vector<CorvanCore::Part*> PlatformParts(const CorvanCore::DataSet* platform)
{
    std::vector<CorvanCore::Part*> parts;
    if (platform)
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(platform))
            parts.push_back(part);
    return parts;
}

void Warn(const PlatformWarning& warn, unsigned textId)
{
    // Calling an empty std::function throws, so the checks' default argument ends in the message
    // box.
    if (warn)
        warn(textId);
    else
        AfxMessageBox(UINT(textId), MB_OK | MB_ICONWARNING);
}

} // namespace

bool PartsCollide(const std::vector<CorvanCore::Part*>& parts)
{
    if (parts.size() < 2)
        return false;
    std::vector<Operations::CollisionEntry> entries;
    std::vector<CorvanCore::Part*> owners;
    Operations::AddPartCollisionEntries(parts, entries, owners);
    std::vector<std::pair<size_t, size_t>> pairs;
    return Operations::FindCollidingEntries(entries, pairs) && !pairs.empty();
}

bool CheckPartsDoNotCollide(const CorvanCore::DataSet* platform, const PlatformWarning& warn)
{
    if (!PartsCollide(PlatformParts(platform)))
        return true;
    Warn(warn, kPartsCollideWarning);
    return false;
}

bool CheckPartsInsideBuildEnvelope(const CorvanCore::DataSet* platform, const PlatformWarning& warn)
{
    CorvanCore::IntegerBox all;
    for (CorvanCore::Part* part : PlatformParts(platform)) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        all.Unite(box);
    }
    // Tested before the machine is looked up, so a platform without parts passes even when it has
    // no machine.
    if (!all.IsNonEmpty())
        return true;
    const MachineLayer::IMachine* machine = MachineLayer::GetMachine(platform);
    if (machine && MachineLayer::IsBoxInEnvelope(all, machine))
        return true;
    Warn(warn, kPartsOutsideEnvelopeWarning);
    return false;
}

} // namespace Corvan::Editions
