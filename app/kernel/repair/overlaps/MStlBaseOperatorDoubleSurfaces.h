#pragma once
// Finds the triangles of a mesh that lie on other triangles of the same mesh (double
// surfaces): nearly parallel or anti-parallel pairs that overlap along their common normal
// closer than a distance. Candidate pairs come from a sweep in z over a grid in x-y; they
// are tested in batches, in parallel, with the exact pair test. Every triangle of a found
// pair is marked once and counted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/mesh/elements/MStlOperand.h"
#include "stdbase/MDataMask.h"

class FixProfileDoubleSurfaces;
class MStlBase;
class MStlSurface;
struct MStlTriangle;

class MStlBaseOperatorDoubleSurfaces : public MStlBaseOperator {
public:
    enum : uint32_t {
        FACE_TO_FACE = 1,
        FACE_TO_BACK = 2
    };
    // Candidate pairs tested per parallel batch (80 MB of collection indices).
    static constexpr size_t kBatchPairs = 10000000;

    // Face mode, distance and angle from a profile section: the absolute distance, and the
    // absolute angle capped at 90 degrees.
    void SetTolerances(const FixProfileDoubleSurfaces& section);

    // The search, or with countOnly the count of what `marking` already holds; always true.
    bool Run() override;

    MStlBase* mesh = nullptr;
    uint32_t faceMode = 0;
    double distance = 0.0; // internal length units
    double cosAngle = 1.0;
    MDataMaskBits<MStlTriangle>* marking = nullptr;
    bool markInMesh = true;
    int32_t count = 0;
    bool countOnly = false;
    // When not empty, only the triangles of these surfaces take part (each once).
    std::vector<MStlSurface*> surfaces;

private:
    void CountMarked();
    void Search();
};
