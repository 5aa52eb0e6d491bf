#include "document/parts/Nesting.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>

#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "document/commands/LockedAreas.h"
#include "kernel/geometry/Saturate.h"
#include "machines/MSAXMachine.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"

using namespace CorvanCore;

namespace {


int32_t Extent(int32_t a, int32_t b) { return geo::SaturateToInt32(std::llabs(int64_t(b) - int64_t(a))); }

// Turns the document's notifier back on when the scope ends, a throwing move included.
class NotifierPause {
public:
    NotifierPause() : m_notifier(GetDocumentNotifier())
    {
        if (m_notifier && m_notifier->IsEnabled()) {
            m_notifier->SetEnabled(false);
            m_paused = true;
        }
    }
    ~NotifierPause()
    {
        if (m_paused)
            m_notifier->SetEnabled(true);
    }
    NotifierPause(const NotifierPause&) = delete;
    NotifierPause& operator=(const NotifierPause&) = delete;

private:
    MNotifier* m_notifier;
    bool m_paused = false;
};

constexpr int32_t kPartsChangedNotification = 9;
constexpr uint32_t kTryLargerPlatform = 34840;
// The kind of the translate tool's moves, so that each unit's move is an undo step like them.
constexpr int32_t kTranslationKind = 40;

// A unit's move inside a step that records the parts afterwards: the parts and the user
// coordinate systems on them, as the row arrangement after import moves them.
void MoveWithinStep(const std::vector<Part*>& parts, const int32_t offset[3])
{
    const auto& attached = GetPartOperationServices().translateAttachedSystems;
    const double vector[3] = {double(offset[0]), double(offset[1]), double(offset[2])};
    for (Part* part : parts) {
        part->Translate(offset[0], offset[1], offset[2]);
        if (attached)
            attached(part, vector);
    }
}

} // namespace

void MStlNester::SetRectangularPlatform(int32_t xMax, int32_t xMin, int32_t yMin, int32_t yMax, int32_t height)
{
    SetRectangle(xMin, yMin, xMax, yMax, height);
}

void MStlNester::SetCircularPlatform(int32_t radius, int32_t centreX, int32_t centreY, int32_t height)
{
    // The nester's own set-up sums in 32 bits; a platform at the edge of the range
    // saturates instead.
    platformShape = Circle;
    platformCentreX = centreX;
    platformCentreY = centreY;
    platformRadius = radius;
    platformMaxZ = height;
    platformMinX = geo::SaturateToInt32(int64_t(centreX) - radius);
    platformMaxX = geo::SaturateToInt32(int64_t(centreX) + radius);
    platformMinY = geo::SaturateToInt32(int64_t(centreY) - radius);
    platformMaxY = geo::SaturateToInt32(int64_t(centreY) + radius);
}

void MStlNester::AddObjects(const std::vector<Part*>& parts, DataSet* set)
{
    CompositeObjects units;
    BuildCompositeObjects(parts, units);
    MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    if (LockedAreas::Manager* areas = machine ? LockedAreas::GetManager(machine) : nullptr; areas && areas->AreEnabled())
        for (const auto& [name, unit] : areas->GetUnits()) {
            const int32_t* b = unit ? unit->GetBox() : nullptr;
            if (!b || b[0] > b[1] || b[2] > b[3] || b[4] > b[5])
                continue; // an area without a solid blocks nothing
            AddObstacle(Extent(b[0], b[1]), Extent(b[2], b[3]), Extent(b[4], b[5]), b[0], b[2], b[4]);
        }
    for (const std::shared_ptr<ICompositeObject>& unit : units) {
        IntegerBox box;
        unit->GetBoundingBox(box, true);
        if (!box.IsNonEmpty())
            continue; // nothing to place
        std::unique_ptr<MNestBox> made = CreateBox();
        auto* nestBox = static_cast<MStlNestBox*>(made.get());
        nestBox->object = unit;
        nestBox->sizeX = Extent(box[0], box[1]);
        nestBox->sizeY = Extent(box[2], box[3]);
        nestBox->sizeZ = Extent(box[4], box[5]);
        nestBox->x = box[0];
        nestBox->y = box[2];
        nestBox->z = box[4];
        nestBox->priority = 0;
        nestBox->fixed = false;
        nestBox->reserved = int32_t(boxes.size());
        boxes.push_back(std::move(made));
    }
    m_unplaced.clear();
}

