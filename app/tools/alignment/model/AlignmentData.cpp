/*
 * Assembles alignment constraints one at a time, has the solver turn each into a rigid motion, and
 * applies it to a part with its group or to a coordinate system. The pick setters fill m_current,
 * ExecuteInstruction solves it and hands it to m_executed, and the state in kind is reported
 * through the host's notify. Undo has two levels: within a batch the remaining constraints are
 * solved afresh, while the batch as a whole has one snapshot in the operation manager. The marks
 * in m_marks tell UndoStep which of the two comes next.
 */
#include "alignment/model/AlignmentData.h"

#include <algorithm>

#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "kernel/geometry/alignment/MCoordinateFrame.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/PropertyCollection.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Format.h"
#include "alignment/model/AlignEntities.h"

namespace Alignment {

namespace {

const wchar_t* const kPropertyName = L"AlignData";

CorvanCore::Database* AppDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

void ClearMarking(CorvanCore::Part* part)
{
    if (part)
        if (CorvanCore::StlMarking* marking = part->GetMarking())
            marking->UnmarkAll();
}

void RedrawAllViews()
{
    if (CCorvanDoc* doc = CCorvanDoc::GetCurrent())
        doc->UpdateAllViews(nullptr);
}

MMTransformMatrix AsMatrix(const MMFloatTransform& t)
{
    MMTransformMatrix m;
    t.ToMatrix(m);
    return m;
}

} // namespace

AlignmentHost& GetAlignmentHost()
{
    static AlignmentHost host{
        [](CorvanCore::MAlignData* data, bool post) {
            CWnd* main = AfxGetMainWnd();
            if (!main || !main->m_hWnd)
                return;
            // A posted message may arrive after the alignment is gone (the frame removes it
            // at once when the user leaves the tool): it carries a copy of what the view reads.
            static CorvanCore::MAlignData lastPosted;
            if (post) {
                // The parameter has the base record's type, so only that part is copied and
                // nothing of the solver or the instructions. The buffer is static because the
                // message carries just its address; a second post before the first is handled
                // overwrites it, and the receiver then reads the newer state.
                lastPosted = *data;
                main->PostMessage(kAlignmentChanged, reinterpret_cast<WPARAM>(&lastPosted), 0);
            } else {
                main->SendMessage(kAlignmentChanged, reinterpret_cast<WPARAM>(data), 0);
            }
        },
        [](uint32_t textId, uint32_t type) { return AfxMessageBox(UINT(textId), UINT(type)); },
        [] {
            if (CCorvanDoc* doc = CCorvanDoc::GetCurrent())
                doc->SetModifiedAndRefresh();
        },
        [] { RedrawAllViews(); },
        [] {
            CCorvanDoc* document = CCorvanDoc::GetCurrent();
            if (!document || !document->GetQuotationData())
                return;
            if (const auto& invalidate = CorvanCore::GetPartOperationServices().invalidateQuotation)
                invalidate();
            if (IToolingFrame* frame = GetToolingFrame())
                frame->ForgetQuotationToolSheets();
        },
    };
    return host;
}

MAlignData::MAlignData(CorvanCore::DataSet* set) : m_set(set)
{
    kind = Idle;
    flag = false;
    // This has to be read before the start step is recorded, since Reject treats only start steps
    // numbered above it as its own. With a counter of 7 here, a start step numbered 5 from an
    // earlier alignment is left alone.
    if (OperationManager* manager = GetGlobalOperationManager())
        m_sequenceAtStart = manager->GetSequenceCounter();
}

MAlignData::~MAlignData() = default;

void MAlignData::Notify(bool post)
{
    if (const auto& notify = GetAlignmentHost().notify)
        notify(this, post);
}

void MAlignData::SetTarget(AlignTarget target)
{
    m_target = target;
    flag = target == TargetCoordinateSystem;
}

// Also serves to pick again: the old entity is dropped and its part's marking removed before the
// notification, so the receiver finds no outdated entity. AsPicked gives null for an entity taken
// from a coordinate system, which has no part to unmark.
void MAlignData::SetFirstEntityKind(int32_t k)
{
    firstKind = k;
    if (m_current && m_current->moving) {
        if (m_target == TargetParts)
            if (const MAlignEntity* picked = AsPicked(m_current->moving.get()))
                ClearMarking(picked->part);
        m_current->moving.reset();
        GetAlignmentHost().updateViews();
    }
    kind = PickFirst;
    Notify();
}

void MAlignData::SetSecondEntityKind(int32_t k)
{
    secondKind = k;
    if (m_current && m_current->fixed) {
        // The target is not checked here, unlike for the first entity: the reference may lie on a
        // part even while a coordinate system is aligned. A reference without a part passes null,
        // which ClearMarking ignores.
        if (const MAlignEntity* picked = AsPicked(m_current->fixed.get()))
            ClearMarking(picked->part);
        m_current->fixed.reset();
        GetAlignmentHost().updateViews();
    }
    kind = PickSecond;
    Notify();
}

void MAlignData::SetFirstEntity(std::unique_ptr<MAlignEntityBase> entity)
{
    if (!m_current)
        m_current = std::make_unique<MAlignInstruction>();
    m_current->moving = std::move(entity);
    kind = FirstPicked;
    Notify();
}

void MAlignData::SetSecondEntity(std::unique_ptr<MAlignEntityBase> entity)
{
    if (!m_current)
        m_current = std::make_unique<MAlignInstruction>();
    m_current->fixed = std::move(entity);
    kind = SecondPicked;
    Notify();
}

void MAlignData::StartInstruction()
{
    m_current = std::make_unique<MAlignInstruction>();
    // The target and startSystem must be set before this call, as the solver gets the start
    // system's frame here. NewSolver carries the motion and the flag over to later solvers.
    if (m_target == TargetCoordinateSystem && startSystem) {
        MMFloatTransform start;
        start.SetFromMatrix(startSystem->frame);
        m_solver->SetCoordinateSystemMotion(start);
        m_solver->SetCoordinateSystemFlag(true);
    }
    kind = Ready;
}

void MAlignData::MoveTarget(CorvanCore::Part* part, const MMTransformMatrix& move)
{
    if (m_target == TargetCoordinateSystem) {
        if (targetSystem) {
            MCoordinateFrame frame;
            frame.SetFromMatrix(targetSystem->frame);
            MMFloatTransform t;
            t.SetFromMatrix(move);
            TransformFrame(frame, t);
            frame.ToMatrix(targetSystem->frame);
        }
        return;
    }
    if (!part)
        return;
    // The group's members replace the single part instead of being added to it, so the picked part
    // is moved once and its partners keep their distance.
    std::vector<CorvanCore::Part*> parts{part};
    if (const std::shared_ptr<CorvanCore::Group>& group = part->GetGroup(); group && !group->GetMembers().empty())
        parts = group->GetMembers();
    CorvanCore::Database* database = AppDatabase();
    // GetOrCreate could make a manager where there is none, so it is asked only when the main data
    // set holds a coordinate system.
    Corvan::CoordinateSystemManager* systems =
        database && Corvan::CountCoordinateSystems(database->GetMainDataSet()) > 0
            ? Corvan::CoordinateSystemManager::GetOrCreate(database)
            : nullptr;
    const auto& measurements = CorvanCore::GetPartOperationServices().updateMeasurements;
    for (CorvanCore::Part* member : parts) {
        member->ApplyTransform(move);
        if (systems)
            systems->TransformAttachedSystems(member, move);
        if (measurements) {
            CorvanCore::MeasurementUpdateRecord record;
            record.transform = move;
            measurements(41, member, m_set, record);
        }
        member->InvalidateBoundingBoxes();
    }
}

// Returns false silently while an entity is missing, and with a message when the solver fails; in
// both cases nothing moves and no mark is added. On success the target moves by the motion that
// the solver wrote into the instruction.
bool MAlignData::ExecuteInstruction(const MAlignOperation& operation)
{
    if (!m_current || !m_current->moving || !m_current->fixed)
        return false;
    m_current->operation = operation;
    const int result = m_solver->AddInstruction(*m_current, acceptPartial);
    m_current->result = result;
    const MAlignState& state = m_solver->State();
    kind = state.translationFreedom == 0 && state.rotationFreedom == 0 ? FullyConstrained : Ready;
    if (result == kAlignFailed) {
        // The solver kept its copy of the failed instruction; it holds nothing the next
        // solve reads once it is taken out again.
        GetAlignmentHost().messageBox(kUnsolvable, MB_OK);
        // m_current stays as an empty instruction, so the next pick can go on in it. The state is
        // worked out again below because the solve without the failed constraint may leave more
        // freedom.
        DropCurrentEntities();
        ResetSolverState();
        const MAlignState& after = m_solver->State();
        kind = after.translationFreedom == 0 && after.rotationFreedom == 0 ? FullyConstrained : Ready;
        Notify();
        return false;
    }
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(m_set))
        if (part->IsSelected())
            ClearMarking(part);
    // This is read while m_current still owns the entity; further down it moves into m_executed.
    // For an entity of a coordinate system the part stays null, and MoveTarget uses the target
    // system.
    const MAlignEntity* first = AsPicked(m_current->moving.get());
    CorvanCore::Part* part = first ? first->part : nullptr;
    {
        // The scope lasts to the end of this block and so covers the batch's first move. Later
        // constraints record no step of their own: three executed constraints leave one step, and
        // undoing it brings back the model before the first of them.
        std::unique_ptr<CorvanCore::UndoableActionScope> batch;
        if (m_executed.empty()) {
            // The model before anything of this batch moves.
            batch = std::make_unique<CorvanCore::UndoableActionScope>(kAlignmentBatchKind);
            CorvanCore::OperationFake::LogExtendedInfo(
                part ? hvn::win::FormatW(L"Part: %s, instructions #: %d", part->GetName().c_str(), int(m_executed.size()))
                     : std::wstring(L"Unable to get additional operation info."));
        }
        MoveTarget(part, AsMatrix(m_current->motion));
        GetAlignmentHost().documentChanged();
        m_executed.push_back(std::move(m_current));
        m_current = std::make_unique<MAlignInstruction>();
        Notify();
        m_marks.push_back(MarkConstraint);
    }
    return true;
}

