// The result stage of the exact boolean: winding labels for every element and the writing of
// the kept elements into the target meshes.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/elements/MStlTriangleList.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"
#include "kernel/boolean/numbers/MrtRationalStlTriangle.h"
#include "kernel/boolean/operator/MrtRoundedPieces.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"
#include "kernel/boolean/labels/MrtWindingLabels.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/containers/MPrefetchForWrite.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlSurfaceMap.h"
#include "kernel/mesh/textures/MStlTextureTransfer.h"

bool MrtOperatorBoolean::Classify()
{
    MrtWindingLabels labels(*this);
    MrtEdgeContext context;
    context.seedMode = true;
    labels.Reset();
    return labels.Classify(context);
}

int MrtOperatorBoolean::FindOperandIndex(const MStlBase* mesh) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        if (m_meshes[i] == mesh)
            return int(i);
    }
    return -1;
}

MStlTriangle* MrtOperatorBoolean::GetResultSource(unsigned operand, const MStlTriangle& t) const
{
    return operand < m_resultSources.size() ? m_resultSources[operand]->GetInfo(t) : nullptr;
}

std::array<int32_t, 3> MrtOperatorBoolean::ReservePosition(MrtRationalStlPoint* p, unsigned operand)
{
    if (const MStlPoint* own = p->GetOwner(operand))
        return {own->x, own->y, own->z};
    for (unsigned k = 0; k < m_count; ++k) {
        if (const MStlPoint* other = p->GetOwner(k))
            return {other->x, other->y, other->z};
    }
    const auto kept = m_reserved.find(p);
    if (kept != m_reserved.end())
        return kept->second;
    int32_t x0, y0, z0;
    p->GetRoundedCoordinates(x0, y0, z0);
    auto taken = [&](int64_t x, int64_t y, int64_t z) {
        if (std::llabs(x) > INT32_MAX || std::llabs(y) > INT32_MAX || std::llabs(z) > INT32_MAX)
            return true;
        if (m_reservedAt.count({int32_t(x), int32_t(y), int32_t(z)}))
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
                    const std::array<int32_t, 3> at{int32_t(x), int32_t(y), int32_t(z)};
                    m_reserved.emplace(p, at);
                    m_reservedAt.insert(at);
                    return at;
                }
            }
        }
    }
}

MStlPoint* MrtOperatorBoolean::MaterializePoint(MrtRationalStlPoint* p, unsigned operand)
{
    if (MStlPoint* own = p->GetOwner(operand))
        return own;
    const auto collapsed = m_collapsedInto.find(p);
    if (collapsed != m_collapsedInto.end()) {
        MStlPoint* into = MaterializePoint(collapsed->second, operand);
        p->SetOwner(operand, into, m_count);
        return into;
    }
    MStlBase* mesh = m_meshes[operand];
    for (unsigned k = 0; k < m_count; ++k) {
        if (const MStlPoint* other = p->GetOwner(k)) {
            MStlPoint* made = mesh->AddPoint(other->x, other->y, other->z);
            made->state = uint8_t(operand);
            p->SetOwner(operand, made, m_count);
            return made;
        }
    }
    const std::array<int32_t, 3> at = ReservePosition(p, operand);
    MStlPoint* made = mesh->AddPoint(at[0], at[1], at[2], true);
    made->state = uint8_t(operand);
    p->SetOwner(operand, made, m_count);
    return made;
}

namespace {

// The surface that holds a triangle (null for a triangle outside the feature tree).
MStlSurface* SurfaceOf(const MStlTriangle* t)
{
    return t->owner ? dynamic_cast<MStlSurface*>(t->owner->GetItem()) : nullptr;
}

// A new triangle a-b-c in the surface; null when two corners are the same point.
MStlTriangle* NewTriangle(MStlBase* target, MStlSurface* surface, MStlPoint* a, MStlPoint* b, MStlPoint* c)
{
    if (a == b || b == c || a == c)
        return nullptr;
    if (!surface || surface->GetMesh() != target)
        return target->AddTriangle(a, b, c);
    MStlTriangleList& list = surface->GetTriangles();
    MStlTriangle* t = list.NewTriangle();
    t->points[0] = a;
    t->points[1] = b;
    t->points[2] = c;
    t->CalculateNormal();
    list.Append(t);
    return t;
}

// Visits every contour of the curves below a feature: surface borders, curve items and the
// contours of curve sets, then the sub-features'.
template <class F>
void VisitFeatureCurves(MStlFeature* feature, F& f)
{
    for (size_t i = 0, n = feature->Surfaces().Count(); i < n; ++i) {
        for (MStlSurfaceBorderContour* c = feature->Surfaces().Get(i)->GetBorder().GetFirst(); c; c = c->next)
            f(*c);
    }
    for (size_t i = 0, n = feature->Curves().Count(); i < n; ++i)
        f(feature->Curves().Get(i)->GetContour());
    for (size_t i = 0, n = feature->CurveSets().Count(); i < n; ++i) {
        for (MStlSurfaceBorderContour* c = feature->CurveSets().Get(i)->GetFirst(); c; c = c->next)
            f(*c);
    }
    for (size_t i = 0, n = feature->Features().Count(); i < n; ++i)
        VisitFeatureCurves(feature->Features().Get(i), f);
}

} // namespace

