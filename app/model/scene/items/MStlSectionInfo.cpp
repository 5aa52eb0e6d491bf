/*
 * Cuts a mesh with the planes held in a SectionData and caches, per section, the contours, the
 * per-triangle segments and the filled faces, plus one list of points where the cuts of two
 * sections meet. GetSectionPlane brings each plane from scene into mesh coordinates, so these
 * results stay in mesh coordinates; GetActiveSectionPoints moves its output back through the
 * placement. IsSectionCurrent compares mesh, geometry and placement with what was last seen, and a
 * stale section goes through Recompute, contours first because crossings and faces are built from
 * them. The free functions at the end collect, invalidate or reposition sections for a whole
 * DataSet.
 */
#include "model/scene/items/MStlSectionInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/polygon2d/MMBaseTriangleFiller.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/parts/Part.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/SubPart.h"

namespace CorvanCore {

namespace {

// Serves two tests: the shortest normal that GetSectionPlane still rescales, and the smallest sine
// of the angle between two planes that ComputeSectionCrossings still intersects.
constexpr double SHORT_NORMAL = 1.4901161193847656e-8; // 2^-26
// A distance in the units of the mesh's coordinates, which holds because the planes it is tested
// against have unit normals.
constexpr double ON_PLANE = 0.001;

// Signed: positive on the side the normal points to. It is a true length only when the plane's
// normal has unit length.
double Distance(const double plane[4], double x, double y, double z)
{
    return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

// The plane n.x - p (n.n) = 0 of a section as stored, divided through by |n|.
void StoredPlane(const SectionParameters& s, double plane[4])
{
    const MMPoint3d<double>& n = s.NormalVector;
    const double nn = n.x * n.x + n.y * n.y + n.z * n.z;
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    // Position counts in multiples of the normal, so it equals the distance from the origin only
    // for a unit normal: with n = (0, 0, 2) and Position 5 the plane lies at z = 10, with n = (0,
    // 0, 1) at z = 5.
    plane[3] = -double(s.Position) * nn;
    const double length = std::sqrt(nn);
    // A zero normal has no direction to scale to; the plane then stays all zero instead of turning
    // into NaN.
    if (length != 0)
        for (int i = 0; i < 4; ++i)
            plane[i] /= length;
}

// Compares bits, not values: 0.0 against -0.0 counts as a change and merely costs another cut,
// while a NaN equals itself, so a placement holding one does not look changed on each call.
bool SameMatrix(const MMTransformMatrix& a, const MMTransformMatrix& b)
{
    return std::memcmp(a.matrix, b.matrix, sizeof a.matrix) == 0;
}

uint32_t TotalPoints(const MSliceContourSet& set)
{
    uint32_t n = 0;
    for (const MSliceContour* c = set.head; c; c = c->next)
        n += c->pointCount;
    return n;
}

// The frame of the plane with normal (a, b, c): right-handed with z' along the normal for a
// unit normal.
void ToPlaneFrame(const double n[3], double x, double y, double z, double& u, double& v)
{
    // The length of the normal's part in the xy plane. At zero the normal runs along z and the
    // general formula would divide by zero, hence the two cases below. For n = (1, 0, 0) the
    // general case gives u = -y, v = -z.
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    if (l != 0) {
        u = (x * n[1] - y * n[0]) / l;
        v = (x * n[0] * n[2] + y * n[1] * n[2]) / l - z * l;
    } else if (n[2] < 0) {
        u = -x;
        v = y;
    } else {
        u = x;
        v = y;
    }
}

} // namespace

MStlSectionInfo::MStlSectionInfo(MStlBase* mesh, SectionData* sections) : m_sectionData(sections)
{
    // One slicer per section for the object's whole life. The contours live inside the slicers, so
    // the methods below use them without a null check.
    for (auto& slicer : m_slicers)
        slicer = std::make_unique<MNewSlicer>();
    SetStl(mesh);
}

MStlSectionInfo::~MStlSectionInfo() = default;

// Ties the change slot to the mesh's geometry tracker, or releases it when there is no mesh. The
// validity flags are left alone; IsSectionCurrent clears them itself after calling this.
void MStlSectionInfo::SetStl(MStlBase* mesh)
{
    m_boundMesh = mesh;
    if (mesh)
        m_changeSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"MStlSectionInfo");
    else
        m_changeSlot.UnregisterCacheSlot();
}

void MStlSectionInfo::InvalidateAllSections()
{
    for (int i = 0; i < SECTIONS; ++i)
        m_contoursValid[i] = m_facesValid[i] = false;
}

// Needed after a section's normal or position is edited: IsSectionCurrent watches the mesh, its
// geometry and the placement, but not the section's parameters. The crossings keep their own flag,
// and an index out of range is ignored.
void MStlSectionInfo::InvalidateSection(int section)
{
    if (section < 0 || section >= SECTIONS)
        return;
    m_contoursValid[section] = false;
    m_facesValid[section] = false;
}

bool MStlSectionInfo::IsSectionActive(int section) const
{
    return m_sectionData && section >= 0 && section < SECTIONS && m_sectionData->sections[section].Enable;
}

// Not a plain query: it takes over a new mesh, acknowledges geometry changes and stores the new
// placement, clearing flags on the way. A false answer therefore has to be followed by a cut, as
// the callers here do with Recompute.
bool MStlSectionInfo::IsSectionCurrent(int section)
{
    MStlBase* mesh = GetStl();
    if (mesh != m_boundMesh) {
        // The item took another mesh: everything cut from the old one is stale.
        SetStl(mesh);
        InvalidateAllSections();
        m_crossingsValid = false;
    }
    // One slot serves all sections, so the contours of each are dropped before Validate marks the
    // change as seen. Without Validate the next call would drop freshly cut contours again.
    if (m_changeSlot.IsRegistered() && !m_changeSlot.IsValid()) {
        for (bool& valid : m_contoursValid)
            valid = false;
        m_crossingsValid = false;
        m_changeSlot.Validate();
    }
    const MMTransformMatrix placement = GetTransformation();
    if (!SameMatrix(placement, m_cachedPlacement)) {
        // The planes moved against the mesh: every section's cut is stale, not only the one
        // asked first.
        m_cachedPlacement = placement;
        InvalidateAllSections();
        m_crossingsValid = false;
        return false;
    }
    return m_contoursValid[Index(section)];
}

// Gives the plane with a unit normal in mesh coordinates, or all zeros when there is no section
// data or the normal is zero.
void MStlSectionInfo::GetSectionPlane(int section, double plane[4])
{
    plane[0] = plane[1] = plane[2] = plane[3] = 0;
    if (!m_sectionData)
        return;
    SectionParameters& s = m_sectionData->sections[Index(section)];
    MMPoint3d<double>& n = s.NormalVector;
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Rescales the stored normal in place, so other users of the same SectionData see the unit
    // normal too. It must come before StoredPlane, where the normal's length enters the offset;
    // afterwards Position is the plain distance from the origin.
    if (length >= SHORT_NORMAL) {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    StoredPlane(s, plane);
    const MMTransformMatrix placement = GetTransformation();
    if (!GetStl() || placement.IsIdentity())
        return;
    // n.(A x + t) + d = (A^T n).x + (n.t + d): the plane in the mesh's coordinates.
    const double* m = placement.matrix;
    double mesh[4];
    for (int j = 0; j < 3; ++j)
        mesh[j] = m[j] * plane[0] + m[4 + j] * plane[1] + m[8 + j] * plane[2];
    // The translation sits in elements 3, 7 and 11. With a shift of 10 along z, the scene plane z
    // = 15, stored as (0, 0, 1, -15), becomes (0, 0, 1, -5), which is z = 5 in the mesh.
    mesh[3] = plane[0] * m[3] + plane[1] * m[7] + plane[2] * m[11] + plane[3];
    // A scaling placement changes the normal's length. With a scale of 2 the plane z = 15 gives
    // (0, 0, 2, -15), and dividing by 2 gives z = 7.5; distances measured against the plane rely
    // on this.
    const double l = std::sqrt(mesh[0] * mesh[0] + mesh[1] * mesh[1] + mesh[2] * mesh[2]);
    if (l != 0)
        for (int i = 0; i < 4; ++i)
            plane[i] = mesh[i] / l;
}

void MStlSectionInfo::ComputeSectionContours(int section)
{
    const int i = Index(section);
    double plane[4];
    GetSectionPlane(i, plane);
    MNewSlicer& slicer = *m_slicers[i];
    slicer.SetMesh(GetStl());
    slicer.SetPlane(plane[0], plane[1], plane[2], plane[3]);
    if (GetStl()) {
        slicer.Slice();
        // A closed contour comes back to its first point; the section keeps each point once.
        RemoveRepeatedContourPoints(slicer.GetContours());
    } else {
        slicer.GetContours().DeleteAllContours();
    }
    // The slicer holds the mesh only during the cut, so no pointer to it stays behind if the
    // item's mesh is replaced.
    slicer.SetMesh(nullptr);
    // Also set without a mesh: an empty contour set is then the current result and is not computed
    // again on each request.
    m_contoursValid[i] = true;
}

// Cuts each triangle on its own, independently of the slicer's contours. The list is emptied
// first, so a missing or empty mesh leaves no old segments behind.
void MStlSectionInfo::ComputeSectionSegments(int section)
{
    const int i = Index(section);
    std::vector<Segment>& list = m_segments[i];
    list.clear();
    MStlBase* mesh = GetStl();
    if (!mesh || mesh->CountTriangles() == 0)
        return;
    double plane[4];
    GetSectionPlane(i, plane);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        double corner[3][3], d[3];
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* p = t->points[k];
            if (!p)
                return;
            corner[k][0] = p->x;
            corner[k][1] = p->y;
            corner[k][2] = p->z;
            d[k] = Distance(plane, corner[k][0], corner[k][1], corner[k][2]);
        }
        Segment s{};
        bool any = false;
        for (int k = 0; k < 3; ++k) {
            const int k1 = (k + 1) % 3;
            const double g = d[k], f = d[k1];
            // Skips edges with both ends on the same side, and edges whose ends are equally far
            // away, where the division below would be by zero. That includes edges lying in the
            // plane; a triangle wholly in the plane gives no segment.
            if (f * g > 0 || f == g)
                continue;
            // The fraction of the way from corner k to k1 where the distance reaches zero.
            // Distances (-1, 3, 3) give r = 0.25 on the first edge and 0.75 on the last.
            const double r = g / (g - f);
            // The edge that climbs through the plane sets the start and the one that descends sets
            // the end, so a segment's direction follows the triangle's corner order.
            float* target = f > g ? s.first : s.second;
            for (int a = 0; a < 3; ++a)
                target[a] = float(corner[k][a] + r * (corner[k1][a] - corner[k][a]));
            any = true;
        }
        if (any)
            list.push_back(s);
    });
}