void MAlignData::NewSolver()
{
    auto fresh = std::make_unique<MAlignSolver>();
    fresh->SetCoordinateSystemMotion(m_solver->CoordinateSystemMotion());
    fresh->SetCoordinateSystemFlag(m_solver->CoordinateSystemFlag());
    m_solver = std::move(fresh);
}

void MAlignData::ResetSolverState()
{
    // The solver keeps a copy of an instruction it could not meet and may have used up
    // freedom on it: it is solved afresh from what is still executed.
    NewSolver();
    for (const auto& instruction : m_executed)
        m_solver->AddInstruction(*instruction, acceptPartial);
}

void MAlignData::DropCurrentEntities()
{
    if (!m_current)
        return;
    m_current->moving.reset();
    m_current->fixed.reset();
}

// Puts the target, in one move, where the remaining constraints alone would have brought it. The
// inverse of the solver's motion leads back to the start of the batch; each remaining constraint
// is then solved by a fresh solver and its motion composed after that. With three executed, the
// move goes back by all three and forward by the first two; with one, the loop is empty and the
// target returns to the start. Notifying is left to the callers.
void MAlignData::RevertLastInstruction()
{
    if (m_executed.empty())
        return;
    MMFloatTransform a = m_solver->State().motion;
    a.Invert();
    CorvanCore::Part* part = nullptr;
    // The entity is destroyed by pop_back, so its part has to be read first.
    if (const MAlignEntity* first = AsPicked(m_executed.back()->moving.get()))
        part = first->part;
    m_executed.pop_back();
    NewSolver();
    for (const auto& instruction : m_executed) {
        m_solver->AddInstruction(*instruction, acceptPartial);
        MMFloatTransform next;
        MMFloatTransform::Compose(next, instruction->motion, a);
        a = next;
    }
    MoveTarget(part, AsMatrix(a));
}

