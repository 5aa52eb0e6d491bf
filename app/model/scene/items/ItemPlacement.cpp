/*
 * Computes the boxes of placed meshes and moves placements into mesh points, for good or for a
 * while. The box functions carry the corners, or on request all vertices, through a placement and
 * come back to 32-bit integers with clamping. BakePartTransform writes a part's placement into the
 * shared mesh and corrects the other parts that use it. TempTransformedStl does the same for its
 * own lifetime: it records the meshes and their copies, applies the move through PointMove
 * objects, and its destructor puts positions and placements back.
 */
#include "model/scene/items/ItemPlacement.h"

#include <cfloat>
#include <cmath>

#include <optional>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "stdbase/MDataMask.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"

namespace CorvanCore {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The range is tested before the cast,
// which is undefined for values outside it; the negated comparison also catches NaN and sends it
// to INT32_MIN.
int32_t RoundAway(double v)
{
    const double r = std::round(v); // std::round rounds halves away from zero
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    return r > 2147483647.0 ? INT32_MAX : int32_t(r);
}

// The same clamping as RoundAway, but towards zero: 2.7 gives 2 and -2.7 gives -2.
int32_t Truncate(double v)
{
    const double t = std::trunc(v);
    if (!(t >= -2147483648.0))
        return INT32_MIN;
    return t > 2147483647.0 ? INT32_MAX : int32_t(t);
}

} // namespace

void TransformDoubleBox(double box[6], const MMTransform& transform)
{
    double out[6] = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};
    // All eight corners are needed, since a rotation can make any of them an extreme. The bits of
    // k choose the maximum of x, y and z: k = 5 is x max, y min, z max. A quarter turn about Z
    // takes x 0..10, y 0..2 to x -2..0, y 0..10.
    for (int k = 0; k < 8; ++k) {
        const MMPoint3d<double> corner(box[(k & 1) ? 1 : 0], box[(k & 2) ? 3 : 2], box[(k & 4) ? 5 : 4]);
        MMPoint3d<double> q;
        // A corner that cannot be mapped is left out. If none can, the box comes out inverted and
        // so counts as empty.
        if (!transform.Transform(q, corner, false))
            continue;
        const double c[3] = {q.x, q.y, q.z};
        for (int a = 0; a < 3; ++a) {
            out[2 * a] = std::min(out[2 * a], c[a]);
            out[2 * a + 1] = std::max(out[2 * a + 1], c[a]);
        }
    }
    for (int i = 0; i < 6; ++i)
        box[i] = out[i];
}

namespace {

IntegerBox MeshBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target, const MMTransformMatrix& reference,
                   bool secondKind)
{
    IntegerBox result;
    MStlBaseProperties& props = mesh.GetProperties();
    // The mesh coordinates already hold for this placement, so the box kept with the mesh will do
    // and no transform is computed.
    if (AreTransformsEqual(target, reference)) {
        props.UpdateBoundingBox(false);
        const int32_t* cached = secondKind ? props.extendedBox : props.box;
        for (int i = 0; i < 6; ++i)
            result[i] = RoundAway(double(cached[i]));
        return result;
    }
    MMTransformMatrix r(reference);
    r.Invert();
    // r becomes target x reference^-1: first out of the reference placement, then into the target
    // one.
    r.PreMultiply(target);
    // The exact way visits the vertices. The other turns only the corners of the kept box and can
    // come out too large: a ball turned by 45 degrees about an axis keeps its width, but its
    // turned box is about 1.41 times as wide.
    if (exact) {
        int32_t box[6], extended[6];
        props.CalculateBoundingBox(box, extended, &r);
        for (int i = 0; i < 6; ++i)
            result[i] = extended[i];
        return result;
    }
    props.UpdateBoundingBox(false);
    const int32_t* cached = secondKind ? props.extendedBox : props.box;
    // Checked before the transform, because taking minimum and maximum over the corners of an
    // inverted box would turn it into a huge valid one.
    if (!(cached[0] <= cached[1] && cached[2] <= cached[3] && cached[4] <= cached[5]))
        return result; // an empty mesh stays empty under any placement
    for (int i = 0; i < 6; ++i)
        result[i] = cached[i];
    TransformIntegerBox(result, r);
    return result;
}

} // namespace

