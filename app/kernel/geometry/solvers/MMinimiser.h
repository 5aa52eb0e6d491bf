#pragma once
// Unconstrained minimisers of a target function over its parameter vector: conjugate
// gradients (Polak-Ribiere, with a bracketing line search and Brent's method) and plain
// gradient descent with step halving, and a context that runs one and keeps its best
// parameter. A minimiser, its target and its parameters serve one thread at a time.
#include <memory>
#include "kernel/geometry/solvers/MTargetFunction.h"

class MMinimiser {
public:
    explicit MMinimiser(MTargetFunction& target) : m_target(&target) {}
    MMinimiser(const MMinimiser&) = delete;
    MMinimiser& operator=(const MMinimiser&) = delete;
    virtual ~MMinimiser() = default;

    // Copies start into point (they may be the same object) and moves point to a minimum;
    // returns the target's value there.
    virtual double Minimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& start,
                            double tolerance) = 0;

    MTargetFunction& GetTarget() const { return *m_target; }

protected:
    MTargetFunction* m_target; // not owned
};

class MMinimiserConjugateGradient : public MMinimiser {
public:
    // What a search returns when the gradient or the parameter grows past kDivergence.
    static constexpr double kDiverged = 1.7976931348623157e308;
    // The square root of a third of the largest float.
    static constexpr double kDivergence = 1.0650232339226671e19;

    explicit MMinimiserConjugateGradient(MTargetFunctionWithGradient& target) : MMinimiser(target), m_gradient(target)
    {
    }
    ~MMinimiserConjugateGradient() override;

    double Minimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& start, double tolerance) override;

    // A search stops when its iteration count reaches this (100 unless set).
    void SetMaxIterations(unsigned n) { m_maxIterations = n; }
    unsigned GetMaxIterations() const { return m_maxIterations; }
    // The bracketing step grows by `factor` after every fourth move in a row; once it has
    // grown `rightOnlyAfter` times only moves to the right remain (10 and 20 unless set).
    void SetBracketGrowth(double factor, int rightOnlyAfter)
    {
        m_growthFactor = factor;
        m_rightOnlyAfter = rightOnlyAfter;
    }

    // Moves point to the minimum along `direction` (negative steps probed first); true when
    // it moved at all.
    bool LineMinimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& direction, double tolerance);

private:
    MTargetFunctionWithGradient& m_gradient;
    unsigned m_maxIterations = 100;
    double m_growthFactor = 10.0;
    int m_rightOnlyAfter = 20;
    // Trial parameters of the line search; made on first use, kept for later runs.
    std::unique_ptr<MTargetFunctionParameter> m_work;
};

class MMinimiserGradient : public MMinimiser {
public:
    MMinimiserGradient(MTargetFunctionWithGradient& target, unsigned maxIterations)
        : MMinimiser(target), m_gradient(target), m_maxIterations(maxIterations)
    {
    }

    // Halves the step until it is at most `tolerance`, or until the iteration count reaches
    // the maximum.
    double Minimise(MTargetFunctionParameter& point, const MTargetFunctionParameter& start, double tolerance) override;

    void SetMaxIterations(unsigned n) { m_maxIterations = n; }
    unsigned GetMaxIterations() const { return m_maxIterations; }

private:
    MTargetFunctionWithGradient& m_gradient;
    unsigned m_maxIterations;
};

// The base of objects that minimise repeatedly and keep the best parameter found.
class MMinimiserContext {
public:
    explicit MMinimiserContext(MMinimiser* minimiser = nullptr) : m_minimiser(minimiser) {}
    MMinimiserContext(const MMinimiserContext&) = delete;
    MMinimiserContext& operator=(const MMinimiserContext&) = delete;
    virtual ~MMinimiserContext();

    // Initialises parameter from the minimiser's target, minimises in place and returns the
    // minimum; with `remember` the parameter is also copied into the remembered one.
    // Throws std::logic_error when no minimiser is set.
    virtual double Run(MTargetFunctionParameter& parameter, double tolerance, bool remember);

    void SetMinimiser(MMinimiser* minimiser) { m_minimiser = minimiser; }
    MMinimiser* GetMinimiser() const { return m_minimiser; }
    // Null until a run remembered its parameter.
    const MTargetFunctionParameter* GetRemembered() const { return m_remembered.get(); }
    double GetLastMinimum() const { return m_lastMinimum; }

protected:
    MMinimiser* m_minimiser; // not owned
    std::unique_ptr<MTargetFunctionParameter> m_remembered;
    double m_lastMinimum = 0.0;
};
