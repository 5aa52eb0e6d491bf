/*
 * Builds the border that a hole filler works on, and adds helpers for running a filler and for
 * finding the surface next to a contour. The adding methods go through PrepareBorder or
 * ResetBorder first, so m_border exists before a contour is appended. With reset true an input
 * replaces what was gathered; with false it joins it.
 */
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

MStlBaseOperatorHolefiller::~MStlBaseOperatorHolefiller() = default;

void MStlBaseOperatorHolefiller::ResetBorder()
{
    // The old border is destroyed before the new one is constructed; the assignment alone would
    // have both alive at once.
    m_border.reset();
    m_border = std::make_unique<MStlSurfaceBorder>(m_mesh);
}

void MStlBaseOperatorHolefiller::PrepareBorder(bool reset)
{
    if (!m_border)
        m_border = std::make_unique<MStlSurfaceBorder>(m_mesh);
    else if (reset)
        ResetBorder();
}

void MStlBaseOperatorHolefiller::SetBorder(const MStlSurfaceBorder& source)
{
    // The source must not be this filler's own border, which is destroyed here before the copy.
    ResetBorder();
    m_border->CopyFrom(source);
}

void MStlBaseOperatorHolefiller::AddCurves(const MStlBorder& curves)
{
    // One reset up front, then false for each curve; otherwise only the last curve would remain.
    ResetBorder();
    for (const MStlBorderContour* c = curves.head; c; c = c->next)
        AddCurve(*c, false);
}

void MStlBaseOperatorHolefiller::AddContour(const MStlSurfaceBorderContour* source, bool reset)
{
    PrepareBorder(reset);
    MStlSurfaceBorderContour* target = m_border->AddContour(nullptr);
    target->SetClosed(source->IsClosed());
    const bool sameMesh = source->GetMesh() == m_border->GetMesh();
    const MStlContourPoint* r = source->GetFirst();
    for (int32_t i = 0; i < source->GetCount() && r; ++i, r = r->next) {
        MStlPoint* p = r->point;
        // Points of another mesh are recreated in m_mesh, so the border refers to its own mesh;
        // within one mesh the points are shared.
        if (!sameMesh && m_mesh)
            p = m_mesh->AddPoint(p->x, p->y, p->z);
        target->AppendPoint(p);
    }
}

void MStlBaseOperatorHolefiller::AddCurve(const MStlBorderContour& curve, bool reset)
{
    PrepareBorder(reset);
    MStlSurfaceBorderContour* target = m_border->AddContour(nullptr);
    const MStlBorderPoint* p = curve.head;
    for (uint32_t i = 0; i < curve.pointCount && p; ++i, p = MStlBorderContour::Next(p)) {
        MStlContourPoint* r = target->AppendPoint(p->data.point);
        // The pair (0, 0) counts as having no parameters.
        if (p->x != 0.0 || p->y != 0.0)
            r->SetParameters(p->x, p->y);
    }
    target->SetClosed(curve.closed != 0);
}

bool ExecuteHoleFiller(MStlBaseOperatorHolefiller& filler)
{
    try {
        return filler.Run();
    } catch (const MStlBaseOperatorHolefiller::BaseHolefillerException&) {
        return false;
    }
}

MStlSurface* FindContourSurface(const MStlSurfaceBorderContour& contour)
{
    const MStlContourPoint* r = contour.GetFirst();
    const int32_t edges = contour.GetSegmentCount();
    for (int32_t i = 0; i < edges && r; ++i, r = r->next) {
        if (!r->point || !r->next || !r->next->point)
            continue;
        if (MStlTriangle* t = FindOtherTriangleOnEdge(r->point, nullptr, r->next->point))
            return SurfaceOfTriangle(t);
    }
    return nullptr;
}

HoleFillerCreators& GetHoleFillerCreators()
{
    // Built on the first call, so static initialisers elsewhere can use it in any order.
    static HoleFillerCreators creators;
    return creators;
}
