/*
 * Works out the figures of a mesh, such as its bounding box, area, volume and counts, and keeps
 * them until the mesh changes. Each kept figure has a cache slot tied to a change tracker of the
 * mesh: a getter checks the slot, recalculates if it is out of date and then validates it.
 * Calculations read the element lists in the standard storage state and go through the hybrid in
 * the others. Area and volume need the bounding box first, as its lowest z is the reference plane
 * for the volume. Results under a transform are calculated afresh and leave the kept figures
 * alone.
 */
#include "kernel/mesh/core/MStlBaseProperties.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/mesh/storage/MStlHybrid.h"

MStlBaseProperties::MStlBaseProperties(MStlBase* mesh)
    : m_mesh(mesh)
{
    ResetBoundingBox();
    for (int i = 0; i < 6; ++i)
        extendedBox[i] = box[i];
    // Without a mesh there are no trackers to register with; the object then only holds an empty
    // box.
    if (!mesh)
        return;
    Attach(mesh);
    m_statisticsSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"Stl Volume");
    m_badEdgesSlot.RegisterCacheSlot(&mesh->GetTracker(TrackTopology), L"Stl Number of Bad Edges");
    m_countsSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"Stl Num Triangles");
    // A hidden triangle count goes out of date in two ways, by a change of visibility or of
    // topology, so it depends on two trackers.
    m_hiddenSlots.AddSlot(&mesh->GetTracker(TrackVisibility), L"Stl Number of Visible Triangles");
    m_hiddenSlots.AddSlot(&mesh->GetTracker(TrackTopology), L"Stl Number of Visible Triangles");
    m_boxSlot.RegisterCacheSlot(&mesh->GetTracker(TrackBoundingBox), L"BoundingBox");
    Subscribe(STL_EVENT_STORAGE_BEGIN);
    Subscribe(STL_EVENT_STORAGE_END);
    Subscribe(STL_EVENT_COPIED);
}

MStlBaseProperties::~MStlBaseProperties()
{
    m_statisticsSlot.UnregisterCacheSlot();
    m_countsSlot.UnregisterCacheSlot();
    m_badEdgesSlot.UnregisterCacheSlot();
    m_hiddenSlots.Clear();
    m_boxSlot.UnregisterCacheSlot();
}

// A change of storage form leaves the geometry as it was, though it may mark trackers as changed.
// What was valid at the beginning is therefore noted and validated again at the end, which spares
// a new walk over the mesh.
void MStlBaseProperties::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_STORAGE_BEGIN:
        m_savedStatisticsValid = m_statisticsSlot.IsValid();
        m_savedCountsValid = m_countsSlot.IsValid();
        m_savedBadEdgesValid = m_badEdgesSlot.IsValid();
        break;
    case STL_EVENT_STORAGE_END:
        if (m_savedStatisticsValid)
            m_statisticsSlot.Validate();
        if (m_savedBadEdgesValid)
            m_badEdgesSlot.Validate();
        break;
    case STL_EVENT_COPIED:
        if (data) {
            MStlBase* target = static_cast<MStlEventMesh*>(data)->mesh;
            // A copy takes over these two flags, which cannot be worked out from its geometry.
            if (target && target != m_mesh) {
                target->GetProperties().isSupport = isSupport;
                target->GetProperties().isSupposedSolid = isSupposedSolid;
            }
        }
        break;
    default:
        break;
    }
}

// The order is min x, max x, min y, max y, min z, max z. The limits start inverted so that the
// first point sets both: x = 5 is below INT_MAX and above INT_MIN, giving 5 to 5. A minimum above
// its maximum therefore means an empty box.
void MStlBaseProperties::ResetBoundingBox()
{
    box[0] = box[2] = box[4] = INT_MAX;
    box[1] = box[3] = box[5] = INT_MIN;
}

