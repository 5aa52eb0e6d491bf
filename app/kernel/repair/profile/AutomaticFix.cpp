#include "kernel/repair/profile/AutomaticFix.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/boolean/operator/MrtUnifyMesh.h"
#include "kernel/boolean/operator/MrtZeroTrianglesRemover.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/profile/EditRecord.h"
#include "kernel/repair/profile/NearUnion.h"
#include "kernel/repair/profile/TurnRecord.h"
#include "kernel/repair/fixes/DuplicateFaceRemoval.h"
#include "kernel/repair/fixes/MStlBaseOperatorFixNormals.h"
#include "kernel/repair/sharp/MStlOperatorSmallTrianglesFilter.h"
#include "kernel/mesh/tracking/MStlCallback.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Beyond this many passes every further one would repeat a pass of distance 0.
constexpr int32_t kMaxStitchPasses = 32;

// Profile angles of the normals and stitching steps count in whole degrees.
double WholeDegrees(float degrees)
{
    return std::trunc(double(degrees));
}

// Detaches the noise profile from the analyser also when a deletion throws.
class AttachedProfile {
public:
    AttachedProfile(MStlAnalyser& analyser, const MStlBaseOperatorFixerProfile* profile) : m_analyser(analyser)
    {
        m_analyser.profile = profile;
    }
    ~AttachedProfile() { m_analyser.profile = nullptr; }
    AttachedProfile(const AttachedProfile&) = delete;
    AttachedProfile& operator=(const AttachedProfile&) = delete;

private:
    MStlAnalyser& m_analyser;
};

// Keeps the shells as they are while their triangles go.
class HeldShells {
public:
    explicit HeldShells(MStlShellManager* manager) : m_manager(manager) { m_manager->SetSuspended(true); }
    ~HeldShells() { m_manager->SetSuspended(false); }
    HeldShells(const HeldShells&) = delete;
    HeldShells& operator=(const HeldShells&) = delete;

private:
    MStlShellManager* m_manager;
};

// A step needs both: a null mesh or profile leaves it out.
bool Ready(const AutomaticFixTarget& target)
{
    return target.mesh && target.profile;
}

} // namespace

void SetUpNormalsFixer(MStlBaseOperatorFixNormals& fixer, const AutomaticFixTarget& target)
{
    const MStlBaseOperatorFixerProfile& p = *target.profile;
    fixer.mesh = target.mesh;
    fixer.steps |= MStlBaseOperatorFixNormals::EDGE_BASED | MStlBaseOperatorFixNormals::GROUP_VOLUME;
    fixer.analysisOnly = false;
    fixer.edgeDistance = p.normals.tolerances.distance;
    fixer.edgeDelta = p.normals.tolerances.delta;
    fixer.edgeAngle = WholeDegrees(p.normals.tolerances.angle);
    fixer.edgeIterations = p.normals.tolerances.iterations;
    fixer.raycastSamples = uint32_t(std::max(p.normals.raycast.samples, 0));
}

void SetUpSharpTrianglesFilter(MStlOperatorSmallTrianglesFilter& filter, const AutomaticFixTarget& target)
{
    const FixProfileSharpTriangles& s = target.profile->sharpTriangles;
    filter.SetOperand(MStlOperand(target.mesh, MStlOperand::KIND_MESH));
    filter.distance = double(s.tolerances.distance);
    filter.angle = double(s.tolerances.angle);
    filter.maximumMove = 100000.0;
    filter.mode = s.mode;
}

namespace {
// The distance of the pass with divisor 2^k (k below 32).
int32_t StitchPassDistance(int32_t distance, int32_t k)
{
    return int32_t(int64_t(distance) / (int64_t(1) << k));
}
} // namespace

std::vector<int32_t> StitchPassDistances(int32_t distance, int32_t iterations)
{
    std::vector<int32_t> out;
    const int32_t n = std::min(iterations, kMaxStitchPasses);
    for (int32_t k = n - 1; k >= 0; --k)
        out.push_back(StitchPassDistance(distance, k));
    return out;
}

void SetUpStitchPass(MStlShellJoiner& joiner, const AutomaticFixTarget& target, int32_t k)
{
    const FixProfileBadEdges& b = target.profile->badEdges;
    const int32_t d = StitchPassDistance(b.tolerances.distance, std::clamp(k, 0, kMaxStitchPasses - 1));
    joiner.mesh = target.mesh;
    joiner.mode = b.stitchMarked ? MStlShellJoiner::STITCH_MARKED : MStlShellJoiner::STITCH;
    joiner.analysisOnly = false;
    joiner.distance = d;
    joiner.delta = d / 2;
    joiner.cosAngle = std::cos(WholeDegrees(b.tolerances.angle) * kPi / 180.0);
    joiner.passes = 1;
    joiner.weightExponent = 1;
    joiner.skipAlignedInAnalysis = true;
}

