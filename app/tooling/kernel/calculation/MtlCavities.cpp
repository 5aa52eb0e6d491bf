#include "tooling/kernel/calculation/MtlCavities.h"
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "common/MInternalUnits.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/field2d/M2dFieldGeometry.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/calculation/MtlGeneratedMesh.h"
#include "tooling/kernel/calculation/MtlOutputMeshBuilder.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/kernel/fill/MtlWorkSurface.h"

namespace {

void DetachSides(M2dField& f)
{
    MtlSinglePartingSurfaceList& sides = f.SingleSurfaces();
    for (size_t i = 0; i < sides.size(); ++i) {
        MtlSinglePartingSurface* side = sides.At(i);
        std::vector<M2dFieldTriangle> own = std::move(side->Triangles());
        side->Triangles().clear();
        for (M2dFieldTriangle& t : own) {
            const uint32_t n = f.GetOrCreateTriangle(t.corners[0], t.corners[1], t.corners[2], false);
            if (n == M2dField::NONE)
                continue;
            f.Triangle(n).zdata = std::move(t.zdata);
            side->FieldRecords().emplace_back(n, 0);
        }
    }
}

void RestoreSides(M2dField& f)
{
    MtlSinglePartingSurfaceList& sides = f.SingleSurfaces();
    std::vector<uint32_t> lent;
    for (size_t i = 0; i < sides.size(); ++i) {
        MtlSinglePartingSurface* side = sides.At(i);
        const auto records = std::move(side->FieldRecords());
        side->FieldRecords().clear();
        for (const auto& [t, k] : records)
            lent.push_back(t);
    }
    // Removing a lent triangle hands it back to the side its one layer names.
    f.RemoveTriangles(lent);
}

M2dField* WorkSideField(M2dField& field)
{
    M2dField& root = field.Root();
    switch (field.GetKind()) {
    case FIELD_KIND_LOWER:
    case FIELD_KIND_UPPER:
        return &field;
    case FIELD_KIND_DRAFTED_LOWER:
        return root.GetChild(FIELD_KIND_LOWER);
    case FIELD_KIND_DRAFTED_UPPER:
        return root.GetChild(FIELD_KIND_UPPER);
    default:
        return nullptr;
    }
}

bool IsSideKind(int32_t kind)
{
    return kind == FIELD_KIND_LOWER || kind == FIELD_KIND_UPPER || kind == FIELD_KIND_DRAFTED_LOWER ||
           kind == FIELD_KIND_DRAFTED_UPPER;
}

// Room for the triangles a side mesh's build lends the field, the work side's and its
// sides' own: a half-field cut to its size would otherwise grow by half for them and keep
// that room, beside every mesh built after it.
void ReserveLentTriangles(M2dField& f)
{
    M2dField* owner = WorkSideField(f);
    const size_t work = owner ? owner->WorkSide().Triangles().size() : 0;
    size_t lent = work;
    MtlSinglePartingSurfaceList& sides = f.SingleSurfaces();
    for (size_t i = 0; i < sides.size(); ++i)
        lent += sides.At(i)->Triangles().size();
    f.Reserve(owner == &f ? 0 : 3 * work, lent);
}

} // namespace

void DetachSurfaceTriangles(M2dField& field)
{
    DetachSides(field);
    if (field.GetKind() == FIELD_KIND_ROOT && !field.GetParent())
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
            if (M2dField* half = field.GetChild(kind))
                DetachSides(*half);
}

void RestoreSurfaceTriangles(M2dField& field)
{
    RestoreSides(field);
    if (field.GetKind() == FIELD_KIND_ROOT && !field.GetParent())
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
            if (M2dField* half = field.GetChild(kind))
                RestoreSides(*half);
}

void AddWorkSideTriangles(M2dField& field)
{
    M2dField* owner = WorkSideField(field);
    if (!owner)
        return;
    MtlSinglePartingSurface& work = owner->WorkSide();
    for (const M2dFieldTriangle& t : work.Triangles()) {
        if (t.zdata.empty())
            continue;
        uint32_t p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = field.FindOrAddPointValue(owner->Point(t.corners[k]).Value());
        M2dFieldZData r = t.zdata[0];
        // The work side is filled on its reversed outline; the field's triangles run
        // clockwise, so that its walls pair with the parting surfaces' along the outline.
        const M2dFieldPoint &a = field.Point(p[0]), &b = field.Point(p[1]), &c = field.Point(p[2]);
        if ((b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) - (b.GetY() - a.GetY()) * (c.GetX() - a.GetX()) > 0) {
            std::swap(p[0], p[1]);
            std::swap(r.z[0], r.z[1]);
        }
        const uint32_t n = field.GetOrCreateTriangle(p[0], p[1], p[2], false);
        if (n == M2dField::NONE)
            continue;
        r.origin = 10;
        r.source = &work;
        field.Triangle(n).zdata.Insert(r);
    }
}

