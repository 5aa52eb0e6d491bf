#include "kernel/repair/profile/TurnRecord.h"

#include <cstring>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// Every event that changes what a part is made of; only the turns can be recorded.
constexpr int kWatched[] = {
    STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_CORNER_REPLACED, STL_EVENT_TRIANGLE_INVERTED,
    STL_EVENT_TRIANGLE_MOVED, STL_EVENT_TRIANGLE_CREATED, STL_EVENT_CLEARED,         STL_EVENT_COPIED,
    STL_EVENT_TRANSLATED,     STL_EVENT_SCALED,           STL_EVENT_TRANSFORMED,     STL_EVENT_POINT_ADDED,
    STL_EVENT_POINT_REMOVED,  STL_EVENT_POINT_MOVED,      STL_EVENT_POINT_REPLACED,  STL_EVENT_NORMALS_INVERTED,
    STL_EVENT_DESTROYED};

// Large parts read and write their normals on all cores.
constexpr int64_t kParallelFrom = int64_t(1) << 15;

} // namespace

TurnRecord::~TurnRecord()
{
    Listen(m_mesh, false);
}

void PartChangeListener::Listen(MStlBase* mesh, bool on)
{
    if (on == m_listening)
        return;
    m_listening = on;
    if (on) {
        Attach(mesh);
        for (const int event : kWatched)
            Subscribe(event);
    } else {
        UnsubscribeAll();
    }
}

bool TurnRecord::Begin(MStlBase& mesh)
{
    Listen(m_mesh, false);
    m_mesh = &mesh;
    m_triangles.clear();
    m_turned.clear();
    m_onlyTurns = true;
    m_triangles.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([this](MStlTriangle* t) { m_triangles.push_back(t); });
    const int64_t n = int64_t(m_triangles.size());
    m_normals.resize(size_t(n));
    int zeroArea = 0;
#pragma omp parallel for schedule(static) reduction(| : zeroArea) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i) {
        const MStlTriangle* t = m_triangles[size_t(i)];
        std::memcpy(m_normals[size_t(i)].v, t->normal, sizeof(t->normal));
        // The normal the step computes, unless it is zero: then the step removes the
        // triangle, which no record gives back as it was.
        const MStlPoint* const* c = t->points;
        const int32_t a[3] = {c[0]->x, c[0]->y, c[0]->z};
        const int32_t b[3] = {c[1]->x, c[1]->y, c[1]->z};
        const int32_t d[3] = {c[2]->x, c[2]->y, c[2]->z};
        float normal[3];
        if (!CalculateStlNormal(a, b, d, normal) || (normal[0] == 0 && normal[1] == 0 && normal[2] == 0))
            zeroArea = 1;
    }
    if (zeroArea) {
        m_triangles.clear();
        m_normals.clear();
        m_mesh = nullptr;
        return false;
    }
    Listen(m_mesh, true);
    return true;
}

bool TurnRecord::End()
{
    Listen(m_mesh, false);
    return m_mesh && m_onlyTurns && m_mesh->CountTriangles() == m_triangles.size();
}

void TurnRecord::Notify(int event, void* data)
{
    if (event == STL_EVENT_TRIANGLE_INVERTED && data)
        m_turned.push_back(static_cast<MStlEventTriangle*>(data)->triangle);
    else if (event != STL_EVENT_NORMALS_INVERTED)
        // A whole-part inversion also tells of each triangle it turned.
        m_onlyTurns = false;
}

void TurnRecord::Swap()
{
    // Its own turns are no step's.
    Listen(m_mesh, false);
    if (!m_mesh)
        return;
    // The normals go to the other side's first; a turn then swaps two corners and negates
    // the normal, which is negated back, so that no bit of a normal is computed again.
    const int64_t n = int64_t(m_triangles.size());
#pragma omp parallel for schedule(static) if (n >= kParallelFrom)
    for (int64_t i = 0; i < n; ++i) {
        float* normal = m_triangles[size_t(i)]->normal;
        Normal& other = m_normals[size_t(i)];
        for (int k = 0; k < 3; ++k)
            std::swap(normal[k], other.v[k]);
    }
    for (MStlTriangle* t : m_turned) {
        t->Invert(0);
        for (float& v : t->normal)
            v = -v;
    }
}
