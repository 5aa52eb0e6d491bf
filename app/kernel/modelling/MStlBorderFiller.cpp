/*
 * Closes border contours with triangles: the contours are copied into a working border, flattened
 * onto a fitted plane, triangulated in 2D and written back as mesh triangles. Each working point
 * carries a pointer to its mesh point, which is how a 2D result finds its 3D corners again. The
 * chosen evaluator scores the ears during the fill. An optional flip pass then improves the new
 * triangles; it finds them by their marks, so the mesh's own marking is put aside for that time
 * and restored afterwards.
 */
#include "kernel/modelling/MStlBorderFiller.h"
#include <cmath>
#include <memory>
#include "kernel/geometry/shapes/PlaneFit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MDominantAxisProjection.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/polygon2d/MEarClipping.h"
#include "stdbase/MDataMask.h"

namespace {

const MMFillerPoint* Previous(const MMFillerPoint* p)
{
    return static_cast<const MMFillerPoint*>(p->previous);
}

const MMFillerPoint* Following(const MMFillerPoint* p)
{
    return static_cast<const MMFillerPoint*>(p->next);
}

// The cast holds because BuildWorkingBorder stores nothing but MStlPoint pointers as references.
MStlPoint* PointOf(const MMBaseTriangleFillerPointInfo& info)
{
    return static_cast<MStlPoint*>(info.reference);
}

// Walks each contour by its point count, not up to a null link, so the loop also ends when the
// points form a closed ring.
template <class F>
void ForEachVertex(MMFillerBorder& border, F&& f)
{
    for (MMFillerContour* c = border.head; c; c = c->next) {
        MMFillerPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = static_cast<MMFillerPoint*>(v->next))
            f(*v);
    }
}

// The triangle filler owns its evaluator; this one hands each score to the evaluator the
// border filler has chosen, so that the choice can change between runs.
class SelectedEvaluator : public MMTriangleFillerEvaluator {
public:
    // Takes the address of the border filler's pointer, not its present value, so a later
    // SetParams takes effect without a new evaluator. That pointer must outlive this object.
    explicit SelectedEvaluator(MMTriangleFillerEvaluator* const* selected) : m_selected(selected) {}
    double Evaluate(const MMFillerPoint* ear) override { return (*m_selected)->Evaluate(ear); }

private:
    MMTriangleFillerEvaluator* const* m_selected;
};

// The run's axis projection, for the circle test of the flip pass.
class FlipProjection : public IFlipProjection {
public:
    explicit FlipProjection(const MDominantAxisProjection& projection) : m_projection(projection) {}
    void Apply(const double in[3], double out[3]) const override
    {
        // Project overwrites the coordinates it is given, so each call works on its own copy and
        // leaves the run's projection as it was.
        MDominantAxisProjection p = m_projection;
        p.x = in[0];
        p.y = in[1];
        p.z = in[2];
        p.Project();
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    }

private:
    const MDominantAxisProjection& m_projection;
};

} // namespace

// Twice the area of the ear, from the cross product of its two sides. For the corners (0,0),
// (2,0), (2,3) it is 2 * 3 - 0 * 0 = 6. The absolute value makes the score independent of the
// direction of travel.
double MStlBorderFillerMaxAreaMaximisationFunctor::Evaluate(const MMFillerPoint* a)
{
    const MMFillerPoint* p = Previous(a);
    const MMFillerPoint* n = Following(a);
    return std::fabs((a->x - p->x) * (n->y - a->y) - (a->y - p->y) * (n->x - a->x));
}

// The negated length of the diagonal that would cut off the ear, so shorter diagonals score
// higher: neighbours 3 apart in x and 4 in y give -5.
double MStlBorderFillerMinEdgeMaximisationFunctor::Evaluate(const MMFillerPoint* a)
{
    const MMFillerPoint* p = Previous(a);
    const MMFillerPoint* n = Following(a);
    const double dx = p->x - n->x, dy = p->y - n->y;
    return -std::sqrt(dx * dx + dy * dy);
}