IntegerBox GetTransformedMeshBoundingBox(bool exact, MStlBase& mesh, const MMTransformMatrix& target,
                                         const MMTransformMatrix& reference, bool secondKind)
{
    // The mesh's own empty box (INT_MIN maxima) becomes the model's.
    IntegerBox box = MeshBox(exact, mesh, target, reference, secondKind);
    // Boxes are compared value by value, so an empty one must have a single form, even when only
    // one axis was inverted.
    if (!box.IsNonEmpty())
        box.SetEmpty();
    return box;
}

void TransformIntegerBox(IntegerBox& box, const MMTransform& transform)
{
    double d[6];
    // A double holds every 32-bit integer exactly, so rounding comes in only with the transform
    // and the truncation at the end.
    for (int i = 0; i < 6; ++i)
        d[i] = box[i];
    TransformDoubleBox(d, transform);
    for (int i = 0; i < 6; ++i)
        box[i] = Truncate(d[i]);
}

void GetTransformedBoxCorners(const IntegerBox& box, const MMTransform& transform, double corners[8][3])
{
    // The bits run the other way than in TransformDoubleBox: here 4 chooses x and 1 chooses z, so
    // corner 1 is x min, y min, z max. Code that uses the corners by index relies on this order.
    for (int k = 0; k < 8; ++k) {
        const MMPoint3d<double> corner(box[(k & 4) ? 1 : 0], box[(k & 2) ? 3 : 2], box[(k & 1) ? 5 : 4]);
        MMPoint3d<double> q = corner;
        // Each of the eight entries gets a value: a corner that cannot be mapped keeps its
        // untransformed position.
        if (!transform.Transform(q, corner, false))
            q = corner;
        corners[k][0] = q.x;
        corners[k][1] = q.y;
        corners[k][2] = q.z;
    }
}

void BakePartTransform(Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return;
    // A copy, because the part's own placement is reset below while T is still needed for the
    // mesh.
    const MMTransformMatrix t = part->GetTransformation();
    MMTransformMatrix inverse(t);
    inverse.Invert();
    std::vector<Part*> copies;
    part->GetOtherVirtualCopies(copies);
    for (Part* copy : copies) {
        MMTransformMatrix v = copy->GetTransformation();
        // V x T^-1 on points moved by T gives V again, so the other copies stay in place. With T a
        // shift by 10 and V by 30, the copy gets 20: a point at 1 moves to 11 and is still shown
        // at 31.
        v.PostMultiply(inverse, false);
        copy->SetTransformation(v);
    }
    part->SetTransformation(MMTransformMatrix());
    // The mesh's base position follows the move of its points (it takes T^-1 on the right).
    mesh->Transform(t);
    if (Application* app = Application::Instance())
        if (Part* main = Database::FindMainPartByMesh(mesh, app->GetDatabase()))
            main->SetTransformation(MMTransformMatrix());
}

void BakePartTransforms(const std::vector<Part*>& parts)
{
    for (Part* p : parts)
        BakePartTransform(p);
}

// The part's own mesh is left alone. A part without a mesh gives an empty mesh, never null.
std::unique_ptr<MStlBase> WorldCopyOfPart(const Part& part)
{
    auto copy = std::make_unique<MStlBase>();
    if (const MStlBase* mesh = part.GetStl())
        copy->CopyFrom(*mesh);
    if (!part.GetTransformation().IsIdentity())
        copy->Transform(part.GetTransformation());
    return copy;
}

// The way back for a mesh in world coordinates. When the placement has no inverse the mesh stays
// as it is.
void IntoPartCoordinates(MStlBase& mesh, const Part& part)
{
    MMTransformMatrix toPart = part.GetTransformation();
    if (!toPart.IsIdentity() && toPart.Invert())
        mesh.Transform(toPart);
}

