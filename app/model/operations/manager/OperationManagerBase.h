#pragma once
// The core of the operation manager: it runs an operation's steps in a fixed order, records
// its undo state, logs and times it, tells its listeners before and after, and keeps the
// undo and redo lists with merging, grouping, the undo budget and the release of model
// items that no entry can bring back any more.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/operations/undo/Operation.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/core/OperationContract.h"

namespace CorvanCore {

namespace Notifications {
// The outermost piece of work ended: an execution, an undoable action's scope, an undo or a
// redo. Whatever moved parts in any of these ways is done by then.
class WorkEnded : public INotification {};
} // namespace Notifications

class OperationManagerBase : public MNotifier {
public:
    // One executed or recorded operation; destroying the entry destroys the operation.
    class OperationEntry : private boost::noncopyable {
    public:
        // Takes the operation out of the pointer.
        OperationEntry(std::unique_ptr<IOperation>& operation, bool groupedWithPrevious);
        virtual ~OperationEntry();

        IOperation* GetOperation() const { return m_operation.get(); }
        // Undoing this entry goes on to the entry before it.
        bool IsGroupedWithPrevious() const { return m_grouped; }
        void SetGroupedWithPrevious(bool grouped) { m_grouped = grouped; }
        // 0 until the undo state is recorded.
        int32_t GetSequenceNumber() const { return m_sequenceNumber; }
        void SetSequenceNumber(int32_t number) { m_sequenceNumber = number; }
        // Items that appeared through the entry's step and those it removed, by reference;
        // filled when the entry is closed.
        const std::set<UndoReference>& GetAddedItems() const { return m_added; }
        const std::set<UndoReference>& GetRemovedItems() const { return m_removed; }
        // Bytes of undo data its operation holds.
        uint64_t GetUndoDataSize() const;
        // The words of the command that recorded the entry when it ran inside a named step
        // (a paste runs an import), else the operation's own name.
        std::wstring GetName() const;
        void SetStepName(std::wstring name) { m_stepName = std::move(name); }

    private:
        friend class OperationManagerBase;
        std::unique_ptr<IOperation> m_operation;
        bool m_grouped;
        int32_t m_sequenceNumber = 0;
        std::wstring m_stepName;
        std::set<UndoReference> m_added;
        std::set<UndoReference> m_removed;
    };

    using EntryPointer = std::shared_ptr<OperationEntry>;
    using EntryList = std::list<EntryPointer>;

    // The registry's live and removed items at the last closing of an entry.
    struct UndoPersistSnapshot {
        std::set<UndoReference> live;
        std::set<UndoReference> removed;
    };

    static constexpr uint64_t DEFAULT_UNDO_BUDGET = 10485760;

    // Undo on, a budget of 10 MiB, no recovery; the notifier is enabled last.
    OperationManagerBase();
    // Silent first: no notification reaches listeners during tear-down.
    ~OperationManagerBase() override;

    // Runs the operation (taken out of the pointer): CanExecute, _PreOperation, the undo
    // state and log scope when its kind is not 0, _DoOperation. True only for an
    // uncancelled success. A failed or cancelled one gets OnExecuteFailed and leaves the
    // history; so does one discarded after execution.
    bool Execute(std::unique_ptr<IOperation>& operation);
    // Gives the entry its sequence number and, when its provider is enabled, its place in
    // the undo list (merged into the newest entry of its kind when it merges); the
    // before-state is saved then. A recorded operation that is a recovery point kind or
    // does not merge makes a recovery point due.
    void RecordUndoState(const EntryPointer& entry);
    // Recovery points follow completed work: one is written when the outermost operation
    // ends (an Execute, an undoable action's scope, an undo or redo), so that the file
    // holds the model after the last completed operation. Runs that merge (selection
    // changes, drag previews) wait for the operation that closes them. Each outermost end
    // also tells the listeners (WorkEnded), unless an exception is leaving it.
    void BeginOperation();
    void EndOperation();
    // Marks a point due (a project was loaded) and writes it unless an operation is open.
    void SaveRecoveryPointAfterChange();
    bool IsRecoveryPointDue() const { return m_recoveryPointDue; }

    bool IsUndoEnabled() const { return m_undoEnabled; }
    // Either way the history is emptied; logs "Undo Enabled" or "Undo Disabled".
    void EnableUndo(bool enabled);
    void ClearUndoHistory();
    void SetUndoBudget(uint64_t bytes);
    uint64_t GetUndoBudget() const { return m_undoBudget; }

    // One user step back, kept for redo. False while undo is disabled and when a step's
    // restore failed (the history moves on regardless); true also with nothing to undo.
    // Refused (false, nothing changes) for an entry an operation still running stands on:
    // a progress window pumps messages, so an undo command can arrive mid-run.
    bool Undo();
    // One user step back, not kept for redo (an operation rolling back its own run). Not
    // logged as an undo: the operation's own line says how it ended.
    bool UndoAndDiscard();
    // Undoes and discards everything newer than the operation's entry, which stays.
    bool RevertTo(IOperation* operation);
    bool Redo();
    // Every entry newer than the operation's becomes one step with it (all when none
    // holds it).
    void GroupEntriesSince(IOperation* operation);
    // The newest undo entry becomes one step with the one before it.
    void JoinLastEntryWithPrevious();
    // The operation of the newest undo entry, null when there is none.
    IOperation* GetLastOperation() const;
    // The grouped flag of the newest undo entry; false when there is none.
    bool IsLastEntryGrouped() const;
    // The names of the steps Undo and Redo would take back or bring again (their first
    // entry's operation names a chained step); empty when there is none.
    std::wstring GetUndoStepName() const;
    std::wstring GetRedoStepName() const;
    // Every entry recorded after the sequence number, but the oldest of them, becomes one
    // step with the entry before it: what one command recorded is one step.
    void GroupEntriesRecordedAfter(int32_t sequenceNumber);