void RemoveDuplicateFacesStep(AutomaticFixTarget& target)
{
    if (!Ready(target))
        return;
    target.report.removedDuplicateFaces += int32_t(RemoveDuplicateFaces(*target.mesh).Removed());
}

void FixNormalsStep(AutomaticFixTarget& target)
{
    if (!Ready(target))
        return;
    target.mesh->RemoveZeroAreaTriangles(true);
    MStlBaseOperatorFixNormals fixer;
    SetUpNormalsFixer(fixer, target);
    // The removal has just computed every normal (and those of the triangles it split off).
    fixer.normalsSet = true;
    fixer.Run();
    target.report.reorientedShells += fixer.reorientedShellCount;
    fixer.Reset();
}

namespace {
// Every event by which a mesh tells of an edit to its triangles or points. A mesh tells
// that it was copied when a copy of it was made, which leaves it as it was.
constexpr int kEditEvents[] = {STL_EVENT_TRIANGLE_ADDED,   STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_CORNER_REPLACED,
                               STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_TRIANGLE_MOVED,   STL_EVENT_TRIANGLE_CREATED,
                               STL_EVENT_CLEARED,          STL_EVENT_TRANSLATED,       STL_EVENT_SCALED,
                               STL_EVENT_TRANSFORMED,      STL_EVENT_POINT_MOVED,      STL_EVENT_POINT_REPLACED,
                               STL_EVENT_NORMALS_INVERTED};

// Whether the mesh told of any edit while it watched.
class EditSeen : public MStlCallback {
public:
    explicit EditSeen(MStlBase* mesh)
    {
        Attach(mesh);
        for (int event : kEditEvents)
            Subscribe(event);
    }
    ~EditSeen() override { UnsubscribeAll(); }
    void Notify(int, void*) override { m_seen = true; }
    bool Seen() const { return m_seen; }

private:
    bool m_seen = false;
};

// A profile that asks for it gets the stitching distance the mesh suggests.
void EstimateStitchTolerances(AutomaticFixTarget& target)
{
    FixProfileBadEdges& b = target.profile->badEdges;
    if (b.selfEstimate) {
        b.tolerances.distance = GetMeshAnalyser(target.mesh).EstimateStitchDistance();
        b.tolerances.iterations = 4;
    }
}
} // namespace

void StitchStep(AutomaticFixTarget& target)
{
    if (!Ready(target))
        return;
    EstimateStitchTolerances(target);
    const FixProfileBadEdges& b = target.profile->badEdges;
    const int32_t n = std::min(b.tolerances.iterations, kMaxStitchPasses);
    // Each pass stitches by the normals, with no zero-area triangle left. After a removal that
    // found none and a pass that changed nothing, the next removal would compute the same
    // normals and again find none: it is left out.
    bool normalsSet = false;
    for (int32_t k = n - 1; k >= 0; --k) {
        MStlShellJoiner joiner;
        if (!normalsSet)
            normalsSet = !target.mesh->RemoveZeroAreaTriangles(true);
        SetUpStitchPass(joiner, target, k);
        EditSeen seen(target.mesh);
        const uint32_t triangles = target.mesh->CountTriangles();
        joiner.Run();
        normalsSet = normalsSet && !seen.Seen() && target.mesh->CountTriangles() == triangles;
    }
}

std::vector<uint32_t> FindNoiseShells(MStlBase* mesh)
{
    MStlShellManager* manager = mesh ? MStlShellManager::Get(mesh) : nullptr;
    if (!manager)
        return {};
    MStlBaseOperatorFixerProfile noiseProfile;
    noiseProfile.shells.noiseMark = true;
    MStlAnalyser& analyser = GetMeshAnalyser(mesh);
    AttachedProfile attached(analyser, &noiseProfile);
    analyser.GetNoiseShellsCount();
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, manager);
    std::vector<uint32_t> noise;
    for (const MMShell* s : shells)
        if (s->IsMarked())
            noise.push_back(s->GetIndex());
    return noise;
}

void RemoveNoiseShellsStep(AutomaticFixTarget& target)
{
    if (!Ready(target))
        return;
    MStlShellManager* manager = MStlShellManager::Get(target.mesh);
    if (!manager)
        return;
    const std::vector<uint32_t> noise = FindNoiseShells(target.mesh);
    HeldShells held(manager);
    std::vector<bool> chosen(manager->GetCollectionCount(), false);
    for (uint32_t index : noise)
        if (index < chosen.size())
            chosen[index] = true;
    manager->DeleteCollectionsTriangles(chosen);
    target.report.removedNoiseShells += int32_t(noise.size());
}

