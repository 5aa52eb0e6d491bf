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

// The heights of a field's free points as a parameter vector; shares the vector
// operations of MFieldValues and knows its field.
class MTargetBubbleParameter : public MFieldValues {
public:
    struct Binding {
        int32_t previous = 0; // the point's payload before binding
        int32_t index = 0; // its value in the vector
    };

    void CopyFrom(const MTargetFunctionParameter& other) override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;

    // The free points (class 0) of `field`, in point order, bound to the values: their
    // heights become the start values and their payloads a binding (state 6). A vector of
    // the same size is kept as it is.
    void BindFreePoints();
    // Every bound point gets its value truncated towards zero as its height (state 5).
    void WriteBackFreePoints();
    // A point's height while bound: its payload when fixed, else its value.
    double HeightOf(uint32_t point) const;

    M2dField* field = nullptr;
    std::vector<Binding> bindings;
};

// The area of the field's surface over its free heights (the soap film the fixed points
// span), with its gradient.
class MTargetBubble : public MTargetFunctionWithGradient {
public:
    int MaxFailedLineSearches(const MTargetFunctionParameter&) const override { return 3; }
    // Every value the mean height of the points of class 1 (0 when there is none).
    void Initialise(MTargetFunctionParameter& p) override;
    // The sum over the triangles of |U x V|, twice their areas.
    double Value(const MTargetFunctionParameter& p) override;
    // Twice the derivative of the value by each free height; a triangle without area
    // adds nothing.
    void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) override;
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
    // The least-area surface: the free points are bound, start at the mean rim height,
    // move by conjugate gradients until the gradient's root mean square is at most
    // `tolerance`, and get their heights truncated towards zero. Returns the area value.
    double Minimise(double tolerance);

private:
    class Target;
    M2dField& m_field;
    unsigned m_maxIterations = 1000;
};
