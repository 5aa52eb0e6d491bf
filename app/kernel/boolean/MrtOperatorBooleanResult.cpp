// The result stage of the exact boolean: winding labels for every element and the writing of
// the kept elements into the target meshes.
#include <algorithm>
#include <cstdlib>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/MrtOperatorBoolean.h"
#include "kernel/boolean/MrtPredicates.h"
#include "kernel/boolean/MrtRationalStlTriangle.h"
#include "kernel/boolean/MrtWindingLabels.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

bool MrtOperatorBoolean::Classify()
{
    MrtWindingLabels labels(*this);
    MrtEdgeContext context;
    context.seedMode = true;
    labels.Reset();
    return labels.Classify(context);
}

// Returns -1 for a mesh that is not an operand; WriteResult skips such targets.
int MrtOperatorBoolean::FindOperandIndex(const MStlBase* mesh) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        if (m_meshes[i] == mesh)
            return int(i);
    }
    return -1;
}

// Null until WriteResult has filled the tables. After that an original triangle maps to itself and
// a written one to the triangle it was made from.
MStlTriangle* MrtOperatorBoolean::GetResultSource(unsigned operand, const MStlTriangle& t) const
{
    return operand < m_resultSources.size() ? m_resultSources[operand]->GetInfo(t) : nullptr;
}

// Finds or makes the mesh point for an exact point in one operand. A point the operand already has
// comes first, then the integer position of another operand's point, and only then rounding.
// Recording the owner makes later calls return the same mesh point, so pieces that share a corner
// stay joined.
MStlPoint* MrtOperatorBoolean::MaterializePoint(MrtRationalStlPoint* p, unsigned operand)
{
    if (MStlPoint* own = p->GetOwner(operand))
        return own;
    MStlBase* mesh = m_meshes[operand];
    for (unsigned k = 0; k < m_count; ++k) {
        if (const MStlPoint* other = p->GetOwner(k)) {
            MStlPoint* made = mesh->AddPoint(other->x, other->y, other->z);
            // The state holds the operand's index; CopyMeshTriangle picks the point mask by it.
            made->state = uint8_t(operand);
            p->SetOwner(operand, made, m_count);
            return made;
        }
    }
    int32_t x0, y0, z0;
    p->GetRoundedCoordinates(x0, y0, z0);
    // A position counts as taken when it lies outside the coordinate range or any operand has a
    // point there, so a rounded corner does not land on an existing point. The 64-bit arguments
    // let the search run past the 32-bit range without overflow.
    auto taken = [&](int64_t x, int64_t y, int64_t z) {
        if (std::llabs(x) > INT32_MAX || std::llabs(y) > INT32_MAX || std::llabs(z) > INT32_MAX)
            return true;
        for (unsigned k = 0; k < m_count; ++k) {
            if (m_meshes[k]->FindPoint(int32_t(x), int32_t(y), int32_t(z)))
                return true;
        }
        return false;
    };
    // Cubes of growing half-width around the rounded position. Every position of the inner
    // cube is taken, so only the new shell is scanned, in the cube's x, y, z order.
    for (int64_t n = 0;; ++n) {
        for (int64_t x = x0 - n; x <= x0 + n; ++x) {
            for (int64_t y = y0 - n; y <= y0 + n; ++y) {
                const bool inner = std::llabs(x - x0) < n && std::llabs(y - y0) < n;
                for (int64_t z = z0 - n; z <= z0 + n; z += (inner && n > 0) ? 2 * n : 1) {
                    if (taken(x, y, z))
                        continue;
                    MStlPoint* made = mesh->AddPoint(int32_t(x), int32_t(y), int32_t(z), true);
                    made->state = uint8_t(operand);
                    p->SetOwner(operand, made, m_count);
                    return made;
                }
            }
        }
    }
}

namespace {

// A new triangle in the list of `like` when that belongs to the target, else in the
// target's default surface.
MStlTriangle* NewTriangle(MStlBase* target, const MStlTriangle* like, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    // Distinct exact corners can share a mesh point, and a triangle with two equal corners is not
    // created; both callers pass the null on.
    if (a == b || b == c || a == c)
        return nullptr;
    if (like->GetMesh() != target)
        return target->AddTriangle(a, b, c);
    // Using the source's own list keeps the new triangle in the same surface as its source.
    MStlTriangleList& list = *like->owner;
    MStlTriangle* t = list.NewTriangle();
    t->points[0] = a;
    t->points[1] = b;
    t->points[2] = c;
    t->CalculateNormal();
    list.Append(t);
    return t;
}

} // namespace

