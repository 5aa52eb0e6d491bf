#pragma once
// Grows a region of triangles from a seed for as long as it stays close to one
// least-squares plane: the mark-plane tool's flat-area selection.
#include <cstdint>
#include "kernel/mesh/regions/MStlGrowBorder.h"
#include "kernel/geometry/shapes/PlaneFit.h"

class MStlLeastSquarePlane : public MStlGrowBorderWithIntersectionTest {
public:
    MStlLeastSquarePlane();
    ~MStlLeastSquarePlane() override = default;

    void Grow(MStlTriangle* seed) override;
    void Start(MStlTriangle* seed) override;
    bool FindCandidate() override;
    void PointEntered(MStlPoint* p) override;

    // Signed distance above the plane (on the seed's side) that a point may have; below
    // the plane nothing is limited.
    void SetMaxDistance(double d) { m_maxDistance = d; }
    // Least dot product of a triangle's normal with the plane's normal.
    void SetMinNormalDot(double d) { m_minNormalDot = d; }
    // While the region has fewer points, each new point refits the plane.
    void SetPointLimit(int32_t n) { m_pointLimit = n; }
    double GetMaxDistance() const { return m_maxDistance; }
    double GetMinNormalDot() const { return m_minNormalDot; }
    int32_t GetPointLimit() const { return m_pointLimit; }
    uint32_t GetFitPointCount() const { return m_fit.count; }

    // The plane a x + b y + c z + d = 0 in internal units, (a, b, c) toward the seed's side.
    void GetPlane(double plane[4]) const;

    // Marks the flat area around the seed and gives its plane, (a, b, c) of unit length.
    static void MarkPlane(MStlTriangle* seed, double plane[4], int32_t maxDistance, float minNormalDot);
    // Unmarks the marked triangles of the flat area around a marked seed.
    static void UnmarkPlane(MStlTriangle* seed, int32_t maxDistance, float minNormalDot);

private:
    void AddToFit(MMPlaneFit& fit, const MStlPoint* p) const;
    double Distance(const MMPlaneFit& fit, const MStlPoint* p) const;
    static double NormalDot(const MMPlaneFit& fit, const MStlTriangle* t);
    static void Negate(MMPlaneFit& fit);
    bool AcceptsWithTrial();

    // The sums run about the seed's first corner, so that large coordinates keep their
    // precision in the moments.
    double m_origin[3] = {0, 0, 0};
    MMPlaneFit m_fit;
    MMPlaneFit m_trialFit;
    double m_maxDistance = 0;
    double m_minNormalDot = 0;
    int32_t m_pointLimit = 1000;
    bool m_trialAccepted = false;
};
