#pragma once
// How sound a mesh is, counted as an outside checker would: edges used once (open), edges
// used by more than two triangles (non-manifold), edges two triangles run the same way
// (misoriented), triangles that cross others or have no area (exact), and the signed
// volume. The automatic repair measures before and after each step and takes back a step
// whose result is worse.
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/elements/MStlElements.h"

class MStlBase;

struct MeshSoundness {
    int64_t triangles = 0;
    int64_t edges = 0;       // undirected, each counted once
    int64_t openEdges = 0;
    int64_t nonManifoldEdges = 0;
    int64_t misorientedEdges = 0;
    // Crossing others or degenerate; -1 when the exact check failed, kUncounted when there
    // are some but they were not counted.
    int64_t crossingTriangles = 0;
    static constexpr int64_t kUncounted = -2;
    double volume = 0;             // signed, internal units cubed
    // The bodies' volumes (triangles joined across manifold edges) summed unsigned: what
    // turning bodies over leaves as it is.
    double material = 0;
    // Every body of positive volume and no two bodies' boxes meeting: with nothing crossing,
    // a union of the part with itself has nothing to do.
    bool outwardBodiesApart = false;
    int64_t bodies = 0;

    // Closed or nearly so (at most 0.1 % of the edges open), manifold, consistently oriented
    // and free of crossings: only then does the signed volume mean the enclosed material.
    bool VolumeTrusted() const;
    // Nothing open, non-manifold, misoriented or crossing, and the volume above zero.
    bool Sound() const;
};

// What a step made worse; the first of these in this order.
enum class SoundnessLoss : int32_t {
    None = 0,
    OpenEdges,
    NonManifoldEdges,
    Orientation,   // more misoriented edges, or a body that was outward is now inside out
    Crossings,     // more crossing or degenerate triangles (or the check no longer succeeds)
    Volume,        // the bodies' volume changed by more than 1 % on a trusted input
};

// Every count; the exact crossing check runs on all cores. The mesh keeps its point fans
// (made for the count when it had none, dropped again after). With `freeOfCrossings` the
// caller knows that no triangles cross (as when a part free of them only lost or turned
// some) and the crossing check is left out. Without `countCrossings` a part that is not
// plainly free of crossings has them left uncounted (the exact count is the costly part).
// With `changed` the caller knows that the part was free of crossings but for these
// triangles (added, or with a corner moved or replaced; others in the list are ignored):
// only they and the pairs with one of them are proved apart.
// With `keep` the measure also keeps there what a later measure of only what a step
// changed starts from (see MeasureEditedSoundness).
class SoundnessRecord;
MeshSoundness MeasureSoundness(MStlBase& mesh, bool freeOfCrossings = false, bool countCrossings = true,
                               const std::vector<const MStlTriangle*>* changed = nullptr,
                               SoundnessRecord* keep = nullptr);

// What a measure keeps of each triangle (its corners, volume and body) and of the counts,
// so that the measure after a step walks only what the step changed.
class SoundnessRecord {
public:
    SoundnessRecord();
    ~SoundnessRecord();
    SoundnessRecord(const SoundnessRecord&) = delete;
    SoundnessRecord& operator=(const SoundnessRecord&) = delete;
    bool Valid() const { return m_data != nullptr; }
    void Clear();
    struct Data;

private:
    friend MeshSoundness MeasureSoundness(MStlBase&, bool, bool, const std::vector<const MStlTriangle*>*,
                                          SoundnessRecord*);
    friend bool MeasureEditedSoundness(MStlBase&, SoundnessRecord&, const std::vector<const MStlTriangle*>&,
                                       MeshSoundness&, bool, bool, const std::vector<const MStlTriangle*>*);
    std::unique_ptr<Data> m_data;
};

// The counts after a step from the record of the part as it was before it and the triangles
// the step edited: added, removed (kept aside by the step's record, not freed: every pointer
// must still lead to a triangle), with corners replaced, turned over, or on a moved point.
// Only the edges of those triangles are counted again and only their bodies joined; the
// crossings go as in MeasureSoundness. True with `out` set and the record brought up to
// date; false, with the record cleared, where the edits are beyond it (a body may have come
// apart, several bodies are outward and their boxes would be needed, the part keeps no fans,
// an edited triangle has a corner twice, or the edits are more than a twelfth of the part,
// where walking them one by one costs more): the caller then measures the whole part.
bool MeasureEditedSoundness(MStlBase& mesh, SoundnessRecord& record, const std::vector<const MStlTriangle*>& edited,
                            MeshSoundness& out, bool freeOfCrossings = false, bool countCrossings = true,
                            const std::vector<const MStlTriangle*>* changed = nullptr);

// The exact count of the triangles that cross others or have no area; -1 when the check
// failed. The exact marker runs only on the triangles the quick proof below leaves in
// doubt (the whole mesh when most of it is).
int64_t CountCrossingTriangles(MStlBase& mesh);

// The same without the zero-area triangles: what the exact marker marks crossing.
int CountMarkedCrossings(MStlBase& mesh);

// True only when no two of the triangles cross or touch other than at the corners or edge
// they share and none has zero area (exact); false also when that is merely not certain.
// Runs on all cores for large parts.
bool ProvablyFreeOfCrossings(const std::vector<MStlTriangle*>& triangles);

// Whether `after` is worse than `before` on any count, and which.
SoundnessLoss CompareSoundness(const MeshSoundness& before, const MeshSoundness& after);

// How often a mesh edge is run each way, read from the point fans (the mesh must keep them).
struct EdgeUses {
    uint32_t along = 0;   // a -> b
    uint32_t against = 0; // b -> a
};
EdgeUses CountEdgeUses(const MStlPoint* a, const MStlPoint* b);
// The same, leaving out the faces `skip` is true of (as if they were gone already).
template <class Skip>
EdgeUses CountEdgeUsesExcept(const MStlPoint* a, const MStlPoint* b, Skip&& skip)
{
    EdgeUses uses;
    const MStlPoint* walked = a->fanCount <= b->fanCount ? a : b;
    for (uint32_t i = 0; i < walked->fanCount; ++i) {
        const MStlTriangle* o = walked->fan[i];
        if (skip(o))
            continue;
        for (int j = 0; j < 3; ++j) {
            const MStlPoint* p = o->points[j];
            const MStlPoint* q = o->points[(j + 1) % 3];
            uses.along += p == a && q == b;
            uses.against += p == b && q == a;
        }
    }
    return uses;
}
