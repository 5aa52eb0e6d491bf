#include "tools/modification/marking/Label.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "common/progress/MProgress.h"
#include "common/strings/LoadResourceText.h"
#include "document/LabelData.h"
#include "dyndialog/progress/MProgressController.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlBaseOperatorRaycast.h"
#include "kernel/modelling/lettering/TextOutline.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;

namespace {

using Vec = MMPoint3d<double>;

double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Normalise(Vec& v)
{
    const double n = std::sqrt(Dot(v, v));
    if (!(n > 0) || !std::isfinite(n))
        return false;
    v = Vec{v.x / n, v.y / n, v.z / n};
    return true;
}

// The scene's unit right and up of the screen and the axis towards the viewer: a right-handed
// frame, so a solid built in it keeps its outward faces.
bool ScreenFrame(const MMTransformMatrix& view, Vec& right, Vec& up, Vec& towards)
{
    view.InverseTransform(right, Vec{1, 0, 0}, true);
    view.InverseTransform(up, Vec{0, -1, 0}, true);
    if (!Normalise(right) || !Normalise(up))
        return false;
    towards = Vec{right.y * up.z - right.z * up.y, right.z * up.x - right.x * up.z, right.x * up.y - right.y * up.x};
    return Normalise(towards);
}

struct SceneBox {
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    void Add(const Vec& p)
    {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
    }
    bool Meets(const SceneBox& o) const
    {
        for (int a = 0; a < 3; ++a)
            if (hi[a] < o.lo[a] || o.hi[a] < lo[a])
                return false;
        return true;
    }
};

SceneBox BoxOf(MStlBase& mesh)
{
    SceneBox box;
    for (const MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        box.Add(Vec{double(p->x), double(p->y), double(p->z)});
    return box;
}

// The extent of a part along the axis in scene coordinates, and its box there.
bool ExtentAlong(Part& part, const double axis[3], double& lo, double& hi, SceneBox* box = nullptr)
{
    MStlBase* mesh = part.GetStl();
    if (!mesh || mesh->CountTriangles() == 0)
        return false;
    const MMTransformMatrix& placement = part.GetTransformation();
    const bool moved = !placement.IsIdentity();
    lo = INFINITY;
    hi = -INFINITY;
    for (const MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        Vec at{double(p->x), double(p->y), double(p->z)};
        if (moved)
            placement.Transform(at, Vec{at.x, at.y, at.z}, false);
        if (box)
            box->Add(at);
        const double d = at.x * axis[0] + at.y * axis[1] + at.z * axis[2];
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return lo <= hi;
}

// The parts' surface seen from the viewer: for a point of the scene, the position along
// the axis of the nearest crossing with any of the parts on the line through it parallel
// to the axis.
class SurfaceAlongAxis {
public:
    SurfaceAlongAxis(const std::vector<Part*>& parts, const Vec& towards) : m_towards(towards)
    {
        for (Part* part : parts)
            if (MStlBase* mesh = part ? part->GetStl() : nullptr; mesh && mesh->CountTriangles() > 0)
                m_parts.push_back(part);
    }
    // The crossing's part and triangle, when asked for.
    bool HeightAt(const Vec& foot, double& height, Part** hitPart = nullptr, const MStlTriangle** hitTriangle = nullptr)
    {
        bool hit = false;
        for (Part* part : m_parts) {
            const MMTransformMatrix& placement = part->GetTransformation();
            const bool moved = !placement.IsIdentity();
            Vec origin = foot, direction = m_towards;
            if (moved) {
                placement.InverseTransform(origin, foot, false);
                placement.InverseTransform(direction, m_towards, true);
            }
            m_cast.Reset();
            m_cast.mesh = part->GetStl();
            m_cast.origin[0] = origin.x, m_cast.origin[1] = origin.y, m_cast.origin[2] = origin.z;
            m_cast.direction[0] = direction.x, m_cast.direction[1] = direction.y, m_cast.direction[2] = direction.z;
            m_cast.Run();
            for (const RaycastHit& h : m_cast.GetHits()) {
                Vec at{h.point[0], h.point[1], h.point[2]};
                if (moved)
                    placement.Transform(at, Vec{at.x, at.y, at.z}, false);
                const double along = Dot(at, m_towards);
                if (!hit || along > height) {
                    height = along;
                    if (hitPart)
                        *hitPart = part;
                    if (hitTriangle)
                        *hitTriangle = h.triangle;
                }
                hit = true;
            }
        }
        return hit;
    }

private:
    Vec m_towards;
    std::vector<Part*> m_parts;
    MStlBaseOperatorRaycast m_cast;
};

// The label's own colour on every face of its solid; the boolean keeps each face's colour,
// so the raised letters or the cut's walls and floor carry it on the part.
void ColourPrism(MStlBase& prism, const MLabelData& label)
{
    if (!label.isColor)
        return;
    const uint32_t colour = uint32_t(label.color) & 0x00FFFFFFu; // 0x00BBGGRR, as the mesh keeps it
    prism.ForEachTriangle([&](MStlTriangle* t) { t->SetColor(colour); });
}

double LongestEdge(MStlBase& mesh)
{
    double longest = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { longest = std::max(longest, t->GetLongestEdgeLength()); });
    return longest;
}

// The prism's faces are cut down to this edge length before they are laid on the surface,
// so that a face follows a curved surface closely (a millimetre chord on a 10 mm radius
// stands 0.0125 mm off it); the label's triangles stay below the budget.
constexpr double kDrapedEdgeMm = 1.0;
constexpr double kDrapedTriangleBudget = double(1 << 20);

// Lays the prism, built across the origin along the axis, on the surface: each point keeps
// its place across the line of sight and its offset along it, now counted from the surface
// under it; a point beside the surface counts from `fallback`. The number of points that
// met the surface, -1 when a point would leave the coordinate range.
int64_t DrapePrism(MStlBase& prism, const Vec& towards, SurfaceAlongAxis& surface, double fallback)
{
    const double maximumEdge = kDrapedEdgeMm * StdBase::MInternalUnits::Get();
    for (double edge = LongestEdge(prism), triangles = double(prism.CountTriangles());
         edge > maximumEdge && triangles * 4 <= kDrapedTriangleBudget; edge /= 2, triangles *= 4) {
        MStlBaseOperatorSubdivide<MStlBaseContainer> op(&prism, false, false, false, 0.0, 0.0);
        op.lengthSelection = true;
        op.maximumEdgeThreshold = maximumEdge;
        op.minimumEdgeThreshold = 0.0;
        op.iterations = 1;
        op.Run();
    }
    int64_t met = 0;
    std::vector<std::array<double, 3>> moved;
    moved.reserve(size_t(std::max(prism.CountPoints(), 0)));
    for (const MStlPoint* p = prism.GetPointContainer().GetHead(); p; p = p->Next()) {
        const Vec at{double(p->x), double(p->y), double(p->z)};
        const double offset = Dot(at, towards);
        const Vec foot{at.x - offset * towards.x, at.y - offset * towards.y, at.z - offset * towards.z};
        double height = fallback;
        if (surface.HeightAt(foot, height))
            ++met;
        const double to = height + offset;
        const std::array<double, 3> c{std::round(foot.x + to * towards.x), std::round(foot.y + to * towards.y),
                                      std::round(foot.z + to * towards.z)};
        for (double v : c)
            if (!(std::fabs(v) < double(INT32_MAX)))
                return -1;
        moved.push_back(c);
    }
    size_t k = 0;
    for (MStlPoint* p = prism.GetPointContainer().GetHead(); p; p = p->Next(), ++k)
        p->x = int32_t(moved[k][0]), p->y = int32_t(moved[k][1]), p->z = int32_t(moved[k][2]);
    prism.PointsMoved();
    prism.UpdateAll(true);
    return met;
}

} // namespace

bool LabelViewAxis(const MMTransformMatrix& view, double axis[3])
{
    Vec right, up, towards;
    if (!ScreenFrame(view, right, up, towards))
        return false;
    axis[0] = towards.x, axis[1] = towards.y, axis[2] = towards.z;
    return true;
}

std::vector<uint8_t> LabelPointsOverFace(const MMTransformMatrix& view, const std::vector<Part*>& parts,
                                         const std::vector<std::array<double, 2>>& pixels)
{
    std::vector<uint8_t> over(pixels.size(), 0);
    Vec right, up, towards;
    if (!ScreenFrame(view, right, up, towards))
        return over;
    bool marked = false;
    for (Part* part : parts)
        if (StlMarking* marking = part ? part->GetMarking() : nullptr; marking && marking->CountMarkedTriangles() > 0)
            marked = true;
    SurfaceAlongAxis surface(parts, towards);
    for (size_t k = 0; k < pixels.size(); ++k) {
        Vec at;
        view.InverseTransform(at, Vec{pixels[k][0], pixels[k][1], 0}, false);
        const double offset = Dot(at, towards);
        const Vec foot{at.x - offset * towards.x, at.y - offset * towards.y, at.z - offset * towards.z};
        double height = 0;
        Part* part = nullptr;
        const MStlTriangle* triangle = nullptr;
        if (!surface.HeightAt(foot, height, &part, &triangle))
            continue;
        StlMarking* marking = marked && part ? part->GetMarking() : nullptr;
        over[k] = !marked || (marking && triangle && marking->IsMarked(triangle)) ? 1 : 0;
    }
    return over;
}

size_t LabelPointsBesideFace(const MShapeProfile& outline, const LabelPlacement& placement, const std::vector<Part*>& parts)
{
    if (!(placement.scale > 0) || !std::isfinite(placement.scale))
        return 0;
    std::vector<std::array<double, 2>> pixels;
    for (const auto* c = outline.head; c; c = c->next) {
        const auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next)
            pixels.push_back({p->x / placement.scale + placement.originX, p->y / placement.scale + placement.originY});
    }
    const std::vector<uint8_t> over = LabelPointsOverFace(placement.view, parts, pixels);
    return size_t(std::count(over.begin(), over.end(), uint8_t(0)));
}

