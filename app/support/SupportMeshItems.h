#pragma once
// Building the trimmed mesh of a support mesh item: the raw support shape with the part
// taken away and cut to the room above the platform, only the pieces touching the supported
// surface kept, and the faces where the support meets the part moved into the part (support
// offsets) or away from it (gaps).
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class MMTransformMatrix;
class MStlBase;
class MStlSurface;
class MSupportSurface;
class TriangleBoxTree;
struct MStlTriangle;
struct SupportBuildParameters;
struct SupportStlItem;
struct SupportStlSet;

// True when every item and the volume item (when there is one) has a post-processed mesh;
// a set with neither items nor a volume item has nothing post-processed.
bool AllItemsPostProcessed(const SupportStlSet& set);
// The volume item, else any item whose raw mesh has triangles.
bool HasSupportGeometry(const SupportStlSet& set);

// Points the boolean left just under the platform: when the lowest point lies less than 3
// units below the base height, every point below it is put on it. True when points moved.
bool LiftPointsNearBase(MStlBase& mesh, int32_t baseHeight);

// How the contact faces of a surface type move: down-facing ones (the support's top, under
// the part) by `first` with the chosen operator, up-facing ones (its foot on the part) by
// `second` with the side-surface operator. Positive moves go into the part.
struct ContactMove {
    bool adjustNeighbours = false;
    int32_t first = 0;
    int32_t second = 0;
};
ContactMove ChooseContactMove(int32_t surfaceType, const SupportBuildParameters& parameters);
// Moves the down-facing surfaces up by first and the up-facing ones down by second (a
// zero distance moves nothing).
void MoveContactFaces(const ContactMove& move, const std::vector<MStlSurface*>& down,
                      const std::vector<MStlSurface*>& up);

// What the items of one set share while the part does not change: a tree over every
// triangle of the part and the supported surface's triangles for lookup.
struct SupportPartIndex {
    SupportPartIndex(MStlBase& part, const MSupportSurface* surface);
    ~SupportPartIndex();
    std::unique_ptr<TriangleBoxTree> tree;
    std::unordered_set<const MStlTriangle*> onSurface;
};

// What an item is built against: the part's mesh and the item's support surface; with the
// part's index, the trim takes only the part's triangles near the item (the rest still
// decides what lies inside the part), which gives the same result in time that does not
// grow with the part.
struct SupportItemContext {
    MStlBase* part = nullptr;
    const MSupportSurface* surface = nullptr;
    int32_t surfaceType = 0;
    const SupportBuildParameters* parameters = nullptr;
    const SupportPartIndex* partIndex = nullptr;
};

// Drops the post-processed mesh and builds the trimmed mesh from the raw one. Returns the
// boolean's result code (0 done); on failure the trimmed mesh is left empty. The part's
// triangles are as they were afterwards.
int BuildSupportStlItem(SupportStlItem& item, const SupportItemContext& context);

// The cone variant that points down onto the platform: the trimmed mesh is the raw mesh cut
// at the base height, the part above kept. False when the cut failed (the trimmed mesh is
// then empty).
bool CutConeItem(SupportStlItem& item);

// Builds every item of the set, then its volume item, against the part the set's surface
// supports; items other than those of type 15 surfaces are built from their raw mesh leaned
// by the surface's angled transformation (the raw mesh itself stays as generated).
// `keepGoing`, when given, is asked before each item; false stops the loop and leaves the
// remaining items as they were. Returns the number of items whose build failed.
int BuildSupportStlSet(SupportStlSet& set, const std::function<bool()>& keepGoing = {});

// The item's raw, trimmed and post-processed meshes scaled per axis, or rotated by three
// angles, about the reference point.
void ScaleItemMeshes(SupportStlItem& item, float fx, float fy, float fz, const int32_t reference[3]);
void RotateItemMeshes(SupportStlItem& item, float ax, float ay, float az, const int32_t reference[3]);
// Every listed item's meshes transformed (the volume and thickness items are not).
void TransformSet(const MMTransformMatrix& matrix, SupportStlSet& set);
// The running bounds widened by both ends of every plane (at the platform height) and by
// the current mesh of every listed item.
void ExtendBoxBySurfaceContents(const MSupportSurface& surface, int32_t& minX, int32_t& maxX, int32_t& minY,
                                int32_t& maxY, int32_t& minZ, int32_t& maxZ);