int32_t RemoveSliverShells(MStlBase* mesh)
{
    MStlShellManager* manager = mesh ? MStlShellManager::Get(mesh) : nullptr;
    if (!manager)
        return 0;
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, manager);
    // One walk of the mesh for all of them, never one per shell.
    std::vector<bool> chosen(manager->GetCollections().size(), false);
    size_t slivers = 0;
    for (const MMShell* s : shells)
        if (s->GetCount() && s->GetOpenEdgeCount() == 0 && 2 * std::fabs(s->GetVolume()) < s->GetArea() &&
            s->GetIndex() < chosen.size()) {
            chosen[s->GetIndex()] = true;
            ++slivers;
        }
    if (slivers == 0 || slivers == shells.size())
        return 0;
    HeldShells held(manager);
    manager->DeleteCollectionsTriangles(chosen);
    return int32_t(slivers);
}

namespace {
// What a union did to the shells, into the report; the shells without volume beside the
// body go. Returns how many went. A result `measured` as one sound body has no other shell.
int32_t TidyUnitedShells(AutomaticFixTarget& target, int64_t before, const MeshSoundness* measured = nullptr)
{
    if (measured && measured->Sound() && measured->bodies == 1) {
        target.report.unitedShells += int32_t(std::max<int64_t>(0, before - 1));
        return 0;
    }
    const int32_t slivers = RemoveSliverShells(target.mesh);
    target.report.removedSliverShells += slivers;
    const int64_t after = MStlShellManager::GetShellCount(MStlShellManager::Get(target.mesh));
    target.report.unitedShells += int32_t(std::max<int64_t>(0, before - after));
    return slivers;
}

// The union of the mesh with itself. Bodies that only cross each other are cut where their
// boxes meet (unless `near` is false), and a closed part that was `united` before some
// triangles changed is cut only near what changed; the rest of the part stays as it is. The
// measure of that result comes back when nothing changed it after. `beforeWhole` is called
// before the whole part is united, where neither shortcut stands.
std::optional<MeshSoundness> Unite(AutomaticFixTarget& target, const UnitedTriangles* united = nullptr, bool near = true,
                                   const std::function<void()>& beforeWhole = {})
{
    const int64_t before = MStlShellManager::GetShellCount(MStlShellManager::Get(target.mesh));
    RemoveZeroTrianglesExact(target.mesh);
    std::optional<MeshSoundness> measured;
    MeshSoundness result;
    if (united ? UniteWhereChanged(*target.mesh, *united, result)
               : near && before > 1 && UniteWhereBodiesMeet(*target.mesh, result))
        measured = result;
    else {
        if (beforeWhole)
            beforeWhole();
        UnifyMesh(target.mesh, nullptr, CountMarkedCrossings);
    }
    if (TidyUnitedShells(target, before, measured ? &*measured : nullptr) != 0)
        measured.reset();
    return measured;
}

// The union where the bodies meet and nothing else: its result's measure, sound; empty with
// the part given back (its triangles' order aside).
std::optional<MeshSoundness> UniteWhereBodiesMeetOnly(AutomaticFixTarget& target)
{
    const int64_t before = MStlShellManager::GetShellCount(MStlShellManager::Get(target.mesh));
    MeshSoundness measured;
    if (before < 2 || !UniteWhereBodiesMeet(*target.mesh, measured))
        return std::nullopt;
    // Shells going whole leave the rest as sound as it was.
    if (TidyUnitedShells(target, before, &measured) != 0)
        measured = MeasureSoundness(*target.mesh);
    return measured;
}

// Whether the profile's conditional union lets the mesh be united.
bool UnionAllowed(AutomaticFixTarget& target, const MeshSoundness* now)
{
    if (!target.profile->triangles.conditionalUnify)
        return true;
    // Only a crossing at an edge not used once each way stops the boolean: a part measured
    // closed, manifold and consistently oriented has none.
    const bool balanced =
        now && now->triangles > 0 && now->openEdges == 0 && now->nonManifoldEdges == 0 && now->misorientedEdges == 0;
    if (!balanced && !GetMeshAnalyser(target.mesh).CanBeBooleaned())
        return false;
    return target.mesh->GetProperties().GetStatistics().volume > 0;
}

bool Unify(AutomaticFixTarget& target, std::optional<MeshSoundness>* measured, const MeshSoundness* now, bool near)
{
    if (!Ready(target) || !UnionAllowed(target, now))
        return false;
    std::optional<MeshSoundness> result = Unite(target, nullptr, near);
    if (measured)
        *measured = result;
    return true;
}
} // namespace

