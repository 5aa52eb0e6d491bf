#pragma once
// The draft page's drafting of the cavities: the walls of the lower and upper cavity parts
// leant by the draft angle, as one undo step, under a progress window whose cancel leaves
// them as they were. The parts keep their names and their operands; only their meshes
// change, so what the features cut into them before stays.
#include <cstdint>

class MToolingGlobal;

namespace ToolingDesign {

enum class CavityDraftResult {
    Drafted,
    NoCavity,        // no chosen side has a cavity part
    NoWalls,         // nothing to lean on the chosen sides
    Cancelled,
    WallsWouldCross, // on some side: nothing drafted on any
};

struct CavityDraftRequest {
    double angle = 0; // degrees; 0 drafts nothing
    int32_t referenceHeight = INT32_MIN; // internal units, or none
    bool outside = false; // the part takes the draft, rather than the cavity
    bool lower = true, upper = true;
};

CavityDraftResult DraftCavityResults(MToolingGlobal& tooling, const CavityDraftRequest& request);

} // namespace ToolingDesign
