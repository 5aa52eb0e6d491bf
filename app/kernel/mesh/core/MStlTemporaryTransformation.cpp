/*
 * Moves the points of a mesh, both those in its point container and those of its compact, and
 * moves them back later. A constructor attaches to the mesh, records its box and, unless there is
 * nothing to apply, saves the integer positions, writes the mapped ones, resorts the points and
 * recomputes the normals. After that, point events and the cache slot decide which saved positions
 * still hold. Undo restores those and sends the other points through the inverse. It runs from the
 * destructor, from the mesh's destroyed event or from Apply when a step throws, and m_applied is
 * cleared after it.
 */
#include "kernel/mesh/core/MStlTemporaryTransformation.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

// Stands for "no remembered position": it is the default of the mask built in
// SaveOriginalPositions, and Undo compares with it to choose between restoring a point and mapping
// it back.
const MMPoint3d<int32_t> NO_POSITION(INT_MIN, INT_MIN, INT_MIN);

// Compares without a tolerance, so a matrix that is off the identity by one rounding error is
// still applied. The diagonal of the 4 by 4 matrix sits at indices 0, 5, 10 and 15, the multiples
// of 5.
bool IsExactIdentityMatrix(const double* m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0 : 0.0))
            return false;
    return true;
}

// Writes `out` only when all three coordinates convert, so a failure never leaves a half converted
// point behind.
bool Truncate(const double v[3], MMPoint3d<int32_t>& out)
{
    MMPoint3d<int32_t> r;
    if (!TruncateToInt32(v[0], r.x) || !TruncateToInt32(v[1], r.y) || !TruncateToInt32(v[2], r.z))
        return false;
    out = r;
    return true;
}

// A refusal by return value and an exception both end as false with `out` untouched, so callers
// have a single failure case to handle.
bool ToDoubles(const MMTransform& t, bool inverse, const MMPoint3d<int32_t>& in, double out[3])
{
    MMPoint3d<double> q;
    const MMPoint3d<double> p(in);
    try {
        if (!(inverse ? t.InverseTransform(q, p, false) : t.Transform(q, p, false)))
            return false;
    } catch (...) {
        return false; // a point the transformation cannot map stays where it is
    }
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    return true;
}

// Maps every compact point onto itself: the compact recomputes its normals, box and
// point lookup after its points were written in place.
class CompactRefresh final : public MMTransform {
public:
    bool Transform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool) const override
    {
        out = in;
        return true;
    }
    bool InverseTransform(MMPoint3d<double>& out, const MMPoint3d<double>& in, bool) const override
    {
        out = in;
        return true;
    }
    MMTransform* Clone() const override { return MMTransformAllocator::NewCopy(*this); }
    bool GetMatrix(float m[16]) const override
    {
        for (int i = 0; i < 16; ++i)
            m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        return true;
    }
    bool Invert() override { return true; }
    // False although the mapping is the identity, so that a caller which skips identity
    // transformations still does the recomputation this class exists for.
    bool IsIdentity() const override { return false; }
};

void RefreshCompact(MStlCompact& compact)
{
    if (compact.GetPointCount() > 0)
        compact.Transform(CompactRefresh());
}

} // namespace

MStlTempTransformation::MStlTempTransformation(MStlBase* mesh, const double* matrix)
{
    for (int i = 0; i < 16; ++i)
        m_matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    // Comes before the early return: with an identity matrix the object is still attached to the
    // mesh and has its box recorded, and only m_applied stays false.
    Begin(mesh);
    if (!mesh || !matrix || IsExactIdentityMatrix(matrix))
        return;
    std::memcpy(m_matrix, matrix, sizeof m_matrix);
    const double units = StdBase::MInternalUnits::Get();
    // Scales only column 3, at indices 3, 7 and 11. A whole-number translation shifts integer
    // points by whole units, so a pure shift has no fraction to lose. A product of -2.5 becomes
    // -3.
    for (int r = 0; r < 3; ++r)
        m_matrix[4 * r + 3] = std::round(m_matrix[4 * r + 3] * units); // halves away from zero
    Apply();
}

MStlTempTransformation::MStlTempTransformation(MStlBase* mesh, const MMTransform& transformation)
{
    // The matrix stays the identity in this mode, so GetMatrix does not describe the mapping,
    // which is held by m_transform.
    for (int i = 0; i < 16; ++i)
        m_matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    m_transform.reset(transformation.Clone());
    m_useTransform = true;
    Begin(mesh);
    if (!mesh || !m_transform)
        return;
    Apply();
}

MStlTempTransformation::~MStlTempTransformation()
{
    // Undo needs the inverse from m_transform and the state of the cache slot, so it has to run
    // before both are released. After the destroyed event m_mesh is null and the mesh is left
    // alone here.
    if (m_applied && m_mesh) {
        Undo();
        m_applied = false;
    }
    m_transform.reset();
    m_cacheSlot.UnregisterCacheSlot();
    if (m_updateDataOnRelease && m_mesh)
        m_mesh->OnUpdateData(true);
}

