#pragma once
// Places parts on the build platform without overlap: every unit (a whole group or a part
// in none) becomes one box for the bounding-box nester, the platform's locked areas become
// fixed obstacles, and each placed unit then moves by one undoable translation (or, inside
// a step the caller runs, such as the import, by a plain move that step records). Units are
// built for one run; a nester lives for one placement.
#include <cstdint>
#include <memory>
#include <vector>

#include "machines/nesting/MNesterBoundingBox.h"
#include "model/operations/assemblies/CompositeObjects.h"

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

// The box of one unit.
class MStlNestBox : public MNestBox {
public:
    std::shared_ptr<CorvanCore::ICompositeObject> object;
};

class MStlNester : public MNesterBoundingBox {
public:
    std::unique_ptr<MNestBox> CreateBox() override { return std::make_unique<MStlNestBox>(); }

    void SetRectangularPlatform(int32_t xMax, int32_t xMin, int32_t yMin, int32_t yMax, int32_t height);
    // The rectangle kept is [cx - r, cx + r] x [cy - r, cy + r], saturated at the 32-bit range.
    void SetCircularPlatform(int32_t radius, int32_t centreX, int32_t centreY, int32_t height);

    // One box per unit of the parts (groups first, in the order of their first member,
    // then lone parts), each at its scene box, and one obstacle per locked area of the
    // data set's machine while its areas are switched on. Empties the unplaced list.
    void AddObjects(const std::vector<CorvanCore::Part*>& parts, CorvanCore::DataSet* set);

    // After Nest: every placed unit moves by its result position minus its box corner, one
    // translation each (also for a zero offset); the others are listed as unplaced, in
    // the placing order. The document's notifier is held off while they move, and when a
    // unit moved, one notification 9 follows. The number of units moved.
    // `ownSteps` false moves the parts themselves: the caller's running step records them.
    int32_t ApplyPlacement(bool ownSteps = true);

    const CorvanCore::CompositeObjects& GetUnplacedObjects() const { return m_unplaced; }

private:
    CorvanCore::CompositeObjects m_unplaced;
};

// The gaps the placement keeps, in mesh units.
struct NestingGaps {
    int32_t betweenParts = 0;
    int32_t toBorder = 0;
};

// How a placement is run.
struct NestingRun {
    NestingGaps gaps; // negative gaps count as 0
    // False: the parts move without steps of their own, inside a step the caller is running.
    bool ownSteps = true;
    // False: no offer of a larger platform; the units that fit move, the others stay where
    // they are and are listed in `unplaced`.
    bool askLargerPlatform = true;
    // Parts that keep their places: the placed units keep clear of their boxes as of a
    // locked area's.
    std::vector<CorvanCore::Part*> obstacles;
    // When set, the parts of the units left unplaced.
    std::vector<CorvanCore::Part*>* unplaced = nullptr;
};

enum class NestingOutcome { Placed, NotPlaced, Cancelled };

// Places the parts on the data set's machine platform (a default machine without one) with
// 10 mm between parts and to the border. When they do not all fit, question 537 offers to
// try again on a platform twice as large; nothing moves unless every unit found a place.
// True when the parts were placed.
bool NestPartsOnPlatform(const std::vector<CorvanCore::Part*>& parts, CorvanCore::DataSet* set);
// The same with the caller's gaps (negative gaps count as 0).
bool NestPartsOnPlatform(const std::vector<CorvanCore::Part*>& parts, CorvanCore::DataSet* set, const NestingGaps& gaps);
// The same, reported as a progress level; the progress manager's abort flag (its Cancel
// button) ends the search, and then nothing moves and nothing more is asked.
NestingOutcome NestParts(const std::vector<CorvanCore::Part*>& parts, CorvanCore::DataSet* set, const NestingRun& run);
// The gaps of the nesting after import: 10 mm each.
NestingGaps DefaultNestingGaps();