MStlSurface* MrtOperatorBoolean::GetTargetSurface(MStlBase* target, MStlSurface* source)
{
    if (!source)
        return nullptr;
    // Triangles come surface by surface: the last answer usually serves again.
    if (source == m_lastSource && target == m_lastTarget)
        return m_lastSurface;
    const auto it = m_surfaceMaps.find({source->GetMesh(), target});
    MStlSurface* surface = it == m_surfaceMaps.end() ? source : it->second->MapSurface(source, true);
    m_lastSource = source;
    m_lastTarget = target;
    m_lastSurface = surface;
    return surface;
}

void MrtOperatorBoolean::PrepareSurfaceMap(MStlFeatureItem* source, MStlBase* target)
{
    MStlBase* from = source->GetMesh();
    auto& slot = m_surfaceMaps[{from, target}];
    if (slot)
        return;
    slot = std::make_unique<MStlSurfaceMap>(from, target);
    m_lastSource = nullptr;
    const bool sourceIsMesh = source == &from->GetSurfaceList();
    MStlFeature* root = &target->GetSurfaceList();
    MStlFeature* receiver = nullptr;
    if (!m_copyFeatures && sourceIsMesh)
        receiver = root;
    else if ((receiver = root->NewFeature()) != nullptr)
        m_createdFeatures.push_back(receiver);
    else
        receiver = root;
    if (receiver != root) {
        std::wstring name = sourceIsMesh ? std::wstring(from->GetName())
                                         : (source->HasOwnName() ? std::wstring(source->GetName()) : std::wstring());
        if (name.empty())
            name = target->GetName();
        if (!name.empty())
            receiver->SetName(name.c_str());
    }
    slot->SetImage(source, receiver);
}

void MrtOperatorBoolean::ClearSurfaceMaps()
{
    m_surfaceMaps.clear();
    m_lastSource = m_lastSurface = nullptr;
    m_lastTarget = nullptr;
}

void MrtOperatorBoolean::RemoveEmptyCreatedFeatures()
{
    for (MStlFeature* f : m_createdFeatures) {
        if (f->Surfaces().Count() || f->CurveSets().Count() || f->Curves().Count() || f->Graphs().Count() ||
            f->Features().Count())
            continue;
        if (MStlFeature* parent = f->GetParent())
            parent->DeleteFeature(f);
    }
    m_createdFeatures.clear();
}

MStlTriangle* MrtOperatorBoolean::WritePiece(MrtRationalStlTriangle* piece, MStlBase* target, unsigned operand)
{
    MStlPoint* p[3];
    // Last vertex first: of two corners with the same free rounded position, the one made
    // first takes it.
    for (int i = 2; i >= 0; --i)
        p[i] = MaterializePoint(piece->vertices[i], operand);
    MStlTriangle* source = piece->source;
    MStlTriangle* t = NewTriangle(target, GetTargetSurface(target, SurfaceOf(source)), p[0], p[1], p[2]);
    if (!t)
        return nullptr;
    m_resultSources[operand]->SetInfo(*t, source);
    if (!(piece->colour & 0x80000000u))
        t->SetColor(piece->colour);
    t->CopyAttributesFrom(source, false, false);
    t->attributes[2] = piece->attribute;
    m_winding[operand]->SetInfo(*t, uint8_t(piece->winding));
    m_labels[operand]->SetInfo(*t, m_labels[OperandOf(*source)]->GetInfo(*source));
    m_flags[operand]->SetInfo(*t, 0);
    return t;
}

