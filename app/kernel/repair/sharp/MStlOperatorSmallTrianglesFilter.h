#pragma once
// The mesh operator that runs the sharp-triangle filter on its operand (a mesh, a triangle
// list, a surface, a feature or a mesh's marked triangles) to repair, delete, mark or count
// the sharp triangles.
#include <cstdint>
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

// Marks every sharp triangle in its mesh's own marking and queues none.
class MStlSmallTrianglesFilterMarker : public MStlSmallTrianglesFilterNotifier {
public:
    bool OnSharpTriangle(const MSharpTriangleClassification& c) override;
};

// Queues none: the run only counts.
class MStlSmallTrianglesFilterAnalyser : public MStlSmallTrianglesFilterNotifier {
public:
    bool OnSharpTriangle(const MSharpTriangleClassification&) override { return false; }
};

class MStlOperatorSmallTrianglesFilter : public MOperatorBase {
public:
    enum Mode : int32_t { MODE_REPAIR = 0, MODE_DELETE = 1, MODE_MARK = 2, MODE_COUNT = 3 };

    // The filter's result, or false for an operand kind it does not handle (mesh untouched).
    bool Run() override;
    // True when Run would leave a mesh operand as it is, found without editing or queueing;
    // false for the other operand kinds.
    bool FindsNoSharpTriangle() const;
    void ResetOperand() override { m_operand.Reset(); }

    double distance = 1000.0;    // internal length units
    double angle = 30.0;         // crease angle in degrees
    double maximumMove = 100000.0;
    int32_t mode = MODE_REPAIR;
    int32_t sharpCount = 0;      // mode 3: the sharp classifications the run met

    // The crease cosine the filter receives for an angle in degrees.
    static double CreaseCosine(double degrees);

private:
    template <class Container>
    bool RunOn(const Container& container);
    template <class Container>
    void SetUp(MSharpTriangleFilter<Container>& filter) const;
};
