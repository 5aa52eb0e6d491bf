/*
 * Moves mesh vertices along their averaged normals and builds either an offset copy or a closed
 * shell from the result. Both builders work triangle by triangle into a separate mesh, while the
 * source stays unchanged, so point normals are taken from the original shape throughout. The
 * in-place variants run a builder first, ask the stop hook one last time, and only then replace
 * the content of the source. A stop therefore costs the finished work but leaves the mesh as it
 * was.
 */
#include "support/VertexOffset.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// Tries the point's identity first and falls back to equal coordinates, so a separate point at the
// same place still finds its corner. The result is -1 when neither matches.
int CornerOf(const MStlTriangle& t, const MStlPoint& p)
{
    for (int k = 0; k < 3; ++k)
        if (t.points[k] == &p)
            return k;
    for (int k = 0; k < 3; ++k)
        if (t.points[k]->x == p.x && t.points[k]->y == p.y && t.points[k]->z == p.z)
            return k;
    return -1;
}

float WeightOf(const VertexOffsetSettings& s, const MStlTriangle* t)
{
    return s.weight && t ? s.weight(t) : 1.0f;
}

MStlPoint* Add(MStlBase& mesh, const std::array<int32_t, 3>& p)
{
    return mesh.AddPoint(p[0], p[1], p[2]);
}

std::array<int32_t, 3> Position(const MStlPoint& p)
{
    return {p.x, p.y, p.z};
}

// A few thousand triangles take a few milliseconds, well inside the time a Cancel click
// may wait, and the hook's cost disappears beside them.
constexpr size_t kTrianglesBetweenReports = 4096;

bool Stopped(const VertexOffsetSettings& s, double done)
{
    return s.stop && s.stop(done);
}

// Reports at the first triangle and then at multiples of the interval: for 10000 triangles at 0,
// 4096 and 8192, that is about 0, 0.41 and 0.82. The total must be above 0, which holds inside the
// loops that call this.
bool StoppedAt(const VertexOffsetSettings& s, size_t done, size_t total)
{
    return done % kTrianglesBetweenReports == 0 && Stopped(s, double(done) / double(total));
}

} // namespace

std::vector<MStlTriangle*> MeshTriangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    out.reserve(mesh.CountTriangles());
    MStlTriangleCursor cursor(&mesh);
    while (MStlTriangle* t = cursor.Take())
        out.push_back(t);
    return out;
}