bool UnifyStep(AutomaticFixTarget& target, std::optional<MeshSoundness>* measured, const MeshSoundness* now)
{
    return Unify(target, measured, now, true);
}

void SharpTrianglesStep(AutomaticFixTarget& target)
{
    if (!Ready(target))
        return;
    MStlOperatorSmallTrianglesFilter filter;
    SetUpSharpTrianglesFilter(filter, target);
    filter.Run();
}

bool HoleFillingFindsNothing(const AutomaticFixTarget& target)
{
    // The filling's own first look: no border, nothing to fill.
    return !Ready(target) || target.mesh->GetSurfaceBorder(true).GetCount() == 0;
}

bool SharpTrianglesFindNothing(const AutomaticFixTarget& target)
{
    if (!Ready(target))
        return true;
    MStlOperatorSmallTrianglesFilter filter;
    SetUpSharpTrianglesFilter(filter, target);
    return filter.FindsNoSharpTriangle();
}

const wchar_t* AutomaticFixStepName(AutomaticFixStep step)
{
    // In the order of the steps.
    static const wchar_t* const names[kAutomaticFixStepCount] = {
        L"Duplicate face removal", L"Normal fixing", L"Stitching",   L"Noise shell removal",
        L"Hole filling",           L"Unification",   L"Small triangle filtering", L"Noise shell removal after the filter"};
    const int32_t i = int32_t(step);
    return i >= 0 && i < kAutomaticFixStepCount ? names[i] : L"A repair step";
}

std::wstring DescribeUndoneStep(const UndoneFixStep& undone)
{
    return std::wstring(AutomaticFixStepName(undone.step)) + L" made the part worse and was undone";
}

namespace {

// Whether anything of the mesh changed since the watch began, and where.
class ChangeWatch : public EditSeen {
public:
    explicit ChangeWatch(MStlBase* mesh) : EditSeen(mesh) {}
    void Notify(int event, void* data) override
    {
        m_changed = true;
        m_onlyRemovedOrTurned = m_onlyRemovedOrTurned && (event == STL_EVENT_TRIANGLE_REMOVED ||
                                                          event == STL_EVENT_TRIANGLE_INVERTED ||
                                                          event == STL_EVENT_NORMALS_INVERTED);
        switch (event) {
        case STL_EVENT_TRIANGLE_REMOVED:
        case STL_EVENT_TRIANGLE_INVERTED:
            // Nothing left can cross anything new.
            Edit(static_cast<MStlEventTriangle*>(data)->triangle);
            break;
        case STL_EVENT_NORMALS_INVERTED:
            m_editedEverywhere = true;
            break;
        case STL_EVENT_TRIANGLE_ADDED:
        case STL_EVENT_TRIANGLE_MOVED:
            Add(static_cast<MStlEventTriangle*>(data)->triangle);
            break;
        case STL_EVENT_TRIANGLE_CREATED:
            Add(static_cast<MStlEventTriangleCreated*>(data)->triangle);
            break;
        case STL_EVENT_CORNER_REPLACED:
            Add(static_cast<MStlEventCorner*>(data)->triangle);
            break;
        case STL_EVENT_POINT_MOVED:
            AddFan(static_cast<MStlEventPointMoved*>(data)->point);
            break;
        case STL_EVENT_POINT_REPLACED:
            AddFan(static_cast<MStlEventPointReplaced*>(data)->oldPoint);
            AddFan(static_cast<MStlEventPointReplaced*>(data)->replacement);
            break;
        default:
            m_everywhere = true;
            break;
        }
    }
    bool Changed() const { return m_changed; }
    // Nothing but triangles taken away or turned over: what was free of crossings stays so.
    bool OnlyRemovedOrTurned() const { return m_onlyRemovedOrTurned; }
    // The triangles added or with a corner moved or replaced (some may be gone since); null
    // when the whole mesh may have changed.
    const std::vector<const MStlTriangle*>* Touched() const { return m_everywhere ? nullptr : &m_touched; }
    // Besides those, the triangles removed or turned over: every triangle whose edges or
    // volume may differ. Null when the whole mesh may have changed.
    std::optional<std::vector<const MStlTriangle*>> Edited() const
    {
        if (m_everywhere || m_editedEverywhere)
            return std::nullopt;
        std::vector<const MStlTriangle*> all = m_touched;
        all.insert(all.end(), m_edited.begin(), m_edited.end());
        return all;
    }

private:
    void Add(const MStlTriangle* t)
    {
        if (t)
            m_touched.push_back(t);
        else
            m_everywhere = true;
    }
    void Edit(const MStlTriangle* t)
    {
        if (t)
            m_edited.push_back(t);
        else
            m_editedEverywhere = true;
    }
    // Every triangle on a point that moved: found by its fan, while the mesh keeps fans.
    void AddFan(const MStlPoint* p)
    {
        MStlBase* mesh = GetMesh();
        if (!p || !mesh || !mesh->GetKeepFans() || (p->fanCount && !p->fan)) {
            m_everywhere = true;
            return;
        }
        m_touched.insert(m_touched.end(), p->fan, p->fan + p->fanCount);
    }

