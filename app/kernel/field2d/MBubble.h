#pragma once
// Membrane interpolation over a 2D field: the free points' heights are chosen so that
// every field edge is as short in height as it can be (the sum of the squared height
// differences along the triangles' edges is least), with the fixed points' payload
// heights as the boundary.
#include <cstdint>
#include <vector>
#include "kernel/field2d/M2dField.h"
#include "kernel/geometry/solvers/MMinimiser.h"

// A parameter of n doubles with the root-mean-square norm.
class MFieldValues : public MTargetFunctionParameter {
public:
    MFieldValues() = default;
    explicit MFieldValues(size_t n, double value = 0.0) : values(n, value) {}

    double Norm() const override;
    void CopyFrom(const MTargetFunctionParameter& other) override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    MFieldValues& Add(const MTargetFunctionParameter& other) override;
    MFieldValues& SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MFieldValues& SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MFieldValues& SetScaled(const MTargetFunctionParameter& a, double s) override;
    double Dot(const MTargetFunctionParameter& other) const override;

    std::vector<double> values;
};

class MBubble {
public:
    explicit MBubble(M2dField& field) : m_field(field) {}

    // Of the conjugate-gradient search (1000 unless set).
    void SetMaxIterations(unsigned n) { m_maxIterations = n; }
    // Free points (class 0) get heights between the others' payload heights; their
    // payloads become those heights, rounded and held within 32 bits (state height).
    // A field without free points is left as it is.
    void Interpolate(double tolerance);

private:
    class Target;
    M2dField& m_field;
    unsigned m_maxIterations = 1000;
};

// A double as a 32-bit payload: rounded, held within the int32 range; NaN gives 0.
int32_t FieldHeightToPayload(double v, bool truncate = false);