void MStlSectionInfo::ComputeSectionCrossings()
{
    m_crossings.clear();
    // Set before the early return, so that missing section data counts as a valid, empty list.
    m_crossingsValid = true;
    if (!m_sectionData)
        return;
    for (int i = 0; i < SECTIONS; ++i) {
        for (int j = i + 1; j < SECTIONS; ++j) {
            if (!m_sectionData->sections[i].Enable || !m_sectionData->sections[j].Enable)
                continue;
            double pi[4], pj[4];
            GetSectionPlane(i, pi);
            GetSectionPlane(j, pj);
            const double cx = pi[1] * pj[2] - pi[2] * pj[1];
            const double cy = pi[2] * pj[0] - pi[0] * pj[2];
            const double cz = pi[0] * pj[1] - pi[1] * pj[0];
            // Both normals have unit length or are zero, so this length is the sine of the angle
            // between the planes. Parallel planes, and a section without a normal, are passed
            // over.
            if (std::sqrt(cx * cx + cy * cy + cz * cz) < SHORT_NORMAL)
                continue;
            const MSliceContourSet& ci = m_slicers[i]->GetContours();
            const MSliceContourSet& cj = m_slicers[j]->GetContours();
            if (!ci.head || !cj.head)
                continue;
            // Points of one section's contours that lie on the other section's plane belong to
            // both, so one set suffices; the one with fewer points means fewer edges to test. With
            // 40 points against 12, section j's contours are tested against plane i.
            const bool takeI = TotalPoints(ci) < TotalPoints(cj);
            const MSliceContourSet& contours = takeI ? ci : cj;
            const double* plane = takeI ? pj : pi;
            for (const MSliceContour* c = contours.head; c; c = c->next) {
                const MSliceContourPoint* a = c->head;
                for (uint32_t k = 0; k < c->pointCount; ++k, a = MSliceContour::Next(a)) {
                    const MSliceContourPoint* b = MSliceContour::Next(a);
                    const double u = Distance(plane, a->data.x, a->data.y, a->data.z);
                    const double v = Distance(plane, b->data.x, b->data.y, b->data.z);
                    if (u * v > 0)
                        continue;
                    // A start point on the plane is recorded as it is. An end point on the plane
                    // is left to the edge that starts there, so that a corner is not entered
                    // twice. Otherwise the point is interpolated: u = 3 and v = -1 give t = 0.75.
                    if (std::fabs(u) < ON_PLANE) {
                        m_crossings.push_back({a->data.x, a->data.y, a->data.z});
                    } else if (std::fabs(v) >= ON_PLANE) {
                        const double t = u / (u - v);
                        m_crossings.push_back({a->data.x + t * (b->data.x - a->data.x),
                                               a->data.y + t * (b->data.y - a->data.y),
                                               a->data.z + t * (b->data.z - a->data.z)});
                    }
                }
            }
        }
    }
}