void MStlTempTransformation::Begin(MStlBase* mesh)
{
    m_mesh = mesh;
    if (!mesh)
        return;
    MStlCallback::Attach(mesh);
    m_cacheSlot.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"MStlTempTransformation");
    const double box[6] = {mesh->GetBoundingBoxMinX(), mesh->GetBoundingBoxMinY(), mesh->GetBoundingBoxMinZ(),
                           mesh->GetBoundingBoxMaxX(), mesh->GetBoundingBoxMaxY(), mesh->GetBoundingBoxMaxZ()};
    for (int i = 0; i < 6; ++i)
        TruncateToInt32(box[i], m_boxBefore[i]);
}

void MStlTempTransformation::Apply()
{
    // Stands outside the try block and before m_applied is set: if saving throws, no point has
    // moved yet and there is nothing to undo.
    SaveOriginalPositions();
    m_applied = true;
    try {
        ApplyForward();
        if (m_useTransform)
            m_mesh->GetTracker(TrackBoundingBox).MarkChanged();
        m_mesh->ResortPoints(true);
        m_mesh->RecalculateNormals(true);
        // Points that are moved, added or removed meanwhile lose their remembered
        // position: a slot recycled for a new point must not bring back an old one.
        for (int e : {STL_EVENT_POINT_MOVED, STL_EVENT_DESTROYED, STL_EVENT_POINT_ADDED, STL_EVENT_POINT_REMOVED})
            Subscribe(e);
    } catch (...) {
        // The exception leaves through the constructor, so the destructor of this class will not
        // run and Undo has to be called here.
        UnsubscribeAll();
        Undo();
        m_applied = false;
        throw;
    }
    // Valid until the geometry changes: the undo then restores the compact points as they
    // were instead of mapping them back through the inverse.
    m_cacheSlot.Validate();
}

void MStlTempTransformation::SaveOriginalPositions()
{
    m_savedPositions = std::make_unique<SavedPositions>(&m_mesh->GetMasks(), NO_POSITION);
    for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next())
        m_savedPositions->SetInfo(*p, MMPoint3d<int32_t>(p->x, p->y, p->z));
    // Compact points are remembered by index, without a mask that follows them. Whether an index
    // still means the same point is judged later through the cache slot.
    MStlCompact& compact = m_mesh->GetHybrid().GetCompact();
    const uint32_t n = compact.GetPointCount();
    m_savedCompactPositions = std::make_unique<MBlockStorage<MMPoint3d<int32_t>>>();
    m_savedCompactPositions->Resize(n, MMPoint3d<int32_t>());
    for (uint32_t i = 0; i < n; ++i) {
        const MStlCompactPoint& c = compact.GetPoint(i);
        (*m_savedCompactPositions)[i] = MMPoint3d<int32_t>(c.x, c.y, c.z);
    }
}

bool MStlTempTransformation::MapForward(const MMPoint3d<int32_t>& in, double out[3]) const
{
    if (m_useTransform)
        return ToDoubles(*m_transform, false, in, out);
    const double x = in.x, y = in.y, z = in.z;
    // Each row gives one coordinate. With rows (0, -1, 0, 100), (1, 0, 0, 0) and (0, 0, 1, 0) the
    // point (10, 20, 30) goes to (80, 10, 30).
    for (int r = 0; r < 3; ++r) {
        const double* row = m_matrix + 4 * r;
        out[r] = row[0] * x + row[1] * y + row[2] * z + row[3];
    }
    return true;
}

// Maps from the saved copies, not from the live coordinates. A point whose mapping fails keeps its
// place, and so does a compact point whose result does not fit into 32 bits.
void MStlTempTransformation::ApplyForward()
{
    SavedPositions& saved = *m_savedPositions;
    for (MStlPoint* p = m_mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        double out[3];
        if (MapForward(saved.GetInfo(*p), out))
            p->SetPosition(out[0], out[1], out[2]);
    }
    MStlCompact& compact = m_mesh->GetHybrid().GetCompact();
    const uint32_t n = std::min(compact.GetPointCount(), m_savedCompactPositions->GetCount());
    for (uint32_t i = 0; i < n; ++i) {
        double out[3];
        MMPoint3d<int32_t> q;
        if (MapForward((*m_savedCompactPositions)[i], out) && Truncate(out, q)) {
            MStlCompactPoint& c = compact.GetPoint(i);
            c.x = q.x;
            c.y = q.y;
            c.z = q.z;
        }
    }
    RefreshCompact(compact);
}