    bool m_changed = false;
    bool m_onlyRemovedOrTurned = true;
    bool m_everywhere = false;
    bool m_editedEverywhere = false;
    std::vector<const MStlTriangle*> m_touched;
    std::vector<const MStlTriangle*> m_edited;
};

// The duplicate-face step merges coincident points before it looks for copies: where the
// point list (in the order that step walks it) has no two equal neighbours, it only removes
// triangles and computes normals, which a record of triangles takes back; otherwise the
// merge lets points go as well, which a record of points takes back.
bool NoCoincidentPoints(MStlBase& mesh)
{
    MStlPointContainer& c = mesh.GetPointContainer();
    // The merge would sort the list first: not a triangle edit.
    if (!c.IsSorted() && c.GetMode() != 0)
        return false;
    const MStlPoint* previous = nullptr;
    for (const MStlPoint* p = c.GetHead(); p; p = p->Next()) {
        if (previous && previous->x == p->x && previous->y == p->y && previous->z == p->z)
            return false;
        previous = p;
    }
    return true;
}

// How a judged step is taken back when its result is worse.
enum class StepUndo {
    Copy,  // from a copy of the whole part
    Turns, // the normals step: by its turns, or where a triangle has zero area by its edits
    Edits, // a step that only adds, removes, turns or re-corners triangles: by its edits
    Points, // a step that also adds, moves and merges points: by its edits of both
};

// The duplicate-face step's record: of points where its merge has coincident points to join.
// A merge that sorts the list first reorders every point: the copy takes that back.
StepUndo DuplicateFacesUndo(MStlBase& mesh)
{
    const MStlPointContainer& c = mesh.GetPointContainer();
    if (!c.IsSorted() && c.GetMode() != 0)
        return StepUndo::Copy;
    return NoCoincidentPoints(mesh) ? StepUndo::Edits : StepUndo::Points;
}

// Runs the steps one by one, each measured against what it was given; a step that made
// the mesh worse is taken back with what it wrote into the report.
class StepJudge {
public:
    explicit StepJudge(AutomaticFixTarget& target) : m_target(target)
    {
        if (target.judgeSteps)
            m_current = MeasureSoundness(*target.mesh, false, false, nullptr, &m_record);
        target.report.input = m_current;
    }
    ~StepJudge() = default;
    StepJudge(const StepJudge&) = delete;
    StepJudge& operator=(const StepJudge&) = delete;

