#pragma once
// The hollowing of parts: the parameter block, the resource estimate the dialogs show and
// the undoable operation (kind 60). The operation's step thickens each mesh inwards into a
// closed wall: the outer surface stays, an inner surface at the wall thickness, facing the
// cavity, is added.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"

namespace CorvanCore {
class Part;
}
class MStlBase;

struct HollowParameters {
    int32_t algorithm = 1;
    bool firstDirection = true;
    bool keepCoreOnly = false;
    int32_t wallThickness = 0; // internal units
    int32_t detailSize = 0;    // internal units
    int32_t reduceTrianglesOfCore = 0;
    int32_t tolerance = 0; // internal units
    double angle = 0.0;    // degrees
    int32_t iterations = 1;
    int32_t smoothCore = 0;
    double smoothing = 0.5; // 0..1
};

struct HollowEstimate {
    double bytes = 0.0;
    double triangles = 0.0;
};

// The memory and the triangle count a hollowing of a box of `extents` (internal units) with
// `surfaceArea` (mm²) would need, at the detail size and the wall in millimetres. False when
// either converts to no internal unit or below, or a value is not finite.
bool EstimateHollowMemory(float detailMm, bool reduceCore, const int32_t extents[3], double wallMm,
                          double surfaceArea, HollowEstimate& out);

// What the estimate is worked out for: the part of the selection needing the most memory at
// 1 mm detail and wall (the earlier one of equals).
struct HollowReference {
    int32_t extents[3] = {0, 0, 0};
    double surfaceArea = 0.0;
    int32_t index = -1; // in the selection; -1 for none
};
HollowReference ChooseHollowReference(const std::vector<CorvanCore::Part*>& parts);

// A wall (mm) that leaves a hollow in a box of `extents` (internal units): the wall as it
// is when two of it are less than the box's thinnest side, else a quarter of that side, so
// that the hollow keeps half of it. An empty box keeps the wall.
double WallLeavingAHollow(double wallMm, const int32_t extents[3]);

// The step on one mesh: the wall grows inwards from the surface (first direction) or
// outwards around it (the surface becomes the cavity); keeping only the core leaves the
// inward-offset solid. `stop`, when given, is told how far the pass is (0 to 1) every few
// thousand triangles; true ends it with the mesh untouched, and then the result is false.
bool HollowMesh(MStlBase& mesh, const HollowParameters& p, const std::function<bool(double done)>& stop = {});

class OperationHollow : public CorvanCore::OperationUndoFileBase<HollowParameters> {
public:
    static constexpr int32_t kKind = 60;
    static constexpr uint32_t kName = 35102;
    using MeshStep = std::function<void(MStlBase&, const HollowParameters&)>;

    OperationHollow();
    void AddPart(CorvanCore::Part* part);
    // Whoever hollows each mesh (unset: HollowMesh, which hears a Cancel inside a mesh).
    void SetMeshStep(MeshStep step) { m_step = std::move(step); }

    bool _PreOperation() override;
    // False when cancelled; the manager puts the parts back then.
    bool _DoOperation() override;
    // The parts and every other part of their data sets that shows the same mesh.
    bool SaveState(bool before) override;

private:
    std::vector<CorvanCore::Part*> m_parts;
    MeshStep m_step;
};