void MrtOperatorBoolean::WritePieces(const std::vector<MrtRationalStlTriangle*>& pieces, MStlBase* target,
                                     unsigned operand, bool ahead)
{
    // Under threads the team has lately read the pieces' exact points and the target's
    // points they end on, and a store to such a line waits for it to be handed over. So each
    // is asked for writing some pieces ahead: the piece first, then its exact points, then
    // their mesh points and fans. On one thread the lines are this core's already.
    constexpr size_t kPieceAhead = 24, kExactAhead = 16, kOwnerAhead = 8;
    for (size_t k = 0, n = pieces.size(); k < n; ++k) {
        if (ahead) {
            if (k + kPieceAhead < n)
                __builtin_prefetch(pieces[k + kPieceAhead]);
            if (k + kExactAhead < n) {
                for (const MrtRationalStlPoint* v : pieces[k + kExactAhead]->vertices)
                    MPrefetchForWrite(v);
            }
            if (k + kOwnerAhead < n) {
                for (const MrtRationalStlPoint* v : pieces[k + kOwnerAhead]->vertices) {
                    if (const MStlPoint* own = v->GetOwner(operand)) {
                        MPrefetchForWrite(own);
                        MPrefetchForWrite(own->fan);
                    }
                }
            }
        }
        WritePiece(pieces[k], target, operand);
    }
}

