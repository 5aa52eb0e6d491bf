#pragma once
// Design positions: a mesh may carry the placement its part had when it was designed. The
// operation records the parts' current placements as their design positions, or moves the
// parts back to them, taking along the coordinate systems and measurements attached to the
// parts. Undo restores the active data set's parts, groups, supports and measurements.
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

namespace OriginalPosition {

constexpr int32_t KIND = 39;
// The code measurements hear when their part moved back to its design position.
constexpr int32_t MEASUREMENT_UPDATE_CODE = 41;

struct OriginalPositionParameters {
    // true: record the placements; false: move the parts to their design positions.
    bool store = true;
    // Not owned; must outlive the execution.
    const std::vector<CorvanCore::Part*>* parts = nullptr;
};

// What the coordinate systems, measurements and the document do when parts move back;
// subsystems that own them install these. Unset: nothing happens.
struct OriginalPositionServices {
    std::function<void(CorvanCore::Part*, const MMTransformMatrix& delta)> moveCoordinateSystems;
    std::function<void(int32_t code, CorvanCore::Part*, CorvanCore::DataSet*, const MMTransformMatrix& delta)>
        updateMeasurements;
    std::function<void()> markDocumentModified;
};
OriginalPositionServices& GetOriginalPositionServices();

class OperationOriginalPosition : public CorvanCore::OperationUndoFileBase<OriginalPositionParameters> {
public:
    explicit OperationOriginalPosition(OriginalPositionParameters parameters);

    bool _PreOperation() override { return CheckParts(true); }
    bool _DoOperation() override;
    bool SaveState(bool before) override;

    // The contract, then the support question (34930) or, for grouped parts being moved,
    // the group question (2259).
    virtual bool CheckParts(bool reportToUser);
    bool WillRemoveSupports() const { return m_removeSupports; }

private:
    bool m_removeSupports = false;
};

// The dialog's command: records the design positions of the active data set's selected
// parts.
bool StoreDesignPositionsOfSelection();
// Moves the given parts to their design positions and redraws the views on success.
bool RestoreDesignPositions(const std::vector<CorvanCore::Part*>& parts);

} // namespace OriginalPosition
