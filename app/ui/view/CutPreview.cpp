/*
 * Turns a line drawn in the view into a temporary picture of a cut through the selected parts.
 * Show saves the view point, keeps a copy of the view plane and builds one of two results: a
 * curtain, which is a wall mesh standing along the line in depth, or traces, which are strokes
 * where that wall meets the parts' triangles. Both are worked out in view coordinates and mapped
 * back through the inverse of the plane before they are stored. Draw then paints whichever result
 * the mode calls for, and Hide discards it and puts the view point back. A second Show is refused
 * until Hide has run.
 */
#include "ui/view/CutPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/predicates/PlanarPredicates.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/CompactCollisionSet.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/BorderDrawing.h"
#include "model/scene/render/RenderingContext.h"
#include "model/scene/render/RenderingData.h"
#include "render/Render.h"

using CorvanCore::DataSet;
using CorvanCore::Part;

namespace {

constexpr float kGreen[4] = {0.0f, 0.86f, 0.0f, 1.0f};
constexpr int kTraceWidth = 2;
constexpr unsigned kLeafSize = 10;

// Rounds halves away from zero and limits the result to plus or minus INT32_MAX, so the cast stays
// in range: -2.5 gives -3 and 3e9 gives 2147483647.
int32_t RoundClamped(double v)
{
    const double r = std::round(v);
    return int32_t(std::clamp(r, -double(INT32_MAX), double(INT32_MAX)));
}

// The mesh-to-view mapping as a 3 x 4 matrix, read once per part so that the walk over
// millions of triangles makes no virtual call per corner.
struct Affine {
    // Row by row: m[r * 4 + c], with the translation in column 3, that is m[3], m[7] and m[11].
    double m[12];
    explicit Affine(const MMTransformMatrix& t)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r * 4 + c] = t.At(r, c);
    }
    MMPoint3d<double> operator()(double x, double y, double z) const
    {
        return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
                m[8] * x + m[9] * y + m[10] * z + m[11]};
    }
};

// The box is worked out once here because one segment is tested against many nodes and triangles.
struct Segment {
    CutPreview::LinePoint a, b;
    double minX, maxX, minY, maxY;
    Segment(const CutPreview::LinePoint& p, const CutPreview::LinePoint& q)
        : a(p), b(q), minX(std::min(p.x, q.x)), maxX(std::max(p.x, q.x)), minY(std::min(p.y, q.y)),
          maxY(std::max(p.y, q.y))
    {
    }
    // Which side of the segment's line a point lies on, scaled by the segment's length.
    double Side(double x, double y) const { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }
};

// Whether the segment may meet anything whose view x, y lie in the hull of these points:
// their box overlaps the segment's and its line does not leave them all on one side.
bool MayMeet(const Segment& s, const MMPoint3d<double>* points, int count)
{
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    bool below = false, above = false;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
        const double side = s.Side(points[i].x, points[i].y);
        // Zero counts for both sides, so a hull that only touches the line is kept. The test may
        // pass a near miss but must not drop a real hit, since whatever it rejects is never looked
        // at again.
        below = below || side <= 0;
        above = above || side >= 0;
    }
    return below && above && minX <= s.maxX && s.minX <= maxX && minY <= s.maxY && s.minY <= maxY;
}

// A node's box seen through the mapping (its eight corners).
bool NodeMayMeet(const Segment& s, const int32_t box[6], const Affine& toView)
{
    MMPoint3d<double> corners[8];
    // The bits of k pick the low or high bound on each axis: k = 5 takes box[1], box[2] and
    // box[5]. Under an affine mapping the hull of the eight mapped corners still encloses the
    // whole content of the box, so a rejected node cannot hide a crossing triangle.
    for (int k = 0; k < 8; ++k)
        corners[k] = toView(box[k & 1], box[2 + (k >> 1 & 1)], box[4 + (k >> 2 & 1)]);
    return MayMeet(s, corners, 8);
}

} // namespace

CutPreview::CutPreview() : m_mesh(std::make_unique<MStlBase>())
{
    // The contour gets its three points once; IntersectSegmentTriangle overwrites their
    // coordinates for each triangle instead of allocating new ones.
    auto* corners = m_triangle.AddContour();
    for (int i = 0; i < 3; ++i)
        corners->AddPoint(nullptr, 0, 0);
}