namespace Utilities {

// Every point of the mesh moved by a transform, its former position kept in a point mask.
// Dropping the move writes the kept positions back; a point that others added or moved
// meanwhile has none and goes back through the inverse. When nobody touched a point nor
// sorted the list, it is in its former order again, so it is not sorted anew: moving and
// moving back cost one pass each.
class TempTransformedStl::PointMove : public MStlCallback {
public:
    PointMove(MStlBase* mesh, const MMTransformMatrix& transform) : m_mesh(mesh), m_transform(transform)
    {
        m_saved = std::make_unique<Saved>(&mesh->GetMasks(), NoPosition());
        MStlPointContainer& points = mesh->GetPointContainer();
        // Read before SetUnsorted below clears it; the destructor needs to know whether there was
        // an order to restore.
        m_wasSorted = points.IsSorted();
        for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
            m_saved->SetInfo(*p, MMPoint3d<int32_t>(p->x, p->y, p->z));
            Map(m_transform, false, *p);
        }
        points.SetUnsorted();
        Touched();
        // Attached only after its own moves, so that Notify hears of changes made by others and
        // does not drop the positions just kept.
        Attach(mesh);
        for (int e : {STL_EVENT_POINT_MOVED, STL_EVENT_POINT_ADDED, STL_EVENT_POINT_REMOVED, STL_EVENT_DESTROYED})
            Subscribe(e);
    }
    ~PointMove() override
    {
        if (!m_mesh)
            return;
        // Comes first, so that putting the points back is not taken for an outside change.
        UnsubscribeAll();
        MStlPointContainer& points = m_mesh->GetPointContainer();
        for (MStlPoint* p = points.GetHead(); p; p = p->Next()) {
            const MMPoint3d<int32_t> saved = m_saved->GetInfo(*p);
            if (saved == NoPosition()) {
                Map(m_transform, true, *p);
            } else {
                p->x = saved.x;
                p->y = saved.y;
                p->z = saved.z;
            }
        }
        // A sort meanwhile (the list says it is sorted again) ordered it by the moved
        // positions: that order does not hold for the positions put back.
        if (m_wasSorted && !m_disturbed && !points.IsSorted())
            points.RestoreSorted();
        else
            points.SetUnsorted();
        // The positions changed once more, so trackers and normals must follow as they did after
        // the move.
        Touched();
        m_saved.reset();
    }

    // A point touched by others loses its kept position, so the destructor maps it back from where
    // it is now and their change survives. Positions are kept by point index, so they are also
    // dropped when a point is added or removed; otherwise a reused index could give a new point an
    // old position.
    void Notify(int event, void* data) override
    {
        switch (event) {
        case STL_EVENT_POINT_MOVED:
            if (auto* r = static_cast<MStlEventPointMoved*>(data); r && r->point)
                m_saved->ResetInfo(r->point->index);
            m_disturbed = true;
            break;
        case STL_EVENT_POINT_ADDED:
        case STL_EVENT_POINT_REMOVED:
            if (auto* r = static_cast<MStlEventPoint*>(data); r && r->point)
                m_saved->ResetInfo(r->point->index);
            m_disturbed = true;
            break;
        case STL_EVENT_DESTROYED:
            // The mesh and its masks go next: nothing is left to put back.
            m_saved.reset();
            m_mesh = nullptr;
            break;
        default:
            break;
        }
    }

private:
    using Saved = MDataMask<MStlPoint, MMPoint3d<int32_t>>;
    // Marks a point without a kept position; it is also the mask's default, so points added later
    // have it from the start.
    static MMPoint3d<int32_t> NoPosition() { return MMPoint3d<int32_t>(INT32_MIN, INT32_MIN, INT32_MIN); }

    // A coordinate the transform cannot map stays where it is.
    static void Map(const MMTransformMatrix& t, bool inverse, MStlPoint& p)
    {
        MMPoint3d<double> q;
        const MMPoint3d<double> in(p.x, p.y, p.z);
        bool ok = false;
        try {
            ok = inverse ? t.InverseTransform(q, in, false) : t.Transform(q, in, false);
        } catch (...) {
            ok = false;
        }
        if (!ok)
            return;
        int32_t v[3];
        // All three coordinates are converted before one is written, so no point is left half
        // moved. Truncation is why positions are kept: scaled by 0.5, 7 becomes 3, and the inverse
        // would give 6.
        if (TruncateToInt32(q.x, v[0]) && TruncateToInt32(q.y, v[1]) && TruncateToInt32(q.z, v[2])) {
            p.x = v[0];
            p.y = v[1];
            p.z = v[2];
        }
    }

    void Touched()
    {
        m_mesh->GetTracker(TrackGeometry).MarkChanged();
        m_mesh->GetTracker(TrackPoints).MarkChanged();
        m_mesh->RecalculateNormals(true);
    }

