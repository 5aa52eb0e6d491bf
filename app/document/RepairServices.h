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

// The connect-marked operation's fixer, which closes notches and narrow gaps of a marking;
// it needs no profile. Without it that operation changes no marking.
void InstallMarkedTrianglesFixer(bool install);

// The fill-hole operation's main step: the picked contour of the part's mesh is closed by
// the filler of the settings' fill type from the repair's creator slots (planar, ruled,
// free-form with the settings' grid size), run through ExecuteHoleFiller. It answers true
// when the mesh gained triangles; false for an empty slot, an unknown fill type, a part
// without a mesh or a filler that failed. Installed with the application hooks.
void InstallHoleFilling(bool install);

// The offset operation's main step: for whole parts each part's mesh moved along its
// angle-weighted vertex normals by the X, Y, Z distances (X on every axis when uniform),
// outward for direction 1 and inward for 0, or, with create thickness, made the closed
// shell between the surface and that offset; for a local offset only the points of the
// marked triangles move, by the X distance, and the triangles around them stretch. A part
// without a mesh (or marks), zero distances and a cancelled progress answer false.
// Installed with the application hooks.
void InstallPartOffset(bool install);

// The extrude operation's main step: each part's marked triangles lifted by the offset
// (user unit) along the direction by the extrude operator of the modelling kernel, with
// walls as the connection says. False without a direction, offset or marks, or when the
// progress was cancelled (the operation manager then takes the step back).
void InstallPartExtrusion(bool install);

// The clearance operations' check of a part against itself (MarkPartSelfClearance of the
// modelling kernel). Installed with the application hooks.
void InstallSelfClearance(bool install);

} // namespace DocumentRepair