    // True when the step's result stands. A step that is recorded (`undo` not Copy) is
    // taken back by its record: the copy of a large part costs more than the step.
    template <class Step>
    bool Run(AutomaticFixStep which, Step&& step, StepUndo undo = StepUndo::Copy)
    {
        if (!m_target.judgeSteps) {
            step();
            return true;
        }
        MStlBase& mesh = *m_target.mesh;
        MStlBase before;
        // Where a triangle has zero area the step also removes it and splits its
        // neighbours: the edits are recorded instead of the turns.
        TurnRecord turns;
        EditRecord edits;
        const bool turnsOnly = undo == StepUndo::Turns && turns.Begin(mesh);
        bool recorded = turnsOnly || (undo != StepUndo::Copy && edits.Begin(mesh, undo == StepUndo::Points));
        const auto swap = [&] { turnsOnly ? turns.Swap() : edits.Swap(); };
        if (!recorded) {
            before.CopyFrom(mesh);
            m_before = &before;
        }
        // A recorded step that asks for the part as it was given it gets a copy made from
        // the record, and is judged by that copy from then on.
        m_edits = recorded && !turnsOnly ? &edits : nullptr;
        m_lateBefore = &before;
        m_switchedToCopy = m_recordLost = false;
        m_measured.reset();
        AutomaticFixReport report = m_target.report;
        const uint32_t triangles = mesh.CountTriangles();
        bool changed = false;
        bool stillFree = false;
        // On a part free of crossings, only what the step touched can cross anything.
        std::optional<std::vector<const MStlTriangle*>> touched;
        std::optional<std::vector<const MStlTriangle*>> edited;
        {
            ChangeWatch watch(&mesh);
            step();
            changed = watch.Changed() || mesh.CountTriangles() != triangles;
            stillFree = watch.OnlyRemovedOrTurned() && mesh.CountTriangles() <= triangles &&
                        m_current.crossingTriangles == 0;
            if (m_current.crossingTriangles == 0 && watch.Touched())
                touched.emplace(*watch.Touched());
            edited = watch.Edited();
        }
        m_before = nullptr;
        m_edits = nullptr;
        recorded = recorded && !m_switchedToCopy;
        // Nothing but turns and triangle edits can happen in a recorded step; were it
        // otherwise, the record could not give the part back and must not touch what the
        // step may have removed: the result then stands as measured.
        const bool exact = !m_recordLost && (!recorded || (turnsOnly ? turns.End() : edits.End()));
        assert(exact);
        if (!changed)
            return true;
        // A recorded step keeps what it removed aside, so that every triangle it edited can
        // still be read: only then are the counts brought up to date from its edits alone.
        MeshSoundness after;
        bool local = false;
        if (m_measured) {
            after = *m_measured;
            m_record.Clear();
        } else {
            const std::vector<const MStlTriangle*>* changedOnes = touched ? &*touched : nullptr;
            local = recorded && exact && edited &&
                    MeasureEditedSoundness(mesh, m_record, *edited, after, stillFree, false, changedOnes);
            if (!local)
                after = MeasureSoundness(mesh, stillFree, false, changedOnes, &m_record);
        }
        if (m_target.judged)
            m_target.judged(which, after, local);
        if (!exact) {
            m_current = after;
            m_atInput = false;
            return true;
        }
        // The crossings are counted only where both sides have some.
        constexpr int64_t kSome = MeshSoundness::kUncounted;
        if (after.crossingTriangles == kSome && m_current.crossingTriangles != 0)
            after.crossingTriangles = CountCrossingTriangles(mesh);
        if (m_current.crossingTriangles == kSome && after.crossingTriangles != 0) {
            if (recorded) {
                swap();
                m_current.crossingTriangles = CountCrossingTriangles(mesh);
                swap();
                GetMeshAnalyser(&mesh).InvalidateAll();
            } else {
                m_current.crossingTriangles = CountCrossingTriangles(before);
            }
            if (m_atInput)
                report.input.crossingTriangles = m_target.report.input.crossingTriangles = m_current.crossingTriangles;
        }
        const SoundnessLoss loss = CompareSoundness(m_current, after);
        if (loss == SoundnessLoss::None) {
            m_current = after;
            m_atInput = false;
            return true;
        }
        // The record holds the result now: the part as it was is measured whole next time.
        m_record.Clear();
        if (recorded)
            swap();
        else
            mesh.CopyFrom(before);
        GetMeshAnalyser(&mesh).InvalidateAll();
        m_target.report = report;
        m_target.report.undoneSteps.push_back(UndoneFixStep{which, loss});
        return false;
    }

