#pragma once
// What the numerical minimisers work on: a target function of an abstract parameter vector,
// and the vector operations they need of that parameter.
#include <memory>

class MTargetFunctionParameter {
public:
    virtual ~MTargetFunctionParameter() = default;

    // Any norm (the minimisers compare it with their tolerance).
    virtual double Norm() const = 0;
    virtual void CopyFrom(const MTargetFunctionParameter& other) = 0;
    virtual std::unique_ptr<MTargetFunctionParameter> Clone() const = 0;
    // The arithmetic works component by component and allows any argument to be the
    // parameter itself; each returns the parameter so that calls can be chained.
    virtual MTargetFunctionParameter& Add(const MTargetFunctionParameter& other) = 0;
    virtual MTargetFunctionParameter& SetDifference(const MTargetFunctionParameter& a,
                                                    const MTargetFunctionParameter& b) = 0;
    virtual MTargetFunctionParameter& SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) = 0;
    virtual MTargetFunctionParameter& SetScaled(const MTargetFunctionParameter& a, double s) = 0;
    virtual double Dot(const MTargetFunctionParameter& other) const = 0;

protected:
    MTargetFunctionParameter() = default;
    MTargetFunctionParameter(const MTargetFunctionParameter&) = default;
    MTargetFunctionParameter& operator=(const MTargetFunctionParameter&) = default;
};

class MTargetFunction {
public:
    virtual ~MTargetFunction() = default;

    // How many line minimisations in a row may fail before the conjugate-gradient search
    // gives up.
    virtual int MaxFailedLineSearches(const MTargetFunctionParameter& p) const = 0;
    // Fills p from the model's current state.
    virtual void Initialise(MTargetFunctionParameter& p) = 0;
    virtual double Value(const MTargetFunctionParameter& p) = 0;
    // Called on every trial parameter before it is evaluated.
    virtual void Apply(MTargetFunctionParameter& p) { (void)p; }
};

class MTargetFunctionWithGradient : public MTargetFunction {
public:
    // Writes the gradient at p into g.
    virtual void Gradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p) = 0;
    // Post-processing of a gradient just computed at p.
    virtual void AdjustGradient(MTargetFunctionParameter& g, const MTargetFunctionParameter& p)
    {
        (void)g;
        (void)p;
    }
};

// A parameter of three doubles with the Euclidean norm.
class MParameter3dDouble : public MTargetFunctionParameter {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    MParameter3dDouble() = default;
    MParameter3dDouble(double px, double py, double pz) : x(px), y(py), z(pz) {}
    MParameter3dDouble(const MParameter3dDouble&) = default;
    MParameter3dDouble& operator=(const MParameter3dDouble&) = default;

    // Arguments must be MParameter3dDouble too (std::bad_cast otherwise).
    double Norm() const override;
    void CopyFrom(const MTargetFunctionParameter& other) override;
    std::unique_ptr<MTargetFunctionParameter> Clone() const override;
    MParameter3dDouble& Add(const MTargetFunctionParameter& other) override;
    MParameter3dDouble& SetDifference(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MParameter3dDouble& SetSum(const MTargetFunctionParameter& a, const MTargetFunctionParameter& b) override;
    MParameter3dDouble& SetScaled(const MTargetFunctionParameter& a, double s) override;
    double Dot(const MTargetFunctionParameter& other) const override;
};
