#include "kernel/modelling/PartSelfClearance.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/WallThicknessCalculator.h"
#include "stdbase/MDataMask.h"

namespace {

// Turns every triangle over now and back again when it leaves scope, however it leaves.
class InvertedWhileAlive {
public:
    explicit InvertedWhileAlive(MStlBase& mesh) : m_mesh(mesh) { Invert(); }
    ~InvertedWhileAlive() { Invert(); }
    InvertedWhileAlive(const InvertedWhileAlive&) = delete;
    InvertedWhileAlive& operator=(const InvertedWhileAlive&) = delete;

private:
    void Invert() { m_mesh.ForEachTriangle([](MStlTriangle* t) { t->Invert(0); }); }
    MStlBase& m_mesh;
};

} // namespace

bool MarkPartSelfClearance(MStlBase* mesh, IStlMarkTriangles* marking, double clearance)
{
    if (!mesh || !std::isfinite(clearance) || clearance < 0.0)
        return false;
    IStlMarkTriangles& marks = marking ? *marking : mesh->GetMarking();
    try {
        const InvertedWhileAlive inverted(*mesh);
        MDataMask<MStlTriangle, float> distances{&mesh->GetMasks(), float(clearance + 1.0)};
        WallThicknessCalculator analysis;
        analysis.mesh = mesh;
        analysis.minimum = clearance;
        analysis.maximum = clearance + 1.0;
        analysis.oppositeAngle = 120.0;
        analysis.connectionAngle = 70.0;
        analysis.resultMask = &distances;
        if (analysis.Run() != WallThicknessCalculator::DONE)
            return false;
        // The band's floor as the float mask holds it: a clearance that a float cannot
        // hold exactly must still catch the triangles clamped onto it.
        const float floor = float(clearance);
        const double limit = clearance + 1.1920929e-7;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            const float d = distances.GetInfo(*t);
            if (d <= floor || double(d) <= limit)
                marks.Mark(t);
        });
        return true;
    } catch (...) {
        return false;
    }
}
