#pragma once
// Whether parts need fixing, as the fix information page and the part analysis show it:
// inverted triangles, bad edges and shells per part, and small helpers over the scene the
// document's commands and the modes that take over the screen use.
#include <cstdint>
#include <vector>

namespace CorvanCore {
class DataSet;
class Part;
} // namespace CorvanCore

struct PartFixSummary {
    int32_t invertedTriangles = 0;
    int32_t badEdges = 0;
    uint32_t shells = 0;
    bool needsFixing = false;
};

// One summary per part, in order; a null part gives zeros. The inverted count is the mesh
// analyser's, kept until the mesh changes.
std::vector<PartFixSummary> GetPartFixSummaries(const std::vector<CorvanCore::Part*>& parts);
PartFixSummary GetPartFixSummary(CorvanCore::Part* part);
bool PartNeedsFixing(CorvanCore::Part* part);

// The first platform becomes active while the parts scene is.
void ActivateFirstPlatform();
// A new platform holding a selected virtual copy of every part of the parts scene but the
// excluded ones, made active (also when it stays empty).
CorvanCore::DataSet* CreatePlatformFromMainScene(const std::vector<CorvanCore::Part*>& excluded);
// The machines of all platforms are no longer selected.
void DeselectPlatformMachines();
uint32_t CountPartsBySelection(const CorvanCore::DataSet* set, bool selected);
// Appends the selected parts in item order; how many it appended.
uint32_t AppendSelectedParts(const CorvanCore::DataSet* set, std::vector<CorvanCore::Part*>& parts);
