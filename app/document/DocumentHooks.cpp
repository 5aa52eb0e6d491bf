#include "document/DocumentHooks.h"

#include "model/operations/MemoryStates.h"
#include "model/scene/Application.h"
#include "model/scene/DataSet.h"
#include "model/scene/Database.h"
#include "model/scene/Part.h"

namespace DocumentHooks {
namespace {

class DefaultHost : public IApplicationHost {
public:
    bool IsStartingUp() const override { return false; }
    void DestroySplashWindow() override {}
    void SetCurrentProjectName(const std::wstring&) override {}
    bool HasMainFrame() const override { return false; }
    void CloseModelessToolWindows() override {}
    bool HasActiveView() const override { return false; }
    bool SetActiveViewRedrawEnabled(bool) override { return true; }
    int32_t GetTopMouseMode() const override { return 65; }
    void PopAllMouseModes() override {}
    void RefreshUnitControls() override {}
    std::unique_ptr<StlUnitsSizeChecker> CreateUnitsChecker() override { return nullptr; }
};

class DefaultStatus : public IStatusMessages {
public:
    void BeginStatusMessage(const std::wstring&) override {}
    void SetStatusMessage(const std::wstring&) override {}
    void PostIdleStatusMessage() override {}
};

// Without the application's questions: the model's switch, asking nothing.
class DefaultMemoryStates : public IPartMemoryStates {
public:
    bool EnsureActivePartsInMemory(bool selectedOnly, int32_t state, bool) override
    {
        std::vector<CorvanCore::Part*> parts;
        if (auto* app = CorvanCore::Application::Instance())
            if (auto* set = app->GetDatabase()->GetActiveDataSet())
                for (CorvanCore::Part* p : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
                    if (!selectedOnly || p->IsSelected())
                        parts.push_back(p);
        return CorvanCore::SwitchPartsMemoryState(parts, state);
    }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>& parts, bool) override
    {
        return CorvanCore::EnsurePartsInMemory(parts, false);
    }
    bool EnsurePartMemoryState(CorvanCore::Part* part, int32_t state, bool) override
    {
        return CorvanCore::SwitchPartsMemoryState({part}, state);
    }
};

class DefaultUtilities : public IApplicationUtilities {
public:
    void UpdateUserUnitFromActiveDataSet() override {}
    int DeleteAllMeasurements(bool) override { return 1; }
};

DefaultHost g_defaultHost;
DefaultStatus g_defaultStatus;
DefaultMemoryStates g_defaultMemoryStates;
DefaultUtilities g_defaultUtilities;

IApplicationHost* g_host = nullptr;
IStatusMessages* g_status = nullptr;
IPartMemoryStates* g_memoryStates = nullptr;
IApplicationUtilities* g_utilities = nullptr;

} // namespace

void InstallApplicationHost(IApplicationHost* host) { g_host = host; }
IApplicationHost& GetApplicationHost() { return g_host ? *g_host : g_defaultHost; }
void InstallStatusMessages(IStatusMessages* status) { g_status = status; }
IStatusMessages& GetStatusMessages() { return g_status ? *g_status : g_defaultStatus; }
void InstallPartMemoryStates(IPartMemoryStates* states) { g_memoryStates = states; }
IPartMemoryStates& GetPartMemoryStates() { return g_memoryStates ? *g_memoryStates : g_defaultMemoryStates; }
void InstallApplicationUtilities(IApplicationUtilities* utilities) { g_utilities = utilities; }
IApplicationUtilities& GetApplicationUtilities() { return g_utilities ? *g_utilities : g_defaultUtilities; }

} // namespace DocumentHooks
