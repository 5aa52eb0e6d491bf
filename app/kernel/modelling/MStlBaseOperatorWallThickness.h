#pragma once
// Wall thickness of a part, measured triangle by triangle and refined where the walls are
// thin. `Prepare` optionally simplifies the mesh (reduction, then the sharp-triangle filter)
// and measures every triangle; each `Run` splits the thin triangles with long edges and
// measures only the triangles it made. Results go into the caller's mask as fractions of
// the band [minimum, maximum] (0 at or below the minimum, 1 at or above the maximum), or on
// request in internal units.
//
// Cancel comes through the process status callback: it is asked after each pre-step,
// before and after the subdivision, and by the calculator while it measures. The mesh keeps
// whatever the finished steps did to it; a caller that offers undo saves it before.
#include <memory>
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/modelling/WallThicknessCalculator.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include "stdbase/MDataMask.h"

class MStlBase;

// Puts every triangle the subdivision makes into the compute mask of its CWallThickness.
class MStlSubdivideNotifierForWallThickness : public MStlSubdivideNotifier {
public:
    explicit MStlSubdivideNotifierForWallThickness(CWallThickness* thickness) : m_thickness(thickness) {}
    void TriangleRemoved(MStlTriangle*) override {}
    void TriangleCreated(MStlTriangle* t) override;

private:
    CWallThickness* m_thickness;
};

class MStlBaseOperatorWallThickness : public MStlBaseOperator {
public:
    enum PrepareResult : int {
        DONE = 0,
        NO_MESH = 1,
        NO_RESULT_MASK = 2, // also a mask made on another mesh: it has no entries for these triangles
        CANCELLED = 3,
        BAD_BAND = 4 // a minimum, maximum or angle that is not a finite number
    };

    MStlBaseOperatorWallThickness() = default;
    ~MStlBaseOperatorWallThickness() override;

    // 0 done, 1 no mesh, 2 no (or a foreign) result mask, 3 cancelled, 4 a band or angle
    // that is not a number. Codes 1, 2 and 4 come before anything is changed.
    int Prepare();
    // One refinement pass; false before Prepare, without mesh or mask, or when cancelled.
    bool Run() override;

    MStlBase* mesh = nullptr;
    double reductionTolerance = 1000.0; // internal units
    double filterTolerance = 40.0; // internal units
    double maximum = 15000.0; // internal units; taken in whole units
    double minimum = 5000.0; // internal units; taken in whole units
    double oppositeAngle = 120.0; // degrees
    double maximumEdge = 20000.0; // internal units
    double connectionAngle = 70.0; // degrees; folded into [0, 180]
    bool refine = true;
    bool reduce = true;
    bool filterSharpTriangles = true;
    bool keepFractions = true;
    // With keepFractions false, the triangles of this mesh get internal units back after a
    // Run (and fractions again before the next one); only when the result mask is this
    // mesh's.
    MStlBase* mappingMesh = nullptr;
    MDataMask<MStlTriangle, float>* resultMask = nullptr;

    CWallThickness* GetThickness() const { return m_thickness.get(); }

private:
    bool MarkForRefinement();
    void Subdivide();
    void ConvertToUnits();
    void ConvertToFractions();

    std::unique_ptr<CWallThickness> m_thickness;
    // The mapping mesh's results are in internal units since the last pass.
    bool m_inUnits = false;
};