// With nothing executed this only drops the picked entities. The last remaining constraint goes
// through UndoAllInstructions, which ends in Idle with a new solver, not in Ready.
void MAlignData::UndoLastInstruction()
{
    if (!m_executed.empty()) {
        if (!m_marks.empty())
            m_marks.pop_back();
        if (m_executed.size() == 1) {
            UndoAllInstructions();
            return;
        }
        RevertLastInstruction();
        GetAlignmentHost().documentChanged();
    }
    DropCurrentEntities();
    kind = Ready;
    Notify();
}

void MAlignData::UndoAllInstructions()
{
    if (!m_executed.empty()) {
        // Only the marks of the current batch go: the loop stops at a restart or start mark and
        // keeps at least one. The batch's snapshot remains in the undo list and is left to
        // UndoStep.
        while (m_marks.size() > 1 && m_marks.back() == MarkConstraint)
            m_marks.pop_back();
        while (!m_executed.empty())
            RevertLastInstruction();
        GetAlignmentHost().documentChanged();
        ResetSolver();
    } else {
        DropCurrentEntities();
        kind = Ready;
    }
    Notify();
}

// Begins a new batch from where the target now stands: nothing moves, and the finished batch keeps
// its snapshot. Marks of start, constraint, constraint become start, restart. The solver is kept
// with the freedom it has used up; to get all freedom back, call ResetSolver and then
// StartInstruction.
void MAlignData::Restart()
{
    ClearInstructions();
    StartInstruction();
    Notify();
    while (m_marks.size() > 1 && m_marks.back() == MarkConstraint)
        m_marks.pop_back();
    m_marks.push_back(MarkRestart);
}

