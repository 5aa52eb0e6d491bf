#pragma once
// A closed envelope around a mesh: the mesh is grown by a radius on a sparse grid that only
// holds the cells near its triangles, everything the outside cannot reach is filled, and
// the grown skin is taken back inwards until it lies at the wanted thickness from the mesh.
// Gaps narrower than twice the radius are bridged. The surface is cut from the grid by
// tetrahedra of one fixed split of every cube, so it is closed, consistently oriented and
// cannot cross itself, whatever the input looks like (open, crossing or in pieces).
#include <cstddef>
#include <cstdint>
#include <functional>

class MStlBase;

namespace MeshWrap {

struct Request {
    double cellSize = 0;  // internal units
    double radius = 0;    // how far the mesh is grown first (bridges gaps up to twice this)
    double thickness = 0; // final distance of the envelope from the mesh, at most the radius
    bool organic = false; // soften the field before the surface is taken, rounding corners
    // Refused above this much working memory (0: no limit).
    uint64_t memoryLimit = 0;
};

enum class Result { Done, Cancelled, EmptyInput, BadRequest, TooLarge };

// The smallest cell the envelope is cut at: integer points closer than this would merge.
constexpr double kLeastCell = 100.0;

// Working memory for the request, from the grid blocks near the mesh's triangles.
uint64_t EstimateMemory(MStlBase& mesh, const Request& request);

// Replaces the content of `out` (which may be `mesh` itself) by the envelope of `mesh`.
// `progress` gets 0..1 and returns false to cancel; `out` is left as it was on anything but Done.
Result Wrap(MStlBase& mesh, const Request& request, MStlBase& out,
            const std::function<bool(double)>& progress = {});

} // namespace MeshWrap
