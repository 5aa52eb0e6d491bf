#pragma once
// A cavity given its draft: the walls that stand within the draft angle of the pull are
// leant to the angle, so that the moulded part leaves the cavity. Each wall turns about a
// height at which it keeps its place; its points move sideways, along the wall's
// horizontal normal, in proportion to their height above or below that height. The mesh
// keeps its points and triangles, so a closed cavity stays closed and outward; only where a
// moved point would turn over a thin triangle of a level face (a parting plane) is an edge
// inside that face flipped, which keeps the face. A draft whose walls would fold over or run
// into the cavity elsewhere is refused and leaves the mesh as it was.
#include <cstdint>
#include <limits>
#include <boost/shared_ptr.hpp>

class MStlBase;
class IProgressDelegate;

struct MtlCavityDraft {
    static constexpr int32_t kNoReference = std::numeric_limits<int32_t>::min();
    // Degrees: its magnitude, at most 60.
    double angle = 0;
    // The upper cavity, which the part leaves downwards; the lower one it leaves upwards.
    bool upper = false;
    // Without a reference height: the walls keep their place where they meet the parting
    // surface and the cavity takes the draft from the part (inside), or they keep it at
    // their far end and the part gains the draft (outside).
    bool outside = false;
    // The height (internal units) every wall turns about, or none.
    int32_t referenceHeight = kNoReference;
};

enum class MtlDraftOutcome {
    Drafted,
    NoWalls,        // nothing stands within the angle of the pull: the mesh is as it was
    Cancelled,      // the delegate stopped it: the mesh is as it was
    WallsWouldCross // the leant walls would fold or cross the cavity: the mesh is as it was
};

// The walls: triangles whose normal lies within the angle of the horizontal, and not wholly
// on one side of the mesh's outline in XY (the block's own sides, which the part never
// touches, and whose points stay where they are).
MtlDraftOutcome DraftCavityWalls(MStlBase& mesh, const MtlCavityDraft& draft,
                                 const boost::shared_ptr<IProgressDelegate>& progress = {});