void MStlBaseProperties::CalculateBoundingBox(int32_t out[6], int32_t* extended, const MMTransform* transform,
                                              const PartsRunner* runner)
{
    out[0] = out[2] = out[4] = INT_MAX;
    out[1] = out[3] = out[5] = INT_MIN;
    auto widen = [out](int32_t x, int32_t y, int32_t z) {
        // Both limits are tested for each point, without else: the first point has to set the
        // minimum and the maximum.
        if (x < out[0]) out[0] = x;
        if (x > out[1]) out[1] = x;
        if (y < out[2]) out[2] = y;
        if (y > out[3]) out[3] = y;
        if (z < out[4]) out[4] = z;
        if (z > out[5]) out[5] = z;
    };
    auto visit = [&](int32_t x, int32_t y, int32_t z) {
        if (!transform) {
            widen(x, y, z);
            return;
        }
        MMPoint3d<double> q;
        try {
            if (!transform->Transform(q, MMPoint3d<double>(x, y, z), false))
                return;
        } catch (...) {
            return; // a point the transform cannot map has no place in the box
        }
        int32_t v[3];
        // All three coordinates are converted before the box is touched, so a point that does not
        // convert is left out whole and never widens the box on one axis only.
        if (!TruncateToInt32(q.x, v[0]) || !TruncateToInt32(q.y, v[1]) || !TruncateToInt32(q.z, v[2]))
            return;
        widen(v[0], v[1], v[2]);
    };
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        // The other storage forms have no point list to walk; the hybrid hands out the
        // coordinates, and the transform applies to them in the same way.
        m_mesh->GetHybrid().VisitPoints(visit);
    } else if (transform) {
        for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
            visit(p->x, p->y, p->z);
    } else {
        // A box per stretch of the list, on all cores: minima and maxima are the same in
        // any order.
        std::vector<MStlPointRun> runs = m_mesh->GetPointContainer().Runs(kPointRunSize);
        std::vector<MStlPointBox> boxes(runs.size());
        // Each stretch widens only its own box, so the threads share nothing they write to.
        const auto widenRun = [&boxes](size_t r, const MStlPoint* p) { boxes[r].Widen(p->x, p->y, p->z); };
        if (WalkPointRuns(runs, widenRun, runner)) {
            MStlPointBox whole;
            for (const MStlPointBox& b : boxes)
                whole.Widen(b);
            // With no points the joined box is still inverted. Passing its limits on would write
            // INT_MAX into a maximum and turn an empty box into a huge one.
            if (whole.v[0] <= whole.v[1]) {
                // The lowest and the highest corner together set all six limits.
                widen(whole.v[0], whole.v[2], whole.v[4]);
                widen(whole.v[1], whole.v[3], whole.v[5]);
            }
        } else {
            // The walk by stretches can decline the job; then the list is walked here on one
            // thread.
            for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
                visit(p->x, p->y, p->z);
        }
    }
    ExtendByDependencies(out, extended, transform);
}

// The extended box starts as the plain one and each dependency may then widen it. The plain box is
// not touched, and without an extended box the dependencies are not asked at all.
void MStlBaseProperties::ExtendByDependencies(const int32_t out[6], int32_t* extended, const MMTransform* transform)
{
    if (!extended)
        return;
    for (int i = 0; i < 6; ++i)
        extended[i] = out[i];
    for (IStlDependency* d : m_mesh->GetDependencies().GetDependencies())
        d->ExtendBoundingBox(&extended[0], &extended[1], &extended[2], &extended[3], &extended[4], &extended[5],
                             transform);
}

// Saves a walk when the caller has just passed over all points, as MergeCoincidentPoints does. The
// box given must cover every point of the mesh, since it is validated here and later calls of
// UpdateBoundingBox(false) rely on it.
void MStlBaseProperties::TakeBoundingBox(const int32_t walked[6])
{
    for (int i = 0; i < 6; ++i)
        box[i] = walked[i];
    ExtendByDependencies(box, extendedBox, nullptr);
    m_boxSlot.Validate();
}

// With full set the box is calculated even if the slot is still valid.
void MStlBaseProperties::UpdateBoundingBox(bool full, const PartsRunner* runner)
{
    if (!full && m_boxSlot.IsValid())
        return;
    CalculateBoundingBox(box, extendedBox, nullptr, runner);
    m_boxSlot.Validate();
}

void MStlBaseProperties::GetBoundingBox(int32_t out[6], int32_t* extended, const MMTransform* transform)
{
    // The kept boxes serve only a request for both boxes without an effective transform. Any other
    // request is calculated straight into the caller's arrays, at the cost of a walk over all
    // points each time.
    if ((transform && !transform->IsIdentity()) || !extended) {
        CalculateBoundingBox(out, extended, transform);
        return;
    }
    UpdateBoundingBox(false);
    for (int i = 0; i < 6; ++i) {
        out[i] = box[i];
        extended[i] = extendedBox[i];
    }
}