std::array<int32_t, 3> OffsetPoint(const MStlPoint& point, const VertexOffsetSettings& settings,
                                   const MStlTriangle* triangle, bool inner)
{
    double n[3] = {0, 0, 0};
    const uint32_t k = point.fanCount;
    for (uint32_t i = 0; i < k; ++i) {
        const MStlTriangle& t = *point.fan[i];
        const int corner = CornerOf(t, point);
        // Weighting by the corner angle keeps a flat face's share the same however it is cut into
        // triangles: two corners of 45 degrees count as much as one of 90.
        const double a = corner < 0 ? 1.0 : CornerAngle(t, corner);
        for (int j = 0; j < 3; ++j)
            n[j] += a * t.normal[j];
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Normals that cancel out leave a zero vector, and the point then stays where it is.
    if (len > 0)
        for (double& c : n)
            c /= len;
    if (k > 0 && len > 0) {
        double e = 0;
        for (uint32_t i = 0; i < k; ++i) {
            const MStlTriangle& t = *point.fan[i];
            e += t.normal[0] * n[0] + t.normal[1] * n[1] + t.normal[2] * n[2];
        }
        e /= k;
        if (e > 0) {
            // The stretch keeps faces at their full distance. At a cube corner the unit normal is
            // (0.577, 0.577, 0.577) and the mean cosine 0.577, so the factor 1.73 gives (1, 1, 1)
            // and the three faces each move by the whole distance. The cap of 1.8 stops sharp tips
            // from shooting far out.
            const double f = std::min(1.0 / e, 1.8);
            for (double& c : n)
                c *= f;
        }
    }
    const double w = WeightOf(settings, triangle);
    const std::array<int32_t, 3>& d = inner ? settings.inner : settings.outer;
    std::array<int32_t, 3> out = Position(point);
    // The shift is cut toward zero, so -17.5 moves the point by -17. The sum is clamped as a
    // double because converting an out-of-range value to int32_t is undefined.
    for (int j = 0; j < 3; ++j)
        out[j] = int32_t(std::clamp(double(out[j]) + std::trunc(n[j] * w * d[j]), double(INT32_MIN), double(INT32_MAX)));
    return out;
}

std::unique_ptr<MStlBase> OffsetMesh(const VertexOffsetSettings& settings)
{
    if (!settings.mesh)
        return nullptr;
    std::unique_ptr<MStlBase> r(settings.mesh->CreateEmpty());
    const std::vector<MStlTriangle*> source = MeshTriangles(*settings.mesh);
    for (size_t i = 0; i < source.size(); ++i) {
        if (StoppedAt(settings, i, source.size()))
            return nullptr;
        MStlTriangle* t = source[i];
        MStlPoint* p[3];
        // The weight comes from this triangle, so a point shared by triangles of different weights
        // lands at a different place for each.
        for (int k = 0; k < 3; ++k)
            p[k] = Add(*r, OffsetPoint(*t->points[k], settings, t, false));
        if (MStlTriangle* n = r->AddTriangle(p[0], p[1], p[2]))
            n->CopyAttributesFrom(t, false, true);
    }
    r->Update(0xffff);
    return r;
}

std::unique_ptr<MStlBase> ThickenMesh(const VertexOffsetSettings& settings)
{
    if (!settings.mesh)
        return nullptr;
    std::unique_ptr<MStlBase> r(settings.mesh->CreateEmpty());
    const auto add = [&](MStlTriangle* source, MStlPoint* a, MStlPoint* b, MStlPoint* c) {
        if (MStlTriangle* n = r->AddTriangle(a, b, c))
            n->CopyAttributesFrom(source, false, true);
    };
    const std::vector<MStlTriangle*> source = MeshTriangles(*settings.mesh);
    for (size_t i = 0; i < source.size(); ++i) {
        if (StoppedAt(settings, i, source.size()))
            return nullptr;
        MStlTriangle* t = source[i];
        MStlPoint* o[3];
        MStlPoint* in[3];
        for (int k = 0; k < 3; ++k) {
            o[k] = Add(*r, OffsetPoint(*t->points[k], settings, t, false));
            in[k] = Add(*r, settings.twoSided ? OffsetPoint(*t->points[k], settings, t, true) : Position(*t->points[k]));
        }
        // The inner copy keeps the source's winding and the outer one is reversed, so the two face
        // opposite ways.
        add(t, in[0], in[1], in[2]);
        add(t, o[1], o[0], o[2]);
        for (int k = 0; k < 3; ++k) {
            const int j = (k + 1) % 3;
            // Triangles running the edge the other way; a border without one, or where the
            // one there has another weight.
            int others = 0;
            const MStlTriangle* other = nullptr;
            const MStlPoint* a = t->points[k];
            for (uint32_t f = 0; f < a->fanCount; ++f) {
                const MStlTriangle* u = a->fan[f];
                if (u != t && u->CornerOf(t->points[j]) >= 0) {
                    ++others;
                    other = u;
                }
            }
            // At a step in weight both neighbours wall off their own edge, because their outer
            // points differ: at distance 100, weights 1 and 0.5 move by 100 and 50.
            const bool border = others == 0 || (others == 1 && WeightOf(settings, other) != WeightOf(settings, t));
            if (!border)
                continue;
            // The wall runs the inner edge from j to k, against the inner triangle's k to j, and
            // the outer edge against the reversed outer copy, which keeps the winding consistent
            // across the seams.
            add(t, in[j], in[k], o[k]);
            add(t, in[j], o[k], o[j]);
        }
    }
    // With a positive distance the outer copy lies on the side the source normals point to, so
    // both copies face into the shell and everything is flipped. With a negative one they already
    // face out. The x distance alone decides.
    if (settings.outer[0] > 0)
        r->InvertNormals();
    r->Update(0xffff);
    return r;
}

bool ApplyOffsetInPlace(const VertexOffsetSettings& settings)
{
    if (!settings.mesh)
        return false;
    MStlBase& mesh = *settings.mesh;
    std::unique_ptr<MStlBase> r = OffsetMesh(settings);
    // The last moment the mesh can be left as it was: replacing it runs to its end.
    if (!r || Stopped(settings, 1.0))
        return false;
    // Saved before the edits and put back after them, so that the replacement leaves no trace in
    // the history.
    const MHistory history = mesh.GetHistory();
    // The triangles are gathered into a list first, so removing them does not disturb the walk.
    for (MStlTriangle* t : MeshTriangles(mesh))
        mesh.RemoveTriangle(t);
    for (MStlTriangle* t : MeshTriangles(*r)) {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = Add(mesh, Position(*t->points[k]));
        if (MStlTriangle* n = mesh.AddTriangle(p[0], p[1], p[2]))
            n->CopyAttributesFrom(t, false, true);
    }
    r.reset();
    mesh.GetHistory() = history;
    mesh.RemoveUnusedPointsAndUpdate(true);
    return true;
}

bool ApplyThickeningInPlace(const VertexOffsetSettings& settings)
{
    if (!settings.mesh)
        return false;
    MStlBase& mesh = *settings.mesh;
    std::unique_ptr<MStlBase> r = ThickenMesh(settings);
    // The last moment the mesh can be left as it was: replacing it runs to its end.
    if (!r || Stopped(settings, 1.0))
        return false;
    const MHistory history = mesh.GetHistory();
    // Held as a string of its own, since the mesh is cleared before the name is set again.
    const std::wstring name = mesh.GetName();
    mesh.Clear(true);
    mesh.CopyFrom(*r);
    r.reset();
    mesh.GetHistory() = history;
    mesh.SetName(name.c_str());
    mesh.Update(0xffff);
    return true;
}
