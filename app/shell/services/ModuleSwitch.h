#pragma once
// The switch between the application's work modules: an operation run through the manager
// but never kept for undo, and the switchers that hide scene items and adapt shading while a
// module other than the main one is active. The switchers sit on a process-wide stack and
// are restored when their module is left.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "model/operations/undo/OperationTemplates.h"
#include "model/scene/core/Notifications.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
} // namespace CorvanCore

namespace ModuleSwitching {

class IModuleSwitcher {
public:
    virtual ~IModuleSwitcher() = default;
    // When the module is entered.
    virtual void Apply() = 0;
    // When it is left.
    virtual void Restore() = 0;
};
using SwitcherPtr = std::shared_ptr<IModuleSwitcher>;

// Applies in list order; restores in reverse order, then forgets its switchers.
class CompositeModuleSwitcher : public IModuleSwitcher {
public:
    explicit CompositeModuleSwitcher(std::vector<SwitcherPtr> switchers) : m_switchers(std::move(switchers)) {}
    void Apply() override;
    void Restore() override;

private:
    std::vector<SwitcherPtr> m_switchers;
};

// Hides the visible items of a data set that pass a test, and shows them again on Restore.
// While applied it listens to the database: items deleted, or everything on clearing, are
// forgotten, so nothing stale is shown again.
class HideItems : public IModuleSwitcher, private MListener {
public:
    using Condition = std::function<bool(CorvanCore::IDataItem*)>;
    HideItems(CorvanCore::DataSet* set, Condition condition) : m_set(set), m_condition(std::move(condition)) {}
    ~HideItems() override;
    void Apply() override;
    void Restore() override;
    const std::vector<CorvanCore::IDataItem*>& Hidden() const { return m_hidden; }

private:
    void OnNotify(INotification* notification) override;
    void StopListening();

    CorvanCore::DataSet* m_set;
    Condition m_condition;
    std::vector<CorvanCore::IDataItem*> m_hidden;
    MNotifier* m_notifier = nullptr;
};
// Imported slice stacks; selectable items that are not selected.
bool IsSliceStack(CorvanCore::IDataItem* item);
bool IsUnselected(CorvanCore::IDataItem* item);

// Parts shown in one shading mode are shown in another (locked materials keep theirs).
class ChangeViewMode : public IModuleSwitcher {
public:
    ChangeViewMode(CorvanCore::DataSet* set, int32_t from, int32_t to) : m_set(set), m_from(from), m_to(to) {}
    void Apply() override;
    void Restore() override {}

private:
    CorvanCore::DataSet* m_set;
    int32_t m_from;
    int32_t m_to;
};

// Makes the tooling-mode renderer; Restore deletes it and shows the machine again.
class ToolingModeSwitcher : public IModuleSwitcher {
public:
    ToolingModeSwitcher();
    ~ToolingModeSwitcher() override;
    void Apply() override;
    void Restore() override;

private:
    struct Renderer;
    std::unique_ptr<Renderer> m_renderer;
};

// [imported slices hidden, shading 6 shown as 1]
SwitcherPtr MakeStandardBundle(CorvanCore::DataSet* set);
// [unselected items hidden, tooling-mode renderer]
SwitcherPtr MakeToolingBundle(CorvanCore::DataSet* set);

// The process-wide stack: activating applies and pushes, deactivating pops and restores.
void ActivateSwitcher(SwitcherPtr switcher);
void DeactivateTopSwitcher();
size_t SwitcherCount();
// At program end: the switchers are dropped without being restored.
void ClearSwitchers();

struct ParametersModuleSwitch {
    // -1 for the first switch at start-up.
    int32_t previous = -1;
    int32_t next = 0;
    // Why the switch is made (the frame's returns to the main module give theirs).
    int32_t code = 0;
};

// Kind 0: the manager runs it but keeps no undo state for it, and logs nothing.
class OperationModuleSwitch
    : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, ParametersModuleSwitch> {
public:
    // `prepare`: the application's module objects, set up on entering the main and printer modules.
    explicit OperationModuleSwitch(std::function<void()> prepare = {});
    void GetName(std::wstring& name) override { name.clear(); }
    // The parts the module works on are brought into memory first (asked as the preferences
    // say); declining stops the switch before anything changes.
    bool _PreOperation() override;
    bool _DoOperation() override;
    bool RestoreStateBefore() override { return true; }
    bool RestoreStateAfter() override { return true; }

private:
    std::function<void()> m_prepare;
};

} // namespace ModuleSwitching
