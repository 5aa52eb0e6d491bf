#include "kernel/repair/profile/NearUnion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/repair/profile/MeshSoundness.h"

namespace {

// Every pair of bodies is compared box by box: beyond this many, the whole union.
constexpr size_t kMostBodies = 256;
// Beyond this share of the part near a meeting the whole union costs about the same.
constexpr double kMostNearShare = 0.5;

using IntBox = std::array<int32_t, 6>; // min x, max x, min y, max y, min z, max z

constexpr IntBox kEmptyBox = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};

void Widen(IntBox& box, const MStlPoint* p)
{
    const int32_t c[3] = {p->x, p->y, p->z};
    for (int a = 0; a < 3; ++a) {
        box[size_t(2 * a)] = std::min(box[size_t(2 * a)], c[a]);
        box[size_t(2 * a + 1)] = std::max(box[size_t(2 * a + 1)], c[a]);
    }
}

void Widen(IntBox& box, const IntBox& other)
{
    for (size_t a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], other[2 * a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], other[2 * a + 1]);
    }
}

// The common part of two boxes; false when they do not meet (touching counts).
bool Common(const IntBox& a, const IntBox& b, IntBox& common)
{
    for (size_t k = 0; k < 3; ++k) {
        common[2 * k] = std::max(a[2 * k], b[2 * k]);
        common[2 * k + 1] = std::min(a[2 * k + 1], b[2 * k + 1]);
        if (common[2 * k] > common[2 * k + 1])
            return false;
    }
    return true;
}

uint32_t Root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

struct CornerSetHash {
    size_t operator()(const std::array<const MStlPoint*, 3>& c) const
    {
        const std::hash<const void*> h;
        return (h(c[0]) * 31 + h(c[1])) * 31 + h(c[2]);
    }
};

// The part's triangles grouped into bodies (joined across their edges), in list order;
// false unless every edge joins exactly two triangles that run it opposite ways.
bool FindBodies(MStlBase& mesh, const std::vector<MStlTriangle*>& tris, std::vector<std::vector<MStlTriangle*>>& bodies)
{
    uint32_t slots = 0;
    for (const MStlTriangle* t : tris)
        slots = std::max(slots, t->index + 1);
    std::vector<uint32_t> position(slots, 0);
    for (size_t i = 0; i < tris.size(); ++i)
        position[tris[i]->index] = uint32_t(i);
    std::vector<uint32_t> parent(tris.size());
    std::iota(parent.begin(), parent.end(), 0u);
    MStlFansForWalk fans(&mesh);
    for (size_t i = 0; i < tris.size(); ++i) {
        const MStlTriangle* t = tris[i];
        for (int k = 0; k < 3; ++k) {
            const MStlPoint* a = t->points[k];
            const MStlPoint* b = t->points[(k + 1) % 3];
            const MStlTriangle* across = nullptr;
            for (uint32_t f = 0; f < a->fanCount; ++f) {
                const MStlTriangle* u = a->fan[f];
                const int j = u == t ? -1 : u->CornerOf(b);
                if (j < 0)
                    continue;
                if (across || u->points[(j + 1) % 3] != a)
                    return false;
                across = u;
            }
            if (!across)
                return false;
            parent[Root(parent, uint32_t(i))] = Root(parent, position[across->index]);
        }
    }
    std::vector<int64_t> bodyOf(tris.size(), -1);
    bodies.clear();
    for (size_t i = 0; i < tris.size(); ++i) {
        int64_t& b = bodyOf[Root(parent, uint32_t(i))];
        if (b < 0) {
            b = int64_t(bodies.size());
            bodies.emplace_back();
        }
        bodies[size_t(b)].push_back(tris[i]);
    }
    return true;
}

// The box that holds every place where two bodies' boxes meet; false when there is none or
// the bodies are too many to compare.
bool MeetingBox(const std::vector<std::vector<MStlTriangle*>>& bodies, IntBox& meeting)
{
    if (bodies.size() < 2 || bodies.size() > kMostBodies)
        return false;
    std::vector<IntBox> boxes;
    boxes.reserve(bodies.size());
    for (const std::vector<MStlTriangle*>& body : bodies) {
        IntBox box = kEmptyBox;
        for (const MStlTriangle* t : body)
            for (const MStlPoint* p : t->points)
                Widen(box, p);
        boxes.push_back(box);
    }
    meeting = kEmptyBox;
    bool any = false;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            IntBox common;
            if (Common(boxes[i], boxes[j], common)) {
                Widen(meeting, common);
                any = true;
            }
        }
    return any;
}

// Whether the near triangles are as the whole union would take them without moving or
// dropping any: no collinear one and no two on the same corners.
bool TakenAsTheyAre(const MStlBase& near)
{
    std::unordered_set<std::array<const MStlPoint*, 3>, CornerSetHash> corners;
    bool ok = true;
    const_cast<MStlBase&>(near).ForEachTriangle([&](MStlTriangle* t) {
        if (!ok)
            return;
        if (MrtCollinear(t->points[0], t->points[1], t->points[2])) {
            ok = false;
            return;
        }
        std::array<const MStlPoint*, 3> key = {t->points[0], t->points[1], t->points[2]};
        std::sort(key.begin(), key.end());
        ok = corners.insert(key).second;
    });
    return ok;
}

