#pragma once
// Cuts a mesh with one plane: a point lies below or on the plane when a x + b y + c z + d
// <= 0, above it otherwise. On a copy of the mesh the cut delivers the part below and the
// part above as two meshes; in place it keeps only the part above. The slicer splits every
// crossed triangle and classes the sides, coincident cut points are merged, and the cut faces
// are closed with the planar border filler: the cap of the part above faces down the
// normal, the cap of the part below faces up it. A contour that does not close (an open
// mesh) is left open and counted; the closed ones are capped all the same.
#include <array>
#include <cstdint>

#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/queries/MNewSlicer.h"

class MStlBase;
class MStlSurface;
struct MStlTriangle;
template <class T>
class MDataMaskBits;

class MStlBaseOperatorPlaneCut : public MStlBaseOperator {
public:
    MStlBaseOperatorPlaneCut();
    ~MStlBaseOperatorPlaneCut() override;

    bool Run() override { return Execute(); }
    // True when the cut ran to its end with every cut face closed (resultCode 0); false when
    // the user cancelled, the cut faces were left open (resultCode 1) or there is no mesh.
    bool Execute();

    // Not owned. The caller's mesh and selection are what they were after a run on a copy.
    MStlBase* mesh = nullptr;
    MStlBase* lowerResult = nullptr;
    MStlBase* upperResult = nullptr;
    double plane[4] = {0, 0, 0, 0};
    // The surfaces the last run made for the caps (null where none was made).
    MStlSurface* lowerCapSurface = nullptr;
    MStlSurface* upperCapSurface = nullptr;
    MStlSurface* inPlaceCapSurface = nullptr;
    // The cut contours over the mesh points on the cut (refilled by each run). After a run on
    // a copy their points keep coordinates but no mesh points: the copy is gone.
    MSliceMeshPointContourSet cutContours;
    // With a selection: the contours touching one side only, and their lifted copies.
    std::array<MSliceMeshPointContourSet, 2> oneSidedContours;
    // 0: cut a copy and fill the result meshes; 1: cut `mesh` itself and delete its lower part.
    uint8_t inPlace = 0;
    uint8_t closeCut = 1;
    // Cut edges whose mesh points lie at most this far apart are collapsed.
    double collapseTolerance = 0.0;
    // One bit per triangle: the cut starts only in marked triangles. Null: the whole mesh.
    MDataMaskBits<MStlTriangle>* selection = nullptr;
    // 0 after a successful run, 1 when the cut faces were left open (wholly or in part).
    int32_t resultCode = 0;
    // After a run: the cut contours that do not close (the mesh is open where the plane meets
    // it; the closed ones are capped all the same), and the closed ones left uncapped because
    // the filler could not close them together (their outlines cross: the mesh crosses itself).
    int32_t openContours = 0;
    int32_t unfilledContours = 0;
};
