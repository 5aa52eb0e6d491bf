#pragma once
// Operations that undo by snapshot: before the main step the state of the undo scope goes
// into a before-file, before the first undo into an after-file, and undo and redo read the
// matching file back. Four layers over the parameter block P:
//   Operation<Provider, P>       kind, parameters, undo provider, contract
//   OperationUndoFileBase<P>     saves exactly the scope the operation filled
//   OperationUndoFile<P>         caption, flags, scope and aspects from the kind code
//   OperationUndoFileToAddParts<P> saves every item of every data set
#include <cstdint>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "common/strings/LoadResourceText.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/undo/UndoProviderFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/core/OperationContract.h"

namespace CorvanCore {

// An empty parameter block for operations without parameters.
struct ParametersDummy {};

// Parameter blocks whose operations write a recovery point (specialised by their tools).
template <class P>
struct IsRecoveryPointParameterBlock {
    static constexpr bool value = false;
};

template <class Provider, class P>
class Operation : public IOperation, private boost::noncopyable {
public:
    explicit Operation(int32_t kind) : m_kind(kind) { CreateOperationContract(m_contract); }

    int32_t GetKind() override { return m_kind; }
    IUndoProvider* GetUndoProvider() override { return &m_provider; }

    P& GetParameters() { return m_parameters; }
    Provider& GetProvider() { return m_provider; }
    OperationContract& GetContract() { return m_contract; }

protected:
    // Destroyed in reverse: the contract, the provider (which deletes its undo files), the
    // parameters.
    int32_t m_kind;
    P m_parameters{};
    Provider m_provider;
    OperationContract m_contract;
};

template <class P>
class OperationUndoFileBase : public Operation<UndoProviderFile, P>, public IUndoFileState {
public:
    explicit OperationUndoFileBase(int32_t kind) : Operation<UndoProviderFile, P>(kind) {}

    void GetName(std::wstring& name) override { name = m_name; }
    bool RestoreStateBefore() override { return RestoreState(true); }
    bool RestoreStateAfter() override { return RestoreState(false); }
    bool SaveStateBefore() override
    {
        m_savedBefore = SaveState(true);
        return m_savedBefore;
    }
    bool SaveStateAfter() override { return SaveState(false); }
    bool IsRecoveryPoint() override { return m_recoveryPoint; }
    bool IsMergeable() override { return m_merge; }
    // A failed or cancelled main step leaves nothing half done: the before-state comes back
    // when this operation recorded one (a merged run did not).
    bool OnExecuteFailed() override { return m_savedBefore ? RestoreState(true) : true; }

    // With the records the file was written with.
    bool RestoreState(bool before) override { return this->m_provider.RestoreState(before, SavedInfos(before)); }
    bool SaveState(bool before) override { return SaveScope(before, m_undoScope, m_infos); }

    void AddToUndoScope(IUndoPersist* item)
    {
        if (item)
            m_undoScope.insert(item);
    }
    UndoScope& GetUndoScope() override { return m_undoScope; }
    UndoStateInfo& GetUndoStateInfo() { return m_infos; }
    void SetName(const std::wstring& name) { m_name = name; }

protected:
    bool SaveScope(bool before, const UndoScope& scope, const UndoStateInfo& infos)
    {
        (before ? m_beforeInfos : m_afterInfos) = infos;
        return this->m_provider.SaveState(before, infos, scope);
    }
    const UndoStateInfo& SavedInfos(bool before) const { return before ? m_beforeInfos : m_afterInfos; }

    UndoScope m_undoScope;
    UndoStateInfo m_infos;
    bool m_merge = false;
    bool m_recoveryPoint = IsRecoveryPointParameterBlock<P>::value;
    std::wstring m_name = L"-";

private:
    UndoStateInfo m_beforeInfos;
    UndoStateInfo m_afterInfos;
    bool m_savedBefore = false;
};

template <class P>
class OperationUndoFile : public OperationUndoFileBase<P> {
public:
    explicit OperationUndoFile(int32_t kind) : OperationUndoFileBase<P>(kind)
    {
        this->m_merge = IsMergeableKind(kind);
        this->m_recoveryPoint = IsRecoveryPointKind(kind);
        GetOperationKindCaption(kind, this->m_name);
    }

    // The scope and the records come from the kind at every save; the operation's own
    // scope counts only for kind 6.
    bool SaveState(bool before) override
    {
        Application* app = Application::Instance();
        if (!app || !app->GetDatabase())
            return false;
        this->m_infos.Clear();
        UndoScope scope;
        BuildKindUndoState(this->m_kind, *app->GetDatabase(), this->m_undoScope, scope, this->m_infos);
        return this->SaveScope(before, scope, this->m_infos);
    }
    bool RestoreState(bool before) override
    {
        const bool ok = OperationUndoFileBase<P>::RestoreState(before);
        AfterKindUndoFileRestored(this->m_kind, ok);
        return ok;
    }
};

template <class P>
class OperationUndoFileToAddParts : public OperationUndoFile<P> {
public:
    explicit OperationUndoFileToAddParts(int32_t kind) : OperationUndoFile<P>(kind)
    {
        this->m_infos.Add(new UndoStateInfoPart(140));
        this->m_infos.Add(new UndoStateInfoUniquePart(1));
        this->m_infos.Add(new UndoStateInfoDataSet(1));
    }

    void GetName(std::wstring& name) override
    {
        name = LoadResourceText(this->m_kind == 32 ? 35077 : this->m_kind == 62 ? 35104 : 35060);
    }
    bool RestoreStateBefore() override { return this->m_provider.RestoreState(true, this->SavedInfos(true)); }
    bool RestoreStateAfter() override { return this->m_provider.RestoreState(false, this->SavedInfos(false)); }
    bool SaveStateBefore() override { return SaveEverything(true); }
    bool SaveStateAfter() override { return SaveEverything(false); }
    bool OnExecuteFailed() override { return m_savedBefore ? RestoreStateBefore() : true; }

private:
    // Every item of every data set (the main one first), the main data set and the list.
    bool SaveEverything(bool before)
    {
        Application* app = Application::Instance();
        Database* db = app ? app->GetDatabase() : nullptr;
        if (!db)
            return false;
        UndoScope scope;
        const std::vector<DataSet*> sets = AllDataSets(*db);
        for (DataSet* s : sets)
            for (IDataItem* item : s->GetItems())
                if (item)
                    scope.insert(item);
        for (DataSet* s : sets)
            scope.insert(s);
        const bool ok = this->SaveScope(before, scope, this->m_infos);
        if (before)
            m_savedBefore = ok;
        return ok;
    }

    bool m_savedBefore = false;
};

} // namespace CorvanCore