void RemoveWorkSideTriangles(M2dField& field)
{
    for (uint32_t t = 0; t < field.GetTriangleSlotCount(); ++t) {
        const M2dFieldTriangle& tri = field.Triangle(t);
        if (!tri.IsRemoved() && tri.zdata.size() == 1 && tri.zdata[0].origin == 10)
            field.RemoveTriangle(t);
    }
}

MtlIntegralPlaces HalfFieldPlaces(const M2dField& root)
{
    M2dField* halves[2] = {root.GetChild(FIELD_KIND_LOWER), root.GetChild(FIELD_KIND_UPPER)};
    if (!halves[0] || !halves[1] || root.HasDraftedCavity())
        return MtlIntegralPlaces{};
    // The sides are not in the halves' triangle lists until a build lends them: their
    // corners stay where cutting short puts them, so that no side's triangle turns over.
    std::vector<M2dFieldPointValue> pinned;
    for (M2dField* half : halves) {
        MtlSinglePartingSurfaceList& sides = half->SingleSurfaces();
        for (size_t i = 0; i < sides.size(); ++i)
            for (const M2dFieldTriangle& t : sides.At(i)->Triangles())
                for (const uint32_t c : t.corners)
                    pinned.push_back(half->Point(c).Value());
    }
    return MtlIntegralPlaces({halves[0], halves[1]}, true, pinned);
}

namespace {

bool Judge(const MtlOutputMeshBuilder& builder, bool built, MtlBuildFault* fault)
{
    const MtlBuildFault found = !built                   ? MtlBuildFault::Cancelled
                                : builder.CrowdedSides() ? MtlBuildFault::NotManifold
                                                         : MtlBuildFault::None;
    if (fault && found != MtlBuildFault::None)
        *fault = found;
    return found == MtlBuildFault::None;
}

bool BuildMeshAt(M2dField& field, const wchar_t* name, const MtlIntegralPlaces* places,
                 const boost::shared_ptr<IProgressDelegate>& progress, MtlBuildFault* fault)
{
    MStlBase& mesh = PrepareGeneratedMesh(field, name);
    MtlOutputMeshBuilder builder(field, mesh, field.GetRebuildOption(), progress);
    builder.sharedPlaces = places;
    builder.mendCrossings = true;
    const bool built = builder.BuildOutputMesh();
    return Judge(builder, built, fault);
}

// `places`: the halves' shared places, for a half-field's own cavity (not a drafted one).
bool BuildSideMeshAt(M2dField& field, bool useDrafted, const MtlIntegralPlaces* places,
                     const boost::shared_ptr<IProgressDelegate>& progress, MtlBuildFault* fault)
{
    M2dField* f = &field;
    if (useDrafted && (field.GetKind() == FIELD_KIND_LOWER || field.GetKind() == FIELD_KIND_UPPER))
        if (M2dField* drafted =
                field.GetChild(field.GetKind() == FIELD_KIND_LOWER ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER))
            f = drafted;
    if (!IsSideKind(f->GetKind()))
        return false;
    // The block's floor and lid under the outline as the parting surfaces now leave it.
    PrepareWorkSurface(f->Root().PartingSurfaces());
    ReserveLentTriangles(*f);
    AddWorkSideTriangles(*f);
    DetachSurfaceTriangles(*f);
    const bool done = BuildMeshAt(*f, nullptr, f == &field ? places : nullptr, progress, fault);
    RestoreSurfaceTriangles(*f);
    RemoveWorkSideTriangles(*f);
    return done;
}

} // namespace

std::wstring MouldedPartName(int32_t opening)
{
    if (opening == 0)
        return L"moulded_part";
    const int32_t n = std::max<int32_t>(int32_t(StdBase::MInternalUnits::Get()), 1);
    return L"MCP_part_" + std::to_wstring(opening / n) + L"_" + std::to_wstring(opening % n);
}

