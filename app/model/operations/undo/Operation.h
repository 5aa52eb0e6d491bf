#pragma once
// The contract of an undoable change: the slots the operation manager calls, in a fixed
// order, when it executes, undoes and redoes an operation; the undo providers that say
// whether and how much undo data an operation keeps; the plug-in providers that add their
// own section to every undo file; and the recovery manager that names undo files and keeps
// the auto-recovery file.
#include <cstdint>
#include <string>

#include "model/scene/core/UndoPersist.h"

class MFileName;

namespace CorvanCore {

class IUndoRecoveryManager;

// The items whose state an undo file holds; ordered by reference.
using UndoScope = UndoPersistSet;

class IUndoProvider {
public:
    virtual ~IUndoProvider() = default;
    // Whether the operation records undo data at all.
    virtual bool IsEnabled() = 0;
    // Bytes of undo data held, counted against the manager's undo budget.
    virtual uint64_t GetUndoDataSize() = 0;
    virtual void SetRecoveryManager(IUndoRecoveryManager* manager) = 0;
};

// <0>: operations without undo. <1>: operations that keep their undo data in memory and
// implement the save and restore slots themselves.
template <int Enabled>
class IUndoProviderImpl : public IUndoProvider {
public:
    bool IsEnabled() override { return Enabled != 0; }
    uint64_t GetUndoDataSize() override { return 0; }
    void SetRecoveryManager(IUndoRecoveryManager*) override {}
};

class IOperation {
public:
    virtual ~IOperation() = default;
    // For the undo and redo lists and the log.
    virtual void GetName(std::wstring& name) { name = L"Error"; }
    // First step of execution, always asked with true; a refusal may tell the user.
    virtual bool CanExecute(bool /*reportToUser*/) { return true; }
    // True keeps a successful operation out of the undo list.
    virtual bool IsDiscardedAfterExecute() { return false; }
    // Dialogs, contract checks and the undo scope; before any undo state is recorded.
    virtual bool _PreOperation() { return true; }
    // The main step; false means failed or cancelled. It never runs again: undo and redo
    // restore saved states.
    virtual bool _DoOperation() { return false; }
    virtual bool RestoreStateBefore() { return true; }
    virtual bool RestoreStateAfter() { return true; }
    // When the undo state is recorded, before the main step.
    virtual bool SaveStateBefore() { return true; }
    // At every undo, before RestoreStateBefore.
    virtual bool SaveStateAfter() { return true; }
    // After a failed or cancelled main step; the result is not looked at.
    virtual bool OnExecuteFailed() { return true; }
    // True lets the recovery manager write the auto-recovery file before the operation.
    virtual bool IsRecoveryPoint() { return false; }
    // True merges with a directly preceding recorded operation of the same kind.
    virtual bool IsMergeable() { return false; }
    virtual IUndoProvider* GetUndoProvider() { return nullptr; }
    // 0: neither recorded for undo nor logged.
    virtual int32_t GetKind() = 0;
};

// Second base of operations that snapshot items into undo files.
class IUndoFileState {
public:
    virtual ~IUndoFileState() = default;
    // The before-file (true) or the after-file back into the model.
    virtual bool RestoreState(bool before) = 0;
    virtual bool SaveState(bool before) = 0;
    // The items the operation was given for its undo state. Operations that save what their
    // kind names, or what their parameters name, may save other items instead.
    virtual UndoScope& GetUndoScope() = 0;
};

// Adds its own section at the end of every undo file, in the manager's list order.
class IPluginUndoProvider {
public:
    virtual ~IPluginUndoProvider() = default;
    virtual void SaveUndo(UndoStreamOut& stream, const UndoStateInfo& infos, const UndoScope& scope) = 0;
    virtual void RestoreUndo(UndoStreamIn& stream, const UndoStateInfo& infos) = 0;
};

class IUndoRecoveryManager {
public:
    virtual ~IUndoRecoveryManager() = default;
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // True when the recovery file of a crashed instance was restored.
    virtual bool CheckForRecovery() = 0;
    // Writes the auto-recovery file: the model as it is now. The file is replaced in one
    // step, so that a crash while writing leaves the previous point.
    virtual bool SaveRecoveryPoint() = 0;
    // A new name for an undo file of this instance; false when none can be given.
    virtual bool GetNextUndoFileName(MFileName& name) = 0;
};

// No recovery and no undo file names.
class UndoRecoveryNone : public IUndoRecoveryManager {
public:
    bool IsEnabled() override { return false; }
    void SetEnabled(bool) override {}
    bool CheckForRecovery() override { return false; }
    bool SaveRecoveryPoint() override { return true; }
    bool GetNextUndoFileName(MFileName&) override { return false; }
};

// The answer to the offer of a crashed session's work. Later: nobody answered (a headless
// run whose script says nothing), so its files stay for a later start.
enum class RecoveryAnswer { Discard, Recover, Later };

// What the recovery manager asks of the application: write the model as a project, ask
// the user, read a recovery project back.
class IRecoveryClient {
public:
    virtual ~IRecoveryClient() = default;
    virtual bool SaveRecoveryFile(const std::wstring& path) = 0;
    virtual RecoveryAnswer AskToRecover() = 0;
    virtual bool RestoreRecoveryFile(const std::wstring& path) = 0;
    // A recovery file that could not be read was set aside under this name (not deleted).
    virtual void ReportUnreadableRecoveryFile(const std::wstring& keptAs) { (void)keptAs; }
};

} // namespace CorvanCore