    MStlBase* m_mesh;
    MMTransformMatrix m_transform;
    std::unique_ptr<Saved> m_saved;
    bool m_wasSorted = true;
    bool m_disturbed = false;
};

TempTransformedStl::TempTransformedStl(Part* part, bool applyNow)
{
    if (part && part->GetStl())
        m_entries.push_back(Entry{part->GetStl(), part->GetTransformation(), {}});
    m_database = part && part->GetDataSet() ? part->GetDataSet()->GetDatabase() : nullptr;
    Begin(applyNow);
}

TempTransformedStl::TempTransformedStl(MStlBase* mesh, const MMTransformMatrix& transform, bool applyNow)
{
    if (mesh)
        m_entries.push_back(Entry{mesh, transform, {}});
    Begin(applyNow);
}

void TempTransformedStl::Begin(bool applyNow)
{
    // The meshes are put into standard storage before their points are walked. The destructor ends
    // these scopes only after the last move is undone.
    for (const Entry& e : m_entries)
        m_storage.push_back(std::make_unique<MStlStorageStateScope>(e.mesh, MStlStorageState::Standard));
    // Must run before Apply, which overwrites the placements that are saved here.
    CollectVirtualCopies();
    if (applyNow) {
        Apply(false);
        m_applied = true;
    }
}

TempTransformedStl::~TempTransformedStl()
{
    try {
        if (m_applied) {
            Apply(true);
            m_applied = false;
        }
        // Whatever is still moved goes back, newest move first.
        for (auto& [mesh, moves] : m_moved)
            while (!moves.empty())
                moves.pop_back();
        m_moved.clear();
    } catch (...) {
        // A destructor cannot report; the storage scopes still restore below.
    }
    m_storage.clear();
    m_entries.clear();
}

void TempTransformedStl::CollectVirtualCopies()
{
    Database* db = m_database;
    if (!db)
        if (Application* app = Application::Instance())
            db = app->GetDatabase();
    if (!db)
        return;
    for (Entry& e : m_entries) {
        Part* main = Database::FindMainPartByMesh(e.mesh, db);
        if (!main || !main->GetUniquePart())
            continue;
        MMTransformMatrix inverse(e.transform);
        inverse.Invert();
        for (Part* p : main->GetUniquePart()->GetParts()) {
            if (p->IsRemoved())
                continue;
            Copy c{p, p->GetTransformation(), p->GetTransformation()};
            // The moved part itself is usually among these parts. It gets an exact identity
            // instead of T x T^-1, which could carry rounding errors.
            if (AreTransformsEqual(c.saved, e.transform))
                c.compensated.SetIdentity();
            else
                c.compensated.PostMultiply(inverse, false);
            e.copies.push_back(std::move(c));
        }
    }
}

void TempTransformedStl::Apply(bool undo)
{
    for (const Entry& e : m_entries)
        TransformMesh(e.mesh, e.transform, undo);
    for (const Entry& e : m_entries)
        for (const Copy& c : e.copies)
            c.part->SetTransformation(undo ? c.saved : c.compensated);
}

void TempTransformedStl::TransformMesh(MStlBase* mesh, const MMTransformMatrix& transform, bool inverse)
{
    if (!mesh || transform.IsIdentity())
        return;
    MStlRevisionSystem::MStlIDCard* card = MStlRevisionSystem::GetIDCard(mesh);
    std::optional<MStlRevisionSystem::RevisionFreezeScope> freeze;
    // Lives until the method returns, so it spans the move and the property update below. A card
    // that is already out of date is not frozen.
    if (card && card->IsUpToDate())
        freeze.emplace(card);
    std::vector<Move>& moves = m_moved[mesh];
    // Undoing a move drops its PointMove, whose destructor restores the kept positions. Only the
    // direction is compared, so a mesh must be moved back by the same transform it was moved with.
    // Moves in the same direction pile up.
    if (!moves.empty() && moves.back().inverse != inverse) {
        moves.pop_back();
    } else if (inverse) {
        MMTransformMatrix back(transform);
        back.Invert();
        moves.push_back(Move{true, std::make_unique<PointMove>(mesh, back)});
    } else {
        moves.push_back(Move{false, std::make_unique<PointMove>(mesh, transform)});
    }
    mesh->UpdateProperties(true, false);
}

} // namespace Utilities

} // namespace CorvanCore