int BuildLabelPrism(const MShapeProfile& outline, const LabelPlacement& placement, double from, double to,
                    MStlBase& out)
{
    Vec right, up, towards;
    if (!(placement.scale > 0) || !std::isfinite(placement.scale) || !ScreenFrame(placement.view, right, up, towards))
        return 2;
    const double height = std::round(to - from);
    if (!(height >= 1) || height > double(INT32_MAX) || !std::isfinite(from))
        return 2;
    // The outline in the plane of the screen, in internal units of the scene.
    MIntBorder border;
    std::vector<std::pair<int32_t, int32_t>> ring;
    for (const auto* c = outline.head; c; c = c->next) {
        ring.clear();
        const auto* p = c->head;
        for (uint32_t k = 0; p && k < c->pointCount; ++k, p = p->next) {
            const Vec pixel{p->x / placement.scale + placement.originX, p->y / placement.scale + placement.originY, 0};
            Vec at;
            placement.view.InverseTransform(at, pixel, false);
            const double x = std::round(Dot(at, right)), y = std::round(Dot(at, up));
            if (!(std::fabs(x) < double(INT32_MAX)) || !(std::fabs(y) < double(INT32_MAX)))
                return 2;
            const std::pair<int32_t, int32_t> point{int32_t(x), int32_t(y)};
            if (ring.empty() || ring.back() != point)
                ring.push_back(point);
        }
        // A closed ring repeats its start; the solid needs it once.
        if (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        if (ring.size() < 3)
            continue;
        MIntBorderContour* contour = border.AddContour();
        for (const auto& [x, y] : ring)
            contour->AddPoint(nullptr, x, y);
    }
    if (!border.head)
        return 1;
    NormaliseTextOutline(border);
    if (!border.head)
        return 1;
    MStlBase prism;
    if (const int code = RaiseTextOutline(border, prism, int32_t(height)))
        return code;
    if (prism.CountTriangles() == 0)
        return 1;
    // Outline x along the screen's right, y along its up, z towards the viewer from `from`.
    const double m[12] = {right.x, up.x, towards.x, right.y, up.y, towards.y, right.z, up.z, towards.z,
                          towards.x * from, towards.y * from, towards.z * from};
    prism.TransformByMatrix(m);
    out.CopyFrom(prism);
    return 0;
}

OperationLabel::OperationLabel(MLabelData& label, const LabelPlacement& placement, std::vector<Part*> parts)
    : OperationUndoFile<OperationLabelParams>(kKind), m_label(label), m_placement(placement), m_parts(std::move(parts))
{
    for (Part* part : m_parts)
        if (part)
            AddToUndoScope(part);
}

bool OperationLabel::_PreOperation()
{
    if (m_parts.empty() || std::count(m_parts.begin(), m_parts.end(), nullptr) > 0)
        return false;
    SetContractRequiresNoSupport(m_contract, true);
    SetContractRequiresStdMode(m_contract, true);
    return ValidateOperationContract(m_contract, CollectDataItemsOfUndoScope(m_undoScope));
}

bool OperationLabel::CombineInto(Part& part, const MShapeProfile& outline, const double axis[3])
{
    double lo = 0, hi = 0;
    SceneBox partBox;
    MStlBase* mesh = part.GetStl();
    if (!mesh || !ExtentAlong(part, axis, lo, hi, &partBox))
        return true; // nothing to label on this part
    // The prism reaches the depth into the part as well, so that its base never lies on
    // the part's face: a shared face would leave the boolean a coplanar seam. It follows
    // the part's surface as the viewer sees it, so that it lies evenly on a curved face.
    const double depth = double(m_label.depth);
    auto prism = std::make_unique<MStlBase>();
    if (const int code = BuildLabelPrism(outline, m_placement, -depth, depth, *prism)) {
        *m_failure = -code;
        return false;
    }
    const Vec towards{axis[0], axis[1], axis[2]};
    SurfaceAlongAxis surface({&part}, towards);
    const int64_t met = DrapePrism(*prism, towards, surface, hi);
    if (met < 0) {
        *m_failure = -2;
        return false;
    }
    // A label beside the part would only join it as a loose shell: such a part is left as
    // it is.
    if (met == 0 && !BoxOf(*prism).Meets(partBox))
        return true;
    ColourPrism(*prism, m_label);
    ++m_labelled;
    // Into the part's own coordinates, where its mesh lives.
    MMTransformMatrix toPart = part.GetTransformation();
    if (!toPart.IsIdentity()) {
        if (!toPart.Invert())
            return false;
        prism->Transform(toPart);
    }
    auto result = std::make_unique<MStlBase>();
    int code = 0;
    if (m_label.direction == kEngrave)
        AddAndSubtractMesh(prism.get(), mesh, &code, result.get());
    else
        MergeAndSubtract({mesh, prism.get()}, &code, {}, result.get());
    if (code != 0 || result->CountTriangles() == 0) {
        *m_failure = code == 0 ? -1 : code;
        return false;
    }
    mesh->CopyFrom(*result);
    mesh->Update(0x05);
    MarkMeshRevisionChanged(mesh);
    return true;
}

bool OperationLabel::AddSeparatePart(const MShapeProfile& outline, const double axis[3])
{
    // The label stands on the parts' surface as the viewer sees it (or fills the cut there);
    // beside them on the highest of the parts.
    double top = -INFINITY;
    for (Part* part : m_parts) {
        double lo = 0, hi = 0;
        if (ExtentAlong(*part, axis, lo, hi))
            top = std::max(top, hi);
    }
    Application* application = Application::Instance();
    Database* db = application ? application->GetDatabase() : nullptr;
    DataSet* set = m_parts.front()->GetDataSet();
    if (!std::isfinite(top) || !db || !set)
        return false;
    const double depth = double(m_label.depth);
    const double from = m_label.direction == kEngrave ? -depth : 0;
    auto prism = std::make_unique<MStlBase>();
    if (const int code = BuildLabelPrism(outline, m_placement, from, from + depth, *prism)) {
        *m_failure = -code;
        return false;
    }
    const Vec towards{axis[0], axis[1], axis[2]};
    SurfaceAlongAxis surface(m_parts, towards);
    if (DrapePrism(*prism, towards, surface, top) < 0) {
        *m_failure = -2;
        return false;
    }
    ColourPrism(*prism, m_label);
    auto* part = new Part(prism.release());
    part->SetName(LoadResourceText(kCaption));
    db->MoveItemToDataSet(set, part, false);
    part->SetSelected(true);
    return true;
}

bool OperationLabel::_DoOperation()
{
    *m_failure = 0;
    double axis[3];
    const MShapeProfile& outline = m_label.ActiveOutline();
    if (!outline.head || m_label.depth <= 0 || !LabelViewAxis(m_placement.view, axis)) {
        *m_failure = -1;
        return false;
    }
    // Copies share their mesh: each mesh is labelled once.
    std::vector<Part*> parts;
    std::set<MStlBase*> seen;
    for (Part* part : m_parts)
        if (MStlBase* mesh = part->GetStl(); mesh && seen.insert(mesh).second)
            parts.push_back(part);

    const std::wstring title = LoadResourceText(kCaption);
    MProgressController progressWindow(title.c_str(), false, false, true, true, nullptr, false);
    MProgress progress(0, double(parts.size()));
    progress.SetText(L"");
    bool done = true;
    if (m_label.isSeparateStl) {
        done = AddSeparatePart(outline, axis);
    } else {
        m_labelled = 0;
        for (Part* part : parts) {
            if (MProgress::GetAbortFlag() || !(done = CombineInto(*part, outline, axis)))
                break;
            progress.Increment();
        }
        if (done && m_labelled == 0) {
            *m_failure = kBesideParts;
            done = false;
        }
    }
    if (MProgress::GetAbortFlag()) {
        MProgress::ResetAbortFlag();
        *m_failure = MrtOperatorBoolean::kCancelled;
        return false;
    }
    return done;
}
