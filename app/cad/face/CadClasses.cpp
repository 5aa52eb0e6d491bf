// The one place that names every class of the kernel, so that their descriptors are built
// (and linked) before an object is created by class id.
#include "cad/core/CadObject.h"
#include "cad/correction/MCADLoopCorrector.h"
#include "cad/correction/MCADDomainCorrectors.h"
#include "cad/correction/MCADFinCorrectors.h"
#include "cad/correction/MCADPointCorrectors.h"
#include "cad/correction/MCADSeamCorrectors.h"
#include "cad/correction/MCADSetCorrectors.h"
#include "cad/curves/MCAD2DCurve.h"
#include "cad/curves/MCAD3DCurve.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/face/MCADFace.h"
#include "cad/loops/MCADFin.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"

// Builds the class descriptors of the kernel once and turns a numeric class id into its descriptor
// or into a new object. Creation by id goes through the lookup, and the lookup registers first, so
// callers need no set-up call of their own. An id that no descriptor carries ends in null either
// way.
void RegisterCadClasses()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together. If one of the calls throws, the static stays uninitialised and the next caller
    // runs the list again.
    static const bool registered = [] {
        AClass::ClassOfClasses();
        AnObject::Class();
        MCADEntity::Class();
        MCADEntityTransformable::Class();
        MCADFace::Class();
        MCADLoopBase::Class();
        MCADLoop::Class();
        MCADFin::Class();
        MCADUVSurface::Class();
        MCADCurve::Class();
        MCAD3DCurve::Class();
        MCAD3DVCurve::Class();
        MCAD2DCurve::Class();
        MCAD2DVCurve::Class();
        MCAD2DVLine::Class();
        MCAD2DVPolyLine::Class();
        MCAD3DVUVSurfaceCurve::Class();
        MCAD3DVUVSurfaceCurve2DBased::Class();
        MCAD3DVUVSurfaceCurve3DBased::Class();
        MCADLoopCorrectorBase::Class();
        MCADLoopSetCorrector::Class();
        MCADLoopCorrector::Class();
        MCADLoopCorrectorFixBorderPoints::Class();
        MCADLoopCorrectorPutPointsInDomain::Class();
        MCADLoopCorrectorFinDirections::Class();
        MCADLoopCorrectorFinDirections3D::Class();
        MCADLoopCorrectorAvoidPeriodJumpsLeavePeriodic::Class();
        MCADLoopCorrectorDegenerateLoops::Class();
        MCADLoopCorrectorFixPolePoints::Class();
        MCADLoopCorrectorClosePoints::Class();
        MCADLoopCorrectorClosePointsEpsilon::Class();
        MCADLoopCorrectorSmallFins::Class();
        MCADLoopCorrectorFinConnections::Class();
        MCADLoopCorrectorSinglePeriodicSegment::Class();
        MCADLoopCorrectorMirrorPoints::Class();
        MCADLoopCorrectorSpikes::Class();
        MCADLoopCorrectorTouchingLoops::Class();
        MCADLoopSetCorrectorSinglePeriodicSegment::Class();
        MCADLoopSetCorrectorLoopDirection::Class();
        MCADLoopSetCorrectorDegenerateLoops::Class();
        MCADLoopSetCorrectorPutPointsInDomain::Class();
        return true;
    }();
    (void)registered;
}

AClass* FindCadClass(int32_t classId)
{
    RegisterCadClasses();
    AClass& classes = AClass::ClassOfClasses();
    // The id is tried as a table position first, and the entry counts only if it carries that id
    // itself. A negative id must not reach the cast: -1 would become the largest size_t.
    if (classId >= 0)
        if (auto* atId = dynamic_cast<AClass*>(classes.GetInstance(size_t(classId))))
            if (atId->GetClassId() == classId)
                return atId;
    // Ids need not equal table positions, so a miss above ends in a scan, which returns the lowest
    // matching entry.
    for (size_t i = 0, n = classes.GetTableSize(); i < n; ++i)
        if (auto* cls = dynamic_cast<AClass*>(classes.GetInstance(i)))
            if (cls->GetClassId() == classId)
                return cls;
    return nullptr;
}

// Null means an unknown id or a Create that gave null, so callers must test the result, as
// CreateLoop does.
AnObject* CreateCadObject(int32_t classId)
{
    AClass* cls = FindCadClass(classId);
    return cls ? cls->Create() : nullptr;
}