namespace {

bool CreateMouldedPartAt(M2dField& root, int32_t opening, const MtlIntegralPlaces* places,
                         const boost::shared_ptr<IProgressDelegate>& progress, MtlBuildFault* fault)
{
    M2dField* halves[2] = {root.GetChild(FIELD_KIND_LOWER), root.GetChild(FIELD_KIND_UPPER)};
    if (!halves[0] || !halves[1])
        return false;
    M2dField* sources[2];
    size_t points = 0, triangles = 0;
    for (int i = 0; i < 2; ++i) {
        DetachSurfaceTriangles(*halves[i]);
        sources[i] = halves[i];
        if (halves[i]->HasModifiedDraftedCavity())
            if (M2dField* d = halves[i]->GetChild(i == 0 ? FIELD_KIND_DRAFTED_LOWER : FIELD_KIND_DRAFTED_UPPER))
                sources[i] = d;
        points += sources[i]->Points().size();
        triangles += sources[i]->GetTriangleCount();
    }
    // The copy of both halves is the largest list of the build: room for both at once,
    // where growing by half would hold half as much again unused beside the mesh made.
    M2dField joined;
    joined.Reserve(points, triangles);
    for (int i = 0; i < 2; ++i) {
        M2dField* source = sources[i];
        for (const M2dFieldPoint& p : source->Points())
            joined.FindOrAddPointValue(p.Value());
        CopyTrianglesFrom(joined, *source, i == 0 ? 0 : opening, false); // the joined field starts empty
    }
    if (opening == 0) {
        std::vector<uint32_t> bare;
        for (uint32_t t = 0; t < joined.GetTriangleSlotCount(); ++t) {
            M2dFieldTriangle& tri = joined.Triangle(t);
            if (tri.IsRemoved())
                continue;
            for (uint32_t k = tri.zdata.size(); k-- > 0;)
                if (tri.zdata[k].origin == 2 || tri.zdata[k].origin == 6)
                    tri.zdata.Remove(k);
            if (tri.zdata.empty())
                bare.push_back(t);
        }
        joined.RemoveTriangles(bare);
    }
    root.SetRebuildOption(0);
    MStlBase& mesh = PrepareGeneratedMesh(root, opening == 0 ? nullptr : MouldedPartName(opening).c_str());
    MtlOutputMeshBuilder builder(joined, mesh, root.GetRebuildOption(), progress);
    builder.freeFieldAfterWalls = true;
    // The halves' layers meet where their cavities do.
    builder.sharedPlaces = sources[0] == halves[0] && sources[1] == halves[1] ? places : nullptr;
    builder.mendCrossings = true;
    const bool built = builder.BuildOutputMesh();
    for (M2dField* half : halves)
        RestoreSurfaceTriangles(*half);
    return Judge(builder, built, fault);
}

} // namespace

bool BuildMesh(M2dField& field, const wchar_t* name, const boost::shared_ptr<IProgressDelegate>& progress,
               MtlBuildFault* fault)
{
    return BuildMeshAt(field, name, nullptr, progress, fault);
}

bool BuildSideMesh(M2dField& field, bool useDrafted, const boost::shared_ptr<IProgressDelegate>& progress,
                   MtlBuildFault* fault)
{
    if (field.GetKind() != FIELD_KIND_LOWER && field.GetKind() != FIELD_KIND_UPPER)
        return BuildSideMeshAt(field, useDrafted, nullptr, progress, fault);
    const MtlIntegralPlaces places = HalfFieldPlaces(field.Root());
    return BuildSideMeshAt(field, useDrafted, &places, progress, fault);
}

bool CreateMouldedPart(M2dField& root, int32_t opening, const boost::shared_ptr<IProgressDelegate>& progress,
                       MtlBuildFault* fault)
{
    const MtlIntegralPlaces places = HalfFieldPlaces(root);
    return CreateMouldedPartAt(root, opening, &places, progress, fault);
}

bool CreateFieldPart(M2dField& root, const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (!root.GetChild(FIELD_KIND_LOWER) || !root.GetChild(FIELD_KIND_UPPER))
        return false;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Creating Cavities ...", 2, true);
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        if (s.appliedFillType == FILL_TYPE_NONE)
            FillSurface(s, false);
    if (step) {
        step->IncValue();
        if (step->IsAborted())
            return false;
    }
    MStlBase& mesh = PrepareGeneratedMesh(root, L"field_part");
    MtlOutputMeshBuilder builder(root, mesh, root.GetRebuildOption(), progress);
    if (!builder.BuildFieldOutput())
        return false;
    if (step)
        step->IncValue();
    return !(step && step->IsAborted());
}