MStlTriangle* MrtOperatorBoolean::WritePiece(MrtRationalStlTriangle* piece, MStlBase* target, unsigned operand)
{
    MStlPoint* p[3];
    // Last vertex first: of two corners with the same free rounded position, the one made
    // first takes it.
    for (int i = 2; i >= 0; --i)
        p[i] = MaterializePoint(piece->vertices[i], operand);
    MStlTriangle* source = piece->source;
    MStlTriangle* t = NewTriangle(target, source, p[0], p[1], p[2]);
    if (!t)
        return nullptr;
    m_resultSources[operand]->SetInfo(*t, source);
    // A set top bit means there is no piece colour to apply.
    if (!(piece->colour & 0x80000000u))
        t->SetColor(piece->colour);
    t->CopyAttributesFrom(source, false, false);
    // Set after the general copy so that the piece's own value is the one that stays.
    t->attributes[2] = piece->attribute;
    m_winding[operand]->SetInfo(*t, uint8_t(piece->winding));
    // The label comes from the source triangle, looked up in the tables of the operand it belongs
    // to, while the winding above is the piece's own. Cleared flags keep the new triangle from
    // counting as replaced.
    m_labels[operand]->SetInfo(*t, m_labels[OperandOf(*source)]->GetInfo(*source));
    m_flags[operand]->SetInfo(*t, 0);
    return t;
}

MStlTriangle* MrtOperatorBoolean::CopyMeshTriangle(MStlTriangle* source, MStlBase* target, unsigned operand)
{
    MStlPoint* p[3];
    for (int i = 0; i < 3; ++i) {
        MrtRationalStlIntegerPoint* ip = m_pointMasks[source->points[i]->state]->GetInfo(*source->points[i]);
        MStlPoint* own = ip->GetOwner(operand);
        // A corner that an earlier piece or copy already brought into the target is reused, so
        // neighbouring triangles share it.
        if (!own) {
            own = target->AddPoint(source->points[i]->x, source->points[i]->y, source->points[i]->z);
            ip->SetOwner(operand, own, m_count);
        }
        own->state = uint8_t(operand);
        p[i] = own;
    }
    const unsigned from = OperandOf(*source);
    MStlTriangle* t = NewTriangle(target, source, p[0], p[1], p[2]);
    if (!t)
        return nullptr;
    m_resultSources[operand]->SetInfo(*t, source);
    t->CopyAttributesFrom(source, false, false);
    t->attributes[2] = source->attributes[2];
    m_winding[operand]->SetInfo(*t, m_winding[from]->GetInfo(*source));
    m_labels[operand]->SetInfo(*t, m_labels[from]->GetInfo(*source));
    m_flags[operand]->SetInfo(*t, 0);
    return t;
}

// Works in three steps: choose for all targets, write, then remove. The choices come first because
// a target is also an operand, and triangles written for one target must not show up when another
// is scanned. Removal comes last because pieces and copies still read points, attributes and
// labels from their source triangles.
void MrtOperatorBoolean::WriteResult()
{
    m_resultSources.clear();
    for (unsigned i = 0; i < m_count; ++i) {
        m_resultSources.push_back(
            std::make_unique<MDataMask<MStlTriangle, MStlTriangle*>>(&m_meshes[i]->GetMasks(), nullptr));
        // Original triangles start as their own source; triangles written later overwrite the null
        // default.
        MStlTriangleCursor cursor(m_meshes[i]);
        while (MStlTriangle* t = cursor.Take())
            m_resultSources[i]->SetInfo(*t, t);
    }
    struct Work {
        MStlBase* target;
        std::vector<MrtRationalStlTriangle*> pieces;
        std::vector<MStlTriangle*> copies;
    };
    std::vector<Work> work;
    std::vector<MStlTriangle*> removals;
    for (MStlBase* target : m_targets) {
        if (FindOperandIndex(target) < 0)
            continue;
        Work w{target, {}, {}};
        for (auto* e = m_exact->GetPieces().GetHead(); e; e = e->next) {
            if (KeepPiece(&e->value, target))
                w.pieces.push_back(&e->value);
        }
        for (unsigned i = 0; i < m_count; ++i) {
            MStlTriangleCursor cursor(m_meshes[i]);
            while (MStlTriangle* t = cursor.Take()) {
                // Triangles with label 0 are left alone: neither removed from their own mesh nor
                // copied to another.
                if (m_labels[i]->GetInfo(*t) == 0)
                    continue;
                const bool own = m_meshes[i] == target;
                // A replaced triangle is represented by its pieces, so it leaves its own mesh and
                // is not copied elsewhere, without asking KeepMeshTriangle.
                if (m_flags[i]->GetInfo(*t) & MRT_TRI_REPLACED) {
                    if (own)
                        removals.push_back(t);
                    continue;
                }
                const bool keep = KeepMeshTriangle(t, target);
                // A kept triangle of the target itself needs no work, as it is already in place;
                // only a kept triangle of another operand has to be copied.
                if (own && !keep)
                    removals.push_back(t);
                else if (!own && keep)
                    w.copies.push_back(t);
            }
        }
        work.push_back(std::move(w));
    }
    for (Work& w : work) {
        const unsigned operand = unsigned(FindOperandIndex(w.target));
        for (MrtRationalStlTriangle* piece : w.pieces)
            WritePiece(piece, w.target, operand);
        for (MStlTriangle* t : w.copies)
            CopyMeshTriangle(t, w.target, operand);
    }
    for (MStlTriangle* t : removals)
        t->GetMesh()->RemoveTriangle(t);
}
