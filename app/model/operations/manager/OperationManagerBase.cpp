/*
 * Runs operations and keeps their undo and redo history. Execute records an entry before the main
 * step; undo moves entries from the back of the undo list to the redo list, and redo moves them
 * back. The database keeps removed items alive for undo, so entries are closed by comparing the
 * registry with a snapshot, which tells what each step added and removed and what may be deleted
 * once it is forgotten. A counter of open operations delays recovery points to the outermost end,
 * and a stack of floors keeps nested code from undoing steps still in progress.
 */
#include "model/operations/manager/OperationManagerBase.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <log4cxx/logger.h>

#include "common/progress/MProgress.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/system/Clock.h"

namespace CorvanCore {

namespace {

Database* ApplicationDatabase()
{
    Application* app = Application::Instance();
    return app ? app->GetDatabase() : nullptr;
}

std::set<UndoReference> References(const UndoPersistSet& objects)
{
    // References instead of pointers, so that a set taken earlier can still be compared after some
    // of its objects were deleted. The ordering of std::set is what the set algorithms in
    // CloseEntry rely on.
    std::set<UndoReference> out;
    for (const IUndoPersist* o : objects)
        out.insert(o->GetUndoReference());
    return out;
}

// Sends a notification when the scope ends, also when an exception leaves it.
class NotifyAtEnd {
public:
    // Holds both arguments by reference, so the notification must be declared before this object
    // and outlive it.
    NotifyAtEnd(MNotifier& notifier, INotification& notification) : m_notifier(notifier), m_notification(notification) {}
    ~NotifyAtEnd()
    {
        try {
            m_notifier.Notify(&m_notification);
        } catch (...) {
            // An exception already on its way wins.
        }
    }
    NotifyAtEnd(const NotifyAtEnd&) = delete;
    NotifyAtEnd& operator=(const NotifyAtEnd&) = delete;

private:
    MNotifier& m_notifier;
    INotification& m_notification;
};

std::wstring TimingLine(DWORD t0, DWORD t1, DWORD t2, DWORD t3)
{
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
    // gives 32 ms.
    auto ms = [](DWORD a, DWORD b) { return std::to_wstring(DWORD(b - a)); };
    return L"Operation time: Total (without pre operation) " + ms(t1, t3) + L"ms (pre operation " + ms(t0, t1) +
           L"ms, undo and autorecovery " + ms(t1, t2) + L"ms, operation " + ms(t2, t3) +
           L"ms). Total (with pre operation) " + ms(t0, t3) + L"ms.";
}

} // namespace

// ---- entries ----

OperationManagerBase::OperationEntry::OperationEntry(std::unique_ptr<IOperation>& operation, bool groupedWithPrevious)
    : m_operation(std::move(operation)), m_grouped(groupedWithPrevious)
{
}

OperationManagerBase::OperationEntry::~OperationEntry() = default;

std::wstring OperationManagerBase::OperationEntry::GetName() const
{
    // A name given to the step wins over the one the operation supplies.
    std::wstring name = m_stepName;
    if (name.empty() && m_operation)
        m_operation->GetName(name);
    return name;
}

std::wstring OperationManagerBase::SetStepName(std::wstring name)
{
    // The swap hands the previous name back, so a caller can restore it when its step is over.
    // Entries recorded in between take the new name.
    std::swap(m_stepName, name);
    return name;
}

uint64_t OperationManagerBase::OperationEntry::GetUndoDataSize() const
{
    IUndoProvider* provider = m_operation ? m_operation->GetUndoProvider() : nullptr;
    return provider ? provider->GetUndoDataSize() : 0;
}

// ---- construction ----

OperationManagerBase::OperationManagerBase() : m_recoveryManager(std::make_shared<UndoRecoveryNone>())
{
    EnableUndo(true);
    SetUndoBudget(DEFAULT_UNDO_BUDGET);
    SetEnabled(true);
}

OperationManagerBase::~OperationManagerBase()
{
    // The lists are cleared directly instead of through ExpireAll, so no undo items are released
    // in the database here.
    SetEnabled(false);
    DetachServices();
    m_validators.reset();
    m_undoList.clear();
    m_redoList.clear();
    m_entryMap.clear();
}

void OperationManagerBase::DetachServices()
{
    // May run twice, first from a derived destructor and then from the base one. Afterwards the
    // recovery manager is null, which EndOperation and CheckForRecovery test for.
    m_recoveryManager.reset();
    m_pluginProviders.clear();
}

// ---- execution ----

namespace {

// An operation in progress for the recovery point that follows it.
class OpenOperation {
public:
    explicit OpenOperation(OperationManagerBase& manager) : m_manager(manager) { m_manager.BeginOperation(); }
    ~OpenOperation() { m_manager.EndOperation(); }
    OpenOperation(const OpenOperation&) = delete;
    OpenOperation& operator=(const OpenOperation&) = delete;

private:
    OperationManagerBase& m_manager;
};

// While it lives, entries up to `floor` stay out of reach of undo and redo. The outermost
// one tells the observer that a step runs, and that none runs any more when it goes.
std::function<void(bool)>& RunningObserver()
{
    // One observer shared by all managers, created on first use.
    static std::function<void(bool)> observer;
    return observer;
}

class RunFloor {
public:
    RunFloor(std::vector<int32_t>& floors, int32_t floor) : m_floors(floors), m_observer(RunningObserver())
    {
        m_floors.push_back(floor);
        // Nested steps push further floors but stay silent, so the observer gets one true and one
        // false for the whole run.
        if (m_floors.size() == 1 && m_observer)
            m_observer(true);
    }
    ~RunFloor()
    {
        m_floors.pop_back();
        if (!m_floors.empty() || !m_observer)
            return;
        try {
            m_observer(false);
        } catch (...) {
            // The step's own result (or its exception) matters more than the windows'.
        }
    }
    RunFloor(const RunFloor&) = delete;
    RunFloor& operator=(const RunFloor&) = delete;

private:
    std::vector<int32_t>& m_floors;
    const std::function<void(bool)>& m_observer;
};

} // namespace

void OperationManagerBase::SetRunningObserver(std::function<void(bool running)> observer)
{
    RunningObserver() = std::move(observer);
}

bool OperationManagerBase::CanStepBack() const
{
    // Only entries newer than the innermost floor may be undone. With floor 7, the running
    // operation's own entry 7 is out of reach, while entry 8, recorded by an operation nested in
    // it, can be taken back. An empty list also answers true, and the callers then report success
    // with nothing to do.
    return m_runFloors.empty() || m_undoList.empty() || m_undoList.back()->GetSequenceNumber() > m_runFloors.back();
}

void OperationManagerBase::BeginOperation()
{
    ++m_openOperations;
}

void OperationManagerBase::EndOperation()
{
    // Inner operations end here, so a recovery point is saved only when the outermost one is
    // finished and the model is whole.
    if (m_openOperations > 0 && --m_openOperations > 0)
        return;
    // An exception leaves the model as far as it got: the previous point is the better one.
    if (std::uncaught_exceptions() > 0)
        return;
    if (m_recoveryPointDue) {
        // Cleared before saving, so that one request leads to one point even if recovery is
        // switched off.
        m_recoveryPointDue = false;
        if (m_recoveryManager && m_recoveryManager->IsEnabled())
            m_recoveryManager->SaveRecoveryPoint();
    }
    Notifications::WorkEnded ended;
    Notify(&ended);
}

void OperationManagerBase::SaveRecoveryPointAfterChange()
{
    // Inside an operation the request waits for its end. Outside one, the empty begin and end pair
    // makes EndOperation save at once.
    m_recoveryPointDue = true;
    if (m_openOperations == 0) {
        BeginOperation();
        EndOperation();
    }
}

bool OperationManagerBase::Execute(std::unique_ptr<IOperation>& operation)
{
    if (!operation)
        return false;
    Notifications::BeforeExecuteOperation before;
    Notify(&before);
    Notifications::AfterExecuteOperation after;
    // Declared before the entry and the open operation, so it is destroyed after them: the
    // recovery point and WorkEnded come first, AfterExecuteOperation last, on every way out from
    // here.
    NotifyAtEnd afterAtEnd(*this, after);

    EntryPointer entry = std::make_shared<OperationEntry>(operation, false);
    IOperation* op = entry->GetOperation();
    OpenOperation open(*this);
    const DWORD t0 = GetTickCount();
    // A refusal at this point leaves the history alone, because the entry has not been recorded
    // yet and redo entries are still there.
    if (!op->CanExecute(true) || !op->_PreOperation())
        return false;
    const DWORD t1 = GetTickCount();
    LogUtilities::ScopedLogOperation log(LogUtilities::ScopedLogOperation::Execution);
    const int32_t kind = op->GetKind();
    // Operations of kind 0 run without an undo entry and without log lines.
    if (kind != 0) {
        // Has to precede _DoOperation, since the before-state can only be saved while the model is
        // unchanged.
        RecordUndoState(entry);
        log.Begin(op, entry->GetSequenceNumber(), entry->GetName());
    }
    const DWORD t2 = GetTickCount();
    bool ok = false;
    {
        // The main step reads and changes the model the entries before it describe.
        RunFloor floor(m_runFloors, m_sequenceCounter);
        ok = op->_DoOperation();
    }
    const DWORD t3 = GetTickCount();
    // The abort flag outranks the operation's own result: a step that returned true after a cancel
    // still counts as failed.
    const bool cancelled = MProgress::GetAbortFlag();
    if (kind != 0) {
        if (cancelled)
            log.LogCancelled();
        else
            log.End(ok);
        if (m_timingLog)
            log.LogInfo(TimingLine(t0, t1, t2, t3));
    }
    const bool result = ok && !cancelled;
    bool remove = false;
    if (!result) {
        op->OnExecuteFailed();
        remove = true;
    } else {
        // A successful operation can ask for its entry to be dropped as well; the result stays
        // true.
        remove = op->IsDiscardedAfterExecute();
    }
    if (remove) {
        // A cancelled run always passes here, so the flag cannot leak into the next operation.
        MProgress::SetAbortFlag(false);
        m_entryMap.erase(entry.get());
        // Does nothing for an entry that was never listed, such as a merged one or one recorded
        // while undo is off.
        m_undoList.remove(entry);
    }
    return result;
}

void OperationManagerBase::RecordUndoState(const EntryPointer& entry)
{
    if (!entry)
        return;
    // The number rises even when no entry is kept, so that Execute's floor and the log have a
    // fresh one.
    entry->SetSequenceNumber(++m_sequenceCounter);
    if (!m_stepName.empty())
        entry->SetStepName(m_stepName);
    IOperation* op = entry->GetOperation();
    IUndoProvider* provider = op ? op->GetUndoProvider() : nullptr;
    if (!provider || !provider->IsEnabled())
        return;
    // Handed over before the undo switch is looked at, because recovery works even with undo
    // disabled.
    provider->SetRecoveryManager(m_recoveryManager.get());
    if (op->IsRecoveryPoint() || !op->IsMergeable())
        m_recoveryPointDue = true;
    if (!m_undoEnabled)
        return;
    // Two steps of the same mergeable kind in a row share one entry: no second before-state is
    // saved, and a single undo goes back to before the first.
    if (op->IsMergeable() && !m_undoList.empty() && m_undoList.back()->GetOperation()->GetKind() == op->GetKind()) {
        // The earlier entry's before-state covers both; what could be redone no longer
        // fits the model.
        DropRedoEntries();
        EnforceUndoBudget();
        return;
    }
    DropRedoEntries();
    if (!m_undoList.empty()) {
        // The previous entry is closed now, while the model still shows exactly what that step
        // left behind.
        CloseLastEntry();
    } else {
        // No entry is left that could bring removed items back.
        RefreshSnapshot();
        if (Database* db = ApplicationDatabase())
            ReleaseUndoItems(References(db->GetUndoPersistItems()->GetRemoved()));
    }
    m_undoList.push_back(entry);
    m_entryMap[entry.get()] = entry;
    op->SaveStateBefore();
    // May drop the entry just added if it alone exceeds the budget; Execute holds its own pointer,
    // so the operation still runs.
    EnforceUndoBudget();
}

// ---- history ----

void OperationManagerBase::CloseLastEntry()
{
    // With entries waiting for redo, the newest entry here was already closed when its successor
    // was recorded.
    if (!m_undoList.empty() && m_redoList.empty())
        CloseEntry(*m_undoList.back());
}

void OperationManagerBase::RefreshSnapshot()
{
    Database* db = ApplicationDatabase();
    if (!db) {
        m_snapshot = UndoPersistSnapshot();
        return;
    }
    m_snapshot.live = References(db->GetUndoPersistItems()->GetLive());
    m_snapshot.removed = References(db->GetUndoPersistItems()->GetRemoved());
}

void OperationManagerBase::CloseEntry(OperationEntry& entry)
{
    Database* db = ApplicationDatabase();
    if (!db)
        return;
    // Unique parts without parts go first, so that they do not turn up in the sets compared below.
    PurgeOrphanUniqueParts();
    const std::set<UndoReference> live = References(db->GetUndoPersistItems()->GetLive());
    const std::set<UndoReference> removed = References(db->GetUndoPersistItems()->GetRemoved());
    // With snapshot live {1, 2}, now live {1, 3} and removed {2, 4}, the entry gets added {3} and
    // removed {2}; item 4 appears in neither and is released as transient.
    entry.m_added.clear();
    std::set_difference(live.begin(), live.end(), m_snapshot.live.begin(), m_snapshot.live.end(),
                        std::inserter(entry.m_added, entry.m_added.end()));
    entry.m_removed.clear();
    std::set_intersection(m_snapshot.live.begin(), m_snapshot.live.end(), removed.begin(), removed.end(),
                          std::inserter(entry.m_removed, entry.m_removed.end()));
    // Made and removed again since the last closing: no entry knows them.
    std::set<UndoReference> transient;
    for (UndoReference r : removed)
        if (!m_snapshot.live.count(r) && !m_snapshot.removed.count(r))
            transient.insert(r);
    ReleaseUndoItems(transient);
    // The new snapshot is the starting point for the next entry, so consecutive entries cover the
    // changes without a gap.
    m_snapshot.live = live;
    m_snapshot.removed = removed;
    // Repeated because releasing the transient parts may have emptied further unique parts.
    PurgeOrphanUniqueParts();
}

void OperationManagerBase::PurgeOrphanUniqueParts()
{
    Database* db = ApplicationDatabase();
    if (!db)
        return;
    UndoPersistItems& registry = *db->GetUndoPersistItems();
    // Collected first and released afterwards, so that the registry's sets are not changed while
    // they are walked.
    std::vector<UniquePart*> orphans;
    for (const UndoPersistSet* set : {&registry.GetLive(), &registry.GetRemoved()})
        for (IUndoPersist* o : *set)
            if (auto* u = dynamic_cast<UniquePart*>(o); u && u->GetParts().empty())
                orphans.push_back(u);
    for (UniquePart* u : orphans)
        registry.Release(u);
}

void OperationManagerBase::ReleaseUndoItems(const std::set<UndoReference>& items)
{
    Database* db = ApplicationDatabase();
    if (!db || items.empty())
        return;
    UndoPersistItems& registry = *db->GetUndoPersistItems();
    // Unique parts wait for a second pass, because deleting parts in the first may be what empties
    // them. They are looked up again by reference there, as one may have gone in the meantime.
    std::vector<UndoReference> uniqueParts;
    for (UndoReference r : items) {
        IUndoPersist* o = registry.Find(r);
        if (!o)
            continue;
        if (dynamic_cast<UniquePart*>(o)) {
            uniqueParts.push_back(r);
            continue;
        }
        // Only what is still kept for undo goes; an item back in the model stays.
        if (registry.IsRemoved(o))
            db->DeleteUndoPersist(o);
    }
    for (UndoReference r : uniqueParts)
        if (auto* u = dynamic_cast<UniquePart*>(registry.Find(r)); u && u->GetParts().empty())
            registry.Release(u);
}

void OperationManagerBase::ExpireEntry(const EntryPointer& entry)
{
    // A step that can no longer be undone is final, so the items it removed will not be needed
    // again.
    ReleaseUndoItems(entry->m_removed);
    m_entryMap.erase(entry.get());
}

void OperationManagerBase::DiscardUndoneEntry(const EntryPointer& entry)
{
    // The mirror case of ExpireEntry: an undone step that can no longer be redone will not need
    // the items it added.
    ReleaseUndoItems(entry->m_added);
    m_entryMap.erase(entry.get());
}

void OperationManagerBase::DropRedoEntries()
{
    if (m_redoList.empty())
        return;
    std::set<UndoReference> added, kept;
    for (const EntryPointer& e : m_redoList)
        added.insert(e->m_added.begin(), e->m_added.end());
    // Items that an undo entry also lists as added are held back. If the redo entries added {5, 6}
    // and an undo entry added {5}, only 6 is released.
    for (const EntryPointer& e : m_undoList)
        kept.insert(e->m_added.begin(), e->m_added.end());
    std::set<UndoReference> release;
    std::set_difference(added.begin(), added.end(), kept.begin(), kept.end(), std::inserter(release, release.end()));
    // Both lists are free of the dropped entries before anything is deleted.
    const EntryList dropped = std::move(m_redoList);
    m_redoList.clear();
    for (const EntryPointer& e : dropped)
        m_entryMap.erase(e.get());
    ReleaseUndoItems(release);
}

void OperationManagerBase::EnforceUndoBudget()
{
    uint64_t total = 0;
    for (const EntryList* list : {&m_undoList, &m_redoList})
        for (const EntryPointer& e : *list)
            total += e->GetUndoDataSize();
    // The oldest undo steps go first, and redo entries only when no undo entry is left. Sizes 60,
    // 30 and 40 under a budget of 100 make 130, so the 60 is dropped and 70 remain.
    while (total > m_undoBudget) {
        EntryPointer dropped;
        if (!m_undoList.empty()) {
            dropped = m_undoList.front();
            m_undoList.pop_front();
            ExpireEntry(dropped);
        } else if (!m_redoList.empty()) {
            // The front holds the step furthest from the present state, so the steps next in line
            // for redo survive longest.
            dropped = m_redoList.front();
            m_redoList.pop_front();
            DiscardUndoneEntry(dropped);
        } else {
            break;
        }
        const uint64_t size = dropped->GetUndoDataSize();
        // Sizes are asked for again and may differ from the first sum; the comparison prevents an
        // unsigned underflow.
        total = size < total ? total - size : 0;
    }
}

void OperationManagerBase::ExpireAll()
{
    // Closing fills in what the newest entry removed; without it those items would not be released
    // with the entry.
    CloseLastEntry();
    while (!m_undoList.empty()) {
        EntryPointer e = m_undoList.front();
        m_undoList.pop_front();
        ExpireEntry(e);
    }
    DropRedoEntries();
}

void OperationManagerBase::EnableUndo(bool enabled)
{
    if (enabled == m_undoEnabled)
        return;
    m_undoEnabled = enabled;
    // Switching either way empties the history, since steps made while undo is off would leave a
    // gap between the entries and the model.
    ExpireAll();
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Log");
    if (logger->isInfoEnabled())
        logger->forcedLog(log4cxx::Level::getInfo(), std::wstring(enabled ? L"Undo Enabled" : L"Undo Disabled"),
                          log4cxx::spi::LocationInfo("OperationManagerBase", "OperationManagerBase", "EnableUndo", 0));
}

void OperationManagerBase::ClearUndoHistory()
{
    ExpireAll();
}

void OperationManagerBase::SetUndoBudget(uint64_t bytes)
{
    m_undoBudget = bytes;
    // A lowered budget takes effect at once instead of at the next operation.
    EnforceUndoBudget();
}

bool OperationManagerBase::UndoEntry(const EntryPointer& entry, bool logged)
{
    IOperation* op = entry->GetOperation();
    if (!logged)
        return op->RestoreStateBefore();
    LogUtilities::ScopedLogOperation log(LogUtilities::ScopedLogOperation::Undo);
    log.Begin(op, entry->GetSequenceNumber(), entry->GetName());
    const bool ok = op->RestoreStateBefore();
    log.End(ok);
    return ok;
}

bool OperationManagerBase::UndoStep(bool discard)
{
    if (!m_undoEnabled || !CanStepBack())
        return false;
    if (m_undoList.empty())
        return true;
    // No sequence number exceeds this floor, so code called during the step cannot start another
    // undo while there are entries.
    RunFloor floor(m_runFloors, INT32_MAX);
    if (m_redoList.empty())
        CloseLastEntry();
    else if (discard)
        DropRedoEntries();
    OpenOperation open(*this);
    // The model changes without passing through RecordUndoState, so the recovery point is
    // requested here.
    m_recoveryPointDue = true;
    Notifications::BeforeUndo before;
    Notify(&before);
    // A failed step is reported to the caller; the history moves on as if it had worked.
    bool ok = true;
    // Goes on through grouped entries and ends after the first one that is not grouped. For A, B
    // and C with B and C grouped, one call takes back C, B and A.
    while (!m_undoList.empty()) {
        EntryPointer entry = m_undoList.back();
        m_undoList.pop_back();
        if (!discard) {
            m_redoList.push_back(entry);
            // The after-state has to be saved before the restore below overwrites it; a discarded
            // step needs none, as it cannot be redone.
            entry->GetOperation()->SaveStateAfter();
        }
        // The restore stands on the left of &&, so it runs even after an earlier entry has failed.
        ok = UndoEntry(entry, !discard) && ok;
        if (discard)
            DiscardUndoneEntry(entry);
        if (!entry->IsGroupedWithPrevious())
            break;
    }
    EnforceUndoBudget();
    Notifications::AfterUndo after;
    Notify(&after);
    return ok;
}

bool OperationManagerBase::Undo()
{
    return UndoStep(false);
}

bool OperationManagerBase::UndoAndDiscard()
{
    return UndoStep(true);
}

bool OperationManagerBase::RevertTo(IOperation* operation)
{
    if (!m_undoEnabled || !CanStepBack())
        return false;
    if (m_undoList.empty())
        return true;
    RunFloor floor(m_runFloors, INT32_MAX);
    if (!m_redoList.empty())
        DropRedoEntries();
    else
        CloseLastEntry();
    OpenOperation open(*this);
    m_recoveryPointDue = true;
    Notifications::BeforeUndo before;
    Notify(&before);
    bool ok = true;
    // Undoes the entries newer than the given operation and leaves its own entry in place,
    // ignoring groups. If the operation is not in the list, the whole history is taken back.
    while (!m_undoList.empty() && m_undoList.back()->GetOperation() != operation) {
        EntryPointer entry = m_undoList.back();
        m_undoList.pop_back();
        ok = UndoEntry(entry) && ok;
        DiscardUndoneEntry(entry);
    }
    EnforceUndoBudget();
    Notifications::AfterUndo after;
    Notify(&after);
    return ok;
}

bool OperationManagerBase::Redo()
{
    if (!m_undoEnabled || !CanStepForward())
        return false;
    if (m_redoList.empty())
        return true;
    RunFloor floor(m_runFloors, INT32_MAX);
    OpenOperation open(*this);
    m_recoveryPointDue = true;
    Notifications::BeforeUndo before;
    Notify(&before);
    bool ok = true;
    while (!m_redoList.empty()) {
        EntryPointer entry = m_redoList.back();
        m_redoList.pop_back();
        // Goes back on the undo list even if the restore fails, so the order of the history is
        // kept.
        m_undoList.push_back(entry);
        IOperation* op = entry->GetOperation();
        {
            LogUtilities::ScopedLogOperation log(LogUtilities::ScopedLogOperation::Redo);
            log.Begin(op, entry->GetSequenceNumber(), entry->GetName());
            const bool restored = op->RestoreStateAfter();
            log.End(restored);
            ok = restored && ok;
        }
        // The redo list has the next step at its back, so its grouped mark tells whether it
        // belongs to the step just redone. After undoing A and grouped B the list is B, A; redoing
        // A finds B grouped and continues.
        if (m_redoList.empty() || !m_redoList.back()->IsGroupedWithPrevious())
            break;
    }
    EnforceUndoBudget();
    Notifications::AfterUndo after;
    Notify(&after);
    return ok;
}

void OperationManagerBase::GroupEntriesSince(IOperation* operation)
{
    // The operation's own entry stays unmarked, while those after it join it as one step. If it is
    // not found, every entry is marked.
    for (auto it = m_undoList.rbegin(); it != m_undoList.rend(); ++it) {
        if ((*it)->GetOperation() == operation)
            return;
        (*it)->SetGroupedWithPrevious(true);
    }
}

namespace {

std::wstring NameOf(const OperationManagerBase::OperationEntry* entry)
{
    return entry ? entry->GetName() : std::wstring();
}

} // namespace

std::wstring OperationManagerBase::GetUndoStepName() const
{
    // A group is named after its first entry, the one without a mark. The oldest entry ends the
    // search even if marked, as its predecessor may have been dropped by the budget.
    for (auto it = m_undoList.rbegin(); it != m_undoList.rend(); ++it)
        if (!(*it)->IsGroupedWithPrevious() || std::next(it) == m_undoList.rend())
            return NameOf(it->get());
    return std::wstring();
}

std::wstring OperationManagerBase::GetRedoStepName() const
{
    // The back is the first entry of the next group to redo, so the name matches the one undo
    // showed for that group.
    return m_redoList.empty() ? std::wstring() : NameOf(m_redoList.back().get());
}

void OperationManagerBase::GroupEntriesRecordedAfter(int32_t sequenceNumber)
{
    std::vector<OperationEntry*> recorded; // newest first
    for (auto it = m_undoList.rbegin(); it != m_undoList.rend() && (*it)->GetSequenceNumber() > sequenceNumber; ++it)
        recorded.push_back(it->get());
    // The oldest of the recorded entries stays unmarked, so the group does not merge with what
    // came before. For sequence number 4 and entries 5, 6 and 7, the marks go on 7 and 6, and one
    // undo takes back all three.
    if (recorded.size() > 1)
        for (std::size_t i = 0; i + 1 < recorded.size(); ++i)
            recorded[i]->SetGroupedWithPrevious(true);
}

void OperationManagerBase::JoinLastEntryWithPrevious()
{
    if (!m_undoList.empty())
        m_undoList.back()->SetGroupedWithPrevious(true);
}

IOperation* OperationManagerBase::GetLastOperation() const
{
    return m_undoList.empty() ? nullptr : m_undoList.back()->GetOperation();
}

bool OperationManagerBase::IsLastEntryGrouped() const
{
    return !m_undoList.empty() && m_undoList.back()->IsGroupedWithPrevious();
}

// ---- services ----

void OperationManagerBase::SetRecoveryManager(std::shared_ptr<IUndoRecoveryManager> manager)
{
    m_recoveryManager = std::move(manager);
}

void OperationManagerBase::SetAutoRecoveryEnabled(bool enabled)
{
    if (m_recoveryManager)
        m_recoveryManager->SetEnabled(enabled);
}

bool OperationManagerBase::CheckForRecovery()
{
    return m_recoveryManager && m_recoveryManager->CheckForRecovery();
}

void OperationManagerBase::AddPluginUndoProvider(std::shared_ptr<IPluginUndoProvider> provider)
{
    if (provider)
        m_pluginProviders.push_back(std::move(provider));
}

void OperationManagerBase::GetPluginUndoProviders(std::vector<std::shared_ptr<IPluginUndoProvider>>& out) const
{
    // Appends to the caller's list without clearing it, and shares ownership of the providers.
    out.insert(out.end(), m_pluginProviders.begin(), m_pluginProviders.end());
}

ContractValidatorRegistry& OperationManagerBase::GetContractValidators()
{
    // Created on first request, so a manager that registers no validators holds no registry. The
    // reference is valid until the manager is destroyed.
    if (!m_validators)
        m_validators = std::make_unique<ContractValidatorRegistry>();
    return *m_validators;
}

} // namespace CorvanCore
