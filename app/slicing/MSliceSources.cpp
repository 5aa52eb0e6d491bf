/*
 * Feeds the slicer with placed coordinates and with the triangles that can meet a height band. One
 * sweep walks the mesh's z-sorted points and counts passed corners per triangle; the placed
 * sources leave that work to a separate triangle sweep. Both keep their position between calls, so
 * neighbouring levels cost little, and both check for changes on Advance before trusting what they
 * kept. Advance has to run before the candidates of a band are used.
 */
#include "slicing/slicer/MSliceSources.h"

#include <algorithm>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

// Corners passed by the lower and upper sweep together, 0 to 6. With the LISTED bit above it this
// fills the four mask bits reserved per triangle.
constexpr uint8_t COUNT_BITS = 0x07;
// A triangle in the current candidate list.
constexpr uint8_t LISTED = 0x08;
// Three corners passed by each sweep.
constexpr uint8_t ALL_BELOW = 6;

// Rounds down for negative values too: 250 gives 200, -250 gives -300 and -200 stays -200.
int64_t FloorToHundred(int64_t v)
{
    return (v >= 0 ? v / 100 : -((-v + 99) / 100)) * 100;
}

} // namespace

// ---- plain sources ----

void MSliceSourceStlStandardTransformed::Read(const MStlPoint* p, int32_t out[3]) const
{
    if (m_placement)
        PlaceSlicePoint(*m_placement, p->x, p->y, p->z, out);
    else
        MSliceSourceStlStandard::Read(p, out);
}

void MSliceSourceStlStandardTransformed::ReadFloat(const MStlPoint* p, float out[3]) const
{
    if (m_placement)
        PlaceSlicePoint(*m_placement, p->x, p->y, p->z, out);
    else
        MSliceSourceStlStandard::ReadFloat(p, out);
}

MSliceSourceStlCompact::MSliceSourceStlCompact(MStlCompact* compact, MSliceTriangleSweep* sweep)
    : MSliceSourceStlCompact(compact, nullptr, sweep)
{
}

// A null mesh also drops the sweep, so nothing is bound. Otherwise each construction binds the
// sweep again, which is where a lasting sweep meets a new short-lived source.
MSliceSourceStlCompact::MSliceSourceStlCompact(MStlCompact* compact, const MMTransform* placement,
                                               MSliceTriangleSweep* sweep)
    : m_compact(compact), m_sweep(compact ? sweep : nullptr)
{
    if (m_sweep)
        m_sweep->Bind(*compact, placement);
}

MSliceSourceStlCompactTransformed::MSliceSourceStlCompactTransformed(MStlCompact* compact,
                                                                     const MMTransform* placement,
                                                                     MSliceTriangleSweep* sweep)
    : MSliceSourceStlCompact(compact, placement, sweep), m_placement(placement)
{
}

void MSliceSourceStlCompactTransformed::ReadUnswept(uint32_t p, int32_t out[3]) const
{
    // The placement is optional; without one the stored point is read by the base class.
    if (m_placement) {
        const MStlCompactPoint& q = m_compact->GetPoint(p);
        PlaceSlicePoint(*m_placement, q.x, q.y, q.z, out);
    } else {
        MSliceSourceStlCompact::Read(p, out);
    }
}

// ---- the point-list sweep ----

MSliceSourceStlStandardZOptimized::MSliceSourceStlStandardZOptimized(MStlBase* mesh) : MSliceSourceStlStandard(mesh)
{
    if (!mesh)
        return;
    Attach(mesh);
    Subscribe(STL_EVENT_DESTROYED);
    m_counters = std::make_unique<MDataMaskBits<MStlTriangle>>(4, 0, &mesh->GetMasks());
    // Changes of geometry, topology or points each make the kept counters stale; Advance asks
    // these slots before it continues a sweep.
    for (MStlChangeKind kind : {TrackGeometry, TrackTopology, TrackPoints})
        m_changes.AddSlot(&mesh->GetTracker(kind), L"Slice source");
}

MSliceSourceStlStandardZOptimized::~MSliceSourceStlStandardZOptimized() = default;

void MSliceSourceStlStandardZOptimized::Notify(int event, void*)
{
    if (event == STL_EVENT_DESTROYED)
        Forget();
}

// Drops everything that refers to the mesh. With m_mesh null, a later Advance just leaves an empty
// candidate list.
void MSliceSourceStlStandardZOptimized::Forget()
{
    m_counters.reset();
    m_changes.Clear();
    m_mesh = nullptr;
    m_current.clear();
    m_spare.clear();
    m_passed.clear();
    m_next = nullptr;
    m_lower = 0;
    m_started = false;
}

void MSliceSourceStlStandardZOptimized::Restart()
{
    ++m_restarts;
    m_current.clear();
    m_spare.clear();
    m_passed.clear();
    m_lower = 0;
    for (uint32_t i = 0, n = m_counters->GetCount(); i < n; ++i)
        m_counters->SetInfoAt(i, 0);
    MStlPointContainer& points = m_mesh->GetPointContainer();
    m_next = points.GetHead();
    // The sweep relies on points in ascending z. If they are not, every triangle becomes a
    // candidate once and Advance leaves that list alone.
    m_unordered = !points.IsSorted() || !points.IsZFirst();
    if (m_unordered)
        m_mesh->ForEachTriangle([this](MStlTriangle* t) { m_current.push_back(t); });
    if (!m_mesh->GetKeepFans())
        m_mesh->SetKeepFans(true);
    // Validated after the fans are set, so that a change made by this restart does not cause the
    // next one.
    m_changes.ValidateAll();
    m_started = true;
}