// Everything comes from the cross product of two edges, whose length is twice the area. For
// corners (0,0,10), (2,0,10), (0,2,10) and reference 0, cz is 4: the area and projected area are
// 2, the side area 0 and the prism volume 10 * 4 * 0.5 = 20. Area squared is the sum of the
// squares of projected and side area.
MTriangleStatistics TriangleStatistics(const double p[9], int32_t referenceZ)
{
    const double ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
    const double bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    MTriangleStatistics s;
    s.projectedArea = std::fabs(cz) * 0.5;
    s.area = std::sqrt(cx * cx + cy * cy + cz * cz) * 0.5;
    s.sideArea = std::sqrt(cx * cx + cy * cy) * 0.5;
    s.centroidZ = (p[2] + p[5] + p[8]) / 3;
    // Signed volume between the triangle and the reference plane: positive when the corners run
    // anticlockwise seen from above, negative otherwise. Over a closed, consistently oriented mesh
    // the lower faces take away what the upper ones count too much, and the choice of plane
    // cancels out.
    s.prismVolume = (s.centroidZ - referenceZ) * cz * 0.5;
    return s;
}

namespace {
// Triangles per partial sum. The size decides how the additions are grouped, so another value can
// change the last digits of the results.
constexpr int64_t kStatisticsBlock = 8192;

// On false the array may be partly filled, so the caller has to skip the triangle.
bool Corners(const MStlTriangle* t, const MMTransform* transform, double p[9])
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* c = t->points[k];
        if (!transform) {
            p[3 * k] = c->x;
            p[3 * k + 1] = c->y;
            p[3 * k + 2] = c->z;
            continue;
        }
        MMPoint3d<double> q;
        try {
            if (!transform->Transform(q, MMPoint3d<double>(c->x, c->y, c->z), false))
                return false;
        } catch (...) {
            return false;
        }
        p[3 * k] = q.x;
        p[3 * k + 1] = q.y;
        p[3 * k + 2] = q.z;
    }
    return true;
}
} // namespace

void MStlBaseProperties::CalculateStatistics(MStlBaseStatistics& out, const MMTransform* transform)
{
    out = MStlBaseStatistics();
    // The box must be current before its lowest z is read as the reference plane. In an empty mesh
    // that z is INT_MAX, but then no triangle uses it.
    UpdateBoundingBox(false);
    const int32_t ref = box[4];
    auto add = [&](const double p[9]) {
        const MTriangleStatistics s = TriangleStatistics(p, ref);
        out.area += s.area;
        out.projectedArea += s.projectedArea;
        out.sideArea += s.sideArea;
        out.volume += s.prismVolume;
    };
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        m_mesh->GetHybrid().VisitTriangles([&](const int32_t c[9]) {
            double p[9];
            for (int k = 0; k < 3; ++k) {
                // Starts as the corner itself, which is what counts when there is no transform.
                MMPoint3d<double> q(c[3 * k], c[3 * k + 1], c[3 * k + 2]);
                if (transform) {
                    try {
                        // This leaves only the callback: a triangle with a corner that cannot be
                        // mapped is dropped and the walk goes on.
                        if (!transform->Transform(q, MMPoint3d<double>(c[3 * k], c[3 * k + 1], c[3 * k + 2]), false))
                            return;
                    } catch (...) {
                        return;
                    }
                }
                p[3 * k] = q.x;
                p[3 * k + 1] = q.y;
                p[3 * k + 2] = q.z;
            }
            add(p);
        });
        return;
    }
    // Sums of blocks of a fixed size, added in block order: the same figures on any number
    // of threads, and on a mesh of one block those of one running sum.
    std::vector<const MStlTriangle*> triangles;
    m_mesh->ForEachTriangle([&triangles](MStlTriangle* t) { triangles.push_back(t); });
    const int64_t n = int64_t(triangles.size());
    // Rounds up: 20000 triangles give 3 blocks, the last from 16384 to 19999. No triangles give 0
    // blocks, and the result stays at zero.
    const int64_t blocks = (n + kStatisticsBlock - 1) / kStatisticsBlock;
    // Each block adds into its own entry, so the loop needs no lock. With a transform the loop
    // runs on one thread, so the transform is not called from several at once.
    std::vector<MStlBaseStatistics> sums(static_cast<size_t>(blocks));
