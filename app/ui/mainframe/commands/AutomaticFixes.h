#pragma once
// The one-click repairs: each sets the current fix profile's automatic section for one
// repair, runs the document's fix on the selected parts under history events that name
// the profile, and for the triangle and overlap repairs removes the noise shells left
// behind. The switches they set stay in the profile.
#include <cstdint>

namespace AutomaticFixes {

enum class Fix { Normal, Stitching, NoiseShells, Holes, Triangles, Overlaps };

// The history kind each fix records.
int32_t HistoryKind(Fix fix);
// The document's operation code of a fix run.
constexpr int32_t kFixRunCode = 95;
// The label of the profile's name in the events' descriptions.
constexpr unsigned kProfileLabelText = 36451;
// Said when the part has nothing the fix may change.
constexpr unsigned kNothingToRepairText = 36455;

// False when nothing ran: no document, no part to repair (or one without a mesh), no
// current fix profile, the parts not brought back into memory, a part without shells
// for the noise-shell fix, or nothing the fix may change (no inverted normals for the
// normal fix, no bad edges for stitching and hole filling), which the status bar and the
// log then say.
bool Run(Fix fix);

} // namespace AutomaticFixes