// The union of the part with only its triangles whose boxes meet `box` cut; the caller
// knows that every other triangle lies, as it is, on the union's surface, and with
// `restApart` also that no two of them cross.
bool UniteInBox(MStlBase& mesh, const std::vector<MStlTriangle*>& tris, const IntBox& box, bool restApart,
                MeshSoundness& measured)
{
    MrtMeshRest rest;
    std::copy(box.begin(), box.end(), rest.taken);
    const TriangleBoxTree tree(mesh, true, true, 10u);
    rest.tree = &tree;
    std::vector<MStlTriangle*> taken;
    for (MStlTriangle* t : tris)
        if (!rest.IsRest(*t))
            taken.push_back(t);
    if (double(taken.size()) > kMostNearShare * double(tris.size()))
        return false;
    // The near triangles twice: one copy goes through the union, one gives the part back.
    MStlBase near, kept;
    for (MStlTriangle* t : taken)
        if (!CopyTriangleByCoordinates(near, t, nullptr) || !CopyTriangleByCoordinates(kept, t, nullptr))
            return false;
    if (!TakenAsTheyAre(near))
        return false;
    {
        MrtOperandSet set;
        set.AddMesh(&near, true, false);
        set.SetMeshRest(&near, &rest);
        MrtOperatorBoolean op;
        op.SetOperandSet(&set);
        op.SetKeepMode(0);
        op.SetKeepLabel(0);
        op.AddTarget(&near);
        if (op.Execute() != MrtOperatorBoolean::kDone)
            return false;
    }
    near.RemoveDoubleTriangles(0, 2);
    // The near triangles' place in the part is taken by the union's result; the edges they
    // shared with the rest are cut by nothing, so the result meets the rest on them.
    const auto replace = [&mesh](const std::vector<MStlTriangle*>& leaving, MStlBase& coming) {
        for (MStlTriangle* t : leaving)
            mesh.RemoveTriangle(t);
        std::vector<MStlTriangle*> added;
        coming.ForEachTriangle([&](MStlTriangle* t) {
            if (MStlTriangle* copy = CopyTriangleByCoordinates(mesh, t, nullptr))
                added.push_back(copy);
        });
        // The new triangles' normals were computed as they came, the others stand.
        mesh.RemoveUnusedPointsAndUpdate(true);
        mesh.Update(0xffff & ~0x40u);
        return added;
    };
    const std::vector<MStlTriangle*> added = replace(taken, near);
    // Where a body crosses itself, the rest may hold what the union would have removed or
    // cut: the result then crosses or is open there. Where the rounding of the result's new
    // points onto the grid made triangles cross again, the whole union cuts those as it
    // would its own. Either way the part goes back and is united whole.
    const std::vector<const MStlTriangle*> fresh(added.begin(), added.end());
    measured = MeasureSoundness(mesh, false, true, restApart ? &fresh : nullptr);
    if (measured.Sound())
        return true;
    replace(added, kept);
    return false;
}

std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> tris;
    tris.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&tris](MStlTriangle* t) { tris.push_back(t); });
    return tris;
}

using CornerKey = UnitedTriangles::Key;

std::vector<CornerKey> SortedKeys(const std::vector<MStlTriangle*>& tris)
{
    std::vector<CornerKey> keys(tris.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        const MStlPoint* const* p = tris[i]->points;
        const auto at = [p](int k) { return std::array<int32_t, 3>{p[k]->x, p[k]->y, p[k]->z}; };
        int first = 0;
        for (int k = 1; k < 3; ++k)
            if (at(k) < at(first))
                first = k;
        for (int k = 0; k < 3; ++k) {
            const std::array<int32_t, 3> c = at((first + k) % 3);
            std::copy(c.begin(), c.end(), keys[i].begin() + 3 * k);
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void Widen(IntBox& box, const CornerKey& key)
{
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) {
            box[size_t(2 * a)] = std::min(box[size_t(2 * a)], key[size_t(3 * k + a)]);
            box[size_t(2 * a + 1)] = std::max(box[size_t(2 * a + 1)], key[size_t(3 * k + a)]);
        }
}

} // namespace

bool UniteWhereBodiesMeet(MStlBase& mesh, MeshSoundness& measured)
{
    const std::vector<MStlTriangle*> tris = Triangles(mesh);
    std::vector<std::vector<MStlTriangle*>> bodies;
    IntBox meeting;
    // A triangle outside the meeting box lies outside every other body's box, so it stays
    // as it is and crosses no other body; where its own body crosses itself, the check of
    // the result finds it.
    if (!FindBodies(mesh, tris, bodies) || !MeetingBox(bodies, meeting))
        return false;
    return UniteInBox(mesh, tris, meeting, false, measured);
}

UnitedTriangles::UnitedTriangles(MStlBase& united) : m_keys(SortedKeys(Triangles(united))) {}

bool UniteWhereChanged(MStlBase& mesh, const UnitedTriangles& united, MeshSoundness& measured)
{
    const std::vector<MStlTriangle*> tris = Triangles(mesh);
    // What the two have apart (as many of a triangle in one as in the other cancel) is a
    // closed surface: outside its box it adds nothing to any point's winding, so there the
    // part is still a union's surface.
    const std::vector<CornerKey> now = SortedKeys(tris);
    const std::vector<CornerKey>& then = united.Keys();
    IntBox changed = kEmptyBox;
    bool any = false;
    size_t i = 0, j = 0;
    while (i < now.size() || j < then.size()) {
        if (j == then.size() || (i < now.size() && now[i] < then[j])) {
            Widen(changed, now[i++]);
            any = true;
        } else if (i == now.size() || then[j] < now[i]) {
            Widen(changed, then[j++]);
            any = true;
        } else {
            ++i;
            ++j;
        }
    }
    if (!any)
        return false;
    return UniteInBox(mesh, tris, changed, true, measured);
}
