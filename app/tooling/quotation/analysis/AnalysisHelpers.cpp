/*
 * Supplies the steps the analysis runs share: a flat triangle array that parallel loops can index,
 * area conversion, a progress range and a visibility switch. AnalysisProgress opens the status
 * range in its constructor and closes it in its destructor, so an early return ends it too; Step
 * belongs between the two.
 */
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "common/MUserUnit.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"

void MatrixColumns(const float matrix[9], MMPoint3d<double>& first, MMPoint3d<double>& second,
                   MMPoint3d<double>& third)
{
    MMPoint3d<double>* out[3] = {&third, &second, &first};
    for (int column = 0; column < 3; ++column)
        *out[column] = {double(matrix[column]), double(matrix[3 + column]), double(matrix[6 + column])};
}

std::vector<MStlTriangle*> CollectTriangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> all;
    all.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
    return all;
}

double UnitsSquaredToMm2(double area)
{
    const double perMm = MUnit::_ConvertMmToStlUnits(1.0);
    // An area grows with the square of the scale, hence the double division: at 1000 units per mm,
    // 5,000,000 square units give 5.
    return area / (perMm * perMm);
}

AnalysisProgress::AnalysisProgress()
{
    IStatusCallback::STATUS_BEGIN(0.0, 100.0, L"");
}

AnalysisProgress::~AnalysisProgress()
{
    IStatusCallback::STATUS_END();
}

bool AnalysisProgress::Step(double amount)
{
    IStatusCallback::STATUS_INC(amount);
    return !IStatusCallback::STATUS_GET_ABORT();
}

void SetTriangleShown(MStlTriangle* t, bool shown, IStlMarkTriangles& marking)
{
    if (t->IsVisible() == shown)
        return;
    // Unmarked while the visible bit still has its old value; a triangle already in the wanted
    // state returned above and keeps its mark.
    marking.Unmark(t);
    t->attributes[1] = uint8_t(shown ? t->attributes[1] | STL_TRI_VISIBLE : t->attributes[1] & ~STL_TRI_VISIBLE);
}