CutPreview::~CutPreview() = default;

bool CutPreview::Show(bool traceMode, const std::vector<LinePoint>& line, DataSet* set)
{
    return set && Show(traceMode, line, set, set->GetViewPoint().GetRotationMatrix());
}

// Returns false and changes nothing if a preview is already active, the line has fewer than two
// points or there is no data set. The plane is copied because the build steps and AddTracePoint
// read it through m_plane.
bool CutPreview::Show(bool traceMode, const std::vector<LinePoint>& line, DataSet* set,
                      const MMTransformMatrix& plane)
{
    if (m_active || line.size() < 2 || !set)
        return false;
    m_active = true;
    m_traceMode = traceMode;
    m_savedViewPoint = set->GetViewPoint();
    m_plane = std::make_unique<MMTransformMatrix>(plane);
    if (traceMode)
        BuildTrace(line, set);
    else
        BuildCurtain(line, set);
    return true;
}

// Returns false when nothing is shown. The render data was built on m_mesh, so it is released
// before the mesh is cleared.
bool CutPreview::Hide(DataSet* set)
{
    if (!m_active)
        return false;
    m_active = false;
    m_renderData.reset();
    m_mesh->Clear(true);
    m_traces.clear();
    m_tracedParts.clear();
    if (set)
        set->GetViewPoint() = m_savedViewPoint;
    return true;
}

void CutPreview::BuildCurtain(const std::vector<LinePoint>& line, DataSet* set)
{
    std::vector<Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    const MMTransformMatrix& rotation = *m_plane;
    const MMTransformMatrix identity;
    CorvanCore::IntegerBox box;
    box.SetEmpty();
    for (Part* part : parts) {
        if (!part->GetStl())
            continue;
        // The part's own placement applies first and the view rotation after it, so the box's z
        // range is depth as seen in the view.
        MMTransformMatrix toView = part->GetTransformation();
        toView.PreMultiply(rotation);
        box.Unite(CorvanCore::GetTransformedMeshBoundingBox(true, *part->GetStl(), toView, identity, true));
    }
    // Without parts the curtain keeps its margin about the view's zero depth.
    const int64_t lowZ = box.IsNonEmpty() ? box[4] : 0, highZ = box.IsNonEmpty() ? box[5] : 0;
    const double zLow = double(lowZ - kDepthMargin), zHigh = double(highZ + kDepthMargin);
    // Takes a view point back to model coordinates, rounded to the integers that the mesh's
    // triangles are given in.
    auto model = [&rotation](const LinePoint& p, double z, int32_t out[3]) {
        MMPoint3d<double> m;
        rotation.InverseTransform(m, MMPoint3d<double>(p.x, p.y, z), false);
        out[0] = RoundClamped(m.x), out[1] = RoundClamped(m.y), out[2] = RoundClamped(m.z);
    };
    // One wall panel, from p to q and from zHigh down to zLow. The triangles share the edge b-c
    // and run along it in opposite directions, which gives both the same orientation.
    auto quad = [&](const LinePoint& p, const LinePoint& q) {
        int32_t a[3], b[3], c[3], d[3];
        model(p, zHigh, a);
        model(q, zHigh, b);
        model(p, zLow, c);
        model(q, zLow, d);
        m_mesh->AddTriangle(a, b, c);
        m_mesh->AddTriangle(c, b, d);
    };
    for (size_t k = 0; k + 1 < line.size(); ++k)
        quad(line[k], line[k + 1]);
    // Joins the last point to the first, so the curtain is a closed wall around the line.
    quad(line.back(), line.front());
    MStlDataWireFrame& wireframe = m_mesh->EnsureWireframe();
    // Only the curtain's outline: no fold inside it counts as an edge.
    wireframe.SetAngle(180.0f);
    wireframe.Calculate();
    m_renderData = std::make_unique<CorvanCore::StlRenderingData>(m_mesh.get());
}

void CutPreview::BuildTrace(const std::vector<LinePoint>& line, DataSet* set)
{
    std::vector<Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, set);
    for (Part* part : parts) {
        // The two vectors run in parallel and Draw pairs them by index. A part without a mesh or
        // without crossings therefore still gets an entry, with an empty trace.
        m_tracedParts.push_back(part);
        m_traces.push_back(std::make_unique<MStlBorder>());
        TracePart(*part, line, *m_traces.back());
    }
}

