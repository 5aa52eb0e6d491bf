#pragma once
// The ruled hole filler: instead of the best-fit plane, the hole is unrolled along a ruling
// direction into a parameter plane whose x is the arc length around the border seen along
// the ruling and whose y is the height along it; the ears are cut there, preferring ears
// whose new edge follows the ruling. Transfer into the mesh, marking and the flip pass are
// the planar filler's.
#include <cstdint>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/modelling/MStlBorderFiller.h"

class MRuledSurfaceBorderFiller : public MStlBorderFiller {
public:
    // Scores 1 for an ear whose plane holds the direction or whose new edge runs along the
    // working y axis, less as both angles grow.
    class MEdgeDirectionMaximisationFunctor : public MMTriangleFillerEvaluator {
    public:
        double Evaluate(const MMFillerPoint* ear) override;
        void SetDirection(const double d[3])
        {
            direction[0] = d[0];
            direction[1] = d[1];
            direction[2] = d[2];
        }
        // A unit vector, set by the caller as the filler's ruling direction.
        double direction[3] = {0, 0, 0};
    };

    MRuledSurfaceBorderFiller();

    // Copies the block only: the ears stay ordered by the edge direction.
    void SetParams(const MStlBorderFillerParameters& parameters) override;
    void ResetParams() override;
    // The ruled fill of the border's contours. False, with nothing added, when the ruling
    // direction has no length (a hole without a ruling stays open).
    virtual bool RunRuled();

    void SetRulingDirection(const double d[3])
    {
        m_ruling[0] = d[0];
        m_ruling[1] = d[1];
        m_ruling[2] = d[2];
    }
    const double* GetRulingDirection() const { return m_ruling; }

    MEdgeDirectionMaximisationFunctor edgeDirectionEvaluator;

private:
    double m_ruling[3] = {0, 0, 0};
};

// The order in which the ruled fill chains the projected border points: the chain starts
// at point 0; then, again and again, the point left that is nearest to the chain's first or
// last point joins at that end (the first end winning a tie, then the point that comes
// first in `points`), until none is left. Returns the chain from its first point to its
// last as indices into `points`. A grid over the points keeps each step near its answer.
std::vector<uint32_t> ChainByNearestEnds(const std::vector<MMPoint2d<double>>& points);

// The ruled filler in the repair's slot: it collects the contours as any hole filler does
// and hands them to its MRuledSurfaceBorderFiller when asked to fill.
class MRuledHoleFillerAdapter : public MRuledHoleFiller {
public:
    MRuledHoleFillerAdapter();
    ~MRuledHoleFillerAdapter() override;
    // The plain fill (the planar projection with the edge-direction score).
    bool Run() override;
    // The ruling direction and the score's direction.
    void SetDirection(const double direction[3]) override;
    bool FillRuledSurface() override;

    MRuledSurfaceBorderFiller& GetFiller() { return m_filler; }

private:
    void HandOver();
    MRuledSurfaceBorderFiller m_filler;
};
