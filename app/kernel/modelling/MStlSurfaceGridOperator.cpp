/*
 * Fills a mesh hole with a gridded patch: Run copies the hole border, flattens it and starts the
 * inherited Build, during which the overrides here do the work. AddRegion lays the border down as
 * graph lines, the split hooks repeat cuts of those lines in the mesh, and TakeResult triangulates
 * the cells, finds heights and adds the patch. Two masks live for one run: info leads from a graph
 * point to its mesh point and height, PointMasks leads back. A graph point that has a mesh point
 * counts as rim with a known height; the others stay inner points until Lift gives them one.
 */
#include "kernel/modelling/MStlSurfaceGridOperator.h"
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/field2d/MBubble.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MGeometricFit.h"
#include "kernel/modelling/MeshCoordinates.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"
#include "kernel/repair/holes/MNormalBasedHoleFiller.h"

namespace {

// The cut grid's faces as contours whose points carry their graph points.
struct CellSource {
    M2dGraph& graph;
    M2dGraph& Graph() { return graph; }
    void* PointData(const M2dGraphLine*, const M2dGraphPoint* p, bool) const { return const_cast<M2dGraphPoint*>(p); }
};

// A face of three corners is its own triangle; a larger one (a cell cut by the border) goes
// to the triangle filler. Every face corner is marked as a corner of a cell.
struct CellTarget {
    // The references point into the operator, so the faces collected here outlive the converter
    // and its copies of this struct. Only the face buffer belongs to the target itself.
    std::vector<std::array<M2dGraphPoint*, 3>>& triangles;
    MMFillerBorder& polygons;
    MStlSurfaceGridPointInfoMask& info;
    std::vector<M2dGraphPoint*> face;

    void Clear() {}
    void BeginContour(bool, size_t) { face.clear(); }
    void AddPoint(const M2dGraphPoint&, void* data) { face.push_back(static_cast<M2dGraphPoint*>(data)); }
    void EndContour(bool clockwise)
    {
        // Faces of the cut grid run clockwise; a face of no area covers nothing.
        if (!clockwise || face.size() < 3)
            return;
        // Marked before the split by size, so corners of both kinds of face are covered. Lift
        // gives mesh points only to marked graph points, which keeps grid points outside every
        // face out of the mesh.
        for (M2dGraphPoint* p : face)
            info.GetInfo(*p).inCell = true;
        if (face.size() == 3) {
            triangles.push_back({face[0], face[1], face[2]});
            return;
        }
        // A whole square cell has four corners and comes this way too. The reference carries the
        // graph point through the filler, and TriangulateCells reads it back from the finished
        // triangles.
        MMFillerContour* c = polygons.AddContour();
        for (M2dGraphPoint* p : face) {
            MMBaseTriangleFillerPointInfo data;
            data.reference = p;
            c->AddPoint(data, p->ExactX(), p->ExactY());
        }
    }
};

} // namespace

// The run's scratch on the mesh: each mesh point's graph point.
class MStlSurfaceGridOperator_M2DGrid::PointMasks {
public:
    explicit PointMasks(MStlBase& mesh) : graphPoint(&mesh.GetMasks(), nullptr) {}
    MDataMask<MStlPoint, M2dGraphPoint*> graphPoint;
};

// The double pointer is followed at each call, because the mask behind it is replaced from run to
// run. Without a mask, or without a graph point, the vertex counts as inner.
bool M2dBoolBorderFillerMaximisationFunctor::Fixed(const MMFillerPoint* p) const
{
    const auto* g = static_cast<const M2dGraphPoint*>(p->data.reference);
    return *m_info && g && (*m_info)->GetInfo(*g).point != nullptr;
}

double M2dBoolBorderFillerMaximisationFunctor::Evaluate(const MMFillerPoint* ear)
{
    const int k = int(Fixed(static_cast<const MMFillerPoint*>(ear->previous))) +
                  int(Fixed(static_cast<const MMFillerPoint*>(ear->next)));
    if (Fixed(ear))
        return k == 1 ? 100.0 : k == 2 ? -100.0 : 0.0;
    return k == 1 ? 50.0 : 0.0;
}