void CutPreview::TracePart(Part& part, const std::vector<LinePoint>& line, MStlBorder& trace)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh)
        return;
    // The triangles are found through a box tree in the mesh's own coordinates, its boxes
    // seen through the view: each segment visits only the triangles it may cross.
    std::unique_ptr<ClearanceTriangles> triangles;
    switch (mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        triangles = std::make_unique<ClearanceTriangles>(*mesh);
        break;
    case MStlStorageState::Compact:
        triangles = std::make_unique<ClearanceTriangles>(mesh->GetHybrid().GetCompact());
        break;
    default:
        // A mesh on disk is read triangle by triangle by no one here: it leaves no trace.
        return;
    }
    if (triangles->Count() == 0)
        return;
    const ClearanceTree tree(*triangles, kLeafSize);
    MMTransformMatrix toViewMatrix = part.GetTransformation();
    toViewMatrix.PreMultiply(*m_plane);
    const Affine toView(toViewMatrix);
    const size_t n = line.size();
    for (size_t k = 0; k < n; ++k) {
        const LinePoint& p = line[k];
        // The modulo closes the line as the curtain does: with n = 4, k = 3 joins line[3] to
        // line[0].
        const LinePoint& q = line[(k + 1) % n];
        // A segment of no length has no direction: Side would be 0 everywhere and the wall normal
        // could not be formed.
        if (p.x == q.x && p.y == q.y)
            continue;
        const Segment segment(p, q);
        std::vector<const BoxTreeCore::Node*> stack{tree.GetRoot()};
        while (!stack.empty()) {
            const BoxTreeCore::Node* node = stack.back();
            stack.pop_back();
            // Dropping a node here drops its whole subtree, which is what spares most of the mesh
            // the exact test.
            if (!node || !NodeMayMeet(segment, node->m_box, toView))
                continue;
            if (!node->IsLeaf()) {
                // Pushed last to first, so the walk keeps the tree's order.
                for (int c = 2; c >= 0; --c)
                    if (node->m_children[c])
                        stack.push_back(node->m_children[c]);
                continue;
            }
            // A leaf holds a range of positions in the tree's own order; GetItem turns each
            // position into a triangle index.
            for (uint32_t i = node->m_begin; i < node->m_end; ++i) {
                double c[3][3];
                triangles->ItemCorners(tree.GetItem(i), c);
                MMPoint3d<double> corners[3];
                for (int j = 0; j < 3; ++j)
                    corners[j] = toView(c[j][0], c[j][1], c[j][2]);
                if (MayMeet(segment, corners, 3))
                    IntersectSegmentTriangle(p, q, corners, trace);
            }
        }
    }
}

// The contour is created only once a point exists, so a triangle without hits adds no empty piece
// to the trace. As piece is passed by reference, the caller's next point joins the same stroke.
// The points come from m_mesh, which in trace mode holds them without any triangles.
void CutPreview::AddTracePoint(const MMPoint3d<double>& view, MStlBorderContour*& piece, MStlBorder& trace)
{
    MMPoint3d<double> model;
    m_plane->InverseTransform(model, view, false);
    const double xyz[3] = {model.x, model.y, model.z};
    MStlPoint* point = m_mesh->AddPoint(xyz);
    if (!point)
        return;
    if (!piece) {
        piece = trace.AddContour();
        // A piece is a stroke, not a ring: two points draw one line.
        piece->closed = 0;
    }
    MStlBorderPointData data;
    data.point = point;
    piece->AddPoint(data, double(point->x), double(point->y));
}

