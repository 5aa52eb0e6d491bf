#pragma once
// The repair kernel's answers to the model operations' service hooks, installed by the
// application with the fix profile they use (the current fix profile, which outlives the
// installation). Without them the operations skip the repair steps.
class MStlBaseOperatorFixerProfile;

namespace DocumentRepair {

// The overlap detection's double-surface search: the mesh's analyser takes the profile and
// searches again even when it holds a result, marking the triangles in the mesh.
void InstallRepairServices(const MStlBaseOperatorFixerProfile* profile);
void RemoveRepairServices();

} // namespace DocumentRepair