void MStlTempTransformation::Undo()
{
    MStlBase& mesh = *m_mesh;
    MStlPointContainer& points = mesh.GetPointContainer();
    MStlCompact& compact = mesh.GetHybrid().GetCompact();

    // The way back for positions without a remembered one. A matrix that cannot be
    // inverted leaves such points where they are.
    MMTransformMatrix inverseOfMatrix;
    const MMTransform* back = m_transform.get();
    if (!m_useTransform) {
        // The first 12 doubles are rows 0 to 2. Their translation is already in internal units, as
        // the points are, so the inverse needs no further scaling.
        double m12[12];
        std::memcpy(m12, m_matrix, sizeof m12);
        inverseOfMatrix.SetMatrix3x4(m12);
        back = &inverseOfMatrix;
    }
    auto mapBack = [back](const MMPoint3d<int32_t>& in, MMPoint3d<int32_t>& out) {
        double d[3];
        // Set first, so that a failing inverse or a result that does not fit leaves the point at
        // its current position.
        out = in;
        if (back && ToDoubles(*back, true, in, d))
            Truncate(d, out);
    };

    // The compact may have changed its size meanwhile: only the common part is restored
    // from the remembered positions, points beyond it are mapped back.
    const uint32_t compactCount = compact.GetPointCount();
    const uint32_t savedCount = m_savedCompactPositions ? m_savedCompactPositions->GetCount() : 0;
    // With 100 saved and 120 present, points 0 to 99 are restored and 100 to 119 mapped back. With
    // 80 present, the last 20 saved positions are ignored.
    const uint32_t common = std::min(compactCount, savedCount);
    // After a geometry change the saved entries may belong to other points. They are overwritten
    // with the current positions mapped back, so the restoring loop below can read the same
    // storage in both cases.
    if (!m_cacheSlot.IsValid()) {
        for (uint32_t i = 0; i < common; ++i) {
            const MStlCompactPoint& c = compact.GetPoint(i);
            mapBack(MMPoint3d<int32_t>(c.x, c.y, c.z), (*m_savedCompactPositions)[i]);
        }
    }

    // Restore; a point without a remembered position goes back through the inverse. The
    // restoring moves need not reach this observer: the remembered positions go next.
    for (int e : {STL_EVENT_POINT_MOVED, STL_EVENT_POINT_ADDED, STL_EVENT_POINT_REMOVED})
        Unsubscribe(e);
    if (m_savedPositions) {
        SavedPositions& saved = *m_savedPositions;
        for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
            MMPoint3d<int32_t> s = saved.GetInfo(*p);
            // Kept because the coordinates are overwritten before NotifyMoved, which passes the
            // old position on.
            const int32_t oldX = p->x, oldY = p->y, oldZ = p->z;
            if (s == NO_POSITION)
                mapBack(MMPoint3d<int32_t>(oldX, oldY, oldZ), s);
            p->x = s.x;
            p->y = s.y;
            p->z = s.z;
            if (p->owner)
                p->NotifyMoved(oldX, oldY, oldZ);
        }
    }
    if (compactCount > 0) {
        for (uint32_t i = 0; i < compactCount; ++i) {
            MStlCompactPoint& c = compact.GetPoint(i);
            MMPoint3d<int32_t> q;
            if (i < common)
                q = (*m_savedCompactPositions)[i];
            else
                mapBack(MMPoint3d<int32_t>(c.x, c.y, c.z), q);
            c.x = q.x;
            c.y = q.y;
            c.z = q.z;
        }
        RefreshCompact(compact);
    }
    mesh.ResortPoints(true);
    mesh.RecalculateNormals(true);
    // From here on Notify ignores point events, and a second Undo would have no saved positions to
    // use, which is why each caller clears m_applied.
    m_savedPositions.reset();
    m_savedCompactPositions.reset();
}

void MStlTempTransformation::Notify(int event, void* data)
{
    switch (event) {
    case STL_EVENT_POINT_MOVED: {
        const auto* r = static_cast<const MStlEventPointMoved*>(data);
        // Puts the entry back to the mask's default, so Undo sends this point through the inverse.
        if (m_savedPositions && r && r->point)
            m_savedPositions->ResetInfo(r->point->index);
        break;
    }
    case STL_EVENT_POINT_ADDED:
    case STL_EVENT_POINT_REMOVED: {
        const auto* r = static_cast<const MStlEventPoint*>(data);
        if (m_savedPositions && r && r->point)
            m_savedPositions->ResetInfo(r->point->index);
        break;
    }
    case STL_EVENT_DESTROYED:
        // Undo has to happen while the mesh can still be used. Unsubscribing first keeps its
        // changes from coming back into Notify, and the null m_mesh below stops the destructor
        // from undoing again.
        if (m_applied && m_mesh) {
            UnsubscribeAll();
            Undo();
            m_applied = false;
        }
        // The mesh and its trackers go next.
        m_cacheSlot.UnregisterCacheSlot();
        m_mesh = nullptr;
        break;
    default:
        break;
    }
}
