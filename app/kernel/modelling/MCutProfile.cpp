/*
 * Prepares the contours of a 2D cut profile and sorts the triangles of the cut mesh into an inside
 * and an outside result part. Open coordinates are resolved against the bounds of the working
 * mesh, so that mesh has to be in place first. CreateResultParts makes the empty parts, and
 * DistributeTriangles then fills them from the marks already standing in attributes[3] of each
 * triangle. A part that was not created is passed over. The copy helpers in m_copies exist only
 * around that distribution, and they are dropped before the meshes they refer to.
 */
#include "kernel/modelling/MCutProfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include "common/MInternalUnits.h"
#include "common/files/MFileName.h"
#include "common/progress/IStatusCallback.h"
#include "kernel/geometry/shapes/CornerArc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"

namespace {

// The first limit covers the prefix and the file part together, the second the whole path, so a
// long directory can still cost the end of the name or the extension.
constexpr size_t kMaxBaseName = 256;
constexpr size_t kMaxName = 260;

// Truncated toward zero into the int32 range, short of INT_MIN and INT_MAX, which would
// read as unbounded again.
int32_t ClampToInt32(double v)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends at the lower
    // limit and does not reach the integer conversion, where its result would be undefined.
    if (!(v > double(INT_MIN + 1)))
        return INT_MIN + 1;
    if (!(v < double(INT_MAX - 1)))
        return INT_MAX - 1;
    return int32_t(std::trunc(v));
}

// Progress over the process's status callback, ended on every way out.
class StatusRange {
public:
    explicit StatusRange(double count) { IStatusCallback::STATUS_BEGIN(0.0, count, L""); }
    ~StatusRange() { IStatusCallback::STATUS_END(); }
    StatusRange(const StatusRange&) = delete;
    StatusRange& operator=(const StatusRange&) = delete;
    // One step on; false when the user cancelled.
    static bool Step()
    {
        IStatusCallback::STATUS_INC(1.0);
        return !IStatusCallback::STATUS_GET_ABORT();
    }
};

} // namespace

// The prefix goes in front of the file part only; drive, directory and extension stay those of the
// source. A null source name counts as an empty one.
std::wstring CutProfileResultName(const wchar_t* sourceName, bool inside)
{
    const MFileName source(sourceName ? sourceName : L"");
    std::wstring base = inside ? L"inside_of_" : L"outside_of_";
    base += source.GET_FILE_PART();
    if (base.size() > kMaxBaseName)
        base.resize(kMaxBaseName);
    // Done before the path is put together, because the drive and directory parts need their own
    // colons and separators.
    for (wchar_t& c : base)
        if (c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'\\' || c == L'|')
            c = L' ';
    std::wstring name = source.GET_DRIVE_PART();
    name += source.GET_DIR_PART();
    name += base;
    name += source.GET_EXT_PART();
    if (name.size() > kMaxName)
        name.resize(kMaxName);
    return name;
}

// INT_MIN stands for open towards the low side, INT_MAX for open towards the high side. With low
// 100 and margin 10, INT_MIN becomes 90, just outside the mesh. The sum is done in double, so it
// cannot overflow near the ends of the range.
int32_t ResolveOpenCoordinate(int32_t value, int32_t low, int32_t high, double margin)
{
    if (value == INT_MIN)
        return ClampToInt32(double(low) - margin);
    if (value == INT_MAX)
        return ClampToInt32(double(high) + margin);
    return value;
}

// Both members are bound to the same pair of meshes, so an object of this type must not outlive
// either of them.
struct MCutProfile::PartCopy {
    PartCopy(MStlBase* working, MStlBase* part) : surfaces(working, part), attributes(working, part) {}
    MStlClonerItemMap surfaces;
    MStlBaseCopyTriangleAttributes attributes;
};

MCutProfile::MCutProfile() = default;

// Parts still held here are deleted as well; a caller who wants to keep one has to take the
// pointer out and null it first. The source mesh is not touched.
MCutProfile::~MCutProfile()
{
    EndPartCopies();
    DeleteResultParts();
    if (ownsWorkingMesh)
        delete workingMesh;
}

void MCutProfile::DeleteResultParts()
{
    EndPartCopies();
    delete insidePart;
    delete outsidePart;
    insidePart = outsidePart = nullptr;
}

// Earlier parts are gone even when there is no source mesh. A side that was not asked for stays
// null, which the later steps read as not wanted.
void MCutProfile::CreateResultParts(bool inside, bool outside)
{
    DeleteResultParts();
    if (!sourceMesh)
        return;
    auto create = [this](bool in) {
        MStlBase* part = sourceMesh->CreateEmpty();
        part->SetName(CutProfileResultName(sourceMesh->GetName(), in).c_str());
        return part;
    };
    if (inside)
        insidePart = create(true);
    if (outside)
        outsidePart = create(false);
}

