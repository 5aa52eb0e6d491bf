#pragma once
// The planar hole filler: a hole given as border contours of mesh points is flattened onto
// the contours' best-fit plane, cut into ears and closed. The flat polygon takes two of each
// point's own integer coordinates, exchanged and one maybe negated as the plane's dominant
// axis says, so that it runs clockwise; no rotation blurs the coordinates. The ears are cut
// in the order of one of three scores, and each ear (a, b, c) enters the mesh as (b, a, c),
// against the contours' point order, continuing the triangles around the hole.
#include <array>
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include "kernel/repair/holes/MStlBaseOperatorFlipEdge.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"

struct MDominantAxisProjection;

// Twice the area of the ear: the largest ear first.
class MStlBorderFillerMaxAreaMaximisationFunctor : public MMTriangleFillerEvaluator {
public:
    double Evaluate(const MMFillerPoint* ear) override;
};

// The new edge's negated length: the shortest new edge first.
class MStlBorderFillerMinEdgeMaximisationFunctor : public MMTriangleFillerEvaluator {
public:
    double Evaluate(const MMFillerPoint* ear) override;
};

// Four less the corner's pseudo-angle: the sharpest corner first (a corner with a leg of
// no length scores 4).
class MStlBorderFillerMinAngleMaximisationFunctor : public MMTriangleFillerEvaluator {
public:
    double Evaluate(const MMFillerPoint* ear) override;
};

struct MStlBorderFillerParameters {
    // 0 shortest new edge first, 1 largest ear first, 2 sharpest corner first.
    int32_t mode = 2;
    // Handed unchanged to the edge-flip pass.
    FlipEdgeParameters flip;
    // Improve the new triangles by edge flips.
    bool optimise = false;
};

class MStlBorderFiller : public MStlBaseOperatorHolefiller {
public:
    MStlBorderFiller();
    ~MStlBorderFiller() override;

    // Builds and flattens the working polygon and fills it; with the apply flag the
    // triangles go into the mesh (target surface, or the mesh's default surface), are
    // optionally improved by flips, and the marking ends as the mark-new and clear-marking
    // flags say. False only when triangles were to be applied and there is no mesh.
    bool Run() override;

    // Copies the block; modes 0, 1 and 2 choose the evaluator, any other keeps the current.
    virtual void SetParams(const MStlBorderFillerParameters& parameters);
    // Sharpest corner first (mode 2), apply on, no flip pass, the flip block's direction
    // switch and largest normal angle off; the rest of the flip block stays.
    virtual void ResetParams();
    // The working polygon: a contour per border contour, in order, a vertex per border
    // point with a mesh point (its payload), at the point's parameter pair (0, 0 without).
    virtual void BuildWorkingBorder();
    // Moves every vertex to two of its mesh point's coordinates as the best-fit plane of all
    // the points chooses, then negates x when the polygon would run counter-clockwise.
    // `projection` (may be null) is left set to the chosen axis projection.
    void ProjectWorkingBorder(MDominantAxisProjection* projection);
    // The last fill's triangles into the mesh, as Run adds them (after clearing the marking
    // when asked; marked when the mark-new or the optimise flag is set). Needs a mesh.
    void AddTrianglesToMesh();

    void SetApply(bool apply) { m_apply = apply; }
    bool GetApply() const { return m_apply; }
    const MStlBorderFillerParameters& GetParams() const { return m_params; }
    // The evaluator that orders the ears now (one of the three members below).
    const MMTriangleFillerEvaluator* GetEvaluator() const { return m_evaluator; }
    // The working polygon and the triangles of the last fill, valid until the next run.
    MMBaseTriangleFiller& GetTriangleFiller() { return m_filler; }
    // Each triangle as its corners' payloads (mesh points), in the contours' point order.
    const std::vector<std::array<MMBaseTriangleFillerPointInfo, 3>>& GetTriangles() const
    {
        return m_filler.triangles;
    }

    MStlBorderFillerMaxAreaMaximisationFunctor maxAreaEvaluator;
    MStlBorderFillerMinEdgeMaximisationFunctor minEdgeEvaluator;
    MStlBorderFillerMinAngleMaximisationFunctor minAngleEvaluator;

protected:
    // The last fill's triangles into the mesh with the marking rules of Run, the flip pass
    // (when optimising) with the projection of its circle test (null: none).
    void ApplyToMesh(const IFlipProjection* projection);

    bool m_apply = true;
    MStlBorderFillerParameters m_params;
    MMTriangleFillerEvaluator* m_evaluator = &minAngleEvaluator;
    MMBaseTriangleFiller m_filler;

private:
    class SavedMarking;
    void OptimiseByEdgeFlips(const IFlipProjection* projection);
};
