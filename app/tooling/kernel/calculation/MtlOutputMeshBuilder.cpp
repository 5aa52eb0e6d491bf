#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"
#include <algorithm>
#include <optional>
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

MtlOutputMeshBuilder::MtlOutputMeshBuilder(M2dField& field, MStlBase& mesh, uint8_t keepOrientation,
                                           boost::shared_ptr<IProgressDelegate> progress)
    : m_field(field), m_mesh(mesh), m_keep(keepOrientation ? 1 : 0), m_progress(std::move(progress))
{
}

bool MtlOutputMeshBuilder::LayerSurface(const M2dFieldZData& r) const
{
    switch (r.origin) {
    case 0:
    case 1:
        return partTriangles;
    case 2:
        return partingTriangles;
    case 10:
        return cavityTriangles;
    default:
        return false; // the other origins are bookkeeping layers, never surfaces
    }
}

bool MtlOutputMeshBuilder::WallSurface(const M2dFieldEdge& e) const
{
    bool part = false, parting = false, cavity = false;
    for (int side = 0; side < 2; ++side)
        for (const uint32_t t : e.sides[side]) {
            const M2dFieldZList& z = m_field.Triangle(t).zdata;
            for (uint32_t k = 0; k < z.size(); ++k) {
                part |= z[k].origin < 2;
                parting |= z[k].origin == 2 || z[k].origin == 6;
                cavity |= z[k].origin == 10;
            }
        }
    if (part)
        return parting ? mixedWallSwitch : modelWallSwitch;
    if (cavity)
        return cavityTriangles;
    return parting && partingWallSwitch;
}

MStlPoint* MtlOutputMeshBuilder::MeshPoint(uint32_t fieldPoint, int32_t z)
{
    const M2dFieldPoint& p = m_field.Point(fieldPoint);
    return m_mesh.AddPoint(FieldHeightToPayload(p.GetX(), true), FieldHeightToPayload(p.GetY(), true), z);
}

void MtlOutputMeshBuilder::BuildWall(uint32_t edge)
{
    const M2dFieldEdge& e = m_field.Edge(edge);
    const uint32_t A = e.first, B = e.second;
    m_rows[0].clear();
    m_rows[1].clear();
    m_heightsA.clear();
    m_heightsB.clear();
    auto cornerOf = [](const M2dFieldTriangle& t, uint32_t p) {
        return t.corners[0] == p ? 0 : t.corners[1] == p ? 1 : 2;
    };
    auto insertSorted = [](std::vector<std::pair<int32_t, int32_t>>& row, std::pair<int32_t, int32_t> s) {
        const int64_t sum = int64_t(s.first) + s.second;
        auto at = std::find_if(row.begin(), row.end(),
                               [sum](const auto& x) { return int64_t(x.first) + x.second > sum; });
        row.insert(at, s);
    };
    for (int side = 0; side < 2; ++side)
        for (const uint32_t t : e.sides[side]) {
            const M2dFieldTriangle& tri = m_field.Triangle(t);
            const int a = cornerOf(tri, A), b = cornerOf(tri, B);
            for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
                const M2dFieldZData& r = tri.zdata[k];
                const int row = side == 0 ? r.facing & 1 : 1 - (r.facing & 1);
                insertSorted(m_rows[row], {r.z[a], r.z[b]});
            }
        }
    // Every height any layer has at either end, so that the walls meet the layers there.
    for (const uint32_t p : {A, B}) {
        std::vector<int32_t>& list = p == A ? m_heightsA : m_heightsB;
        for (const uint32_t t : m_field.Point(p).triangles) {
            const M2dFieldTriangle& tri = m_field.Triangle(t);
            const int c = cornerOf(tri, p);
            for (uint32_t k = 0; k < tri.zdata.size(); ++k)
                list.push_back(tri.zdata[k].z[c]);
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    if (m_rows[0].size() != m_rows[1].size() || m_rows[0].empty())
        return;
    const uint8_t mark = (e.flags & 2) ? OUTPUT_BORDER_WALL : OUTPUT_WALL;
    auto add = [&](MStlPoint* r, MStlPoint* q, MStlPoint* n) {
        MStlTriangle* t = m_keep ? m_mesh.AddTriangle(r, q, n, m_surface) : m_mesh.AddTriangle(q, r, n, m_surface);
        if (t)
            t->attributes[2] = uint8_t((t->attributes[2] & 0xF0) | mark);
    };
    auto fan = [&](uint32_t at, const std::vector<int32_t>& heights, MStlPoint* q, int32_t from, int32_t to) {
        MStlPoint* r = MeshPoint(at, from);
        const auto walk = [&](int32_t h) {
            if ((double(h) - from) * (double(h) - to) > 0)
                return;
            MStlPoint* n = MeshPoint(at, h);
            if (n != r)
                add(r, q, n);
            r = n;
        };
        if (from < to)
            std::for_each(heights.begin(), heights.end(), walk);
        else
            std::for_each(heights.rbegin(), heights.rend(), walk);
    };
    for (size_t i = 0; i < m_rows[0].size(); ++i) {
        const auto [a0, b0] = m_rows[0][i];
        const auto [a1, b1] = m_rows[1][i];
        fan(A, m_heightsA, MeshPoint(B, b0), a0, a1);
        fan(B, m_heightsB, MeshPoint(A, a1), b1, b0);
    }
}

bool MtlOutputMeshBuilder::BuildOutputMesh()
{
    m_surface = m_mesh.GetDefaultSurface();
    const bool ownEdges = !m_field.HasEdgeList();
    m_field.BuildEdgeList();
    m_field.MarkWorkBorderEdges();
    bool cancelled = false;
    {
        std::optional<IncrementalProgress> step;
        if (m_progress)
            step.emplace(m_progress, "Recreating STL", m_field.GetTriangleSlotCount() + m_field.Edges().size(), true);
        for (uint32_t t = 0; t < m_field.GetTriangleSlotCount() && !cancelled; ++t) {
            const M2dFieldTriangle& tri = m_field.Triangle(t);
            if (step) {
                step->IncValue();
                cancelled = step->IsAborted();
            }
            if (tri.IsRemoved())
                continue;
            for (uint32_t k = 0; k < tri.zdata.size(); ++k) {
                const M2dFieldZData& r = tri.zdata[k];
                if (!LayerSurface(r))
                    continue;
                MStlPoint* p[3];
                for (int c = 0; c < 3; ++c)
                    p[c] = MeshPoint(tri.corners[c], r.z[c]);
                MStlTriangle* made = r.facing == m_keep ? m_mesh.AddTriangle(p[0], p[1], p[2], m_surface)
                                                        : m_mesh.AddTriangle(p[1], p[0], p[2], m_surface);
                if (made)
                    made->attributes[2] = uint8_t((made->attributes[2] & 0xF0) | (r.origin & 0x0F));
            }
        }
        for (uint32_t e = 0; e < m_field.Edges().size() && !cancelled; ++e) {
            if (step) {
                step->IncValue();
                cancelled = step->IsAborted();
            }
            if (WallSurface(m_field.Edge(e)))
                BuildWall(e);
        }
    }
    if (ownEdges)
        m_field.FreeEdgeList();
    return !cancelled;
}
