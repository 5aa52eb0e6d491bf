#pragma once
// The union of a closed part with itself, cut only where its bodies meet. A triangle whose
// box misses every other body's box lies outside all of them and crosses none, so it stays
// as it is; only the triangles near where two bodies' boxes meet go through the exact
// boolean, with the rest standing in front of them for its rays. On a large part whose
// bodies overlap in a small region that is a small share of the whole union's work.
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

// The same for a part that was a union's sound result (`united`) before something moved,
// added or removed some of its triangles: only the triangles near what changed are cut.
bool UniteWhereChanged(MStlBase& mesh, MStlBase& united, MeshSoundness& measured);
