/*
 * Runs the sharp-triangle filter over whatever the operand names: Run picks the container that
 * fits the operand's kind, and RunOn builds a filter over it with a notifier that suits the mode.
 * FindsNoSharpTriangle puts a whole mesh to the same test without editing it. Both go through
 * SetUp, so they work with the same crease angle.
 */
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"
#include <cmath>
#include "kernel/mesh/regions/MStlTriangleContainers.h"

bool MStlSmallTrianglesFilterMarker::OnSharpTriangle(const MSharpTriangleClassification& c)
{
    if (c.triangle && c.triangle->owner && c.triangle->owner->GetMesh())
        c.triangle->owner->GetMesh()->GetMarking().Mark(c.triangle);
    // False keeps the triangle out of the repair queue, so a marking run makes no edits.
    return false;
}

double MStlOperatorSmallTrianglesFilter::CreaseCosine(double degrees)
{
    // A larger angle gives a smaller cosine and so fewer creases. At 30 degrees the limit is about
    // 0.866: normals 20 degrees apart (0.94) make no crease, normals 45 degrees apart (0.71) do.
    return std::cos(degrees * M_PI / 180.0);
}

template <class Container>
void MStlOperatorSmallTrianglesFilter::SetUp(MSharpTriangleFilter<Container>& filter) const
{
    filter.SetCreaseCosine(CreaseCosine(angle));
    filter.SetMaximumMove(maximumMove);
}

template <class Container>
bool MStlOperatorSmallTrianglesFilter::RunOn(const Container& container)
{
    MSharpTriangleFilter<Container> filter(container, mode == MODE_DELETE, distance);
    SetUp(filter);
    MStlSmallTrianglesFilterMarker marker;
    MStlSmallTrianglesFilterAnalyser analyser;
    if (mode == MODE_MARK)
        filter.SetNotifier(&marker);
    else if (mode == MODE_COUNT)
        filter.SetNotifier(&analyser);
    const bool result = filter.Run();
    // Copied even after an abort, when it covers just the triangles met until then.
    if (mode == MODE_COUNT)
        sharpCount = filter.GetSharpCount();
    return result;
}

bool MStlOperatorSmallTrianglesFilter::FindsNoSharpTriangle() const
{
    if (!m_operand.target)
        return true;
    // False means "not known" here, not that a sharp triangle was found: only whole meshes are
    // tested in advance.
    if (m_operand.kind != MStlOperand::KIND_MESH)
        return false;
    const MStlBaseContainer container(static_cast<MStlBase*>(m_operand.target));
    MSharpTriangleFilter<MStlBaseContainer> filter(container, mode == MODE_DELETE, distance);
    SetUp(filter);
    return filter.MeetsNoSharpTriangle();
}

bool MStlOperatorSmallTrianglesFilter::Run()
{
    sharpCount = 0;
    void* target = m_operand.target;
    if (!target)
        return false;
    switch (m_operand.kind) {
    case MStlOperand::KIND_MESH:
        // The filter keeps a pointer to this temporary container, which lives until RunOn has
        // returned.
        return RunOn(MStlBaseContainer(static_cast<MStlBase*>(target)));
    case MStlOperand::KIND_TRIANGLE_LIST:
        return RunOn(MStlTriangleListContainer(static_cast<MStlTriangleList*>(target)));
    case MStlOperand::KIND_SURFACE: {
        auto* surface = static_cast<MStlSurface*>(target);
        if (!surface->GetMesh())
            return false;
        const MStlSurfaceContainer surfaces(*surface->GetMesh(), surface);
        return RunOn(MStlSurfaceTrianglesContainer(surfaces));
    }
    case MStlOperand::KIND_FEATURE: {
        auto* feature = static_cast<MStlFeature*>(target);
        if (!feature->GetMesh())
            return false;
        return RunOn(MStlFeatureContainer(feature));
    }
    case MStlOperand::KIND_MARKED_TRIANGLES:
        return RunOn(MStlMarkedTrianglesContainer(static_cast<MStlBase*>(target)));
    default:
        return false;
    }
}