// Subtracting turns the order round: the smaller the pseudo-angle at the ear's tip, the higher the
// score.
double MStlBorderFillerMinAngleMaximisationFunctor::Evaluate(const MMFillerPoint* a)
{
    return 4.0 - CornerPseudoAngle(a, Previous(a), Following(a));
}

// The mesh's marking while the flip pass works on the new triangles alone: saved into a
// one-bit mask of the mesh (unless the marking is to be cleared anyway) and brought back as
// the flags say when the run ends, also when it ends by an exception.
class MStlBorderFiller::SavedMarking {
public:
    SavedMarking(MStlBase* mesh, bool active, bool keepNew, bool clear)
        : m_mesh(mesh), m_active(active), m_keepNew(keepNew), m_clear(clear)
    {
        if (!m_active || m_clear)
            return;
        m_saved = std::make_unique<MDataMaskBits<MStlTriangle>>(1, 0, &mesh->GetMasks());
        IStlMarkTriangles& marking = mesh->GetMarking();
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (marking.IsMarked(t))
                m_saved->SetInfo(*t, 1);
        });
    }
    SavedMarking(const SavedMarking&) = delete;
    SavedMarking& operator=(const SavedMarking&) = delete;
    ~SavedMarking() { Restore(); }

    // ApplyToMesh calls this on the normal path and the destructor calls it again; m_active is
    // dropped first, so the second call does nothing.
    void Restore()
    {
        if (!m_active)
            return;
        m_active = false;
        // When new marks are to be kept and no clearing is asked for, the saved marks are added to
        // those of the new triangles. When neither is asked for, everything is unmarked first, so
        // just the saved marks return.
        if (!(m_keepNew && !m_clear))
            m_mesh->UnmarkAllTriangles();
        if (m_saved) {
            IStlMarkTriangles& marking = m_mesh->GetMarking();
            m_mesh->ForEachTriangle([&](MStlTriangle* t) {
                if (m_saved->GetInfo(*t))
                    marking.Mark(t);
            });
        }
        m_saved.reset();
    }

private:
    MStlBase* m_mesh;
    bool m_active;
    bool m_keepNew;
    bool m_clear;
    std::unique_ptr<MDataMaskBits<MStlTriangle>> m_saved;
};

MStlBorderFiller::MStlBorderFiller()
{
    m_filler.evaluator = std::make_unique<SelectedEvaluator>(&m_evaluator);
}

MStlBorderFiller::~MStlBorderFiller() = default;

void MStlBorderFiller::SetParams(const MStlBorderFillerParameters& parameters)
{
    m_params = parameters;
    // An unknown mode keeps the evaluator selected before.
    switch (m_params.mode) {
    case 0: m_evaluator = &minEdgeEvaluator; break;
    case 1: m_evaluator = &maxAreaEvaluator; break;
    case 2: m_evaluator = &minAngleEvaluator; break;
    default: break;
    }
}

void MStlBorderFiller::ResetParams()
{
    // The evaluator and the mode number are set separately here and have to agree: 2 is the
    // minimum angle choice in SetParams.
    m_evaluator = &minAngleEvaluator;
    m_params.flip.maxAngle = 0;
    m_apply = true;
    m_params.mode = 2;
    m_params.optimise = false;
    m_params.flip.useDirection = false;
}

void MStlBorderFiller::BuildWorkingBorder()
{
    // The filler keeps its contours between runs, so both lists are emptied, even when no border
    // is set.
    m_filler.contours.DeleteAllContours();
    m_filler.holes.DeleteAllContours();
    if (!m_border)
        return;
    for (const MStlSurfaceBorderContour* c = m_border->GetFirst(); c; c = c->next) {
        MMFillerContour* working = m_filler.contours.AddContour();
        const MStlContourPoint* r = c->GetFirst();
        for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next) {
            // A point without a mesh point could be no triangle's corner.
            if (!r->point)
                continue;
            MMBaseTriangleFillerPointInfo info;
            // The reference travels through the triangulation untouched and comes back as a corner
            // in AddTrianglesToMesh.
            info.reference = r->point;
            working->AddPoint(info, r->U(), r->V());
        }
    }
}