#pragma omp parallel for schedule(dynamic, 4) if (!transform && blocks > 1)
    for (int64_t b = 0; b < blocks; ++b) {
        MStlBaseStatistics& sum = sums[size_t(b)];
        const int64_t end = std::min(n, (b + 1) * kStatisticsBlock);
        for (int64_t i = b * kStatisticsBlock; i < end; ++i) {
            double p[9];
            if (!Corners(triangles[size_t(i)], transform, p))
                continue;
            const MTriangleStatistics s = TriangleStatistics(p, ref);
            sum.area += s.area;
            sum.projectedArea += s.projectedArea;
            sum.sideArea += s.sideArea;
            sum.volume += s.prismVolume;
        }
    }
    for (const MStlBaseStatistics& sum : sums) {
        out.area += sum.area;
        out.projectedArea += sum.projectedArea;
        out.sideArea += sum.sideArea;
        out.volume += sum.volume;
    }
}

// The reference is to the kept figures, which a later call may overwrite after a change of the
// mesh. Copy them to compare before and after.
const MStlBaseStatistics& MStlBaseProperties::GetStatistics()
{
    if (!m_statisticsSlot.IsValid()) {
        CalculateStatistics(m_statistics, nullptr);
        m_statisticsSlot.Validate();
    }
    return m_statistics;
}

// Gives the length of a unit in internal units, or 0 where there is no divisor; callers must test
// for 0 before dividing. With 1000 internal units to the millimetre, an inch gives 25400. A user
// unit below 1 is truncated to 0 as well.
double MStlBaseProperties::UnitDivisor(int32_t unit)
{
    switch (unit) {
    case UnitUser:
        return std::trunc(StdBase::MInternalUnits::GetUserUnits());
    case UnitMillimetre:
        return StdBase::MInternalUnits::Get();
    case UnitInch:
        return StdBase::MInternalUnits::Get() * 25.4;
    default:
        return 0;
    }
}

void MStlBaseProperties::CalculateStatisticsInUnit(const MMTransform* transform, MStlBaseStatistics& out,
                                                   int32_t unit)
{
    CalculateStatistics(out, transform);
    const double L = UnitDivisor(unit);
    // Without a divisor the figures stay in internal units, unlike in GetMeshSurfaceArea and
    // GetMeshVolume, which return 0 for an unknown unit.
    if (L == 0)
        return;
    // Volume goes with the cube of the length and areas with its square. With L = 10, a cube of
    // side 10 goes from volume 1000 and area 600 to 1 and 6.
    out.volume /= L * L * L;
    out.area /= L * L;
    out.projectedArea /= L * L;
    out.sideArea /= L * L;
}

double MStlBaseProperties::GetMeshSurfaceArea(int32_t unit)
{
    const double a = GetStatistics().area;
    if (unit == UnitInternal)
        return a;
    const double L = UnitDivisor(unit);
    return L == 0 ? 0 : a / (L * L);
}

double MStlBaseProperties::GetMeshVolume(int32_t unit)
{
    const double v = GetStatistics().volume;
    if (unit == UnitInternal)
        return v;
    const double L = UnitDivisor(unit);
    return L == 0 ? 0 : v / (L * L * L);
}

// Sums up the triangles whose normal lies within the given angle of straight down, and finds how
// high they reach above the reference plane. The result is not kept.
void MStlBaseProperties::CalculateDownFacingStatistics(const MMTransform* transform, double& height,
                                                       double& projectedArea, double& volume, int32_t referenceZ,
                                                       float degrees, int32_t unit)
{
    // At 45 degrees the threshold is about -0.707, and a normal pointing straight down has cosine
    // -1 and is taken. At 0 degrees the threshold is -1 and nothing passes, because equality is
    // left out below.
    const double threshold = -std::cos(double(degrees) * 0.017453292519943295);
    int32_t b[6], e[6];
    GetBoundingBox(b, e, transform);
    // Starts at the lowest point of the box, so there is a height even when no triangle is
    // selected; the walk below can only raise it.
    height = double(b[4]) - referenceZ;
    projectedArea = 0;
    volume = 0;
    MMPoint3d<double> up(0, 0, 1);
    // The upward direction is brought back once into the mesh's own coordinates, so that the
    // stored normals can be compared with it as they are. If that fails, the z axis is used.
    if (transform) {
        MMPoint3d<double> d;
        if (transform->InverseTransform(d, up, true))
            up = d;
    }
    const double upLength = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        const double n[3] = {t->normal[0], t->normal[1], t->normal[2]};
        const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double cosine = 0;
        // A normal too short to give a direction leaves the cosine at 0, which keeps the triangle
        // out for angles below 90 degrees. The clamp takes off rounding beyond 1 or -1.
        if (nl * upLength >= 1.4901161193847656e-08)
            cosine = std::clamp((n[0] * up.x + n[1] * up.y + n[2] * up.z) / (nl * upLength), -1.0, 1.0);
        if (cosine >= threshold)
            return;
        double p[9];
        if (!Corners(t, transform, p))
            return;
        const MTriangleStatistics s = TriangleStatistics(p, referenceZ);
        height = std::max(height, s.centroidZ - referenceZ);
        projectedArea += s.projectedArea;
        // Faces that look down have a negative prism volume above the plane; the absolute value
        // adds up the space between them and the plane.
        volume += std::fabs(s.prismVolume);
    });
    const double L = UnitDivisor(unit);
    if (L == 0)
        return;
    height /= L;
    projectedArea /= L * L;
    volume /= L * L * L;
}

