/*
 * Selects mesh edges by one of three criteria and chains them into the contours of a border.
 * CreateWireframe checks the mode and finds or makes the border, then has every edge visited by
 * the processor of that mode, which inserts qualifying edges into a shared edge set. Only after
 * the whole visit is the set chained into contours, and open ones are dropped on request. The
 * curvature mode first runs an estimation over the mesh, because its processor reads the stored
 * results triangle by triangle.
 */
#include "kernel/reduction/MStlBaseOperatorCreateWireframe.h"

#include <cmath>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

namespace {

using Wireframe = MStlBaseOperatorCreateWireframe<MStlBaseContainer>;

// For unit normals this is the cosine of the angle between them: 1 for coplanar triangles, 0 for a
// right-angled fold, -1 for a triangle folded back on its neighbour.
double NormalDot(const MStlTriangle* t, const MStlTriangle* u)
{
    return double(t->normal[0]) * u->normal[0] + double(t->normal[1]) * u->normal[1] +
           double(t->normal[2]) * u->normal[2];
}

// The triangles on the edge in both directions, the point with fewer triangles walked.
MStlReduceEdge& CollectEdge(MStlPoint* a, MStlPoint* b)
{
    // One edge object per thread is reused for every call, so the returned reference holds its
    // triangles only until the same thread collects the next edge.
    thread_local MStlReduceEdge edge;
    edge.Collect(a, b);
    return edge;
}

} // namespace

void Wireframe::SetDefaults(WireframeParameters& parameters)
{
    // Every field is reset, the mesh and border pointers included, so callers set those after this
    // call.
    parameters = WireframeParameters();
    parameters.curvature.radius = 10000;
}

// ---- processors ----

Wireframe::EdgeAngleProcessor::EdgeAngleProcessor(MStlEdgeSet& edges, const WireframeParameters& parameters)
    : EdgeProcessorBase(edges), m_parameters(parameters)
{
}

void Wireframe::EdgeAngleProcessor::ProcessEdge(MStlPoint* a, MStlPoint* b)
{
    const MStlReduceEdge& edge = CollectEdge(a, b);
    // An angle needs exactly one triangle on each side; border edges and non-manifold edges are
    // passed over.
    if (edge.SideA().size() != 1 || edge.SideB().size() != 1)
        return;
    // The cosine falls as the angle grows, hence the "not above" test: at the default limit of
    // about 0.866 a right-angled fold (0) is taken and a flat edge (1) is not.
    if (NormalDot(edge.SideA()[0].triangle, edge.SideB()[0].triangle) <= m_parameters.cosSharpAngle)
        m_edges->Insert(a, b);
}

// The parameters are copied but the curvature results are kept by pointer, so the mask must
// outlive the processor.
Wireframe::EdgeCurvatureProcessor::EdgeCurvatureProcessor(
    MStlEdgeSet& edges, const WireframeParameters& parameters,
    const MStlBaseOperatorCurvatureEstExBase::ResultMask& curvature)
    : EdgeProcessorBase(edges), m_parameters(parameters), m_curvature(&curvature)
{
}

void Wireframe::EdgeCurvatureProcessor::ProcessEdge(MStlPoint* a, MStlPoint* b)
{
    const MStlReduceEdge& edge = CollectEdge(a, b);
    if (edge.SideA().size() != 1 || edge.SideB().size() != 1)
        return;
    // Curved more tightly than the radius (above hi) or flatter (below lo), with a margin of
    // one per cent either way, in single precision.
    const float r = float(m_parameters.curvature.radius);
    // With radius 10000, hi is 1/9900 and lo is 1/10100; a curvature between them counts as
    // neither tight nor flat, so values hovering at the limit select no edge.
    const float hi = 1.0f / (r * 0.9900000002235174f);
    const float lo = 1.0f / (r * 1.0099999997764826f);
    int above[2] = {0, 0}, below[2] = {0, 0};
    const MStlTriangle* sides[2] = {edge.SideA()[0].triangle, edge.SideB()[0].triangle};
    for (int s = 0; s < 2; ++s) {
        const auto& values = m_curvature->GetInfo(*sides[s]).value;
        for (float v : values) {
            above[s] += std::fabs(v) > hi ? 1 : 0;
            below[s] += std::fabs(v) < lo ? 1 : 0;
        }
    }
    // At least two values of one triangle must be flat and at least two of the other tight, in
    // either order, so a single stray value on a side cannot select the edge.
    if ((below[0] >= 2 && above[1] >= 2) || (below[1] >= 2 && above[0] >= 2))
        m_edges->Insert(a, b);
}