M2dBoolBorderFiller::M2dBoolBorderFiller(const MStlSurfaceGridPointInfoMask* const* info)
{
    evaluator = std::make_unique<M2dBoolBorderFillerMaximisationFunctor>(info);
}

// The filler gets the address of the info member, not its value, which is still null here. It
// therefore sees the mask of whichever run is under way without being set up again.
MStlSurfaceGridOperator_M2DGrid::MStlSurfaceGridOperator_M2DGrid() : m_filler(&info) {}

MStlSurfaceGridOperator_M2DGrid::~MStlSurfaceGridOperator_M2DGrid()
{
    info = nullptr;
    m_info.reset();
}

void MStlSurfaceGridOperator_M2DGrid::Clear()
{
    workingBorder.DeleteAllContours();
    M2dGridOperator::Clear();
}

bool MStlSurfaceGridOperator_M2DGrid::Run()
{
    m_triangles.clear();
    m_result = false;
    info = nullptr;
    m_info.reset();
    Clear();
    // Without heights there is nothing to fill: the mesh is left as it is.
    if (!mesh || heightMode < 0)
        return false;
    m_info = std::make_unique<MStlSurfaceGridPointInfoMask>(&masks, MStlSurfaceGridPointInfo{});
    info = m_info.get();
    m_pointMasks = std::make_unique<PointMasks>(*mesh);
    // Releases the masks on every return below, early ones included. PointMasks is registered with
    // the mesh's masks, so it must not linger after the run, when the caller may drop the mesh.
    struct EndOfRun {
        MStlSurfaceGridOperator_M2DGrid& grid;
        ~EndOfRun()
        {
            grid.m_pointMasks.reset();
            grid.info = nullptr;
            grid.m_info.reset();
        }
    } end{*this};

    CopyHoleBorder();
    // Mode 1 projects along the normal as the caller set it; any other value fits a plane and
    // overwrites the normal.
    if (planeMode == 1) {
        SetProjectionNormal();
        ProjectBorder();
    } else {
        FitProjectionPlane();
    }
    // A border the plane's frame cannot hold in 32 bits is not filled.
    for (const MStlBorderContour* c = workingBorder.head; c; c = c->next) {
        const MStlBorderPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v)) {
            projection.x = v->data.point->x;
            projection.y = v->data.point->y;
            projection.z = v->data.point->z;
            projection.Project();
            const double xyz[3] = {projection.x, projection.y, projection.z};
            int32_t at[3];
            // Project ignores the result of this conversion, so border points have to be tested
            // here, before Build starts to split mesh edges. A refused border leaves both the mesh
            // and its marking as they were.
            if (!TruncateToMeshCoordinates(xyz, at))
                return false;
        }
    }
    // Has to come before Build, or the marks that AddGridTriangles sets on the new triangles would
    // be wiped as well.
    if (clearMarking)
        mesh->UnmarkAllTriangles();
    return Build() && m_result;
}

void MStlSurfaceGridOperator_M2DGrid::CopyHoleBorder()
{
    // Without a hole border the working border is kept as it stands; within Run it is empty by
    // then, because Clear has just emptied it.
    if (!holeBorder)
        return;
    workingBorder.DeleteAllContours();
    for (const MStlSurfaceBorderContour* c = holeBorder->GetFirst(); c; c = c->next) {
        MStlBorderContour* w = workingBorder.AddContour();
        const MStlContourPoint* r = c->GetFirst();
        for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next) {
            // Entries without a mesh point are dropped here, which is why the later loops use
            // data.point without testing it. The 0, 0 coordinates only hold the place until
            // ProjectBorder writes the real ones.
            if (!r->point)
                continue;
            MStlBorderPointData data;
            data.point = r->point;
            w->AddPoint(data, 0, 0);
        }
    }
}

