/*
 * Holds the analysis settings and results, and turns a stored thickness fraction back into a
 * length on the scale.
 */
#include "tooling/quotation/analysis/PricoraViews.h"

#include "common/MUserUnit.h"

CPricoraViews::CPricoraViews()
{
    undercutOffset = MUnit::ConvertFromMmToStlUnits(0.05);
}

double CPricoraViews::GetThicknessAt(size_t triangle, int& state) const
{
    if (triangle >= thicknessValues.size()) {
        state = 2;
        return 0.0;
    }
    const double v = thicknessValues[triangle];
    state = v == 0.0 ? -1 : v == 1.0 ? 1 : 0;
    // On a scale from 500 to 1500, a value of 0.25 gives 750.
    return v * (double(thickness.maximum) - double(thickness.minimum)) + double(thickness.minimum);
}

void CPricoraViews::ClearResults()
{
    thicknessMesh.reset();
    undercutMesh.reset();
    millMesh.reset();
    thicknessValues.clear();
    projectedSurface = undercutArea = 0.0;
}