Wireframe::EdgeVerticalTriangleProcessor::EdgeVerticalTriangleProcessor(MStlEdgeSet& edges,
                                                                       const WireframeParameters& parameters)
    : EdgeProcessorBase(edges), m_parameters(parameters)
{
}

void Wireframe::EdgeVerticalTriangleProcessor::ProcessEdge(MStlPoint* a, MStlPoint* b)
{
    const MStlReduceEdge& edge = CollectEdge(a, b);
    bool vertical = false, upward = false;
    // Unlike the other two processors this one accepts any number of triangles on either side, so
    // border and non-manifold edges can qualify too.
    for (const auto* side : {&edge.SideA(), &edge.SideB()}) {
        for (const MStlEdgeRecord& r : *side) {
            const double z = r.triangle->normal[2];
            // The default limit is about 0.035: a normal with z 0.02 counts as vertical, 0.5 as
            // upward, and -0.5 rejects the edge whatever its other triangles are.
            if (std::fabs(z) < m_parameters.cosVerticalAngle)
                vertical = true;
            else if (z >= 0)
                upward = true;
            else
                return;
        }
    }
    if (vertical && (upward || m_parameters.includeWallOnlyEdges))
        m_edges->Insert(a, b);
}

// ---- the run ----

bool Wireframe::CreateWireframe(const WireframeParameters& parameters)
{
    MStlBase* mesh = parameters.mesh;
    const int32_t mode = parameters.mode;
    if (!mesh || (mode != MODE_ANGLE && mode != MODE_CURVATURE && mode != MODE_VERTICAL))
        return false;
    MStlSurfaceBorder* border = parameters.border;
    if (!border) {
        // Without a given border the new curve set goes under the mesh's curve list, or under its
        // surface list when there is no curve list.
        MStlFeature* root = mesh->GetCurveList() ? mesh->GetCurveList() : &mesh->GetSurfaceList();
        border = root->NewCurveSet();
        if (!border)
            return false;
    }
    MStlEdgeSet edges;
    if (mode == MODE_ANGLE) {
        EdgeAngleProcessor processor(edges, parameters);
        MStlBaseOperatorCurvatureEstExBase::VisitEveryEdge(mesh, processor);
    } else if (mode == MODE_VERTICAL) {
        EdgeVerticalTriangleProcessor processor(edges, parameters);
        MStlBaseOperatorCurvatureEstExBase::VisitEveryEdge(mesh, processor);
    } else {
        MStlBaseOperatorCurvatureEstExBase::ResultMask curvature(&mesh->GetMasks(),
                                                                 MStlBaseOperatorCurvatureEstExBase::MCurvInf());
        MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> estimator(mesh);
        // Changes go into a copy, so the caller's parameters keep their own border and result
        // settings.
        MStlBaseOperatorCurvatureEstExBase::MCurvParams params = parameters.curvature;
        // The estimation only measures here: the selection is this operator's.
        params.processEdges = false;
        params.border = nullptr;
        params.result = &curvature;
        estimator.SetParams(params);
        if (!estimator.Run())
            return false;
        EdgeCurvatureProcessor processor(edges, parameters, curvature);
        MStlBaseOperatorCurvatureEstExBase::VisitEveryEdge(mesh, processor);
    }
    MStlBaseOperatorCurvatureEstExBase::ChainEdges(edges, *border);
    // The sweep covers the whole border, so open contours that a given border already held before
    // the run are deleted as well.
    if (!parameters.keepOpenContours) {
        std::vector<MStlSurfaceBorderContour*> open;
        for (MStlSurfaceBorderContour* c = border->GetFirst(); c; c = c->next)
            if (!c->IsClosed())
                open.push_back(c);
        // A contour leaves its border as it is deleted.
        for (MStlSurfaceBorderContour* c : open)
            delete c;
    }
    return true;
}
