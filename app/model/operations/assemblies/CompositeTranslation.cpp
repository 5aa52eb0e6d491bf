/*
 * Moves parts as units, so that the members of one group share a single vector and keep their
 * places relative to each other. TranslateCompositeObjects drives the work: it unpacks the
 * request, settles the target position, groups the parts into units and collects one move per
 * part. BuildCompositeMoves asks a callback for the vector of each unit's box, and the
 * GetCompositeVector overloads supply the two ways to work it out. The finished list runs as one
 * operation, and the document is told only after that succeeds.
 */
#include "model/operations/assemblies/CompositeTranslation.h"

#include <algorithm>
#include <limits>

#include "kernel/geometry/Saturate.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"

namespace CorvanCore {

namespace {

// Far-apart boxes and targets saturate rather than wrap.
int32_t SaturatedDifference(int32_t a, int32_t b)
{
    // The difference is taken in 64 bits because it may not fit 32: 2000000000 less -2000000000 is
    // 4000000000, which ends as 2147483647.
    const int64_t d = int64_t(a) - int64_t(b);
    return geo::SaturateToInt32(d);
}

} // namespace

void GetCompositeVector(const TranslationParameters& p, const IntegerBox& box, int32_t out[3])
{
    const int32_t v[3] = {p.x, p.y, p.z};
    // A box holds minimum and maximum in turn for each axis, so 2 * axis is the minimum. An
    // absolute x of 100 with a box starting at 30 gives 70; a relative x of 100 stays 100 whatever
    // the box.
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = p.relative ? v[axis] : SaturatedDifference(v[axis], box[2 * axis]);
    // Comes after the loop so that it overrides both the relative and the absolute result.
    if (p.keepZ)
        out[2] = 0;
}

void GetCompositeVector(const AdvancedTranslationParameters& p, const IntegerBox& box, int32_t out[3])
{
    const int32_t custom[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The custom coordinate is set first, so a mode outside 0 to 2 keeps it. With a target of
        // 100 and a box from 20 to 60, mode 0 gives 80, mode 1 gives 60 and mode 2 gives 40.
        int32_t reference = custom[axis];
        switch (p.referenceMode[axis]) {
        case 0: reference = box[2 * axis]; break;
        case 1: reference = BoxCentre(box, axis); break;
        case 2: reference = box[2 * axis + 1]; break;
        default: break;
        }
        out[axis] = SaturatedDifference(p.target[axis], reference);
    }
}

void LogTranslation(const TranslationParameters& p)
{
    LogUtilities::LogParameters(std::wstring(p.duplicate ? L"Duplicate and Translate part: " : L"Translate part: ") +
                                L"along vector: [" + std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" " +
                                std::to_wstring(p.z) + L"]");
}

void ResolveDefaultPosition(TranslationParameters& p, const DataSet* set)
{
    // The relative flag is left as the caller set it; the position acts as a destination only when
    // that flag is false.
    if (!p.toDefaultPosition)
        return;
    const std::array<int32_t, 3> position = MachineLayer::GetDefaultPartPosition(set);
    p.x = position[0];
    p.y = position[1];
    p.z = position[2];
}

std::vector<OperationTranslateParts::ItemMove> BuildCompositeMoves(const CompositeObjects& units,
                                                                   const CompositeVector& vector)
{
    std::vector<OperationTranslateParts::ItemMove> moves;
    std::vector<Part*> parts;
    for (const std::shared_ptr<ICompositeObject>& unit : units) {
        if (!unit)
            continue;
        IntegerBox box;
        unit->GetBoundingBox(box, false);
        if (!box.IsNonEmpty())
            continue;
        OperationTranslateParts::ItemMove move;
        // One vector is worked out from the whole unit's box and then reused for its parts. A
        // vector from each part's own box would pull a group apart in an absolute move.
        vector(box, move.offset);
        parts.clear();
        unit->AppendParts(parts);
        for (Part* part : parts) {
            move.item = part;
            moves.push_back(move);
        }
    }
    return moves;
}

bool TranslateCompositeObjects(const std::vector<Part*>& parts, const int32_t offset[3], const uint8_t options[4],
                               int32_t kind)
{
    TranslationParameters p;
    p.x = offset[0];
    p.y = offset[1];
    p.z = offset[2];
    p.relative = options[0] != 0;
    p.duplicate = options[1] != 0;
    p.toDefaultPosition = options[2] != 0;
    p.keepZ = options[3] != 0;
    Application* application = Application::Instance();
    Database* database = application ? application->GetDatabase() : nullptr;
    // Must come before the moves are built, since they read x, y and z from the block.
    ResolveDefaultPosition(p, database ? database->GetActiveDataSet() : nullptr);
    CompositeObjects units;
    BuildCompositeObjects(parts, units);
    const std::vector<OperationTranslateParts::ItemMove> moves = BuildCompositeMoves(p, units);
    if (moves.empty())
        return false;
    auto translate = std::make_unique<OperationTranslateParts>(moves, kind);
    translate->SetDuplicate(p.duplicate);
    // The manager takes a pointer to the interface, so the duplicate flag is set above, while the
    // concrete type is still at hand.
    std::unique_ptr<IOperation> operation = std::move(translate);
    LogTranslation(p);
    if (!ExecuteOperation(operation))
        return false;
    PostDocumentNotification(p.duplicate ? kPartsCopiedCode : kPartsMovedCode, nullptr);
    return true;
}

void InstallCompositeTranslation()
{
    GetPartOperationServices().translateCompositeObjects = TranslateCompositeObjects;
}

} // namespace CorvanCore