namespace {

// The layers of the near-line triangles as they were before the pull, to put back.
class SavedNearLineHeights {
public:
    SavedNearLineHeights(M2dField& root, const MtlNearLineTable* table)
    {
        if (!table)
            return;
        for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces()) {
            const auto it = table->find(&s);
            if (it == table->end())
                continue;
            MtlSinglePartingSurface* sides[2] = {s.lowerSide, s.upperSide};
            for (int i = 0; i < 2; ++i) {
                M2dField* f = sides[i] ? sides[i]->GetField() : nullptr;
                for (const MtlNearLineRecord& r : it->second.sides[i])
                    if (f && r.triangle < f->GetTriangleSlotCount() && !f->Triangle(r.triangle).IsRemoved())
                        m_saved.push_back({f, r.triangle, f->Triangle(r.triangle).zdata});
            }
            PullNearLineHeights(s, it->second);
        }
    }
    ~SavedNearLineHeights()
    {
        // Backwards: a triangle listed twice gets its first, unpulled layers.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->field->Triangle(it->triangle).zdata = it->layers;
    }
    SavedNearLineHeights(const SavedNearLineHeights&) = delete;
    SavedNearLineHeights& operator=(const SavedNearLineHeights&) = delete;

private:
    struct Saved {
        M2dField* field;
        uint32_t triangle;
        M2dFieldZList layers;
    };
    std::vector<Saved> m_saved;
};

} // namespace

bool HasCavityPartingSurfaces(M2dField& root)
{
    return root.PartingSurfaces().size() > 0;
}

bool CreateCavities(M2dField& root, bool lower, bool upper, bool undercuts, bool mouldedPart, int32_t opening,
                    const boost::shared_ptr<IProgressDelegate>& progress, const MtlNearLineTable* nearLine,
                    MtlBuildFault* fault)
{
    MtlBuildFault own = MtlBuildFault::None;
    MtlBuildFault& found = fault ? *fault : own;
    found = MtlBuildFault::None;
    const auto stop = [&found] {
        if (found == MtlBuildFault::None)
            found = MtlBuildFault::Cancelled;
        return false;
    };
    if (!HasCavityPartingSurfaces(root))
        return false;
    const bool drafted = root.HasDraftedCavity();
    M2dField* lowerField = lower ? root.GetChild(FIELD_KIND_LOWER) : nullptr;
    M2dField* upperField = upper ? root.GetChild(FIELD_KIND_UPPER) : nullptr;
    M2dField* undercutField = undercuts ? root.GetChild(FIELD_KIND_UNDERCUT) : nullptr;
    std::optional<IncrementalProgress> step;
    if (progress)
        step.emplace(progress, "Creating Cavities ...",
                     2 * (int(lowerField != nullptr) + int(upperField != nullptr) + int(undercutField != nullptr)), true);
    auto advance = [&] {
        if (step)
            step->IncValue();
        return !(step && step->IsAborted());
    };
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        if (s.appliedFillType == FILL_TYPE_NONE)
            FillSurface(s, false);
    const SavedNearLineHeights pulled(root, nearLine);
    if (undercutField && (!advance() || !BuildMesh(*undercutField, nullptr, {}, &found)))
        return stop();
    const MtlIntegralPlaces shared = HalfFieldPlaces(root);
    const auto buildHalves = [&](const MtlIntegralPlaces* places) {
        for (M2dField* half : {lowerField, upperField})
            if (half && (!advance() || !BuildSideMeshAt(*half, drafted, places, {}, &found)))
                return false;
        // Without both halves there is no moulded part to make, and nothing is wrong.
        return !(mouldedPart && !CreateMouldedPartAt(root, opening, places, {}, &found) && found != MtlBuildFault::None);
    };
    if (!buildHalves(&shared)) {
        // A point the shared places moved can still meet another sheet along a short side
        // that no mending parts. Cut short, as the parting surfaces' borders are, the halves
        // may come out sound where the places did not: all three are made again so that
        // they meet.
        if (found != MtlBuildFault::NotManifold || !shared.MovesAny())
            return stop();
        found = MtlBuildFault::None;
        if (!buildHalves(nullptr))
            return stop();
    }
    return !(step && step->IsAborted()) || stop();
}

void RelabelZData(M2dField& field, uint8_t to, uint8_t from)
{
    for (uint32_t t = 0; t < field.GetTriangleSlotCount(); ++t) {
        M2dFieldTriangle& tri = field.Triangle(t);
        if (tri.IsRemoved())
            continue;
        for (uint32_t k = 0; k < tri.zdata.size(); ++k)
            if (tri.zdata[k].origin == from) {
                tri.zdata[k].origin = to;
                tri.zdata[k].source = nullptr;
            }
    }
}