// Forgets the batch without moving anything. The current instruction survives as an empty object,
// whereas ClearInstructions removes it and keeps the solver.
void MAlignData::ResetSolver()
{
    NewSolver();
    m_executed.clear();
    DropCurrentEntities();
    kind = Idle;
    firstKind = secondKind = 0;
}

void MAlignData::ClearInstructions()
{
    m_solver->SetCoordinateSystemFlag(false);
    m_executed.clear();
    m_current.reset();
    kind = Idle;
    firstKind = secondKind = 0;
}

bool MAlignData::UndoNewestOperation()
{
    OperationManager* manager = GetGlobalOperationManager();
    return manager && manager->IsUndoEnabled() && !manager->GetUndoList().empty() && manager->Undo();
}

bool MAlignData::UndoStep()
{
    if (m_marks.empty())
        return false;
    switch (m_marks.back()) {
    case MarkConstraint:
        UndoLastInstruction();
        // From start, constraint, constraint the step ends here with one constraint left. From
        // start, constraint only the start mark remains, and the snapshot of the now empty batch
        // has to be undone as well.
        if (!m_marks.empty() && m_marks.back() != MarkStart)
            return true;
        UndoNewestOperation();
        break;
    case MarkRestart:
        // A restart moves nothing, so right after it the newest undo step is the batch before it,
        // and undoing that step brings back the placement from before that batch.
        UndoNewestOperation();
        m_marks.pop_back();
        break;
    case MarkStart: {
        UndoNewestOperation();
        // The alignment stays open: a new start step takes the place of the one undone.
        CorvanCore::UndoableActionScope start(kAlignmentStartKind);
        CorvanCore::Part* part = GetPartToTransform();
        CorvanCore::OperationFake::LogExtendedInfo(
            part && CCorvanDoc::GetCurrent()
                ? hvn::win::FormatW(L"Part to be transformed: %s ", part->GetName().c_str())
                : std::wstring(L"Unable to get additional operation info"));
        break;
    }
    default:
        return false;
    }
    ResetSolver();
    GetAlignmentHost().updateViews();
    Notify();
    return true;
}

void MAlignData::Accept()
{
    ClearInstructions();
    targetSystem = nullptr;
    kind = Finished;
    // The end is posted because a receiver that removes this object during a sent message would
    // leave the lines below working on a deleted one.
    Notify(true);
    m_marks.clear();
    GetAlignmentHost().invalidateQuotation();
}

