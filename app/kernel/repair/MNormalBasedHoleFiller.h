#pragma once
// Heights for the inner points of a planar triangulation of a hole, so that the patch
// continues the surrounding surface: every point gets a target normal (measured where its
// ring is fixed, interpolated elsewhere), the free heights get a first guess by planes
// propagated inward from the rim, and a conjugate-gradient search then brings each
// triangle's normal close to the target normals of its corners.
//
// The field (see M2dField.h) faces -z: its triangles run clockwise in x-y. Rim points
// (class 1) carry their known heights; the points to fill are free (class 0).
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/MBubble.h"
#include "kernel/geometry/solvers/MMinimiser.h"

// The work record of one field point while a fill runs.
struct MNormalFillNode {
    int32_t payload = 0; // the point's payload before the fill (a fixed point's height)
    int32_t index = -1;  // into the values, -1 for a fixed point
    double normal[3] = {0, 0, 0};
};

// The free points' heights, in field point order.
class MTargetNormalBasedHoleFillerParameter : public MFieldValues {
public:
    // What a height not yet known holds.
    static constexpr double UNSET = 1.7976931348623157e308;

    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    void CopyFrom(const MTargetFunctionParameter& other) override;

    M2dField* field = nullptr;
    std::shared_ptr<std::vector<MNormalFillNode>> nodes; // shared with clones
    int32_t count = 0;
    // Scales of the normal components while they are interpolated as integers.
    double scaleX = 1000.0;
    double scaleY = 1000.0;
};

class MTargetNormalBasedHoleFiller : public MTargetFunctionWithGradient {
public:
    using Parameter = MTargetNormalBasedHoleFillerParameter;

    // The integer part of the square root of the free-point count.
    int MaxFailedLineSearches(const MTargetFunctionParameter& p) const override;
    // The first guess (InitialGuess).
    void Initialise(MTargetFunctionParameter& p) override { InitialGuess(dynamic_cast<Parameter&>(p)); }
    // The mean over the free points of each triangle's distance between the sum of its
    // corners' target normals and its own unit normal, summed over the triangles.
    double Value(const MTargetFunctionParameter& p) override;
    // 1000000 times the derivative of Value by each free height.
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override;

    // Propagation, outlier smoothing, kink smoothing.
    void InitialGuess(Parameter& p);
    // Each pass gives every unset free point the mean height of the planes through its
    // known ring neighbours; ends when a pass assigns nothing. Points never reached start
    // at the mean of their known ring heights, else at the rim's mean. Returns the passes.
    int Propagate(Parameter& p);
    // Smooths the free heights more than three deviations from the mean; false when the
    // spread is too small to tell (2^-52 or less).
    bool SmoothOutliers(Parameter& p);
    // Passes (at most 100) of smoothing the kinked free points; returns the passes made.
    int SmoothKinks(Parameter& p);
    // The root of the last positive 1 - n(j-1).n(j) of the ring's fan normals; 0 for none.
    double KinkMeasure(const Parameter& p, uint32_t point);

private:
    void BuildRings(const Parameter& p);
    void EnsureRings(const Parameter& p);
    bool SmoothHeight(Parameter& p, uint32_t point);
    double Height(const Parameter& p, uint32_t point) const;
    const double* Normal(const Parameter& p, uint32_t point) const;

    // Rings of all points, in compressed rows.
    std::vector<uint32_t> m_ringStart;
    std::vector<uint32_t> m_rings;
    const M2dField* m_ringField = nullptr;
};

class MNormalBasedHoleFiller {
public:
    MNormalBasedHoleFiller();
    ~MNormalBasedHoleFiller();

    MTargetNormalBasedHoleFillerParameter& GetParameter() { return m_parameter; }
    MTargetNormalBasedHoleFiller& GetTarget() { return *m_target; }
    MMinimiserConjugateGradient& GetMinimiser() { return m_minimiser; }

    // Work records and target normals for the parameter's field; false (field unchanged)
    // when a rim point's ring walk passes the field's walk limit.
    bool PrepareNormalBasedFill();
    void InitialGuess() { m_target->InitialGuess(m_parameter); }
    double Minimise(double tolerance = 0.01);
    // Free points get their heights (truncated, held within 32 bits), fixed points their
    // payloads back; the work arrays are freed.
    void StoreNormalBasedHeights();
    // All steps; false when the preparation failed.
    bool Fill(M2dField& field);

private:
    bool ComputeTargetNormals();
    // Puts every payload back as it was before the preparation.
    void RestorePayloads();

    std::unique_ptr<MTargetNormalBasedHoleFiller> m_target;
    MTargetNormalBasedHoleFillerParameter m_parameter;
    MMinimiserConjugateGradient m_minimiser;
};