// Replaces the contours' own U and V by coordinates in one common plane, fitted to the points of
// all contours together. Where the total area comes out negative, x is mirrored for every point:
// this flips the sense of travel without reordering points, and outlines and holes keep their
// relation. A caller that passes a projection gets the axes back for later use.
void MStlBorderFiller::ProjectWorkingBorder(MDominantAxisProjection* projection)
{
    MMFillerBorder& border = m_filler.contours;
    if (!border.head)
        return;
    MDominantAxisProjection local;
    MDominantAxisProjection& axes = projection ? *projection : local;

    MMPlaneFit fit;
    ForEachVertex(border, [&](MMFillerPoint& v) {
        if (const MStlPoint* p = PointOf(v.data))
            fit.AddPoint(p->x, p->y, p->z);
    });
    fit.ComputePlane();
    const double normal[3] = {fit.normal.x, fit.normal.y, fit.normal.z};
    axes.SetFromDirection(normal);

    ForEachVertex(border, [&](MMFillerPoint& v) {
        const MStlPoint* p = PointOf(v.data);
        if (!p)
            return;
        axes.x = p->x;
        axes.y = p->y;
        axes.z = p->z;
        axes.Project();
        v.x = axes.x;
        v.y = axes.y;
    });
    // The filler wants the interior on the right of the travel.
    if (border.GetArea() < 0)
        ForEachVertex(border, [](MMFillerPoint& v) { v.x = -v.x; });
}

bool MStlBorderFiller::Run()
{
    BuildWorkingBorder();
    MDominantAxisProjection projection;
    ProjectWorkingBorder(&projection);
    m_filler.Fill();
    // Without applying, the triangles stay in the filler and the mesh is not needed.
    if (!m_apply)
        return true;
    if (!m_mesh)
        return false;
    // The adapter only refers to the projection, so both have to live until ApplyToMesh returns.
    const FlipProjection adapter(projection);
    ApplyToMesh(&adapter);
    return true;
}

void MStlBorderFiller::ApplyToMesh(const IFlipProjection* projection)
{
    const bool optimise = m_params.optimise;
    // The marking is saved before it is cleared below; the other way round there would be nothing
    // left to save.
    SavedMarking marking(m_mesh, optimise, m_markNewTriangles, m_clearMarking);
    if (optimise)
        m_mesh->UnmarkAllTriangles();
    AddTrianglesToMesh();
    if (optimise)
        OptimiseByEdgeFlips(projection);
    marking.Restore();
}

void MStlBorderFiller::AddTrianglesToMesh()
{
    if (m_clearMarking)
        m_mesh->UnmarkAllTriangles();
    MStlSurface* surface = m_surface ? m_surface : m_mesh->GetDefaultSurface();
    // The flip pass finds its triangles by their marks, so they are marked for it even if the
    // caller did not ask for marks.
    const bool mark = m_markNewTriangles || m_params.optimise;
    IStlMarkTriangles& marking = m_mesh->GetMarking();
    for (const auto& t : m_filler.triangles) {
        // The first two corners are swapped, which gives the mesh triangle the opposite winding to
        // the filler's.
        MStlTriangle* made = m_mesh->AddTriangle(PointOf(t[1]), PointOf(t[0]), PointOf(t[2]), surface);
        if (made && mark)
            marking.Mark(made);
    }
}

void MStlBorderFiller::OptimiseByEdgeFlips(const IFlipProjection* projection)
{
    // The flip pass works on the marked triangles, which are the new ones here.
    MStlBaseOperatorFlipEdge flips(m_mesh, m_params.flip);
    // Set before the run, since the circle test needs the same projection the contours were
    // flattened with.
    flips.SetProjection(projection);
    flips.Run();
}