int32_t MStlNester::ApplyPlacement(bool ownSteps)
{
    m_unplaced.clear();
    int32_t moved = 0;
    {
        const NotifierPause pause;
        const auto& translate = GetPartOperationServices().translateCompositeObjects;
        const uint8_t relative[4] = {1, 0, 0, 0};
        std::vector<Part*> parts;
        for (MNestBox* box : sortedBoxes) {
            auto* nestBox = dynamic_cast<MStlNestBox*>(box);
            if (!nestBox || nestBox->fixed || !nestBox->object)
                continue;
            const size_t at = size_t(nestBox->order);
            const bool placed = at < best.records.size() && best.records[at].placed;
            if (!placed || (ownSteps && !translate)) {
                m_unplaced.push_back(nestBox->object);
                continue;
            }
            const MNestPlacement& r = best.records[at];
            const int32_t offset[3] = {geo::SaturateToInt32(int64_t(r.x) - nestBox->x), geo::SaturateToInt32(int64_t(r.y) - nestBox->y),
                                       geo::SaturateToInt32(int64_t(r.z) - nestBox->z)};
            parts.clear();
            nestBox->object->AppendParts(parts);
            if (!ownSteps) {
                MoveWithinStep(parts, offset);
                ++moved;
                continue;
            }
            // A refused move is the operation manager's to report; the others still move.
            if (translate(parts, offset, relative, kTranslationKind))
                ++moved;
        }
    }
    if (moved > 0)
        PostDocumentNotification(kPartsChangedNotification, nullptr);
    return moved;
}

NestingGaps DefaultNestingGaps()
{
    const int32_t gap = geo::SaturateToInt32(10 * int64_t(StdBase::MInternalUnits::Get()));
    return NestingGaps{gap, gap};
}

bool NestPartsOnPlatform(const std::vector<Part*>& parts, DataSet* set)
{
    return NestPartsOnPlatform(parts, set, DefaultNestingGaps());
}

bool NestPartsOnPlatform(const std::vector<Part*>& parts, DataSet* set, const NestingGaps& gaps)
{
    return NestParts(parts, set, NestingRun{gaps, true}) == NestingOutcome::Placed;
}

NestingOutcome NestParts(const std::vector<Part*>& parts, DataSet* set, const NestingRun& run)
{
    const NestingGaps& gaps = run.gaps;
    if (parts.empty())
        return NestingOutcome::NotPlaced;
    const MachineLayer::IMachine* machine = set ? MachineLayer::GetMachine(set) : nullptr;
    static const MSAXMachine fallback;
    const MSAXMachine& definition = machine ? machine->GetMachineDefinition() : fallback;
    const MSAXMachinePlatform& platform = definition.GetPlatform();
    int32_t origin[3];
    definition.GetOriginPoint(origin);

    MStlNester nester;
    const bool round = platform.shape == MSAXMachinePlatform::Circle;
    const int32_t height = std::abs(platform.envelope.Dz);
    const int32_t radius = std::abs(platform.envelope.D) / 2;
    const auto setPlatform = [&](int32_t factor) {
        if (round)
            nester.SetCircularPlatform(geo::SaturateToInt32(int64_t(radius) * factor), origin[0], origin[1], height);
        else
            nester.SetRectangularPlatform(geo::SaturateToInt32(origin[0] + int64_t(platform.envelope.Dx) * factor), origin[0],
                                          origin[1], geo::SaturateToInt32(origin[1] + int64_t(platform.envelope.Dy) * factor),
                                          height);
    };
    setPlatform(1);
    nester.spacingXY = nester.spacingZ = std::max(gaps.betweenParts, 0);
    nester.edgeMargin = std::max(gaps.toBorder, 0);
    nester.baseZ = origin[2];
    nester.allowStacking = false;
    nester.allowRotation = false;
    nester.optimise = false; // each window ends at its first complete placement
    for (Part* part : run.obstacles) {
        const IntegerBox b = part ? GetExactPartBox(part) : IntegerBox();
        if (b.IsNonEmpty())
            nester.AddObstacle(Extent(b[0], b[1]), Extent(b[2], b[3]), Extent(b[4], b[5]), b[0], b[2], b[4]);
    }
    nester.AddObjects(parts, set);
    if (nester.boxes.empty())
        return NestingOutcome::NotPlaced;
    std::atomic<bool> stop{false};
    nester.cancel = &stop;
    const auto allPlaced = [&] {
        // One level per search, so that the question between two searches stands alone.
        MProgress progress(0.0, 100.0);
        // Each report goes through the progress, which lets its window take a Cancel click.
        nester.progress = [&](double done) {
            progress.Increment(std::max(0.0, 100.0 * done - progress.GetPosition()));
            stop.store(MProgress::GetAbortFlag(), std::memory_order_relaxed);
        };
        nester.Nest();
        nester.progress = nullptr;
        return nester.best.count == int32_t(nester.boxes.size());
    };
    if (!allPlaced()) {
        if (nester.cancelled)
            return NestingOutcome::Cancelled;
        if (!run.askLargerPlatform) {
            nester.ApplyPlacement(run.ownSteps);
            if (run.unplaced)
                for (const std::shared_ptr<ICompositeObject>& unit : nester.GetUnplacedObjects())
                    unit->AppendParts(*run.unplaced);
            return NestingOutcome::NotPlaced;
        }
        if (AfxMessageBox(kTryLargerPlatform, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return NestingOutcome::NotPlaced;
        setPlatform(2);
        if (!allPlaced())
            return nester.cancelled ? NestingOutcome::Cancelled : NestingOutcome::NotPlaced;
    }
    if (nester.cancelled)
        return NestingOutcome::Cancelled;
    return nester.ApplyPlacement(run.ownSteps) == int32_t(nester.boxes.size()) ? NestingOutcome::Placed
                                                                               : NestingOutcome::NotPlaced;
}
