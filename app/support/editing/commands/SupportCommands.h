#pragma once
// The bodies of the support commands of the menus and of the support tool pages. Each works
// on the first part of the active data set and its support's current surface; a missing
// part, support or surface ends the command silently. Every change of supports is one
// undoable step of its own kind, after which the support display, the document and the
// views are brought up to date.
#include <cstdint>
#include <vector>

class MStlBase;
namespace CorvanCore {
class Part;
}

namespace SupportGeneration {

// Every element of the current surface (walls, structure meshes) becomes selected, in an
// undoable step of kind 112 when the surface has any element. Whether a step was recorded.
bool SelectAllSurfaceElements();
// Every element becomes unselected, always in a step of kind 113.
void DeselectAllSurfaceElements();
// The surfaces of the 1-based numbers go in one step of kind 161; the others are numbered
// again. False when none of the numbers names a surface.
bool DeleteSurfaces(const std::vector<int32_t>& numbers);
// The surfaces marked selected go, as DeleteSurfaces; false when none is.
bool DeleteSelectedSurfaces();
// The 1-based number of the surface after (or before) the current one of the first part's
// support, wrapping at the ends (the first or the last while none is current); 0 when the
// support holds fewer than two surfaces.
int32_t SteppedSurfaceNumber(bool forward);
// That surface made current and the only selected one, as a typed number in the surface list
// makes it (the volume window's unapplied outlines are asked about first). False when
// nothing moved.
bool StepCurrentSurface(bool forward);
// The preference "ShowViewAllSupports" inverted; the views redraw.
void ToggleShowAllSupports();
// An undo point of kind 102 with the selected parts' names in the log.
void RecordSupportUndoPoint();
// The marked down-facing triangles of each selected part with a support join its current
// surface, one step of kind 137 per part. A part with a current surface but no marked
// triangle stops the command with message 35007 (parts done before keep their change).
// How many parts changed.
int AddMarkedTrianglesToSurface();

// What the frame's rules read: the first part's current surface type, -1 without one; and
// the index of that surface (0-based), -1 without one.
int64_t FirstPartSupportType();
int64_t FirstPartCurrentSurfaceIndex();
// The first selected part of the active data set, the one the placement tools work on.
CorvanCore::Part* FirstSelectedPart();
// The current surface type of the first selected part's support; -1 without one.
int64_t FirstSelectedPartSupportType();

// The support display, the document and the views after a support edit of the mesh's
// support (null: every part of the active data set).
void RefreshAfterSupportEdit(MStlBase* mesh);

} // namespace SupportGeneration