    // The measure of the mesh as it stands (as given when nothing is judged).
    const MeshSoundness& Current() const { return m_current; }
    // The same with the crossings counted.
    const MeshSoundness& Counted()
    {
        if (m_current.crossingTriangles == MeshSoundness::kUncounted) {
            m_current.crossingTriangles = CountCrossingTriangles(*m_target.mesh);
            if (m_atInput)
                m_target.report.input.crossingTriangles = m_current.crossingTriangles;
        }
        return m_current;
    }
    // While a step runs: the mesh as the step was given it (null when nothing is judged, or
    // where the record of the step can no longer give it).
    MStlBase* Before()
    {
        if (m_before || !m_edits)
            return m_before;
        EditRecord& edits = *m_edits;
        m_edits = nullptr;
        if (!edits.End()) {
            m_recordLost = true;
            return nullptr;
        }
        MStlBase& mesh = *m_target.mesh;
        edits.Swap();
        m_lateBefore->CopyFrom(mesh);
        edits.Swap();
        // What the step goes on to do is not recorded: the copy takes it back.
        edits.Drop();
        GetMeshAnalyser(&mesh).InvalidateAll();
        m_switchedToCopy = true;
        m_before = m_lateBefore;
        return m_before;
    }
    // A step that measured its own result hands the measure over, to be judged by it.
    void TakeMeasure(const MeshSoundness& measured) { m_measured = measured; }
    // A step run without the judge whose result is sound (worse than nothing on any count)
    // stands with its measure.
    void Accept(AutomaticFixStep which, const MeshSoundness& measured)
    {
        m_record.Clear();
        if (m_target.judged)
            m_target.judged(which, measured, false);
        m_current = measured;
        m_atInput = false;
    }
    // The mesh's triangles were made anew as they were: the next measure is a whole one.
    void Forget() { m_record.Clear(); }

private:
    AutomaticFixTarget& m_target;
    MeshSoundness m_current;
    MStlBase* m_before = nullptr;
    // While a recorded step runs: its record, the copy to make from it when asked, and
    // whether it was made (or the record found unable to give the part back).
    EditRecord* m_edits = nullptr;
    MStlBase* m_lateBefore = nullptr;
    bool m_switchedToCopy = false;
    bool m_recordLost = false;
    std::optional<MeshSoundness> m_measured;
    // What the measure of the mesh as it stands keeps for measuring a step's edits alone.
    SoundnessRecord m_record;
    // No step has changed the mesh yet: the current measure is the input's.
    bool m_atInput = true;
};

// The sharp-triangle filter, and after a union the repair of what its moves made cross.
void FilterSharpTriangles(AutomaticFixTarget& target, bool unified, StepJudge& judge)
{
    // The union's result by its triangles, for cutting only what the filter changed; as a
    // part, for when the filter spoils it, a copy of its own where nothing is judged, else
    // the judge's (made only when asked for, from the step's record).
    std::optional<UnitedTriangles> unitedTriangles;
    std::unique_ptr<MStlBase> own;
    if (unified) {
        unitedTriangles.emplace(*target.mesh);
        if (!target.judgeSteps) {
            own = std::make_unique<MStlBase>();
            own->CopyFrom(*target.mesh);
        }
    }
    const auto united = [&own, &judge]() { return own ? own.get() : judge.Before(); };
    bool filtered = false;
    // On a union's result free of crossings, only what the filter moved or added can cross.
    std::optional<std::vector<const MStlTriangle*>> touched;
    {
        ChangeWatch watch(target.mesh);
        SharpTrianglesStep(target);
        filtered = watch.Changed();
        if (target.judgeSteps && judge.Current().crossingTriangles == 0 && watch.Touched())
            touched.emplace(*watch.Touched());
    }
    // What the union left stands when the filter moved nothing and the judge found it free
    // of crossings.
    if (!unified || (!filtered && target.judgeSteps && judge.Current().crossingTriangles == 0))
        return;
    // The filter moves corners by small amounts, which can make triangles near the cut
    // curves of the union cross again: the union cuts what the filter left crossing. The
    // measure that finds nothing crossing is the judge's too; where it finds some, the union
    // needs no count of them (the exact count costs as much as a union of a large part).
    int64_t crossing = MeshSoundness::kUncounted;
    std::optional<MeshSoundness> measured;
    if (target.judgeSteps) {
        measured = MeasureSoundness(*target.mesh, false, false, touched ? &*touched : nullptr);
        if (measured->crossingTriangles == 0) {
            judge.TakeMeasure(*measured);
            return;
        }
        crossing = measured->crossingTriangles;
    } else {
        crossing = GetMeshAnalyser(target.mesh).GetIntersectingTrianglesCount();
    }
    if (crossing != 0) {
        // A closed part that the filter only made cross is cut where the filter moved it.
        const bool closedAsUnited = measured && measured->openEdges == 0 && measured->nonManifoldEdges == 0 &&
                                    measured->misorientedEdges == 0 && judge.Current().Sound();
        // The whole union is not recorded: the judge's copy is made before it.
        const std::optional<MeshSoundness> own =
            Unite(target, closedAsUnited ? &*unitedTriangles : nullptr, true, [&united] { united(); });
        // Where the cut curves run through slivers thinner than the grid, the new points'
        // rounding makes crossings again: a sound mesh with sharp triangles is worth more
        // than one with smooth but crossing ones. Mostly the union leaves nothing crossing,
        // which the quick proof shows without the exact count; its measure is then the
        // judge's.
        std::optional<MeshSoundness> again;
        int64_t left = -1;
        if (target.judgeSteps) {
            again = own ? *own : MeasureSoundness(*target.mesh);
            left = again->crossingTriangles;
        } else {
            left = GetMeshAnalyser(target.mesh).GetIntersectingTrianglesCount();
        }
        if (left != 0) {
            // The judge counted what the first union left when it had to.
            const int64_t counted = judge.Current().crossingTriangles;
            MStlBase* back = target.judgeSteps && counted >= 0 ? nullptr : united();
            const int64_t before = !back ? (target.judgeSteps && counted >= 0 ? counted : -1)
                                         : GetMeshAnalyser(back).GetIntersectingTrianglesCount();
            if (before >= 0 && (left < 0 || before < left) && (back || (back = united()))) {
                target.mesh->CopyFrom(*back);
                GetMeshAnalyser(target.mesh).InvalidateAll();
                target.report.sharpFilterUndone = true;
                return;
            }
        }
        if (again)
            judge.TakeMeasure(*again);
    }
}

} // namespace