void MStlSurfaceGridOperator_M2DGrid::SetProjectionNormal()
{
    projection.SetRotation(normal[0], normal[1], normal[2]);
}

// A fitted normal may point to either side of the plane. ProjectBorder settles which one is used,
// so the two steps belong together.
void MStlSurfaceGridOperator_M2DGrid::FitProjectionPlane()
{
    MFitPointList points;
    for (const MStlBorderContour* c = workingBorder.head; c; c = c->next) {
        const MStlBorderPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v))
            points.push_back({double(v->data.point->x), double(v->data.point->y), double(v->data.point->z)});
    }
    MGeometricFitter fitter;
    fitter.SetMaxIterations(100);
    MFittingLSPlaneOfList plane;
    fitter.Fit(plane, points.begin(), points.end(), points.size(), 1e-14);
    normal[0] = plane.n.x;
    normal[1] = plane.n.y;
    normal[2] = plane.n.z;
    SetProjectionNormal();
    ProjectBorder();
}

void MStlSurfaceGridOperator_M2DGrid::Project(const MStlPoint* p, int32_t& x, int32_t& y, double& height)
{
    projection.x = p->x;
    projection.y = p->y;
    projection.z = p->z;
    projection.Project();
    const double xyz[3] = {projection.x, projection.y, projection.z};
    int32_t at[3] = {0, 0, 0};
    TruncateToMeshCoordinates(xyz, at);
    x = at[0];
    y = at[1];
    // The height is truncated to a whole unit like x and y, so 12.7 becomes 12.
    height = at[2];
}

// Afterwards the border's area is not negative, the winding that AddRegion relies on when it
// reverses the lines. The member normal itself is turned, so it can end up opposite to what the
// caller set, in plane mode 1 too. An area of zero is accepted as it is.
void MStlSurfaceGridOperator_M2DGrid::ProjectBorder()
{
    // Turning the normal round mirrors the frame, so a second pass runs clockwise.
    for (int pass = 0; pass < 2; ++pass) {
        for (MStlBorderContour* c = workingBorder.head; c; c = c->next) {
            MStlBorderPoint* v = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v)) {
                int32_t x, y;
                double h;
                Project(v->data.point, x, y, h);
                v->x = x;
                v->y = y;
            }
        }
        if (!(workingBorder.GetArea() < 0))
            return;
        for (double& n : normal)
            n = -n;
        SetProjectionNormal();
    }
}

void MStlSurfaceGridOperator_M2DGrid::AddRegion()
{
    for (const MStlBorderContour* c = workingBorder.head; c; c = c->next) {
        if (c->pointCount == 0)
            continue;
        const MStlBorderPoint* v = c->head;
        M2dGraphPoint* previous = nullptr;
        // Runs one step past the count to come back to the head and close the contour: four points
        // give five steps and four lines. The line goes from the new point to the previous one,
        // which turns the border's counter-clockwise order into clockwise lines.
        for (uint32_t i = 0; i <= c->pointCount; ++i, v = MStlBorderContour::Next(v)) {
            int32_t x, y;
            double h;
            Project(v->data.point, x, y, h);
            M2dGraphPoint* g = AddPoint(x, y);
            MStlSurfaceGridPointInfo& gi = info->GetInfo(*g);
            gi.point = v->data.point;
            gi.height = h;
            m_pointMasks->graphPoint.SetInfo(*v->data.point, g);
            // Neighbouring mesh points can fall on the same graph point once truncated; a line
            // from a point to itself is left out.
            if (previous && previous != g)
                AddLine(g, previous, false);
            previous = g;
        }
    }
    // Each contour's y range: holes wind against their outer contour through the bridges.
    for (const MStlBorderContour* c = workingBorder.head; c; c = c->next) {
        if (c->pointCount == 0)
            continue;
        Range r;
        r.lowY = r.highY = int32_t(c->head->y);
        const MStlBorderPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v)) {
            r.lowY = std::min(r.lowY, int32_t(v->y));
            r.highY = std::max(r.highY, int32_t(v->y));
        }
        ranges.push_back(r);
    }
}