void MAlignData::Reject()
{
    while (!m_marks.empty() && m_marks.back() != MarkStart) {
        const size_t before = m_marks.size();
        UndoStep();
        // Ends the loop when a step has not shortened the marks, which would otherwise repeat
        // forever.
        if (m_marks.size() >= before)
            break;
    }
    ClearInstructions();
    // Undoes back to and including this alignment's start step, known by its sequence
    // number; stops when it is gone, when an undo fails and when undo is off.
    OperationManager* manager = GetGlobalOperationManager();
    const auto startStepPresent = [&] {
        if (!manager)
            return false;
        for (const auto& entry : manager->GetUndoList())
            if (entry->GetSequenceNumber() > m_sequenceAtStart && entry->GetOperation() &&
                entry->GetOperation()->GetKind() == kAlignmentStartKind)
                return true;
        return false;
    };
    while (startStepPresent()) {
        const size_t before = manager->GetUndoList().size();
        if (!UndoNewestOperation() || manager->GetUndoList().size() >= before)
            break;
    }
    GetAlignmentHost().updateViews();
    targetSystem = nullptr;
    kind = Finished;
    Notify(true);
}

void MAlignData::DiscardPendingEntities()
{
    if (!m_current || (!m_current->moving && !m_current->fixed))
        return;
    DropCurrentEntities();
    // The executed constraints still bind, so the state depends on the freedom they leave and not
    // on what was just dropped.
    const MAlignState& state = m_solver->State();
    kind = state.translationFreedom == 0 && state.rotationFreedom == 0 ? FullyConstrained : Ready;
    firstKind = secondKind = 0;
    Notify();
}

CorvanCore::Part* MAlignData::GetPartToTransform() const
{
    if (!m_current || !m_current->moving)
        return nullptr;
    const MAlignEntity* picked = AsPicked(m_current->moving.get());
    return picked ? picked->part : nullptr;
}

namespace {

// A fit of 0 is refused and 2 is accepted in either mode; any other value passes only with
// partial. The callers pass acceptPartial, which is fixed to true, so any non-zero fit is enough
// for them.
bool Fits(const MAlignClasses& classes, const MAlignState& state, bool partial)
{
    const int fit = CheckConstraintFit(classes, state);
    return partial ? fit != 0 : fit == 2;
}

} // namespace

bool MAlignData::IsFirstKindAvailable(int32_t k) const
{
    const MAlignState& state = m_solver->State();
    if (state.translationFreedom == 0 && state.rotationFreedom == 0)
        return false;
    // Negative kinds are refused before the cast, which would turn -1 into 4294967295. The zeros
    // passed below stand in for the second kind and the operation, neither of which is chosen yet.
    if (k < 0)
        return false;
    return Fits(ConstraintClasses(uint32_t(k), 0, 0), state, acceptPartial);
}

bool MAlignData::IsSecondKindAvailable(int32_t k) const
{
    const MAlignState& state = m_solver->State();
    if (state.translationFreedom == 0 && state.rotationFreedom == 0)
        return false;
    if (k < 0 || firstKind < 0)
        return false;
    return Fits(ConstraintClasses(uint32_t(firstKind), uint32_t(k), 0), state, acceptPartial);
}

bool MAlignData::IsOperationAvailable(uint32_t operationKind) const
{
    if (firstKind < 0 || secondKind < 0)
        return false;
    return CheckConstraintFit(ConstraintClasses(uint32_t(firstKind), uint32_t(secondKind), operationKind),
                              m_solver->State()) != 0;
}

MAlignData* CreateAlignData(CorvanCore::DataSet* set)
{
    if (!set)
        return nullptr;
    auto* data = new MAlignData(set);
    // The property takes over the raw pointer and deletes the alignment when it is removed, so
    // callers use the returned pointer but must not delete it.
    set->SetProperty(kPropertyName, new CorvanCore::PropertyNoClone<MAlignData>(data));
    return data;
}

MAlignData* GetAlignData(const CorvanCore::DataSet* set)
{
    if (!set)
        return nullptr;
    auto* value = dynamic_cast<CorvanCore::ComplexProperty<MAlignData>*>(set->GetProperty(kPropertyName));
    return value ? value->GetValue() : nullptr;
}

void RemoveAlignData(CorvanCore::DataSet* set)
{
    if (set)
        set->RemoveProperty(kPropertyName);
}

} // namespace Alignment