MStlTriangle* MrtOperatorBoolean::CopyMeshTriangle(MStlTriangle* source, MStlBase* target, unsigned operand)
{
    MStlPoint* p[3];
    for (int i = 0; i < 3; ++i) {
        MrtRationalStlIntegerPoint* ip = m_pointMasks[source->points[i]->state]->GetInfo(*source->points[i]);
        MStlPoint* own = ip->GetOwner(operand);
        if (!own) {
            own = target->AddPoint(source->points[i]->x, source->points[i]->y, source->points[i]->z);
            ip->SetOwner(operand, own, m_count);
        }
        own->state = uint8_t(operand);
        p[i] = own;
    }
    const unsigned from = OperandOf(*source);
    MStlTriangle* t = NewTriangle(target, GetTargetSurface(target, SurfaceOf(source)), p[0], p[1], p[2]);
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

bool MrtOperatorBoolean::AddCopiedPoints(const std::vector<MStlTriangle*>& copies, MStlBase* target, unsigned operand,
                                         CopiedTriangles* facts)
{
    // Someone told of every point would hear them all before the copies' triangles, not
    // each one just before its first triangle: such a target gets them one by one. So does
    // a run on one thread, where the batch's tables cost more than the searches they spare.
    const int threads = GetThreadCount();
    if (threads <= 1 || target->HasObservers(STL_EVENT_POINT_ADDED))
        return false;
    // The corners the target has no point for yet, first come first, as the copies would
    // meet them; a corner listed is marked with a stand-in until its point is made. The
    // copies read their sources, corners and exact points in no memory order: each is asked
    // for a few copies ahead, the triangle first, its corners once it has come, then the
    // corners' exact points. With `facts` asked for, what the copies' writing needs of
    // their sources is kept on the way, so that it need not come back to them.
    MStlPoint listed;
    std::vector<MrtRationalStlIntegerPoint*> fresh;
    std::vector<std::array<int32_t, 3>> at;
    const size_t n = copies.size();
    const MStlTriangleList* lastList = nullptr;
    MStlSurface* lastSurface = nullptr;
    if (facts) {
        facts->exact.resize(n);
        facts->surfaces.resize(n);
        facts->bytes.resize(n);
    }
    for (size_t k = 0; k < n; ++k) {
        if (k + 12 < n)
            __builtin_prefetch(copies[k + 12]);
        if (k + 8 < n) {
            for (const MStlPoint* p : copies[k + 8]->points)
                __builtin_prefetch(p);
        }
        if (k + 4 < n) {
            for (const MStlPoint* p : copies[k + 4]->points)
                __builtin_prefetch(m_pointMasks[p->state]->GetInfo(*p));
        }
        const MStlTriangle* source = copies[k];
        for (int i = 0; i < 3; ++i) {
            const MStlPoint* p = source->points[i];
            MrtRationalStlIntegerPoint* ip = m_pointMasks[p->state]->GetInfo(*p);
            if (facts)
                facts->exact[k][i] = ip;
            if (ip->GetOwner(operand))
                continue;
            ip->SetOwner(operand, &listed, m_count);
            fresh.push_back(ip);
            at.push_back({p->x, p->y, p->z});
        }
        if (facts) {
            const unsigned from = OperandOf(*source);
            // Copies come list by list: the surface is looked up once per list met.
            if (source->owner != lastList) {
                lastList = source->owner;
                lastSurface = SurfaceOf(source);
            }
            facts->surfaces[k] = lastSurface;
            facts->bytes[k] = {source->attributes[2], m_winding[from]->GetInfo(*source),
                               m_labels[from]->GetInfo(*source)};
        }
    }
    std::vector<MStlPoint*> made(fresh.size());
    try {
        target->AddPoints(at.data(), at.size(), made.data(), [threads](size_t parts, const std::function<void(size_t)>& body) {
            MrtRunParts(parts, threads, [&body](size_t part, int) { body(part); });
        });
    } catch (...) {
        for (MrtRationalStlIntegerPoint* ip : fresh)
            ip->SetOwner(operand, nullptr, m_count);
        throw;
    }
    for (size_t i = 0; i < fresh.size(); ++i)
        fresh[i]->SetOwner(operand, made[i], m_count);
    return true;
}

bool MrtOperatorBoolean::CanWriteCopiesAtOnce(const std::vector<MStlTriangle*>& copies, MStlBase* target)
{
    // Below this many copies the batch's tables cost more than they spare. The batch writes
    // what CopyMeshTriangle writes but for the colour and the event of a copied triangle:
    // colours and listeners stay with the one-by-one path, as a colour's writer counts the
    // coloured triangles and a listener wants to hear of each triangle as it comes.
    constexpr size_t kFewCopies = 512;
    if (copies.size() < kFewCopies || GetThreadCount() <= 1 || target->HasObservers(STL_EVENT_POINT_ADDED) ||
        target->HasObservers(STL_EVENT_TRIANGLE_ADDED) || target->HasObservers(STL_EVENT_TRIANGLE_CREATED) ||
        target->GetTriangleColors().GetMask())
        return false;
    for (unsigned i = 0; i < m_count; ++i) {
        if (m_meshes[i]->GetTriangleColors().GetMask())
            return false;
    }
    return true;
}

void MrtOperatorBoolean::WriteCopies(const std::vector<MStlTriangle*>& copies, MStlBase* target, unsigned operand,
                                     CopiedTriangles* facts)
{
    if (!facts) {
        for (size_t k = 0, n = copies.size(); k < n; ++k) {
            if (k + 8 < n)
                __builtin_prefetch(copies[k + 8]);
            CopyMeshTriangle(copies[k], target, operand);
        }
        return;
    }
    // The normals on the team, from the sources' corners (at the points' positions), which
    // nothing writes meanwhile.
    const size_t n = copies.size();
    std::vector<std::array<float, 3>> normals(n);
    constexpr size_t kPart = 1024;
    MrtRunParts((n + kPart - 1) / kPart, GetThreadCount(), [&](size_t part, int) {
        const size_t begin = part * kPart, end = std::min(n, begin + kPart);
        std::vector<std::array<int32_t, 9>> at(end - begin);
        std::vector<const int32_t*> corners(end - begin);
        std::vector<float*> normal(end - begin);
        for (size_t k = begin; k < end; ++k) {
            const MStlTriangle* source = copies[k];
            for (int i = 0; i < 3; ++i) {
                at[k - begin][3 * i] = source->points[i]->x;
                at[k - begin][3 * i + 1] = source->points[i]->y;
                at[k - begin][3 * i + 2] = source->points[i]->z;
            }
            corners[k - begin] = at[k - begin].data();
            normal[k - begin] = normals[k].data();
        }
        CalculateStlNormalsQuickly(corners.data(), normal.data(), end - begin);
    });
    // In the copies' order, as one after another would: each copy's points and list, the
    // degenerate ones left out.
    std::vector<std::array<MStlPoint*, 3>> corners(n);
    std::vector<MStlTriangleList*> lists;
    std::vector<uint32_t> kept;
    lists.reserve(n);
    kept.reserve(n);
    size_t m = 0;
    for (size_t k = 0; k < n; ++k) {
        std::array<MStlPoint*, 3>& p = corners[m];
        for (int i = 0; i < 3; ++i) {
            p[i] = facts->exact[k][i]->GetOwner(operand);
            p[i]->state = uint8_t(operand);
        }
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        MStlSurface* surface = GetTargetSurface(target, facts->surfaces[k]);
        if (!surface || surface->GetMesh() != target)
            surface = target->GetDefaultSurface();
        lists.push_back(&surface->GetTriangles());
        kept.push_back(uint32_t(k));
        normals[m] = normals[k];
        ++m;
    }
    std::vector<MStlTriangle*> made(m);
    target->AppendTriangles(m, lists.data(), corners.data(), normals.data(), made.data(), [&](size_t begin, size_t end) {
        // No colour is kept and nobody hears of copied triangles here, so the attributes
        // CopyMeshTriangle copies come down to these.
        for (size_t j = begin; j < end; ++j) {
            MStlTriangle* t = made[j];
            const size_t k = kept[j];
            const std::array<uint8_t, 3>& bytes = facts->bytes[k];
            m_resultSources[operand]->SetInfo(*t, copies[k]);
            t->attributes[2] = bytes[0];
            m_winding[operand]->SetInfo(*t, bytes[1]);
            m_labels[operand]->SetInfo(*t, bytes[2]);
            m_flags[operand]->SetInfo(*t, 0);
        }
    });
}

namespace {
// From this many kept pieces the check of the rounded pieces against what lies near them is
// worth the thread team, whatever the operands' size.
constexpr size_t kMendPiecesForThreads = 1024;
} // namespace

void MrtOperatorBoolean::WriteResult()
{
    // The positions kept for the computed points of one target, as the mending sees them.
    class RoundingGrid : public MrtRoundedPieces::Grid {
    public:
        RoundingGrid(MrtOperatorBoolean& op, unsigned operand) : m_op(op), m_operand(operand) {}
        std::array<int32_t, 3> Position(const MrtRationalStlPoint* p) override
        {
            return m_op.ReservePosition(const_cast<MrtRationalStlPoint*>(p), m_operand);
        }
        bool CanMove(const MrtRationalStlPoint* p) override
        {
            if (p->IsInteger() || !m_op.m_reserved.count(p))
                return false;
            for (unsigned k = 0; k < m_op.m_count; ++k) {
                if (p->GetOwner(k))
                    return false;
            }
            return true;
        }
        bool IsFree(const std::array<int32_t, 3>& at) override
        {
            if (m_op.m_reservedAt.count(at))
                return false;
            for (unsigned k = 0; k < m_op.m_count; ++k) {
                if (m_op.m_meshes[k]->FindPoint(at[0], at[1], at[2]))
                    return false;
            }
            return true;
        }
        void Move(const MrtRationalStlPoint* p, const std::array<int32_t, 3>& at) override
        {
            std::array<int32_t, 3>& kept = m_op.m_reserved[p];
            m_op.m_reservedAt.erase(kept);
            kept = at;
            m_op.m_reservedAt.insert(at);
        }

    private:
        MrtOperatorBoolean& m_op;
        unsigned m_operand;
    };

    // The operand lists: each operand's root surface list, or the surfaces it was given as.
    std::vector<MStlFeatureItem*> lists;
    for (size_t i = 0; i < m_operandSet->GetCount(); ++i) {
        MrtOperandSet::Operand& o = m_operandSet->GetOperand(i);
        if (o.wholeMesh)
            lists.push_back(&o.mesh->GetSurfaceList());
        else
            lists.insert(lists.end(), o.surfaces.begin(), o.surfaces.end());
    }
    std::vector<MStlBase*> targets;
    for (MStlBase* target : m_targets) {
        if (FindOperandIndex(target) >= 0)
            targets.push_back(target);
    }
    // Every source mesh gets a feature in every other target, and an attribute copier that
    // lives until the writing ends. Operands in operand order, so features never follow
    // addresses.
    std::vector<std::unique_ptr<MStlBaseCopyTriangleAttributes>> copiers;
    for (unsigned a = 0; a < m_count; ++a) {
        MStlBase* source = m_meshes[a];
        for (MStlBase* target : targets) {
            if (target == source)
                continue;
            auto& slot = m_surfaceMaps[{source, target}];
            if (!slot) {
                slot = std::make_unique<MStlSurfaceMap>(source, target);
                if (MStlFeature* f = target->GetSurfaceList().NewFeature()) {
                    f->SetName(source->GetName());
                    slot->SetImage(&source->GetSurfaceList(), f);
                    m_createdFeatures.push_back(f);
                }
            }
            // A copier carries textures only: one for an untextured source would only be
            // told of every triangle written.
            if (source->FindTextureFactory())
                copiers.push_back(std::make_unique<MStlBaseCopyTriangleAttributes>(source, target));
        }
    }
    m_resultSources.clear();
    for (unsigned i = 0; i < m_count; ++i)
        m_resultSources.push_back(
            std::make_unique<MDataMask<MStlTriangle, MStlTriangle*>>(&m_meshes[i]->GetMasks(), nullptr));
    // The walks below read each operand and write only its own lists and masks.
    const int threads = GetOperandThreadCount();
    MrtForEachOperand(m_count, threads, [this](size_t i) {
        MStlTriangleCursor cursor(m_meshes[i]);
        while (MStlTriangle* t = cursor.Take())
            m_resultSources[i]->SetInfo(*t, t);
    });
    // Per target: the kept pieces, the triangles copied from other operands, and every
    // triangle the target will hold as it is (its own kept ones, those outside the
    // operation, the copies), which the rounded pieces must not meet.
    struct Work {
        MStlBase* target;
        std::vector<MrtRationalStlTriangle*> pieces;
        std::vector<MStlTriangle*> copies;
        std::vector<const MStlTriangle*> fixed;
    };
    std::vector<Work> work;
    std::vector<MStlTriangle*> removals;
    // Each operand's share of a target's lists, joined in operand order.
    struct Share {
        std::vector<MStlTriangle*> copies, removals;
        std::vector<const MStlTriangle*> fixed;
    };
    std::vector<Share> shares(m_count);
    for (MStlBase* target : targets) {
        Work w{target, {}, {}, {}};
        for (auto* e = m_exact->GetPieces().GetHead(); e; e = e->next) {
            if (KeepPiece(&e->value, target))
                w.pieces.push_back(&e->value);
        }
        MrtForEachOperand(m_count, threads, [&](size_t i) {
            Share& share = shares[i];
            share = Share{};
            MStlTriangleCursor cursor(m_meshes[i]);
            const bool own = m_meshes[i] == target;
            while (MStlTriangle* t = cursor.Take()) {
                if (m_labels[i]->GetInfo(*t) == 0) {
                    if (own)
                        share.fixed.push_back(t);
                    continue;
                }
                if (m_flags[i]->GetInfo(*t) & MRT_TRI_REPLACED) {
                    if (own)
                        share.removals.push_back(t);
                    continue;
                }
                const bool keep = KeepMeshTriangle(t, target);
                if (own && !keep)
                    share.removals.push_back(t);
                else if (!own && keep)
                    share.copies.push_back(t);
                if (keep)
                    share.fixed.push_back(t);
            }
        });
        for (Share& share : shares) {
            w.copies.insert(w.copies.end(), share.copies.begin(), share.copies.end());
            w.fixed.insert(w.fixed.end(), share.fixed.begin(), share.fixed.end());
            removals.insert(removals.end(), share.removals.begin(), share.removals.end());
            share = Share{};
        }
        work.push_back(std::move(w));
    }
    for (Work& w : work) {
        const unsigned operand = unsigned(FindOperandIndex(w.target));
        ClearSurfaceMaps();
        for (MStlFeatureItem* list : lists) {
            if (list != &w.target->GetSurfaceList())
                PrepareSurfaceMap(list, w.target);
        }
        // Every corner finds its grid position first, in the order the pieces are written
        // (last vertex first), so that pieces the rounding spoils can be mended on their
        // final corners before anything is written.
        m_reserved.clear();
        m_reservedAt.clear();
        m_collapsedInto.clear();
        // A piece brings about one computed corner of its own: the tables are sized once
        // instead of growing through their rehashes.
        m_reserved.reserve(w.pieces.size());
        m_reservedAt.reserve(w.pieces.size());
        for (MrtRationalStlTriangle* piece : w.pieces) {
            for (int i = 2; i >= 0; --i)
                ReservePosition(piece->vertices[i], operand);
        }
        std::deque<MrtRationalStlTriangle> mended;
        std::vector<std::pair<const MrtRationalStlPoint*, const MrtRationalStlPoint*>> collapses;
        RoundingGrid grid(*this, operand);
        const MrtRoundedPiecesResult rounded =
            MrtRoundedPieces::Mend(w.pieces, w.fixed, grid, mended, collapses,
                                   w.pieces.size() >= kMendPiecesForThreads ? GetThreadCount() : 1, m_roundingWork);
        m_roundingStopped = m_roundingStopped || rounded.bounded;
        std::vector<const MStlTriangle*>().swap(w.fixed);
        for (const auto& [from, into] : collapses)
            m_collapsedInto[from] = const_cast<MrtRationalStlPoint*>(into);
        WritePieces(w.pieces, w.target, operand, threads > 1);
        m_reserved.clear();
        m_reservedAt.clear();
        m_collapsedInto.clear();
        CopiedTriangles facts;
        CopiedTriangles* batch = CanWriteCopiesAtOnce(w.copies, w.target) ? &facts : nullptr;
        if (!AddCopiedPoints(w.copies, w.target, operand, batch))
            batch = nullptr;
        WriteCopies(w.copies, w.target, operand, batch);
    }
    // The removals are each target's run in turn. Under threads, the team has lately read
    // these triangles and their corners, and every line a removal writes would be waited for
    // on its own.
    for (size_t b = 0, e = 0; b < removals.size(); b = e) {
        MStlBase* mesh = removals[b]->GetMesh();
        for (e = b + 1; e < removals.size() && removals[e]->GetMesh() == mesh;)
            ++e;
        if (threads > 1) {
            mesh->RemoveTrianglesInTurn(removals.data() + b, e - b);
        } else {
            for (size_t k = b; k < e; ++k)
                mesh->RemoveTriangle(removals[k]);
        }
    }
    copiers.clear();
    RemoveEmptyCreatedFeatures();
    ClearSurfaceMaps();
}

void MrtOperatorBoolean::UpdateCurves()
{
    const MrtEdgeChainMap& chains = m_context->GetEdgeChains();
    if (chains.empty())
        return;
    std::vector<MStlContourPoint*> points;
    for (unsigned operand = 0; operand < m_count; ++operand) {
        MStlBase* mesh = m_meshes[operand];
        MrtPointMask& mask = *m_pointMasks[operand];
        auto update = [&](MStlSurfaceBorderContour& contour) {
            points.clear();
            MStlContourPoint* first = contour.GetFirst();
            for (MStlContourPoint* r = first; r; r = r->next == first ? nullptr : r->next)
                points.push_back(r);
            const size_t n = points.size();
            const size_t pairs = n < 2 ? 0 : contour.IsClosed() ? n : n - 1;
            for (size_t k = 0; k < pairs; ++k) {
                MStlContourPoint* a = points[k];
                MStlContourPoint* b = points[(k + 1) % n];
                if (!a->point || !b->point || a->point->state != operand || b->point->state != operand)
                    continue;
                MrtRationalStlPoint* pa = mask.GetInfo(*a->point);
                MrtRationalStlPoint* pb = mask.GetInfo(*b->point);
                if (!pa || !pb || pa == pb)
                    continue;
                const bool aLater = pb->IsLess(*pa);
                MrtEdgeChain key(HvnRational::PoolAllocator<MrtRationalStlPoint*>{});
                key.push_back(aLater ? pb : pa);
                key.push_back(aLater ? pa : pb);
                const auto it = chains.find(key);
                if (it == chains.end() || it->first.size() < 3)
                    continue;
                const MrtEdgeChain& chain = it->first;
                MStlContourPoint* after = a;
                // Computed points that collapsed into their neighbour share its mesh point.
                auto insert = [&](MrtRationalStlPoint* p) {
                    MStlPoint* own = p->GetOwner(operand);
                    if (own && own != after->point && own != b->point)
                        after = contour.InsertPointAfter(own, after);
                };
                if (!aLater) {
                    for (size_t i = 1; i + 1 < chain.size(); ++i)
                        insert(chain[i]);
                } else {
                    for (size_t i = chain.size() - 2; i >= 1; --i)
                        insert(chain[i]);
                }
            }
        };
        VisitFeatureCurves(&mesh->GetSurfaceList(), update);
        if (MStlFeature* curves = mesh->GetCurveList())
            VisitFeatureCurves(curves, update);
    }
}
