#pragma once
// Numbered criteria by which the orientation tool rates the current orientation of a part.
// Step sizes come from the part's corner bounding box in world coordinates (1/75 of an
// extent, in whole internal units); ratings are areas in square user units, larger is
// larger.
#include <cstdint>

namespace CorvanCore {
class Part;
}

// Criterion 3: the largest horizontal cross-section, sampled every heightStep.
class OrientationCriterionMaxCrossSection {
public:
    virtual ~OrientationCriterionMaxCrossSection() = default;
    virtual int32_t GetCriterionNumber() const { return 3; }
    // Also kept in `result`.
    virtual double Evaluate(CorvanCore::Part* part);

    double heightStep = 1000.0;
    double widthStep = 1000.0;
    double result = 0.0;
};

// Criterion 4: the area of the part's shadow on the XY plane (downward faces projected).
class OrientationCriterionXYProjection {
public:
    virtual ~OrientationCriterionXYProjection() = default;
    virtual int32_t GetCriterionNumber() const { return 4; }
    virtual double Evaluate(CorvanCore::Part* part);

    double step = 1000.0;
};

void SetUpMaxCrossSectionCriterion(CorvanCore::Part* part, OrientationCriterionMaxCrossSection& criterion);
void SetUpXYProjectionCriterion(CorvanCore::Part* part, OrientationCriterionXYProjection& criterion);

// The rating of criterion `number` for the part: 3 and 4 their criterion's rating (3 also
// into `state`), 1 and 2 0.0 (no criterion object of their own), any other -1.0.
double EvaluateOrientationCriterion(int32_t number, CorvanCore::Part* part, double& state);
