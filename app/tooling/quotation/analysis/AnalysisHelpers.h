#pragma once
// Small pieces the quotation analyses share: the owned value mask of a result mesh, the
// columns of a 3 x 3 matrix, a mesh's triangles as one array for parallel passes, and
// areas in square millimetres.
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/elements/MStlElements.h"

class IStlMarkTriangles;
class MStlBase;

// Deletes the held mask unless it is `replacement`, then holds `replacement`.
template <class Mask>
Mask*& ReplaceOwnedMask(Mask*& held, Mask* replacement)
{
    if (held != replacement)
        delete held;
    held = replacement;
    return held;
}

// Row-major 3 x 3 floats: `first` gets the third column, `second` the second, `third` the
// first, each as doubles.
void MatrixColumns(const float matrix[9], MMPoint3d<double>& first, MMPoint3d<double>& second,
                   MMPoint3d<double>& third);

// The mesh's triangles in triangle order.
std::vector<MStlTriangle*> CollectTriangles(MStlBase& mesh);

// Square internal units to square millimetres at the current scale.
double UnitsSquaredToMm2(double area);

// The status range 0 to 100 of one analysis run, ended however the run leaves.
class AnalysisProgress {
public:
    AnalysisProgress();
    ~AnalysisProgress();
    AnalysisProgress(const AnalysisProgress&) = delete;
    AnalysisProgress& operator=(const AnalysisProgress&) = delete;

    // Advances the range; false when the user asked to cancel.
    static bool Step(double amount);
};

// Shows or hides the triangle; one whose visibility changes is unmarked first.
void SetTriangleShown(MStlTriangle* t, bool shown, IStlMarkTriangles& marking);
