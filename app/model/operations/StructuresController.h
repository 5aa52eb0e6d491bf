#pragma once
// The metal-structures module's controller: keeps the module's state and, while the module
// is active, puts the model back as it was before the module started when the module's
// subject disappears, the database is cleared or the document says it was reset. Small
// helpers of the mesh operators sit beside it.
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/scene/core/Notifications.h"

class MStlBase;

namespace MStlRevisionSystem {
class MRevGuid;
}

namespace CorvanCore {
class DataSet;
class IDataItem;
class IOperation;
} // namespace CorvanCore

namespace Structures {

// Told when the module is reset.
class IModuleObserver {
public:
    virtual ~IModuleObserver() = default;
    virtual void OnModuleReset() = 0;
};

struct State {
    bool switches[4] = {true, true, true, true};
    double factor = 0.5;
    CorvanCore::IDataItem* subject = nullptr;        // not owned
    CorvanCore::IOperation* firstOperation = nullptr; // the module's first executed operation
    CorvanCore::IOperation* currentOperation = nullptr;
    int32_t mode = 0; // 1 or 2 while working
    std::wstring text;
    std::vector<std::wstring> filePaths;
    bool displayed = false;
    int32_t counter = 0;
};

// The new-handler and new-mode the module replaced, brought back at the reset.
struct AllocationGuard {
    std::new_handler handler = nullptr;
    int32_t newMode = 0;
};

struct ToolSheetState {
    int32_t sheet = 0;
    int32_t tab = 0;
};

// What the reset asks of the frame and the views; unset entries do nothing.
struct ControllerServices {
    std::function<bool(int32_t page)> isToolPageOpen;
    std::function<void(int32_t page, bool)> closeToolPage;
    std::function<void(const ToolSheetState&)> showToolSheet;
    std::function<void(CorvanCore::DataSet*)> fitViewPointToDataSet;
    std::function<void()> moduleInactive;
    // The process's new mode (the allocator's retry setting) as recorded and restored.
    std::function<void(int32_t)> setNewMode;
};
ControllerServices& GetControllerServices();

class Controller : public MListener {
public:
    static constexpr int32_t TOOL_PAGE = 52;

    // Listens to the application database (disabled until the module starts) and becomes
    // the module's global controller.
    Controller();
    ~Controller() override;

    void OnNotify(INotification* notification) override;
    void Reset();

    State& GetState() { return *m_state; }
    void AddObserver(IModuleObserver* observer) { m_observers.push_back(observer); }
    // Records the current new-handler and new-mode before the module replaces them.
    void GuardAllocation(int32_t currentNewMode);
    void RememberToolSheet(const ToolSheetState& state) { m_toolSheet = std::make_unique<ToolSheetState>(state); }

private:
    void RestoreAllocation();

    std::unique_ptr<State> m_state;
    std::vector<IModuleObserver*> m_observers;
    std::unique_ptr<AllocationGuard> m_allocationGuard;
    std::unique_ptr<ToolSheetState> m_toolSheet;
    MNotifier* m_notifier = nullptr;
};

// Null when none exists.
Controller* GetController();

} // namespace Structures

namespace OperatorHelpers {

void CopyRevisionGuid(MStlRevisionSystem::MRevGuid& target, const MStlRevisionSystem::MRevGuid& source);
// Kind 0: as is; 1: in the user's unit; 2: millimetres; 3: inches; others 0.
double ConvertFromInternalUnits(int32_t length, int32_t kind);
double GetMeshExtentX(MStlBase& mesh);
double GetMeshExtentY(MStlBase& mesh);
double GetMeshExtentZ(MStlBase& mesh);

} // namespace OperatorHelpers
