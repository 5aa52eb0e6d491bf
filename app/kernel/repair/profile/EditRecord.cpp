#include "kernel/repair/profile/EditRecord.h"

#include <cstring>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

uint32_t AttributesOf(const MStlTriangle* t)
{
    uint32_t a;
    std::memcpy(&a, t->attributes, sizeof(a));
    return a;
}

} // namespace

EditRecord::EditRecord() = default;

EditRecord::~EditRecord()
{
    Listen(m_mesh, false);
    Release();
}

void EditRecord::Release()
{
    if (m_mesh && m_mesh->GetRemovedTriangles() == m_parked.get())
        m_mesh->SetRemovalMode(0, nullptr);
    // The parked triangles go back to the part's store.
    m_parked.reset();
}

void EditRecord::Capture(Side& side)
{
    const size_t n = m_mesh->CountTriangles();
    side = Side{};
    side.triangles.reserve(n);
    side.owners.reserve(n);
    side.corners.reserve(3 * n);
    side.normals.reserve(3 * n);
    side.attributes.reserve(n);
    m_mesh->ForEachTriangle([&side](MStlTriangle* t) {
        side.triangles.push_back(t);
        side.owners.push_back(t->owner);
        side.corners.insert(side.corners.end(), t->points, t->points + 3);
        side.normals.insert(side.normals.end(), t->normal, t->normal + 3);
        side.attributes.push_back(AttributesOf(t));
    });
}

bool EditRecord::Begin(MStlBase& mesh)
{
    Listen(m_mesh, false);
    Release();
    m_mesh = nullptr;
    if (mesh.GetRemovalMode() != 0)
        return false;
    m_mesh = &mesh;
    m_points = mesh.CountPoints();
    m_exact = true;
    m_haveAfter = false;
    m_atBefore = false;
    Capture(m_before);
    m_parked = std::make_unique<MStlTriangleList>(&mesh);
    // What the step removes is kept, not freed, to be put back.
    mesh.SetRemovalMode(1, m_parked.get());
    Listen(m_mesh, true);
    return true;
}

bool EditRecord::End()
{
    Listen(m_mesh, false);
    if (!m_mesh)
        return false;
    if (m_mesh->GetRemovalMode() != 1 || m_mesh->GetRemovedTriangles() != m_parked.get())
        m_exact = false;
    else
        m_mesh->SetRemovalMode(0, nullptr);
    if (!m_exact || m_mesh->CountPoints() != m_points)
        return false;
    // A triangle freed by other means than the part's removal is lost to the record (one
    // freed and taken again is not: each side sets its own corners).
    for (const MStlTriangle* t : m_before.triangles)
        if (!t->owner)
            return false;
    return true;
}

void EditRecord::Notify(int event, void*)
{
    switch (event) {
    case STL_EVENT_TRIANGLE_ADDED:
    case STL_EVENT_TRIANGLE_REMOVED:
    case STL_EVENT_CORNER_REPLACED:
    case STL_EVENT_TRIANGLE_INVERTED:
    case STL_EVENT_TRIANGLE_MOVED:
    case STL_EVENT_TRIANGLE_CREATED:
    case STL_EVENT_NORMALS_INVERTED:
        // The sides hold every triangle's corners, normal and place.
        break;
    default:
        m_exact = false;
        break;
    }
}

void EditRecord::Swap()
{
    // Its own moves are no step's.
    Listen(m_mesh, false);
    if (!m_mesh || !m_parked)
        return;
    if (!m_haveAfter) {
        Capture(m_after);
        m_haveAfter = true;
    }
    m_atBefore = !m_atBefore;
    const Side& to = m_atBefore ? m_before : m_after;
    // Every triangle leaves the part, taking itself out of its corners' fans; those of the
    // side shown come back in its order with their own corners, so that the fans are as a
    // build in list order makes them.
    std::vector<MStlSurface*> surfaces;
    m_mesh->GetSurfaceList().VisitSurfaces([&surfaces](MStlSurface* s) { surfaces.push_back(s); });
    for (MStlSurface* s : surfaces)
        while (MStlTriangle* t = s->GetTriangles().GetHead())
            m_parked->Splice(t);
    const size_t n = to.triangles.size();
    for (size_t i = 0; i < n; ++i) {
        MStlTriangle* t = to.triangles[i];
        std::memcpy(t->points, &to.corners[3 * i], sizeof(t->points));
        std::memcpy(t->normal, &to.normals[3 * i], sizeof(t->normal));
        to.owners[i]->Splice(t);
        // The list bits are the list's.
        const uint8_t listBits = t->attributes[1] & STL_TRI_LIST_BITS;
        const uint32_t a = to.attributes[i];
        std::memcpy(t->attributes, &a, sizeof(a));
        t->attributes[1] = uint8_t((t->attributes[1] & ~STL_TRI_LIST_BITS) | listBits);
    }
}
