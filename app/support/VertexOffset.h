#pragma once
// Every vertex of a mesh moved along its angle-weighted vertex normal: a whole mesh offset
// in place, and thin walls thickened into closed shells. Distances are mesh units per axis.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

// The triangles of a mesh in surface order, to be edited after the walk.
std::vector<MStlTriangle*> MeshTriangles(MStlBase& mesh);

struct VertexOffsetSettings {
    MStlBase* mesh = nullptr;
    std::array<int32_t, 3> outer{0, 0, 0};
    std::array<int32_t, 3> inner{0, 0, 0};
    // The inner side is offset too (else it stays on the source points).
    bool twoSided = false;
    // A factor per triangle; empty for 1 everywhere.
    std::function<float(const MStlTriangle*)> weight;
    // Told how far the pass over the source is (0 to 1) every few thousand triangles and once
    // more before the mesh is replaced, so that a caller shows progress and hears a Cancel
    // during one large mesh; true ends the pass.
    std::function<bool(double done)> stop;
};

// The point moved for one of its triangles: the angle-weighted normal of its fan, stretched
// by the inverse mean cosine (at most 1.8), times the triangle's weight and the distance.
std::array<int32_t, 3> OffsetPoint(const MStlPoint& point, const VertexOffsetSettings& settings,
                                   const MStlTriangle* triangle, bool inner);
// One offset triangle per source triangle; null when `stop` ended the pass.
std::unique_ptr<MStlBase> OffsetMesh(const VertexOffsetSettings& settings);
// A closed shell: the inner and the reversed outer copy, side walls along the borders (and
// between triangles of different weights); null when `stop` ended the pass.
std::unique_ptr<MStlBase> ThickenMesh(const VertexOffsetSettings& settings);
// The mesh's triangles replaced by the offset ones, colours and flags kept; its history is
// as before. False, with the mesh untouched, when `stop` ended the pass.
bool ApplyOffsetInPlace(const VertexOffsetSettings& settings);
// The mesh's content replaced by the shell; history and name are as before. False, with
// the mesh untouched, when `stop` ended the pass.
bool ApplyThickeningInPlace(const VertexOffsetSettings& settings);