// Adds at most one stroke of two points: first the segment's ends that lie inside the triangle,
// then crossings with its edges. For the segment (0,0)-(10,0) and the triangle (5,-5), (5,5),
// (15,0), the end (10,0) is inside and the first edge is crossed at (5,0), which completes the
// stroke.
void CutPreview::IntersectSegmentTriangle(const LinePoint& s0, const LinePoint& s1, const MMPoint3d<double> t[3],
                                          MStlBorder& trace)
{
    auto* corners = m_triangle.head;
    auto* p = corners->head;
    for (int i = 0; i < 3; ++i, p = p->next) {
        p->x = long(t[i].x);
        p->y = long(t[i].y);
    }
    MMPoint3d<double> normal;
    CrossProduct(normal, t[1] - t[0], t[2] - t[0]);
    NormalizeVector(normal);
    const MMPoint3d<double> up(0, 0, 1);
    MStlBorderContour* piece = nullptr;
    for (const LinePoint* end : {&s0, &s1}) {
        // Points on the triangle's edges are found as edge crossings below.
        if (corners->ContainsPoint(end->x, end->y) != 1)
            continue;
        // The line through the end along the view's depth meets the triangle's plane at the depth
        // where the end lies on the surface.
        MMPoint3d<double> onPlane;
        if (IntersectLinePlane(MMPoint3d<double>(end->x, end->y, 0), normal, t[0], up, onPlane))
            AddTracePoint(onPlane, piece, trace);
    }
    // With both ends inside, the whole segment lies in the triangle, as a triangle is convex, and
    // no edge needs testing.
    if (piece && piece->pointCount >= 2)
        return;
    // The wall is the plane holding the segment and the depth axis, so its normal is the segment's
    // direction turned by 90 degrees: (0,0)-(10,0) gives (0,1,0).
    const MMPoint3d<double> wallNormal = [&] {
        MMPoint3d<double> n(-(s1.y - s0.y), s1.x - s0.x, 0);
        NormalizeVector(n);
        return n;
    }();
    const MMPoint3d<double> wallPoint(s0.x, s0.y, 0);
    for (int e = 0; e < 3; ++e) {
        const MMPoint3d<double>& a = t[e];
        const MMPoint3d<double>& b = t[(e + 1) % 3];
        // An edge seen end-on is a single point in the view and has no 2D line to cross.
        if (a.x == b.x && a.y == b.y)
            continue;
        // The 2D test decides whether the edge is crossed within both lengths; the wall plane is
        // unbounded and only supplies the crossing's position and depth.
        if (!SegmentsIntersect2D({a.x, a.y}, {b.x, b.y}, s0, s1, 0.0))
            continue;
        MMPoint3d<double> direction = b - a;
        NormalizeVector(direction);
        MMPoint3d<double> crossing;
        if (IntersectLinePlane(a, wallNormal, wallPoint, direction, crossing))
            AddTracePoint(crossing, piece, trace);
        if (piece && piece->pointCount >= 2)
            return;
    }
}

void CutPreview::Draw(CorvanCore::IRenderingContext* context, DataSet* set)
{
    IVRender* renderer = context ? context->GetRenderer() : nullptr;
    if (!renderer)
        return;
    if (m_traceMode) {
        if (!m_active)
            return;
        std::vector<Part*> selected;
        CorvanCore::CollectSelectedPartsOfDataSet(selected, set);
        const MMTransformMatrix identity;
        // Traces of parts deselected since Show are skipped, not deleted, so they reappear when
        // the part is selected again. The stored part pointers are only compared here. The strokes
        // are already in model coordinates, hence the identity matrix.
        for (size_t i = 0; i < m_traces.size(); ++i)
            if (std::find(selected.begin(), selected.end(), m_tracedParts[i]) != selected.end())
                CorvanCore::DrawBorderThick(context, m_traces[i].get(), kGreen, identity, kTraceWidth);
        return;
    }
    IVMaterial material;
    material.diffuse = {kGreen[0], kGreen[1], kGreen[2], kGreen[3]};
    renderer->SetFrontMaterial(material);
    // Front and back get the same material and faces are drawn two-sided, so the curtain looks the
    // same from either side.
    renderer->SetBackMaterial(material);
    renderer->ApplyFrontMaterial();
    renderer->ApplyBackMaterial();
    renderer->twoSided = true;
    renderer->ApplyFaceMode();
    if (!m_active || !m_renderData)
        return;
    CorvanCore::StlMaterial faces;
    faces.SetRenderFlag(CorvanCore::StlMaterial::kFaces, true);
    m_renderData->DrawPlain(context, faces);
    m_renderData->DrawWireframe(context, kGreen);
}