AutomaticFixReport RunAutomaticFix(AutomaticFixTarget& target)
{
    target.report = AutomaticFixReport{};
    if (!Ready(target))
        return target.report;
    const FixProfileAutomatic& a = target.profile->automatic;
    StepJudge judge(target);
    const MeshSoundness& now = judge.Current();
    // What the measure shows to be in order, a step has nothing to mend in; it is left out
    // (with the mesh copy its judging would take). Every edge joining two faces the same way
    // and nothing crossing: no open side to stitch, no hole to fill.
    const auto closed = [&] {
        return target.judgeSteps && now.triangles > 0 && now.openEdges == 0 && now.nonManifoldEdges == 0 &&
               now.misorientedEdges == 0 && now.crossingTriangles == 0;
    };
    // Besides, every body outward and apart from the others: nothing to turn over either.
    const auto settled = [&] { return closed() && now.Sound() && now.outwardBodiesApart; };
    // A part proved free of crossings has no two faces on the same corners.
    const bool provedFree = target.judgeSteps && now.crossingTriangles == 0;
    if ((a.normals || a.stitch || a.holes) && !provedFree)
        judge.Run(AutomaticFixStep::DuplicateFaces, [&] { RemoveDuplicateFacesStep(target); },
                  target.judgeSteps ? DuplicateFacesUndo(*target.mesh) : StepUndo::Copy);
    if (a.normals && !settled())
        judge.Run(AutomaticFixStep::Normals, [&] { FixNormalsStep(target); }, StepUndo::Turns);
    if (a.stitch && closed())
        EstimateStitchTolerances(target);
    else if (a.stitch)
        judge.Run(AutomaticFixStep::Stitching, [&] { StitchStep(target); }, StepUndo::Points);
    // Shells go by their triangles alone: their points stay in the list.
    if (a.removeNoiseShellsBeforeHoles)
        judge.Run(AutomaticFixStep::NoiseShells, [&] { RemoveNoiseShellsStep(target); }, StepUndo::Edits);
    // Where a step would find nothing to mend, it is not run, so it takes no copy either.
    if (a.holes && !closed() && !(target.judgeSteps && HoleFillingFindsNothing(target)))
        judge.Run(AutomaticFixStep::HoleFilling, [&] { FillHolesByProfile(target.mesh, *target.profile); },
                  StepUndo::Points);
    bool unified = false;
    if (a.unify && Ready(target) && settled()) {
        // Nothing crosses and no body lies in or against another: the union would give the
        // part back as it is, so only its sliver shells go (of a single body none does). The
        // filter after it still unites what it makes cross.
        if (now.bodies > 1)
            judge.Run(AutomaticFixStep::Unification,
                      [&] { target.report.removedSliverShells += RemoveSliverShells(target.mesh); },
                      StepUndo::Edits);
        unified = true;
    } else if (a.unify) {
        // Where the measure cannot trust the part's volume (as where it crosses itself), a
        // sound result is worse on no count: the union where the bodies meet stands, once
        // it comes out sound, without the copy the judge would take it back by.
        const bool nearFirst = target.judgeSteps && !now.VolumeTrusted() && Ready(target) && UnionAllowed(target, &now);
        if (nearFirst) {
            if (const std::optional<MeshSoundness> measured = UniteWhereBodiesMeetOnly(target)) {
                judge.Accept(AutomaticFixStep::Unification, *measured);
                unified = true;
            } else {
                judge.Forget();
            }
        }
        if (!unified && !judge.Run(AutomaticFixStep::Unification, [&] {
                std::optional<MeshSoundness> measured;
                unified = Unify(target, &measured, target.judgeSteps ? &now : nullptr, !nearFirst);
                if (measured && target.judgeSteps)
                    judge.TakeMeasure(*measured);
            }))
            unified = false;
    }
    // After a union the filter step also cuts what is still crossing.
    if (a.sharpTriangles && !(target.judgeSteps && (!unified || now.crossingTriangles == 0) &&
                              SharpTrianglesFindNothing(target)))
        judge.Run(AutomaticFixStep::SharpTriangles, [&] { FilterSharpTriangles(target, unified, judge); },
                  StepUndo::Points);
    if (a.removeNoiseShellsAfterFilter)
        judge.Run(AutomaticFixStep::NoiseShellsAfterFilter, [&] { RemoveNoiseShellsStep(target); },
                  StepUndo::Edits);
    target.report.result = judge.Counted();
    return target.report;
}