// Both counts are taken in one pass and share a slot, so either getter brings the other's figure
// up to date too.
void MStlBaseProperties::CountTrianglesAndSurfaces()
{
    m_triangleCount = 0;
    m_surfaceCount = 0;
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        m_triangleCount = int32_t(m_mesh->GetHybrid().GetTriangleCount());
        m_surfaceCount = int32_t(m_mesh->GetHybrid().GetSurfaceRecordCount());
        m_countsSlot.Validate();
        return;
    }
    m_mesh->GetSurfaceList().VisitSurfaces([this](MStlSurface* s) {
        m_triangleCount += int32_t(s->GetTriangles().GetCount());
        ++m_surfaceCount;
    });
    m_countsSlot.Validate();
}

int32_t MStlBaseProperties::GetTriangleCount()
{
    if (!m_countsSlot.IsValid())
        CountTrianglesAndSurfaces();
    return m_triangleCount;
}

int32_t MStlBaseProperties::GetSurfaceCount()
{
    if (!m_countsSlot.IsValid())
        CountTrianglesAndSurfaces();
    return m_surfaceCount;
}

int32_t MStlBaseProperties::GetHiddenTriangleCount()
{
    if (!m_hiddenSlots.CheckEntriesUpToDate()) {
        m_hiddenTriangleCount = 0;
        m_mesh->ForEachTriangle([this](MStlTriangle* t) {
            if (!t->IsVisible())
                ++m_hiddenTriangleCount;
        });
        // Validated only after the walk, and both slots together, since the new count answers for
        // both trackers.
        m_hiddenSlots.ValidateAll();
    }
    return m_hiddenTriangleCount;
}

int32_t MStlBaseProperties::GetPointCount()
{
    // Not kept here: the hybrid is asked each time, in every storage state.
    return int32_t(m_mesh->GetHybrid().GetPointCount());
}

void MStlBaseProperties::CountBadEdges()
{
    m_badEdgeCount = 0;
    m_badContourCount = 0;
    if (m_mesh->GetStorageState() == MStlStorageState::Compact) {
        // The contours live in the compact: their points are the recorded indices.
        MStlCompactHybrid& compact = m_mesh->GetHybrid().GetCompact();
        MStlSurfaceBorderBadEdges& b = m_mesh->GetSurfaceBorder(false);
        // An empty border is taken as not yet worked out. A mesh that has no contours therefore
        // goes through the computation again at each recount.
        if (b.GetCount() == 0)
            compact.ComputeBorderContours();
        m_badContourCount = b.GetCount();
        for (MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next)
            if (const MStlCompactContourRange* r = compact.FindContour(c))
                m_badEdgeCount += int32_t(r->count);
        m_badEdgesSlot.Validate();
        return;
    }
    // Both counts are left at 0 and the slot is not validated, so these zeros are not kept as an
    // answer for the time after the mesh has left the disk.
    if (m_mesh->GetStorageState() == MStlStorageState::OnDisk)
        return; // recomputed at every request
    MStlSurfaceBorderBadEdges& b = m_mesh->GetSurfaceBorder(true);
    m_badContourCount = b.GetCount();
    for (MStlSurfaceBorderContour* c = b.GetFirst(); c; c = c->next)
        m_badEdgeCount += c->GetCount();
    m_badEdgesSlot.Validate();
}

// The edge and contour counts share one slot, and CountBadEdges fills both.
int32_t MStlBaseProperties::GetBadEdgeCount()
{
    if (!m_badEdgesSlot.IsValid())
        CountBadEdges();
    return m_badEdgeCount;
}

int32_t MStlBaseProperties::GetBadContourCount()
{
    if (!m_badEdgesSlot.IsValid())
        CountBadEdges();
    return m_badContourCount;
}