// The contours come first: the crossings and faces read them, and their valid flag stops
// ComputeSectionFaces from calling back in here.
void MStlSectionInfo::Recompute(int section)
{
    ComputeSectionContours(section);
    ComputeSectionCrossings();
    ComputeSectionSegments(section);
    ComputeSectionFaces(section);
}

// With update false the result of the last cut is returned, stale or not. The reference is to the
// slicer's own set, so a later cut or face computation changes what the caller sees.
MSliceContourSet& MStlSectionInfo::GetSectionContours(int section, bool update)
{
    const int i = Index(section);
    if (update && !IsSectionCurrent(i))
        Recompute(i);
    return m_slicers[i]->GetContours();
}

void MStlSectionInfo::ComputeSectionFaces(int section)
{
    const int i = Index(section);
    if (m_facesValid[i] || !m_sectionData || !m_sectionData->sections[i].Enable || !m_sectionData->SolidSections)
        return;
    if (!IsSectionCurrent(i)) {
        // Cuts again, and comes back here with current contours.
        Recompute(i);
        return;
    }
    MSliceContourSet& contours = m_slicers[i]->GetContours();
    // Works on the slicer's own set, so contours of fewer than three points also disappear for
    // users of GetSectionContours. The crossings of a Recompute are taken before this happens.
    RemoveShortContours(contours);
    RemoveRepeatedContourPoints(contours);

    double plane[4];
    GetSectionPlane(i, plane);
    MMBaseTriangleFiller filler;
    for (MSliceContour* c = contours.head; c; c = c->next) {
        // Without this, pointCount - 1 would wrap round for an empty open contour, as the count is
        // unsigned.
        if (c->pointCount == 0)
            continue;
        MMFillerContour* polygon = filler.contours.AddContour();
        const uint32_t count = c->closed ? c->pointCount : c->pointCount - 1;
        MSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < count; ++k, p = MSliceContour::Next(p)) {
            MMBaseTriangleFillerPointInfo info;
            // The contour point travels through the fill as a reference, so each triangle corner
            // gets its 3D position back without undoing the projection. The contours must not be
            // changed until the triangles have been read below.
            info.reference = p;
            double u, v;
            ToPlaneFrame(plane, p->data.x, p->data.y, p->data.z, u, v);
            polygon->AddPoint(info, u, v);
        }
    }
    // The filler takes clockwise rings as outlines; the frame may show them the other way.
    if (filler.contours.GetArea() < 0)
        for (MMFillerContour* c = filler.contours.head; c; c = c->next)
            c->Reverse();
    filler.Fill();
    FaceList& faces = m_faces[i];
    faces.clear();
    faces.reserve(filler.triangles.size() * 3);
    for (const auto& triangle : filler.triangles)
        for (const MMBaseTriangleFillerPointInfo& corner : triangle) {
            const auto* p = static_cast<const MSliceContourPoint*>(corner.reference);
            faces.push_back({p->data.x, p->data.y, p->data.z});
        }
    m_facesValid[i] = true;
}

