#pragma once
// Shared pieces of the operation tests: a private temporary folder for undo files, a fake
// operation that records which of its slots ran, a listener of the manager's and the
// document's notifications, and a prompter that answers from a script.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/operations/assemblies/SceneOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/manager/OperationManagerBase.h"
#include "model/scene/core/Notifications.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Prompter.h"

namespace optest {

// A scene activation that records its undo step as any snapshot operation does: the tests
// of the manager's lists and chains need a cheap step, and a tab click records none.
class RecordedActivateScene : public Operations::OperationActivateScene {
public:
    CorvanCore::IUndoProvider* GetUndoProvider() override
    {
        return CorvanCore::OperationUndoFileBase<Operations::OperationActivateSceneParams>::GetUndoProvider();
    }
};

inline bool ActivateSceneAsStep(CorvanCore::DataSet* set)
{
    auto op = std::make_unique<RecordedActivateScene>();
    op->GetParameters().dataSet = set;
    std::unique_ptr<CorvanCore::IOperation> owned(op.release());
    return ::ExecuteOperation(owned);
}

// TMP points into a fresh folder for the whole program, removed at its end.
class TempFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_temp = std::make_unique<testsupport::TempFolder>("corvan-ops-");
        ASSERT_TRUE(m_temp->IsValid());
        folder = m_temp->Path();
        ::setenv("TMP", folder.c_str(), 1);
        // The recovery folder lies in the configuration folder of the run.
        ::setenv("CORVAN_CONFIG_DIR", folder.c_str(), 1);
    }
    void TearDown() override { m_temp.reset(); }
    static inline std::string folder;

private:
    std::unique_ptr<testsupport::TempFolder> m_temp;
};
// Registered once for the whole test program.
[[maybe_unused]] inline auto* const g_tempFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new TempFolderEnvironment);

// The files of the undo folder, sorted.
inline std::vector<std::string> UndoFolderFiles()
{
    std::vector<std::string> names;
    const std::string folder = TempFolderEnvironment::folder + "/recovery";
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An undo provider of a given size, kept in memory.
class SizedProvider : public CorvanCore::IUndoProvider {
public:
    bool IsEnabled() override { return enabled; }
    uint64_t GetUndoDataSize() override { return size; }
    void SetRecoveryManager(CorvanCore::IUndoRecoveryManager* m) override { recovery = m; }
    bool enabled = true;
    uint64_t size = 0;
    CorvanCore::IUndoRecoveryManager* recovery = nullptr;
};

// Records "<name>:<slot>" for the main slots and "<name>:~" when destroyed.
class FakeOperation : public CorvanCore::IOperation {
public:
    FakeOperation(std::vector<std::string>& trace, std::string name, int32_t kind)
        : m_trace(trace), m_name(std::move(name)), m_kind(kind)
    {
    }
    ~FakeOperation() override { m_trace.push_back(m_name + ":~"); }

    void GetName(std::wstring& name) override { name.assign(m_name.begin(), m_name.end()); }
    bool CanExecute(bool report) override { return Note("CanExecute", report && canExecute); }
    bool IsDiscardedAfterExecute() override { return discarded; }
    bool _PreOperation() override
    {
        hvn::win::AdvanceVirtualClock(preMs);
        return Note("_PreOperation", preOperation);
    }
    bool _DoOperation() override
    {
        hvn::win::AdvanceVirtualClock(doMs);
        if (onDo)
            onDo();
        return Note("_DoOperation", doResult);
    }
    bool RestoreStateBefore() override
    {
        if (onRestore)
            onRestore();
        return Note("RestoreStateBefore", restoreResult);
    }
    bool RestoreStateAfter() override { return Note("RestoreStateAfter", restoreResult); }
    bool SaveStateBefore() override
    {
        hvn::win::AdvanceVirtualClock(saveMs);
        return Note("SaveStateBefore", true);
    }
    bool SaveStateAfter() override { return Note("SaveStateAfter", true); }
    bool OnExecuteFailed() override { return Note("OnExecuteFailed", true); }
    bool IsRecoveryPoint() override { return recoveryPoint; }
    bool IsMergeable() override { return mergeable; }
    CorvanCore::IUndoProvider* GetUndoProvider() override { return noProvider ? nullptr : &provider; }
    int32_t GetKind() override { return m_kind; }

    bool canExecute = true, preOperation = true, doResult = true, restoreResult = true;
    bool discarded = false, recoveryPoint = false, mergeable = false, noProvider = false;
    uint64_t preMs = 0, saveMs = 0, doMs = 0;
    std::function<void()> onDo, onRestore;
    SizedProvider provider;

private:
    bool Note(const char* slot, bool result)
    {
        m_trace.push_back(m_name + ":" + slot);
        return result;
    }
    std::vector<std::string>& m_trace;
    std::string m_name;
    int32_t m_kind;
};

// Hears the manager's and the document's notifications as text.
class Heard : public MListener {
public:
    explicit Heard(MNotifier& notifier)
    {
        notifier.AddListener(this);
        SetEnabled(true);
    }
    void OnNotify(INotification* n) override
    {
        using namespace CorvanCore::Notifications;
        if (dynamic_cast<BeforeExecuteOperation*>(n))
            heard.push_back("before-execute");
        else if (dynamic_cast<AfterExecuteOperation*>(n))
            heard.push_back("after-execute");
        else if (dynamic_cast<BeforeUndo*>(n))
            heard.push_back("before-undo");
        else if (dynamic_cast<AfterUndo*>(n))
            heard.push_back("after-undo");
        else if (auto* d = dynamic_cast<Old::Notification*>(n))
            heard.push_back("doc:" + std::to_string(d->GetCode()) + ":" + std::to_string(d->GetValue()));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    std::vector<std::string> heard;
};

// Answers message boxes from a queue (the default button once it is empty), for a scope.
class ScriptedAnswers {
public:
    explicit ScriptedAnswers(std::deque<int> answers = {}) : m_answers(std::move(answers))
    {
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::SetResponder([this](const hvn::win::Prompt& p) {
            if (m_answers.empty())
                return hvn::win::Prompter::DefaultAnswer(p.type);
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
    }
    ~ScriptedAnswers() { hvn::win::Prompter::SetResponder(nullptr); }
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;
    // The texts asked so far.
    static std::vector<std::wstring> Questions()
    {
        std::vector<std::wstring> texts;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            texts.push_back(p.text);
        return texts;
    }

private:
    std::deque<int> m_answers;
};

} // namespace optest