    void SetRecoveryManager(std::shared_ptr<IUndoRecoveryManager> manager);
    IUndoRecoveryManager* GetRecoveryManager() const { return m_recoveryManager.get(); }
    void SetAutoRecoveryEnabled(bool enabled);
    bool CheckForRecovery();

    void AddPluginUndoProvider(std::shared_ptr<IPluginUndoProvider> provider);
    void GetPluginUndoProviders(std::vector<std::shared_ptr<IPluginUndoProvider>>& out) const;
    // Made on first use.
    ContractValidatorRegistry& GetContractValidators();
    // Drops the recovery manager and the plug-in providers.
    void DetachServices();

    // When set, Execute logs the durations of a recorded operation's steps.
    void SetTimingLog(bool on) { m_timingLog = on; }
    bool IsTimingLog() const { return m_timingLog; }

    // Oldest first; the newest undo entry and the next redo are at the back.
    const EntryList& GetUndoList() const { return m_undoList; }
    const EntryList& GetRedoList() const { return m_redoList; }
    size_t GetEntryMapSize() const { return m_entryMap.size(); }
    int32_t GetSequenceCounter() const { return m_sequenceCounter; }
    // False while a running operation or undo step stands on the newest undo entry.
    bool CanStepBack() const;
    // False while an operation or an undo step runs.
    bool CanStepForward() const { return m_runFloors.empty(); }
    // An operation's main step or an undo step runs (its progress window may be pumping).
    bool IsStepRunning() const { return !m_runFloors.empty(); }
    // Told true when a step of a manager begins to run while none of its steps did, false
    // when its last running one ended (nested steps say nothing), whichever manager it is:
    // the windows that must wait for a step listen here. Empty: nobody.
    static void SetRunningObserver(std::function<void(bool running)> observer);

    // The name every entry recorded from now on carries (empty: their operations' own);
    // the previous one is returned. OneUndoStep sets and restores it.
    std::wstring SetStepName(std::wstring name);
    const std::wstring& GetStepName() const { return m_stepName; }

private:
    bool UndoStep(bool discard);
    // The restore's result; `logged` writes the undo's lines.
    bool UndoEntry(const EntryPointer& entry, bool logged = true);
    void CloseLastEntry();
    void CloseEntry(OperationEntry& entry);
    void RefreshSnapshot();
    void PurgeOrphanUniqueParts();
    void ReleaseUndoItems(const std::set<UndoReference>& items);
    void ExpireEntry(const EntryPointer& entry);
    void DiscardUndoneEntry(const EntryPointer& entry);
    void DropRedoEntries();
    void EnforceUndoBudget();
    void ExpireAll();

    std::map<OperationEntry*, EntryPointer> m_entryMap;
    EntryList m_undoList;
    EntryList m_redoList;
    UndoPersistSnapshot m_snapshot;
    std::shared_ptr<IUndoRecoveryManager> m_recoveryManager;
    bool m_undoEnabled = false;
    uint64_t m_undoBudget = DEFAULT_UNDO_BUDGET;
    int32_t m_sequenceCounter = 0;
    std::vector<std::shared_ptr<IPluginUndoProvider>> m_pluginProviders;
    std::unique_ptr<ContractValidatorRegistry> m_validators;
    bool m_timingLog = false;
    bool m_recoveryPointDue = false;
    int32_t m_openOperations = 0;
    // For each operation or undo step now running, innermost last: the newest sequence
    // number it stands on. Only entries made after it may be undone meanwhile.
    std::vector<int32_t> m_runFloors;
    std::wstring m_stepName;
};

// While alive, what one command records is one undo step: the entries recorded meanwhile
// are grouped when it ends (nothing happens without a manager or without new entries).
// Given a name, the step carries it in the undo list, the Edit menu and the log, whatever
// operations the command runs; a step inside a named one keeps the outer name, as the
// person gave the outer command.
class OneUndoStep {
public:
    explicit OneUndoStep(OperationManagerBase* manager, const std::wstring& name = std::wstring())
        : m_manager(manager), m_after(manager ? manager->GetSequenceCounter() : 0)
    {
        if (m_manager && !name.empty() && m_manager->GetStepName().empty()) {
            m_manager->SetStepName(name);
            m_named = true;
        }
    }
    ~OneUndoStep()
    {
        if (!m_manager)
            return;
        if (m_named)
            m_manager->SetStepName(std::wstring());
        m_manager->GroupEntriesRecordedAfter(m_after);
    }
    OneUndoStep(const OneUndoStep&) = delete;
    OneUndoStep& operator=(const OneUndoStep&) = delete;

private:
    OperationManagerBase* m_manager;
    int32_t m_after;
    bool m_named = false;
};

} // namespace CorvanCore