// Moves one sweep over a point, forward with step 1 or back with -1, and updates the triangles
// around it. For corners at z 0, 10 and 20 and a level of 10, the upper sweep has passed two
// corners and the lower one one: count 3, a candidate. Count 0 means wholly above the band, 6
// wholly below.
void MSliceSourceStlStandardZOptimized::Pass(MStlPoint* p, int step)
{
    for (uint32_t i = 0; i < p->fanCount; ++i) {
        MStlTriangle* t = p->fan[i];
        uint8_t v = m_counters->GetInfo(*t);
        const uint8_t count = uint8_t(((v & COUNT_BITS) + step) & COUNT_BITS);
        v = uint8_t((v & LISTED) | count);
        // The flag keeps a triangle from being listed twice. One that drops out stays listed until
        // Advance sifts the list, since another point of the same move may bring it back.
        if (count != 0 && count != ALL_BELOW && !(v & LISTED)) {
            v |= LISTED;
            m_current.push_back(t);
        }
        m_counters->SetInfo(*t, v);
    }
}

void MSliceSourceStlStandardZOptimized::Advance(int32_t lowerZ, int32_t upperZ)
{
    // Points and fans are walked in standard storage only. Clearing m_started forces a full
    // restart once the mesh is back there.
    if (!m_mesh || m_mesh->GetStorageState() != MStlStorageState::Standard) {
        m_current.clear();
        m_spare.clear();
        m_started = false;
        return;
    }
    if (lowerZ > upperZ)
        std::swap(lowerZ, upperZ);
    if (!m_started || !m_changes.CheckEntriesUpToDate())
        Restart();
    m_lowerZ = lowerZ;
    m_upperZ = upperZ;
    if (m_unordered)
        return;
    // Steps back first, so that the lower sweep never passes the upper one.
    while (m_lower > 0 && m_passed[m_lower - 1]->z >= lowerZ)
        Pass(m_passed[--m_lower], -1);
    // m_passed holds the points at or below the upper height in list order, its first m_lower
    // entries also passed by the lower sweep. The last point taken back becomes the next one to
    // pass.
    while (m_passed.size() > m_lower && m_passed.back()->z > upperZ) {
        m_next = m_passed.back();
        m_passed.pop_back();
        Pass(m_next, -1);
    }
    // The upper sweep takes points exactly at its height, the lower one below does not, so a
    // triangle that only touches the level, or lies flat in it, remains a candidate.
    while (m_next && m_next->z <= upperZ) {
        Pass(m_next, 1);
        m_passed.push_back(m_next);
        m_next = m_next->Next();
    }
    while (m_lower < m_passed.size() && m_passed[m_lower]->z < lowerZ)
        Pass(m_passed[m_lower++], 1);
    // Sifts the list in one pass: triangles now wholly above or below lose their flag and can be
    // listed again later. Swapping the two vectors reuses their memory.
    m_spare.clear();
    for (MStlTriangle* t : m_current) {
        const uint8_t v = m_counters->GetInfo(*t);
        const uint8_t count = v & COUNT_BITS;
        if (count != 0 && count != ALL_BELOW)
            m_spare.push_back(t);
        else
            m_counters->SetInfo(*t, count);
    }
    m_current.swap(m_spare);
}

// ---- the placed triangle sweep ----

MSliceSourceStlStandardTransformedZOptimized::MSliceSourceStlStandardTransformedZOptimized(
    MStlBase* mesh, const MMTransform* placement)
    : MSliceSourceStlStandardTransformed(mesh, placement)
{
    Bind();
}

void MSliceSourceStlStandardTransformedZOptimized::Bind()
{
    if (!m_mesh || m_mesh->GetStorageState() != MStlStorageState::Standard) {
        m_sweep.Unbind();
        return;
    }
    const uint32_t builds = m_sweep.GetBuildCount();
    m_sweep.Bind(*m_mesh, m_placement);
    // An unchanged build count means the sweep found nothing new, so the bounds still hold; zero
    // means it has never been built.
    if (builds == m_sweep.GetBuildCount() && builds != 0)
        return;
    if (!m_mesh->GetKeepFans())
        m_mesh->SetKeepFans(true);
    // A minimum above the maximum marks a mesh without points.
    if (m_sweep.GetPointMinZ() > m_sweep.GetPointMaxZ()) {
        m_lowerBound = m_upperBound = 0;
        return;
    }
    // Widened by 200 and rounded down to hundreds: a range of 1234 to 5678 becomes 1000 to 5800.
    // The sum is done in 64 bits and clamped, so extreme coordinates do not wrap.
    m_lowerBound = int32_t(std::max<int64_t>(INT32_MIN, FloorToHundred(int64_t(m_sweep.GetPointMinZ()) - 200)));
    m_upperBound = int32_t(std::min<int64_t>(INT32_MAX, FloorToHundred(int64_t(m_sweep.GetPointMaxZ()) + 200)));
}

// Binding first lets a changed mesh or placement be swept anew before the heights move.
void MSliceSourceStlStandardTransformedZOptimized::Advance(int32_t lowerZ, int32_t upperZ)
{
    Bind();
    m_sweep.Advance(lowerZ, upperZ);
}

