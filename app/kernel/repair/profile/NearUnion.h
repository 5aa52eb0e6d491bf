#pragma once
// The union of a closed part with itself, cut only where its bodies meet. A triangle whose
// box misses every other body's box lies outside all of them and crosses none, so it stays
// as it is; only the triangles near where two bodies' boxes meet go through the exact
// boolean, with the rest standing in front of them for its rays. On a large part whose
// bodies overlap in a small region that is a small share of the whole union's work.
#include <array>
#include <cstdint>
#include <vector>

class MStlBase;
struct MeshSoundness;

// Unites the bodies of a closed, manifold, consistently oriented part where they meet, and
// tidies the result as the whole union does; `measured` is then the result's full measure,
// and sound. False, with the part as it was (its triangles' order aside), where this cannot
// stand for the whole union: no two bodies meeting, too many bodies, most of the part near
// a meeting, a near triangle the boolean would have to move or drop first (collinear or an
// exact copy), a boolean that did not finish, or a result that is not sound (a body that
// crosses itself, new points rounded into crossings). The caller then unites the whole part.
bool UniteWhereBodiesMeet(MStlBase& mesh, MeshSoundness& measured);

// A union's sound result by its triangles' corners, kept in place of a copy of the part
// while something moves, adds or removes some of its triangles.
class UnitedTriangles {
public:
    explicit UnitedTriangles(MStlBase& united);
    using Key = std::array<int32_t, 9>;
    // Sorted; each triangle's corners start at its least one, its turn kept.
    const std::vector<Key>& Keys() const { return m_keys; }

private:
    std::vector<Key> m_keys;
};

// The same for a part that was that union's result (`united`) before the change: only the
// triangles near what changed are cut.
bool UniteWhereChanged(MStlBase& mesh, const UnitedTriangles& united, MeshSoundness& measured);