const MStlSectionInfo::FaceList& MStlSectionInfo::GetSectionFaces(int section)
{
    ComputeSectionFaces(section);
    return m_faces[Index(section)];
}

// Appends to both lists without clearing them: one count per contour and the points in scene
// position, divided by the user unit. Without a valid active section nothing is added and the
// result is still true.
bool MStlSectionInfo::GetActiveSectionPoints(std::vector<MMPoint3d<float>>& points, std::vector<uint32_t>& counts)
{
    if (!m_sectionData || m_sectionData->ActiveSection < 0 || m_sectionData->ActiveSection >= SECTIONS)
        return true;
    const int i = m_sectionData->ActiveSection;
    if (!IsSectionCurrent(i))
        Recompute(i);
    const bool placed = GetStl() != nullptr;
    const MMTransformMatrix placement = GetTransformation();
    const double units = StdBase::MInternalUnits::GetUserUnits();
    for (const MSliceContour* c = m_slicers[i]->GetContours().head; c; c = c->next) {
        // A closed contour gets its first point again at the end, as Next leads from the last
        // point back to the head: 4 stored points give a count of 5.
        const uint32_t n = c->pointCount + (c->closed && c->pointCount ? 1 : 0);
        counts.push_back(n);
        const MSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < n; ++k, p = MSliceContour::Next(p)) {
            MMPoint3d<double> q{p->data.x, p->data.y, p->data.z};
            if (placed)
                placement.Transform(q, q, false);
            points.push_back({float(float(q.x) / units), float(float(q.y) / units), float(float(q.z) / units)});
        }
    }
    return true;
}