// Finds the cut's share t of the way from a to b in the flat graph and applies it to the mesh edge
// and the heights. With a at (0, 0), b at (300, 400) and q at (60, 80), t is 100 / 500 = 0.2, so
// heights 10 and 20 give 12. If a is an earlier cut, its own mesh point is used, so t is measured
// along the remaining piece.
void MStlSurfaceGridOperator_M2DGrid::SplitBorderEdge(M2dGraphPoint* q, M2dGraphPoint* a, M2dGraphPoint* b)
{
    if (!info || !mesh || !q || !a || !b)
        return;
    MStlSurfaceGridPointInfo& qi = info->GetInfo(*q);
    const MStlSurfaceGridPointInfo ai = info->GetInfo(*a), bi = info->GetInfo(*b);
    MStlPoint* A = ai.point;
    MStlPoint* B = bi.point;
    // Only a cut of a mesh edge between two rim points, and only once per cut point.
    if (qi.point || !A || !B || A == B || !FindOtherTriangleOnEdge(A, nullptr, B))
        return;
    const double dx = b->ExactX() - a->ExactX(), dy = b->ExactY() - a->ExactY();
    const double length = std::sqrt(dx * dx + dy * dy);
    const double qx = q->ExactX() - a->ExactX(), qy = q->ExactY() - a->ExactY();
    const double t = length > 0 ? std::sqrt(qx * qx + qy * qy) / length : 0.0;
    MStlPoint* Q = AddTruncatedPoint(*mesh, A->x + t * (double(B->x) - A->x), A->y + t * (double(B->y) - A->y),
                                     A->z + t * (double(B->z) - A->z));
    if (!Q)
        return;
    // When the truncated point is one of the edge's own ends there is nothing to split, but q can
    // still take that mesh point below.
    if (Q != A && Q != B)
        mesh->SplitEdge(Q, A, B);
    // With splitRecording on, a point that no triangle uses is not recorded. The graph point then
    // stays inner, and a later cut that has it as an end leaves the mesh alone.
    if (!splitRecording || Q->fanCount > 0) {
        qi.point = Q;
        qi.height = ai.height + t * (bi.height - ai.height);
        m_pointMasks->graphPoint.SetInfo(*Q, q);
    }
}

void MStlSurfaceGridOperator_M2DGrid::OnLineSplitAt(M2dGraphPoint* point, M2dGraphPoint* pieceStart,
                                                    M2dGraphPoint* lineEnd)
{
    SplitBorderEdge(point, pieceStart, lineEnd);
}

void MStlSurfaceGridOperator_M2DGrid::SplitLine(M2dGraphPoint* point, M2dGraphLine* line)
{
    // Done before the base class splits the line, while start and end are still the ends of the
    // uncut line. A point that is already one of them cuts nothing.
    if (point && line && point != line->start && point != line->end)
        SplitBorderEdge(point, line->start, line->end);
    M2dGridOperator::SplitLine(point, line);
}

void MStlSurfaceGridOperator_M2DGrid::TakeResult()
{
    // Build's callback returns nothing, so the outcome is kept in m_result, which Run combines
    // with Build's own result.
    m_result = FillGrid();
}

void MStlSurfaceGridOperator_M2DGrid::TriangulateCells()
{
    m_triangles.clear();
    m_filler.contours.DeleteAllContours();
    m_filler.holes.DeleteAllContours();
    M2dGraphBorderConvert<CellSource, CellTarget> convert({*this}, {m_triangles, m_filler.contours, *info, {}});
    convert.Convert(0, false, false, false);
    m_filler.Fill();
    for (const auto& t : m_filler.triangles)
        m_triangles.push_back({static_cast<M2dGraphPoint*>(t[0].reference), static_cast<M2dGraphPoint*>(t[1].reference),
                               static_cast<M2dGraphPoint*>(t[2].reference)});
    m_filler.contours.DeleteAllContours();
}