namespace {

int32_t DraftedKindOf(const M2dField& half)
{
    switch (half.GetKind()) {
    case FIELD_KIND_LOWER:
        return FIELD_KIND_DRAFTED_LOWER;
    case FIELD_KIND_UPPER:
        return FIELD_KIND_DRAFTED_UPPER;
    default:
        return -1;
    }
}

bool DraftHalf(M2dField& half, const boost::shared_ptr<IProgressDelegate>& progress)
{
    const int32_t kind = DraftedKindOf(half);
    if (kind < 0)
        return false;
    half.SetGeneratedMesh(nullptr, false);
    M2dField* drafted = half.GetChild(kind);
    if (!drafted) {
        drafted = &half.EnsureChild(kind);
        DetachSides(half);
        for (const M2dFieldPoint& p : half.Points())
            drafted->FindOrAddPointValue(p.Value());
        CopyTrianglesFrom(*drafted, half, 0, false); // a new field is empty
        RelabelZData(*drafted, 2, 6);
        RestoreSides(half);
    }
    return BuildSideMesh(*drafted, false, progress);
}

} // namespace

bool CreateDraftedCavity(M2dField& field, const boost::shared_ptr<IProgressDelegate>& progress,
                         const MtlNearLineTable* nearLine)
{
    if (field.GetKind() != FIELD_KIND_ROOT || field.GetParent())
        return DraftHalf(field, progress);
    const SavedNearLineHeights pulled(field, nearLine);
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
        if (M2dField* half = field.GetChild(kind))
            if (!DraftHalf(*half, progress))
                return false;
    return true;
}

bool DiscardDraftedCavities(M2dField& field, bool recreate, const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (field.GetKind() == FIELD_KIND_ROOT && !field.GetParent()) {
        for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER})
            if (M2dField* half = field.GetChild(kind))
                if (!DiscardDraftedCavities(*half, recreate, progress))
                    return false;
        return true;
    }
    const int32_t kind = DraftedKindOf(field);
    if (kind < 0)
        return false;
    if (field.GetChild(kind))
        field.DeleteChild(kind);
    return !recreate || DraftHalf(field, progress);
}

MtlDraftOutcome ApplyDraft(M2dField& field, double angle, int32_t referenceHeight, bool outside, bool lower,
                           bool upper, const boost::shared_ptr<IProgressDelegate>& progress)
{
    if (angle == 0)
        return MtlDraftOutcome::NoWalls;
    std::vector<M2dField*> halves;
    if (field.GetKind() == FIELD_KIND_ROOT && !field.GetParent()) {
        if (M2dField* half = lower ? field.GetChild(FIELD_KIND_LOWER) : nullptr)
            halves.push_back(half);
        if (M2dField* half = upper ? field.GetChild(FIELD_KIND_UPPER) : nullptr)
            halves.push_back(half);
    } else if (DraftedKindOf(field) >= 0) {
        halves.push_back(&field);
    }
    struct Drafting {
        M2dField* drafted;
        std::unique_ptr<MStlBase> mesh, copy;
    };
    std::vector<Drafting> runs;
    // Every mesh goes back to its slot, drafted only when all were.
    const auto giveBack = [&runs](bool drafted) {
        for (Drafting& r : runs)
            if (drafted && r.copy)
                r.drafted->SetGeneratedMesh(r.copy.release(), true);
            else
                r.drafted->SetGeneratedMesh(r.mesh.release(), true);
    };
    MtlDraftOutcome outcome = MtlDraftOutcome::NoWalls;
    for (M2dField* half : halves) {
        M2dField* drafted = half->GetChild(DraftedKindOf(*half));
        std::unique_ptr<MStlBase> mesh = drafted ? drafted->TakeGeneratedMesh(3) : nullptr;
        if (!mesh)
            continue;
        Drafting& r = runs.emplace_back(Drafting{drafted, std::move(mesh), nullptr});
        // On a copy: a refusal on the second half leaves the first as it was.
        std::unique_ptr<MStlBase> copy(r.mesh->Clone());
        copy->SetName(r.mesh->GetName());
        MtlCavityDraft draft;
        draft.angle = angle;
        draft.upper = half->GetKind() == FIELD_KIND_UPPER;
        draft.outside = outside;
        draft.referenceHeight = referenceHeight;
        switch (DraftCavityWalls(*copy, draft, progress)) {
        case MtlDraftOutcome::Drafted:
            r.copy = std::move(copy);
            outcome = MtlDraftOutcome::Drafted;
            break;
        case MtlDraftOutcome::NoWalls:
            break;
        case MtlDraftOutcome::Cancelled:
            giveBack(false);
            return MtlDraftOutcome::Cancelled;
        case MtlDraftOutcome::WallsWouldCross:
            giveBack(false);
            return MtlDraftOutcome::WallsWouldCross;
        }
    }
    giveBack(true);
    return outcome;
}