void MStlSectionInfo::ClearContourMarks()
{
    for (auto& slicer : m_slicers)
        for (MSliceContour* c = slicer->GetContours().head; c; c = c->next)
            c->userValue = 0;
}

void RemoveShortContours(MSliceContourSet& contours)
{
    for (MSliceContour* c = contours.head; c;) {
        // Read before the removal, after which c can no longer be relied on to lead onward.
        MSliceContour* next = c->next;
        if (c->pointCount < 3)
            contours.RemoveContour(c, true);
        c = next;
    }
}

// Points count as repeated when neighbours share the same source; coordinates are not compared.
// Sources A A B C A become A B C: the loop drops the second A, the check after it the last one.
void RemoveRepeatedContourPoints(MSliceContourSet& contours)
{
    for (MSliceContour* c = contours.head; c; c = c->next) {
        if (c->pointCount < 2)
            continue;
        // Once round the ring after the first point; a run that reaches back to the first
        // point (a closed contour's closing repeat) gives way to it.
        MSliceContourPoint* p = MSliceContour::Next(c->head);
        // The count is taken once at the start, so removals do not shorten the walk and each
        // original point after the first is visited once.
        for (uint32_t k = 1, n = c->pointCount; k < n; ++k) {
            MSliceContourPoint* next = MSliceContour::Next(p);
            if (MSliceContour::Previous(p)->data.source == p->data.source)
                c->RemovePoint(p);
            p = next;
        }
        if (c->pointCount > 1 && MSliceContour::Previous(c->head)->data.source == c->head->data.source)
            c->RemovePoint(MSliceContour::Previous(c->head));
    }
}

