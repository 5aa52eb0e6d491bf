#pragma once
// Supports made without the user drawing them: every region of a part that hangs over
// nothing (faces turned down within the selection angle of straight down, and lone low
// corners) becomes a support surface whose walls stand on the platform or on the part
// below. Regions the size of a point support get one point support; larger regions a
// block: the hatch grid of the block parameters with a wall along the border.
#include <cstdint>
#include <functional>
#include <vector>

class MSupport;
class MSupportSurface;
struct SupportSelectionParameters;
namespace CorvanCore {
class Part;
}
namespace MachineLayer {
class IMachine;
}

namespace SupportGeneration {

// The selection angle when neither the support nor its machine gives a usable one
// (degrees off straight down).
constexpr float kDefaultSelectionAngle = 45.0f;
// The surface types the generation gives: block walls, a single point support (the kind
// the manual point placement makes), and, as the machine's support method asks, cones or
// a volume block. Walls stand in where cones or a block do not fit, a point support where
// walls do not.
constexpr int32_t kGeneratedBlockType = 1;
constexpr int32_t kGeneratedPointType = 0;
constexpr int32_t kGeneratedVolumeType = 13;
constexpr int32_t kGeneratedConeType = 14;

struct AutomaticSupportCount {
    int surfaces = 0;
    // The surfaces the parts' supports held before, left as they were: what hung over the
    // platform is held by them already.
    int kept = 0;
    bool cancelled = false;
};

// The selection angle in degrees, the default when it is not in (0, 90].
float SelectionAngle(const SupportSelectionParameters& selection);
float SelectionAngleOf(const MSupport& support);

// The walls of a new block surface: the hatch families of its block parameters clipped to its
// border, and the border itself when the block asks for it. False when no wall fits (a
// region narrower than the hatch): the caller gives it a point support instead. A stop its
// support's build surroundings ask for ends the lines where they are.
bool LayOutBlockWalls(MSupportSurface& surface);

// The automatic supports of the parts (each mesh once): a surface per overhang region and per
// lone low corner that no surface of the part's support holds yet, each laid out by the
// machine's support method (walls without a machine or method) and rebuilt;
// faces resting on the platform need nothing. One undoable step, none when nothing needs
// support. A part without a support gets one with the machine's parameters and platform (a
// support with surfaces keeps its own parameters). Progress per surface; a cancel takes
// everything back and leaves no step. `between` runs after every surface (a progress window
// takes its messages there, its Cancel raising the abort flag), and now and then from the
// first ask on: before any lift, between the searches of the parts, and while one surface's
// walls are laid and built. The walls stand on and
// stop at the parts of `platform` (the supported parts among them or not) as at their own
// part. The surfaces made, and those kept.
AutomaticSupportCount GenerateSupports(const std::vector<CorvanCore::Part*>& parts, MachineLayer::IMachine* machine,
                                       const std::function<void()>& between = {},
                                       const std::vector<CorvanCore::Part*>& platform = {});

} // namespace SupportGeneration
