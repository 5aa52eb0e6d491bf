#pragma once
// Placements of items: boxes of a mesh under a placement (a mesh keeps two cached boxes of
// its points, the second widened by its dependencies' own geometry; the reference placement
// Q is the one for which they hold), the baking of a part's placement into its mesh, and
// meshes moved into scene coordinates for the length of an algorithm.
#include <map>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/items/ItemInterfaces.h"

class MStlBase;
struct MStlStorageStateScope;

namespace CorvanCore {

class Database;
class Part;

// P equal to Q: the cached box of the kind (second when set), rounded half away from zero.
// Otherwise R = P x Q^-1: exact, the box of every point under R (second kind whatever the
// argument); not exact, the box of the cached box's corners under R, truncated toward zero.
IntegerBox GetTransformedMeshBoundingBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target,
                                         const MMTransformMatrix& reference, bool secondKind);
// The box of the eight transformed corners; min and max per axis.
void TransformDoubleBox(double box[6], const MMTransform& transform);

// The box's double values transformed (TransformDoubleBox), each truncated toward zero.
void TransformIntegerBox(IntegerBox& box, const MMTransform& transform);
// Corner k takes x max when bit 2 of k is set, y max for bit 1, z max for bit 0.
void GetTransformedBoxCorners(const IntegerBox& box, const MMTransform& transform, double corners[8][3]);

// The part's placement T goes into its mesh: the other virtual copies keep showing the mesh
// where they did (V x T^-1), the part and the mesh's main part get the identity, the mesh's
// base position follows the points.
void BakePartTransform(Part* part);
void BakePartTransforms(const std::vector<Part*>& parts);

// For tools that cut or combine parts, which work on copies so that the originals (and the
// platform copies sharing their mesh) stay as they are until the results are stored: a copy
// of the part's mesh under the part's placement, and a mesh in the scene's coordinates moved
// into the part's own (its placement undone).
std::unique_ptr<MStlBase> WorldCopyOfPart(const Part& part);
void IntoPartCoordinates(MStlBase& mesh, const Part& part);

namespace Utilities {

// A mesh in scene coordinates while the object lives: its points moved by a placement T,
// the parts that show it compensated (V x T^-1, so each stays where it was; the part whose
// placement is T gets the identity), the mesh kept in standard storage. Destruction puts
// back the points exactly as they were (points the algorithm moved or added go back through
// T^-1), the saved placements, the identity card and the storage state.
class TempTransformedStl : private boost::noncopyable {
public:
    // The part's mesh and placement; copies are looked up in the part's database.
    TempTransformedStl(Part* part, bool applyNow);
    // Copies are looked up in the application's database.
    TempTransformedStl(MStlBase* mesh, const MMTransformMatrix& transform, bool applyNow);
    virtual ~TempTransformedStl();

    // Moves the meshes (undo false) or back, then sets the copies' compensated or saved
    // placements.
    void Apply(bool undo);
    bool IsApplied() const { return m_applied; }

protected:
    // Points only; an identity card with a revision keeps it (and its state).
    virtual void TransformMesh(MStlBase* mesh, const MMTransformMatrix& transform, bool inverse);

private:
    struct Copy {
        Part* part;
        MMTransformMatrix saved;
        MMTransformMatrix compensated;
    };
    struct Entry {
        MStlBase* mesh;
        MMTransformMatrix transform;
        std::vector<Copy> copies;
    };

    void Begin(bool applyNow);
    void CollectVirtualCopies();

    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<MStlStorageStateScope>> m_storage;
    // A move of a mesh's points that remembers where each one was.
    class PointMove;
    // The moves under way per mesh, newest last; a move back drops the newest move the
    // other way, which puts the points back exactly.
    struct Move {
        bool inverse;
        std::unique_ptr<PointMove> move;
    };
    std::map<MStlBase*, std::vector<Move>> m_moved;
    Database* m_database = nullptr;
    bool m_applied = false;
};

} // namespace Utilities

} // namespace CorvanCore