// Rim points enter with their known height, inner points as free ones whose height is still to be
// found. Points are keyed by whole coordinates, so two graph points may share a vertex; triangles
// that collapse this way, or are already there, are skipped.
void MStlSurfaceGridOperator_M2DGrid::BuildField(M2dField& field)
{
    for (const auto& t : m_triangles) {
        uint32_t v[3];
        for (int k = 0; k < 3; ++k) {
            const MStlSurfaceGridPointInfo& gi = info->GetInfo(*t[k]);
            v[k] = gi.point ? field.FindOrAddPoint(t[k]->x, t[k]->y, FIELD_POINT_RIM, FieldHeightToPayload(gi.height, true))
                            : field.FindOrAddPoint(t[k]->x, t[k]->y, FIELD_POINT_FREE, 0);
        }
        if (v[0] != v[1] && v[1] != v[2] && v[0] != v[2] && !field.HasTriangle(v[0], v[1], v[2]))
            field.AddTriangle(v[0], v[1], v[2]);
    }
}

void MStlSurfaceGridOperator_M2DGrid::AddRingTriangles(M2dField& field)
{
    // Two rings: a rim point's own ring holds inner points, so only the points of the
    // second ring see a whole ring of known heights to measure the surface's normal by.
    constexpr int kRings = 2;
    // 0 is a point not met yet, 1 a rim point, 2 and 3 points first reached by ring one and ring
    // two. The value keeps a point from being queued twice.
    MDataMask<MStlPoint, uint8_t> level(&mesh->GetMasks(), 0);
    MDataMaskBits<MStlTriangle> taken(1, 0, &mesh->GetMasks());
    std::vector<MStlPoint*> current;
    for (const MStlBorderContour* c = workingBorder.head; c; c = c->next) {
        const MStlBorderPoint* v = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, v = MStlBorderContour::Next(v))
            if (level.GetInfo(*v->data.point) == 0) {
                level.SetInfo(*v->data.point, 1);
                current.push_back(v->data.point);
            }
    }
    // The split rim points are border points too.
    for (PointNode* n = points.head; n; n = n->next) {
        MStlPoint* p = info->GetInfo(n->value).point;
        if (p && level.GetInfo(*p) == 0) {
            level.SetInfo(*p, 1);
            current.push_back(p);
        }
    }
    // A point with a graph point must use that point's coordinates and height, so that it meets
    // the vertex BuildField made and the ring joins the patch. A fresh projection of a split point
    // could truncate to a neighbouring position.
    const auto vertexOf = [&](MStlPoint* p) {
        if (M2dGraphPoint* g = m_pointMasks->graphPoint.GetInfo(*p))
            return field.FindOrAddPoint(g->x, g->y, FIELD_POINT_RIM, FieldHeightToPayload(info->GetInfo(*g).height, true));
        int32_t x, y;
        double h;
        Project(p, x, y, h);
        return field.FindOrAddPoint(x, y, FIELD_POINT_RIM, FieldHeightToPayload(h, true));
    };
    for (int ring = 1; ring <= kRings; ++ring) {
        std::vector<MStlPoint*> next;
        for (MStlPoint* p : current)
            for (uint32_t f = 0; f < p->fanCount; ++f) {
                // The patch's triangles enter the mesh only later, in AddGridTriangles, so these
                // fans hold just the surface around the hole.
                MStlTriangle* t = p->fan[f];
                if (taken.GetInfo(*t))
                    continue;
                taken.SetInfo(*t, 1);
                uint32_t v[3];
                for (int k = 0; k < 3; ++k) {
                    MStlPoint* q = t->points[k];
                    if (level.GetInfo(*q) == 0) {
                        level.SetInfo(*q, uint8_t(ring + 1));
                        next.push_back(q);
                    }
                    v[k] = vertexOf(q);
                }
                // The fill's triangle (a, b, c) enters the mesh as (b, a, c): the field
                // holds the mesh's triangles turned the same way back.
                if (v[0] != v[1] && v[1] != v[2] && v[0] != v[2] && !field.HasTriangle(v[1], v[0], v[2]))
                    field.AddTriangle(v[1], v[0], v[2]);
            }
        current.swap(next);
    }
}