// A second run changes nothing, since resolved values stop short of INT_MIN and INT_MAX and no
// longer count as open.
void MCutProfile::ResolveOpenCoordinates()
{
    int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    if (workingMesh)
        for (const MStlPoint* p = workingMesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    const double margin = StdBase::MInternalUnits::Get();
    for (MCutProfileContour* c = head; c; c = c->next) {
        MCutProfilePoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p)) {
            p->x = ResolveOpenCoordinate(p->x, minX, maxX, margin);
            p->y = ResolveOpenCoordinate(p->y, minY, maxY, margin);
        }
    }
}

void MCutProfile::RoundCorners(int32_t radius)
{
    // The result is built in a separate border because each corner needs its unrounded neighbours;
    // replacing points in place would feed arc points into the next corner.
    MCutProfileBorder rounded;
    CornerArc arc;
    arc.radius = double(radius);
    arc.tolerance = StdBase::MInternalUnits::Get() * 0.01;
    for (const MCutProfileContour* c = head; c; c = c->next) {
        MCutProfileContour* target = rounded.AddContour();
        const MCutProfilePoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MCutProfileContour::Next(p)) {
            const MCutProfilePoint* before = MCutProfileContour::Previous(p);
            const MCutProfilePoint* after = MCutProfileContour::Next(p);
            arc.previous = {double(before->x), double(before->y), 0.0};
            arc.corner = {double(p->x), double(p->y), 0.0};
            arc.next = {double(after->x), double(after->y), 0.0};
            arc.Compute();
            for (int k = 0; k < arc.GetPointCount(); ++k) {
                const MMPoint3d<double>& q = arc.GetPoint(k);
                target->AddPoint(nullptr, ClampToInt32(q.x), ClampToInt32(q.y));
            }
        }
    }
    DeleteAllContours();
    // The contours are moved over one by one from the head, which keeps their order and leaves the
    // local border empty.
    while (MCutProfileContour* c = rounded.head) {
        rounded.UnlinkContour(c);
        AppendContour(c);
    }
}

// Points go to the last contour, and the first one is opened on demand. A further contour has to
// be started with AddContour.
void MCutProfile::AppendPoint(int32_t x, int32_t y)
{
    MCutProfileContour* c = tail ? tail : AddContour();
    c->AddPoint(nullptr, x, y);
}

// Slot 0 is the inside part, slot 1 the outside part. Null comes back when the part or the working
// mesh is absent, and any earlier copy in the slot is dropped either way.
MCutProfile::PartCopy* MCutProfile::BeginPartCopy(int slot)
{
    MStlBase* part = slot == 0 ? insidePart : outsidePart;
    m_copies[slot].reset(part && workingMesh ? new PartCopy(workingMesh, part) : nullptr);
    return m_copies[slot].get();
}

void MCutProfile::EndPartCopies()
{
    m_copies[0].reset();
    m_copies[1].reset();
}

void MCutProfile::DistributeTriangles()
{
    if (!workingMesh || cancelled)
        return;
    std::vector<MStlSurface*> surfaces;
    workingMesh->GetSurfaceList().VisitSurfaces([&surfaces](MStlSurface* s) { surfaces.push_back(s); });
    const int parts = (insidePart ? 1 : 0) + (outsidePart ? 1 : 0);
    StatusRange progress(double(workingMesh->CountTriangles()) + double(surfaces.size()) * parts);

    PartCopy* copies[2] = {BeginPartCopy(0), BeginPartCopy(1)};
    for (MStlSurface* s : surfaces) {
        for (PartCopy* copy : copies)
            if (copy) {
                // Surfaces are mapped ahead of all triangles, so their order follows the surface
                // list and not the order in which triangles turn up.
                copy->surfaces.MapSurface(s, true);
                if (!StatusRange::Step()) {
                    cancelled = true;
                    EndPartCopies();
                    return;
                }
            }
    }
    for (int slot = 0; slot < 2 && !cancelled; ++slot) {
        if (!copies[slot])
            continue;
        // The mesh is walked once per part, so a triangle carrying both flags lands in both parts
        // and one carrying neither lands in none.
        const uint8_t flag = slot == 0 ? CUT_TRIANGLE_INSIDE : CUT_TRIANGLE_OUTSIDE;
        MStlTriangleCursor cursor(workingMesh);
        while (MStlTriangle* t = cursor.Take()) {
            if (t->attributes[3] & flag)
                CopyTriangleToPart(t, slot == 0);
            if (!StatusRange::Step()) {
                cancelled = true;
                break;
            }
        }
    }
    EndPartCopies();
}

void MCutProfile::CopyTriangleToPart(MStlTriangle* triangle, bool inside)
{
    MStlBase* part = inside ? insidePart : outsidePart;
    if (!triangle || !part)
        return;
    // Outside a running distribution there is no copy object; the triangle is then added with a
    // null surface.
    PartCopy* copy = m_copies[inside ? 0 : 1].get();
    MStlSurface* surface = nullptr;
    if (copy)
        if (MStlSurface* own = StlContainerDetail::SurfaceOf(triangle))
            surface = copy->surfaces.MapSurface(own, true);
    // The cut's own marks belong to the run on the working mesh, not to the result.
    if (MStlTriangle* added = CopyTriangleByCoordinates(*part, triangle, surface))
        added->attributes[3] = uint8_t(added->attributes[3] & ~CUT_TRIANGLE_FLAGS);
}
