#pragma once
// The placed cones: one data item per cone the user put on a part, kept in the active data
// set while the perforator is open. They are tool state, not model: undo neither records
// nor restores them and every path that closes the tool takes them out again.
#include <cstdint>
#include <string>
#include <vector>

#include "model/scene/database/DataSet.h"
#include "ui/tooldialogs/parttools/PerforatorCone.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

namespace Perforator {

class PerforatorCone : public CorvanCore::IDataItem {
public:
    // The cone as placed, in world coordinates; `pickedItem` is its part's undo reference.
    explicit PerforatorCone(const ConeParams& cone) : m_cone(cone) {}
    std::wstring GetDescription() const override { return L"Perforator cone"; }
    bool IsExcludedFromUndo() const override { return true; }
    const ConeParams& GetCone() const { return m_cone; }

private:
    ConeParams m_cone;
};

// The part a cone was placed on while it is still a live part of the application's model.
CorvanCore::Part* ConePart(const ConeParams& cone);
// The cone moved into its part's own coordinates, as the cut takes it.
ConeParams ConeInPartFrame(const ConeParams& cone, const CorvanCore::Part& part);
// A copy of the current cone is placed in the active data set; null without a part.
PerforatorCone* PlaceConeItem(const ConeParams& cone);
// Fills the cone seam of the perforator with the placed-cone items, the length through the
// picked part's wall and the redraws of the views.
void InstallConeServices();

// What the perforation does besides the holes: the cut-out pieces kept as parts with a
// clearance (units) given by one side or both, and the history text of every part it
// changes or makes.
struct PerforateOptions {
    bool keepPieces = false;
    double clearance = 0;
    int32_t clearanceSide = 0;
    std::wstring description;
};

// Whether a placed cone of the data set touches or crosses a part other than its own.
bool ConesReachIntoOtherParts(CorvanCore::DataSet* set);

// The placed cones of the data set cut out of their parts: one undo step for them all, with
// progress and cancel; the cones leave the data set when it worked. False when nothing was
// cut (no cones, a cone on a gone part, a failed or cancelled cut: then no entry stays).
bool PerforatePlacedCones(CorvanCore::DataSet* set, const PerforateOptions& options = {});

} // namespace Perforator