// Turns the solved heights into mesh points by taking flat x, y and height back through the
// projection. Rim points already have a mesh point and are passed over, so the patch shares the
// border's own points.
bool MStlSurfaceGridOperator_M2DGrid::Lift(M2dField& field)
{
    for (PointNode* n = points.head; n; n = n->next) {
        M2dGraphPoint& g = n->value;
        MStlSurfaceGridPointInfo& gi = info->GetInfo(g);
        if (!gi.inCell || gi.point)
            continue;
        const uint32_t v = field.FindPoint(g.x, g.y);
        if (v == M2dField::NONE || !field.Point(v).IsFree())
            continue;
        gi.height = field.Point(v).payload;
        projection.x = g.x;
        projection.y = g.y;
        projection.z = gi.height;
        projection.Unproject();
        if (MStlPoint* p = AddTruncatedPoint(*mesh, projection.x, projection.y, projection.z)) {
            gi.point = p;
            m_pointMasks->graphPoint.SetInfo(*p, &g);
        }
    }
    return true;
}

void MStlSurfaceGridOperator_M2DGrid::AddGridTriangles()
{
    MStlSurface* target = surface ? surface : mesh->GetDefaultSurface();
    IStlMarkTriangles& marking = mesh->GetMarking();
    for (const auto& t : m_triangles) {
        MStlPoint* a = info->GetInfo(*t[0]).point;
        MStlPoint* b = info->GetInfo(*t[1]).point;
        MStlPoint* c = info->GetInfo(*t[2]).point;
        // A corner that got no mesh point drops its triangle.
        if (!a || !b || !c)
            continue;
        // The first two corners change places because the cells run clockwise, against the turn
        // the mesh expects.
        MStlTriangle* made = mesh->AddTriangle(b, a, c, target);
        if (made && markNewTriangles)
            marking.Mark(made);
    }
}

// The order matters: triangulation marks the cell corners, the field needs those triangles, Lift
// needs the solved heights, and AddGridTriangles needs the points Lift makes. If the normal-based
// fill fails, the return comes before Lift, so no inner point or triangle has been added.
bool MStlSurfaceGridOperator_M2DGrid::FillGrid()
{
    if (heightMode < 0)
        return false;
    TriangulateCells();
    M2dField field;
    BuildField(field);
    if (heightMode == 0) {
        MBubble(field).Interpolate(100.0);
    } else {
        AddRingTriangles(field);
        MNormalBasedHoleFiller heights;
        if (!heights.Fill(field))
            return false;
    }
    Lift(field);
    AddGridTriangles();
    return true;
}

MStlSurfaceGridOperator::MStlSurfaceGridOperator() = default;

MStlSurfaceGridOperator::~MStlSurfaceGridOperator() = default;

// Each direction falls back by itself: (0, 500) gives one unit length in U and 500 in V.
void MStlSurfaceGridOperator::SetCellSize(int32_t x, int32_t y)
{
    const int32_t unit = int32_t(StdBase::MInternalUnits::Get());
    m_grid.spacingU = x ? x : unit;
    m_grid.spacingV = y ? y : unit;
}

// These five settings are copied anew for each run and replace whatever was set on the grid
// directly. Cell size, height mode and plane mode live in the grid and carry over between runs.
bool MStlSurfaceGridOperator::Run()
{
    m_grid.mesh = m_mesh;
    m_grid.markNewTriangles = m_markNewTriangles;
    m_grid.clearMarking = m_clearMarking;
    m_grid.surface = m_surface;
    m_grid.holeBorder = m_border.get();
    return m_grid.Run();
}