// Also points each info found at this set's section data, so every function built on it rebinds as
// a side effect.
void CollectSliceableSectionInfos(DataSet& set, std::vector<MStlSectionInfo*>& out)
{
    SectionData* sections = GetOrCreateSectionData(set);
    auto take = [&](ISliceable* item) {
        if (MStlSectionInfo* info = item ? item->GetSectionInfo() : nullptr) {
            info->SetSectionData(sections);
            out.push_back(info);
        }
    };
    for (IDataItem* item : set.GetItems()) {
        if (Part* part = dynamic_cast<Part*>(item)) {
            SubPart* root = part->HasSubPartData() ? part->GetSubPart() : nullptr;
            // A part with child sub-parts is represented by its sub-part tree, root included, and
            // its own section info is not collected.
            if (root && root->GetChildCount() > 0) {
                SubPartsQuery<> query{root};
                for (auto it = SubPartPreorderQuery<>::begin(query); it != SubPartPreorderQuery<>::end(query); ++it)
                    take(*it);
                continue;
            }
        }
        take(dynamic_cast<ISliceable*>(item));
    }
}

// Visits the set's own items only; it neither descends into sub-parts nor rebinds section data.
void InvalidateSectionCrossingsOfDataSet(DataSet& set)
{
    for (IDataItem* item : set.GetItems())
        if (ISliceable* s = dynamic_cast<ISliceable*>(item))
            if (MStlSectionInfo* info = s->GetSectionInfo())
                info->InvalidateCrossings();
}

void ResetSectionsOfDataSet(DataSet& set)
{
    std::vector<MStlSectionInfo*> infos;
    CollectSliceableSectionInfos(set, infos);
    for (MStlSectionInfo* info : infos) {
        info->InvalidateCrossings();
        info->InvalidateAllSections();
    }
}

void InvalidateAllSectionsOfDataSet(DataSet& set)
{
    std::vector<MStlSectionInfo*> infos;
    CollectSliceableSectionInfos(set, infos);
    for (MStlSectionInfo* info : infos)
        info->InvalidateAllSections();
}

void InvalidateSectionOfDataSet(int section, DataSet& set)
{
    std::vector<MStlSectionInfo*> infos;
    CollectSliceableSectionInfos(set, infos);
    for (MStlSectionInfo* info : infos)
        info->InvalidateSection(section);
}

// Moves sections facing exactly along +x, +y or +z to the middle of the parts' common box, or to 0
// when no part has a box. Oblique sections and those facing a negative axis keep their position.
void CentreSectionsOnParts(DataSet& set)
{
    IntegerBox all;
    const MMTransformMatrix identity;
    for (IDataItem* item : set.GetItems())
        if (Part* part = dynamic_cast<Part*>(item)) {
            IntegerBox box;
            part->GetBoundingBox(box, false, identity);
            if (!box.IsNonEmpty())
                continue;
            for (int a = 0; a < 3; ++a) {
                all[2 * a] = std::min(all[2 * a], box[2 * a]);
                all[2 * a + 1] = std::max(all[2 * a + 1], box[2 * a + 1]);
            }
        }
    int32_t centre[3] = {0, 0, 0};
    if (all.IsNonEmpty())
        for (int a = 0; a < 3; ++a) // in 64 bits, so that wide boxes do not overflow
            centre[a] = int32_t((int64_t(all[2 * a]) + int64_t(all[2 * a + 1])) / 2);
    SectionData* sections = GetOrCreateSectionData(set);
    if (!sections)
        return;
    for (int i = 0; i < SectionData::COUNT; ++i) {
        SectionParameters& s = sections->sections[i];
        const MMPoint3d<double>& n = s.NormalVector;
        for (int a = 0; a < 3; ++a) {
            const bool axis = (a == 0 ? n.x : a == 1 ? n.y : n.z) == 1.0 && (a == 0 || n.x == 0) &&
                              (a == 1 || n.y == 0) && (a == 2 || n.z == 0);
            if (axis) {
                s.Position = centre[a];
                // The last matching section ends up active: with normals x, y, z in sections 0, 1,
                // 2 that is section 2.
                sections->ActiveSection = i;
            }
        }
    }
}

} // namespace CorvanCore
